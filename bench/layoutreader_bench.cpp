// The layout reader on every layout of res/ccb through the game's view loaders (the embedded
// layouts read where they stand), against json-c's parse of the same files read from disk: cold
// (the kept documents dropped before each round, so every file is read and parsed once) and warm
// (the documents kept from the round before). The time is that of making the trees; they are let
// go afterwards. Each ratio is the median of rounds in which the two run back to back.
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
#include "game_scene.h"

namespace
{

std::vector<std::string> layoutNames()
{
    std::vector<std::string> names;
    const std::filesystem::path root = std::string(VARIZERI_RES_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "ccb"))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(std::filesystem::relative(entry.path(), root).replace_extension().generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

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

// Another list of search paths that finds the same files: switching to it drops the kept documents
// at the next read (here of a layout there is not).
void dropKeptLayouts(const std::string& scratch)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (files->getSearchPaths().size() == 1)
        files->setSearchPaths({ scratch, VARIZERI_RES_DIR });
    else
        files->setSearchPaths({ VARIZERI_RES_DIR });
    engine::LayoutReader reader(engine::NodeLoaderLibrary::getInstance());
    benchmark::DoNotOptimize(reader.readNodeGraphFromFile("ccb/none", nullptr));
}

void BM_LayoutReaderEveryLayout(benchmark::State& state)
{
    const bool cold = state.range(0) == 0;
    engine::Director* director = bench::startGameScene();
    const std::string scratch = bench::makeScratchFolder();
    engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
    benchmark::DoNotOptimize(director);
    const std::vector<std::string> names = layoutNames();
    std::size_t nodes = 0;
    readAll(names, &nodes);
    auto ours = [&] {
        if (cold)
            dropKeptLayouts(scratch);
        return readAll(names, &nodes);
    };
    for (auto _ : state)
        state.SetIterationTime(ours());
    std::vector<double> ratios;
    for (int round = 0; round < 7; ++round) {
        const double mine = ours();
        ratios.push_back(mine / bench::secondsPerCall(1, [&names] { parseAll(names); }));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["layouts"] = double(names.size());
    state.counters["nodes"] = double(nodes);
    state.counters["ratio_to_json_c_parse"] = ratios[ratios.size() / 2];
    bench::endGameScene();
}
BENCHMARK(BM_LayoutReaderEveryLayout)->ArgName("warm")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
