#include "src/view/PropItem.h"

#include "engine/sprite.h"
#include "mylib/common/tools.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/model/world/Entity.h"

PropItem* PropItem::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<PropItem>(file, owner, "PropItem");
}

PropItem* PropItem::createWithAsset(const GameAsset& asset)
{
    PropItem* cell = createFromCCB("ccb/object/button-6-1", nullptr);
    if (cell)
        cell->updateWithAsset(asset);
    return cell;
}

bool PropItem::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "icon") {
            VIEW_BIND_MEMBER(_icon, node, "icon");
            return true;
        }
        if (name == "quality") {
            VIEW_BIND_MEMBER(_quality, node, "quality");
            return true;
        }
        if (name == "count_label") {
            VIEW_BIND_MEMBER(_count_label, node, "count_label");
            return true;
        }
    }
    return CheckButton::onAssignMember(target, name, node);
}

void PropItem::layout()
{
    CheckButton::layout();
    setCountText("");
}

void PropItem::updateWithAsset(const GameAsset& asset)
{
    _asset = asset;
    const std::string icon = ResMgr::getAssetIconName(asset);
    if (_icon) {
        _icon->setVisible(!icon.empty());
        if (!icon.empty())
            _icon->setSpriteFrame(icon);
    }
    if (_quality) {
        ItemTemplate* tmpl
            = asset.type == ASSET_ITEM ? EntityMgr::singleton()->getTemplate<ItemTemplate>(asset.id) : nullptr;
        _quality->setColor(ResMgr::getColorWithQuality(tmpl ? tmpl->getQuality() : 1));
    }
    setCount(asset.count);
}

void PropItem::setCount(int count)
{
    const bool shown = _asset.type == ASSET_ITEM ? count >= 2 : count != 0;
    setCountText(shown ? StringWithFormat("%d", count) : std::string());
}

void PropItem::setCountText(const std::string& text)
{
    if (_count_label)
        _count_label->setString(text);
}
