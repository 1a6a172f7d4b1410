/*
 * Fills one reusable cell from an inventory item, a plain asset or a shop offer. The layout reader
 * hands over the named nodes through onAssignMember(), and the update methods then write icon,
 * labels and marks into whichever of them the layout had. updateWithGoods() passes the work to
 * updateWithItem() or updateWithAsset() and afterwards puts the offer's key in place of theirs.
 * The single setters change one part and are meant to follow an update, since the next update
 * overwrites much of what they set.
 */
#include "src/view/items/PropItem.h"

#include <cstdio>

#include "engine/sprite.h"
#include "mylib/common/tools.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/world/Entity.h"

namespace
{

const char* const kCellFile = "ccb/object/button-6-1";

std::string numberText(int n)
{
    // Sixteen characters hold any 32-bit int: the longest, "-2147483648", takes 11 and the
    // terminator one more.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

// Labels are optional in a layout, so a missing one is skipped here instead of at each caller.
void setLabel(engine::Label* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

} // namespace

// A failed allocation or a failed init() gives null, and deleting a null cell is harmless. The
// cell is returned autoreleased, so the caller must add it to a parent or retain it to keep it.
PropItem* PropItem::create()
{
    PropItem* cell = new (std::nothrow) PropItem();
    if (cell && cell->init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

PropItem* PropItem::createWithItem(Item* item)
{
    PropItem* cell = createFromCCB(kCellFile, nullptr);
    if (cell)
        cell->updateWithItem(item);
    return cell;
}

PropItem* PropItem::createWithAsset(const GameAsset& asset)
{
    PropItem* cell = createFromCCB(kCellFile, nullptr);
    if (cell)
        cell->updateWithAsset(asset);
    return cell;
}

PropItem* PropItem::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<PropItem>(file, owner, "PropItem");
}

// Stores the layout's nodes by name. A name that matches no entry, or a node meant for another
// target, goes on to CheckButton, which has members of its own to bind.
bool PropItem::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        struct NodeBinding {
            const char* name;
            engine::Node** field;
        };
        // The table holds addresses of this cell's own fields, so it is built on each call and
        // cannot be made static. A new plain node needs a field and one entry here.
        const NodeBinding nodes[] = { { "hint_root", &_hint_root }, { "select_root", &_select_root },
            { "quality_root_0", &_quality_root[0] }, { "quality_root_1", &_quality_root[1] },
            { "new_root", &_new_root }, { "lock_root", &_lock_root }, { "fashion_root", &_fashion_root },
            { "hole_root_0", &_hole_root[0] }, { "hole_root_1", &_hole_root[1] }, { "hole_root_2", &_hole_root[2] },
            { "gem_node_0", &_gem_node[0] }, { "gem_node_1", &_gem_node[1] }, { "gem_node_2", &_gem_node[2] },
            { "desc_root", &_desc_root }, { "bp_lock_node", &_bp_lock_node }, { "bp_ad_node", &_bp_ad_node },
            { "bp_got_node", &_bp_got_node }, { "up_score_node", &_up_score_node } };
        for (const NodeBinding& b : nodes) {
            if (name == b.name) {
                *b.field = node;
                ENGINE_ASSERT(node, b.name);
                return true;
            }
        }
        struct LabelBinding {
            const char* name;
            engine::Label** field;
        };
        // Labels have their own table because the node must be cast: one of another type becomes
        // null and trips the assertion.
        const LabelBinding labels[] = { { "name", &_name_label }, { "num", &_num_label }, { "level", &_level_label } };
        for (const LabelBinding& b : labels) {
            if (name == b.name) {
                *b.field = dynamic_cast<engine::Label*>(node);
                ENGINE_ASSERT(*b.field, b.name);
                return true;
            }
        }
        if (name == "desc_label") {
            VIEW_BIND_MEMBER(_desc_label, node, "desc_label");
            return true;
        }
    }
    return CheckButton::onAssignMember(target, name, node);
}

// The cell has no selectors of its own, so this and the two resolvers below only pass the request
// to CheckButton.
engine::MenuHandler PropItem::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return CheckButton::onResolveMenuSelector(target, name);
}

engine::TimelineCallback PropItem::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return CheckButton::onResolveTimelineCallback(target, name);
}

engine::ControlHandler PropItem::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return CheckButton::onResolveControlSelector(target, name);
}

// The new and lock marks start hidden, so a cell that has not been filled yet does not show them.
void PropItem::layout()
{
    CheckButton::layout();
    setNewVisible(false);
    setLockVisible(false);
}

void PropItem::showNode(engine::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

// Draws the item and remembers its key, not the pointer, so the cell never keeps an item alive.
// Null draws the empty cell, with key 0 and a blank asset.
void PropItem::updateWithItem(Item* item)
{
    if (!item) {
        _item_ik = 0;
        setImage("image/empty.png");
        setQuality(1);
        setLabel(_level_label, "");
        setLabel(_name_label, "");
        setLabel(_num_label, "");
        showNode(_new_root, false);
        showNode(_lock_root, false);
        showNode(_fashion_root, false);
        _asset = GameAsset();
        return;
    }
    // The label shows the display count while the asset below stores the real count, so the two
    // can differ while a screen has part of a stack set aside.
    int count = item->getDisplayCount();
    _item_ik = item->getIndexKey();
    setImage(item->getIconName());
    setQuality(item->getQuality());
    showNode(_new_root, item->isNew());
    // Both conditions are needed: a locked flag on an item that cannot be locked shows no mark.
    showNode(_lock_root, item->canBeLocked() && item->isLocked());
    ItemTemplate* temp = item->getTemplate();
    setLabel(_name_label, temp ? temp->getBasicName() : std::string());
    // A count of exactly 1 is left blank; 7 gives "7" and 0 gives "0".
    setLabel(_num_label, count == 1 ? std::string() : numberText(count));
    showNode(_fashion_root, temp && temp->isFashion());
    if (auto* equipment = dynamic_cast<Equipment*>(item)) {
        // Holes are shown from the first up to the inlay space: with a space of 2, holes 0 and 1
        // are visible and hole 2 is hidden. A gem's visibility depends only on whether that index
        // holds one.
        int space = equipment->getInlaySpace();
        setLevel(equipment->getIntensifyLevel());
        for (int i = 0; i < 3; ++i) {
            showNode(_hole_root[i], space > i);
            showNode(_gem_node[i], equipment->getGemWithIndex(i) != nullptr);
        }
    } else {
        // Cells are reused, so level, holes and gems left by an earlier piece of equipment must be
        // cleared for other items.
        setLabel(_level_label, "");
        for (int i = 0; i < 3; ++i) {
            showNode(_hole_root[i], false);
            showNode(_gem_node[i], false);
        }
    }
    _asset = GameAsset(ASSET_ITEM, item->getTemplateID(), item->getCount());
}

// Draws an asset that has no item object behind it. A type outside the listed cases returns early
// and leaves picture, key and asset as they were.
void PropItem::updateWithAsset(const GameAsset& asset)
{
    switch (asset.type) {
    case ASSET_GOLD:
    case ASSET_DIAMOND:
    case ASSET_EXP:
        // Gold, diamonds and experience take their icon as a sprite frame, whereas items below use
        // setImage(). Their count is written even when it is 1.
        setImageFrame(ResMgr::getAssetIconName(asset));
        setLabel(_level_label, "");
        showNode(_quality_root[0], false);
        showNode(_quality_root[1], false);
        showNode(_new_root, false);
        showNode(_lock_root, false);
        showNode(_fashion_root, false);
        setLabel(_num_label, numberText(asset.count));
        break;
    case ASSET_ITEM:
        // Name, quality and costume mark come from the template, as no item exists to ask. An id
        // without a template draws the empty cell.
        if (auto* temp = EntityMgr::singleton()->getTemplate<ItemTemplate>(asset.id)) {
            setImage(ResMgr::getAssetIconName(asset));
            setLabel(_level_label, "");
            setQuality(temp->getQuality());
            showNode(_new_root, false);
            showNode(_lock_root, false);
            setLabel(_name_label, temp->getBasicName());
            setLabel(_num_label, asset.count < 2 ? std::string() : numberText(asset.count));
            showNode(_fashion_root, temp->isFashion());
        } else {
            updateWithItem(nullptr);
        }
        break;
    default:
        return;
    }
    // Stored after the drawing, because updateWithItem(nullptr) blanks the asset. With an unknown
    // item id the cell looks empty but still stands for the requested asset.
    _asset = asset;
    _item_ik = 0;
}

void PropItem::updateWithGoods(Goods* goods)
{
    if (!goods) {
        updateWithItem(nullptr);
        return;
    }
    // A real item is preferred, since it can show level, gems and lock state; the template serves
    // offers without one.
    if (Item* item = goods->getItem()) {
        updateWithItem(item);
    } else if (GoodsTemplate* temp = goods->getTemplate()) {
        updateWithAsset(GameAsset(temp->_asset_type, temp->_item_id, temp->_stack));
    } else {
        updateWithItem(nullptr);
    }
    // This must come last: the calls above store the item's key or 0. The shop finds the offer
    // again through this key, so getItemIK() here names the goods and not the item.
    _item_ik = goods->getIndexKey();
}

// Tints both quality frames. Below 1 they are hidden and keep their old colour, which is not seen.
void PropItem::setQuality(int quality)
{
    for (engine::Node* root : _quality_root) {
        if (!root)
            continue;
        root->setVisible(quality >= 1);
        if (quality >= 1)
            root->setColor(ResMgr::getColorWithQuality(quality));
    }
}

// Level 0 gives no text, 3 gives "+3", and from 6 upwards one localized text replaces the number.
void PropItem::setLevel(int level)
{
    if (level < 1)
        setLabel(_level_label, "");
    else if (level <= 5)
        setLabel(_level_label, "+" + numberText(level));
    else
        setLabel(_level_label, NewLocalStringMgr::singleton()->getString("useful_076"));
}

// Changes the count without redrawing the rest. The stored asset type picks the format, so the
// cell must be filled first: a count of 1 is blank for an item but "1" for gold.
void PropItem::setCount(int count)
{
    _asset.count = count;
    if (_asset.type == ASSET_ITEM)
        setLabel(_num_label, count < 2 ? std::string() : numberText(count));
    else
        setLabel(_num_label, numberText(count));
}

void PropItem::setCountText(const std::string& text)
{
    setLabel(_num_label, text);
}

void PropItem::setCountColor(const engine::Color4B& color)
{
    if (_num_label)
        _num_label->setTextColor(color);
}

// The text is written even when the box is hidden, so it is ready when the box is shown later.
void PropItem::setDescription(bool visible, const std::string& text)
{
    showNode(_desc_root, visible);
    if (_desc_label)
        _desc_label->setString(text);
}

void PropItem::setNewVisible(bool visible)
{
    showNode(_new_root, visible);
}

void PropItem::setLockVisible(bool visible)
{
    showNode(_lock_root, visible);
}

void PropItem::setCanBeCheck(bool visible)
{
    showNode(_select_root, visible);
}

void PropItem::setBPLockVisible(bool visible)
{
    showNode(_bp_lock_node, visible);
}

void PropItem::setBPAdVisible(bool visible)
{
    showNode(_bp_ad_node, visible);
}

void PropItem::setBPGotVisible(bool visible)
{
    showNode(_bp_got_node, visible);
}

// The mark is made only when first asked for and the layout did not supply one. Hiding a mark that
// does not exist creates nothing.
void PropItem::setUpScoreVisible(bool visible)
{
    if (!_up_score_node && visible) {
        engine::Sprite* mark = engine::Sprite::create("image/ui/effect-2-4-3.png");
        if (!mark)
            return;
        mark->setScale(0.5f);
        mark->setPosition(engine::Vec2(20, 80));
        addChild(mark);
        // Keeping the pointer makes later calls toggle this sprite instead of adding another.
        _up_score_node = mark;
    }
    showNode(_up_score_node, visible);
}

// Without a hint root the node is not attached, so a caller must not count on it having a parent
// afterwards.
void PropItem::addHintNode(engine::Node* node)
{
    if (node && _hint_root)
        _hint_root->addChild(node);
}
