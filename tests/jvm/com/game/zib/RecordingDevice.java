package com.game.zib;

import java.util.ArrayList;
import java.util.List;

/**
 * A device that writes down every call the shell hands it, with fixed answers, and a driver that
 * calls the shell's entry functions into the game from a thread of its own, as the shell does.
 */
public class RecordingDevice extends Device {
    private static final List<String> calls = new ArrayList<>();
    static volatile boolean adReady = false;
    static volatile boolean adShown = false;

    public static void install() { AppActivity.setDevice(new RecordingDevice()); }

    public static void setAds(boolean ready, boolean shown) {
        adReady = ready;
        adShown = shown;
    }

    /** The calls since the last take, one a line. */
    public static String takeCalls() {
        synchronized (calls) {
            String taken = String.join("\n", calls);
            calls.clear();
            return taken;
        }
    }

    private static void record(String call) {
        synchronized (calls) {
            calls.add(call);
        }
    }

    /** Runs one entry function by name on a new thread and waits for it. */
    public static void callOnThread(String entry) throws InterruptedException {
        Thread thread = new Thread(() -> call(entry));
        thread.start();
        thread.join();
    }

    private static void call(String entry) {
        switch (entry) {
        case "register": AppActivity.onCreate(); break;
        case "back": AppActivity.onBackPressed(); break;
        case "launch": AppActivity.nativeLaunchGame(); break;
        case "loginFinish": AppActivity.nativeLoginFinish(7, "登录失败", "u-7", "n-7"); break;
        case "loginNull": AppActivity.nativeLoginFinish(3, null, null, null); break;
        case "loginQuick": AppActivity.nativeLoginQuickFinish(0, "", "u-1", "名字🙂", 19); break;
        case "logout": AppActivity.nativeLogout(); break;
        case "adOpen": AppActivity.nativeAdOpen(); break;
        case "adClose": AppActivity.nativeAdClose(); break;
        case "adReward": AppActivity.nativeAdReward(); break;
        default: throw new IllegalArgumentException(entry);
        }
    }

    @Override public String channel() { return "recorded"; }
    @Override public String androidId() { return "android-1"; }
    @Override public String uniqueId() { return "unique-1"; }
    @Override public String advertisingId() { return "idfa-1"; }
    @Override public int buildVersion() { return 57; }
    @Override public int netState() { return 2; }
    @Override public String privacyUrl() { return "https://pages.example/privacy"; }

    @Override public void exit() { record("exit"); }
    @Override public void quit() { record("quit"); }
    @Override public void openWebUrl(String url) { record("openWebUrl " + url); }
    @Override public void setScreenSize(float width, float height) { record("setScreenSize " + width + " " + height); }
    @Override public void showBoard() { record("showBoard"); }
    @Override public void login() { record("login"); }
    @Override public void loadAd() { record("loadAd"); }
    @Override public boolean isAdReady() { return adReady; }
    @Override public boolean showAd() {
        record("showAd");
        return adShown;
    }
    @Override public void setGameRoleInfo(String created, String roleId, String name, String level) {
        record("setGameRoleInfo " + created + " " + roleId + " " + name + " " + level);
    }
    @Override public void analytics(String call, String... values) { record(call + " " + String.join(" ", values)); }
}
