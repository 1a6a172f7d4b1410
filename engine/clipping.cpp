/*
 * Brackets the drawing of a child tree between stencil commands and keeps the stencil's life cycle
 * in step with the node's. The stencil is held by reference but is not added as a child, so the
 * four enter and exit overrides forward to it and visit draws it by hand.
 */
#include "engine/clipping.h"

#include "engine/director.h"

namespace engine
{

ClippingNode* ClippingNode::create(Node* stencil)
{
    auto* node = new ClippingNode();
    node->init();
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode()
{
    safeRelease(_stencil);
}

void ClippingNode::setStencil(Node* stencil)
{
    if (stencil == _stencil)
        return;
    // The old stencil has to leave the scene before assignRef drops the reference that may be its
    // last.
    if (_stencil && _running) {
        _stencil->onExitTransitionDidStart();
        _stencil->onExit();
    }
    assignRef(_stencil, stencil);
    if (_stencil && _running) {
        _stencil->onEnter();
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (_stencil)
        _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (_stencil)
        _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart()
{
    if (_stencil)
        _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (_stencil)
        _stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    if (!_stencil || !_stencil->isVisible()) {
        // Without a stencil an inverted node draws everything and a plain one nothing.
        if (_inverted)
            Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    Mat4 transform = parentTransform * getNodeToParentTransform();
    _begin.init(_global_z_order);
    _begin.label = "stencil";
    // The lambda reads the threshold and inversion through this when the command runs, so the node
    // must live until rendering is done.
    _begin.func = [renderer, this] { renderer->beginStencil(_alpha_threshold, _inverted); };
    renderer->addCommand(&_begin);
    _stencil->visit(renderer, transform, parentFlags);
    _drawn.init(_global_z_order);
    _drawn.label = "stencil";
    _drawn.func = [renderer] { renderer->stencilDrawn(); };
    renderer->addCommand(&_drawn);
    sortAllChildren();
    std::size_t i = 0;
    // The index carries over to the second loop: with z orders -2, -1, 0 and 3, two children come
    // before the node's own draw and two after it.
    for (; i < _children.size() && _children[i]->getLocalZOrder() < 0; ++i)
        _children[i]->visit(renderer, transform, parentFlags);
    draw(renderer, transform, parentFlags);
    for (; i < _children.size(); ++i)
        _children[i]->visit(renderer, transform, parentFlags);
    _end.init(_global_z_order);
    _end.label = "stencil";
    _end.func = [renderer] { renderer->endStencil(); };
    renderer->addCommand(&_end);
}

} // namespace engine
