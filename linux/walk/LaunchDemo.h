// The main job's start, as the app starts on a phone: the application delegate's launch (window,
// design resolution, core library, the launch logos), the first scene with the version check
// against the game server, the hot update that the server offers (downloaded, verified and put in
// place), the languages, the hand-over to the game scene, and the login with the server's account
// check. Each step is printed.
#pragma once

#include <string>

namespace launch_demo
{

// Before the game server starts: without keys in the settings, the embedded server and the game
// share the signing key kept in the writable folder ("update-signing.keys", readable by its owner
// alone), made on the first run.
void shareUpdateKey();
// The launch through the login; false (with the reason printed) when a step failed.
bool launch(std::string* failure);
// Whether the launch reached the game scene (which starts the controller).
bool gameStarted();
// The app goes to the background and comes back.
void backgroundAndBack();

} // namespace launch_demo
