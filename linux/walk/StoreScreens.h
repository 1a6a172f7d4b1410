// The main job's look at the store panels over the hub: the buff shop and the ad buffs filled from
// the server's lists, the gold and crystal panels, the level fund with the server's rows and the
// first gift, each printed and, with `--pictures DIR`, pictured. Nothing is bought or claimed: the
// hero leaves the step as it came.
#pragma once

namespace store_screens
{

// False when a panel did not show or its picture was not written.
bool walkStoreScreens();

} // namespace store_screens
