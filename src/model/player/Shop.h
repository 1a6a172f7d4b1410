// The shop: six storages of offers (one per shop storage) and the smithy's recast pool, the affixes
// from which recasting picks a replacement. The controller owns the one shop; a storage owns its
// offers and keeps them registered while it holds them; the pool owns its effects. The shop packs
// into the "shop" record of the save files.
#pragma once

#include <vector>

#include "engine/containers.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"

class EquipEffect;
class Goods;

// 0 refreshed with the others only, 1 the hub's shop, 2 the camp's market, 3 an ordinary tower
// floor's, 4 an endless-mode floor's, 5 a floor of content type 5.
enum ShopStorage : int {
    SHOP_STORAGE_HIDDEN = 0,
    SHOP_STORAGE_MAIN = 1,
    SHOP_STORAGE_CAMP = 2,
    SHOP_STORAGE_TOWER = 3,
    SHOP_STORAGE_ENDLESS = 4,
    SHOP_STORAGE_SPECIAL = 5,
};

constexpr int SHOP_STORAGE_COUNT = 6;
// Offers one refill makes at most.
constexpr int SHOP_GOODS_LIMIT = 12;

class SubShop : public engine::Ref
{
public:
    SubShop() = default;
    ~SubShop() override;

    // Replaces the offers by up to 12 drawn from the shop rows of the storage at that level.
    void updateGoods(int storage, int level);
    int getGoodsCount() const { return int(_goods.size()); }
    Goods* getGoodsWithIndex(int index) const;
    // Unregisters and drops the offer; false when none has the key.
    bool removeGoodsWithIK(unsigned ik);
    // An array of the offers' records.
    JsonObject* pack() const;
    // Replaces the offers by those of the array that read; a value that is no array empties it.
    void unpack(engine::Ref* value);

private:
    void clearGoods();

    engine::RefVector<Goods> _goods;
};

class Shop : public engine::Ref
{
public:
    static constexpr int REFRESH_GOODS_DIAMOND = 50;

    Shop();
    ~Shop() override;

    // Null outside 0 to 5.
    SubShop* getStorage(int storage) const;
    // Refills every storage at the player's highest level.
    void updateAllGoods();
    void refreshShop(int storage, int level);
    void removeGoodsWithIK(unsigned ik);
    int getRefreshGoodsDiamond() const { return REFRESH_GOODS_DIAMOND; }

    // Draws the pool of the current recast count; with countThisRefresh the count then goes up.
    // False, with the pool and the count as they were, when the scripts give no pool.
    bool updateRecastPool(bool countThisRefresh);
    // The diamonds the next paid refresh of the pool costs; -1 when the scripts give no price.
    int getRecastPoolCost() const;
    int getRecastAffixCount() const { return int(_recast_pool.size()); }
    EquipEffect* getRecastAffixWithIndex(int index) const;
    int getRecastCount() const { return _recast_count; }
    void setRecastCount(int n) { _recast_count = n; }
    void resetRecastCount() { _recast_count = 1; }

    JsonObject* pack() const;
    // Anything but a dictionary is ignored; keys that are missing leave their part as it was.
    void unpack(engine::Ref* record);

private:
    SubShop* _storages[SHOP_STORAGE_COUNT];
    int _recast_count = 1;
    engine::RefVector<EquipEffect> _recast_pool;
};
