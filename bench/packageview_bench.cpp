// The bag screen with every one of its twenty pages full: opening the character panel on it (the
// panel, the bag screen and the grid built, opened and drawn once), and a frame of the root view
// while the player pages through the grid (a page turned and the frame drawn), to set against the
// root-view frame of gameview_bench.
#include <benchmark/benchmark.h>

#include <vector>

#include "game_scene.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/view/items/ItemView.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/items/PackageView.h"

namespace
{

// 400 pieces of equipment (they never stack) over twenty unlocked pages.
void fillBag()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    player->clearAllItemsInPackage();
    player->setPackPage(20);
    std::vector<unsigned> ids;
    for (const auto& entry : EntityMgr::singleton()->getTemplates("ItemTemplate")) {
        auto* temp = dynamic_cast<ItemTemplate*>(entry.second);
        if (temp && temp->isEquipment() && !temp->isFashion())
            ids.push_back(entry.first);
    }
    for (int i = 0; i < 400 && !ids.empty(); ++i) {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", std::to_string(ids[std::size_t(i) % ids.size()]));
        data->setString("lv", std::to_string(1 + i % 30));
        if (Item* item = Item::createWithIDAndData(ids[std::size_t(i) % ids.size()], data))
            player->addNewItemToPackage(ASSET_OP_NONE, item);
    }
}

MainInfoView* openPanel(engine::Director* director)
{
    GameView* root = GameView::singleton();
    MainInfoView* panel = MainInfoView::create();
    if (!panel)
        return nullptr;
    root->addSubView(panel, GAME_LAYER_PANEL, 20);
    panel->setCurrentSubView("pack");
    panel->open();
    director->mainLoop(1.0f / 60);
    return panel;
}

} // namespace

static void BM_OpenFullBag(benchmark::State& state)
{
    engine::Director* director = bench::startGameScene();
    fillBag();
    for (auto _ : state) {
        MainInfoView* panel = openPanel(director);
        benchmark::DoNotOptimize(panel);
        state.PauseTiming();
        if (panel)
            panel->removeFromParent();
        engine::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
    state.SetLabel("panel built, opened and drawn with 400 items");
    bench::endGameScene();
}
BENCHMARK(BM_OpenFullBag)->Unit(benchmark::kMicrosecond);

static void BM_FullBagPagingFrame(benchmark::State& state)
{
    engine::Director* director = bench::startGameScene();
    fillBag();
    MainInfoView* panel = openPanel(director);
    ItemView* grid = panel && panel->getPackageView() ? panel->getPackageView()->getItemView() : nullptr;
    director->runFrames(30);
    int page = 1;
    for (auto _ : state) {
        if (grid) {
            page = page % 20 + 1;
            grid->selectPage(page);
            grid->updateItems();
            grid->updateUpScoreEquipments();
        }
        director->mainLoop(1.0f / 60);
    }
    state.SetLabel(grid ? "a page turned and the frame drawn" : "no grid");
    bench::endGameScene();
}
BENCHMARK(BM_FullBagPagingFrame)->Unit(benchmark::kMicrosecond);
