/*
 * Checks pets against small tables written to a temporary folder and loaded as templates before
 * each test. A pet's figures come from two of them: the growth row named by star x 1000 + level,
 * and the row of its kind, whose multipliers scale that growth row. The tests follow this from the
 * reading of the cells through limits, attributes, experience and skill slots to the saved record.
 * Star and level can be set without the figures being worked out again, so the order of calls
 * matters.
 */
#include "src/model/world/Pet.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/world/Entity.h"
#include "support/tempfolder.h"

namespace
{

// Row 1003 is missing; 2020 is the last level of star 2.
const char* const kStats = R"csv(Pet stats
ID,Life,Mana,MinDam,MaxDam,FireDam,ColdDam,LightDam,PoisonDam,Defense,NextExp,NextGold
1001,100,50,10,20,5,0,0,0,8,100,10
1002,110,60,12,24,6,0,0,0,9,150,20
2010,200,80,20,40,10,0,0,0,16,100,30
2011,210,84,21,42,11,0,0,0,17,100,31
2012,220,88,22,44,12,0,0,0,18,100,32
2013,230,92,23,46,13,0,0,0,19,100,33
2019,290,116,29,58,19,0,0,0,25,400,39
2020,300,120,30,60,20,0,0,0,26,0,2000
5050,1000,500,100,200,50,40,30,20,80,0,25000
)csv";

// Kind 7 has one multiplier for each figure, with LightDam left empty. Model and atlas cells hold
// lists parted by semicolons, in separate columns for the lower stars, from star 3 and from star
// 5. Skill slot 3, counted from 0, holds no skill.
const char* const kKinds = R"csv(Pet kinds
ID,Name,IconID,Life,Mana,MinDam,MaxDam,FireDam,ColdDam,LightDam,PoisonDam,Defense,Story,SkillID1,SkillID2,SkillID3,SkillID4,SkillID5,Model,Model3,Model5,Atlas,Atlas3,Atlas5
7,pet_seven,70,0.9,1.1,1.5,1.5,2,0.5,,1,1.25,story_seven,11,12,13,0,15,1;2,3,5,21;22,23,25
)csv";

// The message text carries printf directives of its own: it must come out as written.
const char* const kStrings = "Strings\n"
                             "ID\tContent-en\n"
                             "pet_seven\tSeven\n"
                             "story_seven\tLine one\\nLine two\n"
                             "useful_090\tOpens at %d stars %s 100%%\n";

// Answers 50 for whatever attribute is asked, so it would show up in any figure that took buffs
// into account.
class HPGain : public SkillEffect
{
public:
    float getAttribGain(Unit*, Unit*, UnitAttrib) override { return 50.0f; }
};

class PetTest : public ::testing::Test
{
protected:
    // The strings are loaded before the kinds, whose name and story cells are keys into them. The
    // growth rows come from a file of their own and are found by number.
    void SetUp() override
    {
        // Every line, check failures included.
        _saved_mask = GetOutputMask();
        // The mask is shared by the whole program, so the old one is kept and put back in
        // TearDown.
        SetOutputMask(0xff000000u);
        _folder.write("data/henchmanstats.csv", kStats);
        _folder.write("data/henchman.csv", kKinds);
        _folder.write("data/string.csv", kStrings);
        ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
        EntityMgr* mgr = EntityMgr::singleton();
        ASSERT_TRUE(mgr->initTemplatesWithFile<PetStatTemplate>("data/henchmanstats.csv", {}));
        ASSERT_TRUE(mgr->initTemplatesWithFile<PetTemplate>("data/henchman.csv", {}));
    }

    void TearDown() override
    {
        SetOutputMask(_saved_mask);
        // Pets go before the templates they refer to, and the pool is emptied in between so that
        // objects waiting there are gone as well.
        EntityMgr::singleton()->clearAllEntities();
        engine::AutoreleasePool::getInstance()->clear();
        EntityMgr::singleton()->clearAllTemplates();
        NewLocalStringMgr::destroySingleton();
    }

    // Sets star, level and experience after the pet was created, and these setters leave the
    // figures alone. A pet made with star 2 and level 20 therefore still has the 90 life of star
    // 1, level 1, until copyTemplateData runs or a level is gained.
    Pet* make(int star = 1, int level = 1, int exp = 0)
    {
        Pet* pet = EntityMgr::singleton()->createEntity<Pet>(7);
        if (pet) {
            pet->setStar(star);
            pet->setLevel(level);
            pet->setExp(exp);
        }
        return pet;
    }

    testing_support::TempFolder _folder;
    uint32_t _saved_mask = 0;
};

TEST_F(PetTest, KindReadsItsCells)
{
    PetTemplate* kind = EntityMgr::singleton()->getTemplate<PetTemplate>(7);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->getName(), "Seven");
    // The small picture is named after the IconID cell, 70, and the big one after the kind's own
    // ID, 7.
    EXPECT_EQ(kind->getHead(), "image/icon/pet-70.png");
    EXPECT_EQ(kind->getBigHead(), "image/char/pet-7.png");
    EXPECT_EQ(kind->getStory(), "Line one\nLine two");
    EXPECT_FLOAT_EQ(kind->getMultipliers().lightDam, 0.0f); // empty cell
    EXPECT_EQ(kind->getSkillID(2), 13u);
    // Slots are counted from 0, so 2 is the third cell. Slot 5 is past the last one and gives 0.
    EXPECT_EQ(kind->getSkillID(5), 0u);

    struct Case {
        int star;
        std::vector<int> models, atlases;
    };
    // The set changes at stars 3 and 5 and holds until the next change. Star 0 falls back to the
    // lowest set and star 9 stays with the highest.
    const Case cases[] = {
        { 0, { 1, 2 }, { 21, 22 } },
        { 1, { 1, 2 }, { 21, 22 } },
        { 2, { 1, 2 }, { 21, 22 } },
        { 3, { 3 }, { 23 } },
        { 4, { 3 }, { 23 } },
        { 5, { 5 }, { 25 } },
        { 9, { 5 }, { 25 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.star);
        EXPECT_EQ(kind->getModelIDs(c.star), c.models);
        EXPECT_EQ(kind->getAtlasIDs(c.star), c.atlases);
    }
}

TEST_F(PetTest, LimitsComeFromTheLastRow)
{
    PetTemplate* kind = EntityMgr::singleton()->getTemplate<PetTemplate>(7);
    ASSERT_NE(kind, nullptr);
    // Row 5050 is the last of the table and sets the limits. The kind scales them: life 1000 x 0.9
    // = 900, mana 500 x 1.1 = 550, defense 80 x 1.25 = 100. The empty light cell counts as 0 and
    // makes that limit 0.
    EXPECT_EQ(PetStatTemplate::getHPLimit(), 1000);
    EXPECT_EQ(PetStatTemplate::getColdAttackLimit(), 40);
    EXPECT_EQ(kind->getHPLimit(), 900);
    EXPECT_EQ(kind->getMPLimit(), 550);
    EXPECT_EQ(kind->getMaxAttackLimit(), 300);
    EXPECT_EQ(kind->getColdAttackLimit(), 20);
    EXPECT_EQ(kind->getLightAttackLimit(), 0);
    EXPECT_EQ(kind->getDefenseLimit(), 100);

    // Only the growth rows are dropped, so kind stays usable. Without a last row both limits must
    // be 0.
    EntityMgr::singleton()->clearTemplatesWithType("PetStatTemplate");
    EXPECT_EQ(PetStatTemplate::getHPLimit(), 0);
    EXPECT_EQ(kind->getHPLimit(), 0);
}

TEST_F(PetTest, NewPetStartsAtStarOneLevelOne)
{
    Pet* pet = make();
    ASSERT_NE(pet, nullptr);
    EXPECT_TRUE(pet->isNew());
    EXPECT_EQ(pet->getStar(), 1);
    EXPECT_EQ(pet->getFinLevel(), 1);
    EXPECT_EQ(pet->getGeneCount(), 0);
    EXPECT_EQ(pet->getDirection(), Direction::RIGHT);
    // Row 1001 scaled by the kind: 100 x 0.9 = 90 life and 50 x 1.1 = 55 mana. A new pet starts
    // with both full.
    EXPECT_EQ(pet->getFinMaxHP(), 90);
    EXPECT_EQ(pet->getCurHP(), 90);
    EXPECT_EQ(pet->getCurMP(), 55);

    engine::LogCapture log;
    // There is no kind 99, so no pet is made: the caller gets a null pointer and the log a failed
    // check.
    EXPECT_EQ(EntityMgr::singleton()->createEntity<Pet>(99), nullptr);
    EXPECT_TRUE(log.contains("check failed: temp"));
}

TEST_F(PetTest, AttributesOfStarAndLevel)
{
    struct Case {
        int star, level;
        int hp, mp, min, max, fire, cold, poison, defense;
    };
    // Fractions are cut off, not rounded. For star 2, level 13 the lowest attack is 23 x 1.5 =
    // 34.5, kept as 34, and the defense is 19 x 1.25 = 23.75, kept as 23.
    const Case cases[] = {
        { 1, 1, 90, 55, 15, 30, 10, 0, 0, 10 },
        { 1, 2, 99, 66, 18, 36, 12, 0, 0, 11 },
        { 2, 13, 207, 101, 34, 69, 26, 0, 0, 23 },
        { 5, 50, 900, 550, 150, 300, 100, 20, 20, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "star " << c.star << " level " << c.level);
        Pet* pet = make();
        ASSERT_NE(pet, nullptr);
        // Works out the figures for a given star and level and refills life, but does not store
        // the star in the pet.
        pet->copyTemplateData(c.star, c.level);
        EXPECT_EQ(pet->getStar(), 1); // left to the caller
        EXPECT_EQ(pet->getFinMaxHP(), c.hp);
        EXPECT_EQ(pet->getCurHP(), c.hp);
        EXPECT_EQ(pet->getFinMaxMP(), c.mp);
        EXPECT_EQ(pet->getFinMinAttack(), c.min);
        EXPECT_EQ(pet->getFinMaxAttack(), c.max);
        EXPECT_EQ(pet->getFinAverageAttack(), (c.min + c.max) / 2);
        EXPECT_EQ(pet->getFinFireAttack(), c.fire);
        EXPECT_EQ(pet->getFinColdAttack(), c.cold);
        EXPECT_EQ(pet->getFinPoisonAttack(), c.poison);
        EXPECT_EQ(pet->getFinDefense(), c.defense);
    }

    Pet* pet = make();
    engine::LogCapture log;
    // Row 1003 does not exist. The call logs the failed check and leaves the earlier figures as
    // they were.
    pet->copyTemplateData(1, 3);
    EXPECT_TRUE(log.contains("check failed: _temp && msTemp"));
    EXPECT_EQ(pet->getFinMaxHP(), 90);
}

TEST_F(PetTest, NoBuffsAndAlwaysFreeToMove)
{
    Pet* pet = make();
    ASSERT_NE(pet, nullptr);
    HPGain* gain = new HPGain();
    // The buff offers 50 and the figures stay at 90 and 15. The hit value set directly does count.
    pet->addSkillBuff(gain, true);
    gain->release();
    pet->setHit(40);
    EXPECT_EQ(pet->getFinMaxHP(), 90);
    EXPECT_EQ(pet->getFinMinAttack(), 15);
    EXPECT_EQ(pet->getFinHit(), 40);
    EXPECT_EQ(pet->getFinAttackSpeed(), 100);
    pet->setCurHP(0);
    ASSERT_TRUE(pet->isDead());
    // Even with no life left the pet gets 0 from checkMove, the answer that leaves a unit free to
    // move.
    EXPECT_EQ(pet->checkMove(), 0);
}

TEST_F(PetTest, ExperienceRaisesLevels)
{
    // hpOut tells whether the figures were worked out again, and reported whether addExp wrote the
    // two levels through its pointers.
    struct Case {
        const char* name;
        int star, level, exp, amount;
        int levelOut, expOut, hpOut;
        bool reported;
    };
    // Each level uses up its NextExp and the rest carries over: 350 at star 2, level 10 pays three
    // times 100 and leaves 50 at level 13. At the last level nothing is kept: 10 + 450 pays the
    // 400 of level 19, and the other 60 are lost.
    const Case cases[] = {
        { "nothing added", 1, 1, 30, 0, 1, 30, 90, false },
        { "below the need", 1, 1, 30, 50, 1, 80, 90, true },
        { "one level", 1, 1, 30, 80, 2, 10, 99, true },
        { "three levels at once", 2, 10, 0, 350, 13, 50, 207, true },
        { "reaching the last level", 2, 19, 10, 450, 20, 0, 270, true },
        { "at the last level", 2, 20, 0, 500, 20, 0, 90, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pet* pet = make(c.star, c.level, c.exp);
        ASSERT_NE(pet, nullptr);
        // The forecast must agree with what addExp does further down, yet change nothing, hence
        // the check of the level right after it.
        EXPECT_EQ(pet->calFinLevelWithUpExp(c.amount), c.levelOut);
        EXPECT_EQ(pet->getLevel(), c.level);
        // -1 is no possible level, so it shows when addExp has not written. That happens only in
        // the row where the amount is 0.
        int before = -1;
        int after = -1;
        pet->addExp(c.amount, &before, &after);
        EXPECT_EQ(pet->getLevel(), c.levelOut);
        EXPECT_EQ(pet->getExp(), c.expOut);
        EXPECT_EQ(pet->getFinMaxHP(), c.hpOut);
        EXPECT_EQ(before, c.reported ? c.level : -1);
        EXPECT_EQ(after, c.reported ? c.levelOut : -1);
    }
}

TEST_F(PetTest, LevelRowsAndEvolution)
{
    Pet* pet = make(1, 2);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->getNextLevelExp(), 150);
    EXPECT_EQ(pet->getLevelUpGold(2), 20);
    // A missing row gives 0 for both experience and gold, with no fallback to a neighbouring
    // level.
    pet->setLevel(3);
    EXPECT_EQ(pet->getNextLevelExp(), 0); // row 1003 is missing
    EXPECT_EQ(pet->getLevelUpGold(3), 0);
    EXPECT_EQ(pet->getLevelLimit(), 10);
    EXPECT_EQ(PetTemplate::getLevelLimitWithStar(4), 40);
    EXPECT_EQ(PetStatTemplate::getIDWithStarLevel(2, 20), 2020u);

    struct Case {
        int star, genes;
    };
    // The need doubles with each star, from 2 at star 1 to 16 at star 4. Star 5 is the last and
    // star 0 is below the range, so both need 0.
    const Case cases[] = { { 0, 0 }, { 1, 2 }, { 2, 4 }, { 3, 8 }, { 4, 16 }, { 5, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.star);
        pet->setStar(c.star);
        EXPECT_EQ(pet->getNextEvolveCount(), c.genes);
    }
    // Returns the new total and not the change: 5 after the first call, then 5 - 4 = 1.
    EXPECT_EQ(pet->addGeneCount(5), 5);
    EXPECT_EQ(pet->addGeneCount(-4), 1);

    // Created without a kind, so there is nothing to take a limit from and the answer is 0.
    Pet* bare = new Pet();
    EXPECT_EQ(bare->getLevelLimit(), 0);
    bare->release();
}

TEST_F(PetTest, SkillSlotsOpenWithStars)
{
    struct Case {
        const char* name;
        int star, slot;
        int code;
        unsigned skill;
        const char* message;
    };
    // Slot n opens at star n + 1: slot 2 is closed at star 2 and open at star 3. Code 2 stands for
    // a slot outside 0 to 4, 274 for a closed one and 246 for an open one without a skill. Only
    // 274 comes with a message, and only 0 with a skill.
    const Case cases[] = {
        { "slot below range", 1, -1, 2, 0, "" },
        { "slot above range", 5, 5, 2, 0, "" },
        { "open slot", 2, 1, 0, 12, "" },
        { "closed slot", 2, 2, 274, 0, "Opens at 3 stars %s 100%" },
        { "opened by the third star", 3, 2, 0, 13, "" },
        { "empty slot", 5, 3, 246, 0, "" },
        { "last slot", 1, 4, 274, 0, "Opens at 5 stars %s 100%" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pet* pet = make(c.star);
        ASSERT_NE(pet, nullptr);
        unsigned skill = 0;
        std::string message;
        EXPECT_EQ(pet->checkSkillAvailability(c.slot, &skill, &message), c.code);
        EXPECT_EQ(skill, c.skill);
        EXPECT_EQ(message, c.message);
        // Both pointers may be left out, and the code must be the same without them.
        EXPECT_EQ(pet->checkSkillAvailability(c.slot), c.code);
    }
    Pet* bare = new Pet();
    EXPECT_EQ(bare->checkSkillAvailability(0), 1);
    bare->release();
}

// A record's star and level are kept within 1 to 5 and 1 to star x 10 before they name a growth
// row (star x 1000 + level) or a level limit (star x 10).
TEST_F(PetTest, ARecordsStarAndLevelStayInTheirRanges)
{
    // Values this large would overflow star x 1000 + level. The answer is 0, which names no row,
    // while the level limit stops at INT_MAX.
    EXPECT_EQ(PetStatTemplate::getIDWithStarLevel(INT_MAX, 1), 0u);
    EXPECT_EQ(PetStatTemplate::getIDWithStarLevel(1, INT_MAX), 0u);
    EXPECT_EQ(PetTemplate::getLevelLimitWithStar(INT_MAX), INT_MAX);

    struct Case {
        const char* name;
        const char* star;
        const char* level;
        int wantStar;
        int wantLevel;
        int nextExp;
        std::vector<std::string> clamped;
    };
    // The level passes two bounds, first 1 to 999 for the cell and then the limit of the star
    // already read. The huge one ends at 50, since star 5 allows 5 x 10. A level of 25 passes the
    // first bound and is cut to 20 by the second.
    const Case cases[] = {
        { "in range", "2", "19", 2, 19, 400, {} },
        { "huge star and level", "2147483647", "2147483647", 5, 50, 0,
            { "pet 7: star 2147483647 is outside 1 to 5", "pet 7: lv 2147483647 is outside 1 to 999" } },
        // Absent values are the lowest star and level.
        { "neither", "", "", 1, 1, 100, {} },
        { "of the wrong kind", "[]", "{}", 1, 1, 100, {} },
        { "a level above the star's limit", "2", "25", 2, 20, 0, { "pet 7: level 25 is outside 1 to 20" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        engine::Dictionary* record = engine::Dictionary::create();
        record->setString("id", "7");
        // Turns the text of a row into a cell: "[]" and "{}" become a list and a dictionary, which
        // are the wrong kind, and an empty text leaves the key out.
        auto put = [record](const char* key, const char* value) {
            if (std::string(value) == "[]")
                record->setObject(engine::Array::create(), key);
            else if (std::string(value) == "{}")
                record->setObject(engine::Dictionary::create(), key);
            else if (*value)
                record->setString(key, value);
        };
        put("star", c.star);
        put("lv", c.level);
        Pet* pet = new Pet();
        ASSERT_TRUE(pet->unpack(record));
        EXPECT_EQ(pet->getStar(), c.wantStar);
        EXPECT_EQ(pet->getLevel(), c.wantLevel);
        EXPECT_EQ(pet->getLevelLimit(), c.wantStar * 10);
        EXPECT_EQ(pet->getNextLevelExp(), c.nextExp);
        for (const std::string& line : c.clamped)
            EXPECT_TRUE(log.contains(line)) << line;
        // Missing cells and cells of the wrong kind are set to 1 without a word in the log; only a
        // number out of range is reported.
        if (c.clamped.empty()) {
            EXPECT_FALSE(log.contains("is outside"));
        }
        pet->release();
    }
}

TEST_F(PetTest, RecordRoundTrip)
{
    Pet* original = make(2, 10, 0);
    ASSERT_NE(original, nullptr);
    // Gains three levels, so the record holds level 13, 50 experience and the figures of row 2013.
    original->addExp(350);
    original->addGeneCount(3);
    original->setNew(false);
    original->setTilePosition(TileCoord(4, 9), false);

    JsonObject* record = original->pack();
    ASSERT_NE(record, nullptr);
    std::string text = record->generateJsonString();
    // The saved attack wins over the tables on loading.
    const std::string saved = "\"maatk\":69";
    const std::size_t at = text.find(saved);
    ASSERT_NE(at, std::string::npos) << text;
    // 69 is what the tables give, 46 x 1.5. With 999 in the text the loaded pet can tell its
    // source: the highest attack must come from the record, while the untouched lowest one stays
    // 34.
    text.replace(at, saved.size(), "\"maatk\":999");

    JsonObject parser;
    engine::Ref* parsed = parser.parseJsonAsObject(text.c_str(), int(text.size()));
    auto* dict = dynamic_cast<engine::Dictionary*>(parsed);
    ASSERT_NE(dict, nullptr);
    Pet* loaded = new Pet();
    EXPECT_TRUE(loaded->unpack(dict));
    EXPECT_EQ(loaded->getTemplate(), original->getTemplate());
    EXPECT_FALSE(loaded->isNew());
    EXPECT_EQ(loaded->getStar(), 2);
    EXPECT_EQ(loaded->getLevel(), 13);
    EXPECT_EQ(loaded->getExp(), 50);
    EXPECT_EQ(loaded->getGeneCount(), 3);
    EXPECT_EQ(loaded->getMinAttack(), 34);
    EXPECT_EQ(loaded->getFinMaxAttack(), 999);
    EXPECT_EQ(loaded->getFinMaxHP(), 207);
    EXPECT_EQ(loaded->getTilePos(), TileCoord(4, 9));

    // The same record with a kind that does not exist. Loading must fail with false, and so must
    // loading from a null record.
    dict->setString("id", "99");
    Pet* orphan = new Pet();
    EXPECT_FALSE(orphan->unpack(dict));
    EXPECT_FALSE(orphan->unpack(nullptr));

    orphan->release();
    loaded->release();
    // dict is the same object as parsed under another type, so it is released once, after the last
    // unpack that reads from it.
    parsed->release();
}

} // namespace
