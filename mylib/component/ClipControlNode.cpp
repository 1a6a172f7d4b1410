#include "mylib/component/ClipControlNode.h"

ClipControlNode* ClipControlNode::create()
{
    return engine::createWithInit<ClipControlNode>();
}

void ClipControlNode::setParent(engine::Node* parent)
{
    ViewNode::setParent(parent);
    _clip_node = dynamic_cast<engine::ClippingNode*>(parent);
    if (engine::Node* s = stencil()) {
        s->setVisible(isVisible());
        s->setAnchorPoint(getAnchorPoint());
        s->setPosition(getPosition());
        s->setScale(getScaleX(), getScaleY());
        s->setRotation(getRotation());
        s->setSkewX(getSkewX());
        s->setSkewY(getSkewY());
    }
}

void ClipControlNode::setVisible(bool visible)
{
    ViewNode::setVisible(visible);
    if (engine::Node* s = stencil())
        s->setVisible(visible);
}

void ClipControlNode::setAnchorPoint(const engine::Vec2& anchor)
{
    ViewNode::setAnchorPoint(anchor);
    if (engine::Node* s = stencil())
        s->setAnchorPoint(anchor);
}

void ClipControlNode::setScaleX(float scaleX)
{
    ViewNode::setScale(scaleX, getScaleY());
    if (engine::Node* s = stencil())
        s->setScaleX(scaleX);
}

void ClipControlNode::setScaleY(float scaleY)
{
    ViewNode::setScale(getScaleX(), scaleY);
    if (engine::Node* s = stencil())
        s->setScaleY(scaleY);
}

void ClipControlNode::setScale(float scale)
{
    ViewNode::setScale(scale, scale);
    if (engine::Node* s = stencil())
        s->setScale(scale);
}

void ClipControlNode::setScale(float scaleX, float scaleY)
{
    ViewNode::setScale(scaleX, scaleY);
    if (engine::Node* s = stencil())
        s->setScale(scaleX, scaleY);
}

void ClipControlNode::setPosition(const engine::Vec2& position)
{
    ViewNode::setPosition(position);
    if (engine::Node* s = stencil())
        s->setPosition(position);
}

void ClipControlNode::setSkewX(float degrees)
{
    ViewNode::setSkewX(degrees);
    if (engine::Node* s = stencil())
        s->setSkewX(degrees);
}

void ClipControlNode::setSkewY(float degrees)
{
    ViewNode::setSkewY(degrees);
    if (engine::Node* s = stencil())
        s->setSkewY(degrees);
}

void ClipControlNode::setRotation(float degrees)
{
    ViewNode::setRotation(degrees);
    if (engine::Node* s = stencil())
        s->setRotation(degrees);
}
