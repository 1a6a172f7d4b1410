// The skill part of the command-line program: the hero uses each fight skill of the shipped game on
// a sturdy monster and the program prints, frame by frame while the skill acts, the damage, the
// recoveries and the effects it made. It borrows the controller's player and registers, then drops,
// its own monster; it needs the game state started and leaves it as it found it.
#pragma once

namespace skill_demo
{

void useFightSkills();

} // namespace skill_demo
