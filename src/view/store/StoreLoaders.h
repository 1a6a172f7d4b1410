// The layout reader's loaders of the store screens, by class name: the buff shop, gold and
// crystals, the level fund, the first gift, the settings and the language, the feedback and real-
// name forms, the local saves.
#pragma once

#include "engine/layoutreader.h"

void registerStoreLoaders(engine::NodeLoaderLibrary* library);
