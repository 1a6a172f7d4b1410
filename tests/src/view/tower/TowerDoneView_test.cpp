/*
 * Plays the end of a tower run: items, gold, experience and kills are put on the player,
 * C_FINISH_TOWER is posted, and the screen that follows is read back. SetUp starts a run against
 * the server, gain fills the bag, finish posts the message and fetches the window, and text and
 * box read what it shows. One test ends an ordinary run with 0, 7 and 25 items and walks back to
 * the main screen; the other closes an endless run and pays diamonds to keep one item. The state
 * lives in the player held by the GameController singleton, so each test sets the values it counts
 * before calling finish.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/frame/MessageView.h"
#include "src/view/items/PropItem.h"
#include "src/view/tower/TowerDoneView.h"
#include "support/roadfixture.h"

namespace
{

class TowerDoneViewTest : public testing_support::RoadFixture
{
protected:
    void SetUp() override
    {
        RoadFixture::SetUp();
        // The start leaves two exchanges to be answered before the run can be used. A failed
        // ASSERT leaves SetUp at once, and gtest then skips the test body.
        ASSERT_TRUE(startAgainstServer());
        ASSERT_TRUE(answered());
        ASSERT_TRUE(answered());
        closeNotice();
        listen("C_GOTO_MAIN", { "from" });
    }
    MyPlayer* player() const { return GameController::singleton()->getMyPlayer(); }
    // Pieces of equipment found in the run, each its own item.
    void gain(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(player()->addAsset(ASSET_OP_OPEN_BOX, GameAsset(ASSET_ITEM, 100001, 1), false), 0) << i;
    }
    TowerDoneView* finish(bool endless)
    {
        // The flag travels as the text 1 or 0. Two frames pass before the screen layer is read,
        // and the cast gives null when its first view is of another type, so callers assert on the
        // result.
        post("C_FINISH_TOWER", payload({ { "endless", endless ? "1" : "0" } }));
        frames(2);
        return dynamic_cast<TowerDoneView*>(root->getFirstSubView(GAME_LAYER_SCREEN));
    }
    std::string text(const char* name) const
    {
        auto* label = dynamic_cast<engine::Label*>(member(name));
        // A missing node or one that is no label reads as "none", which cannot be mistaken for an
        // empty label.
        return label ? label->getString() : std::string("none");
    }
    MessageView* box() const
    {
        // Hidden boxes are passed over, so a test can hide one box to reach another that is open
        // at the same time.
        for (engine::Node* node : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
            if (auto* view = dynamic_cast<MessageView*>(node))
                if (view->isVisible())
                    return view;
        return nullptr;
    }
};

TEST_F(TowerDoneViewTest, ARunIsCountedAndItsItemsShownBeforeTheWayBackOpens)
{
    struct Case {
        int items;
        float containerHeight;
        // Place of the container in the area: 500 - 700 = -200 brings its top to the top of the
        // area, while a container of 500 stays at 0.
        float offset;
        // Height of the first row's cells, 80 below the container's top: 500 - 80 = 420 and 700 -
        // 80 = 620.
        float firstRow;
    };
    // The item area is 500 high: five rows need 700, so the grid scrolls with its top in view.
    const Case cases[] = { { 0, 500, 0, 420 }, { 7, 500, 0, 420 }, { 25, 700, -200, 620 } };
    player()->setPackPage(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // The player is carried from case to case, so record and bag are emptied first; 100 is
        // more than the 25 pieces of the largest case.
        player()->getMapRecord()->clear();
        player()->getPackage()->removeItemWithIDAndNumber(100001, 100);
        gain(c.items);
        player()->getMapRecord()->setGainGold(c.items * 10);
        player()->getMapRecord()->setGainExp(45);
        player()->getMapRecord()->setKillMonster1(3);
        player()->getMapRecord()->setKillMonster3(1);
        TowerDoneView* done = finish(false);
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->getCCBFileName(), "ccb/ui/done");
        EXPECT_FALSE(done->getCloseButton()->isEnabled());
        EXPECT_FALSE(member("kills_2")->isVisible());
        ASSERT_EQ(int(done->getGainedItems().size()), c.items);
        EXPECT_EQ(done->getItemScroller()->getContainer()->getContentSize().height, c.containerHeight);
        EXPECT_EQ(done->getItemScroller()->getOffset().y, c.offset);
        // The way back is still shut after 1.1 seconds and open after 3.1; the labels are read
        // only at the later point.
        seconds(1.1f);
        EXPECT_FALSE(done->getCloseButton()->isEnabled());
        seconds(2.0f);
        // The sign is always written, so no items give "+0" and 7 items give "+70".
        EXPECT_EQ(text("gold_label"), StringWithFormat("%+d", c.items * 10));
        EXPECT_EQ(text("exp_label"), "+45");
        EXPECT_EQ(text("monster_label_0"), "3");
        EXPECT_EQ(text("monster_label_1"), "0");
        EXPECT_EQ(text("monster_label_2"), "1");
        EXPECT_TRUE(done->getCloseButton()->isEnabled());
        for (int i = 0; i < c.items; ++i) {
            PropItem* cell = done->getCell(i);
            ASSERT_NE(cell, nullptr) << i;
            EXPECT_TRUE(cell->isVisible()) << i;
            // Six cells to a row, 100 apart. In the case of 25, cell 24 is in column 0 of row 4: x
            // is 60 and y is 620 - 400 = 220.
            EXPECT_FLOAT_EQ(cell->getParent()->getPosition().x, float(100 * (i % 6) + 60)) << i;
            EXPECT_FLOAT_EQ(cell->getParent()->getPosition().y, c.firstRow - float(100 * (i / 6))) << i;
        }
    }
    clearMessages();
    ASSERT_TRUE(tap("close_button"));
    seconds(1.0f);
    EXPECT_EQ(messages(), std::vector<std::string> { "C_GOTO_MAIN from=tower" });
    ASSERT_TRUE(answered());
    seconds(0.5f);
    EXPECT_EQ(currentScreen(), "ccb/ui/main");
}

TEST_F(TowerDoneViewTest, AnEndlessRunIsClosedOutAndAnItemIsKeptOnce)
{
    listen("S_FINISH_ENDLESS", { "r" });
    // The main save holds the player before the run; the run's hero scores and finds things.
    player()->setName("Ayla");
    // 600 goes into the save and the live value then drops to 0, so the 600 read after the finish
    // can only come from the saved player.
    player()->setDiamond(600);
    ASSERT_TRUE(GameController::singleton()->saveGame());
    player()->setDiamond(0);
    player()->getMapRecord()->clear();
    gain(2);
    // The run was opened with the server when it began.
    GameSession::singleton()->sendRequestEndless();
    ASSERT_TRUE(answered());
    player()->setEndlessScore(77);
    player()->setEndlessFloor(4);
    TowerDoneView* done = finish(true);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->getCCBFileName(), "ccb/ui/done-albus");
    // Closed out at once: the saved player is back and the tower save is gone.
    EXPECT_EQ(player()->getDiamond(), 600);
    EXPECT_FALSE(GameController::singleton()->haveTowerSave());
    ASSERT_TRUE(answered());
    const std::vector<std::string>& told = messages();
    EXPECT_NE(std::find(told.begin(), told.end(), "S_FINISH_ENDLESS r=0"), told.end()) << ::testing::PrintToString(told);
    seconds(3.0f);
    EXPECT_EQ(text("endless_score"), "77");
    EXPECT_EQ(text("floor_label"), "4");

    // Two taps on one cell before its box is answered open two boxes; the item is paid once.
    PropItem* cell = done->getCell(0);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(tap("control", cell));
    EXPECT_FALSE(cell->getChecked());
    MessageView* first = box();
    ASSERT_NE(first, nullptr);
    // With this box hidden, box() finds the one opened by the second tap.
    first->setVisible(false);
    ASSERT_TRUE(tap("control", cell));
    MessageView* second = box();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(tap("confirm", second));
    // Keeping an item costs 300: 600 - 300 = 300.
    EXPECT_EQ(player()->getDiamond(), 300);
    seconds(0.5f);
    first->setVisible(true);
    ASSERT_TRUE(tap("confirm", first));
    EXPECT_TRUE(cell->getChecked());
    // The 300 left would pay for a second keep, so the unchanged sum shows that the late answer
    // was turned down because the item is already kept.
    EXPECT_EQ(player()->getDiamond(), 300);
    EXPECT_EQ(player()->getEndlessRewards().size(), 1u);
    seconds(0.5f);
    // A kept cell's tap changes nothing.
    ASSERT_TRUE(tap("control", cell));
    EXPECT_TRUE(cell->getChecked());
    EXPECT_EQ(box(), nullptr);

    // An item only for the endless mode cannot be kept; 299 diamonds are too few.
    done->getGainedItems().at(1)->setOnlyEndless(true);
    ASSERT_TRUE(tap("control", done->getCell(1)));
    EXPECT_EQ(FloatMessage::singleton()->getNotices().back(), NewLocalStringMgr::singleton()->getStringWithCode(289));
    // The flag is taken back so that the next tap gets as far as the price, where 299 is one
    // short.
    done->getGainedItems().at(1)->setOnlyEndless(false);
    player()->setDiamond(299);
    ASSERT_TRUE(tap("control", done->getCell(1)));
    ASSERT_NE(box(), nullptr);
    ASSERT_TRUE(tap("confirm", box()));
    seconds(0.5f);
    EXPECT_EQ(FloatMessage::singleton()->getNotices().back(), NewLocalStringMgr::singleton()->getStringWithCode(103));
    EXPECT_FALSE(done->getCell(1)->getChecked());
    EXPECT_EQ(player()->getDiamond(), 299);
    EXPECT_EQ(player()->getEndlessRewards().size(), 1u);
}

} // namespace
