/*
 * Enters a tower floor with a fresh game scene and shows the tower's side views over it one at a
 * time, each through picture, which opens the view, lets a pose act on it, takes the picture and
 * removes it. The poses hold touches that showSideScreens cancels only after the picture is taken.
 * The floor must be up first, because the explore overlay and the monster card draw on the tower,
 * its map and the hero. tearDown ends the run on success and on failure.
 */
#include "linux/walk/SidePictures.h"

#include <cstdio>
#include <functional>
#include <string>

#include "engine/director.h"
#include "engine/event.h"
#include "engine/scheduler.h"
#include "engine/value.h"
#include "linux/walk/GameScreens.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/DragView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/tower/EnemyInfoView.h"
#include "src/view/tower/ExploreOpView.h"
#include "src/view/tower/IPhoneXView.h"
#include "src/view/tower/JoystickView.h"
#include "src/view/tower/MiniMapView.h"
#include "src/view/tower/MonsterNode.h"
#include "src/view/tower/SkillView.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/WishView.h"

namespace side_pictures
{

namespace
{

engine::Director* director()
{
    return engine::Director::getInstance();
}

// The controller's update comes off the scheduler before the views are destroyed, so that no later
// frame updates it while the views are gone. No view pointer may be used after this.
void tearDown()
{
    director()->getScheduler()->unscheduleUpdate(GameController::singleton());
    CongratulationView::destroySingleton();
    GameView::destroySingleton();
    CaptureView::destroySingleton();
    FloatMessage::destroySingleton();
    DragView::destroySingleton();
    Veil::destroySingleton();
    director()->mainLoop(0);
}

// Puts the view over the floor at the root view's centre, runs its opening, takes the picture and
// takes the view away again.
bool picture(ViewNode* view, const char* name, const char* what, const std::function<void()>& pose = nullptr)
{
    // Takes the result of createFromCCB as it is: a view that could not be built is reported here
    // and counts as a failure.
    if (!view) {
        std::printf("side screens: %s NOT built\n", what);
        return false;
    }
    GameView* root = GameView::singleton();
    // Held until release() below, so that the view outlives its removal from the parent.
    view->retain();
    const engine::Size& size = root->getContentSize();
    // Centres only a view with a middle anchor that still sits at the origin. The joystick, placed
    // at (150, 200) by the caller, therefore keeps its place.
    if (view->getAnchorPoint() == engine::Vec2(0.5f, 0.5f) && view->getPosition() == engine::Vec2())
        view->setPosition(size.width / 2, size.height / 2);
    // A view the root view placed itself stays on its layer.
    if (!view->getParent())
        root->addSubView(view, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    view->open();
    director()->runFrames(30);
    // The pose waits until the opening has had 30 frames, and gets 10 more so that its effect is
    // visible in the picture.
    if (pose) {
        pose();
        director()->runFrames(10);
    }
    bool ok = true;
    if (!ScreenPictures::getFolder().empty()) {
        ok = game_screens::takePicture(name);
        std::printf("picture: %s %s\n", what, ok ? "written" : "NOT written");
    } else {
        std::printf("side screens: %s shown\n", what);
    }
    view->removeFromParent();
    view->release();
    director()->runFrames(2);
    return ok;
}

} // namespace

// Needs no scene beforehand: it starts one or replaces the one that is running. After the floor is
// up, a failed screen only clears the flag and the remaining ones are still shown.
bool showSideScreens(unsigned mapID)
{
    engine::Scene* scene = GameView::createScene();
    // A director with no running scene has nothing to replace and has to be started with
    // runWithScene.
    if (director()->getRunningScene())
        director()->replaceScene(scene);
    else
        director()->runWithScene(scene);
    director()->runFrames(2);
    // The start screen's login is answered, and the notices it brought, before the floor is entered.
    game_screens::answerLogin("side screens");
    engine::Dictionary* enter = engine::Dictionary::create();
    enter->setString("map", std::to_string(mapID));
    enter->setString("first", "1");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_TOWER"), enter);
    // Past the floor's banner.
    director()->runFrames(300);
    auto* tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    GameController* controller = GameController::singleton();
    MyPlayer* hero = controller->getMyPlayer();
    GameMap* floor = controller->getGameMap();
    // All three are used below without further tests, so the function gives up here if one is
    // missing, and still tears the scene down.
    if (!tower || !hero || !floor) {
        std::printf("side screens: floor %u NOT shown\n", mapID);
        tearDown();
        return false;
    }
    engine::EventDispatcher* touches = director()->getEventDispatcher();
    bool ok = true;

    JoystickView* pad = JoystickView::createFromCCB("ccb/ui/joystick", nullptr);
    if (pad)
        pad->setPosition(150, 200);
    // "&=" always evaluates its right side, so this view is shown whatever came before. The touch
    // lands in the middle of the width, 20 below the top edge: on a pad of 200 by 200 that is
    // (100, 180).
    ok &= picture(pad, "tower-joystick", "the joystick held upwards", [pad, touches] {
        const engine::Size& s = pad->getContentSize();
        touches->touchBegan(7, pad->convertToWorldSpace(engine::Vec2(s.width / 2, s.height - 20)));
        std::printf("side screens: joystick direction %d\n", pad->getCurrentDirection());
    });
    // The touch has to last through the picture, so it ends here and not in the pose. The view has
    // been taken away by now; pad is only compared with null, not used.
    if (pad)
        touches->touchCancelled(7, engine::Vec2());

    MiniMapView* map = MiniMapView::createFromCCB("ccb/ui/window-3-1", nullptr);
    if (map)
        map->rebuild();
    ok &= picture(map, "tower-minimap", "the map window", [map] {
        // Zero is printed when the window has no drag layer, which does not count as a failure.
        std::printf("side screens: map window with %zu items\n",
            map->getDragLayer() ? map->getDragLayer()->getContainer()->getChildrenCount() : std::size_t(0));
    });

    ExploreOpView* explore = ExploreOpView::createFromCCB("ccb/ui/tower-1-1", nullptr);
    if (explore) {
        // Set before picture() calls open(), so the operation is already chosen when the view
        // opens.
        explore->setCurOperation(2);
        explore->setVisible(false);
    }
    ok &= picture(explore, "tower-explore", "the explore overlay", [explore, tower, hero, touches] {
        explore->openWithOp(2);
        // Looks for a passable tile exactly two steps away, columns and rows added. From (5, 5),
        // the tiles (7, 5) and (6, 6) qualify and (6, 5) does not. "target == at" means nothing
        // has been found yet, so the first match is kept; with no match the touch falls on the
        // hero's own tile.
        const TileCoord at = hero->getTilePosition();
        TileCoord target = at;
        explore->forTilesNearPlayer([&](TileCoord t, const MapTile&) {
            if (target == at && hero->canPassTile(t) && std::abs(t.col - at.col) + std::abs(t.row - at.row) == 2)
                target = t;
        });
        touches->touchBegan(8, tower->getLayer(3)->convertToWorldSpace(GameMap::calCenterWithTile(target)));
    });
    if (explore)
        touches->touchCancelled(8, engine::Vec2());

    MonsterNode* monster = nullptr;
    floor->forEachMonster([&](Monster* m) {
        // Each call overwrites monster, so the result depends on the walk ending once the callback
        // returns false, which it does at the first monster that has a MonsterNode in the scene.
        monster = dynamic_cast<MonsterNode*>(tower->getSceneNode(m->getIndexKey()));
        return monster == nullptr;
    });
    EnemyInfoView* card = EnemyInfoView::createFromCCB("ccb/ui/towerenemy", nullptr);
    if (card)
        card->updateEnemyInfo(monster);
    ok &= picture(card, "tower-enemy", "a monster's card");

    WishView* wish = WishView::createFromCCB("ccb/ui/albus-event", nullptr);
    ok &= picture(wish, "tower-wish", "the wish pop-up");

    SkillView* tree = SkillView::createFromCCB("ccb/ui/skill", nullptr);
    ok &= picture(tree, "skill-tree", "the skill tree");
    // A second tree is built because picture() has already removed and released the first.
    tree = SkillView::createFromCCB("ccb/ui/skill", nullptr);
    ok &= picture(tree, "skill-learn", "a learning panel", [tree] {
        // The cell's click callback is called directly instead of through a touch. If the cell or
        // its callback is missing, the plain tree is pictured and the step still passes.
        if (SkillCell* first = tree->getCell(0))
            if (first->getClickCall())
                first->getClickCall()(1);
    });

    // This view comes from the root view and not from a file loaded here; picture() adds it to the
    // panel layer only if it has no parent yet.
    ok &= picture(GameView::singleton()->setupIPhoneXView(), "side-info", "the side information strip");

    tearDown();
    return ok;
}

} // namespace side_pictures
