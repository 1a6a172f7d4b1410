/*
 * Connects the nodes of a layout to fixed slots and passes text, image and colour changes on to
 * those that exist. Timeline callbacks the base class does not resolve become lookups in a map of
 * named functions. The layout must be read before the setters are used: a value set while its
 * member is unbound is dropped, not kept for later.
 */
#include "mylib/component/ShowNode.h"

#include "engine/log.h"
#include "mylib/component/RichLabel.h"

ShowNode* ShowNode::create()
{
    return engine::createWithInit<ShowNode>();
}

ShowNode* ShowNode::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<ShowNode>(file, owner, "ShowNode");
}

bool ShowNode::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return EffectNode::onAssignMember(target, name, node);
    if (name == "sub_root")
        VIEW_BIND_MEMBER(_sub_root, node, "sub_root");
    else if (name == "label")
        VIEW_BIND_MEMBER(_label, node, "label");
    else if (name == "rich_label")
        VIEW_BIND_MEMBER(_rich_label, node, "rich_label");
    else if (name == "label2")
        VIEW_BIND_MEMBER(_label2, node, "label2");
    else if (name == "image")
        VIEW_BIND_MEMBER(_image, node, "image");
    else if (name == "image2")
        VIEW_BIND_MEMBER(_image2, node, "image2");
    else if (name == "scale9_image")
        VIEW_BIND_MEMBER(_scale9_image, node, "scale9_image");
    else
        return EffectNode::onAssignMember(target, name, node);
    return true;
}

engine::TimelineCallback ShowNode::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    engine::TimelineCallback callback = EffectNode::onResolveTimelineCallback(target, name);
    // What the base class resolves wins; a function registered here under the same name is then
    // not reached from the timeline.
    if (callback || target != this)
        return callback;
    // The name is looked up when the timeline fires, so setCallback may come later or replace the
    // function in between. The lambda holds a plain pointer to this node, so it must not run after
    // the node is gone.
    return [this, name](const std::string&) { onCallback(name); };
}

void ShowNode::setCallback(const std::string& name, const std::function<void()>& function)
{
    _callbacks[name] = function;
}

void ShowNode::onCallback(const std::string& name)
{
    auto it = _callbacks.find(name);
    if (it != _callbacks.end() && it->second) {
        // Runs a copy, since the function may call setCallback for its own name and so replace the
        // stored one while it is running.
        std::function<void()> f = it->second;
        f();
    }
}

void ShowNode::setText(const std::string& text)
{
    if (_label)
        _label->setString(text);
    if (_rich_label)
        _rich_label->setString(text);
}

void ShowNode::setText2(const std::string& text)
{
    if (_label2)
        _label2->setString(text);
}

void ShowNode::setTextColor(const engine::Color4B& color)
{
    if (_label)
        _label->setTextColor(color);
    // Alpha is lost here: (255, 0, 0, 128) reaches the rich label as (255, 0, 0).
    if (_rich_label)
        _rich_label->setColor(engine::Color3B(color.r, color.g, color.b));
}

void ShowNode::setTextColor2(const engine::Color4B& color)
{
    if (_label2)
        _label2->setTextColor(color);
}

void ShowNode::setImage(const std::string& file)
{
    if (_image)
        _image->setTexture(file);
}

void ShowNode::setImage2(const std::string& file)
{
    if (_image2)
        _image2->setTexture(file);
}

void ShowNode::setImageFrame(const std::string& name)
{
    if (_image)
        _image->setSpriteFrame(name);
}

void ShowNode::setImageFrame2(const std::string& name)
{
    if (_image2)
        _image2->setSpriteFrame(name);
}

void ShowNode::setScale9ImageSize(const engine::Size& size)
{
    if (_scale9_image)
        _scale9_image->setPreferredSize(size);
}

void ShowNode::setImageColor(const engine::Color3B& color)
{
    if (_image)
        _image->setColor(color);
    if (_scale9_image)
        _scale9_image->setColor(color);
}
