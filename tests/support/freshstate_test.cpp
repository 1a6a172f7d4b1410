#include "support/freshstate.h"

#include <gtest/gtest.h>

#include "engine/fileutils.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/platform/GamePlugin.h"

namespace
{

// A controller started on a message table of the test's own, as a save test starts it, is held by
// the bus as its receiver; once the state is freed no manager it reached is left behind, so that
// the next test installs a plugin of its own.
TEST(FreshStateTest, AControllerHeldByTheBusLeavesNoManagerBehind)
{
    MsgMap::singleton()->loadFromTable({ { "S_ENTER_GAME", 100 }, { "S_ILLEGAL_WORDS", 101 } });
    engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
    GameController::singleton()->init();
    ASSERT_NE(GameController::singleton()->getMyPlayer(), nullptr);
    GameController::destroySingleton();

    testing_support::FreeProcessState();
    auto* plugin = new GamePlugin();
    GamePlugin::registerPlugin(plugin);
    plugin->release();
    EXPECT_EQ(GamePlugin::singleton(), plugin) << "a plugin was left from before";
}

// The same when the controller was never ended by its owner.
TEST(FreshStateTest, AControllerLeftRunningLeavesNoManagerBehind)
{
    MsgMap::singleton()->loadFromTable({ { "S_ENTER_GAME", 100 } });
    engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
    GameController::singleton()->init();

    testing_support::FreeProcessState();
    auto* plugin = new GamePlugin();
    GamePlugin::registerPlugin(plugin);
    plugin->release();
    EXPECT_EQ(GamePlugin::singleton(), plugin) << "a plugin was left from before";
}

} // namespace
