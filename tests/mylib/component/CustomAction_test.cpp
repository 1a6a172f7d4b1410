#include <gtest/gtest.h>

#include <vector>

#include "engine/actions.h"
#include "engine/label.h"
#include "mylib/component/CustomAction.h"
#include "support/scenefixture.h"

namespace
{

using namespace engine;

class CustomActionTest : public testing_support::SceneFixture
{
};

TEST_F(CustomActionTest, CallsItsFunctionWithTheTargetUpToProgressOne)
{
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<float> steps;
    Node* seenTarget = nullptr;
    node->runAction(EaseIn::create(CustomAction::create(0.4f,
                                       [&](Node* target, float t) {
                                           seenTarget = target;
                                           steps.push_back(t);
                                       }),
        3));
    node->runAction(CustomAction::create(0.4f, nullptr));
    seconds(1);
    ASSERT_EQ(steps.size(), 24u);
    EXPECT_EQ(steps.back(), 1.0f);
    EXPECT_NEAR(steps[11], 0.125f, 1e-3);
    EXPECT_EQ(seenTarget, node);
}

TEST_F(CustomActionTest, ScrollNumberRollsTheLabel)
{
    struct Case {
        int from, to;
        float progress;
        const char* shown;
    };
    const Case cases[] = { { 0, 100, 0.255f, "25" }, { 100, 0, 0.255f, "74" }, { 7, 7, 0.5f, "7" }, { -3, 3, 1, "3" },
        // A span wider than an int, and an eased progress past the end.
        { -2000000000, 2000000000, 0.5f, "0" }, { -2000000000, 2000000000, 1, "2000000000" },
        { 2000000000, -2000000000, 0.25f, "1000000000" }, { 0, 2147483647, 1.5f, "2147483647" } };
    for (const Case& c : cases) {
        Label* label = Label::createWithSystemFont("", "", 20);
        ScrollNumber* roll = ScrollNumber::create(1, label, c.from, c.to);
        roll->update(c.progress);
        EXPECT_EQ(label->getString(), c.shown) << c.from << " to " << c.to;
        ScrollNumber* copy = roll->clone();
        copy->update(c.progress);
        EXPECT_EQ(label->getString(), c.shown);
    }
}

} // namespace
