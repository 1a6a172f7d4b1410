#include "src/platform/GamePlugin.h"

#include <mutex>
#include <optional>

#include "engine/director.h"
#include "engine/glview.h"
#include "engine/jni.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/value.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/BattlePass.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GameStat.h"
#include "src/view/GameView.h"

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

constexpr float kNoticeSeconds = 3;

// The replies of the account check and of the real-name form.
const RecordKey kAccountKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "real_state", RecordKind::INT, 0, 1, 0 },
    { "role_id", RecordKind::INT, 0, 0xffffffffu, 0 },
    { "real_rank", RecordKind::INT, 0, 100, 0 },
    { "account_id", RecordKind::INT, 0, 0xffffffffu, 0 },
};
const RecordKey kRealNameKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "real_rank", RecordKind::INT, 0, 100, 0 },
    { "age", RecordKind::INT, 0, 200, 0 },
};

void showCodeText(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), kNoticeSeconds);
}

// The function the account check hands to the real-name check.
void afterRealName(int result, int rank)
{
    if (result == 0) {
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getString("useful_247"), kNoticeSeconds);
        (void)rank;
        GamePlugin::postFinishLogin(0);
        return;
    }
    if (result == 1 || result == 8)
        return;
    showCodeText(result);
}

const char* const kReceivers[] = { "C_AD_OPEN", "C_AD_CLOSE", "C_AD_REWARD", "S_CHECK_ACCOUNT", "S_REAL_NAME" };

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
    center->addReceiver(map->getMsgNumber(kReceivers[3]), this, msg_selector(GamePlugin::msg_S_CHECK_ACCOUNT));
    center->addReceiver(map->getMsgNumber(kReceivers[4]), this, msg_selector(GamePlugin::msg_S_REAL_NAME));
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
    GameStat::singleton()->sendAssetOpList();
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

engine::RefVector<engine::Node> GamePlugin::createLaunchLogos()
{
    engine::RefVector<engine::Node> logos;
    if (engine::Sprite* logo = engine::Sprite::create("logo-talix.png"))
        logos.pushBack(logo);
    return logos;
}

void GamePlugin::onLogoFinished()
{
    engine::Director* director = engine::Director::getInstance();
    director->replaceScene(GameView::createScene());
    engine::Size frame = director->getWinSize();
    if (engine::GLView* view = director->getOpenGLView())
        frame = view->getFrameSize();
    engine::JniBridge::callStaticVoid(
        kAppActivityClass, "setScreenSize", "(FF)V", { engine::JniValue(frame.width), engine::JniValue(frame.height) });
    engine::JniBridge::callStaticVoid(kAppActivityClass, "showBoard", "()V");
}

void GamePlugin::verifyRealName(unsigned roleID, const std::function<void(int, int)>& function)
{
    // The real-name form sends its own request; until it exists here the function waits for the
    // reply of one sent elsewhere.
    _real_name_func = function;
    OutputString(OUTPUT_INFO, 12, "verifyRealName: role %u waits for the real-name form", roleID);
}

void GamePlugin::msg_S_CHECK_ACCOUNT(unsigned, engine::Ref* payload)
{
    Veil::singleton()->setEnabled(false, kLoginVeilBit, kLoginVeilSeconds, false);
    auto* reply = dynamic_cast<engine::Dictionary*>(payload);
    if (!reply) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    RecordReader record(reply, "account check", kAccountKeys);
    const int result = record.intValue("r");
    if (result == 1 || result == 8)
        return;
    if (result != 0) {
        showCodeText(result);
        return;
    }
    const int state = record.intValue("real_state");
    const unsigned roleID = record.uintValue("role_id");
    const int rank = record.intValue("real_rank");
    setAccountID(record.uintValue("account_id"));
    setRealRank(rank);
    if (!GameController::singleton()->hasGameSave())
        GameSession::singleton()->sendEnterGame(false, false, 0);
    engine::log("state: %d, rank: %d", state, rank);
    if (state == 1 || rank != 0) {
        postFinishLogin(0);
        return;
    }
    verifyRealName(roleID, afterRealName);
}

void GamePlugin::msg_S_REAL_NAME(unsigned, engine::Ref* payload)
{
    auto* reply = dynamic_cast<engine::Dictionary*>(payload);
    if (!reply) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    std::function<void(int, int)> function = _real_name_func;
    RecordReader record(reply, "real-name reply", kRealNameKeys);
    const int result = record.intValue("r");
    const int rank = record.intValue("real_rank");
    setRealRank(rank);
    setAge(record.intValue("age"));
    if (function)
        function(result, rank);
}
