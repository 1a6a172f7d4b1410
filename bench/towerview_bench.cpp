// One frame of the tower scene on a full floor: 100 by 100 tiles (floor inside a ring of walls) with
// every tile sprite, the floor's traps and ornaments, sixty monsters of the shipped kinds beside the
// hero, the hero in a melee exchange with one of them: the model's frame and the scene's together
// (the controller's update, the camera, the culling, the collision and trap checks, drawing). The
// second case adds sixty more monsters far from the view, which the culling must keep from costing.
// The crowd cases put 60, 120 or 240 monsters close around the hero, one a tile: the hero fighting
// the nearest and the others fighting each other in pairs of neighbours (a unit is in one exchange
// at a time), or all walking at him and back: their cost per monster should stay flat as the crowd
// grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/seams.h"
#include "game_scene.h"
#include "mylib/common/behavior.h"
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
bool buildFloor(GameMap* floor, MyPlayer* player)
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
    return true;
}

// n monsters of the shipped kinds in rows of twenty from the tile, `step` tiles apart.
int addMonsters(GameMap* floor, TileCoord from, int n, int step)
{
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const TileCoord at(from.col + step * (i % 20), from.row + step * (i / 20));
        if (Monster* monster = floor->addRandomMonster(kKinds[i % 5], 1 + i % 3, 30, at)) {
            monster->setMaxHP(kToughness);
            monster->setCurHP(kToughness);
            ++count;
        }
    }
    return count;
}

// The tower scene built on the floor that `fill` populated, its monsters, and the frame driver.
struct SceneBench {
    engine::Director* director = nullptr;
    MyPlayer* player = nullptr;
    GameMap* floor = nullptr;
    TowerView* tower = nullptr;
    std::vector<Monster*> monsters;
    uint32_t mask = 0;

    template <class Fill> explicit SceneBench(Fill fill)
    {
        mask = GetOutputMask();
        SetOutputMask(0xff000fffu);
        engine::setRandomSource(engine::makeSeededRandom(2024));
        director = bench::startGameScene();
        GameController* controller = GameController::singleton();
        player = controller->getMyPlayer();
        floor = controller->getGameMap();
        GameView* root = GameView::singleton();
        root->removeAllSubViews(GAME_LAYER_SCREEN);
        if (!player || !floor || !buildFloor(floor, player) || !fill(floor))
            return;
        tower = TowerView::createFromCCB("ccb/ui/tower", nullptr);
        if (!tower)
            return;
        tower->setName("tower");
        root->addSubView(tower, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        tower->rebuild();
        player->setMaxHP(kToughness);
        floor->forEachMonster([this](Monster* monster) {
            monsters.push_back(monster);
            return true;
        });
    }
    ~SceneBench()
    {
        bench::endGameScene();
        EntityMgr::destroySingleton();
        engine::setRandomSource({});
        SetOutputMask(mask);
    }
    // False, with the benchmark skipped, when the scene could not be built.
    bool built(benchmark::State& state)
    {
        if (!tower)
            state.SkipWithError("the tower scene could not be built");
        return tower != nullptr;
    }
    // Two seconds of frames first, so that every order is under way, then the measured frames.
    template <class Orders> void run(benchmark::State& state, Orders orders)
    {
        for (int i = 0; i < 120; ++i)
            frame(orders);
        for (auto _ : state)
            frame(orders);
    }
    // One frame with the orders given first; hit points are topped up after it so that nobody dies.
    template <class Orders> void frame(Orders orders)
    {
        orders();
        director->mainLoop(1.0f / 60.0f);
        player->setCurHP(player->getFinMaxHP());
        for (Monster* monster : monsters)
            monster->setCurHP(kToughness);
    }
};

void BM_TowerSceneFrame(benchmark::State& state)
{
    const int far = int(state.range(0));
    SceneBench scene([far](GameMap* floor) {
        return addMonsters(floor, TileCoord(12, 20), 60, 2) + addMonsters(floor, TileCoord(50, 80), far, 2) == 60 + far;
    });
    if (!scene.built(state))
        return;
    MyPlayer* player = scene.player;
    Monster* opponent = bench::nearestMonster(player, scene.monsters);
    auto orders = [&] {
        if (!player->isInFighting())
            player->attack(opponent);
    };
    scene.run(state, orders);
    state.SetItemsProcessed(state.iterations());
    state.counters["scene_nodes"] = double(scene.tower->getSceneNodes().size());
    state.SetLabel(far == 0 ? "sixty monsters by the hero" : "and sixty more far from the view");
}
BENCHMARK(BM_TowerSceneFrame)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);

// A crowd of monsters close around the hero, one a tile: he fights the nearest, the others fight in pairs.
void BM_TowerSceneCrowdFighting(benchmark::State& state)
{
    const int n = int(state.range(0));
    SceneBench scene([n](GameMap* floor) { return addMonsters(floor, TileCoord(11, 20), n, 1) == n; });
    if (!scene.built(state))
        return;
    MyPlayer* player = scene.player;
    Monster* opponent = bench::nearestMonster(player, scene.monsters);
    // The hero fights the nearest one; the others fight each other in pairs of neighbours.
    auto orders = [&] {
        if (!player->isInFighting())
            player->attack(opponent);
        for (std::size_t i = 0; i + 1 < scene.monsters.size(); i += 2) {
            Monster* monster = scene.monsters[i];
            Monster* other = scene.monsters[i + 1];
            if (monster != opponent && other != opponent && !monster->isInFighting())
                monster->attack(other);
        }
    };
    scene.run(state, orders);
    // Each exchange holds two monsters; the one the hero fights is counted once.
    int exchanges = 0;
    for (Monster* monster : scene.monsters)
        exchanges += monster->isInFighting();
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["exchanges"] = double(exchanges);
}
BENCHMARK(BM_TowerSceneCrowdFighting)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMicrosecond);

// The same crowd, every monster walking at the hero and back to where it stood.
void BM_TowerSceneCrowdWalking(benchmark::State& state)
{
    const int n = int(state.range(0));
    SceneBench scene([n](GameMap* floor) { return addMonsters(floor, TileCoord(11, 40), n, 1) == n; });
    if (!scene.built(state))
        return;
    std::vector<TileCoord> homes;
    for (Monster* monster : scene.monsters)
        homes.push_back(monster->getTilePosition());
    const TileCoord hero = scene.player->getTilePosition();
    std::vector<bool> out(scene.monsters.size(), false);
    auto orders = [&] {
        for (std::size_t i = 0; i < scene.monsters.size(); ++i) {
            Monster* monster = scene.monsters[i];
            BehaviorChain* chain = monster->getBehaviorChain();
            if (chain && chain->getCurrentBehavior())
                continue;
            out[i] = !out[i];
            monster->moveTo(out[i] ? TileCoord(hero.col, hero.row + 2) : homes[i], true);
        }
    };
    scene.run(state, orders);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TowerSceneCrowdWalking)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMicrosecond);

} // namespace
