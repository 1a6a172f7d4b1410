/*
 * Checks how an equipment effect comes from its table row: loading the template and its text,
 * choosing a class by id, setting up the parameters and filling them into the description. Tests
 * on EquipEffectFixture add single rows with addRow() and then call EquipEffect::create(), which
 * needs the row to exist. The two tests without the fixture load whole tables from files and
 * therefore clear the shared managers themselves. Created effects belong to the autorelease pool,
 * so no test releases one.
 */
#include "src/model/skill/EquipEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "mylib/common/tools.h"
#include "src/model/world/Entity.h"
#include "src/model/skill/EquipEffectFixture.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

using EquipEffectTest = EquipEffectFixture;

// Loads the string table first and the properties after it, since a property row carries only a
// key and its visible text comes from the strings.
TEST(EquipEffectTemplateTest, ReadsTheTextOfThePropertyKey)
{
    testing_support::TempFolder folder;
    // The other language columns hold a bare A or B, so a text taken from the wrong column would
    // differ from the expected one.
    folder.write("data/string.csv",
        "Strings\n"
        "ID\tContent-zhs\tContent-zht\tContent-jp\tContent-kr\tContent-en\n"
        "prop_atk\tA\tA\tA\tA\tAttack +<p1>\n"
        "prop_fmt\tB\tB\tB\tB\t%s%n <p1>\n");
    // Besides two ordinary rows there is a key that the strings lack, an empty key and a row with
    // id 0.
    folder.write("data/properties.csv",
        "Effects\n"
        "ID,Property\n"
        "1,prop_atk\n"
        "2,no_such_key\n"
        "3,\n"
        "0,prop_atk\n"
        "4,prop_fmt\n");
    testing_support::OutputMaskGuard quiet(0);
    ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
    EntityMgr* mgr = EntityMgr::singleton();
    ASSERT_TRUE(mgr->initTemplatesWithFile<EquipEffectTemplate>("data/properties.csv", {}));

    struct Case {
        unsigned id;
        std::string raw;
    };
    const Case cases[] = {
        { 1, "Attack +<p1>" },
        { 2, "no_such_key" }, // a key the string table lacks shows as itself
        { 3, "" },
        { 4, "%s%n <p1>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EquipEffectTemplate* temp = mgr->getTemplate<EquipEffectTemplate>(c.id);
        ASSERT_NE(temp, nullptr);
        EXPECT_EQ(temp->getRawDescription(), c.raw);
    }
    // Five rows were written and four are kept: the one with id 0 does not become a template,
    // although its key is valid.
    EXPECT_EQ(mgr->getTemplates("EquipEffectTemplate").size(), 4u);

    EquipEffectTemplate* temp = mgr->getTemplate<EquipEffectTemplate>(1);
    // The type check accepts the class and its base, and it is case-sensitive, as the spelling
    // with a small first letter shows.
    EXPECT_EQ(temp->realType(), "EquipEffectTemplate");
    EXPECT_TRUE(temp->isTypeOf("EquipEffectTemplate"));
    EXPECT_TRUE(temp->isTypeOf("Template"));
    EXPECT_FALSE(temp->isTypeOf("equipEffectTemplate"));

    // Both managers are singletons that outlive the test, so the rows and strings would otherwise
    // still be there for the next one.
    mgr->clearTemplatesWithType("EquipEffectTemplate");
    NewLocalStringMgr::destroySingleton();
}

// Which kind of object the factory gives for an id that has a row.
enum class Made { OwnClass, Plain, Null };

// Reports what the factory did for an id without looking at behaviour. The parameters 1 and 2 are
// arbitrary, and the effect is left to the autorelease pool.
Made madeFor(unsigned id)
{
    EquipEffect* effect = EquipEffect::create(id, 1, 2);
    if (!effect)
        return Made::Null;
    // typeid on the dereferenced pointer gives the object's real class. The comparison is exact,
    // so any class derived from EquipEffect counts as OwnClass.
    return typeid(*effect) == typeid(EquipEffect) ? Made::Plain : Made::OwnClass;
}

TEST_F(EquipEffectTest, FactoryChoosesTheClassByID)
{
    testing_support::OutputMaskGuard quiet(0);
    struct Case {
        unsigned id;
        Made made;
    };
    // Several rows sit on either side of a border: 15 and 16, 612 and 613, 1092 and 1093, 9052 and
    // 9053. An id without a class of its own still gives a working plain effect and not null.
    const Case cases[] = {
        { 1, Made::OwnClass },
        { 15, Made::OwnClass },
        { 99, Made::OwnClass },
        { 104, Made::OwnClass },
        { 611, Made::OwnClass },
        { 9043, Made::OwnClass },
        { 1000, Made::OwnClass },
        { 1092, Made::OwnClass },
        { 16, Made::Plain },
        { 20, Made::Plain },
        { 54, Made::Plain },
        { 55, Made::Plain },
        { 613, Made::Plain },
        { 633, Made::Plain },
        { 648, Made::Plain },
        { 1093, Made::Plain },
        { 9053, Made::Plain },
        { 30, Made::OwnClass },
        { 296, Made::OwnClass },
        { 376, Made::OwnClass },
        { 468, Made::OwnClass },
        { 480, Made::OwnClass },
        { 612, Made::OwnClass },
        { 666, Made::OwnClass },
        { 9001, Made::OwnClass },
        { 9052, Made::OwnClass },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Without its row even a plain effect cannot be created, so the row is added first and the
        // outcome then depends on the id alone.
        addRow(c.id);
        EXPECT_EQ(madeFor(c.id), c.made);
    }
}

TEST_F(EquipEffectTest, FactoryKnowsEveryNumberedClass)
{
    testing_support::OutputMaskGuard quiet(0);
    int ownClasses = 0;
    int unavailable = 0;
    // Runs past 9052, the highest id expected to have a class, so that a class registered by
    // accident under a stray number changes the total. The four groups add up to 39 + 93 + 193 +
    // 113 = 438.
    for (unsigned id = 1; id <= 9100; ++id) {
        addRow(id);
        Made made = madeFor(id);
        ownClasses += made == Made::OwnClass;
        unavailable += made == Made::Null;
    }
    // 39 attribute, 93 skill-level and 193 combat affixes and 113 special effects; an id with a row
    // always gives an effect.
    EXPECT_EQ(ownClasses, 438);
    EXPECT_EQ(unavailable, 0);
}

TEST_F(EquipEffectTest, CreateFailsLoggedWithoutRow)
{
    testing_support::OutputMaskGuard everything(0xff000000u);
    struct Case {
        unsigned id;
        const char* logged;
    };
    // Covers ids with a class of their own (5 and 480), one that would be plain (16), and 0. The
    // missing row makes each of them fail in the same way.
    const Case cases[] = {
        { 5, "check failed: _template\nfile: 'src/model/EquipEffect'" },
        { 16, "check failed: _template" },
        { 0, "check failed: _template" },
        { 480, "check failed: _template" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new capture for each row, so that the message of an earlier id cannot satisfy the
        // check for this one.
        engine::LogCapture capture;
        EXPECT_EQ(EquipEffect::create(c.id, 1, 1), nullptr);
        EXPECT_TRUE(capture.contains(c.logged));
    }
}

TEST_F(EquipEffectTest, CreateSetsUpFromTheRow)
{
    // The tags in the text decide how the parameters are shown: <p1> makes the first a plain
    // number, <pp2> makes the second a percentage, which is what isPercent1() and isPercent2()
    // report below.
    addRow(16, "<p1> and <pp2>");
    EquipEffect* effect = EquipEffect::create(16, 7, -3);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(engine::AutoreleasePool::getInstance()->contains(effect));
    EXPECT_EQ(effect->getTemplate(), EntityMgr::singleton()->getTemplate<EquipEffectTemplate>(16));
    EXPECT_EQ(effect->getParam1(), 7);
    EXPECT_EQ(effect->getParam2(), -3);
    EXPECT_FALSE(effect->isPercent1());
    EXPECT_TRUE(effect->isPercent2());
    EXPECT_EQ(effect->getRecastCount(), 0);
    EXPECT_EQ(effect->getBuffID(), 0u);
    EXPECT_EQ(effect->getEffectID(), 0u);

    // A second set-up resets the recast count and keeps the buff and effect ids.
    effect->setRecastCount(4);
    effect->setBuffID(9);
    effect->setEffectID(3);
    // Runs the set-up again on a living effect. The recast count of 4 must go back to 0, while the
    // ids 9 and 3, given from outside, must survive.
    ASSERT_TRUE(effect->initWithID(16, 1, 2));
    EXPECT_EQ(effect->getRecastCount(), 0);
    EXPECT_EQ(effect->getBuffID(), 9u);
    EXPECT_EQ(effect->getEffectID(), 3u);
}

TEST_F(EquipEffectTest, EffectKeepsItsTemplateAfterTheRegistryDropsIt)
{
    addRow(16, "Attack +<p1>");
    EquipEffect* effect = EquipEffect::create(16, 4, 0);
    ASSERT_NE(effect, nullptr);
    // Drops the registry's reference while the effect is still in use. The description is built
    // from the template's text on request, so the effect needs a reference of its own for the next
    // line to work.
    EntityMgr::singleton()->clearTemplatesWithType("EquipEffectTemplate");
    EXPECT_EQ(effect->getEffectDescription({}), "Attack +4");
}

TEST_F(EquipEffectTest, PlainEffectChangesNothing)
{
    addRow(16, "x");
    EquipEffect* effect = EquipEffect::create(16, 1, 2);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isFffective());
    // The base class does nothing with its arguments, so null units are acceptable here.
    // onUsingMedicine() answers true by default, unlike the other hooks, whose neutral answer is
    // false or 0.
    EXPECT_FALSE(effect->onAttackingEnemy(nullptr, nullptr));
    EXPECT_TRUE(effect->onUsingMedicine(nullptr, 999997));
    for (int a = 0; a < UNIT_ATTRIB_COUNT; ++a) {
        EXPECT_EQ(effect->getAttribBenefit(nullptr, UnitAttrib(a)), 0);
        EXPECT_EQ(effect->getAttribGain(nullptr, UnitAttrib(a)), 0.0f);
    }
    EXPECT_EQ(effect->getSkillBenefit(nullptr, 100000), 0);
    DamageInfo hit;
    hit.damage[0] = 40;
    // Copied before the calls, because afterDamageCalculation() takes the amounts as they were as
    // well as the hit it may change. The total must still be 40 after both damage hooks.
    DamageInfo snapshot = hit;
    effect->afterDamageCalculation(nullptr, nullptr, snapshot, &hit);
    bool protect = false;
    effect->beDamaging(nullptr, hit, &protect);
    int amount = 12;
    effect->afterRecoverCalculation(nullptr, DamageMode::BOTTLE, ATTRIB_MAX_HP, 12, &amount);
    EXPECT_EQ(hit.total(), 40);
    EXPECT_FALSE(protect);
    EXPECT_EQ(amount, 12);
}

TEST_F(EquipEffectTest, DescriptionReplacesPlaceholders)
{
    struct Case {
        const char* name;
        std::string raw;
        int param1;
        int param2;
        std::string expected;
    };
    // A <pp> tag divides the parameter by 100 and drops trailing zeros: 250 becomes 2.5, 300
    // becomes 3 and 5 becomes 0.05. Tags that name no parameter, and a bracket that is never
    // closed, stay in the text as they are.
    const Case cases[] = {
        { "negative", "Attack +<p1>", -5, 0, "Attack +-5" },
        { "second", "<p1>~<p2>", 3, 8, "3~8" },
        { "percent", "<pp1>", 250, 0, "2.5" },
        { "whole percent", "<pp1>", 300, 0, "3" },
        { "small percent", "<pp1>", 5, 0, "0.05" },
        { "negative percent", "<pp2>", 0, -250, "-2.5" },
        { "unclosed", "a<b", 1, 2, "a<b" },
        { "unclosed after tag", "<p1> a<b", 1, 2, "1 a<b" },
        { "colour", "<cr=255,0,0><p2><cr=def>", 0, 7, "<cr=255,0,0>7<cr=def>" },
        { "other tag", "<p3><fs=30>", 1, 2, "<p3><fs=30>" },
        { "repeated", "<p1><p1>", 4, 0, "44" },
        { "empty", "", 1, 2, "" },
        // Data texts are never formats.
        { "format signs", "%s%n%d <p1>%", 6, 0, "%s%n%d 6%" },
    };
    // The same id serves every row, so addRow() has to replace the text of the row before.
    unsigned id = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addRow(id, c.raw);
        EquipEffect* effect = EquipEffect::create(id, c.param1, c.param2);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getEffectDescription({}), c.expected);
        // A callback that declines each tag must give the same text as having no callback at all.
        EXPECT_EQ(effect->getEffectDescription([](std::string&, const std::string&) { return false; }), c.expected);
    }
}

TEST_F(EquipEffectTest, CallbackAnswersOnlyParameterTags)
{
    addRow(16, "<cr=1,2,3>+<p1> <pp2>");
    EquipEffect* effect = EquipEffect::create(16, 5, 150);
    ASSERT_NE(effect, nullptr);
    std::vector<std::string> asked;
    // The callback returns true when it has written the replacement itself and false to leave the
    // tag to the normal rule. Here it takes <p1>, while <pp2> falls through and shows 150 as 1.5.
    std::string text = effect->getEffectDescription([&](std::string& output, const std::string& tag) {
        asked.push_back(tag);
        if (tag != "<p1>")
            return false;
        output += "[five]";
        return true;
    });
    EXPECT_EQ(text, "<cr=1,2,3>+[five] 1.5");
    // The colour tag is missing from the list because it is copied without asking, and the order
    // is that of the text.
    EXPECT_EQ(asked, (std::vector<std::string> { "<p1>", "<pp2>" }));
}

TEST_F(EquipEffectTest, RemouldDescriptionShowsTheRanges)
{
    struct Case {
        std::string raw;
        int param1;
        int param2;
        int min1, max1, min2, max2;
        std::string expected;
    };
    // The range follows the value directly and uses the same scale, so <pp1> with 250 in 100 to
    // 300 reads 2.5(1~3). Each tag takes the range of its own parameter even when <p2> comes
    // first.
    const Case cases[] = {
        { "+<p1>", 15, 0, 10, 20, 0, 0, "+15(10~20)" },
        { "<p2>/<p1>", 1, 2, 0, 5, -3, 9, "2(-3~9)/1(0~5)" },
        { "<pp1>", 250, 0, 100, 300, 0, 0, "2.5(1~3)" },
        { "<cr=9,9,9><pp2>%s", 0, 5, 0, 0, 1, 10, "<cr=9,9,9>0.05(0.01~0.1)%s" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        addRow(16, c.raw);
        EquipEffect* effect = EquipEffect::create(16, c.param1, c.param2);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getRemouldDescription(c.min1, c.max1, c.min2, c.max2), c.expected);
    }
}

// The shipped table: a row for every affix class, each with a description from the string table.
TEST(EquipEffectDataTest, ShippedRowsDescribeEveryKnownAffix)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The search paths are shared by the whole test program, so they are noted before being
    // pointed at the shipped resources and put back at the end.
    const std::vector<std::string> savedPaths = files->getSearchPaths();
    files->setSearchPaths({ VARIZERI_RES_DIR });
    EntityMgr* mgr = EntityMgr::singleton();
    ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
    ASSERT_TRUE(mgr->initTemplatesWithFile<EquipEffectTemplate>("data/properties.csv", {}));

    int rows = 0;
    int ownClasses = 0;
    mgr->forEachTemplateWithType<EquipEffectTemplate>([&](EquipEffectTemplate* temp) {
        ++rows;
        SCOPED_TRACE(temp->getID());
        const std::string& raw = temp->getRawDescription();
        // Attribute and skill-level affixes always show their amount; some combat affixes have none.
        const unsigned id = temp->getID();
        if (id < 30 || (id >= 1000 && id <= 1092) || id == 99 || id == 611 || id == 9043) {
            EXPECT_NE(raw.find("<p1>"), std::string::npos) << raw;
        }
        EXPECT_FALSE(raw.empty());
        // A key that the strings lack is shown as itself, so a description containing this prefix
        // would be a key left without a text.
        EXPECT_EQ(raw.find("property_"), std::string::npos) << raw;
        EquipEffect* effect = EquipEffect::create(temp->getID(), 1, 0);
        EXPECT_NE(effect, nullptr);
        // The pointer is tested first because the expectation above records a null but does not
        // stop the loop, and typeid on a null dereference would throw.
        ownClasses += effect && typeid(*effect) != typeid(EquipEffect);
        return true;
    });
    // The two equal totals mean that each shipped row leads to a class of its own. The number
    // matches the factory test above, so a new class needs its row and both tests need the new
    // total.
    EXPECT_EQ(rows, 438);
    EXPECT_EQ(ownClasses, 438);

    struct Case {
        unsigned id;
        int param1;
        std::string text;
    };
    // A few finished texts, checked word for word, tie the ids to their meaning in the shipped
    // data; numbers alone would not notice two descriptions being swapped.
    const Case cases[] = {
        { 1, 15, "Attack +15" },
        { 15, 12, "All resistances +12" },
        { 49, 20, "Mana cost -20%" },
        { 1000, 2, "Heavy Strike level +2" },
        { 9052, 20, "20% chance to refund a skill's mana" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EquipEffect* effect = EquipEffect::create(c.id, c.param1, 0);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getEffectDescription({}), c.text);
    }

    mgr->clearTemplatesWithType("EquipEffectTemplate");
    NewLocalStringMgr::destroySingleton();
    files->setSearchPaths(savedPaths);
    // No fixture empties the pool for this test, so the effects created for all the rows are let
    // go here.
    engine::AutoreleasePool::getInstance()->clear();
}

} // namespace
