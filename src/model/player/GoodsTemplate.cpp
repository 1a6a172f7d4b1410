/*
 * Parses one shop row into its fields and then checks price and stack. A refused row returns false
 * with its fields already filled, so the result decides whether it may be used.
 */
#include "src/model/player/GoodsTemplate.h"

#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"

namespace
{

// Tells an empty cell from a written 0: an empty "stack" becomes 1, while a 0 stays 0 and is
// refused by the check at the end.
int intCell(engine::Dictionary* data, const char* key, int empty)
{
    return data->valueForKey(key).empty() ? empty : data->intForKey(key);
}

} // namespace

std::string GoodsTemplate::realType() const
{
    return "GoodsTemplate";
}

bool GoodsTemplate::isTypeOf(const std::string& name) const
{
    return name == "GoodsTemplate" || Template::isTypeOf(name);
}

bool GoodsTemplate::initWithDataLine(engine::Dictionary* data)
{
    using Super = Template;
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    _name = NewLocalStringMgr::singleton()->getString(data->valueForKey("name").c_str());
    // The cell reads "type;id;count", so "1;0;500" is 500 gold. With fewer than three numbers the
    // price is left as it was.
    std::vector<int> cost = SplitInteger(data->valueForKey("cost").c_str(), ';');
    if (cost.size() >= 3)
        _cost = GameAsset(cost[0], unsigned(cost[1]), cost[2]);
    std::vector<int> group = SplitInteger(data->valueForKey("group").c_str(), ';');
    _group = group.empty() ? 0 : group[0];
    // "3;8" means group 3 with a quota of 8; "3" alone gets 12.
    _quota = group.size() >= 2 ? group[1] : 12;
    _map_ids.clear();
    for (int id : SplitInteger(data->valueForKey("mapid").c_str(), ';'))
        _map_ids.insert(unsigned(id));
    _asset_type = intCell(data, "type", ASSET_ITEM);
    _item_id = data->uintForKey("itemid");
    _stack = intCell(data, "stack", 1);
    _min_level = data->intForKey("minlevel");
    _max_level = data->intForKey("maxlevel");
    _version = data->intForKey("version");
    _storages = 0;
    // Each number sets one bit: "0;2" gives 5, and 33 wraps round to bit 1.
    for (int n : SplitInteger(data->valueForKey("storage").c_str(), ';'))
        _storages |= 1u << (unsigned(n) % 32u);
    // The server sends rows of its own: a price below 0 or of no asset kind would pay the buyer, and
    // a stack below 1 would sell nothing.
    if (_cost.count < 0 || _cost.type < ASSET_NONE || _cost.type > ASSET_ITEM || _stack < 1) {
        OutputString(OUTPUT_ERROR, 15, "goods[%u]: bad price (%d, %u, %d) or stack %d", _id, _cost.type, _cost.id,
            _cost.count, _stack);
        return false;
    }
    return true;
}
