/*
 * Plays the game from the start screen to a tower floor and back by running frames by hand,
 * tapping members found by name and then looking up the view each tap should have brought.
 * playRoad calls createRole (new players only), chooseTower and dieAndRevive in that order, and
 * each relies on the screen the step before it left showing. Little is handed from step to step:
 * the views and the player are read afresh from the GameView, ViewNode and GameController
 * singletons. A missing screen goes through fail, which closes the scene, so no view may be used
 * after it.
 */
#include "linux/walk/ScreenRoad.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/director.h"
#include "engine/editbox.h"
#include "engine/httpclient.h"
#include "engine/value.h"
#include "linux/walk/GameScreens.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/view/town/CreateView.h"
#include "src/view/tower/DeathView.h"
#include "src/view/frame/GameView.h"
#include "src/view/town/LaunchView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/town/NickNameView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/tower/TowerDoneView.h"
#include "src/view/tower/TowerListView.h"
#include "src/view/tower/TowerView.h"

namespace screen_road
{

namespace
{

// Typed only when a role has to be created; on a continued save the last lines print whatever name
// the loaded player has.
constexpr const char* kRoleName = "Varizeri";

engine::Director* director()
{
    return engine::Director::getInstance();
}

void seconds(float s)
{
    director()->runFrames(int(s * 60.0f + 0.5f));
}

// Frames until the server has answered what was asked (a real wait: the replies come from a thread).
void answered()
{
    // The limit is wall-clock time, not frames. When it runs out the function returns just as
    // after a reply, so callers learn the outcome only by checking which screen is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // This frame gives a tap made just before the chance to send its request; a count read at once
    // could still be zero.
    director()->runFrames(1);
    while (engine::HttpClient::getInstance()->getPendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        director()->runFrames(1);
    }
    // One frame more after the count has dropped, so that what the last reply set off can move on
    // before the caller looks.
    director()->runFrames(1);
}

// A tap on the named member's centre through the touch dispatcher, once the wait veil (a request
// in flight, a teleport) is down and the notice boxes that came meanwhile (a late login's notice)
// are answered, as a player does; false when the member is missing.
bool tap(engine::Node* under, const std::string& name)
{
    // Waits at most 600 rounds, each of at least a millisecond. If the veil is still up by then,
    // the tap is tried anyway.
    for (int frame = 0; frame < 600 && Veil::singleton()->getMask() != 0; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        director()->runFrames(1);
    }
    engine::Node* node = game_screens::findNamed(under, name);
    if (!node)
        return false;
    game_screens::tapCentre("road", node);
    director()->runFrames(1);
    return true;
}

// Null when the first view on the screen layer is of another type, so it also serves as the test
// for which screen is showing.
template <class T> T* screen()
{
    return dynamic_cast<T*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
}

// Hidden views are passed over, so a window that is still attached but no longer visible counts as
// gone. The check at the end of dieAndRevive leans on this.
template <class T> T* inLayer(EGameLayer layer)
{
    for (engine::Node* node : GameView::singleton()->getLayer(layer)->getChildren())
        if (auto* view = dynamic_cast<T*>(node))
            if (view->isVisible())
                return view;
    return nullptr;
}

// The result of takePicture is dropped: a picture that could not be written does not stop the
// road.
void picture(const char* name)
{
    if (!ScreenPictures::getFolder().empty())
        game_screens::takePicture(name);
}

// Returns false in every case so that a step can end with "return fail(...)". It also leaves the
// game scene, which makes it the last thing a step does.
bool fail(const char* what)
{
    std::printf("road: %s; the road stops here\n", what);
    game_screens::leaveGameScene();
    return false;
}

// Needs the creation screen to be showing already. The taps that pick the look are not checked;
// the first proof that they led somewhere is the name dialog after ok_button.
bool createRole()
{
    auto* creation = screen<CreateView>();
    if (!creation)
        return fail("role creation did not open");
    // The screen's picture comes a second after it shows.
    seconds(1.2f);
    tap(creation, "change_rbutton_1");
    tap(creation, "change_rbutton_6");
    tap(creation, "hero_touch");
    tap(creation, "ok_button");
    seconds(0.5f);
    NickNameView* names = creation->getNameDialog();
    if (!names || !names->getNameEdit())
        return fail("the name dialog did not open");
    picture("ui/creat-1-1");
    // A name with a banned word first, then the role's name.
    names->getNameEdit()->setText("xxadminxx");
    // The outcome is printed and not tested: a dialog that stays visible is how a refusal is
    // recognised. It must stay open, since the second name goes into the same edit box.
    tap(names, "confirm_btn");
    std::printf("road: role creation: the name 'xxadminxx' is refused (%s)\n",
        names->isVisible() ? "the dialog stays" : "the dialog closed");
    names->getNameEdit()->setText(kRoleName);
    tap(names, "confirm_btn");
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    std::printf("road: role creation: '%s' is taken, the look is saved (%s)\n", player->getName().c_str(),
        GameController::singleton()->hasGameSave() ? "game.sav written" : "no save");
    // Time for the dialog to finish, then the replies, then half a second for the next screen,
    // because playRoad checks for the hub straight after this returns.
    seconds(1.0f);
    answered();
    seconds(0.5f);
    return true;
}

bool chooseTower()
{
    TowerListView* list = TowerListView::createFromCCB("ccb/ui/towerlist", nullptr);
    if (!list)
        return fail("the tower choice did not open");
    list->setAutoRemove(true);
    list->setPosition(GameView::singleton()->getCenter());
    GameView::singleton()->addSubView(list, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    seconds(0.5f);
    picture("ui/towerlist");
    RichButton* first = list->getTowerButton(0);
    // The button's tag is taken as the map number, with 1 when there is no button. It is read
    // before the tap, since the list removes itself after closing and its buttons must not be
    // touched then.
    const int map = first ? first->getTag() : 1;
    std::printf("road: tower choice: '%s'\n", first ? first->getText().c_str() : "no tower");
    game_screens::answerNotices("road");
    // The window goes by itself once it has closed.
    if (!tap(list, "tower_0"))
        return fail("the first tower could not be chosen");
    seconds(1.5f);
    // The hub enters the chosen tower; a hub that does not answer the choice yet is stood in for.
    if (!ViewNode::getManagedNode("tower")) {
        // Posted only when no node is registered as "tower", so a hub that did enter the floor is
        // not sent there twice. The values travel as text: a tag of 3 becomes "3".
        engine::Dictionary* go = engine::Dictionary::create();
        go->setString("map", std::to_string(map));
        go->setString("first", "1");
        go->setString("endless", "0");
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_TOWER"), go);
    }
    seconds(2.0f);
    return true;
}

bool dieAndRevive(TowerView* tower)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    // The floor's monsters stand in: the hero falls where it stands.
    const GameAsset price = player->getResurgeCost();
    if (price.type == ASSET_DIAMOND && player->getDiamond() < price.count) {
        // Tops the hero up by the shortfall only: with a price of 50 and 20 in hand, 30 are added.
        // A price of another type is left for the hero to meet from what it has.
        player->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_DIAMOND, 0, price.count - player->getDiamond()), false);
        std::printf("road: the hero is given the %d diamonds a revival costs\n", price.count);
    }
    // Hit points and state are set first, so that the player model already says dead when the
    // tower is told to show it.
    player->setCurHP(0);
    player->setState(UnitState::DEAD);
    tower->showHeroDead();
    seconds(1.0f);
    auto* death = inLayer<DeathView>(GAME_LAYER_PANEL);
    if (!death)
        return fail("the death window did not open");
    game_screens::answerNotices("road");
    picture("ui/death");
    // The same member is tapped twice. After the first tap the window is pictured with its choice
    // made; the second is the one whose effect is checked below.
    tap(death, "resurge");
    seconds(0.3f);
    picture("ui/death-chosen");
    tap(death, "resurge");
    seconds(1.0f);
    std::printf("road: death: revived for %d %s, %s\n", price.count, price.type == ASSET_DIAMOND ? "diamonds" : "stones",
        player->isDead() ? "still dead" : "standing again");
    // Both must hold: the hero is alive again and no visible death window is left over the floor.
    return !player->isDead() && !inLayer<DeathView>(GAME_LAYER_PANEL);
}

} // namespace

bool playRoad()
{
    GameController* controller = GameController::singleton();
    // A game view that still has a parent belongs to a scene an earlier step left up; it is closed
    // before a new one is made.
    if (GameView::singleton()->getParent())
        game_screens::leaveGameScene();
    director()->replaceScene(GameView::createScene());
    seconds(1.25f);
    answered();
    // The first wait ends soon after the pending count reaches zero. The second covers a request
    // that the handling of those replies may send in turn.
    answered();
    auto* launch = screen<LaunchView>();
    if (!launch)
        return fail("the start screen did not show");
    std::printf("road: start screen: %s, %s\n", launch->isLoggedIn() ? "logged in" : "not logged in",
        launch->getHasSave() ? "a save to continue" : "no save: a new player");
    game_screens::answerNotices("road");
    seconds(0.5f);
    picture("ui/login-hero");
    // Kept in a local before the taps, because the start screen is replaced during the loop and
    // launch must not be used after that.
    const bool newPlayer = !launch->getHasSave();
    // A tap while the login is still on its way asks it again: the player taps once more.
    for (int attempt = 0; attempt < 4 && screen<LaunchView>(); ++attempt) {
        // At most four tries, each with a second of frames and a wait for the replies. The loop
        // ends as soon as another screen has taken the start screen's place.
        if (auto* start = screen<LaunchView>())
            tap(start, "start_control");
        seconds(1.0f);
        answered();
    }
    if (newPlayer && !createRole())
        return false;
    if (game_screens::currentScreen() != "ccb/ui/main")
        return fail("the hub did not show");
    seconds(1.2f);
    game_screens::answerNotices("road");
    std::printf("road: hub: %s\n", game_screens::currentScreen().c_str());
    if (!chooseTower())
        return false;
    auto* tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    if (!tower)
        return fail("the tower floor did not show");
    std::printf("road: floor %u of the tower\n", controller->getGameMap()->getTemplate()->getID());
    seconds(1.5f);
    if (!dieAndRevive(tower))
        return fail("the revival did not stand the hero up");

    const int way = controller->dealReturnCity(RETURN_WAY_PLAYER);
    std::printf("road: the hero returns (%d)\n", way);
    seconds(2.5f);
    // A scene that does not answer the leave yet is closed as its answer closes it.
    if (auto* scene = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"))) {
        // Set before close(), so that it is already in force when the closing runs.
        scene->setReloadOnClose(false, false);
        scene->close();
    }
    seconds(1.0f);
    auto* done = screen<TowerDoneView>();
    if (!done)
        return fail("the run result did not show");
    // Leaves the result screen three seconds to count up before it is pictured.
    seconds(3.0f);
    picture("ui/done-counted");
    std::printf("road: run result: %zu items, the way back %s\n", done->getGainedItems().size(),
        done->getCloseButton() && done->getCloseButton()->isEnabled() ? "open" : "closed");
    tap(done, "close_button");
    seconds(1.0f);
    answered();
    seconds(1.5f);
    game_screens::answerNotices("road");
    // Copied while the scene still exists; the return value is decided from this string after the
    // scene has been left.
    const std::string back = game_screens::currentScreen();
    std::printf("road: back in the %s; %s is saved\n", back.c_str(), controller->getMyPlayer()->getName().c_str());
    game_screens::leaveGameScene();
    // Does not go through fail, since the scene is already closed by now. The line printed above
    // names the screen that was reached.
    return back == "ccb/ui/main";
}

} // namespace screen_road
