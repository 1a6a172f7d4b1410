/*
 * Loads a bubble from its layout and fits two frames around a text. Loading binds the three named
 * nodes, then show() measures the text, sizes both frames from it, opens the view and, for a
 * positive time, schedules the close.
 */
#include "src/view/DialogView.h"

#include <algorithm>

#include "mylib/common/tools.h"

PopupDialog* PopupDialog::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<PopupDialog>(file, owner, "PopupDialog");
}

PopupDialog* PopupDialog::createWithContent(int direction, const std::string& text, float seconds)
{
    PopupDialog* bubble = createFromCCB(StringWithFormat("ccb/ui/tips-2-%d", direction + 1), nullptr);
    if (!bubble)
        return nullptr;
    bubble->show(text, seconds);
    return bubble;
}

PopupDialog::~PopupDialog() = default;

bool PopupDialog::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "bar_0") {
            VIEW_BIND_MEMBER(_bar_0, node, "bar_0");
            return true;
        }
        if (name == "bar_1") {
            VIEW_BIND_MEMBER(_bar_1, node, "bar_1");
            return true;
        }
        if (name == "content") {
            VIEW_BIND_MEMBER(_content, node, "content");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void PopupDialog::layout() { }

void PopupDialog::show(const std::string& text, float seconds)
{
    if (!_content || !_bar_0 || !_bar_1)
        return;
    _content->setDimensions(engine::Size(270, 0));
    _content->setString(text);
    // The refresh comes before getRealSize() so that the frames are sized from the new text.
    _content->refreshContent();
    const engine::Size& real = _content->getRealSize();
    // Adds 32 by 16 of padding with a minimum of 90 by 45: text of 40 by 60 gives max(72, 90) by
    // max(76, 45), so 90 by 76.
    engine::Size frame(std::max(real.width + 32, 90.0f), std::max(real.height + 16, 45.0f));
    _bar_0->setPreferredSize(frame);
    _bar_1->setPreferredSize(frame);
    ViewNode::open();
    // Zero or less leaves the bubble open until something else calls close().
    if (seconds > 0)
        delayAction(seconds, [this]() { close(); });
}
