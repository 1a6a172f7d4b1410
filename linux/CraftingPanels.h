// The camp's crafting panels in the command-line program: the smithy (strengthening, remoulding
// and recasting), the gem inlay with its transmutation and the decomposition open one after
// another over the camp, fed by dragging the hero's own items out of their grids as a player does,
// and, with `--pictures DIR`, each is pictured. Nothing is confirmed, so the hero keeps what it
// has; the controller's state is as it was found.
#pragma once

namespace crafting_panels
{

// False when a panel did not open or its picture (when asked for) was not written.
bool showCraftingPanels();

} // namespace crafting_panels
