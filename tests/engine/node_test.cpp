/*
 * Builds small trees of nodes, sprites and labels and compares their order, callbacks,
 * coordinates, sizes and draw records with values worked out by hand. The fixture's scene is
 * already running when a test starts, so a node added to it is entered at once. Drawing and scene
 * changes, by contrast, wait for frames(). Nodes from create() need no release unless the test
 * retained them, while those made with new are released once a parent holds them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "support/scenefixture.h"

namespace
{

using namespace engine;

class NodeTest : public testing_support::SceneFixture
{
};

// Appends each callback to a string owned by the test, which must outlive the node because onExit
// still writes to it during removal.
struct Hooks : Node {
    std::string* trace;
    explicit Hooks(std::string* t)
        : trace(t)
    {
    }
    void onEnter() override
    {
        *trace += "enter " + getName() + ";";
        // The base call passes the event on to the children, so writing the trace first puts a
        // parent ahead of its child. Leaving the call out would keep the children from being
        // entered.
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        *trace += "finish " + getName() + ";";
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override
    {
        *trace += "exit " + getName() + ";";
        Node::onExit();
    }
};

TEST_F(NodeTest, ChildrenAreOrderedByZThenArrivalAndFoundByTagAndName)
{
    Node* parent = Node::create();
    const char* names[] = { "c", "a", "d", "b" };
    int zs[] = { 5, -1, 5, 0 };
    for (int i = 0; i < 4; ++i)
        parent->addChild(Node::create(), zs[i], names[i]);
    parent->getChildByName("d")->setTag(7);
    parent->sortAllChildren();
    std::string order;
    for (Node* child : parent->getChildren())
        order += child->getName();
    // By z this is a (-1), b (0), then c and d, both 5, which keep the order they were added in.
    EXPECT_EQ(order, "abcd");
    EXPECT_EQ(parent->getChildByTag(7)->getName(), "d");
    EXPECT_EQ(parent->getChildByName("x"), nullptr);

    // Reordering every frame as units move: z = 10000 - y.
    float ys[] = { 30, 10, 20, 40 };
    // A lower y gives a higher z and so a later place: b 9960, c 9970, d 9980, a 9990.
    for (int i = 0; i < 4; ++i)
        parent->getChildByName(names[i])->setLocalZOrder(10000 - int(ys[i]));
    parent->sortAllChildren();
    order.clear();
    for (Node* child : parent->getChildren())
        order += child->getName();
    EXPECT_EQ(order, "bcda");
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene)
{
    std::string trace;
    auto* outer = new Hooks(&trace);
    outer->setName("outer");
    auto* inner = new Hooks(&trace);
    inner->setName("inner");
    outer->addChild(inner);
    // The object from new starts with one reference and addChild takes another, so the test gives
    // up its own and leaves the parent as the owner.
    inner->release();
    EXPECT_FALSE(outer->isRunning());
    scene->addChild(outer);
    outer->release();
    // The whole tree is entered before any node gets its finish callback.
    EXPECT_EQ(trace, "enter outer;enter inner;finish outer;finish inner;");
    EXPECT_TRUE(inner->isRunning());
    trace.clear();
    // The scene held the last reference to outer, so neither pointer may be used after this call;
    // only the trace is read.
    outer->removeFromParent();
    EXPECT_EQ(trace, "exit outer;exit inner;");
}

TEST_F(NodeTest, TransformsConvertBetweenSpaces)
{
    // The expected world point leaves out the holder's offset, which the checks add.
    struct Case {
        const char* name;
        Vec2 position, anchor;
        bool ignoreAnchor;
        float scale, rotation;
        Vec2 local, world;
    };
    const Case cases[] = {
        { "anchor at the middle", Vec2(100, 100), Vec2(0.5f, 0.5f), false, 1, 0, Vec2(0, 0), Vec2(50, 50) },
        { "ignored anchor", Vec2(100, 100), Vec2(0.5f, 0.5f), true, 1, 0, Vec2(0, 0), Vec2(100, 100) },
        { "scaled", Vec2(0, 0), Vec2(0, 0), false, 2, 0, Vec2(10, 20), Vec2(20, 40) },
        { "turned clockwise", Vec2(0, 0), Vec2(0, 0), false, 1, 90, Vec2(10, 0), Vec2(0, -10) },
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        node->setContentSize(Size(100, 100));
        node->setAnchorPoint(c.anchor);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setPosition(c.position);
        node->setScale(c.scale);
        node->setRotation(c.rotation);
        // A parent away from the origin makes the conversion go through the whole chain. With the
        // anchor in the middle of a 100 by 100 node at (100, 100), local (0, 0) lies at 50, and at
        // 55 with the holder.
        Node* holder = Node::create();
        holder->setPosition(5, 5);
        holder->addChild(node);
        Vec2 world = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.world.x + 5, 1e-3) << c.name;
        EXPECT_NEAR(world.y, c.world.y + 5, 1e-3) << c.name;
        // Converting back must undo position, anchor, scale and rotation together, so it has to
        // give the local point again.
        Vec2 back = node->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3) << c.name;
        EXPECT_NEAR(back.y, c.local.y, 1e-3) << c.name;
    }
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenAsked)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    // The two opacities multiply: 128 * 128 / 255 is 64.25, kept as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 255));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 255));
}

TEST_F(NodeTest, SpriteSizesComeFromImageHeadersAndSheets)
{
    Sprite* ring = Sprite::create("image/ui/loading-ring.png");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getContentSize(), Size(120, 120));
    EXPECT_EQ(Sprite::create("image/ui/missing.png"), nullptr);
    // A sheet's frames, and a sheet that is no JSON.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("image/ui/icons.plist"));
    Sprite* icon = Sprite::createWithSpriteFrameName("icon-gold.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getContentSize(), Size(48, 40));
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithText("{\"frames\": [", "broken.plist"));
    // The remaining bytes are zero. The signature already rules the data out, so the null outputs
    // are never needed.
    const uint8_t notAnImage[24] = { 'G', 'I', 'F' };
    EXPECT_FALSE(readImageSize(notAnImage, sizeof notAnImage, nullptr, nullptr));
}

TEST_F(NodeTest, LabelMetricsAreFixedPerCharacterClass)
{
    // At font size 20 an ASCII character is 10 wide, a wide one 20, and a line is 25 high. A zero
    // in dimensions leaves that side to the text: "abcd efgh" would need 90, so in a box 50 wide
    // it breaks into two lines and grows to 50 high.
    struct Case {
        const char* name;
        std::string text;
        float width;
        Size dimensions;
        Size expected;
    };
    const Case cases[] = {
        { "ascii", "abcd", 0, Size(), Size(40, 25) },
        { "wide", "\xe4\xbd\xa0\xe5\xa5\xbd", 0, Size(), Size(40, 25) },
        { "two lines", "ab\ncdef", 0, Size(), Size(40, 50) },
        { "wrapped at the blank", "abcd efgh", 0, Size(50, 0), Size(50, 50) },
        { "fixed box", "a", 0, Size(200, 80), Size(200, 80) },
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithSystemFont(c.text, "Helvetica", 20, c.dimensions);
        EXPECT_EQ(label->getContentSize(), c.expected) << c.name;
    }
    Label* label = Label::createWithSystemFont("ab", "Helvetica", 20);
    label->enableOutline(Color4B(0, 0, 0, 255), 2);
    // The outline of 2 is added on both sides: 20 + 4 by 25 + 4.
    EXPECT_EQ(label->getContentSize(), Size(24, 29));
    label->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2), 1);
    // The shadow adds 3 to each side length, its offset of 2 without the sign plus the blur of 1.
    EXPECT_EQ(label->getContentSize(), Size(27, 32));
}

TEST_F(NodeTest, RecordShowsWhatWasDrawnInDrawingOrder)
{
    Sprite* back = Sprite::create("image/ui/loading-ring.png");
    back->setName("back");
    Label* front = Label::createWithSystemFont("hi", "", 20);
    front->setName("front");
    // Added in the reverse of the drawing order, so the z values alone decide that back comes
    // first.
    scene->addChild(front, 1);
    scene->addChild(back, -1);
    Sprite* hidden = Sprite::create("image/empty.png");
    hidden->setVisible(false);
    scene->addChild(hidden);
    frames(1);
    std::vector<RenderRecord> draws = director->getRenderer()->getDraws();
    // An assertion that ends the test, since the lines below index both entries. The hidden sprite
    // leaves no record.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].name, "back");
    EXPECT_EQ(draws[0].detail, "image/ui/loading-ring.png");
    EXPECT_EQ(draws[1].type, "Label");
    EXPECT_EQ(draws[1].detail, "hi");
}

} // namespace

namespace
{

using namespace engine;

class DirectorSceneTest : public testing_support::SceneFixture
{
};

TEST_F(DirectorSceneTest, ScenesSwitchInTheNextFrame)
{
    Scene* first = scene;
    Scene* second = Scene::create();
    Node* marker = Node::create();
    // Keeps marker readable after the pop has let go of the scene that owns it.
    marker->retain();
    second->addChild(marker);
    director->pushScene(second);
    // The push is only noted here; the switch happens in the next frame, so the old scene still
    // runs.
    EXPECT_EQ(director->getRunningScene(), first);
    frames(1);
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_TRUE(marker->isRunning());
    EXPECT_FALSE(first->isRunning());
    director->popScene();
    frames(1);
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_FALSE(marker->isRunning());
    // The popped scene has let its children go, not merely stopped them.
    EXPECT_EQ(marker->getParent(), nullptr);
    marker->release();
    Scene* third = Scene::create();
    director->replaceScene(third);
    frames(1);
    EXPECT_EQ(director->getRunningScene(), third);
    // Replacing swaps the top scene instead of stacking another one on it, so the count stays at
    // 1.
    EXPECT_EQ(director->getSceneCount(), 1u);
}

} // namespace
