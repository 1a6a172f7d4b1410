// Fixed floors: the tiled-map JSON floor files of the map templates, and the reachability test
// that the fixed and generated floors share.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"

namespace
{

// Map units per tile in the floor files, as on the floor.
constexpr float kFileTileLength = 100.0f;

// Tile coordinates are summed in 64 bits from numbers in a floor file; this clamps them back to
// int, so a huge value becomes INT_MAX instead of wrapping into a plausible tile.
int saturate(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// Truncation toward zero that saturates instead of overflowing; NaN reads as 0.
int truncateToInt(float value)
{
    // NaN fails both range tests below and would reach the cast, whose result is undefined for it.
    if (std::isnan(value))
        return 0;
    // As a float this limit is exactly 2 to the 31st, one more than INT_MAX, so the test must be
    // >= for the cast to stay in range.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return int(value);
}

// A text value of the document; non-text values read as empty.
const std::string& textOf(engine::Ref* value)
{
    // The empty text is static because a reference to it is returned and must outlive the call.
    static const std::string none;
    auto* text = dynamic_cast<engine::String*>(value);
    return text ? text->str() : none;
}

// A missing part reads as 0, so "mon_12" gives 12 for part 1 and 0 for parts 2 and 3.
int intPart(const std::vector<std::string>& parts, std::size_t index)
{
    return index < parts.size() ? engine::String(parts[index]).intValue() : 0;
}

// Accepts both shapes of the property block: one dictionary of name to value, or a list of entries
// with "name", "type" and "value". A list entry without a type is skipped, and a repeated name
// keeps its last value.
std::map<std::string, std::string> readProperties(engine::Dictionary* object)
{
    std::map<std::string, std::string> pairs;
    engine::Ref* value = object->objectForKey("properties");
    if (auto* dict = dynamic_cast<engine::Dictionary*>(value)) {
        dict->forEach([&pairs](const std::string& key, engine::Ref* entry) {
            pairs[key] = textOf(entry);
            return true;
        });
    } else if (auto* list = dynamic_cast<engine::Array*>(value)) {
        list->forEach([&pairs](engine::Ref* element) {
            auto* entry = dynamic_cast<engine::Dictionary*>(element);
            if (entry && !entry->valueForKey("type").empty())
                pairs[entry->valueForKey("name")] = entry->valueForKey("value");
            return true;
        });
    }
    return pairs;
}

} // namespace

// Checks the whole document before touching the template, so a refused file leaves its lists as
// they were. The width must be positive because loadTileLayer divides by it.
bool MapTemplate::loadFixedMapFromFile(const std::string& path)
{
    JsonObject reader;
    engine::Ref* root = reader.loadFromFile(path) ? reader.generateObject() : nullptr;
    auto* document = dynamic_cast<engine::Dictionary*>(root);
    engine::Array* layers = document ? document->arrayForKey("layers") : nullptr;
    const int width = document ? document->intForKey("width") : 0;
    const int height = document ? document->intForKey("height") : 0;
    const bool readable = width > 0 && height > 0 && layers && layers->count() > 0;
    if (!readable) {
        OutputString(OUTPUT_ERROR, 15, "map '%u': fixed floor file '%s' is missing or malformed.", _id, path.c_str());
        // The root may be null or something other than a dictionary here, so it is released
        // through the base pointer.
        engine::safeRelease(root);
        return false;
    }

    // Centres the layout on the grid: a width of 20 gives (101 - 20) / 2 = 40, so file columns 0
    // to 19 land on columns 40 to 59.
    const TileCoord offset((101 - width) / 2, (101 - height) / 2);
    layers->forEach([&](engine::Ref* element) {
        auto* layer = dynamic_cast<engine::Dictionary*>(element);
        if (!layer)
            return true;
        const std::string& type = layer->valueForKey("type");
        if (type == "tilelayer")
            loadTileLayer(layer, width, height, offset);
        else if (type == "objectgroup")
            loadObjectLayer(layer, width, height, offset);
        return true;
    });
    // The layers belong to the document, so the root can only go after the walk; the loaders have
    // copied what they keep.
    root->release();
    return true;
}

void MapTemplate::loadTileLayer(engine::Dictionary* layer, int width, int height, TileCoord offset)
{
    MYLIB_CHECK_RETURN_VOID(layer && width > 0);
    // Each tile layer starts the road list afresh, so with several of them the last one counts.
    _roads.clear();
    engine::Array* data = layer->arrayForKey("data");
    if (!data)
        return;
    for (std::size_t i = 0; i < data->count(); ++i) {
        // An entry of 0 is an empty cell. Reading it as a double lets a number beyond the int
        // range still count as a road.
        if (engine::String(data->stringAtIndex(i)).doubleValue() == 0)
            continue;
        const long long col = (long long)(i % std::size_t(width));
        const long long fileRow = (long long)(i / std::size_t(width));
        // File rows run downward and floor rows upward, so the row is mirrored. In a 20 x 20 file
        // with offset 40, entry 45 is file column 5, row 2, and becomes column 45, row 20 - 1 - 2
        // + 40 = 57.
        _roads.emplace_back(saturate(col + offset.col), saturate(height - 1 - fileRow + offset.row));
    }
}

void MapTemplate::loadObjectLayer(engine::Dictionary* layer, int, int height, TileCoord offset)
{
    MYLIB_CHECK_RETURN_VOID(layer);
    // Starts from nothing, so a second object layer replaces the first; an entry or exit that the
    // layer does not name stays at (0, 0).
    _fix_objects.clear();
    _fix_traps.clear();
    _fix_triggers.clear();
    _fix_monsters.clear();
    _born_tile = TileCoord(0, 0);
    _pass_tile = TileCoord(0, 0);
    engine::Array* objects = layer->arrayForKey("objects");
    if (!objects)
        return;

    const float fileHeight = float(height) * kFileTileLength;
    objects->forEach([&](engine::Ref* element) {
        auto* object = dynamic_cast<engine::Dictionary*>(element);
        if (!object)
            return true;
        const std::string& type = object->valueForKey("type");
        if (type.empty())
            return true;
        // The type text carries the kind and up to three numbers: "obj_5_1_7" is kind "obj" with
        // 5, 1 and 7.
        const std::vector<std::string> parts = SplitString(type.c_str(), '_');
        const std::string kind = parts.empty() ? std::string() : parts[0];

        MapEntityCell cell;
        cell.keyName = object->valueForKey("name");
        const float w = object->floatForKey("width");
        const float h = object->floatForKey("height");
        const float x = object->floatForKey("x");
        const float y = object->floatForKey("y");
        cell.size = engine::Size(w, h);
        cell.properties = readProperties(object);
        // Takes the tile under the object's centre, reading y as its lower edge. With offset 40
        // and a file 20 tiles high, a 100 x 100 object at x 500, y 700 gives column 40 + 5 = 45
        // and row 40 + (50 + 2000 - 700) / 100 = 53.
        cell.tile = TileCoord(saturate((long long)offset.col + truncateToInt((w * 0.5f + x) / kFileTileLength)),
            saturate((long long)offset.row + truncateToInt((h * 0.5f + fileHeight - y) / kFileTileLength)));

        const int a = intPart(parts, 1);
        const int b = intPart(parts, 2);
        const int c = intPart(parts, 3);
        if (kind == "entry") {
            _born_tile = cell.tile;
        } else if (kind == "exit") {
            _pass_tile = cell.tile;
        } else if (kind == "obj") {
            cell.value1 = a;
            cell.value2 = b;
            cell.value3 = c;
            _fix_objects.push_back(cell);
        } else if (kind == "mon") {
            cell.value1 = a;
            // The second number is the rank genFixedMap gives the monster; left out or 0, it
            // becomes 3.
            cell.value2 = b == 0 ? 3 : b;
            _fix_monsters.push_back(cell);
        } else if (kind == "trap") {
            cell.value1 = a;
            _fix_traps.push_back(cell);
        } else if (kind == "trig") {
            // A trigger keeps the corner of its area in map units, not a tile.
            cell.tile = TileCoord(truncateToInt(x + float(offset.col) * kFileTileLength),
                truncateToInt(fileHeight - y - h + float(offset.row) * kFileTileLength));
            // Any nonzero number makes the trigger repeatable when genFixedMap builds it.
            cell.value1 = a;
            _fix_triggers.push_back(cell);
        }
        return true;
    });
}

namespace
{

// The reachability test's scratch (main thread only), kept from one question to the next: a tile
// is in the current question's flood when its mark holds the question's stamp; the queue holds
// tile indexes.
struct ReachFlood {
    static constexpr int kTiles = MAP_GRID_SIZE * MAP_GRID_SIZE;

    uint32_t marks[kTiles] = {};
    // Tile indexes end at 9999 and fit 16 bits. A tile is marked before it is queued, so it enters
    // at most once per question and the queue cannot overflow.
    int16_t queue[kTiles] = {};
    uint32_t stamp = 0;

    void start()
    {
        // A new stamp makes every old mark stale without clearing 10,000 entries. When the counter
        // wraps to 0 the marks are cleared, since an old one could otherwise match a reused stamp.
        if (++stamp == 0) {
            std::fill(std::begin(marks), std::end(marks), 0u);
            stamp = 1;
        }
    }
};

ReachFlood& reachFlood()
{
    static ReachFlood flood;
    return flood;
}

} // namespace

bool GameMap::canReach(TileCoord from, TileCoord to) const
{
    // Comes before the range and floor tests, so a tile always reaches itself, whatever lies
    // there.
    if (from == to)
        return true;
    if (!isInside(from.col, from.row) || !isInside(to.col, to.row))
        return false;
    if (_tiles[to.row][to.col].kind != MAP_TILE_FLOOR)
        return false;

    // A breadth-first flood from the start, which is never tested itself. Every other tile is
    // tested once: floor, not the exit, and free or held by an object that is no obstacle; the goal
    // only needs to be floor.
    const int goal = to.row * MAP_GRID_SIZE + to.col;
    // With an exit outside the grid, -1 matches no tile index and nothing is treated as the exit.
    const int exit = isInside(_pass_tile.col, _pass_tile.row) ? _pass_tile.row * MAP_GRID_SIZE + _pass_tile.col : -1;
    const MapTile* tiles = &_tiles[0][0];
    ReachFlood& flood = reachFlood();
    flood.start();
    const uint32_t stamp = flood.stamp;
    int count = 0;
    const int first = from.row * MAP_GRID_SIZE + from.col;
    flood.marks[first] = stamp;
    flood.queue[count++] = int16_t(first);
    for (int head = 0; head < count; ++head) {
        const int cell = flood.queue[head];
        const int col = cell % MAP_GRID_SIZE;
        // Column steps need their own edge test: index 300 is column 0 of row 3, and 299 would be
        // column 99 of row 2. Row steps off the grid leave the index range and are dropped below.
        const int next[4] = { col > 0 ? cell - 1 : -1, col + 1 < MAP_GRID_SIZE ? cell + 1 : -1, cell - MAP_GRID_SIZE,
            cell + MAP_GRID_SIZE };
        for (const int n : next) {
            if (n < 0 || n >= ReachFlood::kTiles || flood.marks[n] == stamp)
                continue;
            // Tested before the exit and occupant rules, so the exit or an occupied tile can be
            // the goal.
            if (n == goal)
                return true;
            // Marked before the tests below, so a refused tile is not looked up again from its
            // other sides.
            flood.marks[n] = stamp;
            const MapTile& tile = tiles[n];
            if (n == exit || tile.kind != MAP_TILE_FLOOR)
                continue;
            if (tile.occupant != 0) {
                // A key that yields no map object blocks the tile just as an obstacle does.
                const MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(tile.occupant);
                if (!object || object->isObstacle())
                    continue;
            }
            flood.queue[count++] = int16_t(n);
        }
    }
    return false;
}
