/*
 * Keeps the running totals of a run and turns them into a save record and back. Sums saturate, and
 * gained items are held as index keys in the order they came. Packing trades each key for the
 * place where the player holds the item, a worn slot with its page or a bag position; unpacking
 * looks up the item at that place and takes its present key. The player's equipment and bag must
 * therefore stand as they did at packing when a record is read.
 */
#include "src/model/player/GameRecord.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "mylib/common/numeric.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// A run gains at most one entry per worn slot of both pages and per bag entry.
const RecordKey kRunRecordKeys[] = {
    { "dead", RecordKind::INT, 0, INT32_MAX, 0 },
    { "gold", RecordKind::INT, 0, INT32_MAX, 0 },
    { "exp", RecordKind::INT, -INT32_MAX - 1, INT32_MAX, 0 },
    { "km1", RecordKind::INT, 0, INT32_MAX, 0 },
    { "km2", RecordKind::INT, 0, INT32_MAX, 0 },
    { "km3", RecordKind::INT, 0, INT32_MAX, 0 },
    { "body", RecordKind::ARRAY, 0, HERO_EQUIP_PAGES* EQUIP_SLOT_COUNT, 0 },
    { "bpage", RecordKind::ARRAY, 0, HERO_EQUIP_PAGES* EQUIP_SLOT_COUNT, 0 },
    { "pack", RecordKind::ARRAY, 0, 1000, 0 },
};

} // namespace

// Amounts below 1 are dropped, so a loss reported here cannot lower the tally. The saturating sum
// stops at the int limit instead of wrapping round to a negative number.
void MapRecord::addGainGold(int n)
{
    if (n >= 1)
        _gain_gold = SaturatingAdd<int>(_gain_gold, n);
}

// Negative amounts are taken here, unlike for gold, and the "exp" key of the record accordingly
// admits values below 0.
void MapRecord::addGainExp(int n)
{
    _gain_exp = SaturatingAdd<int>(_gain_exp, n);
}

// Rank 1 to 3 maps to index 0 to 2, so a kill of rank 3 ends up in "km3"; another rank changes
// nothing.
void MapRecord::addKillMonster(int rank, int n)
{
    if (rank >= 1 && rank <= 3)
        _kill_monsters[rank - 1] = SaturatingAdd<int>(_kill_monsters[rank - 1], n);
}

int MapRecord::getKillMonster(int rank) const
{
    return rank >= 1 && rank <= 3 ? _kill_monsters[rank - 1] : 0;
}

void MapRecord::forEachGainItem(const std::function<void(unsigned)>& fn) const
{
    MYLIB_CHECK_RETURN_VOID(fn);
    // The walk runs over a copy, so the callback may add items or clear the record; keys added
    // meanwhile are not visited.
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
    // Without a player the keys cannot be resolved to places, so the record then holds the six
    // numbers only.
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return record;
    auto* body = new JsonObject();
    auto* pages = new JsonObject();
    auto* pack = new JsonObject();
    // A key that is neither worn nor in the bag any more is left out of the record, so a reload
    // forgets that item.
    for (unsigned ik : _gain_items) {
        EquipType slot = EQUIP_WEAPON;
        int page = 0;
        int position = -1;
        if (player->isBodyEquipmentWithIK(ik, &slot, &page)) {
            body->addArrayInt32(int(slot));
            // Both lists must grow together, since entry i of one belongs to entry i of the other:
            // slot 2 on page 1 adds 2 to "body" and 1 to "bpage".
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
    const RecordReader reader(dict, "run record", kRunRecordKeys);
    _dead_count = reader.intValue("dead");
    _gain_gold = reader.intValue("gold");
    _gain_exp = reader.intValue("exp");
    _kill_monsters[0] = reader.intValue("km1");
    _kill_monsters[1] = reader.intValue("km2");
    _kill_monsters[2] = reader.intValue("km3");
    // The list is rebuilt with worn pieces first and bag items after them, so the order of gain is
    // not kept across a reload.
    _gain_items.clear();
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return;
    if (engine::Array* body = reader.arrayValue("body")) {
        // A record without pages names the slots of the current page.
        engine::Array* pages = reader.arrayValue("bpage");
        const std::size_t count = reader.boundedCount("body");
        const std::size_t pageCount = pages ? reader.boundedCount("bpage") : 0;
        for (std::size_t i = 0; i < count; ++i) {
            const int64_t slot = RecordElementInt(body->objectAtIndex(i), "run record: body", -1, EQUIP_SLOT_COUNT, -1);
            // Both -1 and EQUIP_SLOT_COUNT lie just outside the valid slots, and an entry with
            // either value is passed over.
            if (slot < 0 || slot >= EQUIP_SLOT_COUNT)
                continue;
            const int page = i < pageCount
                ? int(RecordElementInt(pages->objectAtIndex(i), "run record: bpage", 0, HERO_EQUIP_PAGES - 1, 0))
                : player->getCurEquipPage();
            if (Equipment* piece = player->getPageEquipment(page, EquipType(slot)))
                _gain_items.push_back(piece->getIndexKey());
        }
    }
    if (engine::Array* pack = reader.arrayValue("pack")) {
        const std::size_t count = reader.boundedCount("pack");
        for (std::size_t i = 0; i < count; ++i) {
            const int64_t position = RecordElementInt(pack->objectAtIndex(i), "run record: pack", -1, INT32_MAX, -1);
            if (position < 0)
                continue;
            if (Item* item = player->getPackage()->getItemWithIndex(int(position)))
                _gain_items.push_back(item->getIndexKey());
        }
    }
}
