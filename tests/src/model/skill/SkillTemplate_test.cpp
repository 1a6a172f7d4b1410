/*
 * Feeds parsed JSON records to a blank learned skill and checks which are taken, how the level is
 * bounded and what a refusal leaves behind. It then drives the level directly to both ends of the
 * int range.
 */
#include "src/model/skill/SkillTemplate.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/PlayerFixture.h"
#include "support/outputmask.h"

namespace
{

using player_fixture::PlayerFixture;

class HeroSkillTest : public PlayerFixture
{
};

TEST_F(HeroSkillTest, HostileSkillRecordsAreClampedOrRefused)
{
    struct Case {
        const char* record;
        bool taken;
        unsigned id;
        int level;
    };
    // Taken levels are held to 1 through 999. The id 4294967296100000 equals 2^32 * 1000000 +
    // 100000, so cutting it to 32 bits would turn it into the valid 100000; it must be refused
    // instead.
    const Case cases[] = {
        { "[100000,3]", true, 100000, 3 },
        { "[\"100000\",\"3\",\"9\"]", true, 100000, 3 },
        { "[100000,2147483647]", true, 100000, 999 },
        { "[100000,-2147483648]", true, 100000, 1 },
        { "[100000,0]", true, 100000, 1 },
        { "[100000,{}]", false, 0, 7 },
        { "[100000,\"3x\"]", false, 0, 7 },
        { "[4294967296100000,3]", false, 0, 7 },
        { "[4242,3]", false, 0, 7 },
        { "[[100000],3]", false, 0, 7 },
        { "[100000]", false, 0, 7 },
        { "{\"0\":100000,\"1\":3}", false, 0, 7 },
    };
    testing_support::OutputMaskGuard quiet(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        JsonObject parser;
        engine::Ref* parsed = parser.parseJsonAsObject(c.record, -1);
        ASSERT_NE(parsed, nullptr);
        HeroSkill* skill = HeroSkill::createWithSkillID(0);
        // Level 7 is neither bound of the clamp nor a level in the records, so finding it
        // afterwards proves the refusal wrote nothing.
        skill->setLevel(7);
        EXPECT_EQ(skill->unpack(parsed), c.taken);
        // A refused record leaves the skill as it was.
        EXPECT_EQ(skill->getSkillID(), c.id);
        EXPECT_EQ(skill->getLevel(), c.level);
        EXPECT_EQ(skill->getIndexKey() != 0, c.taken);
        parsed->release();
    }

    // Levels added to a skill at 2^31 - 1 stay there.
    HeroSkill* skill = HeroSkill::createWithSkillID(100000);
    ASSERT_NE(skill, nullptr);
    // setLevel keeps values far beyond the 999 that unpack allows.
    skill->setLevel(INT_MAX);
    skill->addLevel(1);
    EXPECT_EQ(skill->getLevel(), INT_MAX);
    skill->setLevel(INT_MIN);
    skill->addLevel(-1);
    EXPECT_EQ(skill->getLevel(), INT_MIN);
}

} // namespace
