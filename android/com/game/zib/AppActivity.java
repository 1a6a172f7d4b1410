package com.game.zib;

/**
 * The app's activity: it loads the game's library, registers the game's plugin before the game
 * starts, and carries the static methods the game calls and the entry functions into the game.
 */
public class AppActivity {
    static {
        System.loadLibrary("varizeri");
    }

    private static volatile Device device = new Device();

    public static Device getDevice() { return device; }

    public static void setDevice(Device replacement) {
        if (replacement != null)
            device = replacement;
    }

    /** The activity's creation: the game's plugin is registered before anything else of the game runs. */
    public static void onCreate() { nativeRegisterPlugin(); }

    public static void onBackPressed() { nativeSystemBack(); }

    public static void exitApp() { device.exit(); }
    public static void openWebUrl(String url) { device.openWebUrl(url); }
    public static String getChannel() { return device.channel(); }
    public static void setScreenSize(float width, float height) { device.setScreenSize(width, height); }
    public static void showBoard() { device.showBoard(); }
    public static String getYinSiUrl() { return device.privacyUrl(); }
    public static String getAndroidID() { return device.androidId(); }
    public static String getUniqueID() { return device.uniqueId(); }
    public static String getIDFA() { return device.advertisingId(); }
    public static int getBuildVersion() { return device.buildVersion(); }
    public static int getNetState() { return device.netState(); }

    public static native void nativeRegisterPlugin();
    public static native void nativeSystemBack();
    public static native void nativeLaunchGame();
    public static native void nativeLoginFinish(int code, String message, String userId, String userName);
    public static native void nativeLoginQuickFinish(int code, String message, String userId, String userName, int age);
    public static native void nativeLogout();
    public static native void nativeAdOpen();
    public static native void nativeAdClose();
    public static native void nativeAdReward();
}
