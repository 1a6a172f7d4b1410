/*
 * Passes the game's platform requests on to static Java methods through the JNI bridge, so the
 * class keeps no answer of its own. Queries turn a missing result into an empty text or false, and
 * callers need no separate error path.
 */
#include "src/platform/PluginOfficial.h"

#include "engine/jni.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"

namespace
{

constexpr const char* kVoidSignature = "()V";
constexpr const char* kTextSignature = "()Ljava/lang/String;";

} // namespace

void PluginOfficial::exitApp()
{
    // Must come before the quit call, as the process may end once the shell acts on it.
    leaveGame();
    engine::JniBridge::callStaticVoid(kShellGameClass, "quitApp", kVoidSignature);
}

void PluginOfficial::login()
{
    engine::JniBridge::callStaticVoid(kShellGameClass, "login", kVoidSignature);
}

void PluginOfficial::setGameRoleInfo(bool created)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return;
    // The signature declares four texts, and the list must match it in number and order: created
    // flag, role id, name, level.
    engine::JniBridge::callStaticVoid(kShellGameClass, "setGameRoleInfo",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        { std::string(created ? "1" : "0"), StringWithFormat("%u", player->getRoleID()), player->getName(),
            StringWithFormat("%u", unsigned(player->getLevel())) });
}

std::string PluginOfficial::getYinSiUrl()
{
    return engine::JniBridge::callStaticString(kShellApplicationClass, "getYinSiUrl", kTextSignature)
        .value_or(std::string());
}

bool PluginOfficial::isInterstitialReady()
{
    return engine::JniBridge::callStaticBool(kShellGameClass, "isAdReady", "()Z").value_or(false);
}

void PluginOfficial::loadInterstitial()
{
    engine::JniBridge::callStaticVoid(kShellGameClass, "loadAd", kVoidSignature);
}

bool PluginOfficial::showInterstitial(std::function<void()> reward)
{
    if (!engine::JniBridge::callStaticBool(kShellGameClass, "showAd", "()Z").value_or(false))
        return false;
    // The reward is handed to the base before the message is posted, so that a receiver of the
    // message cannot run ahead of it.
    GamePlugin::showInterstitial(std::move(reward));
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_AD_OPEN"), nullptr);
    return true;
}
