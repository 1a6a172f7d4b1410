// The layout reader's loaders of the items screens, by class name: the item cells and the inventory
// grid, the bag, the camp's crafting panels, the forge, the costumes, the sending window, the shop,
// the warehouse and the quick-bar picker.
#pragma once

#include "engine/layoutreader.h"

void registerItemLoaders(engine::NodeLoaderLibrary* library);
