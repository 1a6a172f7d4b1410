// The hero's own fight in the command-line program: the hero enters a tower floor, clears it of
// its monsters one after another with its weapon and its skills, drinks its bottles when hurt or
// out of mana, uses its items (buffs, the map, a teleport, experience) and, back in town, opens its
// lottery boxes; every action and its answer is printed. It borrows the controller's player and
// floor, plays the screens' side with the animation relay and stands in for the tower screen.
#pragma once

namespace play_demo
{

void clearFloorWithSkills(unsigned mapID);

} // namespace play_demo
