// The layout reader's loaders of the tower screens, by class name: the tower scene and its nodes,
// its side screens, the task views, the tower choice, the death and run-result windows.
#pragma once

#include "engine/layoutreader.h"

void registerTowerLoaders(engine::NodeLoaderLibrary* library);
