// The main job's look at the seven-day sign-in over the hub: the hub asks the server for the
// sign-in state as its button does, and the panel it opens is printed and, with `--pictures DIR`,
// pictured. Nothing is signed: the server's count and the hero stay as they were.
#pragma once

namespace sign_screens
{

// False when the panel did not show or its picture was not written.
bool showSignIn();

} // namespace sign_screens
