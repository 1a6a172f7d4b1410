// One frame of a floor in full fight with the shipped tables and scripts: sixty monsters of the
// shipped kinds on an open floor, the equipped hero (every kind of player effect on) in a melee
// exchange with one of them and using its fight skills in turn on all of them, so that every
// monster carries the skills' timed and periodic effects and the one in the exchange answers with
// its own skills. A frame is the director's main loop at 1/60 s with the controller scheduled, as
// the game runs it. Hit points are topped up between frames so that the fight never ends.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/director.h"
#include "engine/ref.h"
#include "engine/scheduler.h"
#include "equipped_hero.h"
#include "shipped_world.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Monster.h"

namespace
{

constexpr int kMonsters = 60;
constexpr unsigned kKinds[] = { 1001, 1002, 1003, 1004, 1005 };
constexpr unsigned kFightSkills[] = { 100000, 101000, 101100, 103000 };
constexpr int kToughness = 100000000;

// An open floor of 30 by 30 tiles with the monsters in rows of ten beside the hero.
bool buildFloor(GameMap* floor, MyPlayer* player)
{
    floor->clearDungeon();
    MapTile tile;
    tile.kind = MAP_TILE_FLOOR;
    for (int col = 10; col < 40; ++col)
        for (int row = 10; row < 40; ++row)
            floor->setTile(col, row, tile);
    floor->setMinTile(TileCoord(10, 10));
    floor->setMaxTile(TileCoord(39, 39));
    floor->setPassTile(TileCoord(39, 39));
    player->setTilePosition(TileCoord(20, 19), true);
    for (int i = 0; i < kMonsters; ++i) {
        const TileCoord at(12 + 2 * (i % 10), 20 + 2 * (i / 10));
        Monster* monster = floor->addRandomMonster(kKinds[i % 5], 1 + i % 3, 30, at);
        if (!monster)
            return false;
        monster->setMaxHP(kToughness);
        monster->setCurHP(kToughness);
    }
    return floor->getMonsterCount() == kMonsters;
}

void BM_FloorFrameWithSixtyMonstersFighting(benchmark::State& state)
{
    bench::ShippedWorld world;
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    GameMap* floor = controller->getGameMap();
    if (!world.ready() || !bench::equipHero(player) || !buildFloor(floor, player)) {
        state.SkipWithError("the shipped data could not be loaded");
        return;
    }
    for (unsigned id : kFightSkills)
        if (HeroSkill* skill = HeroSkill::createWithSkillID(id))
            player->addOwnSkill(skill);
    player->updateFightSkills();
    player->setMaxHP(kToughness);
    std::vector<Monster*> monsters;
    floor->forEachMonster([&monsters](Monster* monster) {
        monsters.push_back(monster);
        return true;
    });
    auto* director = engine::Director::getInstance();
    director->getScheduler()->scheduleUpdate(controller, 0, false, [controller](float dt) { controller->update(dt); });
    const float dt = 1.0f / 60.0f;
    std::size_t next = 0;
    auto frame = [&] {
        if (!player->isInFighting())
            player->attack(monsters[next % monsters.size()]);
        // One skill on one monster each frame: every monster is hit by every skill in turn.
        const unsigned skill = kFightSkills[next % 4];
        SkillMgr::singleton()->use(skill, 3, player, monsters[next % monsters.size()]);
        ++next;
        director->mainLoop(dt);
        player->setCurHP(player->getFinMaxHP());
        player->setCurMP(player->getFinMaxMP());
        for (Monster* monster : monsters)
            monster->setCurHP(kToughness);
    };
    // Two seconds of fight first, so that every monster carries its effects.
    for (int i = 0; i < 120; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations());
    director->getScheduler()->unscheduleUpdate(controller);
}
BENCHMARK(BM_FloorFrameWithSixtyMonstersFighting)->Unit(benchmark::kMicrosecond);

} // namespace
