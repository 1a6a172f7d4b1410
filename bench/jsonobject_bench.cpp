// JsonObject parse and generate of a save-like document of about 100 KB, each reported with its
// ratio to json-c's own tokener and printer on the same text.
#include <benchmark/benchmark.h>
#include <json-c/json.h>

#include <chrono>
#include <string>

#include "bench_support.h"
#include "engine/ref.h"
#include "mylib/common/jsonobject.h"

namespace
{

// A player-like record: currencies, a bag of items with affixes, tasks and a diary.
std::string makeSaveText()
{
    JsonObject save;
    save.setDictInt32("lv", 57);
    save.setDictInt64("gold", 123456789012LL);
    save.setDictInt32("diam", 4200);
    save.setDictString("name", "Climber of the \"Tower\"");
    JsonObject bag;
    for (int i = 0; i < 1250; ++i) {
        JsonObject item;
        item.setDictInt32("ik", 1000 + i);
        item.setDictInt32("id", 20000 + i % 300);
        item.setDictInt32("n", i % 7 + 1);
        item.setDictDouble("q", 0.25 * (i % 9));
        item.setDictBoolean("lock", i % 3 == 0);
        JsonObject affixes;
        for (int a = 0; a < 4; ++a)
            affixes.addArrayInt32(300 + (i * 7 + a) % 170);
        item.setDictObject("ef", &affixes);
        bag.addArrayObject(&item);
    }
    save.setDictObject("bag", &bag);
    JsonObject tasks;
    for (int t = 0; t < 200; ++t) {
        JsonObject task;
        task.setDictInt32("id", t);
        task.setDictInt32("p", t * 3);
        task.setDictString("st", t % 2 ? "done" : "open");
        tasks.addArrayObject(&task);
    }
    save.setDictObject("task", &tasks);
    return save.generateJsonString();
}

const std::string& saveText()
{
    static const std::string text = makeSaveText();
    return text;
}

// Rounds of the interleaved measure, and calls of each side in a round.
constexpr int kRounds = 9;
constexpr int kCalls = 20;

} // namespace

static void BM_JsonObjectParse100KB(benchmark::State& state)
{
    const std::string& text = saveText();
    JsonObject doc;
    for (auto _ : state) {
        int rc = doc.parseJson(text.data(), int(text.size()));
        benchmark::DoNotOptimize(rc);
    }
    json_tokener* tok = json_tokener_new();
    json_object* parsed = nullptr;
    state.counters["bytes"] = double(text.size());
    state.counters["ratio_to_jsonc"] = bench::medianRatio(
        kRounds, kCalls, [&] { doc.parseJson(text.data(), int(text.size())); },
        [&] {
            // Like the document, the previous result is dropped at the next parse.
            json_object_put(parsed);
            json_tokener_reset(tok);
            parsed = json_tokener_parse_ex(tok, text.data(), int(text.size()));
            benchmark::DoNotOptimize(parsed);
        });
    json_object_put(parsed);
    json_tokener_free(tok);
}
BENCHMARK(BM_JsonObjectParse100KB)->Unit(benchmark::kMicrosecond);

static void BM_JsonObjectGenerate100KB(benchmark::State& state)
{
    const std::string& text = saveText();
    JsonObject doc;
    doc.parseJson(text.data(), int(text.size()));
    for (auto _ : state) {
        std::string printed = doc.generateJsonString();
        benchmark::DoNotOptimize(printed);
    }
    json_object* o = json_tokener_parse(text.c_str());
    state.counters["ratio_to_jsonc"] = bench::medianRatio(
        kRounds, kCalls,
        [&] {
            std::string printed = doc.generateJsonString();
            benchmark::DoNotOptimize(printed);
        },
        [&] {
            std::string printed = json_object_to_json_string_ext(o, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOZERO);
            benchmark::DoNotOptimize(printed);
        });
    json_object_put(o);
}
BENCHMARK(BM_JsonObjectGenerate100KB)->Unit(benchmark::kMicrosecond);

// Parsing into the engine's containers, as replies and fixed floors are read, against the parse alone.
static void BM_JsonObjectParseAsObject100KB(benchmark::State& state)
{
    const std::string& text = saveText();
    JsonObject doc;
    auto parseAsObject = [&] {
        engine::Ref* object = doc.parseJsonAsObject(text.data(), int(text.size()));
        benchmark::DoNotOptimize(object);
        if (object)
            object->release();
    };
    for (auto _ : state)
        parseAsObject();
    JsonObject plain;
    state.counters["ratio_to_parseJson"]
        = bench::medianRatio(kRounds, kCalls, parseAsObject, [&] { plain.parseJson(text.data(), int(text.size())); });
}
BENCHMARK(BM_JsonObjectParseAsObject100KB)->Unit(benchmark::kMicrosecond);

// The same work cut into its parts, each against the parse alone: the parse of the converted document, the
// conversion and the release of what it made. Steadier than the whole when only one part changes.
static void BM_JsonObjectParseAsObjectParts100KB(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::string& text = saveText();
    JsonObject doc;
    JsonObject plain;
    Clock::duration parse {}, conversion {}, release {}, reference {};
    for (auto _ : state) {
        for (int call = 0; call < kCalls; ++call) {
            const Clock::time_point start = Clock::now();
            doc.parseJson(text.data(), int(text.size()));
            const Clock::time_point parsed = Clock::now();
            engine::Ref* object = doc.generateObject();
            const Clock::time_point converted = Clock::now();
            if (object)
                object->release();
            const Clock::time_point released = Clock::now();
            parse += parsed - start;
            conversion += converted - parsed;
            release += released - converted;
        }
        const Clock::time_point start = Clock::now();
        for (int call = 0; call < kCalls; ++call)
            plain.parseJson(text.data(), int(text.size()));
        reference += Clock::now() - start;
    }
    const double base = double(reference.count());
    state.counters["parse_to_parseJson"] = double(parse.count()) / base;
    state.counters["conversion_to_parseJson"] = double(conversion.count()) / base;
    state.counters["release_to_parseJson"] = double(release.count()) / base;
}
BENCHMARK(BM_JsonObjectParseAsObjectParts100KB)->Unit(benchmark::kMillisecond)->MinTime(3);

namespace
{

// The least any conversion into the engine's containers does: every object and array of the tree becomes its
// container, reserved once, while every scalar shares one string instead of getting its own.
engine::Ref* ContainersOnly(json_object* value, engine::String* scalar)
{
    switch (json_object_get_type(value)) {
    case json_type_object: {
        auto* dict = new engine::Dictionary();
        dict->reserve(std::size_t(json_object_object_length(value)));
        json_object_object_foreach(value, key, member)
        {
            engine::Ref* child = ContainersOnly(member, scalar);
            dict->setObject(child, key);
            child->release();
        }
        return dict;
    }
    case json_type_array: {
        auto* array = new engine::Array();
        const std::size_t count = json_object_array_length(value);
        array->reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            engine::Ref* child = ContainersOnly(json_object_array_get_idx(value, i), scalar);
            array->addObject(child);
            child->release();
        }
        return array;
    }
    default:
        scalar->retain();
        return scalar;
    }
}

} // namespace

// For information, beside the conversion's ratio: json-c's parse followed by only the containers the converted
// document needs, and their release, against json-c's parse alone.
static void BM_JsonContainersOnly100KB(benchmark::State& state)
{
    const std::string& text = saveText();
    json_tokener* tok = json_tokener_new();
    auto* scalar = new engine::String("0");
    json_object* parsed = nullptr;
    const auto parse = [&] {
        json_object_put(parsed);
        json_tokener_reset(tok);
        parsed = json_tokener_parse_ex(tok, text.data(), int(text.size()));
        benchmark::DoNotOptimize(parsed);
    };
    const auto parseAndContainers = [&] {
        parse();
        engine::Ref* root = ContainersOnly(parsed, scalar);
        root->release();
    };
    for (auto _ : state)
        parseAndContainers();
    state.counters["ratio_to_jsonc"] = bench::medianRatio(kRounds, kCalls, parseAndContainers, parse);
    json_object_put(parsed);
    json_tokener_free(tok);
    scalar->release();
}
BENCHMARK(BM_JsonContainersOnly100KB)->Unit(benchmark::kMicrosecond);
