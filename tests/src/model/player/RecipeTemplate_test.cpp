/*
 * Checks how the rows of four small tables become recipe, goods, diary and pass templates. SetUp
 * writes the tables and their strings into a temporary folder and loads them through EntityMgr,
 * and the tests then fetch templates by id and compare them with the cells. The rows mix full
 * cells with empty, short and out-of-range ones, so most expectations concern defaults. The recipe
 * manager keeps lists of its own, which its init gathers from the templates loaded by then.
 */
#include "src/model/player/RecipeTemplate.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/value.h"
#include "mylib/common/tools.h"
#include "src/model/player/BPTaskTemplate.h"
#include "src/model/player/DiaryTemplate.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/world/Entity.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

// Row 30 holds the odd materials: a count of 3, an empty place, an item without a count, and
// counts of 0 and -1. The ids of category 1 stand out of order, so a list in file order would fail
// the sorting test.
const char* const kRecipes = "Recipes\n"
                             "ID,RecipeName,Desc1,Desc2,Desc3,Category,Currency,Cost,Output,Input1,Input2,Input3,"
                             "Input4,Input5\n"
                             "30,r30,d1,,,1,2,50,700,501;3,,502,503;0,504;-1\n"
                             "10,r10,,,,1,1,5,701,,,,,\n"
                             "20,r20,,,,1,1,5,702,,,,,\n"
                             "40,r40,,,,2,1,5,703,,,,,\n";

// Row 1 is fully priced; row 2 leaves type, stack and storage empty and gives only two of the
// three price numbers; row 3 has no group.
const char* const kGoods = "Goods\n"
                           "ID,name,group,mapid,version,type,itemid,stack,minlevel,maxlevel,cost,storage\n"
                           "1,g1,3,,0,1,0,500,0,0,2;0;30,1;33\n"
                           "2,g2,3;2,1001;1002,1,,900,,2,8,2;0,\n"
                           "3,g3,,,0,4,901,50,0,0,,\n";

const char* const kDiaries = "Diary\n"
                             "ID,Title,Content,MinFloor,MaxFloor,Percent,Condition\n"
                             "5,t5,c5,5,5,12.5,4\n";

const char* const kTasks = "Battle pass\n"
                           "ID,Type,NeedPay,RequireNum,Score\n"
                           "101,6,1,5000,30\n";

// The single \t separates the columns, while \\t and \\n reach the file as a backslash and a
// letter, which the string reader has to turn into a tab and a line break.
const char* const kStrings = "Strings\n"
                             "ID\tContent-en\n"
                             "d1\tFirst\\tline\\nnext\n"
                             "t5\tPage five %s\n"
                             "bptask_6\tEarn %d gold\n";

class PlayerTemplatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _folder.write("data/string.csv", kStrings);
        ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
        _folder.write("data/recipe.csv", kRecipes);
        _folder.write("data/shop.csv", kGoods);
        _folder.write("data/diary.csv", kDiaries);
        _folder.write("data/bptask.csv", kTasks);
        EntityMgr* mgr = EntityMgr::singleton();
        ASSERT_TRUE(mgr->initTemplatesWithFile<RecipeTemplate>("data/recipe.csv", {}));
        ASSERT_TRUE(mgr->initTemplatesWithFile<GoodsTemplate>("data/shop.csv", {}));
        ASSERT_TRUE(mgr->initTemplatesWithFile<DiaryTemplate>("data/diary.csv", {}));
        ASSERT_TRUE(mgr->initTemplatesWithFile<BPTaskTemplate>("data/bptask.csv", {}));
    }

    void TearDown() override
    {
        EntityMgr::singleton()->clearAllTemplates();
        // Runs after the templates are cleared, so that the manager finds no recipes and drops the
        // lists of this test.
        RecipeMgr::singleton()->init();
        NewLocalStringMgr::destroySingleton();
    }

    testing_support::OutputMaskGuard _mask { 0 };
    testing_support::TempFolder _folder;
};

TEST_F(PlayerTemplatesTest, RecipeMaterialsFillTheirPlacesWithoutGaps)
{
    auto* recipe = EntityMgr::singleton()->getTemplate<RecipeTemplate>(30);
    ASSERT_NE(recipe, nullptr);
    std::vector<GameAsset> materials = recipe->getMaterailVector();
    // Five places give two materials: the empty one and those with counts 0 and -1 are skipped,
    // and 502 moves up to index 1 with a count of 1.
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0], GameAsset(ASSET_ITEM, 501, 3));
    EXPECT_EQ(materials[1], GameAsset(ASSET_ITEM, 502, 1));
    // Currency 2 and Cost 50 are joined into one asset, 50 diamonds.
    EXPECT_EQ(recipe->_cost, GameAsset(ASSET_DIAMOND, 0, 50));
    EXPECT_EQ(recipe->_output, GameAsset(ASSET_ITEM, 700, 1));
    EXPECT_EQ(recipe->getDescriptionWithIndex(0), "First\tline\nnext");
    // The three description columns have indexes 0 to 2; an index past them gives an empty text.
    EXPECT_EQ(recipe->getDescriptionWithIndex(3), "");
}

TEST_F(PlayerTemplatesTest, RecipeManagerListsCategoriesByIdOrder)
{
    RecipeMgr::singleton()->init();
    const engine::RefVector<RecipeTemplate>* first = RecipeMgr::singleton()->getRecipesWithCategory(1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->size(), 3u);
    EXPECT_EQ(first->at(0)->getID(), 10u);
    EXPECT_EQ(first->at(1)->getID(), 20u);
    EXPECT_EQ(first->at(2)->getID(), 30u);
    // A category without recipes gives null, not an empty list, so callers must check before
    // reading it.
    EXPECT_EQ(RecipeMgr::singleton()->getRecipesWithCategory(9), nullptr);
}

TEST_F(PlayerTemplatesTest, GoodsRowsTakeTheirDefaults)
{
    auto* gold = EntityMgr::singleton()->getTemplate<GoodsTemplate>(1);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->_group, 3);
    // The group cell "3" has no second number, so the quota stays at its default of 12; in row 2,
    // "3;2" sets it to 2.
    EXPECT_EQ(gold->_quota, 12);
    EXPECT_EQ(gold->_asset_type, ASSET_GOLD);
    EXPECT_EQ(gold->_stack, 500);
    EXPECT_EQ(gold->_cost, GameAsset(ASSET_DIAMOND, 0, 30));
    EXPECT_TRUE(gold->isInStorage(1));
    EXPECT_TRUE(gold->isInStorage(33));
    EXPECT_FALSE(gold->isInStorage(2));

    auto* second = EntityMgr::singleton()->getTemplate<GoodsTemplate>(2);
    EXPECT_EQ(second->_quota, 2);
    EXPECT_EQ(second->_asset_type, ASSET_ITEM);
    EXPECT_EQ(second->_stack, 1);
    // "2;0" lacks the amount, so the row keeps an empty price instead of a price of 0 diamonds.
    EXPECT_EQ(second->_cost, GameAsset());
    EXPECT_EQ(second->getMapIDs(), (std::set<unsigned> { 1001, 1002 }));
    EXPECT_EQ(second->_version, 1);
    EXPECT_EQ(EntityMgr::singleton()->getTemplate<GoodsTemplate>(3)->_group, 0);
}

TEST_F(PlayerTemplatesTest, DiaryAndPassRowsKeepDataTextsAsWritten)
{
    auto* page = EntityMgr::singleton()->getTemplate<DiaryTemplate>(5);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getTitle(), "Page five %s");
    // No string has the key c5, so the key itself comes back as the text.
    EXPECT_EQ(page->getContent(), "c5");
    EXPECT_EQ(page->getMinFloor(), 5);
    EXPECT_FLOAT_EQ(page->getPercent(), 12.5f);
    EXPECT_EQ(page->getPreDiary(), 4u);

    auto* task = EntityMgr::singleton()->getTemplate<BPTaskTemplate>(101);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->_type, 6);
    EXPECT_TRUE(task->_need_pay);
    EXPECT_EQ(task->_require_num, 5000);
    // The text is found by the task's type (bptask_6), not by its id 101, and %d stays in place
    // for the caller to fill.
    EXPECT_EQ(task->getDescription(), "Earn %d gold");
    // A task that has read no row requires 1, not 0.
    EXPECT_EQ(BPTaskTemplate()._require_num, 1);
}

} // namespace
