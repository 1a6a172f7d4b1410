/*
 * Builds the floor of a map template on the grid, choosing a random, fixed or boss layout in
 * resetWithID. The random build is a chain in which each step uses what the one before left: roads
 * are paved, their floor and wall tiles are listed and shuffled, then exit, entry, openings,
 * objects and monsters take tiles from the backs of those lists, so order decides who gets room.
 * The fixed builds copy the template's cells instead and skip a cell whose tile is taken. In all
 * of them the tile's occupant key is what keeps two entities apart.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/DiaryTemplate.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"

namespace
{

// Length of the counts array in genRandomMap and of the type table in objectTypeOfCategory; the
// two must grow together.
constexpr int kCategoryCount = 21;
constexpr int kMaxConfigValue = MAP_GRID_SIZE * MAP_GRID_SIZE;
// With this margin setRoad accepts rows and columns 10 to 89, the same span the walker is held to.
constexpr int kRoadMargin = 10;
// One tile less than the road margin: a wall beside a road on row 10 stands on row 9 and must
// still be pavable as a niche.
constexpr int kNicheMargin = 9;
constexpr int kWalkerLow = 10;
constexpr int kWalkerHigh = 89;
constexpr int kEntryMinDistance = 4;
constexpr unsigned kEndlessFirstID = 10000;
constexpr unsigned kTutorialMapID = 1;
constexpr unsigned kTutorialStoryID = 40;

// Percent roll on the shared random source.
bool roll(int percent)
{
    // The draw is 0 to 99, so 0 percent never succeeds and 100 always does.
    return int(engine::arc4random() % 100) < percent;
}

// Counts straight steps, not diagonals: (3, 5) to (6, 9) is 3 + 4 = 7.
int distance(const TileCoord& a, const TileCoord& b)
{
    return std::abs(a.col - b.col) + std::abs(a.row - b.row);
}

// Counts come from the scripts; adding to one never wraps around.
void grow(int& count, int by)
{
    const long long sum = (long long)count + by;
    count = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : int(sum);
}

// Swaps each place with a random one from itself to the end, so every order can come up. The bound
// is written as i + 1 < n because n - 1 would wrap around for an empty list.
void shuffle(std::vector<TileCoord>& tiles)
{
    const size_t n = tiles.size();
    for (size_t i = 0; i + 1 < n; ++i)
        std::swap(tiles[i], tiles[i + engine::arc4random() % (n - i)]);
}

// The object type of one placement of a category; some categories draw between two types.
MapObjType objectTypeOfCategory(int category)
{
    // The zeros at 5, 8 and 13 are never returned; those categories are drawn in the switch. The
    // category must be 0 to 20, as nothing checks it here.
    static const MapObjType fixed[kCategoryCount]
        = { 3, 2, 1, 6, 7, 0, 4, 5, 0, 15, 16, 19, 20, 0, 24, 27, 28, 33, 34, 29, 37 };
    switch (category) {
    case 5:
        return roll(50) ? 25 : 8;
    case 8:
        // Draws one of the types 9 to 14 evenly.
        return MapObjType(9 + engine::arc4random() % 6);
    case 13:
        return roll(40) ? 26 : 23;
    default:
        return fixed[category];
    }
}

// Percent chance that a placed object of the type keeps its floor neighbours for monsters.
int reserveChance(MapObjType type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
    case 8:
        return 90;
    case 3:
        return 20;
    case 4:
    case 5:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        return 50;
    case 15:
    case 24:
    case 26:
    case 33:
    case 34:
        return 30;
    default:
        // With 0 percent the roll in genRandomMap fails, so the object's neighbours are not kept.
        return 0;
    }
}

// These types take their tile from the floor list in addMapObject; the others get a niche in a
// wall.
bool standsOnFloor(MapObjType type)
{
    return type == 23 || type == 25 || type == 28;
}

// No host plugin of this build shows interstitial advertisements, so none is ever ready.
bool isInterstitialReady()
{
    return false;
}

void setOccupant(GameMap& floor, const TileCoord& tile, unsigned ik)
{
    // getTile hands out a copy, so the changed tile has to be written back; its kind and style
    // stay.
    MapTile cell = floor.getTile(tile.col, tile.row);
    cell.occupant = ik;
    floor.setTile(tile.col, tile.row, cell);
}

// The player arrives standing on the entry, facing down, with nothing left to do.
void putPlayerOnEntry(const TileCoord& born)
{
    // A floor can be built without a player; only the arrival is left out.
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return;
    player->setMapPosition(GameMap::calPositionWithTile(born), false);
    player->setTilePosition(born, false);
    player->setState(UnitState::STAND);
    player->setDirection(Direction::DOWN);
    player->getBehaviorChain()->stopAllBehaviors();
}

// The record a floor's monsters are made from ("id", "lv", "r" and, on random floors, "rate"), one dictionary for
// all the monsters of a build, which the factory only reads: only the texts that change are set again.
class MonsterRecord
{
public:
    MonsterRecord()
        : _data(new engine::Dictionary())
    {
    }
    // The record owns one reference on its dictionary, and a copy would release it a second time.
    MonsterRecord(const MonsterRecord&) = delete;
    MonsterRecord& operator=(const MonsterRecord&) = delete;
    ~MonsterRecord() { _data->release(); }

    void setRate(const std::string& rate) { _data->setString("rate", rate); }
    void setLevel(int level) { set("lv", std::to_string(level), _level); }
    void setRank(int rank) { set("r", std::to_string(rank), _rank); }
    // A new, unregistered monster of the kind; null (logged by the factory) when it cannot be made.
    Monster* create(const std::string& id)
    {
        set("id", id, _id);
        return EntityMgr::singleton()->createEntity<Monster>(0, _data);
    }

private:
    void set(const char* key, const std::string& text, std::string& current)
    {
        // The remembered texts start empty and a number's text never is, so the first value of
        // each key is always written.
        if (text == current)
            return;
        current = text;
        _data->setString(key, text);
    }

    engine::Dictionary* _data;
    std::string _id;
    std::string _level;
    std::string _rank;
};

// A monster of a fixed cell, registered; null (logged by the factory) when it cannot be made.
Monster* createCellMonster(MonsterRecord& record, const MapEntityCell& cell, int rank, int level)
{
    // Level and rank must be in the record before create, which builds the monster from the
    // dictionary as it stands.
    record.setLevel(level);
    record.setRank(rank);
    Monster* monster = record.create(std::to_string(cell.value1));
    if (!monster)
        return nullptr;
    monster->setKeyName(cell.keyName);
    monster->attachScripts(cell.properties);
    EntityMgr::singleton()->addEntity(monster);
    return monster;
}

// Fixed cells name their tiles; two entities on one tile would leave one of them adrift.
bool isFreeCellTile(const GameMap& floor, const TileCoord& tile)
{
    // The range test is needed as well: outside the grid getTile answers a zero tile, which would
    // look free.
    if (GameMap::isInside(tile.col, tile.row) && floor.getTile(tile.col, tile.row).occupant == 0)
        return true;
    OutputString(OUTPUT_WARNING, 10, "fixed cell (%d, %d) skipped: outside or taken", tile.col, tile.row);
    return false;
}

// The roads, entry and exit, camera field and the player's arrival of a fixed layout.
void buildFixedGround(GameMap& floor, const MapTemplate* temp)
{
    // setRoad ignores cells outside rows and columns 10 to 89. It also widens the tile bounds, so
    // the camera field below is computed only after the loop.
    for (const TileCoord& road : temp->getRoads())
        floor.setRoad(road.row, road.col, kRoadMargin);
    floor.setBornTile(temp->getBornTile());
    floor.setPassTile(temp->getPassTile());
    floor.updateValidField(floor.getMinTile(), floor.getMaxTile());
    putPlayerOnEntry(floor.getBornTile());
}

// The tile's kind is left as the layout has it.
void placeCellObjects(
    GameMap& floor, engine::RefVector<MapObject>& list, const std::vector<MapEntityCell>& cells, bool withParam)
{
    // A cell's first number is the object type and the second, when nonzero, marks it broken. The
    // third becomes its parameter only for genFixedMap, as genBossMap passes false.
    for (const MapEntityCell& cell : cells) {
        if (!isFreeCellTile(floor, cell.tile))
            continue;
        MapObject* object = EntityMgr::singleton()->createEntity<MapObject>(0);
        if (!object)
            continue;
        object->setKeyName(cell.keyName);
        object->attachScripts(cell.properties);
        object->setObjectType(cell.value1);
        object->setBroken(cell.value2 != 0);
        if (withParam)
            object->setParam(cell.value3);
        object->setTilePosition(cell.tile);
        EntityMgr::singleton()->addEntity(object);
        list.pushBack(object);
        // From here on a later cell that names this tile is refused by isFreeCellTile.
        setOccupant(floor, cell.tile, object->getIndexKey());
    }
}

// The working lists of a random build keep their room from one build to the next. A build started while another
// one runs (from a script the first one calls) gets lists of its own.
class WorkingLists
{
public:
    WorkingLists()
        : _lists(s_busy ? _own : s_kept)
        , _owner(!s_busy)
    {
        // Set only after the initialisers have read it: they choose the lists and record whether
        // this build is the one that must free them.
        s_busy = true;
        // Clearing keeps the capacity, so a later build can fill the lists without allocating
        // again.
        _lists.floors.clear();
        _lists.walls.clear();
        _lists.reserved.clear();
    }
    WorkingLists(const WorkingLists&) = delete;
    WorkingLists& operator=(const WorkingLists&) = delete;
    ~WorkingLists()
    {
        // A nested build must leave the flag alone, or the next one would be given the shared
        // lists while the outer build still uses them.
        if (_owner)
            s_busy = false;
    }

    std::vector<TileCoord>& floors() { return _lists.floors; }
    std::vector<TileCoord>& walls() { return _lists.walls; }
    std::vector<TileCoord>& reserved() { return _lists.reserved; }

private:
    struct Lists {
        std::vector<TileCoord> floors;
        std::vector<TileCoord> walls;
        std::vector<TileCoord> reserved;
    };
    static inline Lists s_kept;
    static inline bool s_busy = false;
    // Used only by a nested build. It is declared before the reference so that it exists when the
    // reference is bound to it.
    Lists _own;
    Lists& _lists;
    bool _owner;
};

} // namespace

void GameMap::resetWithID(unsigned mapID)
{
    MapTemplate* _temp = EntityMgr::singleton()->getTemplate<MapTemplate>(mapID);
    _template = _temp;
    MYLIB_CHECK_RETURN_VOID(_temp);
    // The builders add to the grid and the lists, so the previous floor has to be gone before any
    // of them runs.
    clearDungeon();
    const int nextCount = _temp->getNextMapCount();
    // The test also protects the modulo from a count of 0.
    if (nextCount > 0)
        _next_id = _temp->getNextMapIDWithIndex(int(engine::arc4random() % unsigned(nextCount)));
    switch (_temp->getMapGenType()) {
    case MAP_GEN_RANDOM:
        genRandomMap();
        break;
    case MAP_GEN_FIXED:
        genFixedMap();
        break;
    case MAP_GEN_BOSS:
        genBossMap();
        break;
    default:
        break;
    }
}

// Paving keeps a ring of walls around every floor tile, which paveRoads relies on to find niches,
// and widens the bounds that the camera field is made from. Only the kind is changed, so an
// occupant already on the tile stays.
bool GameMap::setRoad(int row, int col, int margin)
{
    // A margin of 10 accepts 10 to 89, a margin of 9 accepts 9 to 90, and 0 the whole grid.
    if (col < margin || col >= MAP_GRID_SIZE - margin || row < margin || row >= MAP_GRID_SIZE - margin)
        return false;
    // Matters only for a negative margin, which would let the test above pass tiles outside the
    // array.
    if (!isInside(col, row))
        return false;
    _tiles[row][col].kind = MAP_TILE_FLOOR;
    _min_tile.col = std::min(_min_tile.col, col);
    _min_tile.row = std::min(_min_tile.row, row);
    _max_tile.col = std::max(_max_tile.col, col);
    _max_tile.row = std::max(_max_tile.row, row);
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            // Only empty tiles become walls, so paving next to an older road never closes it.
            // kindAt also answers 0 outside the grid, which equals an empty tile, hence the
            // separate isInside test before the write.
            if ((dr != 0 || dc != 0) && kindAt(col + dc, row + dr) == MAP_TILE_NONE && isInside(col + dc, row + dr))
                _tiles[row + dr][col + dc].kind = MAP_TILE_WALL;
        }
    }
    return true;
}

// Walks in straight stretches of 1 to 5 steps from tile (50, 50) until the length is used up, then
// lists what it paved. The lists come out in row and column order; genRandomMap shuffles them
// before use.
void GameMap::paveRoads(int deep, std::vector<TileCoord>& floors, std::vector<TileCoord>& walls)
{
    int col = MAP_GRID_SIZE / 2;
    int row = MAP_GRID_SIZE / 2;
    setRoad(row, col, 0);
    while (deep > 0) {
        const int dir = getMakeDire(row, col);
        // Nowhere to go: without a way out, the walk would never use up its length.
        if (dir == 0)
            break;
        const int steps = int(engine::arc4random() % 5) + 1;
        const int width = _widths.empty() ? 1 : _widths[engine::arc4random() % _widths.size()];
        // Spreads the width around the walker's line: width 1 gives offsets 0 to 0, width 2 gives
        // 0 to 1, width 3 gives -1 to 1 and width 4 gives -1 to 2.
        const int kFrom = 1 - (width + 1) / 2;
        const int kTo = width - (width + 1) / 2;
        for (int step = 0; step < steps; ++step) {
            // A step beyond 10 to 89 matches no branch and ends the stretch.
            if (dir == 1 && col + 1 <= kWalkerHigh)
                ++col;
            else if (dir == 2 && col > kWalkerLow)
                --col;
            else if (dir == 3 && row > kWalkerLow)
                --row;
            else if (dir == 4 && row + 1 <= kWalkerHigh)
                ++row;
            else
                break;
            // The strip lies across the walking direction: rows are added when moving along
            // columns, and columns when moving along rows. setRoad drops the part that falls
            // outside the margin.
            for (int k = kFrom; k <= kTo; ++k) {
                if (dir <= 2)
                    setRoad(row + k, col, kRoadMargin);
                else
                    setRoad(row, col + k, kRoadMargin);
            }
        }
        // The drawn length is charged even when the edge cut the stretch short, so the loop ends
        // for any layout.
        deep -= steps;
    }

    // One tile beyond the bounds, because the outermost walls lie just outside the outermost
    // floor.
    const int rowFrom = std::max(_min_tile.row - 1, 0);
    const int rowTo = std::min(_max_tile.row + 1, MAP_GRID_SIZE - 1);
    const int colFrom = std::max(_min_tile.col - 1, 0);
    const int colTo = std::min(_max_tile.col + 1, MAP_GRID_SIZE - 1);
    for (int r = rowFrom; r <= rowTo; ++r) {
        for (int c = colFrom; c <= colTo; ++c) {
            const int kind = _tiles[r][c].kind;
            if (kind == MAP_TILE_FLOOR) {
                floors.emplace_back(c, r);
            } else if (kind == MAP_TILE_WALL
                && (kindAt(c + 1, r) == MAP_TILE_FLOOR || kindAt(c - 1, r) == MAP_TILE_FLOOR
                    || kindAt(c, r + 1) == MAP_TILE_FLOOR || kindAt(c, r - 1) == MAP_TILE_FLOOR)) {
                // A wall that touches floor only at a corner is left out: a niche there could not
                // be entered by a straight step.
                walls.emplace_back(c, r);
            }
        }
    }
}

MapObject* GameMap::addMapObject(
    MapObjType type, std::vector<TileCoord>& walls, std::vector<TileCoord>& floors, TileCoord* tileOut)
{
    // (0, 0) stands for no tile. It must not be passed on, since addRandomObject takes it as a
    // request to draw a tile itself.
    TileCoord tile(0, 0);
    if (standsOnFloor(type)) {
        if (!floors.empty()) {
            tile = floors.back();
            floors.pop_back();
        }
    } else {
        // A niche next to the exit would crowd the stairs; only when nothing else is left is one used.
        while (!walls.empty()) {
            tile = walls.back();
            walls.pop_back();
            // A distance of 1 means the niche shares a side with the exit. Niches passed over this
            // way are gone from the list for good.
            if (distance(tile, _pass_tile) != 1)
                break;
        }
    }
    if (tile == TileCoord(0, 0))
        return nullptr;
    MapObject* object = addRandomObject(type, 0, tile);
    if (!object)
        return nullptr;
    // Opened only once the object exists, so a failed creation leaves the wall closed, though its
    // tile is already used up.
    setRoad(tile.row, tile.col, kNicheMargin);
    OutputString(OUTPUT_INFO, 6, "map obj[%d]: (%d, %d)", type, tile.col, tile.row);
    if (tileOut)
        *tileOut = tile;
    return object;
}

// Looks at the kind alone, so occupied and repeated tiles can get in; the monster placement tests
// each one again before using it.
void GameMap::pushRoundFloors(std::vector<TileCoord>& reserved, TileCoord tile) const
{
    static const int sides[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
    for (const auto& side : sides) {
        const TileCoord at(tile.col + side[0], tile.row + side[1]);
        if (kindAt(at.col, at.row) == MAP_TILE_FLOOR)
            reserved.push_back(at);
    }
}

void GameMap::genRandomMap()
{
    MapTemplate* temp = _template;
    MYLIB_CHECK_RETURN_VOID(temp);
    const int floorNo = temp->getFloor();
    const int level = temp->getLevel();
    const unsigned id = temp->getID();
    const bool endless = id >= kEndlessFirstID;
    MyPlayer* player = GameController::singleton()->getMyPlayer();

    // The walk's length and every count are kept to what the grid can hold: a script's huge answer
    // would otherwise pave or place for hours.
    const std::map<std::string, int> config = ScriptMgr::singleton()->getMapConfig(floorNo, level);
    // A missing key counts as 0. The name for the log is only put together when a value is out of
    // range and has to be clamped.
    auto cfg = [&config](const char* key) {
        auto found = config.find(key);
        const int value = found == config.end() ? 0 : found->second;
        if (value >= 0 && value <= kMaxConfigValue)
            return value;
        return clampReadValue(StringWithFormat("GetMapConfig %s", key), value, 0, kMaxConfigValue);
    };
    const int deep = cfg("deep");
    OutputString(OUTPUT_INFO, 6, "gen map: deep(%d), loop(%d)", deep, int(((long long)floorNo - 1) % 10 + 1));

    WorkingLists lists;
    std::vector<TileCoord>& floors = lists.floors();
    std::vector<TileCoord>& walls = lists.walls();
    floors.reserve(2500);
    walls.reserve(1000);
    // paveRoads draws its road widths from this list; if it is empty, every road is one tile wide.
    resetWidths(temp->getWidthLevel());
    paveRoads(deep, floors, walls);
    // After this one shuffle, taking the last tile is a random draw without repeats.
    shuffle(floors);
    shuffle(walls);

    // The exit is a niche in the wall. It is chosen first because the entry's distance and the
    // niches of the objects are measured from it.
    if (!walls.empty()) {
        _pass_tile = walls.back();
        walls.pop_back();
        setRoad(_pass_tile.row, _pass_tile.col, kNicheMargin);
    }
    // The entry keeps its distance from the exit; a floor too small for that gets the farthest tile.
    bool entryFound = false;
    // Starts below any distance, so the first tile examined becomes the fallback even at distance
    // 0.
    int farthest = -1;
    TileCoord fallback = TileCoord(MAP_GRID_SIZE / 2, MAP_GRID_SIZE / 2);
    while (!floors.empty()) {
        const TileCoord tile = floors.back();
        // Tiles too near the exit leave the list along with the entry, so nothing placed later is
        // drawn there from this list.
        floors.pop_back();
        const int d = distance(tile, _pass_tile);
        if (d >= kEntryMinDistance) {
            _born_tile = tile;
            entryFound = true;
            break;
        }
        if (d > farthest) {
            farthest = d;
            fallback = tile;
        }
    }
    // Reached only when the floor list has run empty; without a single floor tile in it, the entry
    // is the grid's centre.
    if (!entryFound)
        _born_tile = fallback;
    OutputString(OUTPUT_INFO, 6, "born: (%d, %d); pass: (%d, %d)", _born_tile.col, _born_tile.row, _pass_tile.col,
        _pass_tile.row);

    // Floor 20 gives 20 / 4 + 1 = 6 choices, so 0 to 5 walls are opened as extra road.
    const int openingChoices = floorNo / 4 + 1;
    int openings = openingChoices > 0 ? int(engine::arc4random() % unsigned(openingChoices)) : 0;
    for (; openings > 0 && !walls.empty(); --openings) {
        const TileCoord tile = walls.back();
        walls.pop_back();
        // The road margin applies here, so a wall on row or column 9 or 90 is used up but stays
        // closed.
        setRoad(tile.row, tile.col, kRoadMargin);
    }

    // How many objects to place, by category; objectTypeOfCategory turns a category into a type
    // only at placement. Later lines override earlier ones, so the order of the adjustments
    // matters.
    int counts[kCategoryCount] = {};
    unsigned diaryID = 0;
    // The position of a key is its category, 0 to 8.
    static const char* const kObjectKeys[9] = { "diamond_box", "gold_box", "wood_box", "weapon_rack", "armor_rack",
        "trinket_box", "crock", "barrel", "altar" };
    const bool hasRainbow = temp->getRainbowCount() > 0;
    if (!endless) {
        counts[0] = floorNo > 16 ? cfg(kObjectKeys[0]) : 0;
        counts[1] = floorNo >= 9 ? cfg(kObjectKeys[1]) : 0;
        counts[2] = cfg(kObjectKeys[2]);
        counts[3] = floorNo >= 11 ? cfg(kObjectKeys[3]) : 0;
        counts[4] = floorNo >= 16 ? cfg(kObjectKeys[4]) : 0;
        counts[5] = floorNo >= 21 ? cfg(kObjectKeys[5]) : 0;
        counts[6] = cfg(kObjectKeys[6]);
        counts[7] = cfg(kObjectKeys[7]);
        counts[8] = cfg(kObjectKeys[8]);
        counts[9] = roll(30) ? 1 : 0;
        counts[10] = floorNo <= 40 || roll(70) ? 1 : 0;
        if (floorNo > 30) {
            // Falls by one percent a floor between 41 and 70: 40 on floor 40, 39 on floor 41, 25
            // on floor 55, then 10 from floor 70 on.
            const int chance = floorNo <= 40 ? 40 : floorNo <= 70 ? 80 - floorNo : 10;
            counts[11] = roll(chance) ? 1 : 0;
        }
        counts[12] = hasRainbow && roll(10) ? 1 : 0;
        if (floorNo <= 40) {
            counts[15] = floorNo > 20 && roll(10) ? 1 : 0;
        } else {
            counts[13] = roll(30) ? 1 : 0;
            counts[14] = floorNo > 50 && roll(30) ? 1 : 0;
            counts[15] = roll(10) ? 1 : 0;
        }
        counts[20] = roll(30) ? 1 : 0;
        // Floors 20, 40, 60 and so on get this one whatever the rolls above said.
        if (floorNo > 10 && floorNo % 20 == 0)
            counts[15] = 1;
        if (floorNo <= 10)
            counts[12] = 0;
        if (floorNo <= 25) {
            // Up to floor 25 the diamond boxes are turned into gold boxes with the total kept: 1
            // and 2 become 0 and 3.
            if (counts[0] > 0) {
                grow(counts[1], counts[0]);
                counts[0] = 0;
            }
            if (floorNo <= 5 && counts[1] > 0) {
                grow(counts[2], counts[1]);
                counts[1] = 0;
            }
        }
        // Trades one wood box for a gold box when there would be none: 3 and 0 become 2 and 1.
        if (floorNo > 30 && counts[2] >= 1 && counts[1] == 0) {
            counts[2] -= 1;
            counts[1] = 1;
        }
        std::vector<DiaryTemplate*> pages = DiaryTemplate::findAppearDiariesWithFloor(floorNo);
        for (DiaryTemplate* page : pages) {
            // The first page whose roll succeeds wins and the rest are not rolled, so a floor
            // holds at most one page.
            if (double(engine::arc4random() % 100001) * 0.00001 <= page->getPercent() / 100) {
                counts[16] = 1;
                diaryID = page->getID();
                break;
            }
        }
        // Every page in the list carries a reference for this caller, so all are released,
        // including those after the chosen one; only the id is kept.
        for (DiaryTemplate* page : pages)
            page->release();
        if (floorNo % 10 == 1)
            counts[20] = 1;
        // These ids replace the counts that the config and the trades above produced.
        if (id >= 521 && id <= 525)
            counts[2] = 2;
        if (id >= 501 && id <= 510)
            counts[7] = 1;
    } else {
        // Here the config counts apply on every floor, without the minimum floors of the other
        // branch.
        for (int i = 0; i < 9; ++i)
            counts[i] = cfg(kObjectKeys[i]);
        counts[11] = roll(15) ? 1 : 0;
        counts[12] = hasRainbow && roll(10) ? 1 : 0;
        counts[13] = roll(20) ? 1 : 0;
        counts[14] = roll(20) ? 1 : 0;
        // Floor 100 gives 40 percent; from floor 400 on the roll always succeeds.
        const int chance = floorNo / 5 + 20;
        counts[15] = roll(chance) ? 1 : 0;
        counts[17] = roll(chance) ? 1 : 0;
        counts[18] = roll(10) ? 1 : 0;
        // The diamond box count moves to category 19, so these floors place type 29 where the
        // others place type 3.
        counts[19] = counts[0];
        counts[0] = 0;
        grow(counts[1], 1);
        grow(counts[6], 1);
        grow(counts[7], 1);
        counts[20] = roll(15) ? 1 : 0;
        // Guaranteed objects in a cycle: floors ending in 2 or 7 get category 17, those ending in
        // 3 or 8 get category 15.
        if (floorNo % 5 == 2)
            counts[17] = 1;
        if (floorNo % 5 == 3)
            counts[15] = 1;
        if (floorNo % 10 == 1) {
            counts[20] = 1;
            counts[18] = 1;
        }
    }
    // Has to follow both branches, since each of them may have set this count.
    if (!isInterstitialReady())
        counts[20] = 0;

    std::vector<TileCoord>& reserved = lists.reserved();
    size_t reservedHead = 0;
    const bool hasFightSkill = player && player->getFightSkillCount() > 0;
    // Lower categories are placed first, so when niches run short the higher ones go without.
    for (int category = 0; category < kCategoryCount; ++category) {
        if (counts[category] < 1)
            continue;
        if (category == 9 && player && player->getReturnPower() > 99)
            continue;
        // Each pass is one attempt: a type refused below or a failed creation is not drawn again,
        // so fewer objects than counted may appear.
        for (int n = 0; n < counts[category] && !walls.empty(); ++n) {
            const MapObjType type = objectTypeOfCategory(category);
            if (category == 8) {
                if ((type == 10 || type == 13) && !hasFightSkill)
                    continue;
                if (!endless && floorNo <= 40 && (type == 11 || type == 14))
                    continue;
            }
            TileCoord tile;
            MapObject* object = addMapObject(type, walls, floors, &tile);
            if (!object)
                continue;
            // Type 28 comes only from category 16, whose count is set together with the diary id.
            if (type == 28)
                object->setParam(int(diaryID));
            if (category == 11) {
                // The same floors are entered three times; once a monster stands on one,
                // checkPassable refuses the repeats.
                for (int i = 0; i < 3; ++i)
                    pushRoundFloors(reserved, tile);
            } else if (roll(reserveChance(type))) {
                pushRoundFloors(reserved, tile);
            }
        }
    }

    if (player) {
        // The tasks get the remaining lists by reference, so tiles they take are no longer there
        // for the monsters.
        player->forEachDailyTask([this, &walls, &floors](Task* task) {
            task->onGenerateMapObjects(this, walls, floors);
            return true;
        });
    }

    // Niches, openings and task objects may have widened the bounds, so the camera field waits
    // until all of them are placed.
    updateValidField(_min_tile, _max_tile);
    putPlayerOnEntry(_born_tile);

    // Indexed by rank 1 to 3; entry 0 is unused.
    int ranks[4]
        = { 0, cfg("monster"), floorNo >= 6 ? cfg("blue_monster") : 0, floorNo >= 21 ? cfg("gold_monster") : 0 };
    float rate = 1.0f;
    // Level 30 gives 10 * 0.02 + 1 = 1.2 plus the floor's up rate; up to level 20 the rate stays
    // 1.
    if (endless && level >= 21)
        rate = float(level - 20) * 0.02f + 1.0f + _up_rate;
    if (!endless) {
        if (level > 50) {
            // Promotes a tenth to rank 3 and three tenths to rank 2 without changing the total: 20
            // become 12, 6 and 2.
            const int toGold = ranks[1] / 10;
            const int toBlue = int((long long)ranks[1] * 3 / 10);
            grow(ranks[3], toGold);
            grow(ranks[2], toBlue);
            ranks[1] -= toGold + toBlue;
        }
        if (level > 10) {
            // The share climbs with the last digit of the floor: 60 percent on floor 20, 75 on
            // floor 23, 105 on floor 29. Fractions are dropped, so 7 monsters at 75 percent make
            // 5.
            const long long share = ((long long)floorNo % 10) * 5 + 60;
            for (int r = 1; r <= 3; ++r)
                ranks[r] = int((long long)ranks[r] * share / 100);
        }
    }

    // Monsters a daily task or an earlier build left in the list go the whole way out.
    for (Monster* monster : engine::RefVector<Monster>(_monsters))
        removeMonster(monster);
    const int kinds = temp->getMonsterCount();
    // Without monster kinds there is nothing to place, and the modulo below would divide by zero.
    if (kinds <= 0)
        return;
    unsigned s = engine::arc4random() % unsigned(kinds);
    // Without a player the story counts as unfinished.
    bool besideEntry = id == kTutorialMapID && !(player && player->isStoryFinished(kTutorialStoryID));
    MonsterRecord record;
    record.setLevel(level);
    record.setRate(StringWithFormat("%f", rate));
    // The highest rank goes first and gets the first pick of the tiles; when room runs out, the
    // lower ranks are cut.
    for (int rank = 3; rank >= 1; --rank) {
        record.setRank(rank);
        for (int n = 0; n < ranks[rank]; ++n) {
            // Takes the kinds in turn across all ranks: with 3 kinds and a start of 1, the order
            // is 2, 0, 1, 2.
            s = (s + 1) % unsigned(kinds);
            const unsigned monsterID = temp->getMonsterIDWithIndex(int(s));
            Monster* monster = record.create(std::to_string(monsterID));
            if (!monster) {
                OutputString(OUTPUT_ERROR, 12, "create monster[%u] in map[%u] failed.", monsterID, id);
                continue;
            }
            EntityMgr::singleton()->addEntity(monster);

            bool placed = false;
            TileCoord tile;
            // Every pass clears the entry flag, moves the reserved head or shortens the floor
            // list, so the search must end.
            for (;;) {
                TileCoord candidate;
                if (rank == 1 && besideEntry) {
                    // Tried once: when no tile beside the entry is free, the monster goes elsewhere.
                    besideEntry = false;
                    static const int sides[3][2] = { { 1, 0 }, { 0, -1 }, { -1, 0 } };
                    // Used when none of the three other sides is free; it is tested like any
                    // candidate further down.
                    candidate = TileCoord(_born_tile.col, _born_tile.row + 1);
                    for (const auto& side : sides) {
                        const TileCoord at(_born_tile.col + side[0], _born_tile.row + side[1]);
                        if (checkPassable(at) == 0 && at != _pass_tile) {
                            candidate = at;
                            break;
                        }
                    }
                } else if (reservedHead < reserved.size() && roll(50)) {
                    // Reserved tiles are used in the order their objects were placed, and the head
                    // never goes back, not even for a refused tile.
                    candidate = reserved[reservedHead++];
                } else {
                    if (floors.empty())
                        break;
                    candidate = floors.back();
                    floors.pop_back();
                    // Four times in five a tile with an occupied neighbour is passed over, which
                    // spreads the monsters out. The tile is already off the list and does not
                    // return. Neighbours outside the grid read as free.
                    if (roll(80)
                        && (getTile(candidate.col + 1, candidate.row).occupant != 0
                            || getTile(candidate.col - 1, candidate.row).occupant != 0
                            || getTile(candidate.col, candidate.row + 1).occupant != 0
                            || getTile(candidate.col, candidate.row - 1).occupant != 0))
                        continue;
                }
                // Tiles may have been taken since they were listed, and the entry can be among the
                // reserved ones, so every candidate is tested here.
                if (checkPassable(candidate) == 0 && candidate != _born_tile && candidate != _pass_tile) {
                    tile = candidate;
                    placed = true;
                    break;
                }
            }
            if (!placed) {
                // No room left for this rank: the monster must not stay registered off the floor.
                EntityMgr::singleton()->removeEntity(monster);
                // Ends this rank only; a lower rank still tries and may find reserved tiles left.
                break;
            }
            monster->setMapPosition(calPositionWithTile(tile), false);
            monster->setTilePosition(tile, false);
            _monsters.pushBack(monster);
            // Without the key, the next monster's checks would take this tile for free.
            setOccupant(*this, tile, monster->getIndexKey());
            OutputString(OUTPUT_INFO, 6, "monster: (%d, %d)", tile.col, tile.row);
        }
    }
}

void GameMap::genFixedMap()
{
    MapTemplate* temp = _template;
    MYLIB_CHECK_RETURN_VOID(temp);
    // The ground comes first, then objects, then monsters: where two cells name one tile, the
    // object keeps it and the monster is skipped.
    buildFixedGround(*this, temp);
    placeCellObjects(*this, _map_objects, temp->getFixObjects(), true);

    MonsterRecord record;
    for (const MapEntityCell& cell : temp->getFixMonsters()) {
        if (!isFreeCellTile(*this, cell.tile))
            continue;
        Monster* monster = createCellMonster(record, cell, cell.value2, temp->getLevel());
        if (!monster)
            continue;
        monster->setMapPosition(calPositionWithTile(cell.tile), false);
        monster->setTilePosition(cell.tile, false);
        if (temp->getMapConType() == MAP_CON_BOSS)
            monster->setDirection(Direction::LEFT);
        _monsters.pushBack(monster);
        setOccupant(*this, cell.tile, monster->getIndexKey());
    }

    // Triggers occupy no tile, so they may overlap anything and need no free-tile test.
    for (const MapEntityCell& cell : temp->getFixTriggers()) {
        MapTrigger* trigger = EntityMgr::singleton()->createEntity<MapTrigger>(0);
        if (!trigger)
            continue;
        trigger->setKeyName(cell.keyName);
        trigger->attachScripts(cell.properties);
        // For a trigger the cell's tile already holds map units, the corner of its area, so it is
        // not converted.
        trigger->setMapPosition(engine::Vec2(float(cell.tile.col), float(cell.tile.row)));
        trigger->setRepeatable(cell.value1 != 0 ? 1 : 0);
        trigger->setSize(cell.size);
        EntityMgr::singleton()->addEntity(trigger);
        _triggers.pushBack(trigger);
    }
}

void GameMap::genBossMap()
{
    MapTemplate* temp = _template;
    MYLIB_CHECK_RETURN_VOID(temp);
    buildFixedGround(*this, temp);
    placeCellObjects(*this, _map_objects, temp->getFixObjects(), false);

    const std::vector<MapEntityCell>& monsters = temp->getFixMonsters();
    // A layout without monsters leaves the boss id and position unset by this build.
    if (monsters.empty())
        return;
    const MapEntityCell& boss = monsters.front();
    // Recorded even when no boss is placed below, so the floor still knows which one belongs here
    // and where.
    _boss_id = unsigned(boss.value1);
    _boss_position = boss.tile;
    if (!temp->hasBoss() || !isFreeCellTile(*this, boss.tile))
        return;
    MonsterRecord record;
    // The boss rank is fixed here; the rank written in the cell is ignored.
    Monster* monster = createCellMonster(record, boss, MONSTER_BOSS_RANK, temp->getLevel());
    if (!monster)
        return;
    monster->setMapPosition(calPositionWithTile(boss.tile), false);
    monster->setTilePosition(boss.tile, false);
    monster->setState(UnitState::HIDE);
    monster->setDirection(Direction::LEFT);
    _monsters.pushBack(monster);
    // The hidden boss holds its tile, so nothing else can be placed there before it appears.
    setOccupant(*this, boss.tile, monster->getIndexKey());
}
