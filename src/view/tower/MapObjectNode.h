// The nodes of a floor's map objects. A CollisionNode watches the hero while it is in the scene and
// has a box: it plays "show" when the hero's rectangle comes to overlap or touch the box and "hide"
// when it leaves. A MapObjectNode shows one map object (chest, barrel, shop, ...) from the layout of
// its kind and is found again by the object's index key; it is also a collision node.
#pragma once

#include <string>

#include "engine/sprite.h"
#include "src/model/world/GameMap.h"
#include "src/view/tower/BattleEffect.h"

class Item;
class MapObject;

class CollisionNode : public SceneEffectNode
{
public:
    using Super = SceneEffectNode;
    static CollisionNode* create();
    static CollisionNode* createWithRect(const engine::Rect& rect);
    bool initWithRect(const engine::Rect& rect);

    virtual unsigned getTriggerIK() const { return _trigger_ik; }
    virtual void setTriggerIK(unsigned ik) { _trigger_ik = ik; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value) override;

    engine::Node* getBoxNode() const { return _box_node; }
    bool isInside() const { return _inside; }

protected:
    unsigned _trigger_ik = 0;
    engine::Node* _box_node = nullptr;
    bool _inside = false;
};

class MapObjectNode : public CollisionNode
{
public:
    static MapObjectNode* create();
    // The node of the object's layout; null for a kind without layout.
    static MapObjectNode* createWithObject(MapObject* object, unsigned style);
    static MapObjectNode* createFromCCB(const std::string& file, engine::Ref* owner);

    virtual unsigned getObjectIK() const { return _object_ik; }
    virtual void setObjectIK(unsigned ik) { _object_ik = ik; }
    virtual MapObjType getObjectType() const { return _object_type; }
    virtual void setObjectType(MapObjType type) { _object_type = type; }

    void layout() override { }
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    void updateWithItem(Item* item);
    void setTrapVisible(bool visible);
    engine::Node* getGenerateNode();
    engine::Sprite* getItemIcon() const { return _item_icon; }

private:
    unsigned _object_ik = 0;
    MapObjType _object_type = 0;
    engine::Sprite* _item_icon = nullptr;
    engine::Node* _quality_node = nullptr;
    engine::Node* _trap_root = nullptr;
    engine::Node* _gen_node = nullptr;
};

// A layout name that data chose, joined under its folder ("ccb/tower/" + "spike_plate"); empty, with a
// logged refusal, for a name that would leave the folder (absolute, with a ".." part, a backslash).
std::string layoutInFolder(const char* folder, const std::string& name);
// A layout path that data chose, kept only when it lies inside the folder ("ccb/object/...").
std::string layoutUnderFolder(const char* folder, const std::string& path);

class CollisionNodeLoader : public NodeLoaderOf<CollisionNode>
{
};
class MapObjectNodeLoader : public NodeLoaderOf<MapObjectNode>
{
};
