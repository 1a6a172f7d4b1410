// The main job's look at the shop screen, the warehouse and the quick-bar picker, each opened over
// the hub that the bag step left on screen, printed and, with `--pictures DIR`, pictured, then
// closed. Nothing is bought, sold, stored, used or set: the hero leaves the step as it came.
#pragma once

namespace shop_screens
{

// False when a panel did not show, did not close or its picture was not written.
bool walkShopScreens();

} // namespace shop_screens
