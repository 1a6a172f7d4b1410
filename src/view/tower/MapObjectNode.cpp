/*
 * Creates the nodes of map objects from their layouts and animates them as the hero comes near.
 * createWithObject asks ResMgr for a layout path, has it checked by layoutUnderFolder and loads
 * it. In the scene, CollisionNode::update compares the node's box with a rectangle around the hero
 * and plays "show" or "hide" when the hero crosses the edge. Members bound from the layout are
 * optional in the methods that use them, and names not handled here are passed up the class chain.
 */
#include "src/view/tower/MapObjectNode.h"

#include "engine/layoutreader.h"
#include "mylib/common/output.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/model/world/MapObject.h"
#include "src/view/tower/TowerView.h"

namespace
{

// The hero's rectangle around the feet: 160 by 200, 80 to the left and 20 below.
constexpr float kHeroWidth = 160.0f;
constexpr float kHeroHeight = 200.0f;

bool touchesOrOverlaps(const engine::Rect& a, const engine::Rect& b)
{
    // Shared edges count as contact because of the >= tests: a box from x 0 to 10 meets one that
    // starts at 10, provided the heights meet too.
    return a.origin.x + a.size.width >= b.origin.x && b.origin.x + b.size.width >= a.origin.x
        && a.origin.y + a.size.height >= b.origin.y && b.origin.y + b.size.height >= a.origin.y;
}

} // namespace

// A refused name is logged and gives an empty string, which callers must test for. The folder is
// put in front as it is, so it has to end with its slash.
std::string layoutInFolder(const char* folder, const std::string& name)
{
    if (!engine::LayoutReader::isLayoutNameInside(name)) {
        OutputString(OUTPUT_ERROR, 12, "layout name '%s' refused: not inside '%s'", name.c_str(), folder);
        return std::string();
    }
    return std::string(folder) + name;
}

std::string layoutUnderFolder(const char* folder, const std::string& path)
{
    const std::string prefix(folder);
    // An empty path means there is no layout and is passed back without an error in the log.
    if (path.empty())
        return path;
    if (path.compare(0, prefix.size(), prefix) != 0) {
        OutputString(OUTPUT_ERROR, 12, "layout '%s' refused: not under '%s'", path.c_str(), folder);
        return std::string();
    }
    // Only the part after the folder is checked and then joined again. With "ccb/object/", the
    // path "ccb/object/chest" leaves "chest" and comes back unchanged, while "ccb/ui/chest" has
    // already failed the prefix test.
    return layoutInFolder(folder, path.substr(prefix.size()));
}

// CollisionNode

CollisionNode* CollisionNode::create()
{
    return engine::createWithInit<CollisionNode>();
}

CollisionNode* CollisionNode::createWithRect(const engine::Rect& rect)
{
    CollisionNode* node = new CollisionNode();
    if (!node->initWithRect(rect)) {
        // Deleting directly is right here because the node has not been given to the autorelease
        // pool yet. After autorelease() the caller must add it to a parent or retain it to keep
        // it.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool CollisionNode::initWithRect(const engine::Rect& rect)
{
    MYLIB_CHECK_RETURN(Super::init(), false);
    engine::Node* box = engine::Node::create();
    box->setContentSize(rect.size);
    // The node takes the rectangle's position and its child only the size, so the child sits at 0,
    // 0; giving it the origin as well would count the offset twice.
    setPosition(rect.origin);
    box->setPosition(0, 0);
    addChild(box);
    _box_node = box;
    return true;
}

void CollisionNode::onEnter()
{
    SceneEffectNode::onEnter();
    // Only a node with a box needs the collision check. The box must therefore be bound before the
    // node enters the scene, and onExit uses the same test to undo the scheduling.
    if (_box_node)
        scheduleUpdate();
}

void CollisionNode::onExit()
{
    if (_box_node)
        unscheduleUpdate();
    SceneEffectNode::onExit();
}

void CollisionNode::update(float dt)
{
    SceneEffectNode::update(dt);
    // The tower view is looked up at each update instead of being stored, so outside the tower
    // scene this simply finds no hero and stops.
    auto* tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    engine::Node* hero = tower ? tower->getHeroNode() : nullptr;
    if (!hero || !_box_node)
        return;
    // Returning here leaves _inside as it was. A node hidden while the hero stands in it plays no
    // "hide", and the comparison resumes from the old state once it is visible again.
    if (!isVisible() || !_box_node->isVisible())
        return;
    const engine::Size& size = _box_node->getContentSize();
    const engine::Vec2 origin = _box_node->convertToWorldSpace(engine::Vec2(0, 0));
    // Converting both corners, not just the origin, brings the scale of the parent nodes into the
    // size of the box.
    const engine::Vec2 corner = _box_node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    const engine::Rect box(origin, engine::Size(corner.x - origin.x, corner.y - origin.y));
    const engine::Vec2 feet = hero->convertToWorldSpace(engine::Vec2(0, 0));
    // Feet at (500, 300) give a rectangle from x 420 to 580 and from y 280 to 480.
    const engine::Rect heroRect(feet.x - 0.5f * kHeroWidth, feet.y - 0.1f * kHeroHeight, kHeroWidth, kHeroHeight);
    const bool overlap = touchesOrOverlaps(box, heroRect);
    // _inside remembers the last result, so each animation starts once per crossing; without it
    // "show" would restart at every update while the hero stays.
    if (overlap && !_inside) {
        OutputString(OUTPUT_INFO, 6, "enter collide: %s", getCCBFileName().c_str());
        runAnimation("show");
        _inside = true;
    } else if (!overlap && _inside) {
        OutputString(OUTPUT_INFO, 6, "leave collide: %s", getCCBFileName().c_str());
        runAnimation("hide");
        _inside = false;
    }
}

bool CollisionNode::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "box_node") {
        _box_node = node;
        ENGINE_ASSERT(node, "box_node");
        return true;
    }
    return SceneEffectNode::onAssignMember(target, name, node);
}

engine::MenuHandler CollisionNode::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return SceneEffectNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback CollisionNode::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return SceneEffectNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler CollisionNode::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return SceneEffectNode::onResolveControlSelector(target, name);
}

bool CollisionNode::onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value)
{
    // Custom properties are accepted only for this node itself; for another target the answer is
    // false.
    if (target == this)
        return SceneEffectNode::onAssignCustomProperty(target, name, value);
    return false;
}

// MapObjectNode

MapObjectNode* MapObjectNode::create()
{
    return engine::createWithInit<MapObjectNode>();
}

MapObjectNode* MapObjectNode::createWithObject(MapObject* object, unsigned style)
{
    if (!object)
        return nullptr;
    const std::string path
        = layoutUnderFolder("ccb/object/", ResMgr::getMapObjectRes(object->getObjectType(), object->getParam(), style));
    // Covers both an object without layout and a refused path; callers get null, as they do when
    // loading fails.
    if (path.empty())
        return nullptr;
    MapObjectNode* node = createFromCCB(path, nullptr);
    if (node) {
        // The key and type are set afterwards because loading the layout creates the node without
        // knowing its object.
        node->setObjectIK(object->getIndexKey());
        node->setObjectType(object->getObjectType());
    }
    return node;
}

MapObjectNode* MapObjectNode::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<MapObjectNode>(file, owner, "MapObjectNode");
}

bool MapObjectNode::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "item_icon") {
            VIEW_BIND_MEMBER(_item_icon, node, "item_icon");
            return true;
        }
        const std::pair<const char*, engine::Node**> roots[]
            = { { "quality_node", &_quality_node }, { "trap_root", &_trap_root }, { "gen_node", &_gen_node } };
        for (auto& r : roots) {
            if (name == r.first) {
                *r.second = node;
                ENGINE_ASSERT(node, r.first);
                return true;
            }
        }
    }
    // CollisionNode handles "box_node" next, so an object layout with such a node also reacts to
    // the hero.
    return CollisionNode::onAssignMember(target, name, node);
}

engine::MenuHandler MapObjectNode::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return CollisionNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback MapObjectNode::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return CollisionNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler MapObjectNode::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return CollisionNode::onResolveControlSelector(target, name);
}

void MapObjectNode::updateWithItem(Item* item)
{
    // A null item changes nothing, so an icon and colour set earlier remain.
    if (!item)
        return;
    if (_item_icon)
        _item_icon->setTexture(item->getIconName());
    if (_quality_node)
        _quality_node->setColor(ResMgr::getColorWithQuality(item->getQuality()));
}

void MapObjectNode::setTrapVisible(bool visible)
{
    if (_trap_root)
        _trap_root->setVisible(visible);
}

engine::Node* MapObjectNode::getGenerateNode()
{
    // Falls back to the node itself, so the result is never null and callers can use it without a
    // test.
    return _gen_node ? _gen_node : this;
}
