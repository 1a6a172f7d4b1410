// The named skill effects: small effects that each do one thing, either once when triggered (play
// an action, show a visual, deal damage or hurt, drain mana, recover, attack, steal a bottle) or
// while attached through the effect hooks (attributes, action rate, damage and recovery changes,
// shields, reflection, life drain, faint, freeze, double attack, bottles per floor). They name units
// by index key and look them up only when they act; the damage rules stay with the game controller.
#pragma once

#include <functional>
#include <string>

#include "src/model/skill/SkillEffect.h"

// The numbers of the flying visual's mode, track and direction belong to the screens.
enum FlyMode : int {};
enum FlyTrack : int {};
enum FlyDirection : int {};

// Number of damage modes a damage-change effect keeps a share for.
constexpr int SKILL_DAMAGE_MODE_COUNT = 6;

// An amount changed by a change computed from the hit's first amount: the amount moves by the change
// while the change is smaller in size than the amount, otherwise it becomes 0 (never crosses zero).
int applyBoundedChange(int amount, int change);

// The registered unit of an index key; null for 0, an unknown key or an entity that is no unit.
Unit* findSkillUnit(unsigned ik);
// (arc4random() % 100001) * 0.00001: a fraction from 0 to 1 in steps of 0.00001.
float drawSkillFraction();
// arc4random() % 100 below the chance.
bool rollSkillPercent(int chance);
// The unit is the player and wears, in the weapon slot, a piece of that item type.
bool wearsWeaponOfType(Unit* unit, int itemType);

// Hands the effect to the unit as a skill buff and lets go of the caller's reference.
void attachSkillEffect(Unit* unit, SkillEffect* effect);

// The wrappers take over the caller's reference on the inner effect.
SkillEffect* newTimedEffect(float seconds, SkillEffect* inner);
SkillEffect* newPeriodicEffect(float period, int count, SkillEffect* sub, bool immediately = false);

class SkillAction : public SkillEffect
{
public:
    SkillAction(unsigned unitIK, int actionIndex);

    void onTriggered() override;

    virtual bool getUseAttackSpeed() const { return _use_attack_speed; }
    virtual void setUseAttackSpeed(bool use) { _use_attack_speed = use; }

protected:
    unsigned _unit_ik;
    int _action_index;
    bool _use_attack_speed = false;
};

// Rolls on every attack; a success plays action 3 at the attack speed in place of the normal attack.
class SkillDoubleAttack : public SkillAction
{
public:
    SkillDoubleAttack(unsigned unitIK, float chancePercent);

    bool onAttackingEnemy(Unit* unit, Unit* enemy) override;

private:
    float _chance;
};

class SkillQTE : public SkillEffect
{
public:
    explicit SkillQTE(int chancePercent);

    void onTriggered() override;

private:
    int _chance;
};

class SkillBodyEffect : public SkillEffect
{
public:
    SkillBodyEffect(const std::string& file, unsigned unitIK, const std::string& slot);

    void onTriggered() override;

private:
    std::string _file;
    unsigned _unit_ik;
    std::string _slot;
};

class SkillFlyEffect : public SkillEffect
{
public:
    SkillFlyEffect(FlyMode mode, FlyTrack track, FlyDirection direction, const std::string& file, unsigned sourceIK,
        const std::string& sourceSlot, unsigned targetIK, const std::string& targetSlot, float duration);

    void onTriggered() override;

private:
    FlyMode _mode;
    FlyTrack _track;
    FlyDirection _direction;
    std::string _file;
    unsigned _source_ik;
    std::string _source_slot;
    unsigned _target_ik;
    std::string _target_slot;
    float _duration;
};

class SkillSceneEffect : public SkillEffect
{
public:
    SkillSceneEffect(
        const std::string& file, const std::string& root, unsigned positionIK, const std::string& positionSlot);

    void onTriggered() override;

private:
    std::string _file;
    std::string _root;
    unsigned _position_ik;
    std::string _position_slot;
};

// Extra levels of one skill, or of every skill when the skill id is 0.
class SkillBenefit : public SkillEffect
{
public:
    SkillBenefit(unsigned skillID, int levels);

    int getSkillBenefit(Unit* unit, unsigned skillID) override;

private:
    unsigned _skill_id;
    int _levels;
};

class SkillDamage : public SkillEffect
{
public:
    SkillDamage(unsigned skillID, unsigned sourceIK, unsigned targetIK, DamageMode mode, DamageType type, int value,
        bool critical, bool overTime);

    void onTriggered() override;

    virtual bool getPassOn() const { return _pass_on; }
    virtual void setPassOn(bool passOn) { _pass_on = passOn; }

private:
    unsigned _skill_id;
    unsigned _source_ik;
    unsigned _target_ik;
    DamageMode _mode;
    DamageType _type;
    int _value;
    bool _critical;
    bool _over_time;
    bool _pass_on = true;
};

class SkillHurt : public SkillEffect
{
public:
    SkillHurt(unsigned targetIK, DamageMode mode, DamageType type, int value);

    void onTriggered() override;

private:
    unsigned _target_ik;
    DamageMode _mode;
    DamageType _type;
    int _value;
};

// Blocks every hit completely and marks it protected.
class SkillProtect : public SkillEffect
{
public:
    void beDamaging(Unit* unit, DamageInfo& hit, bool* protect) override;
};

// Skill damage of which a share comes back to the source as hit points.
class SkillSuckDamage : public SkillEffect
{
public:
    SkillSuckDamage(unsigned skillID, unsigned sourceIK, unsigned targetIK, DamageType type, int value,
        float suckPercent, bool critical, bool overTime);

    void onTriggered() override;

private:
    unsigned _skill_id;
    unsigned _source_ik;
    unsigned _target_ik;
    DamageType _type;
    int _value;
    float _suck;
    bool _critical;
    bool _over_time;
};

class SkillMPLoss : public SkillEffect
{
public:
    SkillMPLoss(unsigned drainedIK, unsigned refreshedIK, int amount);

    void onTriggered() override;

private:
    unsigned _drained_ik;
    unsigned _refreshed_ik;
    int _amount;
};

// The recovery is always a skill's, whatever mode it was made with.
class SkillRecover : public SkillEffect
{
public:
    SkillRecover(DamageMode mode, unsigned unitIK, int hitPoints, int mana);

    void onTriggered() override;

    virtual bool getPassOn() const { return _pass_on; }
    virtual void setPassOn(bool passOn) { _pass_on = passOn; }

private:
    DamageMode _mode;
    unsigned _unit_ik;
    int _hit_points;
    int _mana;
    bool _pass_on = true;
};

// An attack with the source's attack formula. With the quick-time flag the target's quick-time
// result counts: a won event makes the attack miss, a lost one raises the damage by a tenth.
class SkillAttack : public SkillEffect
{
public:
    SkillAttack(unsigned sourceIK, unsigned targetIK, float ratePercent, bool mustHit, bool mustCritical, bool qte,
        bool passOn);

    void onTriggered() override;

    virtual bool getPassOn() const { return _pass_on; }
    virtual void setPassOn(bool passOn) { _pass_on = passOn; }

private:
    unsigned _source_ik;
    unsigned _target_ik;
    float _rate;
    bool _must_hit;
    bool _must_critical;
    bool _qte;
    bool _pass_on;
};

// Takes one red bottle from the player.
class SkillSteal : public SkillEffect
{
public:
    explicit SkillSteal(int chancePercent);

    void onTriggered() override;

private:
    int _chance;
};

// The condition, when set, must hold for the unit for the effect to count.
using SkillAttribCondition = std::function<bool(Unit*, UnitAttrib)>;

class SkillAttribBenefit : public SkillEffect
{
public:
    SkillAttribBenefit(UnitAttrib attribute, int benefit);

    bool isBuff() override;
    bool isDebuff() override;
    int getAttribBenefit(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;

    virtual UnitAttrib getAttribType() const { return _attribute; }
    virtual void setAttribType(UnitAttrib attribute) { _attribute = attribute; }
    virtual int getBenefit() const { return _benefit; }
    virtual void setBenefit(int benefit) { _benefit = benefit; }
    virtual const SkillAttribCondition& getCondition() const { return _condition; }
    virtual void setCondition(const SkillAttribCondition& condition) { _condition = condition; }

private:
    UnitAttrib _attribute;
    int _benefit;
    SkillAttribCondition _condition;
};

// The gain is in percentage points of the attribute.
class SkillAttribGain : public SkillEffect
{
public:
    SkillAttribGain(UnitAttrib attribute, float gain);

    bool isBuff() override;
    bool isDebuff() override;
    float getAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;

    virtual UnitAttrib getAttribType() const { return _attribute; }
    virtual void setAttribType(UnitAttrib attribute) { _attribute = attribute; }
    virtual float getGain() const { return _gain; }
    virtual void setGain(float gain) { _gain = gain; }
    virtual const SkillAttribCondition& getCondition() const { return _condition; }
    virtual void setCondition(const SkillAttribCondition& condition) { _condition = condition; }

private:
    UnitAttrib _attribute;
    float _gain;
    SkillAttribCondition _condition;
};

// The shares of a damage change, kept as fractions: one per damage mode and one per element.
struct SkillDamageShares {
    // Either array may be null (all 0): SKILL_DAMAGE_MODE_COUNT and DAMAGE_TYPE_COUNT percentages.
    SkillDamageShares(const float* modePercents, const float* elementPercents);
    // Each element moves by (its share + the share of the first hit's mode) of its first amount.
    void changeHit(const DamageInfo& first, DamageInfo* hit) const;

    float mode[SKILL_DAMAGE_MODE_COUNT] = {};
    float element[DAMAGE_TYPE_COUNT] = {};
};

// Changes the amounts of the hits the unit deals.
class SkillDamageChange : public SkillEffect
{
public:
    SkillDamageChange(const float* modePercents, const float* elementPercents);

    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;

private:
    SkillDamageShares _shares;
};

// Changes the amounts of the hits the unit takes.
class SkillBeDamageChange : public SkillEffect
{
public:
    SkillBeDamageChange(const float* modePercents, const float* elementPercents);

    void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit) override;

private:
    SkillDamageShares _shares;
};

// Hurts the attacker back for hits of one mode: a share of the damage taken, or the fixed damage
// when the share is 0. Damage over time is never returned.
class SkillDamageBack : public SkillEffect
{
public:
    SkillDamageBack(DamageMode mode, float sharePercent, int damage);

    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;

    virtual DamageMode getMode() const { return _mode; }
    virtual void setMode(DamageMode mode) { _mode = mode; }
    virtual float getRate() const { return _rate; }
    virtual void setRate(float rate) { _rate = rate; }
    virtual int getDamage() const { return _damage; }
    virtual void setDamage(int damage) { _damage = damage; }

private:
    DamageMode _mode;
    float _rate;
    int _damage;
};

// A share of the damage dealt comes back as hit points.
class SkillSuckRed : public SkillEffect
{
public:
    explicit SkillSuckRed(float sharePercent);

    void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override;

    virtual float getRate() const { return _rate; }
    virtual void setRate(float rate) { _rate = rate; }

private:
    float _rate;
};

// Every recovery of hit points and mana changes by a share of its base, never below 0.
class SkillRecoverChange : public SkillEffect
{
public:
    explicit SkillRecoverChange(float sharePercent);

    void afterRecoverCalculation(Unit* unit, DamageMode mode, UnitAttrib attribute, int base, int* amount) override;

private:
    float _share;
};

// Flat attack added to the unit's own hits: physical to both ends of the attack, the elements to
// their element attacks.
class SkillAdditionalAttack : public SkillEffect
{
public:
    SkillAdditionalAttack(int physical, int fire, int cold, int light, int poison);

    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;

private:
    int _physical;
    int _fire;
    int _cold;
    int _light;
    int _poison;
};

// Soaks positive amounts until it is used up; an empty shield stays until its wrapper ends.
class SkillShield : public SkillEffect
{
public:
    explicit SkillShield(int shield);

    void beDamaging(Unit* unit, DamageInfo& hit, bool* protect) override;

private:
    int _shield;
};

class SkillSpeedUp : public SkillEffect
{
public:
    explicit SkillSpeedUp(int benefit);

    int getActionRateBenefit(Unit* unit) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;

private:
    int _benefit;
};

class SkillFaint : public SkillEffect
{
public:
    bool isControl() override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;
};

// With the quick-time flag a unit that won its quick-time event is not frozen; the detach then
// leaves the frozen count alone.
class SkillFroze : public SkillEffect
{
public:
    explicit SkillFroze(bool qte = false);

    bool isControl() override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;

private:
    bool _qte;
    bool _froze = false;
};

// Red and blue bottles for the player on every new floor.
class SkillFloorBottle : public SkillEffect
{
public:
    explicit SkillFloorBottle(int bottles);

    void onArriveFloor(MyPlayer* player, unsigned floorTemplateID, int floor) override;

private:
    int _bottles;
};
