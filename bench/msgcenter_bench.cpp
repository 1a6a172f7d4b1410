// Posting 10,000 messages and delivering them in one frame to one receiver, with and without
// payloads.
#include <benchmark/benchmark.h>

#include "engine/director.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"

namespace
{

class Counter : public engine::Ref
{
public:
    void msg_count(unsigned, engine::Ref*) { ++count; }
    long count = 0;
};

// One iteration times both the 10,000 posts and the frame that delivers them; setup and teardown
// stay outside the loop.
void postAndDeliver(benchmark::State& state, bool withPayload)
{
    // Start from a fresh bus and director: an earlier benchmark may have replaced the director.
    MsgCenter::destroySingleton();
    engine::Director::destroyInstance();
    // The reference from new is held until the release below, which comes after removeReceiver, so
    // the receiver outlives its registration.
    auto* counter = new Counter();
    MsgCenter* center = MsgCenter::singleton();
    center->addReceiver(7, counter, msg_selector(Counter::msg_count));
    engine::Director* director = engine::Director::getInstance();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            engine::Dictionary* payload = nullptr;
            if (withPayload) {
                // Building the dictionary is inside the timed loop, so the payload variant
                // measures that cost along with delivery.
                payload = engine::Dictionary::create();
                payload->setInt("ik", i);
            }
            center->postMsg(7, payload);
        }
        director->mainLoop(1.0f / 60);
    }
    // Every post must have arrived by the end of its frame: 3 iterations must leave count at
    // 30000. SkipWithError only marks the run as failed and does not return, so the cleanup below
    // still happens.
    if (counter->count != long(state.iterations()) * 10000)
        state.SkipWithError("lost messages");
    center->removeReceiver(counter);
    counter->release();
    MsgCenter::destroySingleton();
    engine::Director::destroyInstance();
    // Counts messages, not frames, so the reported rate is messages per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

} // namespace

static void BM_MsgCenterPostDeliver10000(benchmark::State& state)
{
    postAndDeliver(state, false);
}
BENCHMARK(BM_MsgCenterPostDeliver10000)->Unit(benchmark::kMicrosecond);

static void BM_MsgCenterPostDeliver10000WithPayload(benchmark::State& state)
{
    postAndDeliver(state, true);
}
BENCHMARK(BM_MsgCenterPostDeliver10000WithPayload)->Unit(benchmark::kMicrosecond);
