// The main job's walk through the screens between runs, in the game scene that the walk through the
// start screen and the hub left up: the hub, the camp with a keeper's line in his speech bubble, the
// extra area through the camp's gate, a talk dialog over it and the hub again, each printed and,
// with `--pictures DIR`, pictured.
#pragma once

namespace hub_screens
{

// False when a screen did not show or a picture was not written.
bool walkHubScreens();

} // namespace hub_screens
