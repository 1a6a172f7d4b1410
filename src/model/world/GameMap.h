// The current tower floor: a 100 x 100 grid of tiles of 100 map units, the floor's monsters, map
// objects and triggers, its entry and exit, the camera field and the few values a run keeps for it.
// The floor holds one reference on every entity of its lists (each is also registered by index key);
// it never owns its template. Every tile operation checks its coordinates and answers with a zero
// tile, false, -1 or no change outside the grid; none of them logs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/containers.h"
#include "engine/geometry.h"
#include "engine/ref.h"

class MapTemplate;
class Monster;
class MapObject;
class MapTrigger;
struct GameAsset;
class JsonObject;
namespace engine
{
class Dictionary;
}

// The kind of a map object (1 to 37; 0 and larger numbers are no known kind).
using MapObjType = int;

// A tile coordinate: a column (grows with map x), then a row (grows with map y); 0 to 99 inside.
struct TileCoord {
    int col = 0;
    int row = 0;

    constexpr TileCoord() = default;
    constexpr TileCoord(int c, int r)
        : col(c)
        , row(r)
    {
    }
    constexpr bool operator==(const TileCoord& o) const { return col == o.col && row == o.row; }
    constexpr bool operator!=(const TileCoord& o) const { return !(*this == o); }
};

enum MapTileKind : int {
    MAP_TILE_NONE = 0, // outside the built floor
    MAP_TILE_WALL = 1,
    MAP_TILE_FLOOR = 2,
};

// Bit of MapTile::style set by the scene when a trap lies on the tile.
constexpr int MAP_TILE_TRAP_BIT = 1;

struct MapTile {
    int kind = MAP_TILE_NONE;
    int style = 0; // flag word, see MAP_TILE_TRAP_BIT
    unsigned occupant = 0; // index key of the monster or map object on the tile, 0 for none
};

constexpr int MAP_GRID_SIZE = 100;
constexpr float MAP_TILE_LENGTH = 100.0f;

class GameMap : public engine::Ref
{
public:
    static GameMap* create();

    GameMap();
    // Takes every entity of the floor out of the registry before dropping the lists.
    ~GameMap() override;

    virtual MapTemplate* getTemplate() const { return _template; }
    virtual void setTemplate(MapTemplate* value) { _template = value; }
    virtual TileCoord getBornTile() const { return _born_tile; }
    virtual void setBornTile(TileCoord value) { _born_tile = value; }
    virtual TileCoord getPassTile() const { return _pass_tile; }
    virtual void setPassTile(TileCoord value) { _pass_tile = value; }
    virtual engine::Rect getRealRield() const { return _real_rield; }
    virtual void setRealRield(const engine::Rect& value) { _real_rield = value; }
    virtual TileCoord getMinTile() const { return _min_tile; }
    virtual void setMinTile(TileCoord value) { _min_tile = value; }
    virtual TileCoord getMaxTile() const { return _max_tile; }
    virtual void setMaxTile(TileCoord value) { _max_tile = value; }
    virtual int getPopupCount() const { return _popup_count; }
    virtual void setPopupCount(int value) { _popup_count = value; }

    // Where units stand: x at the tile's centre, y at its lower edge.
    static engine::Vec2 calPositionWithTile(int col, int row);
    static engine::Vec2 calPositionWithTile(TileCoord tile) { return calPositionWithTile(tile.col, tile.row); }
    static engine::Vec2 calCenterWithTile(int col, int row);
    static engine::Vec2 calCenterWithTile(TileCoord tile) { return calCenterWithTile(tile.col, tile.row); }
    // Truncates toward zero; no range check.
    static TileCoord calTileWithPosition(const engine::Vec2& position);
    static bool isInside(int col, int row)
    {
        return col >= 0 && col < MAP_GRID_SIZE && row >= 0 && row < MAP_GRID_SIZE;
    }

    MapTile getTile(int col, int row) const;
    MapTile getTileWithPosition(const engine::Vec2& position) const;
    void setTile(int col, int row, const MapTile& tile);
    void setWallWithTile(TileCoord tile);

    // Floor tile inside the grid; the occupant is not looked at.
    bool canPass(int col, int row) const;
    // -1 no floor (or outside), 0 free floor, 1 occupied floor (the key goes to occupantOut).
    int checkPassable(TileCoord tile, unsigned* occupantOut = nullptr) const;
    // Note the order: row first. False for a floor tile only under a blocking map object.
    bool isFloor(int row, int col) const;
    // Cost of entering the tile for the walking path finder; -1 when it cannot be entered.
    int calSeekCostWithTile(int col, int row) const;
    bool isExitTile(TileCoord tile) const { return tile == _pass_tile; }

    // Sprite styles of the scene's tile layer, from the neighbours' kinds (row first).
    int getWallStyle(int row, int col) const;
    int getFloorStyle(int row, int col) const;

    // The nearest free floor tile that is not the exit, searched up to 10 tiles away; (0, 0) when none.
    TileCoord findSpaceWithTile(TileCoord tile) const;
    // Free floor tiles inside minTile..maxTile, rows then columns ascending; an empty filter takes all.
    std::vector<TileCoord> getRoads(const std::function<bool(const TileCoord&)>& filter = {}) const;
    // The first monster on a tile next to the player's tile; null when none or without a player.
    Monster* findRoundMonster() const;
    // The monsters within 3 columns and 4 rows of the player's tile. Each one carries a reference
    // taken for the caller, who must release it.
    std::vector<Monster*> findRoundMonsters() const;
    int getMonsterCount() const { return int(_monsters.size()); }
    // Stops after the first false and returns the last answer (true for an empty list).
    bool forEachMonster(const std::function<bool(Monster*)>& fn) const;
    bool forEachMapObject(const std::function<bool(MapObject*)>& fn) const;
    MapObject* findMapObjectWithName(const std::string& name) const;
    MapTrigger* findTriggerWithName(const std::string& name) const;

    // Floor-level values read from the template, with fixed defaults without one.
    int getMapLevel() const;
    int getMapFloor() const;
    int getBoxDiamond() const;
    // A box key of item 610000 per 100 diamonds when the player holds enough of them, else diamonds.
    GameAsset getBoxCost() const;
    int getRedAltarDiamond() const;
    int getBlueAltarDiamond() const;
    int getBuffAltarDiamond() const;
    unsigned getPrevMapID() const;
    unsigned getNextMapID() const;

    void update(float dt);
    // The camera field: four tiles beyond the two tiles on every side, shifted half a tile right.
    void updateValidField(TileCoord minTile, TileCoord maxTile);
    // A random walking direction from (row, col) as the road builder draws it: 1 column + 1,
    // 2 column - 1, 3 row - 1, 4 row + 1; 0 (with a warning) when none is allowed.
    int getMakeDire(int row, int col) const;
    // Takes every entity of the floor out of the registry, drops the lists and clears the grid.
    void clearDungeon();
    // Road widths for a width level (clamped to 1..5).
    void resetWidths(int level);

    float getUpRate() const { return _up_rate; }
    void setUpRate(float value) { _up_rate = value; }
    int getResistModification() const { return _resist_modification; }
    void setResistModification(int value) { _resist_modification = value; }
    bool isOpened() const { return _opened; }
    void setOpened(bool value) { _opened = value; }
    bool isPassed() const { return _passed; }
    void setPassed(bool value) { _passed = value; }
    unsigned getPrevID() const { return _prev_id; }
    void setPrevID(unsigned value) { _prev_id = value; }
    unsigned getNextID() const { return _next_id; }
    void setNextID(unsigned value) { _next_id = value; }
    unsigned getBossID() const { return _boss_id; }
    void setBossID(unsigned value) { _boss_id = value; }
    TileCoord getBossPosition() const { return _boss_position; }
    void setBossPosition(TileCoord value) { _boss_position = value; }
    const std::vector<int>& getWidths() const { return _widths; }

    // Population and random generation: entities placed on and taken off the tiles, the builders.
    // A given tile is taken as it is unless it lies outside the grid or is already occupied (then
    // null). An object asked for (0, 0) goes to a drawn dead end; a monster asked for a tile in
    // column 0 or row 0 goes to a drawn free road tile.
    MapObject* addRandomObject(MapObjType type, int param, TileCoord tile);
    Monster* addRandomMonster(unsigned monsterID, int rank, int level, TileCoord tile);
    // Off the tiles and the list, and out of the registry even when the floor did not hold it.
    void removeMonster(Monster* monster);
    void removeMapObject(MapObject* object);
    void removeMapTrigger(MapTrigger* trigger);
    // A trigger that fires and is not repeatable leaves the floor at once.
    void updateTriggers(const engine::Vec2& playerPosition);
    // Builds the floor of a map template; an unknown id leaves the floor as it was.
    void resetWithID(unsigned mapID);
    // Note the order: row first. Paves one tile and walls in its empty neighbours; false (no
    // change) within `margin` tiles of the grid's edge.
    bool setRoad(int row, int col, int margin);
    // The random walk from the grid's centre; fills the floor tiles and the walls that touch them.
    void paveRoads(int deep, std::vector<TileCoord>& floors, std::vector<TileCoord>& walls);
    // One object of a random floor in a niche taken from the back of `walls` (a few types stand on
    // the back of `floors`); null when the list is empty.
    MapObject* addMapObject(
        MapObjType type, std::vector<TileCoord>& walls, std::vector<TileCoord>& floors, TileCoord* tileOut);
    // Appends the floor tiles on the four sides of the tile.
    void pushRoundFloors(std::vector<TileCoord>& reserved, TileCoord tile) const;
    // Paves, furnishes and peoples the floor from what GetMapConfig answers; its "deep" and every
    // object and monster count are kept within 0 to 10,000 (the grid's tiles), logged when clamped.
    void genRandomMap();
    // Copies the template's fixed layout; a boss floor keeps only its first monster, out of play.
    void genFixedMap();
    void genBossMap();

    // Save record and reachability: the floor's "map" record of the tower saves, and the walk test.
    // Whether a walk of straight steps over free floor leads from one tile to the other; the exit is
    // only ever the goal, never a way through.
    bool canReach(TileCoord from, TileCoord to) const;
    // A new autoreleased record of the floor; null (with a check failure) without a template.
    JsonObject* pack();
    // Builds the floor back from a record read as text values, every key with its kind and range.
    // The whole record is read first: a null record, an unknown map id, a tile list that does not
    // cover the grid exactly or holds a tile of no kind, a list of more monsters, objects or
    // triggers than the grid has tiles, or an entry that its entity cannot use is refused with a
    // logged error and changes nothing (no entity is registered, the player is not moved). A
    // record that is taken puts the controller's player (and its pet) on the saved tile; the
    // floor's previous entities leave the registry and their tiles, the new ones are registered;
    // the grid is not cleared.
    bool unpack(engine::Dictionary* dict);

protected:
    // Kind of a tile; 0 outside the grid.
    int kindAt(int col, int row) const;
    // The searches of findRoundMonster and findRoundMonsters around any tile.
    Monster* findRoundMonsterWithTile(TileCoord centre) const;
    std::vector<Monster*> findRoundMonstersWithTile(TileCoord centre) const;

    MapTile _tiles[MAP_GRID_SIZE][MAP_GRID_SIZE]; // [row][col]
    MapTemplate* _template = nullptr;
    TileCoord _born_tile;
    TileCoord _pass_tile;
    engine::Rect _real_rield;
    TileCoord _min_tile;
    TileCoord _max_tile;
    int _popup_count = 0;
    float _up_rate = 0;
    int _resist_modification = 0;
    bool _opened = false;
    bool _passed = false;
    unsigned _prev_id = 0;
    unsigned _next_id = 0;
    unsigned _boss_id = 0;
    TileCoord _boss_position;
    std::vector<int> _widths;
    engine::RefVector<Monster> _monsters;
    engine::RefVector<MapObject> _map_objects;
    engine::RefVector<MapTrigger> _triggers;
};
