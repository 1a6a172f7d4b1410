#include "src/view/town/CodeView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/panelfixture.h"

namespace
{

using CodeViewTest = testing_support::PanelFixture;

// The ok button hands the text (an empty one too) to the callback, which decides whether the box
// closes; "C_CLOSE_CODE_VIEW" closes it, and nothing happens without one.
TEST_F(CodeViewTest, TheCallbackDecidesAndTheCloseMessageCloses)
{
    post("C_CLOSE_CODE_VIEW");
    frames(1);
    std::vector<std::string> heard;
    bool accept = false;
    CodeView* box = CodeView::showCodeView("Type the code", "code here", [&](const std::string& text) {
        heard.push_back(text);
        return accept;
    });
    ASSERT_NE(box, nullptr);
    frames(1);
    EXPECT_EQ(box->getParent(), root->getLayer(GAME_LAYER_PANEL));
    EXPECT_EQ(dynamic_cast<RichLabel*>(member("tips", box))->getString(), "Type the code");
    EXPECT_EQ(box->getInputEdit()->getPlaceHolder(), "code here");

    ASSERT_TRUE(tap("ok", box));
    box->setDefaultText("AB12");
    ASSERT_TRUE(tap("ok", box));
    EXPECT_EQ(heard, (std::vector<std::string> { "", "AB12" }));
    EXPECT_EQ(box->getInputEdit()->getText(), "AB12");
    EXPECT_TRUE(box->isVisible());

    box->retain();
    post("C_CLOSE_CODE_VIEW");
    seconds(0.5f);
    EXPECT_EQ(box->getParent(), nullptr);
    box->release();

    accept = true;
    box = CodeView::showCodeView("Again", "", [&](const std::string& text) {
        heard.push_back(text);
        return accept;
    });
    ASSERT_NE(box, nullptr);
    frames(1);
    box->retain();
    ASSERT_TRUE(tap("ok", box));
    seconds(0.5f);
    EXPECT_EQ(box->getParent(), nullptr);
    box->release();
}

// The back key closes the box (level 20) before a panel below it that answers at level 10.
TEST_F(CodeViewTest, TheBackKeyClosesTheBoxFirst)
{
    auto* tasks = openPanel<ViewNode>("ccb/ui/taskbar");
    ASSERT_NE(tasks, nullptr);
    CodeView* box = CodeView::showCodeView("Code", "", [](const std::string&) { return false; });
    ASSERT_NE(box, nullptr);
    frames(1);
    box->retain();
    backKey();
    seconds(0.5f);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_TRUE(tasks->isVisible());
    box->release();
}

} // namespace
