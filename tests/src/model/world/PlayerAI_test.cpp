#include "src/model/world/PlayerAI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/seams.h"
#include "linux/walk/AnimationRelay.h"
#include "src/model/player/Item.h"
#include "src/model/world/MovementFixture.h"

namespace
{

using movement_fixture::MovementFixture;

// Writes the orders down instead of giving them.
class RecordingAI : public PlayerAI
{
public:
    std::vector<std::string> orders;

protected:
    void openObject(MyPlayer*, MapObject* object) override
    {
        orders.push_back("open " + std::to_string(object->getIndexKey()));
    }
    void walkToExit(MyPlayer*) override { orders.push_back("exit"); }
};

class PlayerAITest : public MovementFixture
{
protected:
    void SetUp() override
    {
        MovementFixture::SetUp();
        listen("C_UNIT_DEAD", { "ik" });
        listen("C_OPEN_MAP", {});
        listen("C_PASS_TRANS", { "near" });
        _ai = new RecordingAI();
    }
    void TearDown() override
    {
        _ai->release();
        MovementFixture::TearDown();
    }

    // S the hero, E the exit, a b c the monsters, x y z w the objects.
    void drawFloor()
    {
        draw({
            "#########",
            "#S..a.b.#",
            "#.x.y.c.#",
            "#.z.w..E#",
            "#########",
        });
        placePlayer(mark('S'));
    }
    Monster* addMonster(char at, int rank) { return _floor->addRandomMonster(1001, rank, 1, mark(at)); }
    std::string dead(Monster* monster) { return "C_UNIT_DEAD ik=" + std::to_string(monster->getIndexKey()); }
    std::string open(MapObject* object) { return "open " + std::to_string(object->getIndexKey()); }
    void bagAdd(unsigned templateId)
    {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", std::to_string(templateId));
        data->setString("lv", "1");
        Item* item = Item::createWithIDAndData(templateId, data);
        ASSERT_NE(item, nullptr) << templateId;
        _player->addNewItemToPackage(ASSET_OP_NONE, item);
    }
    std::vector<unsigned> bagTemplates()
    {
        std::vector<unsigned> ids;
        _player->getPackage()->forEachItem([&](Item* item) {
            ids.push_back(item->getTemplateID());
            return true;
        });
        return ids;
    }
    // One decision tick of the AI, with the messages it posted delivered.
    void tick()
    {
        _ai->update(PlayerAI::DECISION_PERIOD);
        deliver();
    }

    // The whole loop with the real behaviours, the screens' side played by the relay; true when
    // the hero reached the exit within the given number of frames.
    bool playToTheExit(int frames)
    {
        auto* relay = new animation_relay::AnimationRelay();
        relay->attach();
        listen("C_NEXT_TOWER", {});
        _player->enableAI();
        bool left = false;
        for (int n = 0; n < frames && !left; ++n) {
            frame();
            relay->step(kStep);
            deliver();
            left = !take("C_NEXT_TOWER").empty();
        }
        relay->detach();
        relay->release();
        _player->disableAI();
        return left;
    }

    RecordingAI* _ai = nullptr;
};

TEST_F(PlayerAITest, TypeLists)
{
    struct Case {
        int type;
        bool cleaned;
        bool visited;
    };
    const Case cases[] = {
        { 0, false, false },
        { 1, false, true },
        { 3, false, false },
        { 4, false, true },
        { 10, true, true },
        { 12, true, true },
        { 13, false, true },
        { 15, false, true },
        { 16, false, false },
        { 20, true, false },
        { 22, true, false },
        { 23, true, true },
        { 26, false, true },
        { 27, false, false },
        { 28, false, true },
        { 29, false, true },
        { 31, true, false },
        { 32, false, false },
        { 40, true, false },
        { 47, true, false },
        { 48, false, false },
        { 50, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(PlayerAI::isCleanupItemType(c.type), c.cleaned);
        EXPECT_EQ(PlayerAI::isVisitObjectType(c.type), c.visited);
    }
}

TEST_F(PlayerAITest, NothingHappensWhileTheHeroIsBusy)
{
    drawFloor();
    Monster* monster = addMonster('a', 1);
    _player->moveTo(mark('E'), true);
    frame();
    ASSERT_FALSE(isIdle(_player));
    messages().clear();
    tick();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(_ai->orders.empty());
    EXPECT_FALSE(_floor->isOpened());
    EXPECT_NE(EntityMgr::singleton()->getEntity<Monster>(monster->getIndexKey()), nullptr);
}

TEST_F(PlayerAITest, DecidesOnlyEveryTwoSeconds)
{
    drawFloor();
    _ai->update(1.9f);
    deliver();
    EXPECT_TRUE(take("C_OPEN_MAP").empty());
    _ai->update(0.2f);
    deliver();
    EXPECT_EQ(take("C_OPEN_MAP").size(), 1u);
}

TEST_F(PlayerAITest, BagCleanupEndsTheStep)
{
    drawFloor();
    Monster* monster = addMonster('a', 1);
    bagAdd(100001); // a weapon, type 10
    bagAdd(130003); // a trinket, type 32
    ASSERT_EQ(bagTemplates().size(), 2u);
    tick();
    EXPECT_EQ(bagTemplates(), std::vector<unsigned> { 130003 });
    EXPECT_TRUE(take("C_UNIT_DEAD").empty());
    EXPECT_TRUE(take("C_OPEN_MAP").empty());
    EXPECT_FALSE(_floor->isOpened());
    EXPECT_TRUE(_ai->orders.empty());

    // Nothing left to clean: the next tick clears the floor. Draws of 99 keep away the quest drop
    // that a kill rolls one time in ten.
    engine::setRandomSource([] { return 99u; });
    tick();
    EXPECT_EQ(take("C_UNIT_DEAD"), std::vector<std::string> { dead(monster) });
    EXPECT_EQ(bagTemplates(), std::vector<unsigned> { 130003 });
}

TEST_F(PlayerAITest, EmptyFloorIsOpenedAndLeftOnEveryTick)
{
    drawFloor();
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        _floor->setOpened(false);
        tick();
        EXPECT_TRUE(_floor->isOpened());
        EXPECT_EQ(take("C_OPEN_MAP"), std::vector<std::string> { "C_OPEN_MAP" });
        EXPECT_EQ(take("C_PASS_TRANS"), std::vector<std::string> { "C_PASS_TRANS near=1" });
        EXPECT_EQ(_ai->orders, std::vector<std::string>(n, "exit"));
        EXPECT_EQ(_ai->getPendingActionCount(), 0);
    }
}

TEST_F(PlayerAITest, ClearsByRankThenVisitsObjectsThenLeaves)
{
    drawFloor();
    Monster* low = addMonster('a', 1);
    Monster* boss = addMonster('b', 4);
    Monster* mid = addMonster('c', 2);
    MapObject* chest = _floor->addRandomObject(1, 0, mark('x'));
    MapObject* shrine = _floor->addRandomObject(3, 0, mark('y')); // not a listed type
    MapObject* broken = _floor->addRandomObject(29, 0, mark('z'));
    MapObject* portal = _floor->addRandomObject(20, 0, mark('w')); // not a listed type
    ASSERT_TRUE(chest && shrine && broken && portal);
    broken->setBroken(true);

    tick();
    EXPECT_EQ(take("C_UNIT_DEAD"), (std::vector<std::string> { dead(boss), dead(mid), dead(low) }));
    EXPECT_EQ(take("C_OPEN_MAP").size(), 1u);
    EXPECT_EQ(take("C_PASS_TRANS"), std::vector<std::string> { "C_PASS_TRANS near=1" });
    EXPECT_TRUE(_floor->isOpened());
    EXPECT_TRUE(_ai->orders.empty());

    // Visits at 1 s and 1.2 s, the walk to the exit at 2 x 0.2 + 1.5 s.
    struct Step {
        float dt;
        std::vector<std::string> orders;
    };
    const Step steps[] = {
        { 0.95f, {} },
        { 0.1f, { open(chest) } },
        { 0.2f, { open(chest), open(broken) } },
        { 0.6f, { open(chest), open(broken) } },
        { 0.1f, { open(chest), open(broken), "exit" } },
    };
    float at = 0;
    for (const Step& step : steps) {
        at += step.dt;
        SCOPED_TRACE(at);
        _ai->update(step.dt);
        EXPECT_EQ(_ai->orders, step.orders);
    }
    EXPECT_EQ(_ai->getPendingActionCount(), 0);
}

TEST_F(PlayerAITest, ObjectGoneBeforeItsVisitIsPassedOver)
{
    drawFloor();
    addMonster('a', 1);
    MapObject* chest = _floor->addRandomObject(1, 0, mark('x'));
    MapObject* barrel = _floor->addRandomObject(5, 0, mark('y'));
    ASSERT_TRUE(chest && barrel);
    const unsigned barrelIK = barrel->getIndexKey();
    tick();
    _floor->removeMapObject(chest);
    engine::AutoreleasePool::getInstance()->clear();
    _ai->update(1.95f);
    EXPECT_EQ(_ai->orders, (std::vector<std::string> { "open " + std::to_string(barrelIK), "exit" }));
}

TEST_F(PlayerAITest, ReleasedWithPendingVisits)
{
    drawFloor();
    addMonster('a', 1);
    ASSERT_NE(_floor->addRandomObject(1, 0, mark('x')), nullptr);
    tick();
    EXPECT_EQ(_ai->getPendingActionCount(), 2);
    // The pending visit's reference goes with the AI; the sanitizer run reports a leak otherwise.
}

TEST_F(PlayerAITest, PlayerOwnsOneAIAndStepsIt)
{
    drawFloor();
    EXPECT_EQ(_player->getAI(), nullptr);
    _player->enableAI();
    PlayerAI* ai = _player->getAI();
    ASSERT_NE(ai, nullptr);
    _player->enableAI();
    EXPECT_EQ(_player->getAI(), ai);

    // On a floor with nothing to do the hero is walked to the exit, again after each stop.
    listen("C_NEXT_TOWER", {});
    for (int n = 0; n < 200 && take("C_NEXT_TOWER").empty(); ++n)
        frame();
    EXPECT_TRUE(_floor->isOpened());
    EXPECT_EQ(_player->getTilePosition(), mark('E'));

    _player->disableAI();
    EXPECT_EQ(_player->getAI(), nullptr);
}

TEST_F(PlayerAITest, PlaysASmallFloorToItsExit)
{
    drawFloor();
    addMonster('a', 1);
    addMonster('c', 2);
    MapObject* crate = _floor->addRandomObject(12, 0, mark('x')); // bottles
    ASSERT_NE(crate, nullptr);
    const unsigned crateIK = crate->getIndexKey();
    EXPECT_TRUE(playToTheExit(400));
    EXPECT_EQ(_floor->getMonsterCount(), 0);
    EXPECT_TRUE(_floor->isOpened());
    EXPECT_EQ(_player->getTilePosition(), mark('E'));
    // Opened: broken where it stands, or gone from the floor.
    MapObject* opened = EntityMgr::singleton()->getEntity<MapObject>(crateIK);
    EXPECT_TRUE(!opened || opened->isBroken());
}

// A diary page lies on the only way to the exit: the hero opens it and goes on instead of
// stopping in front of it.
TEST_F(PlayerAITest, OpensADiaryThatBarsTheCorridor)
{
    draw({
        "#######",
        "#Sa.dE#",
        "#######",
    });
    placePlayer(mark('S'));
    addMonster('a', 1);
    MapObject* diary = _floor->addRandomObject(28, 7, mark('d'));
    ASSERT_NE(diary, nullptr);
    ASSERT_TRUE(diary->isObstacle());
    EXPECT_TRUE(playToTheExit(600));
    EXPECT_EQ(_player->getTilePosition(), mark('E'));
    EXPECT_TRUE(_player->isOwnDiary(7, nullptr));
}

} // namespace
