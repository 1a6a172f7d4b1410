/*
 * Carries a login, the cloud saves, the rewarded ads and the first gift between the game, the
 * server and the Android shell. A login result is moved to the main thread, stored and followed by
 * the account check; "C_LOGIN" with 0 goes out when that check, or the real-name form after it,
 * has passed. An upload takes three steps, confirmation, a return message of mode 1 and the upload
 * itself, while a download runs from the code box to the written save. The replies arrive through
 * MsgCenter, so initPlugins() has to run before a request whose answer is awaited. Calls into the
 * shell go through static JNI methods of its activity.
 */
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
#include "mylib/common/localtime.h"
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
#include "src/control/ResMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/GameAsset.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GameStat.h"
#include "src/view/town/CodeView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/store/RealNameView.h"

namespace
{

// The shell registers its plugin on its own thread while the main thread may already ask for one.
std::mutex g_plugin_mutex;
// Read and written under g_plugin_mutex; null makes the next singleton() call create a base
// plugin.
GamePlugin* g_plugin = nullptr;

// baseAuthorize() and msg_S_CHECK_ACCOUNT() both switch the veil off under this bit.
constexpr unsigned kLoginVeilBit = 4;
constexpr float kLoginVeilSeconds = 60;
// A login whose user id cannot be kept in a save ends with this code ("Bad argument").
constexpr int kRefusedUserIDCode = 2;

// The web pages: the user agreement and the hosts whose pages may be opened.
constexpr const char* kLinkSection = "links";
constexpr const char* kDefaultLinkHosts = "";
constexpr const char* kDefaultUserUrl = "";

constexpr float kNoticeSeconds = 3;
// The account and real-name checks' code for a player whose play time is used up.
constexpr int kPlayTimeUsedUp = 304;

// The replies of the account check and of the real-name form.
const RecordKey kAccountKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "real_state", RecordKind::INT, 0, 1, 0 },
    { "role_id", RecordKind::INT, 0, 0xffffffffu, 0 },
    { "real_rank", RecordKind::INT, 0, 100, 0 },
    { "account_id", RecordKind::INT, 0, 0xffffffffu, 0 },
};
// A real-name reply without its "r" is no success.
const RecordKey kRealNameKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, -1 },
    { "real_rank", RecordKind::INT, 0, 100, 0 },
    { "age", RecordKind::INT, 0, 200, 0 },
};

// Takes the server's codes and the two local ones below alike: the string table turns the number
// into the text shown.
void showCodeText(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), kNoticeSeconds);
}

// The function the account check hands to the real-name check.
void afterRealName(int result, int rank)
{
    // This posts the "C_LOGIN" of success that msg_S_CHECK_ACCOUNT() held back when it opened the
    // form.
    if (result == 0) {
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getString("useful_247"), kNoticeSeconds);
        ResMgr::singleton()->notifyRealRank(rank);
        GamePlugin::postFinishLogin(0);
        return;
    }
    // Codes 1 and 8 end without a text here, the same as in the account check.
    if (result == 1 || result == 8)
        return;
    showCodeText(result);
    if (result == kPlayTimeUsedUp)
        GameController::singleton()->fangChenMi();
}

// The last column stands in for a missing field: a return without "r" reads -1 and is no success,
// and one without "mode" reads 0 and is left to the controller.
const RecordKey kReturnKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, -1 },
    { "mode", RecordKind::INT, 0, 16, 0 },
};
// Shared by the upload, download, binding and first gift replies; only the download reads "save".
const RecordKey kResultKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, -1 },
    { "save", RecordKind::TEXT, 0, 0, 0 },
};

// One cloud upload an hour.
constexpr int64_t kUploadSeconds = 3600;
// This code and the next are set on the device, not by a reply, but are shown through the same
// string table.
constexpr int kCodeUploadTooSoon = 321;
constexpr int kCodeNoSave = 13;
// The largest save text taken from the server.
constexpr std::size_t kLargestSave = 4 * 1024 * 1024;

// The first purchase's gift, granted in this order.
const GameAsset kFirstGift[] = {
    { ASSET_GOLD, 0, 50000 },
    { ASSET_ITEM, 400023, 1 },
    { ASSET_ITEM, 400025, 1 },
    { ASSET_ITEM, 610000, 3 },
    { ASSET_ITEM, 610008, 2 },
    { ASSET_ITEM, 103120, 1 },
};

// The plugin's receivers, in the order they are registered; each goes to the virtual handler.
struct Receiver {
    // The key for MsgMap, which gives the message number to register under.
    const char* name;
    MsgHandler handler;
};
const Receiver kReceivers[] = {
    { "S_RETURN_GAME", msg_selector(GamePlugin::msg_S_RETURN_GAME) },
    { "S_UPLOAD_SAVE", msg_selector(GamePlugin::msg_S_UPLOAD_SAVE) },
    { "S_DOWNLOAD_SAVE", msg_selector(GamePlugin::msg_S_DOWNLOAD_SAVE) },
    { "S_CHECK_ACCOUNT", msg_selector(GamePlugin::msg_S_CHECK_ACCOUNT) },
    { "S_REAL_NAME", msg_selector(GamePlugin::msg_S_REAL_NAME) },
    { "S_FIRST_IAP_GIFT", msg_selector(GamePlugin::msg_S_FIRST_IAP_GIFT) },
    { "S_BIND_ID", msg_selector(GamePlugin::msg_S_BIND_ID) },
    { "C_AD_OPEN", msg_selector(GamePlugin::msg_C_AD_OPEN) },
    { "C_AD_CLOSE", msg_selector(GamePlugin::msg_C_AD_CLOSE) },
    { "C_AD_REWARD", msg_selector(GamePlugin::msg_C_AD_REWARD) },
};

} // namespace

GamePlugin* GamePlugin::singleton()
{
    // The lock covers both the test and the creation, so two threads asking at once cannot create
    // two plugins.
    std::lock_guard<std::mutex> lock(g_plugin_mutex);
    if (!g_plugin)
        g_plugin = new GamePlugin();
    return g_plugin;
}

void GamePlugin::destroySingleton()
{
    GamePlugin* plugin = nullptr;
    {
        // The pointer is taken out under the lock but released after it. The release may run a
        // destructor, and one that called singleton() would block on a mutex its own thread still
        // held.
        std::lock_guard<std::mutex> lock(g_plugin_mutex);
        std::swap(plugin, g_plugin);
    }
    engine::safeRelease(plugin);
}

void GamePlugin::initPlugins()
{
    // Until this has run, the messages of kReceivers do not reach the plugin: a login would stop
    // after its account check was sent.
    MsgCenter* center = MsgCenter::singleton();
    MsgMap* map = MsgMap::singleton();
    // Each handler is called on the plugin through its own virtual member.
    for (const Receiver& receiver : kReceivers)
        center->addReceiver(map->getMsgNumber(receiver.name), this, receiver.handler);
}

void GamePlugin::cleanup()
{
    MsgCenter::singleton()->removeReceiver(this);
}

void GamePlugin::registerPlugin(GamePlugin* plugin)
{
    std::lock_guard<std::mutex> lock(g_plugin_mutex);
    // The first plugin wins. One that comes later is not retained, so its caller still owns it
    // alone.
    if (g_plugin || !plugin)
        return;
    // This is the registry's own reference, the one destroySingleton() gives back.
    plugin->retain();
    g_plugin = plugin;
}

std::string GamePlugin::getChannel()
{
    std::optional<std::string> channel
        = engine::JniBridge::callStaticString(kAppActivityClass, "getChannel", "()Ljava/lang/String;");
    // No string and an empty string both become "default", so callers need not test for an empty
    // channel.
    return channel && !channel->empty() ? *channel : std::string("default");
}

void GamePlugin::leaveGame()
{
    // The tower save while the tower screen is open, the main save otherwise.
    GameController::singleton()->save();
    GameSession::singleton()->sendLeaveGame();
    // Records the server has not confirmed stay in the log's file for the next run.
    GameStat* stat = GameStat::singleton();
    // The answer is false without a player, a role id or a network, and then the log has to be
    // stored here. When it does send, sendAssetOpList() writes the file itself first.
    if (!stat->sendAssetOpList())
        stat->saveOpList();
}

void GamePlugin::exitApp()
{
    // Has to come before the activity's exit, after which the process may be gone with the save
    // unwritten.
    leaveGame();
    engine::JniBridge::callStaticVoid(kAppActivityClass, "exitApp", "()V");
}

void GamePlugin::openWebUrl(const std::string& url)
{
    // The test stands before the JNI call, so a refused address never reaches the shell.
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
    // The offline login takes the same road as a platform's: code 0 with the device id as user id,
    // and no name or token.
    onLoginFinished(0, PlatformMgr::singleton()->getUniqueID(), "", "");
}

void GamePlugin::onLoginFinished(
    int code, const std::string& userID, const std::string& userName, const std::string& token)
{
    // A save keeps its user id as C text: an id with a NUL could never load its own save again.
    if (code == 0 && userID.find('\0') != std::string::npos) {
        OutputString(OUTPUT_ERROR, 12, "login: the user id holds a NUL character; the login is refused");
        // From here on it is an ordinary refused login: baseAuthorize() posts "C_LOGIN" with 2,
        // nothing is stored and no account check is sent.
        code = kRefusedUserIDCode;
    }
    // The strings are captured by value because the caller's may be gone by the time the main loop
    // runs this. The plugin is looked up again inside instead of capturing "this", which could
    // have been released meanwhile.
    MsgCenter::singleton()->runInMainLoop([code, userID, userName, token] {
        GamePlugin* plugin = GamePlugin::singleton();
        plugin->baseAuthorize(code, userID, userName, token);
        // Sent after baseAuthorize() has stored the id, name and token, as the call takes none of
        // them as an argument.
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
        // A refused login leaves the id, name and token of an earlier one as they were.
        postFinishLogin(code);
        return;
    }
    // No "C_LOGIN" is posted for an accepted login at this point; its listeners wait for the
    // account check.
    setUserID(userID);
    setUserName(userName);
    setUserToken(token);
}

void GamePlugin::postFinishLogin(int code)
{
    OutputString(OUTPUT_INFO, 12, "postFinishLogin >>>>>>>>>>>>>> C_LOGIN[r:%d]", code);
    // The code travels as decimal text, not as a number: 304 becomes "304".
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setString("r", StringWithFormat("%d", code));
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_LOGIN"), payload);
}

bool GamePlugin::showInterstitial(std::function<void()> reward)
{
    // One function is kept at a time, so a second call replaces the first. It runs when
    // "C_AD_REWARD" arrives, whatever was answered here.
    _reward_func = std::move(reward);
    return false;
}

void GamePlugin::msg_C_AD_OPEN(unsigned, engine::Ref*)
{
    // The music is paused so that msg_C_AD_CLOSE() can resume it; the sounds are stopped for good.
    AudioMgr::singleton()->pauseBgm(AUDIO_PLAY_NONE);
    AudioMgr::singleton()->stopAllSounds();
}

void GamePlugin::msg_C_AD_CLOSE(unsigned, engine::Ref*)
{
    AudioMgr::singleton()->resumeBgm(AUDIO_PLAY_NONE);
    // Asks for the next ad as soon as this one is closed; the base does nothing here, a platform's
    // subclass may.
    loadInterstitial();
}

void GamePlugin::msg_C_AD_REWARD(unsigned, engine::Ref*)
{
    std::function<void()> reward;
    // The swap empties the member before the call. A second "C_AD_REWARD" then finds no function,
    // and a reward that itself calls showInterstitial() can store a new one without losing it.
    reward.swap(_reward_func);
    // The battle pass hears of the ad even when no reward function was kept.
    if (BattlePass* pass = GameController::singleton()->getBattlePass())
        pass->onVideoAd();
    if (reward)
        reward();
}

engine::RefVector<engine::Node> GamePlugin::createLaunchLogos()
{
    engine::RefVector<engine::Node> logos;
    // An image that cannot be loaded gives an empty list, not a null entry.
    if (engine::Sprite* logo = engine::Sprite::create("logo-talix.png"))
        logos.pushBack(logo);
    return logos;
}

void GamePlugin::onLogoFinished()
{
    engine::Director* director = engine::Director::getInstance();
    director->replaceScene(GameView::createScene());
    // The director's size is the fallback for a missing GL view; with a view its frame size is
    // what the shell gets.
    engine::Size frame = director->getWinSize();
    if (engine::GLView* view = director->getOpenGLView())
        frame = view->getFrameSize();
    engine::JniBridge::callStaticVoid(
        kAppActivityClass, "setScreenSize", "(FF)V", { engine::JniValue(frame.width), engine::JniValue(frame.height) });
    engine::JniBridge::callStaticVoid(kAppActivityClass, "showBoard", "()V");
}

void GamePlugin::verifyRealName(unsigned roleID, const std::function<void(int, int)>& function)
{
    // The form sends the request; its reply reaches the form and then this plugin's handler.
    _real_name_func = function;
    // The function is stored before the form opens, so that it is in place for the reply. It is
    // not cleared afterwards: a player who tries again after a failed check reaches it once more.
    RealNameView::show(roleID);
}

void GamePlugin::msg_S_CHECK_ACCOUNT(unsigned, engine::Ref* payload)
{
    // Lifted before the payload is looked at, so that a malformed or failed reply does not leave
    // the login covered.
    Veil::singleton()->setEnabled(false, kLoginVeilBit, kLoginVeilSeconds, false);
    auto* reply = dynamic_cast<engine::Dictionary*>(payload);
    if (!reply) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    RecordReader record(reply, "account check", kAccountKeys);
    // A missing "r" reads as 0 in this table, unlike the -1 of the other replies.
    const int result = record.intValue("r");
    if (result == 1 || result == 8)
        return;
    if (result != 0) {
        showCodeText(result);
        if (result == kPlayTimeUsedUp)
            GameController::singleton()->fangChenMi();
        return;
    }
    const int state = record.intValue("real_state");
    const unsigned roleID = record.uintValue("role_id");
    const int rank = record.intValue("real_rank");
    // The account id and rank are set before the enter request and before "C_LOGIN", so whoever
    // reacts to those finds the new values.
    setAccountID(record.uintValue("account_id"));
    setRealRank(rank);
    // The enter request goes out from here only when the device has no save. Its mode is 0, so the
    // return is not taken for an upload's in msg_S_RETURN_GAME().
    if (!GameController::singleton()->hasGameSave())
        GameSession::singleton()->sendEnterGame(false, false, 0);
    OutputString(OUTPUT_INFO, 6, "state: %d, rank: %d", state, rank);
    // Either sign is enough: state 0 with rank 2 finishes the login at once, while state 0 with
    // rank 0 opens the form.
    if (state == 1 || rank != 0) {
        ResMgr::singleton()->notifyRealRank(rank);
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
    // A copy is called, because the function may start another check and so replace the member
    // while it is still running.
    std::function<void(int, int)> function = _real_name_func;
    RecordReader record(reply, "real-name reply", kRealNameKeys);
    const int result = record.intValue("r");
    const int rank = record.intValue("real_rank");
    // Rank and age are stored before the function is called and for a failed reply too; a field
    // the reply lacks reads 0.
    setRealRank(rank);
    setAge(record.intValue("age"));
    if (function)
        function(result, rank);
}

void GamePlugin::uploadSave()
{
    const int64_t now = LocalTime::singleton()->getServerTimestamp();
    // Zero stands for no upload known. With a last upload at 10000, a try at 13599 is 3599 seconds
    // later and refused; one at 13600 goes on.
    if (_last_upload_time != 0 && now - _last_upload_time < kUploadSeconds) {
        showCodeText(kCodeUploadTooSoon);
        return;
    }
    GameStat::singleton()->sendAssetOpList();
    MessageView::showWithConfirmCancel(
        NewLocalStringMgr::singleton()->getString("useful_250"), "",
        [] {
            // Saved first, so that msg_S_RETURN_GAME() reads the present state. The request's mode
            // 1 marks its return as the upload's, and only then is the save sent.
            GameController::singleton()->saveGame();
            GameSession::singleton()->sendEnterGame(true, false, 1);
        },
        nullptr, "", "", true);
}

void GamePlugin::downloadSave()
{
    const std::string code = GameController::singleton()->getDownCode();
    const std::string prompt
        = ParseStringWithMap(NewLocalStringMgr::singleton()->getString("useful_249"), { { "p1", code } });
    // The box stays open until the downloaded save has been written ("C_CLOSE_CODE_VIEW").
    CodeView* box = CodeView::showCodeView(prompt, "", [](const std::string& entered) {
        GameSession::singleton()->sendDownloadSave(entered);
        return false;
    });
    // The player's own code is filled in beforehand; there may be no box to fill.
    if (box)
        box->setDefaultText(code);
}

void GamePlugin::msg_S_RETURN_GAME(unsigned, engine::Ref* payload)
{
    auto* reply = dynamic_cast<engine::Dictionary*>(payload);
    if (!reply) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    RecordReader record(reply, "return reply", kReturnKeys);
    // Only the save upload's return (mode 1) is the plugin's; the returns of mode 0 are the controller's.
    if (record.intValue("mode") != 1)
        return;
    // The mode is tested before the result, so a failed return of mode 0 is not reported here.
    if (record.intValue("r") != 0) {
        CheckFailed("r == 0 && mode == 1", __FILE__, __func__, __LINE__);
        return;
    }
    const std::string save = GameController::singleton()->getSaveContent();
    if (save.empty()) {
        showCodeText(kCodeNoSave);
        return;
    }
    GameSession::singleton()->sendUploadSave(save);
}

void GamePlugin::msg_S_UPLOAD_SAVE(unsigned, engine::Ref* payload)
{
    // A reply without a dictionary counts as a confirmation. A dictionary without "r" reads -1 and
    // is shown as a failure.
    if (auto* reply = dynamic_cast<engine::Dictionary*>(payload)) {
        const int result = RecordReader(reply, "upload reply", kResultKeys).intValue("r");
        if (result != 0) {
            showCodeText(result);
            return;
        }
    }
    // The hour runs from the server's confirmation, so a cancelled or failed upload does not start
    // it.
    _last_upload_time = LocalTime::singleton()->getServerTimestamp();
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getString("useful_129"), kNoticeSeconds);
}

void GamePlugin::msg_S_DOWNLOAD_SAVE(unsigned, engine::Ref* payload)
{
    auto* reply = dynamic_cast<engine::Dictionary*>(payload);
    if (!reply) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    RecordReader record(reply, "download reply", kResultKeys);
    const int result = record.intValue("r");
    if (result != 0) {
        showCodeText(result);
        return;
    }
    const std::string save = record.textValue("save");
    if (save.empty())
        return;
    // Exactly 4194304 bytes still pass; one byte more is refused before anything is written.
    if (save.size() > kLargestSave) {
        OutputString(OUTPUT_ERROR, 12, "download reply: a save of %zu bytes is refused", save.size());
        return;
    }
    // The save is checked whole before it replaces the one on the device.
    if (!GameController::singleton()->writeSaveContent(save))
        return;
    // Reached only once the save is written. After each return above, the code box stays open and
    // the player can enter another code.
    GameController::singleton()->popupSaveMessage();
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_CLOSE_CODE_VIEW"), nullptr);
}

void GamePlugin::msg_S_BIND_ID(unsigned, engine::Ref* payload)
{
    if (auto* reply = dynamic_cast<engine::Dictionary*>(payload)) {
        const int result = RecordReader(reply, "binding reply", kResultKeys).intValue("r");
        if (result != 0) {
            showCodeText(result);
            return;
        }
    }
    GameController::singleton()->popupSaveMessage();
}

void GamePlugin::msg_S_FIRST_IAP_GIFT(unsigned, engine::Ref* payload)
{
    auto* reply = dynamic_cast<engine::Dictionary*>(payload);
    if (!reply) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    if (RecordReader(reply, "first gift reply", kResultKeys).intValue("r") != 0)
        return;
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    // The gift is given once: a taken one is not given again, whatever reply comes.
    if (!player || player->getFirstGiftTaken())
        return;
    // Marked before the assets are added, so that a second reply finds the gift taken; the flag
    // and the assets then go into the same save.
    player->setFirstGiftTaken(true);
    for (const GameAsset& asset : kFirstGift) {
        player->addAsset(ASSET_OP_FIRST_GIFT, asset, false);
        // The string table's text is no format: only its "%s" is filled.
        std::string notice = NewLocalStringMgr::singleton()->getString("useful_047");
        // With "Got %s!" the two characters are replaced by the asset's text; a notice without
        // "%s" gets it appended.
        const std::size_t at = notice.find("%s");
        const std::string shown = ResMgr::getAssetString(asset, 0.7f);
        notice = at == std::string::npos ? notice + shown : notice.replace(at, 2, shown);
        FloatMessage::singleton()->add(notice, kNoticeSeconds);
    }
    // The views are told once after all assets are in, not once for each.
    controller->notifyPlayerAssetChange();
    controller->notifyPackageChange();
    if (!controller->isInTower())
        controller->saveGame();
}
