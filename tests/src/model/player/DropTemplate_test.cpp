/*
 * Builds drop groups from single table rows and checks which item id stands at each index and
 * which one a random draw picks. A cell lists "id,weight" items split by semicolons, and an id
 * takes as many places as its weight. Draws run through a replaceable random source, so each
 * expected id can be worked out beforehand.
 */
#include "src/model/player/DropTemplate.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "src/model/world/Entity.h"
#include "support/outputmask.h"

namespace
{

// Returns null when the row is refused. Otherwise the template belongs to the autorelease pool and
// needs no release by the caller.
DropTemplate* readRow(const std::string& id, const std::string& cell)
{
    engine::Dictionary* row = engine::Dictionary::create();
    row->setString("ID", id);
    row->setString("DropGroup", cell);
    auto* temp = new DropTemplate();
    if (!temp->initWithDataLine(row)) {
        temp->release();
        return nullptr;
    }
    temp->autorelease();
    return temp;
}

class DropTemplateTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The random source is global, so a fixed draw left in place would leak into later tests.
        engine::setRandomSource({});
        engine::AutoreleasePool::getInstance()->clear();
    }

    testing_support::OutputMaskGuard _mask { 0 };
};

TEST_F(DropTemplateTest, IdsAreRepeatedByTheirWeights)
{
    struct Case {
        const char* cell;
        std::vector<unsigned> entries;
    };
    // A missing weight counts as 1, so "7,3;9" has four places. Weights of 0 or below give none.
    const Case cases[] = {
        { "7,3;9", { 7, 7, 7, 9 } }, { "7,0;9,-2;11,1", { 11 } }, { "", {} },
        { "5,2;;x;6", { 5, 5, 6 } }, // items without an id add nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        DropTemplate* drop = readRow("1", c.cell);
        ASSERT_NE(drop, nullptr);
        ASSERT_EQ(drop->getItemCount(), int(c.entries.size()));
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(drop->getItemIDWithIndex(int(i)), c.entries[i]);
        EXPECT_EQ(drop->getItemIDWithIndex(int(c.entries.size())), 0u);
    }
    EXPECT_EQ(readRow("1", "")->getRandomItemID(), 0u);
    EXPECT_EQ(readRow("1", "")->getItemTemplateWithIndex(0), nullptr);
}

TEST_F(DropTemplateTest, DrawIsUniformOverTheEntries)
{
    DropTemplate* drop = readRow("2", "7,3;9");
    // With four places the draw is taken modulo 4: 0 and 2 land on item 7, while 3 and 7 land on
    // the last place, item 9.
    for (uint32_t draw : { 0u, 2u, 3u, 7u }) {
        engine::setRandomSource([draw] { return draw; });
        EXPECT_EQ(drop->getRandomItemID(), draw % 4 == 3 ? 9u : 7u) << draw;
    }
}

TEST_F(DropTemplateTest, RowWithoutIdIsRefusedAndAHugeWeightCostsNoMemory)
{
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    EXPECT_EQ(readRow("0", "7"), nullptr);
    EXPECT_TRUE(log.contains("check failed: Super::initWithDataLine(data)"));
    // Two billion places in the list of repeated ids, kept as two running sums.
    DropTemplate* drop = readRow("3", "7,2000000000;9,1");
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->getItemCount(), 2000000001);
    // Item 7 holds the places 0 to 1999999999, so the next index is the first that belongs to item
    // 9.
    EXPECT_EQ(drop->getItemIDWithIndex(1999999999), 7u);
    EXPECT_EQ(drop->getItemIDWithIndex(2000000000), 9u);
    engine::setRandomSource([] { return 2000000000u; });
    EXPECT_EQ(drop->getRandomItemID(), 9u);
    // A weight that would carry the total past the int range is left out, and said so.
    DropTemplate* over = readRow("4", "7,2000000000;8,2000000000;9,5");
    ASSERT_NE(over, nullptr);
    // Item 8 would bring the total to 4000000000, above 2147483647. It is skipped, and item 9
    // follows directly after item 7 with its 5 places.
    EXPECT_EQ(over->getItemCount(), 2000000005);
    EXPECT_EQ(over->getItemIDWithIndex(2000000000), 9u);
    EXPECT_TRUE(log.contains("drop[4]: weight 2000000000 of item 8 passes the total the group can hold"));
}

} // namespace
