/*
 * Checks the base class of views: building from layouts, timelines for opening and closing,
 * numbered slots for particles, sounds and skeletons, lookup by name, delayed calls, clipping and
 * touches. A layout is written or taken from the resources, the reader creates the view through
 * its loader and hands it members and custom properties, and the test then steps the scene with
 * frames() or seconds(). The sums on timing take 60 frames as one second. Much of the behaviour
 * depends on whether the view is in the scene, so the point at which a test calls addChild()
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/skeleton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/SoundNode.h"
#include "mylib/component/Spine.h"
#include "mylib/component/ViewNode.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

// A panel that binds its own members first and hands the rest to the base, as screens do.
class PanelView : public ViewNode
{
public:
    static PanelView* create() { return createWithInit<PanelView>(); }
    bool onAssignMember(Ref* target, const std::string& name, Node* node) override
    {
        // A layout can direct a member at another target, so the name counts only when this view
        // is meant. The name is reported as handled even if the node is no Label, and title is
        // then null.
        if (target == this && name == "title") {
            title = dynamic_cast<Label*>(node);
            return true;
        }
        return ViewNode::onAssignMember(target, name, node);
    }
    // The overrides write to the trace, so a test can check how often and in what order the base
    // calls them.
    void layout() override { trace += "layout;"; }
    void onOpenEnd(const std::string& name) override { trace += "openEnd(" + name + ");"; }

    Label* title = nullptr;
    std::string trace;
};

class PanelViewLoader : public ViewNodeLoader
{
public:
    // The reader asks the loader for a node, so this override is what turns the class name in a
    // layout into a PanelView.
    Node* createNode(Node*, LayoutReader*) override { return PanelView::create(); }
};

// A layout with one child whose opacity rises from 0 to 255 in 0.5 s on open and falls back in
// 0.25 s on close. Each timeline fires a callback at its very end. Of the three custom values the
// base knows clip and camera; flavour is there to be unknown.
const char* kPanel = R"({
  "root": {"class": "PanelView",
    "properties": [{"name": "contentSize", "type": "size", "value": [300, 200]}],
    "custom": [{"name": "clip", "type": "bool", "value": true},
               {"name": "camera", "type": "int", "value": 4},
               {"name": "flavour", "type": "string", "value": "mint"}],
    "children": [
      {"class": "Label", "member": {"name": "title"},
       "properties": [{"name": "string", "type": "string", "value": "Title"},
                      {"name": "position", "type": "position", "value": [150, 180]}],
       "keyframes": {"open": {"opacity": [{"time": 0, "value": 0}, {"time": 0.5, "value": 255}]},
                     "close": {"opacity": [{"time": 0, "value": 255}, {"time": 0.25, "value": 0}]}}}]},
  "timelines": [
    {"name": "open", "duration": 0.5, "callbacks": [{"time": 0.5, "name": "OpenEnd"}]},
    {"name": "close", "duration": 0.25, "callbacks": [{"time": 0.25, "name": "onCloseEnd"}]}]
})";

class ViewNodeTest : public testing_support::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The loader and the layout must both be in place before panel() reads the file. release()
        // gives up the reference from new, so from then on the loader lives by the library's hold
        // on it.
        auto* loader = new PanelViewLoader();
        NodeLoaderLibrary::getInstance()->registerNodeLoader("PanelView", loader);
        loader->release();
        writeLayout("ccb/test/panel", kPanel);
    }
    // The class name is compared with the root class of the layout; the template argument gives
    // the type of the returned pointer.
    PanelView* panel() { return ViewNode::createFromCCBAs<PanelView>("ccb/test/panel", nullptr, "PanelView"); }
};

TEST_F(ViewNodeTest, BuildsFromItsLayoutWithMembersAndCustomProperties)
{
    PanelView* view = panel();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getCCBFileName(), "ccb/test/panel");
    ASSERT_NE(view->title, nullptr);
    EXPECT_EQ(view->title->getString(), "Title");
    // layout() has run once by the time the finished view is returned.
    EXPECT_EQ(view->trace, "layout;");
    EXPECT_TRUE(view->getClipChildren());
    EXPECT_EQ(view->getCameraMask(), 4);
    // The camera value reaches the children too, not just the view that carries it.
    EXPECT_EQ(view->title->getCameraMask(), 4);
    // Values the view understands are applied and not stored, so flavour alone is left.
    ASSERT_EQ(view->getCustomValues().size(), 1u);
    EXPECT_EQ(view->getCustomValues().at("flavour").asString(), "mint");
    // The reader's manager moved from the user object into the view.
    EXPECT_EQ(view->getUserObject(), nullptr);
    ASSERT_NE(view->getAnimationMgr(), nullptr);
    EXPECT_EQ(view->getAnimationCount(), 2);

    LogCapture log;
    // The file exists but its root is a PanelView, so the call logs the mismatch and returns null
    // instead of a view of the wrong class.
    EXPECT_EQ(ViewNode::createFromCCBAs<RichLabel>("ccb/test/panel", nullptr, "RichLabel"), nullptr);
    EXPECT_TRUE(log.contains("ccb 'ccb/test/panel' mismatch class 'RichLabel'"));
}

TEST_F(ViewNodeTest, OpensAndClosesThroughItsTimelinesFrameByFrame)
{
    PanelView* view = panel();
    ASSERT_NE(view, nullptr);
    scene->addChild(view);
    std::string calls;
    view->setOpenFunction([&] { calls += "open;"; });
    view->setCloseFunction([&] { calls += "close;"; });
    // Checks the parent inside the callback to tell whether it runs before or after the removal.
    view->setCloseEndFunction([&] { calls += view->getParent() ? "end in parent;" : "end removed;"; });
    view->setAutoRemove(true);
    // Hidden first, to show that open() itself makes the view visible.
    view->setVisible(false);
    view->open();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->getRunningAnimation(), "open");
    // The first keyframe is applied at once, before any frame has run, so the title does not flash
    // at full opacity.
    EXPECT_EQ(view->title->getOpacity(), 0);
    // 15 frames are 0.25 s, half of the open timeline, so the opacity is near 255 / 2.
    frames(15);
    EXPECT_NEAR(view->title->getOpacity(), 128, 1);
    // Playing the running timeline again does not restart it; covering it does.
    view->runAnimation("open");
    frames(1);
    // After 16 of 30 frames the opacity is about 136; a restart would have dropped it to about 8.
    EXPECT_GT(view->title->getOpacity(), 128);
    // This makes 15 + 1 + 14 = 30 frames, the full 0.5 s, so the end callback has fired and no
    // timeline is running.
    frames(14);
    EXPECT_EQ(view->trace, "layout;openEnd(OpenEnd);");
    EXPECT_EQ(view->getRunningAnimation(), "");

    // The view removes itself from the scene when closing ends. This reference keeps it alive for
    // the checks after that and is given back by the release() at the end.
    view->retain();
    // The close function runs right away, the close end function only after the timeline.
    view->close();
    EXPECT_EQ(calls, "open;close;");
    // The close timeline lasts 0.25 s or 15 frames: after 14 the view is still in the scene, and
    // the next one removes it and then calls the end function.
    frames(14);
    EXPECT_EQ(view->getParent(), scene);
    frames(1);
    EXPECT_EQ(calls, "open;close;end removed;");
    EXPECT_EQ(view->getParent(), nullptr);
    view->release();
}

TEST_F(ViewNodeTest, ClosingWithoutACloseTimelineHidesAtOnce)
{
    writeLayout(
        "ccb/test/plain", R"({"root": {"class": "ViewNode"}, "timelines": [{"name": "open", "duration": 0.1}]})");
    ViewNode* view = ViewNode::createFromCCB("ccb/test/plain", nullptr);
    ASSERT_NE(view, nullptr);
    scene->addChild(view);
    int ends = 0, closes = 0;
    view->setCloseFunction([&] { ++closes; });
    view->setCloseEndFunction([&] { ++ends; });
    // The layout has no close timeline, so the view is hidden during the call itself.
    view->close();
    EXPECT_FALSE(view->isVisible());
    // The view is already closed, so the close function does not run again. The close end function
    // belongs to the end of a timeline, and ends stays 0.
    view->close();
    frames(10);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ends, 0);
    LogCapture log;
    view->runAnimation("fly");
    EXPECT_TRUE(log.contains("'ViewNode, ccb/test/plain' has no animation 'fly'"));
    // An empty name fails the check on the argument, before any timeline is looked up.
    view->runAnimation("");
    EXPECT_TRUE(log.contains("check failed: name && name[0] != 0"));

    // A view embedded in another layout is named by the layout it was read from.
    writeLayout("ccb/test/holder",
        R"({"root": {"class": "ViewNode", "children": [{"file": "ccb/test/plain",
            "member": {"name": "inner", "target": "root"}, "properties": []}]}, "timelines": []})");
    ViewNode* holder = ViewNode::createFromCCB("ccb/test/holder", nullptr);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    auto* inner = dynamic_cast<ViewNode*>(holder->getChildren().front());
    ASSERT_NE(inner, nullptr);
    inner->runAnimation("fly");
    // The same capture has been running since the first view, so the count of 2 is one message
    // from that view and one from the embedded one.
    EXPECT_EQ(log.count("'ViewNode, ccb/test/plain' has no animation 'fly'"), 2u);
    EXPECT_FALSE(log.contains("'ViewNode, ' has no animation"));
}

TEST_F(ViewNodeTest, MembersFillTheirSlotsByName)
{
    struct Case {
        const char* name;
        const char* kind;
        bool taken;
        // A slot of -1 means that none is expected, and the slot is then not looked at.
        int particleSlot;
        int soundSlot;
        const char* logged;
    };
    // The number at the end of the name picks the slot, and words before the kind do no harm:
    // my_particle_3 fills particle slot 3. A sound without a number lands in slot 0 of the empty
    // view. Names with a number out of range are refused with a message, and names that match no
    // slot are refused silently.
    const Case cases[] = {
        { "my_particle_3", "particle", true, 3, -1, "" },
        { "particle_20", "particle", false, -1, -1, "'ViewNode' particle[20] out of range." },
        { "sound_x", "sound", true, -1, 0, "" },
        { "sound_12", "sound", false, -1, -1, "'ViewNode' sound[12] out of range." },
        { "spine_4", "spine", false, -1, -1, "" },
        { "close_button", "node", false, -1, -1, "" },
    };
    for (const Case& c : cases) {
        ViewNode* view = ViewNode::create();
        // The casts give all branches the common type Node*, which the conditional operator needs.
        Node* node = std::string(c.kind) == "particle" ? static_cast<Node*>(ParticleSystem::create())
            : std::string(c.kind) == "sound"           ? static_cast<Node*>(SoundNode::create())
            : std::string(c.kind) == "spine"           ? static_cast<Node*>(SpineNode::create())
                                                       : Node::create();
        LogCapture log;
        EXPECT_EQ(view->onAssignMember(view, c.name, node), c.taken) << c.name;
        // Without a target the member is not meant for this view, so even a valid name is refused.
        EXPECT_EQ(view->onAssignMember(nullptr, c.name, node), false) << c.name;
        if (c.particleSlot >= 0) {
            EXPECT_EQ(view->getParticleSlot(c.particleSlot), node) << c.name;
        }
        if (c.soundSlot >= 0) {
            EXPECT_EQ(view->getSoundSlot(c.soundSlot), node) << c.name;
        }
        // An empty text means that the log is not checked for this case.
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.name;
        }
    }
}

TEST_F(ViewNodeTest, TimelineCallbacksDriveParticlesSoundsAndSkeletons)
{
    ViewNode* view = ViewNode::createFromCCB("ccb/ui/loading", nullptr);
    ASSERT_NE(view, nullptr);
    SpineNode* spine = view->getSpineSlot(1);
    ASSERT_NE(spine, nullptr);
    // These names serve the spine_2 and spine_3 callbacks below: the first is played by number 2
    // and the second by number 3, while 1 gives spin.
    spine->setAnims({ "appear", "vanish" });
    ParticleSystem* sparks = ParticleSystem::create();
    // The particle system can be reached in two ways, by slot 2 and by tag 1003, and the cases use
    // both.
    sparks->setTag(1003);
    view->onAssignMember(view, "particle_2", sparks);
    struct Case {
        const char* callback;
        bool sparksActive;
        const char* animation;
    };
    // The cases share one view and build on each other, so their order matters. The sparks stay
    // off after offParticleAll through the skeleton rows, and the skeleton keeps spin until
    // spine_3 changes it.
    const Case cases[] = {
        { "offParticle2", false, "spin" },
        { "onParticle2", true, "spin" },
        { "offParticleTag1003", false, "spin" },
        { "onParticleTag1003", true, "spin" },
        { "offParticleAll", false, "spin" },
        { "spine_3", false, "vanish" },
        { "spine_2", false, "appear" },
        { "spine_1", false, "spin" },
    };
    for (const Case& c : cases) {
        // Resolving and calling are separate steps: the name is turned into a function first, and
        // the effect comes only when that function is called.
        TimelineCallback f = view->onResolveTimelineCallback(view, c.callback);
        ASSERT_TRUE(bool(f)) << c.callback;
        f(c.callback);
        EXPECT_EQ(sparks->isActive(), c.sparksActive) << c.callback;
        ASSERT_NE(spine->getSpine()->getCurrent(0), nullptr) << c.callback;
        EXPECT_EQ(spine->getSpine()->getCurrent(0)->animation, c.animation) << c.callback;
    }
    // A slot number that is too high, or a missing target, yields an empty function, which must be
    // tested before it is called.
    EXPECT_FALSE(bool(view->onResolveTimelineCallback(view, "onParticle10")));
    EXPECT_FALSE(bool(view->onResolveTimelineCallback(nullptr, "spine_1")));
    LogCapture log;
    // Slot 7 is a valid number with nothing in it, so the name resolves and the gap is reported
    // when the function is called.
    view->onResolveTimelineCallback(view, "onParticle7")("onParticle7");
    EXPECT_TRUE(log.contains("'ViewNode' on particle[7] null."));
}

TEST_F(ViewNodeTest, SoundsPlayBySlotAndAreFoundByName)
{
    ViewNode* view = ViewNode::createFromCCB("ccb/ui/loading", nullptr);
    ASSERT_NE(view, nullptr);
    scene->addChild(view);
    SoundNode* tick = view->getSoundSlot(0);
    ASSERT_NE(tick, nullptr);
    // The pitch is drawn at random from a range, so only its bounds can be checked.
    EXPECT_GE(tick->getRate(), 0.9f);
    EXPECT_LE(tick->getRate(), 1.1f);
    EXPECT_EQ(tick->getSoundPriority(), 100);
    // Starting the timeline sounds the tick within its first frame.
    view->runAnimationCover("open");
    frames(1);
    EXPECT_EQ(played("media/sound/Uia-loading.wav"), 1);

    SoundNode* loop = SoundNode::create();
    loop->setName("rain");
    // The sound name becomes part of the path media/sound/Mapa-rain.wav, while lookup by
    // getSoundByName() uses the node's own name, rain.
    loop->onAssignCustomProperty(loop, "sound_name", Value("Mapa-rain"));
    loop->onAssignCustomProperty(loop, "loop", Value(true));
    view->addSound(loop);
    EXPECT_EQ(view->getSoundByName("rain"), loop);
    EXPECT_EQ(view->getSoundByName("tick"), tick);
    EXPECT_EQ(view->getSoundByName("wind"), nullptr);
    view->playSoundByNode(loop);
    // A looped sound that is already playing is not started a second time, so the count stays 1.
    // The tick is not looped and plays again below.
    view->playSoundByNode(loop);
    EXPECT_EQ(played("media/sound/Mapa-rain.wav"), 1);
    view->playSoundByNode(tick);
    EXPECT_EQ(played("media/sound/Uia-loading.wav"), 2);
}

TEST_F(ViewNodeTest, NamedViewsJoinInTheSceneAndTheLastOfANameWins)
{
    ViewNode* first = ViewNode::create();
    ViewNode* second = ViewNode::create();
    first->setName("tower");
    second->setName("tower");
    // A name alone is not enough; the view is registered when it enters the scene.
    EXPECT_EQ(ViewNode::getManagedNode("tower"), nullptr);
    scene->addChild(first);
    EXPECT_EQ(ViewNode::getManagedNode("tower"), first);
    LogCapture log;
    scene->addChild(second);
    // The later view takes over the name, and the clash is logged.
    EXPECT_EQ(ViewNode::getManagedNode("tower"), second);
    EXPECT_TRUE(log.contains("ViewNode::addManagedNode: 'ViewNode' and 'ViewNode' have same name[tower]."));
    first->removeFromParent();
    // The name is cleared when first leaves, so second is no longer found under it although it is
    // still in the scene.
    EXPECT_EQ(ViewNode::getManagedNode("tower"), nullptr);
    // Renaming a view that is in the scene registers it under the new name at once.
    second->setName("camp");
    EXPECT_EQ(ViewNode::getManagedNode("camp"), second);
    // The view has already left the scene and is not registered, so there is nothing to remove and
    // the answer is false.
    EXPECT_FALSE(ViewNode::removeManagedNode(first));
    second->removeFromParent();
    EXPECT_EQ(ViewNode::getManagedNode("camp"), nullptr);
}

TEST_F(ViewNodeTest, DelayedCallsAndSequencesRunOnCarriersWhileInTheScene)
{
    ViewNode* view = ViewNode::create();
    // The view has no parent for a while, here and again after its removal, so the test holds a
    // reference across the frames.
    view->retain();
    std::string trace;
    view->delayAction(0.5f, [&] { trace += "delayed;"; });
    // The null pointer ends the variable argument list.
    view->runSequence(DelayTime::create(0.25f), CallFunc::create([&] { trace += "first;"; }), DelayTime::create(0.5f),
        CallFunc::create([&] { trace += "second;"; }), nullptr);
    // Each call adds a child node that carries its actions, which makes two; the carriers are gone
    // again once their work is done.
    EXPECT_EQ(view->getChildrenCount(), 2u);
    // A full second passes, longer than both waits, but actions do not run outside the scene.
    frames(60);
    EXPECT_EQ(trace, "");
    scene->addChild(view);
    frames(15);
    EXPECT_EQ(trace, "first;");
    // Leaving the scene and coming back waits on from where it stopped.
    view->removeFromParentAndCleanup(false);
    frames(60);
    scene->addChild(view);
    // The two stretches of 15 frames add up to 0.5 s in the scene, the length of the delay; the 60
    // frames outside do not count. The second call of the sequence is due at 0.25 + 0.5 = 0.75 s,
    // after another 15.
    frames(15);
    EXPECT_EQ(trace, "first;delayed;");
    frames(15);
    EXPECT_EQ(trace, "first;delayed;second;");
    EXPECT_EQ(view->getChildrenCount(), 0u);

    // A view removed before its delay ends never calls.
    view->delayAction(0.1f, [&] { trace += "never;"; });
    view->removeFromParent();
    view->release();
    // 0.5 s is well past the delay of 0.1 s, so a call that was still pending would show in the
    // trace.
    frames(30);
    EXPECT_EQ(trace, "first;delayed;second;");
}

TEST_F(ViewNodeTest, ClippedChildrenDrawInsideTheScissorBox)
{
    ViewNode* view = ViewNode::create();
    view->setContentSize(Size(200, 100));
    view->setPosition(50, 60);
    view->setClipChildren(true);
    Sprite* inside = Sprite::create("image/ui/loading-ring.png");
    view->addChild(inside);
    scene->addChild(view);
    // A second sprite outside the view, drawn after it, to show that the scissor does not stay on
    // for later drawing.
    scene->addChild(Sprite::create("image/empty.png"));
    frames(1);
    std::vector<RenderRecord> draws = director->getRenderer()->getDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_TRUE(draws[0].scissor);
    // The box is the view's position and content size in the scene. The view draws nothing of its
    // own, so the first of the two records is its child.
    EXPECT_EQ(draws[0].scissor_rect, Rect(50, 60, 200, 100));
    EXPECT_FALSE(draws[1].scissor);
}

TEST_F(ViewNodeTest, TakesTouchesInsideItsBoxWhileShown)
{
    ViewNode* view = ViewNode::create();
    view->setContentSize(Size(100, 100));
    view->setTouchEnabled(true);
    scene->addChild(view);
    Touch inside(1, Vec2(50, 50)), outside(2, Vec2(150, 50));
    // Called directly, without the dispatcher, so the answer is the view's own decision.
    EXPECT_TRUE(view->onTouchBegan(&inside, nullptr));
    EXPECT_FALSE(view->onTouchBegan(&outside, nullptr));
    scene->setVisible(false);
    // The view itself is still visible; a hidden ancestor is enough for it to refuse the touch.
    EXPECT_FALSE(view->onTouchBegan(&inside, nullptr));
    scene->setVisible(true);
}

} // namespace
