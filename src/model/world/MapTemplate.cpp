/*
 * Reads one row of the map table into a template, and parses the compact cell formats that hold id
 * lists, drop weights and fixed layouts. Which layout source is used depends on the generation
 * type: random floors read none, the others take either a numbered file or the row's own cells.
 * Bad entries in the layout cells are logged and skipped without failing the row. Once the
 * templates are registered, connectMaps adds the links back to the previous floor, which a single
 * row cannot know.
 */
#include "src/model/world/MapTemplate.h"

#include <climits>

#include "engine/seams.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"

namespace
{

// Cells give coordinates relative to the centre of the grid.
constexpr int kCellOrigin = MAP_GRID_SIZE / 2;

// Cell 0 is the grid's middle: on a grid of 100, -3 becomes 47 and 0 becomes 50. The origin is
// positive, so only the upper end can overflow, and it saturates there.
int fromCentre(int value)
{
    return value > INT_MAX - kCellOrigin ? INT_MAX : value + kCellOrigin;
}

std::vector<unsigned> splitIDs(const std::string& cell)
{
    std::vector<unsigned> ids;
    for (int value : SplitInteger(cell.c_str(), ';'))
        ids.push_back(unsigned(value));
    return ids;
}

std::string bgmPath(const std::string& cell)
{
    // An empty cell must stay empty; with the folder put in front it would look like a track.
    return cell.empty() ? std::string() : "media/bgm/" + cell;
}

// Entries "id,weight" separated by ";"; a missing weight counts as 1.
void readDropSet(ProbabilitySet<unsigned>& set, const std::string& cell)
{
    for (const std::string& entry : SplitString(cell.c_str(), ';')) {
        std::vector<std::string> parts = SplitString(entry.c_str(), ',');
        // Entries without an id are passed over. "101,3;102" adds 101 with weight 3 and 102 with
        // weight 1.
        if (parts.empty() || parts[0].empty())
            continue;
        const unsigned id = engine::String(parts[0]).uintValue();
        const int weight = parts.size() > 1 ? engine::String(parts[1]).intValue() : 1;
        set.addData(id, weight);
    }
}

const ProbabilitySet<unsigned>& emptyDropSet()
{
    // Static, because callers receive a reference that has to outlive the call.
    static const ProbabilitySet<unsigned> none;
    return none;
}

unsigned idAt(const std::vector<unsigned>& ids, int index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one. 0
    // stands for no id.
    return index >= 0 && std::size_t(index) < ids.size() ? ids[std::size_t(index)] : 0;
}

} // namespace

std::string MapTemplate::realType() const
{
    return "MapTemplate";
}

bool MapTemplate::isTypeOf(const std::string& name) const
{
    return name == "MapTemplate" || Template::isTypeOf(name);
}

bool MapTemplate::initWithDataLine(engine::Dictionary* data)
{
    typedef Template Super;
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);

    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    _name = strings->getString(data->valueForKey("Name").c_str());
    _floor_name = strings->getString(data->valueForKey("FloorName").c_str());
    _scene_bgm = bgmPath(data->valueForKey("BGM"));
    _boss_bgm = bgmPath(data->valueForKey("BossBGM"));
    // The number is cast unchecked. A value outside the enum differs from MAP_GEN_RANDOM and so
    // still takes the fixed layout branch further down.
    _map_gen_type = MapGenType(data->intForKey("Generate"));
    _map_con_type = MapConType(data->intForKey("Content"));
    _image = data->uintForKey("Image");
    _floor = clampReadValue(StringWithFormat("map %u: Floor", _id), data->intForKey("Floor"), 0, MAP_MAX_FLOOR);
    _level = clampReadValue(StringWithFormat("map %u: Level", _id), data->intForKey("Level"), 0, MONSTER_MAX_LEVEL);
    _width_level = data->intForKey("Width");
    // The remainder is 0 to 4, so the draw gives 1 to 5. Floors built later from this template
    // share the drawn width.
    if (_width_level == 0)
        _width_level = int(1 + engine::arc4random() % 5);
    _res_inc = data->intForKey("ResInc");

    _next_maps = splitIDs(data->valueForKey("NextMap"));
    // Ids past the fiftieth are dropped.
    if (_next_maps.size() > std::size_t(MAX_NEXT_MAPS))
        _next_maps.resize(std::size_t(MAX_NEXT_MAPS));
    _monster_ids = splitIDs(data->valueForKey("MonsterID"));
    _trap_ids = splitIDs(data->valueForKey("TrapID"));
    _rainbow_ids = splitIDs(data->valueForKey("RainbowID"));

    // The index is the map object type. Types 4 and 5 both read the barrel column, and a type with
    // no column here keeps an empty set.
    readDropSet(_object_drops[1], data->valueForKey("WoodBoxDrop"));
    readDropSet(_object_drops[2], data->valueForKey("GoldBoxDrop"));
    readDropSet(_object_drops[3], data->valueForKey("DiamondBoxDrop"));
    readDropSet(_object_drops[4], data->valueForKey("BarrelDrop"));
    readDropSet(_object_drops[5], data->valueForKey("BarrelDrop"));
    readDropSet(_object_drops[6], data->valueForKey("WeapenRackDrop"));
    readDropSet(_object_drops[7], data->valueForKey("ArmorStandDrop"));
    readDropSet(_object_drops[8], data->valueForKey("TrinketBoxDrop"));
    // Type 25 gets a copy of type 8's set, so this has to follow the reading of that set.
    _object_drops[25] = _object_drops[8];
    readDropSet(_object_drops[29], data->valueForKey("BossBoxDrop"));
    // Slots are the quality less one, which getMonsterDropWithQuality relies on.
    readDropSet(_monster_drops[0], data->valueForKey("NormalDrop"));
    readDropSet(_monster_drops[1], data->valueForKey("EliteDrop"));
    readDropSet(_monster_drops[2], data->valueForKey("UniqueDrop"));
    readDropSet(_monster_drops[3], data->valueForKey("BossDrop"));

    if (_map_gen_type != MAP_GEN_RANDOM) {
        // A number such as 12 names "data/m-12.json"; 0 means the layout is written in the row.
        // The outcome of the file load does not change the result of this method.
        _fixed_map = data->uintForKey("FixedMap");
        if (_fixed_map == 0)
            readFixedCells(data);
        else
            loadFixedMapFromFile(StringWithFormat("data/m-%u.json", _fixed_map));
    }
    return true;
}

void MapTemplate::readFixedCells(engine::Dictionary* data)
{
    readFixTile(data->valueForKey("FixTile"));
    _fix_objects = readPlacements(data->valueForKey("FixObject"), "FixObject", 0);
    _fix_traps = readPlacements(data->valueForKey("FixTrap"), "FixTrap", 0);
    // The last argument becomes value2, which is the rank for monsters and the broken flag for
    // objects. Monsters placed from the row thus get rank 3, and objects start unbroken.
    _fix_monsters = readPlacements(data->valueForKey("FixMonster"), "FixMonster", 3);
}

// The cell reads "roads/exit/entry". "0,0;1,0/5,0/-5,0" on a grid of 100 gives roads (50,50) and
// (51,50), the exit at (55,50) and the entry at (45,50).
void MapTemplate::readFixTile(const std::string& cell)
{
    _roads.clear();
    // Only the roads are emptied by an empty cell; the entry and exit keep their values.
    if (cell.empty())
        return;
    std::vector<std::string> parts = SplitString(cell.c_str(), '/');
    // Missing parts are reported, but those present are still read.
    if (parts.size() < 3)
        OutputString(
            OUTPUT_ERROR, 15, "map '%u': FixTile has %d of its 3 parts (roads/exit/entry).", _id, int(parts.size()));

    if (!parts.empty()) {
        for (const std::string& entry : SplitString(parts[0].c_str(), ';')) {
            std::vector<int> numbers = SplitInteger(entry.c_str(), ',');
            if (numbers.size() < 2) {
                OutputString(OUTPUT_ERROR, 15, "map '%u': bad FixTile road '%s'.", _id, entry.c_str());
                continue;
            }
            _roads.emplace_back(fromCentre(numbers[0]), fromCentre(numbers[1]));
        }
    }
    // The exit stands before the entry in the cell, so the array keeps that order and part i fills
    // slot i - 1.
    TileCoord* ends[2] = { &_pass_tile, &_born_tile };
    for (std::size_t i = 1; i < parts.size() && i <= 2; ++i) {
        std::vector<int> numbers = SplitInteger(parts[i].c_str(), ',');
        if (numbers.size() < 2) {
            OutputString(
                OUTPUT_ERROR, 15, "map '%u': bad FixTile %s '%s'.", _id, i == 1 ? "exit" : "entry", parts[i].c_str());
            // The tile of an unreadable part stays as it was.
            continue;
        }
        *ends[i - 1] = TileCoord(fromCentre(numbers[0]), fromCentre(numbers[1]));
    }
}

std::vector<MapEntityCell> MapTemplate::readPlacements(const std::string& cell, const char* column, int value2) const
{
    std::vector<MapEntityCell> cells;
    for (const std::string& entry : SplitString(cell.c_str(), ';')) {
        std::vector<int> numbers = SplitInteger(entry.c_str(), ',');
        // Needs an id, a column and a row; further numbers are ignored. "12,3,-2" on a grid of 100
        // places id 12 at tile (53,48).
        if (numbers.size() < 3) {
            OutputString(OUTPUT_ERROR, 15, "map '%u': bad %s entry '%s'.", _id, column, entry.c_str());
            continue;
        }
        MapEntityCell placement;
        placement.value1 = numbers[0];
        placement.tile = TileCoord(fromCentre(numbers[1]), fromCentre(numbers[2]));
        placement.value2 = value2;
        cells.push_back(placement);
    }
    return cells;
}

// Call it after the map rows are registered, since each link is found by looking the next floor up
// by id.
void MapTemplate::connectMaps()
{
    EntityMgr* registry = EntityMgr::singleton();
    registry->forEachTemplateWithType<MapTemplate>([registry](MapTemplate* temp) {
        // Only the first id makes a link: a floor listing "5;6" becomes the previous map of 5 and
        // not of 6.
        if (temp && !temp->_next_maps.empty()) {
            if (MapTemplate* next = registry->getTemplate<MapTemplate>(temp->_next_maps.front()))
                next->_prev_map = temp->getID();
        }
        return true;
    });
}

unsigned MapTemplate::getNextMapIDWithIndex(int index) const
{
    return idAt(_next_maps, index);
}

unsigned MapTemplate::getMonsterIDWithIndex(int index) const
{
    return idAt(_monster_ids, index);
}

unsigned MapTemplate::getTrapIDWithIndex(int index) const
{
    return idAt(_trap_ids, index);
}

unsigned MapTemplate::getRainbowIDWithIndex(int index) const
{
    return idAt(_rainbow_ids, index);
}

const ProbabilitySet<unsigned>& MapTemplate::getDropWithObjType(int type) const
{
    // Map object kinds run to 37 but the slots end at 36, so kind 37 also gets the empty set.
    MYLIB_CHECK_RETURN(type >= 0 && type < DROP_OBJECT_TYPES, emptyDropSet());
    return _object_drops[type];
}

const ProbabilitySet<unsigned>& MapTemplate::getMonsterDropWithQuality(int quality) const
{
    // Quality 0 is treated as 1 and reads the normal drops; 5 is treated as 4 and reads the boss
    // drops.
    if (quality < 1)
        quality = 1;
    if (quality > 4)
        quality = 4;
    return _monster_drops[quality - 1];
}
