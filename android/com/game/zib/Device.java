package com.game.zib;

import java.util.UUID;

/**
 * What the shell asks of the device: the system login, ads, the browser, analytics and leaving the
 * app. This base answers as a device without those services and without a network would: no ads, a
 * guest login under the installation's id, nothing opened or sent. A build with the services installs
 * its own device with {@link AppActivity#setDevice}.
 */
public class Device {
    private final String installationId = UUID.randomUUID().toString();

    public String channel() { return "official"; }
    public String androidId() { return installationId; }
    public String uniqueId() { return installationId; }
    public String advertisingId() { return ""; }
    public int buildVersion() { return 1; }
    /** 0: no network. */
    public int netState() { return 0; }
    public String privacyUrl() { return ""; }

    public void exit() { }
    public void quit() { }
    public void openWebUrl(String url) { }
    public void setScreenSize(float width, float height) { }
    public void showBoard() { }

    /** A guest login needs no network: it is accepted at once under the installation's id. */
    public void login() { AppActivity.nativeLoginQuickFinish(0, "", uniqueId(), "", 0); }
    public void loadAd() { }
    public boolean isAdReady() { return false; }
    /** True when an ad started; the game then hears its end through the ad entry functions. */
    public boolean showAd() { return false; }
    public void setGameRoleInfo(String created, String roleId, String name, String level) { }

    /** One analytics call by its wrapper name with its values in order. */
    public void analytics(String call, String... values) { }
}
