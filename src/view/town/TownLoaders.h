// The layout reader's loaders of the town screens, by class name: the talk dialogs, the hub, the
// camp and the extra area, the hub's panels (mail, leaderboards, story tasks, the code box, the
// diary), the start screen and role creation.
#pragma once

#include "engine/layoutreader.h"

void registerTownLoaders(engine::NodeLoaderLibrary* library);
