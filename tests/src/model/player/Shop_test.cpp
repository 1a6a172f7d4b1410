/*
 * Tests the shop in a running floor world, from the goods rows to the offers and the saved record.
 * Most tests swap the goods rows through setRows, refresh a storage and compare the offered row
 * ids. Others pack the shop or a single offer to JSON, read it back, and compare the text or the
 * counts, also with damaged and oversized records. Offers and the gems in their pieces are filed
 * in EntityMgr, so several tests compare its entity count before and after a change.
 */
#include "src/model/player/Shop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/FloorFixture.h"

namespace
{

using Cells = std::map<std::string, std::string>;

// A shop row: the given cells over a plain offer of one red flask in storage 1, group 1.
engine::Dictionary* goodsRow(unsigned id, const Cells& cells)
{
    Cells all = { { "ID", std::to_string(id) }, { "group", "1" }, { "type", "4" }, { "itemid", "400001" },
        { "stack", "1" }, { "storage", "1" } };
    // Given cells overwrite the plain ones, so an empty value such as { "group", "" } blanks a
    // column that would otherwise hold its plain value.
    for (const auto& cell : cells)
        all[cell.first] = cell.second;
    engine::Dictionary* row = engine::Dictionary::create();
    for (const auto& cell : all)
        row->setString(cell.first, cell.second);
    return row;
}

// Gives null when the template refuses the row. The template is autoreleased, so a caller who
// needs it for longer must file or retain it.
GoodsTemplate* readGoodsRow(unsigned id, const Cells& cells)
{
    auto* temp = new GoodsTemplate();
    temp->autorelease();
    return temp->initWithDataLine(goodsRow(id, cells)) ? temp : nullptr;
}

class ShopTest : public floor_fixture::FloorWorld
{
protected:
    void SetUp() override
    {
        FloorWorld::SetUp();
        shop = _gc->getShop();
        ASSERT_NE(shop, nullptr);
    }

    // Replaces the shop rows by these.
    void setRows(const std::vector<std::pair<unsigned, Cells>>& rows)
    {
        // Only the goods rows go; the item templates stay, since each row's itemid must still find
        // its item.
        EntityMgr::singleton()->clearTemplatesWithType("GoodsTemplate");
        for (const auto& row : rows) {
            GoodsTemplate* temp = readGoodsRow(row.first, row.second);
            ASSERT_NE(temp, nullptr) << row.first;
            EntityMgr::singleton()->addTemplate("GoodsTemplate", temp);
        }
    }

    // Keeps the order of the storage, so comparing the result also checks the order of the offers.
    static std::vector<unsigned> offeredIDs(SubShop* storage)
    {
        std::vector<unsigned> ids;
        for (int i = 0; i < storage->getGoodsCount(); ++i)
            ids.push_back(storage->getGoodsWithIndex(i)->getTemplate()->getID());
        return ids;
    }

    Shop* shop = nullptr;
};

// Makes rows with consecutive ids and the same cells: groupOf(7, 3, {}) gives rows 7, 8 and 9.
std::vector<std::pair<unsigned, Cells>> groupOf(unsigned firstID, int rows, const Cells& cells)
{
    std::vector<std::pair<unsigned, Cells>> list;
    for (int i = 0; i < rows; ++i)
        list.emplace_back(firstID + unsigned(i), cells);
    return list;
}

template <class T> std::vector<T> joined(std::vector<T> a, const std::vector<T>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each case replaces the rows, refreshes the main storage at a level and checks what is offered. A
// group cell such as "2;5" means group 2 with at most 5 offers.
TEST_F(ShopTest, ARefillTakesTheRowsOfTheStorageGroupByGroupUpToTwelve)
{
    struct Case {
        const char* name;
        std::vector<std::pair<unsigned, Cells>> rows;
        int level;
        std::vector<unsigned> offered; // empty with a count: only the count is checked
        int count;
    };
    const Case cases[] = {
        { "no row for the storage", groupOf(1, 3, { { "storage", "2;3" } }), 5, {}, 0 },
        { "three groups of 8 with quotas of 5 stop at twelve",
            joined(joined(groupOf(100, 8, { { "group", "1;5" } }), groupOf(200, 8, { { "group", "2;5" } })),
                groupOf(300, 8, { { "group", "3;5" } })),
            5, {}, 12 },
        { "a group smaller than its quota gives all its rows in id order", groupOf(7, 3, {}), 5, { 7, 8, 9 }, 3 },
        { "level bounds; 0 is no bound",
            { { 1, { { "minlevel", "10" } } }, { 2, { { "minlevel", "9" }, { "maxlevel", "9" } } },
                { 3, { { "maxlevel", "8" } } }, { 4, {} } },
            9, { 2, 4 }, 2 },
        { "the minimum level is reached", { { 1, { { "minlevel", "10" } } } }, 10, { 1 }, 1 },
        { "without a floor template the map counts as 0",
            { { 1, { { "mapid", "1005;1010" } } }, { 2, { { "mapid", "0;1005" } } } }, 5, { 2 }, 1 },
        { "version 1, group 0 and group 11 are never offered",
            { { 1, { { "version", "1" } } }, { 2, { { "group", "" } } }, { 3, { { "group", "11" } } },
                { 4, { { "version", "2" } } } },
            5, { 4 }, 1 },
        { "rows of unknown items are left out", { { 1, { { "itemid", "4242" } } }, { 2, {} } }, 5, { 2 }, 1 },
        { "gold needs no item", { { 1, { { "type", "1" }, { "itemid", "0" }, { "stack", "500" } } } }, 5, { 1 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRows(c.rows);
        // The storage still holds the offers of the case before, so an exact count also shows that
        // a refresh replaces them and does not add to them.
        shop->refreshShop(SHOP_STORAGE_MAIN, c.level);
        SubShop* storage = shop->getStorage(SHOP_STORAGE_MAIN);
        EXPECT_EQ(storage->getGoodsCount(), c.count);
        // With 8 rows for 5 places the shuffle decides which ids appear, so that case can only
        // check the count.
        if (!c.offered.empty()) {
            EXPECT_EQ(offeredIDs(storage), c.offered);
        }
    }
    // The 5 + 5 + 2 of the three groups, in group order.
    setRows(cases[1].rows);
    // The first two groups take 5 places each, which leaves 2 of the twelve for the third although
    // its quota is 5 as well.
    shop->refreshShop(SHOP_STORAGE_MAIN, 5);
    std::vector<unsigned> ids = offeredIDs(shop->getStorage(SHOP_STORAGE_MAIN));
    // Each group has 8 consecutive ids, so group 1 covers 100 to 107.
    auto inGroup = [&ids](unsigned first) {
        return std::count_if(ids.begin(), ids.end(), [first](unsigned id) { return id >= first && id < first + 8; });
    };
    EXPECT_EQ(inGroup(100), 5);
    EXPECT_EQ(inGroup(200), 5);
    EXPECT_EQ(inGroup(300), 2);
    // The ids rise from group to group, so a sorted list shows both that the groups keep their
    // order and that the rows picked within a group are back in id order.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

TEST_F(ShopTest, RowsBeyondTheQuotaAreLeftOutByTheShuffle)
{
    // Four rows compete for two places. The first swap turns 1, 2, 3, 4 into 4, 2, 3, 1; the first
    // two, 4 and 2, are kept and offered in id order as 2, 4.
    setRows(groupOf(1, 4, { { "group", "1;2" } }));
    // Position j swaps with j + draw % (4 - j): 0 with 3, then 1 and 2 stay.
    const std::vector<uint32_t> draws = { 3, 0, 0 };
    // Counts the draws. Four rows need three, because the last position has nothing left to swap
    // with; a fourth draw would wrap around to the first value and show up in the count below.
    std::size_t next = 0;
    engine::setRandomSource([&] { return draws[next++ % draws.size()]; });
    shop->refreshShop(SHOP_STORAGE_MAIN, 5);
    EXPECT_EQ(offeredIDs(shop->getStorage(SHOP_STORAGE_MAIN)), (std::vector<unsigned> { 2, 4 }));
    EXPECT_EQ(next, 3u);
}

TEST_F(ShopTest, OwnedRecipesAndLockedTicketsAreNotOffered)
{
    engine::Dictionary* ticket = engine::Dictionary::create();
    ticket->setString("ID", "610001");
    ticket->setString("Type", "47");
    ticket->setString("CanStack", "99");
    auto* ticketTemp = new ConsumableTemplate();
    ASSERT_TRUE(ticketTemp->initWithDataLine(ticket));
    // Filed under both names, because items are looked up by the general type as well as by their
    // own. The registry holds its own references, so the test can give up its one afterwards.
    EntityMgr::singleton()->addTemplate("ItemTemplate", ticketTemp);
    EntityMgr::singleton()->addTemplate("ConsumableTemplate", ticketTemp);
    ticketTemp->release();
    // 400050 teaches recipe 3; 610001 opens the endless mode.
    setRows({ { 1, { { "itemid", "400050" } } }, { 2, { { "itemid", "610001" } } } });
    SubShop* storage = shop->getStorage(SHOP_STORAGE_MAIN);
    // Recipe 3 is not yet known and function 9 is still locked, so only the recipe's row is
    // offered.
    shop->refreshShop(SHOP_STORAGE_MAIN, 5);
    EXPECT_EQ(offeredIDs(storage), (std::vector<unsigned> { 1 }));
    player->addRecipe(3, false);
    // Unlocking function 9 lets the ticket in, while the recipe just learned drops out: the same
    // two rows now give the opposite offer.
    _gc->setFunctionUnlock(9, true);
    shop->refreshShop(SHOP_STORAGE_MAIN, 5);
    EXPECT_EQ(offeredIDs(storage), (std::vector<unsigned> { 2 }));
}

TEST_F(ShopTest, OffersAreRegisteredWhileTheStorageHoldsThem)
{
    setRows(groupOf(1, 4, {}));
    shop->updateAllGoods();
    SubShop* storage = shop->getStorage(SHOP_STORAGE_MAIN);
    ASSERT_EQ(storage->getGoodsCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(EntityMgr::singleton()->findEntity(storage->getGoodsWithIndex(i)->getIndexKey()),
            storage->getGoodsWithIndex(i));
    // Counted with all four offers filed; the later counts are measured against it.
    const std::size_t held = EntityMgr::singleton()->getEntityCount();
    const unsigned sold = storage->getGoodsWithIndex(1)->getIndexKey();
    // The keys are noted before the removal, since the offers behind the sold one move up: those
    // at 0, 2 and 3 end at 0, 1 and 2.
    const std::vector<unsigned> others = { storage->getGoodsWithIndex(0)->getIndexKey(),
        storage->getGoodsWithIndex(2)->getIndexKey(), storage->getGoodsWithIndex(3)->getIndexKey() };
    shop->removeGoodsWithIK(sold);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(sold), nullptr);
    EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), held - 1);
    ASSERT_EQ(storage->getGoodsCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(storage->getGoodsWithIndex(i)->getIndexKey(), others[std::size_t(i)]);
    // Removing a key that is already gone changes nothing.
    shop->removeGoodsWithIK(sold);
    EXPECT_EQ(storage->getGoodsCount(), 3);
    // The refresh drops the three offers left and files four new ones, which brings the count back
    // to held. If the old ones stayed registered, it would be three higher.
    shop->refreshShop(SHOP_STORAGE_MAIN, 5);
    EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), held);
    // A number that belongs to no storage gives null.
    EXPECT_EQ(shop->getStorage(6), nullptr);
}

TEST_F(ShopTest, TheShopRecordRoundTripsItsOffersItemsAndPool)
{
    // The shipped rows: pieces with their drawn affixes among the offers.
    shop->updateAllGoods();
    // The paid refresh raises the recast count from 1 to 2, the number the loaded shop must show
    // below.
    shop->updateRecastPool(true);
    JsonObject* packed = shop->pack();
    const std::string text = packed->generateJsonString();
    JsonObject parser;
    // The parsed record belongs to the test, which edits it, reads it a second time and releases
    // it at the end.
    engine::Ref* record = parser.parseJsonAsObject(text.c_str(), -1);
    ASSERT_NE(record, nullptr);

    auto* loaded = new Shop();
    loaded->unpack(record);
    EXPECT_EQ(loaded->getRecastCount(), 2);
    EXPECT_EQ(loaded->getRecastAffixCount(), shop->getRecastAffixCount());
    // Packing the loaded shop again must give the same text, which compares every packed value at
    // once, drawn affixes included.
    EXPECT_EQ(loaded->pack()->generateJsonString(), text);
    for (int s = 0; s < SHOP_STORAGE_COUNT; ++s)
        EXPECT_EQ(loaded->getStorage(s)->getGoodsCount(), shop->getStorage(s)->getGoodsCount()) << s;

    // An old record without the count; a storage that is no array; a goods of an unknown row.
    auto* dict = dynamic_cast<engine::Dictionary*>(record);
    // A missing count is read as 0; the 2 from the first reading does not survive.
    dict->removeObjectForKey("rc");
    dict->dictForKey("storage")->setString("1", "none");
    // Row 4242 does not exist, so this one offer is dropped and the rest of the tower storage is
    // still read: one fewer than in the source shop.
    dict->dictForKey("storage")->arrayForKey("3")->dictAtIndex(0)->setString("id", "4242");
    // Without a stored pool the loaded shop still ends up with as many affixes as before.
    dict->removeObjectForKey("recast");
    engine::LogCapture log;
    // Opens the output mask so that the failed check for the unknown row reaches the capture.
    SetOutputMask(0xff000000u);
    loaded->unpack(record);
    EXPECT_EQ(loaded->getRecastCount(), 0);
    EXPECT_EQ(loaded->getStorage(SHOP_STORAGE_MAIN)->getGoodsCount(), 0);
    EXPECT_EQ(loaded->getStorage(SHOP_STORAGE_TOWER)->getGoodsCount(),
        shop->getStorage(SHOP_STORAGE_TOWER)->getGoodsCount() - 1);
    EXPECT_EQ(loaded->getRecastAffixCount(), shop->getRecastAffixCount());
    EXPECT_TRUE(log.contains("check failed: _temp"));
    loaded->release();
    record->release();
}

TEST_F(ShopTest, HostileShopRecordsReadWithinTheirBounds)
{
    testing_support::OutputMaskGuard quiet(0);
    shop->updateAllGoods();
    shop->updateRecastPool(true);
    // A real offer and a real affix serve as the repeated entries, so that the limits on the
    // number of entries decide the result, not bad content.
    const std::string offer = shop->getStorage(SHOP_STORAGE_TOWER)->getGoodsWithIndex(0)->pack()->generateJsonString();
    const std::string affix = FormatEffectRecord(shop->getRecastAffixWithIndex(0), false);
    std::string offers = "[" + offer;
    // The first three entries cannot be read as affixes: plain text, a negative number and one
    // beyond 32 bits. They still use up places in the list.
    std::string affixes = "[\"x\",\"-1,2,3\",\"99999999999,1,1\"";
    for (int i = 0; i < 100; ++i) {
        offers += "," + offer;
        affixes += ",\"" + affix + "\"";
    }
    // A negative affixes value means that the pool must keep the size it had before the record was
    // read.
    struct Case {
        std::string json;
        int recastCount;
        int towerOffers;
        int affixes;
    };
    // The last record lists 101 offers and 103 affixes. Reading stops after 64 entries, so 64
    // offers remain, and 64 affix entries less the three unreadable ones leave 61. A count of 1e12
    // is cut to the largest int; text and negative counts become 0.
    const Case cases[] = {
        { R"({"rc":"x","storage":[],"recast":{}})", 0, 0, -1 },
        { R"({"rc":-3})", 0, 0, -1 },
        { R"({"rc":1e12,"storage":{"3":)" + offers + "]},\"recast\":" + affixes + "]}", 2147483647, 64, 61 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 60));
        auto* loaded = new Shop();
        // Taken before unpack, because the first two records bring no usable pool and the new
        // shop's own one must remain.
        const int before = loaded->getRecastAffixCount();
        JsonObject parser;
        engine::Ref* record = parser.parseJsonAsObject(c.json.c_str(), -1);
        ASSERT_NE(record, nullptr);
        loaded->unpack(record);
        EXPECT_EQ(loaded->getRecastCount(), c.recastCount);
        EXPECT_EQ(loaded->getStorage(SHOP_STORAGE_TOWER)->getGoodsCount(), c.towerOffers);
        EXPECT_EQ(loaded->getRecastAffixCount(), c.affixes < 0 ? before : c.affixes);
        loaded->release();
        record->release();
    }
    // The count at the top of its range stays there when a refresh counts.
    shop->setRecastCount(2147483647);
    // One more than 2147483647 would overflow an int, so the count has to stop there.
    shop->updateRecastPool(true);
    EXPECT_EQ(shop->getRecastCount(), 2147483647);
}

TEST_F(ShopTest, PaidPoolRefreshesCountAndCostTheirTurn)
{
    // A reset sets the count to 1, not 0, so the first refresh already costs 10 and the second 20.
    shop->resetRecastCount();
    EXPECT_EQ(shop->getRecastPoolCost(), 10);
    shop->updateRecastPool(true);
    EXPECT_EQ(shop->getRecastPoolCost(), 20);
    shop->updateRecastPool(true);
    EXPECT_EQ(shop->getRecastCount(), 3);
    // The pool holds six affixes, at indexes 0 to 5; index 6 gives null.
    ASSERT_EQ(shop->getRecastAffixCount(), 6);
    EXPECT_NE(shop->getRecastAffixWithIndex(5), nullptr);
    EXPECT_EQ(shop->getRecastAffixWithIndex(6), nullptr);
    // An unpaid refresh leaves the count alone, so it does not make the next paid one dearer.
    shop->updateRecastPool(false);
    EXPECT_EQ(shop->getRecastCount(), 3);
}

TEST_F(ShopTest, GoodsRowsAndTheirOffers)
{
    struct Case {
        const char* name;
        Cells cells;
        bool accepted;
        int group;
        int quota;
        GameAsset cost;
    };
    // A price needs all three numbers, kind, id and amount; with fewer the row is accepted without
    // a fixed price. For refused rows the expected group, quota and cost are only fillers.
    const Case cases[] = {
        { "one group number: quota 12", { { "group", "3" } }, true, 3, 12, {} },
        { "group and quota", { { "group", "3;2" } }, true, 3, 2, {} },
        { "empty group", { { "group", "" } }, true, 0, 12, {} },
        { "a fixed price of 30 diamonds", { { "cost", "2;0;30" } }, true, 1, 12, { 2, 0, 30 } },
        { "two numbers are no price", { { "cost", "2;0" } }, true, 1, 12, {} },
        // Rows from the server are read alike: a price that would pay the buyer refuses the row.
        { "a negative price", { { "cost", "1;0;-50" } }, false, 0, 0, {} },
        { "a price of no asset kind", { { "cost", "7;0;5" } }, false, 0, 0, {} },
        { "a stack of nothing", { { "stack", "0" } }, false, 0, 0, {} },
        { "a negative stack", { { "stack", "-5" } }, false, 0, 0, {} },
    };
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsTemplate* temp = readGoodsRow(9, c.cells);
        ASSERT_EQ(temp != nullptr, c.accepted);
        // A refused row has no template to compare, so the case ends here.
        if (!temp)
            continue;
        EXPECT_EQ(temp->_group, c.group);
        EXPECT_EQ(temp->_quota, c.quota);
        EXPECT_EQ(temp->_cost, c.cost);
    }
    // The message names the row id, the price as it was read and the stack, which is 1 here
    // because the bad price alone refused the row.
    EXPECT_TRUE(log.contains("goods[9]: bad price (1, 0, -50) or stack 1"));

    setRows({ { 1, { { "type", "1" }, { "itemid", "0" }, { "stack", "500" } } }, { 2, { { "stack", "50" } } },
        { 3, { { "cost", "2;0;30" } } } });
    Goods* gold = EntityMgr::singleton()->createEntity<Goods>(1);
    ASSERT_NE(gold, nullptr);
    // Gold is only an amount, so the offer carries no item and callers must expect null.
    EXPECT_EQ(gold->getItem(), nullptr);
    Goods* flasks = EntityMgr::singleton()->createEntity<Goods>(2);
    ASSERT_NE(flasks->getItem(), nullptr);
    // 50 flasks to a purchase, cut to the 20 that one stack holds; a shop item is not new.
    EXPECT_EQ(flasks->getItem()->getCount(), 20);
    EXPECT_FALSE(flasks->getItem()->isNew());
    // The price fixed in the row is used as it stands: 30 diamonds.
    EXPECT_EQ(EntityMgr::singleton()->createEntity<Goods>(3)->getCost(), GameAsset(2, 0, 30));
    // Without a goods row of that id nothing is created.
    EXPECT_EQ(EntityMgr::singleton()->createEntity<Goods>(42), nullptr);
}

TEST_F(ShopTest, OffersSortByGroupThenRow)
{
    // The group 2 row has the lowest id, so sorting by id alone would put 700 first; the expected
    // 800, 900, 700 needs the group to count before the id.
    setRows({ { 900, { { "group", "1" } } }, { 800, { { "group", "1" } } }, { 700, { { "group", "2" } } } });
    std::vector<Goods*> offers;
    for (unsigned id : { 700u, 900u, 800u })
        offers.push_back(EntityMgr::singleton()->createEntity<Goods>(id));
    std::sort(offers.begin(), offers.end(), [](Goods* a, Goods* b) { return Goods::s_shop_compare(a, b); });
    std::vector<unsigned> ids;
    for (Goods* goods : offers)
        ids.push_back(goods->getTemplate()->getID());
    EXPECT_EQ(ids, (std::vector<unsigned> { 800, 900, 700 }));
}

TEST_F(ShopTest, AnOfferKeepsTheExactPieceThroughItsRecord)
{
    setRows({ { 1, { { "itemid", "100003" } } } });
    Goods* axe = EntityMgr::singleton()->createEntity<Goods>(1);
    ASSERT_NE(axe, nullptr);
    auto* piece = dynamic_cast<Equipment*>(axe->getItem());
    ASSERT_NE(piece, nullptr);
    // A piece without affixes would make the comparison below prove little, since the drawn
    // affixes are what a newly made piece could get differently.
    ASSERT_GT(piece->getAffixCount(), 0);
    const std::string text = axe->pack()->generateJsonString();
    JsonObject parser;
    engine::Ref* record = parser.parseJsonAsObject(text.c_str(), -1);
    auto* loaded = new Goods();
    ASSERT_TRUE(loaded->unpack(dynamic_cast<engine::Dictionary*>(record)));
    // The same text means that the piece was restored from its record and not drawn again.
    EXPECT_EQ(loaded->pack()->generateJsonString(), text);
    loaded->release();
    record->release();
}

// A piece read back from the shop's record registers its gems; they leave the registry with the
// offer, however it goes, unless the piece has been taken into play on its own (bought).
TEST_F(ShopTest, AnOffersGemsLeaveTheRegistryWithTheOffer)
{
    setRows({ { 1, { { "itemid", "100003" } } } });
    Goods* axe = EntityMgr::singleton()->createEntity<Goods>(1);
    ASSERT_NE(axe, nullptr);
    JsonObject parser;
    // The brackets turn the single offer into a list, the form in which a storage reads its
    // offers.
    engine::Ref* record = parser.parseJsonAsObject(("[" + axe->pack()->generateJsonString() + "]").c_str(), -1);
    ASSERT_NE(record, nullptr);
    auto* gem = engine::Dictionary::create();
    gem->setString("id", "400020");
    gem->setString("num", "1");
    auto* gems = engine::Dictionary::create();
    // The key is the gem's place in the piece, read back below with getGemWithIndex(0).
    gems->setObject(gem, "0");
    // Puts the gem into the item part ("it") of the first offer. The record is changed instead of
    // the live piece because reading it is what registers the gem.
    dynamic_cast<engine::Array*>(record)->dictAtIndex(0)->dictForKey("it")->setObject(gems, "gem");

    struct Case {
        const char* name;
        bool bought;
        std::function<void(SubShop*)> retire;
    };
    // Three ways for an offer to go, and the sale again with the piece in play. The refill leaves
    // the hidden storage empty because the only row lists storage 1, and reading a null record
    // clears the storage.
    const Case cases[] = {
        { "sold", false,
            [](SubShop* storage) { storage->removeGoodsWithIK(storage->getGoodsWithIndex(0)->getIndexKey()); } },
        { "refilled", false, [](SubShop* storage) { storage->updateGoods(SHOP_STORAGE_HIDDEN, 1); } },
        { "read again", false, [](SubShop* storage) { storage->unpack(nullptr); } },
        { "bought", true,
            [](SubShop* storage) { storage->removeGoodsWithIK(storage->getGoodsWithIndex(0)->getIndexKey()); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubShop* storage = shop->getStorage(SHOP_STORAGE_HIDDEN);
        const size_t before = EntityMgr::singleton()->getEntityCount();
        storage->unpack(record);
        ASSERT_EQ(storage->getGoodsCount(), 1);
        auto* piece = dynamic_cast<Equipment*>(storage->getGoodsWithIndex(0)->getItem());
        ASSERT_NE(piece, nullptr);
        ASSERT_NE(piece->getGemWithIndex(0), nullptr);
        const unsigned gemKey = piece->getGemWithIndex(0)->getIndexKey();
        EXPECT_EQ(EntityMgr::singleton()->findEntity(gemKey), piece->getGemWithIndex(0));
        // Two new entries: the offer and its gem. The piece itself is not registered while it is
        // only on offer.
        EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), before + 2);
        // Keeps the piece alive after its offer has gone, so that the bought case can still take
        // it out of the registry.
        piece->retain();
        if (c.bought) {
            // Registering the piece itself is what marks it as bought, and it happens before the
            // offer goes, so its gem must stay.
            ASSERT_TRUE(EntityMgr::singleton()->addEntity(piece));
        }
        c.retire(storage);
        EXPECT_EQ(storage->getGoodsCount(), 0);
        EXPECT_EQ(EntityMgr::singleton()->findEntity(gemKey) != nullptr, c.bought);
        if (c.bought) {
            // Taking the bought piece out of the registry takes its gem along, so the count
            // returns to its start in this case too.
            EXPECT_TRUE(EntityMgr::singleton()->removeEntity(piece));
        }
        EXPECT_EQ(EntityMgr::singleton()->findEntity(gemKey), nullptr);
        EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), before);
        piece->release();
    }
    record->release();
}

} // namespace
