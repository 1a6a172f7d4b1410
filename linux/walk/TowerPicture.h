// The tower scene in the command-line program: the game scene opens the floor as a player enters
// it, the hero walks up to the nearest monster and fights it, and, with `--pictures DIR`, a picture
// of the floor in the middle of the fight is left in the folder. What the scene holds is printed.
#pragma once

namespace tower_picture
{

// False when the floor could not be shown or its picture (when asked for) was not written.
bool showFightOnFloor(unsigned mapID);

} // namespace tower_picture
