// A view that lets a layout animate the stencil of the clipping node it stands in: every change of
// its own placement (visibility, anchor, position, scale, rotation, skew) is made on the stencil
// too. Under any other parent it is an ordinary view. The clipping node is not held.
#pragma once

#include "engine/clipping.h"
#include "mylib/component/ViewNode.h"

class ClipControlNode : public ViewNode
{
public:
    static ClipControlNode* create();

    void setParent(engine::Node* parent) override;
    void setVisible(bool visible) override;
    void setAnchorPoint(const engine::Vec2& anchor) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const engine::Vec2& position) override;
    using ViewNode::setPosition;
    void setSkewX(float degrees) override;
    void setSkewY(float degrees) override;
    void setRotation(float degrees) override;

    engine::ClippingNode* getClipNode() const { return _clip_node; }
    void setClipNode(engine::ClippingNode* clip) { _clip_node = clip; }

private:
    engine::Node* stencil() const { return _clip_node ? _clip_node->getStencil() : nullptr; }

    engine::ClippingNode* _clip_node = nullptr;
};

class ClipControlNodeLoader : public NodeLoaderOf<ClipControlNode>
{
public:
    static ClipControlNodeLoader* create() { return createLoader<ClipControlNodeLoader>(); }
};
