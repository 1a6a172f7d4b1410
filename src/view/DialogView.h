// The speech bubble: a nine-slice frame sized to a short mark-up text, shown over a unit or a
// character and closed again after a number of seconds. Its layout "ccb/ui/tips-2-%d" is chosen by
// the direction (0 left, 1 right) + 1; members "bar_0", "bar_1" (the frames) and "content".
#pragma once

#include <string>

#include "engine/sprite.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

class PopupDialog : public ViewNode
{
public:
    static PopupDialog* createFromCCB(const std::string& file, engine::Ref* owner);
    // The bubble of a direction showing the text; null when its layout cannot be read.
    static PopupDialog* createWithContent(int direction, const std::string& text, float seconds);

    PopupDialog() = default;
    ~PopupDialog() override;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;

    void show(const std::string& text, float seconds);

    RichLabel* getContent() const { return _content; }
    engine::Scale9Sprite* getFrame(int index) const { return index == 0 ? _bar_0 : index == 1 ? _bar_1 : nullptr; }

private:
    engine::Scale9Sprite* _bar_0 = nullptr;
    engine::Scale9Sprite* _bar_1 = nullptr;
    RichLabel* _content = nullptr;
};
