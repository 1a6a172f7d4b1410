// A fixture for the skill effect, behaviour and interpreter tests: two registered fighting units
// whose hit calculations are fixed by the test, and a log of the client messages the effects post,
// each written "NAME key=value ..." with the keys that matter. Every unit, message number and
// singleton it makes is dropped when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Unit.h"
#include "support/messagelog.h"
#include "support/outputmask.h"

namespace skill_fixture
{

// A unit whose attack speed and hit calculations the test sets, and which
// writes down the hits it deals and takes.
class FightUnit : public Unit
{
public:
    int getFinAttackSpeed() override { return attackSpeed; }
    int getFinLevel() override { return level; }
    int getFinMinAttack() override { return minAttack; }
    int getFinMaxAttack() override { return maxAttack; }
    // The target is ignored and the asked amount goes unchanged into the slot of its type. The hit
    // flag is set every time, so a skill damage of 9 is calculated as exactly 9.
    DamageInfo calSkillDamage(
        Unit*, unsigned skillId, DamageMode mode, DamageType type, int amount, bool critical, bool overTime) override
    {
        DamageInfo hit;
        hit.mode = mode;
        hit.type = type;
        hit.skillID = skillId;
        hit.hit = true;
        hit.critical = critical;
        hit.overTime = overTime;
        hit.setAmount(type, amount);
        return hit;
    }
    DamageInfo calAttackDamage(Unit*, DamageMode mode, bool mustHit, bool mustCritical, float multiplier) override
    {
        // The multiplier is only written down for the test to read; the amounts of attackHit come
        // back unscaled.
        multipliers.push_back(multiplier);
        DamageInfo hit = attackHit;
        hit.mode = mode;
        // A prepared miss becomes a hit when mustHit is set. If it is still a miss, the result is
        // replaced below by an empty one, so the mode, the critical flag and the amounts are lost
        // with it.
        hit.hit = hit.hit || mustHit;
        hit.critical = mustCritical;
        if (!hit.hit)
            hit = DamageInfo();
        return hit;
    }
    void onHitEnemy(Unit* target, int damage, const DamageInfo& hit) override
    {
        // Written down before the base class runs, so hits that the base call sets off come later
        // in the list.
        dealt.push_back(damage);
        Unit::onHitEnemy(target, damage, hit);
    }
    void onDamagedByEnemy(Unit* attacker, const DamageInfo& hit, int damage) override
    {
        taken.push_back(damage);
        Unit::onDamagedByEnemy(attacker, hit, damage);
    }

    int attackSpeed = 100;
    int level = 1;
    int minAttack = 0;
    int maxAttack = 0;
    // The pattern each calAttackDamage copies; a test fills it before the attack and it stays
    // until changed.
    DamageInfo attackHit;
    std::vector<float> multipliers;
    std::vector<int> dealt;
    std::vector<int> taken;
};

using testing_support::MessageLog;

// For each message, the keys its log line shows, in this order, which the expected strings of the
// tests must follow. A message with no keys is logged as its bare name.
inline const std::map<std::string, std::vector<std::string>> kMessages = {
    { "C_SKILL_ACTION", { "ik", "act", "rate" } },
    { "C_QTE_START", {} },
    { "C_DEATH_CLEARING", {} },
    { "C_UNIT_DAMAGE", { "ik", "mode", "type", "d", "hp", "prot" } },
    { "C_UNIT_RECOVER", { "ik", "mode", "rhp", "rmp" } },
    { "C_UNIT_CHANGE_ATTR", { "ik" } },
    { "C_UNIT_ACTION_RATE", { "ik", "rate" } },
    { "C_UNIT_ADD_ABNORMAL", { "ik", "s", "val" } },
    { "C_UNIT_REMOVE_ABNORMAL", { "ik", "s", "val" } },
    { "C_SKILL_BODY_EFFECT", { "ik", "eff", "slot", "key" } },
    { "C_SKILL_FLY_EFFECT", { "mode", "track", "dir", "eff", "src_ik", "src_slot", "tgt_ik", "tgt_slot", "dur" } },
    { "C_SKILL_SCENE_EFFECT", { "eff", "root", "pos_ik", "pos_slot" } },
    { "C_ATTACK_HIT", { "ik1", "ik2", "hit", "base_dam", "protect", "hp" } },
    { "C_OBTAIN_BOTTLE", { "bt", "src_ik" } },
    { "C_PLAYER_ASSET_CHANGE", {} },
};

class SkillFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::map<std::string, unsigned> table;
        unsigned number = 7100;
        // The numbers only have to be distinct: the same table feeds MsgMap and the log below. The
        // map is sorted by name, so C_ATTACK_HIT gets 7101.
        for (const auto& message : kMessages)
            table[message.first] = ++number;
        MsgMap::singleton()->loadFromTable(table);
        _log = new MessageLog();
        for (const auto& message : kMessages) {
            const unsigned n = table[message.first];
            _log->names[n] = message.first;
            _log->keys[n] = message.second;
            MsgCenter::singleton()->addReceiver(n, _log, msg_selector(MessageLog::receive));
        }
        _a = place();
        _b = place();
    }

    void TearDown() override
    {
        // Buffs come off first, while the units, the message centre and the managers still exist.
        for (FightUnit* unit : { _a, _b })
            unit->removeAllSkillBuffs(true, true);
        // Delivers what is still queued while the log is registered; only then is the log removed
        // and its reference given up.
        MsgCenter::singleton()->beforeOneScene();
        MsgCenter::singleton()->removeReceiver(_log);
        _log->release();
        MsgMap::singleton()->loadFromTable({});
        engine::setRandomSource({});
        engine::AutoreleasePool::getInstance()->clear();
        EntityMgr::destroySingleton();
        GameController::destroySingleton();
        // Cleared a second time for whatever the destruction of the two managers put into the
        // pool.
        engine::AutoreleasePool::getInstance()->clear();
    }

    FightUnit* place()
    {
        auto* unit = new FightUnit();
        unit->setIndexKey(newIncID());
        unit->setMaxHP(100);
        unit->setCurHP(100);
        unit->setMaxMP(50);
        unit->setCurMP(50);
        EXPECT_TRUE(EntityMgr::singleton()->addEntity(unit));
        // The registry's own reference keeps the unit alive from here on, so the returned pointer
        // is borrowed and must not be released by the caller.
        unit->release();
        return unit;
    }

    // The messages posted since the last call.
    std::vector<std::string> messages()
    {
        // Posted messages wait in the centre until this call hands them to the log. The swap then
        // empties the log, so calling messages() and ignoring the answer discards everything so
        // far.
        MsgCenter::singleton()->beforeOneScene();
        std::vector<std::string> out;
        out.swap(_log->lines);
        return out;
    }
    static std::string ik(Unit* unit) { return std::to_string(unit->getIndexKey()); }
    // Fires an instant effect once and lets it go.
    static void fire(SkillEffect* effect)
    {
        effect->onTriggered();
        // Gives up the caller's reference, so the effect must not be used after fire() unless
        // something else retained it.
        effect->release();
    }

    testing_support::OutputMaskGuard _mask { 0 };
    MessageLog* _log = nullptr;
    // Borrowed from the registry; _a is the caster and _b the target in the skill tests.
    FightUnit* _a = nullptr;
    FightUnit* _b = nullptr;
};

} // namespace skill_fixture
