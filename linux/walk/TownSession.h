// The hero's time in town after the tower run, in the command-line program. The run's state is
// saved and the camp opened from it; then every command goes as a player gives it, items dragged from
// the panels' grids and buttons tapped: the pieces it found strengthened, remoulded and recast in the
// smithy, inlaid with a gem, a recipe forged, a piece broken up, an offer bought and an item sold in
// the shop, an item moved into the warehouse, a skill learnt in the skill tree, the pet fed in the pet
// hall and a task reward claimed in the task list. Each outcome is read from the model (a refusal
// from the notice the panel shows) and printed with its answer, the server's confirmations as they
// arrive; then the hero leaves the game and the scene goes. What the run did not bring home (a gem,
// forge materials, a pet and its food) the camp hands over first, printed as such.
#pragma once

#include <string>
#include <vector>

namespace town_session
{

// The steps that failed, each named for the run's closing line; empty when all went through.
std::vector<std::string> playInTown();

} // namespace town_session
