package com.game.zib;

/** The analytics wrapper: every call goes to the device's analytics by its name. */
public class TDWrap {
    public static void init(String appKey) { AppActivity.getDevice().analytics("init", appKey); }
    public static void onEnterView(String view) { AppActivity.getDevice().analytics("onEnterView", view); }
    public static void onExitView(String view) { AppActivity.getDevice().analytics("onExitView", view); }
    public static void onUpdateRole(String role) { AppActivity.getDevice().analytics("onUpdateRole", role); }
    public static void onCreateRole(String name) { AppActivity.getDevice().analytics("onCreateRole", name); }
    public static void onRegister(String roleId, String role) {
        AppActivity.getDevice().analytics("onRegister", roleId, role);
    }
    public static void onLogin(String roleId, String role) { AppActivity.getDevice().analytics("onLogin", roleId, role); }
    public static void onPassMap(String roleId, String floor) {
        AppActivity.getDevice().analytics("onPassMap", roleId, floor);
    }
    public static void onCustomEvent(String name, double value, String parameters) {
        AppActivity.getDevice().analytics("onCustomEvent", name, Double.toString(value), parameters);
    }
}
