// The path finders and the floor's reachability test replayed over a fixed corpus: charts drawn
// from seeds here, floors of both generators kept in pathfind_corpus.txt beside this file, and a
// fixed list of questions per chart; every answer (path, way, reached tile, reachability) must hash
// to the one recorded. With VARIZERI_RECORD_PATH_CORPUS set, the generated floors are built anew
// and the file is written instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/pathfind_maps.h"
#include "src/control/AStar.h"
#include "src/control/PathSeeker.h"
#include "src/model/world/FloorFixture.h"

namespace
{

using pathfind_maps::Chart;
using pathfind_maps::Draw;

// Beside this file in the source tree, wherever the tests run from.
std::string corpusPath()
{
    return std::string(VARIZERI_SOURCE_DIR) + "tests/src/control/pathfind_corpus.txt";
}

// FNV-1a over 32-bit words.
struct Hash {
    uint32_t value = 2166136261u;

    void add(int32_t word)
    {
        for (int i = 0; i < 4; ++i) {
            value ^= (uint32_t(word) >> (8 * i)) & 0xffu;
            value *= 16777619u;
        }
    }
    void add(const TileCoord& tile)
    {
        add(tile.col);
        add(tile.row);
    }
    std::string hex() const
    {
        char text[9];
        std::snprintf(text, sizeof text, "%08x", value);
        return text;
    }
};

uint32_t seedOf(const std::string& name)
{
    Hash hash;
    for (const char c : name)
        hash.add(c);
    return hash.value;
}

std::vector<Chart> syntheticCharts()
{
    std::vector<Chart> charts;
    charts.push_back(pathfind_maps::openChart(100, 100));
    charts.push_back(pathfind_maps::openChart(100, 100));
    charts.back().name = "open-populated";
    pathfind_maps::populate(charts.back(), 40, 1);
    for (uint32_t seed : { 2u, 3u }) {
        charts.push_back(pathfind_maps::scatterChart(100, 100, 30, seed));
        pathfind_maps::populate(charts.back(), 60, seed);
    }
    charts.push_back(pathfind_maps::scatterChart(100, 100, 15, 4));
    charts.push_back(pathfind_maps::mazeChart(100, 100, 0, 5));
    charts.push_back(pathfind_maps::mazeChart(100, 100, 8, 6));
    pathfind_maps::populate(charts.back(), 50, 6);
    charts.push_back(pathfind_maps::pocketChart(100, 100, 14, 7));
    pathfind_maps::populate(charts.back(), 80, 7);
    charts.push_back(pathfind_maps::pocketChart(100, 100, 30, 8));
    charts.push_back(pathfind_maps::openChart(37, 23));
    charts.push_back(pathfind_maps::scatterChart(160, 90, 25, 9));
    charts.push_back(pathfind_maps::mazeChart(63, 41, 10, 10));
    // The grids of the path-finder benchmarks: one of each kind, and the open squares whose far
    // corner is walled off.
    charts.push_back(pathfind_maps::scatterChart(100, 100, 30, 11));
    charts.push_back(pathfind_maps::mazeChart(100, 100, 5, 12));
    charts.push_back(pathfind_maps::pocketChart(100, 100, 14, 13));
    charts.push_back(pathfind_maps::roomsChart(100, 100, 14));
    for (int side : { 100, 200, 400 }) {
        charts.push_back(pathfind_maps::openChart(side, side));
        charts.back().name = "sealed-corner-" + std::to_string(side);
        charts.back().set(side - 2, side - 1, '#');
        charts.back().set(side - 1, side - 2, '#');
    }
    return charts;
}

// Floors of the game's generator and of the room-and-corridor generator, built in a running world.
class GeneratedFloors : public floor_fixture::FloorWorld
{
public:
    std::vector<Chart> build()
    {
        SetUp();
        std::vector<Chart> charts;
        for (unsigned id : { 1001u, 1002u, 1003u, 1004u, 1006u, 1007u, 1008u, 1009u, 1011u, 10001u }) {
            for (uint64_t seed : { 1u, 2u }) {
                engine::setRandomSource(engine::makeSeededRandom(seed));
                floor->resetWithID(id);
                charts.push_back(
                    pathfind_maps::chartOf(*floor, "tower-" + std::to_string(id) + "-" + std::to_string(seed)));
                engine::AutoreleasePool::getInstance()->clear();
            }
        }
        TearDown();
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            charts.push_back(pathfind_maps::roomsChart(100, 100, seed));
            pathfind_maps::populate(charts.back(), 70, seed);
        }
        return charts;
    }

private:
    void TestBody() override { }
};

// Any tile of the chart or a little beyond it.
TileCoord anyTile(const Chart& chart, Draw& draw)
{
    return TileCoord(draw(chart.width + 4) - 2, draw(chart.height + 4) - 2);
}

// The walking finder on the chart: a mix of plain and nearest walks, expansion limits, ends off the
// floor, and the cost function of the walking behaviour or the floor's own prices.
std::vector<std::string> seekAnswers(const Chart& chart, const GameMap& floor)
{
    CPathSeeker* seeker = CPathSeeker::Inst();
    std::vector<std::string> answers;
    Draw draw { seedOf(chart.name) };
    const auto pairs = pathfind_maps::floorPairs(chart, 30, draw.seed);
    const bool onFloor = chart.width <= MAP_GRID_SIZE && chart.height <= MAP_GRID_SIZE;
    int limit = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const TileCoord start = pairs[i].first;
        const TileCoord end = i % 5 == 4 ? anyTile(chart, draw) : pairs[i].second;
        const bool nearest = i % 5 != 0 && i % 7 != 3;
        const unsigned maxSteps = i % 5 == 2 ? unsigned(1 + draw(400)) : 0u;
        const int maxNodes = i % 11 == 10 ? 150 : 16000;
        if (i == 0 || maxNodes != limit)
            seeker->SetSeekNodes(maxNodes, chart.width, chart.height);
        limit = maxNodes;
        if (onFloor && i % 2 == 0) {
            seeker->SetCostFunction([&floor, end](int col, int row) -> int32_t {
                const TileCoord here(col, row);
                if (here == end)
                    return 0;
                if (floor.isExitTile(here))
                    return -1;
                return floor.calSeekCostWithTile(col, row);
            });
        } else {
            seeker->SetCostFunction([&chart](int col, int row) { return chart.cost(col, row); });
        }
        CPathSeeker::Pathway path { TileCoord(-7, -7) };
        CPathSeeker::Pathway way { TileCoord(-8, -8) };
        TileCoord reached(-9, -9);
        const bool found = seeker->SeekPath(start, end, &way, &path, maxSteps, nearest, &reached);
        Hash hash;
        hash.add(found ? 1 : 0);
        hash.add(reached);
        hash.add(int32_t(path.size()));
        for (const TileCoord& tile : path)
            hash.add(tile);
        hash.add(int32_t(way.size()));
        for (const TileCoord& tile : way)
            hash.add(tile);
        answers.push_back(hash.hex());
    }
    seeker->SetCostFunction(nullptr);
    seeker->SetSeekNodes(16000, MAP_GRID_SIZE, MAP_GRID_SIZE);
    return answers;
}

// The general search, one object for all questions of the chart: the floor's straight-step search
// and the searches with diagonal steps.
std::vector<std::string> findAnswers(const Chart& chart)
{
    std::vector<std::string> answers;
    Draw draw { seedOf(chart.name) + 1 };
    const auto pairs = pathfind_maps::floorPairs(chart, chart.width * chart.height > 10000 ? 6 : 12, draw.seed);
    BlockAllocator allocator;
    AStar astar(&allocator);
    AStar::Param param;
    param.width = chart.width;
    param.height = chart.height;
    param.can_pass = [&chart](const AStar::Vec2& pos) { return chart.cost(pos.x, pos.y) >= 0; };
    auto answer = [&answers](const std::vector<AStar::Vec2>& path) {
        Hash hash;
        hash.add(int32_t(path.size()));
        for (const AStar::Vec2& pos : path) {
            hash.add(pos.x);
            hash.add(pos.y);
        }
        answers.push_back(hash.hex());
    };
    for (size_t i = 0; i < pairs.size(); ++i) {
        param.start_pos = AStar::Vec2(pairs[i].first.col, pairs[i].first.row);
        param.end_pos = AStar::Vec2(pairs[i].second.col, pairs[i].second.row);
        param.corner = false;
        answer(astar.find(param));
        param.corner = true;
        answer(astar.find_path(param));
        if (i % 3 == 0)
            answer(astar.find(param));
    }
    return answers;
}

// The questions the path-finder benchmarks time on their grids: the walking finder in its nearest
// mode over the grid's prices, and the general search as the floor asks it (one search object and
// one allocator per question); on a sealed corner also the walk into the corner.
bool benchmarked(const Chart& chart)
{
    for (const char* name : { "open-100x100", "scatter30-11", "maze5-12", "pockets14-13", "rooms-14", "tower-1001-1" })
        if (chart.name == name)
            return true;
    return chart.name.compare(0, 14, "sealed-corner-") == 0;
}

std::string benchSeekAnswers(const Chart& chart)
{
    CPathSeeker* seeker = CPathSeeker::Inst();
    seeker->SetCostFunction([&chart](int col, int row) { return chart.cost(col, row); });
    std::string answers;
    auto pairs = pathfind_maps::floorPairs(chart, 48, 101);
    pairs.emplace_back(TileCoord(1, 1), TileCoord(97, 97));
    for (const auto& pair : pairs) {
        CPathSeeker::Pathway path;
        TileCoord reached;
        Hash hash;
        hash.add(seeker->SeekPath(pair.first, pair.second, nullptr, &path, 0, true, &reached) ? 1 : 0);
        hash.add(reached);
        for (const TileCoord& tile : path)
            hash.add(tile);
        answers += " " + hash.hex();
    }
    seeker->SetCostFunction(nullptr);
    return answers.substr(1);
}

std::string benchFindAnswers(const Chart& chart)
{
    std::string answers;
    auto pairs = pathfind_maps::floorPairs(chart, chart.width > 100 ? 8 : 48, 102);
    pairs.emplace_back(TileCoord(0, 0), TileCoord(chart.width - 1, chart.height - 1));
    AStar::Param param;
    param.width = chart.width;
    param.height = chart.height;
    param.can_pass = [&chart](const AStar::Vec2& pos) { return chart.cost(pos.x, pos.y) >= 0; };
    for (const auto& pair : pairs) {
        param.start_pos = AStar::Vec2(pair.first.col, pair.first.row);
        param.end_pos = AStar::Vec2(pair.second.col, pair.second.row);
        for (bool plain : { false, true }) {
            BlockAllocator allocator;
            AStar astar(&allocator);
            const std::vector<AStar::Vec2> path = plain ? astar.find_path(param) : astar.find(param);
            Hash hash;
            hash.add(int32_t(path.size()));
            for (const AStar::Vec2& pos : path) {
                hash.add(pos.x);
                hash.add(pos.y);
            }
            answers += " " + hash.hex();
        }
    }
    return answers.substr(1);
}

// The floor's reachability test: pairs across the floor, a tile and itself or its neighbour, the
// exit as goal and as start, and tiles anywhere, also off the grid.
std::string reachAnswers(const Chart& chart, const GameMap& floor)
{
    std::string answers;
    Draw draw { seedOf(chart.name) + 2 };
    const auto pairs = pathfind_maps::floorPairs(chart, 60, draw.seed);
    for (size_t i = 0; i < pairs.size(); ++i) {
        TileCoord from = pairs[i].first;
        TileCoord to = pairs[i].second;
        switch (i % 10) {
        case 3:
            to = from;
            break;
        case 4:
            to = TileCoord(from.col + draw(3) - 1, from.row + draw(3) - 1);
            break;
        case 5:
            to = chart.exit;
            break;
        case 6:
            from = chart.exit;
            break;
        case 7:
            from = anyTile(chart, draw);
            to = i % 20 == 7 ? from : anyTile(chart, draw);
            break;
        default:
            break;
        }
        answers += floor.canReach(from, to) ? '1' : '0';
    }
    return answers;
}

// One line per finder and chart: the finder's name, the chart's name, then its answers.
std::map<std::string, std::string> answerLines(const std::vector<Chart>& charts)
{
    std::map<std::string, std::string> lines;
    for (const Chart& chart : charts) {
        GameMap* floor = new GameMap();
        const bool painted = chart.width <= MAP_GRID_SIZE && chart.height <= MAP_GRID_SIZE;
        if (painted)
            pathfind_maps::paint(*floor, chart);
        std::string seek;
        for (const std::string& answer : seekAnswers(chart, *floor))
            seek += " " + answer;
        lines["seek " + chart.name] = seek.substr(1);
        std::string find;
        for (const std::string& answer : findAnswers(chart))
            find += " " + answer;
        lines["find " + chart.name] = find.substr(1);
        if (painted)
            lines["reach " + chart.name] = reachAnswers(chart, *floor);
        if (benchmarked(chart)) {
            if (chart.width == MAP_GRID_SIZE && chart.height == MAP_GRID_SIZE)
                lines["bench-seek " + chart.name] = benchSeekAnswers(chart);
            lines["bench-find " + chart.name] = benchFindAnswers(chart);
        }
        floor->release();
    }
    EntityMgr::destroySingleton();
    engine::AutoreleasePool::getInstance()->clear();
    return lines;
}

TEST(PathCorpusTest, FindersGiveTheRecordedAnswers)
{
    std::vector<Chart> charts = syntheticCharts();
    std::vector<Chart> generated;
    const bool recording = std::getenv("VARIZERI_RECORD_PATH_CORPUS") != nullptr;
    std::map<std::string, std::string> recorded;
    if (recording) {
        generated = GeneratedFloors().build();
    } else {
        std::ifstream in(corpusPath());
        ASSERT_TRUE(in.good()) << corpusPath();
        std::stringstream text;
        text << in.rdbuf();
        generated = pathfind_maps::readCharts(text);
        text.clear();
        text.seekg(0);
        std::string line;
        while (std::getline(text, line)) {
            const size_t name = line.find(' ');
            const size_t answers = line.find(' ', name + 1);
            const std::string finder = line.substr(0, name);
            if (answers != std::string::npos && (finder == "seek" || finder == "find" || finder == "reach" || finder == "bench-seek"
                    || finder == "bench-find"))
                recorded[line.substr(0, answers)] = line.substr(answers + 1);
        }
        ASSERT_EQ(generated.size(), 28u);
    }
    charts.insert(charts.end(), generated.begin(), generated.end());
    const std::map<std::string, std::string> lines = answerLines(charts);

    if (recording) {
        std::ofstream out(corpusPath());
        out << "# The answers of the path finders that PathCorpus_test.cpp replays: the generated floors, then\n"
               "# per finder and chart the hashes of its answers (reach: 1 reachable, 0 not).\n";
        for (const Chart& chart : generated)
            pathfind_maps::writeChart(out, chart);
        for (const auto& line : lines)
            out << line.first << ' ' << line.second << '\n';
        ASSERT_TRUE(out.good());
        return;
    }
    EXPECT_EQ(recorded.size(), lines.size());
    for (const auto& line : lines) {
        SCOPED_TRACE(line.first);
        const auto it = recorded.find(line.first);
        ASSERT_NE(it, recorded.end());
        if (it->second == line.second)
            continue;
        // Name the first question whose answer changed.
        const bool words = line.second.find(' ') != std::string::npos;
        size_t index = 0;
        size_t question = 0;
        while (index < line.second.size() && index < it->second.size() && line.second[index] == it->second[index]) {
            if (!words || line.second[index] == ' ')
                ++question;
            ++index;
        }
        ADD_FAILURE() << "question " << question << " answers otherwise";
    }
}

} // namespace
