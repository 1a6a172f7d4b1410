/*
 * Fills the shop storages with offers drawn from the goods rows, keeps the pool of recast effects,
 * and saves and restores both. A refill filters the rows by storage, level, map, group and item,
 * draws from each group up to its quota, and sorts the result. Every offer in a storage is also in
 * the entity registry, so dropping one must do both. The recast pool comes from the scripts and
 * depends on the recast count, which also decides its price.
 */
#include "src/model/player/Shop.h"

#include <algorithm>
#include <cstdio>

#include "engine/seams.h"
#include "mylib/common/numeric.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// Rows number their groups from 1 to 10; updateGoods uses the group minus 1 as an array index.
constexpr int kGroupCount = 10;
// The item that only an unlocked game function lets the shop offer.
constexpr unsigned kEndlessTicket = 610001;
constexpr int kEndlessFunction = 9;
// Offers a storage's record holds at most (a refill makes SHOP_GOODS_LIMIT).
constexpr std::size_t kStorageBound = 64;
const RecordKey kShopKeys[] = {
    { "rc", RecordKind::INT, 0, 2147483647.0, 0 },
    { "storage", RecordKind::OBJECT, 0, SHOP_STORAGE_COUNT, 0 },
    { "recast", RecordKind::ARRAY, 0, 64, 0 },
};

// An array document that is written even while it holds nothing.
JsonObject* newArray()
{
    auto* array = new JsonObject();
    array->parseJson("[]", -1);
    // The caller owns the creating reference: SubShop::pack hands it to autorelease, Shop::pack
    // releases it after attaching the array.
    return array;
}

unsigned currentMapID()
{
    GameMap* map = GameController::singleton()->getGameMap();
    MapTemplate* temp = map ? map->getTemplate() : nullptr;
    // Without a map or its template the id is 0, so a row limited to certain maps is offered only
    // if its list names 0.
    return temp ? temp->getID() : 0;
}

// Whether the row's item may be offered now: it exists, and a recipe is one the player still lacks.
bool canOfferItem(const GoodsTemplate* row)
{
    EntityMgr* entities = EntityMgr::singleton();
    ItemTemplate* item = entities->getTemplate<ItemTemplate>(row->_item_id);
    if (!item)
        return false;
    // The consumable's parameter is the recipe id that is checked against the player's recipes.
    // Without a player nothing counts as owned, so the recipe may be offered.
    if (item->getUsage() == ITEM_USAGE_RECIPE) {
        auto* recipe = dynamic_cast<ConsumableTemplate*>(item);
        if (!recipe)
            return false;
        MyPlayer* player = GameController::singleton()->getMyPlayer();
        return !player || !player->isOwnRecipe(unsigned(recipe->getParam()), nullptr);
    }
    if (row->_item_id == kEndlessTicket)
        return GameController::singleton()->isFunctionUnlocked(kEndlessFunction);
    return true;
}

bool canOffer(const GoodsTemplate* row, int storage, int level, unsigned mapID)
{
    if (!row->isInStorage(storage))
        return false;
    // A bound of 0 is open. With a minimum of 10 and a maximum of 0, level 9 is refused while 10
    // and 60 pass.
    if ((row->_min_level != 0 && row->_min_level > level) || (row->_max_level != 0 && row->_max_level < level))
        return false;
    // An empty map list means the row is offered everywhere.
    if (!row->getMapIDs().empty() && row->getMapIDs().count(mapID) == 0)
        return false;
    // The group check also protects updateGoods, which indexes its ten-place arrays with this
    // number unchecked.
    if (row->_group < 1 || row->_group > kGroupCount || row->_version == 1)
        return false;
    // Only rows that sell an item need the item check; other asset types pass here.
    return row->_asset_type != ASSET_ITEM || canOfferItem(row);
}

} // namespace

// SubShop

SubShop::~SubShop()
{
    clearGoods();
}

void SubShop::clearGoods()
{
    // The member list is empty before the first offer is unregistered, and the local list keeps
    // the offers alive until all of them are out of the registry.
    engine::RefVector<Goods> old;
    old.swap(_goods);
    for (Goods* goods : old)
        EntityMgr::singleton()->removeEntity(goods);
}

void SubShop::updateGoods(int storage, int level)
{
    const unsigned mapID = currentMapID();
    clearGoods();
    std::vector<GoodsTemplate*> groups[kGroupCount];
    int quotas[kGroupCount] = {};
    EntityMgr::singleton()->forEachTemplateWithType<GoodsTemplate>([&](GoodsTemplate* row) {
        if (row && canOffer(row, storage, level, mapID)) {
            groups[row->_group - 1].push_back(row);
            // The quota belongs to the group but is stored on each row, so the last accepted row
            // of a group decides it.
            quotas[row->_group - 1] = row->_quota;
        }
        return true;
    });
    engine::Dictionary* request = engine::Dictionary::create();
    // This is the item drop level from the controller, not the level parameter, which only filters
    // the rows.
    request->setString("lv", StringWithFormat("%u", unsigned(GameController::singleton()->getItemDropLevel())));
    // Groups are served in ascending order, so the limit of 12 cuts the high ones. With three
    // groups that can each fill a quota of 5, the third gets only 2 places.
    for (int g = 0; g < kGroupCount && getGoodsCount() < SHOP_GOODS_LIMIT; ++g) {
        std::vector<GoodsTemplate*>& rows = groups[g];
        const int size = int(rows.size());
        // A shuffle matters only when some rows will be left out; otherwise all are taken and the
        // final sort sets their order.
        if (size > quotas[g] && size >= 2) {
            // Each place j swaps with a random place from j to the end, giving an unbiased shuffle
            // if the random numbers are uniform. For 4 rows the choices are among 4, 3 and 2
            // places; the last row needs no draw.
            for (int j = 0; j <= size - 2; ++j)
                std::swap(rows[std::size_t(j)], rows[std::size_t(j) + engine::arc4random() % unsigned(size - j)]);
        }
        for (int j = 0; j < quotas[g] && j < size && getGoodsCount() < SHOP_GOODS_LIMIT; ++j) {
            request->setString("id", StringWithFormat("%u", rows[std::size_t(j)]->getID()));
            // A row whose goods cannot be created still uses up its turn in the quota; no other
            // row is drawn instead.
            Goods* goods = EntityMgr::singleton()->createEntity<Goods>(0, request);
            if (!goods)
                continue;
            EntityMgr::singleton()->addEntity(goods);
            _goods.pushBack(goods);
        }
    }
    // The sort works on plain pointers while _goods still holds the references. The new list takes
    // its own before the swap.
    std::vector<Goods*> order(_goods.begin(), _goods.end());
    std::stable_sort(order.begin(), order.end(), [](Goods* a, Goods* b) { return Goods::s_shop_compare(a, b); });
    engine::RefVector<Goods> sorted;
    for (Goods* goods : order)
        sorted.pushBack(goods);
    _goods.swap(sorted);
}

Goods* SubShop::getGoodsWithIndex(int index) const
{
    return index >= 0 ? _goods.at(std::size_t(index)) : nullptr;
}

bool SubShop::removeGoodsWithIK(unsigned ik)
{
    for (std::size_t i = 0; i < _goods.size(); ++i) {
        Goods* goods = _goods.at(i);
        if (goods->getIndexKey() != ik)
            continue;
        // A sold offer leaves the registry too; nothing refers to it any more.
        EntityMgr::singleton()->removeEntity(goods);
        _goods.erase(i);
        return true;
    }
    return false;
}

JsonObject* SubShop::pack() const
{
    JsonObject* records = newArray();
    records->autorelease();
    for (Goods* goods : _goods)
        records->addArrayObject(goods->pack());
    return records;
}

void SubShop::unpack(engine::Ref* value)
{
    clearGoods();
    auto* records = dynamic_cast<engine::Array*>(value);
    if (!records)
        return;
    const std::size_t count = RecordBoundedCount(records, "shop storage", kStorageBound);
    for (std::size_t i = 0; i < count; ++i) {
        auto* goods = new Goods();
        goods->autorelease();
        // The offer is registered under a new index key before its record is read, so one that
        // fails to read has to be unregistered again.
        goods->setIndexKey(newIncID());
        EntityMgr::singleton()->addEntity(goods);
        if (goods->unpack(records->dictAtIndex(i)))
            _goods.pushBack(goods);
        else
            EntityMgr::singleton()->removeEntity(goods);
    }
}

// Shop

Shop::Shop()
{
    // All six storages exist for the whole life of the shop, which is why the loops in
    // removeGoodsWithIK, pack and unpack use them without a null check.
    for (SubShop*& storage : _storages)
        storage = new SubShop();
}

Shop::~Shop()
{
    for (SubShop*& storage : _storages)
        engine::safeRelease(storage);
}

SubShop* Shop::getStorage(int storage) const
{
    return storage >= 0 && storage < SHOP_STORAGE_COUNT ? _storages[storage] : nullptr;
}

void Shop::updateAllGoods()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    // Without a player the storages are filled as for level 1.
    const int level = player ? player->getMaxLevel() : 1;
    for (int storage = 0; storage < SHOP_STORAGE_COUNT; ++storage)
        refreshShop(storage, level);
}

void Shop::refreshShop(int storage, int level)
{
    if (SubShop* shop = getStorage(storage))
        shop->updateGoods(storage, level);
}

void Shop::removeGoodsWithIK(unsigned ik)
{
    // The search ends at the first storage that held the key.
    for (SubShop* storage : _storages)
        if (storage->removeGoodsWithIK(ik))
            return;
}

bool Shop::updateRecastPool(bool countThisRefresh)
{
    const int count = _recast_count;
    // A call that fails leaves the price untouched: the price is what tells it from an empty pool.
    int cost = -1;
    std::vector<EffectRow> rows = ScriptMgr::singleton()->calRecastPool(count, &cost);
    engine::RefVector<EquipEffect> pool;
    for (const EffectRow& row : rows)
        if (EquipEffect* effect = EquipEffect::create(row.id, row.p1, row.p2))
            pool.pushBack(effect);
    // A price of 0 or more makes the draw valid even if the pool is empty, and that empty pool
    // then replaces the old one.
    if (cost < 0) {
        OutputString(OUTPUT_ERROR, 12, "recast pool: no pool could be drawn at count %d; the pool stays", count);
        return false;
    }
    // The pool was drawn at the old count. Starting from 1, a counted refresh draws at 1 and
    // leaves 2, the count getRecastPoolCost asks about next.
    if (countThisRefresh)
        _recast_count = SaturatingAdd<int>(count, 1);
    _recast_pool = pool;
    return true;
}

int Shop::getRecastPoolCost() const
{
    // The same script call draws a pool, but only its price is used here; the stored pool and
    // count do not change.
    int cost = -1;
    ScriptMgr::singleton()->calRecastPool(_recast_count, &cost);
    return cost < 0 ? -1 : cost;
}

EquipEffect* Shop::getRecastAffixWithIndex(int index) const
{
    return index >= 0 ? _recast_pool.at(std::size_t(index)) : nullptr;
}

JsonObject* Shop::pack() const
{
    auto* record = new JsonObject();
    record->autorelease();
    record->setDictInt32("rc", _recast_count);
    auto* storages = new JsonObject();
    for (int i = 0; i < SHOP_STORAGE_COUNT; ++i)
        storages->setDictObject(StringWithFormat("%d", i).c_str(), _storages[i]->pack());
    record->setDictObject("storage", storages);
    storages->release();
    // An empty pool is still written as an array: unpack clears the old pool when it finds an
    // array and leaves it alone when it finds none.
    JsonObject* pool = newArray();
    for (EquipEffect* effect : _recast_pool)
        pool->addArrayString(FormatEffectRecord(effect, false).c_str());
    record->setDictObject("recast", pool);
    pool->release();
    return record;
}

void Shop::unpack(engine::Ref* value)
{
    auto* record = dynamic_cast<engine::Dictionary*>(value);
    if (!record)
        return;
    const RecordReader reader(record, "shop", kShopKeys);
    _recast_count = reader.intValue("rc");
    if (engine::Dictionary* storages = reader.objectValue("storage")) {
        for (int i = 0; i < SHOP_STORAGE_COUNT; ++i)
            _storages[i]->unpack(storages->objectForKey(StringWithFormat("%d", i)));
    }
    if (engine::Array* pool = reader.arrayValue("recast")) {
        _recast_pool.clear();
        const std::size_t count = reader.boundedCount("recast");
        for (std::size_t i = 0; i < count; ++i) {
            // An effect that cannot be read is skipped and the following ones move up an index.
            // The flag is the same one pack passes when it formats the effect.
            if (EquipEffect* effect = CreateEffectFromRecord(pool->stringAtIndex(i), false))
                _recast_pool.pushBack(effect);
        }
    }
}
