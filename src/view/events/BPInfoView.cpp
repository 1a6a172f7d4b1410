/*
 * Fills a small pop-up with a fixed preview of four rewards. The layout loader binds the cells by
 * name, layout then fills those that were bound from the table, and onEnter registers for the back
 * message. Nothing is asked of the server or the player's pass, so the content is the same at any
 * pass level.
 */
#include "src/view/events/BPInfoView.h"

#include "mylib/common/stringutil.h"
#include "src/model/player/GameAsset.h"
#include "src/view/items/PropItem.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// The previewed pass rewards and the levels whose descriptions they carry.
struct Preview {
    unsigned item;
    const char* description;
};
// Entry i fills cell i, so the order here is the order of the cells on screen.
const Preview kPreviews[BPInfoView::kCellCount] = {
    { 450003, "payreward_1" },
    { 400190, "payreward_5" },
    { 610009, "payreward_18" },
    { 219025, "payreward_37" },
};

} // namespace

BPInfoView* BPInfoView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BPInfoView>(file, owner, "BPInfoView");
}

bool BPInfoView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "close_button") {
            VIEW_BIND_MEMBER(_close_button, node, "close_button");
            return true;
        }
        for (int i = 0; i < kCellCount; ++i) {
            // Layout names count from 1 and the cells from 0: "reward_1" is cell 0 and "reward_4"
            // is cell 3.
            if (name == StringWithFormat("reward_%d", i + 1)) {
                VIEW_BIND_MEMBER(_cells[i], node, "reward_%d");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void BPInfoView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    for (int i = 0; i < kCellCount; ++i) {
        if (!_cells[i])
            continue;
        _cells[i]->updateWithAsset(GameAsset(ASSET_ITEM, kPreviews[i].item, 1));
        _cells[i]->setDescription(true, NewLocalStringMgr::singleton()->getString(kPreviews[i].description));
    }
}

void BPInfoView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_POPUP_BACK", msg_selector(BPInfoView::msg_C_POPUP_BACK) },
    };
    addViewMessages(this, kHandlers);
}

// Returns null for an index outside 0 to 3 and for a cell the layout did not bind.
PropItem* BPInfoView::getCell(int index) const
{
    return index >= 0 && index < kCellCount ? _cells[index] : nullptr;
}

void BPInfoView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    if (store_panel::takeBack(this, store_panel::kPopupLevel))
        close();
}
