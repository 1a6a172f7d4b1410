#include <gtest/gtest.h>

#include <string>

#include "mylib/component/RichLabel.h"
#include "src/view/town/DialogView.h"
#include "src/view/town/MainView.h"
#include "support/hubscreens.h"

namespace
{

using DialogViewTest = testing_support::HubScreenFixture;

TEST_F(DialogViewTest, ALineEndsByTapsAndItsAnswer)
{
    int outcome = -1;
    DialogView* dialog = DialogView::show(
        DIALOG_LEFT, "image/empty.png", "Ann", "Will you go?", "Yes", "No", [&outcome](int r) { outcome = r; });
    ASSERT_NE(dialog, nullptr);
    frames(2);
    EXPECT_TRUE(dialog->isVisible());
    // It stands at the foot of the screen, across its width.
    const engine::Vec2 centre = testing_support::centreOf(dialog);
    EXPECT_NEAR(centre.x, 375.0f, 1.0f);
    EXPECT_LT(centre.y, 300.0f);
    seconds(0.25f);
    // The first tap completes the typing and shows the answers.
    ASSERT_TRUE(tap("touch", dialog));
    EXPECT_TRUE(dialog->getSelectionNode()->isVisible());
    EXPECT_EQ(outcome, -1);
    ASSERT_TRUE(tap("answer2", dialog));
    EXPECT_EQ(outcome, 2);
    seconds(0.5f);
    EXPECT_FALSE(dialog->isVisible());

    // Without answers the tap after the words ends the line with 0.
    DialogView::show(DIALOG_LEFT, "image/empty.png", "Ann", "Hi", "", "", [&outcome](int r) { outcome = r; });
    seconds(1.0f);
    ASSERT_TRUE(tap("touch", dialog));
    EXPECT_EQ(outcome, 0);
}

// On either side the frame stands whole on the screen, its border clear of the edges, and holds
// the words and the answers.
TEST_F(DialogViewTest, TheFrameStandsOnTheScreenAndHoldsItsWords)
{
    // The least room between the frame and the screen's edges, for its border to show.
    constexpr float kEdge = 8.0f;
    for (DialogDirection side : { DIALOG_LEFT, DIALOG_RIGHT }) {
        DialogView* dialog = DialogView::show(side, "image/empty.png", "Ann", "Will you go?", "Yes", "No", nullptr);
        ASSERT_NE(dialog, nullptr);
        seconds(0.5f);
        const engine::Rect frame = testing_support::screenBox(testing_support::findNode(dialog, "frame"));
        EXPECT_GE(frame.getMinX(), kEdge) << side;
        EXPECT_LE(frame.getMaxX(), 750.0f - kEdge) << side;
        EXPECT_GE(frame.getMinY(), kEdge) << side;
        EXPECT_LE(frame.getMaxY(), 1334.0f - kEdge) << side;
        for (const char* name : { "words", "name", "answer1", "answer2" }) {
            engine::Node* node = testing_support::findNode(dialog, name);
            ASSERT_NE(node, nullptr) << name;
            const engine::Rect box = testing_support::screenBox(node);
            EXPECT_GE(box.getMinX(), frame.getMinX()) << side << " " << name;
            EXPECT_LE(box.getMaxX(), frame.getMaxX()) << side << " " << name;
            EXPECT_GE(box.getMinY(), frame.getMinY()) << side << " " << name;
            EXPECT_LE(box.getMaxY(), frame.getMaxY()) << side << " " << name;
        }
        DialogView::hideAll();
        seconds(0.5f);
    }
}

TEST_F(DialogViewTest, ADialogTakenOutOfItsLayerIsForgottenAndMadeAgain)
{
    DialogView* old = DialogView::instance(DIALOG_RIGHT);
    ASSERT_NE(old, nullptr);
    // Something still holds the old dialog while the panel layer is emptied.
    old->retain();
    root->removeAllSubViews(GAME_LAYER_PANEL);
    EXPECT_EQ(DialogView::find(DIALOG_RIGHT), nullptr);
    int outcome = -1;
    DialogView* fresh
        = DialogView::show(DIALOG_RIGHT, "image/empty.png", "Bo", "Again", "", "", [&outcome](int r) { outcome = r; });
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->getParent(), root->getLayer(GAME_LAYER_PANEL));
    old->release();
    frames(1);
    EXPECT_EQ(DialogView::find(DIALOG_RIGHT), fresh) << "the old dialog's end leaves the new one in place";
    seconds(1.0f);
    ASSERT_TRUE(tap("touch", fresh));
    EXPECT_EQ(outcome, 0);
}

TEST_F(DialogViewTest, ABubbleKeepsANewLineForItsOwnTime)
{
    post("C_GOTO_MAIN", payload({ { "from", "camp" } }));
    seconds(1.0f);
    auto* hub = screen<MainView>();
    ASSERT_NE(hub, nullptr);
    PopupDialog* bubble = hub->getShopkeeperBubble();
    ASSERT_NE(bubble, nullptr);
    bubble->show("Hi", 7.0f);
    frames(1);
    // The frames show their images; two letters give the smallest frame.
    EXPECT_NE(bubble->getFrame(0)->getTexture(), nullptr);
    EXPECT_NE(bubble->getFrame(1)->getTexture(), nullptr);
    EXPECT_EQ(bubble->getFrame(0)->getPreferredSize().width, 90.0f);
    EXPECT_EQ(bubble->getFrame(0)->getPreferredSize().height, 45.0f);
    seconds(5.0f);
    bubble->show("A far longer line that has to wrap over more than one row of the bubble", 7.0f);
    EXPECT_GT(bubble->getFrame(1)->getPreferredSize().height, 45.0f);
    EXPECT_LE(bubble->getFrame(1)->getPreferredSize().width, 270.0f + 32.0f);
    seconds(3.0f);
    EXPECT_TRUE(bubble->isVisible()) << "the first line's close does not end the second";
    seconds(4.5f);
    EXPECT_FALSE(bubble->isVisible());
}

} // namespace
