// The main job's look at the battle-pass screen over the hub: the bar's battle-pass button tapped
// as a player taps it, the server's task and reward lists arriving, the reward ladder, the task list
// and the information pop-up, each printed and, with `--pictures DIR`, pictured. Nothing is claimed:
// the hero and the pass leave the step as they came.
#pragma once

namespace pass_screens
{

// False when the screen or its pop-up did not show or a picture was not written.
bool showPassScreens();

} // namespace pass_screens
