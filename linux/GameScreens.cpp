/*
 * Takes the game scene from its start screen to the hub, opens a message box there, hands over to
 * the hub's own walk and reports whether the expected screens came up. Time passes only in the
 * frames these functions run, so each step is followed by enough of them for its effect to show.
 * The GameView singleton and the controller are shared by all of it: a scene still up is torn down
 * by leaveGameScene before a new one is created. The helpers serve other walks too, and enterHub
 * stops with the hub on stage.
 */
#include "linux/GameScreens.h"

#include <cstdio>
#include <string>

#include "engine/director.h"
#include "engine/httpclient.h"
#include "engine/value.h"
#include "linux/HubScreens.h"
#include "linux/ServerExchange.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/BackView.h"
#include "src/view/CongratulationView.h"
#include "src/view/GameView.h"
#include "src/view/MessageView.h"
#include "src/view/ScreenPictures.h"

namespace game_screens
{

// Frames until the HTTP client has nothing in flight, at most `limit`.
void runUntilAnswered(int limit)
{
    engine::Director* director = engine::Director::getInstance();
    // The limit bounds these frames only, not the whole wait: after at most that many, the wait by
    // the clock below takes over.
    for (int i = 0; i < limit && engine::HttpClient::getInstance()->getPendingCount() > 0; ++i)
        director->runFrames(1);
    // A reply still on its way (the server's thread is slow on a loaded machine) is waited for by the
    // clock, the game's time standing still.
    server_exchange::awaitAnswers();
    // One more frame after the last reply, so that messages it posted can be handed to their
    // receivers.
    director->runFrames(1);
}

std::string currentScreen()
{
    // "none" stands for an empty screen layer as well as for a node that is no ViewNode, so
    // callers can compare the text without a null check.
    auto* view = dynamic_cast<ViewNode*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
    return view ? view->getCCBFileName() : std::string("none");
}

void leaveGameScene()
{
    engine::Director* director = engine::Director::getInstance();
    // The order matters here. The controller's update stops first, so it does not run against
    // views that are going away; then an empty scene takes over and gets a pass of the loop, and
    // only after that are the view singletons destroyed, when their scene is no longer the running
    // one.
    director->getScheduler()->unscheduleUpdate(GameController::singleton());
    director->replaceScene(engine::Scene::create());
    director->mainLoop(0);
    CongratulationView::destroySingleton();
    GameView::destroySingleton();
    director->mainLoop(0);
}

bool walkGameScreens()
{
    engine::Director* director = engine::Director::getInstance();
    GameController* controller = GameController::singleton();
    // Kept so that the report below counts this walk's pictures and not those taken earlier in the
    // run.
    const int picturesBefore = ScreenPictures::getCount();
    // The launch's game scene is still up: a fresh one takes its place.
    if (GameView::singleton()->getParent())
        leaveGameScene();
    director->replaceScene(GameView::createScene());
    if (controller->hasGameSave())
        controller->loadGame();
    // The start screen comes with the end of the scene's entry; its picture a second later.
    director->runFrames(75);
    const std::string start = currentScreen();
    std::printf("game scene: six layers; the start screen is %s\n", start.c_str());

    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("from", "launch");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_MAIN"), go);
    director->runFrames(2);
    runUntilAnswered(600);
    director->runFrames(75);
    const std::string hub = currentScreen();
    // Null when the screen on show is no BackView. The line below then prints "no" for each value,
    // as it does for a missing label, and the walk goes on.
    auto* base = dynamic_cast<BackView*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
    std::printf("game scene: the hub is %s; its bar shows %s gold, %s diamonds, level %s\n", hub.c_str(),
        base && base->getGoldLabel() ? base->getGoldLabel()->getString().c_str() : "no",
        base && base->getDiamondLabel() ? base->getDiamondLabel()->getString().c_str() : "no",
        base && base->getLevelLabel() ? base->getLevelLabel()->getString().c_str() : "no");

    MessageView* box = MessageView::showWithClose(NewLocalStringMgr::singleton()->getString("useful_117"),
        NewLocalStringMgr::singleton()->getString("prompt"), nullptr, "", true);
    director->runFrames(30);
    // Starts as true so that a run without a picture folder is not counted as failed.
    bool pictured = true;
    if (!ScreenPictures::getFolder().empty()) {
        pictured = ScreenPictures::takePicture("ui/window-1-1");
        std::printf(
            "pictures: %d of the game scene (start, hub, message box)\n", ScreenPictures::getCount() - picturesBefore);
    }
    if (box)
        box->close();
    director->runFrames(30);
    // Runs while the hub is still up, as the teardown below removes it.
    const bool hubs = hub_screens::walkHubScreens();

    leaveGameScene();
    // Judged after the teardown, so a failed step leaves no scene behind either. The screen names
    // are copies and outlive their views; the box is already closed and is tested here only for
    // having been created, not used.
    return start == "ccb/ui/login" && hub == "ccb/ui/main" && box && pictured && hubs;
}

} // namespace game_screens

namespace game_screens
{

// Takes the same way to the hub as walkGameScreens but checks and reports nothing. The hub stays
// up for the caller, who can ask currentScreen whether it came and ends with leaveGameScene.
void enterHub()
{
    engine::Director* director = engine::Director::getInstance();
    GameController* controller = GameController::singleton();
    if (GameView::singleton()->getParent())
        leaveGameScene();
    director->replaceScene(GameView::createScene());
    // Without a save the controller's present state is used as it is.
    if (controller->hasGameSave())
        controller->loadGame();
    director->runFrames(75);
    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("from", "launch");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_MAIN"), go);
    director->runFrames(2);
    runUntilAnswered(600);
    // The hub's switch holds the wait veil for a moment.
    for (int i = 0; i < 600 && Veil::singleton()->isVisible(); ++i)
        director->runFrames(1);
    director->runFrames(30);
}

} // namespace game_screens
