#include "src/platform/GamePlugin.h"

#include <optional>

#include "engine/jni.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/platformmgr.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/platform/GameStat.h"

namespace
{

GamePlugin* g_plugin = nullptr;

} // namespace

GamePlugin* GamePlugin::singleton()
{
    if (!g_plugin)
        g_plugin = new GamePlugin();
    return g_plugin;
}

void GamePlugin::destroySingleton()
{
    engine::safeRelease(g_plugin);
}

void GamePlugin::cleanup()
{
    MsgCenter::singleton()->removeReceiver(this);
}

void GamePlugin::registerPlugin(GamePlugin* plugin)
{
    if (g_plugin || !plugin)
        return;
    plugin->retain();
    g_plugin = plugin;
}

std::string GamePlugin::getChannel()
{
    std::optional<std::string> channel
        = engine::JniBridge::callStaticString(kAppActivityClass, "getChannel", "()Ljava/lang/String;");
    return channel && !channel->empty() ? *channel : std::string("default");
}

void GamePlugin::exitApp()
{
    // The tower save while the tower screen is open, the main save otherwise.
    GameController::singleton()->save();
    GameSession::singleton()->sendLeaveGame();
    GameStat::singleton()->sendAssetOpList();
    engine::JniBridge::callStaticVoid(kAppActivityClass, "exitApp", "()V");
}
