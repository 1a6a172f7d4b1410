/*
 * Implements the scene tree: nodes hold counted references to their children, pass enter, exit and
 * cleanup calls down, and combine transform, opacity and colour with those of their parents.
 * Drawing starts in visit, which sorts the children, walks them around the node's own draw and
 * hands on the accumulated transform; recordDraw turns a draw into a record for the renderer.
 * Actions, scheduled callbacks and event listeners live in the director's managers, keyed by the
 * node, and run or pause with its running state. Hooks may change the tree, so the lifecycle
 * passes walk retained copies of the child list.
 */
#include "engine/node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/glprogram.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene.h"

#include <typeindex>
#include <unordered_map>

namespace engine
{

namespace
{

// Shared by all nodes and raised at each insertion; sortAllChildren uses it to keep children of
// equal z in the order they were added.
unsigned g_next_arrival = 1;
constexpr float kPi = 3.14159265358979323846f;

} // namespace

std::string typeNameOf(const void*, const std::type_info& type)
{
    // Asked for every draw of every frame: each type's name is worked out once per thread.
    thread_local std::unordered_map<std::type_index, std::string> names;
    auto known = names.find(std::type_index(type));
    if (known != names.end())
        return known->second;
    int status = 0;
    // The demangled text is allocated by the library and must be freed here. When demangling
    // fails, the raw type name is used instead.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Keeps what follows the last "::", so engine::Node is recorded as Node.
    std::size_t colon = name.rfind("::");
    return names.emplace(std::type_index(type), colon == std::string::npos ? name : name.substr(colon + 2))
        .first->second;
}

Node* Node::create()
{
    return createWithInit<Node>();
}

Node::Node() = default;

Node::~Node()
{
    // A child that someone else still retains outlives this node, so its parent pointer is cleared
    // before the release; otherwise it would point at freed memory.
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    safeRelease(_user_object);
    safeRelease(_program_state);
    // The managers know this node by its address, so its entries must go before the memory does.
    // The null check lets a node be destroyed when there is no director.
    if (Director* director = Director::instanceIfAny()) {
        director->getActionManager()->removeAllActionsFromTarget(this);
        director->getScheduler()->unscheduleAllForTarget(this);
        director->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

bool Node::init()
{
    return true;
}

std::size_t Node::hashOfName(const std::string& name)
{
    return name.empty() ? 0 : std::hash<std::string>()(name);
}

void Node::setName(const std::string& name)
{
    _name = name;
    _hash_of_name = hashOfName(name);
}

void Node::addChild(Node* child)
{
    // The short overloads keep the z order and tag the child already has. A null child gets
    // placeholder values and is turned away by the three-argument overload.
    addChild(child, child ? child->_local_z_order : 0);
}

void Node::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child ? child->_tag : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    ENGINE_ASSERT(child && !child->_parent && child != this, "addChild: null child or child with a parent");
    // The assertion only logs and goes on, so the same condition has to be tested again to leave
    // the tree unchanged.
    if (!child || child->_parent || child == this)
        return;
    child->_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    ENGINE_ASSERT(child && !child->_parent && child != this, "addChild: null child or child with a parent");
    if (!child || child->_parent || child == this)
        return;
    // Only the name is set on this path; the child keeps its tag.
    child->setName(name);
    insertChild(child, localZOrder);
}

// Callers have already checked that the child is not null and has no parent. The reference taken
// here is the parent's own, given back by detachChild or the destructor.
void Node::insertChild(Node* child, int z)
{
    child->retain();
    _children.push_back(child);
    _reorder_child_dirty = true;
    child->_local_z_order = z;
    child->_order_of_arrival = g_next_arrival++;
    child->setParent(this);
    // A child added to a running node gets both enter calls at once, as the tree's own enter pass
    // may already be over. Added to a node that is not running, it waits for that node's onEnter.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    // Without cascading, the child's displayed values are left as they were.
    if (_cascade_opacity)
        child->updateDisplayedOpacity(_displayed_opacity);
    if (_cascade_color)
        child->updateDisplayedColor(_displayed_color);
}

Node* Node::getChildByTag(int tag) const
{
    // INVALID_TAG marks a child without a tag, so searching for it finds nothing rather than the
    // first untagged child.
    if (tag == INVALID_TAG)
        return nullptr;
    for (Node* child : _children)
        if (child->_tag == tag)
            return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    std::size_t hash = hashOfName(name);
    // Comparing hashes first avoids most string comparisons; the full comparison still decides,
    // because different names can share a hash. With duplicate names the first in the current
    // child order wins, and sorting can change that order.
    for (Node* child : _children)
        if (child->_hash_of_name == hash && child->_name == name)
            return child;
    return nullptr;
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent)
        _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end())
        detachChild(child, std::size_t(it - _children.begin()), cleanup);
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup)
{
    // This extra reference keeps the child alive through its hooks and the release of the parent's
    // reference, even if nobody else holds it.
    child->retain();
    // The exit hooks and cleanup run while the child is still attached, so they can still reach
    // the parent and the scene.
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
    // The child may have been moved by its exit hooks.
    auto it = std::find(_children.begin(), _children.end(), child);
    // If a hook has already removed the child, that removal gave back the parent's reference, and
    // a second release here would be one too many.
    if (it != _children.end()) {
        _children.erase(it);
        child->setParent(nullptr);
        child->release();
    }
    (void)index;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Removal edits _children and runs hooks, so the loop uses a retained copy. A child that a
    // hook has moved elsewhere is skipped, and one that a hook adds is not in the copy and stays.
    std::vector<Node*> children(_children);
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        if (child->_parent == this)
            removeChild(child, cleanup);
        child->release();
    }
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child || child->_parent != this)
        return;
    child->setLocalZOrder(localZOrder);
}

void Node::setLocalZOrder(int z)
{
    if (z == _local_z_order)
        return;
    // Only marks the parent's list; the sort waits for the next visit, so several changes cost one
    // sort. The arrival number stays, so a child moved to a z already in use takes its place there
    // by when it was added, not by when it was moved.
    _local_z_order = z;
    if (_parent)
        _parent->_reorder_child_dirty = true;
}

void Node::sortAllChildren()
{
    if (!_reorder_child_dirty)
        return;
    // std::sort does not keep equal elements in order, so the arrival number settles ties.
    // Children with (z, arrival) of (1, 5), (0, 7) and (1, 3) end up as (0, 7), (1, 3), (1, 5).
    std::sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_local_z_order != b->_local_z_order)
            return a->_local_z_order < b->_local_z_order;
        return a->_order_of_arrival < b->_order_of_arrival;
    });
    _reorder_child_dirty = false;
}

void Node::setPosition(const Vec2& position)
{
    _position = position;
}

Vec2 Node::getAnchorPointInPoints() const
{
    return Vec2(_anchor_point.x * _content_size.width, _anchor_point.y * _content_size.height);
}

void Node::setScale(float scaleX, float scaleY)
{
    _scale_x = scaleX;
    _scale_y = scaleY;
}

bool Node::isVisibleWithAncestors() const
{
    for (const Node* node = this; node; node = node->_parent)
        if (!node->_visible)
            return false;
    return true;
}

void Node::setOpacity(uint8_t opacity)
{
    _real_opacity = opacity;
    // The node's own value is kept apart from the displayed one, so it survives changes in the
    // parent. A parent that does not cascade counts as 255, which leaves the value unchanged.
    uint8_t parentOpacity = _parent && _parent->_cascade_opacity ? _parent->_displayed_opacity : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The product is computed as int, so it does not overflow a byte, and the division rounds
    // down: 128 under a parent at 128 gives 16384 / 255 = 64. The walk goes no deeper than a node
    // whose cascading is off.
    _displayed_opacity = uint8_t(_real_opacity * parentOpacity / 255);
    if (_cascade_opacity)
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayed_opacity);
}

void Node::setCascadeOpacityEnabled(bool on)
{
    if (_cascade_opacity == on)
        return;
    _cascade_opacity = on;
    // Switching off passes 255 down, so the children return to their own opacity instead of
    // keeping the last dimmed value.
    for (Node* child : _children)
        child->updateDisplayedOpacity(on ? _displayed_opacity : 255);
}

void Node::setColor(const Color3B& color)
{
    _real_color = color;
    Color3B parentColor = _parent && _parent->_cascade_color ? _parent->_displayed_color : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    // Each channel is scaled by the parent's like opacity: 200 under 100 gives 20000 / 255 = 78,
    // and a white parent changes nothing.
    _displayed_color = Color3B(uint8_t(_real_color.r * parentColor.r / 255),
        uint8_t(_real_color.g * parentColor.g / 255), uint8_t(_real_color.b * parentColor.b / 255));
    if (_cascade_color)
        for (Node* child : _children)
            child->updateDisplayedColor(_displayed_color);
}

void Node::setCascadeColorEnabled(bool on)
{
    if (_cascade_color == on)
        return;
    _cascade_color = on;
    for (Node* child : _children)
        child->updateDisplayedColor(on ? _displayed_color : Color3B::WHITE);
}

// The product applies from right to left: the anchor moves to the origin, then scale, skew and
// rotation act around it, and last comes the move to the position. Changing the order would make
// the node turn or scale around another point.
Mat4 Node::getNodeToParentTransform() const
{
    Vec2 anchor = getAnchorPointInPoints();
    Vec2 position = _position;
    // Here the position means the content's origin corner instead of the anchor. With size 100 by
    // 50, anchor (0.5, 0.5) and position (10, 20), the unrotated, unscaled corner lands on (10,
    // 20); without the flag it lands on (-40, -5). Rotation still turns around the anchor.
    if (_ignore_anchor)
        position += anchor;
    float radians = _rotation * kPi / 180.0f;
    float c = std::cos(radians), s = std::sin(radians);
    // The signs make a positive angle turn clockwise when y points up: at 90 degrees the point (1,
    // 0) goes to (0, -1).
    Mat4 rotate = Mat4::affine(c, -s, s, c, 0, 0);
    Mat4 skew = Mat4::affine(1, std::tan(_skew_y * kPi / 180.0f), std::tan(_skew_x * kPi / 180.0f), 1, 0, 0);
    Mat4 scale = Mat4::affine(_scale_x, 0, 0, _scale_y, 0, 0);
    return Mat4::translation(position.x, position.y, _position_z) * rotate * skew * scale
        * Mat4::translation(-anchor.x, -anchor.y);
}

Mat4 Node::getNodeToWorldTransform() const
{
    Mat4 t = getNodeToParentTransform();
    // Each ancestor's matrix goes on the left, because it acts after those below it. Nothing is
    // cached, so each call costs one matrix product per ancestor.
    for (const Node* p = _parent; p; p = p->_parent)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // Node space starts at the content's corner; this variant measures from the anchor. With size
    // 100 by 50 and a centred anchor, the node point (60, 30) becomes (10, 5).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const
{
    Mat4 t = getNodeToParentTransform();
    // Rotation, skew or a negative scale can make any corner the outermost, so all four are
    // transformed. The result is an upright box in the parent's space: a 100 by 50 node turned by
    // 90 degrees gives 50 by 100. Children are not included.
    Vec2 corners[4] = { t.transformPoint(Vec2(0, 0)), t.transformPoint(Vec2(_content_size.width, 0)),
        t.transformPoint(Vec2(0, _content_size.height)),
        t.transformPoint(Vec2(_content_size.width, _content_size.height)) };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minY = std::fmin(minY, p.y);
        maxY = std::fmax(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    _camera_mask = mask;
    // The mask is pushed down once; a child added later keeps its own.
    if (applyChildren)
        for (Node* child : _children)
            child->setCameraMask(mask, true);
}

void Node::onEnter()
{
    // Set before the children are visited: a child that a hook adds to this node is then entered
    // by insertChild, and the _running test below keeps a child from entering twice.
    _running = true;
    std::vector<Node*> children(_children);
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        if (child->_parent == this && !child->_running)
            child->onEnter();
        child->release();
    }
    // Starts what was registered with the managers while the node was not running and was
    // therefore added paused.
    resume();
}

void Node::onEnterTransitionDidFinish()
{
    std::vector<Node*> children(_children);
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        if (child->_parent == this)
            child->onEnterTransitionDidFinish();
        child->release();
    }
}

void Node::onExitTransitionDidStart()
{
    std::vector<Node*> children(_children);
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        if (child->_parent == this)
            child->onExitTransitionDidStart();
        child->release();
    }
}

void Node::onExit()
{
    // Pausing stops the node's actions, callbacks and listeners but keeps them registered, so
    // entering again resumes them. Because _running is cleared before the loop, a child added by a
    // hook from here on is not entered.
    pause();
    _running = false;
    std::vector<Node*> children(_children);
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        if (child->_parent == this && child->_running)
            child->onExit();
        child->release();
    }
}

// Drops the actions and scheduled callbacks of the whole subtree for good, where onExit merely
// pauses them. Event listeners stay registered until the destructor removes them.
void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Node*> children(_children);
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        child->cleanup();
        child->release();
    }
}

Scene* Node::getScene() const
{
    const Node* node = this;
    while (node->_parent)
        node = node->_parent;
    // A subtree whose topmost node is not a Scene, such as a detached one, gives null.
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible node hides its whole subtree, since the children are reached only from here.
    if (!_visible)
        return;
    Mat4 transform = parentTransform * getNodeToParentTransform();
    // Must come before the loops: the first one stops at the first child with z of 0 or more,
    // which splits the list correctly only when it is sorted. With z orders -1, 0 and 2, the first
    // child is drawn behind the node and the other two over it.
    sortAllChildren();
    std::size_t i = 0;
    for (; i < _children.size() && _children[i]->_local_z_order < 0; ++i)
        _children[i]->visit(renderer, transform, parentFlags);
    draw(renderer, transform, parentFlags);
    for (; i < _children.size(); ++i)
        _children[i]->visit(renderer, transform, parentFlags);
}

void Node::draw(Renderer*, const Mat4&, uint32_t) { }

void Node::setGLProgramState(GLProgramState* state)
{
    assignRef(_program_state, state);
}

void Node::recordDraw(Renderer* renderer, const Mat4& transform, const std::string& detail, float fontSize,
    const std::vector<std::string>& textLines, const Rect* box)
{
    if (!renderer)
        return;
    RenderRecord record;
    record.type = typeNameOf(this);
    record.name = _name;
    record.detail = detail;
    record.transform = transform;
    // A box replaces the content size and sets the origin too; without one the record keeps its
    // default origin.
    record.size = box ? box->size : _content_size;
    if (box)
        record.origin = box->origin;
    record.font_size = fontSize;
    record.text_lines = textLines;
    record.global_z = _global_z_order;
    // The displayed values are recorded, so the cascaded opacity and colour of the ancestors are
    // already included.
    record.opacity = _displayed_opacity;
    record.color = _displayed_color;
    if (_program_state) {
        record.program = GLProgramCache::getInstance()->getKeyOf(_program_state->getGLProgram());
        record.uniforms = _program_state->getUniforms();
    }
    renderer->addDraw(std::move(record));
}

Action* Node::runAction(Action* action)
{
    ENGINE_ASSERT(action, "runAction without an action");
    if (!action)
        return nullptr;
    // The last argument adds the action paused when the node is not running; resume() in onEnter
    // then starts it.
    Director::getInstance()->getActionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions()
{
    if (Director* director = Director::instanceIfAny())
        director->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    if (Director* director = Director::instanceIfAny())
        director->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    if (Director* director = Director::instanceIfAny())
        director->getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    if (Director* director = Director::instanceIfAny())
        director->getActionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    Director* director = Director::instanceIfAny();
    return director ? director->getActionManager()->getActionByTag(tag, this) : nullptr;
}

std::size_t Node::getNumberOfRunningActions() const
{
    Director* director = Director::instanceIfAny();
    return director ? director->getActionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

// Acts on this node alone; onExit reaches the children by calling their own onExit.
void Node::pause()
{
    Director* director = Director::getInstance();
    director->getActionManager()->pauseTarget(this);
    director->getScheduler()->pauseTarget(this);
    director->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume()
{
    Director* director = Director::getInstance();
    director->getActionManager()->resumeTarget(this);
    director->getScheduler()->resumeTarget(this);
    director->getEventDispatcher()->resumeEventListenersForTarget(this);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    Director::getInstance()->getScheduler()->scheduleUpdate(
        this, priority, !_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate()
{
    if (Director* director = Director::instanceIfAny())
        director->getScheduler()->unscheduleUpdate(this);
}

void Node::update(float) { }

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key)
{
    Director::getInstance()->getScheduler()->schedule(callback, this, interval, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key)
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->schedule(callback, this, 0, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key)
{
    if (Director* director = Director::instanceIfAny())
        director->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    Director* director = Director::instanceIfAny();
    return director && director->getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks()
{
    if (Director* director = Director::instanceIfAny())
        director->getScheduler()->unscheduleAllForTarget(this);
}

EventDispatcher* Node::getEventDispatcher() const
{
    return Director::getInstance()->getEventDispatcher();
}

} // namespace engine
