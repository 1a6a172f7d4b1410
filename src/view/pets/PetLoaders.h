// The layout reader's loaders of the pets screens, by class name: the pet hall, the pet list, a
// pet's detail with its feeding and evolution panels, the pet skills.
#pragma once

#include "engine/layoutreader.h"

void registerPetLoaders(engine::NodeLoaderLibrary* library);
