// The platform plugin of the Linux host. It answers what the Android shell would: the activity's
// device questions (channel, device ids, build number, network state) are registered on the JNI
// bridge for as long as the plugin lives, and the app version is set on the application; every
// value comes from the section "linux" of the settings. The game server's address is a setting
// too, or the address of a server the host started itself. The offline login signs in with a
// token of its own, kept in the user settings.
#pragma once

#include <string>

#include "src/platform/GamePlugin.h"

class LinuxPlugin : public GamePlugin
{
public:
    // Creates the plugin and registers it as the game's plugin, as the shell does before the first
    // use of the plugin; the settings must be loaded by then.
    static void install();

    // Registers the shell's answers; release it to take them back.
    LinuxPlugin();
    ~LinuxPlugin() override;

    std::string getServerUrl() override { return _server_url; }
    // The offline login: the device's unique id with the host's own token, accepted at once.
    void login() override;
    // The address of a server started by the host, used in place of the configured one.
    void setServerUrl(const std::string& url) { _server_url = url; }
    // The offline login's token: 32 random bytes as hexadecimal digits, made on first use and kept
    // in the user settings for every later run; empty when the system has no random source.
    static std::string offlineToken();

private:
    std::string _server_url;
};
