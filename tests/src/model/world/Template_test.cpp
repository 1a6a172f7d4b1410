/*
 * Exercises the id-keyed template registry of EntityMgr, from reading one row up to loading whole
 * CSV files. Two small probe classes, one derived from the other, give the tests rows of known
 * content for checking how buckets and classes filter a lookup. Refusals show up as a false result
 * together with a logged line, so the fixture captures the log and the tests read both. The
 * registry is a singleton and is destroyed after each test, otherwise templates filed by one test
 * would answer the lookups of the next. The loader tests write small tables into a temporary
 * folder, then compare what was filed, what was skipped and how the skipped rows are named.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/output.h"
#include "src/model/player/BPTaskTemplate.h"
#include "src/model/player/DiaryTemplate.h"
#include "src/model/player/DropTemplate.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Hero.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/model/world/Template.h"
#include "src/model/world/TrapTemplate.h"
#include "support/tempfolder.h"

namespace
{

// A small template family: a base kind and a derived kind, both keeping their "Tag" cell.
class ProbeKindTemplate : public Template
{
public:
    std::string realType() const override { return "ProbeKindTemplate"; }
    // Answers for its own name and then asks the parent, so a derived object says yes to each name
    // up the chain, ending at "Template". An override that forgot the parent call would no longer
    // pass for its base kind.
    bool isTypeOf(const std::string& name) const override
    {
        return name == "ProbeKindTemplate" || Template::isTypeOf(name);
    }
    // The base reader goes first because it settles the id. When it refuses the row, tag and level
    // keep their defaults.
    bool initWithDataLine(engine::Dictionary* data) override
    {
        if (!Template::initWithDataLine(data))
            return false;
        tag = data->valueForKey("Tag");
        // Reading this cell with intForKey is what makes Level a number column for the loader. Tag
        // is read as text, so a word is fine there but refuses the row here.
        level = data->intForKey("Level");
        return true;
    }
    std::string tag;
    int level = 0;
};

// Adds no reader of its own: rows go through the inherited one and fill the same tag and level.
// Only the class names differ, which is what the bucket and class tests need.
class ProbeSubKindTemplate : public ProbeKindTemplate
{
public:
    std::string realType() const override { return "ProbeSubKindTemplate"; }
    bool isTypeOf(const std::string& name) const override
    {
        return name == "ProbeSubKindTemplate" || ProbeKindTemplate::isTypeOf(name);
    }
};

// Returns an object holding the one reference that new gives, so the caller has to release it. The
// reader's result is not checked here: pass a nonzero id, since a row with id 0 is refused.
ProbeKindTemplate* makeKind(unsigned id, const std::string& tag)
{
    engine::Dictionary* row = engine::Dictionary::create();
    row->setString("ID", std::to_string(id));
    row->setString("Tag", tag);
    auto* temp = new ProbeKindTemplate();
    temp->initWithDataLine(row);
    return temp;
}

class TemplateStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mask in force is read before it is replaced, so TearDown can put back exactly that
        // value and other suites see no change.
        _saved_mask = GetOutputMask();
        SetOutputMask(0xff000000u);
        _log = std::make_unique<engine::LogCapture>();
    }

    // Undoes SetUp in reverse. The manager and the autoreleased rows go first, while the log is
    // still captured and the mask still set; then the capture ends, and the mask returns last.
    void TearDown() override
    {
        EntityMgr::destroySingleton();
        engine::AutoreleasePool::getInstance()->clear();
        _log.reset();
        SetOutputMask(_saved_mask);
    }

    // Fetches the singleton on each call. A pointer kept from one test to the next would dangle,
    // because TearDown destroys the manager.
    EntityMgr* mgr() { return EntityMgr::singleton(); }

    std::unique_ptr<engine::LogCapture> _log;
    uint32_t _saved_mask = 0;
};

// "ID" wins whenever it reads as a nonzero number. Empty, "0" and "abc" all count as no id, and
// the reader then tries "id": with ID "abc" and id "9" the template gets 9. When neither cell
// gives a number the row is refused and the id stays 0.
TEST_F(TemplateStoreTest, BaseReaderTakesIdThenLowerCaseId)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> cells;
        bool accepted;
        unsigned id;
    };
    const Case cases[] = {
        { "upper", { { "ID", "12" } }, true, 12 },
        { "upper wins", { { "ID", "3" }, { "id", "4" } }, true, 3 },
        { "empty upper", { { "ID", "" }, { "id", "7" } }, true, 7 },
        { "zero upper", { { "ID", "0" }, { "id", "8" } }, true, 8 },
        { "text upper", { { "ID", "abc" }, { "id", "9" } }, true, 9 },
        { "zero only", { { "ID", "0" } }, false, 0 },
        { "nothing", {}, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Dictionary* row = engine::Dictionary::create();
        for (const auto& cell : c.cells)
            row->setString(cell.first, cell.second);
        Template temp;
        EXPECT_EQ(temp.initWithDataLine(row), c.accepted);
        EXPECT_EQ(temp.getID(), c.id);
    }
    // The two entry points treat null differently: as a table row it is refused, as plain data it
    // is accepted. Type names are compared with case, so "template" does not match.
    Template temp;
    EXPECT_FALSE(temp.initWithDataLine(nullptr));
    EXPECT_TRUE(temp.initWithData(nullptr));
    EXPECT_TRUE(temp.isTypeOf("Template"));
    EXPECT_FALSE(temp.isTypeOf("template"));
    EXPECT_EQ(temp.realType(), "Template");
}

// Every table class that reads its id through the base reader gives up the same way on a row
// without one: the failed check of the base reader is logged and the row is refused.
TEST_F(TemplateStoreTest, ARowWithoutIdIsAFailedCheckOfTheBaseReader)
{
    struct Case {
        const char* name;
        // Each factory returns a new object through the base pointer, so the call below reaches
        // the reader of the concrete class. The loop owns that reference and releases it after the
        // checks.
        std::function<Template*()> make;
    };
    const Case cases[] = {
        { "HeroTemplate", [] { return new HeroTemplate(); } },
        { "MonsterTemplate", [] { return new MonsterTemplate(); } },
        { "EquipEffectTemplate", [] { return new EquipEffectTemplate(); } },
        { "MapTemplate", [] { return new MapTemplate(); } },
        { "DropTemplate", [] { return new DropTemplate(); } },
        { "GoodsTemplate", [] { return new GoodsTemplate(); } },
        { "SkillTemplate", [] { return new SkillTemplate(); } },
        { "TrapTemplate", [] { return new TrapTemplate(); } },
        { "RecipeTemplate", [] { return new RecipeTemplate(); } },
        { "DiaryTemplate", [] { return new DiaryTemplate(); } },
        { "PetTemplate", [] { return new PetTemplate(); } },
        { "PetStatTemplate", [] { return new PetStatTemplate(); } },
        { "BPTaskTemplate", [] { return new BPTaskTemplate(); } },
        { "EquipmentTemplate", [] { return new EquipmentTemplate(); } },
        { "ConsumableTemplate", [] { return new ConsumableTemplate(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the count below would also include the lines of earlier classes and reach 2
        // at the second case.
        _log->clear();
        engine::Dictionary* row = engine::Dictionary::create();
        // The Name cell keeps the row from being empty, so the refusal comes from the absent id
        // and not from a row without content.
        row->setString("Name", "no id");
        Template* temp = c.make();
        EXPECT_FALSE(temp->initWithDataLine(row));
        EXPECT_EQ(_log->count("check failed: Super::initWithDataLine(data)"), 1u);
        temp->release();
    }
}

// A lookup picks the bucket by the requested class and then requires the stored object to be of
// that class. Both conditions are tested apart: id 5 is absent from the derived bucket, while in
// the TrapTemplate bucket it is present but of the wrong class.
TEST_F(TemplateStoreTest, LookupsFilterByBucketAndClass)
{
    ProbeKindTemplate* kind = makeKind(5, "kind");
    auto* sub = new ProbeSubKindTemplate();
    engine::Dictionary* row = engine::Dictionary::create();
    row->setString("id", "6");
    sub->initWithDataLine(row);

    // Each filing takes a reference of its own. After these four calls kind has three, the test's
    // and two buckets', and so has sub. The counts checked further down follow from this.
    mgr()->addTemplate("ProbeKindTemplate", kind);
    mgr()->addTemplate("ProbeKindTemplate", sub);
    mgr()->addTemplate("ProbeSubKindTemplate", sub);
    mgr()->addTemplate("TrapTemplate", kind); // filed under a name that is not its class

    EXPECT_EQ(mgr()->getTemplate<ProbeKindTemplate>(5), kind);
    EXPECT_EQ(mgr()->getTemplate<ProbeKindTemplate>(6), sub) << "a derived class is found in its base's bucket";
    EXPECT_EQ(mgr()->getTemplate<ProbeSubKindTemplate>(5), nullptr) << "not in that bucket";
    EXPECT_EQ(mgr()->getTemplate<ProbeSubKindTemplate>(6), sub);
    EXPECT_EQ(mgr()->getTemplate<TrapTemplate>(5), nullptr) << "the id exists, the class does not match";
    EXPECT_EQ(mgr()->getTemplate<ProbeKindTemplate>(99), nullptr);
    EXPECT_TRUE(sub->isTypeOf("ProbeKindTemplate"));
    EXPECT_TRUE(sub->isTypeOf("Template"));

    // A callback has to be ready for null when a bucket may hold objects of another class. Here
    // the null is recorded as 0.
    std::vector<unsigned> seen;
    mgr()->forEachTemplateWithType<TrapTemplate>([&](TrapTemplate* t) {
        seen.push_back(t ? t->getID() : 0);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<unsigned> { 0 })) << "a template of another class is handed over as null";

    seen.clear();
    // Returning false ends the walk, so only 5 is seen although 6 is filed in the same bucket.
    mgr()->forEachTemplateWithType<ProbeKindTemplate>([&](ProbeKindTemplate* t) {
        seen.push_back(t->getID());
        return false;
    });
    EXPECT_EQ(seen, (std::vector<unsigned> { 5 }));

    mgr()->addTemplate("ProbeKindTemplate", nullptr);
    EXPECT_TRUE(_log->contains("check failed: temp"));

    // Filing a second template under id 5 replaces the first in that bucket only. Of kind's three
    // references, the test's and the one of the TrapTemplate bucket remain.
    ProbeKindTemplate* replacement = makeKind(5, "newer");
    mgr()->addTemplate("ProbeKindTemplate", replacement);
    EXPECT_EQ(mgr()->getTemplate<ProbeKindTemplate>(5), replacement);
    EXPECT_EQ(kind->getReferenceCount(), 2u) << "the replaced entry gave its reference back";

    // Clearing a bucket leaves the others alone: sub is still found under its own class name until
    // all buckets are cleared.
    mgr()->clearTemplatesWithType("ProbeKindTemplate");
    EXPECT_TRUE(mgr()->getTemplates("ProbeKindTemplate").empty());
    EXPECT_EQ(mgr()->getTemplate<ProbeSubKindTemplate>(6), sub);
    mgr()->clearAllTemplates();
    EXPECT_EQ(mgr()->getTemplate<ProbeSubKindTemplate>(6), nullptr);
    EXPECT_EQ(kind->getReferenceCount(), 1u);
    EXPECT_EQ(sub->getReferenceCount(), 1u);

    // By now the buckets have let go, so these calls drop the last references.
    kind->release();
    sub->release();
    replacement->release();
}

class TemplateLoaderTest : public TemplateStoreTest
{
protected:
    // Being a member, the folder exists before SetUp and outlives TearDown, so the tables are
    // there for the whole test.
    testing_support::TempFolder _folder;
};

TEST_F(TemplateLoaderTest, RowsAreFiledByIdAndBadRowsSkipped)
{
    // The first line is a title and the second holds the column names, so data starts at the
    // third. The rows try an id from the lower-case column, a zero id, and the same id twice.
    _folder.write("data/kind.csv",
        "Probe kinds\n"
        "ID,id,Tag\n"
        ",7,lower\n"
        "0,,none\n"
        "5,,first\n"
        "5,,second\n"
        "6,,sixth\n");
    std::vector<std::string> filed;
    EXPECT_TRUE(mgr()->initTemplatesWithFile<ProbeKindTemplate>(
        "data/kind.csv", [&](ProbeKindTemplate* t) { filed.push_back(t->tag); }));

    // The callback runs for each accepted row, including the first 5 that is replaced afterwards:
    // four calls, yet three entries, for ids 7, 5 and 6.
    EXPECT_EQ(filed, (std::vector<std::string> { "lower", "first", "second", "sixth" }));
    EXPECT_EQ(mgr()->getTemplates("ProbeKindTemplate").size(), 3u);
    ASSERT_NE(mgr()->getTemplate<ProbeKindTemplate>(7), nullptr);
    ASSERT_NE(mgr()->getTemplate<ProbeKindTemplate>(5), nullptr);
    EXPECT_EQ(mgr()->getTemplate<ProbeKindTemplate>(5)->tag, "second") << "a later row wins";
    EXPECT_EQ(_log->count("can't read line"), 1u);
    // This message counts data rows from 0: "lower" is row 0 and the refused "none" is row 1.
    EXPECT_TRUE(_log->contains("can't read line 1 in 'data/kind.csv'"));
}

// A row without an id, and a last row cut off before its last column as a copy that stopped early
// leaves it, are not read; each is named by its table, its line in the file and its column.
TEST_F(TemplateLoaderTest, UnreadRowsAreNamedByTableLineAndColumn)
{
    _folder.write("data/kind.csv",
        "Probe kinds\n"
        "ID,id,Tag\n"
        "5,,first\n"
        "0,,none\n"
        "\n"
        "6,,sixth\n"
        "7,");
    EXPECT_TRUE(mgr()->initTemplatesWithFile<ProbeKindTemplate>("data/kind.csv", nullptr));
    EXPECT_EQ(mgr()->getTemplates("ProbeKindTemplate").size(), 2u);
    EXPECT_EQ(mgr()->getTemplate<ProbeKindTemplate>(7), nullptr);
    std::vector<std::string> unread;
    for (const EntityMgr::UnreadRow& row : mgr()->getUnreadRows())
        unread.push_back(row.table + ":" + std::to_string(row.line) + ":" + row.column);
    EXPECT_EQ(unread, (std::vector<std::string> { "data/kind.csv:4:ID", "data/kind.csv:7:Tag" }));
    EXPECT_TRUE(_log->contains("table 'data/kind.csv' line 4, column 'ID': no id; the row is not read"));
    EXPECT_TRUE(
        _log->contains("table 'data/kind.csv' line 7, column 'Tag': the line ends before it; the row is not read"));
    // The list of unread rows goes together with the templates, so a reload starts with an empty
    // one.
    mgr()->clearAllTemplates();
    EXPECT_TRUE(mgr()->getUnreadRows().empty());
}

// A word where the template reads a number would be taken as 0: its row is not read, and is named.
TEST_F(TemplateLoaderTest, AWordInANumberColumnRefusesItsRowNamingTableLineAndColumn)
{
    _folder.write("data/kind.csv",
        "Probe kinds\n"
        "ID,Level,Tag\n"
        "5,3,first\n"
        "6,three,second\n"
        "7, -2,third\n"
        "8,,fourth\n"
        "9,.5,fifth\n");
    EXPECT_TRUE(mgr()->initTemplatesWithFile<ProbeKindTemplate>("data/kind.csv", nullptr));
    EXPECT_EQ(mgr()->getTemplate<ProbeKindTemplate>(6), nullptr);
    ASSERT_NE(mgr()->getTemplate<ProbeKindTemplate>(7), nullptr);
    EXPECT_EQ(mgr()->getTemplate<ProbeKindTemplate>(7)->level, -2);
    EXPECT_NE(mgr()->getTemplate<ProbeKindTemplate>(8), nullptr) << "an empty cell is no word";
    EXPECT_NE(mgr()->getTemplate<ProbeKindTemplate>(9), nullptr);
    std::vector<std::string> unread;
    for (const EntityMgr::UnreadRow& row : mgr()->getUnreadRows())
        unread.push_back(row.table + ":" + std::to_string(row.line) + ":" + row.column);
    EXPECT_EQ(unread, (std::vector<std::string> { "data/kind.csv:4:Level" }));
    EXPECT_TRUE(_log->contains(
        "table 'data/kind.csv' line 4, column 'Level': a word where a number belongs; the row is not read"));
}

TEST_F(TemplateLoaderTest, AnUnreadableTableRegistersNothing)
{
    _folder.write("data/title.csv", "Only a title\n");
    // One file does not exist and the other ends before its column names. Both must give false,
    // and the path in the message tells the two cases apart without clearing the log.
    for (const char* path : { "data/missing.csv", "data/title.csv" }) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(mgr()->initTemplatesWithFile<ProbeKindTemplate>(path, nullptr));
        EXPECT_TRUE(_log->contains(std::string("init template from '") + path + "' failed!"));
    }
    EXPECT_TRUE(mgr()->getTemplates("ProbeKindTemplate").empty());
}

TEST_F(TemplateLoaderTest, ASecondFilingUnderAnotherNameLetsTheLaterTableWin)
{
    _folder.write("data/a.csv", "A\nID,Tag\n40,from a\n41,only a\n");
    _folder.write("data/b.csv", "B\nID,Tag\n40,from b\n");
    // The loader files each row under its own class, and this callback files the same object under
    // the base kind as well. Id 40 of the first table therefore sits in two buckets, and the
    // second table replaces it in one of them. Loading the tables the other way round would leave
    // "from a" in both.
    auto alsoAsKind = [this](ProbeSubKindTemplate* t) { mgr()->addTemplate("ProbeKindTemplate", t); };
    // These must stop the test on failure, because the lookups below are dereferenced without a
    // null check.
    ASSERT_TRUE(mgr()->initTemplatesWithFile<ProbeSubKindTemplate>("data/a.csv", alsoAsKind));
    ASSERT_TRUE(mgr()->initTemplatesWithFile<ProbeKindTemplate>("data/b.csv", nullptr));
    EXPECT_EQ(mgr()->getTemplate<ProbeKindTemplate>(40)->tag, "from b");
    EXPECT_EQ(mgr()->getTemplate<ProbeSubKindTemplate>(40)->tag, "from a");
    EXPECT_EQ(mgr()->getTemplate<ProbeKindTemplate>(41)->tag, "only a");
}

} // namespace
