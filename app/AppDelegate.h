// The app's delegate, the first code of the game that runs: the engine calls it when the app has
// been launched, goes to the background and comes back. The launch starts analytics, makes the
// window, fixes the frame rate, the texture-archive key and the design resolution (750 by 1334,
// the whole of it shown), starts the core library and shows the launch logos; when they end the
// first scene comes on top of them. Going to the background saves the game and tells the server and
// the platform plugin; coming back tells them again.
#pragma once

#include "engine/application.h"

class AppDelegate : public engine::Application
{
public:
    static constexpr float kDesignWidth = 750;
    static constexpr float kDesignHeight = 1334;

    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Set once the logos have ended; never cleared.
    static bool isLogosDone();
    // What the end of the logos does: the first scene on top of the logo scene.
    static void onLogosEnd();
};
