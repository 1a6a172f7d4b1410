// A frame of the game scene's root view with a full screen (the hub) in its layer, a message box
// with its blur on the screen, the item pop-up and the global views, against a frame of the root
// view with its layers and global views only, measured in the same run.
#include <benchmark/benchmark.h>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "game_scene.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/DragView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"

namespace
{

engine::Director* startGame()
{
    return bench::startGameScene();
}

void endGame()
{
    bench::endGameScene();
}

} // namespace

static void BM_RootViewFrame(benchmark::State& state)
{
    engine::Director* director = startGame();
    GameView* root = GameView::singleton();
    root->removeAllSubViews(GAME_LAYER_SCREEN);
    if (state.range(0) == 1) {
        ViewNode* hub = ViewNode::createFromCCB("ccb/ui/main", nullptr);
        if (hub) {
            hub->setPosition(root->getCenter());
            root->addSubView(hub, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        }
        MessageView::showWithConfirmCancel(
            "A question of two lines,\nfor the box.", "", nullptr, nullptr, "", "", true);
        if (CongratulationView* pop = CongratulationView::singleton())
            pop->showWithAsset(GameAsset(ASSET_GOLD, 0, 120));
        director->runFrames(30);
    }
    for (auto _ : state)
        director->mainLoop(1.0f / 60);
    state.SetLabel(state.range(0) == 1 ? "screen, box, pop-up and global views" : "layers and global views only");
    endGame();
}
BENCHMARK(BM_RootViewFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
