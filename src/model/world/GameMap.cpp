/*
 * Keeps a dungeon as a square grid of tiles beside lists of its monsters, map objects and
 * triggers, and answers questions about them: where one can walk, what a step costs, which style a
 * wall or floor tile takes, what stands nearby and what a box or an altar costs. The grid is
 * indexed row first, and a tile holds only the key of its occupant, 0 for none, which EntityMgr
 * turns into an object. Tile lookups outside the grid give an empty answer instead of failing.
 * clearDungeon() empties the grid and the lists, also on destruction.
 */
#include "src/model/world/GameMap.h"

#include <algorithm>
#include <climits>

#include "engine/seams.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/model/world/Entity.h"
#include "src/model/player/GameAsset.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/player/MyPlayer.h"

namespace
{

constexpr int kSearchRadius = 10;
constexpr unsigned kBoxKeyItemID = 610000;

// Truncation toward zero that saturates instead of overflowing for far-off positions.
int truncateToInt(float value)
{
    // Only NaN differs from itself; it has to be caught here because it would fail both range
    // tests below and reach the conversion.
    if (!(value == value))
        return 0;
    // As a float this constant rounds up to 2147483648, so each value that passes the test fits an
    // int.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return int(value);
}

// Without a current player the result is false and *tile is left as it was.
bool currentPlayerTile(TileCoord* tile)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return false;
    *tile = player->getTilePosition();
    return true;
}

// The monster registered under the key; type tests go by class name.
Monster* findMonster(unsigned ik)
{
    Entity* entity = EntityMgr::singleton()->findEntity(ik);
    return entity && entity->isTypeOf("Monster") ? static_cast<Monster*>(entity) : nullptr;
}

// Steps of `from` over a distance that cannot overflow.
bool offsetInside(const TileCoord& from, int dc, int dr, TileCoord* out)
{
    // Widened before the addition, so a start near the int limits cannot wrap round into the grid.
    // *out is written only for a tile inside.
    const long long col = (long long)from.col + dc;
    const long long row = (long long)from.row + dr;
    if (col < 0 || col >= MAP_GRID_SIZE || row < 0 || row >= MAP_GRID_SIZE)
        return false;
    *out = TileCoord(int(col), int(row));
    return true;
}

} // namespace

GameMap* GameMap::create()
{
    auto* map = new GameMap();
    map->autorelease();
    return map;
}

GameMap::GameMap()
{
    resetWidths(2);
}

GameMap::~GameMap()
{
    clearDungeon();
}

// The middle of the tile's lower edge: column 3, row 2 gives 3.5 tile lengths across and 2 up.
// calCenterWithTile() lies half a tile higher.
engine::Vec2 GameMap::calPositionWithTile(int col, int row)
{
    return engine::Vec2((float(col) + 0.5f) * MAP_TILE_LENGTH, float(row) * MAP_TILE_LENGTH);
}

engine::Vec2 GameMap::calCenterWithTile(int col, int row)
{
    return engine::Vec2((float(col) + 0.5f) * MAP_TILE_LENGTH, (float(row) + 0.5f) * MAP_TILE_LENGTH);
}

TileCoord GameMap::calTileWithPosition(const engine::Vec2& position)
{
    return TileCoord(truncateToInt(position.x / MAP_TILE_LENGTH), truncateToInt(position.y / MAP_TILE_LENGTH));
}

// Positions outside read as MAP_TILE_NONE, which lets the style methods ask for neighbours of
// border tiles without a range check of their own.
int GameMap::kindAt(int col, int row) const
{
    return isInside(col, row) ? _tiles[row][col].kind : MAP_TILE_NONE;
}

// Returns a copy, so changing the result does not change the map; setTile() writes it back.
MapTile GameMap::getTile(int col, int row) const
{
    return isInside(col, row) ? _tiles[row][col] : MapTile();
}

MapTile GameMap::getTileWithPosition(const engine::Vec2& position) const
{
    const TileCoord tile = calTileWithPosition(position);
    return getTile(tile.col, tile.row);
}

void GameMap::setTile(int col, int row, const MapTile& tile)
{
    if (isInside(col, row))
        _tiles[row][col] = tile;
}

// Changes the kind alone; the style and the occupant of the tile stay.
void GameMap::setWallWithTile(TileCoord tile)
{
    if (isInside(tile.col, tile.row))
        _tiles[tile.row][tile.col].kind = MAP_TILE_WALL;
}

bool GameMap::canPass(int col, int row) const
{
    return kindAt(col, row) == MAP_TILE_FLOOR;
}

// Gives -1 for a tile that is no floor, 0 for a free one and 1 for an occupied one. *occupantOut
// is written only in the last case, and the pointer may be null.
int GameMap::checkPassable(TileCoord tile, unsigned* occupantOut) const
{
    if (!canPass(tile.col, tile.row))
        return -1;
    const unsigned occupant = _tiles[tile.row][tile.col].occupant;
    if (occupant == 0)
        return 0;
    if (occupantOut)
        *occupantOut = occupant;
    return 1;
}

// Takes the row first, unlike canPass(). An occupied tile still counts as floor unless its
// occupant is found as a map object that blocks.
bool GameMap::isFloor(int row, int col) const
{
    if (!canPass(col, row))
        return false;
    const unsigned occupant = _tiles[row][col].occupant;
    if (occupant == 0)
        return true;
    MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(occupant);
    return !(object && object->isBlock());
}

// Gives -1 for a tile that cannot be entered, else 10, or 110 with the trap bit set: one trap
// costs as much as eleven plain tiles. On an occupied tile the occupant alone decides, not the
// kind, and one that is not found as a map object bars the way, the opposite of isFloor().
int GameMap::calSeekCostWithTile(int col, int row) const
{
    if (!isInside(col, row))
        return -1;
    const MapTile& tile = _tiles[row][col];
    const int cost = (tile.style & MAP_TILE_TRAP_BIT) ? 110 : 10;
    if (tile.occupant == 0)
        return tile.kind == MAP_TILE_FLOOR ? cost : -1;
    MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(tile.occupant);
    return object && !object->isObstacle() ? cost : -1;
}

int GameMap::getFloorStyle(int row, int col) const
{
    const int up = kindAt(col, row + 1);
    const int left = kindAt(col - 1, row);
    const int upLeft = kindAt(col - 1, row + 1);
    struct Rule {
        int upLeft, up, left, style;
    };
    // Each row reads upper left, up, left, then the style: kinds 2, 1, 2 give 26. Three neighbours
    // of kind 2 match no row and fall through to the last line.
    static const Rule rules[] = {
        { 2, 1, 2, 26 },
        { 1, 1, 2, 27 },
        { 1, 2, 2, 28 },
        { 2, 2, 1, 29 },
        { 1, 2, 1, 30 },
        { 1, 1, 1, 31 },
        { 2, 1, 1, 32 },
    };
    for (const Rule& rule : rules)
        if (rule.upLeft == upLeft && rule.up == up && rule.left == left)
            return rule.style;
    return up != MAP_TILE_NONE ? 1 : 0;
}

// The tests overlap and the first match wins, so their order is part of the result. Only walls
// count as neighbours; lk and rk keep the raw kinds because several shapes have a second style for
// a side whose kind is 0.
int GameMap::getWallStyle(int row, int col) const
{
    const int lk = kindAt(col - 1, row);
    const int rk = kindAt(col + 1, row);
    const bool l = lk == MAP_TILE_WALL;
    const bool r = rk == MAP_TILE_WALL;
    const bool d = kindAt(col, row - 1) == MAP_TILE_WALL;
    const bool u = kindAt(col, row + 1) == MAP_TILE_WALL;
    const bool dl = kindAt(col - 1, row - 1) == MAP_TILE_WALL;
    const bool dr = kindAt(col + 1, row - 1) == MAP_TILE_WALL;
    const bool ul = kindAt(col - 1, row + 1) == MAP_TILE_WALL;
    const bool ur = kindAt(col + 1, row + 1) == MAP_TILE_WALL;
    const int corners = int(dl) + int(dr) + int(ul) + int(ur);

    // Walls on all four sides, with at most one diagonal wall or exactly two that face each other
    // across the tile.
    if (l && r && d && u && (corners < 2 || (corners == 2 && dr && ul) || (corners == 2 && dl && ur)))
        return 10;
    if (l && r && u && ((!d && !(ul && ur)) || (d && dl && dr && !ul && !ur)))
        return 15;
    if (l && r && d && ((!u && !(dl && dr)) || (u && ul && ur && !dl && !dr)))
        return 16;
    if (r && u && d) {
        if (!l && !(dr && ur))
            return lk != 0 ? 11 : 24;
        if (l && dl && ul && !dr && !ur)
            return 11;
    }
    if (l && d && u) {
        if (!r && !(dl && ul))
            return rk != 0 ? 14 : 25;
        if (r && dr && ur && !dl && !ul)
            return 14;
    }
    // Also reached with walls on all four sides when only the lower right diagonal is missing; the
    // next three tests do the same for the upper left, upper right and lower left.
    if (d && r && (!dr || (!l && !u)))
        return lk != 0 ? 5 : 18;
    if (l && u && !((r || d) && ul))
        return rk != 0 ? 7 : 21;
    if (r && u && ((!l && !d) || !ur))
        return lk != 0 ? 8 : 22;
    if (l && d && (!dl || (!r && !u)))
        return rk != 0 ? 9 : 23;
    if (!(l && r)) {
        if (l && !d && !u)
            return 3;
        if (r && !d && !u)
            return 4;
    } else if (!d || !u) {
        // Walls on both left and right, with at least one of up and down open.
        return 2;
    }
    if (u && d && (!l || !r)) {
        if (rk != 0)
            return lk != 0 ? 6 : 20;
        return 19;
    }
    if (d && !l && !r && !u)
        return 12;
    if (u && !l && !r && !d)
        return 13;
    if (!l && !r && !d && !u)
        return 17;
    // A wall enclosed by eight walls passes every test above and ends here.
    return 0;
}

TileCoord GameMap::findSpaceWithTile(TileCoord tile) const
{
    // The square grows by one tile a side, so the given tile is tried first and nearer squares
    // win. Within a square, lower rows and then lower columns come first: around (50, 50), the
    // first tile tried at radius 1 is (49, 49).
    for (int radius = 0; radius <= kSearchRadius; ++radius) {
        for (int dr = -radius; dr <= radius; ++dr) {
            for (int dc = -radius; dc <= radius; ++dc) {
                TileCoord at;
                if (!offsetInside(tile, dc, dr, &at))
                    continue;
                const MapTile& cell = _tiles[at.row][at.col];
                if (cell.kind == MAP_TILE_FLOOR && cell.occupant == 0 && at != _pass_tile)
                    return at;
            }
        }
    }
    // Stands for no free tile within ten tiles on either axis.
    return TileCoord(0, 0);
}

// Walks the box from _min_tile to _max_tile, cut to the grid, and lists free floor tiles row by
// row. An empty filter accepts all of them. After clearDungeon() the box is inverted, so the list
// is empty.
std::vector<TileCoord> GameMap::getRoads(const std::function<bool(const TileCoord&)>& filter) const
{
    std::vector<TileCoord> roads;
    const int rowFrom = std::max(_min_tile.row, 0);
    const int rowTo = std::min(_max_tile.row, MAP_GRID_SIZE - 1);
    const int colFrom = std::max(_min_tile.col, 0);
    const int colTo = std::min(_max_tile.col, MAP_GRID_SIZE - 1);
    for (int row = rowFrom; row <= rowTo; ++row) {
        for (int col = colFrom; col <= colTo; ++col) {
            const MapTile& cell = _tiles[row][col];
            if (cell.kind != MAP_TILE_FLOOR || cell.occupant != 0)
                continue;
            const TileCoord tile(col, row);
            if (!filter || filter(tile))
                roads.push_back(tile);
        }
    }
    return roads;
}

Monster* GameMap::findRoundMonster() const
{
    TileCoord centre;
    return currentPlayerTile(&centre) ? findRoundMonsterWithTile(centre) : nullptr;
}

Monster* GameMap::findRoundMonsterWithTile(TileCoord centre) const
{
    // Column and row steps: right, down, left, up. With several monsters adjacent, the first in
    // this order is returned.
    static const int steps[4][2] = { { 1, 0 }, { 0, -1 }, { -1, 0 }, { 0, 1 } };
    for (const auto& step : steps) {
        TileCoord at;
        if (!offsetInside(centre, step[0], step[1], &at))
            continue;
        if (Monster* monster = findMonster(_tiles[at.row][at.col].occupant))
            return monster;
    }
    return nullptr;
}

std::vector<Monster*> GameMap::findRoundMonsters() const
{
    TileCoord centre;
    return currentPlayerTile(&centre) ? findRoundMonstersWithTile(centre) : std::vector<Monster*>();
}

// Covers 7 columns by 9 rows, the centre included.
std::vector<Monster*> GameMap::findRoundMonstersWithTile(TileCoord centre) const
{
    std::vector<Monster*> monsters;
    for (int dr = -4; dr <= 4; ++dr) {
        for (int dc = -3; dc <= 3; ++dc) {
            TileCoord at;
            if (!offsetInside(centre, dc, dr, &at))
                continue;
            if (Monster* monster = findMonster(_tiles[at.row][at.col].occupant)) {
                // Each entry carries an extra reference that is not given back here; releasing it
                // falls to the caller.
                monster->retain();
                monsters.push_back(monster);
            }
        }
    }
    return monsters;
}

// Returns the last answer of the callback, so false means it stopped the walk; with no monsters
// the result is true. Monsters removed during the walk are still visited, and ones added are not.
bool GameMap::forEachMonster(const std::function<bool(Monster*)>& fn) const
{
    MYLIB_CHECK_RETURN(fn, false);
    // A copy keeps the walk valid when the callback changes the floor.
    const engine::RefVector<Monster> snapshot = _monsters;
    bool answer = true;
    for (Monster* monster : snapshot) {
        answer = fn(monster);
        if (!answer)
            break;
    }
    return answer;
}

bool GameMap::forEachMapObject(const std::function<bool(MapObject*)>& fn) const
{
    MYLIB_CHECK_RETURN(fn, false);
    const engine::RefVector<MapObject> snapshot = _map_objects;
    bool answer = true;
    for (MapObject* object : snapshot) {
        answer = fn(object);
        if (!answer)
            break;
    }
    return answer;
}

MapObject* GameMap::findMapObjectWithName(const std::string& name) const
{
    MapObject* found = nullptr;
    forEachMapObject([&](MapObject* object) {
        if (object->getKeyName() != name)
            return true;
        // Returning false ends the walk at the first match. The pointer is handed out without a
        // retain.
        found = object;
        return false;
    });
    return found;
}

MapTrigger* GameMap::findTriggerWithName(const std::string& name) const
{
    for (MapTrigger* trigger : _triggers)
        if (trigger->getKeyName() == name)
            return trigger;
    return nullptr;
}

int GameMap::getMapLevel() const
{
    return _template ? _template->getLevel() : 1;
}

int GameMap::getMapFloor() const
{
    return _template ? _template->getFloor() : 1;
}

int GameMap::getBoxDiamond() const
{
    if (!_template)
        return 100;
    // One hundred for every ten levels begun: level 10 gives 100, level 11 gives 200 and level 25
    // gives 300. The 64-bit sum keeps very high levels from overflowing before the cap.
    const long long price = ((long long)_template->getLevel() + 9) / 10 * 100;
    if (price <= 100)
        return 100;
    return price > INT_MAX ? INT_MAX : int(price);
}

GameAsset GameMap::getBoxCost() const
{
    const int price = getBoxDiamond();
    // One key for each hundred diamonds, so a price of 300 asks for 3 keys. Keys and diamonds are
    // never mixed: a player short of one key is quoted the full diamond price.
    const GameAsset keys(ASSET_ITEM, kBoxKeyItemID, price / 100);
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (player && player->haveEnoughAssets(keys))
        return keys;
    return GameAsset(ASSET_DIAMOND, 0, price);
}

namespace
{

int altarPrice(const MapTemplate* temp, int base, int step)
{
    if (!temp || temp->getLevel() <= 40)
        return base;
    // The first forty levels pay the base, and each further forty begun add a step. With 400 and
    // 200, level 41 gives 600, level 80 still 600 and level 81 gives 800.
    const long long price = base + ((long long)temp->getLevel() - 1) / 40 * step;
    return price > INT_MAX ? INT_MAX : int(price);
}

} // namespace

int GameMap::getRedAltarDiamond() const
{
    return altarPrice(_template, 400, 200);
}

int GameMap::getBlueAltarDiamond() const
{
    return altarPrice(_template, 400, 200);
}

int GameMap::getBuffAltarDiamond() const
{
    return altarPrice(_template, 600, 300);
}

// An ID set on the map itself goes before the template's; 0 means not set, which is what
// clearDungeon() restores.
unsigned GameMap::getPrevMapID() const
{
    if (_prev_id != 0)
        return _prev_id;
    return _template ? _template->getPrevMap() : 0;
}

unsigned GameMap::getNextMapID() const
{
    if (_next_id != 0)
        return _next_id;
    return _template ? _template->getNextMapIDWithIndex(0) : 0;
}

void GameMap::update(float) { }

// The field reaches four tiles past the given corners, with x shifted by half a tile as in
// calPositionWithTile(). Corners (10, 10) and (20, 20) give a left edge of 6.5 tile lengths, a
// bottom of 6, and a width and height of 18.
void GameMap::updateValidField(TileCoord minTile, TileCoord maxTile)
{
    const float x = (float(minTile.col) - 4 + 0.5f) * MAP_TILE_LENGTH;
    const float y = (float(minTile.row) - 4) * MAP_TILE_LENGTH;
    const float right = (float(maxTile.col) + 4 + 0.5f) * MAP_TILE_LENGTH;
    const float top = (float(maxTile.row) + 4) * MAP_TILE_LENGTH;
    _real_rield = engine::Rect(x, y, right - x, top - y);
}

// Draws evenly among the directions that the position allows, which holds back those leading on
// toward a near border: at column 5, row 5 only 1 and 4 remain.
int GameMap::getMakeDire(int row, int col) const
{
    int allowed[4];
    int count = 0;
    if (col <= 88)
        allowed[count++] = 1;
    if (col > 10)
        allowed[count++] = 2;
    if (row > 10)
        allowed[count++] = 3;
    if (row <= 88)
        allowed[count++] = 4;
    if (count == 0) {
        OutputString(OUTPUT_WARNING, 8, "error when get dir");
        return 0;
    }
    return allowed[engine::arc4random() % unsigned(count)];
}

// _template, _widths and _real_rield are not touched, so level and prices still follow the same
// template afterwards.
void GameMap::clearDungeon()
{
    if (!_monsters.empty() || !_map_objects.empty() || !_triggers.empty()) {
        EntityMgr* registry = EntityMgr::singleton();
        // The lists keep every entity alive while it leaves the registry.
        for (Monster* monster : engine::RefVector<Monster>(_monsters)) {
            // Done while the monster is still registered; removal from the registry comes after.
            monster->dropSkillState();
            registry->removeEntity(monster);
        }
        for (MapObject* object : engine::RefVector<MapObject>(_map_objects))
            registry->removeEntity(object);
        for (MapTrigger* trigger : engine::RefVector<MapTrigger>(_triggers))
            registry->removeEntity(trigger);
        _monsters.clear();
        _map_objects.clear();
        _triggers.clear();
    }
    _popup_count = 0;
    for (auto& row : _tiles)
        for (MapTile& tile : row)
            tile = MapTile();
    _born_tile = TileCoord(0, 0);
    _pass_tile = TileCoord(0, 0);
    // The smallest corner starts at the top limit and the largest at zero, an inverted box that
    // contains no tile.
    _min_tile = TileCoord(MAP_GRID_SIZE, MAP_GRID_SIZE);
    _max_tile = TileCoord(0, 0);
    _opened = false;
    _passed = false;
    _next_id = 0;
    _prev_id = 0;
    _boss_id = 0;
    _boss_position = TileCoord(0, 0);
}

// Levels above 5 use the list of 5, and those below 2 get the single width 1. The share of entries
// wider than 1 grows with the level: one in six, two in nine, three in ten, four in ten.
void GameMap::resetWidths(int level)
{
    if (level > 5)
        level = 5;
    switch (level) {
    case 2:
        _widths = { 1, 1, 1, 1, 1, 2 };
        break;
    case 3:
        _widths = { 1, 1, 1, 1, 1, 1, 1, 2, 3 };
        break;
    case 4:
        _widths = { 1, 1, 1, 1, 1, 1, 1, 2, 2, 3 };
        break;
    case 5:
        _widths = { 1, 1, 1, 1, 1, 1, 2, 2, 3, 3 };
        break;
    default:
        _widths = { 1 };
        break;
    }
}
