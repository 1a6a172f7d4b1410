/*
 * Exercises the settings panel and what it leads to: switches, feedback form, cloud save, gift
 * codes, role deletion and the language panel. SetUp starts the game, enters a role on an embedded
 * server, closes the start-up boxes and reports the network as present through a fake Java method.
 * Most tests open the panel from the hub's bar, tap a button, answer the message box and pump the
 * server. They then compare recorded messages, box texts and which views are still registered. The
 * language tests open their panel directly and follow the choice through to the preference, the
 * string table and the start screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/userdefault.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/frame/BackView.h"
#include "src/view/town/CodeView.h"
#include "src/view/store/FeedbackView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/store/SettingView.h"
#include "support/embeddedserver.h"
#include "support/pump.h"
#include "support/screendriver.h"
#include "support/tempfolder.h"

namespace
{

class SettingViewTest : public testing_support::GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        startGame();
        frames(1);
        ASSERT_TRUE(server.start());
        rid = server.enter();
        ASSERT_GT(rid, 0u);
        hero = GameController::singleton()->getMyPlayer();
        ASSERT_NE(hero, nullptr);
        // The player takes the id the server has just handed out, so later requests carry a role
        // the server knows.
        hero->setRoleID(rid);
        closeMessageBoxes();
        setNetwork(true);
    }
    void TearDown() override
    {
        // The bridge is static and outlives the fixture, so the fake is taken out under the same
        // class, name and signature it was registered with.
        engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "getNetState", "()I");
        engine::HttpClient::destroyInstance();
        GameScreenFixture::TearDown();
    }
    static void setNetwork(bool on)
    {
        // The signature "()I" means no arguments and an int result. The flag is captured by value,
        // so changing the network state takes another call, which registers a new lambda.
        engine::JniBridge::registerStaticMethod(kAppActivityClass, "getNetState", "()I",
            [on](const std::vector<engine::JniValue>&) { return on ? 1 : 0; });
    }
    // The account check's real-name notice and other boxes are answered, once the replies that bring
    // them are in.
    void closeMessageBoxes()
    {
        // The result is ignored on purpose: there may be no request waiting, and that is no
        // failure here.
        testing_support::PumpUntilAnswered();
        frames(2);
        for (engine::Node* box : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
            if (auto* message = dynamic_cast<MessageView*>(box))
                message->close();
        frames(20);
    }
    MessageView* messageBox() const
    {
        // Only a visible box counts; a closed one may still be among the children.
        for (engine::Node* box : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
            if (auto* message = dynamic_cast<MessageView*>(box))
                if (message->isVisible())
                    return message;
        return nullptr;
    }
    std::string boxText() const
    {
        // Gives an empty string when no box is visible, so a comparison with an expected text
        // fails instead of crashing.
        MessageView* box = messageBox();
        return box && box->getContentLabel() ? box->getContentLabel()->getString() : std::string();
    }
    // The settings panel as the hub's bar opens it.
    SettingView* openFromHub()
    {
        // Each call adds a new hub to the screen layer. The result is null if the tap did not
        // bring up a settings panel, so callers assert on it.
        auto* hub = dynamic_cast<BackView*>(ViewNode::createFromCCB("ccb/ui/main", nullptr));
        EXPECT_NE(hub, nullptr);
        if (!hub)
            return nullptr;
        hub->setPosition(root->getCenter());
        root->addSubView(hub, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        frames(2);
        EXPECT_TRUE(tap("setting_button", hub));
        frames(20);
        return dynamic_cast<SettingView*>(member("setting"));
    }
    static std::vector<std::string> notices()
    {
        std::vector<std::string> shown = FloatMessage::singleton()->getNotices();
        FloatMessage::singleton()->clearNotices();
        return shown;
    }
    static std::string text(const char* key) { return NewLocalStringMgr::singleton()->getString(key); }
    static std::string code(int c) { return NewLocalStringMgr::singleton()->getStringWithCode(c); }

    // Declared before the server, so it is built first and removed last.
    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
    testing_support::EmbeddedServer server;
    MyPlayer* hero = nullptr;
    unsigned rid = 0;
};

TEST_F(SettingViewTest, TheBarOpensThePanelWithItsSwitchesOutsideTheTower)
{
    // The switches are static or singleton state that an earlier test may have changed; all are
    // set on before the panel reads them.
    AudioMgr::singleton()->setBgmEnabled(true);
    AudioMgr::singleton()->setSoundEnabled(true);
    ViewNode::setSwitchEffect(true);
    SettingView* panel = openFromHub();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->getButton("escape_button")->isVisible());
    EXPECT_TRUE(panel->getButton("up_save_button")->isVisible());
    EXPECT_TRUE(panel->getButton("down_save_button")->isVisible());
    EXPECT_TRUE(panel->getButton("del_save_button")->isVisible());
    // Compared with the controller's flag instead of a fixed value, as the button follows that
    // setting.
    EXPECT_EQ(panel->getButton("code_button")->isVisible(), GameController::singleton()->getOpenExchangeCode());
    EXPECT_FALSE(panel->getButton("lang_button")->isEnabled());
    EXPECT_FALSE(panel->getButton("review_button")->isVisible());
    EXPECT_FALSE(panel->getButton("topTips_button")->isVisible());
    EXPECT_EQ(panel->getButton("feedback_button")->getText(), text("useful_015"));
    auto* right = dynamic_cast<RadioButton*>(panel->getButton("right_hand_button"));
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->getChecked());

    // Music and sound follow their switches; a checked effect switch turns the effects off.
    ASSERT_TRUE(tap("bgm_button", panel));
    EXPECT_FALSE(AudioMgr::singleton()->isBgmEnabled());
    ASSERT_TRUE(tap("sound_button", panel));
    EXPECT_FALSE(AudioMgr::singleton()->isSoundEnabled());
    ASSERT_TRUE(tap("effect_button", panel));
    EXPECT_FALSE(ViewNode::getSwitchEffect());
    // A second tap on the same switch turns the music back on, which shows that it toggles.
    ASSERT_TRUE(tap("bgm_button", panel));
    EXPECT_TRUE(AudioMgr::singleton()->isBgmEnabled());
    // Put back because the setting is static and would carry over into later tests.
    ViewNode::setSwitchEffect(true);

    // The feedback button opens the form; the back key closes the settings panel.
    ASSERT_TRUE(tap("feedback_button", panel));
    frames(20);
    EXPECT_NE(dynamic_cast<FeedbackView*>(member("feedback")), nullptr);
    GameController::singleton()->setResponseBack(0);
    // The back key is delivered as its message; the frames after it give the panel time to close.
    post("C_COMMON_BACK");
    frames(30);
    EXPECT_EQ(member("setting"), nullptr);
}

TEST_F(SettingViewTest, TheCloudSaveGoesUpAndComesBackDown)
{
    listen("S_UPLOAD_SAVE", { "r" });
    listen("S_DOWNLOAD_SAVE", { "r" });
    hero->setName("Hero");
    GameController::singleton()->setSaveEnabled(true);
    // The upload needs a save on disk, so one is written before the panel opens.
    ASSERT_TRUE(GameController::singleton()->saveGame());
    SettingView* panel = openFromHub();
    ASSERT_NE(panel, nullptr);
    notices();
    clearMessages();

    ASSERT_TRUE(tap("up_save_button", panel));
    frames(20);
    EXPECT_EQ(boxText(), text("useful_250"));
    ASSERT_TRUE(tap("confirm", messageBox()));
    // One round may not be enough to bring the reply, so up to four are tried, ending as soon as a
    // message is recorded. If none comes, the comparison below fails instead of hanging.
    for (int i = 0; i < 4 && messages().empty(); ++i) {
        testing_support::PumpUntilAnswered();
        frames(2);
    }
    EXPECT_EQ(messages(), std::vector<std::string>{ "S_UPLOAD_SAVE r=0" });
    EXPECT_EQ(notices(), std::vector<std::string>{ text("useful_129") });
    frames(60);

    // Down: the server's save replaces the one here once it reads back; the old one is kept aside.
    clearMessages();
    // The upload must leave the panel open, since the download is started from the same one.
    ASSERT_NE(member("setting"), nullptr);
    ASSERT_TRUE(tap("down_save_button", panel));
    frames(2);
    // The code box comes first, holding this role's own code; its "ok" sends the download.
    CodeView* box = nullptr;
    // Keeps the first code box found; other children of the layer are passed over by the cast.
    for (engine::Node* child : root->getLayer(GAME_LAYER_PANEL)->getChildren())
        if (!box)
            box = dynamic_cast<CodeView*>(child);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getInputEdit()->getText(), GameController::singleton()->getDownCode());
    ASSERT_TRUE(tap("ok", box));
    for (int i = 0; i < 4 && messages().empty(); ++i) {
        testing_support::PumpUntilAnswered();
        frames(2);
    }
    EXPECT_EQ(messages(), std::vector<std::string>{ "S_DOWNLOAD_SAVE r=0" });
    frames(20);
    EXPECT_EQ(boxText(), text("useful_131"));
}

TEST_F(SettingViewTest, GiftCodesAreTrimmedAndCapped)
{
    listen("S_EXCHANGE_INFO", { "r", "gift" });
    // The reply is a prefix of the recorded line. Its closing space pins the whole number, so
    // "r=609 " would not match a longer code, and the gift part after it is left unchecked.
    struct Case {
        std::string typed;
        bool sent;
        const char* reply;
    };
    // Spaces around a code were sent along and refused; a code of any length was sent whole (the
    // server now answers a capped one as an unknown code, not as a bad request).
    const Case cases[] = { { "  VARIZERI \t", true, "S_EXCHANGE_INFO r=0 " }, { "   ", false, "" }, { "", false, "" },
        { "VARIZERI" + std::string(200, 'X'), true, "S_EXCHANGE_INFO r=609 " } };
    for (const Case& c : cases) {
        clearMessages();
        notices();
        // The function returns false for sent and refused codes alike, so the outcome is read from
        // the messages and notices.
        EXPECT_FALSE(SettingView::sendGiftCode(c.typed));
        if (c.sent) {
            // The code's information, then the redeeming the controller asks for.
            ASSERT_TRUE(testing_support::PumpUntilAnswered());
            frames(20);
            // Not asserted, unlike the first wait: a code answered with 609 need not lead to a
            // second request.
            testing_support::PumpUntilAnswered();
            frames(20);
        }
        // Must be an ASSERT, because messages()[0] is read next and would be out of range on an
        // empty list. For "   " and "" no message is expected, only the notice for code 140.
        ASSERT_EQ(messages().empty(), !c.sent) << c.typed;
        if (c.sent)
            EXPECT_EQ(messages()[0].substr(0, std::string(c.reply).size()), c.reply) << messages()[0];
        else
            EXPECT_EQ(notices(), std::vector<std::string>{ code(140) }) << c.typed;
    }
}

TEST_F(SettingViewTest, DeletingTheRoleAsksFirstAndTheServerTakesIt)
{
    listen("S_DELETE_ROLE", { "r" });
    SettingView* panel = openFromHub();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(tap("del_save_button", panel));
    frames(20);
    EXPECT_EQ(boxText(), text("setting_002"));
    // Cancelling sends nothing and leaves the panel.
    ASSERT_TRUE(tap("cancel", messageBox()));
    frames(60);
    EXPECT_NE(member("setting"), nullptr);
    // Messages are not cleared between here and the end of the test, so the single line expected
    // there also covers the cancelled and the offline attempts.
    EXPECT_TRUE(messages().empty());

    // Without network the confirm closes the panel and tells why; nothing is sent.
    setNetwork(false);
    // The question is still asked without a network; the check comes with the confirm.
    ASSERT_TRUE(tap("del_save_button", panel));
    frames(20);
    ASSERT_TRUE(tap("confirm", messageBox()));
    frames(60);
    EXPECT_EQ(boxText(), code(7));
    EXPECT_EQ(member("setting"), nullptr);
    // The offline notice has to go first, or messageBox() would find it in place of the next
    // question.
    ASSERT_TRUE(tap(messageBox()->getButton(0)));
    frames(60);
    setNetwork(true);
    // The old pointer belongs to the panel that has closed, so a new one is opened and taken.
    panel = openFromHub();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(tap("del_save_button", panel));
    frames(20);
    ASSERT_EQ(boxText(), text("setting_002"));
    ASSERT_TRUE(tap("confirm", messageBox()));
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    frames(30);
    EXPECT_EQ(messages(), std::vector<std::string>{ "S_DELETE_ROLE r=0" });
    EXPECT_EQ(member("setting"), nullptr);
}

TEST_F(SettingViewTest, TheLanguagePanelPostsTheChosenSuffix)
{
    listen("C_RESET_LANG", { "lang" });
    ViewNode* langView = SettingView::openLangView();
    ASSERT_NE(langView, nullptr);
    frames(20);
    auto* panel = dynamic_cast<LangView*>(langView);
    ASSERT_NE(panel, nullptr);
    // In English the buttons carry 1 to 5, each with the flag of its number.
    for (int i = 0; i < 5; ++i) {
        // Index and tag differ by one: button 0 carries 1 and button 4 carries 5.
        EXPECT_EQ(panel->getLangButton(i)->getTag(), i + 1) << i;
        const std::string flag = "nbutton-3-1-" + std::to_string(i + 1) + ".png";
        bool shown = false;
        // A std::function, because the lambda calls itself to walk down the whole tree under the
        // button.
        std::function<void(engine::Node*)> look = [&](engine::Node* node) {
            auto* sprite = dynamic_cast<engine::Sprite*>(node);
            if (sprite && sprite->isVisible() && sprite->getTexture()) {
                // Only the end of the path is compared, whatever folder it is in. The size test
                // comes first, since the subtraction would wrap around for a path shorter than the
                // flag's name.
                const std::string& path = sprite->getTexture()->getPath();
                shown = shown || (path.size() >= flag.size() && path.compare(path.size() - flag.size(), flag.size(), flag) == 0);
            }
            for (engine::Node* child : node->getChildren())
                look(child);
        };
        look(panel->getLangButton(i));
        EXPECT_TRUE(shown) << flag;
    }
    ASSERT_TRUE(tap("lang_button_1", panel));
    frames(30);
    // The button at index 1 carries number 2, whose suffix is "-zhs".
    EXPECT_EQ(messages(), std::vector<std::string>{ "C_RESET_LANG lang=-zhs" });
    EXPECT_EQ(member("lang"), nullptr);

    const struct {
        // Numbers outside 1 to 5, here 0 and 6, fall back to "-en".
        int number;
        const char* suffix;
    } suffixes[] = { { 1, "-en" }, { 2, "-zhs" }, { 3, "-zht" }, { 4, "-jp" }, { 5, "-kr" }, { 0, "-en" }, { 6, "-en" } };
    for (const auto& s : suffixes)
        EXPECT_STREQ(LangView::suffixOfNumber(s.number), s.suffix) << s.number;
}

// Two languages tapped in one frame restart the game once, in the first one.
TEST_F(SettingViewTest, TwoLanguagesTappedInOneFrameRestartOnce)
{
    listen("C_RESET_LANG", { "lang" });
    auto* panel = dynamic_cast<LangView*>(SettingView::openLangView());
    ASSERT_NE(panel, nullptr);
    frames(20);
    engine::EventDispatcher* touches = director->getEventDispatcher();
    // The taps go straight to the dispatcher with no frame run between them, so all three arrive
    // before the game can act on the first. The third repeats the first button, so neither another
    // language nor the same one again may post a second message.
    touches->tap(1, testing_support::centreOf(panel->getLangButton(1)));
    touches->tap(1, testing_support::centreOf(panel->getLangButton(2)));
    touches->tap(1, testing_support::centreOf(panel->getLangButton(1)));
    frames(30);
    EXPECT_EQ(messages(), std::vector<std::string>{ "C_RESET_LANG lang=-zhs" });
}

// Each of the five buttons turns the whole game to its language: the choice is kept, the string
// table is read again in that language, names of the templates included, and the start screen
// shows. The panel opened again finds each button by its language, wherever the current language
// has put it.
TEST_F(SettingViewTest, EachLanguageButtonTurnsTheGameToItsLanguage)
{
    // Each row differs from the language before it, so every round is a real change.
    const struct {
        const char* suffix;
        int number;
        const char* confirm;
        const char* flask;
        const char* bagFull;
    } languages[] = {
        { "-zht", 3, "確定", "紅色藥劑", "背包已滿" },
        { "-jp", 4, "決定", "赤いフラスコ", "バッグがいっぱいです" },
        { "-kr", 5, "확인", "빨간 플라스크", "가방이 가득 찼습니다" },
        { "-en", 1, "Confirm", "Red Flask", "The bag is full" },
        { "-zhs", 2, "确定", "红色药剂", "背包已满" },
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.suffix);
        auto* panel = dynamic_cast<LangView*>(SettingView::openLangView());
        ASSERT_NE(panel, nullptr);
        frames(20);
        // Stays -1 if no button carries the number, and the assertion then ends the test before a
        // wrong name is tapped.
        int index = -1;
        for (int i = 0; i < 5; ++i) {
            if (panel->getLangButton(i)->getTag() == language.number)
                index = i;
        }
        ASSERT_GE(index, 0);
        ASSERT_TRUE(tap("lang_button_" + std::to_string(index), panel));
        // The restart runs over a stretch of game time; the checks below need it finished.
        seconds(0.5f);
        EXPECT_EQ(member("lang"), nullptr);
        EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("lang", ""), language.suffix);
        // The pointer is moved past the dash, so "-zht" is compared as "zht".
        EXPECT_EQ(text("lang"), language.suffix + 1);
        EXPECT_EQ(text("confirm"), language.confirm);
        EXPECT_EQ(text("item_400001"), language.flask);
        // Looked up by code, not by key, so this way into the table is seen to change as well.
        EXPECT_EQ(code(200), language.bagFull);
        EXPECT_EQ(currentScreen(), "ccb/ui/login");
        // The start screen may bring up boxes of its own; they are closed so that they do not
        // cover the panel in the next round.
        closeMessageBoxes();
    }
}

} // namespace
