// The hero's time in town after the tower run, in the command-line program. The run's state is
// saved and the camp opened from it; then, as a player does it, the pieces it found are dragged from
// the panels' grids and the panels' buttons tapped: strengthened, remoulded and recast in the smithy,
// inlaid with a gem, a recipe forged, a piece broken up, an offer bought and an item sold in the
// shop, an item moved into the warehouse. Each outcome is read from the model (a refusal from the
// notice the panel shows) and printed with its answer. A skill is learnt, a pet fed and a task reward
// claimed by the controller's commands; the server's confirmations are printed as they arrive; then
// the hero leaves the game and the scene goes. What the run did not bring home (a gem, forge
// materials, a pet and its food) the camp hands over first, printed as such.
#pragma once

#include <string>
#include <vector>

namespace town_session
{

// The steps that failed, each named for the run's closing line; empty when all went through.
std::vector<std::string> playInTown();

} // namespace town_session
