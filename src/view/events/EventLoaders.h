// The layout reader's loaders of the events screens, by class name: the seven-day sign-in, the
// roulettes, the battle pass and its information, the endless mode's panels.
#pragma once

#include "engine/layoutreader.h"

void registerEventLoaders(engine::NodeLoaderLibrary* library);
