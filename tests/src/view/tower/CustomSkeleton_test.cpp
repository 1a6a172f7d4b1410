/*
 * Checks the drawn model class CustomSkeleton from outside: hidden slots, swapped textures, tints,
 * nodes that ride on a slot, pausing, and parts taken from a skin. The fixture puts a fresh hero
 * model into the scene for every test, and the tests change it through its own calls. Results that
 * depend on drawing or updating are read after at least one frame has run. The pause of all models
 * is static state shared by every instance, so the fixture lifts it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "src/control/ResMgr.h"
#include "src/view/tower/CustomSkeleton.h"
#include "support/outputmask.h"
#include "support/scenefixture.h"

namespace
{

class CustomSkeletonTest : public testing_support::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        hero = CustomSkeleton::createWithJsonFile("avatar/player-1.json", "avatar/empty.atlas", 1);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use hero without
        // checking it again. TearDown still runs.
        ASSERT_NE(hero, nullptr);
        scene->addChild(hero);
    }
    void TearDown() override
    {
        // The pause belongs to the class and not to hero; a test that stopped halfway through a
        // pause would otherwise freeze the models of the tests after it.
        CustomSkeleton::resumeAllSkeletons();
        ResMgr::destroySingleton();
        SceneFixture::TearDown();
    }
    // Tells whether the slot is among those hero drew. It runs a frame first, so each call also
    // moves the scene on by one frame.
    bool drawn(const std::string& slot)
    {
        frames(1);
        // Entries start with the slot name and a colon. Comparing the colon too keeps a name from
        // matching a longer one: "01" is compared as "01:" and does not match an entry starting
        // "012:".
        for (const std::string& entry : hero->getDrawnSlots())
            if (entry.compare(0, slot.size() + 1, slot + ":") == 0)
                return true;
        return false;
    }
    CustomSkeleton* hero = nullptr;
};

TEST_F(CustomSkeletonTest, HidingIsCounted)
{
    struct Step {
        bool visible;
        bool drawn;
    };
    // Hidden twice and shown once stays hidden; shown twice it is drawn; a third show does nothing.
    const Step steps[]
        = { { false, false }, { false, false }, { true, false }, { true, true }, { true, true }, { false, false } };
    EXPECT_TRUE(drawn("012"));
    // The hide count runs 1, 2, 1, 0, 0, 1. Were the third show to take it to -1, the last hide
    // would only bring it back to 0 and the slot would be drawn.
    for (const Step& s : steps) {
        hero->setSlotVisible("012", s.visible);
        EXPECT_EQ(drawn("012"), s.drawn);
    }
    EXPECT_EQ(hero->getSlotHideCount("012"), 1);
    // Showing a slot that was never hidden makes no entry.
    hero->setSlotVisible("013", true);
    EXPECT_FALSE(hero->hasSlotHideEntry("013"));
    EXPECT_TRUE(drawn("013"));
    // One hide is still counted from the loop; the reset drops it without a matching show.
    hero->resetSlotsVisible();
    EXPECT_TRUE(drawn("012"));

    testing_support::OutputMaskGuard loud(0xff000888u);
    engine::LogCapture log;
    hero->setSlotVisible("", false);
    // An empty name is reported in the log. The expected text holds the checked condition and its
    // file, so rewording that check breaks these lines.
    EXPECT_TRUE(log.contains("check failed: slotName.length() > 0"));
    EXPECT_TRUE(log.contains("file: 'src/view/tower/CustomSkeleton'"));
}

TEST_F(CustomSkeletonTest, ASlotWithoutAttachmentIsNeverDrawn)
{
    // The effect slot "weapon" shows no attachment; a slot of a name the model lacks changes nothing.
    EXPECT_FALSE(drawn("weapon"));
    hero->setSlotVisible("weapon", true);
    EXPECT_FALSE(drawn("weapon"));
    // The slot was never hidden here, yet it reads as not visible: having no attachment is enough.
    EXPECT_FALSE(hero->isSlotVisible(hero->findSlot("weapon")));
    hero->setAttachment("012", "");
    EXPECT_FALSE(drawn("012"));
}

TEST_F(CustomSkeletonTest, AnImageReplacesAnAttachmentsTextureOnePagePerFile)
{
    hero->setSlotTexture("012", "01", "avatar/012-011-01.png");
    hero->setSlotTexture("013", "01", "avatar/012-011-01.png");
    // Two slots were given the same file and share one page.
    EXPECT_EQ(hero->getTexturePageCount(), 1u);
    engine::AtlasPage* page = hero->getTexturePage("avatar/012-011-01.png");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->getTexture()->isClampToEdge());
    EXPECT_TRUE(page->getTexture()->isLinearFiltered());

    engine::SkeletonAttachment* region = hero->getAttachment("012", "01");
    ASSERT_TRUE(region->isRegion());
    EXPECT_EQ(region->getTexture(), page->getTexture());
    EXPECT_FLOAT_EQ(region->regionWidth, 64);
    EXPECT_FLOAT_EQ(region->regionOriginalHeight, 64);
    // The image fills its whole page, so the corners lie at 0 and 1 in u and v.
    EXPECT_FLOAT_EQ(region->renderVertices[0].u, 0);
    EXPECT_FLOAT_EQ(region->renderVertices[0].v, 1);
    EXPECT_FLOAT_EQ(region->renderVertices[2].u, 1);

    engine::SkeletonAttachment* mesh = hero->getAttachment("013", "01");
    ASSERT_TRUE(mesh->isMesh());
    EXPECT_EQ(mesh->getTexture(), page->getTexture());
    ASSERT_EQ(mesh->renderVertices.size(), 4u);
    EXPECT_FLOAT_EQ(mesh->renderVertices[2].u, 1);
    EXPECT_FLOAT_EQ(mesh->renderVertices[2].v, 0);

    // An attachment the slot lacks is left alone; its image page is still made.
    hero->setSlotTexture("012", "07", "image/empty.png");
    EXPECT_EQ(hero->getTexturePageCount(), 2u);
}

TEST_F(CustomSkeletonTest, ColouringReportsThePreviousColour)
{
    engine::Color4F red(1, 0, 0, 1);
    engine::Color4F previous = hero->setAttachmentsColorBySlotName("002", red);
    EXPECT_EQ(previous, engine::Color4F(1, 1, 1, 1));
    // The call hands back red, the colour set just before, so a caller can keep the result and
    // restore it later.
    EXPECT_EQ(hero->setAttachmentsColorBySlotName("002", engine::Color4F(0, 1, 0, 1)), red);
    EXPECT_EQ(hero->getAttachment("002", "09")->color, engine::Color4F(0, 1, 0, 1));
    // A slot without attachments in either skin reports white.
    EXPECT_EQ(hero->setAttachmentsColorBySlotName("weapon", red), engine::Color4F(1, 1, 1, 1));
    EXPECT_EQ(hero->setAttachmentsColorBySlotName("nothing", red), engine::Color4F(1, 1, 1, 1));
}

TEST_F(CustomSkeletonTest, ASlotNodeFollowsItsBoneAndSlot)
{
    engine::Node* node = hero->getNodeBySlot("weapon", true);
    ASSERT_NE(node, nullptr);
    // The flag does not alter a node that exists: asked again with false, "weapon" gives the same
    // node, still at order 0, while "001", first asked for with false, gets -10.
    EXPECT_EQ(hero->getNodeBySlot("weapon", false), node);
    EXPECT_EQ(node->getLocalZOrder(), 0);
    EXPECT_EQ(hero->getNodeBySlot("nothing", true), nullptr);
    EXPECT_EQ(hero->getNodeBySlot("001", false)->getLocalZOrder(), -10);
    hero->findSlot("weapon")->color = engine::Color4F(1, 0.5f, 0, 0.5f);
    frames(1);
    // The hand bone: 34 right of and 100 above the root, turned -30 degrees, scaled 1.1 by 0.9.
    EXPECT_FLOAT_EQ(node->getPosition().x, 34);
    EXPECT_FLOAT_EQ(node->getPosition().y, 100);
    // The sign is turned round between bone and node: -30 on the bone becomes 30 here.
    EXPECT_FLOAT_EQ(node->getRotation(), 30);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.9f);
    // Half of 255 is 127.5, and the fraction is cut off, giving 127 for the opacity and for green
    // below.
    EXPECT_EQ(node->getOpacity(), 127);
    EXPECT_EQ(node->getColor().g, 127);
}

TEST_F(CustomSkeletonTest, PausedOrOutOfViewModelsDoNotAdvance)
{
    // A track has to be playing, since its time is what shows whether the model advances.
    hero->setAnimation(0, "stand-1-1", true);
    struct Case {
        bool all, own, inView, advances;
    };
    const Case cases[] = { { false, false, true, true }, { true, false, true, false }, { false, true, true, false },
        { false, false, false, false } };
    // Each pass sets all three switches, so no case inherits a pause from the one before. Any
    // single one of them is enough to stop the model.
    for (const Case& c : cases) {
        if (c.all)
            CustomSkeleton::pauseAllSkeletons();
        else
            CustomSkeleton::resumeAllSkeletons();
        hero->setPaused(c.own);
        hero->setInView(c.inView);
        float before = hero->getCurrent(0)->getTrackTime();
        frames(3);
        EXPECT_EQ(hero->getCurrent(0)->getTrackTime() > before, c.advances);
    }
    // The resource manager's pause of the whole scene stops every model.
    hero->setInView(true);
    ResMgr::singleton()->pauseRunningActions();
    EXPECT_TRUE(CustomSkeleton::isAllPaused());
    ResMgr::singleton()->resumeActions();
    EXPECT_FALSE(CustomSkeleton::isAllPaused());
    // The second pair of calls works through the same shared pause as the first.
    ResMgr::singleton()->pauseAllAnimations();
    EXPECT_TRUE(CustomSkeleton::isAllPaused());
    ResMgr::singleton()->resumeAnimations();
    EXPECT_FALSE(CustomSkeleton::isAllPaused());
}

TEST_F(CustomSkeletonTest, APartIsTakenFromAnotherSkin)
{
    CustomSkeleton* monster = CustomSkeleton::createWithJsonFile("avatar/npc/101.json", "avatar/npc/101.atlas", 1);
    ASSERT_NE(monster, nullptr);
    // Null names, a skin the model lacks and a part the skin lacks each answer false.
    EXPECT_FALSE(monster->replacPart(nullptr, nullptr));
    EXPECT_FALSE(monster->replacPart("9", "body"));
    EXPECT_FALSE(monster->replacPart("1", "tail"));
    EXPECT_TRUE(monster->replacPart("1", "body"));
    // The part is in its slot before this test has selected any skin.
    EXPECT_EQ(monster->findSlot("body")->attachment, "body");
    ASSERT_TRUE(monster->setSkin("1"));
    EXPECT_TRUE(monster->replacPart("1", "head"));
}

} // namespace
