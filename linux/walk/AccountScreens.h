// The main job's look at the account screens over the hub: the settings panel, its language
// panel, the feedback form, the real-name form and the list of other users' saves (over a copy of
// the main save made out to another user id, removed after), each printed and, with `--pictures
// DIR`, pictured. Nothing is switched, sent or chosen: the game leaves the step as it came.
#pragma once

namespace account_screens
{

// False when a panel did not show or its picture was not written.
bool walkAccountScreens();

} // namespace account_screens
