// The scene-graph node. A node holds a reference on each child, keeps them ordered by local z order
// and then by the order they were added, and knows its parent without holding it. Transforms are
// position, anchor (in parts of the content size), scale, rotation (degrees, clockwise) and skew;
// a node that ignores its anchor for positioning is placed by its lower-left corner. Opacity and
// colour pass down to the children of a node that cascades them. A node is running while it is in
// the running scene: only then do its actions, scheduled callbacks and touch listeners advance.
// Drawing is recorded (see renderer.h); visit draws the children with negative z first, then the
// node, then the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/geometry.h"
#include "engine/mat4.h"
#include "engine/ref.h"

namespace engine
{

class Action;
class EventDispatcher;
class GLProgramState;
class Renderer;
class Scene;
class Touch;

// The class name of an object as written in code, without namespaces ("Sprite", "ViewNode").
std::string typeNameOf(const void* object, const std::type_info& type);
template <class T> std::string typeNameOf(const T* object)
{
    return object ? typeNameOf(object, typeid(*object)) : std::string("null");
}

class Node : public Ref
{
public:
    static const int INVALID_TAG = -1;

    static Node* create();
    ~Node() override;
    virtual bool init();

    // Children.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return _children; }
    std::size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    // Called when the node is attached to a parent or detached (null).
    virtual void setParent(Node* parent) { _parent = parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // Orders the children by local z order, then by arrival; cheap when nothing changed.
    virtual void sortAllChildren();

    // Identity.
    int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);
    // The hash of the name that the node keeps (0 for an empty name).
    std::size_t getHashOfName() const { return _hash_of_name; }
    static std::size_t hashOfName(const std::string& name);

    // Order.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _local_z_order; }
    virtual void setGlobalZOrder(float z) { _global_z_order = z; }
    float getGlobalZOrder() const { return _global_z_order; }
    unsigned getOrderOfArrival() const { return _order_of_arrival; }

    // Geometry.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    virtual void setPositionZ(float z) { _position_z = z; }
    float getPositionZ() const { return _position_z; }
    virtual void setAnchorPoint(const Vec2& anchor) { _anchor_point = anchor; }
    const Vec2& getAnchorPoint() const { return _anchor_point; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setIgnoreAnchorPointForPosition(bool ignore) { _ignore_anchor = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return _ignore_anchor; }
    virtual void setContentSize(const Size& size) { _content_size = size; }
    const Size& getContentSize() const { return _content_size; }
    virtual void setScale(float scale) { setScale(scale, scale); }
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX) { setScale(scaleX, _scale_y); }
    virtual void setScaleY(float scaleY) { setScale(_scale_x, scaleY); }
    float getScale() const { return _scale_x; }
    float getScaleX() const { return _scale_x; }
    float getScaleY() const { return _scale_y; }
    virtual void setRotation(float degrees) { _rotation = degrees; }
    float getRotation() const { return _rotation; }
    virtual void setSkewX(float degrees) { _skew_x = degrees; }
    virtual void setSkewY(float degrees) { _skew_y = degrees; }
    float getSkewX() const { return _skew_x; }
    float getSkewY() const { return _skew_y; }

    // Visibility, opacity and colour.
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }
    // True when the node and every ancestor are visible.
    bool isVisibleWithAncestors() const;
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _real_opacity; }
    uint8_t getDisplayedOpacity() const { return _displayed_opacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return _cascade_opacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _real_color; }
    const Color3B& getDisplayedColor() const { return _displayed_color; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return _cascade_color; }

    // What callers hang on a node: the user object is held, the user data is not.
    void setUserObject(Ref* object) { assignRef(_user_object, object); }
    Ref* getUserObject() const { return _user_object; }
    void setUserData(void* data) { _user_data = data; }
    void* getUserData() const { return _user_data; }

    // Conversions between the node's space, its parent's and the world's (the running scene's).
    Mat4 getNodeToParentTransform() const;
    Mat4 getParentToNodeTransform() const { return getNodeToParentTransform().getInversed(); }
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content box in the parent's space.
    Rect getBoundingBox() const;

    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return _camera_mask; }

    // Life in the scene.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the actions and scheduled callbacks of the node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return _running; }
    Scene* getScene() const;

    // Drawing.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return _program_state; }

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;
    // Pauses or resumes the node's actions, scheduled callbacks and touch listeners.
    virtual void pause();
    virtual void resume();

    // Scheduling (the node's scheduled callbacks advance only while it runs).
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    EventDispatcher* getEventDispatcher() const;

    Node();

protected:
    // Hooks of the subclasses that draw: the transform is the node's model-view transform.
    // The box drawn is the content box unless one is given in the node's own space.
    void recordDraw(Renderer* renderer, const Mat4& transform, const std::string& detail, float fontSize = 0,
        const std::vector<std::string>& textLines = {}, const Rect* box = nullptr);
    void insertChild(Node* child, int z);
    virtual void detachChild(Node* child, std::size_t index, bool cleanup);

    std::vector<Node*> _children;
    Node* _parent = nullptr;
    int _tag = INVALID_TAG;
    std::string _name;
    std::size_t _hash_of_name = 0;
    int _local_z_order = 0;
    float _global_z_order = 0;
    unsigned _order_of_arrival = 0;
    bool _reorder_child_dirty = false;

    Vec2 _position;
    float _position_z = 0;
    Vec2 _anchor_point;
    bool _ignore_anchor = false;
    Size _content_size;
    float _scale_x = 1;
    float _scale_y = 1;
    float _rotation = 0;
    float _skew_x = 0;
    float _skew_y = 0;

    bool _visible = true;
    uint8_t _real_opacity = 255;
    uint8_t _displayed_opacity = 255;
    bool _cascade_opacity = false;
    Color3B _real_color = Color3B::WHITE;
    Color3B _displayed_color = Color3B::WHITE;
    bool _cascade_color = false;

    Ref* _user_object = nullptr;
    void* _user_data = nullptr;
    unsigned short _camera_mask = 1;
    bool _running = false;
    GLProgramState* _program_state = nullptr;
};

} // namespace engine
