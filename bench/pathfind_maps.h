// Grids that the path-finder benchmarks and the recorded answers of the finders are measured on: a
// chart is a grid of tile characters (open floor, scattered walls, mazes, sealed pockets, floors of
// the two generators) that can be painted onto a GameMap with real occupants, written compactly as
// text and read back. Everything is drawn from explicit seeds, so the same call gives the same grid.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "src/control/MapGenerate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"

namespace pathfind_maps
{

// A small deterministic draw: n gives a value in 0 .. n - 1.
struct Draw {
    uint32_t seed;

    int operator()(int n)
    {
        seed = seed * 1664525u + 1013904223u;
        return n > 0 ? int((seed >> 8) % uint32_t(n)) : 0;
    }
};

// Tile characters: ' ' nothing, '#' wall, '.' floor, 't' floor with a trap; on floor the occupants
// 'M' a monster, 'o' an object that is an obstacle, 'p' an object that lets units pass, 'u' a key
// the registry does not know. Row 0 is the first row of `cells`.
struct Chart {
    std::string name;
    int width = 0;
    int height = 0;
    std::string cells;
    TileCoord exit { -1, -1 };

    Chart() = default;
    Chart(std::string chartName, int w, int h, char fill)
        : name(std::move(chartName))
        , width(w)
        , height(h)
        , cells(size_t(w) * size_t(h), fill)
    {
    }

    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < width && row < height; }
    char at(int col, int row) const
    {
        return inside(col, row) ? cells[size_t(row) * size_t(width) + size_t(col)] : ' ';
    }
    void set(int col, int row, char c)
    {
        if (inside(col, row))
            cells[size_t(row) * size_t(width) + size_t(col)] = c;
    }
    bool isFloor(int col, int row) const
    {
        const char c = at(col, row);
        return c != ' ' && c != '#';
    }
    // The cost of walking onto the tile as the floor prices it: negative where no unit may step.
    int32_t cost(int col, int row) const
    {
        switch (at(col, row)) {
        case '.':
        case 'p':
            return 10;
        case 't':
            return 110;
        default:
            return -1;
        }
    }
    std::vector<int32_t> costs() const
    {
        std::vector<int32_t> out(cells.size());
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                out[size_t(row) * size_t(width) + size_t(col)] = cost(col, row);
        return out;
    }
    std::vector<TileCoord> floorTiles() const
    {
        std::vector<TileCoord> out;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                if (isFloor(col, row))
                    out.emplace_back(col, row);
        return out;
    }
};

inline Chart openChart(int width, int height)
{
    return Chart("open-" + std::to_string(width) + "x" + std::to_string(height), width, height, '.');
}

// Walls on `percent` of the tiles and traps on a few of the others.
inline Chart scatterChart(int width, int height, int percent, uint32_t seed)
{
    Chart chart("scatter" + std::to_string(percent) + "-" + std::to_string(seed), width, height, '.');
    Draw draw { seed };
    for (char& c : chart.cells) {
        const int roll = draw(100);
        c = roll < percent ? '#' : roll < percent + 4 ? 't' : '.';
    }
    return chart;
}

// A maze of one-tile corridors carved between the odd tiles by a depth-first walk, with
// `loopsPercent` of the remaining inner walls between two corridors knocked through.
inline Chart mazeChart(int width, int height, int loopsPercent, uint32_t seed)
{
    Chart chart("maze" + std::to_string(loopsPercent) + "-" + std::to_string(seed), width, height, '#');
    Draw draw { seed };
    std::vector<TileCoord> stack { TileCoord(1, 1) };
    chart.set(1, 1, '.');
    const int steps[4][2] = { { 2, 0 }, { -2, 0 }, { 0, 2 }, { 0, -2 } };
    while (!stack.empty()) {
        const TileCoord at = stack.back();
        int open[4];
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            const int col = at.col + steps[i][0];
            const int row = at.row + steps[i][1];
            if (col > 0 && row > 0 && col < width - 1 && row < height - 1 && chart.at(col, row) == '#')
                open[count++] = i;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int* step = steps[open[draw(count)]];
        chart.set(at.col + step[0] / 2, at.row + step[1] / 2, '.');
        chart.set(at.col + step[0], at.row + step[1], '.');
        stack.emplace_back(at.col + step[0], at.row + step[1]);
    }
    for (int row = 1; row < height - 1; ++row) {
        for (int col = 1; col < width - 1; ++col) {
            const bool between = (chart.at(col - 1, row) == '.' && chart.at(col + 1, row) == '.')
                || (chart.at(col, row - 1) == '.' && chart.at(col, row + 1) == '.');
            if (chart.at(col, row) == '#' && between && draw(100) < loopsPercent)
                chart.set(col, row, draw(8) == 0 ? 't' : '.');
        }
    }
    return chart;
}

// Open floor with `pockets` walled rectangles whose insides no walk reaches.
inline Chart pocketChart(int width, int height, int pockets, uint32_t seed)
{
    Chart chart("pockets" + std::to_string(pockets) + "-" + std::to_string(seed), width, height, '.');
    Draw draw { seed };
    for (int i = 0; i < pockets; ++i) {
        const int w = 3 + draw(12);
        const int h = 3 + draw(12);
        const int col0 = draw(width - w + 1);
        const int row0 = draw(height - h + 1);
        for (int row = row0; row < row0 + h; ++row) {
            for (int col = col0; col < col0 + w; ++col) {
                const bool edge = row == row0 || col == col0 || row == row0 + h - 1 || col == col0 + w - 1;
                chart.set(col, row, edge ? '#' : '.');
            }
        }
    }
    return chart;
}

// The room-and-corridor generator's grid: its walkable cells are floor, all others wall.
inline Chart roomsChart(int width, int height, uint32_t seed)
{
    Chart chart("rooms-" + std::to_string(seed), width, height, '#');
    MapGenerate rooms(width, height, seed);
    rooms.generate(100);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            chart.set(col, row, rooms.getTile(col, row) == '1' ? '.' : '#');
    return chart;
}

// Puts occupants on a few floor tiles (each kind on about one tile in `every`) and the exit on one.
inline void populate(Chart& chart, int every, uint32_t seed)
{
    Draw draw { seed };
    const char occupants[] = { 'M', 'o', 'p', 'u' };
    for (char& c : chart.cells)
        if ((c == '.' || c == 't') && draw(every) == 0)
            c = occupants[draw(4)];
    const std::vector<TileCoord> floor = chart.floorTiles();
    if (!floor.empty())
        chart.exit = floor[size_t(draw(int(floor.size())))];
}

// A chart of the floor as it stands: kinds, traps, the kind of each occupant and the exit.
inline Chart chartOf(const GameMap& floor, std::string name)
{
    Chart chart(std::move(name), MAP_GRID_SIZE, MAP_GRID_SIZE, ' ');
    for (int row = 0; row < MAP_GRID_SIZE; ++row) {
        for (int col = 0; col < MAP_GRID_SIZE; ++col) {
            const MapTile tile = floor.getTile(col, row);
            char c = tile.kind == MAP_TILE_WALL ? '#' : tile.kind == MAP_TILE_FLOOR ? '.' : ' ';
            if (c == '.' && (tile.style & MAP_TILE_TRAP_BIT))
                c = 't';
            if (c != ' ' && c != '#' && tile.occupant != 0) {
                Entity* entity = EntityMgr::singleton()->findEntity(tile.occupant);
                auto* object = dynamic_cast<MapObject*>(entity);
                c = dynamic_cast<Monster*>(entity) ? 'M' : object ? (object->isObstacle() ? 'o' : 'p') : 'u';
            }
            chart.set(col, row, c);
        }
    }
    chart.exit = floor.getPassTile();
    return chart;
}

// Paints a chart of at most 100 by 100 onto the floor, registering a new entity for every occupant
// (an unknown key stays unknown); the registry must outlive the floor's use.
inline void paint(GameMap& floor, const Chart& chart)
{
    EntityMgr* registry = EntityMgr::singleton();
    for (int row = 0; row < MAP_GRID_SIZE; ++row) {
        for (int col = 0; col < MAP_GRID_SIZE; ++col) {
            const char c = chart.at(col, row);
            MapTile tile;
            tile.kind = c == ' ' ? MAP_TILE_NONE : c == '#' ? MAP_TILE_WALL : MAP_TILE_FLOOR;
            tile.style = c == 't' ? MAP_TILE_TRAP_BIT : 0;
            Entity* occupant = nullptr;
            if (c == 'M') {
                occupant = registry->createEntity<Monster>(0);
            } else if (c == 'o' || c == 'p') {
                auto* object = registry->createEntity<MapObject>(0);
                object->setObjectType(c == 'o' ? 1 : 32);
                occupant = object;
            }
            if (occupant) {
                registry->addEntity(occupant);
                tile.occupant = occupant->getIndexKey();
            }
            if (c == 'u')
                tile.occupant = 4000000000u;
            floor.setTile(col, row, tile);
        }
    }
    floor.setPassTile(chart.exit);
}

// Pairs of a floor tile and another floor tile, drawn from the chart's floor.
inline std::vector<std::pair<TileCoord, TileCoord>> floorPairs(const Chart& chart, int count, uint32_t seed)
{
    std::vector<std::pair<TileCoord, TileCoord>> pairs;
    const std::vector<TileCoord> floor = chart.floorTiles();
    if (floor.size() < 2)
        return pairs;
    Draw draw { seed };
    while (int(pairs.size()) < count) {
        const TileCoord from = floor[size_t(draw(int(floor.size())))];
        const TileCoord to = floor[size_t(draw(int(floor.size())))];
        if (from != to)
            pairs.emplace_back(from, to);
    }
    return pairs;
}

// One chart as text: a header line "chart NAME WIDTH HEIGHT EXITCOL EXITROW", then one line per row
// in runs of a count (left out for 1) and a tile character.
inline void writeChart(std::ostream& out, const Chart& chart)
{
    out << "chart " << chart.name << ' ' << chart.width << ' ' << chart.height << ' ' << chart.exit.col << ' '
        << chart.exit.row << '\n';
    for (int row = 0; row < chart.height; ++row) {
        std::string line;
        for (int col = 0; col < chart.width;) {
            const char c = chart.at(col, row);
            int run = 1;
            while (col + run < chart.width && chart.at(col + run, row) == c)
                ++run;
            if (run > 1)
                line += std::to_string(run);
            line += c == ' ' ? '_' : c;
            col += run;
        }
        out << line << '\n';
    }
}

// Reads what writeChart wrote, after its header's first word; false on a malformed chart.
inline bool readChart(std::istream& in, Chart& chart)
{
    std::string name;
    int width = 0;
    int height = 0;
    TileCoord exit;
    if (!(in >> name >> width >> height >> exit.col >> exit.row) || width <= 0 || height <= 0
        || width > MAP_GRID_SIZE * 4 || height > MAP_GRID_SIZE * 4)
        return false;
    chart = Chart(name, width, height, ' ');
    chart.exit = exit;
    std::string line;
    std::getline(in, line);
    for (int row = 0; row < height; ++row) {
        if (!std::getline(in, line))
            return false;
        int col = 0;
        int run = 0;
        for (const char c : line) {
            if (std::isdigit(static_cast<unsigned char>(c))) {
                run = run * 10 + (c - '0');
                if (run > width)
                    return false;
                continue;
            }
            for (int i = 0; i < (run > 0 ? run : 1); ++i)
                chart.set(col++, row, c == '_' ? ' ' : c);
            run = 0;
        }
        if (col != width)
            return false;
    }
    return true;
}

// Every chart of a text of charts and other lines (the lines that are no chart are passed over).
inline std::vector<Chart> readCharts(std::istream& in)
{
    std::vector<Chart> charts;
    std::string word;
    while (in >> word) {
        Chart chart;
        if (word == "chart" && readChart(in, chart))
            charts.push_back(std::move(chart));
        else
            std::getline(in, word);
    }
    return charts;
}

// The floors of the generators that the recorded answers of the finders keep, those whose names
// begin with prefix ("tower-": the game's own generator); root is the project's folder.
inline std::vector<Chart> recordedCharts(const std::string& root, const std::string& prefix)
{
    std::ifstream in(root + "tests/src/control/pathfind_corpus.txt");
    std::vector<Chart> charts = readCharts(in);
    charts.erase(std::remove_if(charts.begin(), charts.end(),
                     [&prefix](const Chart& chart) { return chart.name.compare(0, prefix.size(), prefix) != 0; }),
        charts.end());
    return charts;
}

} // namespace pathfind_maps
