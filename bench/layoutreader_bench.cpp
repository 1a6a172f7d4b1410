// The layout reader on every layout of res/ccb through the game's view loaders (the embedded
// layouts read where they stand), against json-c's parse of the same files read from disk: cold
// (each pass in a fresh process of its own, where every file is read and parsed for the first time
// and nothing else is warm either, json-c's too) and warm (the documents kept from the pass
// before, in this process). The time is that of making the trees; they are let go afterwards. Each
// ratio is the median of rounds in which the two run back to back. And one layout whose node
// animates 10,000 to 40,000 timelines of the layout's list, read afresh each time, against json-c's
// parse of its text: the cost of a name must not grow with the names before it.
#include <benchmark/benchmark.h>
#include <json-c/json.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/fileutils.h"
#include "engine/layoutreader.h"
#include "engine/ref.h"
#include "engine/timeline.h"
#include "fresh_process.h"
#include "game_scene.h"
#include "support/shippedlayouts.h"

namespace
{

using testing_support::shippedLayoutNames;

std::size_t countNodes(engine::Node* node)
{
    std::size_t n = 1;
    for (engine::Node* child : node->getChildren())
        n += countNodes(child);
    return n;
}

// The seconds it takes to read every layout; the trees made are let go after the time is taken.
double readAll(const std::vector<std::string>& names, std::size_t* nodes)
{
    std::vector<engine::Node*> roots;
    roots.reserve(names.size());
    const auto start = std::chrono::steady_clock::now();
    {
        engine::LayoutReader reader(engine::NodeLoaderLibrary::getInstance());
        for (const std::string& name : names)
            if (engine::Node* root = reader.readNodeGraphFromFile(name, nullptr)) {
                root->retain();
                roots.push_back(root);
            }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    *nodes = 0;
    for (engine::Node* root : roots) {
        *nodes += countNodes(root);
        root->release();
    }
    engine::AutoreleasePool::getInstance()->clear();
    return spent.count();
}

// Each file read from disk and parsed by json-c.
void parseAll(const std::vector<std::string>& names)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& name : names) {
        const std::string text = files->getStringFromFile(engine::LayoutReader::pathOfLayout(name));
        // As deep as the reader lets a layout go.
        json_tokener* tokener = json_tokener_new_ex(160);
        json_object* json = json_tokener_parse_ex(tokener, text.c_str(), int(text.size()));
        benchmark::DoNotOptimize(json);
        json_object_put(json);
        json_tokener_free(tokener);
    }
}

// The game scene started, then one pass of the reader over every layout.
double readerInFreshProcess()
{
    bench::startGameScene();
    engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
    std::size_t nodes = 0;
    return readAll(shippedLayoutNames(), &nodes);
}

// The same start, then json-c's parse of every layout.
double jsonCInFreshProcess()
{
    bench::startGameScene();
    engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
    const std::vector<std::string> names = shippedLayoutNames();
    return bench::secondsPerCall(1, [&names] { parseAll(names); });
}

const bench::FreshJobRegistration kReaderJob("layout reader, every layout", readerInFreshProcess);
const bench::FreshJobRegistration kJsonCJob("json-c, every layout", jsonCInFreshProcess);

void BM_LayoutReaderEveryLayout(benchmark::State& state)
{
    const bool cold = state.range(0) == 0;
    engine::Director* director = bench::startGameScene();
    engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
    benchmark::DoNotOptimize(director);
    const std::vector<std::string> names = shippedLayoutNames();
    std::size_t nodes = 0;
    readAll(names, &nodes);
    auto ours = [&] { return cold ? bench::secondsInFreshProcess("layout reader, every layout") : readAll(names, &nodes); };
    auto reference = [&] {
        if (cold)
            return bench::secondsInFreshProcess("json-c, every layout");
        return bench::secondsPerCall(1, [&names] { parseAll(names); });
    };
    for (auto _ : state) {
        const double seconds = ours();
        if (seconds < 0) {
            state.SkipWithError("the fresh process failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::vector<double> ratios;
    for (int round = 0; round < 7; ++round) {
        const double mine = ours();
        ratios.push_back(mine / reference());
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["layouts"] = double(names.size());
    state.counters["nodes"] = double(nodes);
    state.counters["ratio_to_json_c_parse"] = ratios[ratios.size() / 2];
    bench::endGameScene();
}
BENCHMARK(BM_LayoutReaderEveryLayout)->ArgName("warm")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One node animating n timelines, each named in the layout's list of timelines.
std::string manyTimelinesText(int n)
{
    std::string keyframes;
    std::string timelines;
    for (int i = 0; i < n; ++i) {
        const std::string name = "timeline-" + std::to_string(i);
        keyframes += (i ? ",\"" : "\"") + name + "\":{\"opacity\":[{\"time\":0,\"value\":" + std::to_string(i % 256)
            + "}]}";
        timelines += (i ? ",{\"name\":\"" : "{\"name\":\"") + name + "\",\"duration\":1}";
    }
    return "{\"root\":{\"class\":\"Node\",\"children\":[{\"class\":\"Sprite\",\"keyframes\":{" + keyframes
        + "}}]},\"timelines\":[" + timelines + "]}";
}

void BM_LayoutReaderManyTimelineNames(benchmark::State& state)
{
    engine::Director* director = bench::startGameScene();
    benchmark::DoNotOptimize(director);
    const std::string scratch = bench::makeScratchFolder();
    const std::string text = manyTimelinesText(int(state.range(0)));
    std::filesystem::create_directories(scratch + "ccb");
    engine::FileUtils::getInstance()->writeStringToFile(text, scratch + "ccb/many.json");
    bool alternate = false;
    std::size_t timelines = 0;
    auto read = [&] {
        // Another list of search paths that finds the same file drops the kept document.
        alternate = !alternate;
        if (alternate)
            engine::FileUtils::getInstance()->setSearchPaths({ scratch, VARIZERI_RES_DIR });
        else
            engine::FileUtils::getInstance()->setSearchPaths({ scratch });
        engine::LayoutReader reader(engine::NodeLoaderLibrary::getInstance());
        engine::Node* root = reader.readNodeGraphFromFile("ccb/many", nullptr);
        auto* manager = root ? dynamic_cast<engine::TimelineManager*>(root->getUserObject()) : nullptr;
        timelines = manager ? manager->getTimelineCount() : 0;
        engine::AutoreleasePool::getInstance()->clear();
    };
    auto parse = [&text] {
        json_tokener* tokener = json_tokener_new_ex(160);
        json_object* json = json_tokener_parse_ex(tokener, text.c_str(), int(text.size()));
        benchmark::DoNotOptimize(json);
        json_object_put(json);
        json_tokener_free(tokener);
    };
    for (auto _ : state)
        read();
    if (timelines != std::size_t(state.range(0)))
        state.SkipWithError("the layout did not read");
    state.counters["bytes"] = double(text.size());
    state.counters["ratio_to_json_c_parse"] = bench::medianRatio(5, 1, read, parse);
    bench::endGameScene();
}
BENCHMARK(BM_LayoutReaderManyTimelineNames)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
