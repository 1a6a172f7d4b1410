// A platform plugin whose rewarded ads are always shown, for the screens that offer one; the ad's
// reward comes when the test posts "C_AD_REWARD", as the shell's would.
#pragma once

#include <functional>
#include <utility>

#include "src/platform/GamePlugin.h"

namespace testing_support
{

class AdPlugin : public GamePlugin
{
public:
    bool showInterstitial(std::function<void()> reward) override
    {
        GamePlugin::showInterstitial(std::move(reward));
        ++shown;
        return true;
    }
    int shown = 0;
};

} // namespace testing_support
