/*
 * Runs monsters through their life: CSV rows become stat and kind templates, a request record
 * picks a kind and a stat row, and the built monster is checked for attributes, saving and
 * loading, script hooks and death. The first tests use two small tables written to a temporary
 * folder, so expected numbers can be worked out by hand. Later fixtures add a Lua script, the full
 * game controller, and the shipped tables. State lives in process-wide singletons such as
 * EntityMgr, MsgCenter and ScriptMgr, so setup and teardown order matters. Death messages are
 * queued and become visible once beforeOneScene() has run.
 */
#include "src/model/world/Monster.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <climits>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Pet.h"
#include "support/outputmask.h"
#include "support/records.h"
#include "support/tempfolder.h"

namespace
{

// Row 51 is level 5 rank 1, row 82 level 8 rank 2 (the ID column is not what names them); the last
// row's level and rank lie beyond their ranges and make it row 999999 (level 99999, rank 9).
const char* const kStats = R"csv(Monster stats
ID,Level,Rank,Life,Mana,MinDam,MaxDam,FireDam,ColdDam,LightDam,PoisonDam,Defense,FireRes,ColdRes,LightRes,PoisonRes,Hit,Dodge,Critical,CritDam,AttackSpeed,Exp,Gold
0,5,1,100,50,100,200,10,20,30,40,25,10,20,30,40,90,15,5,150,,30,12
0,8,2,300,60,100,150,15,0,0,0,33,7,7,7,7,100,20,6,160,120,80,40
0,2147483647,12,900,90,100,150,15,0,0,0,33,7,7,7,7,100,20,6,160,120,80,40
)csv";

// 1 plain (default multipliers but for the resistances), 2 with a level offset and two hits, 3 with three hits, 4
// without a model (refused), 5 with AtkTimes 0 and odd cells, 6 with a level offset beyond its range.
const char* const kKinds = R"csv(Monster kinds
ID,Name,MonsterLevel,AtkTimes,Life,Mana,MinDam,MaxDam,FireDam,ColdDam,LightDam,PoisonDam,Defense,FireRes,ColdRes,LightRes,PoisonRes,Hit,Dodge,Critical,CritDam,AttackSpeed,Exp,Gold,DeathSound,Buff,MonsterModel,Category,QuestDrop,FirstDrop,TipsPos,Tips1,Tips2,Tips3
1,name_plain,,,,,,,,,,,,1,1,1,1,,,,,,,,"a.mp3,b.mp3",7;9,11;12,1;3;8,"500,3;501;502,0",600,"4,80",w1,,w3
2,name_offset,3,2,1.5,1,1,1,1,1,1,1,1,0.5,0,0,0,1,1,1,1,0.5,2,1,,,21,33,,,12,,,
3,name_triple,0,3,1,1,1,1,1,1,1,1,1,0,0,0,0,1,1,1,1,1,1,1,,,31,,,,,,,
4,name_nomodel,0,1,1,1,1,1,1,1,1,1,1,0,0,0,0,1,1,1,1,1,1,1,,,,,,,,,,
5,name_odd,0,0,1,1,1,1,1,1,1,1,1,0,0,0,0,1,1,1,1,1,1,1,,,51,-1;45,,,,,,
6,name_deep,2147483647,1,1,1,1,1,1,1,1,1,1,0,0,0,0,1,1,1,1,1,1,1,,,61,,,,,,,
)csv";

// Builds the record a monster is created from. Values go in as strings, and a null rate leaves the
// key out altogether, which must build the same monster as rate 1. The level is the requested one,
// before the kind adds its own MonsterLevel offset.
engine::Dictionary* request(unsigned id, int rank, int level, const char* rate)
{
    engine::Dictionary* d = engine::Dictionary::create();
    d->setString("id", std::to_string(id));
    d->setString("r", std::to_string(rank));
    d->setString("lv", std::to_string(level));
    if (rate)
        d->setString("rate", rate);
    return d;
}

// An effect that gives a percent gain to one attribute.
class GainEffect : public SkillEffect
{
public:
    GainEffect(UnitAttrib attribute, float percent)
        : _attribute(attribute)
        , _percent(percent)
    {
    }
    // The gain is a percentage: 10 on ATTRIB_ATTACK turns an attack of 60 into 66. Other
    // attributes get 0, so one effect cannot disturb the rest of the sheet, and both units are
    // ignored.
    float getAttribGain(Unit*, Unit*, UnitAttrib attribute) override
    {
        return attribute == _attribute ? _percent : 0.0f;
    }

private:
    UnitAttrib _attribute;
    float _percent;
};

class MonsterTest : public ::testing::Test
{
protected:
    // Both tables must be loaded before make() is called, because building a monster looks up its
    // kind and its stat row. The random source is fixed so that a drawn value such as the facing
    // is the same on every run; a test that cares about the draw installs its own.
    void SetUp() override
    {
        // Every line, check failures included.
        _saved_mask = GetOutputMask();
        SetOutputMask(0xff000000u);
        _folder.write("data/monsterstats.csv", kStats);
        _folder.write("data/monster.csv", kKinds);
        EntityMgr* mgr = EntityMgr::singleton();
        ASSERT_TRUE(mgr->initTemplatesWithFile<MonsterStatTemplate>("data/monsterstats.csv", {}));
        ASSERT_TRUE(mgr->initTemplatesWithFile<MonsterTemplate>("data/monster.csv", {}));
        engine::setRandomSource([] { return 7u; });
    }

    // The order matters: the manager drops its entities, the pool then frees the monsters that
    // waited there, and the templates go last. The random source and the output mask are
    // process-wide, so they are put back for the tests that follow.
    void TearDown() override
    {
        SetOutputMask(_saved_mask);
        engine::setRandomSource({});
        EntityMgr::singleton()->clearAllEntities();
        // Monsters name their kind when they are freed: drain them before the templates go.
        engine::AutoreleasePool::getInstance()->clear();
        EntityMgr::singleton()->clearAllTemplates();
    }

    // Returns null when the build is refused. The monster belongs to the autorelease pool and is
    // not registered with the manager, so a test that clears the pool must retain it first, and a
    // test that looks it up by index key must call addEntity() itself.
    Monster* make(unsigned id, int rank, int level, const char* rate = nullptr)
    {
        return EntityMgr::singleton()->createEntity<Monster>(0, request(id, rank, level, rate));
    }

    testing_support::TempFolder _folder;
    uint32_t _saved_mask = 0;
};

// The row name is level x 10 + rank, so level 8 rank 2 gives 82. The ID cells all hold 0, and the
// null result for template 0 shows that they are not used as names.
TEST_F(MonsterTest, StatRowsAreNamedByLevelAndRank)
{
    EntityMgr* mgr = EntityMgr::singleton();
    EXPECT_EQ(MonsterStatTemplate::getIDWithLevelRank(8, 2), 82u);
    MonsterStatTemplate* row = mgr->getTemplate<MonsterStatTemplate>(51);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getStats().attackSpeed, 100); // empty cell
    EXPECT_EQ(row->getStats().gold, 12);
    EXPECT_EQ(mgr->getTemplate<MonsterStatTemplate>(82)->getStats().attackSpeed, 120);
    EXPECT_EQ(mgr->getTemplate<MonsterStatTemplate>(0), nullptr);
}

// Walks the cell formats of the kind table: empty cells that fall back to defaults, lists split by
// semicolons, and pairs split by commas. Accessors that take an index answer an empty string or 0
// when it is out of range, negative indexes included.
TEST_F(MonsterTest, KindRowReadsItsCells)
{
    EntityMgr* mgr = EntityMgr::singleton();
    MonsterTemplate* plain = mgr->getTemplate<MonsterTemplate>(1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getName(),
        "name_plain"); // a key the string table lacks reads as itself
    EXPECT_EQ(plain->getAttackTimes(), 1);
    EXPECT_FLOAT_EQ(plain->getMultipliers().life, 1.0f);
    EXPECT_FLOAT_EQ(plain->getMultipliers().fireRes, 1.0f);
    EXPECT_EQ(plain->getDeadSoundsCount(), 2);
    EXPECT_EQ(plain->getDeadSoundWithIndex(1), "b.mp3");
    EXPECT_EQ(plain->getDeadSoundWithIndex(2), "");
    EXPECT_EQ(plain->getBuffCount(), 2);
    EXPECT_EQ(plain->getBuffIDWithIndex(1), 9u);
    EXPECT_EQ(plain->getBuffIDWithIndex(-1), 0u);
    EXPECT_EQ(plain->getModelIDs(), (std::vector<int> { 11, 12 }));
    EXPECT_EQ(plain->getCategroies(), (std::vector<unsigned> { 1, 3, 8 }));
    EXPECT_TRUE(plain->isCategroyOf(3));
    EXPECT_FALSE(plain->isCategroyOf(2));
    // Item 502 has weight 0 and is refused.
    EXPECT_EQ(plain->questDrops.size(), 2u);
    // Item 500 has weight 3 and item 501 names none, which counts as 1, so the total is 3 + 1 = 4.
    EXPECT_EQ(plain->questDrops.getTotalProbability(), 4);
    EXPECT_EQ(plain->firstDrops.size(), 1u);
    EXPECT_FLOAT_EQ(plain->getTipsOffset().x, 4.0f);
    EXPECT_FLOAT_EQ(plain->getTipsOffset().y, 80.0f);
    ASSERT_EQ(plain->getPopupWordsCount(), 2); // Tips2 is empty
    EXPECT_EQ(plain->getPopupWord(0), "w1");
    EXPECT_EQ(plain->getPopupWord(1), "w3");
    EXPECT_EQ(plain->getPopupWord(2), "");

    MonsterTemplate* offset = mgr->getTemplate<MonsterTemplate>(2);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->getLevelOffset(), 3);
    EXPECT_FLOAT_EQ(offset->getTipsOffset().y, 150.0f); // "12" is a single number
    // Category numbers wrap at 32: 33 lands on bit 1, and -1 lands on bit 31. A cell out of range
    // therefore still sets a bit instead of being dropped.
    EXPECT_TRUE(offset->isCategroyOf(1)); // 33 sets bit 1

    // A refused row leaves no template behind, so a later request for kind 4 fails in the same way
    // as one for an unknown kind.
    EXPECT_EQ(mgr->getTemplate<MonsterTemplate>(4), nullptr); // no model
    MonsterTemplate* odd = mgr->getTemplate<MonsterTemplate>(5);
    ASSERT_NE(odd, nullptr);
    // AtkTimes 0 is read as 1. The attack is divided by the number of hits, so the divisor has to
    // be at least 1.
    EXPECT_EQ(odd->getAttackTimes(), 1);
    EXPECT_TRUE(odd->isCategroyOf(31)); // -1
    // The list is narrower than the bit test: the cell "-1;45" sets bits that isCategroyOf() can
    // see, yet none of them appears here.
    EXPECT_TRUE(odd->getCategroies().empty());
}

// A final value is the stat cell times the kind's multiplier, and most are then scaled by the
// rate. Resistances take an added bonus instead, while attack speed, experience and gold stay as
// they are. Fractions are cut off, not rounded.
TEST_F(MonsterTest, AttributesFollowKindRowAndRate)
{
    struct Case {
        const char* name;
        unsigned id;
        int rank, level;
        const char* rate;
        int level_out, hp, mp, min, max, fire, defense, fireRes, poisonRes, hit, crit, speed, exp, gold;
    };
    // For the last case, level 5 + offset 3 = 8 selects row 82. Life is 300 x 1.5 = 450,
    // experience 80 x 2 = 160, speed 120 x 0.5 = 60, and fire resistance 7 x 0.5 = 3.5, cut to 3.
    // At rate 3 on row 51, life is 100 x 3 = 300 and fire resistance is 10 + 39 = 49.
    const Case cases[] = {
        { "rate 1", 1, 1, 5, "1.0", 5, 100, 50, 100, 200, 10, 25, 10, 40, 90, 5, 100, 30, 12 },
        { "no rate", 1, 1, 5, nullptr, 5, 100, 50, 100, 200, 10, 25, 10, 40, 90, 5, 100, 30, 12 },
        { "rate 2.2 no bonus", 1, 1, 5, "2.2", 5, 220, 110, 220, 440, 22, 55, 10, 40, 198, 11, 100, 30, 12 },
        { "rate 3", 1, 1, 5, "3.0", 5, 300, 150, 300, 600, 30, 75, 49, 79, 270, 15, 100, 30, 12 },
        { "rate 3.8", 1, 1, 5, "3.8", 5, 380, 190, 380, 760, 38, 95, 89, 119, 342, 19, 100, 30, 12 },
        { "rate 6 bonus capped", 1, 1, 5, "6", 5, 600, 300, 600, 1200, 60, 150, 90, 120, 540, 30, 100, 30, 12 },
        // Level 5 of a kind with MonsterLevel 3 uses row 82; its resistances and speed skip the rate.
        { "level offset", 2, 2, 5, "1.0", 8, 450, 60, 60, 90, 9, 33, 3, 0, 100, 6, 60, 160, 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Monster* m = make(c.id, c.rank, c.level, c.rate);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getRank(), c.rank);
        EXPECT_EQ(m->getFinLevel(), c.level_out);
        EXPECT_EQ(m->getMaxHP(), c.hp);
        // A new monster starts full: current hit points and mana equal their maxima after the rate
        // has been applied.
        EXPECT_EQ(m->getCurHP(), c.hp);
        EXPECT_EQ(m->getMaxMP(), c.mp);
        EXPECT_EQ(m->getCurMP(), c.mp);
        EXPECT_EQ(m->getFinMinAttack(), c.min);
        EXPECT_EQ(m->getFinMaxAttack(), c.max);
        EXPECT_EQ(m->getFinFireAttack(), c.fire);
        EXPECT_EQ(m->getFinDefense(), c.defense);
        EXPECT_EQ(m->getFinFireResist(), c.fireRes);
        EXPECT_EQ(m->getFinPoisonResist(), c.poisonRes);
        EXPECT_EQ(m->getFinHit(), c.hit);
        EXPECT_EQ(m->getFinCritical(), c.crit);
        EXPECT_EQ(m->getFinAttackSpeed(), c.speed);
        EXPECT_EQ(m->getRawAttackSpeed(), c.speed);
        EXPECT_EQ(m->getExp(), c.exp);
        EXPECT_EQ(m->getGold(), c.gold);
    }
}

// The expected values fit 50 points for each unit of rate above 2.2, cut to a whole number and
// held between 0 and 80. Rate 3.0 gives 39 and not 40 because 2.2 has no exact float form, so the
// product falls just short. Rate 4.0 would give about 90 and is capped at 80.
TEST_F(MonsterTest, ResistanceBonusOfRate)
{
    struct Case {
        float rate;
        int bonus;
    };
    const Case cases[]
        = { { 1.0f, 0 }, { 2.2f, 0 }, { 3.0f, 39 }, { 3.8f, 79 }, { 4.0f, 80 }, { 100.0f, 80 }, { -5.0f, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(Monster::calResistBonus(c.rate), c.bonus);
    }
}

// The draw is taken modulo 100 and compared with 50. The values 149 and 50 sit on either side of
// that edge: 149 leaves 49 and faces left, while 50 faces right.
TEST_F(MonsterTest, FacingIsDrawn)
{
    engine::setRandomSource([] { return 149u; }); // 49: below 50
    EXPECT_EQ(make(1, 1, 5)->getDirection(), Direction::LEFT);
    engine::setRandomSource([] { return 50u; });
    EXPECT_EQ(make(1, 1, 5)->getDirection(), Direction::RIGHT);
}

// Each hit beyond the first adds 20 percent to the total, which is then split evenly. Two hits on
// row 82 give 100 x 1.2 / 2 = 60 and 150 x 1.2 / 2 = 90. Three hits on row 51 give 100 x 1.4 / 3 =
// 46 and 200 x 1.4 / 3 = 93, with fractions cut off.
TEST_F(MonsterTest, AttackIsSharedOverHits)
{
    struct Case {
        const char* name;
        unsigned id;
        int rank, level;
        bool upper, lower;
        float attackGain;
        int min, max;
    };
    // UPPER_ATTACK pulls the minimum up to the maximum, and LOWER_ATTACK pulls the maximum down to
    // the minimum. With both set they cancel out and the full range of 100 to 200 returns.
    const Case cases[] = {
        { "one hit", 1, 1, 5, false, false, 0, 100, 200 },
        { "two hits", 2, 2, 5, false, false, 0, 60, 90 },
        { "three hits", 3, 1, 5, false, false, 0, 46, 93 },
        { "two hits buffed", 2, 2, 5, false, false, 10, 66, 99 },
        { "upper attack", 1, 1, 5, true, false, 0, 200, 200 },
        { "lower attack", 1, 1, 5, false, true, 0, 100, 100 },
        { "both statuses", 1, 1, 5, true, true, 0, 100, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Monster* m = make(c.id, c.rank, c.level);
        ASSERT_NE(m, nullptr);
        if (c.upper)
            m->addAbnormalStatus(AbnormalStatus::UPPER_ATTACK);
        if (c.lower)
            m->addAbnormalStatus(AbnormalStatus::LOWER_ATTACK);
        GainEffect* gain = nullptr;
        if (c.attackGain != 0) {
            gain = new GainEffect(ATTRIB_ATTACK, c.attackGain);
            m->addSkillBuff(gain, true);
            // Gives up the reference that came from new. The monster has to hold its own, since
            // the attack values read below still ask this effect for its gain.
            gain->release();
        }
        EXPECT_EQ(m->getFinMinAttack(), c.min);
        EXPECT_EQ(m->getFinMaxAttack(), c.max);
        // The average is an integer division of the two shown values: (46 + 93) / 2 = 69.
        EXPECT_EQ(m->getFinAverageAttack(), (c.min + c.max) / 2);
    }
}

// A build fails without a crash and logs the check that stopped it. initWithID() refuses even kind
// 1, which exists, because a monster needs a whole record and an ID alone carries no rank or
// level.
TEST_F(MonsterTest, RefusedBuilds)
{
    engine::LogCapture log;
    Monster* monster = new Monster();
    EXPECT_FALSE(monster->initWithID(1));
    EXPECT_TRUE(log.contains("Monster::initWithID"));
    EXPECT_FALSE(monster->initWithData(nullptr));
    EXPECT_TRUE(log.contains("check failed: dict"));
    monster->release();

    EXPECT_EQ(make(99, 1, 5), nullptr);
    EXPECT_TRUE(log.contains("check failed: temp"));
    // Level 5 rank 3 are both in range, but 5 x 10 + 3 = 53 names a row the table lacks. The kind
    // is found and the build stops at the second lookup.
    EXPECT_EQ(make(1, 3, 5), nullptr); // row 53 does not exist
    EXPECT_TRUE(log.contains("check failed: msTemp"));
    EXPECT_TRUE(log.contains("src/model/Monster"));
}

// Levels and ranks from records and tables are clamped before level x 10 + rank names the stat row,
// so that no sum or product overflows.
TEST_F(MonsterTest, LevelsAndRanksStayInTheirRanges)
{
    MonsterStatTemplate* row = EntityMgr::singleton()->getTemplate<MonsterStatTemplate>(999999);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getStats().level, MONSTER_MAX_LEVEL);
    EXPECT_EQ(row->getStats().rank, MONSTER_MAX_RANK);
    // Values out of range give ID 0, which names no row, so a caller's lookup fails cleanly
    // instead of hitting the row of some overflowed product.
    EXPECT_EQ(MonsterStatTemplate::getIDWithLevelRank(INT_MAX, 1), 0u);
    EXPECT_EQ(MonsterStatTemplate::getIDWithLevelRank(1, INT_MAX), 0u);

    struct Case {
        const char* name;
        unsigned kind;
        int rank;
        int level;
        const char* clamped;
        int packedLevel;
    };
    // These cases end at level 99999 and rank 9, the one row near the limit that exists: 99999 x
    // 10 + 9 = 999999. The offset is added before clamping and in a type wider than int, as the
    // logged 2147483647 + 3 = 2147483650 shows.
    const Case cases[] = {
        { "a huge level", 1, 9, INT_MAX, "monster 1: level 2147483647 is outside 0 to 99999", 99999 },
        { "a huge rank", 1, INT_MAX, 99999, "monster 1: rank 2147483647 is outside 0 to 9", 99999 },
        { "a huge level plus the offset", 2, 9, INT_MAX, "monster 2: level 2147483650 is outside", 99996 },
        { "a huge offset", 6, 9, 5, "monster 6: level 100004 is outside", 0 },
    };
    // The table holds 2147483647 for this offset; it is already clamped when the row is read, so
    // the logged sum is 5 + 99999 = 100004.
    EXPECT_EQ(EntityMgr::singleton()->getTemplate<MonsterTemplate>(6)->getLevelOffset(), MONSTER_MAX_LEVEL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        Monster* monster = make(c.kind, c.rank, c.level);
        ASSERT_NE(monster, nullptr);
        EXPECT_TRUE(log.contains(c.clamped));
        EXPECT_EQ(monster->getLevel(), MONSTER_MAX_LEVEL);
        EXPECT_EQ(monster->getRank(), MONSTER_MAX_RANK);
        JsonObject* record = monster->pack();
        ASSERT_NE(record, nullptr);
        const std::string text = record->generateJsonString();
        // pack() saves the level with the kind's offset taken off again, so loading can add it
        // once more: 99999 - 3 = 99996, and for kind 6 99999 - 99999 = 0. The comma in the search
        // text stops a longer number from matching by its first digits.
        EXPECT_NE(text.find("\"lv\":" + std::to_string(c.packedLevel) + ","), std::string::npos) << text;
    }
}

// Saves a monster and loads it into a fresh one. Kind, rank, rate, tile, facing and scripts must
// survive, while attributes are worked out again from the tables.
TEST_F(MonsterTest, RecordRoundTrip)
{
    Monster* original = make(2, 2, 5, "3.0");
    ASSERT_NE(original, nullptr);
    original->setTilePosition(TileCoord(12, 34), false);
    original->setDirection(Direction::UP);
    original->addScript("OnDead", "print('gone')");
    // Wounds the monster so that the check on the loaded one means something: it must come back
    // with full hit points and not with 1.
    original->setCurHP(1);

    JsonObject* record = original->pack();
    ASSERT_NE(record, nullptr);
    const std::string text = record->generateJsonString();
    EXPECT_NE(text.find("\"lv\":5"), std::string::npos) << text; // the requested level, not 8
    EXPECT_EQ(text.find("chp"), std::string::npos) << text; // hit points are not saved

    JsonObject parser;
    engine::Ref* parsed = parser.parseJsonAsObject(text.c_str(), int(text.size()));
    auto* dict = dynamic_cast<engine::Dictionary*>(parsed);
    ASSERT_NE(dict, nullptr);
    Monster* loaded = new Monster();
    EXPECT_TRUE(loaded->unpack(dict));
    EXPECT_EQ(loaded->getTemplate(), original->getTemplate());
    EXPECT_EQ(loaded->getRank(), 2);
    // The record says 5 and the kind adds 3 on loading. Had the saved level been 8, the loaded
    // monster would stand at 11 and would rise again with every save.
    EXPECT_EQ(loaded->getLevel(), 8);
    EXPECT_FLOAT_EQ(loaded->getRate(), 3.0f);
    EXPECT_EQ(loaded->getTilePos(), TileCoord(12, 34));
    EXPECT_EQ(loaded->getDirection(), Direction::UP);
    EXPECT_EQ(loaded->getScript("OnDead"), "print('gone')");
    EXPECT_EQ(loaded->getCurHP(), original->getMaxHP()); // back at full strength
    EXPECT_EQ(loaded->getFinFireResist(), original->getFinFireResist());

    // A record whose kind is gone does not pretend to have loaded.
    dict->setString("id", "99");
    Monster* orphan = new Monster();
    EXPECT_FALSE(orphan->unpack(dict));
    EXPECT_FALSE(orphan->unpack(nullptr));

    // The capture starts after both refused loads, so the logged check can only come from pack(),
    // which has no kind to write and returns null.
    engine::LogCapture log;
    EXPECT_EQ(orphan->pack(), nullptr);
    EXPECT_TRUE(log.contains("check failed: _template"));

    orphan->release();
    loaded->release();
    // dict is the same object as parsed seen through another type, so a single release covers
    // both.
    parsed->release();
}

// Feeds unpack() with JSON values of wrong size or type. Rate and tile are repaired: the rate is
// held between 1 and 10000, the coordinates between 0 and 99, and a rate or coordinate that is an
// object or array falls back to its default. An unusable kind or stat row refuses the whole
// record.
TEST_F(MonsterTest, HostileRecordValuesAreClampedOrRefused)
{
    struct Case {
        const char* record;
        bool taken;
        int rank;
        float rate;
        TileCoord tile;
    };
    // The last record fails even though levels are clamped: 99999 with rank 2 names row 999992,
    // which the table does not have. Its rank, rate and tile columns are placeholders that are not
    // compared, as in the other refused cases.
    const Case cases[] = {
        { "{\"id\":2,\"r\":2,\"lv\":5,\"x\":3,\"y\":4,\"rate\":3.0}", true, 2, 3.0f, TileCoord(3, 4) },
        { "{\"id\":2,\"r\":2,\"lv\":5,\"x\":-1,\"y\":2147483647,\"rate\":1e38}", true, 2, 10000.0f, TileCoord(0, 99) },
        { "{\"id\":2,\"r\":2,\"lv\":5,\"rate\":-3}", true, 2, 1.0f, TileCoord() },
        { "{\"id\":2,\"r\":2,\"lv\":5,\"rate\":{},\"x\":[]}", true, 2, 1.0f, TileCoord() },
        { "{\"id\":4242,\"r\":2,\"lv\":5}", false, 0, 0, TileCoord() },
        { "{\"id\":[2],\"r\":2,\"lv\":5}", false, 0, 0, TileCoord() },
        { "{\"id\":2,\"r\":2,\"lv\":99999999}", false, 0, 0, TileCoord() },
    };
    testing_support::OutputMaskGuard quiet(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        engine::Dictionary* record = testing_support::recordOfText(c.record);
        ASSERT_NE(record, nullptr);
        Monster* loaded = new Monster();
        // Set before loading so that a refusal can be seen to leave the monster untouched: the
        // script must still be there, and the template must still be null.
        loaded->addScript("OnDead", "kept()");
        ASSERT_EQ(loaded->unpack(record), c.taken);
        if (c.taken) {
            EXPECT_EQ(loaded->getRank(), c.rank);
            EXPECT_FLOAT_EQ(loaded->getRate(), c.rate);
            EXPECT_EQ(loaded->getTilePos(), c.tile);
            EXPECT_GT(loaded->getMaxHP(), 0);
        } else {
            // A refused record changes nothing.
            EXPECT_EQ(loaded->getTemplate(), nullptr);
            EXPECT_EQ(loaded->getScript("OnDead"), "kept()");
        }
        loaded->release();
    }
}

// A monster holds its own reference to its kind. With the store emptied the name can still be
// read, and the destructor can still log it.
TEST_F(MonsterTest, KindOutlivesTheTemplateStore)
{
    Monster* monster = make(1, 1, 5);
    ASSERT_NE(monster, nullptr);
    // Without this reference, clearing the pool would free the monster. It is the last one left,
    // so the release() below runs the destructor while the log is being captured.
    monster->retain();
    engine::AutoreleasePool::getInstance()->clear();
    EntityMgr::singleton()->clearAllTemplates();
    engine::LogCapture log;
    EXPECT_EQ(monster->getTemplate()->getName(), "name_plain");
    monster->release();
    EXPECT_TRUE(log.contains("~Monster: [1] 'name_plain'"));
}

// The host callbacks a monster reaches: the coroutine runner of entity scripts and the hooks of kind 1. Kind 2 has no
// entry.
const char* const kScript = R"(
calls = {}
function OnOpen() end
function OnClose() end
function RunStringImpl()
    local co = coroutine.create(RunStrProc)
    sw.RegisterCoroutine(co)
    coroutine.resume(co, co)
end
g_monster_ai = {
    [1] = {
        onHit = function(m, e, b)
            calls[#calls + 1] = string.format("onHit %d %d %s", m.mon_id, e._ik, tostring(b._hit))
        end,
        beDamage = function(m, e, b)
            calls[#calls + 1] = string.format("beDamage %d %d %s", m.mon_id, e._ik, tostring(b._critical))
        end,
    },
}
)";

// Receiver that writes down each message as its number and the "ik" entry of its payload, for
// example "3301 ik=17". A null payload or one that is not a dictionary gives an empty value after
// the equals sign.
class MessageLog : public engine::Ref
{
public:
    void receive(unsigned msg, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        messages.push_back(std::to_string(msg) + " ik=" + (dict ? dict->valueForKey("ik") : std::string()));
    }
    std::vector<std::string> messages;
};

class MonsterScriptTest : public MonsterTest
{
protected:
    enum : unsigned { kUnitDead = 3301 };

    // The message name must be mapped to its number and the receiver registered before any monster
    // dies. The script root is set before start(), which loads it. The enemy gets the fixed index
    // key 4242 so that the script output can be compared as text.
    void SetUp() override
    {
        MonsterTest::SetUp();
        MsgMap::singleton()->loadFromTable({ { "C_UNIT_DEAD", kUnitDead } });
        _messages = new MessageLog();
        MsgCenter::singleton()->addReceiver(kUnitDead, _messages, msg_selector(MessageLog::receive));
        ScriptMgr* scripts = ScriptMgr::singleton();
        scripts->setRootFile({ _folder.write("script/main.lua", kScript) });
        ASSERT_TRUE(scripts->start());
        _enemy = new Unit();
        _enemy->setIndexKey(4242);
    }

    // Scripts are shut down first. The queue is then flushed while the log still exists, so no
    // message is left over for the next test, and the receiver is taken off before its reference
    // is dropped. The base class removes monsters and templates last.
    void TearDown() override
    {
        _enemy->release();
        ScriptMgr::destroySingleton();
        MsgCenter::singleton()->beforeOneScene();
        MsgCenter::singleton()->removeReceiver(_messages);
        _messages->release();
        MsgMap::singleton()->loadFromTable({});
        MonsterTest::TearDown();
    }

    // Every string the script collected, in order.
    std::vector<std::string> scriptCalls()
    {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        std::vector<std::string> out;
        lua_getglobal(L, "calls");
        // lua_rawgeti() pushes the entry and returns its type, so the loop ends at the first one
        // that is not a string. That value and the table are still on the stack afterwards, which
        // is why two are popped. Each string is copied before its pop, since the pointer is valid
        // only while Lua keeps the value.
        for (lua_Integer i = 1; lua_rawgeti(L, -1, i) == LUA_TSTRING; ++i) {
            out.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 2);
        return out;
    }

    // Runs the queued messages and hands over what arrived since the last call. The swap leaves
    // the log empty, so a message is reported once.
    std::vector<std::string> deliver()
    {
        MsgCenter::singleton()->beforeOneScene();
        std::vector<std::string> out;
        out.swap(_messages->messages);
        return out;
    }

    MessageLog* _messages = nullptr;
    Unit* _enemy = nullptr;
};

// Both blows go to a scripted and an unscripted kind. Kind 2 has no table entry, so its calls must
// pass without an error and without adding to the list; exactly two strings are expected, both
// from kind 1.
TEST_F(MonsterScriptTest, BlowsReachTheScriptsOfTheKind)
{
    DamageInfo blow;
    blow.hit = true;
    blow.critical = true;
    Monster* scripted = make(1, 1, 5);
    ASSERT_NE(scripted, nullptr);
    scripted->onHitEnemy(_enemy, 12, blow);
    scripted->onDamagedByEnemy(_enemy, blow, 7);
    Monster* plain = make(2, 2, 5);
    ASSERT_NE(plain, nullptr);
    plain->onHitEnemy(_enemy, 12, blow);
    plain->onDamagedByEnemy(_enemy, blow, 7);
    EXPECT_EQ(scriptCalls(), (std::vector<std::string> { "onHit 1 4242 true", "beDamage 1 4242 true" }));
}

// Calls die() directly, without the controller. The script stores the monster's index key in a
// global, which proves that it ran for this monster, and the message must carry the same key.
TEST_F(MonsterScriptTest, DeathRunsTheScriptAndTellsTheScreens)
{
    Monster* monster = make(1, 1, 5);
    ASSERT_NE(monster, nullptr);
    monster->addScript("OnDead", "dead_ik = " + std::to_string(monster->getIndexKey()));
    ASSERT_TRUE(EntityMgr::singleton()->addEntity(monster));
    monster->die();
    EXPECT_EQ(monster->getState(), UnitState::DEAD);
    lua_State* L = ScriptMgr::singleton()->getLuaState();
    lua_getglobal(L, "dead_ik");
    EXPECT_EQ(lua_tointeger(L, -1), lua_Integer(monster->getIndexKey()));
    lua_pop(L, 1);
    EXPECT_EQ(deliver(), (std::vector<std::string> { "3301 ik=" + std::to_string(monster->getIndexKey()) }));
}

// The controller started from the shipped data and scripts: a kill reaches the monster's death.
class MonsterDeathTest : public ::testing::Test
{
protected:
    enum : unsigned { kUnitDead = 3301 };

    // Message map and receiver are in place before init(), which loads the shipped data and may
    // already send messages. The deliver() at the end throws those away, so the tests see only
    // what their own kill causes.
    void SetUp() override
    {
        _saved_mask = GetOutputMask();
        SetOutputMask(0xff000000u);
        engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
        MsgMap::singleton()->loadFromTable({ { "C_UNIT_DEAD", kUnitDead } });
        _messages = new MessageLog();
        MsgCenter::singleton()->addReceiver(kUnitDead, _messages, msg_selector(MessageLog::receive));
        _gc = GameController::singleton();
        _gc->init();
        ASSERT_NE(_gc->getMyPlayer(), nullptr);
        ASSERT_NE(_gc->getGameMap(), nullptr);
        deliver();
    }

    // The controller goes first, since it works on top of the other singletons. The receiver is
    // taken off while the message centre still exists, and the pool is drained near the end to
    // free what the shutdown left in it.
    void TearDown() override
    {
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        EntityMgr::destroySingleton();
        MsgCenter::singleton()->removeReceiver(_messages);
        _messages->release();
        MsgCenter::destroySingleton();
        MsgMap::destroySingleton();
        Veil::destroySingleton();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
        SetOutputMask(_saved_mask);
    }

    std::vector<std::string> deliver()
    {
        MsgCenter::singleton()->beforeOneScene();
        std::vector<std::string> out;
        out.swap(_messages->messages);
        return out;
    }

    // A monster of the floor at 0 hit points with the death script, ready to be killed.
    Monster* dyingMonster(const std::string& script)
    {
        Monster* monster = EntityMgr::singleton()->createEntity<Monster>(0, request(1001, 1, 3, nullptr));
        if (!monster)
            return nullptr;
        monster->addScript("OnDead", script);
        // Registration is required because dealKillUnit() is given index keys and has to find the
        // monster by them. EXPECT is used here since the ASSERT macros return without a value and
        // cannot stand in a function that returns a pointer.
        EXPECT_TRUE(EntityMgr::singleton()->addEntity(monster));
        monster->setCurHP(0);
        return monster;
    }

    testing_support::TempFolder _folder;
    MessageLog* _messages = nullptr;
    GameController* _gc = nullptr;
    uint32_t _saved_mask = 0;
};

// The kill must run the script, send one message, and take the monster out of both lookup and
// schedule at once, while the object itself stays readable.
TEST_F(MonsterDeathTest, AKillRunsTheDeathScriptAndTakesTheMonsterAway)
{
    Monster* monster = EntityMgr::singleton()->createEntity<Monster>(0, request(1001, 1, 3, nullptr));
    ASSERT_NE(monster, nullptr);
    const unsigned ik = monster->getIndexKey();
    // Counts its own runs, so a script started twice would leave 2 and fail the check below.
    monster->addScript("OnDead", "monster_dead = (monster_dead or 0) + 1");
    ASSERT_TRUE(EntityMgr::singleton()->addEntity(monster));
    monster->setCurHP(0);

    _gc->dealKillUnit(_gc->getMyPlayer()->getIndexKey(), ik, KillMode::BATTLE);
    EXPECT_EQ(monster->getState(), UnitState::DEAD); // still readable until the frame ends
    EXPECT_EQ(EntityMgr::singleton()->getEntity<Monster>(ik), nullptr);
    EXPECT_FALSE(EntityMgr::singleton()->isScheduled(monster));
    lua_State* L = ScriptMgr::singleton()->getLuaState();
    lua_getglobal(L, "monster_dead");
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_pop(L, 1);
    EXPECT_EQ(deliver(), (std::vector<std::string> { "3301 ik=" + std::to_string(ik) }));
}

// Whatever the script does, the kill has to finish: the stop is logged, the monster is gone, the
// message is sent and the Lua stack is balanced.
TEST_F(MonsterDeathTest, ADeathScriptPastItsBudgetIsStoppedAndTheGameGoesOn)
{
    struct Case {
        const char* name;
        const char* script;
        const char* logged;
    };
    // In the second case pcall() catches the stop and the outer loop starts over, so one ordinary
    // error would not end it. The last case closes the function that its text is wrapped in, so
    // the loop runs outside the coroutine; the function it opens at the end takes up the wrapper's
    // own closing "end".
    const Case cases[] = {
        { "endless loop", "while true do end", "script stopped: instruction budget of" },
        { "endless loop that catches its stop", "while true do pcall(function() while true do end end) end",
            "script stopped: instruction budget of" },
        { "table grown without end", "local t = {} while true do t[#t + 1] = {} end",
            "script stopped: memory budget of" },
        { "loop outside its coroutine", "end while true do end function RunStrProcTail()",
            "script stopped: instruction budget of" },
    };
    lua_State* L = ScriptMgr::singleton()->getLuaState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Monster* monster = dyingMonster(c.script);
        ASSERT_NE(monster, nullptr);
        const unsigned ik = monster->getIndexKey();
        engine::LogCapture log;
        _gc->dealKillUnit(_gc->getMyPlayer()->getIndexKey(), ik, KillMode::BATTLE);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(EntityMgr::singleton()->getEntity<Monster>(ik), nullptr);
        EXPECT_EQ(deliver(), (std::vector<std::string> { "3301 ik=" + std::to_string(ik) }));
        EXPECT_EQ(lua_gettop(L), 0);
    }

    // The next event script runs whole, and the shipped scripts keep no limit.
    ScriptMgr::singleton()->runString("after_budget = 7");
    // Goes past what an event script may use: a string of 32 MiB and six million loop steps, run
    // directly on the state. It passes only if the limits were lifted again after the event
    // script.
    ASSERT_EQ(luaL_dostring(L,
                  "big = string.rep('x', 32 << 20) local n = 0 for i = 1, 6000000 do n = n + 1 end "
                  "counted = n"),
        LUA_OK);
    lua_getglobal(L, "after_budget");
    lua_getglobal(L, "counted");
    EXPECT_EQ(lua_tointeger(L, -2), 7);
    EXPECT_EQ(lua_tointeger(L, -1), 6000000);
    lua_settop(L, 0);
    // Drops the large string and collects it at once, so that its memory does not weigh on the
    // state any longer.
    ASSERT_EQ(luaL_dostring(L, "big = nil collectgarbage()"), LUA_OK);
}

// The kill returns while the script is parked at its yield, so the endless loop has not started.
// On the later resume, 0.6 seconds being past the half-second tick, the coroutine is stopped. The
// value 2 shows that it did wake and run on before the stop.
TEST_F(MonsterDeathTest, ADeathScriptThatWaitsIsStoppedWhenResumedAfterItsRun)
{
    Monster* monster = dyingMonster("waited = 1 coroutine.yield() waited = 2 while true do end");
    ASSERT_NE(monster, nullptr);
    _gc->dealKillUnit(_gc->getMyPlayer()->getIndexKey(), monster->getIndexKey(), KillMode::BATTLE);
    engine::LogCapture log;
    // The shipped runner resumes waiting coroutines on its half-second tick.
    ScriptMgr::singleton()->update(0.6f);
    EXPECT_TRUE(log.contains("script stopped: a coroutine of an event script ran after its run"));
    lua_State* L = ScriptMgr::singleton()->getLuaState();
    lua_getglobal(L, "waited");
    EXPECT_EQ(lua_tointeger(L, -1), 2);
    lua_pop(L, 1);
}

// The shipped tables and monster scripts agree with each other over every level a floor asks for.
class ShippedMonsterData : public ::testing::Test
{
protected:
    // The search paths are replaced, not extended, so the tables can only come from the shipped
    // resources. The old paths are saved and put back in TearDown().
    void SetUp() override
    {
        _saved_paths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
        EntityMgr* mgr = EntityMgr::singleton();
        ASSERT_TRUE(mgr->initTemplatesWithFile<MonsterStatTemplate>("data/monsterstats.csv", {}));
        ASSERT_TRUE(mgr->initTemplatesWithFile<MonsterTemplate>("data/monster.csv", {}));
        ASSERT_TRUE(mgr->initTemplatesWithFile<PetStatTemplate>("data/henchmanstats.csv", {}));
        ASSERT_TRUE(mgr->initTemplatesWithFile<PetTemplate>("data/henchman.csv", {}));
    }

    void TearDown() override
    {
        EntityMgr::singleton()->clearAllEntities();
        engine::AutoreleasePool::getInstance()->clear();
        EntityMgr::singleton()->clearAllTemplates();
        engine::FileUtils::getInstance()->setSearchPaths(_saved_paths);
    }

    std::vector<std::string> _saved_paths;
};

// Builds 5 ranks x 50 levels = 250 monsters for each kind. A missing stat row, a minimum attack
// above the maximum, or a zero in life or experience shows up with its kind, rank and level.
TEST_F(ShippedMonsterData, EveryKindBuildsAtEveryRankAndLevel)
{
    std::vector<unsigned> kinds;
    EntityMgr::singleton()->forEachTemplateWithType<MonsterTemplate>([&](MonsterTemplate* kind) {
        if (kind)
            kinds.push_back(kind->getID());
        return true;
    });
    // Without a lower bound on the count, an empty table would let the loops run zero times and
    // the test would pass.
    ASSERT_GE(kinds.size(), 8u);
    for (unsigned id : kinds) {
        for (int rank = 1; rank <= 5; ++rank) {
            for (int level = 1; level <= 50; ++level) {
                SCOPED_TRACE(testing::Message() << "kind " << id << " rank " << rank << " level " << level);
                Monster* m = EntityMgr::singleton()->createEntity<Monster>(0, request(id, rank, level, "1.5"));
                ASSERT_NE(m, nullptr);
                EXPECT_GT(m->getFinMaxHP(), 0);
                EXPECT_LE(m->getFinMinAttack(), m->getFinMaxAttack());
                EXPECT_GT(m->getExp(), 0);
            }
        }
        // Frees the monsters of one kind before the next, so that the pool does not grow to hold
        // all of them.
        engine::AutoreleasePool::getInstance()->clear();
    }
}

// Each star has its own level limit, and a stat row must exist for each level up to it. Model and
// atlas lists have to be equally long for every star.
TEST_F(ShippedMonsterData, EveryPetHasARowForEachStarAndLevel)
{
    int kinds = 0;
    EntityMgr::singleton()->forEachTemplateWithType<PetTemplate>([&](PetTemplate* kind) -> bool {
        if (!kind)
            return true;
        ++kinds;
        for (int star = 1; star <= PET_MAX_STAR; ++star) {
            SCOPED_TRACE(testing::Message() << "pet " << kind->getID() << " star " << star);
            EXPECT_FALSE(kind->getModelIDs(star).empty());
            EXPECT_EQ(kind->getModelIDs(star).size(), kind->getAtlasIDs(star).size());
            for (int level = 1; level <= PetTemplate::getLevelLimitWithStar(star); ++level) {
                auto* row = EntityMgr::singleton()->getTemplate<PetStatTemplate>(
                    PetStatTemplate::getIDWithStarLevel(star, level));
                EXPECT_NE(row, nullptr) << "level " << level;
                // EXPECT_NE notes the missing row but lets the test run on, so the null row has to
                // be skipped before it is read.
                if (!row)
                    continue;
                const bool last = level == PetTemplate::getLevelLimitWithStar(star);
                // The comparison works both ways: the last level of a star must need no further
                // experience, and no earlier level may have 0. Gold is asked for at every level,
                // the last one included.
                EXPECT_EQ(row->getNextExp() == 0, last) << "level " << level;
                EXPECT_GT(row->getNextGold(), 0) << "level " << level;
            }
        }
        return true;
    });
    EXPECT_GE(kinds, 3);
    EXPECT_GT(PetStatTemplate::getHPLimit(), 0);
}

// Loads the monster script into a bare Lua state with only the standard libraries, so the file
// must also load without the functions the game adds. An entry for an unknown kind, or a misspelt
// hook, would otherwise simply not be called.
TEST_F(ShippedMonsterData, MonsterScriptsNameKnownKindsAndHooks)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const std::string path = std::string(VARIZERI_RES_DIR) + "script/monsterai.lua";
    ASSERT_EQ(luaL_dofile(L, path.c_str()), LUA_OK) << lua_tostring(L, -1);
    lua_getglobal(L, "g_monster_ai");
    ASSERT_TRUE(lua_istable(L, -1));
    int entries = 0;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        ++entries;
        // The key is checked before it is read and is not converted, because lua_next() needs the
        // original key to find the following entry.
        ASSERT_TRUE(lua_isinteger(L, -2));
        const auto id = unsigned(lua_tointeger(L, -2));
        SCOPED_TRACE(id);
        EXPECT_NE(EntityMgr::singleton()->getTemplate<MonsterTemplate>(id), nullptr);
        ASSERT_TRUE(lua_istable(L, -1));
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            const std::string hook = lua_tostring(L, -2);
            EXPECT_TRUE(hook == "action" || hook == "onHit" || hook == "beDamage") << hook;
            EXPECT_TRUE(lua_isfunction(L, -1)) << hook;
            // Pops the value only. The key stays on the stack for the next lua_next(), which
            // removes it itself at the end of the table.
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    EXPECT_GE(entries, 3);
    lua_close(L);
}

} // namespace
