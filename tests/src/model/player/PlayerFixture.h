// A fixture for the hero, player, item and package tests: a small data set of hero levels, skills,
// equipment, consumables and affix rows written into a fresh folder and loaded into the registry,
// with a deterministic random source. Everything it files or registers is dropped when the test
// ends; it never reads the shipped data.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/ref.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/tools.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Hero.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace player_fixture
{

// Level 4 is the last: it has no next level.
inline const char* const kLevels = "Hero levels\n"
                                   "ID,NextExp,MaxHP,MaxMP,Attack,Defense,FireRes,ColdRes,LightRes,PoisonRes,Hit,"
                                   "Dodge,Critical,CritDam\n"
                                   "1,100,200,50,20,10,1,2,3,4,80,5,6,150\n"
                                   "2,150,240,60,24,12,2,3,4,5,82,6,7,151\n"
                                   "3,200,280,70,28,14,3,4,5,6,84,7,8,152\n"
                                   "4,0,320,80,32,16,4,5,6,7,86,8,9,153\n";

// Group 7 lists its ids out of order; 100001 cools down for less than a millisecond.
inline const char* const kSkills = "Skills\n"
                                   "ID,Name,Desc,IconID,Type,Group,ManaCost,Cooldown,MaxLevel,PointReq,Condition\n"
                                   "100000,sk_strike,sk_strike_desc,5,1,1,10,1.5,5,0,\n"
                                   "100001,sk_flick,,6,1,2,0,0.0004,5,0,\n"
                                   "102000,sk_skin,,7,3,3,0,0,5,0,\n"
                                   "108002,sk_sight,,8,2,12,20,60,1,0,\n"
                                   "1203,sk_c,,9,1,7,0,0,1,9,8\n"
                                   "1201,sk_a,,9,1,7,0,0,1,4,5;6\n"
                                   "1202,sk_b,,9,1,7,0,0,1,7,\n"
                                   "1300,sk_untyped,,9,,8,0,0,1,0,\n";

// No piece draws effects of its own: the tests give them their effects.
inline const char* const kEquipment = "Equipment\n"
                                      "ID,ItemName,Type,Quality,LevelReq,AttrLvUpLmt,AtkSpdMult,Fashion,Base1,Base2\n"
                                      "10,eq_sword,10,2,1,20,130,0,0,0\n"
                                      "11,eq_axe,12,3,5,30,85,0,0,0\n"
                                      "20,eq_helm,20,2,1,20,0,0,0,0\n"
                                      "21,eq_mail,21,1,1,20,0,0,0,0\n"
                                      "30,eq_ring,30,3,1,20,0,0,0,0\n"
                                      "40,eq_hat,20,3,1,20,0,1,0,0\n"
                                      "50,eq_drawn,20,2,5,30,0,0,9,0\n";

// 502 never stacks; 501 carries an affix of its own.
inline const char* const kConsumables = "Consumables\n"
                                        "ID,ItemName,ItemDesc,Type,Quality,UseEffect,CanStack,Price,Param,"
                                        "Specialization,Affix1,Affix2\n"
                                        "500,it_potion,it_potion_desc,40,1,9,10,5,3,0,0,0\n"
                                        "501,it_gem,,43,2,0,10,30,0,0,5,0\n"
                                        "502,it_ore,,45,1,0,1,2,0,0,0,0\n"
                                        "503,it_box,,47,2,14,10,0,0,0,0,0\n"
                                        "504,it_scroll,,41,2,1,10,0,0,0,0,0\n";

// The affix rows the tests use: 1 attack, 3 minimum attack, 4 maximum attack, 5 maximum hit
// points, 6 its percent, 9 defence, 22 hit, 23 critical chance, 102 extra red bottles, 1000 the
// level of skill 100000.
inline const unsigned kEffectIDs[] = { 1, 2, 3, 4, 5, 6, 9, 22, 23, 102, 1000 };

class PlayerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::setRandomSource(engine::makeSeededRandom(7));
        _folder.write("data/exp.csv", kLevels);
        _folder.write("data/skill.csv", kSkills);
        _folder.write("data/equip.csv", kEquipment);
        _folder.write("data/item.csv", kConsumables);
        EntityMgr* mgr = EntityMgr::singleton();
        ASSERT_TRUE(mgr->initTemplatesWithFile<HeroTemplate>("data/exp.csv", {}));
        ASSERT_TRUE(mgr->initTemplatesWithFile<SkillTemplate>("data/skill.csv", {}));
        ASSERT_TRUE(mgr->initTemplatesWithFile<EquipmentTemplate>(
            "data/equip.csv", [mgr](EquipmentTemplate* temp) { mgr->addTemplate("ItemTemplate", temp); }));
        ASSERT_TRUE(mgr->initTemplatesWithFile<ConsumableTemplate>(
            "data/item.csv", [mgr](ConsumableTemplate* temp) { mgr->addTemplate("ItemTemplate", temp); }));
        for (unsigned id : kEffectIDs) {
            engine::Dictionary* row = engine::Dictionary::create();
            row->setString("ID", std::to_string(id));
            row->setString("Property", "effect_" + std::to_string(id));
            auto* temp = new EquipEffectTemplate();
            ASSERT_TRUE(temp->initWithDataLine(row));
            mgr->addTemplate("EquipEffectTemplate", temp);
            temp->release();
        }
        SkillMgr::singleton()->init();
    }

    void TearDown() override
    {
        engine::safeRelease(_held_player);
        ScriptMgr::destroySingleton();
        EntityMgr::singleton()->clearAllEntities();
        engine::AutoreleasePool::getInstance()->clear();
        EntityMgr::singleton()->clearAllTemplates();
        SkillMgr::singleton()->init();
        NewLocalStringMgr::destroySingleton();
        engine::setRandomSource({});
    }

    // A piece of that template with no effects.
    static Equipment* makePiece(unsigned templateId)
    {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", std::to_string(templateId));
        data->setString("lv", "1");
        return dynamic_cast<Equipment*>(Item::createWithIDAndData(templateId, data));
    }

    // Files an equipment template made from the given cells (every other column empty).
    static EquipmentTemplate* addEquipmentTemplate(const std::map<std::string, std::string>& cells)
    {
        engine::Dictionary* row = engine::Dictionary::create();
        for (const auto& cell : cells)
            row->setString(cell.first, cell.second);
        auto* temp = new EquipmentTemplate();
        temp->autorelease();
        EXPECT_TRUE(temp->initWithDataLine(row));
        EntityMgr::singleton()->addTemplate("EquipmentTemplate", temp);
        EntityMgr::singleton()->addTemplate("ItemTemplate", temp);
        return temp;
    }

    // A piece of that template drawn at the level.
    static Equipment* makeDrawnPiece(unsigned templateId, int level)
    {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", std::to_string(templateId));
        data->setString("lv", std::to_string(level));
        return dynamic_cast<Equipment*>(Item::createWithIDAndData(templateId, data));
    }

    // Starts the script manager with one root file holding the source.
    void startScripts(const std::string& source)
    {
        _folder.write("formulas.lua", source);
        ScriptMgr::singleton()->setRootFile({ _folder.path() + "formulas.lua" });
        ASSERT_TRUE(ScriptMgr::singleton()->start());
    }

    static void runLua(const std::string& chunk)
    {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), LUA_OK) << lua_tostring(L, -1);
    }

    // The value of a script expression as text (nil as "nil").
    static std::string eval(const std::string& expression)
    {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        if (!L || luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != LUA_OK)
            return "<error>";
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    static Consumable* makeStack(unsigned templateId, int count)
    {
        auto* item = dynamic_cast<Consumable*>(Item::createWithIDAndData(templateId, nullptr));
        if (item)
            item->setCount(count);
        return item;
    }

    // A player of hero level 1, held until the test ends.
    MyPlayer* holdPlayer()
    {
        engine::safeRelease(_held_player);
        _held_player = EntityMgr::singleton()->createEntity<MyPlayer>(1);
        engine::safeRetain(_held_player);
        return _held_player;
    }

    testing_support::OutputMaskGuard _mask { 0 };
    testing_support::TempFolder _folder;

private:
    MyPlayer* _held_player = nullptr;
};

} // namespace player_fixture
