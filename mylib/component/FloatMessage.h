// The one layer of short floating notices: any code adds a text (rich-label mark-up) with the
// seconds it stays. A notice fades in at the base point in the upper part of the window, stays,
// fades out and goes; the notices still shown ease upward (0.309 of the gap each frame) so that
// the newest stands at the base point with the older ones stacked on it. The layer keeps its own
// reference from singleton() to destroySingleton(); it moves its notices only while in the scene.
#pragma once

#include <string>
#include <vector>

#include "mylib/component/ViewNode.h"

class FloatMessage : public ViewNode
{
public:
    static FloatMessage* singleton();
    static void destroySingleton();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void add(const std::string& text, float seconds);
    // Shows any node as a notice.
    void addMessageNode(engine::Node* node, float seconds);
    void setBackgroundImage(const char* file) { _background_image = file ? file : ""; }
    void setOutlineColor(const engine::Color4B& color) { _outline_color = color; }
    const engine::Color4B& getOutlineColor() const { return _outline_color; }
    void setOutlineWidth(int width) { _outline_width = width; }
    int getOutlineWidth() const { return _outline_width; }
    const engine::Vec2& getBasePoint() const { return _base_point; }

    // The texts of the notices on the layer, oldest first; clearNotices takes them all away.
    std::vector<std::string> getNotices() const;
    void clearNotices();

private:
    using Super = ViewNode;

    engine::Color4B _outline_color = engine::Color4B(0, 0, 0, 0);
    int _outline_width = 0;
    std::string _background_image;
    engine::Vec2 _base_point;
};
