#include "src/model/player/Package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/model/player/PlayerFixture.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"

namespace
{

using player_fixture::PlayerFixture;

class PackageTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        _package = new Package();
    }

    void TearDown() override
    {
        _package->release();
        PlayerFixture::TearDown();
    }

    std::vector<int> counts() const
    {
        std::vector<int> list;
        _package->forEachItem([&list](Item* item) {
            list.push_back(item->getCount());
            return true;
        });
        return list;
    }

    Package* _package = nullptr;
};

TEST_F(PackageTest, StacksFillBeforeANewEntryStarts)
{
    Consumable* old = makeStack(500, 7);
    _package->addItem(old, false, nullptr);
    Consumable* big = makeStack(500, 25);
    std::vector<Item*> touched;
    EXPECT_EQ(_package->addItem(big, false, &touched), big);
    // The package never splits an item: what is left enters whole.
    EXPECT_EQ(counts(), (std::vector<int> { 10, 22 }));
    ASSERT_EQ(touched.size(), 2u);
    EXPECT_EQ(touched[0], big);
    EXPECT_EQ(touched[1], old);

    _package->clearAllItems();
    Consumable* eight = makeStack(500, 8);
    _package->addItem(eight, false, nullptr);
    Consumable* two = makeStack(500, 2);
    EXPECT_EQ(_package->addItem(two, false, nullptr), eight);
    EXPECT_EQ(_package->findItemWithIK(two->getIndexKey()), nullptr);
    EXPECT_EQ(counts(), (std::vector<int> { 10 }));
    Consumable* three = makeStack(500, 3);
    EXPECT_EQ(_package->addItem(three, false, nullptr), three);
    EXPECT_EQ(counts(), (std::vector<int> { 10, 3 }));
}

TEST_F(PackageTest, EndlessItemsAndEquipmentKeepTheirOwnEntries)
{
    Consumable* endless = makeStack(500, 4);
    endless->setOnlyEndless(true);
    _package->addItem(endless, false, nullptr);
    _package->addItem(makeStack(500, 2), false, nullptr);
    EXPECT_EQ(counts(), (std::vector<int> { 4, 2 }));
    _package->addItem(makePiece(20), false, nullptr);
    _package->addItem(makePiece(20), false, nullptr);
    EXPECT_EQ(_package->getItemCount(), 4);
    EXPECT_EQ(_package->addItem(nullptr, true, nullptr), nullptr);
    EXPECT_EQ(_package->addItem(makeStack(500, 0), false, nullptr) != nullptr, true);
    EXPECT_EQ(_package->getItemCount(), 4);
}

TEST_F(PackageTest, RemovalTakesFromTheLastEntriesFirst)
{
    Consumable* first = makeStack(500, 10);
    Consumable* last = makeStack(500, 3);
    _package->addItem(first, false, nullptr);
    _package->addItem(last, false, nullptr);
    EXPECT_EQ(_package->findItemWithID(500), last);
    unsigned lastIK = last->getIndexKey();
    EXPECT_EQ(_package->removeItemWithIDAndNumber(500, 5), (std::vector<unsigned> { lastIK }));
    EXPECT_EQ(counts(), (std::vector<int> { 8 }));
    EXPECT_TRUE(_package->removeItemWithIDAndNumber(0, 5).empty());
    EXPECT_TRUE(_package->removeItemWithIDAndNumber(4242, 5).empty());
    EXPECT_EQ(_package->findItemNumberWithID(500), 8);
    EXPECT_EQ(_package->findItemNumberWithID(0), 0);

    Item* out = nullptr;
    _package->removeItemWithIK(first->getIndexKey(), true, &out);
    EXPECT_EQ(out, first);
    EXPECT_EQ(_package->getItemCount(), 0);
    out->release();
}

TEST_F(PackageTest, SortPutsBoxesThenCostumesThenHigherQualityFirst)
{
    Consumable* potion = makeStack(500, 1); // quality 1
    Consumable* box = makeStack(503, 1); // lottery box, quality 2
    Equipment* hat = makePiece(40); // costume, quality 3
    Equipment* ring = makePiece(30); // quality 3
    Equipment* helm = makePiece(20); // quality 2, type 20
    Consumable* smallStack = makeStack(500, 1);
    smallStack->setDisplayCount(0);
    for (Item* item : std::vector<Item*> { potion, smallStack, helm, ring, hat, box })
        _package->addItem(item, false, nullptr);
    // The two potions are one entry of 2 by now; compare the order of the other entries.
    _package->sortItems();
    std::vector<Item*> order;
    _package->forEachItem([&order](Item* item) {
        order.push_back(item);
        return true;
    });
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], box);
    EXPECT_EQ(order[1], hat);
    EXPECT_EQ(order[2], ring);
    EXPECT_EQ(order[3], helm);
    EXPECT_EQ(order[4], potion);

    Consumable* a = makeStack(500, 3);
    Consumable* b = makeStack(500, 5);
    EXPECT_TRUE(Item::s_pack_compare(b, a));
    EXPECT_FALSE(Item::s_pack_compare(a, b));
}

TEST_F(PackageTest, RecordDropsEmptyStacksAndCopiesGetNewKeys)
{
    Consumable* potion = makeStack(500, 6);
    Equipment* helm = makePiece(20);
    _package->addItem(potion, false, nullptr);
    _package->addItem(helm, false, nullptr);
    std::string text = _package->pack()->generateJsonString();
    JsonObject parser;
    engine::Ref* parsed = parser.parseJsonAsObject(text.c_str(), -1);
    auto* records = dynamic_cast<engine::Array*>(parsed);
    ASSERT_NE(records, nullptr);
    records->dictAtIndex(0)->setString("num", "0");
    records->dictAtIndex(1)->setString("num", "0");
    Package* loaded = new Package();
    loaded->unpack(records);
    // The consumable of 0 units goes; the equipment piece stays whatever its count says.
    ASSERT_EQ(loaded->getItemCount(), 1);
    EXPECT_EQ(loaded->getItemWithIndex(0)->getTemplateID(), 20u);
    loaded->unpack(nullptr);
    EXPECT_EQ(loaded->getItemCount(), 0);

    loaded->copyFromOther(_package);
    ASSERT_EQ(loaded->getItemCount(), 2);
    EXPECT_EQ(loaded->findItemWithIK(potion->getIndexKey()), nullptr);
    EXPECT_EQ(loaded->findItemNumberWithID(500), 6);
    loaded->release();
    parsed->release();
}

} // namespace
