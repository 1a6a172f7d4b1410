// The shipped data as a player meets it: the tables, the root scripts and the game server's data
// read together, every name one of them gives checked against the table that must hold it, and
// every rule that waits for a floor, a level or an item checked to be one a player can come to.
// Each case names the rule it stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/value.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "server/GameData.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/StoryTask.h"
#include "src/model/player/Task.h"
#include "src/model/world/FloorFixture.h"
#include "src/model/world/Hero.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/TrapTemplate.h"

namespace
{

using Row = std::map<std::string, std::string>;

// The rows of a shipped table by id, each with the cells of the named columns.
std::map<unsigned, Row> readTable(const std::string& file, const std::vector<std::string>& columns)
{
    std::map<unsigned, Row> rows;
    CSVReader reader;
    EXPECT_TRUE(reader.load(file, ',', 1)) << file;
    reader.forEachDataRow([&](engine::Dictionary* data) {
        Row row;
        for (const std::string& column : columns) {
            EXPECT_TRUE(data->hasKey(column)) << file << " has no column " << column;
            row[column] = data->valueForKey(column);
        }
        rows[data->uintForKey("ID")] = row;
        return true;
    });
    EXPECT_FALSE(rows.empty()) << file;
    return rows;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// The ids of a cell "id;id" or "id,weight;id,weight".
std::vector<unsigned> idsOf(const std::string& cell)
{
    std::vector<unsigned> ids;
    for (const std::string& entry : split(cell, ';'))
        ids.push_back(unsigned(std::stoul(split(entry, ',').at(0))));
    return ids;
}

// The game functions that the screens test.
const std::set<int> kGatedFunctions = { 1, 2, 3, 4, 5, 6, 7, 9, 10, 11 };
// The first floors of the towers that the tower choice offers, normal and hard.
const unsigned kTowerStarts[] = { 1, 101 };
// The items that the screens and rules give or show by their ids.
const unsigned kNamedItems[] = { 400053, 103120, 400065, 450003, 400190, 610009, 219025, 120000, 700001, 610001,
    610007 };
constexpr int kGather = 1, kKill = 2, kVisit = 3;

class ShippedDataTest : public floor_fixture::FloorWorld
{
protected:
    void SetUp() override
    {
        FloorWorld::SetUp();
        ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
        ASSERT_TRUE(server.load(std::string(VARIZERI_SOURCE_DIR) + "server/data"));
    }

    void TearDown() override
    {
        FloorWorld::TearDown();
        NewLocalStringMgr::destroySingleton();
    }

    static MapTemplate* map(unsigned id) { return EntityMgr::singleton()->getTemplate<MapTemplate>(id); }
    static ItemTemplate* item(unsigned id) { return EntityMgr::singleton()->getTemplate<ItemTemplate>(id); }

    // The floors of a tower from its first floor, each floor's first next floor in turn.
    static std::vector<MapTemplate*> tower(unsigned first)
    {
        std::vector<MapTemplate*> floors;
        std::set<unsigned> seen;
        for (MapTemplate* at = map(first); at && seen.insert(at->getID()).second; at = map(at->getNextMapIDWithIndex(0)))
            floors.push_back(at);
        return floors;
    }

    std::string eval(const std::string& expression)
    {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != LUA_OK) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "<error> " + error;
        }
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    // The steps of the scripts' progression: the floor or level mark and the functions it opens.
    struct Step {
        int floor = 0;
        int level = 0;
        std::vector<int> functions;
    };
    std::vector<Step> progression()
    {
        const std::string text = eval("(function() local t = {} for _, s in ipairs(g_progress) do "
                                      "local f = {} for _, n in ipairs(s.functions) do f[#f + 1] = n end "
                                      "t[#t + 1] = (s.floor or 0) .. ':' .. (s.level or 0) .. ':' .. table.concat(f, ',') "
                                      "end return table.concat(t, ';') end)()");
        std::vector<Step> steps;
        for (const std::string& entry : split(text, ';')) {
            // A step that opens nothing ends in its separator.
            std::vector<std::string> parts = split(entry, ':');
            if (parts.size() == 2 && entry.back() == ':')
                parts.push_back("");
            EXPECT_EQ(parts.size(), 3u) << text;
            if (parts.size() != 3)
                continue;
            Step step;
            step.floor = std::stoi(parts[0]);
            step.level = std::stoi(parts[1]);
            for (const std::string& n : split(parts[2], ','))
                step.functions.push_back(std::stoi(n));
            steps.push_back(step);
        }
        return steps;
    }

    // Every template of a kind, by id.
    template <class T> std::vector<T*> all()
    {
        std::vector<T*> list;
        EntityMgr::singleton()->forEachTemplateWithType<T>([&](T* temp) {
            list.push_back(temp);
            return true;
        });
        return list;
    }

    // The map a daily task of a floor is set on: the first floor template of that floor number that
    // is a normal floor of a tower, of a template id up to 499.
    static MapTemplate* taskMap(int floor)
    {
        MapTemplate* found = nullptr;
        EntityMgr::singleton()->forEachTemplateWithType<MapTemplate>([&](MapTemplate* temp) {
            if (temp->getFloor() == floor && temp->getMapConType() == 0 && !temp->isEndlessMap() && temp->getID() <= 499) {
                found = temp;
                return false;
            }
            return true;
        });
        return found;
    }

    // Everything the server gives: mail gifts, gift codes, both roulettes, the pass, the update
    // gifts and the rank rewards.
    Assets serverAssets() const
    {
        Assets assets;
        auto add = [&](const Assets& more) { assets.insert(assets.end(), more.begin(), more.end()); };
        for (const DataMail& mail : server.mails)
            add(mail.gift);
        for (const DataCode& code : server.codes)
            add(code.gift);
        for (const RoulettePrize& prize : server.roulette)
            add({ prize.asset });
        for (const RoulettePrize& prize : server.newRoulette)
            add({ prize.asset });
        for (const BattlePassLevel& level : server.battlePassLevels)
            add({ level.pass, level.ad, level.free });
        for (const UpdateGift& gift : server.updateGifts)
            add(gift.gift);
        for (const EndlessTier& tier : server.endlessTiers)
            add(tier.rewards);
        return assets;
    }

    GameData server;
};

TEST_F(ShippedDataTest, EveryGatedFunctionOpensAtAFloorOrLevelThePlayerReaches)
{
    const std::vector<Step> steps = progression();
    ASSERT_FALSE(steps.empty());
    int topFloor = 0;
    for (unsigned first : kTowerStarts) {
        for (MapTemplate* floor : tower(first))
            topFloor = std::max(topFloor, floor->getFloor());
    }
    const int topLevel = int(all<HeroTemplate>().size());
    std::set<int> opened;
    for (const Step& step : steps) {
        SCOPED_TRACE("step at floor " + std::to_string(step.floor) + ", level " + std::to_string(step.level));
        EXPECT_NE(step.floor == 0, step.level == 0) << "a step waits for a floor or a level";
        EXPECT_LE(step.floor, topFloor) << "the towers reach the step's floor";
        EXPECT_LE(step.level, topLevel) << "the hero can reach the step's level";
        opened.insert(step.functions.begin(), step.functions.end());
    }
    for (int function : kGatedFunctions)
        EXPECT_TRUE(opened.count(function)) << "no step opens game function " << function;

    // A new hero has nothing open and the story task of the climb names the first step.
    ScriptMgr* scripts = ScriptMgr::singleton();
    player->setMaxFloor(1);
    player->setLevel(1);
    scripts->triggerEnterMain();
    for (int function : kGatedFunctions)
        EXPECT_FALSE(GameController::singleton()->isFunctionUnlocked(function)) << function;
    ASSERT_EQ(player->getStoryTaskCount(), 1);
    StoryTask* climb = player->getStoryTaskWithIndex(0);
    ASSERT_NE(climb, nullptr);
    EXPECT_FALSE(climb->getTitle().empty());
    EXPECT_EQ(climb->getGoal(),
        StringWithFormat(NewLocalStringMgr::singleton()->getString("story_task_floor").c_str(), steps.front().floor));
    for (const char* key : { "story_task_title", "story_task_desc", "story_task_floor", "story_task_level" })
        EXPECT_NE(NewLocalStringMgr::singleton()->getString(key), key) << "the climb's text " << key;

    // Each step opens its functions as the hero comes to its floor or level, from the tower or
    // from town.
    int round = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step at floor " + std::to_string(step.floor) + ", level " + std::to_string(step.level));
        if (step.floor)
            player->setMaxFloor(step.floor);
        if (step.level)
            player->setLevel(step.level);
        if (++round % 2)
            scripts->triggerEnteredTower(1, 0);
        else
            scripts->triggerEnterCamp();
        for (int function : step.functions)
            EXPECT_TRUE(GameController::singleton()->isFunctionUnlocked(function)) << function;
    }
    // With every step behind him the climb's task is done.
    scripts->triggerLevelUp();
    EXPECT_EQ(player->getStoryTaskCount(), 0);
}

TEST_F(ShippedDataTest, TheTowersClimbOneFloorAtATimeFarEnoughForEveryFloorRule)
{
    for (unsigned first : kTowerStarts) {
        SCOPED_TRACE("tower from map " + std::to_string(first));
        const std::vector<MapTemplate*> floors = tower(first);
        ASSERT_GE(floors.size(), 40u) << "a tower holds at least forty floors";
        std::map<std::string, bool> rules = { { "a random floor from floor 16 holds armor stands", false },
            { "a random floor above floor 20 gives the transmute and trap tasks and trinket boxes", false },
            { "a random twentieth floor holds a floor shop", false } };
        for (std::size_t i = 0; i < floors.size(); ++i) {
            MapTemplate* floor = floors[i];
            SCOPED_TRACE("map " + std::to_string(floor->getID()));
            EXPECT_EQ(floor->getFloor(), int(i) + 1) << "the floors follow one another";
            EXPECT_LE(floor->getID(), 499u) << "a tower floor can hold a daily task";
            EXPECT_FALSE(floor->isEndlessMap());
            if (i > 0) {
                EXPECT_GE(floor->getLevel(), floors[i - 1]->getLevel()) << "the monsters grow with the floors";
            }
            if (floor->getMapGenType() != MAP_GEN_RANDOM)
                continue;
            rules["a random floor from floor 16 holds armor stands"] |= floor->getFloor() >= 16;
            rules["a random floor above floor 20 gives the transmute and trap tasks and trinket boxes"]
                |= floor->getFloor() > 20;
            rules["a random twentieth floor holds a floor shop"] |= floor->getFloor() % 20 == 0;
        }
        for (const auto& rule : rules)
            EXPECT_TRUE(rule.second) << rule.first;

        // The tower choice offers every tenth floor of the tower: each of its buttons is a floor of it.
        for (unsigned slot = 0; slot < 10; ++slot) {
            MapTemplate* offered = map(first + 10 * slot);
            if (offered) {
                EXPECT_TRUE(std::find(floors.begin(), floors.end(), offered) != floors.end())
                    << "tower button " << slot << " enters map " << first + 10 * slot << " of the tower";
            }
        }
    }
}

TEST_F(ShippedDataTest, EveryFloorIsReachedFromATowerTheExtraAreaOrTheEndlessEntry)
{
    std::vector<unsigned> open;
    for (unsigned first : kTowerStarts) {
        for (unsigned slot = 0; slot < 10; ++slot)
            open.push_back(first + 10 * slot);
    }
    open.push_back(server.dlcMapID);
    // The endless preparation enters map 10001 without pieces, else 10001 + 1000 x pieces + a choice of 17.
    open.push_back(10001);
    for (unsigned pieces = 1; pieces <= 3; ++pieces) {
        for (unsigned choice = 0; choice < 17; ++choice)
            open.push_back(10001 + 1000 * pieces + choice);
    }
    std::set<unsigned> reached;
    while (!open.empty()) {
        const unsigned id = open.back();
        open.pop_back();
        MapTemplate* floor = map(id);
        if (!floor || !reached.insert(id).second)
            continue;
        for (int i = 0; i < floor->getNextMapCount(); ++i)
            open.push_back(floor->getNextMapIDWithIndex(i));
        for (int i = 0; i < floor->getRainbowCount(); ++i)
            open.push_back(floor->getRainbowIDWithIndex(i));
    }
    for (MapTemplate* floor : all<MapTemplate>())
        EXPECT_TRUE(reached.count(floor->getID())) << "map " << floor->getID() << " is reached from nothing";
    EXPECT_NE(map(server.dlcMapID), nullptr) << "the extra area's map is a floor of the table";
}

TEST_F(ShippedDataTest, KillGatherAndVisitTasksOfEveryFloorRangeHaveAMap)
{
    int topFloor = int(tower(kTowerStarts[0]).size());
    for (int floor = 1; floor <= topFloor; ++floor) {
        SCOPED_TRACE("task floor " + std::to_string(floor));
        MapTemplate* target = taskMap(floor);
        ASSERT_NE(target, nullptr) << "a task of the floor finds its map";
        EXPECT_GT(target->getMonsterCount(), 0) << "gather and kill tasks find monsters there";
        // The task's map is one the tower reaches.
        const std::vector<MapTemplate*> floors = tower(kTowerStarts[0]);
        EXPECT_TRUE(std::find(floors.begin(), floors.end(), target) != floors.end());
    }
    // Tasks made for heroes at the bottom, the middle and the top of the tower.
    for (int highest : { 1, 10, 20, 35, topFloor }) {
        player->setMaxFloor(highest);
        for (int kind : { kGather, kKill, kVisit }) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", highest floor " + std::to_string(highest));
            Task* task = Task::createWithType(unsigned(kind));
            ASSERT_NE(task, nullptr);
            task->initTask();
            EXPECT_FALSE(task->getDescription().empty()) << "the task has its goal";
            EXPECT_NE(task->getProgress(), "0/0");
        }
    }
}

TEST_F(ShippedDataTest, TablesNameOnlyRowsThatExist)
{
    const auto maps = readTable("data/map.csv", { "MonsterID", "TrapID", "Generate", "FixedMap", "WoodBoxDrop",
        "GoldBoxDrop", "DiamondBoxDrop", "BarrelDrop", "WeapenRackDrop", "ArmorStandDrop", "TrinketBoxDrop",
        "BossBoxDrop", "NormalDrop", "EliteDrop", "UniqueDrop", "BossDrop" });
    const auto monsters = readTable("data/monster.csv", { "QuestDrop" });
    const auto traps = readTable("data/trap.csv", {});
    const auto drops = readTable("data/drop.csv", { "DropGroup" });
    const auto recipes = readTable("data/recipe.csv", { "Output", "Input1", "Input2", "Input3", "Input4", "Input5" });
    const auto goods = readTable("data/shop.csv", { "type", "itemid", "mapid" });
    for (const auto& row : maps) {
        SCOPED_TRACE("map " + std::to_string(row.first));
        for (unsigned id : idsOf(row.second.at("MonsterID")))
            EXPECT_TRUE(monsters.count(id)) << "monster " << id;
        for (unsigned id : idsOf(row.second.at("TrapID")))
            EXPECT_TRUE(traps.count(id)) << "trap " << id;
        for (const auto& cell : row.second) {
            if (cell.first.find("Drop") == std::string::npos)
                continue;
            for (unsigned id : idsOf(cell.second))
                EXPECT_TRUE(drops.count(id)) << cell.first << " names drop group " << id;
        }
        if (row.second.at("Generate") != "0" && row.second.at("FixedMap") != "0") {
            EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist("data/m-" + row.second.at("FixedMap") + ".json"))
                << "the fixed floor file " << row.second.at("FixedMap");
        }
    }
    for (const auto& row : drops) {
        for (unsigned id : idsOf(row.second.at("DropGroup"))) {
            // Drop group 20 draws pets, by pet template.
            if (row.first != 20) {
                EXPECT_NE(item(id), nullptr) << "drop group " << row.first << " names item " << id;
            }
        }
    }
    for (const auto& row : monsters) {
        for (unsigned id : idsOf(row.second.at("QuestDrop")))
            EXPECT_TRUE(id == 0 || item(id)) << "monster " << row.first << " gathers item " << id;
    }
    for (const auto& row : recipes) {
        // "Output" is an item id, each input an item id and a count.
        for (const auto& cell : row.second) {
            const std::vector<std::string> parts = split(cell.second, ';');
            if (parts.empty())
                continue;
            const unsigned id = unsigned(std::stoul(parts[0]));
            EXPECT_NE(item(id), nullptr) << "recipe " << row.first << " " << cell.first << " names item " << id;
        }
    }
    for (const auto& row : goods) {
        SCOPED_TRACE("shop row " + std::to_string(row.first));
        if (row.second.at("type") == "4") {
            EXPECT_NE(item(unsigned(std::stoul(row.second.at("itemid")))), nullptr);
        }
        // A floor shop stands on a random tower floor above floor 20 or on every twentieth.
        for (unsigned id : idsOf(row.second.at("mapid"))) {
            MapTemplate* floor = map(id);
            ASSERT_NE(floor, nullptr) << "map " << id;
            EXPECT_EQ(floor->getMapGenType(), MAP_GEN_RANDOM) << "map " << id;
            EXPECT_TRUE(floor->getFloor() > 20 || (floor->getFloor() > 10 && floor->getFloor() % 20 == 0))
                << "map " << id << " holds a floor shop";
        }
    }
    for (unsigned id : kNamedItems)
        EXPECT_NE(item(id), nullptr) << "item " << id << " that the game gives or shows";
    // An item shows its own icon, else the icon of its group of ten thousand ids.
    for (ItemTemplate* shown : all<ItemTemplate>()) {
        const unsigned icon = shown->getIconID();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        EXPECT_TRUE(files->isFileExist(StringWithFormat("image/icon/item-%06u.png", icon))
            || files->isFileExist(StringWithFormat("image/icon/item-%06u.png", icon / 10000 + 1999)))
            << "item " << shown->getID() << " has an icon";
    }
    EXPECT_NE(dynamic_cast<EquipmentTemplate*>(item(120000)), nullptr) << "the endless run's first weapon";
}

// No trap stands on a void cell, where it would be drawn in the dark beside the floor and over the
// head-up display: every tile a trap covers names the drawn style it needs (floor or wall; a trap
// that accepts any style is scattered over the void too), and a floor's fixed traps cover its roads.
TEST_F(ShippedDataTest, EveryTrapStandsOnTheFloorNeverOnAVoidCell)
{
    const std::vector<TrapTemplate*> traps = all<TrapTemplate>();
    ASSERT_FALSE(traps.empty());
    for (TrapTemplate* trap : traps) {
        EXPECT_FALSE(trap->getCells().empty()) << "trap " << trap->getID() << " covers a tile";
        for (const TrapCell& cell : trap->getCells())
            EXPECT_NE(cell.mark, 0) << "trap " << trap->getID() << " at (" << cell.col << ", " << cell.row
                                    << ") would stand on a void cell";
    }
    for (MapTemplate* floor : all<MapTemplate>()) {
        const std::vector<TileCoord>& roads = floor->getRoads();
        for (const MapEntityCell& fixed : floor->getFixTraps()) {
            auto* trap = EntityMgr::singleton()->getTemplate<TrapTemplate>(unsigned(fixed.value1));
            ASSERT_NE(trap, nullptr) << "map " << floor->getID() << " names trap " << fixed.value1;
            for (const TrapAppear& appear : trap->getAppear()) {
                for (const TrapCell& cell : trap->getCells()) {
                    const TileCoord at(fixed.tile.col + appear.col + cell.col, fixed.tile.row + appear.row + cell.row);
                    EXPECT_NE(std::find(roads.begin(), roads.end(), at), roads.end())
                        << "map " << floor->getID() << " trap " << trap->getID() << " covers (" << at.col << ", "
                        << at.row << ") off its roads";
                }
            }
        }
    }
}

TEST_F(ShippedDataTest, ThePetContractTheTicketsAndEveryRecipeCanBeObtained)
{
    // What a player can come by: the goods of the shops, the drop groups of the floors, the
    // server's mails, codes, roulettes, pass and gifts.
    std::set<unsigned> offered;
    for (const auto& row : readTable("data/shop.csv", { "type", "itemid", "storage", "version" })) {
        if (row.second.at("type") == "4" && row.second.at("version") != "1" && !row.second.at("storage").empty())
            offered.insert(unsigned(std::stoul(row.second.at("itemid"))));
    }
    const auto drops = readTable("data/drop.csv", { "DropGroup" });
    std::set<unsigned> usedGroups;
    for (MapTemplate* floor : all<MapTemplate>()) {
        for (int type = 0; type <= 36; ++type) {
            for (unsigned group : floor->getDropWithObjType(type).getValues())
                usedGroups.insert(group);
        }
        for (int quality = 1; quality <= 4; ++quality) {
            for (unsigned group : floor->getMonsterDropWithQuality(quality).getValues())
                usedGroups.insert(group);
        }
    }
    for (unsigned group : usedGroups) {
        if (drops.count(group)) {
            for (unsigned id : idsOf(drops.at(group).at("DropGroup")))
                offered.insert(id);
        }
    }
    for (const Asset& asset : serverAssets()) {
        if (asset.t == 4)
            offered.insert(asset.id);
    }

    EXPECT_TRUE(offered.count(700001)) << "a pet contract summons a pet";
    EXPECT_TRUE(offered.count(610001)) << "a ticket starts an endless run";
    EXPECT_TRUE(offered.count(610007)) << "a ticket pays a draw of the ticket roulette";
    // Every recipe has a scroll that teaches it, and the scroll can be had.
    for (const auto& row : readTable("data/recipe.csv", { "Output" })) {
        bool taught = false;
        for (ConsumableTemplate* scroll : all<ConsumableTemplate>()) {
            if (scroll->getUsage() == ITEM_USAGE_RECIPE && unsigned(scroll->getParam()) == row.first
                && offered.count(scroll->getID()))
                taught = true;
        }
        const std::vector<int> first = ScriptMgr::singleton()->getInitRecipes();
        const bool known = std::find(first.begin(), first.end(), int(row.first)) != first.end();
        EXPECT_TRUE(taught || known) << "recipe " << row.first << " can be owned";
    }
}

TEST_F(ShippedDataTest, TheServerAgreesWithTheClientsTablesAndSpeaksEveryLanguage)
{
    EXPECT_EQ(server.maxPackagePages, PACKAGE_MAX_PAGES) << "the server takes every bag page the client opens";
    std::set<unsigned> hard;
    for (unsigned slot = 0; slot < 10; ++slot) {
        if (map(101 + 10 * slot))
            hard.insert(101 + 10 * slot);
    }
    EXPECT_EQ(server.difficultMaps, hard) << "the server agrees to the hard towers of the tower choice, and no other";
    EXPECT_NE(map(server.dlcMapID), nullptr) << "the extra area is a floor";

    for (const Asset& asset : serverAssets()) {
        if (asset.t == 4) {
            EXPECT_NE(item(asset.id), nullptr) << "the server gives item " << asset.id;
        }
    }

    // Mails and the rank rewards' text are written in each language of the string table.
    auto expectAllLanguages = [](const LocalText& text, const std::string& what) {
        for (const char* language : GameData::kLanguages) {
            const auto found = text.find(language);
            EXPECT_TRUE(found != text.end() && !found->second.empty()) << what << " in " << language;
        }
    };
    for (const DataMail& mail : server.mails) {
        const std::string name = "mail " + std::to_string(mail.id);
        expectAllLanguages(mail.title, name + " title");
        expectAllLanguages(mail.sender, name + " sender");
        expectAllLanguages(mail.content, name + " content");
    }
    expectAllLanguages(server.endlessDescription, "the rank rewards' text");
}

} // namespace
