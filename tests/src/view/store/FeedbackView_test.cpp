/*
 * Drives the feedback form inside a running game against an embedded server, from the tap on its
 * button to the row in the server's store and the reply that comes back. SetUp pins the clock,
 * enters a role on the server, clears the start-up message box and only then begins recording
 * replies, so a test sees just its own traffic. Tests type into the form, tap, pump until the
 * server has answered and run frames so that the game can act on the reply. They then compare
 * three traces: recorded messages, floating notices and stored texts. The last test skips the
 * server and posts replies by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/httpclient.h"
#include "engine/seams.h"
#include "mylib/common/localtime.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/store/FeedbackView.h"
#include "src/view/frame/MessageView.h"
#include "support/embeddedserver.h"
#include "support/screendriver.h"

namespace
{

constexpr double kNow = 1.8e9;

class FeedbackViewTest : public testing_support::GameScreenFixture
{
protected:
    void SetUp() override
    {
        // The clock is pinned before the base fixture starts the game, so start-up already reads
        // the fixed time; TearDown lifts it last, in the reverse order.
        engine::setWallClock([] { return kNow; });
        GameScreenFixture::SetUp();
        startGame();
        frames(1);
        ASSERT_TRUE(server.start());
        const unsigned rid = server.enter();
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown.
        ASSERT_GT(rid, 0u);
        GameController::singleton()->getMyPlayer()->setRoleID(rid);
        // With 0 as the last send, the distance to the pinned 1.8e9 is far above 180 s, so the
        // first send of a test is not held back.
        GameController::singleton()->setFeedbackTime(0);
        // The account check's real-name notice is answered first.
        frames(2);
        for (engine::Node* box : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
            if (auto* message = dynamic_cast<MessageView*>(box))
                message->close();
        frames(20);
        // Only "r" is recorded for this message, which gives lines such as "S_FEEDBACK r=0".
        listen("S_FEEDBACK", { "r" });
        clearMessages();
    }
    void TearDown() override
    {
        // The client goes while the server member still exists, since gtest destroys the fixture
        // only after TearDown.
        engine::HttpClient::destroyInstance();
        GameScreenFixture::TearDown();
        engine::setWallClock(nullptr);
    }
    // May return null, because EXPECT_NE records the failure without stopping; callers assert on
    // the result before using it.
    FeedbackView* openForm()
    {
        FeedbackView* form = FeedbackView::show();
        EXPECT_NE(form, nullptr);
        frames(20);
        return form;
    }
    // The notices shown since the last call.
    static std::vector<std::string> notices()
    {
        std::vector<std::string> shown = FloatMessage::singleton()->getNotices();
        FloatMessage::singleton()->clearNotices();
        return shown;
    }
    static std::string text(const char* key) { return NewLocalStringMgr::singleton()->getString(key); }
    int64_t now() const { return LocalTime::singleton()->getServerTimestamp(); }
    // The stored feedback texts, in order.
    std::vector<std::string> stored()
    {
        // A failed query returns false before any row is added, so it shows up as an empty list.
        std::vector<std::string> texts;
        server.store().read([&](SqlConnection& sql) {
            SqlRows rows;
            if (!sql.exec("SELECT content FROM feedback ORDER BY feedback_id", {}, &rows))
                return false;
            for (const SqlRow& row : rows)
                texts.push_back(row.text(0));
            return true;
        });
        return texts;
    }

    testing_support::EmbeddedServer server;
};

TEST_F(FeedbackViewTest, SentTextReachesTheServerAndTheReplyClosesTheForm)
{
    FeedbackView* form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getParent(), root->getLayer(GAME_LAYER_PANEL));
    // Called only to drop what is pending, so that the next comparison starts from nothing.
    notices();

    // An empty text is refused and does not start the spacing.
    ASSERT_TRUE(tap("ok_button", form));
    EXPECT_EQ(notices(), std::vector<std::string>{ NewLocalStringMgr::singleton()->getStringWithCode(322) });
    EXPECT_EQ(GameController::singleton()->getFeedbackTime(), 0);

    form->getInputEdit()->insertText("The boss on floor 12 never moves");
    // The reply removes the form from its parent; this extra reference keeps the object alive for
    // the getParent() check, and release() gives it back.
    form->retain();
    ASSERT_TRUE(tap("ok_button", form));
    // The send time is already set here, before the reply has been pumped, so the spacing counts
    // from the tap.
    EXPECT_EQ(GameController::singleton()->getFeedbackTime(), now());
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    frames(20);
    EXPECT_EQ(messages(), std::vector<std::string>{ "S_FEEDBACK r=0" });
    EXPECT_EQ(stored(), std::vector<std::string>{ "The boss on floor 12 never moves" });
    EXPECT_EQ(notices(), std::vector<std::string>{ text("useful_251") });
    EXPECT_EQ(form->getParent(), nullptr) << "closed and removed";
    form->release();

    // A new form within 180 s of the last send is held back; exactly 180 s after, it passes.
    struct Case {
        int64_t since;
        bool sent;
    };
    for (const Case c : { Case { 179, false }, Case { 180, true } }) {
        // Set anew in each round, since a send that goes through overwrites it.
        GameController::singleton()->setFeedbackTime(now() - c.since);
        FeedbackView* again = openForm();
        ASSERT_TRUE(again);
        again->getInputEdit()->insertText("again");
        clearMessages();
        ASSERT_TRUE(tap("ok_button", again));
        if (c.sent)
            ASSERT_TRUE(testing_support::PumpUntilAnswered());
        frames(20);
        EXPECT_EQ(messages().size(), c.sent ? 1u : 0u) << c.since;
        EXPECT_EQ(notices(), std::vector<std::string>{ text(c.sent ? "useful_251" : "useful_017") }) << c.since;
        // A held-back form stays open and must be closed here; one that was sent is closed by its
        // reply.
        if (!c.sent)
            again->close();
        frames(20);
    }
    // The first text and the one from the 180 s round; the 179 s round stored nothing.
    EXPECT_EQ(stored().size(), 2u);
}

// Text that is not well-formed UTF-8 reaches the server with each malformed byte replaced.
TEST_F(FeedbackViewTest, MalformedTextIsSentWellFormed)
{
    FeedbackView* form = openForm();
    ASSERT_TRUE(form);
    // Two malformed bytes follow "ok" and three follow " then ", so five replacement characters
    // are expected. The space and the "!" also end the hex escapes before them.
    form->getInputEdit()->setText("ok\xC0\xAF then \xED\xA0\x80!");
    ASSERT_TRUE(tap("ok_button", form));
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    frames(20);
    EXPECT_EQ(messages(), std::vector<std::string>{ "S_FEEDBACK r=0" });
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_EQ(stored(), std::vector<std::string>{ "ok" + r + r + " then " + r + r + r + "!" });
}

TEST_F(FeedbackViewTest, RefusedOrEmptyRepliesLeaveTheFormOpen)
{
    FeedbackView* form = openForm();
    ASSERT_TRUE(form);
    notices();
    struct Case {
        const char* what;
        bool none;
        std::map<std::string, std::string> values;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        { "a refusal", false, { { "r", "5" } }, { NewLocalStringMgr::singleton()->getStringWithCode(5) } },
        // A lost reply (no payload) or one without "r" was taken as a success.
        { "no payload", true, {}, {} },
        { "no r", false, { { "x", "0" } }, { NewLocalStringMgr::singleton()->getStringWithCode(-1) } },
    };
    for (const Case& c : cases) {
        // One form serves all three cases, which works because none of these replies closes it.
        post("S_FEEDBACK", c.none ? nullptr : payload(c.values));
        frames(20);
        EXPECT_EQ(notices(), c.shown) << c.what;
        EXPECT_TRUE(form->isVisible()) << c.what;
        EXPECT_EQ(form->getParent(), root->getLayer(GAME_LAYER_PANEL)) << c.what;
    }

    // Closing by its button ends the blur; a reply after that has no receiver.
    ASSERT_TRUE(tap("close_button", form));
    frames(20);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
    // With the form still open, r=0 would count as a success and show a notice.
    post("S_FEEDBACK", payload({ { "r", "0" } }));
    frames(2);
    EXPECT_TRUE(notices().empty());
}

} // namespace
