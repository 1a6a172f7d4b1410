// The main job's road through the screens as a player taps it: the start screen and its login,
// role creation with a checked name when there is no save yet (a returning player goes straight to
// the hub), the hub, the tower choice, a floor, the hero's death and paid revival, the way back
// with the run result, and the hub again. Each screen is printed and, with `--pictures DIR`,
// pictured. It leaves the game scene gone and the player saved as the road left it.
#pragma once

namespace screen_road
{

// False (with the reason printed) when a screen of the road did not show.
bool playRoad();

} // namespace screen_road
