#include <gtest/gtest.h>

#include <string>

#include "mylib/common/mylib.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/RichLabel.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

class FloatMessageTest : public testing_support::ViewFixture
{
protected:
    FloatMessage* layer()
    {
        FloatMessage* notices = FloatMessage::singleton();
        if (!notices->getParent())
            scene->addChild(notices, 80);
        return notices;
    }
};

TEST_F(FloatMessageTest, NewestStandsAtTheBasePointWithTheOlderStackedAbove)
{
    FloatMessage* notices = layer();
    const Vec2 base = notices->getBasePoint();
    EXPECT_EQ(base, Vec2(375, 1334 * 0.8f));
    notices->add("one", 3);
    notices->add("<fs=60>two", 3);
    notices->add("three", 3);
    const std::vector<Node*>& shown = notices->getChildren();
    ASSERT_EQ(shown.size(), 3u);
    for (Node* node : shown)
        EXPECT_FALSE(node->isVisible());
    frames(1);
    for (Node* node : shown)
        EXPECT_TRUE(node->isVisible());
    // The first frame eases each older notice 0.309 of the way up to its place.
    EXPECT_EQ(shown[2]->getPosition(), base);
    float threeHigh = shown[2]->getContentSize().height, twoHigh = shown[1]->getContentSize().height;
    EXPECT_EQ(twoHigh, 75);
    EXPECT_NEAR(shown[1]->getPositionY(), base.y + threeHigh * 0.309f, 1e-3);
    frames(60);
    EXPECT_EQ(shown[1]->getPositionY(), base.y + threeHigh);
    EXPECT_EQ(shown[0]->getPositionY(), base.y + threeHigh + twoHigh);
    EXPECT_EQ(notices->getNotices(), (std::vector<std::string> { "one", "<fs=60>two", "three" }));
}

TEST_F(FloatMessageTest, NoticesFadeInStayFadeOutAndGo)
{
    FloatMessage* notices = layer();
    notices->add("now", 0);
    notices->add("later", 3);
    Node* now = notices->getChildren()[0];
    seconds(0.4f);
    EXPECT_EQ(now->getOpacity(), 255);
    seconds(0.45f);
    EXPECT_EQ(notices->getNotices(), (std::vector<std::string> { "later" }));
    seconds(3);
    EXPECT_TRUE(notices->getNotices().empty());
}

TEST_F(FloatMessageTest, OutlineComesFromTheLayerAndNothingMovesOutsideTheScene)
{
    FloatMessage* notices = FloatMessage::singleton();
    notices->add("plain", 3);
    notices->setOutlineColor(COLOR4B_FONT_LABEL);
    notices->setOutlineWidth(4);
    notices->add("outlined", 3);
    auto* plain = dynamic_cast<RichLabel*>(notices->getChildren()[0]);
    auto* outlined = dynamic_cast<RichLabel*>(notices->getChildren()[1]);
    ASSERT_TRUE(plain && outlined);
    EXPECT_EQ(plain->getSystemOutlineWidth(), 0);
    EXPECT_EQ(outlined->getSystemOutlineWidth(), 4);
    EXPECT_EQ(outlined->getSystemOutlineColor(), COLOR4B_FONT_LABEL);
    seconds(5);
    EXPECT_EQ(notices->getNotices().size(), 2u);
    EXPECT_FALSE(plain->isVisible());
    scene->addChild(notices);
    frames(1);
    EXPECT_TRUE(plain->isVisible());
}

} // namespace
