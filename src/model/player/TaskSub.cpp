/*
 * Gives each kind of daily task its goal, its progress count, its record and its texts. An
 * initTask draws the goal from the player's highest floor or level and sets the task level, then
 * calls Task::initTask for the script's rewards; a bonus reward has to come after that call, or
 * the base part would replace it. Later the game's hooks report kills, openings, items and the
 * like, and a matching event raises the counter and announces the change. Gathering keeps no
 * counter and looks into the package instead. When a record is read, the base part goes first,
 * then the kind's own keys, and tasks tied to a map outside the main tower end as abandoned.
 */
#include "src/model/player/TaskSub.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/log.h"
#include "engine/seams.h"
#include "mylib/common/numeric.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// Floor maps of other towers and events start above this id; tasks name only the main tower's.
constexpr unsigned kLastTaskMapID = 499;
// Progress is capped here before the floor range is worked out, so the highest range is 181 to
// 200.
constexpr int kHighestTaskFloor = 200;

// The open-box choices: object kind, minimum, maximum, spread.
struct OpenBoxRow {
    int kind;
    int minimum;
    int maximum;
    int spread;
};
// The order matters: TaskOpenBox::initTask draws from the first 4, 6 or 7 rows depending on
// progress, and its bonus test names the row at index 2. A row inserted in the middle would shift
// both.
constexpr OpenBoxRow kOpenBoxRows[] = {
    { 1, 2, 20, 3 },
    { 2, 1, 8, 1 },
    { 4, 2, 16, 2 },
    { 5, 2, 16, 2 },
    { 6, 1, 5, 1 },
    { 7, 1, 7, 1 },
    { 8, 1, 6, 1 },
};

// May be null, so the callers test it or fall back to a value of their own.
MyPlayer* currentPlayer()
{
    return GameController::singleton()->getMyPlayer();
}

// Without a player the progress counts as floor 1, which keeps the goal formulas working.
int highestFloor()
{
    MyPlayer* player = currentPlayer();
    return player ? player->getMaxFloor() : 1;
}

int playerLevel()
{
    MyPlayer* player = currentPlayer();
    return player ? player->getFinLevel() : 1;
}

// A random value in [a, b]; a when the range is empty.
int randomIn(int a, int b)
{
    if (b <= a)
        return a;
    // The difference is taken in 64 bits because b - a + 1 may not fit an int. For 21 and 40 the
    // span is 20, and a remainder of 0 to 19 gives 21 to 40.
    const unsigned span = unsigned(int64_t(b) - a + 1);
    return int(int64_t(a) + engine::arc4random() % span);
}

// The count must not be 0, since it is the divisor; callers check their list or pass one that
// cannot be empty.
int randomIndex(std::size_t count)
{
    return int(engine::arc4random() % unsigned(count));
}

// A chance of p percent.
bool chance(int p)
{
    // The remainder is 0 to 99, so chance(30) holds for 0 to 29, thirty values of a hundred.
    return int(engine::arc4random() % 100) <= p - 1;
}

// The floor of a gather, kill or visit task: one of the twenty floors around the player's progress.
int chooseTaskFloor(const char* kind)
{
    const int highest = std::max(1, std::min(kHighestTaskFloor, highestFloor()));
    // Rounds down to the ten floors already completed, with a full ten still belonging to its own
    // group. Progress 37 or 40 gives f = 30 and floors 21 to 40; 41 gives f = 40 and floors 31 to
    // 50. Up to progress 10, f is 0 and only floors 1 to 10 remain. The drawn floor may lie above
    // the highest one reached.
    const int f = ((highest - 1) / 10) * 10;
    const int low = std::max(1, f - 9);
    const int high = f + 10;
    const int floor = randomIn(low, high);
    engine::debugLog("%s floor range: (%d ~ %d), cur: %d", kind, low, high, floor);
    return floor;
}

// The first ordinary floor map of the main tower with that floor number.
MapTemplate* findTaskMap(int floor, bool withMonsters)
{
    // Stays null when no map fits, which each caller has to handle. Gathering asks for a map with
    // monsters; killing checks the monster count itself, and a visit needs none.
    MapTemplate* found = nullptr;
    EntityMgr::singleton()->forEachTemplateWithType<MapTemplate>([&](MapTemplate* map) {
        if (map->getFloor() == floor && map->getMapConType() == MAP_CON_NORMAL && !map->isEndlessMap()
            && map->getID() <= kLastTaskMapID && (!withMonsters || map->getMonsterCount() > 0)) {
            found = map;
            return false;
        }
        return true;
    });
    return found;
}

// The requirement of a gather or kill task around k.
int floorRequirement(int floor, int k)
{
    // The spread grows by one every ten floors and stays at 5 from floor 60. With floor 45 and k =
    // 15 the draw is 11 to 19; with floor 150 and k = 50 it is 45 to 55, which the cap turns into
    // 20. The result is within 5 to 20 in every case.
    const int t = floor < 60 ? floor / 10 : 5;
    return std::max(5, std::min(20, randomIn(k - t, k + t)));
}

// The task kinds' own keys of a daily task record.
const RecordKey kTaskSubKeys[] = {
    { "map", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "mon", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "mid", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "iid", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "ot", RecordKind::INT, 0, INT32_MAX, 0 },
    { "qual", RecordKind::INT, 0, INT32_MAX, 0 },
    { "v", RecordKind::BOOL, 0, 1, 0 },
    // A requirement of 0 is written for a task whose goal could not be chosen (a floor without
    // monsters); it and a negative one are read as 1, since 0 would leave a goal no event can reach.
    { "rn", RecordKind::INT, 0, INT32_MAX, 1 },
    { "rc", RecordKind::INT, 0, INT32_MAX, 1 },
    { "kc", RecordKind::INT, 0, INT32_MAX, 0 },
    { "oc", RecordKind::INT, 0, INT32_MAX, 0 },
    { "ic", RecordKind::INT, 0, INT32_MAX, 0 },
    { "cnt", RecordKind::INT, 0, INT32_MAX, 0 },
};

// A number of the record within its key's range.
int readNumber(engine::Dictionary* record, const char* key)
{
    return RecordReader(record, "task", kTaskSubKeys).intValue(key);
}

// Ids use the whole unsigned range in the key table, so they cannot go through the int reader.
unsigned readID(engine::Dictionary* record, const char* key)
{
    return RecordReader(record, "task", kTaskSubKeys).uintValue(key);
}

// Gather, kill and visit tasks of a map outside the main tower are given up.
void abandonOutsideMaps(Task* task, unsigned mapID)
{
    // The callers do this after Task::unpack, so that the base part cannot set the state again
    // afterwards. Map 499 is kept, 500 is given up.
    if (mapID > kLastTaskMapID)
        task->setAbandoned();
}

std::string floorName(unsigned mapID)
{
    MapTemplate* temp = EntityMgr::singleton()->getTemplate<MapTemplate>(mapID);
    return temp ? temp->getFloorName() : std::string();
}

std::string localText(const std::string& key)
{
    return NewLocalStringMgr::singleton()->getString(key.c_str());
}

std::string objectName(int kind)
{
    return localText(StringWithFormat("mapobj_%d", kind));
}

std::string colouredName(const std::string& name, int quality)
{
    const engine::Color3B colour = ResMgr::singleton()->getColorWithQuality(quality);
    return StringWithFormat("<cr=%d,%d,%d>%s<cr=def>", colour.r, colour.g, colour.b, name.c_str());
}

void taskChanged()
{
    GameController::singleton()->notifyTaskChange();
}

// Gathering and the counted kinds hand their requirement to the script under this one key. The
// same table is returned, so a kind can go on adding to it.
JsonObject* scriptTableWithNumber(JsonObject* table, int requirement)
{
    table->setDictInt32("num", requirement);
    return table;
}

} // namespace

// ---- gather -------------------------------------------------------------------------------------

void TaskGather::initTask()
{
    const int floor = chooseTaskFloor("gather");
    MapTemplate* mt = findTaskMap(floor, true);
    MYLIB_CHECK_RETURN_VOID(mt);
    // One entry for each quest drop of each monster index, so an item dropped by several monsters
    // is drawn more often. The monster is kept with the item because onKillingMonster gives the
    // item for that monster alone.
    std::vector<std::pair<unsigned, unsigned>> itemIDs; // monster, item
    for (int i = 0; i < mt->getMonsterCount(); ++i) {
        const unsigned monsterID = mt->getMonsterIDWithIndex(i);
        MonsterTemplate* monster = EntityMgr::singleton()->getTemplate<MonsterTemplate>(monsterID);
        if (!monster)
            continue;
        monster->questDrops.forEachData([&](const unsigned& itemID, int) {
            if (itemID != 0)
                itemIDs.emplace_back(monsterID, itemID);
            return true;
        });
    }
    _map_id = mt->getID();
    // A third of the floor is the middle of the draw: floor 30 gives k = 10 and a spread of 3, so
    // 7 to 13 items.
    const int require = floorRequirement(floor, floor / 3);
    // Without a quest drop there is nothing to gather, and the draw below would divide by 0. The
    // method ends before the rewards are computed.
    MYLIB_CHECK_RETURN_VOID(itemIDs.size() > 0);
    const auto& pair = itemIDs[std::size_t(randomIndex(itemIDs.size()))];
    _monster_id = pair.first;
    _item_id = pair.second;
    _require = require;
    // Goal and level have to be in place before the base part computes the rewards.
    setLevel(mt->getLevel());
    Task::initTask();
}

JsonObject* TaskGather::pack()
{
    JsonObject* record = Task::pack();
    // Ids are unsigned 32-bit values and are written as 64-bit numbers, so that large ones do not
    // turn negative.
    record->setDictInt64("map", int64_t(_map_id));
    record->setDictInt64("mon", int64_t(_monster_id));
    record->setDictInt64("iid", int64_t(_item_id));
    record->setDictInt32("rn", _require);
    return record;
}

JsonObject* TaskGather::packForScript()
{
    return scriptTableWithNumber(Task::packForScript(), _require);
}

void TaskGather::unpack(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN_VOID(dict);
    Task::unpack(dict);
    _map_id = readID(dict, "map");
    _monster_id = readID(dict, "mon");
    _item_id = readID(dict, "iid");
    // At least 1, also because rateOf divides by the requirement.
    _require = std::max(1, readNumber(dict, "rn"));
    abandonOutsideMaps(this, _map_id);
}

std::string TaskGather::getDescription()
{
    MapTemplate* temp = EntityMgr::singleton()->getTemplate<MapTemplate>(_map_id);
    ItemTemplate* item = EntityMgr::singleton()->getTemplate<ItemTemplate>(_item_id);
    // The text is empty when a template no longer exists. The order of the values below must match
    // the conversions in the table's text.
    MYLIB_CHECK_RETURN(temp && item, std::string());
    return formatText("task_000", { temp->getFloorName(), _require, item->getBasicName() });
}

std::string TaskGather::getDetail()
{
    MapTemplate* temp = EntityMgr::singleton()->getTemplate<MapTemplate>(_map_id);
    ItemTemplate* item = EntityMgr::singleton()->getTemplate<ItemTemplate>(_item_id);
    MonsterTemplate* mon = EntityMgr::singleton()->getTemplate<MonsterTemplate>(_monster_id);
    MYLIB_CHECK_RETURN(temp && item && mon, std::string());
    return formatText("task_020", { temp->getFloorName(), _require, item->getBasicName(), mon->getName() });
}

std::string TaskGather::getProgress()
{
    // Progress is what the package holds now, so it can fall again when the player parts with the
    // items.
    return progressOf(getGatherNumber(), _require);
}

float TaskGather::getProgressRate()
{
    return rateOf(getGatherNumber(), _require);
}

void TaskGather::onObtainRewards()
{
    // Taking the reward costs the player the required number of items; anything gathered beyond
    // that stays in the package.
    if (MyPlayer* player = currentPlayer())
        player->removeItemFromPackage(ASSET_OP_TASK_COST, _item_id, _require, nullptr);
    GameController::singleton()->notifyPackageChange();
}

void TaskGather::onKillingMonster(Monster* monster, unsigned* drop)
{
    if (!monster || !drop || !monster->getTemplate())
        return;
    // Only rank 1 monsters of the chosen template give the quest item, and a drop that already is
    // the item is left alone, so no chance is rolled for it.
    if (monster->getTemplate()->getID() != _monster_id || *drop == _item_id || monster->getRank() != 1)
        return;
    // In 90 of 100 cases the quest item takes the place of whatever the kill would have given;
    // otherwise the original drop stays.
    if (chance(90))
        *drop = _item_id;
}

int TaskGather::getGatherNumber() const
{
    MyPlayer* player = currentPlayer();
    if (!player)
        return 0;
    // The item may lie in several stacks. The sum is kept in 64 bits and capped on return, so it
    // cannot overflow the int.
    int64_t sum = 0;
    player->getPackage()->forEachItem([&](Item* item) {
        if (item->getTemplateID() == _item_id)
            sum += item->getCount();
        return true;
    });
    return int(std::min<int64_t>(sum, std::numeric_limits<int>::max()));
}

// ---- counted events ------------------------------------------------------------------------------

TaskCount::TaskCount(const char* requireKey, const char* countKey, bool spaced)
    : _require_key(requireKey)
    , _count_key(countKey)
    , _spaced(spaced)
{
}

JsonObject* TaskCount::pack()
{
    JsonObject* record = Task::pack();
    packCount(record);
    return record;
}

JsonObject* TaskCount::packForScript()
{
    return scriptTableWithNumber(Task::packForScript(), _require);
}

void TaskCount::unpack(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN_VOID(dict);
    Task::unpack(dict);
    readCount(dict);
}

std::string TaskCount::getDescription()
{
    return formatText(descriptionKey().c_str(), { _require });
}

std::string TaskCount::getDetail()
{
    return formatText(detailKey().c_str(), { _require });
}

std::string TaskCount::getProgress()
{
    return progressOf(_count, _require, _spaced);
}

float TaskCount::getProgressRate()
{
    return rateOf(_count, _require);
}

// Kept apart from pack so that the kinds with keys of their own can call Task::pack, write those
// keys and then add the counter through this method.
void TaskCount::packCount(JsonObject* record) const
{
    record->setDictInt32(_require_key, _require);
    record->setDictInt32(_count_key, _count);
}

void TaskCount::readCount(engine::Dictionary* record)
{
    // The constructor's key names are used for both writing and reading; changing one would lose
    // the progress in existing records. The minimum of 1 keeps the divisor in rateOf from being 0.
    _require = std::max(1, readNumber(record, _require_key));
    _count = readNumber(record, _count_key);
}

void TaskCount::addCount()
{
    // The counter may pass the requirement, since the displayed progress is cut to it, and it
    // stops at the largest int instead of wrapping to a negative number.
    _count = SaturatingAdd<int>(_count, 1);
    taskChanged();
}

std::string TaskCount::descriptionKey() const
{
    // Type 2 gives task_001 and type 9 gives task_008. Gathering and visiting name their keys
    // directly, but follow the same numbering.
    return StringWithFormat("task_%03u", unsigned(getType()) - 1);
}

std::string TaskCount::detailKey() const
{
    // The detail texts lie twenty above the descriptions: type 2 gives task_021, type 9 gives
    // task_028.
    return StringWithFormat("task_%03u", unsigned(getType()) + 19);
}

// ---- kill ---------------------------------------------------------------------------------------

TaskKill::TaskKill()
    : TaskCount("rc", "kc")
{
}

void TaskKill::initTask()
{
    const int floor = chooseTaskFloor("kill");
    MapTemplate* mt = findTaskMap(floor, false);
    MYLIB_CHECK_RETURN_VOID(mt);
    const int monCount = mt->getMonsterCount();
    // Tested before the draw, which would divide by 0 for an empty floor. Nothing has been set
    // yet, so the task keeps its construction values and gets no rewards.
    MYLIB_CHECK_RETURN_VOID(monCount > 0);
    const unsigned monsterID = mt->getMonsterIDWithIndex(randomIndex(std::size_t(monCount)));
    // Two fifths of the floor; multiplying first matters, as 20 / 50 alone would be 0. Floor 25
    // gives k = 10 and a spread of 2, so 8 to 12 kills.
    setRequireNumber(floorRequirement(floor, floor * 20 / 50));
    setCount(0);
    _map_id = mt->getID();
    _monster_id = monsterID;
    setLevel(mt->getLevel());
    Task::initTask();
}

JsonObject* TaskKill::pack()
{
    JsonObject* record = Task::pack();
    record->setDictInt64("map", int64_t(_map_id));
    // The monster's key differs from the one in a gather record, so the two kinds cannot share
    // their reading code.
    record->setDictInt64("mid", int64_t(_monster_id));
    packCount(record);
    return record;
}

void TaskKill::unpack(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN_VOID(dict);
    TaskCount::unpack(dict);
    _map_id = readID(dict, "map");
    _monster_id = readID(dict, "mid");
    abandonOutsideMaps(this, _map_id);
}

std::string TaskKill::getDescription()
{
    MapTemplate* temp = EntityMgr::singleton()->getTemplate<MapTemplate>(_map_id);
    MonsterTemplate* mont = EntityMgr::singleton()->getTemplate<MonsterTemplate>(_monster_id);
    MYLIB_CHECK_RETURN(temp && mont, std::string());
    // The requirement is not among the values; the player sees it through getProgress.
    return formatText(descriptionKey().c_str(), { temp->getFloorName(), mont->getName() });
}

std::string TaskKill::getDetail()
{
    MapTemplate* temp = EntityMgr::singleton()->getTemplate<MapTemplate>(_map_id);
    MonsterTemplate* mont = EntityMgr::singleton()->getTemplate<MonsterTemplate>(_monster_id);
    MYLIB_CHECK_RETURN(temp && mont, std::string());
    return formatText(detailKey().c_str(), { temp->getFloorName(), mont->getName() });
}

void TaskKill::onKilledMonster(Monster* monster)
{
    // The map is not compared, so a kill of this monster counts on whatever floor it happens.
    if (monster && monster->getTemplate() && monster->getTemplate()->getID() == _monster_id)
        addCount();
}

// ---- visit --------------------------------------------------------------------------------------

void TaskVisit::initTask()
{
    const int floor = chooseTaskFloor("visit");
    // These two object kinds are open to everyone. Two more need a player with a fight skill, and
    // the last two also need a task floor of 41 or higher. The draw below is even among those
    // collected.
    std::vector<unsigned> kinds = { 9, 12 };
    MyPlayer* player = currentPlayer();
    if (player && player->getFightSkillCount() > 0) {
        kinds.push_back(10);
        kinds.push_back(13);
        if (floor >= 41) {
            kinds.push_back(11);
            kinds.push_back(14);
        }
    }
    MapTemplate* map = findTaskMap(floor, false);
    if (!map)
        return;
    _map_id = map->getID();
    _object_kind = kinds[std::size_t(randomIndex(kinds.size()))];
    _visited = false;
    setLevel(map->getLevel());
    Task::initTask();
    // Comes after Task::initTask, which fills the rewards. On floors 61 to 80, three tasks in ten
    // get 40 diamonds in place of the first reward.
    if (floor >= 61 && floor <= 80 && chance(30))
        setFirstReward(GameAsset(ASSET_DIAMOND, 0, 40));
}

JsonObject* TaskVisit::pack()
{
    JsonObject* record = Task::pack();
    record->setDictInt64("map", int64_t(_map_id));
    record->setDictInt64("ot", int64_t(_object_kind));
    record->setDictBoolean("v", _visited);
    return record;
}

void TaskVisit::unpack(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN_VOID(dict);
    Task::unpack(dict);
    const RecordReader reader(dict, "task", kTaskSubKeys);
    _map_id = reader.uintValue("map");
    _object_kind = reader.uintValue("ot");
    _visited = reader.boolValue("v");
    abandonOutsideMaps(this, _map_id);
}

std::string TaskVisit::getDescription()
{
    // floorName would give an empty name for a missing map; this test leaves out the whole text
    // instead of showing one with a gap.
    if (!EntityMgr::singleton()->getTemplate<MapTemplate>(_map_id))
        return std::string();
    return formatText("task_002", { floorName(_map_id), objectName(int(_object_kind)) });
}

std::string TaskVisit::getDetail()
{
    if (!EntityMgr::singleton()->getTemplate<MapTemplate>(_map_id))
        return std::string();
    return formatText("task_022", { floorName(_map_id), objectName(int(_object_kind)) });
}

std::string TaskVisit::getProgress()
{
    // The two leading blanks match the spaced form of progressOf.
    return StringWithFormat("  %d/1", _visited ? 1 : 0);
}

float TaskVisit::getProgressRate()
{
    return _visited ? 1.0f : 0.0f;
}

void TaskVisit::onGenerateMapObjects(GameMap* map, std::vector<TileCoord>& cells, std::vector<TileCoord>& cells2)
{
    if (!map || !map->getTemplate() || map->getTemplate()->getID() != _map_id)
        return;
    // Puts the wanted object on the task's own map, so the goal does not depend on the generator's
    // own choice. The object takes its tile from the shared candidate lists. This happens on every
    // generation of that map, even after the visit.
    map->addMapObject(MapObjType(_object_kind), cells, cells2, nullptr);
}

void TaskVisit::onOpenBox(GameMap* map, MapObjType kind)
{
    if (!map || !map->getTemplate() || map->getTemplate()->getID() != _map_id || unsigned(kind) != _object_kind)
        return;
    // Further openings change nothing, so the notification goes out once.
    if (_visited)
        return;
    _visited = true;
    taskChanged();
}

// ---- open box -----------------------------------------------------------------------------------

TaskOpenBox::TaskOpenBox()
    : TaskCount("rc", "oc", true)
{
}

void TaskOpenBox::initTask()
{
    const int highest = highestFloor();
    // Up to floor 10 the kinds are 1, 2, 4 and 5; floors 11 to 20 add 6 and 7, and beyond that 8
    // joins them.
    const int rows = highest < 11 ? 4 : highest <= 20 ? 6 : 7;
    const int index = randomIndex(std::size_t(rows));
    const OpenBoxRow& row = kOpenBoxRows[index];
    const int level = playerLevel();
    float centre = float(row.minimum);
    // The centre moves from minimum to maximum as the level rises to 50 and stays there. Level 25
    // on the first row gives 2 + 0.5 * 18 = 11, so the draw is 8 to 14.
    if (row.maximum != row.minimum)
        centre = float(row.minimum) + std::min(float(level) / 50.0f, 1.0f) * float(row.maximum - row.minimum);
    const int a = int(centre - float(row.spread));
    const int b = int(centre + float(row.spread));
    _object_kind = row.kind;
    // Near the ends the spread leaves the row's range, so the draw is clamped: at level 50 the
    // first row draws 17 to 23, and anything above 20 becomes 20.
    setRequireNumber(std::max(row.minimum, std::min(row.maximum, randomIn(a, b))));
    setCount(0);
    setLevel(level);
    Task::initTask();
    // Decides who may get the harder variant: kinds 1, 2 and 5 up to floor 20, and on floors 21 to
    // 40 the row at index 2, which is kind 4.
    const bool early = highest >= 1 && highest <= 20 && (row.kind == 1 || row.kind == 2 || row.kind == 5);
    const bool middle = highest >= 21 && highest <= 40 && index == 2;
    if ((early || middle) && chance(30)) {
        // The division rounds up, adding 1 up to floor 20 and 2 up to floor 40. It follows the
        // clamp, so the requirement may exceed the row's maximum, and the script's rewards were
        // computed from the smaller number.
        setRequireNumber(getRequireNumber() + (highest + 19) / 20);
        setFirstReward(GameAsset(ASSET_DIAMOND, 0, 60));
    }
}

JsonObject* TaskOpenBox::pack()
{
    JsonObject* record = Task::pack();
    record->setDictInt32("ot", _object_kind);
    packCount(record);
    return record;
}

JsonObject* TaskOpenBox::packForScript()
{
    JsonObject* table = TaskCount::packForScript();
    // The script's key for the object kind is not the record's key, so the two tables are not
    // interchangeable.
    table->setDictInt32("obj", _object_kind);
    return table;
}

void TaskOpenBox::unpack(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN_VOID(dict);
    TaskCount::unpack(dict);
    _object_kind = int(readID(dict, "ot"));
}

std::string TaskOpenBox::getDescription()
{
    return formatText(descriptionKey().c_str(), { getRequireNumber(), objectName(_object_kind) });
}

std::string TaskOpenBox::getDetail()
{
    return formatText(detailKey().c_str(), { getRequireNumber(), objectName(_object_kind) });
}

void TaskOpenBox::onOpenBox(GameMap*, MapObjType kind)
{
    // The map plays no part: a matching object counts on any floor.
    if (kind == _object_kind)
        addCount();
}

// ---- graded goals -------------------------------------------------------------------------------

TaskGrade::TaskGrade(const char* requireKey, const char* countKey, const char* gradeKey)
    : TaskCount(requireKey, countKey)
    , _grade_key(gradeKey)
{
}

JsonObject* TaskGrade::pack()
{
    JsonObject* record = Task::pack();
    record->setDictInt64("qual", int64_t(_grade));
    packCount(record);
    return record;
}

JsonObject* TaskGrade::packForScript()
{
    JsonObject* table = TaskCount::packForScript();
    // The script reads the grade under a shorter key than the record uses; both names have to stay
    // as they are.
    table->setDictInt64("qua", int64_t(_grade));
    return table;
}

void TaskGrade::unpack(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN_VOID(dict);
    TaskCount::unpack(dict);
    _grade = readID(dict, "qual");
}

std::string TaskGrade::getDescription()
{
    return formatText(descriptionKey().c_str(), { gradeName() });
}

std::string TaskGrade::getDetail()
{
    return formatText(detailKey().c_str(), { getRequireNumber(), colouredName(gradeName(), int(_grade)) });
}

std::string TaskGrade::gradeName() const
{
    // The grade number is appended to the kind's prefix, so grade 3 of an equipment task looks up
    // equip_qual_3.
    return localText(StringWithFormat("%s%d", _grade_key, int(_grade)));
}

TaskEquipment::TaskEquipment()
    : TaskGrade("rn", "cnt", "equip_qual_")
{
}

void TaskEquipment::initTask()
{
    const int a = std::max(1, highestFloor());
    const int level = playerLevel();
    const int s = a + level;
    // The draw lies between the smaller of floor and level and their sum, so stronger players tend
    // to get higher grades. Floor 30 and level 25 give 25 to 55, which means grade 3 and min(55 /
    // 10, 8) = 5 pieces.
    const int d = randomIn(std::min(a, level), s);
    int require = 0;
    if (d <= 20) {
        setRequireQuality(2);
        require = std::min(s / 5, 12);
    } else if (d <= 60) {
        setRequireQuality(3);
        require = std::min(s / 10, 8);
    } else {
        setRequireQuality(4);
        require = std::min(s / 20, 4);
    }
    // A sum below 20 leads to grade 2 with four pieces, where s / 5 would give 3 or fewer. Above
    // that no branch yields 0, since d never exceeds s: grade 3 implies a sum of at least 21,
    // grade 4 one of at least 61.
    setRequireNumber(s < 20 ? 4 : require);
    setCount(0);
    setLevel(level);
    Task::initTask();
    if (a >= 81 && getRequireQuality() == 4 && chance(30)) {
        // The harder variant, from floor 81 on and for grade 4 only: one more piece, and 60
        // diamonds as the first reward.
        setRequireNumber(getRequireNumber() + 1);
        setFirstReward(GameAsset(ASSET_DIAMOND, 0, 60));
    }
}

void TaskEquipment::onObtainItem(Item* item)
{
    if (item && item->getTemplate() && item->getTemplate()->isEquipment()
        && item->getQuality() >= int(getRequireQuality()))
        addCount();
}

TaskHunt::TaskHunt()
    : TaskGrade("rc", "kc", "mon_qual_")
{
}

bool TaskHunt::canBeGenerated()
{
    return highestFloor() > 10;
}

void TaskHunt::initTask()
{
    const int b = std::max(1, highestFloor());
    int n = 0;
    // The chance of the higher rank is half the floor in percent: floor 60 gives 30 in 100. Below
    // floor 21 no number is drawn.
    if (b >= 21 && int(engine::arc4random() % 100) >= 100 - b / 2) {
        setRequireQuality(3);
        // Floor 60 gives 3 - 1 plus 0 or 1, so 2 or 3 monsters, with 3 as the cap.
        n = std::min(b / 20 - 1 + int(engine::arc4random() & 1), 3);
    } else {
        setRequireQuality(2);
        // Floor 60 gives 5 to 7 monsters, with 10 as the cap.
        n = std::min(b / 10 + int(engine::arc4random() % 3) - 1, 10);
    }
    // Both formulas can yield 0 or less on low floors: floor 21 gives 1 - 1 + 0 for rank 3. Such
    // low floors do arrive here, because canBeGenerated is asked only after initTask.
    setRequireNumber(std::max(1, n));
    setCount(0);
    setLevel(playerLevel());
    Task::initTask();
}

void TaskHunt::onKilledMonster(Monster* monster)
{
    // The rank must match exactly; unlike equipment, a higher one does not count.
    if (monster && monster->getRank() == int(getRequireQuality()))
        addCount();
}

// ---- strengthening, transmuting and traps -------------------------------------------------------

namespace
{

// Strengthening and transmuting ask one more success every ten levels, up to five.
int levelRequirement()
{
    // Levels below 10 ask for one success, level 35 for four, and level 40 and above for five.
    return std::min(playerLevel() / 10, 4) + 1;
}

} // namespace

TaskIntensify::TaskIntensify()
    : TaskCount("rc", "ic")
{
}

bool TaskIntensify::canBeGenerated()
{
    return highestFloor() > 10;
}

void TaskIntensify::initTask()
{
    // The counter is not reset here, so this expects a newly made task; the other two kinds below
    // do the same.
    setRequireNumber(levelRequirement());
    setLevel(playerLevel());
    Task::initTask();
}

void TaskIntensify::onIntensify()
{
    addCount();
}

TaskTransmute::TaskTransmute()
    : TaskCount("rc", "ic")
{
}

bool TaskTransmute::canBeGenerated()
{
    return highestFloor() > 20;
}

void TaskTransmute::initTask()
{
    setRequireNumber(levelRequirement());
    setLevel(playerLevel());
    Task::initTask();
}

void TaskTransmute::onTransmute()
{
    addCount();
}

TaskAvoidTrap::TaskAvoidTrap()
    : TaskCount("rc", "ic")
{
}

bool TaskAvoidTrap::canBeGenerated()
{
    const int highest = highestFloor();
    // The upper bound makes this kind disappear again once the player has passed floor 40.
    return highest >= 21 && highest <= 40;
}

void TaskAvoidTrap::initTask()
{
    const int a = highestFloor();
    // Between half and four fifths of the floor: 10 to 16 at floor 21, 20 to 32 at floor 40. The
    // lower limit of 10 matters for the floors that canBeGenerated turns down afterwards, such as
    // floor 1, where the draw is 0.
    setRequireNumber(std::max(10, std::min(80, randomIn(a / 2, 4 * a / 5))));
    setLevel(playerLevel());
    Task::initTask();
}

void TaskAvoidTrap::onLeaveTrap(bool hurt)
{
    // Being hurt adds nothing, but the count reached so far is kept.
    if (!hurt)
        addCount();
}
