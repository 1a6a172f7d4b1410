/*
 * Builds the icon cell and fills it from an item or an asset. An item is first turned into an
 * asset, which is kept and from which the icon and the count are then drawn. The label and the
 * frame are bound by name while the layout loads, and both may stay unset.
 */
#include "src/view/PropItem.h"

#include "mylib/common/tools.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"

PropItem* PropItem::create()
{
    return engine::createWithInit<PropItem>();
}

PropItem* PropItem::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<PropItem>(file, owner, "PropItem");
}

PropItem* PropItem::createWithItem(Item* item)
{
    PropItem* cell = createFromCCB("ccb/object/button-6-1", nullptr);
    if (cell)
        cell->updateWithItem(item);
    return cell;
}

bool PropItem::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "count_label") {
            VIEW_BIND_MEMBER(_count_label, node, "count_label");
            return true;
        }
        if (name == "frame_node") {
            _frame_node = node;
            ENGINE_ASSERT(node, "frame_node");
            return true;
        }
    }
    return CheckButton::onAssignMember(target, name, node);
}

void PropItem::updateWithItem(Item* item)
{
    updateWithAsset(item ? GameAsset(ASSET_ITEM, item->getTemplateID(), item->getCount()) : GameAsset());
}

void PropItem::updateWithAsset(const GameAsset& asset)
{
    // Stored before setCount runs, because setCount reads the kind from _asset.
    _asset = asset;
    const std::string icon = ResMgr::getAssetIconName(asset);
    if (icon.empty())
        setImage("image/empty.png");
    else
        setImageFrame(icon);
    setCount(asset.count);
}

// For an item, 1 gives an empty text and 2 gives "2"; for another kind, 1 gives "1" and just 0 is
// blank.
void PropItem::setCount(int n)
{
    if (_asset.type == ASSET_ITEM)
        setCountText(n < 2 ? std::string() : StringWithFormat("%d", n));
    else
        setCountText(n == 0 ? std::string() : StringWithFormat("%d", n));
}

void PropItem::setCountText(const std::string& text)
{
    if (_count_label)
        _count_label->setString(text);
}

void PropItem::setCanBeCheck(bool on)
{
    _can_be_check = on;
    // The frame shows just when checking is allowed and the cell is checked at this moment.
    if (_frame_node)
        _frame_node->setVisible(on && getChecked());
}
