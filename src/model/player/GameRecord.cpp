#include "src/model/player/GameRecord.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"

namespace
{

int saturatedSum(int a, int b)
{
    const int64_t sum = int64_t(a) + b;
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(sum);
}

} // namespace

void MapRecord::addGainGold(int n)
{
    if (n >= 1)
        _gain_gold = saturatedSum(_gain_gold, n);
}

void MapRecord::addGainExp(int n)
{
    _gain_exp = saturatedSum(_gain_exp, n);
}

void MapRecord::addKillMonster(int rank, int n)
{
    if (rank >= 1 && rank <= 3)
        _kill_monsters[rank - 1] = saturatedSum(_kill_monsters[rank - 1], n);
}

int MapRecord::getKillMonster(int rank) const
{
    return rank >= 1 && rank <= 3 ? _kill_monsters[rank - 1] : 0;
}

void MapRecord::forEachGainItem(const std::function<void(unsigned)>& fn) const
{
    MYLIB_CHECK_RETURN_VOID(fn);
    const std::vector<unsigned> keys = _gain_items;
    for (unsigned ik : keys)
        fn(ik);
}

void MapRecord::clear()
{
    _gain_gold = 0;
    _gain_exp = 0;
    for (int& kills : _kill_monsters)
        kills = 0;
    _gain_items.clear();
}

JsonObject* MapRecord::pack() const
{
    auto* record = new JsonObject();
    record->autorelease();
    record->setDictInt32("dead", _dead_count);
    record->setDictInt32("gold", _gain_gold);
    record->setDictInt32("exp", _gain_exp);
    record->setDictInt32("km1", _kill_monsters[0]);
    record->setDictInt32("km2", _kill_monsters[1]);
    record->setDictInt32("km3", _kill_monsters[2]);
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return record;
    auto* body = new JsonObject();
    auto* pages = new JsonObject();
    auto* pack = new JsonObject();
    for (unsigned ik : _gain_items) {
        EquipType slot = EQUIP_WEAPON;
        int page = 0;
        int position = -1;
        if (player->isBodyEquipmentWithIK(ik, &slot, &page)) {
            body->addArrayInt32(int(slot));
            pages->addArrayInt32(page);
        } else if (player->getPackage()->findItemWithIK(ik, &position)) {
            pack->addArrayInt32(position);
        }
    }
    record->setDictObject("body", body);
    // The page of each worn piece, beside its slot: the current page may change before the load.
    record->setDictObject("bpage", pages);
    record->setDictObject("pack", pack);
    body->release();
    pages->release();
    pack->release();
    return record;
}

void MapRecord::unpack(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN_VOID(dict);
    _dead_count = dict->intForKey("dead");
    _gain_gold = dict->intForKey("gold");
    _gain_exp = dict->intForKey("exp");
    _kill_monsters[0] = dict->intForKey("km1");
    _kill_monsters[1] = dict->intForKey("km2");
    _kill_monsters[2] = dict->intForKey("km3");
    _gain_items.clear();
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return;
    if (engine::Array* body = dict->arrayForKey("body")) {
        // A record without pages names the slots of the current page.
        engine::Array* pages = dict->arrayForKey("bpage");
        for (std::size_t i = 0; i < body->count(); ++i) {
            const int slot = std::atoi(body->stringAtIndex(i).c_str());
            if (slot < 0 || slot >= EQUIP_SLOT_COUNT)
                continue;
            const int page
                = pages && i < pages->count() ? std::atoi(pages->stringAtIndex(i).c_str()) : player->getCurEquipPage();
            if (Equipment* piece = player->getPageEquipment(page, EquipType(slot)))
                _gain_items.push_back(piece->getIndexKey());
        }
    }
    if (engine::Array* pack = dict->arrayForKey("pack")) {
        for (std::size_t i = 0; i < pack->count(); ++i) {
            if (Item* item = player->getPackage()->getItemWithIndex(std::atoi(pack->stringAtIndex(i).c_str())))
                _gain_items.push_back(item->getIndexKey());
        }
    }
}
