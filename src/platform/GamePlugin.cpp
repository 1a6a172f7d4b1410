#include "src/platform/GamePlugin.h"

#include <mutex>
#include <optional>

#include "engine/jni.h"
#include "engine/value.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/BattlePass.h"
#include "src/platform/GameStat.h"

namespace
{

// The shell registers its plugin on its own thread while the main thread may already ask for one.
std::mutex g_plugin_mutex;
GamePlugin* g_plugin = nullptr;

constexpr unsigned kLoginVeilBit = 4;
constexpr float kLoginVeilSeconds = 60;

// The web pages: the user agreement and the hosts whose pages may be opened.
constexpr const char* kLinkSection = "links";
constexpr const char* kDefaultLinkHosts = "";
constexpr const char* kDefaultUserUrl = "";

const char* const kReceivers[] = { "C_AD_OPEN", "C_AD_CLOSE", "C_AD_REWARD" };

} // namespace

GamePlugin* GamePlugin::singleton()
{
    std::lock_guard<std::mutex> lock(g_plugin_mutex);
    if (!g_plugin)
        g_plugin = new GamePlugin();
    return g_plugin;
}

void GamePlugin::destroySingleton()
{
    GamePlugin* plugin = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_plugin_mutex);
        std::swap(plugin, g_plugin);
    }
    engine::safeRelease(plugin);
}

void GamePlugin::initPlugins()
{
    MsgCenter* center = MsgCenter::singleton();
    MsgMap* map = MsgMap::singleton();
    center->addReceiver(map->getMsgNumber(kReceivers[0]), this, msg_selector(GamePlugin::msg_C_AD_OPEN));
    center->addReceiver(map->getMsgNumber(kReceivers[1]), this, msg_selector(GamePlugin::msg_C_AD_CLOSE));
    center->addReceiver(map->getMsgNumber(kReceivers[2]), this, msg_selector(GamePlugin::msg_C_AD_REWARD));
}

void GamePlugin::cleanup()
{
    MsgCenter::singleton()->removeReceiver(this);
}

void GamePlugin::registerPlugin(GamePlugin* plugin)
{
    std::lock_guard<std::mutex> lock(g_plugin_mutex);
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

void GamePlugin::leaveGame()
{
    // The tower save while the tower screen is open, the main save otherwise.
    GameController::singleton()->save();
    GameSession::singleton()->sendLeaveGame();
    // Records the server has not confirmed stay in the log's file for the next run.
    GameStat* stat = GameStat::singleton();
    if (!stat->sendAssetOpList())
        stat->saveOpList();
}

void GamePlugin::exitApp()
{
    leaveGame();
    engine::JniBridge::callStaticVoid(kAppActivityClass, "exitApp", "()V");
}

void GamePlugin::openWebUrl(const std::string& url)
{
    if (!GameSession::isAddressOfHosts(
            url, AppSettings::singleton()->getString(kLinkSection, "hosts", kDefaultLinkHosts))) {
        OutputString(OUTPUT_ERROR, 12, "openWebUrl: refused an address that is not of the configured link hosts.");
        return;
    }
    engine::JniBridge::callStaticVoid(kAppActivityClass, "openWebUrl", "(Ljava/lang/String;)V", { url });
}

std::string GamePlugin::getUserUrl()
{
    return AppSettings::singleton()->getString(kLinkSection, "user", kDefaultUserUrl);
}

std::string GamePlugin::getYinSiUrl()
{
    return engine::JniBridge::callStaticString(kAppActivityClass, "getYinSiUrl", "()Ljava/lang/String;")
        .value_or(std::string());
}

void GamePlugin::login()
{
    onLoginFinished(0, PlatformMgr::singleton()->getUniqueID(), "", "");
}

void GamePlugin::onLoginFinished(
    int code, const std::string& userID, const std::string& userName, const std::string& token)
{
    MsgCenter::singleton()->runInMainLoop([code, userID, userName, token] {
        GamePlugin* plugin = GamePlugin::singleton();
        plugin->baseAuthorize(code, userID, userName, token);
        if (code == 0)
            GameSession::sendCheckAccount();
    });
}

void GamePlugin::baseAuthorize(
    int code, const std::string& userID, const std::string& userName, const std::string& token)
{
    Veil::singleton()->setEnabled(false, kLoginVeilBit, kLoginVeilSeconds, false);
    OutputString(
        OUTPUT_INFO, 12, "authorize finish[%d], userid[%s], username[%s]", code, userID.c_str(), userName.c_str());
    if (code != 0) {
        postFinishLogin(code);
        return;
    }
    setUserID(userID);
    setUserName(userName);
    setUserToken(token);
}

void GamePlugin::postFinishLogin(int code)
{
    OutputString(OUTPUT_INFO, 12, "postFinishLogin >>>>>>>>>>>>>> C_LOGIN[r:%d]", code);
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setString("r", StringWithFormat("%d", code));
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_LOGIN"), payload);
}

bool GamePlugin::showInterstitial(std::function<void()> reward)
{
    _reward_func = std::move(reward);
    return false;
}

void GamePlugin::msg_C_AD_OPEN(unsigned, engine::Ref*)
{
    AudioMgr::singleton()->pauseBgm(AUDIO_PLAY_NONE);
    AudioMgr::singleton()->stopAllSounds();
}

void GamePlugin::msg_C_AD_CLOSE(unsigned, engine::Ref*)
{
    AudioMgr::singleton()->resumeBgm(AUDIO_PLAY_NONE);
    loadInterstitial();
}

void GamePlugin::msg_C_AD_REWARD(unsigned, engine::Ref*)
{
    std::function<void()> reward;
    reward.swap(_reward_func);
    if (BattlePass* pass = GameController::singleton()->getBattlePass())
        pass->onVideoAd();
    if (reward)
        reward();
}
