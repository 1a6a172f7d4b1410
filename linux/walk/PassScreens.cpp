/*
 * Walks the battle-pass screen by tapping real nodes, running frames so the taps and server
 * answers take effect, and then looking for the resulting view by its type. The screen state lives
 * in the director and view singletons, so each check depends on the frames run before it. A failed
 * check is remembered in one flag while the walk goes on, and the game scene is left on success
 * and failure alike.
 */
#include "linux/walk/PassScreens.h"

#include <cstdio>

#include "engine/director.h"
#include "linux/walk/GameScreens.h"
#include "mylib/component/Veil.h"
#include "src/view/events/BPInfoView.h"
#include "src/view/frame/BackView.h"
#include "src/view/events/BattlePassView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ScreenPictures.h"

namespace pass_screens
{

namespace
{

bool picture(const char* name)
{
    // With no picture folder set this counts as success, so a run without pictures can still pass.
    return ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
}

void run(int frames)
{
    engine::Director::getInstance()->runFrames(frames);
}

// A tap on the node's centre through the touch dispatcher once the wait veil is down; false for
// no node.
bool tap(engine::Node* node)
{
    if (!node)
        return false;
    // Waits at most 600 frames for the veil mask to reach 0; after that the tap goes out anyway.
    for (int frame = 0; frame < 600 && Veil::singleton()->getMask() != 0; ++frame)
        run(1);
    game_screens::tapCentre("pass", node);
    run(1);
    return true;
}

BattlePassView* passIn(BackView* hub)
{
    engine::Node* parent = hub ? (hub->getWindowRoot() ? hub->getWindowRoot() : hub) : nullptr;
    if (!parent)
        return nullptr;
    for (engine::Node* child : parent->getChildren())
        if (auto* view = dynamic_cast<BattlePassView*>(child))
            return view;
    return nullptr;
}

template <class T> T* inLayer(EGameLayer layer)
{
    for (engine::Node* child : GameView::singleton()->getLayer(layer)->getChildren())
        if (auto* view = dynamic_cast<T*>(child))
            return view;
    return nullptr;
}

} // namespace

bool showPassScreens()
{
    game_screens::enterHub();
    auto* hub = dynamic_cast<BackView*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
    if (!hub || !tap(hub->getButton("_mowang_button"))) {
        std::printf("pass: the hub's battle-pass button is missing\n");
        game_screens::leaveGameScene();
        return false;
    }
    // The task list comes first; the pass then asks for the reward list, which opens the screen.
    for (int i = 0; i < 3 && !passIn(hub); ++i) {
        // Stops as soon as the pass is found, after three rounds at the latest.
        game_screens::runUntilAnswered();
        run(2);
    }
    // The ladder's rows rise into place.
    run(120);
    BattlePassView* pass = passIn(hub);
    bool ok = pass != nullptr;
    if (pass) {
        std::printf("pass: %zu levels, %zu tasks, level %d\n", pass->getRewards().size(), pass->getTasks().size(),
            pass->getCurrentLevel());
        // The call stands left of ok so that it still runs after an earlier failure.
        ok = picture("ui/dc") && ok;
        ok = tap(ViewNode::getManagedNode("_task_button")) && ok;
        run(10);
        // Here visibility comes first, so a hidden task list fails the step without a picture.
        ok = pass->getTaskList()->isVisible() && picture("ui/dc-tasks") && ok;
        ok = tap(ViewNode::getManagedNode("_info_button")) && ok;
        run(30);
        BPInfoView* info = inLayer<BPInfoView>(GAME_LAYER_PANEL);
        ok = info && picture("ui/dc-3") && ok;
        std::printf("pass: the information pop-up %s\n", info ? "shown" : "missing");
        if (info)
            info->close();
        run(30);
        pass->close();
        run(30);
        game_screens::runUntilAnswered();
    }
    std::printf("pass: the battle-pass screen %s\n", ok ? "shown" : "failed");
    game_screens::leaveGameScene();
    return ok;
}

} // namespace pass_screens
