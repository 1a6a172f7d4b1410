// The scene node of one map object of the floor: it names the object by its index key and kind, so
// that the scene and the scripts reach the object a node shows.
#pragma once

#include <string>

#include "mylib/component/ViewNode.h"
#include "src/model/world/GameMap.h"

class MapObjectNode : public ViewNode
{
public:
    static MapObjectNode* createFromCCB(const std::string& file, engine::Ref* owner);

    MapObjectNode() = default;

    void layout() override { }

    virtual unsigned getObjectIK() const { return _object_ik; }
    virtual void setObjectIK(unsigned ik) { _object_ik = ik; }
    virtual MapObjType getObjectType() const { return _object_type; }
    virtual void setObjectType(MapObjType type) { _object_type = type; }

private:
    unsigned _object_ik = 0;
    MapObjType _object_type = 0;
};
