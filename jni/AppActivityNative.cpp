/*
 * Turns calls of the Android shell into work for the game's main loop. The entries that touch
 * views, scenes or the login state wrap their work in a closure and give it to
 * MsgCenter::runInMainLoop, which runs it later on the main thread. Events without arguments, such
 * as the back key and the ad steps, travel as message names through postByName, while both login
 * entries end in finishLogin. The VM hooks and the plugin's registration do their work at once, on
 * the calling thread.
 */
#include "jni/AppActivityNative.h"

#include <string>

#include "engine/director.h"
#include "engine/jni.h"
#include "engine/messagebox.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/platform/PluginOfficial.h"
#include "src/view/frame/GameView.h"

namespace
{

constexpr float kNoticeSeconds = 3;

std::string textOf(JNIEnv* env, jstring text)
{
    return engine::JniBridge::textFromJava(env, text);
}

// The number is looked up on the main thread: the shell's thread may call while the main thread
// reloads the message table.
void postByName(const char* name)
{
    // The closure keeps the bare pointer and not a copy of the text, so the name must outlive this
    // call. The callers pass string literals, which last as long as the library is loaded.
    MsgCenter::singleton()->runInMainLoop(
        [name] { MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), nullptr); });
}

// The shell's login answer on the main thread: its message first, then the plugin's login completion.
void finishLogin(
    const char* entry, int code, const std::string& message, const std::string& userID, const std::string& userName)
{
    // An empty message skips just the box; the plugin still gets its completion below.
    if (!message.empty())
        engine::messageBox(message, NewLocalStringMgr::singleton()->getString("prompt"));
    OutputString(
        OUTPUT_INFO, 12, "%s finish[%d], userid[%s], username[%s]", entry, code, userID.c_str(), userName.c_str());
    GamePlugin::singleton()->onLoginFinished(code, userID, userName, "");
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    engine::JniBridge::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*)
{
    // Clears the bridge only when it still holds the VM that is going away; another VM set in the
    // meantime stays.
    if (engine::JniBridge::getJavaVM() == vm)
        engine::JniBridge::setJavaVM(nullptr);
}

JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeRegisterPlugin(JNIEnv*, jclass)
{
    auto* plugin = new PluginOfficial();
    GamePlugin::registerPlugin(plugin);
    // Gives up the creator's reference from new, so from here on the plugin lives by the reference
    // its registration holds.
    plugin->release();
}

JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeSystemBack(JNIEnv*, jclass)
{
    postByName("C_ANDROID_BACK");
}

JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeLaunchGame(JNIEnv*, jclass)
{
    MsgCenter::singleton()->runInMainLoop([] {
        OutputString(OUTPUT_INFO, 12, "nativeLaunchGame");
        engine::Director::getInstance()->replaceScene(GameView::createScene());
    });
}

JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeLoginFinish(
    JNIEnv* env, jclass, jint code, jstring message, jstring userID, jstring userName)
{
    // The captures are evaluated here, before the entry returns. That order matters: the jstring
    // arguments are local references and the JNIEnv belongs to this thread, so neither may be used
    // when the main loop runs the closure.
    MsgCenter::singleton()->runInMainLoop(
        [code = int(code), message = textOf(env, message), userID = textOf(env, userID),
            userName = textOf(env, userName)] { finishLogin("nativeLoginFinish", code, message, userID, userName); });
}

JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeLoginQuickFinish(
    JNIEnv* env, jclass, jint code, jstring message, jstring userID, jstring userName, jint age)
{
    MsgCenter::singleton()->runInMainLoop(
        [code = int(code), message = textOf(env, message), userID = textOf(env, userID),
            userName = textOf(env, userName), age = int(age)] {
            // The age goes in before finishLogin, so the login completion already finds it set.
            GamePlugin::singleton()->setAge(age);
            finishLogin("nativeLoginQuickFinish", code, message, userID, userName);
        });
}

JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeLogout(JNIEnv*, jclass)
{
    MsgCenter::singleton()->runInMainLoop(
        [] { FloatMessage::singleton()->add("账号切换成功，请上传存档后退出游戏", kNoticeSeconds); });
}

JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeAdOpen(JNIEnv*, jclass)
{
    postByName("C_AD_OPEN");
}

JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeAdClose(JNIEnv*, jclass)
{
    postByName("C_AD_CLOSE");
}

JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeAdReward(JNIEnv*, jclass)
{
    postByName("C_AD_REWARD");
}

} // extern "C"
