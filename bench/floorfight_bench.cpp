// One frame of a floor in full fight with the shipped tables and scripts: sixty, a hundred and
// twenty or two hundred and forty monsters of the shipped kinds on an open floor, the equipped hero
// (every kind of player effect on) in a melee exchange with the nearest and using its fight skills
// in turn on all of them whenever the cooldowns allow, as a player does, so that the monsters carry
// the skills' timed and periodic effects and answer with their own skills; every other monster in a
// melee exchange with its neighbour in its row (a unit is in one exchange at a time, so they cannot
// all fight the hero), ordered again whenever it is out of one. The standing case is the same floor
// with only the nearest monster fighting and the others standing where they are. A frame is the
// director's main loop at 1/60 s with the controller scheduled, as the game runs it. No screen shows
// this floor, and an exchange is paced by the screen's animation reports: here the exchanges start
// and wait, and the monsters lose hit points to the hero's skills alone (the tower scene's crowd
// benchmark has the screen). Hit points and mana are topped up between frames so that the fight
// never ends and every exchange goes on; the hero's skill chain stays as short as the uses make it,
// so every frame costs the same however long it runs. The counters tell how many monsters are in an
// exchange and how many lose hit points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/ref.h"
#include "engine/scheduler.h"
#include "equipped_hero.h"
#include "game_scene.h"
#include "mylib/common/behavior.h"
#include "open_floor.h"
#include "shipped_world.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Monster.h"
#include "support/towerscreen.h"

namespace
{

constexpr unsigned kFightSkills[] = { 100000, 101000, 101100, 103000 };
constexpr int kToughness = 100000000;

int chainLength(BehaviorChain* chain)
{
    int length = 0;
    for (Behavior* b = chain->getCurrentBehavior(); b; b = b->getNextBehavior())
        ++length;
    return length;
}

void floorFrame(benchmark::State& state, bool allFight)
{
    bench::ShippedWorld world;
    testing_support::TowerScreen tower;
    tower.open();
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    GameMap* floor = controller->getGameMap();
    if (!world.ready() || !bench::equipHero(player)
        || !bench::buildOpenFloor(floor, player, int(state.range(0)), kToughness)) {
        state.SkipWithError("the shipped data could not be loaded");
        return;
    }
    bench::learnFightSkills(player, kFightSkills);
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
    std::size_t uses = 0;
    // The hero fights the monster next to it; its skills go to every monster in turn.
    Monster* opponent = bench::nearestMonster(player, monsters);
    // Pairs of neighbours in a row, the hero's opponent and its partner left out.
    std::vector<std::pair<Monster*, Monster*>> pairs;
    for (std::size_t m = 0; m + 1 < monsters.size(); m += 2)
        if (monsters[m] != opponent && monsters[m + 1] != opponent)
            pairs.emplace_back(monsters[m], monsters[m + 1]);
    long frames = 0;
    double taken = 0;
    int inExchange = 0;
    double wounded = 0;
    auto frame = [&] {
        if (!player->isInFighting())
            player->attack(opponent);
        if (allFight)
            for (const auto& pair : pairs)
                if (!pair.first->isInFighting() && !pair.second->isInFighting())
                    pair.first->attack(pair.second);
        ++frames;
        // The next skill on the next monster as soon as the cooldowns let it go (224 while they hold
        // it back): every monster is hit by every skill in turn.
        const int code = player->useSkill(kFightSkills[next % 4], monsters[next % monsters.size()]);
        if (code == 0)
            ++uses;
        if (code != 224)
            ++next;
        director->mainLoop(dt);
        taken += double(player->getFinMaxHP() - player->getCurHP());
        player->setCurHP(player->getFinMaxHP());
        player->setCurMP(player->getFinMaxMP());
        inExchange = 0;
        for (Monster* monster : monsters) {
            inExchange += monster->isInFighting();
            wounded += monster->getCurHP() < kToughness;
            monster->setCurHP(kToughness);
        }
    };
    // Two seconds of fight first, so that every monster carries its effects.
    for (int i = 0; i < 120; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations());
    state.counters["skill_uses"] = double(uses);
    state.counters["skill_chain"] = chainLength(player->getSkillChain());
    // What the monsters' blows and skills take from the hero in a frame, on average.
    state.counters["hero_hp_lost_per_frame"] = taken / double(frames);
    // The monsters in an exchange in the last frame, and those that lose hit points in a frame on
    // average.
    state.counters["monsters_in_exchange"] = inExchange;
    state.counters["monsters_wounded_per_frame"] = wounded / double(frames);
    director->getScheduler()->unscheduleUpdate(controller);
}

void BM_FloorFrameWithMonstersFighting(benchmark::State& state)
{
    floorFrame(state, true);
}
BENCHMARK(BM_FloorFrameWithMonstersFighting)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMicrosecond);

void BM_FloorFrameWithMonstersStanding(benchmark::State& state)
{
    floorFrame(state, false);
}
BENCHMARK(BM_FloorFrameWithMonstersStanding)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMicrosecond);

} // namespace
