/*
 * Loads a map object's node from its layout file, with the class name as the loader's key.
 */
#include "src/view/MapObjectNode.h"

MapObjectNode* MapObjectNode::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<MapObjectNode>(file, owner, "MapObjectNode");
}
