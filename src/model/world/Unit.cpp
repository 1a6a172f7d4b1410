/*
 * Keeps a unit's stored stats and drives its movement chain, its skill chain (made on first use)
 * and two lists of attached effects. The damage and recovery calculations read stats through the
 * getFin functions and let effects adjust the numbers on the way. Events reach the effects through
 * forEachEffect, which walks a held snapshot, so a callback may attach or detach effects. The
 * calculations only return their result: beHurt lowers the hit points, isDead reports the outcome,
 * and die marks the state and posts a message.
 */
#include "src/model/world/Unit.h"

#include <algorithm>
#include <vector>

#include "engine/seams.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/AttackBehavior.h"
#include "src/model/world/MoveBehavior.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// Looked up on each call and not kept; it may be null, so callers test it before use.
GameMap* currentFloor()
{
    return GameController::singleton()->getGameMap();
}

// A unit's stored values stay far inside the int range, so that the sums and products of the
// damage pipeline over them have room; no table of the game comes near these bounds.
constexpr double kMostStat = 1000000000;

// The keys must match those written by pack(). A "chp" of 1500000000 reads as 1000000000, and a
// missing "mhp" reads as 1, so a restored unit has a maximum of at least 1. Defence and
// resistances may be negative, the other values may not.
const RecordKey kUnitKeys[] = {
    { "dir", RecordKind::INT, 0, 4, 0 },
    { "col", RecordKind::INT, 0, MAP_GRID_SIZE - 1, 0 },
    { "row", RecordKind::INT, 0, MAP_GRID_SIZE - 1, 0 },
    { "chp", RecordKind::INT, 0, kMostStat, 0 },
    { "mhp", RecordKind::INT, 1, kMostStat, 1 },
    { "cmp", RecordKind::INT, 0, kMostStat, 0 },
    { "mmp", RecordKind::INT, 0, kMostStat, 0 },
    { "fatk", RecordKind::INT, 0, kMostStat, 0 },
    { "catk", RecordKind::INT, 0, kMostStat, 0 },
    { "latk", RecordKind::INT, 0, kMostStat, 0 },
    { "patk", RecordKind::INT, 0, kMostStat, 0 },
    { "def", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "fres", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "cres", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "lres", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "pres", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "hit", RecordKind::INT, 0, kMostStat, 0 },
    { "dodge", RecordKind::INT, 0, kMostStat, 0 },
    { "crit", RecordKind::INT, 0, kMostStat, 0 },
    { "critdam", RecordKind::INT, 0, kMostStat, 0 },
};

// The message carries only the unit's index key, not a pointer, so a receiver has to look the unit
// up itself.
void postUnitMessage(const char* name, unsigned ik)
{
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setUInt("ik", ik);
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
}

} // namespace

Unit::Unit() = default;

Unit::~Unit()
{
    // getSkillChain() creates the chain with new, so the unit owns that reference and gives it
    // back here.
    engine::safeRelease(_skill_chain);
}

std::string Unit::realType() const
{
    return "Unit";
}

bool Unit::isTypeOf(const std::string& name) const
{
    return name == "Unit" || Actor::isTypeOf(name);
}

// Writes the raw stored stats, not the getFin results, so that bonuses from effects are not baked
// into the record. The state, the abnormal counters and the effects are not written here.
JsonObject* Unit::pack()
{
    JsonObject* record = Entity::pack();
    record->setDictInt32("dir", static_cast<int>(_direction));
    record->setDictInt32("col", _tile_pos.col);
    record->setDictInt32("row", _tile_pos.row);
    record->setDictInt32("chp", _cur_hp);
    record->setDictInt32("mhp", _max_hp);
    record->setDictInt32("cmp", _cur_mp);
    record->setDictInt32("mmp", _max_mp);
    record->setDictInt32("fatk", _fire_attack);
    record->setDictInt32("catk", _cold_attack);
    record->setDictInt32("latk", _light_attack);
    record->setDictInt32("patk", _poison_attack);
    record->setDictInt32("def", _defense);
    record->setDictInt32("fres", _fire_resist);
    record->setDictInt32("cres", _cold_resist);
    record->setDictInt32("lres", _light_resist);
    record->setDictInt32("pres", _poison_resist);
    record->setDictInt32("hit", _hit);
    record->setDictInt32("dodge", _dodge);
    record->setDictInt32("crit", _critical);
    record->setDictInt32("critdam", _critical_damage);
    return record;
}

bool Unit::unpack(engine::Dictionary* record)
{
    // The base goes first; if it refuses the record, the fields below keep their old values.
    if (!Entity::unpack(record))
        return false;
    RecordReader reader(record, realType(), kUnitKeys);
    // Whatever the unit was doing is not in the record, so it comes back standing.
    _state = UnitState::STAND;
    _direction = static_cast<Direction>(reader.intValue("dir"));
    _tile_pos = TileCoord(reader.intValue("col"), reader.intValue("row"));
    _cur_hp = reader.intValue("chp");
    _max_hp = reader.intValue("mhp");
    _cur_mp = reader.intValue("cmp");
    _max_mp = reader.intValue("mmp");
    _fire_attack = reader.intValue("fatk");
    _cold_attack = reader.intValue("catk");
    _light_attack = reader.intValue("latk");
    _poison_attack = reader.intValue("patk");
    _defense = reader.intValue("def");
    _fire_resist = reader.intValue("fres");
    _cold_resist = reader.intValue("cres");
    _light_resist = reader.intValue("lres");
    _poison_resist = reader.intValue("pres");
    _hit = reader.intValue("hit");
    _dodge = reader.intValue("dodge");
    _critical = reader.intValue("crit");
    _critical_damage = reader.intValue("critdam");
    // The counters track statuses currently held on the unit and are not saved; a value left from
    // before the load would have no matching removal.
    _faint = _froze = _death = _upper_attack = _lower_attack = 0;
    return true;
}

// The skill chain runs on time scaled by the action rate and stands still while the unit is
// frozen. Effects get the plain dt in both cases, so an effect that freezes or slows its unit
// still has its own time running.
void Unit::update(float dt)
{
    Actor::update(dt);
    if (!isAbnormal(AbnormalStatus::FROZEN) && _skill_chain)
        _skill_chain->update(dt * getFinActionRate());

    // Snapshots hold a reference on each effect, so effects may attach or detach others meanwhile.
    engine::RefVector<SkillEffect> permanent = _permanent_effects;
    for (SkillEffect* effect : permanent)
        effect->update(dt);
    engine::RefVector<SkillEffect> buffs = _skill_buffs;
    for (SkillEffect* effect : buffs)
        effect->update(dt);
}

int Unit::getFinLevel()
{
    return 1;
}

int Unit::getFinMaxHP()
{
    return _max_hp;
}

int Unit::getFinMaxMP()
{
    return _max_mp;
}

int Unit::getFinMinAttack()
{
    return 0;
}

int Unit::getFinMaxAttack()
{
    return 0;
}

// Added as 64 bits so that two large values cannot overflow; the half is cut off, so 11 and 14
// give 12.
int Unit::getFinAverageAttack()
{
    return clampToInt((int64_t(getFinMinAttack()) + getFinMaxAttack()) / 2);
}

int Unit::getFinFireAttack()
{
    return _fire_attack;
}

int Unit::getFinColdAttack()
{
    return _cold_attack;
}

int Unit::getFinLightAttack()
{
    return _light_attack;
}

int Unit::getFinPoisonAttack()
{
    return _poison_attack;
}

int Unit::getFinDefense()
{
    return _defense;
}

int Unit::getFinFireResist()
{
    return _fire_resist;
}

int Unit::getFinColdResist()
{
    return _cold_resist;
}

int Unit::getFinLightResist()
{
    return _light_resist;
}

int Unit::getFinPoisonResist()
{
    return _poison_resist;
}

int Unit::getFinHit()
{
    return _hit;
}

int Unit::getFinDodge()
{
    return _dodge;
}

int Unit::getFinCritical()
{
    return _critical;
}

int Unit::getFinCriticalDamage()
{
    return _critical_damage;
}

int Unit::getFinAttackSpeed()
{
    return 100;
}

int Unit::getRawAttackSpeed()
{
    return 100;
}

// With a base of 0 the percentage gains multiply to nothing, so only flat benefits make up this
// resistance.
int Unit::getFinDebuffResist()
{
    return calAttribWithBuffs(ATTRIB_DEBUFF_RESIST, 0);
}

// Flat benefits only, as for the debuff resistance.
int Unit::getFinControlResist()
{
    return calAttribWithBuffs(ATTRIB_CONTROL_RESIST, 0);
}

// Sums the percentage points of the effects on top of a normal rate of 1: +50 and -20 give 1.3. A
// sum of -100 or lower gives 0, which halts the skill chain in update() but does not run it
// backwards.
float Unit::getFinActionRate()
{
    int64_t sum = 0;
    forEachSkillBuff([&](SkillEffect* effect) {
        sum += effect->getActionRateBenefit(this);
        return true;
    });
    float rate = 1.0f + float(sum) / 100.0f;
    return rate > 0.0f ? rate : 0.0f;
}

// The one place that ties a status to its counter; null for a value outside the enum's cases,
// which the three callers check.
int* Unit::abnormalCounter(AbnormalStatus status)
{
    switch (status) {
    case AbnormalStatus::FAINT:
        return &_faint;
    case AbnormalStatus::FROZEN:
        return &_froze;
    case AbnormalStatus::DEATH:
        return &_death;
    case AbnormalStatus::UPPER_ATTACK:
        return &_upper_attack;
    case AbnormalStatus::LOWER_ATTACK:
        return &_lower_attack;
    }
    return nullptr;
}

// Statuses are counted, not flagged, so that several sources can overlap: after two freezes one
// removal leaves the count at 1 and the unit stays frozen. Each add needs its own removal.
int Unit::addAbnormalStatus(AbnormalStatus status)
{
    int* counter = abnormalCounter(status);
    if (!counter)
        return 0;
    return ++*counter;
}

int Unit::removeAbnormalStatus(AbnormalStatus status)
{
    int* counter = abnormalCounter(status);
    if (!counter)
        return 0;
    // An unmatched removal must not leave a debt that swallows the next faint or freeze.
    if (*counter > 0)
        --*counter;
    return *counter;
}

bool Unit::isAbnormal(AbnormalStatus status)
{
    int* counter = abnormalCounter(status);
    return counter && *counter > 0;
}

// Looks only at _skill_buffs; permanent effects do not count here or in hasDebuff(). The copy
// holds the effects while they are asked.
bool Unit::hasBuff()
{
    engine::RefVector<SkillEffect> buffs = _skill_buffs;
    return std::any_of(buffs.begin(), buffs.end(), [](SkillEffect* effect) { return effect->isBuff(); });
}

bool Unit::hasDebuff()
{
    engine::RefVector<SkillEffect> buffs = _skill_buffs;
    return std::any_of(buffs.begin(), buffs.end(), [](SkillEffect* effect) { return effect->isDebuff(); });
}

bool Unit::isControlled()
{
    return isAbnormal(AbnormalStatus::FAINT) || isAbnormal(AbnormalStatus::FROZEN);
}

// The floor's pass tile is refused even when it is free. Otherwise the tile must be plain floor
// with no occupant, and without a current floor nothing can be passed.
bool Unit::canPassTile(TileCoord tile)
{
    GameMap* floor = currentFloor();
    if (!floor || tile == floor->getPassTile())
        return false;
    MapTile cell = floor->getTile(tile.col, tile.row);
    return cell.kind == MAP_TILE_FLOOR && cell.occupant == 0;
}

void Unit::onStartMove(TileCoord, TileCoord) { }

void Unit::onArriveTile(TileCoord, TileCoord) { }

void Unit::onArriveDestination(TileCoord, TileCoord) { }

// 0 means the unit may move; moveTo() treats other values as a refusal. A teleport in progress
// blocks walking, while having no current behaviour does not, since the cast of a null pointer is
// null.
int Unit::checkMove()
{
    if (isDead() || dynamic_cast<TeleportBehavior*>(_behavior_chain->getCurrentBehavior()))
        return 3;
    return 0;
}

float Unit::getMoveSpeed()
{
    return 375.0f;
}

int Unit::checkAttack()
{
    return isDead() ? 3 : 0;
}

// Queues a walk to the target's present tile, then the melee, then standing. A refused attack or a
// null target returns before anything is created, so the current behaviour goes on undisturbed.
void Unit::attack(Unit* target)
{
    if (checkAttack() != 0)
        return;
    MYLIB_CHECK_RETURN_VOID(target);
    // The destination is the tile the target has now; this function does not follow the target
    // later.
    auto* walk = new MoveBehavior(this, target->getTilePos());
    auto* exchange = new AttackBehavior(this, target);
    // The sequence is linked from its tail, because queueBehavior() gives up our reference to the
    // behaviour it queues; exchange must have its follower before it is handed to walk.
    queueBehavior(exchange, new StandBehavior(this));
    queueBehavior(walk, exchange);
    replaceBehaviors(walk);
    // The first behaviour is not passed through queueBehavior(), so our reference from new is
    // dropped here.
    walk->release();
}

// Being in a melee is not stored anywhere: it is read from the type of the current behaviour, so
// it cannot disagree with the chain. The result is borrowed and null outside a melee.
AttackBehavior* Unit::currentExchange() const
{
    return dynamic_cast<AttackBehavior*>(_behavior_chain->getCurrentBehavior());
}

bool Unit::isInFighting()
{
    return currentExchange() != nullptr;
}

Unit* Unit::getEnemy()
{
    AttackBehavior* exchange = currentExchange();
    // One exchange serves both fighters, so the unit passes its own key to get the other side.
    return exchange ? exchange->getOppositeUnitWithIK(getIndexKey()) : nullptr;
}

int Unit::getQTEState()
{
    AttackBehavior* exchange = currentExchange();
    return exchange ? exchange->getQTEState() : 0;
}

// A DEATH status makes the unit dead even with hit points left, and hit points below 1 do so
// without the status or a call to die().
bool Unit::isDead()
{
    return _cur_hp < 1 || _death > 0;
}

bool Unit::isNearDeath()
{
    // The fifth is an integer division: with a maximum of 104 the limit is 20, and with a maximum
    // below 5 it is 0, so the unit is never near death.
    return _cur_hp > 0 && _cur_hp <= getFinMaxHP() / 5;
}

// Takes the damage off and stops at 0, without calling die(); a fatal blow shows only through
// isDead().
void Unit::beHurt(DamageMode, int damage)
{
    int64_t value = std::max<int64_t>(0, int64_t(_cur_hp) - damage);
    // Negative damage heals, and only then is the maximum applied: 50 of 60 with -20 would be 70
    // and ends at 60.
    if (damage < 0)
        value = std::min<int64_t>(value, getFinMaxHP());
    _cur_hp = clampToInt(value);
}

// Returns what was really gained, which can be less than asked: 95 of 100 plus 10 ends at 100 and
// returns 5. Amounts below 1 change nothing.
int Unit::recoverHP(int amount)
{
    if (amount < 1)
        return 0;
    int old = _cur_hp;
    _cur_hp = clampToInt(std::min<int64_t>(getFinMaxHP(), int64_t(_cur_hp) + amount));
    return clampToInt(int64_t(_cur_hp) - old);
}

// Works as beHurt() does: it stops at 0, and a negative amount refills up to the maximum.
void Unit::drainMP(int amount)
{
    int64_t value = std::max<int64_t>(0, int64_t(_cur_mp) - amount);
    if (amount < 0)
        value = std::min<int64_t>(value, getFinMaxMP());
    _cur_mp = clampToInt(value);
}

int Unit::recoverMP(int amount)
{
    if (amount < 1)
        return 0;
    int old = _cur_mp;
    _cur_mp = clampToInt(std::min<int64_t>(getFinMaxMP(), int64_t(_cur_mp) + amount));
    return clampToInt(int64_t(_cur_mp) - old);
}

// Leaves the hit points, effects and behaviours as they are; reacting to the death is up to
// whoever receives the message.
void Unit::die()
{
    _state = UnitState::DEAD;
    postUnitMessage("C_UNIT_DEAD", getIndexKey());
}

void Unit::onKillUnit(Unit*, KillMode)
{
    restore(getTilePos());
}

// The chain is cancelled before the append, so the restore does not wait behind orders given
// earlier.
void Unit::restore(TileCoord tile)
{
    _behavior_chain->cancelAllBehaviors();
    auto* restore = new RestoreBehavior(this, tile);
    _behavior_chain->append(restore);
    restore->release();
}

int Unit::checkUseSkill(unsigned)
{
    return 0;
}

int Unit::useSkill(unsigned skillId, Unit* target)
{
    SkillMgr::singleton()->use(skillId, 1, this, target);
    return 0;
}

// Adds up what the effects give to one attribute and applies it to base. Percentages are summed,
// not compounded, and flat bonuses are added after them, so they are not scaled.
int Unit::calAttribWithBuffs(UnitAttrib attribute, int base)
{
    // Null outside a melee, and passed on as such, so effects must be ready for an absent enemy.
    Unit* enemy = getEnemy();
    // Minimum and maximum attack also collect the bonuses given to attack in general; a flat +10
    // on ATTRIB_ATTACK raises both by 10.
    bool countsAttack = attribute == ATTRIB_MIN_ATTACK || attribute == ATTRIB_MAX_ATTACK;
    int64_t flat = 0;
    float percent = 0.0f;
    forEachSkillBuff([&](SkillEffect* effect) {
        flat += effect->askAttribBenefit(this, enemy, attribute);
        percent += effect->askAttribGain(this, enemy, attribute);
        if (countsAttack) {
            flat += effect->askAttribBenefit(this, enemy, ATTRIB_ATTACK);
            percent += effect->askAttribGain(this, enemy, ATTRIB_ATTACK);
        }
        return true;
    });
    // A base of 200 with gains of 10 and 5 percent and a flat 10 gives 115 * 200 / 100 + 10 = 240.
    float value = (percent + 100.0f) * float(base) / 100.0f + float(clampToInt(flat));
    return truncToInt(value);
}

void Unit::forEachEffect(const std::function<bool(Effect*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    forEachSkillBuff([&](SkillEffect* effect) { return callback(effect); });
}

void Unit::onEnterBattle(Unit* enemy)
{
    forEachEffect([&](Effect* effect) {
        effect->onEnterBattle(this, enemy);
        return true;
    });
}

// Buffs that are not permanent go first, so the effects told of the battle's end below are
// normally the permanent ones.
void Unit::onLeaveBattle(Unit* enemy, BattleResult result)
{
    // One notice covers the whole removal, and none is sent when there was nothing to remove.
    if (removeAllSkillBuffs(true, false))
        GameController::singleton()->notifyUnitChangeAttrib(getIndexKey());
    if (_skill_chain)
        _skill_chain->cancelAllBehaviors();
    forEachEffect([&](Effect* effect) {
        effect->onLeaveBattle(this, enemy, result);
        return true;
    });
}

// Prepares a melee hit and leaves the formula to the script. Order matters: the effects of both
// sides fill the adjustments, the script turns them into damage, then both sides may change the
// finished result. The attacker's effects are asked before the target's in each phase.
DamageInfo Unit::calAttackDamage(Unit* target, DamageMode mode, bool hitRequest, bool criticalRequest, float multiplier)
{
    DamageInfo hit;
    hit.mode = mode;
    MYLIB_CHECK_RETURN(target, hit);
    hit.base = getFinAverageAttack();
    hit.hit = hitRequest;
    hit.critical = criticalRequest;

    int own[UNIT_ATTRIB_COUNT] = {};
    int other[UNIT_ATTRIB_COUNT] = {};
    // The multiplier is passed on as an addition to each attack value: 1.5 with an attack of 200
    // gives an adjustment of +100, and 1.0 gives none.
    float extra = multiplier - 1.0f;
    own[ATTRIB_MIN_ATTACK] = truncToInt(extra * float(getFinMinAttack()));
    own[ATTRIB_MAX_ATTACK] = truncToInt(extra * float(getFinMaxAttack()));
    own[ATTRIB_FIRE_ATTACK] = truncToInt(extra * float(getFinFireAttack()));
    own[ATTRIB_COLD_ATTACK] = truncToInt(extra * float(getFinColdAttack()));
    own[ATTRIB_LIGHT_ATTACK] = truncToInt(extra * float(getFinLightAttack()));
    own[ATTRIB_POISON_ATTACK] = truncToInt(extra * float(getFinPoisonAttack()));

    beforeDamageCalculation(target, own, other, hit, &hit);
    // The arrays swap places, because for the target "own" means its own adjustments.
    target->beforeBeDamageCalculation(this, other, own, hit, &hit);

    // Effects may have changed the requests, so they are read back only now. The hit flag is then
    // cleared, so a hit counts only if the script sets it.
    bool hitAsked = hit.hit;
    bool criticalAsked = hit.critical;
    hit.hit = false;
    ScriptMgr::singleton()->calAttackDamage(this, target, hitAsked, criticalAsked, own, other, &hit);

    afterDamageCalculation(target, hit, &hit);
    target->afterBeDamageCalculation(this, hit, &hit);
    return hit;
}

// Handles a single damage type: attack and resistance are summed here and the scripts are given
// the totals. Effects are asked in the same order as in calAttackDamage().
DamageInfo Unit::calSkillDamage(
    Unit* target, unsigned skillId, DamageMode mode, DamageType type, int amount, bool criticalRequest, bool thirdFlag)
{
    DamageInfo hit;
    hit.mode = mode;
    hit.skillID = skillId;
    MYLIB_CHECK_RETURN(target, hit);
    // The type is used as an index into hit.damage further down, so it has to be valid before
    // going on.
    MYLIB_CHECK_RETURN(isValidDamageType(type), hit);
    hit.type = type;
    hit.base = amount;
    hit.critical = criticalRequest;
    hit.overTime = thirdFlag;
    // Read before the effects are called, unlike the elemental resistances, which are read after
    // them.
    int defense = target->getFinDefense();

    int own[UNIT_ATTRIB_COUNT] = {};
    int other[UNIT_ATTRIB_COUNT] = {};
    beforeDamageCalculation(target, own, other, hit, &hit);
    target->beforeBeDamageCalculation(this, other, own, hit, &hit);

    int64_t attack = amount;
    int64_t resistance = 0;
    switch (type) {
    case DAMAGE_PHYSICAL:
        // The two attack adjustments are averaged: an amount of 100 with +20 and +31 gives 100 +
        // 25 = 125.
        attack += (int64_t(own[ATTRIB_MIN_ATTACK]) + own[ATTRIB_MAX_ATTACK]) / 2;
        resistance = int64_t(defense) + other[ATTRIB_DEFENSE];
        break;
    case DAMAGE_FIRE:
        attack += own[ATTRIB_FIRE_ATTACK];
        resistance = int64_t(target->getFinFireResist()) + other[ATTRIB_FIRE_RESIST];
        break;
    case DAMAGE_COLD:
        attack += own[ATTRIB_COLD_ATTACK];
        resistance = int64_t(target->getFinColdResist()) + other[ATTRIB_COLD_RESIST];
        break;
    case DAMAGE_LIGHT:
        attack += own[ATTRIB_LIGHT_ATTACK];
        resistance = int64_t(target->getFinLightResist()) + other[ATTRIB_LIGHT_RESIST];
        break;
    case DAMAGE_POISON:
        attack += own[ATTRIB_POISON_ATTACK];
        resistance = int64_t(target->getFinPoisonResist()) + other[ATTRIB_POISON_RESIST];
        break;
    }
    // Both totals are summed as 64 bits and floored at 0 for the scripts: a defence of 50 with an
    // adjustment of -70 counts as 0, not -20.
    int finalAttack = clampToInt(std::max<int64_t>(0, attack));
    int finalResistance = clampToInt(std::max<int64_t>(0, resistance));

    ScriptMgr* scripts = ScriptMgr::singleton();
    // A reference into the result, so the assignments below fill the slot of this damage type
    // directly.
    int& value = hit.damage[type];
    if (type == DAMAGE_PHYSICAL)
        value = scripts->calPhysicalDamage(getFinLevel(), finalAttack, finalResistance);
    else
        value = scripts->calElementDamage(finalAttack, finalResistance, getFinLevel(), target->getFinLevel());
    // The critical request goes in as a value and the script's decision comes back into the same
    // field, so the effects below see what was decided.
    value = scripts->calCriticalDamage(hit.critical, value, getFinCritical(), getFinCriticalDamage(), &hit.critical);

    afterDamageCalculation(target, hit, &hit);
    target->afterBeDamageCalculation(this, hit, &hit);
    return hit;
}

// Effects get the unchanged amount as the base and adjust a separate value. An amount below 1
// returns 0 without asking them. Nothing is added to the unit here; that is the work of
// recoverHP() and recoverMP().
int Unit::calRecover(DamageMode mode, UnitAttrib attribute, int amount)
{
    if (amount < 1)
        return 0;
    int value = amount;
    afterRecoverCalculation(mode, attribute, amount, &value);
    return value;
}

// True when at least one effect says so. The walk goes on after a yes, because the later effects
// must hear of the attack too.
bool Unit::onAttackingEnemy(Unit* enemy)
{
    bool answer = false;
    forEachEffect([&](Effect* effect) {
        if (effect->onAttackingEnemy(this, enemy))
            answer = true;
        return true;
    });
    return answer;
}

void Unit::onHitEnemy(Unit* target, int damage, const DamageInfo& hit)
{
    forEachEffect([&](Effect* effect) {
        effect->onHitEnemy(this, target, damage, hit);
        return true;
    });
}

void Unit::onDodgeEnemy(Unit* attacker, const DamageInfo& hit)
{
    forEachEffect([&](Effect* effect) {
        effect->onDodgeEnemy(this, attacker, hit);
        return true;
    });
}

void Unit::onUsedSkill(Unit* target, unsigned skillID, int manaCost)
{
    forEachEffect([&](Effect* effect) {
        effect->onUsedSkill(this, target, skillID, manaCost);
        return true;
    });
}

// Allowed unless an effect objects, so a unit without effects may use the item. A single no
// decides, yet the remaining effects are still called.
bool Unit::onUsingMedicine(unsigned itemID)
{
    bool answer = true;
    forEachEffect([&](Effect* effect) {
        if (!effect->onUsingMedicine(this, itemID))
            answer = false;
        return true;
    });
    return answer;
}

// The hit is shared by reference, so each effect sees the changes made by those before it.
void Unit::beDamaging(DamageInfo& hit, bool* protect)
{
    forEachEffect([&](Effect* effect) {
        effect->beDamaging(this, hit, protect);
        return true;
    });
}

void Unit::onDamagedByEnemy(Unit* attacker, const DamageInfo& hit, int damage)
{
    forEachEffect([&](Effect* effect) {
        effect->onDamagedByEnemy(this, attacker, hit, damage);
        return true;
    });
}

void Unit::onRecovered(DamageMode mode, UnitAttrib attribute, int gained, int due)
{
    forEachEffect([&](Effect* effect) {
        effect->onRecovered(this, mode, attribute, gained, due);
        return true;
    });
}

void Unit::onKillEnemy(Unit* victim, KillMode mode)
{
    forEachEffect([&](Effect* effect) {
        effect->onKillEnemy(this, victim, mode);
        return true;
    });
}

// The snapshot is a copy made at the call: it stays as it was before this phase, while changes to
// hit add up from effect to effect. The other three damage phases work the same way.
void Unit::beforeDamageCalculation(
    Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit)
{
    forEachEffect([&](Effect* effect) {
        effect->beforeDamageCalculation(this, target, ownAdjust, targetAdjust, snapshot, hit);
        return true;
    });
}

void Unit::afterDamageCalculation(Unit* target, DamageInfo snapshot, DamageInfo* hit)
{
    forEachEffect([&](Effect* effect) {
        effect->afterDamageCalculation(this, target, snapshot, hit);
        return true;
    });
}

void Unit::beforeBeDamageCalculation(
    Unit* attacker, int* ownAdjust, int* attackerAdjust, DamageInfo snapshot, DamageInfo* hit)
{
    forEachEffect([&](Effect* effect) {
        effect->beforeBeDamageCalculation(this, attacker, ownAdjust, attackerAdjust, snapshot, hit);
        return true;
    });
}

void Unit::afterBeDamageCalculation(Unit* attacker, DamageInfo snapshot, DamageInfo* hit)
{
    forEachEffect([&](Effect* effect) {
        effect->afterBeDamageCalculation(this, attacker, snapshot, hit);
        return true;
    });
}

// base stays the same for the whole walk; amount carries the changes on from one effect to the
// next.
void Unit::afterRecoverCalculation(DamageMode mode, UnitAttrib attribute, int base, int* amount)
{
    forEachEffect([&](Effect* effect) {
        effect->afterRecoverCalculation(this, mode, attribute, base, amount);
        return true;
    });
}

void Unit::afterTrapDamageCalculation(int base, int* damage)
{
    forEachEffect([&](Effect* effect) {
        effect->afterTrapDamageCalculation(this, base, damage);
        return true;
    });
}

// Only lowers the current values, for use after a maximum has fallen: 120 hit points with a new
// maximum of 100 become 100. A raised maximum refills nothing.
void Unit::adjustAttrib()
{
    int maxHP = getFinMaxHP();
    if (_cur_hp > maxHP)
        _cur_hp = maxHP;
    int maxMP = getFinMaxMP();
    if (_cur_mp > maxMP)
        _cur_mp = maxMP;
}

// Attaches an effect unless the unit resists it or the effect itself declines. The caller is not
// told which happened; the effect's attached flag is set only on success.
void Unit::addSkillBuff(SkillEffect* buff, bool permanent)
{
    MYLIB_CHECK_RETURN_VOID(buff);
    int resistance = 0;
    if (buff->isDebuff())
        resistance = getFinDebuffResist();
    // Tested second, so an effect that is both a debuff and a control meets the control resistance
    // alone.
    if (buff->isControl())
        resistance = getFinControlResist();
    // A resistance of 30 stops rolls 0 to 29, thirty in a hundred; 100 or more stops every roll,
    // and below 1 no roll is made.
    if (resistance >= 1 && int64_t(engine::arc4random() % 100) < resistance)
        return;
    // Held across the attaching call, which may detach other effects.
    buff->retain();
    if (buff->onAttachingToUnit(this)) {
        (permanent ? _permanent_effects : _skill_buffs).pushBack(buff);
        // List and flag are both up to date before the callback, so it already finds the effect
        // attached.
        buff->setAttached(true);
        buff->onAttachedToUnit(this);
    }
    buff->release();
}

// An effect in neither list is ignored, so a second removal does not send a second detach
// callback.
void Unit::removeSkillBuff(SkillEffect* effect)
{
    if (!effect)
        return;
    engine::RefVector<SkillEffect>* list = nullptr;
    if (_skill_buffs.contains(effect))
        list = &_skill_buffs;
    else if (_permanent_effects.contains(effect))
        list = &_permanent_effects;
    if (!list)
        return;
    // The list may hold the last reference, and the effect is still needed after it has been
    // erased.
    effect->retain();
    list->eraseObject(effect);
    effect->setAttached(false);
    effect->onDetachedFromUnit(this);
    effect->release();
}

bool Unit::removeAllSkillBuffs(bool skillBuffs, bool permanent)
{
    // Worked out before the lists are emptied; tells the caller whether there was something to
    // remove.
    bool removed = (skillBuffs && !_skill_buffs.empty()) || (permanent && !_permanent_effects.empty());
    if (skillBuffs) {
        // Walks a copy because removeSkillBuff() changes the list. An effect already detached by
        // another's callback is no longer found there and is skipped.
        engine::RefVector<SkillEffect> buffs = _skill_buffs;
        for (SkillEffect* effect : buffs)
            removeSkillBuff(effect);
        _skill_buffs.clear();
    }
    if (permanent) {
        engine::RefVector<SkillEffect> effects = _permanent_effects;
        for (SkillEffect* effect : effects) {
            effect->setAttached(false);
            effect->onDetachedFromUnit(this);
        }
        _permanent_effects.clear();
    }
    return removed;
}

// Cancels the skill chain but leaves the movement chain alone; endAllBehaviors() drops the skill
// chain and ends the base's behaviours as well.
void Unit::dropSkillState()
{
    removeAllSkillBuffs(true, true);
    if (_skill_chain)
        _skill_chain->cancelAllBehaviors();
}

void Unit::endAllBehaviors()
{
    // Effects go while the chains still exist, as their detach callbacks are handed this unit.
    removeAllSkillBuffs(true, true);
    if (_skill_chain)
        _skill_chain->dropAllBehaviors();
    Actor::endAllBehaviors();
}

// Visits permanent effects first, then the others, until the callback returns false. The set is
// fixed at the start: an effect attached during the walk is not visited, and one detached during
// it still is.
void Unit::forEachSkillBuff(const std::function<bool(SkillEffect*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    // The snapshot, held for the walk, is sized once: a unit in a crowd's fight carries a buff of
    // every attacker.
    std::vector<SkillEffect*> effects;
    effects.reserve(_permanent_effects.size() + _skill_buffs.size());
    effects.insert(effects.end(), _permanent_effects.begin(), _permanent_effects.end());
    effects.insert(effects.end(), _skill_buffs.begin(), _skill_buffs.end());
    for (SkillEffect* effect : effects)
        effect->retain();
    for (SkillEffect* effect : effects) {
        // Leaves only this loop; the references taken above are released for all effects, visited
        // or not.
        if (!callback(effect))
            break;
    }
    for (SkillEffect* effect : effects)
        effect->release();
}

// The current share of the maximum, 30 of 120 being 0.25; a maximum below 1 gives 0 and avoids a
// division by zero.
float Unit::getHPRate()
{
    int maxHP = getFinMaxHP();
    return maxHP < 1 ? 0.0f : float(_cur_hp) / float(maxHP);
}

float Unit::getMPRate()
{
    int maxMP = getFinMaxMP();
    return maxMP < 1 ? 0.0f : float(_cur_mp) / float(maxMP);
}

// Keeps tile and map position in step when asked to. Without a current floor only the tile is set.
// It uses the plain setters, so it and setMapPosition() do not call each other in a circle.
void Unit::setTilePosition(TileCoord tile, bool updateMapPos)
{
    setTilePos(tile);
    if (updateMapPos && currentFloor())
        setMapPos(GameMap::calPositionWithTile(tile));
}

void Unit::setMapPosition(const engine::Vec2& position, bool updateTile)
{
    setMapPos(position);
    if (updateTile && currentFloor())
        setTilePos(GameMap::calTileWithPosition(position));
}

// Does nothing when there is no floor, the tile cannot be passed or checkMove() refuses; these
// tests come before any cancel, so a refused order leaves the unit's behaviour running.
void Unit::moveTo(TileCoord tile, bool standAfter)
{
    GameMap* floor = currentFloor();
    if (!floor || !floor->canPass(tile.col, tile.row))
        return;
    if (checkMove() != 0)
        return;
    // A walk in progress is given the new destination and is not cancelled and started anew. One
    // that is cancelled or ended may still be current; it is not reused, and a fresh walk is made
    // below.
    if (auto* walk = dynamic_cast<MoveBehavior*>(_behavior_chain->getCurrentBehavior())) {
        if (!walk->isCanceled() && !walk->isEnded()) {
            walk->setIntendedDestination(tile);
            if (standAfter)
                queueBehavior(walk, new StandBehavior(this));
            return;
        }
    }
    auto* walk = new MoveBehavior(this, tile);
    if (standAfter)
        queueBehavior(walk, new StandBehavior(this));
    _behavior_chain->cancelAllBehaviors();
    _behavior_chain->append(walk);
    walk->release();
}

// Tests floor and tile before cancelling, so a refused teleport does not interrupt the unit.
void Unit::teleport(TileCoord tile, float duration)
{
    GameMap* floor = currentFloor();
    if (!floor || !floor->canPass(tile.col, tile.row))
        return;
    auto* jump = new TeleportBehavior(this, tile, duration);
    _behavior_chain->cancelAllBehaviors();
    _behavior_chain->append(jump);
    jump->release();
}

// Takes over the caller's reference to next: after this call only the queue keeps it, and the
// caller must not release it again.
void Unit::queueBehavior(Behavior* after, Behavior* next)
{
    after->doNext(next);
    next->release();
}

// The cancelled queue goes: a cancelled behaviour would only wait behind one in hand that a cancel
// does not end at once (a running melee, a walk held off its next tile), and orders given meanwhile
// would pile up without bound.
void Unit::replaceBehaviors(Behavior* first)
{
    _behavior_chain->cancelAllBehaviors();
    _behavior_chain->doNext(first);
}

// Every order replaces what the movement chain was doing.
void Unit::giveOrder(const UnitOrder& order)
{
    _behavior_chain->cancelAllBehaviors();
    // The order is only noted here, not carried out; a second call overwrites the first.
    _pending_order = order;
}

// Created on first use, so units that never ask for it have none; the other functions therefore
// test _skill_chain before using it.
BehaviorChain* Unit::getSkillChain()
{
    if (!_skill_chain)
        _skill_chain = new BehaviorChain();
    return _skill_chain;
}

void Unit::notifyChangeState(bool loop, float rate)
{
    GameController::singleton()->notifyUnitChangeState(getIndexKey(), loop, rate);
}
