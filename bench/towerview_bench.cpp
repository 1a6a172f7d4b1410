// One frame of the tower scene on a full floor: 100 by 100 tiles (floor inside a ring of walls) with
// every tile sprite, the floor's traps and ornaments, sixty monsters of the shipped kinds beside the
// hero, the hero in a melee exchange with one of them: the model's frame and the scene's together
// (the controller's update, the camera, the culling, the collision and trap checks, drawing). The
// second case adds sixty more monsters far from the view, which the culling must keep from costing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/seams.h"
#include "game_scene.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/mylib.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Monster.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/tower/TowerView.h"

namespace
{

constexpr unsigned kKinds[] = { 1001, 1002, 1003, 1004, 1005 };
constexpr int kToughness = 100000000;

// Floor 1003's template on a floor of our own: every tile inside the outer ring is floor.
bool buildFloor(GameMap* floor, MyPlayer* player, int far)
{
    floor->resetWithID(1003);
    if (!floor->getTemplate())
        return false;
    floor->clearDungeon();
    MapTile wall;
    wall.kind = MAP_TILE_WALL;
    MapTile ground;
    ground.kind = MAP_TILE_FLOOR;
    for (int col = 0; col < MAP_GRID_SIZE; ++col)
        for (int row = 0; row < MAP_GRID_SIZE; ++row) {
            const bool edge = col == 0 || row == 0 || col == MAP_GRID_SIZE - 1 || row == MAP_GRID_SIZE - 1;
            floor->setTile(col, row, edge ? wall : ground);
        }
    floor->setMinTile(TileCoord(1, 1));
    floor->setMaxTile(TileCoord(98, 98));
    floor->setRealRield(engine::Rect(100, 100, 9800, 9800));
    floor->setPassTile(TileCoord(98, 98));
    player->setTilePosition(TileCoord(20, 19), true);
    int count = 0;
    auto add = [&](TileCoord at, int i) {
        if (Monster* monster = floor->addRandomMonster(kKinds[i % 5], 1 + i % 3, 30, at)) {
            monster->setMaxHP(kToughness);
            monster->setCurHP(kToughness);
            ++count;
        }
    };
    for (int i = 0; i < 60; ++i)
        add(TileCoord(12 + 2 * (i % 20), 20 + 2 * (i / 20)), i);
    for (int i = 0; i < far; ++i)
        add(TileCoord(50 + 2 * (i % 20), 80 + 2 * (i / 20)), i);
    return count == 60 + far;
}

void BM_TowerSceneFrame(benchmark::State& state)
{
    const uint32_t mask = GetOutputMask();
    SetOutputMask(0xff000fffu);
    engine::setRandomSource(engine::makeSeededRandom(2024));
    engine::Director* director = bench::startGameScene();
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    GameMap* floor = controller->getGameMap();
    GameView* root = GameView::singleton();
    root->removeAllSubViews(GAME_LAYER_SCREEN);
    TowerView* tower = nullptr;
    if (player && floor && buildFloor(floor, player, int(state.range(0)))) {
        tower = TowerView::createFromCCB("ccb/ui/tower", nullptr);
        if (tower) {
            tower->setName("tower");
            root->addSubView(tower, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
            tower->rebuild();
        }
    }
    if (!tower) {
        state.SkipWithError("the tower scene could not be built");
    } else {
        player->setMaxHP(kToughness);
        std::vector<Monster*> monsters;
        floor->forEachMonster([&monsters](Monster* monster) {
            monsters.push_back(monster);
            return true;
        });
        Monster* opponent = bench::nearestMonster(player, monsters);
        auto frame = [&] {
            if (!player->isInFighting())
                player->attack(opponent);
            director->mainLoop(1.0f / 60.0f);
            player->setCurHP(player->getFinMaxHP());
            for (Monster* monster : monsters)
                monster->setCurHP(kToughness);
        };
        for (int i = 0; i < 120; ++i)
            frame();
        for (auto _ : state)
            frame();
        state.SetItemsProcessed(state.iterations());
        state.counters["scene_nodes"] = double(tower->getSceneNodes().size());
        state.SetLabel(state.range(0) == 0 ? "sixty monsters by the hero" : "and sixty more far from the view");
    }
    bench::endGameScene();
    EntityMgr::destroySingleton();
    engine::setRandomSource({});
    SetOutputMask(mask);
}
BENCHMARK(BM_TowerSceneFrame)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace
