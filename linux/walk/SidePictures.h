// The tower's side screens in the command-line program: on a floor entered as a player enters it,
// the joystick held upwards, the map window, the explore overlay with its marker, a monster's card,
// the wish pop-up, the skill tree with a learning panel and the side information strip are shown one
// after another over the floor; with `--pictures DIR` each leaves a picture in the folder. Nothing
// of the hero changes: no button that learns, wishes or resets is pressed.
#pragma once

namespace side_pictures
{

// False when the floor could not be entered, a screen could not be built or a picture (when asked
// for) was not written.
bool showSideScreens(unsigned mapID);

} // namespace side_pictures
