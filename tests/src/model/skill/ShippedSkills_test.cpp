// Checks the shipped skill table against the shipped skill scripts: every skill has its script
// entry, reads its description without a placeholder left, and builds its steps without a warning;
// the fight skills do something to the monster they are used on, and the passives stay on the
// player. The game is started from the shipped data as the command-line program starts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/behavior.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "support/outputmask.h"
#include "support/worldteardown.h"

namespace
{

// SetUp starts the game from the resource directory and gathers the loaded skill templates, and
// two of the tests walk that list, so a skill added to the table is covered without a change here.
// The templates, the player and the monsters are borrowed pointers that the tests never release.
class ShippedSkillsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _saved_paths = engine::FileUtils::getInstance()->getSearchPaths();
        // The message script is named by a relative path, so the search paths must lead to the
        // resource directory before it is loaded. The old paths are saved first because TearDown
        // hands them back.
        engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
        ASSERT_TRUE(MsgMap::singleton()->loadFromLua("script/uni/msgnumber.lua", "g_msg"));
        GameController::singleton()->init();
        _player = GameController::singleton()->getMyPlayer();
        ASSERT_NE(_player, nullptr);
        EntityMgr::singleton()->forEachTemplateWithType<SkillTemplate>([this](SkillTemplate* temp) {
            if (temp)
                _skills.push_back(temp);
            return true;
        });
        // An empty list would let the looping tests pass without checking a single skill.
        ASSERT_FALSE(_skills.empty());
    }

    void TearDown() override { testing_support::tearDownWorld(nullptr, _saved_paths); }

    // A registered boss of monster kind 2001 at level 10, far from dying of one skill.
    Monster* boss()
    {
        auto* request = engine::Dictionary::create();
        request->setInt("id", 2001);
        request->setInt("r", 4);
        request->setInt("lv", 10);
        // EXPECT is used here because the ASSERT macros of GoogleTest return without a value and
        // so need a void function. On failure the callers get null and assert on it themselves.
        Monster* monster = EntityMgr::singleton()->createEntity<Monster>(0, request);
        EXPECT_NE(monster, nullptr);
        if (monster) {
            EXPECT_TRUE(EntityMgr::singleton()->addEntity(monster));
        }
        return monster;
    }

    // As a member the guard is built before SetUp runs, so the mask already holds while the game
    // starts.
    testing_support::OutputMaskGuard _mask { 0xff000aaau };
    std::vector<std::string> _saved_paths;
    MyPlayer* _player = nullptr;
    std::vector<SkillTemplate*> _skills;
};

TEST_F(ShippedSkillsTest, EverySkillHasItsScriptEntry)
{
    lua_State* L = ScriptMgr::singleton()->getLuaState();
    ASSERT_NE(L, nullptr);
    Monster* monster = boss();
    ASSERT_NE(monster, nullptr);
    for (SkillTemplate* temp : _skills) {
        const unsigned id = temp->getID();
        SCOPED_TRACE("skill " + std::to_string(id));
        // The table and the skill's entry stay on the Lua stack while the three fields are looked
        // up. Each field is popped after its check and these two afterwards, so the stack does not
        // grow from skill to skill.
        lua_getglobal(L, "g_skills");
        ASSERT_TRUE(lua_istable(L, -1));
        lua_rawgeti(L, -1, lua_Integer(id));
        ASSERT_TRUE(lua_istable(L, -1));
        for (const char* entry : { "description", "condition", "use" }) {
            lua_getfield(L, -1, entry);
            EXPECT_TRUE(lua_isfunction(L, -1)) << entry;
            lua_pop(L, 1);
        }
        lua_pop(L, 2);

        for (int level = 1; level <= temp->_max_level; ++level) {
            const std::string text = SkillMgr::singleton()->getSkillDescription(id, level);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find('<'), std::string::npos) << text;
        }
        EXPECT_EQ(SkillMgr::singleton()->checkUseSkill(id, _player, monster), 0);
        // The capture begins after the description and condition calls, so what it holds comes
        // from building the steps. A new one per skill ties a warning to the skill named in the
        // trace.
        engine::LogCapture log;
        for (int level = 1; level <= temp->_max_level; ++level)
            EXPECT_NE(SkillMgr::singleton()->parseSkillUse(id, level, _player, monster), nullptr);
        EXPECT_FALSE(log.contains("(WARN)"));
        EXPECT_FALSE(log.contains("(ERROR)"));
    }
}

TEST_F(ShippedSkillsTest, FightSkillsActOnTheMonster)
{
    for (SkillTemplate* temp : _skills) {
        if (temp->getType() != SKILL_TYPE_FIGHT)
            continue;
        SCOPED_TRACE("skill " + std::to_string(temp->getID()));
        Monster* monster = boss();
        ASSERT_NE(monster, nullptr);
        const int full = monster->getCurHP();
        // Lost hit points of the player count as a sign of action below, so a loss left by the
        // previous skill would make this one pass at once.
        _player->setCurHP(_player->getFinMaxHP());
        ASSERT_NE(SkillMgr::singleton()->use(temp->getID(), 1, _player, monster), nullptr);
        bool acted = false;
        // The skill gets 180 frames of a sixtieth of a second, three seconds in all, and the loop
        // ends at the first sign of action.
        for (int frame = 0; frame < 180 && !acted; ++frame) {
            _player->update(1.0f / 60.0f);
            monster->update(1.0f / 60.0f);
            acted = monster->getCurHP() < full || !monster->getSkillEffects().empty()
                || !_player->getSkillEffects().empty() || _player->getCurHP() < _player->getFinMaxHP();
        }
        EXPECT_TRUE(acted);
        // The next skill must start with empty effect lists, or old effects would count as its
        // action. The chain is cancelled and updated with no time passing before the buffs go, and
        // the monster is unregistered last.
        _player->getSkillChain()->cancelAllBehaviors();
        _player->update(0.0f);
        _player->removeAllSkillBuffs(true, false);
        monster->removeAllSkillBuffs(true, true);
        EntityMgr::singleton()->removeEntity(monster);
    }
}

TEST_F(ShippedSkillsTest, LearnedPassivesStayOnThePlayerAndTimedOnesAreTemporary)
{
    _player->setLevel(5);
    const int defence = _player->getFinDefense();
    // Skill 102000 is refused with 248 until 100000 has been learned, so the order of these three
    // calls is part of the check.
    ASSERT_EQ(_player->learnSkill(102000), 248);
    ASSERT_EQ(_player->learnSkill(100000), 0);
    ASSERT_EQ(_player->learnSkill(102000), 0);
    // Iron Body: blows taken weaker and 3 defence, in the permanent list.
    EXPECT_EQ(_player->getPermanentEffects().size(), 2u);
    EXPECT_TRUE(_player->getSkillEffects().empty());
    EXPECT_EQ(_player->getFinDefense(), defence + 3);
    // Leaving a fight keeps them.
    _player->onLeaveBattle(nullptr, BattleResult::WON);
    EXPECT_EQ(_player->getFinDefense(), defence + 3);

    // The same step with a duration goes into the temporary list inside a timed wrapper.
    ASSERT_EQ(luaL_dostring(ScriptMgr::singleton()->getLuaState(),
                  "g_skills[102000].use = function() return { { type = 'attrib benefit', src = 'caster', attr = 4, "
                  "bene = 3, duration = 5 } } end"),
        LUA_OK);
    // The script function was replaced in the running Lua state, and this reset is what builds the
    // learned passives again from it.
    _player->resetPassiveSkillEffect();
    EXPECT_TRUE(_player->getPermanentEffects().empty());
    // The single step of the script fills two places, with the timed wrapper at index 0.
    ASSERT_EQ(_player->getSkillEffects().size(), 2u);
    EXPECT_NE(dynamic_cast<SkillShortEffect*>(_player->getSkillEffects().at(0)), nullptr);
    _player->removeAllSkillBuffs(true, true);
}

} // namespace
