// The platform plugin of the Android build. It reaches the shell's game class for the login, the
// rewarded ads, the role information and leaving the app, and the shell's application class for the
// privacy page; a shell method that cannot be found leaves the operation without effect. The shell
// creates and registers it before the game starts.
#pragma once

#include <string>

#include "src/platform/GamePlugin.h"

// The shell's game class and application class.
constexpr const char* kShellGameClass = "com/game/zib/RADiri";
constexpr const char* kShellApplicationClass = "com/game/zib/GameApplication";

class PluginOfficial : public GamePlugin
{
public:
    PluginOfficial() = default;
    ~PluginOfficial() override = default;

    // Saves, tells the server and sends the asset-change log like the base, then the shell quits.
    void exitApp() override;
    // The shell runs its own login and answers later through its quick-login entry.
    void login() override;
    void setGameRoleInfo(bool created) override;
    std::string getYinSiUrl() override;
    bool isInterstitialReady() override;
    void loadInterstitial() override;
    // Asks the shell to show an ad; only when it did, the reward function is kept and "C_AD_OPEN" posted.
    bool showInterstitial(std::function<void()> reward) override;

    virtual bool getIsGuest() const { return _is_guest; }
    virtual void setIsGuest(bool guest) { _is_guest = guest; }

private:
    bool _is_guest = true;
};
