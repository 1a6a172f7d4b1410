// The battle pass's information pop-up: four of the season's pass rewards as a preview. Opening it
// blurs the screen layer behind it; it answers the back key as a pop-up.
#pragma once

#include <string>

#include "mylib/component/RichButton.h"
#include "src/view/store/StorePanel.h"

class PropItem;

class BPInfoView : public store_panel::BlurredPopup
{
public:
    static constexpr int kCellCount = 4;

    static BPInfoView* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void onEnter() override;

    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);

    PropItem* getCell(int index) const;

private:
    RichButton* _close_button = nullptr;
    PropItem* _cells[kCellCount] = { nullptr, nullptr, nullptr, nullptr };
};
