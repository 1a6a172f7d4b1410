// Touching map objects on a drawn floor with a floor template of the test's own drop sets: what
// each kind gives, the questions answered through their answer message, the bag clean-up, and the
// waiting behaviours that must end once their floor is gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/messagebox.h"
#include "mylib/component/FloatMessage.h"
#include "src/model/player/DropTemplate.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/MovementFixture.h"
#include "src/model/world/PickupBehavior.h"
#include "support/tempfolder.h"

namespace
{

using Strings = std::vector<std::string>;
constexpr unsigned kSword = 100001; // equipment: never stacks

// Each test starts with the hero at (1,2) in a walled room with three by three open tiles, on a
// floor whose template is built here, so what each chest draws is known. Tests act either through
// touch(), which runs one pick-up directly, or through askPickObject() and answer(), which go
// through the hero's behaviour chain and need frames to pass.
class PickupTest : public movement_fixture::MovementFixture
{
protected:
    // The base fixture comes first because the lines below use the floor and the hero it prepares.
    void SetUp() override
    {
        MovementFixture::SetUp();
        // A fixed seed makes the random drops and amounts the same on each run.
        engine::setRandomSource(engine::makeSeededRandom(11));
        // The names in braces are the fields kept in the recorded text, so this message reads
        // "C_OPEN_MAP_BOX obj_ik=5 item_ik=0" for key 5 and no item. With an empty list just the
        // message name is recorded.
        listen("C_OPEN_MAP_BOX", { "obj_ik", "item_ik" });
        listen("C_OBTAIN_BOTTLE", { "bt" });
        listen("C_OBTAIN_BASE_ASSET", { "exp", "gold" });
        listen("C_NEED_CLEAN_PACK", { "ik" });
        listen("C_TELEPORT_TOWER", { "map" });
        listen("C_OPEN_MAP", {});
        listen("C_UNIT_RECOVER", {});
        listen("C_ADD_RETURN_POWER", { "n" });
        listen("C_PACKAGE_CHANGE", {});
        addDrop(901, "400001,1");
        addDrop(902, "999998,1");
        addDrop(903, std::to_string(kSword) + ",1");
        // Kept so that TearDown can hand the floor its former template back.
        _saved_template = _floor->getTemplate();
        _template = makeTemplate(1001, 1, "");
        _floor->setTemplate(_template);
        draw({ "#####", "#...#", "#...#", "#...#", "#####" });
        placePlayer(TileCoord(1, 2));
        engine::MessageBoxRecorder::clear();
        FloatMessage::singleton()->clearNotices();
    }

    // Undoes SetUp in an order that matters: the floor lets go of the test's templates before they
    // are released, and the base fixture goes last because the floor is still needed until then.
    void TearDown() override
    {
        _floor->setTemplate(_saved_template);
        engine::safeRelease(_template);
        // Still null in the tests that never make a second template.
        engine::safeRelease(_other_template);
        FloatMessage::destroySingleton();
        // One test loads its own string table, and dropping the manager keeps those texts out of
        // the tests that follow.
        NewLocalStringMgr::destroySingleton();
        engine::MessageBoxRecorder::clear();
        // An empty source takes the seeded generator away again, so later tests do not inherit its
        // state.
        engine::setRandomSource({});
        MovementFixture::TearDown();
    }

    // Registers a drop set under its ID, where the floor template's drop columns can refer to it.
    // It returns void because ASSERT_TRUE can only be used in a function without a result;
    // makeTemplate() returns a pointer and so uses EXPECT_TRUE.
    static void addDrop(unsigned id, const std::string& group)
    {
        engine::Dictionary* row = engine::Dictionary::create();
        row->setString("ID", std::to_string(id));
        row->setString("DropGroup", group);
        auto* drop = new DropTemplate();
        ASSERT_TRUE(drop->initWithDataLine(row));
        EntityMgr::singleton()->addTemplate("DropTemplate", drop);
        // Gives up the reference that came with new; from here the registry is what keeps the
        // template.
        drop->release();
    }

    // Chests of types 1 and 4 draw the potion, type 2 a blue bottle, type 3 (the locked box) the sword.
    static MapTemplate* makeTemplate(unsigned id, int level, const std::string& rainbow)
    {
        // The caller owns the returned template and has to release it, which is why the tests
        // store it in a member that TearDown releases.
        engine::Dictionary* row = engine::Dictionary::create();
        row->setString("ID", std::to_string(id));
        row->setString("Floor", "3");
        row->setString("Level", std::to_string(level));
        row->setString("RainbowID", rainbow);
        row->setString("WoodBoxDrop", "901,1");
        row->setString("BarrelDrop", "901,1");
        row->setString("GoldBoxDrop", "902,1");
        row->setString("DiamondBoxDrop", "903,1");
        auto* temp = new MapTemplate();
        EXPECT_TRUE(temp->initWithDataLine(row));
        return temp;
    }

    // The default tile (2,2) is directly to the right of the hero's (1,2), so an object placed
    // without a tile is within reach and makes the hero turn right.
    MapObject* object(MapObjType type, int param = 0, TileCoord tile = TileCoord(2, 2))
    {
        MapObject* obj = placeObject(tile, type);
        obj->setParam(param);
        return obj;
    }

    // Runs one pick-up behaviour on the object, then delivers what it posted.
    bool touch(MapObject* obj, bool telekinesis = false)
    {
        // The behaviour is run by hand and never enters the chain: init() does the whole pick-up.
        // Its result does not say whether the object broke, since a sign returns true and stays
        // whole, and a kind that asks first returns false while its question is still to come.
        auto* pick = new PickupBehavior(_player, obj->getIndexKey());
        pick->setTelekinesis(telekinesis);
        const bool done = pick->init();
        pick->release();
        deliver();
        return done;
    }

    // Lets one frame pass before looking, so a behaviour that was just added has started and one
    // that just ended is gone. Each call therefore moves the game on. The result is null both for
    // an idle chain and for a current behaviour of another type.
    template <class T> T* current()
    {
        frame();
        return dynamic_cast<T*>(_player->getBehaviorChain()->getCurrentBehavior());
    }

    // Replies as the question box would, by message, with the object's key saying which question
    // is meant. The frame delivers the message and lets the waiting behaviour act on it before the
    // test goes on.
    void answer(unsigned ik, bool pick)
    {
        engine::Dictionary* d = engine::Dictionary::create();
        d->setString("ik", std::to_string(ik));
        d->setString("pick", pick ? "1" : "0");
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_ANSWER_PICK_OBJECT"), d);
        frame();
    }

    // Counts each item buff the walk visits, without looking at where it came from, so a test can
    // use it only while the hero has no other such buffs.
    int towerBuffs()
    {
        int n = 0;
        _player->forEachItemBuff([&n](EquipEffect*) {
            ++n;
            return true;
        });
        return n;
    }

    // Belongs to the floor's earlier set-up, so the test puts it back but does not release it.
    MapTemplate* _saved_template = nullptr;
    MapTemplate* _template = nullptr;
    // For tests that change the floor's template midway; whatever is left here is released in
    // TearDown.
    MapTemplate* _other_template = nullptr;
};

// Runs one touch per row on a freshly drawn room and compares the result, the object's state, the
// messages in order, the hero's direction, the boxes opened and the notices shown.
TEST_F(PickupTest, EveryKindOfObjectDoesItsOwnAction)
{
    // done is what init() returned and broken is the object's state afterwards. They are separate
    // because a lever, for one, succeeds without breaking.
    struct Case {
        const char* name;
        MapObjType type;
        int param;
        bool done;
        bool broken;
        Strings messages; // the recorded messages, "C_OPEN_MAP_BOX" shortened to "open"
        bool redFull = false;
    };
    const Case cases[] = {
        { "wood box: a potion into the bag", 1, 0, true, true, { "open item", "C_PACKAGE_CHANGE" } },
        { "gold box: a blue bottle drawn, red given without fight skills", 2, 0, true, true,
            { "open", "C_OBTAIN_BOTTLE bt=0" } },
        { "locked box: asks first", 3, 0, false, false, {} },
        { "barrel", 4, 0, true, true, { "open item", "C_PACKAGE_CHANGE" } },
        { "fountain of life", 9, 0, true, true, { "open", "C_UNIT_RECOVER" } },
        { "fountain of both", 11, 0, true, true, { "open", "C_UNIT_RECOVER" } },
        { "red bottle", 12, 0, true, true, { "open", "C_OBTAIN_BOTTLE bt=0" } },
        { "blue bottle", 13, 0, true, true, { "open", "C_OBTAIN_BOTTLE bt=1" } },
        { "both bottles", 14, 0, true, true, { "open", "C_OBTAIN_BOTTLE bt=0", "C_OBTAIN_BOTTLE bt=1" } },
        { "both bottles, red full: blue only", 14, 0, true, true,
            { "open", "C_OBTAIN_BOTTLE bt=0", "C_OBTAIN_BOTTLE bt=1" }, true },
        { "red bottle, red full: refused with a notice", 12, 0, false, false, {}, true },
        { "return power", 15, 0, true, true, { "open", "C_ADD_RETURN_POWER n=30" } },
        { "floor map", 16, 0, true, true, { "open", "C_OPEN_MAP" } },
        { "red altar: asks first", 17, 0, false, false, {} },
        { "area kill", 19, 0, true, true, { "open" } },
        { "portal with a target", 20, 1005, true, true, { "C_TELEPORT_TOWER map=1005", "open" } },
        { "portal without target or rainbow list", 20, 0, true, true, {} },
        { "block", 21, 0, false, false, {} },
        { "sign", 22, 0, true, false, {} },
        { "gold", 23, 0, true, true, { "open", "C_OBTAIN_BASE_ASSET" } },
        { "experience", 24, 0, true, true, { "open", "C_OBTAIN_BASE_ASSET" } },
        { "lever", 27, 0, true, false, { "open" } },
        { "diary page", 28, 7, true, true, { "open" } },
        { "attribute altar: asks first", 30, 1, false, false, {} },
        { "type 32", 32, 0, false, false, {} },
        { "exchange without a trinket", 35, 0, false, false, {} },
        { "double altar: asks first", 36, 0, false, false, {} },
        { "shrine: asks, stays whole", 37, 0, true, false, {} },
        { "unknown type", 38, 0, false, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw({ "#####", "#...#", "#...#", "#...#", "#####" });
        placePlayer(TileCoord(1, 2));
        int limits[2];
        _player->getBottleLimit(limits);
        // Both bottles start empty, or red starts at its limit for the rows that check a full one.
        const int bottles[2] = { c.redFull ? limits[0] : 0, 0 };
        _player->setBottle(bottles);
        // One hit point leaves the fountains something to heal.
        _player->setCurHP(1);
        MapObject* obj = object(c.type, c.param);
        // Breaking may take the object off the floor, yet it is still read after the touch, so the
        // test holds a reference until the end of the row.
        obj->retain();
        const unsigned ik = obj->getIndexKey();
        EXPECT_EQ(c.done, touch(obj));
        EXPECT_EQ(c.broken, obj->isBroken());
        Strings seen;
        // Works on a copy of each line, because keys and random amounts differ between runs and
        // are cut away before comparing with the table.
        for (std::string line : messages()) {
            if (line.compare(0, 15, "C_OPEN_MAP_BOX ") == 0) {
                // The space after the key makes the match exact: key 12 would otherwise also
                // accept 123.
                EXPECT_EQ(0u, line.find("C_OPEN_MAP_BOX obj_ik=" + std::to_string(ik) + " "));
                // An item key of 0 means the object opened without making an item, as with bottles
                // and gold.
                line = line.find("item_ik=0") != std::string::npos ? "open" : "open item";
            } else if (line.compare(0, 20, "C_OBTAIN_BASE_ASSET ") == 0) {
                line = "C_OBTAIN_BASE_ASSET";
            } else if (line.compare(0, 19, "C_UNIT_CHANGE_STATE") == 0) {
                // The hero's state changes are not part of what the object gives, so they are left
                // out.
                continue;
            }
            seen.push_back(line);
        }
        EXPECT_EQ(c.messages, seen);
        EXPECT_EQ(Direction::RIGHT, _player->getDirection());
        // Only the shrine opens its box during the touch itself. The kinds marked "asks first"
        // open theirs once their behaviour runs in the chain, on a later frame.
        EXPECT_EQ(c.type == 37 ? 1u : 0u, engine::MessageBoxRecorder::records().size());
        // Red stays at its limit in both rows. With both bottles the pick-up goes through, blue
        // rises to 1 and no notice appears; with red alone it is refused, blue stays 0 and one
        // notice appears.
        if (c.redFull) {
            EXPECT_EQ(limits[0], _player->getBottle(BOTTLE_RED));
            EXPECT_EQ(c.done ? 1 : 0, _player->getBottle(BOTTLE_BLUE));
            EXPECT_EQ(c.done ? 0u : 1u, FloatMessage::singleton()->getNotices().size());
        }
        FloatMessage::singleton()->clearNotices();
        // The area kill finishes on a timer.
        for (int n = 0; n < 20 && c.type == 19; ++n)
            engine::Director::getInstance()->mainLoop(0.05f);
        obj->release();
        // Some rows leave a question waiting. It is stopped, and a frame passes, before the floor
        // goes, so that the next row starts with an idle chain.
        _player->getBehaviorChain()->stopAllBehaviors();
        frame();
        clearFloor();
        engine::MessageBoxRecorder::clear();
    }
}

TEST_F(PickupTest, OnlyANeighbourOrTelekinesisReachesAnObject)
{
    // From the hero's (1,2), tile (2,3) is one step away in both directions, so it touches only at
    // a corner and does not count as a neighbour.
    MapObject* barrel = object(4, 0, TileCoord(2, 3));
    EXPECT_FALSE(touch(barrel)) << "diagonal";
    EXPECT_FALSE(barrel->isBroken());
    // take() also removes what it returns, so each later check sees only the messages since the
    // previous one.
    EXPECT_TRUE(take("C_OPEN_MAP_BOX").empty());
    // The barrel is used again after it breaks, so it must outlive its place on the floor.
    barrel->retain();
    EXPECT_TRUE(touch(barrel, true));
    EXPECT_TRUE(barrel->isBroken());
    EXPECT_EQ(1u, take("C_OPEN_MAP_BOX").size());
    EXPECT_FALSE(touch(barrel, true)) << "a broken object is never acted on again";
    EXPECT_TRUE(take("C_OPEN_MAP_BOX").empty());
    barrel->release();
}

TEST_F(PickupTest, APickUpOrderWalksNextToTheObjectFirst)
{
    draw({ "#######", "#.....#", "#.....#", "#######" });
    placePlayer(TileCoord(1, 1));
    MapObject* portal = object(20, 1005, TileCoord(3, 2));
    // A portal is taken only from a neighbouring tile: from farther away the hero walks next to it.
    _player->pickupItem(portal, false);
    // A count above zero shows that the order really ran; an order dropped at once would leave the
    // hero idle from the start.
    ASSERT_GT(runUntilIdle(_player), 0);
    // The sum of column and row distance is 1 for any of the four neighbours, so the test does not
    // fix which side the hero comes from.
    EXPECT_EQ(1, std::abs(_player->getTilePosition().col - 3) + std::abs(_player->getTilePosition().row - 2));
    // The order ends beside the portal without using it, unlike the chest below, which the same
    // call both reaches and opens.
    EXPECT_FALSE(portal->isBroken());

    MapObject* chest = object(1, 0, TileCoord(5, 1));
    chest->retain();
    _player->pickupItem(chest, false);
    ASSERT_GT(runUntilIdle(_player), 0);
    EXPECT_EQ(TileCoord(4, 1), _player->getTilePosition());
    EXPECT_TRUE(chest->isBroken());
    EXPECT_EQ(UnitState::STAND, _player->getState());
    chest->release();
}

TEST_F(PickupTest, GoldGrowsWithTheFloorAndTriplesOnEndlessFloors)
{
    // The two IDs lie on either side of the 9999 limit: 1001 keeps factor 1 and 10001 gets factor
    // 3.
    for (unsigned id : { 1001u, 10001u }) {
        SCOPED_TRACE(id);
        _other_template = makeTemplate(id, 100, "");
        _floor->setTemplate(_other_template);
        _player->setGold(0);
        const int factor = id > 9999 ? 3 : 1;
        for (int n = 0; n < 5; ++n) {
            ASSERT_TRUE(touch(object(23)));
            // At level 100 the accepted band is 1010 give or take a tenth, 909 to 1111, and three
            // times that, 2727 to 3333, on the endless floor. Five draws are made because the
            // amount is random.
            EXPECT_GE(_player->getGold(), 909 * factor);
            EXPECT_LE(_player->getGold(), 1111 * factor);
            _player->setGold(0);
            // Clears and redraws the room so that the next gold object is placed on an empty tile.
            clearFloor();
            draw({ "#####", "#...#", "#...#", "#...#", "#####" });
        }
        // The floor must drop the second template before the test releases it.
        _floor->setTemplate(_template);
        engine::safeRelease(_other_template);
    }
}

TEST_F(PickupTest, TheCountOfOpenedBoxesStopsAtTheTopOfItsRange)
{
    _floor->setTemplate(_template);
    MapObject* box = object(3);
    // Enough to pay for the locked box, so the answer below really opens it and reaches the
    // counter.
    _player->setDiamond(1000);
    // The largest value of a 32-bit int. Adding one more would overflow, so the counter has to
    // stay where it is while the box still opens.
    _player->setOpenBoxCount(2147483647);
    _player->askPickObject(box);
    ASSERT_NE(nullptr, current<AskPickBehavior>());
    answer(box->getIndexKey(), true);
    EXPECT_TRUE(box->isBroken());
    EXPECT_EQ(2147483647, _player->getOpenBoxCount());
}

// Follows one sword from the locked box through a refused clean-up to the bag: the box is paid
// for, broken and counted at once, while the item waits in a CleanBehavior until there is room.
TEST_F(PickupTest, ADropIntoAFullBagWaitsForTheCleanUp)
{
    _floor->setTemplate(_template);
    _player->setPackPage(0); // no free slot: only stacks could still take something
    MapObject* box = object(3);
    ASSERT_EQ(nullptr, current<AskPickBehavior>()); // the chain is idle first
    _player->setDiamond(1000);
    _player->askPickObject(box);
    ASSERT_NE(nullptr, current<AskPickBehavior>());
    answer(box->getIndexKey(), true);
    EXPECT_TRUE(box->isBroken());
    EXPECT_EQ(1000 - _floor->getBoxCost().count, _player->getDiamond());
    EXPECT_EQ(1, _player->getOpenBoxCount());
    auto* clean = current<CleanBehavior>();
    ASSERT_NE(nullptr, clean);
    Item* item = clean->getItem();
    const std::string key = std::to_string(item->getIndexKey());
    // Both messages must carry the key of the item the behaviour holds, since the key is all a
    // listener gets to find it by.
    EXPECT_EQ(take("C_OPEN_MAP_BOX"),
        (Strings { "C_OPEN_MAP_BOX obj_ik=" + std::to_string(box->getIndexKey()) + " item_ik=" + key }));
    EXPECT_EQ(take("C_NEED_CLEAN_PACK"), (Strings { "C_NEED_CLEAN_PACK ik=" + key }));
    // The item has to stay registered while it waits, or the key in the message would lead
    // nowhere.
    EXPECT_EQ(item, EntityMgr::singleton()->getEntity<Item>(item->getIndexKey()));

    // The bag still has no page, so neither the cancel nor the report of a finished clean-up may
    // end the wait; the behaviour asks for room a second time instead.
    _player->getBehaviorChain()->cancelAllBehaviors();
    GameController::singleton()->feedbackCleanPackageEnd(true);
    frame();
    ASSERT_EQ(clean, current<CleanBehavior>()) << "a cancel does not end it";
    EXPECT_EQ(take("C_NEED_CLEAN_PACK"), (Strings { "C_NEED_CLEAN_PACK ik=" + key })) << "still full";

    // Throws away earlier bag messages, so the count at the end covers only the sword going in.
    take("C_PACKAGE_CHANGE");
    _player->setPackPage(1);
    GameController::singleton()->feedbackCleanPackageEnd(true);
    frame();
    EXPECT_EQ(nullptr, current<CleanBehavior>());
    EXPECT_EQ(1, _player->findItemCountWithID(kSword));
    EXPECT_EQ(1u, take("C_PACKAGE_CHANGE").size());
}

// The run is saved after a drop that made an item, after the area kill and after a locked box,
// and after nothing else.
TEST_F(PickupTest, TheRunIsSavedAfterTheObjectsThatSayItDoes)
{
    // Sends the writable path to a temporary folder, so the save is written there and removing it
    // touches no real one.
    testing_support::TempFolder writable(testing_support::TempFolder::kWritablePath);
    ASSERT_TRUE(writable.ok());
    _player->setName("Ayla");
    const std::string save = writable.path() + "tower.sav";
    // Looks at the disk on each call, so it answers for that moment and not for when it was
    // defined.
    auto saved = [&save] { return engine::FileUtils::getInstance()->isFileExist(save); };
    struct Case {
        const char* name;
        MapObjType type;
        bool saved;
    };
    const Case cases[] = {
        { "wood box: a potion made", 1, true },
        { "gold box: a bottle, no item", 2, false },
        { "area kill", 19, true },
        { "gold", 23, false },
        { "red bottle", 12, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the file left by the wood box would make the gold box after it look saved.
        std::remove(save.c_str());
        draw({ "#####", "#...#", "#...#", "#...#", "#####" });
        placePlayer(TileCoord(1, 2));
        _player->setBottle(std::vector<int> { 0, 0 }.data());
        EXPECT_TRUE(touch(object(c.type)));
        // Checked before the timer loop below, so for the area kill the save has to be there as
        // soon as the touch is done.
        EXPECT_EQ(saved(), c.saved);
        // Twenty steps of 0.05 seconds give the area kill one second to finish before its floor is
        // cleared.
        for (int n = 0; n < 20 && c.type == 19; ++n)
            engine::Director::getInstance()->mainLoop(0.05f);
        _player->getBehaviorChain()->stopAllBehaviors();
        frame();
        clearFloor();
    }

    std::remove(save.c_str());
    draw({ "#####", "#...#", "#...#", "#...#", "#####" });
    placePlayer(TileCoord(1, 2));
    MapObject* box = object(3);
    _player->setDiamond(1000);
    _player->askPickObject(box);
    ASSERT_NE(nullptr, current<AskPickBehavior>());
    // Asking alone must not save; the file may appear only after the yes has opened the box.
    EXPECT_FALSE(saved());
    answer(box->getIndexKey(), true);
    EXPECT_TRUE(box->isBroken());
    EXPECT_TRUE(saved());
    engine::MessageBoxRecorder::clear();
}

TEST_F(PickupTest, ItemsLeftInTheCleanUpLeaveTheRegistry)
{
    _player->setPackPage(0);
    MapObject* chest = object(1);
    // The fixture's wood box draws a potion, so this test adds a drop set with the sword and a
    // template whose wood box uses it. That chest opens without a question, which leads straight
    // to the clean-up.
    addDrop(904, std::to_string(kSword) + ",1");
    engine::Dictionary* row = engine::Dictionary::create();
    row->setString("ID", "1001");
    row->setString("WoodBoxDrop", "904,1");
    _other_template = new MapTemplate();
    ASSERT_TRUE(_other_template->initWithDataLine(row));
    _floor->setTemplate(_other_template);
    ASSERT_TRUE(touch(chest));
    EXPECT_TRUE(chest->isBroken());
    auto* clean = current<CleanBehavior>();
    ASSERT_NE(nullptr, clean);
    // Only the key is kept, because the item and its behaviour may both be gone after the next two
    // lines.
    const unsigned ik = clean->getItem()->getIndexKey();
    // False gives the item up, whereas true tries the bag again. The item must then be neither in
    // the registry nor in the bag.
    GameController::singleton()->feedbackCleanPackageEnd(false);
    frame();
    EXPECT_EQ(nullptr, EntityMgr::singleton()->findEntity(ik));
    EXPECT_EQ(0, _player->findItemCountWithID(kSword));
    EXPECT_EQ(nullptr, current<CleanBehavior>());
}

TEST_F(PickupTest, AnAltarPaysOnlyAfterAYes)
{
    struct Case {
        const char* name;
        int diamonds;
        bool pick;
        bool broken;
        int bottlesAfter; // red
    };
    const Case cases[] = {
        { "no: nothing paid", 5000, false, false, 0 },
        { "yes with too few diamonds", 10, true, false, 0 },
        { "yes", 5000, true, true, 9999 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw({ "#####", "#...#", "#...#", "#...#", "#####" });
        placePlayer(TileCoord(1, 2));
        // The temporary vector lives until the end of this statement, which covers the call that
        // reads its two values.
        _player->setBottle(std::vector<int> { 0, 0 }.data());
        _player->setDiamond(c.diamonds);
        MapObject* altar = object(17);
        altar->retain();
        // The touch returns false because nothing has been given yet; it only queues the question
        // that current() finds next.
        EXPECT_FALSE(touch(altar));
        auto* ask = current<AskPickBehavior>();
        ASSERT_NE(nullptr, ask);
        EXPECT_TRUE(ask->isBoxOpen());
        EXPECT_EQ(1u, engine::MessageBoxRecorder::records().size());

        // A key that is not the altar's must leave the question open, so a late answer for one
        // object cannot pay for another.
        answer(altar->getIndexKey() + 1000, true);
        EXPECT_EQ(ask, current<AskPickBehavior>()) << "another object's answer is ignored";
        answer(altar->getIndexKey(), c.pick);
        // An answer for the right object ends the question in each case, also when the diamonds do
        // not suffice.
        EXPECT_EQ(nullptr, current<AskPickBehavior>());
        EXPECT_EQ(c.broken, altar->isBroken());
        int limits[2];
        _player->getBottleLimit(limits);
        // A yes that can be paid fills red up to the hero's limit, whatever that is, and takes the
        // altar's price; otherwise both stay as they were.
        EXPECT_EQ(c.broken ? limits[0] : 0, _player->getBottle(BOTTLE_RED));
        EXPECT_EQ(c.broken ? c.diamonds - _floor->getRedAltarDiamond() : c.diamonds, _player->getDiamond());
        // A notice is due only for the yes with 10 diamonds: a no needs no explanation and a paid
        // yes has none.
        EXPECT_EQ(c.pick && !c.broken ? 1u : 0u, FloatMessage::singleton()->getNotices().size());
        altar->release();
        clearFloor();
        engine::MessageBoxRecorder::clear();
        FloatMessage::singleton()->clearNotices();
    }
}

// Covers both waiting behaviours and two ways to lose a floor: the question ends when the floor is
// cleared, the clean-up when the floor merely gets another template.
TEST_F(PickupTest, WaitingBehavioursEndWhenTheirFloorIsGone)
{
    MapObject* altar = object(18);
    _player->askPickObject(altar);
    ASSERT_NE(nullptr, current<AskPickBehavior>());
    clearFloor();
    EXPECT_EQ(nullptr, current<AskPickBehavior>());

    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", std::to_string(kSword));
    data->setString("lv", "1");
    Item* sword = Item::createWithIDAndData(kSword, data);
    ASSERT_NE(nullptr, sword);
    const unsigned ik = sword->getIndexKey();
    _player->cleanPackageForItem(ASSET_OP_OPEN_BOX, sword);
    ASSERT_NE(nullptr, current<CleanBehavior>());
    EXPECT_NE(nullptr, EntityMgr::singleton()->findEntity(ik));
    _other_template = makeTemplate(1002, 2, "");
    _floor->setTemplate(_other_template);
    EXPECT_EQ(nullptr, current<CleanBehavior>());
    // Ending this way also has to take the sword out of the registry, as nobody is left to claim
    // it.
    EXPECT_EQ(nullptr, EntityMgr::singleton()->findEntity(ik));
}

// The reward is called with the shrine's key, not a pointer, because it can arrive after the floor
// has changed; the shrine is looked up again at that moment.
TEST_F(PickupTest, TheShrineRewardFindsItsShrineByKey)
{
    MapObject* shrine = object(37);
    const unsigned ik = shrine->getIndexKey();
    EXPECT_FALSE(PickupBehavior::confirmTowerBuff(ik, 0)) << "no advertisement is ready";
    EXPECT_EQ(0, towerBuffs());

    // Calls the final step directly, since the confirmation above stops when no advertisement is
    // ready.
    PickupBehavior::finishTowerBuff(ik, 0);
    EXPECT_TRUE(shrine->isBroken());
    EXPECT_EQ(1, towerBuffs());
    EXPECT_EQ(1u, FloatMessage::singleton()->getNotices().size());
    PickupBehavior::finishTowerBuff(ik, 0);
    EXPECT_EQ(1, towerBuffs()) << "the same buff twice is refused";

    clearFloor();
    FloatMessage::singleton()->clearNotices();
    // Asks for buff 1, which the hero does not have yet, so the refusal can only come from the
    // missing shrine and not from the check for duplicates.
    PickupBehavior::finishTowerBuff(ik, 1);
    EXPECT_EQ(1, towerBuffs()) << "a shrine gone from the floor gives nothing";
    EXPECT_TRUE(FloatMessage::singleton()->getNotices().empty());
}

// Texts from the table are data: only the first placeholder is filled and a doubled percent sign
// becomes one. Given to printf, %n would write through an argument that was never passed.
TEST_F(PickupTest, FormatsInTheStringTableAreNeverHandedToPrintf)
{
    testing_support::TempFolder folder(
        testing_support::TempFolder::kSearchPath | testing_support::TempFolder::kKeepSearchPaths);
    ASSERT_TRUE(folder.ok());
    // The columns are separated by tabs, and the "-en" given to the loader picks the column
    // Content-en.
    const std::string file = folder.write("data/string.csv", "Strings\nID\tContent-en\ntower_023\t%s%n%s pay %d%%?\n");
    ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
    _player->setBottle(std::vector<int> { 0, 0 }.data());
    _player->askPickObject(object(17));
    ASSERT_NE(nullptr, current<AskPickBehavior>());
    ASSERT_EQ(1u, engine::MessageBoxRecorder::records().size());
    // With a price of 500, say, the title reads "500%n%s pay %d%?": the later placeholders have no
    // value to take and stay as plain text.
    EXPECT_EQ(
        std::to_string(_floor->getRedAltarDiamond()) + "%n%s pay %d%?", engine::MessageBoxRecorder::records()[0].title);
}

} // namespace
