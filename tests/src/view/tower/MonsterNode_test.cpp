/*
 * Builds the nodes that draw monsters, bosses, pets and camp characters, and checks their models,
 * animations, sounds and lifetimes. The fixture writes two small layouts to a temporary folder and
 * starts the game; monster() then makes and registers an entity from which a node is created. Most
 * checks read the animation name on a skeleton's track: the cases here use track 0 for standing
 * and appearing, 1 for resting and 3 for death. Boss tests also follow the surrounding ShowNode
 * frame, which plays its timelines along with the boss and must not be used once it is gone. The
 * last test taps a character and reads the result from Lua.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/seams.h"
#include "mylib/component/ShowNode.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/view/town/DialogView.h"
#include "src/view/tower/MonsterNode.h"
#include "src/view/tower/NPCNode.h"
#include "support/audiolog.h"
#include "support/outputmask.h"
#include "support/screendriver.h"
#include "support/tempfolder.h"

namespace
{

using testing_support::GameScreenFixture;

// A boss frame: the boss stands in its sub root; it hides, comes out, dies and lies dead.
const char* const kBossFrame = R"({"root": {"class": "ShowNode", "children": [
  {"class": "Node", "member": {"name": "sub_root"}}]},
 "timelines": [{"name": "hide", "duration": 0.1}, {"name": "appear", "duration": 0.5},
               {"name": "death", "duration": 0.5}, {"name": "deathloop", "duration": 1}]})";

// A character of the camp map with its touch button.
const char* const kCharacter = R"({"root": {"class": "NPCNode",
  "custom": [{"name": "npc_name", "type": "string", "value": "smith"}],
  "properties": [{"name": "contentSize", "type": "size", "value": [120, 200]},
                 {"name": "position", "type": "position", "value": [300, 500]}],
  "children": [{"file": "ccb/ui/button-1", "member": {"name": "touch_button"},
                "properties": [{"name": "name", "type": "string", "value": "smith_button"},
                               {"name": "position", "type": "position", "value": [60, 100]}]}]}})";

class MonsterNodeTest : public GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        // With the temporary folder as a search path, the layouts are found under plain names such
        // as ccb/test/boss, without folder or ending. Both files are written before the game
        // starts.
        engine::FileUtils::getInstance()->addSearchPath(_temp.path(), true);
        _temp.write("ccb/test/boss.json", kBossFrame);
        _temp.write("ccb/test/smith.json", kCharacter);
        startGame();
        frames(1);
    }
    void TearDown() override
    {
        // The random source is shared by the whole engine; left in place, a test's fixed draw
        // would also steer the tests that run later.
        engine::setRandomSource(nullptr);
        GameScreenFixture::TearDown();
    }
    Monster* monster(unsigned id)
    {
        // The kind is given inside the request, as text like the other values, and the first
        // argument of createEntity stays 0. The entity is registered before it is handed out.
        engine::Dictionary* request = engine::Dictionary::create();
        request->setString("id", std::to_string(id));
        request->setString("r", "2");
        request->setString("lv", "4");
        Monster* made = EntityMgr::singleton()->createEntity<Monster>(0, request);
        EXPECT_NE(made, nullptr);
        EntityMgr::singleton()->addEntity(made);
        return made;
    }
    std::string current(UnitNode* node, int track, std::size_t model = 0) const
    {
        // A track with nothing on it gives an empty string, so a comparison fails with a readable
        // message instead of reaching through null.
        engine::TrackEntry* entry = node->getSkeletons()[model]->getCurrent(track);
        return entry ? entry->animation : std::string();
    }
    testing_support::TempFolder _temp { testing_support::TempFolder::kNoUse };
};

TEST_F(MonsterNodeTest, AMonsterShowsEveryModelOfItsKindInSkinOne)
{
    Monster* bones = monster(1002); // models 102 and 103
    // Set before the node is made, because creation already starts the standing animation for the
    // facing; the tests below expect stand-1-1 without any further call.
    bones->setDirection(Direction::UP);
    MonsterNode* node = MonsterNode::createWithMonster(bones, 1);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getSkeletons().size(), 2u);
    EXPECT_EQ(node->getSkeletons()[0]->getSkeletonData()->getPath(), "avatar/npc/102.json");
    EXPECT_EQ(node->getSkeletons()[1]->getSkeletonData()->getPath(), "avatar/npc/103.json");
    // The first model lies in front of the second. Both stand at the same point of the effect
    // root, so their z order alone settles which covers the other.
    EXPECT_EQ(node->getSkeletons()[0]->getLocalZOrder(), 40);
    EXPECT_EQ(node->getSkeletons()[1]->getLocalZOrder(), 0);
    for (CustomSkeleton* skel : node->getSkeletons()) {
        EXPECT_EQ(skel->getSkin(), "1");
        EXPECT_EQ(skel->getParent(), node->getEffectRoot());
        EXPECT_EQ(skel->getPosition(), engine::Vec2(340, 85));
    }
    EXPECT_EQ(current(node, 0, 0), "stand-1-1");
    EXPECT_EQ(current(node, 0, 1), "stand-1-1");
    // The node made from a monster carries the figures of its entity and template, so each is
    // compared with its source and not with a fixed number.
    EXPECT_EQ(node->getTemplateID(), 1002u);
    EXPECT_EQ(node->getUnitName(), bones->getTemplate()->getName());
    EXPECT_EQ(node->getRank(), bones->getRank());
    EXPECT_EQ(node->getLevel(), bones->getLevel());
    EXPECT_EQ(node->getMinAttack(), bones->getFinMinAttack());
    EXPECT_EQ(node->getMaxAttack(), bones->getFinMaxAttack());

    // Every kind of the shipped table has its models.
    EntityMgr::singleton()->forEachTemplateWithType<MonsterTemplate>([this](MonsterTemplate* temp) {
        // The expectations inside the walk don't stop it, and returning true moves on to the next
        // template, so one run names each kind whose models are missing.
        MonsterNode* each = MonsterNode::createWithModelIDs(temp->getModelIDs(), 1);
        EXPECT_NE(each, nullptr) << temp->getID();
        if (each)
            EXPECT_EQ(each->getSkeletons().size(), temp->getModelIDs().size()) << temp->getID();
        return true;
    });

    testing_support::OutputMaskGuard loud(0xff000888u);
    // The capture has to exist before the refused calls, as it is searched for what they log.
    engine::LogCapture log;
    // An empty model list and a null monster are both refused with a null node; the logged check
    // on m belongs to the null monster.
    EXPECT_EQ(MonsterNode::createWithModelIDs({}, 1), nullptr);
    EXPECT_EQ(MonsterNode::createWithMonster(nullptr, 1), nullptr);
    EXPECT_TRUE(log.contains("check failed: m\nfile: 'src/view/tower/MonsterNode'"));
}

TEST_F(MonsterNodeTest, TheBubbleFollowsTheTemplateAndTheFacing)
{
    struct Case {
        Direction facing;
        const char* layout;
    };
    // LEFT has a layout of its own, while RIGHT and UP share the other one.
    const Case cases[] = { { Direction::LEFT, "ccb/ui/tips-2-2" }, { Direction::RIGHT, "ccb/ui/tips-2-1" },
        { Direction::UP, "ccb/ui/tips-2-1" } };
    for (const Case& c : cases) {
        // Each round makes a new monster and node, so no bubble is left over from the facing
        // before.
        Monster* bones = monster(1002);
        bones->setDirection(c.facing);
        MonsterNode* node = MonsterNode::createWithMonster(bones, 1);
        ASSERT_NE(node, nullptr);
        node->showPopupDialog("boo", 1);
        ASSERT_NE(node->getPopupDialog(), nullptr);
        EXPECT_EQ(node->getPopupDialog()->getCCBFileName(), c.layout);
        EXPECT_EQ(node->getPopupDialog()->getPosition(), bones->getTemplate()->getTipsOffset());
    }
    // Without a template no bubble shows.
    MonsterNode* bare = MonsterNode::createWithModelIDs({ 101 }, 1);
    // A node made from model ids alone has no template, and the bubble takes its position from the
    // template's tips offset.
    bare->showPopupDialog("boo", 1);
    EXPECT_EQ(bare->getPopupDialog(), nullptr);
}

TEST_F(MonsterNodeTest, AMonsterDiesWithOneOfItsSoundsAndGoes)
{
    Monster* bones = monster(1002); // two death sounds
    MonsterNode* node = MonsterNode::createWithMonster(bones, 1);
    // Dying takes the node out of the scene, which would otherwise be its last owner. This
    // reference keeps it alive for the getParent() check and is given back right after it.
    node->retain();
    director->getRunningScene()->addChild(node);
    node->getFixedBottomRoot()->addChild(engine::Node::create()); // the rank mark
    // With two sounds a draw of 3 leaves the remainder 1, which is the second sound,
    // bone_die2.wav.
    engine::setRandomSource([] { return 3u; });
    node->dieAnimate();
    // The bottom root is emptied and the front root filled within the call itself; only leaving
    // the scene takes time, here a little over a second.
    EXPECT_EQ(node->getFixedBottomRoot()->getChildrenCount(), 0u);
    EXPECT_EQ(testing_support::effectsPlayed("media/sound/bone_die2.wav"), 1);
    EXPECT_EQ(node->getFrontRoot()->getChildrenCount(), 1u);
    seconds(1.1f);
    EXPECT_EQ(node->getParent(), nullptr);
    node->release();

    // A kind without death sounds dies silently; a node without template logs and stays silent.
    MonsterNode* quiet = MonsterNode::createWithMonster(monster(1005), 1);
    // Cleared after the node is made, so that whatever is in the list afterwards comes from
    // dieAnimate.
    engine::AudioEngine::getInstance()->clearCommands();
    quiet->dieAnimate();
    EXPECT_TRUE(engine::AudioEngine::getInstance()->commands().empty());
    testing_support::OutputMaskGuard loud(0xff000888u);
    engine::LogCapture log;
    MonsterNode::createWithModelIDs({ 101 }, 1)->dieAnimate();
    EXPECT_TRUE(log.contains("check failed: temp"));
}

TEST_F(MonsterNodeTest, MonstersAndPetsRestFacingThree)
{
    Monster* rat = monster(1001);
    rat->setDirection(Direction::RIGHT);
    // Moving to the right is drawn mirrored, which is why the scale read at the end is -1.
    // relaxAnimate puts the resting animation on track 1, with facing 3, and does not turn the
    // mirroring back.
    rat->setState(UnitState::MOVE);
    MonsterNode* node = MonsterNode::createWithMonster(rat, 1);
    node->relaxAnimate();
    EXPECT_EQ(current(node, 1), "stand-2-3");
    EXPECT_EQ(node->getEffectRoot()->getScaleX(), -1); // as the run left it
}

TEST_F(MonsterNodeTest, TheBossAttacksFiveWaysAndLiesInItsDeathLoopWithItsFrame)
{
    Monster* colossus = monster(4001);
    BossNode* boss = BossNode::createWithMonster(colossus, 1);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getSuperNode(), nullptr);
    ShowNode* frame = ShowNode::createFromCCB("ccb/test/boss", nullptr);
    ASSERT_NE(frame, nullptr);
    // The boss is told of its frame and also placed in the frame's sub root; these are separate
    // steps, and until the first one getSuperNode() is null.
    boss->setSuperNode(frame);
    frame->runAnimation("hide");
    frame->getSubRoot()->addChild(boss);
    director->getRunningScene()->addChild(frame);

    colossus->setState(UnitState::ATTACK);
    colossus->setDirection(Direction::DOWN);
    // The draw picks one of five attacks by remainder: 0 gives attack-1, 3 gives attack-4 and 9
    // gives attack-5. The closing 2 stands for the facing DOWN.
    for (uint32_t draw : { 0u, 3u, 9u }) {
        engine::setRandomSource([draw] { return draw; });
        EXPECT_EQ(boss->getAnimateWithState().first, "attack-" + std::to_string(draw % 5 + 1) + "-2");
    }
    colossus->setState(UnitState::DEAD);
    // A dead boss uses facing 3 although its direction is still DOWN.
    EXPECT_EQ(boss->getAnimateWithState().first, "deathloop-1-3");

    colossus->setState(UnitState::STAND);
    boss->appearAnimate();
    frame->runAnimation("appear");
    EXPECT_EQ(current(boss, 0), "appear-1-2");
    // One call starts both deaths: the frame's timeline and the boss's own animation on track 3.
    boss->dieAnimate();
    EXPECT_EQ(frame->getRunningAnimation(), "death");
    EXPECT_EQ(current(boss, 3), "death-1-3");
    // Long enough for the death animation to end and the loop to follow it. An ordinary monster
    // has left the scene by then; the boss keeps its parent and its full opacity.
    seconds(1.5f);
    EXPECT_EQ(current(boss, 3), "deathloop-1-3");
    EXPECT_NE(boss->getParent(), nullptr); // the body stays
    EXPECT_EQ(boss->getEffectRoot()->getOpacity(), 255);

    BossNode* dead = BossNode::createWithModelIDs({ 401 }, 1);
    ShowNode* frame2 = ShowNode::createFromCCB("ccb/test/boss", nullptr);
    dead->setSuperNode(frame2);
    director->getRunningScene()->addChild(frame2);
    // For a boss that was dead before it was shown: boss and frame go straight to the death loop,
    // with no death animation first. The frame was only given here, the boss does not stand in it,
    // and it still follows.
    dead->deadAnimate();
    EXPECT_EQ(current(dead, 3), "deathloop-1-3");
    EXPECT_EQ(frame2->getRunningAnimation(), "deathloop");
}

// The boss must never reach a frame that has gone: one it stands in goes with its tree, one it
// was only given lives as long as the boss, and a boss taken out of its frame lets it go.
TEST_F(MonsterNodeTest, TheBossNeverKeepsAFrameThatHasGone)
{
    {
        SCOPED_TRACE("the frame it stands in is destroyed first");
        BossNode* boss = BossNode::createWithModelIDs({ 401 }, 1);
        ShowNode* frame = ShowNode::createFromCCB("ccb/test/boss", nullptr);
        boss->setSuperNode(frame);
        frame->getSubRoot()->addChild(boss);
        director->getRunningScene()->addChild(frame);
        // Without this reference the boss would go together with the frame it stands in, and
        // nothing could be asked of it afterwards.
        boss->retain(); // as the scene's registry holds it
        EXPECT_EQ(boss->getSuperNode(), frame);
        frame->removeFromParent();
        frames(1); // the pool lets the frame go
        EXPECT_EQ(boss->getParent(), nullptr);
        // The link has to read null once the frame is destroyed, not point to freed memory.
        EXPECT_EQ(boss->getSuperNode(), nullptr);
        // Both calls have to work without a frame, playing the boss's own animation and leaving
        // the timelines out.
        boss->dieAnimate();
        boss->deadAnimate();
        EXPECT_EQ(current(boss, 3), "deathloop-1-3");
        boss->release();
    }
    {
        SCOPED_TRACE("a frame given but never stood in is held by the boss");
        BossNode* boss = BossNode::createWithModelIDs({ 401 }, 1);
        boss->retain();
        // The new frame has no parent and the test keeps no reference, so after the pool has been
        // emptied by a frame it is still there only if the boss holds it.
        boss->setSuperNode(ShowNode::createFromCCB("ccb/test/boss", nullptr));
        frames(1);
        ASSERT_NE(boss->getSuperNode(), nullptr);
        boss->deadAnimate();
        EXPECT_EQ(boss->getSuperNode()->getRunningAnimation(), "deathloop");
        // Passing null gives up the boss's hold on the frame.
        boss->setSuperNode(nullptr);
        frames(1);
        EXPECT_EQ(boss->getSuperNode(), nullptr);
        boss->release();
    }
    {
        SCOPED_TRACE("a boss taken out of its frame and the frame entered before anyone else owns it");
        BossNode* boss = BossNode::createWithModelIDs({ 401 }, 1);
        boss->retain();
        ShowNode* frame = ShowNode::createFromCCB("ccb/test/boss", nullptr);
        boss->setSuperNode(frame);
        frame->getSubRoot()->addChild(boss); // the frame's only owner is still the pool
        EXPECT_EQ(boss->getSuperNode(), frame);
        // Keeps the frame alive beyond the boss's removal, so the null below shows that the boss
        // let go by itself and not that the frame was destroyed.
        frame->retain();
        boss->removeFromParent();
        EXPECT_EQ(boss->getSuperNode(), nullptr);
        frame->release();
        frames(1);
        // The frame is gone by now, so dying must not touch it.
        boss->dieAnimate();
        boss->release();
    }
}

TEST_F(MonsterNodeTest, APetsModelsFollowItsStar)
{
    // Models and atlases are taken in pairs: two models with one atlas are refused, as are empty
    // lists and a null pet.
    EXPECT_EQ(PetNode::createWithModelIDs({ 5041, 5042 }, { 5041 }, 1), nullptr);
    EXPECT_EQ(PetNode::createWithModelIDs({}, {}, 1), nullptr);
    EXPECT_EQ(PetNode::createWithPet(nullptr, 1), nullptr);
    Pet* pet = EntityMgr::singleton()->createEntity<Pet>(504);
    ASSERT_NE(pet, nullptr);
    EntityMgr::singleton()->addEntity(pet);
    struct Case {
        int star;
        const char* first;
    };
    const Case cases[]
        = { { 1, "avatar/npc/5041.json" }, { 3, "avatar/npc/5043.json" }, { 5, "avatar/npc/5045.json" } };
    for (const Case& c : cases) {
        // The star is read when the node is made, so it is set first and each round builds a new
        // node. Pet 504 at star 3 starts with model 5043.
        pet->setStar(c.star);
        PetNode* node = PetNode::createWithPet(pet, 0.5f);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->getSkeletons().size(), 2u);
        EXPECT_EQ(node->getSkeletons()[0]->getSkeletonData()->getPath(), c.first);
        EXPECT_EQ(node->getSkeletons()[0]->getSkin(), "1");
        EXPECT_EQ(node->getIndexKey(), pet->getIndexKey());
        // Unlike a monster's node, which stands from the start, a pet's node begins with no
        // animation at all.
        EXPECT_TRUE(node->getSkeletons()[0]->getTracks().empty()); // the caller starts one
    }
    // Every pet of the shipped table at every star has its models.
    EntityMgr::singleton()->forEachTemplateWithType<PetTemplate>([](PetTemplate* temp) {
        for (int star : { 1, 3, 5 })
            EXPECT_NE(PetNode::createWithModelIDs(temp->getModelIDs(star), temp->getAtlasIDs(star), 1), nullptr)
                << temp->getID() << " " << star;
        return true;
    });
}

TEST_F(MonsterNodeTest, TouchingACharacterTellsTheScripts)
{
    // The layout's class entry decides which type is built, so the general ViewNode call returns
    // an NPCNode here; the cast would give null if it did not.
    auto* smith = dynamic_cast<NPCNode*>(ViewNode::createFromCCB("ccb/test/smith", nullptr));
    ASSERT_NE(smith, nullptr);
    EXPECT_EQ(smith->getNPCName(), "smith");
    // The button has two names in the layout: the member name touch_button ties it to this getter,
    // and the node name smith_button is what tap() looks for below.
    ASSERT_NE(smith->getTouchButton(), nullptr);
    director->getRunningScene()->addChild(smith, 100);
    frames(1);
    lua_State* L = ScriptMgr::singleton()->getLuaState();
    // Puts a handler into the g_story table that keeps the npc field of its argument in a global,
    // where the test can read it after the tap.
    ASSERT_EQ(luaL_dostring(L, "g_story['click npc'] = function(p) clicked = p.npc end"), LUA_OK);
    ASSERT_TRUE(tap("smith_button"));
    // Through tostring an unset value arrives as the text nil, so the comparison fails cleanly
    // instead of receiving a null pointer.
    ASSERT_EQ(luaL_dostring(L, "return tostring(clicked)"), LUA_OK);
    EXPECT_STREQ(lua_tostring(L, -1), "smith");
    // Takes the returned string off the stack, which the game's scripts share.
    lua_pop(L, 1);
}

} // namespace
