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

// Frames until the HTTP client has nothing in flight, at most `limit`; a reply still awaited after
// them is waited for by the clock (at most 20 s) with the game's time standing still.
void runUntilAnswered(int limit);
// The layout file of the full screen shown, "none" without one.
std::string currentScreen();
// A fresh game scene with the save read, switched to the hub once its veil is gone.
void enterHub();
// Puts an empty scene in place of the game scene and lets the root view go.
void leaveGameScene();

} // namespace game_screens
