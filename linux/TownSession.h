// The hero's time in town after the tower run, in the command-line program: it strengthens,
// remoulds, recasts, inlays, forges and breaks up pieces it found, buys and sells in the shop, moves
// an item to the warehouse, learns a skill, feeds a pet and claims a task reward, each command
// printed with its answer and the server's confirmations printed as they arrive; then it leaves
// the game. What the run did not bring home (a gem, forge materials, a pet and its food) the camp
// hands over first, printed as such.
#pragma once

#include <string>
#include <vector>

namespace town_session
{

// The steps that failed, each named for the run's closing line; empty when all went through.
std::vector<std::string> playInTown();

} // namespace town_session
