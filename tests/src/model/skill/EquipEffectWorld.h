// A fixture for the equipment effects that act in the game around them: the controller loads the
// shipped data and scripts (so its player exists and hits go through the damage formulas), a
// holder and an enemy stand registered as units, notices come back as lines, every draw answers
// the number the test sets, and frames step as the game steps them (messages, scheduler, units).
// The effects a test makes are kept until it ends; everything is dropped again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/containers.h"
#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/seams.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/skill/EquipEffectNotices.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Unit.h"
#include "support/worldteardown.h"

namespace equip_effect_test
{

// A unit whose attack, level and attack speed the test sets (a plain unit answers 0, 1 and 100).
class WorldUnit : public Unit
{
public:
    int getFinMinAttack() override { return attack; }
    int getFinMaxAttack() override { return attack; }
    int getFinLevel() override { return level; }
    int getFinAttackSpeed() override { return attackSpeed; }

    int attack = 0;
    int level = 1;
    int attackSpeed = 100;
};

constexpr float kFrame = 1.0f / 60.0f;

class EquipEffectWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _player = testing_support::startWorld(&_saved_paths);
        ASSERT_NE(_player, nullptr);
        setDraw(0);
        _holder = newUnit();
        _holder->attack = 100;
        _holder->setMaxHP(1000);
        _holder->setCurHP(500);
        _holder->setMaxMP(200);
        _holder->setCurMP(100);
        _other = newUnit();
        _other->setMaxHP(1000);
        _other->setCurHP(1000);
        _log = new NoticeLog();
        _log->holderIK = _holder->getIndexKey();
        _log->otherIK = _other->getIndexKey();
        _log->listen();
        notices();
    }

    void TearDown() override
    {
        engine::setRandomSource({});
        for (Unit* unit : { static_cast<Unit*>(_holder), static_cast<Unit*>(_other), static_cast<Unit*>(_player) })
            unit->removeAllSkillBuffs(true, true);
        _kept.clear();
        testing_support::tearDownWorld(_log, _saved_paths);
    }

    // Registered, so that effects find it by its key; the registry keeps the only reference.
    static WorldUnit* newUnit()
    {
        auto* unit = new WorldUnit();
        unit->setIndexKey(newIncID());
        EXPECT_TRUE(EntityMgr::singleton()->addEntity(unit));
        unit->release();
        return unit;
    }

    // Every draw answers this number, so a percent roll succeeds when it is below the chance.
    static void setDraw(uint32_t value)
    {
        engine::setRandomSource([value] { return value; });
    }

    // An effect of the shipped table, kept until the test ends.
    EquipEffect* make(unsigned id, int param1, int param2)
    {
        EquipEffect* effect = EquipEffect::create(id, param1, param2);
        EXPECT_NE(effect, nullptr) << id;
        if (effect)
            _kept.pushBack(effect);
        return effect;
    }

    // The notices posted so far, delivered now.
    Lines notices()
    {
        MsgCenter::singleton()->beforeOneScene();
        Lines out;
        out.swap(_log->lines);
        return out;
    }

    // Frames of the game: messages, the scheduler with its timers, then every registered unit.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            engine::Director::getInstance()->mainLoop(kFrame);
            EntityMgr::singleton()->update(kFrame);
        }
    }

    // Frames up to the moment that many seconds after the first.
    static void seconds(float s) { frames(int(s * 60.0f + 0.5f)); }

    // A costume of that template for the slot, on the player's current costume page (or another).
    Equipment* wearCostume(unsigned templateID, int slot, int page = -1)
    {
        Equipment* piece = newPiece(templateID, slot, true);
        _player->addFashion(page < 0 ? _player->getCurFashionPage() : page, piece);
        return piece;
    }

    // An empty piece of a new template of that id for the slot.
    static Equipment* newPiece(unsigned templateID, int slot, bool costume)
    {
        const int type = slot == 0 ? 10 : slot <= 5 ? 19 + slot : 24 + slot;
        engine::Dictionary* row = engine::Dictionary::create();
        row->setString("ID", std::to_string(templateID));
        row->setString("Type", std::to_string(type));
        row->setString("Fashion", costume ? "1" : "0");
        auto* temp = new EquipmentTemplate();
        EXPECT_TRUE(temp->initWithDataLine(row));
        EntityMgr::singleton()->addTemplate("EquipmentTemplate", temp);
        EntityMgr::singleton()->addTemplate("ItemTemplate", temp);
        auto* piece = new Equipment();
        piece->setTemplate(temp);
        piece->autorelease();
        temp->release();
        return piece;
    }

    // A worn piece of that template in the slot of the player's current page.
    Equipment* wearPiece(unsigned templateID, int slot)
    {
        Equipment* piece = newPiece(templateID, slot, false);
        _player->addEquipment(piece, true);
        return piece;
    }

    // The holder, once a fight against the other unit starts or ends.
    void enter(EquipEffect* effect) { effect->onEnterBattle(_holder, _other); }
    void leave(EquipEffect* effect) { effect->onLeaveBattle(_holder, _other, BattleResult::WON); }

    void resetUnits()
    {
        for (Unit* unit : { static_cast<Unit*>(_holder), static_cast<Unit*>(_other), static_cast<Unit*>(_player) })
            unit->removeAllSkillBuffs(true, true);
        _holder->setCurHP(500);
        _holder->setCurMP(100);
        _other->setCurHP(1000);
        notices();
    }

    MyPlayer* _player = nullptr;
    WorldUnit* _holder = nullptr;
    WorldUnit* _other = nullptr;
    NoticeLog* _log = nullptr;
    engine::RefVector<EquipEffect> _kept;
    std::vector<std::string> _saved_paths;
};

} // namespace equip_effect_test
