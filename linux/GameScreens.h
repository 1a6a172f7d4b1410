// The main job's walk through the game scene: the root view started as the game starts it, the
// start screen, the hub with its bar, and a message box over it, each printed and, with
// `--pictures DIR`, pictured. It needs the controller started and leaves the controller's state
// as it found it (the save is read again after the root view's own start).
#pragma once

#include <string>

namespace game_screens
{

// False when a screen did not show or its picture was not written.
bool walkGameScreens();

// Helpers of the steps that drive the game scene: frames until the HTTP client has nothing in
// flight (at most `limit`), the layout of the current full screen ("none" without one), and an
// empty scene put in place of the game scene, with the root view gone.
void runUntilAnswered(int limit);
std::string currentScreen();
void leaveGameScene();

} // namespace game_screens
