// The entry functions that the Android shell's activity (com.game.zib.AppActivity) calls into the
// game. They run on the shell's thread: apart from the plugin's registration, each one only converts
// its arguments and hands the work to the main thread through the message centre, so a call before
// the game has started, a repeated call or a call from any thread is safe. A message the game does
// not know yet (its number table not loaded) is not delivered.
#pragma once

#include <jni.h>

extern "C" {

// The VM that loads the library becomes the JNI bridge's VM; unloading hands the bridge back.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* reserved);

// Creates the Android plugin and registers it; the first plugin registered or created stays.
JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeRegisterPlugin(JNIEnv* env, jclass type);
// The back key: "C_ANDROID_BACK".
JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeSystemBack(JNIEnv* env, jclass type);
// The game scene takes over from the running scene.
JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeLaunchGame(JNIEnv* env, jclass type);
// The shell's login answers; a non-empty message is shown to the player in the system message box.
JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeLoginFinish(
    JNIEnv* env, jclass type, jint code, jstring message, jstring userID, jstring userName);
JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeLoginQuickFinish(
    JNIEnv* env, jclass type, jint code, jstring message, jstring userID, jstring userName, jint age);
// The account was switched in the shell: the player is told to upload the save and leave.
JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeLogout(JNIEnv* env, jclass type);
// Around an ad that the shell showed: "C_AD_OPEN", "C_AD_CLOSE", "C_AD_REWARD".
JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeAdOpen(JNIEnv* env, jclass type);
JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeAdClose(JNIEnv* env, jclass type);
JNIEXPORT void JNICALL Java_com_game_zib_AppActivity_nativeAdReward(JNIEnv* env, jclass type);

} // extern "C"
