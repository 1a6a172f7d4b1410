// The shipped layouts, for the tests and benchmarks that read every one of them: their names under
// res/ccb in order, and the nodes that reading the tower scene's layout hands to the named nodes.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/node.h"
#include "mylib/component/ViewNode.h"

namespace testing_support
{

// Every layout of res/ccb by its name ("ccb/ui/main"), sorted.
inline std::vector<std::string> shippedLayoutNames()
{
    std::vector<std::string> names;
    const std::filesystem::path root = std::string(VARIZERI_RES_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "ccb"))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(std::filesystem::relative(entry.path(), root).replace_extension().generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// The tower scene's layout hands its map roots and scene layers to the named nodes at once (they
// are let go when the scene leaves the screen, which a layout only read never does).
inline void dropTowerNodes()
{
    for (const char* name : { "map-root-0", "map-root-1", "map-root-2", "tile_layer", "orna_layer", "unit_layer" })
        if (engine::Node* node = ViewNode::getManagedNode(name))
            ViewNode::removeManagedNode(node);
}

} // namespace testing_support
