// The combat affixes of ids 30 to 296: effects that act on attacks, skills, kills and floors.
// One class per id, each derived from EquipEffect and made by EquipEffect::create; the list below
// names every id of this family that the factory knows. They change only the values a hook hands
// them or ask the controller and skill effects to act; none keeps a reference on a unit.
#pragma once

#include <cstdint>
#include <string>

#include "src/model/skill/EquipEffect.h"
#include "src/model/world/Unit.h"

class SkillEffect;

// The arithmetic every combat affix shares. Shares are read from the snapshot of a hit and written
// to the live hit.
class EquipEffectCombat : public EquipEffect
{
public:
    // (x * p) / 100 in 32-bit arithmetic, truncated toward zero.
    static int share(int p, int x);
    // trunc(float(p) / 100 * float(x)).
    static int pct(int p, int x);
    // value - amount while |amount| < |value|, else 0: never crosses zero.
    static int reduce(int value, int amount);
    // The unit's final level, at most 100.
    static int cappedLevel(Unit* unit);
    // trunc(float(L) / 100 * float(p)) for the unit's capped level L.
    static int levelScaled(Unit* unit, int p);
    static bool hpRateAtMost(Unit* unit, int percent);
    static bool hpRateAtLeast(Unit* unit, int percent);
    static bool mpRateAtMost(Unit* unit, int percent);
    static bool mpRateAtLeast(Unit* unit, int percent);
    // One draw of 0 to 99 below p.
    static bool roll(int p);
    // A monster of rank 2 or more.
    static bool isEliteMonster(Unit* unit);
    static bool isMonsterOfCategory(Unit* unit, unsigned category);
    // Pieces of quality 4 or more on the hero's equipment page (costumes not counted); 0 for a unit
    // that is no hero.
    static int highQualityPieces(Unit* unit);
    // Every amount of the live hit grows by share(p) of its snapshot amount.
    static void raiseByShare(int p, const DamageInfo& snapshot, DamageInfo* hit);
    static void raiseByPct(int p, const DamageInfo& snapshot, DamageInfo* hit);
    static void addAmount(DamageInfo* hit, int type, int value);
    // One entry of an attribute adjustment array moved by change, saturated at the int range.
    static void adjustBy(int* adjust, UnitAttrib entry, int64_t change);
    // Physical damage taken from the unit's hit points without calculation or hooks.
    static void hurt(Unit* unit, int amount);
    // The unit recovers at once through the controller's recovery rule.
    static void instantRecovery(Unit* unit, int hitPoints, int mana);
    // Attaches effect to the unit for the duration; takes over the caller's reference on effect.
    static void attachTimed(Unit* unit, float duration, SkillEffect* effect);
    // Damage of an effect (mode 4) through the target's calculation; its be-damaged hooks run only
    // with passOn.
    static void dealEffectDamage(Unit* source, Unit* target, DamageType type, int value, bool passOn = false);
    // One tick of damage over time for a periodic wrapper; it sets off no be-damaged hook.
    static SkillEffect* newDamageTick(Unit* source, Unit* target, DamageType type, int value);
    static void bodyNotice(const std::string& file, Unit* unit, const std::string& slot = std::string(),
        const std::string& key = std::string());
    static void sceneNotice(
        const std::string& file, const std::string& root, Unit* unit, const std::string& slot = std::string());
    // A free effect that raises the status of its carrier while attached and lowers it when removed.
    static SkillEffect* newStatusMark(AbnormalStatus status);
    // A free effect that makes every attack of its carrier a sure, critical hit while attached.
    static SkillEffect* newSureCriticalMark();
};

// One amount of a skill hit raised by share(p1): 30 physical to 34 poison.
template <DamageType Type> class EquipEffectSkillAmount : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit) override
    {
        if (!unit || !hit || hit->mode != DamageMode::SKILL)
            return;
        addAmount(hit, Type, share(_param1, snapshot.amount(Type)));
    }
};

// Every amount raised by share(p1) against a monster of one category.
template <unsigned Category> class EquipEffectCategoryDamage : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override
    {
        if (unit && hit && isMonsterOfCategory(target, Category))
            raiseByShare(_param1, snapshot, hit);
    }
};

// Every amount raised by share(p1) for a hit of one element.
template <DamageType Type> class EquipEffectElementDamage : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit) override
    {
        if (unit && hit && hit->type == Type)
            raiseByShare(_param1, snapshot, hit);
    }
};

// Every amount raised by the holder's capped level times p1 / 10000 against monsters of one
// category.
class EquipEffectLevelDamage : public EquipEffectCombat
{
protected:
    void raiseByLevel(Unit* unit, const DamageInfo& snapshot, DamageInfo* hit);
};

template <unsigned Category> class EquipEffectLevelCategoryDamage : public EquipEffectLevelDamage
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override
    {
        if (unit && hit && isMonsterOfCategory(target, Category))
            raiseByLevel(unit, snapshot, hit);
    }
};

// One resistance of the target lowered by p1 for this hit; Entry is the adjustment entry.
template <int Entry> class EquipEffectLowerResist : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(Unit* unit, Unit*, int*, int* targetAdjust, DamageInfo, DamageInfo*) override
    {
        if (unit && targetAdjust)
            adjustBy(targetAdjust, UnitAttrib(Entry), -int64_t(_param1));
    }
};

// The holder's elemental attack of one element raised by pct(p1) of its average attack, for plain
// hits and skill hits of that element.
template <DamageType Type> class EquipEffectElementAttack : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(Unit* unit, Unit*, int* ownAdjust, int*, DamageInfo, DamageInfo* hit) override
    {
        if (!unit || !ownAdjust || !hit)
            return;
        if (hit->mode == DamageMode::ATTACK || (hit->mode == DamageMode::SKILL && hit->type == Type))
            adjustBy(
                ownAdjust, UnitAttrib(ATTRIB_FIRE_ATTACK + int(Type) - 1), pct(_param1, unit->getFinAverageAttack()));
    }
};

// One elemental amount taken from the holder lowered by pct(p1), for hits that carry that element.
template <DamageType Type> class EquipEffectElementGuard : public EquipEffectCombat
{
public:
    void afterBeDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit) override
    {
        if (!unit || !hit)
            return;
        int before = snapshot.amount(Type);
        if (before >= 1 && hit->amount(Type) >= 1)
            hit->setAmount(Type, reduce(hit->amount(Type), pct(_param1, before)));
    }
};

// An attribute scaled by the holder's capped level: a gain of L / 100 * p1 percent.
template <UnitAttrib Attrib> class EquipEffectLevelGain : public EquipEffectCombat
{
public:
    float getAttribGain(Unit* unit, UnitAttrib attribute) override
    {
        if (!unit || attribute != Attrib)
            return 0.0f;
        return float(cappedLevel(unit)) / 100.0f * float(_param1);
    }
};

// Flat trunc(L / 100 * p1) for the attributes First to Last.
template <UnitAttrib First, UnitAttrib Last> class EquipEffectLevelBenefit : public EquipEffectCombat
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override
    {
        if (!unit || attribute < First || attribute > Last)
            return 0;
        return levelScaled(unit, _param1);
    }
};

// A kill gives back pct(p1) of the holder's maximum mana.
class EquipEffectKillMana : public EquipEffectCombat
{
public:
    void onKillEnemy(Unit* unit, Unit* victim, KillMode mode) override;
};

// clang-format off
class EquipEffect_30 final : public EquipEffectSkillAmount<DAMAGE_PHYSICAL> {};
class EquipEffect_31 final : public EquipEffectSkillAmount<DAMAGE_FIRE> {};
class EquipEffect_32 final : public EquipEffectSkillAmount<DAMAGE_COLD> {};
class EquipEffect_33 final : public EquipEffectSkillAmount<DAMAGE_LIGHT> {};
class EquipEffect_34 final : public EquipEffectSkillAmount<DAMAGE_POISON> {};
class EquipEffect_44 final : public EquipEffectLowerResist<ATTRIB_FIRE_RESIST> {};
class EquipEffect_45 final : public EquipEffectLowerResist<ATTRIB_COLD_RESIST> {};
class EquipEffect_46 final : public EquipEffectLowerResist<ATTRIB_LIGHT_RESIST> {};
class EquipEffect_47 final : public EquipEffectLowerResist<ATTRIB_POISON_RESIST> {};
class EquipEffect_60 final : public EquipEffectCategoryDamage<1> {};
class EquipEffect_61 final : public EquipEffectCategoryDamage<2> {};
class EquipEffect_62 final : public EquipEffectCategoryDamage<3> {};
class EquipEffect_63 final : public EquipEffectCategoryDamage<4> {};
class EquipEffect_64 final : public EquipEffectCategoryDamage<5> {};
class EquipEffect_65 final : public EquipEffectCategoryDamage<6> {};
class EquipEffect_66 final : public EquipEffectCategoryDamage<7> {};
class EquipEffect_67 final : public EquipEffectCategoryDamage<8> {};
class EquipEffect_68 final : public EquipEffectElementDamage<DAMAGE_FIRE> {};
class EquipEffect_69 final : public EquipEffectElementDamage<DAMAGE_COLD> {};
class EquipEffect_70 final : public EquipEffectElementDamage<DAMAGE_LIGHT> {};
class EquipEffect_71 final : public EquipEffectElementDamage<DAMAGE_POISON> {};
class EquipEffect_227 final : public EquipEffectKillMana {};
class EquipEffect_230 final : public EquipEffectElementGuard<DAMAGE_FIRE> {};
class EquipEffect_231 final : public EquipEffectElementGuard<DAMAGE_COLD> {};
class EquipEffect_232 final : public EquipEffectElementGuard<DAMAGE_LIGHT> {};
class EquipEffect_233 final : public EquipEffectElementGuard<DAMAGE_POISON> {};
class EquipEffect_235 final : public EquipEffectElementAttack<DAMAGE_FIRE> {};
class EquipEffect_236 final : public EquipEffectElementAttack<DAMAGE_COLD> {};
class EquipEffect_237 final : public EquipEffectElementAttack<DAMAGE_LIGHT> {};
class EquipEffect_238 final : public EquipEffectElementAttack<DAMAGE_POISON> {};
class EquipEffect_270 final : public EquipEffectLevelGain<ATTRIB_ATTACK> {};
class EquipEffect_271 final : public EquipEffectLevelGain<ATTRIB_DEFENSE> {};
class EquipEffect_272 final : public EquipEffectLevelBenefit<ATTRIB_FIRE_RESIST, ATTRIB_FIRE_RESIST> {};
class EquipEffect_273 final : public EquipEffectLevelBenefit<ATTRIB_COLD_RESIST, ATTRIB_COLD_RESIST> {};
class EquipEffect_274 final : public EquipEffectLevelBenefit<ATTRIB_LIGHT_RESIST, ATTRIB_LIGHT_RESIST> {};
class EquipEffect_275 final : public EquipEffectLevelBenefit<ATTRIB_POISON_RESIST, ATTRIB_POISON_RESIST> {};
class EquipEffect_276 final : public EquipEffectLevelBenefit<ATTRIB_FIRE_RESIST, ATTRIB_POISON_RESIST> {};
class EquipEffect_277 final : public EquipEffectLevelGain<ATTRIB_MAX_HP> {};
class EquipEffect_278 final : public EquipEffectLevelGain<ATTRIB_MAX_MP> {};
class EquipEffect_279 final : public EquipEffectLevelGain<ATTRIB_MAX_ATTACK> {};
class EquipEffect_280 final : public EquipEffectLevelBenefit<ATTRIB_DODGE, ATTRIB_DODGE> {};
class EquipEffect_281 final : public EquipEffectLevelBenefit<ATTRIB_HIT, ATTRIB_HIT> {};
class EquipEffect_282 final : public EquipEffectLevelBenefit<ATTRIB_CRITICAL, ATTRIB_CRITICAL> {};
class EquipEffect_283 final : public EquipEffectLevelBenefit<ATTRIB_CRITICAL_DAMAGE, ATTRIB_CRITICAL_DAMAGE> {};
class EquipEffect_285 final : public EquipEffectLevelBenefit<ATTRIB_EXTRA_EXP, ATTRIB_EXTRA_EXP> {};
class EquipEffect_286 final : public EquipEffectLevelBenefit<ATTRIB_EXTRA_GOLD, ATTRIB_EXTRA_GOLD> {};
class EquipEffect_287 final : public EquipEffectLevelBenefit<ATTRIB_LUCK, ATTRIB_LUCK> {};
class EquipEffect_289 final : public EquipEffectLevelCategoryDamage<1> {};
class EquipEffect_290 final : public EquipEffectLevelCategoryDamage<2> {};
class EquipEffect_291 final : public EquipEffectLevelCategoryDamage<3> {};
class EquipEffect_292 final : public EquipEffectLevelCategoryDamage<4> {};
class EquipEffect_293 final : public EquipEffectLevelCategoryDamage<5> {};
class EquipEffect_294 final : public EquipEffectLevelCategoryDamage<6> {};
class EquipEffect_295 final : public EquipEffectLevelCategoryDamage<7> {};
class EquipEffect_296 final : public EquipEffectLevelCategoryDamage<8> {};
// clang-format on

class EquipEffect_36 : public EquipEffectCombat
{
public:
    void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override;
};

class EquipEffect_38 : public EquipEffectCombat
{
public:
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
};

class EquipEffect_40 : public EquipEffectCombat
{
public:
    void onKillEnemy(Unit* unit, Unit* victim, KillMode mode) override;
};

class EquipEffect_42 final : public EquipEffectKillMana
{
};

class EquipEffect_43 : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
};

// Hurts an attacker back by p1.
class EquipEffect_48 : public EquipEffectCombat
{
public:
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
};

class EquipEffect_50 : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_51 : public EquipEffectCombat
{
public:
    void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_53 : public EquipEffectCombat
{
public:
    void afterRecoverCalculation(Unit* unit, DamageMode mode, UnitAttrib attribute, int base, int* amount) override;
};

class EquipEffect_59 : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_112 : public EquipEffectCombat
{
public:
    void afterTrapDamageCalculation(Unit* unit, int base, int* damage) override;
};

class EquipEffect_200 : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_201 : public EquipEffectCombat
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;
};

class EquipEffect_202 : public EquipEffectCombat
{
public:
    void afterRecoverCalculation(Unit* unit, DamageMode mode, UnitAttrib attribute, int base, int* amount) override;
};

class EquipEffect_203 : public EquipEffectCombat
{
public:
    void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_204 : public EquipEffectCombat
{
public:
    float getAttribGain(Unit* unit, UnitAttrib attribute) override;
};

class EquipEffect_205 : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
};

// A fixed 12 % more damage while the holder's hit points are high; p2 is not read.
class EquipEffect_206 : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_210 : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_211 : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
};

// Bottle healing beyond the maximum becomes a short shield.
class EquipEffect_217 : public EquipEffectCombat
{
public:
    void onRecovered(Unit* unit, DamageMode mode, UnitAttrib attribute, int gained, int due) override;
};

class EquipEffect_218 : public EquipEffectCombat
{
public:
    void afterRecoverCalculation(Unit* unit, DamageMode mode, UnitAttrib attribute, int base, int* amount) override;
};

class EquipEffect_219 : public EquipEffectCombat
{
public:
    void onRecovered(Unit* unit, DamageMode mode, UnitAttrib attribute, int gained, int due) override;
};

class EquipEffect_220 : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
};

// A plain attack on a target at full hit points stuns it when the holder's next hit lands.
class EquipEffectFreshStun : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
    void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override;

    bool isStunPending() const { return _stun_pending; }

protected:
    virtual float stunSeconds() const = 0;

private:
    bool _stun_pending = false;
};

class EquipEffect_221 : public EquipEffectFreshStun
{
protected:
    float stunSeconds() const override { return 2.0f; }
};

class EquipEffect_222 : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_223 : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_224 : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_226 : public EquipEffectCombat
{
public:
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
};

class EquipEffect_228 : public EquipEffectCombat
{
public:
    void onKillEnemy(Unit* unit, Unit* victim, KillMode mode) override;
};

class EquipEffect_229 : public EquipEffectCombat
{
public:
    void onKillEnemy(Unit* unit, Unit* victim, KillMode mode) override;
};

class EquipEffect_239 : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_240 : public EquipEffectCombat
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;
};

class EquipEffect_241 : public EquipEffectCombat
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;
};

class EquipEffect_242 : public EquipEffectCombat
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;
};

class EquipEffect_243 : public EquipEffectCombat
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;
    float getAttribGain(Unit* unit, UnitAttrib attribute) override;
};

class EquipEffect_244 : public EquipEffectCombat
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;
};

// Stronger skills at a higher mana cost.
class EquipEffect_245 : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
    void afterRecoverCalculation(Unit* unit, DamageMode mode, UnitAttrib attribute, int base, int* amount) override;
    float getAttribGain(Unit* unit, UnitAttrib attribute) override;
};

class EquipEffect_246 : public EquipEffectCombat
{
public:
    void beforeBeDamageCalculation(
        Unit* unit, Unit* attacker, int* ownAdjust, int* attackerAdjust, DamageInfo snapshot, DamageInfo* hit) override;
    void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit) override;
};

// Critical chance that grows with every landed plain hit that is not critical and falls back to 0
// on the first one that is.
class EquipEffect_247 : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
    void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override;

    int getCritBonus() const { return _crit_bonus; }

private:
    int _crit_bonus = 0;
};

class EquipEffect_250 : public EquipEffectCombat
{
public:
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_251 : public EquipEffectCombat
{
public:
    void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_254 : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_255 : public EquipEffectCombat
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;
};

// Scales with the high-quality pieces the hero wears: more damage dealt (p1) and less taken (p2).
class EquipEffect_257 : public EquipEffectCombat
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
    void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit) override;
};

class EquipEffect_284 : public EquipEffectCombat
{
public:
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
};

class EquipEffect_288 : public EquipEffectLevelDamage
{
public:
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
};

// clang-format off
#define EQUIP_EFFECT_COMBAT_IDS(X) \
    X(30) X(31) X(32) X(33) X(34) X(36) X(38) X(40) X(42) X(43) X(44) X(45) X(46) X(47) X(48) \
    X(50) X(51) X(53) X(59) X(60) X(61) X(62) X(63) X(64) X(65) X(66) X(67) X(68) X(69) X(70) X(71) \
    X(112) X(200) X(201) X(202) X(203) X(204) X(205) X(206) X(210) X(211) \
    X(217) X(218) X(219) X(220) X(221) X(222) X(223) X(224) \
    X(226) X(227) X(228) X(229) X(230) X(231) X(232) X(233) \
    X(235) X(236) X(237) X(238) X(239) X(240) X(241) X(242) X(243) X(244) X(245) X(246) X(247) \
    X(250) X(251) X(254) X(255) X(257) \
    X(270) X(271) X(272) X(273) X(274) X(275) X(276) X(277) X(278) X(279) X(280) X(281) X(282) X(283) \
    X(284) X(285) X(286) X(287) X(288) X(289) X(290) X(291) X(292) X(293) X(294) X(295) X(296)
// clang-format on
