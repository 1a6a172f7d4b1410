#include "src/model/world/AttackBehavior.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/value.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Hero.h"
#include "src/model/world/Monster.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Unit.h"

namespace
{

constexpr float kSpotOffset = 30.000002f;
constexpr unsigned kVeilEscape = 32;

GameController* controller()
{
    return GameController::singleton();
}

unsigned msgNumber(const char* name)
{
    return MsgMap::singleton()->getMsgNumber(name);
}

void playRandSound(const char* const* names, int count)
{
    AudioMgr::singleton()->randSound("media/sound/", names, count, "MyPlayer");
}

long payloadInt(engine::Dictionary* dict, const char* key)
{
    return std::strtol(dict->valueForKey(key).c_str(), nullptr, 10);
}

unsigned payloadIK(engine::Dictionary* dict, const char* key)
{
    return unsigned(std::strtoul(dict->valueForKey(key).c_str(), nullptr, 10));
}

// Ties of the axes and no offset face vertically.
Direction facingOfStep(const engine::Vec2& from, const engine::Vec2& to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    if (std::fabs(dx) > std::fabs(dy))
        return dx > 0 ? Direction::RIGHT : Direction::LEFT;
    return dy > 0 ? Direction::UP : Direction::DOWN;
}

Direction opposite(Direction direction)
{
    switch (direction) {
    case Direction::UP:
        return Direction::DOWN;
    case Direction::DOWN:
        return Direction::UP;
    case Direction::LEFT:
        return Direction::RIGHT;
    case Direction::RIGHT:
        return Direction::LEFT;
    }
    return Direction::DOWN;
}

void reportMove(Unit* unit)
{
    controller()->notifyUnitMove(unit->getIndexKey(), unit->getMapPosition());
}

// True when the unit already stood on the point or reached it with this step.
bool slideToward(Unit* unit, const engine::Vec2& point, float step, bool updateTile)
{
    const engine::Vec2 position = unit->getMapPosition();
    if (position.distance(point) <= step) {
        unit->setMapPosition(point, updateTile);
        return true;
    }
    unit->setMapPosition(position + (point - position).getNormalized() * step, updateTile);
    return false;
}

float swingRate(Unit* unit)
{
    return unit->getFinActionRate() * float(unit->getFinAttackSpeed()) / 100.0f;
}

void leaveBattleNotice(Unit* target, BattleResult result)
{
    unsigned id = 0;
    int rank = 0;
    int level = 0;
    if (auto* monster = dynamic_cast<Monster*>(target)) {
        id = monster->getTemplate() ? monster->getTemplate()->getID() : 0;
        rank = monster->getRank();
        level = monster->getLevel();
    }
    controller()->notifyLeaveBattle(id, rank, level, result);
}

void cancelSkillChain(Unit* unit)
{
    if (unit->hasSkillChain())
        unit->getSkillChain()->cancelAllBehaviors();
}

bool isRegistered(Unit* unit, unsigned ik)
{
    return unit && EntityMgr::singleton()->getEntity<Unit>(ik) == unit;
}

// The floor the unit stands on is still the one in play: it exists and its tile was not cleared.
bool standsOnFloor(Unit* unit)
{
    GameMap* floor = controller()->getGameMap();
    if (!floor)
        return false;
    const TileCoord tile = unit->getTilePosition();
    return floor->getTile(tile.col, tile.row).kind == MAP_TILE_FLOOR;
}

} // namespace

// ---- AttackBehavior ----------------------------------------------------------------------------

AttackBehavior::AttackBehavior(Unit* attacker, Unit* target)
    : _attacker(attacker)
    , _target(target)
{
    engine::safeRetain(_target);
    if (_attacker)
        _attacker_ik = _attacker->getIndexKey();
}

AttackBehavior::~AttackBehavior()
{
    if (_timer) {
        _timer->cancel();
        _timer->release();
    }
    engine::safeRelease(_target);
}

void AttackBehavior::registerHandlers()
{
    MsgCenter* center = MsgCenter::singleton();
    // The messages about one unit reach only the exchanges that hold it.
    const unsigned attacker = _attacker->getIndexKey();
    const unsigned target = _target->getIndexKey();
    const std::pair<const char*, MsgHandler> unitMessages[] = {
        { "C_UNIT_ANIM_START", msg_selector(AttackBehavior::msg_C_UNIT_ANIM_START) },
        { "C_UNIT_ANIM_COMPLETE", msg_selector(AttackBehavior::msg_C_UNIT_ANIM_COMPLETE) },
        { "C_UNIT_ANIM_EVENT", msg_selector(AttackBehavior::msg_C_UNIT_ANIM_EVENT) },
    };
    for (const auto& entry : unitMessages)
        center->addReceiverForUnits(msgNumber(entry.first), this, entry.second, attacker, target);
    center->addReceiver(msgNumber("C_ESCAPE_BATTLE"), this, msg_selector(AttackBehavior::msg_C_ESCAPE_BATTLE));
    center->addReceiver(msgNumber("C_DEATH_CLEARING"), this, msg_selector(AttackBehavior::msg_C_DEATH_CLEARING));
    center->addReceiverForUnits(msgNumber("C_UNIT_ADD_ABNORMAL"), this,
        msg_selector(AttackBehavior::msg_C_UNIT_ADD_ABNORMAL), attacker, target);
    center->addReceiverForUnits(msgNumber("C_UNIT_REMOVE_ABNORMAL"), this,
        msg_selector(AttackBehavior::msg_C_UNIT_REMOVE_ABNORMAL), attacker, target);
}

bool AttackBehavior::init()
{
    if (isCanceled())
        return false;
    MYLIB_CHECK_RETURN(Super::init(), false);
    MYLIB_CHECK_RETURN(_attacker && _target, false);
    const TileCoord from = _attacker->getTilePosition();
    const TileCoord to = _target->getTilePosition();
    const int dist = std::abs(from.col - to.col) + std::abs(from.row - to.row);
    MYLIB_CHECK_RETURN(dist == 1, false);
    _attacker_ik = _attacker->getIndexKey();

    registerHandlers();
    _start_time = LocalTime::singleton()->getCurrentSeconds();
    _state = STARTED;

    const Direction facing = facingOfStep(_attacker->getMapPosition(), _target->getMapPosition());
    const engine::Vec2 base = _target->getMapPosition();
    switch (facing) {
    case Direction::UP:
        _attacker_spot = base + engine::Vec2(-kSpotOffset, -20.0f);
        _target_spot = base + engine::Vec2(20.0f, 0.0f);
        break;
    case Direction::DOWN:
        _attacker_spot = base + engine::Vec2(-kSpotOffset, 20.0f);
        _target_spot = base + engine::Vec2(20.0f, 0.0f);
        break;
    case Direction::LEFT:
        _attacker_spot = base + engine::Vec2(kSpotOffset, 0.0f);
        _target_spot = base + engine::Vec2(-20.0f, 0.0f);
        break;
    case Direction::RIGHT:
        _attacker_spot = base + engine::Vec2(-kSpotOffset, 0.0f);
        _target_spot = base + engine::Vec2(20.0f, 0.0f);
        break;
    }
    const Direction attackerFaces = facing == Direction::LEFT ? Direction::LEFT : Direction::RIGHT;
    _attacker_tile = from;
    _target_tile = to;
    _attacker->setDirection(attackerFaces);
    _attacker->setState(UnitState::MOVE);
    _attacker->notifyChangeState(true, 1.0f);
    _target->setDirection(opposite(attackerFaces));

    controller()->notifyEnterBattle(_target->getIndexKey());
    if (_attacker->isNearDeath()) {
        static const char* const kDying[] = { "dying-1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
        playRandSound(kDying, 7);
    }
    ScriptMgr::singleton()->resetBattle();
    return true;
}

bool AttackBehavior::isStillOnFloor() const
{
    if (!isRegistered(_attacker, _attacker_ik) || !standsOnFloor(_attacker))
        return false;
    if (_state == TARGET_DEAD || _state == ARRIVED)
        return true;
    return isRegistered(_target, _target->getIndexKey());
}

bool AttackBehavior::answerable()
{
    if (isEnded())
        return false;
    retain();
    autorelease();
    return goesOn();
}

bool AttackBehavior::goesOn()
{
    if (!isRegistered(_attacker, _attacker_ik)) {
        // Nothing of the attacker may be touched any more.
        Behavior::end();
        MsgCenter::singleton()->removeReceiver(this);
        return false;
    }
    if (!isStillOnFloor()) {
        end();
        return false;
    }
    return true;
}

void AttackBehavior::update(float dt)
{
    if (isEnded() || !goesOn())
        return;
    if (_state == STARTED) {
        const float step = _attacker->getMoveSpeed() * dt;
        const bool attackerThere = slideToward(_attacker, _attacker_spot, step, false);
        const bool targetThere = slideToward(_target, _target_spot, step, false);
        reportMove(_attacker);
        reportMove(_target);
        if (attackerThere && targetThere && _attacker->getMapPosition() == _attacker_spot
            && _target->getMapPosition() == _target_spot)
            enterBattle();
    } else if (_state == TARGET_DEAD) {
        const engine::Vec2 point = GameMap::calPositionWithTile(_target_tile);
        const bool arrived = slideToward(_attacker, point, 0.5f * _attacker->getMoveSpeed() * dt, true);
        reportMove(_attacker);
        if (arrived) {
            _attacker->setTilePosition(_target_tile, true);
            _attacker->onArriveTile(_attacker_tile, _target_tile);
            reportMove(_attacker);
            _state = ARRIVED;
            end();
            return;
        }
    }
    if (_timer && !isEnded()) {
        // The escape may end the exchange from inside the timer.
        retain();
        autorelease();
        _timer->update(dt);
    }
}

void AttackBehavior::end()
{
    if (isEnded())
        return;
    Super::end();
    MsgCenter::singleton()->removeReceiver(this);
    if (_timer)
        _timer->cancel();
    if (!_attacker || !_target)
        return;

    if (_state != BUILT && _state != STARTED) {
        const BattleResult result = _state == ATTACKER_DEAD ? BattleResult::LOST
            : _state == ARRIVED                             ? BattleResult::WON
                                                            : BattleResult::NONE;
        _attacker->onLeaveBattle(_target, result);
        _target->onLeaveBattle(_attacker, result);
    }
    cancelSkillChain(_attacker);
    cancelSkillChain(_target);

    switch (_state) {
    case ATTACKER_DEAD:
        leaveBattleNotice(_target, BattleResult::LOST);
        break;
    case ESCAPED:
        _attacker->moveTo(_attacker_tile, true);
        leaveBattleNotice(_target, BattleResult::NONE);
        break;
    case ARRIVED:
        _attacker->moveTo(_target_tile, true);
        leaveBattleNotice(_target, BattleResult::WON);
        if (_hit_count == 1) {
            static const char* const kPowerful[] = { "powerful-1", "powerful-2", nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr };
            playRandSound(kPowerful, 11);
        }
        break;
    default:
        break;
    }
}

void AttackBehavior::enterBattle()
{
    _state = FIGHTING;
    _attacker->setState(UnitState::ATTACK);
    _target->setState(UnitState::ATTACK);
    _attacker->onEnterBattle(_target);
    _target->onEnterBattle(_attacker);
    const DamageInfo attackerBlow = _attacker->calAttackDamage(_target, DamageMode::ATTACK, true, false, 1.0f);
    const DamageInfo targetBlow = _target->calAttackDamage(_attacker, DamageMode::ATTACK, false, false, 1.0f);
    _attacker->notifyChangeState(false, 4.0f);
    _target->notifyChangeState(false, swingRate(_target));
    _pending[_attacker->getIndexKey()] = attackerBlow;
    _pending[_target->getIndexKey()] = targetBlow;
}

Unit* AttackBehavior::getUnitWithIK(unsigned ik) const
{
    if (_attacker && _attacker->getIndexKey() == ik)
        return _attacker;
    if (_target && _target->getIndexKey() == ik)
        return _target;
    return nullptr;
}

Unit* AttackBehavior::getOppositeUnitWithIK(unsigned ik) const
{
    if (_attacker && _attacker->getIndexKey() == ik)
        return _target;
    if (_target && _target->getIndexKey() == ik)
        return _attacker;
    return nullptr;
}

void AttackBehavior::startNewAttack(Unit* unit)
{
    MYLIB_CHECK_RETURN_VOID(unit);
    Unit* tgt = getOppositeUnitWithIK(unit->getIndexKey());
    MYLIB_CHECK_RETURN_VOID(tgt);
    Unit* enemy = tgt;
    if (unit == _attacker && _state != FIGHTING && _state != FLEEING && _state != TARGET_DEAD) {
        end();
        return;
    }
    const unsigned ik = unit->getIndexKey();
    _pending[ik] = unit->calAttackDamage(enemy, DamageMode::ATTACK, false, false, 1.0f);
    if (!unit->onAttackingEnemy(enemy))
        unit->notifyChangeState(false, swingRate(unit));
    if (auto* monster = dynamic_cast<Monster*>(unit)) {
        _qte_state = 0;
        const double seconds = LocalTime::singleton()->getCurrentSeconds() - _start_time;
        if (ScriptMgr::singleton()->monsterAIAction(monster, enemy, _pending[ik], seconds))
            _pending[ik] = DamageInfo();
    }
}

void AttackBehavior::applyBlow(Unit* striker, Unit* victim)
{
    ++_hit_count;
    DamageInfo& stored = _pending[striker->getIndexKey()];
    DamageInfo blow = stored;
    if (blow.count >= 1) {
        const int count = blow.count;
        blow = striker->calAttackDamage(victim, DamageMode::ATTACK, false, false, 1.0f);
        blow.count = count;
    }
    ++stored.count;

    bool protect = false;
    int total = 0;
    if (blow.hit) {
        victim->beDamaging(blow, &protect);
        total = blow.total();
        if (total != 0)
            victim->beHurt(DamageMode::ATTACK, total);
        if (blow.critical) {
            if (dynamic_cast<Hero*>(striker)) {
                AudioMgr::singleton()->playSound("media/sound/crit", false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
            } else if (dynamic_cast<Hero*>(victim)) {
                static const char* const kCritHit[]
                    = { "crithit-1", "crithit-2", "crithit-2", "crithit-3", "crithit-3", nullptr, nullptr };
                playRandSound(kCritHit, 7);
            }
        }
    }
    controller()->notifyAttackHit(
        striker->getIndexKey(), victim->getIndexKey(), striker->getDirection(), victim->getCurHP(), blow, protect);
    if (victim == static_cast<Unit*>(controller()->getMyPlayer()))
        controller()->notifyPlayerAttribChange();
    if (blow.hit) {
        if (auto* hero = dynamic_cast<Hero*>(striker)) {
            const int hp = hero->getFinHPRecoverHit();
            const int mp = hero->getFinMPRecoverHit();
            if (hp > 0 || mp > 0)
                controller()->dealRecoverUnit(hero, DamageMode::ATTACK, hp, mp, true);
        }
        striker->onHitEnemy(victim, total, blow);
        if (total > 0)
            victim->onDamagedByEnemy(striker, blow, total);
    }
    deathClearing(&blow);
}

void AttackBehavior::deathClearing(const DamageInfo* blow)
{
    if (_attacker->isDead()) {
        // The kill may take the attacker off the floor and the registry.
        _attacker->retain();
        _attacker->autorelease();
        controller()->dealKillUnit(_target->getIndexKey(), _attacker->getIndexKey(), KillMode::BATTLE);
        _state = ATTACKER_DEAD;
        end();
        return;
    }
    if (!_target->isDead() || !isRegistered(_target, _target->getIndexKey()))
        return;
    if (auto* hero = dynamic_cast<Hero*>(_attacker)) {
        const int hp = hero->getFinHPRecoverWin();
        const int mp = hero->getFinMPRecoverWin();
        if (hp > 0 || mp > 0)
            controller()->dealRecoverUnit(hero, DamageMode::ATTACK, hp, mp, true);
        if (blow && blow->critical)
            controller()->notifyGlobalEffect(1, nullptr);
    }
    controller()->dealKillUnit(_attacker->getIndexKey(), _target->getIndexKey(), KillMode::BATTLE);
    _state = TARGET_DEAD;
}

// ---- message handlers --------------------------------------------------------------------------

void AttackBehavior::msg_C_UNIT_ANIM_START(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!answerable())
        return;
    if (payloadInt(dict, "state") != int(UnitState::ATTACK))
        return;
    Unit* unit = getUnitWithIK(payloadIK(dict, "ik"));
    if (!unit || !dynamic_cast<Hero*>(unit))
        return;
    if (_pending[unit->getIndexKey()].critical) {
        static const char* const kCrit[] = { "crit-1", "crit-2", "crit-3", nullptr, nullptr };
        playRandSound(kCrit, 5);
    }
}

void AttackBehavior::msg_C_UNIT_ANIM_COMPLETE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!answerable())
        return;
    if (payloadInt(dict, "state") != int(UnitState::ATTACK))
        return;
    retain();
    autorelease();
    startNewAttack(getUnitWithIK(payloadIK(dict, "ik")));
}

void AttackBehavior::msg_C_UNIT_ANIM_EVENT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!answerable())
        return;
    if (_state != FIGHTING && _state != FLEEING)
        return;
    const unsigned ik = payloadIK(dict, "ik");
    Unit* striker = getUnitWithIK(ik);
    if (!striker || dict->valueForKey("name") != "hit")
        return;
    retain();
    autorelease();
    applyBlow(striker, getOppositeUnitWithIK(ik));
}

void AttackBehavior::msg_C_ESCAPE_BATTLE(unsigned, engine::Ref*)
{
    if (!answerable())
        return;
    if (_state != FIGHTING || _attacker->isDead())
        return;
    startEscape();
}

void AttackBehavior::startEscape()
{
    Veil::singleton()->setEnabled(true, kVeilEscape, 4.0f, false);
    _attacker->setDirection(opposite(_attacker->getDirection()));
    _state = FLEEING;
    _attacker->setState(UnitState::FLEE);
    controller()->notifyUnitChangeState(_attacker->getIndexKey(), true, 3.0f);
    if (!_timer)
        _timer = new MyTimer(true);
    _timer->initWithDelayOneShot(2.0f, [this]() { finishEscape(); });
}

void AttackBehavior::finishEscape()
{
    Veil::singleton()->setEnabled(false, kVeilEscape, 60.0f, false);
    if (_attacker->isDead())
        return;
    _state = ESCAPED;
    _target->setMapPosition(GameMap::calPositionWithTile(_target_tile), true);
    _target->setCurHP(_target->getFinMaxHP());
    _target->setState(UnitState::STAND);
    _target->notifyChangeState(true, 1.0f);
    controller()->notifyUnitMove(_target->getIndexKey(), _target->getMapPosition());
    controller()->notifyUnitChangeAttrib(_target->getIndexKey());
    end();
}

void AttackBehavior::msg_C_DEATH_CLEARING(unsigned, engine::Ref*)
{
    if (!answerable())
        return;
    retain();
    autorelease();
    deathClearing(nullptr);
}

void AttackBehavior::msg_C_UNIT_ADD_ABNORMAL(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!answerable())
        return;
    Unit* unit = getUnitWithIK(payloadIK(dict, "ik"));
    if (!unit || payloadInt(dict, "s") != int(AbnormalStatus::FAINT) || payloadInt(dict, "val") != 1)
        return;
    cancelSkillChain(unit);
    unit->notifyChangeState(true, 1.0f);
}

void AttackBehavior::msg_C_UNIT_REMOVE_ABNORMAL(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!answerable())
        return;
    Unit* unit = getUnitWithIK(payloadIK(dict, "ik"));
    if (!unit || payloadInt(dict, "s") != int(AbnormalStatus::FAINT) || payloadInt(dict, "val") != 0)
        return;
    retain();
    autorelease();
    startNewAttack(unit);
}

// ---- FightBehavior -----------------------------------------------------------------------------

FightBehavior::FightBehavior(Unit* attacker, Unit* target)
    : AttackBehavior(attacker, target)
{
}

bool FightBehavior::init()
{
    if (isCanceled())
        return false;
    MYLIB_CHECK_RETURN(Behavior::init(), false);
    MYLIB_CHECK_RETURN(_attacker && _target, false);
    const TileCoord from = _attacker->getTilePosition();
    const TileCoord to = _target->getTilePosition();
    const int dist = std::abs(from.col - to.col) + std::abs(from.row - to.row);
    MYLIB_CHECK_RETURN(dist == 1, false);
    _attacker_ik = _attacker->getIndexKey();

    registerHandlers();
    MsgCenter::singleton()->addReceiver(msgNumber("C_QTE_END"), this, msg_selector(FightBehavior::msg_C_QTE_END));
    _start_time = LocalTime::singleton()->getCurrentSeconds();
    _state = STARTED;
    _attacker_tile = from;
    _target_tile = to;
    _attacker_spot = _target->getMapPosition();
    _target_spot = _target->getMapPosition();

    const Direction step = facingOfStep(_attacker->getMapPosition(), _target->getMapPosition());
    const Direction facing = step == Direction::UP || step == Direction::DOWN ? Direction::RIGHT : step;
    if (_target->getState() == UnitState::HIDE) {
        auto* payload = engine::Dictionary::create();
        payload->setObject(engine::String::create(std::to_string(_target->getIndexKey())), "tik");
        MsgCenter::singleton()->postMsg(msgNumber("C_BOSS_APPEAR"), payload);
        _attacker->setDirection(facing);
        _attacker->setState(UnitState::READY);
        _target->setDirection(opposite(facing));
        _attacker->notifyChangeState(true, 1.0f);
    } else {
        _attacker->setDirection(facing);
        _attacker->notifyChangeState(true, 1.0f);
        controller()->notifyEnterBattle(_target->getIndexKey());
        enterBattle();
    }
    ScriptMgr::singleton()->resetBattle();
    return true;
}

void FightBehavior::update(float dt)
{
    if (isEnded() || !goesOn())
        return;
    if (_timer) {
        retain();
        autorelease();
        _timer->update(dt);
    }
}

void FightBehavior::end()
{
    if (isEnded())
        return;
    Behavior::end();
    MsgCenter::singleton()->removeReceiver(this);
    if (!_attacker || !_target)
        return;
    if (_state != BUILT && _state != STARTED) {
        BattleResult result = BattleResult::NONE;
        if (_state == ATTACKER_DEAD)
            result = BattleResult::LOST;
        else if (_state == TARGET_DEAD || _state == ARRIVED)
            result = BattleResult::WON;
        _attacker->onLeaveBattle(_target, result);
        _target->onLeaveBattle(_attacker, result);
    }
    if (_state == ESCAPED || _state == TARGET_DEAD || _state == ARRIVED) {
        _attacker->setState(UnitState::READY);
        _attacker->notifyChangeState(true, 1.0f);
        leaveBattleNotice(_target, _state == ESCAPED ? BattleResult::NONE : BattleResult::WON);
    } else if (_state == ATTACKER_DEAD) {
        leaveBattleNotice(_target, BattleResult::LOST);
    }
}

void FightBehavior::msg_C_UNIT_ANIM_COMPLETE(unsigned msg, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!answerable())
        return;
    const unsigned ik = payloadIK(dict, "ik");
    const long state = payloadInt(dict, "state");
    if (_state == STARTED && ik == _target->getIndexKey() && state == int(UnitState::HIDE)) {
        controller()->notifyEnterBattle(_target->getIndexKey());
        enterBattle();
        return;
    }
    if (_state == TARGET_DEAD && ik == _attacker->getIndexKey() && state == int(UnitState::ATTACK)) {
        retain();
        autorelease();
        end();
        return;
    }
    AttackBehavior::msg_C_UNIT_ANIM_COMPLETE(msg, payload);
}

void FightBehavior::msg_C_QTE_END(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    setQTEState(int(payloadInt(dict, "r")));
}

// ---- RestoreBehavior ---------------------------------------------------------------------------

RestoreBehavior::RestoreBehavior(Unit* unit, const TileCoord& tile)
    : _unit(unit)
    , _tile(tile)
{
}

bool RestoreBehavior::init()
{
    MYLIB_CHECK_RETURN(Super::init(), false);
    MYLIB_CHECK_RETURN(_unit, false);
    _unit_ik = _unit->getIndexKey();
    MsgCenter::singleton()->addReceiver(
        msgNumber("C_UNIT_ANIM_COMPLETE"), this, msg_selector(RestoreBehavior::msg_C_UNIT_ANIM_COMPLETE));
    _unit->setCurHP(_unit->getFinMaxHP());
    _unit->setCurMP(_unit->getFinMaxMP());
    controller()->notifyUnitChangeAttrib(_unit_ik);
    return true;
}

void RestoreBehavior::update(float dt)
{
    if (!isRegistered(_unit, _unit_ik) || !standsOnFloor(_unit)) {
        end();
        return;
    }
    Super::update(dt);
}

void RestoreBehavior::end()
{
    if (isEnded())
        return;
    Super::end();
    MsgCenter::singleton()->removeReceiver(this);
}

void RestoreBehavior::msg_C_UNIT_ANIM_COMPLETE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (isEnded())
        return;
    if (!isRegistered(_unit, _unit_ik)) {
        Super::end();
        MsgCenter::singleton()->removeReceiver(this);
        return;
    }
    if (payloadIK(dict, "ik") != _unit_ik || payloadInt(dict, "state") != int(UnitState::ATTACK))
        return;
    retain();
    autorelease();
    _unit->setState(UnitState::STAND);
    _unit->notifyChangeState(true, 1.0f);
    if (_tile.col != 0 || _tile.row != 0) {
        _unit->setTilePosition(_tile, true);
        reportMove(_unit);
    }
    end();
}
