/*
 * Drives the running game through posted messages, taps and elapsed frames, then checks what
 * stands in the layers, which notices and boxes are up, and what reached the plugin or the server.
 * Most tests start the game and let one frame pass, which leaves the login screen showing, and
 * then post a message and give it time before looking. Veil, MaskView, FloatMessage,
 * GameController and similar singletons carry state between the steps. Tests that change a global
 * switch therefore set it back, and tests that save or send use a temporary folder or a loopback
 * server. Waiting long enough matters throughout: switches, closing timelines and blurs finish
 * only after some simulated time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine/userdefault.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/platformmgr.h"
#include "mylib/component/MyEffect.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"
#include "src/view/frame/MessageView.h"
#include "src/view/town/DialogView.h"
#include "support/screendriver.h"
#include "support/tempfolder.h"
#include "support/templates.h"

namespace
{

using testing_support::GameScreenFixture;

// Shares the root view, the director and the helpers for posting, tapping and passing time, which
// come from GameScreenFixture, and adds a reading of the screen layer's blur.
class GameViewTest : public GameScreenFixture
{
protected:
    // Reads 0 when the screen layer has no effect and also when its effect is of another class, so
    // a result of 0 means "not blurred" and does not tell these two cases apart.
    float blurRate() const
    {
        auto* blur = dynamic_cast<BlurEffect*>(root->getLayer(GAME_LAYER_SCREEN)->getEffect());
        return blur ? blur->getRate() : 0.0f;
    }
};

// Checks the state right after the start, before any message is handled, then the first frame that
// brings the login screen.
TEST_F(GameViewTest, StartBuildsLayersGlobalViewsAndTheLaunchScreen)
{
    // The unsettled start is needed here: the checks below look at the moment when the layers
    // stand but no screen has been shown.
    startGameUnsettled();
    // A layer's enum value is also its z order and its tag, so reordering EGameLayer changes which
    // layer draws on top.
    for (int i = 0; i < GAME_LAYER_COUNT; ++i) {
        EffectNode* layer = root->getLayer(EGameLayer(i));
        ASSERT_NE(layer, nullptr) << i;
        EXPECT_EQ(layer->getLocalZOrder(), i);
        EXPECT_EQ(layer->getTag(), i);
        EXPECT_EQ(layer->getContentSize().width, 750);
        EXPECT_EQ(layer->getContentSize().height, 1334);
    }
    // Within the system layer the veil (100) has to sort above the dragged view (60), so that a
    // drag never covers the veil.
    EXPECT_EQ(Veil::singleton()->getParent(), root->getLayer(GAME_LAYER_SYSTEM));
    EXPECT_EQ(Veil::singleton()->getLocalZOrder(), 100);
    EXPECT_EQ(CaptureView::singleton()->getLocalZOrder(), 90);
    EXPECT_EQ(DragView::singleton()->getParent(), root->getLayer(GAME_LAYER_SYSTEM));
    EXPECT_EQ(DragView::singleton()->getLocalZOrder(), 60);
    EXPECT_EQ(FloatMessage::singleton()->getParent(), root->getLayer(GAME_LAYER_MESSAGE));
    EXPECT_EQ(FloatMessage::singleton()->getLocalZOrder(), 80);
    EXPECT_EQ(FloatMessage::singleton()->getOutlineColor().r, 149);
    EXPECT_EQ(MaskView::singleton()->getParent(), root->getLayer(GAME_LAYER_MESSAGE));
    EXPECT_FALSE(MaskView::singleton()->isVisible());
    ASSERT_NE(Veil::singleton()->getDisplayNode(), nullptr);
    EXPECT_EQ(Veil::singleton()->getDisplayNode()->getCCBFileName(), "ccb/ui/loading");
    EXPECT_TRUE(director->getScheduler()->isUpdateScheduled(GameController::singleton()));
    // No background view and no screen yet: the login screen arrives only when the launch message
    // is handled in the next frame.
    EXPECT_EQ(root->getFirstSubView(GAME_LAYER_BACKGROUND), nullptr);
    EXPECT_EQ(currentScreen(), "");

    frames(1); // the launch message
    EXPECT_EQ(currentScreen(), "ccb/ui/login");
    EXPECT_EQ(layerSize(GAME_LAYER_SCREEN), 1u);
    root->removeAllSubViews(GAME_LAYER_BACKGROUND); // harmless

    // z -100 keeps the node's own order: between the guide mask (0) and the floating messages (80).
    engine::Node* box = engine::Node::create();
    box->setLocalZOrder(60);
    // The constant tells addSubView to leave the z order of 60 set just above, instead of giving
    // the node one from the layer.
    root->addSubView(box, GAME_LAYER_MESSAGE, GAME_VIEW_OWN_Z);
    const auto& children = root->getLayer(GAME_LAYER_MESSAGE)->getChildren();
    // A copy is sorted, so the result does not depend on whether the layer has already put its own
    // children in drawing order. The stable sort keeps the stored order for equal z values. Here
    // the values 0, 60 and 80 give mask, box, floating messages.
    std::vector<engine::Node*> order(children.begin(), children.end());
    std::stable_sort(order.begin(), order.end(),
        [](engine::Node* a, engine::Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], MaskView::singleton());
    EXPECT_EQ(order[1], box);
    EXPECT_EQ(order[2], FloatMessage::singleton());
}

// Each switch message with its payload: the screen before the delay and after it.
TEST_F(GameViewTest, SwitchMessagesShowTheirScreensAfterTheirDelays)
{
    // A negative "before" means that the switch has no delay worth checking; the case then only
    // looks at the screen after "after" seconds.
    struct Case {
        const char* message;
        std::map<std::string, std::string> payload;
        float before; // seconds at which the old screen still shows
        float after;
        const char* screen;
        const char* timeline; // the new screen's running timeline, when one is named
    };
    // For the hub and the camp, "from" decides which timeline the new screen runs: the hub opens
    // with "open" from the launch, "back-2" from the camp and "back" from the tower.
    const Case cases[] = {
        { "C_GOTO_CREATE", { { "delay", "0.5" } }, 0.4f, 0.6f, "ccb/ui/creat", nullptr },
        { "C_GOTO_MAIN", { { "delay", "0.7" }, { "from", "launch" } }, 0.6f, 0.8f, "ccb/ui/main", "open" },
        { "C_GOTO_MAIN", { { "from", "camp" } }, -1, 0.05f, "ccb/ui/main", "back-2" },
        { "C_GOTO_MAIN", { { "from", "tower" } }, -1, 0.05f, "ccb/ui/main", "back" },
        { "C_GOTO_CAMP", { { "from", "dlc" } }, -1, 0.05f, "ccb/ui/camp", "c4-close" },
        { "C_GOTO_LOBBY", {}, -1, 0.05f, "ccb/ui/pet", nullptr },
        { "C_GOTO_DLC", {}, -1, 0.05f, "ccb/ui/dlc", nullptr },
        { "C_FINISH_TOWER", { { "endless", "0" } }, -1, 0.05f, "ccb/ui/done", nullptr },
        { "C_FINISH_TOWER", { { "endless", "1" } }, -1, 0.05f, "ccb/ui/done-albus", nullptr },
    };
    startGame();
    frames(1);
    for (const Case& c : cases) {
        // The layer is emptied first, so that the old case's screen is gone and the current screen
        // reads as none until the switch really happens.
        root->removeAllSubViews(GAME_LAYER_SCREEN);
        post(c.message, payload(c.payload));
        frames(1);
        if (c.before > 0) {
            // For the first case, 0.4 s pass and no screen may show yet; the remaining 0.2 s bring
            // the total to 0.6 s, past the delay of 0.5 s.
            seconds(c.before);
            EXPECT_EQ(currentScreen(), "") << c.message;
            // Only the hub switch is checked for veil bit 2048 during its delay; the other bits
            // are masked out because they do not matter at this point.
            if (std::string(c.message) == "C_GOTO_MAIN")
                EXPECT_EQ(Veil::singleton()->getMask() & 2048u, 2048u) << "the hub switch holds the veil";
            seconds(c.after - c.before);
        } else {
            seconds(c.after);
        }
        EXPECT_EQ(currentScreen(), c.screen) << c.message;
        EXPECT_EQ(layerSize(GAME_LAYER_SCREEN), 1u) << c.message;
        // A bit left in the mask would keep the veil up over the new screen, so the whole mask has
        // to be 0 and not just the hub's bit.
        EXPECT_EQ(Veil::singleton()->getMask(), 0u) << c.message;
        // When the cast fails the timeline check is skipped; the screen name checked above already
        // reports a missing screen.
        auto* view = dynamic_cast<ViewNode*>(root->getFirstSubView(GAME_LAYER_SCREEN));
        if (c.timeline && view)
            EXPECT_EQ(view->getRunningAnimation(), c.timeline) << c.message;
    }
}

// Each message here needs a dictionary. Without one the handler has to stop at its check and leave
// the login screen as it is.
TEST_F(GameViewTest, SwitchWithoutItsPayloadOnlyLogs)
{
    startGame();
    frames(1);
    engine::LogCapture log;
    for (const char* message : { "C_GOTO_CREATE", "C_GOTO_MAIN", "C_GOTO_TOWER", "C_TELEPORT_TOWER", "C_FINISH_TOWER",
             "C_GOTO_CAMP", "C_RESET_LANG", "C_GLOBAL_EFFECT" }) {
        // Cleared for each message, so that a line logged for an earlier one cannot satisfy the
        // check for this one.
        log.clear();
        post(message);
        // A full second is longer than the delays used in the switch test (0.7 s at most), so a
        // switch that had been scheduled by mistake would show by now.
        seconds(1);
        EXPECT_TRUE(log.contains("check failed: dict")) << message;
        EXPECT_EQ(currentScreen(), "ccb/ui/login") << message;
    }
}

// A screen that slowed time or raised the veil is gone with its effects.
TEST_F(GameViewTest, SwitchPutsBackTimeScaleAndScreenVeilBits)
{
    startGame();
    frames(1);
    // A tenth of normal speed, as a slow-motion scene might leave it; the next screen has to run
    // at 1 again.
    director->getScheduler()->setTimeScale(0.1f);
    // Three bits are raised separately, since clearing just one of them would leave the mask
    // nonzero and the veil visible.
    for (unsigned bit : { 32u, 256u, 512u })
        Veil::singleton()->setEnabled(true, bit, 60, false);
    post("C_GOTO_DLC");
    frames(1);
    EXPECT_EQ(currentScreen(), "ccb/ui/dlc");
    EXPECT_EQ(director->getScheduler()->getTimeScale(), 1.0f);
    EXPECT_EQ(Veil::singleton()->getMask(), 0u);
    EXPECT_FALSE(Veil::singleton()->isVisible());
}

// The notices shown over a screen go when the next screen comes; one shown over the new screen stays.
TEST_F(GameViewTest, SwitchTakesAwayTheNoticesOfTheScreenBefore)
{
    startGame();
    frames(1);
    FloatMessage::singleton()->add("The target is dead", 3.0f);
    FloatMessage::singleton()->add("Iron Ore", 3.0f);
    frames(2);
    // Both notices must be up before the switch, or the empty list after it would prove nothing.
    ASSERT_EQ(FloatMessage::singleton()->getNotices().size(), 2u);
    post("C_GOTO_DLC");
    frames(1);
    EXPECT_EQ(currentScreen(), "ccb/ui/dlc");
    EXPECT_TRUE(FloatMessage::singleton()->getNotices().empty());
    FloatMessage::singleton()->add("The way in", 3.0f);
    // One second is well inside the notice's 3 s, so its absence could only come from the switch
    // clearing it late.
    seconds(1.0f);
    EXPECT_EQ(FloatMessage::singleton()->getNotices(), std::vector<std::string> { "The way in" });
}

// The start tells the engine about premultiplied compressed textures and sets the archive key
// from the settings; a malformed key is logged and leaves the key it finds.
TEST_F(GameViewTest, StartSetsUpTexturesFromTheSettings)
{
    // Holds the text of the setting and the four words expected in the texture cache after the
    // start has read it.
    struct Case {
        const char* setting;
        uint32_t key[4];
    };
    // The order of the cases matters. The first sets a key, and the next four are malformed (too
    // few words, a word of nine hex digits that exceeds 32 bits, a trailing comma, a minus sign),
    // so each must still find the first key. The last is valid again and replaces it. Words are
    // hexadecimal: a2 reads as 0xa2, and 0000000f as 15.
    const Case cases[] = {
        { "1,a2,FFFFFFFF,0", { 1, 0xa2, 0xffffffff, 0 } },
        { "1,2,3", { 1, 0xa2, 0xffffffff, 0 } },
        { "1,2,3,123456789", { 1, 0xa2, 0xffffffff, 0 } },
        { "1,2,3,4,", { 1, 0xa2, 0xffffffff, 0 } },
        { "1,2,-3,4", { 1, 0xa2, 0xffffffff, 0 } },
        { "0000000f,e,d,c", { 15, 14, 13, 12 } },
    };
    // Set to false first, so that the true found after the start must have come from the start
    // itself.
    engine::Texture2D::setCompressedPremultipliedAlpha(false);
    for (const Case& c : cases) {
        AppSettings::singleton()->setString("texture", "key", c.setting);
        // The scene exists only after the first case; later cases run init() again on the standing
        // root, which reads the setting anew.
        if (!scene)
            startGameUnsettled();
        else
            ASSERT_TRUE(root->init());
        uint32_t key[4];
        engine::TextureCache::getArchiveKey(key);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(key[i], c.key[i]) << c.setting << " word " << i;
        EXPECT_TRUE(engine::TextureCache::hasArchiveKey());
        EXPECT_TRUE(engine::Texture2D::getCompressedPremultipliedAlpha());
    }
    // The test wrote its keys into the shared settings singleton, so the settings are loaded again
    // at the end.
    AppSettings::singleton()->load();
}

// The change happens in two steps: within one frame the views and the controller's updates are
// gone, and a moment later the services and the login screen are back in the new language.
TEST_F(GameViewTest, LanguageChangeRestartsServicesAndShowsTheStartScreen)
{
    startGame();
    frames(1);
    post("C_GOTO_DLC");
    frames(1);
    // A panel view and a dialog are put up so that the reset has something to clear outside the
    // screen layer.
    root->addSubView(engine::Node::create(), GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    ASSERT_NE(DialogView::instance(DIALOG_LEFT), nullptr);
    post("C_RESET_LANG", payload({ { "lang", "-zhs" } }));
    frames(1);
    EXPECT_EQ(DialogView::find(DIALOG_LEFT), nullptr);
    EXPECT_EQ(layerSize(GAME_LAYER_SCREEN), 0u);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
    // The controller must not be updated while the services are being restarted; its update is
    // scheduled again within the next 0.2 s.
    EXPECT_FALSE(director->getScheduler()->isUpdateScheduled(GameController::singleton()));
    seconds(0.2f);
    EXPECT_TRUE(director->getScheduler()->isUpdateScheduled(GameController::singleton()));
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("lang", ""), "-zhs");
    // Looking up a text shows that the string table itself was reloaded, beyond the language being
    // stored in the user defaults.
    EXPECT_EQ(NewLocalStringMgr::singleton()->getString("confirm"), "确定");
    EXPECT_EQ(currentScreen(), "ccb/ui/login");
}

// A refused deletion only tells why; a confirmed one starts a new role from the start screen.
TEST_F(GameViewTest, RoleDeletionStartsANewRole)
{
    // Saves go to a folder that lasts as long as this test, so writing and deleting a save does
    // not touch any other.
    testing_support::TempFolder saves(testing_support::TempFolder::kWritablePath);
    startGame();
    frames(1);
    GameController* controller = GameController::singleton();
    MyPlayer* old = controller->getMyPlayer();
    ASSERT_NE(old, nullptr);
    // The name, the gold and the unlocked function mark the old role; each must be back at its
    // starting value once the new role stands.
    old->setName("Irena");
    old->setGold(500);
    controller->setFunctionUnlock(10, true);
    ASSERT_TRUE(controller->saveGame());
    ASSERT_TRUE(controller->hasGameSave());
    post("C_GOTO_CAMP", payload({ { "from", "main" } }));
    frames(1);
    root->addSubView(engine::Node::create(), GAME_LAYER_OVERLAY, GAME_VIEW_OWN_Z);

    // Any trace of a deletion would show here: the same player object, the same screen and the
    // save must all survive an answer of 5.
    post("S_DELETE_ROLE", payload({ { "r", "5" } }));
    frames(1);
    EXPECT_EQ(controller->getMyPlayer(), old);
    EXPECT_EQ(currentScreen(), "ccb/ui/camp");
    EXPECT_TRUE(controller->hasGameSave());

    // A dialog is open during the confirmed deletion to check that it goes together with the
    // screen and the overlay.
    ASSERT_NE(DialogView::instance(DIALOG_RIGHT), nullptr);
    post("S_DELETE_ROLE", payload({ { "r", "0" } }));
    frames(1);
    EXPECT_EQ(DialogView::find(DIALOG_RIGHT), nullptr);
    EXPECT_EQ(layerSize(GAME_LAYER_SCREEN), 0u);
    EXPECT_EQ(layerSize(GAME_LAYER_OVERLAY), 0u);
    MyPlayer* fresh = controller->getMyPlayer();
    // The old pointer is not used from here on, because the confirmed deletion puts another player
    // in its place.
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->getIndexKey(), 0u);
    EXPECT_EQ(fresh->getName(), "");
    EXPECT_EQ(fresh->getGold(), 0);
    EXPECT_FALSE(controller->isFunctionUnlocked(10));
    // The new role starts with no saves counted and no save file, so the deleted role cannot be
    // loaded again at the next start.
    EXPECT_EQ(controller->getSaveCount(), 0);
    EXPECT_FALSE(controller->hasGameSave());
    seconds(0.2f);
    EXPECT_EQ(currentScreen(), "ccb/ui/login");
}

// One back press closes only the topmost view; with none left the quit box asks.
TEST_F(GameViewTest, BackKeyClosesOneViewAPress)
{
    startGame();
    frames(1);
    // Records each C_MODAL_BACK message, which lets the test count at the end how many presses
    // were passed on.
    listen("C_MODAL_BACK");
    int closed[2] = { 0, 0 };
    MessageView* first = MessageView::showWithClose(
        "first", "", [&] { ++closed[0]; }, "", false);
    // For a box with two buttons the back key counts as cancel, so the counter hangs on the cancel
    // function and the confirm function is left null.
    MessageView* second = MessageView::showWithConfirmCancel(
        "second", "", nullptr, [&] { ++closed[1]; }, "", "", false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    frames(1);
    struct Press {
        int first_closed;
        int second_closed;
        std::size_t boxes; // message boxes in layer 4 after the press
    };
    // The first box registered for the back key goes first; then the second; then the quit box
    // opens; a further press closes the quit box as cancelled.
    const Press presses[] = { { 1, 0, 1 }, { 1, 1, 0 }, { 1, 1, 1 }, { 1, 1, 0 } };
    int n = 0;
    for (const Press& p : presses) {
        ++n;
        post("C_ANDROID_BACK");
        // Half a second lets the closing timeline end, so a box that is on its way out is no
        // longer counted.
        seconds(0.5f);
        EXPECT_EQ(closed[0], p.first_closed) << "press " << n;
        EXPECT_EQ(closed[1], p.second_closed) << "press " << n;
        // Boxes are told apart by class, because the same layer also holds the guide mask and the
        // floating messages.
        std::size_t boxes = 0;
        std::string text;
        for (engine::Node* child : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
            if (auto* box = dynamic_cast<MessageView*>(child)) {
                ++boxes;
                text = box->getContentLabel()->getString();
            }
        EXPECT_EQ(boxes, p.boxes) << "press " << n;
        if (n == 3)
            EXPECT_EQ(text, NewLocalStringMgr::singleton()->getString("useful_117"));
    }
    // Four presses gave four C_MODAL_BACK messages, including the press that only opened the quit
    // box.
    EXPECT_EQ(messages().size(), 4u);

    // Under the guide mask the key does nothing at all.
    clearMessages();
    // With the mask open the press must not even be passed on as C_MODAL_BACK, or a guided step
    // could be left by accident.
    MaskView::singleton()->open();
    post("C_ANDROID_BACK");
    seconds(0.5f);
    EXPECT_TRUE(messages().empty());
}

// Follows three boxes: one that runs its function at the tap, one that waits for its closing, and
// one with a single button.
TEST_F(GameViewTest, MessageBoxTextsButtonsAndFunctions)
{
    startGame();
    frames(1);
    int confirmed = 0;
    MessageView* box = MessageView::showWithConfirmCancel(
        "Sure?", "", [&] { ++confirmed; }, nullptr, "", "", true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), 60);
    EXPECT_EQ(box->getTitleLabel()->getString(), "Please choose");
    EXPECT_EQ(box->getButton(1)->getText(), "Confirm");
    EXPECT_EQ(box->getButton(2)->getText(), "Cancel");
    // A short text stands in the middle of the scroll area.
    const float sh = box->getContentScroll()->getContentSize().height;
    const float lh = box->getContentLabel()->getContentSize().height;
    // The label's y is its top edge. With a scroll area 400 high and a label 40 high, y would be
    // 220, leaving 180 above and below the text.
    EXPECT_FLOAT_EQ(box->getContentLabel()->getPosition().y, sh / 2 + lh / 2);
    seconds(0.5f);
    EXPECT_NEAR(blurRate(), 1.0f, 1e-4f);
    // The box leaves the scene when it has closed. The extra reference keeps it alive, so that its
    // missing parent can still be checked.
    box->retain();
    ASSERT_TRUE(tap("confirm", box));
    EXPECT_EQ(confirmed, 1) << "immediate: before the closing";
    seconds(0.5f);
    EXPECT_EQ(box->getParent(), nullptr);
    box->release();
    EXPECT_NEAR(blurRate(), 0.0f, 1e-4f);

    // Not immediate: after the closing timeline.
    confirmed = 0;
    // Forty lines make the label taller than the scroll area, so the container has to grow and the
    // text is placed from the top instead of the middle.
    std::string tall;
    for (int i = 0; i < 40; ++i)
        tall += "A line of the long text.\n";
    box = MessageView::showWithConfirmCancel(
        tall, "Title", [&] { ++confirmed; }, nullptr, "Yes", "No", false);
    // Switches the order: the function now runs once the closing timeline has ended, which is why
    // the count is 0 right after the tap and 1 after 0.3 s.
    box->setImmediate(false);
    EXPECT_EQ(box->getTitleLabel()->getString(), "Title");
    EXPECT_EQ(box->getButton(1)->getText(), "Yes");
    const float height = box->getContentScroll()->getContainer()->getContentSize().height;
    EXPECT_GT(height, box->getContentScroll()->getContentSize().height);
    EXPECT_FLOAT_EQ(box->getContentLabel()->getPosition().y, height) << "a long text starts at its top";
    frames(1);
    box->retain();
    ASSERT_TRUE(tap("confirm", box));
    EXPECT_EQ(confirmed, 0);
    seconds(0.3f);
    EXPECT_EQ(confirmed, 1);
    box->release();

    // One button: its close function; the shield shakes the box.
    int closedCount = 0;
    box = MessageView::showWithClose(
        "Done", "", [&] { ++closedCount; }, "", false);
    EXPECT_EQ(box->getButton(0)->getText(), "Close");
    frames(1);
    // The point lies near the corner, outside the box, so the shield behind it takes the tap; the
    // box shakes and stays open.
    tapAt(engine::Vec2(20, 20));
    EXPECT_EQ(box->getRunningAnimation(), "shake");
    ASSERT_TRUE(tap(box->getButton(0)));
    EXPECT_EQ(closedCount, 1);
}

// A box runs one function: taps and the back key while it closes reach nothing, and the back key
// goes on to the views under it as though the box had gone.
TEST_F(GameViewTest, AClosingBoxTakesNoSecondChoiceNorTheBackKey)
{
    startGame();
    frames(1);
    // Each case is a second action tried on a box that has already been confirmed and is still
    // closing.
    struct Case {
        const char* name;
        std::function<void(MessageView*)> second;
    };
    const Case cases[] = {
        { "cancel", [this](MessageView* box) { tap("cancel", box); } },
        { "confirm again", [this](MessageView* box) { tap("confirm", box); } },
        { "back key", [this](MessageView*) { post("C_ANDROID_BACK"); } },
    };
    // Both modes are tried because the confirm function runs at a different moment in each: before
    // the closing or after it. In both it may run once only.
    for (const bool immediate : { true, false }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (immediate ? ", immediate" : ", after closing"));
            int confirmed = 0;
            int cancelled = 0;
            MessageView* box = MessageView::showWithConfirmCancel(
                "Sure?", "", [&] { ++confirmed; }, [&] { ++cancelled; }, "", "", false);
            ASSERT_NE(box, nullptr);
            box->setImmediate(immediate);
            frames(1);
            box->retain();
            ASSERT_TRUE(tap("confirm", box));
            // The second action only tests the rule if the box is really still closing when it
            // comes.
            ASSERT_TRUE(box->isClosing());
            // The result of the second tap is not looked at; whether the button is found or not,
            // the two counters must come out as 1 and 0.
            c.second(box);
            seconds(0.5f);
            box->release();
            EXPECT_EQ(confirmed, 1);
            EXPECT_EQ(cancelled, 0);
            // Checks that the controller does not hold 30 as its back response, which would mean
            // that the closing box had still answered the key.
            EXPECT_NE(GameController::singleton()->getResponseBack(), 30) << "the closing box took no back key";
            // The back key passes through to what lies under the box and may open another one, so
            // the layer is emptied before the next case.
            root->removeAllSubViews(GAME_LAYER_MESSAGE);
            frames(1);
        }
    }
}

// A plugin that keeps what the screens tell it of the role and of the ads.
class RolePlugin : public GamePlugin
{
public:
    // Keeps every value in call order, so a test can compare the whole list and notice a call too
    // many as well as one missing.
    void setGameRoleInfo(bool created) override { roles.push_back(created); }
    void loadInterstitial() override { ++loads; }
    std::vector<bool> roles;
    int loads = 0;
};

// Entering the hub tells the plugin the role (after a start or a creation) and, after the delay,
// sends the reports that wait; the camp sends them too; a tower entry preloads an ad at once.
TEST_F(GameViewTest, EntriesTellThePluginAndSendTheWaitingReports)
{
    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
    testing_support::LoopbackServer server;
    // Answers the network query from the test itself, so that the reports are not held back by the
    // state of the machine's connection.
    engine::JniBridge::registerStaticMethod(
        kAppActivityClass, "getNetState", "()I", [](const std::vector<engine::JniValue>&) { return 1; });
    // The plugin in place is dropped before the recording one is registered, and initPlugins()
    // runs after that.
    GamePlugin::destroySingleton();
    auto* plugin = new RolePlugin();
    GamePlugin::registerPlugin(plugin);
    // Gives up only the test's own reference; the pointer is used further down, relying on the one
    // that the registration keeps.
    plugin->release();
    GamePlugin::singleton()->initPlugins();
    startGame();
    frames(1);
    GameSession::singleton()->setServerURL(server.url());
    GameController* gc = GameController::singleton();
    ASSERT_NE(gc->getMyPlayer(), nullptr);
    // Puts one report in the queue. Its send count stays 0 until the player has a role ID, which
    // is set to 7 below.
    gc->sendIntensifyEquip(3, 1, 0, 0, 100);
    ASSERT_EQ(gc->getCheckMessages().size(), 1u);
    ASSERT_EQ(gc->getCheckMessages()[0].send_count, 0) << "no role yet";
    gc->getMyPlayer()->setRoleID(7);

    struct Case {
        const char* message;
        std::map<std::string, std::string> payload;
        std::vector<bool> roles;
        int sends;
    };
    // The expected values add up from case to case. Coming from "create" appends true, coming from
    // "launch" appends false, and the camp and lobby entries append nothing. The one waiting
    // report is sent again on each entry, so its count runs 1, 2, 3, 4.
    const Case cases[] = {
        { "C_GOTO_MAIN", { { "delay", "0.5" }, { "from", "create" } }, { true }, 1 },
        { "C_GOTO_MAIN", { { "from", "launch" } }, { true, false }, 2 },
        { "C_GOTO_MAIN", { { "from", "camp" } }, { true, false }, 3 },
        { "C_GOTO_CAMP", { { "from", "lobby" } }, { true, false }, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + std::string(" from ") + c.payload.at("from"));
        post(c.message, payload(c.payload));
        frames(1);
        // Checked one frame after the message: the role is told at once, even in the first case,
        // whose switch waits for 0.5 s.
        EXPECT_EQ(plugin->roles, c.roles);
        // 0.6 s is past the longest delay in the table, so the report that goes out after the
        // switch has been counted.
        seconds(0.6f);
        ASSERT_EQ(gc->getCheckMessages().size(), 1u);
        EXPECT_EQ(gc->getCheckMessages()[0].send_count, c.sends);
        root->removeAllSubViews(GAME_LAYER_MESSAGE);
    }
    const int loads = plugin->loads;
    post("C_GOTO_TOWER", payload({ { "map", "1" }, { "first", "1" }, { "seconds", "5" } }));
    frames(1);
    // The payload asks for 5 seconds but only one frame has passed, so the ad must have been
    // loaded on the message and not on entering.
    EXPECT_EQ(plugin->loads, loads + 1) << "before the floor is entered";
    // The server is a local object, so open requests are answered before the test ends and it goes
    // away.
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    // The registration is global and would otherwise keep answering for the tests that follow.
    engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "getNetState", "()I");
}

// The play-time report goes out after each minute of running; when the time is used up the game
// is saved, the warning shows, and closing it ends the game.
TEST_F(GameViewTest, PlayTimeReportsEachMinuteAndItsStopSavesWarnsAndEnds)
{
    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
    testing_support::LoopbackServer server;
    int exits = 0;
    engine::JniBridge::registerStaticMethod(kAppActivityClass, "exitApp", "()V", [&exits](const auto&) {
        ++exits;
        return engine::JniValue();
    });
    startGame();
    frames(1);
    GameSession::singleton()->setServerURL(server.url());
    GameController* gc = GameController::singleton();
    ASSERT_NE(gc->getMyPlayer(), nullptr);
    gc->getMyPlayer()->setName("Ayla");
    // The trailing "&" ends the number, so that a message numbered 12 would not be mistaken for
    // 123.
    const std::string report = "msg=" + std::to_string(MsgMap::singleton()->getMsgNumber("S_FANGCHENMI")) + "&";
    // Waits until all requests are answered before counting, and returns the total since the
    // start, not the number since the last call.
    auto reports = [&] {
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        const std::vector<testing_support::RecordedRequest> sent = server.requests();
        return std::count_if(sent.begin(), sent.end(),
            [&](const testing_support::RecordedRequest& r) { return r.body.rfind(report, 0) == 0; });
    };
    gc->beginFangChenMiTimer();
    // 59.5 s are just short of the first minute; one more second brings the total to 60.5 s and
    // the first report.
    seconds(59.5f);
    EXPECT_EQ(reports(), 0);
    seconds(1.0f);
    EXPECT_EQ(reports(), 1);
    // Arming again counts from 0.
    seconds(30.0f);
    // Arms the timer again 30.5 s into the second minute. Without the reset the next report would
    // come 29.5 s later; with it, 59 s still give none and 60.5 s give the second. Another 60 s
    // give the third.
    gc->beginFangChenMiTimer();
    seconds(59.0f);
    EXPECT_EQ(reports(), 1);
    seconds(1.5f);
    EXPECT_EQ(reports(), 2);
    seconds(60.0f);
    EXPECT_EQ(reports(), 3);

    const int64_t saves = gc->getSaveCount();
    // Called directly to act out the used-up time; it saves before the warning is closed, so
    // progress is kept even though the game then ends.
    gc->fangChenMi();
    EXPECT_EQ(gc->getSaveCount(), saves + 1);
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(writable.path() + "game.sav"));
    MessageView* box = nullptr;
    // Goes through the children by class because the layer holds other views too; the last box
    // found is the one checked.
    for (engine::Node* child : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
        if (auto* found = dynamic_cast<MessageView*>(child))
            box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getContentLabel()->getString(), NewLocalStringMgr::singleton()->getString("useful_246"));
    EXPECT_EQ(box->getTitleLabel()->getString(), NewLocalStringMgr::singleton()->getString("warning"));
    seconds(0.5f);
    EXPECT_NEAR(blurRate(), 1.0f, 1e-4f);
    // Showing the warning must not end the game; only closing it does, and the exit is counted
    // after the closing timeline.
    EXPECT_EQ(exits, 0);
    ASSERT_TRUE(tap(box->getButton(0)));
    seconds(0.5f);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(testing_support::PumpUntilAnswered());
    // The client and the session are shared and still know this test's server, so both are dropped
    // after the last answer.
    engine::HttpClient::destroyInstance();
    GameSession::destroySingleton();
}

// The endless entry goes through the controller: without a ticket the hub comes back, with one the
// run starts with the run's own hero.
TEST_F(GameViewTest, EndlessEntryStartsTheRunThroughTheController)
{
    testing_support::OutputMaskGuard quiet(0);
    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
    startGame();
    frames(1);
    // Also records the "from" value, so that the return to the hub shows as "C_GOTO_MAIN
    // from=main".
    listen("C_GOTO_MAIN", { "from" });
    GameController* gc = GameController::singleton();
    MyPlayer* before = gc->getMyPlayer();
    ASSERT_NE(before, nullptr);
    before->setName("Ayla");
    const std::map<std::string, std::string> entry
        = { { "map", "1001" }, { "first", "1" }, { "endless", "1" }, { "seconds", "0.05" } };
    post("C_GOTO_TOWER", payload(entry));
    seconds(0.3f);
    EXPECT_EQ(messages(), (std::vector<std::string> { "C_GOTO_MAIN from=main" }));
    // The refused entry must leave the same player object in place, since the run's hero is only
    // made once the entry is allowed.
    EXPECT_EQ(gc->getMyPlayer(), before);
    // The refusal, shown between the screens, stays over the hub the player is sent back to.
    seconds(0.5f);
    EXPECT_EQ(currentScreen(), "ccb/ui/main");
    EXPECT_EQ(FloatMessage::singleton()->getNotices().size(), 1u);

    // The item below is created by this ID, so its template is added first. With the item in the
    // package the entry condition turns to 0, which means allowed.
    testing_support::addTemplate<ConsumableTemplate>({ "ConsumableTemplate", "ItemTemplate" },
        { { "ID", "610001" }, { "Type", "47" }, { "Quality", "1" }, { "CanStack", "99" } });
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", "610001");
    before->addNewItemToPackage(ASSET_OP_SCRIPT, Item::createWithIDAndData(610001, data));
    ASSERT_EQ(gc->checkEndlessMapCondition(), 0);
    clearMessages();
    post("C_GOTO_TOWER", payload(entry));
    seconds(0.3f);
    EXPECT_TRUE(messages().empty());
    // The run has a player object of its own that takes over the name; the old pointer is kept
    // only for comparison.
    ASSERT_NE(gc->getMyPlayer(), before);
    EXPECT_EQ(gc->getMyPlayer()->getName(), "Ayla");
    // The condition is 285 again, so the player now in place does not meet it, although the one
    // before the entry did.
    EXPECT_EQ(gc->checkEndlessMapCondition(), 285);
}

// A box taken away without closing still ends its blur.
TEST_F(GameViewTest, BoxRemovedAnotherWayEndsItsBlur)
{
    startGame();
    frames(1);
    MessageView* box = MessageView::showWithClose("x", "", nullptr, "", true);
    seconds(0.5f);
    EXPECT_NEAR(blurRate(), 1.0f, 1e-4f);
    // Takes the box out through the layer and not through its own closing, so no closing timeline
    // runs; the blur has to end all the same. The box pointer must not be used after this line.
    root->removeAllSubViews(GAME_LAYER_MESSAGE);
    (void)box;
    seconds(0.3f);
    EXPECT_NEAR(blurRate(), 0.0f, 1e-4f);

    // With switch effects turned off a box that asks for a blur gets none. The switch is static,
    // so it is turned on again at the end.
    ViewNode::setSwitchEffect(false);
    MessageView::showWithClose("y", "", nullptr, "", true);
    seconds(0.5f);
    EXPECT_NEAR(blurRate(), 0.0f, 1e-4f);
    ViewNode::setSwitchEffect(true);
}

// A box asked for while no game scene stands (a reply coming in between scenes) is not made, and the
// next game scene starts whole.
TEST_F(GameViewTest, ABoxWithoutAGameSceneIsNotMade)
{
    // Takes the game view away before any start, which is the state in which the box functions
    // have to return null.
    GameView::destroySingleton();
    engine::LogCapture log;
    EXPECT_EQ(MessageView::showWithConfirmCancel("take the cloud save?", "", nullptr, nullptr, "", "", true), nullptr);
    EXPECT_EQ(MessageView::showWithClose("x", "", nullptr, "", false), nullptr);
    // Asking at such a moment is a normal event, so it is logged as a plain line and not as a
    // failed check.
    EXPECT_FALSE(log.contains("check failed"));
    EXPECT_TRUE(log.contains("message box ccb/ui/window-2-1 not shown: no game scene"));

    startGame();
    frames(1);
    EXPECT_EQ(currentScreen(), "ccb/ui/login");
    // The same call that returned null above now makes a box, so the earlier refusals left nothing
    // behind that blocks later ones.
    MessageView* box = MessageView::showWithClose("y", "", nullptr, "", false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), root->getLayer(GAME_LAYER_MESSAGE));
}

// Puts a full-size touch counter under the guide mask and taps inside and outside a single hole.
TEST_F(GameViewTest, GuideMaskLetsTouchesThroughItsHolesOnly)
{
    startGame();
    frames(1);
    // The start screen's login asks the (absent) server first, and a tap on the screen asks
    // again: the wait veil would take the taps. The screen goes once its login has been answered.
    frames(2);
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    root->removeAllSubViews(GAME_LAYER_SCREEN);
    int touched = 0;
    auto* target = engine::Layer::create();
    target->setContentSize(engine::Size(750, 1334));
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch; the counter shows whether the tap got past the mask to the
    // layer below.
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++touched;
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, target);
    root->addSubView(target, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    MaskView* mask = MaskView::singleton();
    mask->clearHoles();
    // The hole is given by its centre and its size, so it reaches from 350 to 450 across and from
    // 270 to 330 upwards.
    mask->addHole(engine::Vec2(400, 300), engine::Size(100, 60));
    mask->open();
    frames(1);
    struct Case {
        engine::Vec2 at;
        bool enabled;
        int passes;
    };
    // 351,329 lies just inside a corner and passes; 349,329 and 451,300 are one unit outside and
    // are held. The last tap is far from the hole but passes because the mask is disabled for it.
    const Case cases[] = { { { 400, 300 }, true, 1 }, { { 451, 300 }, true, 0 }, { { 351, 329 }, true, 1 },
        { { 349, 329 }, true, 0 }, { { 100, 100 }, false, 1 } };
    for (const Case& c : cases) {
        touched = 0;
        mask->setEnableMask(c.enabled);
        tapAt(c.at);
        EXPECT_EQ(touched, c.passes) << c.at.x << "," << c.at.y;
    }
    mask->close();
    touched = 0;
    tapAt(engine::Vec2(451, 300));
    EXPECT_EQ(touched, 1);
}

// Follows the item panel from its first showing to its end, including refused assets, its place on
// the screen and a screen switch that cuts it short.
TEST_F(GameViewTest, ItemPopUpShowsAssets)
{
    startGame();
    frames(1);
    CongratulationView* pop = CongratulationView::singleton();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getParent(), root->getLayer(GAME_LAYER_OVERLAY));
    // Three quarters of the design height of 1334, which is 1000.5.
    EXPECT_EQ(pop->getPosition().y, 1334 * 0.75f);
    pop->showWithAsset(GameAsset(ASSET_GOLD, 0, 120));
    EXPECT_EQ(pop->getItemName()->getString(), "120");
    EXPECT_EQ(pop->getItemName()->getColor().b, 255);
    EXPECT_EQ(pop->getItemScore()->getString(), "");
    EXPECT_EQ(pop->getRunningAnimation(), "getitem");
    seconds(1);
    // An asset of no type and a null item are both ignored: the panel keeps the 120 of the gold
    // shown before.
    pop->showWithAsset(GameAsset(ASSET_NONE, 0, 5));
    EXPECT_EQ(pop->getItemName()->getString(), "120");
    pop->showWithItem(nullptr);
    EXPECT_EQ(pop->getItemName()->getString(), "120");
    // A floating notice shown with it stands clear of its texts and its frame.
    FloatMessage::singleton()->add("The target is dead", 3.0f);
    frames(2);
    ASSERT_FALSE(FloatMessage::singleton()->getChildren().empty());
    // The newest notice is the last child, so this is the one added just above.
    engine::Node* notice = FloatMessage::singleton()->getChildren().back();
    for (engine::Node* shown : { static_cast<engine::Node*>(pop->getItemName()),
             testing_support::findNode(pop, "frame"), testing_support::findNode(pop, "icon") }) {
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(testing_support::screenBoxesOverlap(shown, notice)) << shown->getName();
    }
    // Takes the title by its place as the second child of the panel; reordering the panel's
    // children in the layout would make this check another node.
    engine::Node* title = testing_support::findNode(pop, "panel")->getChildren().at(1);
    EXPECT_FALSE(testing_support::screenBoxesOverlap(title, notice)) << "the title";
    EXPECT_FALSE(testing_support::screenBoxesOverlap(title, pop->getItemName())) << "the title and the name";
    // Past its pop the panel stands at its full size, so that its texts read at their own size.
    EXPECT_EQ(testing_support::findNode(pop, "panel")->getScaleX(), 1.0f);
    EXPECT_EQ(testing_support::findNode(pop, "panel")->getScaleY(), 1.0f);
    // The panel shows for its timeline, and a new screen takes it away sooner.
    EXPECT_TRUE(testing_support::findNode(pop, "panel")->isVisible());
    // About 3.6 s have passed since the gold was shown, which is beyond the end of the panel's
    // timeline.
    seconds(2.6f);
    EXPECT_FALSE(testing_support::findNode(pop, "panel")->isVisible());
    pop->showWithAsset(GameAsset(ASSET_GOLD, 0, 30));
    frames(1);
    EXPECT_TRUE(testing_support::findNode(pop, "panel")->isVisible());
    EXPECT_TRUE(pop->isVisible());
    // The panel was shown one frame ago, so its timeline cannot have ended; only the switch can
    // have hidden it.
    post("C_GOTO_DLC");
    frames(1);
    EXPECT_FALSE(pop->isVisible());
}

// A layout is refused for two reasons: its root is not of the class asked for, or its name does
// not stay a plain path within the data.
TEST_F(GameViewTest, LayoutsOfTheWrongClassOrOutsideTheDataAreRefused)
{
    startGame();
    engine::LogCapture log;
    EXPECT_EQ(MessageView::createFromCCB("ccb/ui/login", nullptr), nullptr);
    EXPECT_TRUE(log.contains("ccb 'ccb/ui/login' mismatch class 'MessageView'"));
    MessageView* box = MessageView::createFromCCB("ccb/ui/window-1-1", nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getCCBFileName(), "ccb/ui/window-1-1");
    // The names step up through parent folders, start at the file system's root or use
    // backslashes. Each must give null and a "refused" line instead of being opened.
    for (const char* name : { "../res/ccb/ui/login", "ccb/../../x", "/etc/passwd", "ccb\\ui\\login" }) {
        log.clear();
        EXPECT_EQ(ViewNode::createFromCCB(name, nullptr), nullptr) << name;
        EXPECT_TRUE(log.contains("refused")) << name;
    }
}

// Checks a warp that ends by itself, then that effects turned off globally leave the layer's
// effect alone.
TEST_F(GameViewTest, GlobalEffectsActOnTheScreenLayer)
{
    startGame();
    frames(1);
    engine::Dictionary* warp = payload({ { "t", "3" } });
    post("C_GLOBAL_EFFECT", warp);
    seconds(1);
    auto* effect = dynamic_cast<WarpEffect*>(root->getLayer(GAME_LAYER_SCREEN)->getEffect());
    ASSERT_NE(effect, nullptr);
    // After 1 s the warp is under way and its angle is negative; after 2.2 s in all it has run out
    // and is back at 0.
    EXPECT_LT(effect->getRotateAngle(), 0);
    EXPECT_EQ(effect->getCenter().x, 0.5f);
    seconds(1.2f);
    EXPECT_EQ(effect->getRotateAngle(), 0);

    ViewNode::setSwitchEffect(false);
    post("C_GLOBAL_EFFECT", payload({ { "t", "2" } }));
    seconds(0.2f);
    // The message is handled but changes nothing: the layer still holds the very same warp object
    // and not a new effect.
    EXPECT_EQ(root->getLayer(GAME_LAYER_SCREEN)->getEffect(), effect);
    ViewNode::setSwitchEffect(true);
}

// Ending a mask blur needs the texture made by the begin; without it the call stops at its check
// and logs.
TEST_F(GameViewTest, MaskBlurEndBeforeBeginOnlyLogs)
{
    startGame();
    engine::LogCapture log;
    root->endMaskBlur(GAME_LAYER_SCREEN);
    EXPECT_TRUE(log.contains("check failed: _mask_tex"));
    // A begin after the failed end still has to work and make the mask texture.
    root->beginMaskBlur(GAME_LAYER_SCREEN, { MaskHole { engine::Vec2(100, 100), engine::Size(), "" } });
    ASSERT_NE(root->getMaskTexture(), nullptr);
    EXPECT_EQ(root->getMaskTexture()->getImageFile(), "image/ui/effect-1-2-3.png");
}

} // namespace

namespace
{

// The scripts' guide functions on a Lua state of their own.
TEST_F(GameViewTest, ScriptsShowAndHideTheGuideMask)
{
    startGame();
    frames(1);
    // A bare state without the standard libraries is enough, since the scripts below call only the
    // two functions registered here.
    lua_State* L = luaL_newstate();
    lua_register(L, "ShowMask", ScriptMgr::LShowMask);
    lua_register(L, "HideMask", ScriptMgr::LHideMask);
    // The refusal of a call with too few arguments is a debug line.
    testing_support::OutputMaskGuard everything { 0xff000000u };
    engine::LogCapture log;
    // One argument is too few. The function logs and returns without raising an error, so the
    // script itself still ends with LUA_OK and the mask stays hidden.
    ASSERT_EQ(luaL_dostring(L, "ShowMask(true)"), LUA_OK);
    EXPECT_TRUE(log.contains("lua call C function 'LShowMask', not enough args!"));
    MaskView* mask = MaskView::singleton();
    EXPECT_FALSE(mask->isVisible());

    // The arguments after the first describe holes. The text in the middle is not a table and is
    // skipped, so three arguments give two holes.
    ASSERT_EQ(luaL_dostring(L,
                  "ShowMask(true, {file = '', x = 400, y = 300, dw = 120, dh = 80, mw = 100, mh = 60},"
                  " 'not a table', {x = 'left', y = 10, mw = 1e9, mh = -5})"),
        LUA_OK);
    EXPECT_TRUE(mask->isVisible());
    EXPECT_TRUE(mask->getEnableMask());
    // The touch area comes from mw and mh, 100 by 60 around 400,300: it ends at x 450 and y 330.
    // So 449,329 is inside and 451,300 is not, although the larger dw of 120 would reach as far as
    // 460.
    EXPECT_TRUE(mask->isInTouchHole(engine::Vec2(449, 329)));
    EXPECT_FALSE(mask->isInTouchHole(engine::Vec2(451, 300)));
    std::vector<MaskHole> holes = root->getMaskTexture()->getHoles();
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(holes[1].position.x, 0) << "a text where a number belongs reads 0";
    // The blur around the holes is looked for only after it has had half a second to come up.
    seconds(0.5f);
    EXPECT_NE(dynamic_cast<AreaBlurEffect*>(root->getLayer(GAME_LAYER_SCREEN)->getEffect()), nullptr);

    ASSERT_EQ(luaL_dostring(L, "HideMask()"), LUA_OK);
    EXPECT_FALSE(mask->isVisible());
    lua_close(L);
}

} // namespace
