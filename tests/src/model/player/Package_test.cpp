/*
 * Checks how the bag stores items: pouring units into open stacks, taking them out again, sorting,
 * scoring equipment, and reading and writing records. The fixture gives each test an empty package
 * of its own and two helpers, one that lays out potion stacks with chosen counts and one that
 * reads the counts back in bag order. The sorting tests run small scripts as the score formula and
 * count its calls, which shows when a stored score is used and when it is asked for again. The
 * last tests send records through JSON and try sizes and counts at their limits.
 */
#include "src/model/player/Package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/PlayerFixture.h"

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
        // The package goes first, so that its items are let go while the base fixture is still in
        // place.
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

    // Stacks of potion 500 (10 to a stack) side by side in order: each enters full, then takes its count.
    std::vector<Consumable*> fill(const std::vector<int>& stackCounts)
    {
        std::vector<Consumable*> stacks;
        // Entering full is what keeps the stacks apart. If stacks of 5 and 7 entered with those
        // counts, the second would pour into the first and leave 10 and 2.
        for (std::size_t i = 0; i < stackCounts.size(); ++i) {
            stacks.push_back(makeStack(500, 10));
            _package->addItem(stacks.back(), false, nullptr);
        }
        // The counts may be lowered only after the last stack is in; an open stack would swallow
        // units of the next one.
        for (std::size_t i = 0; i < stackCounts.size(); ++i)
            stacks[i]->setCount(stackCounts[i]);
        return stacks;
    }

    Package* _package = nullptr;
};

TEST_F(PackageTest, UnitsFillTheStacksInOrderAndTheRestEntersWhole)
{
    struct Case {
        const char* name;
        std::vector<int> before;
        int added;
        std::vector<int> after;
        int answer; // the stack of `before` that answers, -1 for the added item
        std::vector<int> touched; // -1 for the added item
    };
    // In the third case the stacks of 4 and 9 take 6 and 1 units, and the remaining 25 - 7 = 18
    // enter as one entry, although a stack normally holds 10. The touched list begins with the
    // added item and then names the stacks that took units, so the full stack 0 is missing. When
    // everything pours away, the answer is the stack that took the last units.
    const Case cases[] = {
        { "25 into an empty package: the package never splits an item", {}, 25, { 25 }, -1, { -1 } },
        { "25 over a stack of 7", { 7 }, 25, { 10, 22 }, -1, { -1, 0 } },
        { "25 over full and open stacks", { 10, 4, 9 }, 25, { 10, 10, 10, 18 }, -1, { -1, 1, 2 } },
        { "3 over 8 of 10", { 8 }, 3, { 10, 1 }, -1, { -1, 0 } },
        { "2 over 8 of 10 pour away", { 8 }, 2, { 10 }, 0, { -1, 0 } },
        { "8 over two open stacks pour away into both", { 5, 7 }, 8, { 10, 10 }, 1, { -1, 0, 1 } },
        { "none", { 4 }, 0, { 4 }, -1, { -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The package is shared by all cases, so leftovers would otherwise take part in the next
        // pour.
        _package->clearAllItems();
        std::vector<Consumable*> stacks = fill(c.before);
        Consumable* added = makeStack(500, c.added);
        std::vector<Item*> touched;
        Item* answer = _package->addItem(added, false, &touched);
        EXPECT_EQ(counts(), c.after);
        EXPECT_EQ(answer, c.answer < 0 ? static_cast<Item*>(added) : stacks[std::size_t(c.answer)]);
        // The lengths have to agree before the loop reads both lists with the same index.
        ASSERT_EQ(touched.size(), c.touched.size());
        for (std::size_t i = 0; i < touched.size(); ++i)
            EXPECT_EQ(touched[i], c.touched[i] < 0 ? static_cast<Item*>(added) : stacks[std::size_t(c.touched[i])]);
    }
}

TEST_F(PackageTest, RemovalTakesFromTheLastStacksBackwards)
{
    struct Case {
        const char* name;
        std::vector<int> before;
        unsigned templateId;
        int removed;
        std::vector<int> after;
        std::vector<int> gone; // stacks of `before` that left whole, in the order answered
    };
    // Taking 15 from 10, 10 and 3 empties the last stack (3), then the middle one (10), and takes
    // the missing 2 from the first, which keeps 8. Asking for more than is held empties the
    // package without failing.
    const Case cases[] = {
        { "5 of 10 and 3", { 10, 3 }, 500, 5, { 8 }, { 1 } },
        { "15 of 10, 10 and 3", { 10, 10, 3 }, 500, 15, { 8 }, { 2, 1 } },
        { "more than held", { 10, 3 }, 500, 30, {}, { 1, 0 } },
        { "exactly the last stack", { 10, 3 }, 500, 3, { 10 }, { 1 } },
        { "id 0", { 10 }, 0, 5, { 10 }, {} },
        { "an id not held", { 10 }, 4242, 5, { 10 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _package->clearAllItems();
        std::vector<Consumable*> stacks = fill(c.before);
        // The keys are collected before the removal, because the stacks that leave whole can no
        // longer be relied on afterwards.
        std::vector<unsigned> expected;
        for (int i : c.gone)
            expected.push_back(stacks[std::size_t(i)]->getIndexKey());
        EXPECT_EQ(_package->removeItemWithIDAndNumber(c.templateId, c.removed), expected);
        EXPECT_EQ(counts(), c.after);
    }
}

TEST_F(PackageTest, EndlessItemsAndEquipmentKeepTheirOwnEntries)
{
    Consumable* endless = makeStack(500, 4);
    // The endless mark closes a stack to others: there is room for 6 more units, yet the next 2
    // form their own entry.
    endless->setOnlyEndless(true);
    _package->addItem(endless, false, nullptr);
    _package->addItem(makeStack(500, 2), false, nullptr);
    EXPECT_EQ(counts(), (std::vector<int> { 4, 2 }));
    _package->addItem(makePiece(20), false, nullptr);
    _package->addItem(makePiece(20), false, nullptr);
    EXPECT_EQ(_package->getItemCount(), 4);
    EXPECT_EQ(_package->addItem(nullptr, true, nullptr), nullptr);
    // A stack of 0 units gets a non-null answer although no entry is added, so the answer alone
    // does not prove that something new is in the bag.
    EXPECT_EQ(_package->addItem(makeStack(500, 0), false, nullptr) != nullptr, true);
    EXPECT_EQ(_package->getItemCount(), 4);
}

TEST_F(PackageTest, LookupsAndRemovalByKey)
{
    Consumable* first = makeStack(500, 10);
    Consumable* last = makeStack(500, 3);
    _package->addItem(first, false, nullptr);
    _package->addItem(last, false, nullptr);
    // A lookup by template id answers the last stack, the same one that removal takes from first.
    // The number of units is summed over both stacks, 10 + 3.
    EXPECT_EQ(_package->findItemWithID(500), last);
    EXPECT_EQ(_package->findItemNumberWithID(500), 13);
    EXPECT_EQ(_package->findItemNumberWithID(0), 0);
    int position = -1;
    EXPECT_EQ(_package->findItemWithIK(last->getIndexKey(), &position), last);
    EXPECT_EQ(position, 1);

    // The removed item is handed out together with a reference, which the test has to release at
    // the end.
    Item* out = nullptr;
    _package->removeItemWithIK(first->getIndexKey(), true, &out);
    EXPECT_EQ(out, first);
    EXPECT_EQ(_package->getItemCount(), 1);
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
    // Six items went in, but the second potion poured into the first. The box leads with quality 2
    // ahead of pieces of quality 3, so its kind weighs more than quality; hat and ring are equal
    // in quality, and there the costume comes first.
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], box);
    EXPECT_EQ(order[1], hat);
    EXPECT_EQ(order[2], ring);
    EXPECT_EQ(order[3], helm);
    EXPECT_EQ(order[4], potion);

    Consumable* a = makeStack(500, 3);
    Consumable* b = makeStack(500, 5);
    // Of two stacks of the same item the larger one goes first. Asking in both directions shows
    // that the comparison is strict, as a sort needs.
    EXPECT_TRUE(Item::s_pack_compare(b, a));
    EXPECT_FALSE(Item::s_pack_compare(a, b));
}

TEST_F(PackageTest, PiecesAlikeInQualityAndKindSortByTheirScriptedScore)
{
    // The script answers the level as the score and counts its own calls in a global, which the
    // last check reads.
    startScripts("function CalEquipmentScore(e) scored = (scored or 0) + 1 return e.attr_lv end");
    std::vector<Equipment*> pieces;
    for (int level : { 3, 9, 1, 9, 5 }) {
        pieces.push_back(makePiece(20));
        pieces.back()->setAttribLevel(level);
        // Adding without sorting asks for no score, so the calls counted at the end all come from
        // the one sort.
        _package->addItem(pieces.back(), false, nullptr);
    }
    _package->sortItems();
    std::vector<int> levels;
    _package->forEachItem([&levels](Item* item) {
        levels.push_back(dynamic_cast<Equipment*>(item)->getAttribLevel());
        return true;
    });
    EXPECT_EQ(levels, (std::vector<int> { 9, 9, 5, 3, 1 }));
    // The two pieces of level 9 keep the order they came in.
    EXPECT_EQ(_package->getItemWithIndex(0), pieces[1]);
    EXPECT_EQ(_package->getItemWithIndex(1), pieces[3]);
    // One script call per piece and sort.
    EXPECT_EQ(eval("scored"), "5");
}

// Each add that sorts answers what sorting the whole bag with every score asked afresh answers,
// also after entries changed in place between the adds.
TEST_F(PackageTest, SortingAddsKeepTheOrderOfAFullSortWithFreshScores)
{
    startScripts("function CalEquipmentScore(e) local s = e.attr_lv * 10 + e.inte_lv "
                 "for _, a in ipairs(e.affix) do s = s + a.p1 end return s end");
    // This order asks the script directly for every piece and so goes past any score a piece has
    // kept. A stale stored score therefore shows up as a difference between the two orders.
    auto fresh = [](Item* a, Item* b) {
        auto score = [](Item* item) {
            auto* piece = dynamic_cast<Equipment*>(item);
            return piece ? ScriptMgr::singleton()->calEquipmentScore(piece) : item->getScore();
        };
        return ItemPackOrder(a, score(a), b, score(b));
    };
    const unsigned pieces[] = { 20, 30, 40, 21, 10 };
    const unsigned stacks[] = { 500, 503, 504, 502 };
    std::vector<Equipment*> made;
    // The remainders mix adds with changes at shifting places. At i = 4, for example, three pieces
    // exist and 28 % 3 = 1 picks the second, which is strengthened to level 4.
    for (int i = 0; i < 160; ++i) {
        // Changes in place that the next add has to see: a piece strengthened, a stack used.
        if (i % 9 == 4 && !made.empty())
            made[std::size_t(i * 7) % made.size()]->setIntensifyLevel(i % 6);
        if (i % 11 == 5 && _package->getItemCount() > 0) {
            Item* entry = _package->getItemWithIndex(i % _package->getItemCount());
            // The last unit is never taken, so a stack in the bag does not drop to 0 here.
            if (entry->getCount() > 1)
                entry->addCount(-1);
        }
        if (i % 13 == 6 && !made.empty())
            made[std::size_t(i * 3) % made.size()]->addAffix(EquipEffect::create(1, i % 17, 0));
        // The snapshot is taken after the changes but before the add. It holds pointers, so units
        // poured into a stack by the add are seen when the expected order is sorted.
        std::vector<Item*> expected;
        _package->forEachItem([&expected](Item* entry) {
            expected.push_back(entry);
            return true;
        });
        Item* item = nullptr;
        if (i % 3 == 2) {
            item = makeStack(stacks[std::size_t(i / 3) % 4], 1 + i % 4);
        } else {
            Equipment* piece = makePiece(pieces[std::size_t(i) % 5]);
            piece->setAttribLevel((i * 7) % 5);
            made.push_back(piece);
            item = piece;
        }
        _package->addItem(item, true, nullptr);
        // An item that poured away completely is not in the bag and must not be expected. One that
        // did enter is placed last, which decides its position among equals in the stable sort.
        if (_package->findItemWithIK(item->getIndexKey()))
            expected.push_back(item);
        std::stable_sort(expected.begin(), expected.end(), fresh);
        std::vector<Item*> order;
        _package->forEachItem([&order](Item* entry) {
            order.push_back(entry);
            return true;
        });
        // ASSERT ends the test at the first add that differs, since later orders would only carry
        // the same difference on.
        ASSERT_EQ(order, expected) << "after add " << i;
    }
}

// The score formula is a script call: a piece asks it again only when what it is given changes.
TEST_F(PackageTest, APieceAsksItsScoreAgainOnlyWhenWhatTheFormulaReadsChanges)
{
    // The formula reads the level, the strengthening, the remoulds, the base numbers and the
    // affixes, each with its own weight. At level 3, for instance, the first term alone gives
    // 300000.
    const char* formula = "function CalEquipmentScore(e) scored = (scored or 0) + 1 "
                          "local s = e.attr_lv * 100000 + e.inte_lv * 10000 + e.rem_count * 1000 "
                          "for _, a in ipairs(e.base) do s = s + a.p1 * 100 end "
                          "for _, a in ipairs(e.affix) do s = s + a.p1 end return s end";
    startScripts(formula);
    Equipment* piece = makePiece(20);
    piece->addBaseEffect(EquipEffect::create(9, 4, 0));
    piece->addAffix(EquipEffect::create(1, 2, 0));
    Consumable* gem = makeStack(501, 1);
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "nothing", [] {} },
        { "the level", [piece] { piece->setAttribLevel(3); } },
        { "the strengthening", [piece] { piece->setIntensifyLevel(2); } },
        { "the remoulds", [piece] { piece->setRemouldCount(1); } },
        { "a base number", [piece] { piece->setBaseAttribParam(0, 7, 0); } },
        { "an affix replaced", [piece] { piece->replaceAffix(0, EquipEffect::create(1, 5, 0)); } },
        { "an affix added", [piece] { piece->addAffix(EquipEffect::create(3, 1, 0)); } },
        { "a gem set", [piece, gem] { piece->inlayGemWithIndex(gem, 1); } },
        { "the scripts started anew", [this, formula] { startScripts(formula); } },
    };
    // After the scripts start anew the counter does not exist yet, so a missing value has to read
    // as 0.
    auto calls = [] { return std::stoi(eval("scored or 0")); };
    // The first request stores a score, so that the case "nothing" can expect no call at all.
    piece->getScore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The change has to come before the counter is read: restarting the scripts resets it, and
        // a count taken earlier would make the difference wrong.
        c.change();
        const int before = calls();
        const int score = piece->getScore();
        EXPECT_EQ(calls() - before, std::string(c.name) == "nothing" ? 0 : 1);
        // The second request must give the same score without another call. The direct script call
        // at the end of the loop comes last because it raises the counter itself.
        EXPECT_EQ(piece->getScore(), score);
        EXPECT_EQ(calls() - before, std::string(c.name) == "nothing" ? 0 : 1);
        EXPECT_EQ(score, ScriptMgr::singleton()->calEquipmentScore(piece));
    }
}

TEST_F(PackageTest, RecordDropsEmptyStacksAndCopiesGetNewKeys)
{
    Consumable* potion = makeStack(500, 6);
    Equipment* helm = makePiece(20);
    _package->addItem(potion, false, nullptr);
    _package->addItem(helm, false, nullptr);
    // The record takes the full way through JSON text, and both counts are then set to 0 by hand
    // to see how unpack treats them.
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
    // A null record empties the package, unlike a record that is refused for its size, which
    // changes nothing.
    loaded->unpack(nullptr);
    EXPECT_EQ(loaded->getItemCount(), 0);

    loaded->copyFromOther(_package);
    ASSERT_EQ(loaded->getItemCount(), 2);
    // The copies hold the same units under new index keys, so the key of the original potion finds
    // nothing in the copy.
    EXPECT_EQ(loaded->findItemWithIK(potion->getIndexKey()), nullptr);
    EXPECT_EQ(loaded->findItemNumberWithID(500), 6);
    loaded->release();
    parsed->release();
}

} // namespace

TEST_F(PackageTest, HostileRecordsAreBoundedAndCountsSaturate)
{
    struct Case {
        const char* name;
        int entries;
        bool taken;
    };
    // The limit is tested on both sides: a record with exactly the most entries is taken, and one
    // entry more is refused.
    const Case cases[] = {
        { "a full bag", 400, true },
        { "the most a record holds", int(Package::kMostRecordEntries), true },
        { "one more", int(Package::kMostRecordEntries) + 1, false },
        { "300,000 entries", 300000, false },
    };
    JsonObject parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _package->clearAllItems();
        // This stack is the marker: after a refusal it must still be there with its 6 units, and
        // after a success it must have been replaced.
        _package->addItem(makeStack(500, 6), false, nullptr);
        std::string text = "[";
        // Ore does not stack, so each record entry becomes a bag entry and the two numbers can be
        // compared directly.
        for (int i = 0; i < c.entries; ++i)
            text += std::string(i ? "," : "") + "{\"id\":502,\"tp\":45,\"num\":1}";
        text += "]";
        engine::Ref* parsed = parser.parseJsonAsObject(text.c_str(), -1);
        ASSERT_NE(parsed, nullptr);
        testing_support::OutputMaskGuard quiet(0);
        EXPECT_EQ(_package->unpack(dynamic_cast<engine::Array*>(parsed)), c.taken);
        parsed->release();
        if (c.taken) {
            EXPECT_EQ(_package->getItemCount(), c.entries);
        } else {
            // A refused record leaves the package as it was.
            ASSERT_EQ(_package->getItemCount(), 1);
            EXPECT_EQ(_package->findItemNumberWithID(500), 6);
        }
    }

    // Two entries of 2^31 - 1 units count 2^31 - 1 together.
    _package->clearAllItems();
    Consumable* first = makeStack(500, 1);
    first->setCount(INT32_MAX);
    Consumable* second = makeStack(500, 1);
    second->setCount(INT32_MAX);
    // The endless mark keeps the two stacks from merging, so the total has to be added up across
    // two entries.
    second->setOnlyEndless(true);
    _package->addItem(first, false, nullptr);
    _package->addItem(second, false, nullptr);
    ASSERT_EQ(_package->getItemCount(), 2);
    // The true sum is 4294967294, more than a 32-bit int can hold. A wrapped sum would read -2, as
    // if nothing were held, so the count has to stop at the largest value.
    EXPECT_EQ(_package->findItemNumberWithID(500), INT32_MAX);
}
