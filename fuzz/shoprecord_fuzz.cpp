// Fuzz target of the shop: the input's first zero-terminated part is an array of shop rows as the
// server sends them (JSON objects of the shop table's columns), the rest the "shop" record of a
// save. A row taken never has a price below 0, of no asset kind or a stack below 1; the shop that
// reads the record packs a record that reads back to the same record, and its offers leave the
// registry with it. The shop read is then used: every offer priced and described, the player's
// check of buying it, the recast pool's cost before and after a refresh, and what it packs then
// reads.
#include <climits>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/GameUse.h"
#include "fuzz/RecordText.h"
#include "src/control/GameController.h"
#include "src/model/player/GameAsset.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Shop.h"
#include "src/model/world/Entity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    fuzz::worldFloor();
    fuzz::Parts parts(data, size);
    if (auto* rows = dynamic_cast<engine::Array*>(fuzz::readRecord(parts.next()))) {
        for (std::size_t i = 0; i < rows->count(); ++i) {
            engine::Dictionary* row = rows->dictAtIndex(i);
            if (!row)
                continue;
            auto* temp = new GoodsTemplate();
            if (temp->initWithDataLine(row)) {
                FUZZ_CHECK(temp->_cost.count >= 0 && temp->_cost.type >= ASSET_NONE && temp->_cost.type <= ASSET_ITEM);
                FUZZ_CHECK(temp->_stack >= 1);
            }
            temp->release();
        }
    }
    EntityMgr* entities = EntityMgr::singleton();
    const std::size_t before = entities->getEntityCount();
    auto* shop = new Shop();
    shop->unpack(fuzz::readRecord(parts.rest()));
    const std::string once = fuzz::printed(shop->pack());
    auto* loaded = new Shop();
    loaded->unpack(fuzz::readRecord(once));
    FUZZ_CHECK(fuzz::printed(loaded->pack()) == once);
    loaded->release();
    fuzz::useShop(shop, GameController::singleton()->getMyPlayer());
    auto* played = new Shop();
    played->unpack(fuzz::readRecord(fuzz::printed(shop->pack())));
    played->release();
    shop->release();
    FUZZ_CHECK(entities->getEntityCount() == before);
    return 0;
}
