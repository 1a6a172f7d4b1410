// Checks the shipped string table against the shipped data tables: every text key that a table
// names, and every key the code builds from table values, has a row of its own. A missing row
// does not fail at run time (the key itself is shown), so only these tests catch it. And every
// row is written in each of the table's five languages, so that a screen shows one language.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/model/player/Item.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "support/tempfolder.h"

namespace
{

class ShippedStringsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok());
        engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
        ASSERT_TRUE(strings()->initWithFileName("data/string.csv", "-en"));
    }

    void TearDown() override
    {
        EntityMgr::destroySingleton();
        NewLocalStringMgr::destroySingleton();
        engine::AutoreleasePool::getInstance()->clear();
    }

    static NewLocalStringMgr* strings() { return NewLocalStringMgr::singleton(); }

    // The cells of one column of a shipped table, by row id.
    static std::map<unsigned, std::string> column(const std::string& file, const std::string& name)
    {
        std::map<unsigned, std::string> cells;
        CSVReader reader;
        EXPECT_TRUE(reader.load(file, ',', 1)) << file;
        reader.forEachDataRow([&](engine::Dictionary* row) {
            EXPECT_TRUE(row->hasKey(name)) << file << " has no column " << name;
            cells[row->uintForKey("ID")] = row->valueForKey(name);
            return true;
        });
        EXPECT_FALSE(cells.empty()) << file;
        return cells;
    }

    void expectResolves(const std::string& key)
    {
        SCOPED_TRACE("key " + key);
        EXPECT_FALSE(key.empty());
        EXPECT_NE(strings()->getString(key.c_str()), key);
        EXPECT_FALSE(strings()->getString(key.c_str()).empty());
    }

    // Every row of the table became a template whose name is the text of the row's key.
    template <class T, class Name>
    void expectNamedTemplates(const std::string& file, const std::string& keyColumn, Name name)
    {
        SCOPED_TRACE(file);
        const std::map<unsigned, std::string> keys = column(file, keyColumn);
        std::size_t seen = 0;
        EntityMgr::singleton()->forEachTemplateWithType<T>([&](T* temp) {
            EXPECT_NE(temp, nullptr);
            if (!temp)
                return false;
            SCOPED_TRACE("template " + std::to_string(temp->getID()));
            auto key = keys.find(temp->getID());
            if (key == keys.end())
                return true; // a row of another table filed under the same type
            ++seen;
            expectResolves(key->second);
            EXPECT_EQ(name(temp), strings()->getString(key->second.c_str()));
            return true;
        });
        EXPECT_EQ(seen, keys.size());
    }

    testing_support::TempFolder folder;
};

TEST_F(ShippedStringsTest, TemplateNamesResolve)
{
    EntityMgr* mgr = EntityMgr::singleton();
    ASSERT_TRUE(mgr->initTemplatesWithFile<MonsterTemplate>("data/monster.csv", nullptr));
    ASSERT_TRUE(mgr->initTemplatesWithFile<PetTemplate>("data/henchman.csv", nullptr));
    ASSERT_TRUE(mgr->initTemplatesWithFile<MapTemplate>("data/map.csv", nullptr));
    ASSERT_TRUE(mgr->initTemplatesWithFile<SkillTemplate>("data/skill.csv", nullptr));
    ASSERT_TRUE(mgr->initTemplatesWithFile<EquipmentTemplate>(
        "data/equip.csv", [mgr](EquipmentTemplate* temp) { mgr->addTemplate("ItemTemplate", temp); }));
    ASSERT_TRUE(mgr->initTemplatesWithFile<ConsumableTemplate>(
        "data/item.csv", [mgr](ConsumableTemplate* temp) { mgr->addTemplate("ItemTemplate", temp); }));

    expectNamedTemplates<MonsterTemplate>("data/monster.csv", "Name", [](MonsterTemplate* t) { return t->getName(); });
    expectNamedTemplates<PetTemplate>("data/henchman.csv", "Name", [](PetTemplate* t) { return t->getName(); });
    expectNamedTemplates<MapTemplate>("data/map.csv", "Name", [](MapTemplate* t) { return t->getName(); });
    expectNamedTemplates<MapTemplate>("data/map.csv", "FloorName", [](MapTemplate* t) { return t->getFloorName(); });
    expectNamedTemplates<SkillTemplate>("data/skill.csv", "Name", [](SkillTemplate* t) { return t->getName(); });
    expectNamedTemplates<ItemTemplate>("data/equip.csv", "ItemName", [](ItemTemplate* t) { return t->getBasicName(); });
    expectNamedTemplates<ItemTemplate>("data/item.csv", "ItemName", [](ItemTemplate* t) { return t->getBasicName(); });
}

TEST_F(ShippedStringsTest, TextKeyColumnsResolve)
{
    struct Case {
        const char* file;
        std::vector<std::string> columns;
    };
    const Case cases[] = {
        { "data/monster.csv", { "Tips1", "Tips2", "Tips3" } },
        { "data/henchman.csv", { "Story" } },
        { "data/skill.csv", { "Desc" } },
        { "data/equip.csv", { "ItemDesc" } },
        { "data/item.csv", { "ItemDesc" } },
        { "data/shop.csv", { "name" } },
        { "data/recipe.csv", { "RecipeName", "Desc1", "Desc2", "Desc3" } },
        { "data/diary.csv", { "Title", "Content" } },
        { "data/properties.csv", { "Property" } },
    };
    for (const Case& c : cases) {
        for (const std::string& name : c.columns) {
            SCOPED_TRACE(std::string(c.file) + " column " + name);
            for (const auto& cell : column(c.file, name)) {
                SCOPED_TRACE("row " + std::to_string(cell.first));
                if (!cell.second.empty()) // an empty cell names no text
                    expectResolves(cell.second);
            }
        }
    }
}

TEST_F(ShippedStringsTest, BuiltKeysResolve)
{
    for (const auto& cell : column("data/bptask.csv", "Type"))
        expectResolves(StringWithFormat("bptask_%d", std::stoi(cell.second)));
    for (unsigned category = 1; category <= 8; ++category)
        expectResolves(StringWithFormat("category_%u", category));
    for (const char* key : { "attr_name_3", "attr_name_19", "package_027", "useful_090" })
        expectResolves(key);
}

// The keys the game's code asks for by name: the quick-time events, the pay-and-open questions,
// the floor's resistance label, the shrine and its fifteen blessings, the update gift, the cloud
// save, the identity check, the gold purchase and the worn page.
TEST_F(ShippedStringsTest, TheKeysTheCodeAsksForResolve)
{
    std::vector<std::string> keys = { "tower_019", "tower_020", "tower_021", "tower_022", "tower_023", "tower_024",
        "tower_027", "tower_033", "tower_036", "tower_037", "tower_051", "useful_070", "useful_072", "useful_073",
        "useful_164", "useful_210", "useful_247", "package_048", "package_049" };
    for (int tip : { 2, 6, 8, 10, 11, 12, 13, 14, 31, 32, 33, 34, 56, 57, 58 })
        keys.push_back(StringWithFormat("attribute_%03d", tip));
    for (const std::string& key : keys)
        expectResolves(key);
    // The blessings name their value; the questions have a place for their number.
    for (int tip : { 2, 14, 58 })
        EXPECT_NE(strings()->getString(StringWithFormat("attribute_%03d", tip).c_str()).find("<p1>"), std::string::npos);
    EXPECT_EQ(FormatFirstValue(FormatFirstValue(strings()->getString("useful_070"), "5000"), "30"),
        "Buy 5000 gold for 30 diamonds?");
    EXPECT_NE(FormatFirstValue(strings()->getString("tower_051"), "40").find("40"), std::string::npos);
}

// A number that may be 1 takes no plural noun after it ("1 hours").
TEST_F(ShippedStringsTest, EnglishCountsReadRightForOne)
{
    CSVReader reader;
    ASSERT_TRUE(reader.load("data/string.csv", '\t', 1));
    std::vector<std::string> plural;
    reader.forEachDataRow([&](engine::Dictionary* row) {
        const std::string text = row->valueForKey("Content-en");
        for (const char* noun : { "%d hours", "%d minutes", "%d days", "%d seconds" })
            if (text.find(noun) != std::string::npos)
                plural.push_back(row->valueForKey("ID"));
        return true;
    });
    std::string keys;
    for (const std::string& key : plural)
        keys += " " + key;
    EXPECT_TRUE(plural.empty()) << "counts with a plural noun:" << keys;
}

bool isHan(int c)
{
    return (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf);
}
bool isKana(int c)
{
    return c >= 0x3040 && c <= 0x30ff;
}
bool isHangul(int c)
{
    return (c >= 0xac00 && c <= 0xd7a3) || (c >= 0x1100 && c <= 0x11ff);
}
bool isAsianScript(int c)
{
    return isHan(c) || isKana(c) || isHangul(c);
}

bool anyCharacter(const std::string& text, bool (*test)(int))
{
    unsigned pos = 0;
    for (int c = GetNextUTF8Character(text, 0, &pos); c != kInvalidUTF8Character;
         c = GetNextUTF8Character(text, pos, &pos)) {
        if (test(c))
            return true;
    }
    return false;
}

// A row left in another language shows that language on the screens of this one: the Chinese,
// Japanese and Korean columns hold a character of their script in every row, the English column
// none. Only the listed rows, codes and the game's name, are the same in every language.
TEST_F(ShippedStringsTest, EveryRowIsInTheLanguageOfItsColumn)
{
    const std::set<std::string> sameInEveryLanguage = { "lang", "app_name" };
    struct Column {
        const char* name;
        const char* script;
        bool (*fits)(const std::string& text);
    };
    const Column columns[] = {
        { "Content-zhs", "Han", [](const std::string& t) { return anyCharacter(t, isHan); } },
        { "Content-zht", "Han", [](const std::string& t) { return anyCharacter(t, isHan); } },
        { "Content-jp", "kana or Han",
            [](const std::string& t) { return anyCharacter(t, isKana) || anyCharacter(t, isHan); } },
        { "Content-kr", "Hangul", [](const std::string& t) { return anyCharacter(t, isHangul); } },
        { "Content-en", "no Asian", [](const std::string& t) { return !anyCharacter(t, isAsianScript); } },
    };
    CSVReader reader;
    ASSERT_TRUE(reader.load("data/string.csv", '\t', 1));
    std::map<std::string, std::vector<std::string>> strays; // column -> keys of the rows that do not fit
    std::size_t rows = 0;
    reader.forEachDataRow([&](engine::Dictionary* row) {
        const std::string key = row->valueForKey("ID");
        ++rows;
        if (sameInEveryLanguage.count(key))
            return true;
        for (const Column& column : columns) {
            EXPECT_TRUE(row->hasKey(column.name)) << column.name;
            if (!column.fits(row->valueForKey(column.name)))
                strays[column.name].push_back(key);
        }
        return true;
    });
    EXPECT_GT(rows, 1000u);
    for (const Column& column : columns) {
        std::string keys;
        for (const std::string& key : strays[column.name])
            keys += " " + key;
        EXPECT_TRUE(strays[column.name].empty()) << strays[column.name].size() << " rows of " << column.name
                                                 << " without " << column.script << " characters:" << keys;
    }
}

// The table keeps the last row of a key without a word, so a second row silently replaces the
// text that every other screen using the key was written for. And a text's fields are filled only
// in the form "<name>": any other brace shows to the player as it stands.
TEST_F(ShippedStringsTest, EveryKeyHasOneRowWhoseFieldsAreFilled)
{
    CSVReader reader;
    ASSERT_TRUE(reader.load("data/string.csv", '\t', 1));
    std::map<std::string, int> rowsOfKey;
    std::vector<std::string> unfilled;
    reader.forEachDataRow([&](engine::Dictionary* row) {
        const std::string key = row->valueForKey("ID");
        ++rowsOfKey[key];
        for (const char* column : { "Content-zhs", "Content-zht", "Content-jp", "Content-kr", "Content-en" }) {
            if (row->valueForKey(column).find_first_of("{}") != std::string::npos)
                unfilled.push_back(key + " (" + column + ")");
        }
        return true;
    });
    for (const auto& key : rowsOfKey)
        EXPECT_EQ(key.second, 1) << "rows of " << key.first;
    std::string keys;
    for (const std::string& key : unfilled)
        keys += " " + key;
    EXPECT_TRUE(unfilled.empty()) << "texts with a field in braces:" << keys;
    // The cloud download's prompt shows the account's own code.
    EXPECT_NE(
        ParseStringWithMap(strings()->getString("useful_249"), { { "p1", "4711" } }).find("4711"), std::string::npos);
}

} // namespace
