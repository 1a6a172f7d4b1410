// A platform plugin whose rewarded ads are always shown, for the screen tests: the reward comes
// when the test posts "C_AD_REWARD", as the shell posts it at the end of an ad. `ready` is what the
// plugin answers when a screen asks whether an ad is ready.
#pragma once

#include <functional>
#include <utility>

#include "src/platform/GamePlugin.h"

namespace testing_support
{

class AdPlugin : public GamePlugin
{
public:
    bool isInterstitialReady() override { return ready; }
    bool showInterstitial(std::function<void()> reward) override
    {
        GamePlugin::showInterstitial(std::move(reward));
        ++shown;
        return true;
    }

    // Puts a fresh plugin of this kind in place of the game's plugin; the game holds it.
    static AdPlugin* install()
    {
        GamePlugin::destroySingleton();
        auto* plugin = new AdPlugin();
        GamePlugin::registerPlugin(plugin);
        plugin->release();
        GamePlugin::singleton()->initPlugins();
        return plugin;
    }

    int shown = 0;
    bool ready = false;
};

} // namespace testing_support
