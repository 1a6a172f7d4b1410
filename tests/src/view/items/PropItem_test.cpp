/*
 * Feeds a single cell with items and bare assets and reads back its labels, asset and index key.
 * No window is opened: the cell is made by one of its create functions and then updated in place,
 * so each step also shows that nothing of the previous content lingers or, for an unknown kind,
 * that it stays.
 */
#include "src/view/items/PropItem.h"

#include <gtest/gtest.h>

#include "support/itemscreen.h"

namespace
{

using testing_support::findNode;
using testing_support::ItemScreenFixture;

class PropItemTest : public ItemScreenFixture
{
protected:
    static std::string numText(PropItem* cell) { return labelText(findNode(cell, "num")); }
};

TEST_F(PropItemTest, CountsLevelsAndHolesShowAsTheItemStands)
{
    Item* flask = give(400001, 1);
    ASSERT_NE(flask, nullptr);
    PropItem* cell = PropItem::createWithItem(flask);
    ASSERT_NE(cell, nullptr);
    struct Count {
        int display;
        const char* shown;
    };
    // For an item, a display count of 1 leaves the label blank, while 0 is written out.
    for (const Count& c : { Count { 1, "" }, Count { 0, "0" }, Count { 7, "7" } }) {
        flask->setDisplayCount(c.display);
        cell->updateWithItem(flask);
        EXPECT_EQ(numText(cell), c.shown) << c.display;
    }
    // The asset is compared with getCount, not with the display count of 7 set last.
    EXPECT_EQ(cell->getAsset(), GameAsset(ASSET_ITEM, 400001, flask->getCount()));
    EXPECT_EQ(cell->getItemIK(), flask->getIndexKey());

    auto* piece = dynamic_cast<Equipment*>(makeItem(templatesOf(true)[0]));
    ASSERT_NE(piece, nullptr);
    struct Level {
        int level;
        std::string shown;
    };
    // Level 3 gives "+3", but level 6 has a text of its own instead of "+6".
    for (const Level& l : { Level { 0, "" }, Level { 3, "+3" }, Level { 6, text("useful_076") } }) {
        piece->setIntensifyLevel(l.level);
        cell->updateWithItem(piece);
        EXPECT_EQ(labelText(findNode(cell, "level")), l.shown) << l.level;
    }
    // A null item resets the cell: key 0 and a default asset.
    cell->updateWithItem(nullptr);
    EXPECT_EQ(cell->getItemIK(), 0u);
    EXPECT_EQ(cell->getAsset(), GameAsset());
}

TEST_F(PropItemTest, AssetsShowTheirCountAndAnUnknownKindChangesNothing)
{
    // A single gold shows "1", whereas a single item below shows nothing.
    PropItem* cell = PropItem::createWithAsset(GameAsset(ASSET_GOLD, 0, 1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(numText(cell), "1");
    cell->updateWithAsset(GameAsset(ASSET_ITEM, 400001, 1));
    EXPECT_EQ(numText(cell), "");
    cell->setCount(2);
    EXPECT_EQ(numText(cell), "2");
    // An item id without a template shows the empty cell and keeps the asset.
    cell->updateWithAsset(GameAsset(ASSET_ITEM, 999999, 3));
    EXPECT_EQ(cell->getAsset(), GameAsset(ASSET_ITEM, 999999, 3));
    EXPECT_EQ(numText(cell), "");
    // Kind 9 is ignored, so the asset from the step before is still there.
    cell->updateWithAsset(GameAsset(9, 1, 1));
    EXPECT_EQ(cell->getAsset(), GameAsset(ASSET_ITEM, 999999, 3));
    cell->updateWithAsset(GameAsset(ASSET_DIAMOND, 0, 5));
    cell->setCount(1);
    EXPECT_EQ(numText(cell), "1");
    // The better-than-worn mark is made once when first shown.
    cell->setUpScoreVisible(true);
    ASSERT_NE(cell->getUpScoreNode(), nullptr);
    EXPECT_TRUE(cell->getUpScoreNode()->isVisible());
    cell->setUpScoreVisible(false);
    EXPECT_FALSE(cell->getUpScoreNode()->isVisible());
}

} // namespace
