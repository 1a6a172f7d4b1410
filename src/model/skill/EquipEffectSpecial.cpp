/*
 * Supplies the helpers that the special equipment effects share, and the effects that change
 * attributes or damage. Attribute members are asked for one attribute at a time and return 0 for
 * those they do not raise. Members that run before a damage calculation shift the attributes of
 * either side through adjustment tables, or touch the hit itself; those that run after it change
 * the amounts of the hit. The latter read the snapshot for their conditions and shares, so several
 * effects on one hit add up instead of compounding.
 */
#include "src/model/skill/EquipEffectSpecial.h"

#include <cstdint>
#include <string>

#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"

namespace
{

// The costumes in which a gem of 650 gives its first raise twice.
const unsigned TWICE_GEM_COSTUMES[] = { 119022, 209022, 219022, 229022, 239022, 249022 };

bool isTwiceGemCostume(unsigned templateID)
{
    for (unsigned id : TWICE_GEM_COSTUMES) {
        if (id == templateID)
            return true;
    }
    return false;
}

// The attribute a gem's first affix raises when it is one that 650 repeats: 23 critical chance,
// 24 critical damage, 58 luck.
UnitAttrib repeatedAttribOf(unsigned affixID)
{
    switch (affixID) {
    case 23:
        return ATTRIB_CRITICAL;
    case 24:
        return ATTRIB_CRITICAL_DAMAGE;
    case 58:
        return ATTRIB_LUCK;
    default:
        return ATTRIB_NONE;
    }
}

// Compares addresses, not ids, so a gem matches only if it holds this very effect object.
bool holdsEffect(Consumable* gem, EquipEffect* effect)
{
    bool held = false;
    gem->forEachAffix([effect, &held](EquipEffect* affix, bool) {
        held = held || affix == effect;
        // Returning false ends the walk, so it stops at the first match.
        return !held;
    });
    return held;
}

} // namespace

// Gives 0 at full hit points and nears 1 as they run out: 50 of 200 left gives 0.75. A missing
// unit or a maximum below 1 also gives 0, which keeps the division valid.
float EquipEffectSpecial::missingShare(Unit* unit)
{
    const int maxHP = unit ? unit->getFinMaxHP() : 0;
    if (maxHP < 1)
        return 0.0f;
    return 1.0f - float(unit->getCurHP()) / float(maxHP);
}

MyPlayer* EquipEffectSpecial::asPlayer(Unit* unit)
{
    // The cast yields null for a null unit and for one that is not a player, so the costume and
    // piece checks below are simply false for monsters.
    return dynamic_cast<MyPlayer*>(unit);
}

Equipment* EquipEffectSpecial::costumeIn(Unit* unit, EquipType slot)
{
    MyPlayer* player = asPlayer(unit);
    // Looks only at the costume page now in use; pieces on other pages do not count.
    return player ? player->getFashion(player->getCurFashionPage(), slot) : nullptr;
}

bool EquipEffectSpecial::wearsCostume(Unit* unit, EquipType slot, unsigned templateID)
{
    Equipment* costume = costumeIn(unit, slot);
    return costume && costume->getTemplateID() == templateID;
}

// Tests the real equipment in the slot, whereas wearsCostume tests the costume shown over it.
bool EquipEffectSpecial::wearsPiece(Unit* unit, EquipType slot, unsigned templateID)
{
    MyPlayer* player = asPlayer(unit);
    Equipment* piece = player ? player->getEquipmentWithType(slot) : nullptr;
    return piece && piece->getTemplateID() == templateID;
}

int EquipEffectSpecial::storedHeroLevel()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    return player ? player->getLevel() : 0;
}

int EquipEffectSpecial::doubled(int value)
{
    // The shift is done unsigned because signed overflow is undefined; a value too large to double
    // wraps round instead.
    return int32_t(uint32_t(value) << 1);
}

// A set holds one skill from each of three series: n = 2 matches 102002, 105002 and 114002.
bool EquipEffectSpecial::isSkillOfSet(unsigned skillID, unsigned n)
{
    return skillID == 102000 + n || skillID == 105000 + n || skillID == 114000 + n;
}

// Posts the id as decimal text under "ek". Receivers such as 627 compare that text, so the number
// and their key must be changed together.
void EquipEffectSpecial::postTrigger(unsigned id)
{
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setString("ek", std::to_string(id));
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_UNIT_TRIGGER"), payload);
}

// ---- Attribute members ---------------------------------------------------------------------------

int EquipEffect_660::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    if (!unit || attribute != ATTRIB_LUCK)
        return 0;
    return 5 * cappedLevel(unit);
}

// Gives more attack speed the fewer hit points are left, up to p1. Below p2 % the gain is the full
// p1; above, it falls evenly to 0 at full hit points.
float EquipEffect_647::getAttribGain(Unit* unit, UnitAttrib attribute)
{
    if (!unit || attribute != ATTRIB_ATTACK_SPEED)
        return 0.0f;
    const float rate = unit->getHPRate();
    if (rate < float(_param2) / 100.0f)
        return float(_param1);
    const int64_t span = 100 - int64_t(_param2);
    // A threshold of 100 % leaves no ramp to climb: at full hit points the gain is 0.
    if (span == 0)
        return 0.0f;
    // With p1 = 30 and p2 = 40, a rate of 0.7 gives 30 / 60 * 0.3 * 100 = 15, and a rate of 0.4
    // gives 30, which meets the flat part without a jump.
    return float(_param1) / float(span) * (1.0f - rate) * 100.0f;
}

int EquipEffect_650::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    // The counter holds the result of the latest query only, so it is cleared first and a unit
    // that is no player leaves it at 0.
    _counter = 0;
    if (MyPlayer* player = asPlayer(unit))
        _counter = gemRaise(player, attribute);
    return _counter;
}

// Finds the gem that carries this effect in a listed costume and returns the first parameter of
// that gem's first affix, which repeats its raise. The first costume that gives a match ends the
// search.
int EquipEffect_650::gemRaise(MyPlayer* player, UnitAttrib attribute)
{
    const int page = player->getCurFashionPage();
    for (int slot = 0; slot < EQUIP_SLOT_COUNT; ++slot) {
        Equipment* costume = player->getFashion(page, EquipType(slot));
        if (!costume || !isTwiceGemCostume(costume->getTemplateID()))
            continue;
        bool found = false;
        int raise = 0;
        costume->forEachGem([&](Consumable* gem, int) {
            // In these callbacks true moves on to the next gem and false stops the walk.
            if (!gem || !holdsEffect(gem, this))
                return true;
            ConsumableTemplate* temp = gem->getTemplate();
            const UnitAttrib selected = repeatedAttribOf(temp ? temp->getAffixID(0) : 0);
            // The gem must raise the attribute being asked for; without the second test its raise
            // would be added to the other attributes too.
            if (selected == ATTRIB_NONE || selected != attribute)
                return true;
            EquipEffect* first = gem->getAffixWithIndex(0);
            raise = first ? first->getParam1() : 0;
            // Kept apart from the raise, because a match worth 0 must also end the search.
            found = true;
            return false;
        });
        if (found)
            return raise;
    }
    return 0;
}

// ---- Before the holder's attack is calculated -----------------------------------------------------

void EquipEffect_511::beforeDamageCalculation(
    Unit* unit, Unit*, int*, int* targetAdjust, DamageInfo snapshot, DamageInfo*)
{
    if (unit && targetAdjust && snapshot.mode == DamageMode::SKILL && snapshot.type == DAMAGE_COLD)
        adjustBy(targetAdjust, ATTRIB_COLD_RESIST, -int64_t(_param1));
}

void EquipEffect_520::beforeDamageCalculation(
    Unit* unit, Unit*, int*, int* targetAdjust, DamageInfo snapshot, DamageInfo*)
{
    if (unit && targetAdjust && snapshot.mode == DamageMode::SKILL && snapshot.type == DAMAGE_LIGHT)
        adjustBy(targetAdjust, ATTRIB_CRITICAL, _param1);
}

void EquipEffect_550::beforeDamageCalculation(Unit* unit, Unit*, int* ownAdjust, int*, DamageInfo snapshot, DamageInfo*)
{
    if (unit && ownAdjust && snapshot.skillID == 114000)
        adjustBy(ownAdjust, ATTRIB_CRITICAL_DAMAGE, _param1);
}

void EquipEffect_551::beforeDamageCalculation(
    Unit* unit, Unit*, int*, int* targetAdjust, DamageInfo snapshot, DamageInfo*)
{
    if (unit && targetAdjust && snapshot.skillID == 114001)
        adjustBy(targetAdjust, ATTRIB_FIRE_RESIST, -int64_t(_param1));
}

void EquipEffect_552::beforeDamageCalculation(
    Unit* unit, Unit* target, int* ownAdjust, int*, DamageInfo snapshot, DamageInfo*)
{
    if (!unit || !target || !ownAdjust || snapshot.skillID != 114002)
        return;
    // An attack speed of 99 or less counts as slowed and earns p1.
    int64_t raise = target->getFinAttackSpeed() <= 99 ? _param1 : 0;
    if (target->isAbnormal(AbnormalStatus::FROZEN))
        raise += unit->getFinCritical();
    adjustBy(ownAdjust, ATTRIB_CRITICAL, raise);
}

void EquipEffect_664::beforeDamageCalculation(Unit* unit, Unit* target, int*, int*, DamageInfo, DamageInfo* hit)
{
    if (unit && target && hit && target->isAbnormal(AbnormalStatus::FROZEN))
        hit->hit = true;
}

// ---- After the holder's attack is calculated ------------------------------------------------------

void EquipEffect_500::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    // The share is taken from the fire part alone, so a critical skill hit without fire damage
    // gains nothing.
    if (unit && hit && snapshot.mode == DamageMode::SKILL && snapshot.critical)
        addAmount(hit, DAMAGE_FIRE, pct(_param1, snapshot.damage[DAMAGE_FIRE]));
}

void EquipEffect_530::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (!unit || !hit || snapshot.mode != DamageMode::SKILL || snapshot.type != DAMAGE_POISON)
        return;
    const int maxHP = unit->getFinMaxHP();
    // The maximum is tested first to keep the division valid. With p1 = 80 the holder needs at
    // least 80 % of its hit points.
    if (maxHP < 1 || float(unit->getCurHP()) / float(maxHP) * 100.0f < float(_param1))
        return;
    int& poison = hit->damage[DAMAGE_POISON];
    // Adds to the current amount but takes the share from the snapshot, and truncates once at the
    // end: 201 in both with p2 = 50 gives 301.
    poison = truncToInt(float(poison) + float(_param2) / 100.0f * float(snapshot.damage[DAMAGE_POISON]));
}

void EquipEffect_607::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (unit && hit && snapshot.type == DAMAGE_LIGHT && snapshot.critical)
        raiseByShare(_param1, snapshot, hit);
}

void EquipEffect_612::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (!unit || !hit)
        return;
    // The loop relies on the damage types from fire to poison being consecutive in the
    // enumeration; a type placed between them would be raised too.
    for (int t = DAMAGE_FIRE; t <= DAMAGE_POISON; ++t)
        addAmount(hit, t, share(_param1, snapshot.damage[t]));
}

void EquipEffect_663::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    // The share is fixed at 30 and does not come from the parameters.
    if (unit && hit && snapshot.type == DAMAGE_COLD)
        raiseByShare(30, snapshot, hit);
}
