// A frame of a gliding recycling list, with 100 items as the reference and 10,000 items (the cost
// of a frame should not depend on the count), and a frame of a screen of thirty effect nodes
// (grey, blur, bloom, outline, white, clock) each drawing a few sprites off-screen.
#include <benchmark/benchmark.h>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/scene.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/MyScrollView.h"

namespace
{

// Serves as both source and delegate of the list: identical rows of 700 by 120, and touch
// callbacks that do nothing. Only count differs between runs.
class Rows : public MyScrollDataSource, public MyScrollDelegate
{
public:
    int numberOfItems(MyScrollLayer*) override { return count; }
    engine::Size itemSize(MyScrollLayer*) override { return engine::Size(700, 120); }
    engine::Node* itemAtIndex(MyScrollLayer* list, int) override
    {
        // A node is built only when the list has none to hand back. The index can be ignored
        // because all rows look alike, so a reused node needs no refilling.
        engine::Node* node = list->dequeueItem();
        if (!node) {
            node = engine::Node::create();
            node->addChild(engine::Sprite::create());
        }
        return node;
    }
    void onItemClicked(MyScrollLayer*, int) override { }
    void onScrollTouchDown(MyScrollLayer*, int, const engine::Vec2&) override { }
    void onScrollTouchMove(MyScrollLayer*, const engine::Vec2&) override { }
    int count = 0;
};

engine::Director* freshScene()
{
    // Dropping the previous instance first makes getInstance() below start from a new director.
    engine::Director::destroyInstance();
    engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(engine::Scene::create());
    director->mainLoop(0);
    return director;
}

} // namespace

static void BM_ScrollListFrame(benchmark::State& state)
{
    engine::Director* director = freshScene();
    Rows rows;
    rows.count = int(state.range(0));
    MyScrollLayer* list = MyScrollLayer::createWithSize(engine::Size(700, 1200), &rows, &rows);
    director->getRunningScene()->addChild(list);
    list->reload(false);
    // For 100 rows this is 1200 + 12000 = 13200, so y climbs by 60 from 1200 to 13200 and then
    // jumps back, a cycle of 201 frames. With 10,000 rows the step per frame is the same and only
    // the cycle gets longer.
    float end = 1200 + 120.0f * float(rows.count);
    float y = 1200;
    for (auto _ : state) {
        // A steady glide from one end to the other and back to the start.
        y = y + 60 > end ? 1200 : y + 60;
        list->setOffset(engine::Vec2(0, y));
        director->mainLoop(1.0f / 60);
    }
    // Ten rows of 120 fill the height of 1200, and an offset that is half a row off touches
    // eleven, so 12 leaves one to spare.
    if (list->getUsingCount() > 12)
        state.SkipWithError("the list holds more nodes than fit");
    // Must run before rows goes out of scope, since the list was given pointers to it.
    engine::Director::destroyInstance();
}
BENCHMARK(BM_ScrollListFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_ThirtyEffectNodesFrame(benchmark::State& state)
{
    engine::Director* director = freshScene();
    for (int i = 0; i < 30; ++i) {
        EffectNode* node = EffectNode::create();
        node->setContentSize(engine::Size(120, 120));
        // Five columns, 140 apart: node 7 lands at (280, 140), because 7 % 5 is 2 and the integer
        // division 7 / 5 is 1.
        node->setPosition(float(i % 5) * 140, float(i / 5) * 140);
        for (int s = 0; s < 3; ++s)
            node->addChild(engine::Sprite::create("image/empty.png"));
        // Thirty nodes over six cases give five nodes to each effect.
        switch (i % 6) {
        case 0:
            node->setGray(1);
            break;
        case 1:
            node->setBlur(1, 24, 0, 4);
            break;
        case 2:
            node->setBloom(1, 4);
            break;
        case 3:
            node->setOutline(engine::Color4B(255, 0, 0, 255), 4, 2);
            break;
        case 4:
            node->setWhite(1, 1);
            break;
        default:
            node->setClock(0.5f);
            break;
        }
        director->getRunningScene()->addChild(node);
    }
    for (auto _ : state)
        director->mainLoop(1.0f / 60);
    engine::Director::destroyInstance();
}
BENCHMARK(BM_ThirtyEffectNodesFrame)->Unit(benchmark::kMicrosecond);
