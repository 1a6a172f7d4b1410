// The main job's look at the camp's two roulettes: each opened as the camp opens it, from the
// server's content, printed and, with `--pictures DIR`, pictured, the diamond wheel also with the
// name bubble of a prize held down. Nothing is drawn: the hero leaves the step as it came.
#pragma once

namespace roulette_screens
{

// False when a wheel did not open or its picture was not written.
bool showRoulettes();

} // namespace roulette_screens
