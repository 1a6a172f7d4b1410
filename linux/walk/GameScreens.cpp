/*
 * Steps the game's root view frame by frame: a scene is put up, messages or taps switch its full
 * screen, and each effect is given time to land before the next look. The waits build on one
 * another: runUntilAnswered lets replies in, answerNotices taps away the boxes they brought, and
 * the taps and pictures go through both first. The functions that enter a screen start from a
 * fresh scene, so they need nothing from an earlier walk. They work on the shared controller, root
 * view and message centre, and the scene stays up until leaveGameScene takes it down.
 */
#include "linux/walk/GameScreens.h"

#include <cstdio>
#include <string>

#include "engine/director.h"
#include "engine/httpclient.h"
#include "engine/value.h"
#include "linux/ServerExchange.h"
#include "linux/walk/HubScreens.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/frame/BackView.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ScreenPictures.h"

namespace game_screens
{

// The frame before the wait gives what the last step scheduled its turn, so that a request made in
// that frame is waited for as well.
void runUntilAnswered()
{
    engine::Director* director = engine::Director::getInstance();
    director->runFrames(1);
    // A reply on its way (the server's thread is slow on a loaded machine) is waited for by the
    // clock, the game's time standing still, so that the frames run do not depend on its speed.
    server_exchange::awaitAnswers();
    director->runFrames(1);
}

// A node's own flag says nothing of its parents, so the loop climbs to the root and stops at the
// first hidden one. Null gives true, as the loop never runs, so a caller has to test for null
// first.
bool shownInTree(engine::Node* node)
{
    for (; node; node = node->getParent())
        if (!node->isVisible())
            return false;
    return true;
}

// Hidden nodes are found too, which is why tapScreenButton asks shownInTree about the result. A
// null start gives null, so a screen that is absent needs no check of its own.
engine::Node* findNamed(engine::Node* under, const std::string& name)
{
    if (!under)
        return nullptr;
    if (under->getName() == name)
        return under;
    for (engine::Node* child : under->getChildren())
        if (engine::Node* found = findNamed(child, name))
            return found;
    return nullptr;
}

// Each round finds the topmost visible box, picks a button and taps it. The rounds end when no box
// is left, when the top box is one to keep or when it shows no button; boxes lying under such a
// box stay as well.
void answerNotices(const char* who, const std::string& keep)
{
    engine::Director* director = engine::Director::getInstance();
    // The match is on the end of the layout's path, so "ui/window-1-1" fits "ccb/ui/window-1-1".
    // The size test keeps the subtraction from wrapping round when the path is the shorter one. An
    // empty keep has to be ruled out, as every path ends in the empty string.
    auto kept = [&keep](MessageView* view) {
        const std::string& file = view->getCCBFileName();
        return !keep.empty() && file.size() >= keep.size()
            && file.compare(file.size() - keep.size(), keep.size(), keep) == 0;
    };
    // The bound ends the loop even if a box stays after its tap or each answer brings up another
    // box.
    for (int boxes = 0; boxes < 8; ++boxes) {
        // The box on top takes the taps.
        MessageView* box = nullptr;
        const auto& children = GameView::singleton()->getLayer(GAME_LAYER_MESSAGE)->getChildren();
        for (auto it = children.rbegin(); it != children.rend() && !box; ++it) {
            auto* view = dynamic_cast<MessageView*>(*it);
            if (view && view->isVisible())
                box = view;
        }
        if (!box || kept(box))
            return;
        engine::Node* button = nullptr;
        const char* answer = nullptr;
        // The number is the button's index in the box, and the order is the preference: a box
        // showing both cancel and confirm is answered with 2, one showing confirm alone falls
        // through to 1.
        const std::pair<const char*, int> answers[] = { { "cancel", 2 }, { "close", 0 }, { "confirm", 1 } };
        for (const auto& [name, index] : answers) {
            engine::Node* node = box->getButton(index);
            if (node && shownInTree(node)) {
                button = node;
                answer = name;
                break;
            }
        }
        if (!button)
            return;
        std::printf("%s: a notice box is answered with %s\n", who, answer);
        // The middle is taken in the button's own coordinates and then turned into world ones: a
        // button of 100 by 40 is tapped at its local (50, 20), wherever its parents put it.
        const engine::Size& size = button->getContentSize();
        director->getEventDispatcher()->tap(
            1, button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        // The box needs these frames to go, or the next round could find it on top again.
        director->runFrames(30);
    }
}

namespace
{

// Runs no frame when no request is pending, so this wait does not move the game's time on without
// need.
void awaitReplies()
{
    if (engine::HttpClient::getInstance()->getPendingCount() > 0)
        runUntilAnswered();
}

} // namespace

// The climb from the target to the root looks for a message box around it. Answering notices in
// that case could close the very box whose button is about to be tapped. Without a target the
// climb is empty and the notices are answered.
void settle(const char* who, engine::Node* target)
{
    awaitReplies();
    for (engine::Node* node = target; node; node = node->getParent())
        if (dynamic_cast<MessageView*>(node))
            return;
    answerNotices(who);
}

// The root view has a parent only while its scene is up, and only then are there notices to
// answer. The picture's name also serves as the box to keep.
bool takePicture(const std::string& name)
{
    awaitReplies();
    if (GameView::singleton()->getParent())
        answerNotices("picture", name);
    return ScreenPictures::takePicture(name);
}

void answerLogin(const char* who)
{
    runUntilAnswered();
    engine::Director::getInstance()->runFrames(1);
    answerNotices(who);
}

// The node's position is read after settling, because the frames run there may have moved it.
void tapCentre(const char* who, engine::Node* node)
{
    settle(who, node);
    const engine::Size& size = node->getContentSize();
    engine::Director::getInstance()->getEventDispatcher()->tap(
        1, node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
}

// An empty layer and a view of another kind both fail the cast, so callers can compare the result
// with a layout file without a null check.
std::string currentScreen()
{
    auto* view = dynamic_cast<ViewNode*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
    return view ? view->getCCBFileName() : std::string("none");
}

// The order matters. The controller's updates stop first, so that none reaches a view being taken
// down; a pass of the main loop with no time passing brings in the empty scene, and only then are
// the view singletons destroyed.
void leaveGameScene()
{
    engine::Director* director = engine::Director::getInstance();
    director->getScheduler()->unscheduleUpdate(GameController::singleton());
    director->replaceScene(engine::Scene::create());
    director->mainLoop(0);
    CongratulationView::destroySingleton();
    GameView::destroySingleton();
    director->mainLoop(0);
}

// A screen that does not show is noted and the walk goes on, so one miss does not hide the state
// of the later screens; the findings are joined in the return value.
bool walkGameScreens()
{
    engine::Director* director = engine::Director::getInstance();
    GameController* controller = GameController::singleton();
    const int picturesBefore = ScreenPictures::getCount();
    // The launch's game scene is still up: a fresh one takes its place.
    if (GameView::singleton()->getParent())
        leaveGameScene();
    director->replaceScene(GameView::createScene());
    if (controller->hasGameSave())
        controller->loadGame();
    // The start screen comes with the end of the scene's entry; its picture a second later.
    director->runFrames(75);
    // The name is kept as text, since the screen itself is gone by the time the result is worked
    // out.
    const std::string start = currentScreen();
    std::printf("game scene: six layers; the start screen is %s\n", start.c_str());

    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("from", "launch");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_MAIN"), go);
    director->runFrames(2);
    runUntilAnswered();
    director->runFrames(75);
    // The hub's picture waits for the notices its entry brought.
    settle("hub");
    const std::string hub = currentScreen();
    // The cast gives null when the screen has no such bar, and each label is tested as well, so a
    // missing one prints "no".
    auto* base = dynamic_cast<BackView*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
    std::printf("game scene: the hub is %s; its bar shows %s gold, %s diamonds, level %s\n", hub.c_str(),
        base && base->getGoldLabel() ? base->getGoldLabel()->getString().c_str() : "no",
        base && base->getDiamondLabel() ? base->getDiamondLabel()->getString().c_str() : "no",
        base && base->getLevelLabel() ? base->getLevelLabel()->getString().c_str() : "no");

    MessageView* box = MessageView::showWithClose(NewLocalStringMgr::singleton()->getString("useful_117"),
        NewLocalStringMgr::singleton()->getString("prompt"), nullptr, "", true);
    director->runFrames(30);
    // Stays true when no picture folder is set, so a run without pictures does not fail for
    // lacking them.
    bool pictured = true;
    if (!ScreenPictures::getFolder().empty()) {
        pictured = takePicture("ui/window-1-1");
        std::printf(
            "pictures: %d of the game scene (start, hub, message box)\n", ScreenPictures::getCount() - picturesBefore);
    }
    if (box)
        box->close();
    director->runFrames(30);
    // This needs the hub on the screen layer and the message box gone, as it starts by tapping the
    // hub's camp button. It also has to come before leaveGameScene, which takes away the scene it
    // walks.
    const bool hubs = hub_screens::walkHubScreens();

    leaveGameScene();
    return start == "ccb/ui/login" && hub == "ccb/ui/main" && box && pictured && hubs;
}

} // namespace game_screens

namespace game_screens
{

void enterHub()
{
    enterScreen("C_GOTO_MAIN", "launch");
}

void startGameScene()
{
    engine::Director* director = engine::Director::getInstance();
    GameController* controller = GameController::singleton();
    if (GameView::singleton()->getParent())
        leaveGameScene();
    director->replaceScene(GameView::createScene());
    if (controller->hasGameSave())
        controller->loadGame();
    // At 60 frames a second this is a second and a quarter, enough for the scene's entry to bring
    // the start screen.
    director->runFrames(75);
}

// True means that the button was there and was tapped, not that a certain screen followed; a
// caller that needs one asks currentScreen, as enterCampFromHub does.
bool tapScreenButton(const char* who, const char* button)
{
    engine::Director* director = engine::Director::getInstance();
    engine::Node* screen = GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN);
    engine::Node* node = findNamed(screen, button);
    if (!node || !shownInTree(node)) {
        std::printf("%s: %s shows no %s: what it leads to is not open yet\n", who, currentScreen().c_str(), button);
        return false;
    }
    tapCentre(who, node);
    director->runFrames(2);
    runUntilAnswered();
    // The veil can outlast the replies. It is given at most 600 frames, ten seconds of game time,
    // and the function goes on even if it is still up.
    for (int i = 0; i < 600 && Veil::singleton()->isVisible(); ++i)
        director->runFrames(1);
    director->runFrames(75);
    answerNotices(who);
    return true;
}

bool enterCampFromHub()
{
    enterHub();
    if (!tapScreenButton("hub", "camp_button"))
        return false;
    // The button's timeline ends in the switch to the camp.
    engine::Director* director = engine::Director::getInstance();
    // Ends at the first frame that shows the camp. If the bound is reached first, the comparison
    // in the return statement tells the caller.
    for (int i = 0; i < 600 && currentScreen() != "ccb/ui/camp"; ++i)
        director->runFrames(1);
    director->runFrames(30);
    runUntilAnswered();
    answerNotices("camp");
    return currentScreen() == "ccb/ui/camp";
}

// The game scene is built anew before the message is posted, so pointers to views of the scene
// shown before must not be used after this call.
void enterScreen(const char* message, const char* from)
{
    engine::Director* director = engine::Director::getInstance();
    startGameScene();
    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("from", from);
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(message), go);
    director->runFrames(2);
    runUntilAnswered();
    // The hub's switch holds the wait veil for a moment.
    for (int i = 0; i < 600 && Veil::singleton()->isVisible(); ++i)
        director->runFrames(1);
    director->runFrames(30);
    // The start screen's own login may answer late; its notice would cover what the step shows.
    runUntilAnswered();
    director->runFrames(2);
    answerNotices("entry");
}

} // namespace game_screens
