// A shop offer: a live entity that names its row of the shop table and, when it sells an item,
// holds that item ready-made so that the exact piece (affixes included) can be shown before it is
// bought. The offer owns its item; it never registers it, though a piece read from a record
// registers its gems. The shop owns the offers.
#pragma once

#include <functional>
#include <string>

#include "src/model/player/GameAsset.h"
#include "src/model/world/Entity.h"

class GoodsTemplate;
class Item;

class Goods : public Entity
{
public:
    // Group ascending, then template id ascending.
    static std::function<bool(Goods*, Goods*)> s_shop_compare;

    Goods() = default;
    ~Goods() override;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // An offer whose item is made at the current item level.
    bool initWithID(unsigned templateId) override;
    // "id" names the row and "lv" the item level.
    bool initWithData(engine::Dictionary* data) override;
    JsonObject* pack() override;
    bool unpack(engine::Dictionary* record) override;
    // The offered piece leaves play with the offer (its gems leave the registry), unless the piece
    // has been taken into play on its own, as a bought piece is by the bag.
    void onLeave() override;

    virtual GoodsTemplate* getTemplate() const { return _temp; }
    virtual void setTemplate(GoodsTemplate* temp);
    // Null for an offer that sells gold, diamonds or experience.
    virtual Item* getItem() const { return _item; }
    virtual void setItem(Item* item);

    // The price of one purchase: the row's fixed price, else the scripts' price.
    GameAsset getCost();

private:
    bool initWithLevel(unsigned templateId, int level);

    GoodsTemplate* _temp = nullptr;
    Item* _item = nullptr;
};
