/*
 * Checks the equipment affixes that raise the level of one skill each. The first fixture adds bare
 * table rows and asks each affix for its benefit without any unit, then checks that no affix
 * counts while there is no player. The second starts the controller from the shipped data and
 * teaches the player a skill, to show that an affix counts only once its skill is learned. The
 * controller is a singleton used by both, so the tests destroy it when they are done.
 */
#include "src/model/skill/EquipEffectSkill.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "mylib/common/msgcenter.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/skill/EquipEffectFixture.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillTemplate.h"
#include "support/outputmask.h"

namespace
{

using EquipEffectSkillTest = EquipEffectFixture;

// An affix id and the one skill it raises. The skill cannot be worked out from the id: 1088 raises
// 114005, but 1089 goes back to 109002, so each pair is written out.
struct Case {
    unsigned id;
    unsigned skill;
};

// clang-format off
const Case CASES[] = {
    {1000, 100000}, {1001, 101000}, {1002, 101100}, {1003, 102000}, {1004, 102001},
    {1005, 102002}, {1006, 102003}, {1007, 102004}, {1008, 102005}, {1009, 103000},
    {1010, 103001}, {1011, 103002}, {1012, 103003}, {1013, 103100}, {1014, 103101},
    {1015, 103102}, {1016, 103103}, {1017, 104000}, {1018, 104001}, {1019, 104002},
    {1020, 104100}, {1021, 104101}, {1022, 104102}, {1023, 105000}, {1024, 105001},
    {1025, 105002}, {1026, 105003}, {1027, 105004}, {1028, 105005}, {1029, 106000},
    {1030, 106001}, {1031, 106002}, {1032, 106003}, {1033, 106100}, {1034, 106101},
    {1035, 106102}, {1036, 107000}, {1037, 107001}, {1038, 107002}, {1039, 107003},
    {1040, 107004}, {1041, 107005}, {1042, 107100}, {1043, 107101}, {1044, 107102},
    {1045, 108000}, {1046, 108001}, {1047, 108002}, {1048, 109000}, {1049, 109001},
    {1050, 109100}, {1051, 109101}, {1052, 109102}, {1053, 110000}, {1054, 110001},
    {1055, 110002}, {1056, 110003}, {1057, 110004}, {1058, 110005}, {1059, 110100},
    {1060, 110101}, {1061, 110102}, {1062, 111000}, {1063, 111001}, {1064, 111002},
    {1065, 111003}, {1066, 111004}, {1067, 111005}, {1068, 112000}, {1069, 112001},
    {1070, 112002}, {1071, 112100}, {1072, 112101}, {1073, 113000}, {1074, 113001},
    {1075, 113002}, {1076, 113003}, {1077, 113004}, {1078, 113005}, {1079, 113101},
    {1080, 113102}, {1081, 113103}, {1082, 113104}, {1083, 114000}, {1084, 114001},
    {1085, 114002}, {1086, 114003}, {1087, 114004}, {1088, 114005}, {1089, 109002},
    {1090, 112102}, {1091, 113100}, {1092, 113105},
};
// clang-format on

TEST_F(EquipEffectSkillTest, EachAffixRaisesItsOwnSkill)
{
    const unsigned count = sizeof(CASES) / sizeof(CASES[0]);
    for (unsigned i = 0; i < count; ++i) {
        const Case& c = CASES[i];
        // Another skill of the list, and the ids next to this one, get nothing.
        unsigned other = CASES[(i + 1) % count].skill;
        // The negative value shows that the level is handed through with its sign and is not cut
        // off at zero.
        for (int levels : { 3, -5 }) {
            SCOPED_TRACE("id " + std::to_string(c.id) + " levels " + std::to_string(levels));
            addRow(c.id);
            // The second parameter, 7, must not show up in any answer; the benefit is the first
            // parameter alone.
            EquipEffect* effect = EquipEffect::create(c.id, levels, 7);
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->getSkillBenefit(nullptr, c.skill), levels);
            EXPECT_EQ(effect->getSkillBenefit(nullptr, other), 0);
            // Neighbouring ids are often real skills of the list, such as 102001 and 102002, so
            // matching a range instead of the exact id would fail here.
            EXPECT_EQ(effect->getSkillBenefit(nullptr, c.skill + 1), 0);
            EXPECT_EQ(effect->getSkillBenefit(nullptr, c.skill - 1), 0);
            for (int a = 0; a < UNIT_ATTRIB_COUNT; ++a) {
                EXPECT_EQ(effect->getAttribBenefit(nullptr, UnitAttrib(a)), 0);
                EXPECT_EQ(effect->getAttribGain(nullptr, UnitAttrib(a)), 0.0f);
            }
        }
    }
}

TEST_F(EquipEffectSkillTest, DoesNotCountWithoutAPlayer)
{
    // Drops any controller left from before, so that the next call builds a new one, which has no
    // player until init() is called.
    GameController::destroySingleton();
    ASSERT_EQ(GameController::singleton()->getMyPlayer(), nullptr);
    addRow(1000);
    EquipEffect* effect = EquipEffect::create(1000, 3, 0);
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->isFffective());
    // The check above created a controller again; it is removed so that later tests do not find
    // it.
    GameController::destroySingleton();
}

// The controller started from the shipped data, so that its player learns skills as in the game.
class EquipEffectSkillPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before they are replaced, since TearDown() puts them back. The new paths must be
        // set before init(), which loads the shipped data through them.
        _saved_paths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
        GameController::singleton()->init();
        player = GameController::singleton()->getMyPlayer();
        // A failure here skips the test body, so the tests can use the player without checking it,
        // while TearDown() still runs.
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override
    {
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        EntityMgr::destroySingleton();
        MsgCenter::destroySingleton();
        engine::Director::destroyInstance();
        // Releases objects still waiting in the pool, so that they do not live on into the next
        // test.
        engine::AutoreleasePool::getInstance()->clear();
        engine::FileUtils::getInstance()->setSearchPaths(_saved_paths);
    }

    // As a member it is in force before SetUp() and until after TearDown(), so it covers the
    // loading and the clearing as well.
    testing_support::OutputMaskGuard _mask { 0 };
    std::vector<std::string> _saved_paths;
    // Belongs to the controller and is not released here; it is no longer valid once TearDown()
    // has destroyed the controller.
    MyPlayer* player = nullptr;
};

TEST_F(EquipEffectSkillPlayerTest, CountsOnlyForALearnedSkill)
{
    ASSERT_EQ(player->getOwnSkill(101000), nullptr);
    // No row is added first, as the shipped table supplies it. 1001 raises 101000, and 1009 raises
    // 103000, which stays unlearned and serves as the counterexample.
    EquipEffect* affix = EquipEffect::create(1001, 3, 0);
    EquipEffect* other = EquipEffect::create(1009, 3, 0);
    ASSERT_NE(affix, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(affix->isFffective());
    // The answer is what the affix gives, learned or not; the player's level sum decides.
    EXPECT_EQ(affix->getSkillBenefit(player, 101000), 3);

    HeroSkill* skill = HeroSkill::createWithSkillID(101000);
    ASSERT_NE(skill, nullptr);
    player->addOwnSkill(skill);
    // The same affix object changes its answer, so the learned skills are looked up at each call
    // and not fixed at creation.
    EXPECT_TRUE(affix->isFffective());
    EXPECT_FALSE(other->isFffective());
}

} // namespace
