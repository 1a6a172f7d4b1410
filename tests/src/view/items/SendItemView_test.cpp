/*
 * Drags items onto the send window and checks what reaches the player's endless rewards and what
 * the callback hears. A drop only picks an item; the send button then moves it out of the bag or
 * off the body. The callback gets true for a send and false for a plain close, and the repeated
 * taps and key presses check that it is called once per window.
 */
#include "src/view/items/SendItemView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/itemscreen.h"

namespace
{

using testing_support::ItemScreenFixture;

// The two vectors grow together, one entry per callback, so entry n of closedWhenAnswered belongs
// to entry n of answers.
class SendItemTest : public ItemScreenFixture
{
protected:
    void SetUp() override
    {
        ItemScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (int slot = 0; slot < 9; ++slot)
            player->removeEquipment(EquipType(slot));
        // The cases compare the number of rewards with fixed values, so the list has to start
        // empty.
        player->clearEndlessRewards();
        // The window opens over the tower, not over the start screen: a tap on its disabled button
        // would fall through to the start control, whose login veil then swallows the next tap.
        root->removeAllSubViews(GAME_LAYER_SCREEN);
        frames(1);
    }
    SendItemView* openWindow(unsigned objectIK = 0)
    {
        // The callback writes to members of the fixture, which outlive the test body. It also
        // notes whether the window was already playing its close animation when the answer came,
        // and the null check covers a call made before window is set.
        window = SendItemView::openInLayer(root->getLayer(GAME_LAYER_PANEL), objectIK, [this](bool sent) {
            answers.push_back(sent);
            closedWhenAnswered.push_back(window && window->getRunningAnimation() == "close");
        });
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        window->setPosition(root->getCenter());
        seconds(0.3f);
        grid = window->getItemView();
        EXPECT_NE(grid, nullptr);
        // A window without its grid counts as a failure too, so callers may use grid once they
        // have checked the result.
        return grid ? window : nullptr;
    }
    // Needed before looking for a bag item, since the window opens on the worn page. A failed
    // assertion here leaves only this helper.
    void showBagPage() { ASSERT_TRUE(tap(grid->getPageButton(1))); }
    engine::Vec2 dropArea() { return testing_support::centreOf(member("drop_item_root", window)); }
    RichButton* sendButton() { return dynamic_cast<RichButton*>(member("send_button", window)); }
    std::size_t rewards() const { return player->getEndlessRewards().size(); }

    SendItemView* window = nullptr;
    ItemView* grid = nullptr;
    std::vector<bool> answers;
    std::vector<bool> closedWhenAnswered;
};

TEST_F(SendItemTest, AnItemDroppedOnTheWindowIsSentOnceAndTheCallbackHearsTrue)
{
    const std::vector<unsigned> pieces = templatesOf(true);
    ASSERT_GE(pieces.size(), 2u);
    Item* sword = give(pieces[0]);
    Item* other = give(pieces[1]);
    ASSERT_TRUE(sword && other);
    const unsigned swordIK = sword->getIndexKey();
    ASSERT_NE(openWindow(), nullptr);
    EXPECT_FALSE(sendButton()->isEnabled());
    EXPECT_FALSE(member("send_item", window)->isVisible());
    showBagPage();
    listen("C_PACKAGE_CHANGE");
    listen("C_EQUIPMENT_CHANGE");

    dragTo(grid->findCellWithIK(swordIK), dropArea());
    EXPECT_TRUE(sendButton()->isEnabled());
    EXPECT_EQ(window->getSendItem()->getItemIK(), swordIK);
    EXPECT_TRUE(window->getSendItem()->isVisible());
    EXPECT_FALSE(member("drop_item_root", window)->isVisible());
    // The picked item disappears from the grid, so it cannot be picked twice, and it returns when
    // another one takes its place.
    EXPECT_EQ(grid->findCellWithIK(swordIK), nullptr);

    // A second drop replaces the first, which shows in the grid again.
    dragTo(grid->findCellWithIK(other->getIndexKey()), dropArea());
    EXPECT_EQ(window->getSendItem()->getItemIK(), other->getIndexKey());
    EXPECT_NE(grid->findCellWithIK(swordIK), nullptr);
    dragTo(grid->findCellWithIK(swordIK), dropArea());
    EXPECT_EQ(window->getSendItem()->getItemIK(), swordIK);
    EXPECT_NE(grid->findCellWithIK(other->getIndexKey()), nullptr);

    // Touching the chosen cell shows its details.
    tapNode(window->getSendItem());
    EXPECT_EQ(labelText(member("item_name", grid)), sword->getDisplayName());

    // Tapped twice, the button sends once.
    ASSERT_TRUE(tap("send_button", window));
    ASSERT_TRUE(tap("send_button", window));
    EXPECT_EQ(rewards(), 1u);
    EXPECT_EQ(player->getEndlessRewards().front()->getTemplateID(), pieces[0]);
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(pieces[0]), 0);
    EXPECT_EQ(answers, std::vector<bool>({ true }));
    EXPECT_EQ(closedWhenAnswered, std::vector<bool>({ true }));
    EXPECT_NE(std::find(messages().begin(), messages().end(), "C_PACKAGE_CHANGE"), messages().end());
    EXPECT_NE(std::find(messages().begin(), messages().end(), "C_EQUIPMENT_CHANGE"), messages().end());
    seconds(0.5f);
    // By now the window has taken itself out of the layer, and its removal has brought no second
    // answer.
    EXPECT_EQ(root->getLayer(GAME_LAYER_PANEL)->getChildByName("sendbird"), nullptr);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(SendItemTest, AWornPieceCanBeSentAndLeavesTheBody)
{
    Item* sword = give(templatesOf(true)[0]);
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(GameController::singleton()->feedbackUseItem(sword->getIndexKey(), nullptr), 0);
    auto* equipment = dynamic_cast<Equipment*>(sword);
    ASSERT_NE(equipment, nullptr);
    // The first template may belong to any slot, so the slot is read from the piece itself.
    const EquipType slot = equipment->getTemplate()->getEquipType();
    ASSERT_EQ(player->getEquipmentWithType(slot), sword);
    ASSERT_NE(openWindow(), nullptr);
    // The window opens on the worn page.
    ASSERT_NE(grid->findCellWithIK(sword->getIndexKey()), nullptr);
    dragTo(grid->findCellWithIK(sword->getIndexKey()), dropArea());
    ASSERT_TRUE(tap("send_button", window));
    EXPECT_EQ(player->getEquipmentWithType(slot), nullptr);
    EXPECT_EQ(rewards(), 1u);
}

TEST_F(SendItemTest, LockedAndEndlessOnlyItemsAreRefusedWithTheirCodes)
{
    struct Case {
        const char* name;
        bool locked;
        bool endlessOnly;
        // Both refusals happen at the drop, not at the send button, and each is recognised by the
        // text of its code.
        int code;
    } cases[] = { { "locked", true, false, 266 }, { "endless only", false, true, 289 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears out the item of the previous round, which was refused and so is still in the bag.
        player->clearAllItemsInPackage();
        Item* item = give(templatesOf(true)[0]);
        ASSERT_NE(item, nullptr);
        item->setLocked(c.locked);
        item->setOnlyEndless(c.endlessOnly);
        ASSERT_NE(openWindow(), nullptr);
        showBagPage();
        // Drops earlier notices, because the whole list is compared after the drag.
        notices();
        dragTo(grid->findCellWithIK(item->getIndexKey()), dropArea());
        EXPECT_EQ(notices(), std::vector<std::string>({ codeText(c.code) }));
        EXPECT_FALSE(window->getSendItem()->isVisible());
        EXPECT_FALSE(sendButton()->isEnabled());
        EXPECT_NE(grid->findCellWithIK(item->getIndexKey()), nullptr);
        // The tap itself succeeds although the button is disabled; what counts is that no reward
        // appears.
        ASSERT_TRUE(tap("send_button", window));
        EXPECT_EQ(rewards(), 0u);
        ASSERT_TRUE(tap("close_button", window));
        // The notice goes after its three seconds.
        seconds(3.5f);
    }
}

TEST_F(SendItemTest, ClosingWithoutSendingTellsTheCallbackFalseOnce)
{
    ASSERT_NE(openWindow(), nullptr);
    ASSERT_TRUE(tap("close_button", window));
    ASSERT_TRUE(tap("close_button", window));
    EXPECT_EQ(answers, std::vector<bool>({ false }));
    seconds(0.5f);

    // The back key, pressed twice before the window is gone.
    answers.clear();
    ASSERT_NE(openWindow(), nullptr);
    GameController::singleton()->setResponseBack(0);
    window->msg_C_COMMON_BACK(0, nullptr);
    // The level is set back to 0 before the second press as well, so the key is free again and the
    // window's own state has to keep the answer from being given twice.
    GameController::singleton()->setResponseBack(0);
    window->msg_C_COMMON_BACK(0, nullptr);
    EXPECT_EQ(answers, std::vector<bool>({ false }));
}

} // namespace
