// The skill-use interpreter of the skill manager: turns the steps a skill's script answers into the
// chain of behaviours that a use appends to the caster's skill chain.
#include "src/model/skill/SkillMgr.h"

#include <functional>
#include <map>

#include "mylib/common/behavior.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillBehavior.h"
#include "src/model/skill/SkillEffectSingle.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/skill/SkillUseEntry.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Unit.h"

namespace
{

// The skill and the units of one step, resolved to index keys when the step is read.
struct StepUnits {
    // Keys rather than pointers, because the effects act after parsing and look their units up
    // then. A key is 0 when the step's word names nobody.
    unsigned skillID;
    unsigned src;
    unsigned tgt;
};

struct EffectMaker {
    // Chooses the behaviour buildStep() makes for a step without duration or period: true gives a
    // SkillTakeEffect, false a SkillAttach. It has to be true for effects that work in
    // onTriggered() and false for those that work through the hooks of the unit they are attached
    // to.
    bool actsOnce;
    // Returns a new effect whose one reference belongs to the caller.
    std::function<SkillEffect*(const SkillUseEntry& step, const StepUnits& units)> make;
};

// The mode shares ("attack", "skill", "trap"; the other modes 0) and the element shares of a
// damage-change step, in percent.
struct DamageShareKeys {
    // The arrays are filled by position, so the order here must follow the numbering of the damage
    // modes and of the elements. Example: with "attack" 20 and "fire" 10, a hit of the first mode
    // has its fire amount changed by 30 percent, so 50 becomes 65, while its cold amount changes
    // by 20 percent.
    explicit DamageShareKeys(const SkillUseEntry& step)
        : modes { step.getFloat("attack"), step.getFloat("skill"), step.getFloat("trap"), 0.0f, 0.0f, 0.0f }
        , elements { float(step.getInt("physics")), step.getFloat("fire"), step.getFloat("cold"),
            step.getFloat("light"), step.getFloat("poison") }
    {
    }

    float modes[SKILL_DAMAGE_MODE_COUNT];
    float elements[DAMAGE_TYPE_COUNT];
};

// Only the item type is captured. The weapon is looked at whenever the condition is called, so the
// bonus follows a change of weapon instead of being fixed when the step is read.
SkillAttribCondition weaponCondition(int itemType)
{
    return [itemType](Unit* unit, UnitAttrib) { return wearsWeaponOfType(unit, itemType); };
}

// The script's number is the enum value itself, so renumbering UnitAttrib would change what
// existing scripts mean. The same goes for the element below.
UnitAttrib attribOf(const SkillUseEntry& step)
{
    return UnitAttrib(step.getInt("attr"));
}

DamageType elementOf(const SkillUseEntry& step)
{
    return DamageType(step.getInt("elem"));
}

const std::map<std::string, EffectMaker>& effectMakers()
{
    using Step = const SkillUseEntry&;
    using Units = const StepUnits&;
    // Built on the first call and shared by all later ones. The makers capture nothing, so
    // whatever an effect needs must come through the step or the resolved units. A new step type
    // needs just one entry here, with the flag that fits its effect.
    static const std::map<std::string, EffectMaker> makers = {
        { "steal", { true, [](Step s, Units) { return new SkillSteal(s.getInt("rate")); } } },
        { "froze", { false, [](Step s, Units) { return new SkillFroze(s.getBool("qte")); } } },
        { "faint", { false, [](Step, Units) { return new SkillFaint(); } } },
        { "action", { true, [](Step s, Units u) { return new SkillAction(u.src, s.getInt("idx")); } } },
        { "shield", { false, [](Step s, Units) { return new SkillShield(s.getInt("val")); } } },
        { "mp loss", { true, [](Step s, Units u) { return new SkillMPLoss(u.src, u.tgt, s.getInt("loss")); } } },
        { "suck red", { false, [](Step s, Units) { return new SkillSuckRed(s.getFloat("perc")); } } },
        { "speed up", { false, [](Step s, Units) { return new SkillSpeedUp(s.getInt("val")); } } },
        { "qte start", { true, [](Step s, Units) { return new SkillQTE(s.getInt("perc", 100)); } } },
        { "fly effect",
            { true,
                [](Step s, Units u) {
                    return new SkillFlyEffect(FlyMode(s.getInt("mode")), FlyTrack(s.getInt("track")),
                        FlyDirection(s.getInt("dir")), s.getText("file"), u.src, s.getText("src_slot"), u.tgt,
                        s.getText("tgt_slot"), s.getFloat("time"));
                } } },
        { "skill hurt",
            { true,
                [](Step s, Units u) {
                    return new SkillHurt(u.tgt, DamageMode::SKILL, elementOf(s), s.getInt("val"));
                } } },
        { "body effect",
            { true,
                [](Step s, Units u) { return new SkillBodyEffect(s.getText("file"), u.src, s.getText("slot")); } } },
        { "suck damage",
            { true,
                [](Step s, Units u) {
                    return new SkillSuckDamage(u.skillID, u.src, u.tgt, elementOf(s), s.getInt("val"),
                        s.getFloat("suck"), s.getBool("crit"), s.getBool("dot"));
                } } },
        { "attrib gain",
            { false, [](Step s, Units) { return new SkillAttribGain(attribOf(s), s.getFloat("gain")); } } },
        { "damage back",
            { false,
                [](Step s, Units) {
                    // "dam" counts only when "perc" is 0; otherwise the share of the damage taken
                    // decides.
                    return new SkillDamageBack(DamageMode(s.getInt("mode")), s.getFloat("perc"), s.getInt("dam"));
                } } },
        { "weapon gain",
            { false,
                [](Step s, Units) {
                    auto* effect = new SkillAttribGain(attribOf(s), s.getFloat("gain"));
                    // Set before the effect leaves the maker, so it never counts without its
                    // weapon test.
                    effect->setCondition(weaponCondition(s.getInt("weap")));
                    return effect;
                } } },
        { "scene effect",
            { true,
                [](Step s, Units u) {
                    return new SkillSceneEffect(s.getText("file"), s.getText("root"), u.src, s.getText("slot"));
                } } },
        { "skill damage",
            { true,
                [](Step s, Units u) {
                    return new SkillDamage(u.skillID, u.src, u.tgt, DamageMode::SKILL, elementOf(s), s.getInt("val"),
                        s.getBool("crit"), s.getBool("dot"));
                } } },
        { "skill attack",
            { true,
                [](Step s, Units u) {
                    // A step that names neither "perc" nor "pass" gives an attack at 100 percent
                    // that passes on; the other flags must be switched on by the script.
                    return new SkillAttack(u.src, u.tgt, s.getFloat("perc", 100.0f), s.getBool("hit"),
                        s.getBool("crit"), s.getBool("qte"), s.getBool("pass", true));
                } } },
        { "skill recover",
            { true,
                [](Step s, Units u) {
                    // The unit that recovers is the step's "src"; "tgt" is not used, so healing
                    // the opponent takes "src" set to "enemy".
                    return new SkillRecover(DamageMode::SKILL, u.src, s.getInt("hp"), s.getInt("mp"));
                } } },
        { "double attack",
            { false, [](Step s, Units u) { return new SkillDoubleAttack(u.src, s.getFloat("perc")); } } },
        { "skill benefit",
            { false, [](Step s, Units) { return new SkillBenefit(s.getUInt("skill"), s.getInt("bene")); } } },
        { "attrib benefit",
            { false, [](Step s, Units) { return new SkillAttribBenefit(attribOf(s), s.getInt("bene")); } } },
        { "recover change", { false, [](Step s, Units) { return new SkillRecoverChange(s.getFloat("perc")); } } },
        { "weapon benefit",
            { false,
                [](Step s, Units) {
                    auto* effect = new SkillAttribBenefit(attribOf(s), s.getInt("bene"));
                    effect->setCondition(weaponCondition(s.getInt("weap")));
                    return effect;
                } } },
        { "be damage change",
            { false,
                [](Step s, Units) {
                    // A local is enough, although the constructor takes pointers: the effect keeps
                    // its own arrays of shares as a member.
                    const DamageShareKeys shares(s);
                    return new SkillBeDamageChange(shares.modes, shares.elements);
                } } },
        { "additional attack",
            { false,
                [](Step s, Units) {
                    return new SkillAdditionalAttack(
                        s.getInt("physics"), s.getInt("fire"), s.getInt("cold"), s.getInt("light"), s.getInt("poison"));
                } } },
        { "cause damage change",
            { false,
                [](Step s, Units) {
                    const DamageShareKeys shares(s);
                    return new SkillDamageChange(shares.modes, shares.elements);
                } } },
    };
    return makers;
}

// The effect of a step that is no wait; null, logged, for an unknown type or single-skill id.
SkillEffect* makeEffect(const std::string& type, const SkillUseEntry& step, const StepUnits& units, bool* actsOnce)
{
    // Handled ahead of the table because these effects differ by id in whether they act once, so
    // newSingleSkillEffect() sets the flag itself.
    if (type == "single skill") {
        SkillEffect* effect = newSingleSkillEffect(step, units.skillID, units.src, units.tgt, actsOnce);
        if (!effect)
            OutputString(OUTPUT_WARNING, 10, "single skill, unknown id: %u", step.getUInt("id"));
        return effect;
    }
    const auto& makers = effectMakers();
    auto it = makers.find(type);
    if (it == makers.end()) {
        OutputString(OUTPUT_WARNING, 10, "parse skill, unknown type: %s", type.c_str());
        return nullptr;
    }
    *actsOnce = it->second.actsOnce;
    return it->second.make(step, units);
}

// What every step of one use shares.
struct UseContext {
    unsigned skillID;
    int level;
    // The pointers serve only while the chain is being built; what the behaviours keep of the
    // units is their index keys.
    Unit* caster;
    Unit* target;
    bool permanent; // a plain attach goes to the caster's permanent list
};

// A template because setCondition() is called on the concrete step type, while the chain needs a
// plain Behavior. A null unit is passed on as key 0.
template <class T> Behavior* withCondition(T* step, const UseContext& use, const std::string& name)
{
    step->setCondition(use.caster ? use.caster->getIndexKey() : 0, use.target ? use.target->getIndexKey() : 0,
        use.skillID, use.level, name);
    return step;
}

// One step of the chain, wrapped by its duration or period; null when the step is skipped.
Behavior* buildStep(SkillMgr* mgr, const SkillUseEntry& step, const UseContext& use)
{
    const std::string type = step.getText("type");
    const StepUnits units { use.skillID, mgr->parseIK(step.getText("src"), use.skillID, use.caster, use.target),
        mgr->parseIK(step.getText("tgt"), use.skillID, use.caster, use.target) };
    const float duration = step.getFloat("duration");
    const float period = step.getFloat("period");
    const int loop = step.getInt("loop");
    const unsigned buffID = step.getUInt("unique_id");
    // A wait returns before "cond" is read, so a condition on a delay step has no effect.
    if (type == "delay")
        return BehaviorSleep::create(step.getFloat("time"));

    // Handed to makeEffect(), which sets it only when it finds a maker for the type.
    bool actsOnce = false;
    SkillEffect* effect = makeEffect(type, step, units, &actsOnce);
    if (!effect)
        return nullptr;
    const std::string condition = step.getText("cond");
    Behavior* behavior = nullptr;
    // A duration or period overrides actsOnce: even an act-once effect is then attached through
    // its wrapper. Duration wins over period, so a step with duration 5 and period 1 becomes a
    // timed effect of 5 seconds, and its period and loop are ignored.
    if (duration > 0.0f || period > 0.0f) {
        SkillEffect* wrapper
            = duration > 0.0f ? newTimedEffect(duration, effect) : newPeriodicEffect(period, loop, effect);
        // The buff id goes on the wrapper, since that is what the unit receives; the inner effect
        // gets none.
        wrapper->setBuffID(buffID);
        // Always false here, so a wrapped effect stays off the permanent list even when a passive
        // skill of the player made it.
        behavior = withCondition(SkillAttach::create(false, units.src, wrapper), use, condition);
        // Only the wrapper is released, because it took over the reference on the inner effect;
        // releasing that one too would drop it once too often.
        wrapper->release();
        return behavior;
    }
    if (actsOnce) {
        behavior = withCondition(SkillTakeEffect::create(effect), use, condition);
    } else {
        effect->setBuffID(buffID);
        // Attached to "src", not to "tgt": a step meant to freeze the opponent has to name "enemy"
        // as its "src".
        behavior = withCondition(SkillAttach::create(use.permanent, units.src, effect), use, condition);
    }
    // Gives back the maker's reference. This is reached only without a wrapper, where the effect
    // still belongs to this function.
    effect->release();
    return behavior;
}

} // namespace

// Only builds the chain; nothing is appended or run here, so a caller other than use() has to take
// care of the returned behaviour.
Behavior* SkillMgr::parseSkillUse(unsigned skillID, int level, Unit* caster, Unit* target)
{
    const SkillUseList steps = ScriptMgr::singleton()->skillUse(skillID, level, caster, target);
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    Unit* player = GameController::singleton()->getMyPlayer();
    // The test for a null caster matters: without it, a null caster would equal a null player.
    // Passive skills of other units get plain attaches.
    const bool permanent = temp && caster && caster == player && temp->getType() == SKILL_TYPE_PASSIVE;
    const UseContext use { skillID, level, caster, target, permanent };
    Behavior* first = nullptr;
    Behavior* last = nullptr;
    for (const SkillUseEntry& step : steps) {
        Behavior* behavior = buildStep(this, step, use);
        // A skipped step leaves no gap: if the second of three steps has an unknown type, the
        // first is linked straight to the third and the first is returned.
        if (!behavior)
            continue;
        if (last)
            last->doNext(behavior);
        else
            first = behavior;
        last = behavior;
    }
    return first;
}
