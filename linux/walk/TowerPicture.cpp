/*
 * Builds a game scene, enters a floor by posting the message for it, and sets the hero fighting so
 * that the scene can be described and pictured. Nodes, monsters and traps are counted first; then
 * the hero is put beside a monster, and after a stretch of frames the camera and visible cells are
 * printed. Both the failure and the normal exit go through tearDown, which destroys the view
 * singletons.
 */
#include "linux/walk/TowerPicture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/director.h"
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
#include "src/model/world/Monster.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/TrapNode.h"

namespace tower_picture
{

namespace
{

// A free floor tile beside the tile, the hero's own counting as free; false when there is none.
bool besideOf(GameMap* floor, TileCoord tile, TileCoord hero, TileCoord* beside)
{
    // The order decides which tile wins: for (5, 5) it tries (5, 4), (4, 5), (6, 5) and then (5,
    // 6). The hero's own tile is accepted before the occupant test, so his presence there cannot
    // rule it out.
    for (const TileCoord& d : { TileCoord(0, -1), TileCoord(-1, 0), TileCoord(1, 0), TileCoord(0, 1) }) {
        const TileCoord c(tile.col + d.col, tile.row + d.row);
        if (c == hero || (floor->canPass(c.col, c.row) && floor->getTile(c.col, c.row).occupant == 0)) {
            *beside = c;
            return true;
        }
    }
    return false;
}

void tearDown()
{
    // The root view put the controller's update on the scheduler; the rest of the run steps it itself.
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(GameController::singleton());
    CongratulationView::destroySingleton();
    GameView::destroySingleton();
    CaptureView::destroySingleton();
    FloatMessage::destroySingleton();
    DragView::destroySingleton();
    Veil::destroySingleton();
    engine::Director::getInstance()->mainLoop(0);
}

} // namespace

bool showFightOnFloor(unsigned mapID)
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = GameView::createScene();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->runFrames(2);
    // The start screen's login is answered, and the notices it brought, before the floor is entered.
    game_screens::answerLogin("tower scene");
    engine::Dictionary* enter = engine::Dictionary::create();
    enter->setString("map", std::to_string(mapID));
    enter->setString("first", "1");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_TOWER"), enter);
    // The message only asks for the floor; these frames let it be delivered and the scene be built
    // before it is looked up.
    director->runFrames(40);
    auto* tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    GameController* controller = GameController::singleton();
    MyPlayer* hero = controller->getMyPlayer();
    GameMap* floor = controller->getGameMap();
    if (!tower || !hero || !floor) {
        std::printf("tower scene: floor %u NOT shown\n", mapID);
        tearDown();
        return false;
    }
    int traps = 0;
    int monsters = 0;
    for (auto& entry : tower->getSceneNodes())
        traps += dynamic_cast<TrapNode*>(entry.second) != nullptr;
    std::vector<Monster*> list;
    floor->forEachMonster([&](Monster* m) {
        list.push_back(m);
        return true;
    });
    monsters = int(list.size());
    std::printf("tower scene: floor %u built, %zu scene nodes (%d monsters, %d traps), hero node at (%.0f, %.0f)\n",
        mapID, tower->getSceneNodes().size(), monsters, traps,
        tower->getHeroNode() ? tower->getHeroNode()->getPositionX() : 0.0f,
        tower->getHeroNode() ? tower->getHeroNode()->getPositionY() : 0.0f);
    // The nearest monster with a free tile beside it: the fight starts only from the next tile.
    Monster* opponent = nullptr;
    TileCoord stand;
    // Larger than any distance on a floor, so the first monster with a free side is taken whatever
    // its distance.
    int best = 1 << 30;
    for (Monster* m : list) {
        const int d = std::abs(m->getTilePos().col - hero->getTilePos().col)
            + std::abs(m->getTilePos().row - hero->getTilePos().row);
        TileCoord beside;
        // Distance is columns plus rows: a hero at (2, 3) and a monster at (5, 1) are 3 + 2 = 5
        // apart. Only a strictly nearer monster replaces the choice, so the first of two equals
        // stays, and one hemmed in on all four sides is passed over for one farther away.
        if (d < best && besideOf(floor, m->getTilePosition(), hero->getTilePosition(), &beside)) {
            best = d;
            opponent = m;
            stand = beside;
        }
    }
    if (opponent) {
        // The hero is placed on the tile rather than walked there, so the fight can begin within
        // the frames that follow.
        hero->setTilePosition(stand, true);
        hero->attack(opponent);
    }
    director->runFrames(90);
    const TowerWindow w = tower->getViewWindow();
    std::printf("tower scene: camera at (%.0f, %.0f), cells %d..%d x %d..%d shown, hero %s\n", tower->getCameraPos().x,
        tower->getCameraPos().y, w.firstCol, w.lastCol, w.firstRow, w.lastRow,
        hero->isInFighting() ? "in a fight" : "not fighting");
    // A floor that was shown passes when no picture is wanted; a hero who is not in a fight is
    // printed but does not count as a failure.
    bool ok = true;
    if (!ScreenPictures::getFolder().empty()) {
        const bool taken = game_screens::takePicture("tower-fight");
        std::printf("picture: the floor with the hero in a fight %s\n", taken ? "written" : "NOT written");
        ok = taken;
    }
    tearDown();
    return ok;
}

} // namespace tower_picture
