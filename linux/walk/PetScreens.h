// The main job's look at the pet screens: the pet hall entered from the camp, a summon from its
// contract slot, the list of owned pets, the detail of the first, its feeding panel and its
// evolution panel, each printed and, with `--pictures DIR`, pictured. The player gets one contract
// only while owning no pet and holding none, so a second run summons nothing new; nothing is fed
// or evolved, and the pet shown in the evolution panel is put back as it was.
#pragma once

namespace pet_screens
{

// False when a screen did not show or its picture was not written.
bool walkPetScreens();

} // namespace pet_screens
