/*
 * Checks the tally of one run: gold, experience, kills by rank, deaths and the items gained. The
 * player feeds its own record as it earns and kills, while other tests fill a separate record by
 * hand. Gained items are held by index key during play but saved by where they lie, as a body slot
 * with its page or a place in the bag. Loading therefore looks them up again in the player's
 * present equipment and bag, so those have to be in place before unpack is called.
 */
#include "src/model/player/GameRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/FloorFixture.h"
#include "src/model/world/Monster.h"
#include "support/records.h"

namespace
{

using testing_support::reread;

class MapRecordTest : public floor_fixture::FloorWorld
{
protected:
    // Collects the keys in the order the record walks them, which the tests rely on when they
    // compare whole lists.
    static std::vector<unsigned> gained(const MapRecord& record)
    {
        std::vector<unsigned> keys;
        record.forEachGainItem([&keys](unsigned ik) { keys.push_back(ik); });
        return keys;
    }

    Item* makeItem(unsigned templateId)
    {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", std::to_string(templateId));
        data->setString("lv", "1");
        return Item::createWithIDAndData(templateId, data);
    }
};

TEST_F(MapRecordTest, TalliesCountOnlyWhatTheyShould)
{
    struct Case {
        const char* name;
        std::function<void(MapRecord&)> change;
        int gold;
        int exp;
        std::vector<int> kills;
    };
    // Each row starts with a fresh record. Kills are listed for ranks 1, 2 and 3, so three of rank
    // 2, one of rank 1 and two of rank 3 read as 1, 3, 2. Ranks 0 and 4 fall outside and change
    // nothing.
    const Case cases[] = {
        { "gold of 0 or below is ignored", [](MapRecord& r) { r.addGainGold(0), r.addGainGold(-5); }, 0, 0,
            { 0, 0, 0 } },
        { "gold", [](MapRecord& r) { r.addGainGold(30), r.addGainGold(12); }, 42, 0, { 0, 0, 0 } },
        { "experience of either sign", [](MapRecord& r) { r.addGainExp(10), r.addGainExp(-15); }, 0, -5, { 0, 0, 0 } },
        { "bosses are not counted", [](MapRecord& r) { r.addKillMonster(4, 1), r.addKillMonster(0, 2); }, 0, 0,
            { 0, 0, 0 } },
        { "kills by rank", [](MapRecord& r) { r.addKillMonster(2, 3), r.addKillMonster(1, 1), r.addKillMonster(3, 2); },
            0, 0, { 1, 3, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapRecord record;
        c.change(record);
        EXPECT_EQ(record.getGainGold(), c.gold);
        EXPECT_EQ(record.getGainExp(), c.exp);
        EXPECT_EQ((std::vector<int> { record.getKillMonster(1), record.getKillMonster(2), record.getKillMonster(3) }),
            c.kills);
    }

    // Deaths can be set here through a saved record. They must survive clear, while gold and items
    // are wiped.
    engine::Dictionary* old = engine::Dictionary::create();
    old->setString("dead", "2");
    MapRecord record;
    record.unpack(old);
    record.addGainGold(5);
    record.addGainItem(7);
    record.clear();
    EXPECT_EQ(record.getDeadCount(), 2);
    EXPECT_EQ(record.getGainGold(), 0);
    EXPECT_TRUE(gained(record).empty());
}

TEST_F(MapRecordTest, ThePlayerReportsGainsKillsAndItems)
{
    MapRecord* record = player->getMapRecord();
    // Drops whatever was recorded while the world was set up, so the sums below start from 0.
    record->clear();
    player->addGold(ASSET_OP_SCRIPT, 40);
    // Spending is no negative gain: the record stays at 40 although the purse loses 10.
    player->addGold(ASSET_OP_SCRIPT, -10);
    player->addExp(ASSET_OP_SCRIPT, 25, nullptr, nullptr);
    Item* flask = player->addNewItemToPackage(ASSET_OP_SCRIPT, makeItem(400001));
    ASSERT_NE(flask, nullptr);
    engine::Dictionary* request = engine::Dictionary::create();
    request->setInt("id", 1001);
    request->setInt("r", 2);
    request->setInt("lv", 1);
    Monster* elite = EntityMgr::singleton()->createEntity<Monster>(0, request);
    ASSERT_NE(elite, nullptr);
    EXPECT_EQ(record->getGainGold(), 40);
    EXPECT_EQ(record->getGainExp(), 25);
    // The gold a kill pays is not fixed here, so the test measures how much the purse grew and
    // expects the record to grow by the same amount.
    const int goldBefore = player->getGold();
    player->onKillUnit(elite, KillMode::DIRECT);
    EXPECT_GT(player->getGold(), goldBefore);
    EXPECT_EQ(record->getGainGold(), 40 + player->getGold() - goldBefore);
    EXPECT_GT(record->getGainExp(), 25);
    EXPECT_EQ(record->getKillMonster(2), 1);
    std::vector<unsigned> keys = gained(*record);
    // The kill may add drops of its own after the flask, so only the first key is compared.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys[0], flask->getIndexKey());
}

TEST_F(MapRecordTest, GainedItemsAreSavedByWhereTheyLie)
{
    Item* helm = player->addNewItemToPackage(ASSET_OP_SCRIPT, makeItem(120001));
    Item* sold = player->addNewItemToPackage(ASSET_OP_SCRIPT, makeItem(400030));
    auto* sword = dynamic_cast<Equipment*>(makeItem(100001));
    ASSERT_NE(helm, nullptr);
    ASSERT_NE(sword, nullptr);
    EntityMgr::singleton()->addEntity(sword);
    player->addEquipment(sword, false);
    // The item leaves the bag but its key is still added to the record below. With no place left
    // to name, it must be missing from the saved lists.
    player->removeItemFromBodyAndPackage(ASSET_OP_SCRIPT, sold->getIndexKey(), false, true);
    int helmPlace = -1;
    // The place is asked for after the sale, since taking an item out could move the others.
    ASSERT_NE(player->getPackage()->findItemWithIK(helm->getIndexKey(), &helmPlace), nullptr);

    MapRecord record;
    record.addGainItem(helm->getIndexKey());
    record.addGainItem(sold->getIndexKey());
    record.addGainItem(sword->getIndexKey());
    engine::Dictionary* saved = reread(record.pack());
    ASSERT_NE(saved->arrayForKey("body"), nullptr);
    ASSERT_NE(saved->arrayForKey("pack"), nullptr);
    // The sword is the one worn piece, saved as slot 0. The bag list holds just the helm, as the
    // sold item has no entry.
    EXPECT_EQ(saved->arrayForKey("body")->count(), 1u);
    EXPECT_EQ(saved->arrayForKey("body")->stringAtIndex(0), "0");
    EXPECT_EQ(saved->arrayForKey("pack")->count(), 1u);
    EXPECT_EQ(saved->arrayForKey("pack")->stringAtIndex(0), std::to_string(helmPlace));

    // Read back: the worn pieces first, then the bag; a place beyond the bag is passed over.
    saved->arrayForKey("pack")->addString("99");
    MapRecord loaded;
    loaded.unpack(saved);
    // The sword comes first although the helm was added before it, because the saved form keeps
    // two lists and not the order of gain.
    EXPECT_EQ(gained(loaded), (std::vector<unsigned> { sword->getIndexKey(), helm->getIndexKey() }));
    EXPECT_EQ(loaded.pack()->generateJsonString(), record.pack()->generateJsonString());

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    // A missing record is reported and leaves the loaded items as they were, so both keys are
    // still there.
    loaded.unpack(nullptr);
    EXPECT_TRUE(log.contains("check failed: dict"));
    EXPECT_EQ(gained(loaded).size(), 2u);
}

TEST_F(MapRecordTest, WornPiecesAreFoundOnTheirOwnPageAfterAPageChange)
{
    // Switches to the page before putting the piece on and leaves the player on that page, so the
    // caller has to switch back if it needs another one.
    auto wear = [this](int page, unsigned templateId) {
        auto* piece = dynamic_cast<Equipment*>(makeItem(templateId));
        EXPECT_NE(piece, nullptr);
        EntityMgr::singleton()->addEntity(piece);
        player->setCurEquipPage(page);
        player->addEquipment(piece, false);
        return piece;
    };
    // Both pieces come from the same template and sit in the same slot of different pages. Their
    // index keys are what tells them apart.
    Equipment* first = wear(0, 100001);
    Equipment* second = wear(1, 100001);
    player->setCurEquipPage(0);
    MapRecord record;
    // The piece is on page 1 while page 0 is current, so packing has to search beyond the current
    // page and save the page along with the slot.
    record.addGainItem(second->getIndexKey());
    engine::Dictionary* saved = reread(record.pack());

    // The player switches pages between the save and the load: the record still names the piece
    // it was written for, not the one now worn in that slot.
    player->setCurEquipPage(1);
    MapRecord loaded;
    loaded.unpack(saved);
    EXPECT_EQ(gained(loaded), (std::vector<unsigned> { second->getIndexKey() }));
    // Loading with the other page current must give the same piece, which shows that the saved
    // page decides.
    player->setCurEquipPage(0);
    loaded.unpack(saved);
    EXPECT_EQ(gained(loaded), (std::vector<unsigned> { second->getIndexKey() }));

    // An older record without pages names the slot of the current page.
    saved->removeObjectForKey("bpage");
    loaded.unpack(saved);
    // Page 0 is current at this point, so the bare slot now leads to the first piece.
    EXPECT_EQ(gained(loaded), (std::vector<unsigned> { first->getIndexKey() }));
}

} // namespace

namespace
{

// Feeds records with wrong types and extreme numbers through the JSON parser, as a damaged save
// would arrive, and expects each field to end up inside its range.
TEST_F(MapRecordTest, HostileRunRecordsReadWithinTheirRanges)
{
    testing_support::OutputMaskGuard quiet(0);
    struct Case {
        const char* json;
        int dead;
        int gold;
        int kills;
        std::size_t items;
    };
    // Negative numbers, text such as "9x" and an array in place of a number read as 0, while 4e12
    // and 2147483648 stop at 2147483647. Places and slots that are negative or too large name no
    // item, and an object where a list belongs is passed over.
    const Case cases[] = {
        { R"({"dead":-3,"gold":"9x","km1":[1],"pack":["x",-1,9e99]})", 0, 0, 0, 0 },
        { R"({"dead":4e12,"gold":-8,"km1":2147483648,"body":[-1,99],"bpage":[7]})", 2147483647, 0, 2147483647, 0 },
        { R"({"body":{},"pack":{"0":0}})", 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        MapRecord record;
        JsonObject parser;
        engine::Ref* parsed = parser.parseJsonAsObject(c.json, -1);
        ASSERT_NE(parsed, nullptr);
        parsed->autorelease();
        record.unpack(dynamic_cast<engine::Dictionary*>(parsed));
        EXPECT_EQ(record.getDeadCount(), c.dead);
        EXPECT_EQ(record.getGainGold(), c.gold);
        EXPECT_EQ(record.getKillMonster(1), c.kills);
        EXPECT_EQ(gained(record).size(), c.items);
    }

    // A negative death count read into the player's run neither revives for free nor pays stones.
    engine::Dictionary* dead = engine::Dictionary::create();
    // The count reads as 0 and not as -5, so the price is worked out as for a run without deaths:
    // diamonds, and more than none of them.
    dead->setString("dead", "-5");
    player->getMapRecord()->unpack(dead);
    const GameAsset cost = player->getResurgeCost();
    EXPECT_EQ(cost.type, ASSET_DIAMOND);
    EXPECT_GT(cost.count, 0);
    // A gain at the top of its range stays there.
    player->getMapRecord()->setGainGold(2147483647);
    // Adding 10 to the largest int would overflow, so the sum has to stay at the limit.
    player->getMapRecord()->addGainGold(10);
    EXPECT_EQ(player->getMapRecord()->getGainGold(), 2147483647);
}

} // namespace
