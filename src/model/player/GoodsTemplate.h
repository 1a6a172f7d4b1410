// A row of the shop table "data/shop.csv" (or of the server's shop rows): what one offer sells,
// where and at which levels it may be offered, and its fixed price. Immutable once read; owned by
// the registry. The live offers and the shop itself are built on top of it.
#pragma once

#include <set>
#include <string>

#include "src/model/player/GameAsset.h"
#include "src/model/world/Template.h"

class GoodsTemplate : public Template
{
public:
    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    const std::string& getName() const { return _name; }
    void setName(const std::string& value) { _name = value; }
    const std::set<unsigned>& getMapIDs() const { return _map_ids; }
    void setMapIDs(const std::set<unsigned>& value) { _map_ids = value; }
    // Storages 0 to 5 (any number, taken modulo 32).
    bool isInStorage(int storage) const { return (_storages >> (unsigned(storage) % 32u)) & 1u; }

    int _group = 0;
    int _quota = 12; // offers of the group one refill makes
    int _version = 0;
    int _asset_type = ASSET_ITEM;
    unsigned _item_id = 0;
    int _stack = 1;
    int _min_level = 0;
    int _max_level = 0;
    GameAsset _cost; // all 0: the price comes from the script

private:
    std::string _name;
    std::set<unsigned> _map_ids;
    uint32_t _storages = 0;
};
