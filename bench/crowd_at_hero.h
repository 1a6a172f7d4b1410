// A floor where every monster is ordered at the hero: the shipped tables and scripts, the equipped
// hero on the open floor of the floor benchmarks with n monsters of the shipped kinds in rows beside
// him, in a melee exchange with the nearest and using his fight skills in turn on all of them
// whenever the cooldowns allow. Every other monster out of an exchange is ordered to fight him
// again once its last order had two seconds to bring it to him, so the crowd keeps walking and
// planning its way around the units that stand by him. A frame is the director's main loop at
// 1/60 s with the controller scheduled and no screen; hit points and mana are topped up after it,
// so the fight never ends. The benchmarks time the frames; the tests keep a digest of the units and the hit points
// they lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/director.h"
#include "engine/scheduler.h"
#include "equipped_hero.h"
#include "game_scene.h"
#include "open_floor.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Monster.h"

namespace bench
{

class CrowdAtHero
{
public:
    static constexpr unsigned kFightSkills[4] = { 100000, 101000, 101100, 103000 };
    static constexpr int kToughness = 100000000;
    static constexpr long kOrderFrames = 120;

    // The world (the shipped data, with the tower screen open) must be set up already; false when
    // the floor could not be built.
    bool build(int monsterCount)
    {
        GameController* controller = GameController::singleton();
        _player = controller->getMyPlayer();
        _floor = controller->getGameMap();
        if (!_player || !_floor || !equipHero(_player)
            || !buildOpenFloor(_floor, _player, monsterCount, kToughness))
            return false;
        learnFightSkills(_player, kFightSkills);
        _player->setMaxHP(kToughness);
        _floor->forEachMonster([this](Monster* monster) {
            _monsters.push_back(monster);
            return true;
        });
        if (_monsters.empty())
            return false;
        _opponent = nearestMonster(_player, _monsters);
        _nextOrder.assign(_monsters.size(), 0);
        _lost.assign(_monsters.size(), 0);
        _director = engine::Director::getInstance();
        _director->getScheduler()->scheduleUpdate(
            controller, 0, false, [controller](float dt) { controller->update(dt); });
        _scheduled = true;
        return true;
    }

    ~CrowdAtHero()
    {
        if (_scheduled)
            _director->getScheduler()->unscheduleUpdate(GameController::singleton());
    }

    void frame()
    {
        if (!_player->isInFighting())
            _player->attack(_opponent);
        for (std::size_t m = 0; m < _monsters.size(); ++m) {
            if (_monsters[m] == _opponent)
                continue;
            if (_monsters[m]->isInFighting()) {
                _nextOrder[m] = _frames;
            } else if (_frames >= _nextOrder[m]) {
                _monsters[m]->attack(_player);
                _nextOrder[m] = _frames + kOrderFrames;
            }
        }
        ++_frames;
        const int code = _player->useSkill(kFightSkills[_next % 4], _monsters[_next % _monsters.size()]);
        // 224: the cooldowns hold the skill back.
        if (code != 224)
            ++_next;
        _director->mainLoop(1.0f / 60.0f);
        _heroLost += _player->getFinMaxHP() - _player->getCurHP();
        _player->setCurHP(_player->getFinMaxHP());
        _player->setCurMP(_player->getFinMaxMP());
        for (std::size_t m = 0; m < _monsters.size(); ++m) {
            _lost[m] += kToughness - _monsters[m]->getCurHP();
            _monsters[m]->setCurHP(kToughness);
        }
    }

    const std::vector<Monster*>& monsters() const { return _monsters; }
    MyPlayer* player() const { return _player; }
    // The hit points each monster and the hero lost over all frames so far.
    const std::vector<int64_t>& monstersLost() const { return _lost; }
    int64_t heroLost() const { return _heroLost; }

private:
    MyPlayer* _player = nullptr;
    GameMap* _floor = nullptr;
    Monster* _opponent = nullptr;
    engine::Director* _director = nullptr;
    std::vector<Monster*> _monsters;
    std::vector<long> _nextOrder;
    std::vector<int64_t> _lost;
    int64_t _heroLost = 0;
    long _frames = 0;
    std::size_t _next = 0;
    bool _scheduled = false;
};

} // namespace bench
