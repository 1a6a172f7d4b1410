// The main job's floor played through the tower scene as a player plays it: taps on the floor walk
// the hero to the nearest monster and start the fight, a tap on the first skill button uses that
// skill, a tap on the red bottle drinks, and taps lead the hero out by the exit. With
// `--pictures DIR` it leaves a picture at the start, in the fight and at the exit.
#pragma once

namespace tower_play
{

// False when the floor was not shown, the hero did not reach the exit or a picture was not written.
bool playFloorThroughScene(unsigned mapID);

} // namespace tower_play
