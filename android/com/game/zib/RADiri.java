package com.game.zib;

/** The game class: the login, the rewarded ads, the role information and quitting. */
public class RADiri {
    /** Answers later through {@link AppActivity#nativeLoginQuickFinish}. */
    public static void login() { AppActivity.getDevice().login(); }
    public static void loadAd() { AppActivity.getDevice().loadAd(); }
    public static boolean isAdReady() { return AppActivity.getDevice().isAdReady(); }
    /** True: the ad started. */
    public static boolean showAd() { return AppActivity.getDevice().showAd(); }
    public static void setGameRoleInfo(String created, String roleId, String name, String level) {
        AppActivity.getDevice().setGameRoleInfo(created, roleId, name, level);
    }
    public static void quitApp() { AppActivity.getDevice().quit(); }
}
