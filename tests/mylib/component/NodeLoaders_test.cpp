/*
 * Builds nodes from small JSON layouts and checks that the properties reach them in the right
 * form. The main test loads one layout that names 23 kinds: Holder, put at the root through its
 * own loader, catches the members by name, and the test casts them back to their types. SetUp
 * writes the layouts and resource files first, since creating a node from a layout reads them. The
 * other tests use smaller layouts, for the members a ShowNode accepts and for CCBSystem, which
 * fills itself with copies of another layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/clipping.h"
#include "engine/editbox.h"
#include "engine/particle.h"
#include "mylib/component/AnimSprite3D.h"
#include "mylib/component/CCBSystem.h"
#include "mylib/component/ClipControlNode.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/MyScrollView.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ShowNode.h"
#include "mylib/component/SoundNode.h"
#include "mylib/component/Spine.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

const char* kModel = R"({"meshes": [{"name": "body"}], "animations": [{"name": "all", "duration": 4}]})";

// One node of every kind the toolkit registers, each bound as a member of the root by its kind.
const char* kEveryKind = R"({"root": {"class": "ShowNode",
  "properties": [{"name": "contentSize", "type": "size", "value": [300, 300]}],
  "children": [
    {"class": "ViewNode", "member": {"name": "ViewNode"}},
    {"class": "MyParticle", "member": {"name": "MyParticle"},
     "properties": [{"name": "posType", "type": "integer", "value": 3},
                    {"name": "cullSize", "type": "string", "value": "40"}]},
    {"class": "MyLabelTTF", "member": {"name": "MyLabelTTF"},
     "properties": [{"name": "color", "type": "color3", "value": [10, 20, 30]},
                    {"name": "outline", "type": "string", "value": "255,0,0"},
                    {"name": "string", "type": "string", "value": "no_such_key\\tx"}]},
    {"class": "ClipNode", "member": {"name": "ClipNode"},
     "properties": [{"name": "stencil", "type": "string", "value": "image/ui/icons.plist:icon-6-1-1.png"},
                    {"name": "mask", "type": "integer", "value": 51},
                    {"name": "invert", "type": "check", "value": true}],
     "children": [{"class": "ClipControlNode", "member": {"name": "ClipControlNode"},
                   "properties": [{"name": "rotation", "type": "degrees", "value": 30}]}]},
    {"class": "PUParticle", "member": {"name": "PUParticle"},
     "properties": [{"name": "file", "type": "string", "value": "effect/test.pu"}]},
    {"class": "Spine", "member": {"name": "Spine"}},
    {"class": "EditBox", "member": {"name": "EditBox"},
     "properties": [{"name": "fontColor", "type": "string", "value": "1,2"},
                    {"name": "inputMode", "type": "integer", "value": 99},
                    {"name": "string", "type": "string", "value": "name here"}]},
    {"class": "RichLabel", "member": {"name": "RichLabel"}},
    {"class": "RichButton", "member": {"name": "RichButton"}},
    {"class": "NewsButton", "member": {"name": "NewsButton"}},
    {"class": "CheckButton", "member": {"name": "CheckButton"}},
    {"class": "RadioButton", "member": {"name": "RadioButton"}},
    {"class": "MyScrollLayer", "member": {"name": "MyScrollLayer"},
     "properties": [{"name": "startPos", "type": "string", "value": "5"}]},
    {"class": "PageScrollLayer", "member": {"name": "PageScrollLayer"}},
    {"class": "EffectNode", "member": {"name": "EffectNode"},
     "custom": [{"name": "outline", "type": "string", "value": "255,0,0"}]},
    {"class": "BillBoard", "member": {"name": "BillBoard"},
     "properties": [{"name": "mode", "type": "integer", "value": 1},
                    {"name": "depth", "type": "float", "value": 12}]},
    {"class": "AnimSprite3D", "member": {"name": "AnimSprite3D"},
     "properties": [{"name": "model", "type": "string", "value": "avatar/test/model.json"}]},
    {"class": "CCBSystem", "member": {"name": "CCBSystem"},
     "custom": [{"name": "ccb", "type": "string", "value": "ccb/test/piece"},
                {"name": "total", "type": "int", "value": 3}]},
    {"class": "SoundNode", "member": {"name": "SoundNode"}},
    {"class": "ShowNode", "member": {"name": "ShowNode"}},
    {"class": "MyScrollView", "member": {"name": "MyScrollView"}},
    {"class": "PageScrollView", "member": {"name": "PageScrollView"}},
    {"class": "Label", "member": {"name": "label"}},
    {"class": "Sprite", "member": {"name": "image"}}]},
  "timelines": [{"name": "shine", "duration": 1, "callbacks": [{"time": 0.5, "name": "onShine"}]}],
  "autoplay": "shine"})";

// There is no autoplay here, so a copy that runs spin was started by the spawner and not by its
// layout.
const char* kPiece = R"({"root": {"class": "ViewNode"}, "timelines": [{"name": "spin", "duration": 5}]})";

// A show node that keeps every member it is given by name.
class Holder : public ShowNode
{
public:
    static Holder* create() { return createWithInit<Holder>(); }
    // A member is put in the map and claimed with true; label and image are left to ShowNode,
    // which uses them itself. Members of nested nodes arrive here too, such as ClipControlNode
    // inside ClipNode.
    bool onAssignMember(Ref* target, const std::string& name, Node* node) override
    {
        if (target == this && name != "label" && name != "image") {
            members[name] = node;
            return true;
        }
        return ShowNode::onAssignMember(target, name, node);
    }
    // A name that was never assigned gets a null entry in the map, and the cast then yields null,
    // as it does for a node of another type.
    template <class T> T* get(const char* name) { return dynamic_cast<T*>(members[name]); }
    std::map<std::string, Node*> members;
};

class HolderLoader : public NodeLoaderOf<Holder>
{
};

class NodeLoadersTest : public testing_support::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        auto* loader = new HolderLoader();
        NodeLoaderLibrary::getInstance()->registerNodeLoader("Holder", loader);
        // The library keeps its own reference, so the one that came from new is given up here.
        loader->release();
        std::string layout = kEveryKind;
        // 19 is the length of the searched text with its quotes. find stops at the first match,
        // which is the root, so the ShowNode among the children keeps its class.
        layout.replace(layout.find("\"class\": \"ShowNode\""), 19, "\"class\": \"Holder\"");
        writeLayout("ccb/test/every", layout);
        writeLayout("ccb/test/piece", kPiece);
        _temp.write("avatar/test/model.json", kModel);
        _temp.write("effect/test.pu", "{}");
    }
};

TEST_F(NodeLoadersTest, ALayoutHoldsEveryKindOfTheToolkit)
{
    const char* kinds[] = { "ViewNode", "MyParticle", "MyLabelTTF", "ClipNode", "ClipControlNode", "PUParticle",
        "Spine", "EditBox", "RichLabel", "RichButton", "NewsButton", "CheckButton", "RadioButton", "MyScrollLayer",
        "PageScrollLayer", "EffectNode", "BillBoard", "AnimSprite3D", "CCBSystem", "SoundNode", "ShowNode",
        "MyScrollView", "PageScrollView" };
    std::vector<std::string> registered = NodeLoaderLibrary::getInstance()->getClassNames();
    for (const char* kind : kinds)
        EXPECT_NE(std::find(registered.begin(), registered.end(), kind), registered.end()) << kind;

    Holder* root = ViewNode::createFromCCBAs<Holder>("ccb/test/every", nullptr, "Holder");
    ASSERT_NE(root, nullptr);
    // label and image are not counted, as Holder passes them on. The size is read before the
    // lookups below, because operator[] adds a missing name and would raise it.
    EXPECT_EQ(root->members.size(), 23u);
    for (const char* kind : kinds)
        EXPECT_NE(root->members[kind], nullptr) << kind;
    EXPECT_NE(root->get<ViewNode>("ViewNode"), nullptr);
    EXPECT_NE(root->get<SpineNode>("Spine"), nullptr);
    EXPECT_NE(root->get<RichLabel>("RichLabel"), nullptr);
    EXPECT_NE(root->get<RichButton>("NewsButton"), nullptr);
    EXPECT_NE(root->get<RadioButton>("RadioButton"), nullptr);
    EXPECT_NE(root->get<CheckButton>("CheckButton"), nullptr);
    // MyScrollView and PageScrollView build the plain and the paging list: the second casts to
    // PageScrollLayer, the first must not.
    EXPECT_NE(root->get<PageScrollLayer>("PageScrollView"), nullptr);
    EXPECT_NE(root->get<MyScrollLayer>("MyScrollView"), nullptr);
    EXPECT_EQ(root->get<PageScrollLayer>("MyScrollView"), nullptr);
    EXPECT_NE(root->get<SoundNode>("SoundNode"), nullptr);
    EXPECT_NE(root->get<ShowNode>("ShowNode"), nullptr);

    auto* particle = root->get<ParticleSystem>("MyParticle");
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->getPositionType(), ParticleSystem::PositionType::FREE);
    // The layout gives the single number 40, which becomes the width and leaves the height at 0.
    EXPECT_EQ(particle->getCullSize(), Size(40, 0));

    auto* label = root->get<Label>("MyLabelTTF");
    ASSERT_NE(label, nullptr);
    // The outline names three channels, so alpha comes out full and the size is 1. The layout's
    // color goes to the text color alone, and the node's own color stays white.
    EXPECT_EQ(label->getOutlineColor(), Color4B(255, 0, 0, 255));
    EXPECT_EQ(label->getOutlineSize(), 1);
    EXPECT_EQ(label->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(label->getColor(), Color3B::WHITE);
    // In the raw literal both backslashes reach the JSON, which reduces them to one; the label
    // then turns the backslash and the t into a tab.
    EXPECT_EQ(label->getString(), "no_such_key\tx") << "a missing key shows itself, escapes turned";

    auto* clip = root->get<ClippingNode>("ClipNode");
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->getStencil(), nullptr);
    // The stencil property names a sheet and a frame, split by a colon. The sprite must hold the
    // very frame that the cache has under that name.
    EXPECT_EQ(static_cast<Sprite*>(clip->getStencil())->getSpriteFrame(),
        SpriteFrameCache::getInstance()->getSpriteFrameByName("icon-6-1-1.png"));
    // The mask counts up to 255, so 51 becomes 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.2f);
    EXPECT_TRUE(clip->isInverted());
    EXPECT_EQ(clip->getStencil()->getRotation(), 30) << "the clip control node turns the stencil";

    auto* pu = root->get<ParticleSystem3D>("PUParticle");
    ASSERT_NE(pu, nullptr);
    EXPECT_EQ(pu->getState(), ParticleSystem3D::State::RUNNING);

    auto* box = root->get<EditBox>("EditBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getContentSize(), Size(200, 40));
    // The layout gives two numbers for three channels. Red and green are set from them, and the
    // short list does not stop the load.
    EXPECT_EQ(box->getFontColor().r, 1);
    EXPECT_EQ(box->getFontColor().g, 2);
    EXPECT_EQ(box->getInputMode(), EditBox::InputMode::SINGLE_LINE) << "an unknown mode is refused";
    EXPECT_EQ(box->getPlaceHolder(), "name here");

    // The one number in startPos is taken as x, and y stays 0.
    EXPECT_EQ(root->get<MyScrollLayer>("MyScrollLayer")->getStartOffset(), Vec2(5, 0));
    EXPECT_NE(dynamic_cast<OutlineEffect*>(root->get<EffectNode>("EffectNode")->getEffect()), nullptr);
    auto* board = root->get<BillBoard>("BillBoard");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getMode(), BillBoard::Mode::VIEW_PLANE_ORIENTED);
    EXPECT_EQ(board->getPositionZ(), 12);
    EXPECT_EQ(root->get<AnimSprite3D>("AnimSprite3D")->getModelFile(), "avatar/test/model.json");
    EXPECT_EQ(root->get<CCBSystem>("CCBSystem")->getTotalNumber(), 3);

    int called = 0;
    // The callback is due at 0.5 on a timeline that plays by itself, so 0.6 seconds pass it once;
    // with a length of 1 the timeline cannot reach it again by then.
    root->setCallback("onShine", [&] { ++called; });
    scene->addChild(root);
    seconds(0.6f);
    EXPECT_EQ(called, 1) << "a timeline callback the view does not know goes to the show node's table";
}

TEST_F(NodeLoadersTest, ShowNodesSkipMembersOfTheWrongKind)
{
    // label is a Sprite here, so setText has to pass it over and still reach rich_label. setText2
    // has no node to write to and must do nothing.
    writeLayout("ccb/test/show", R"({"root": {"class": "ShowNode", "children": [
        {"class": "Sprite", "member": {"name": "label"}},
        {"class": "RichLabel", "member": {"name": "rich_label"}},
        {"class": "Sprite", "member": {"name": "image"}}]}})");
    ShowNode* show = ShowNode::createFromCCB("ccb/test/show", nullptr);
    ASSERT_NE(show, nullptr);
    show->setText("hello");
    show->setText2("nothing there");
    show->setImage("image/empty.png");
    auto* rich = dynamic_cast<RichLabel*>(show->getChildren()[1]);
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->getString(), "hello");
    // The target is the scene and not the show node, so the property is not claimed.
    EXPECT_FALSE(show->onAssignCustomProperty(scene, "gray", Value(1.0f)));
}

TEST_F(NodeLoadersTest, TheSpawnerScattersCopiesWithinItsRanges)
{
    // A fixed seed gives the same scatter on each run, so the bounds on running below cannot fail
    // by chance from one run to the next.
    setRandomSource(makeSeededRandom(7));
    CCBSystem* spawner = CCBSystem::create();
    spawner->setContentSize(Size(400, 200));
    for (auto& [name, value] : std::vector<std::pair<const char*, const char*>> {
             { "ccb", "ccb/test/piece" }, { "ccb scale", "2" }, { "ccb rotation", "-30,30" } })
        spawner->onAssignCustomProperty(spawner, name, Value(value));
    spawner->onAssignCustomProperty(spawner, "total", Value(200));
    // A single number sets only the minimum, and the maximum keeps its 1. The range then runs
    // backwards, yet the copies below must still come out between 1 and 2.
    EXPECT_EQ(spawner->getMinScale(), 2);
    EXPECT_EQ(spawner->getMaxScale(), 1);
    EXPECT_EQ(spawner->getCustomValues().count("ccb"), 1u);
    scene->addChild(spawner);
    spawner->start();
    ASSERT_EQ(spawner->getChildrenCount(), 200u);
    int running = 0;
    for (Node* child : spawner->getChildren()) {
        auto* copy = static_cast<ViewNode*>(child);
        EXPECT_TRUE(copy->getAutoRemove());
        EXPECT_GE(copy->getScale(), 1);
        EXPECT_LE(copy->getScale(), 2);
        EXPECT_GE(copy->getRotation(), -30);
        EXPECT_LE(copy->getRotation(), 30);
        EXPECT_LE(copy->getPositionX(), 400);
        EXPECT_LE(copy->getPositionY(), 200);
        // Adds 1 for a copy that plays spin. With 200 copies at even odds the mean is 100 and the
        // standard deviation about 7, so 70 and 130 lie more than four deviations away.
        running += copy->getRunningAnimation() == "spin";
    }
    EXPECT_GT(running, 70) << "about half of the copies start their one timeline";
    EXPECT_LT(running, 130);
    // Another start adds to the copies already there. The total of 400 also shows that the most
    // copies are counted per start and not per spawner.
    spawner->start();
    EXPECT_EQ(spawner->getChildrenCount(), 400u);
    spawner->setCCBName("");
    spawner->start();
    EXPECT_EQ(spawner->getChildrenCount(), 400u);
}

// A layout's total beyond what one start makes is brought down to the most copies; a negative one
// makes none.
TEST_F(NodeLoadersTest, TheSpawnersTotalIsBoundedWhateverTheLayoutSays)
{
    struct Case {
        // Held as text because it goes into the file name, the JSON and the trace alike.
        const char* total;
        std::size_t copies;
    };
    // The first case is the largest 32-bit int and comes down to 256; 12 lies within the bounds
    // and is made in full.
    for (const Case& c : { Case { "2147483647", 256u }, Case { "-5", 0u }, Case { "12", 12u } }) {
        SCOPED_TRACE(c.total);
        const std::string file = std::string("ccb/test/spawn") + c.total;
        // The layout starts the spawner itself: its timeline plays on its own and calls onStart at
        // time 0. The test never calls start and runs three frames for the callback to come
        // through.
        writeLayout(file, std::string(R"({"root": {"class": "CCBSystem",
          "custom": [{"name": "ccb", "type": "string", "value": "ccb/test/piece"},
                     {"name": "total", "type": "int", "value": )") + c.total + R"(}]},
          "timelines": [{"name": "go", "duration": 1, "callbacks": [{"time": 0, "name": "onStart"}]}],
          "autoplay": "go"})");
        auto* spawner = dynamic_cast<CCBSystem*>(ViewNode::createFromCCB(file, nullptr));
        ASSERT_NE(spawner, nullptr);
        scene->addChild(spawner);
        frames(3);
        EXPECT_EQ(spawner->getChildrenCount(), c.copies);
        spawner->removeFromParent();
    }
}

} // namespace
