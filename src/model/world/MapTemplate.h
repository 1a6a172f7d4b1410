// One row of "data/map.csv": how a tower floor is built (random, fixed or boss), what it holds,
// its floor number and monster level, the floors that may follow it, the monster, trap and portal
// id lists, the drop sets of map objects and monster qualities, the music and, for fixed and boss
// floors written into the row, the fixed layout. Immutable once read (only connectMaps links the
// previous floor at load); the floor builder reads it and never owns it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "mylib/common/numeric.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Template.h"

// Floor numbers and monster levels read outside their ranges are clamped and logged.
constexpr int MAP_MAX_FLOOR = 99999;

enum MapGenType : int {
    MAP_GEN_RANDOM = 0,
    MAP_GEN_FIXED = 1,
    MAP_GEN_BOSS = 2, // any other value builds nothing
};

enum MapConType : int {
    MAP_CON_NORMAL = 0,
    MAP_CON_BOSS = 2,
    MAP_CON_BOSS_HIDDEN = 3, // a boss floor whose loaded monsters start out of play
    MAP_CON_NORMAL_SPECIAL = 5,
};

// One fixed placement of an object, trap, trigger or monster. value1..value3 depend on the kind:
// object (type, broken flag, parameter), trap (template id), trigger (repeatable flag), monster
// (template id, rank). A trigger's tile is its corner in map units.
struct MapEntityCell {
    TileCoord tile;
    engine::Size size;
    int value1 = 0;
    std::string keyName;
    int value2 = 0;
    int value3 = 0;
    std::map<std::string, std::string> properties; // event name to script text
};

class MapTemplate : public Template
{
public:
    static constexpr int MAX_NEXT_MAPS = 50;
    static constexpr int DROP_OBJECT_TYPES = 37; // drop sets by map object type 0..36

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& v) { _name = v; }
    virtual const std::string& getSceneBGM() const { return _scene_bgm; }
    virtual void setSceneBGM(const std::string& v) { _scene_bgm = v; }
    virtual const std::string& getFloorName() const { return _floor_name; }
    virtual void setFloorName(const std::string& v) { _floor_name = v; }
    virtual const std::string& getBossBGM() const { return _boss_bgm; }
    virtual void setBossBGM(const std::string& v) { _boss_bgm = v; }
    virtual const std::vector<TileCoord>& getRoads() const { return _roads; }
    virtual void setRoads(const std::vector<TileCoord>& v) { _roads = v; }
    virtual const std::vector<MapEntityCell>& getFixObjects() const { return _fix_objects; }
    virtual void setFixObjects(const std::vector<MapEntityCell>& v) { _fix_objects = v; }
    virtual const std::vector<MapEntityCell>& getFixTraps() const { return _fix_traps; }
    virtual void setFixTraps(const std::vector<MapEntityCell>& v) { _fix_traps = v; }
    virtual const std::vector<MapEntityCell>& getFixTriggers() const { return _fix_triggers; }
    virtual void setFixTriggers(const std::vector<MapEntityCell>& v) { _fix_triggers = v; }
    virtual const std::vector<MapEntityCell>& getFixMonsters() const { return _fix_monsters; }
    virtual void setFixMonsters(const std::vector<MapEntityCell>& v) { _fix_monsters = v; }
    virtual TileCoord getBornTile() const { return _born_tile; }
    virtual void setBornTile(TileCoord v) { _born_tile = v; }
    virtual TileCoord getPassTile() const { return _pass_tile; }
    virtual void setPassTile(TileCoord v) { _pass_tile = v; }
    virtual MapGenType getMapGenType() const { return _map_gen_type; }
    virtual void setMapGenType(MapGenType v) { _map_gen_type = v; }
    virtual MapConType getMapConType() const { return _map_con_type; }
    virtual void setMapConType(MapConType v) { _map_con_type = v; }

    // Links every map template to the floor before it: the template named by a floor's first
    // NextMap id gets that floor's id as its previous map (the last such floor in id order wins).
    static void connectMaps();

    // The fixed floor file: a tiled-map JSON document read through the search paths and centred on
    // the grid. False, with the layout left as it was, when the file is missing or has no size or
    // no layers; the last tile layer gives the roads, the last object group the placements.
    bool loadFixedMapFromFile(const std::string& path);
    // Replaces the roads with the non-zero cells of the layer's "data" (top row first in the file).
    void loadTileLayer(engine::Dictionary* layer, int width, int height, TileCoord offset);
    // Replaces the entry, the exit and the four placement lists with the layer's "objects". The
    // width is not used.
    void loadObjectLayer(engine::Dictionary* layer, int width, int height, TileCoord offset);

    unsigned getImage() const { return _image; }
    // The tower floor number, 0 to MAP_MAX_FLOOR.
    int getFloor() const { return _floor; }
    // The monster level of the floor, 0 to MONSTER_MAX_LEVEL.
    int getLevel() const { return _level; }
    // Road-width level 1 to 5 of the random floor (a 0 in the table was drawn once at load).
    int getWidthLevel() const { return _width_level; }
    int getResInc() const { return _res_inc; }
    unsigned getPrevMap() const { return _prev_map; }
    // Number of the fixed floor file; 0 when the layout is in the row (or for random floors).
    unsigned getFixedMap() const { return _fixed_map; }

    int getNextMapCount() const { return int(_next_maps.size()); }
    // 0 for an index outside the list.
    unsigned getNextMapIDWithIndex(int index) const;
    int getMonsterCount() const { return int(_monster_ids.size()); }
    unsigned getMonsterIDWithIndex(int index) const;
    int getTrapCount() const { return int(_trap_ids.size()); }
    unsigned getTrapIDWithIndex(int index) const;
    int getRainbowCount() const { return int(_rainbow_ids.size()); }
    unsigned getRainbowIDWithIndex(int index) const;

    // Item drop sets; a type outside 0..36 gives an empty set (with a check failure).
    const ProbabilitySet<unsigned>& getDropWithObjType(int type) const;
    // The quality is clamped to 1..4.
    const ProbabilitySet<unsigned>& getMonsterDropWithQuality(int quality) const;

    bool isNormalMap() const { return _map_con_type == MAP_CON_NORMAL || _map_con_type == MAP_CON_NORMAL_SPECIAL; }
    bool isBossMap() const { return _map_con_type == MAP_CON_BOSS || _map_con_type == MAP_CON_BOSS_HIDDEN; }
    bool isEndlessMap() const { return _id > 9999; }
    bool hasBoss() const { return _id != 1012 && _id != 1016; }

private:
    void readFixedCells(engine::Dictionary* data);
    void readFixTile(const std::string& cell);
    // Entries "id,col,row" relative to the grid's centre.
    std::vector<MapEntityCell> readPlacements(const std::string& cell, const char* column, int value2) const;

    std::string _name;
    std::string _floor_name;
    std::string _scene_bgm;
    std::string _boss_bgm;
    MapGenType _map_gen_type = MAP_GEN_RANDOM;
    MapConType _map_con_type = MAP_CON_NORMAL;
    unsigned _image = 0;
    int _floor = 0;
    int _level = 0;
    int _width_level = 0;
    int _res_inc = 0;
    unsigned _prev_map = 0;
    unsigned _fixed_map = 0;
    std::vector<unsigned> _next_maps;
    std::vector<unsigned> _monster_ids;
    std::vector<unsigned> _trap_ids;
    std::vector<unsigned> _rainbow_ids;
    ProbabilitySet<unsigned> _object_drops[DROP_OBJECT_TYPES];
    ProbabilitySet<unsigned> _monster_drops[4]; // qualities 1..4
    std::vector<TileCoord> _roads;
    TileCoord _born_tile;
    TileCoord _pass_tile;
    std::vector<MapEntityCell> _fix_objects;
    std::vector<MapEntityCell> _fix_traps;
    std::vector<MapEntityCell> _fix_triggers;
    std::vector<MapEntityCell> _fix_monsters;
};
