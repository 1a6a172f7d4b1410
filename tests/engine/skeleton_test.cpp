/*
 * Loads skeletons from JSON and from the binary form together with their atlases, then checks the
 * parsed data, the bone transforms, the animation callbacks and what is drawn. SkeletonTest works
 * on shipped skeletons and can record listener calls in a trace string. SkeletonModelTest writes a
 * small skeleton and atlas to a temporary folder on the search path, so the expected numbers can
 * be worked out from kLimbs and kLimbsAtlas. The atlas reader is also tried alone on text with
 * values out of range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/skeleton.h"
#include "support/scenefixture.h"
#include "support/tempfolder.h"

namespace
{

using namespace engine;

class SkeletonTest : public testing_support::SceneFixture
{
protected:
    // Returns null when loading fails, before any listener is set, so callers check the result
    // first. The listeners write one short entry per call into trace, which makes the order across
    // all four kinds comparable as one string.
    SkeletonAnimation* load()
    {
        SkeletonAnimation* skeleton
            = SkeletonAnimation::createWithJsonFile("avatar/ui/loading.json", "avatar/ui/loading.atlas");
        if (skeleton) {
            skeleton->setStartListener([this](TrackEntry* e) { trace += "start " + e->animation + "; "; });
            skeleton->setCompleteListener([this](TrackEntry* e) {
                trace += "complete " + e->animation + " " + std::to_string(e->completedLoops) + "; ";
            });
            skeleton->setEndListener([this](TrackEntry* e) { trace += "end " + e->animation + "; "; });
            skeleton->setEventListener([this](TrackEntry*, const SkeletonEvent& ev) {
                trace += "event " + ev.name + " " + std::to_string(ev.intValue) + " " + ev.stringValue + "; ";
            });
        }
        return skeleton;
    }
    std::string trace;
};

TEST_F(SkeletonTest, ReadsAnimationsSkinsSlotsAndEvents)
{
    SkeletonAnimation* skeleton = load();
    ASSERT_NE(skeleton, nullptr);
    const SkeletonData* data = skeleton->getSkeletonData();
    ASSERT_NE(data->findAnimation("spin"), nullptr);
    EXPECT_FLOAT_EQ(data->findAnimation("spin")->duration, 1.0f);
    EXPECT_FLOAT_EQ(data->findAnimation("appear")->duration, 0.4f);
    EXPECT_EQ(data->getSkins(), (std::vector<std::string> { "default", "gold" }));
    ASSERT_EQ(data->getSlots().size(), 2u);
    EXPECT_FLOAT_EQ(data->getSlots()[1].color.a, 128 / 255.0f);
    EXPECT_TRUE(skeleton->setSkin("gold"));
    EXPECT_FALSE(skeleton->setSkin("silver"));
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile("avatar/ui/loading.json", "avatar/ui/none.atlas"), nullptr);
    LogCapture log;
    EXPECT_EQ(SkeletonData::parse("[1, 2", "broken.json"), nullptr);
    EXPECT_TRUE(log.contains("skeleton 'broken.json'"));
}

TEST_F(SkeletonTest, TracksLoopQueueAndCallBack)
{
    SkeletonAnimation* skeleton = load();
    ASSERT_NE(skeleton, nullptr);
    scene->addChild(skeleton);
    skeleton->setAnimation(0, "spin", true);
    frames(61);
    // The event lies inside the loop, so it comes before the completion. The looping track reports
    // no end.
    EXPECT_EQ(trace, "start spin; event tick 1 loading-tick; complete spin 1; ");
    trace.clear();
    skeleton->setAnimation(0, "appear", false);
    skeleton->addAnimation(0, "vanish", false, 0);
    skeleton->setTimeScale(2);
    frames(13);
    // Replacing spin ends it at once; the queued vanish starts only after appear has completed and
    // ended. A time scale of 2 plays the 0.4 seconds of appear in 0.2.
    EXPECT_EQ(trace, "end spin; start appear; complete appear 1; end appear; start vanish; ");
    trace.clear();
    frames(8);
    EXPECT_EQ(trace, "event tick 2 loading-tick; complete vanish 1; ");
    trace.clear();
    frames(30);
    // A finished animation that doesn't loop and has no successor stays on its track in silence.
    EXPECT_EQ(trace, "");
    EXPECT_EQ(skeleton->setAnimation(0, "fly", false), nullptr);
    skeleton->clearTracks();
    // The unknown name returned null and left the track alone: vanish is still there to be ended.
    EXPECT_EQ(trace, "end vanish; ");
}

// A skeleton of two bones (an arm turned and scaled under the root), a region slot, a mesh slot,
// a slot without attachment and a skin "1" with another region.
const char* const kLimbs = R"({
 "skeleton": {"width": 100, "height": 200},
 "bones": [{"name": "root", "x": 10, "y": 20},
           {"name": "arm", "parent": "root", "x": 30, "y": 0, "rotation": 90, "scaleX": 2, "scaleY": 0.5}],
 "slots": [{"name": "body", "bone": "root", "attachment": "b"},
           {"name": "hand", "bone": "arm", "attachment": "h", "color": "ff000080"},
           {"name": "none", "bone": "arm"}],
 "skins": {"default": {"body": {"b": {"x": 0, "y": 0, "width": 40, "height": 20, "path": "body"}},
                       "hand": {"h": {"type": "mesh", "path": "head", "hull": 3,
                                      "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2, 7],
                                      "vertices": [0, 0, 10, 0, 10, 10]},
                                "l": {"type": "linkedmesh", "parent": "h", "path": "body"}}},
           "1": {"body": {"b": {"width": 8, "height": 8, "path": "head"}}}},
 "events": {"hit": {"int": 3, "string": "x"}},
 "animations": {"swing": {"bones": {"arm": {"rotate": [{"time": 0.5}]}}, "events": [{"time": 0.25, "name": "hit"}]}}
})";

// On the 256 pixel page, body covers u 0 to 0.5 and v 0 to 0.25, and head starts at u 128/256 =
// 0.5 and v 64/256 = 0.25. The rotate flag means head is stored turned by 90 degrees, so its width
// runs along the page's height. The tests below rely on these fractions.
const char* const kLimbsAtlas = "npc.png\nsize: 256,256\nfilter: Nearest,Nearest\nrepeat: none\n"
                                "body\n  rotate: false\n  xy: 0, 0\n  size: 128, 64\n  orig: 128, 64\n"
                                "  offset: 0, 0\n  index: -1\n"
                                "head\n  rotate: true\n  xy: 128, 64\n  size: 64, 32\n  orig: 64, 32\n"
                                "  offset: 0, 0\n  index: -1\n";

class SkeletonModelTest : public testing_support::SceneFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the folder joins the search path, so that the tests
        // can name files as "limbs/...".
        SceneFixture::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(_temp.path(), true);
        _temp.write("limbs/limbs.json", kLimbs);
        // The atlas names its page without a folder, so the image has to lie beside it.
        _temp.write("limbs/limbs.atlas", kLimbsAtlas);
        // The page's image is the shipped one of the same name.
        _temp.write("limbs/npc.png", engine::FileUtils::getInstance()->getStringFromFile("avatar/npc/npc.png"));
    }
    testing_support::TempFolder _temp { testing_support::TempFolder::kNoUse };
};

TEST_F(SkeletonModelTest, BonesSlotsAndAttachmentsTakeTheAtlasAndTheScale)
{
    SkeletonAnimation* model = SkeletonAnimation::createWithJsonFile("limbs/limbs.json", "limbs/limbs.atlas", 2);
    ASSERT_NE(model, nullptr);
    model->updateWorldTransform();
    SkeletonBone* arm = model->findBone("arm");
    ASSERT_NE(arm, nullptr);
    // The root stands at (20, 40) at scale 2; the arm 60 to its right.
    EXPECT_FLOAT_EQ(arm->getWorldX(), 80);
    EXPECT_FLOAT_EQ(arm->getWorldY(), 40);
    // The loading scale multiplies lengths only: the rotation and the bone's own scale factors
    // stay as written.
    EXPECT_FLOAT_EQ(arm->getRotation(), 90);
    EXPECT_FLOAT_EQ(arm->getSetupScaleX(), 2);
    EXPECT_FLOAT_EQ(arm->getSetupScaleY(), 0.5f);

    SkeletonAttachment* body = model->getAttachment("body", "b");
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isRegion());
    ASSERT_NE(body->getTexture(), nullptr);
    EXPECT_FALSE(body->getTexture()->isLinearFiltered());
    EXPECT_FLOAT_EQ(body->regionU2, 0.5f);
    EXPECT_FLOAT_EQ(body->regionV2, 0.25f);
    EXPECT_FLOAT_EQ(body->width, 80);
    // Corners of 80 by 40 around the slot's bone: bottom left first, then top left.
    EXPECT_FLOAT_EQ(body->offset[0], -40);
    EXPECT_FLOAT_EQ(body->offset[1], -20);
    EXPECT_FLOAT_EQ(body->offset[3], 20);
    ASSERT_EQ(body->renderVertices.size(), 4u);
    // v grows downwards in the image, so the bottom corner has the larger value.
    EXPECT_FLOAT_EQ(body->renderVertices[0].v, 0.25f);
    EXPECT_FLOAT_EQ(body->renderVertices[1].v, 0.0f);

    SkeletonAttachment* hand = model->getAttachment("hand", "h");
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->isMesh());
    EXPECT_TRUE(hand->regionRotate);
    // The triangle index beyond the three vertices is dropped; the vertices are scaled.
    EXPECT_EQ(hand->triangles, (std::vector<unsigned> { 0, 1, 2 }));
    ASSERT_EQ(hand->renderVertices.size(), 3u);
    EXPECT_FLOAT_EQ(hand->renderVertices[1].x, 20);
    EXPECT_FLOAT_EQ(hand->meshUVs[0], 0.5f);
    // A linked mesh has no geometry of its own: it takes the vertices and triangles of its parent
    // h and names its own path, here the body region.
    SkeletonAttachment* linked = model->getAttachment("hand", "l");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->renderVertices.size(), 3u);
    EXPECT_EQ(linked->triangles, hand->triangles);

    // Another skin's attachment of the same name comes first once the skin is worn.
    EXPECT_TRUE(model->setSkin("1"));
    // 8 times 2 from skin "1", where the default skin gives 80.
    EXPECT_FLOAT_EQ(model->getAttachment("body", "b")->width, 16);
    EXPECT_EQ(model->getAttachment("none", ""), nullptr);
    // The last byte of ff000080 is the alpha: 0x80 is 128.
    EXPECT_FLOAT_EQ(model->findSlot("hand")->color.a, 128 / 255.0f);

    // Each model has its own attachments.
    SkeletonAnimation* other = SkeletonAnimation::createWithJsonFile("limbs/limbs.json", "limbs/limbs.atlas", 1);
    ASSERT_NE(other, nullptr);
    body->color = Color4F(1, 0, 0, 1);
    // The red written above went to the first model's attachment; a shared one would show green 0
    // here.
    EXPECT_FLOAT_EQ(other->getAttachment("body", "b")->color.g, 1);
}

TEST_F(SkeletonModelTest, TheBinaryFormHoldsWhatTheJsonHolds)
{
    SkeletonData* json = SkeletonData::load("limbs/limbs.json");
    ASSERT_NE(json, nullptr);
    // The data is written unscaled; the scale of 2 is applied when the model is created from it,
    // as with the JSON.
    std::vector<uint8_t> bytes = json->toBinary();
    _temp.write("limbs/limbs.skel", std::string(bytes.begin(), bytes.end()));
    SkeletonAnimation* model = SkeletonAnimation::createWithBinaryFile("limbs/limbs.skel", "limbs/limbs.atlas", 2);
    ASSERT_NE(model, nullptr);
    SkeletonData* binary = model->getSkeletonData();
    EXPECT_EQ(binary->toBinary(), bytes);
    EXPECT_EQ(binary->getSkins(), (std::vector<std::string> { "default", "1" }));
    ASSERT_NE(binary->findAnimation("swing"), nullptr);
    EXPECT_FLOAT_EQ(binary->findAnimation("swing")->duration, 0.5f);
    ASSERT_EQ(binary->findAnimation("swing")->events.size(), 1u);
    // The animation names the event without a value; 3 comes from the definition of hit.
    EXPECT_EQ(binary->findAnimation("swing")->events[0].intValue, 3);
    model->updateWorldTransform();
    EXPECT_FLOAT_EQ(model->findBone("arm")->getWorldX(), 80);
    EXPECT_TRUE(model->getAttachment("hand", "h")->isMesh());

    // Cut short anywhere, or with a count beyond what is left, the form is refused.
    LogCapture log;
    // The cuts fall near the start, in the middle and one byte before the end; even a single
    // missing byte must not yield partial data.
    for (std::size_t cut : { std::size_t(3), std::size_t(5), bytes.size() / 2, bytes.size() - 1 })
        EXPECT_EQ(
            SkeletonData::parseBinary(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)), "cut"), nullptr)
            << cut;
    // The index used here follows from what toBinary() writes ahead of the bone count, so a change
    // to those fields moves it. A top byte of 0x7f makes the count more than two billion, which
    // the reader must refuse against the bytes left.
    std::vector<uint8_t> huge = bytes;
    huge[16] = 0x7f; // the bone count's top byte
    EXPECT_EQ(SkeletonData::parseBinary(huge, "huge"), nullptr);
    EXPECT_TRUE(log.contains("skeleton 'huge': bone count"));
}

// Records as small as the writer writes them (short names, bare attachments, nothing after them)
// are read back: the reader's least size of each record is the writer's.
TEST_F(SkeletonModelTest, TheSmallestRecordsOfTheBinaryFormReadBack)
{
    struct Case {
        const char* name;
        std::string json;
    };
    // Ten records multiply a small error: if the reader assumed one byte too many per bone, its
    // bound would be ten bytes too high and could refuse valid data.
    std::string bones = "{\"name\": \"r\"}";
    for (int i = 0; i < 9; ++i)
        bones += ",{\"name\": \"" + std::to_string(i) + "\", \"parent\": \"r\"}";
    std::string attachments = "\"a\": {}";
    for (int i = 0; i < 9; ++i)
        attachments += ",\"" + std::to_string(i) + "\": {}";
    const Case cases[] = {
        { "short-named bones", "{\"bones\": [" + bones + "]}" },
        { "bare attachments",
            "{\"bones\": [{\"name\": \"r\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"r\"}], \"skins\": {\"d\": {\"s\": {"
                + attachments + "}}}}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonData* json = SkeletonData::parse(c.json, c.name);
        ASSERT_NE(json, nullptr);
        const std::vector<uint8_t> bytes = json->toBinary();
        SkeletonData* binary = SkeletonData::parseBinary(bytes, c.name);
        ASSERT_NE(binary, nullptr);
        EXPECT_EQ(binary->toBinary(), bytes);
        EXPECT_EQ(binary->getBones().size(), json->getBones().size());
    }
}

// Records the slots that drawing asks about, in order, and hides hand by answering false.
class SlotProbe : public SkeletonAnimation
{
public:
    bool isSlotVisible(SkeletonSlot* slot) override
    {
        asked.push_back(slot->name);
        return slot->name != "hand";
    }
    std::vector<std::string> asked;
};

TEST_F(SkeletonModelTest, DrawingAsksEverySlotThatShowsAnAttachment)
{
    auto* probe = new SlotProbe();
    // createWithJsonFile() would build a plain SkeletonAnimation, so the subclass is constructed
    // and initialised in two steps and then handed to the autorelease pool.
    ASSERT_TRUE(probe->initWithJsonFile("limbs/limbs.json", "limbs/limbs.atlas", 1));
    probe->autorelease();
    scene->addChild(probe);
    frames(1);
    // The slot none shows no attachment and is never asked. hand is asked but refused, so only
    // body is drawn.
    EXPECT_EQ(probe->asked, (std::vector<std::string> { "body", "hand" }));
    EXPECT_EQ(probe->getDrawnSlots(), (std::vector<std::string> { "body:b" }));
}

// A skeleton's draw covers where its parts are: a shipped pet stands centred on its feet, its body
// 150 wide around the origin and its head on top, whatever its content size says.
TEST_F(SkeletonTest, TheDrawnBoxLiesAroundTheParts)
{
    SkeletonAnimation* pet = SkeletonAnimation::createWithJsonFile("avatar/npc/5041.json", "avatar/npc/5041.atlas");
    ASSERT_NE(pet, nullptr);
    pet->setPosition(300, 400);
    scene->addChild(pet);
    frames(1);
    // A named copy, because drawn still points into it after the loop.
    const std::vector<RenderRecord> draws = Director::getInstance()->getRenderer()->getDraws();
    const RenderRecord* drawn = nullptr;
    for (const RenderRecord& r : draws)
        if (r.detail.rfind("avatar/npc/5041.json", 0) == 0)
            drawn = &r;
    ASSERT_NE(drawn, nullptr);
    // The box is in the skeleton's own space, so the position of 300, 400 doesn't show: it reaches
    // from -75 to 75 across and from -3 to 208 upwards.
    EXPECT_FLOAT_EQ(drawn->origin.x, -75);
    EXPECT_FLOAT_EQ(drawn->origin.y, -3);
    EXPECT_FLOAT_EQ(drawn->size.width, 150);
    EXPECT_FLOAT_EQ(drawn->size.height, 211);
    // A skeleton that shows nothing keeps its content box.
    pet->setAttachment("body", "");
    pet->setAttachment("head", "");
    frames(1);
    for (const RenderRecord& r : Director::getInstance()->getRenderer()->getDraws())
        if (r.detail.rfind("avatar/npc/5041.json", 0) == 0) {
            EXPECT_FLOAT_EQ(r.origin.x, 0);
            EXPECT_FLOAT_EQ(r.size.width, pet->getContentSize().width);
        }
}

TEST_F(SkeletonModelTest, ATrackEntrysTimeCanBeSetAndAPageIsMadeFromAnImage)
{
    SkeletonAnimation* model = SkeletonAnimation::createWithJsonFile("limbs/limbs.json", "limbs/limbs.atlas", 1);
    ASSERT_NE(model, nullptr);
    std::string events;
    model->setEventListener([&events](TrackEntry*, const SkeletonEvent& e) { events += e.name + ";"; });
    TrackEntry* entry = model->setAnimation(1, "swing", true);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(model->getCurrent(1), entry);
    entry->setTrackTime(0.3f);
    // Marks everything up to 0.3 as played; with a value before 0.25, the next update would pass
    // the event and report it.
    entry->setAnimationLast(0.3f);
    model->update(0.1f);
    EXPECT_EQ(events, ""); // the event at 0.25 lies behind the set time
    EXPECT_FLOAT_EQ(entry->getTrackTime(), 0.4f);

    AtlasPage* page = AtlasPage::createWithImage("image/empty.png", TextureFilter::LINEAR, TextureFilter::LINEAR,
        TextureWrap::CLAMP_TO_EDGE, TextureWrap::CLAMP_TO_EDGE);
    ASSERT_NE(page->getTexture(), nullptr);
    EXPECT_EQ(page->getWidth(), 2);
    EXPECT_TRUE(page->getTexture()->isLinearFiltered());
    EXPECT_TRUE(page->getTexture()->isClampToEdge());
    // A missing image still gives a page, but one without a texture.
    EXPECT_EQ(AtlasPage::createWithImage("avatar/none.png", TextureFilter::LINEAR, TextureFilter::LINEAR,
                  TextureWrap::REPEAT, TextureWrap::REPEAT)
                  ->getTexture(),
        nullptr);
}

TEST(SkeletonAtlasTest, SettingsOutOfRangeAreRefused)
{
    LogCapture log;
    // A refused setting leaves its default and reading goes on: the page size and the x of -1 end
    // up as 0, while the region keeps its 4 by 4 size. An offset may be negative.
    Atlas* atlas = Atlas::createWithText(
        "p.png\nsize: 0,70000\nr\n  xy: -1, 2\n  size: 4, 4\n  offset: -2, 3\n", "", "bad.atlas");
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->getRegions().size(), 1u);
    const AtlasRegion* region = atlas->findRegion("r");
    EXPECT_EQ(region->x, 0);
    EXPECT_EQ(region->width, 4);
    EXPECT_FLOAT_EQ(region->offsetX, -2);
    EXPECT_EQ(atlas->getPages()[0]->getWidth(), 0);
    EXPECT_TRUE(log.contains("skeleton atlas 'bad.atlas': page size '0,70000' refused"));
    EXPECT_EQ(Atlas::createWithFile("none.atlas"), nullptr);
}

} // namespace
