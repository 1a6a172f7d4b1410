/*
 * Builds, prices and saves one shop offer. Every way of making a new offer ends in initWithLevel,
 * which takes the shop row and, if the row sells an item, makes that item at the given level.
 * Template and item are both counted references, changed through the setters and released in the
 * destructor. Saving writes the row id and the whole item, so a reloaded offer shows the same
 * piece instead of a newly drawn one.
 */
#include "src/model/player/Goods.h"

#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// The offer's row and the item it sells.
const RecordKey kGoodsKeys[] = {
    { "id", RecordKind::INT, 0, 4294967295.0, 0 },
    { "it", RecordKind::OBJECT, 0, 1e9, 0 },
};

} // namespace

// An offer without a template sorts behind those with one, and two such offers count as equal,
// which keeps the strict ordering that sorting relies on.
std::function<bool(Goods*, Goods*)> Goods::s_shop_compare = [](Goods* a, Goods* b) {
    GoodsTemplate* ta = a ? a->getTemplate() : nullptr;
    GoodsTemplate* tb = b ? b->getTemplate() : nullptr;
    if (!ta || !tb)
        return ta != nullptr && tb == nullptr;
    if (ta->_group != tb->_group)
        return ta->_group < tb->_group;
    return ta->getID() < tb->getID();
};

Goods::~Goods()
{
    engine::safeRelease(_item);
    engine::safeRelease(_temp);
}

std::string Goods::realType() const
{
    return "Goods";
}

bool Goods::isTypeOf(const std::string& name) const
{
    return name == "Goods" || Entity::isTypeOf(name);
}

void Goods::setTemplate(GoodsTemplate* temp)
{
    engine::assignRef(_temp, temp);
}

void Goods::setItem(Item* item)
{
    engine::assignRef(_item, item);
}

bool Goods::initWithID(unsigned templateId)
{
    return initWithLevel(templateId, GameController::singleton()->getItemDropLevel());
}

bool Goods::initWithData(engine::Dictionary* data)
{
    if (!data)
        return false;
    return initWithLevel(data->uintForKey("id"), data->intForKey("lv"));
}

bool Goods::initWithLevel(unsigned templateId, int level)
{
    GoodsTemplate* temp = EntityMgr::singleton()->getTemplate<GoodsTemplate>(templateId);
    if (!temp)
        return false;
    setTemplate(temp);
    // Drops the item of an earlier init, so that an offer of gold, diamonds or experience holds
    // none.
    setItem(nullptr);
    if (temp->_asset_type != ASSET_ITEM)
        return true;
    // Equipment reads both its template id and its level from this request, while a consumable
    // uses only the id passed beside it.
    engine::Dictionary* request = engine::Dictionary::create();
    request->setString("id", StringWithFormat("%u", temp->_item_id));
    request->setString("lv", StringWithFormat("%d", level));
    setItem(Item::createWithIDAndData(temp->_item_id, request));
    MYLIB_CHECK_RETURN(_item, false);
    _item->setNew(false);
    ItemTemplate* itemTemp = _item->getTemplate();
    const int overlap = itemTemp ? itemTemp->getOverlap() : 1;
    // The count is capped at one stack: a row stack of 10 with an overlap of 5 gives 5. A missing
    // item template counts as an overlap of 1.
    _item->setCount(temp->_stack > overlap ? overlap : temp->_stack);
    return true;
}

void Goods::onLeave()
{
    if (_item && EntityMgr::singleton()->findEntity(_item->getIndexKey()) != _item)
        _item->onLeave();
    Entity::onLeave();
}

// A fixed price needs both an asset type and a count other than 0; a row with a count of 0 is
// priced by the script.
GameAsset Goods::getCost()
{
    if (_temp && _temp->_cost.type != ASSET_NONE && _temp->_cost.count != 0)
        return _temp->_cost;
    return ScriptMgr::singleton()->calShopGoodsPrice(this);
}

JsonObject* Goods::pack()
{
    JsonObject* record = Entity::pack();
    record->setDictInt64("id", _temp ? int64_t(_temp->getID()) : 0);
    if (_item)
        record->setDictObject("it", _item->pack());
    return record;
}

bool Goods::unpack(engine::Dictionary* record)
{
    if (!Entity::unpack(record))
        return false;
    setItem(nullptr);
    const RecordReader reader(record, "goods", kGoodsKeys);
    setTemplate(EntityMgr::singleton()->getTemplate<GoodsTemplate>(reader.uintValue("id")));
    MYLIB_CHECK_RETURN(_temp, false);
    // An item record that cannot be read leaves the offer without an item, and the read still
    // succeeds.
    if (engine::Dictionary* item = reader.objectValue("it"))
        setItem(Item::createWithSaveData(item));
    return true;
}
