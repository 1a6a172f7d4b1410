// Pictures of a frame: one picture of the window (750 by 1334) with nothing on it, of the hub as
// the game shows it, and of a tower floor with sixty monsters in the tower scene; and the main job
// with pictures against the main job without them, run one after the other in each round as the
// command-line program (each run in a writable folder of its own), the ratio the median of the
// rounds.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/director.h"
#include "engine/framepicture.h"
#include "engine/renderer.h"
#include "engine/seams.h"
#include "game_scene.h"
#include "mylib/common/output.h"
#include "mylib/component/ViewNode.h"
#include "open_floor.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/view/tower/TowerView.h"

namespace
{

void BM_FramePicture(benchmark::State& state)
{
    const uint32_t mask = GetOutputMask();
    SetOutputMask(0xff000fffu);
    engine::setRandomSource(engine::makeSeededRandom(2024));
    engine::Director* director = bench::startGameScene();
    GameView* root = GameView::singleton();
    const std::string folder = bench::makeScratchFolder();
    engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
    bool ready = true;
    if (state.range(0) == 0) {
        root->setVisible(false);
        state.SetLabel("nothing drawn");
    } else if (state.range(0) == 1) {
        root->removeAllSubViews(GAME_LAYER_SCREEN);
        ViewNode* hub = ViewNode::createFromCCB("ccb/ui/main", nullptr);
        ready = hub != nullptr;
        if (hub) {
            hub->setPosition(root->getCenter());
            root->addSubView(hub, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        }
        state.SetLabel("the hub");
    } else {
        root->removeAllSubViews(GAME_LAYER_SCREEN);
        GameController* controller = GameController::singleton();
        MyPlayer* player = controller->getMyPlayer();
        GameMap* floor = controller->getGameMap();
        TowerView* tower = nullptr;
        // The template of a shipped floor gives the tiles, the hero and the monsters their pictures.
        if (floor)
            floor->resetWithID(1003);
        if (player && floor && floor->getTemplate() && bench::buildOpenFloor(floor, player, 60, 1000))
            tower = TowerView::createFromCCB("ccb/ui/tower", nullptr);
        ready = tower != nullptr;
        if (tower) {
            tower->setName("tower");
            root->addSubView(tower, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
            tower->rebuild();
        }
        state.SetLabel("a tower floor with sixty monsters");
    }
    director->runFrames(30);
    const std::string path = folder + "frame.png";
    if (!ready) {
        state.SkipWithError("the screen could not be built");
    } else {
        for (auto _ : state)
            if (!engine::writeLastFramePicture(path))
                state.SkipWithError("the picture could not be written");
        state.counters["draws"] = double(director->getRenderer()->getRecord().size());
    }
    std::filesystem::remove_all(folder);
    bench::endGameScene();
    EntityMgr::destroySingleton();
    engine::setRandomSource({});
    SetOutputMask(mask);
}
BENCHMARK(BM_FramePicture)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One run of the main job in a fresh writable folder; its exit status.
int runMainJob(bool pictures)
{
    const std::string folder = bench::makeScratchFolder();
    std::vector<std::string> all { VARIZERI_MAIN_BIN, "--res", std::string(VARIZERI_SOURCE_DIR) + "res", "--writable",
        folder + "writable" };
    if (pictures) {
        all.push_back("--pictures");
        all.push_back(folder + "pictures");
    }
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(quiet);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        status = -1;
    std::filesystem::remove_all(folder);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_MainJobWithPictures(benchmark::State& state)
{
    int failed = 0;
    auto with = [&failed] { failed += runMainJob(true) != 0; };
    auto without = [&failed] { failed += runMainJob(false) != 0; };
    for (auto _ : state)
        with();
    state.counters["ratio_to_main_job_without"] = bench::medianRatio(3, 1, with, without);
    // A run that ended with a failed step still took its time; the count shows how many did.
    state.counters["runs_failed"] = failed;
}
BENCHMARK(BM_MainJobWithPictures)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
