// A small display piece built from a layout file: an effect node that binds a fixed set of named
// members (a sub-root, two labels, a rich-text label, two images, a nine-slice image), sets their
// texts, images and colours, and runs named functions when its timelines call them. Members are
// not held: the layout's tree owns them; a setter skips a member the layout did not bind.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/EffectNode.h"

class RichLabel;

class ShowNode : public EffectNode
{
public:
    static ShowNode* create();
    static ShowNode* createFromCCB(const std::string& file, engine::Ref* owner);

    void setText(const std::string& text);
    void setText2(const std::string& text);
    void setTextColor(const engine::Color4B& color);
    void setTextColor2(const engine::Color4B& color);
    void setImage(const std::string& file);
    void setImage2(const std::string& file);
    void setImageFrame(const std::string& name);
    void setImageFrame2(const std::string& name);
    void setScale9ImageSize(const engine::Size& size);
    void setImageColor(const engine::Color3B& color);
    engine::Node* getSubRoot() const { return _sub_root; }
    void setCallback(const std::string& name, const std::function<void()>& function);
    void onCallback(const std::string& name);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;

private:
    engine::Node* _sub_root = nullptr;
    engine::Label* _label = nullptr;
    RichLabel* _rich_label = nullptr;
    engine::Label* _label2 = nullptr;
    engine::Sprite* _image = nullptr;
    engine::Sprite* _image2 = nullptr;
    engine::Scale9Sprite* _scale9_image = nullptr;
    std::map<std::string, std::function<void()>> _callbacks;
};

class ShowNodeLoader : public NodeLoaderOf<ShowNode>
{
public:
    static ShowNodeLoader* create() { return createLoader<ShowNodeLoader>(); }
};
