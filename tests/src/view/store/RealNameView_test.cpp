#include <gtest/gtest.h>

#include <string>

#include "engine/httpclient.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/platform/GamePlugin.h"
#include "src/view/frame/MessageView.h"
#include "src/view/store/RealNameView.h"
#include "support/embeddedserver.h"
#include "support/screendriver.h"

namespace
{

// An identity number of 1 January 1990 with its check digit.
constexpr const char* kNumber = "110101199001011237";

class RealNameViewTest : public testing_support::GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        startGame();
        frames(1);
        listen("S_REAL_NAME", { "r", "real_rank" });
    }
    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        GameScreenFixture::TearDown();
    }
    RealNameView* openForm(unsigned roleID)
    {
        RealNameView* form = RealNameView::show(roleID);
        EXPECT_NE(form, nullptr);
        frames(20);
        return form;
    }
    static std::vector<std::string> notices()
    {
        std::vector<std::string> shown = FloatMessage::singleton()->getNotices();
        FloatMessage::singleton()->clearNotices();
        return shown;
    }
};

TEST_F(RealNameViewTest, TheFormAnswersTheAccountCheckThroughTheServer)
{
    testing_support::EmbeddedServer server;
    ASSERT_TRUE(server.start());
    GamePlugin::singleton()->setUserID("user-1");
    GamePlugin::singleton()->setUserToken("login-token-1");
    GameSession::sendCheckAccount();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    // The account check's real-name notice is answered first.
    frames(2);
    for (engine::Node* box : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
        if (auto* message = dynamic_cast<MessageView*>(box))
            message->close();
    frames(20);
    // The plugin's real-name check opens the form on the panel layer.
    int answered = -100;
    GamePlugin::singleton()->verifyRealName(0, [&answered](int r, int) { answered = r; });
    frames(20);
    auto* form = dynamic_cast<RealNameView*>(member("realname"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getParent(), root->getLayer(GAME_LAYER_PANEL));
    notices();
    clearMessages();

    // Refused before sending: an empty name, a number of 17 or 19 bytes, 18 characters of 19 bytes.
    struct Refused {
        const char* name;
        std::string number;
    };
    const Refused refused[] = { { "", kNumber }, { "Li", std::string(kNumber).substr(1) },
        { "Li", std::string(kNumber) + "1" }, { "Li", "\xc3\xa9" + std::string(kNumber).substr(1) } };
    for (const Refused& r : refused) {
        form->getNameEdit()->setText(r.name);
        form->getIdEdit()->setText(r.number);
        ASSERT_TRUE(tap("confirm_button", form));
        EXPECT_EQ(notices(), std::vector<std::string>{ NewLocalStringMgr::singleton()->getStringWithCode(131) })
            << r.number;
    }
    frames(2);
    EXPECT_TRUE(messages().empty());

    // An unreadable number goes out, the fields are emptied, the server refuses, the form stays.
    form->getNameEdit()->setText("Li");
    form->getIdEdit()->setText("11010119900101123X");
    ASSERT_TRUE(tap("confirm_button", form));
    EXPECT_EQ(form->getNameEdit()->getText(), "");
    EXPECT_EQ(form->getIdEdit()->getText(), "");
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    frames(20);
    EXPECT_EQ(messages(), std::vector<std::string>{ "S_REAL_NAME r=131 real_rank=" });
    EXPECT_EQ(answered, 131);
    EXPECT_TRUE(form->isVisible());
    clearMessages();

    // The real number is taken: the form closes and the plugin records the rank.
    // Every log line is written, and none holds the name, the number or what was sent.
    const uint32_t mask = GetOutputMask();
    SetOutputMask(0xff000000u);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    form->getNameEdit()->setText("Li Lei");
    form->getIdEdit()->setText(kNumber);
    ASSERT_TRUE(tap("confirm_button", form));
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    frames(20);
    const std::string logged = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    SetOutputMask(mask);
    EXPECT_NE(logged.find("send["), std::string::npos) << "the request's line is written";
    for (const std::string& secret : { std::string("Li Lei"), std::string(kNumber),
             RealNameView::encodeInfo("Li Lei", kNumber) })
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    EXPECT_EQ(messages(), std::vector<std::string>{ "S_REAL_NAME r=0 real_rank=4" });
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(member("realname"), nullptr);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
}

TEST_F(RealNameViewTest, RepliesWithoutAResultAndTheCloseButtonLeaveNothingSent)
{
    RealNameView* form = openForm(7);
    ASSERT_TRUE(form);
    // A lost reply or one without "r" was taken as a success and closed the form.
    post("S_REAL_NAME", nullptr);
    post("S_REAL_NAME", payload({ { "age", "30" } }));
    post("S_REAL_NAME", payload({ { "r", "8" } }));
    frames(20);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 1u);
    clearMessages();
    ASSERT_TRUE(tap("close_button", form));
    frames(20);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
    EXPECT_TRUE(messages().empty());
}

TEST(RealNameEncoding, LettersAreSwappedAndTheRestPassesUnchanged)
{
    // "Li_1" in Base64 is "TGlfMQ==": letters turned 13 places with their case swapped, "=" kept.
    EXPECT_EQ(RealNameView::encodeInfo("Li", "1"), "gtYSzd==");
    // "+", "/" and digits pass: these bytes encode as "++9fv/v/".
    EXPECT_EQ(RealNameView::encodeInfo("\xfb\xef", "\xbf\xfb\xff"), "++9SI/I/");
}

TEST(RealNameEncoding, NamesAreCutOnlyBetweenCharacters)
{
    struct Case {
        std::string text;
        std::size_t bytes;
        std::string cut;
    };
    const std::string li = "\xe6\x9d\x8e"; // three bytes
    const Case cases[] = { { "abc", 5, "abc" }, { "abcdef", 3, "abc" }, { li + li, 4, li }, { li + li, 3, li },
        { li + li, 2, "" }, { "a" + li, 3, "a" }, { "a\xc3\xa9", 2, "a" } };
    for (const Case& c : cases)
        EXPECT_EQ(CutUTF8Bytes(c.text, c.bytes), c.cut) << c.text << " " << c.bytes;
}

} // namespace
