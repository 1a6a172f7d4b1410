/*
 * Runs the player's commands on a real GameController and checks what each one answers, takes,
 * changes and posts. The fixture starts a world, fills the purse and listens for a fixed set of
 * messages; a test then swaps Lua formulas for fixed answers, puts the player into a known state
 * and calls a feedback command. Messages arrive with the next main loop pass, so tests call
 * deliver() once before the command to drop older ones and once after it to read its own.
 * Controller, scripts, entities and player are shared by the cases of a table, so each loop resets
 * what an earlier case may have changed. Later tests follow queued reports through sending,
 * replies, saving and loading.
 */
#include "src/control/GameController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/jni.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/GameAsset.h"
#include "src/model/player/Goods.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/player/Shop.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Pet.h"
#include "src/platform/GameStat.h"
#include "support/messagelog.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"
#include "support/templates.h"
#include "support/worldteardown.h"

namespace
{

// The log receives just these messages, so an empty result from deliver() means that none of these
// was posted, not that nothing was posted. A message that a test should expect, or should notice
// as unwanted, has to be listed here first.
const std::vector<std::string> kNames = { "C_PLAYER_ASSET_CHANGE", "C_PLAYER_ATTRIB_CHANGE", "C_PACKAGE_CHANGE",
    "C_EQUIPMENT_CHANGE", "C_OBTAIN_ASSETS", "C_TASK_CHANGE", "C_RESET_SKILL", "S_INTENSIFY_EQUIP", "S_UNLOCK_PACKAGE",
    "S_REMOULD_EQUIP", "S_CHECK_LIST" };

using Lines = std::vector<std::string>;

// Compared as a whole vector, so order and repeats count as well as names. A failed roll posts the
// same four messages as a success, because the cost is spent in both cases.
const Lines kIntensified
    = { "C_PLAYER_ASSET_CHANGE", "C_PACKAGE_CHANGE", "C_PLAYER_ATTRIB_CHANGE", "C_EQUIPMENT_CHANGE" };

// The controller started from the shipped data and scripts, with a player whose purse and bag the
// test fills; formulas are replaced by the test where it needs fixed answers.
class GameControllerCommandsTest : public ::testing::Test
{
protected:
    // Brings every test to the same start. If the world does not start, the assertion leaves SetUp
    // early and the test body is skipped, but TearDown still runs, then with log still null.
    void SetUp() override
    {
        player = testing_support::startWorld(&paths);
        ASSERT_NE(player, nullptr);
        gc = GameController::singleton();
        // Created with new and later handed to tearDownWorld together with the paths; the fixture
        // itself does not delete it.
        log = new testing_support::MessageLog();
        for (const std::string& name : kNames) {
            // Message numbers are looked up by name at run time, and the log maps them back, so
            // expectations can be written as names and do not depend on the numbers.
            log->names[number(name.c_str())] = name;
            MsgCenter::singleton()->addReceiver(
                number(name.c_str()), log, msg_selector(testing_support::MessageLog::receive));
        }
        player->setGold(100000);
        player->setDiamond(1000);
        player->setPackPage(2);
        // The name matters for the tests that save: saveGame refuses while the hero has none, as
        // ResetGameStartsTheHeroOver shows.
        player->setName("Ayla");
        // Drops the messages that the set-up itself caused, so that a test's first deliver() does
        // not return them.
        deliver();
    }
    void TearDown() override
    {
        // goOnline registers this method on the bridge, which is not part of the fixture. Left in
        // place, it would keep later tests online and their reports would be sent at once. It is
        // removed here for every test, also for those that never went online.
        engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "getNetState", "()I");
        testing_support::tearDownWorld(log, paths);
    }

    // Runs one frame of 1/60 s, in which posted messages reach the log, and hands over what was
    // collected. The swap leaves the log empty, so each call returns only what came since the call
    // before.
    Lines deliver()
    {
        engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
        Lines out;
        out.swap(log->lines);
        return out;
    }

    // Runs a chunk in the game's own Lua state. A function defined here replaces the script's one
    // until it is defined again, which is why loops set their formula anew for each case. The
    // assertion leaves only this helper on failure; the test goes on.
    void lua(const std::string& chunk)
    {
        ASSERT_EQ(luaL_dostring(ScriptMgr::singleton()->getLuaState(), chunk.c_str()), LUA_OK) << chunk;
    }

    // Draws answer the values in turn, the last one from then on.
    void draws(std::vector<uint32_t> values)
    {
        // The position is held by a shared pointer because the random source may be copied; copies
        // then go on from the same place. With the values 3, 9, 0 and 5, the fifth draw and later
        // ones answer 5. The list must hold at least one value.
        auto next = std::make_shared<std::size_t>(0);
        engine::setRandomSource([values, next] {
            const uint32_t value = values[std::min(*next, values.size() - 1)];
            ++*next;
            return value;
        });
    }

    // Builds an item of level 1 that lies in no bag; a test puts it in the bag or registers it
    // with EntityMgr itself. The check is an EXPECT because a function that returns a value cannot
    // use ASSERT, so a failed creation is reported and null is returned.
    Item* make(unsigned id, int count = 1)
    {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", std::to_string(id));
        data->setString("lv", "1");
        Item* item = Item::createWithIDAndData(id, data);
        EXPECT_NE(item, nullptr) << id;
        if (item && count > 1)
            item->setCount(count);
        return item;
    }
    // Returns the item that addNewItemToPackage answers with, not the one built by make. Tests
    // keep this pointer and take their keys from it.
    Item* bagged(unsigned id, int count = 1) { return player->addNewItemToPackage(ASSET_OP_SCRIPT, make(id, count)); }
    // Puts a new piece of template 100001 in the bag. The default quality of 3 lies above the
    // limits of the commands under test: recasting and breaking up both refuse quality 1.
    Equipment* piece(int quality = 3)
    {
        auto* equip = dynamic_cast<Equipment*>(bagged(100001));
        EXPECT_NE(equip, nullptr);
        equip->setQuality(quality);
        return equip;
    }
    // Gives the player role 42, which sent reports carry as "rid", and lets the platform answer
    // that there is a network. The role alone is not enough: reports queued without the network
    // answer keep a send count of 0.
    void goOnline()
    {
        player->setRoleID(42);
        engine::JniBridge::registerStaticMethod(
            kAppActivityClass, "getNetState", "()I", [](const std::vector<engine::JniValue>&) { return 1; });
    }
    // A server answer with the result in "r", where 0 accepts and the tests use 9 for a refusal.
    // It carries no "cid", so it names no report and settles the oldest one sent; a test that
    // means a certain report adds the number.
    engine::Dictionary* reply(int r)
    {
        engine::Dictionary* d = engine::Dictionary::create();
        d->setString("r", std::to_string(r));
        return d;
    }
    unsigned number(const char* name) { return MsgMap::singleton()->getMsgNumber(name); }

    // The game writes game.sav into this folder, where tests read it back as text or check that it
    // is gone.
    testing_support::TempFolder folder;
    std::vector<std::string> paths;
    testing_support::MessageLog* log = nullptr;
    GameController* gc = nullptr;
    // The controller's player at the start of the test. Calls that replace the player, such as
    // init after cleanup, resetGame and startEndlessMap, leave this pointer behind, so a test must
    // fetch the new one with getMyPlayer.
    MyPlayer* player = nullptr;
};

// Checks intensifying around the edge of the roll, the price, the level limit and the use counter,
// with one draw fixed for each case.
TEST_F(GameControllerCommandsTest, IntensifyResults)
{
    struct Case {
        const char* name;
        std::function<void(Equipment*)> setup;
        bool withStone;
        bool free;
        uint32_t draw;
        // A 0 does not prove that the piece was raised: at the counter's cap the command also
        // answers 0 but takes, changes, queues and posts nothing. The other columns tell the two
        // apart.
        int code;
        int goldTaken;
        int levelAfter;
        int queued;
        Lines posted;
    };
    // Level 0 of a quality 3 piece: 300 gold, 35 % plus the stone's parameter 3.
    const std::string formula
        = "function CalEquipmentIntensify(e) return { gold = 300, success = 0.35, base = {} } end";
    // With the stone the chance is 35 + 3 = 38 %, so a draw of 37 succeeds and 38 is the first
    // that fails with 207. The free case succeeds even on a draw of 99, takes no gold and queues
    // no report. A purse of 299 is one short of the price.
    const std::vector<Case> cases = {
        { "success with a stone", nullptr, true, false, 37, 0, 300, 1, 1, kIntensified },
        { "failed roll spends the cost", nullptr, true, false, 38, 207, 300, 0, 1, kIntensified },
        { "too little gold", [&](Equipment*) { player->setGold(299); }, false, false, 0, 101, 0, 0, 0, {} },
        { "free past too little gold", [&](Equipment*) { player->setGold(10); }, false, true, 99, 0, 0, 1, 0,
            kIntensified },
        { "level above 5", [](Equipment* e) { e->setIntensifyLevel(6); }, false, false, 0, 206, 0, 6, 0, {} },
        { "counter at its cap", [&](Equipment*) { player->setIntensifyCount(PLAYER_USE_COUNTER_CAP); }, false, false, 0,
            0, 0, 0, 0, {} },
        { "script fails", [&](Equipment*) { lua("CalEquipmentIntensify = nil"); }, false, false, 0, 6, 0, 0, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case because the last case removes the function; the order of the
        // table then does not matter.
        lua(formula);
        player->setGold(100000);
        player->setIntensifyCount(0);
        // A failed roll leaves an added rate of 0.1 behind. Without this reset it could raise the
        // chance of the following cases and move the edge between the draws 37 and 38.
        ScriptMgr::singleton()->setAddIntensifyRate(0);
        player->clearAllItemsInPackage();
        Equipment* equip = piece();
        Item* stone = c.withStone ? bagged(400001, 2) : nullptr;
        if (c.setup)
            c.setup(equip);
        // Read after the case's own set-up, which may have changed gold and counter, so the
        // differences below show only what the command did.
        const int goldBefore = player->getGold();
        const std::size_t queueBefore = gc->getCheckMessages().size();
        const int countBefore = player->getIntensifyCount();
        deliver();
        draws({ c.draw });
        // A key of 0 stands for an empty stone slot; the stone's key is given in the first slot or
        // not at all.
        const unsigned stones[3] = { stone ? stone->getIndexKey() : 0u, 0, 0 };
        EXPECT_EQ(gc->feedbackIntensify(equip->getIndexKey(), stones, c.free), c.code);
        EXPECT_EQ(goldBefore - player->getGold(), c.goldTaken);
        EXPECT_EQ(equip->getIntensifyLevel(), c.levelAfter);
        EXPECT_EQ(gc->getCheckMessages().size() - queueBefore, std::size_t(c.queued));
        if (stone)
            EXPECT_EQ(stone->getCount(), 1);
        EXPECT_EQ(deliver(), c.posted);
        // Taken from the messages and not from the code, since the capped case answers 0 without
        // running. A failed roll did run, so it too adds one to the counter.
        const bool ran = !c.posted.empty();
        EXPECT_EQ(player->getIntensifyCount(), ran ? countBefore + 1 : countBefore);
        if (c.code == 207)
            EXPECT_FLOAT_EQ(ScriptMgr::singleton()->getAddIntensifyRate(), 0.1f);
    }
    // The queued report holds what was paid and the level before.
    ASSERT_FALSE(gc->getCheckMessages().empty());
    // The loop never empties the queue, so entry 0 is still the report of the first case, a
    // quality 3 piece that paid 300 gold and no diamonds. The text is compared whole, including
    // the order of the keys.
    EXPECT_EQ(gc->getCheckMessages()[0].json->generateJsonString(),
        "{\"cnt\":0,\"qual\":3,\"lv\":1,\"gold\":300,\"diam\":0}");
}

// The formula's chance of 1 and a full purse rule out a failed roll and a missing price, so the
// answer 2 can only come from the stone.
TEST_F(GameControllerCommandsTest, StonesNotHeldRefuseBeforeAnythingIsTaken)
{
    lua("function CalEquipmentIntensify(e) return { gold = 300, success = 1 } end");
    Equipment* equip = piece();
    // A stone that is registered but in no bag.
    Item* loose = make(400001);
    // Registering the stone makes its key lead to a real item. The refusal then shows that the
    // command asks whether the player holds the stone, not merely whether the key exists.
    ASSERT_TRUE(EntityMgr::singleton()->addEntity(loose));
    deliver();
    const unsigned stones[3] = { loose->getIndexKey(), 0, 0 };
    EXPECT_EQ(gc->feedbackIntensify(equip->getIndexKey(), stones, false), 2);
    EXPECT_EQ(player->getGold(), 100000);
    EXPECT_EQ(equip->getIntensifyLevel(), 0);
    EXPECT_TRUE(deliver().empty());
}

// Checks that a remould draws new values within the script's bounds, that it can cost gold without
// changing the line, and that refusals take nothing.
TEST_F(GameControllerCommandsTest, RemouldResults)
{
    struct Case {
        const char* name;
        // Each inner table belongs to one base line; its first two numbers are the lowest and
        // highest value of the first parameter. With { 10, 20, 0, 0 } the first parameter is drawn
        // from 10 to 20, and the second, bounded by 0 and 0, comes out as 0.
        std::string bounds; // the script's base table
        bool chooseBase;
        int code;
        int goldTaken;
        // Kept apart from the code because bounds of 0 to 1 cannot better a value of 1: the
        // command answers 0, takes the 500 gold and posts its messages, yet the line keeps its
        // value and gets no "base_0" entry.
        bool changed;
    };
    const std::vector<Case> cases = {
        { "within the bounds", "{ { 10, 20, 0, 0 } }", true, 0, 500, true },
        { "bounds not above the values", "{ { 0, 1, 0, 0 } }", true, 0, 500, false },
        { "no bounds for a chosen line", "{}", true, 6, 0, false },
        { "nothing chosen", "{ { 10, 20, 0, 0 } }", false, 2, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lua("function CalEquipmentRemould(e, n) return { gold = 500, base = " + c.bounds + ", affix = {} } end");
        player->setGold(100000);
        Equipment* equip = piece();
        ASSERT_GE(equip->getBaseCount(), 1);
        // Fixes the line's value at 1, so that bounds up to 20 lie above it and bounds up to 1 do
        // not, whatever the new piece was created with.
        equip->setBaseAttribParam(0, 1, 0);
        deliver();
        draws({ 3, 9, 0, 5 });
        const bool bases[2] = { c.chooseBase, false };
        std::map<std::string, std::string> out = { { "stale", "x" } };
        EXPECT_EQ(gc->feedbackRemould(equip->getIndexKey(), bases, {}, &out, false), c.code);
        EXPECT_EQ(100000 - player->getGold(), c.goldTaken);
        const int value = equip->getBaseWithIndex(0)->getParam1();
        if (c.changed) {
            // Draws 3, 9, 0 and 5 over 11 values from 10: (13 + 19 + 10 + 15) / 4.
            EXPECT_EQ(value, 14);
            // The answer lists the single draws, not their mean: it begins with the first
            // candidate, 13 for the first parameter and 0 for the second, while the piece itself
            // gets 57 / 4 = 14.25, cut to 14.
            ASSERT_EQ(out.count("base_0"), 1u);
            EXPECT_EQ(out["base_0"].substr(0, 5), "13,0,");
        } else {
            EXPECT_EQ(value, 1);
            EXPECT_EQ(out.count("base_0"), 0u);
        }
        EXPECT_EQ(deliver().empty(), c.code != 0);
    }
    // The formula of the last case still asks for 500 gold. With an empty purse the paid call is
    // refused with 101, while the free call goes through; both also show that the answer map may
    // be left out.
    player->setGold(0);
    Equipment* equip = piece();
    const bool bases[2] = { true, false };
    EXPECT_EQ(gc->feedbackRemould(equip->getIndexKey(), bases, {}, nullptr, false), 101);
    EXPECT_EQ(gc->feedbackRemould(equip->getIndexKey(), bases, {}, nullptr, true), 0);
}

// Checks which affix of a piece may be recast and that a refusal leaves the very same effect
// object in place.
TEST_F(GameControllerCommandsTest, RecastResults)
{
    lua("function CalEquipmentRecast(e, pool, i, n) return { gold = 700 } end");
    struct Case {
        const char* name;
        std::function<void(Equipment*)> setup;
        int affix;
        int code;
        int goldTaken;
    };
    const std::vector<Case> cases = {
        { "recast", nullptr, 0, 0, 700 },
        { "empty pool",
            [&](Equipment*) {
                lua("function CalRecastPool() return {}, 10 end");
                // The shop keeps the pool it last drew, so defining a new script function is not
                // enough; the pool changes only when it is updated.
                gc->getShop()->updateRecastPool(false);
            },
            0, 2, 0 },
        { "negative index", nullptr, -1, 2, 0 },
        { "index past the affixes", nullptr, 5, 2, 0 },
        { "quality below 2", [](Equipment* e) { e->setQuality(1); }, 0, 210, 0 },
        { "another affix recast before", [](Equipment* e) { e->getAffixWithIndex(1)->setRecastCount(1); }, 0, 211, 0 },
        { "too little gold", [&](Equipment*) { player->setGold(699); }, 0, 101, 0 },
        { "counter at its cap", [&](Equipment*) { player->setRecastCount(PLAYER_USE_COUNTER_CAP); }, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lua("function CalRecastPool() return { { id = 9, p1 = 4, p2 = 0 } }, 10 end");
        // Refills the shop's pool with one entry for each case, since the empty pool case leaves
        // nothing to draw from. With a single entry the recast must give index 0, effect 9 and
        // parameter 4, without a fixed draw.
        gc->getShop()->updateRecastPool(false);
        player->setGold(100000);
        player->setRecastCount(0);
        Equipment* equip = piece();
        ASSERT_EQ(equip->getAffixCount(), 1);
        // A quality 3 piece comes with one affix. The second gives the case for another affix
        // something to mark at index 1, and index 5 still lies past the end.
        equip->addAffix(EquipEffect::create(5, 2, 0));
        // Kept as a pointer: after a refusal the affix must be this same object, which shows more
        // than equal values would.
        EquipEffect* before = equip->getAffixWithIndex(0);
        if (c.setup)
            c.setup(equip);
        const int goldBefore = player->getGold();
        deliver();
        int drawn = -1;
        EXPECT_EQ(gc->feedbackRecast(equip->getIndexKey(), c.affix, &drawn), c.code);
        EXPECT_EQ(goldBefore - player->getGold(), c.goldTaken);
        if (c.goldTaken > 0) {
            EXPECT_EQ(drawn, 0);
            EXPECT_EQ(EffectIDOf(equip->getAffixWithIndex(0)), 9u);
            EXPECT_EQ(equip->getAffixWithIndex(0)->getParam1(), 4);
            EXPECT_EQ(equip->getAffixWithIndex(0)->getRecastCount(), 1);
            EXPECT_EQ(player->getRecastCount(), 1);
            EXPECT_EQ(deliver(), (Lines { "C_PLAYER_ASSET_CHANGE", "C_PLAYER_ATTRIB_CHANGE", "C_PACKAGE_CHANGE" }));
            // The recast line holds the piece: no other line may be recast now.
            EXPECT_EQ(gc->feedbackRecast(equip->getIndexKey(), 1, nullptr), 211);
        } else {
            EXPECT_EQ(equip->getAffixWithIndex(0), before);
            EXPECT_TRUE(deliver().empty());
        }
    }
}

// Checks how one gem moves from the bag into a socket, both when it is split from a stack and when
// it is the last one.
TEST_F(GameControllerCommandsTest, InlayResults)
{
    lua("function CalEquipmentInlay(e, c, g) return { gold = 100 } end");
    struct Case {
        const char* name;
        int level; // 3 gives one socket
        int stack;
        bool secondSocket;
        bool gemInBag;
        int code;
        // Read only when the gem started in the bag. The last case keeps its gem in no bag, so its
        // 1 is not compared with anything.
        int left; // in the bag afterwards, -1 when the gem left it
    };
    const std::vector<Case> cases = {
        { "from a stack of 3", 3, 3, false, true, 0, 2 },
        { "the last gem", 3, 1, false, true, 0, -1 },
        { "no socket", 0, 1, false, true, 216, 1 },
        { "a socket the piece lacks", 3, 1, true, true, 3, 1 },
        { "a gem in no bag", 3, 1, false, false, 2, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setGold(1000);
        // Empties the bag so that a gem left by an earlier refusal cannot join the stack of this
        // case and change its count.
        player->clearAllItemsInPackage();
        Equipment* equip = piece();
        equip->setIntensifyLevel(c.level);
        Item* gem = make(400020, c.stack);
        if (c.gemInBag)
            gem = player->addNewItemToPackage(ASSET_OP_SCRIPT, gem);
        else
            ASSERT_TRUE(EntityMgr::singleton()->addEntity(gem));
        // Taken before the command, because the gem may leave the bag with it.
        const unsigned key = gem->getIndexKey();
        deliver();
        // The position in the array chooses the socket. A piece of level 3 has one socket, so the
        // key in the second place asks for one that is not there and is refused with 3, while
        // level 0 has no socket at all and gives 216.
        const unsigned gems[3] = { c.secondSocket ? 0u : key, c.secondSocket ? key : 0u, 0 };
        EXPECT_EQ(gc->feedbackInlay(equip->getIndexKey(), gems, false), c.code);
        Item* inBag = player->findItemWithIK(key, nullptr);
        if (c.left < 0)
            EXPECT_EQ(inBag, nullptr);
        else if (c.gemInBag)
            EXPECT_EQ(inBag ? inBag->getCount() : -1, c.left);
        if (c.code == 0) {
            EXPECT_EQ(player->getGold(), 900);
            ASSERT_NE(equip->getGemWithIndex(0), nullptr);
            EXPECT_EQ(equip->getGemWithIndex(0)->getCount(), 1);
            EXPECT_EQ(equip->getGemWithIndex(0)->getTemplateID(), 400020u);
            // The last gem moves into the socket itself and keeps its key. From a stack of 3 the
            // socket gets a new item with another key, and the stack keeps the old key with a
            // count of 2.
            EXPECT_EQ(c.left < 0, equip->getGemWithIndex(0)->getIndexKey() == key);
            // The bag has changed, but an inlay posts no C_PACKAGE_CHANGE, only the changes of
            // purse and attributes.
            EXPECT_EQ(deliver(), (Lines { "C_PLAYER_ASSET_CHANGE", "C_PLAYER_ATTRIB_CHANGE" }));
        } else {
            EXPECT_EQ(player->getGold(), 1000);
            EXPECT_EQ(equip->getGemWithIndex(0), nullptr);
            EXPECT_TRUE(deliver().empty());
        }
    }
}

// Checks that three materials become one item, and that no refusal, whether from the player's
// items or from the script, uses up a material.
TEST_F(GameControllerCommandsTest, TransmuteResults)
{
    struct Case {
        const char* name;
        std::function<void(Item*)> setup;
        int code;
    };
    const std::vector<Case> cases = {
        { "three of a stack", nullptr, 0 },
        { "a locked material", [](Item* i) { i->setLocked(true); }, 266 },
        { "fewer than given", [](Item* i) { i->setCount(2); }, 3 },
        { "the script refuses", [&](Item*) { lua("function CalTransmute(items) return 6, 0 end"); }, 6 },
        { "nothing that can be made", [&](Item*) { lua("function CalTransmute(items) return 0, 1 end"); }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script answers a result code and the template to make. Set again for each case,
        // because two cases replace it: one answers code 6, which is passed on, and one names
        // template 1, which cannot be made and gives 2.
        lua("function CalTransmute(items) return 0, 400003 end");
        player->clearAllItemsInPackage();
        Item* material = bagged(400001, 3);
        if (c.setup)
            c.setup(material);
        // Read after the case's set-up, which lowers the count to 2 in one case. That stack then
        // has fewer units than the three asked for and is refused with 3.
        const int countBefore = material->getCount();
        const unsigned key = material->getIndexKey();
        deliver();
        // One key three times asks for three units of the same stack, so the stack of 3 is used up
        // whole and its key leads to nothing afterwards.
        const unsigned keys[3] = { key, key, key };
        Item* made = nullptr;
        EXPECT_EQ(gc->feedbackTransmute(keys, &made), c.code);
        if (c.code == 0) {
            EXPECT_EQ(player->findItemWithIK(key, nullptr), nullptr);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->getTemplateID(), 400003u);
            EXPECT_EQ(player->findItemCountWithID(400003), 1);
            EXPECT_EQ(deliver(), (Lines { "C_PLAYER_ATTRIB_CHANGE", "C_PACKAGE_CHANGE" }));
        } else {
            EXPECT_EQ(made, nullptr);
            ASSERT_NE(player->findItemWithIK(key, nullptr), nullptr);
            EXPECT_EQ(material->getCount(), countBefore);
            EXPECT_EQ(player->findItemCountWithID(400003), 0);
            EXPECT_TRUE(deliver().empty());
        }
    }
}

TEST_F(GameControllerCommandsTest, ForgeResults)
{
    // Recipe 1: 100 gold, two of 400001 and two of 400002 make 400003.
    struct Case {
        const char* name;
        bool owned;
        int gold;
        int materials;
        int code;
    };
    const std::vector<Case> cases = {
        { "forged", true, 150, 2, 0 },
        { "not owned", false, 150, 2, 260 },
        { "too little gold", true, 99, 2, 101 },
        { "materials missing", true, 150, 1, 261 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the game state anew for each case: a recipe once added would still be owned in
        // the case that needs it missing. The old player goes with it, so the pointer and the bag
        // pages are set again below.
        gc->cleanup();
        gc->init();
        player = gc->getMyPlayer();
        player->setPackPage(2);
        if (c.owned)
            player->addRecipe(1, false);
        player->setGold(c.gold);
        bagged(400001, c.materials);
        bagged(400002, 2);
        deliver();
        // The result code stands under "r" for success and refusal alike, and "comp_ik", the key
        // of the forged item, is there only on success.
        const std::map<std::string, int> answer = gc->feedbackForge(1);
        EXPECT_EQ(answer.at("r"), c.code);
        if (c.code == 0) {
            EXPECT_EQ(player->getGold(), c.gold - 100);
            EXPECT_EQ(player->findItemCountWithID(400001), 0);
            EXPECT_EQ(player->findItemCountWithID(400002), 0);
            ASSERT_EQ(answer.count("comp_ik"), 1u);
            Item* product = player->findItemWithIK(unsigned(answer.at("comp_ik")), nullptr);
            ASSERT_NE(product, nullptr);
            EXPECT_EQ(product->getTemplateID(), 400003u);
            const Lines posted = deliver();
            EXPECT_NE(std::find(posted.begin(), posted.end(), "C_PACKAGE_CHANGE"), posted.end());
        } else {
            EXPECT_EQ(answer.count("comp_ik"), 0u);
            EXPECT_EQ(player->getGold(), c.gold);
            EXPECT_EQ(player->findItemCountWithID(400001), c.materials);
            EXPECT_TRUE(deliver().empty());
        }
    }
}

// Checks that breaking up a list of pieces is carried out whole or not at all: one bad key also
// saves the good pieces in the list.
TEST_F(GameControllerCommandsTest, BreakupResults)
{
    // Answers the material and its count for one piece, so two pieces give 2 + 2 = 4 of item
    // 400030.
    lua("function CalBreakupMaterial(e) return 400030, 2 end");
    struct Case {
        const char* name;
        // Built as a function because the pieces are made anew for each case; it also locks a
        // piece or lowers its quality before giving the keys.
        std::function<std::vector<unsigned>(Equipment*, Equipment*)> keys;
        int code; // 0: carried out
    };
    const std::vector<Case> cases = {
        { "two pieces",
            [](Equipment* a, Equipment* b) {
                return std::vector<unsigned> { a->getIndexKey(), b->getIndexKey() };
            },
            0 },
        { "a key twice",
            [](Equipment* a, Equipment*) {
                return std::vector<unsigned> { a->getIndexKey(), a->getIndexKey() };
            },
            3 },
        { "a key of nothing",
            [](Equipment* a, Equipment*) {
                return std::vector<unsigned> { a->getIndexKey(), 0 };
            },
            2 },
        { "a locked piece",
            [](Equipment* a, Equipment* b) {
                b->setLocked(true);
                return std::vector<unsigned> { a->getIndexKey(), b->getIndexKey() };
            },
            266 },
        { "quality too low",
            [](Equipment* a, Equipment* b) {
                b->setQuality(1);
                return std::vector<unsigned> { a->getIndexKey(), b->getIndexKey() };
            },
            263 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->clearAllItemsInPackage();
        Equipment* a = piece();
        Equipment* b = piece();
        const std::vector<unsigned> keys = c.keys(a, b);
        const unsigned ka = a->getIndexKey();
        const unsigned kb = b->getIndexKey();
        deliver();
        const std::map<std::string, int> answer = gc->feedbackBreakup(keys);
        if (c.code == 0) {
            // Unlike forging, a break-up that was carried out answers without an "r" entry; the
            // entry is there only for a refusal.
            EXPECT_EQ(answer.count("r"), 0u);
            EXPECT_EQ(player->findItemWithIK(ka, nullptr), nullptr);
            EXPECT_EQ(player->findItemWithIK(kb, nullptr), nullptr);
            EXPECT_EQ(player->findItemCountWithID(400030), 4);
            EXPECT_EQ(deliver(), (Lines { "C_OBTAIN_ASSETS", "C_PACKAGE_CHANGE" }));
        } else {
            ASSERT_EQ(answer.count("r"), 1u);
            EXPECT_EQ(answer.at("r"), c.code);
            EXPECT_NE(player->findItemWithIK(ka, nullptr), nullptr);
            EXPECT_NE(player->findItemWithIK(kb, nullptr), nullptr);
            EXPECT_EQ(player->findItemCountWithID(400030), 0);
            EXPECT_TRUE(deliver().empty());
        }
    }
}

// One piece yields two thousand million units here, far more than a stack holds. The command still
// succeeds, and the item ends at the template's overlap.
TEST_F(GameControllerCommandsTest, AMaterialCountPastItsStackIsHeldToTheStack)
{
    testing_support::OutputMaskGuard quiet(0);
    lua("function CalBreakupMaterial(e) return 400030, 2000000000 end");
    Equipment* equip = piece();
    const std::map<std::string, int> answer = gc->feedbackBreakup({ equip->getIndexKey() });
    EXPECT_EQ(answer.count("r"), 0u);
    Item* material = player->getPackage()->findItemWithID(400030);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getCount(), material->getTemplate()->getOverlap());
}

// Checks a purchase in whichever currency the first goods cost, and that a refusal leaves purse,
// bag and storage as they were.
TEST_F(GameControllerCommandsTest, BuyingResults)
{
    struct Case {
        const char* name;
        int pages;
        bool rich;
        int code;
    };
    const std::vector<Case> cases = {
        { "bought", 2, true, 0 },
        { "the price is short", 2, false, -1 }, // 101 or 103 by the goods' currency
        { "a full bag", 0, true, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Draws new goods for each case, because the purchase of the first case removes one from
        // the storage.
        gc->getShop()->updateAllGoods();
        SubShop* storage = gc->getShop()->getStorage(SHOP_STORAGE_MAIN);
        ASSERT_NE(storage, nullptr);
        ASSERT_GT(storage->getGoodsCount(), 0);
        Goods* goods = storage->getGoodsWithIndex(0);
        // Held as a copy, because the goods leave the storage once they are bought and the price
        // is still needed for the checks.
        const GameAsset cost = goods->getCost();
        ASSERT_TRUE(cost.type == ASSET_GOLD || cost.type == ASSET_DIAMOND);
        ASSERT_GT(cost.count, 0);
        const bool gold = cost.type == ASSET_GOLD;
        player->clearAllItemsInPackage();
        // Zero pages make the bag full without putting anything in it, so the item count can be
        // expected to stay 0.
        player->setPackPage(c.pages);
        // Only the currency of the price is short, by exactly one; the other stays at 100000, so a
        // command that looked at the wrong one would pass and be noticed.
        player->setGold(gold && !c.rich ? cost.count - 1 : 100000);
        player->setDiamond(!gold && !c.rich ? cost.count - 1 : 100000);
        const int goldBefore = player->getGold();
        const int diamondsBefore = player->getDiamond();
        const unsigned key = goods->getIndexKey();
        const int count = storage->getGoodsCount();
        deliver();
        GameAsset paid;
        const int expected = c.code >= 0 ? c.code : gold ? 101 : 103;
        EXPECT_EQ(gc->feedbackBuyShopGoods(key, &paid), expected);
        if (expected == 0) {
            // The amount paid is reported as a change of the purse, so its count is negative: a
            // price of 50 comes back as -50.
            EXPECT_EQ(paid, GameAsset(cost.type, cost.id, -cost.count));
            EXPECT_EQ(goldBefore - player->getGold(), gold ? cost.count : 0);
            EXPECT_EQ(diamondsBefore - player->getDiamond(), gold ? 0 : cost.count);
            EXPECT_EQ(player->getPackage()->getItemCount(), 1);
            EXPECT_EQ(storage->getGoodsCount(), count - 1);
        } else {
            EXPECT_EQ(player->getGold(), goldBefore);
            EXPECT_EQ(player->getDiamond(), diamondsBefore);
            EXPECT_EQ(player->getPackage()->getItemCount(), 0);
            EXPECT_EQ(storage->getGoodsCount(), count);
            EXPECT_TRUE(deliver().empty());
        }
    }
}

TEST_F(GameControllerCommandsTest, TakingOffAndCostumes)
{
    player->clearAllItemsInPackage();
    Equipment* sword = piece();
    player->addEquipment(sword, true);
    // The sword is put on directly and not by a command, so the test takes it out of the bag
    // itself; afterwards it is worn and nowhere else.
    player->getPackage()->removeItemWithIK(sword->getIndexKey(), true, nullptr);
    const EquipType slot = sword->getTemplate()->getEquipType();
    deliver();

    // Taking off needs room in the bag.
    player->setPackPage(0);
    EXPECT_EQ(gc->feedbackRemoveEquipment(slot), 200);
    EXPECT_EQ(player->getEquipmentWithType(slot), sword);
    player->setPackPage(2);
    EXPECT_EQ(gc->feedbackRemoveEquipment(slot), 0);
    EXPECT_EQ(player->getEquipmentWithType(slot), nullptr);
    EXPECT_EQ(player->getPackage()->findItemWithIK(sword->getIndexKey()), sword);
    EXPECT_EQ(gc->feedbackRemoveEquipment(slot), 2);
    deliver();

    auto* costume = dynamic_cast<Equipment*>(bagged(140001));
    ASSERT_NE(costume, nullptr);
    const unsigned key = costume->getIndexKey();
    // A costume page that is not the current one, so the cases show that a costume can be worn on
    // a page the player is not using.
    const int other = player->getCurFashionPage() == 0 ? 1 : 0;
    struct Case {
        const char* name;
        std::function<int()> command;
        int code;
        bool inBag;
    };
    // The order matters, as each case starts from what the one before left: the costume must be
    // worn before it can be refused a second time, and be worn to be taken off. A refused removal
    // comes first, while it still lies in the bag.
    const std::vector<Case> cases = {
        { "a piece that is no costume", [&] { return gc->feedbackChangeFashion(sword->getIndexKey(), other); }, 2,
            true },
        { "a page past the last", [&] { return gc->feedbackChangeFashion(key, PLAYER_FASHION_PAGES); }, 2, true },
        { "removing a costume that is not worn", [&] { return gc->feedbackRemoveFashion(key); }, 2, true },
        { "worn on another page", [&] { return gc->feedbackChangeFashion(key, other); }, 0, false },
        { "worn twice", [&] { return gc->feedbackChangeFashion(key, other); }, 2, false },
        { "taken off", [&] { return gc->feedbackRemoveFashion(key); }, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int items = player->getPackage()->getItemCount();
        EXPECT_EQ(c.command(), c.code);
        EXPECT_EQ(player->getPackage()->findItemWithIK(key) != nullptr, c.inBag);
        // The costume is in exactly one place after each case: in the bag or on the other page.
        EXPECT_EQ(player->getFashion(other, costume->getTemplate()->getEquipType()) != nullptr, !c.inBag);
        if (c.code == 0) {
            EXPECT_EQ(player->getPackage()->getItemCount(), c.inBag ? items + 1 : items - 1);
            // Nothing has reached the log yet, since messages wait for the main loop; the next
            // line delivers them.
            EXPECT_EQ(log->lines.size(), 0u);
            const Lines posted = deliver();
            ASSERT_EQ(posted.size(), 2u);
            EXPECT_EQ(posted[1], "C_EQUIPMENT_CHANGE");
        } else {
            EXPECT_EQ(player->getPackage()->getItemCount(), items);
            EXPECT_TRUE(deliver().empty());
        }
    }
}

TEST_F(GameControllerCommandsTest, UsingItems)
{
    // Adds a stackable consumable with an effect of its own, so the last case does not depend on
    // the shipped items.
    testing_support::addTemplate<ConsumableTemplate>({ "ConsumableTemplate", "ItemTemplate" },
        { { "ID", "400091" }, { "Type", "40" }, { "Quality", "1" }, { "UseEffect", "5" }, { "Param", "10" },
            { "CanStack", "5" } });
    player->clearAllItemsInPackage();
    Equipment* first = piece();
    Equipment* second = piece();
    auto* costume = dynamic_cast<Equipment*>(bagged(140001));
    Item* tome = bagged(400091, 2);
    const EquipType slot = first->getTemplate()->getEquipType();
    deliver();
    struct Case {
        const char* name;
        // Read once while the table is built. The keys stay good because putting on and taking off
        // moves the same objects and gives them no new key.
        unsigned key;
        int code;
        std::function<void()> check;
    };
    // The cases build on each other. The first piece is worn, the second takes its slot and sends
    // it back to the bag, and the third uses the second's key again, which is refused with 252
    // because a worn piece is not in the bag. Both pieces share one template and so one slot.
    const std::vector<Case> cases = {
        { "a piece put on", first->getIndexKey(), 0,
            [&] {
                EXPECT_EQ(player->getEquipmentWithType(slot), first);
                EXPECT_EQ(player->getPackage()->findItemWithIK(first->getIndexKey()), nullptr);
            } },
        { "a piece that replaces the worn one", second->getIndexKey(), 0,
            [&] {
                EXPECT_EQ(player->getEquipmentWithType(slot), second);
                EXPECT_EQ(player->getPackage()->findItemWithIK(first->getIndexKey()), first);
            } },
        { "a worn piece is in no bag", second->getIndexKey(), 252,
            [&] { EXPECT_EQ(player->getEquipmentWithType(slot), second); } },
        { "a costume", costume->getIndexKey(), 287, nullptr },
        { "an item with an effect", tome->getIndexKey(), 0,
            [&] { EXPECT_EQ(player->findItemCountWithID(400091), 1); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int items = player->getPackage()->getItemCount();
        bool changed = true;
        EXPECT_EQ(gc->feedbackUseItem(c.key, &changed), c.code);
        if (c.check)
            c.check();
        const Lines posted = deliver();
        if (c.code != 0) {
            EXPECT_EQ(player->getPackage()->getItemCount(), items);
            EXPECT_TRUE(posted.empty());
        } else {
            EXPECT_NE(std::find(posted.begin(), posted.end(), "C_PACKAGE_CHANGE"), posted.end());
        }
    }
}

// ---- skills, pets, endless mode and events ---------------------------------------------------------

TEST_F(GameControllerCommandsTest, SkillResetResults)
{
    testing_support::addTemplate<ConsumableTemplate>({ "ConsumableTemplate", "ItemTemplate" },
        { { "ID", "400090" }, { "Type", "40" }, { "Quality", "1" }, { "UseEffect", "6" }, { "CanStack", "5" } });
    struct Case {
        const char* name;
        int items;
        int spent;
        int code;
    };
    const std::vector<Case> cases = {
        { "no reset item", 0, 1, 257 },
        { "no point spent", 1, 0, 258 },
        { "reset", 2, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->clearAllItemsInPackage();
        if (c.items > 0)
            bagged(400090, c.items);
        player->setUsedSkillPoint(c.spent);
        deliver();
        // This command posts C_RESET_SKILL on a refusal too, then as its only message; a reset
        // posts it first and two more after it. An item is used up only by a reset, so 2 become 1.
        EXPECT_EQ(gc->feedbackResetSkill(), c.code);
        EXPECT_EQ(player->findItemCountWithID(400090), c.code == 0 ? c.items - 1 : c.items);
        const Lines posted = deliver();
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted[0], "C_RESET_SKILL");
        EXPECT_EQ(posted.size(), c.code == 0 ? 3u : 1u);
    }
}

// Checks that a locked food is refused with 266 and stays in the bag, and that no food at all
// gives 275. The three result pointers may be null.
TEST_F(GameControllerCommandsTest, FeedingRefusesALockedFood)
{
    Pet* pet = player->addOwnPet(501);
    ASSERT_NE(pet, nullptr);
    Item* food = bagged(400030, 1);
    food->setLocked(true);
    const std::set<unsigned> foods = { food->getIndexKey() };
    deliver();
    EXPECT_EQ(gc->feedbackPetUpgrade(501, foods, nullptr, nullptr, nullptr), 266);
    EXPECT_NE(player->findItemWithIK(food->getIndexKey(), nullptr), nullptr);
    EXPECT_TRUE(deliver().empty());
    EXPECT_EQ(gc->feedbackPetUpgrade(501, {}, nullptr, nullptr, nullptr), 275);
}

TEST_F(GameControllerCommandsTest, EndlessEntryAndEventTables)
{
    // Without item 610001 in the bag the entry is refused with 285; one of them is enough to be
    // let in.
    EXPECT_EQ(gc->checkEndlessMapCondition(), 285);
    testing_support::addTemplate<ConsumableTemplate>({ "ConsumableTemplate", "ItemTemplate" },
        { { "ID", "610001" }, { "Type", "47" }, { "Quality", "1" }, { "CanStack", "99" } });
    bagged(610001);
    EXPECT_EQ(gc->checkEndlessMapCondition(), 0);
    // The allowed items are no single range: 400009 passes and 400010 does not, and 400021 is
    // refused between 400020 and 400022.
    for (unsigned id : { 400000u, 400009u, 400020u, 400022u, 400051u })
        EXPECT_TRUE(GameController::isEndlessMapItem(id)) << id;
    for (unsigned id : { 400010u, 400021u, 100001u })
        EXPECT_FALSE(GameController::isEndlessMapItem(id)) << id;

    EXPECT_EQ(GameController::getSevenSignGift(1), (std::vector<GameAsset> { GameAsset(ASSET_GOLD, 0, 10000) }));
    EXPECT_EQ(GameController::getSevenSignGift(7), (std::vector<GameAsset> { GameAsset(ASSET_DIAMOND, 0, 300) }));
    // Gifts exist for the days 1 to 7. A day on either side of them gives an empty list, so
    // callers need no check of their own.
    EXPECT_TRUE(GameController::getSevenSignGift(0).empty());
    EXPECT_TRUE(GameController::getSevenSignGift(8).empty());
    // One step from 9993 to 9994 adds 10 and reaches 99990. The largest int gives the same amount,
    // so the answer is held there and a huge input does not overflow.
    EXPECT_EQ(GameController::getRouletteDiamond(9993), 99980);
    EXPECT_EQ(GameController::getRouletteDiamond(9994), 99990);
    EXPECT_EQ(GameController::getRouletteDiamond(std::numeric_limits<int>::max()), 99990);
}

// Follows an endless run from its refusals to the new hero: what is carried over, what stays
// behind and what the main save holds.
TEST_F(GameControllerCommandsTest, AnEndlessRunStartsWithTheChosenItemsOfAFreshHero)
{
    testing_support::OutputMaskGuard quiet(0);
    testing_support::addTemplate<ConsumableTemplate>({ "ConsumableTemplate", "ItemTemplate" },
        { { "ID", "610001" }, { "Type", "47" }, { "Quality", "1" }, { "CanStack", "99" } });
    testing_support::addTemplate<ConsumableTemplate>({ "ConsumableTemplate", "ItemTemplate" },
        { { "ID", "400000" }, { "Type", "41" }, { "Quality", "1" }, { "CanStack", "99" } });
    Item* potion = bagged(400010);
    Item* endlessItem = bagged(400000, 3);
    Equipment* equip = piece();
    const unsigned equipIK = equip->getIndexKey();
    const unsigned endlessIK = endlessItem->getIndexKey();
    player->setRoleID(42);
    // A value other than 0, so the test can tell that refusals leave the count alone and that the
    // start of a run sets it back to 0.
    gc->setSaveCount(5);

    // Refusals change nothing.
    EXPECT_EQ(gc->startEndlessMap({ endlessIK }), 285);
    // The first try fails for want of a ticket, the next for the potion, which may not be taken
    // along. Two tickets are put in, so that one taken by mistake would show.
    bagged(610001, 2);
    EXPECT_EQ(gc->startEndlessMap({ equipIK, potion->getIndexKey() }), 294);
    EXPECT_EQ(gc->getMyPlayer(), player);
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(610001), 2);
    EXPECT_EQ(gc->getSaveCount(), 5);
    deliver();

    // Keys that name no bag item are passed over; a key given twice counts once.
    ASSERT_EQ(gc->startEndlessMap({ equipIK, endlessIK, endlessIK, 999999 }), 0);
    // The controller now plays another hero. The old pointer serves only to show that the two
    // differ; everything after this is read from the new one through the keys noted before the
    // start.
    MyPlayer* runner = gc->getMyPlayer();
    ASSERT_NE(runner, player);
    EXPECT_EQ(runner->getRoleID(), 42u);
    EXPECT_EQ(runner->getName(), "Ayla");
    EXPECT_EQ(runner->getPackPage(), 2);
    EXPECT_EQ(gc->getSaveCount(), 0);
    bool worn = false;
    Item* carried = runner->findItemWithIK(endlessIK, &worn);
    ASSERT_NE(carried, nullptr);
    EXPECT_FALSE(worn);
    // The whole stack of 3 came along once, although its key was given twice.
    EXPECT_EQ(carried->getCount(), 3);
    EXPECT_TRUE(carried->getOnlyEndless());
    EXPECT_EQ(runner->getPackage()->findItemNumberWithID(400010), 0);
    // The run takes no ticket along, and the potion that was not chosen is missing as well.
    EXPECT_EQ(runner->getPackage()->findItemNumberWithID(610001), 0);
    Item* wornPiece = runner->findItemWithIK(equipIK, &worn);
    ASSERT_NE(wornPiece, nullptr);
    EXPECT_TRUE(worn);
    EXPECT_TRUE(wornPiece->getOnlyEndless());

    // The main save keeps the player of the moment: the equipment in the bag, one ticket taken, the
    // endless items gone.
    const std::string save = engine::FileUtils::getInstance()->getStringFromFile(folder.path() + "game.sav");
    EXPECT_NE(save.find("\"id\":100001"), std::string::npos);
    EXPECT_EQ(save.find("\"id\":400000"), std::string::npos);
    EXPECT_NE(save.find("\"id\":400010"), std::string::npos);
}

TEST_F(GameControllerCommandsTest, ResetGameStartsTheHeroOver)
{
    std::vector<std::string> events;
    // Stands in for the analytics call and keeps the event's name and its text, joined by a space;
    // the number passed between them is left out.
    engine::JniBridge::registerStaticMethod(kAnalyticsWrapperClass, "onCustomEvent",
        "(Ljava/lang/String;DLjava/lang/String;)V", [&events](const std::vector<engine::JniValue>& args) {
            events.push_back(std::get<std::string>(args.at(0)) + " " + std::get<std::string>(args.at(2)));
            return engine::JniValue();
        });
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    engine::FileUtils::getInstance()->setSearchPaths({ folder.path(), VARIZERI_RES_DIR });
    // The test folder comes before the shipped data in the search paths, so this file is found
    // first. It has one title and one name, so the random name can only be "Swiftwind". The column
    // heads are built for the language in use.
    folder.write("data/playername.csv",
        "Names\n" + strings->getStringWithSuffix("Title") + "," + strings->getStringWithSuffix("Name")
            + "\nSwift,wind\n");
    player->setName("Ayla");
    player->setMaxFloor(12);
    gc->setFunctionUnlock(3, true);
    ASSERT_TRUE(gc->saveGame());
    ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(folder.path() + "game.sav"));
    // Key and level are noted now, because the old player cannot be asked after the reset.
    const unsigned oldIK = player->getIndexKey();
    const int level = player->getLevel();

    gc->resetGame();
    // The old player is gone from EntityMgr after the reset; clearing the pointer keeps later
    // lines from using it.
    player = nullptr;
    ASSERT_EQ(events.size(), 1u);
    // Position 0 means that the text begins with the event's name followed by its data.
    EXPECT_EQ(events[0].find("Reset {"), 0u) << events[0];
    EXPECT_NE(events[0].find("\"lv\":\"" + std::to_string(level) + "\""), std::string::npos) << events[0];
    EXPECT_NE(events[0].find("\"floor\":\"12\""), std::string::npos) << events[0];
    MyPlayer* fresh = gc->getMyPlayer();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->getIndexKey(), oldIK);
    EXPECT_EQ(EntityMgr::singleton()->getEntity<MyPlayer>(oldIK), nullptr);
    EXPECT_TRUE(fresh->getName().empty());
    for (int f = 0; f < 64; ++f)
        EXPECT_FALSE(gc->isFunctionUnlocked(f)) << f;
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(folder.path() + "game.sav"));
    EXPECT_EQ(gc->genRandomName(), "Swiftwind");
    // No save before the hero has a name; the first one after is the first of the game.
    EXPECT_FALSE(gc->saveGame());
    fresh->setName("Bria");
    ASSERT_TRUE(gc->saveGame());
    EXPECT_EQ(gc->getSaveCount(), 1);
    EXPECT_NE(engine::FileUtils::getInstance()->getStringFromFile(folder.path() + "game.sav").find("\"scnt\":1"),
        std::string::npos);
}

// Checks that a refresh works out the new pool first and pays only when it has one: each broken
// script gives 6 and leaves diamonds, counters and pool alone.
TEST_F(GameControllerCommandsTest, APoolTheScriptsCannotGiveRefusesTheRefreshWithNothingTaken)
{
    testing_support::OutputMaskGuard quiet(0);
    // Three ways to fail: an error while running, a pool without a price, and a price without a
    // pool.
    const char* const failing[] = {
        "function CalRecastPool() error('broken') end",
        "function CalRecastPool() return { { id = 9, p1 = 4, p2 = 0 } } end",
        "function CalRecastPool() return nil, 30 end",
    };
    for (const char* script : failing) {
        SCOPED_TRACE(script);
        // A good pool of two is drawn before each broken script, so there is something to lose.
        // The second broken script offers a single entry, so a count of 2 afterwards proves that
        // the old pool was kept.
        lua("function CalRecastPool() return { { id = 9, p1 = 4, p2 = 0 }, { id = 5, p1 = 1, p2 = 0 } }, 30 end");
        ASSERT_TRUE(gc->getShop()->updateRecastPool(false));
        player->setDiamond(1000);
        player->setRefreshPoolCount(3);
        const int shopCount = gc->getShop()->getRecastCount();
        deliver();
        lua(script);
        EXPECT_EQ(gc->feedbackRecastPool(), 6);
        EXPECT_EQ(player->getDiamond(), 1000);
        EXPECT_EQ(player->getRefreshPoolCount(), 3);
        EXPECT_EQ(gc->getShop()->getRecastCount(), shopCount);
        ASSERT_EQ(gc->getShop()->getRecastAffixCount(), 2);
        EXPECT_EQ(EffectIDOf(gc->getShop()->getRecastAffixWithIndex(1)), 5u);
        EXPECT_TRUE(deliver().empty());
        // A refresh without paying keeps the pool as well.
        EXPECT_FALSE(gc->getShop()->updateRecastPool(false));
        EXPECT_EQ(gc->getShop()->getRecastAffixCount(), 2);
    }
}

// A saved report may have an empty document. It is still read back, gets a document when it is
// sent, and is settled like the others.
TEST_F(GameControllerCommandsTest, AReportSavedWithoutADocumentGoesOutAndIsSettled)
{
    JsonObject saved;
    // Starts from an empty array, the shape of a saved queue; each entry holds the message number
    // under "m" and the document's text under "d".
    saved.parseJson("[]", 2);
    JsonObject entry;
    entry.setDictInt32("m", int(number("S_UNLOCK_PACKAGE")));
    entry.setDictString("d", "");
    saved.addArrayObject(&entry);
    engine::Ref* queue = saved.generateObject();
    gc->unpackCheckMessages(queue);
    // The test owns the object that generateObject returned and gives it up after the queue has
    // been read from it.
    engine::safeRelease(queue);
    ASSERT_EQ(gc->getCheckMessages().size(), 1u);
    goOnline();
    gc->sendCheckMessages();
    ASSERT_EQ(gc->getCheckMessages().size(), 1u);
    EXPECT_EQ(gc->getCheckMessages()[0].send_count, 1);
    ASSERT_NE(gc->getCheckMessages()[0].json, nullptr);
    // Sending adds the role and the report's own number. As the saved document was empty, these
    // two are all it holds.
    EXPECT_EQ(gc->getCheckMessages()[0].json->generateJsonString(),
        "{\"rid\":42,\"cid\":" + std::to_string(gc->getCheckMessages()[0].id) + "}");
    // The reply names no report, so it settles the oldest one sent, here the only one.
    gc->msg_S_UNLOCK_PACKAGE(number("S_UNLOCK_PACKAGE"), reply(0));
    EXPECT_TRUE(gc->getCheckMessages().empty());
}

// ---- the confirmation queue ------------------------------------------------------------------------

TEST_F(GameControllerCommandsTest, AReplySettlesOnlyTheReportItAnswers)
{
    lua("function CalEquipmentIntensify(e) return { gold = 10, success = 1 } end");
    Equipment* equip = piece();
    goOnline();
    const unsigned none[3] = { 0, 0, 0 };
    ASSERT_EQ(gc->feedbackIntensify(equip->getIndexKey(), none, false), 0);
    ASSERT_EQ(gc->feedbackIntensify(equip->getIndexKey(), none, false), 0);
    ASSERT_EQ(gc->getCheckMessages().size(), 2u);
    // The second queuing sent both again, each under its own number.
    EXPECT_EQ(gc->getCheckMessages()[0].send_count, 2);
    EXPECT_EQ(gc->getCheckMessages()[1].send_count, 1);
    const int64_t first = gc->getCheckMessages()[0].id;
    const int64_t second = gc->getCheckMessages()[1].id;
    EXPECT_NE(first, second);
    const std::string sent = gc->getCheckMessages()[0].json->generateJsonString();
    EXPECT_NE(sent.find("\"rid\":42"), std::string::npos);
    EXPECT_NE(sent.find("\"cid\":" + std::to_string(first)), std::string::npos) << sent;
    // A reply that names its report: the plain reply with the report's number added as "cid".
    const auto answer = [this](int r, int64_t id) {
        engine::Dictionary* d = reply(r);
        d->setInt("cid", id);
        return d;
    };

    // A report queued while offline is not in flight: no reply settles it.
    engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "getNetState", "()I");
    ASSERT_EQ(gc->feedbackIntensify(equip->getIndexKey(), none, false), 0);
    ASSERT_EQ(gc->getCheckMessages().size(), 3u);
    EXPECT_EQ(gc->getCheckMessages()[2].send_count, 0);

    // A reply of another message settles none of them.
    gc->msg_S_UNLOCK_PACKAGE(number("S_UNLOCK_PACKAGE"), answer(0, first));
    EXPECT_EQ(gc->getCheckMessages().size(), 3u);
    // Both answers of the first report, sent twice, settle the first alone: the second, whose own
    // request may have failed, stays to go out again.
    gc->msg_S_INTENSIFY_EQUIP(number("S_INTENSIFY_EQUIP"), answer(0, first));
    gc->msg_S_INTENSIFY_EQUIP(number("S_INTENSIFY_EQUIP"), answer(0, first));
    ASSERT_EQ(gc->getCheckMessages().size(), 2u);
    EXPECT_EQ(gc->getCheckMessages()[0].id, second);
    gc->msg_S_INTENSIFY_EQUIP(number("S_INTENSIFY_EQUIP"), answer(0, second));
    ASSERT_EQ(gc->getCheckMessages().size(), 1u);
    // What is left is the report queued offline, which was never sent and so cannot be settled by
    // a reply.
    EXPECT_EQ(gc->getCheckMessages()[0].send_count, 0);
    // A reply naming no report settles the oldest sent one: here none is sent.
    gc->msg_S_INTENSIFY_EQUIP(number("S_INTENSIFY_EQUIP"), reply(0));
    EXPECT_EQ(gc->getCheckMessages().size(), 1u);
    // Without payload nothing changes.
    gc->msg_S_INTENSIFY_EQUIP(number("S_INTENSIFY_EQUIP"), nullptr);
    EXPECT_EQ(gc->getCheckMessages().size(), 1u);
}

// Offline, the queue fills up to its bound; the operation that would pass it is refused with its
// message, every report queued is saved and read back, and once online the operations go on.
TEST_F(GameControllerCommandsTest, AFullConfirmationQueueRefusesTheOperationAndLosesNoReport)
{
    // A chance of 0 makes every roll fail, so the commands answer 207 when they run. A failed roll
    // queues a report too, which is what fills the last place.
    lua("function CalEquipmentIntensify(e) return { gold = 1, success = 0 } end\n"
        "function CalUnlockPackageCost(n) return 1, 1 end");
    Equipment* equip = piece();
    player->setRoleID(42);
    const unsigned none[3] = { 0, 0, 0 };
    const unsigned intensify = number("S_INTENSIFY_EQUIP");
    // Stops one short of the bound: with a bound of 10 it would leave 9 reports, and the command
    // below would add the tenth. The player has a role but no network, so none of them is sent or
    // settled.
    for (std::size_t i = gc->getCheckMessages().size(); i + 1 < CHECK_QUEUE_BOUND; ++i) {
        auto* doc = new JsonObject();
        gc->addCheckMessage(int(intensify), doc);
        // Gives up the test's own reference; the queue goes on using the document.
        doc->release();
    }
    EXPECT_EQ(gc->feedbackIntensify(equip->getIndexKey(), none, false), 207) << "the last one that has room";
    ASSERT_EQ(gc->getCheckMessages().size(), CHECK_QUEUE_BOUND);
    // Noted after the last operation that was paid for, so any change below would come from a
    // refused one.
    const int gold = player->getGold();
    EXPECT_EQ(gc->feedbackIntensify(equip->getIndexKey(), none, false), CHECK_QUEUE_FULL_CODE);
    EXPECT_EQ(gc->feedbackUnlockPackage(), CHECK_QUEUE_FULL_CODE);
    EXPECT_EQ(player->getGold(), gold) << "nothing paid for a refused operation";

    // A save of a longer queue (written before the queue had its bound) is read back whole.
    JsonObject* saved = gc->packCheckMessages();
    JsonObject entry;
    entry.setDictInt32("m", int(intensify));
    entry.setDictString("d", "{}");
    for (int i = 0; i < 10; ++i)
        saved->addArrayObject(&entry);
    engine::Ref* queue = saved->generateObject();
    saved->release();
    gc->unpackCheckMessages(queue);
    engine::safeRelease(queue);
    EXPECT_EQ(gc->getCheckMessages().size(), CHECK_QUEUE_BOUND + 10);
    ASSERT_TRUE(gc->saveGame());
    // Empties the queue in memory, so that the reports counted after loading can only come from
    // the save.
    gc->cleanupCheckMessages(true);
    ASSERT_TRUE(gc->loadGame());
    EXPECT_EQ(gc->getCheckMessages().size(), CHECK_QUEUE_BOUND + 10);
}

// Follows a refused report: it is kept and saved, not sent again, and settled or turned into the
// end of the game by the answer to S_CHECK_LIST.
TEST_F(GameControllerCommandsTest, ARefusalIsKeptUntilTheServerJudgedIt)
{
    int exits = 0;
    engine::JniBridge::registerStaticMethod(kAppActivityClass, "exitApp", "()V", [&exits](const auto&) {
        ++exits;
        return engine::JniValue();
    });
    lua("function CalEquipmentIntensify(e) return { gold = 10, success = 1 } end");
    Equipment* equip = piece();
    goOnline();
    const unsigned none[3] = { 0, 0, 0 };
    ASSERT_EQ(gc->feedbackIntensify(equip->getIndexKey(), none, false), 0);
    gc->msg_S_INTENSIFY_EQUIP(number("S_INTENSIFY_EQUIP"), reply(9));
    // The refused report stays, unsent, and the save made for the judgment holds it.
    ASSERT_EQ(gc->getCheckMessages().size(), 1u);
    EXPECT_TRUE(gc->getCheckMessages()[0].refused);
    const std::string save = engine::FileUtils::getInstance()->getStringFromFile(folder.path() + "game.sav");
    // The queue is saved under "cml". The text searched for has the intensify report as its first
    // entry.
    const std::string queued = "\"cml\":[{\"m\":" + std::to_string(number("S_INTENSIFY_EQUIP"));
    EXPECT_NE(save.find(queued), std::string::npos) << save.substr(0, 400);
    // A refused report is passed over when the queue is sent, so its count stays at 1 from the
    // first sending.
    gc->sendCheckMessages();
    EXPECT_EQ(gc->getCheckMessages()[0].send_count, 1);

    // A refusal whose report an earlier reply settled is still judged: the game is saved for it.
    const int64_t saves = gc->getSaveCount();
    // No remould report is queued, so there is nothing to mark as refused. The save count still
    // goes up by one, and the intensify report is left untouched.
    gc->msg_S_REMOULD_EQUIP(number("S_REMOULD_EQUIP"), reply(9));
    EXPECT_EQ(gc->getSaveCount(), saves + 1);
    EXPECT_EQ(gc->getCheckMessages().size(), 1u);

    // A judgment without objection settles it.
    gc->msg_S_CHECK_LIST(number("S_CHECK_LIST"), reply(0));
    EXPECT_TRUE(gc->getCheckMessages().empty());
    EXPECT_FALSE(gc->getNoSave());

    // A refusal judged again as refused ends the game once, after the message.
    ASSERT_EQ(gc->feedbackIntensify(equip->getIndexKey(), none, false), 0);
    gc->msg_S_INTENSIFY_EQUIP(number("S_INTENSIFY_EQUIP"), reply(9));
    gc->msg_S_CHECK_LIST(number("S_CHECK_LIST"), reply(9));
    gc->msg_S_CHECK_LIST(number("S_CHECK_LIST"), reply(9));
    EXPECT_TRUE(gc->getNoSave());
    EXPECT_FALSE(gc->saveGame());
    // 400 frames of 1/60 s are about 6.7 s, which leaves time for the delayed exit and for a
    // second one that the repeated answer must not cause.
    for (int frame = 0; frame < 400; ++frame)
        engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    EXPECT_EQ(exits, 1);
    // The handler refers to the local counter, so it has to be removed before the test returns.
    engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "exitApp", "()V");
}

// ---- bag, warehouse and shop ------------------------------------------------------------------------

TEST_F(GameControllerCommandsTest, PageUnlockResults)
{
    struct Case {
        const char* name;
        bool warehouse;
        int pages;
        int gold;
        std::string formula;
        int code;
    };
    // The script answers the currency and the amount; the checks below expect 1 to take gold and 2
    // to take diamonds. The purse holds exactly 1000 or 5 in the cases that succeed, and 999 in
    // the one that is too poor.
    const std::string gold1000 = "function CalUnlockPackageCost(pages) return 1, 1000 end";
    const std::string diamonds5 = "function CalUnlockPackageCost(pages) return 2, 5 end";
    const std::vector<Case> cases = {
        { "bag page for gold", false, 2, 1000, gold1000, 0 },
        { "bag page for diamonds", false, 2, 0, diamonds5, 0 },
        { "every bag page unlocked", false, PACKAGE_MAX_PAGES, 1000, gold1000, 218 },
        { "too little gold", false, 2, 999, gold1000, 101 },
        { "the price cannot be computed", false, 2, 1000, "CalUnlockPackageCost = nil", 6 },
        { "warehouse page", true, 1, 1000, gold1000, 0 },
        { "every warehouse page unlocked", true, WAREHOUSE_MAX_PAGES, 1000, gold1000, 218 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lua(c.formula);
        player->setGold(c.gold);
        player->setDiamond(5);
        if (c.warehouse)
            player->setWarehousePage(c.pages);
        else
            player->setPackPage(c.pages);
        // The queue grows from case to case, so success is read as one more report than before and
        // not as a fixed number.
        const std::size_t queued = gc->getCheckMessages().size();
        deliver();
        EXPECT_EQ(c.warehouse ? gc->feedbackUnlockWarehouse() : gc->feedbackUnlockPackage(), c.code);
        const int pages = c.warehouse ? player->getWarehousePage() : player->getPackPage();
        if (c.code == 0) {
            EXPECT_EQ(pages, c.pages + 1);
            ASSERT_EQ(gc->getCheckMessages().size(), queued + 1);
            const CheckMessage& report = gc->getCheckMessages().back();
            // A warehouse page is reported under the same message as a bag page.
            EXPECT_EQ(unsigned(report.msg), number("S_UNLOCK_PACKAGE"));
            const bool diamonds = c.formula == diamonds5;
            // The report gives the number of pages before the unlock and the diamonds paid, which
            // are 0 when the page was bought for gold.
            EXPECT_EQ(report.json->generateJsonString(),
                "{\"page\":" + std::to_string(c.pages) + ",\"diam\":" + (diamonds ? "5" : "0") + "}");
            EXPECT_EQ(player->getGold(), diamonds ? c.gold : c.gold - 1000);
            EXPECT_EQ(player->getDiamond(), diamonds ? 0 : 5);
        } else {
            EXPECT_EQ(pages, c.pages);
            EXPECT_EQ(gc->getCheckMessages().size(), queued);
            EXPECT_EQ(player->getGold(), c.gold);
            EXPECT_TRUE(deliver().empty());
        }
    }
}

TEST_F(GameControllerCommandsTest, CostumePageCostsAndUnlocks)
{
    struct Case {
        int pages;
        GameAsset cost;
        int code; // with 300,000 gold and 3,000 diamonds
    };
    // Costs change in steps with the pages already owned. From 3 pages the unlock costs 200000
    // gold, which leaves 100000 of the 300000; from 6 and from 11 it costs exactly the 3000
    // diamonds held. At 2 and 12 pages the price is far beyond the purse and the answer is 103.
    const std::vector<Case> cases = {
        { 2, GameAsset(ASSET_DIAMOND, 0, 99999999), 103 },
        { 3, GameAsset(ASSET_GOLD, 0, 200000), 0 },
        { 5, GameAsset(ASSET_GOLD, 0, 600000), 101 },
        { 6, GameAsset(ASSET_DIAMOND, 0, 3000), 0 },
        { 11, GameAsset(ASSET_DIAMOND, 0, 3000), 0 },
        { 12, GameAsset(ASSET_DIAMOND, 0, 99999999), 103 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        player->setFashionPage(c.pages);
        player->setGold(300000);
        player->setDiamond(3000);
        EXPECT_EQ(gc->getUnlockFashionCost(), c.cost);
        EXPECT_EQ(gc->feedbackUnlockFashion(), c.code);
        EXPECT_EQ(player->getFashionPage(), c.code == 0 ? c.pages + 1 : c.pages);
        const int paid = c.code == 0 ? c.cost.count : 0;
        EXPECT_EQ(player->getGold(), 300000 - (c.cost.type == ASSET_GOLD ? paid : 0));
        EXPECT_EQ(player->getDiamond(), 3000 - (c.cost.type == ASSET_DIAMOND ? paid : 0));
        deliver();
    }
}

// Checks that one locked item stops the whole sale, and that a worn piece in the list is passed
// over without stopping it.
TEST_F(GameControllerCommandsTest, SellingTakesOnlyWhatLiesInTheBag)
{
    struct Case {
        const char* name;
        bool lockOne;
        int code;
    };
    for (const Case& c : { Case { "a locked item", true, 266 }, Case { "sold", false, 0 } }) {
        SCOPED_TRACE(c.name);
        player->clearAllItemsInPackage();
        player->setGold(0);
        Item* flasks = bagged(400001, 4);
        Item* ore = bagged(400030, 1);
        Equipment* worn = piece();
        player->addEquipment(worn, true);
        player->getPackage()->removeItemWithIK(worn->getIndexKey(), true, nullptr);
        bool isWorn = false;
        ASSERT_EQ(player->findItemWithIK(worn->getIndexKey(), &isWorn), worn);
        ASSERT_TRUE(isWorn);
        ore->setLocked(c.lockOne);
        // Worked out before the sale, while the items still exist: four flasks and one ore. The
        // worn piece is not counted although its key is in the list.
        const int expected = flasks->getSellGold() * 4 + ore->getSellGold();
        const std::vector<unsigned> keys = { flasks->getIndexKey(), ore->getIndexKey(), worn->getIndexKey() };
        deliver();
        int gold = -1;
        EXPECT_EQ(gc->feedbackSellItems(keys, &gold), c.code);
        if (c.code == 0) {
            EXPECT_EQ(gold, expected);
            EXPECT_EQ(player->getGold(), expected);
            EXPECT_EQ(player->findItemWithIK(keys[0], nullptr), nullptr);
            EXPECT_EQ(player->findItemWithIK(keys[1], nullptr), nullptr);
            EXPECT_EQ(deliver(), (Lines { "C_PLAYER_ASSET_CHANGE", "C_PACKAGE_CHANGE" }));
        } else {
            EXPECT_EQ(player->getGold(), 0);
            EXPECT_NE(player->findItemWithIK(keys[0], nullptr), nullptr);
            EXPECT_TRUE(deliver().empty());
        }
        EXPECT_EQ(player->findItemWithIK(worn->getIndexKey(), nullptr), worn);
    }
}

// Checks moving items into and out of a full warehouse, and locking an item in the bag.
TEST_F(GameControllerCommandsTest, WarehouseMovesAndLocks)
{
    player->clearAllItemsInPackage();
    player->setWarehousePage(1);
    // A full warehouse page of pieces, and one stack of flasks with room.
    for (int i = 0; i < WAREHOUSE_PAGE_SIZE - 1; ++i)
        ASSERT_EQ(gc->feedbackPutItemInWarehouse(piece()->getIndexKey()), 0);
    // The flasks take the last free place, so the warehouse is full while this stack can still
    // grow.
    Item* flasks = bagged(400001, 2);
    ASSERT_EQ(gc->feedbackPutItemInWarehouse(flasks->getIndexKey()), 0);
    EXPECT_EQ(player->getWarehouse()->getItemCount(), WAREHOUSE_PAGE_SIZE);
    EXPECT_EQ(player->getPackage()->getItemCount(), 0);
    deliver();

    struct Case {
        const char* name;
        std::function<unsigned()> item;
        int code;
    };
    const std::vector<Case> cases = {
        { "a piece into a full warehouse", [&] { return piece()->getIndexKey(); }, 214 },
        { "a flask onto its stack there", [&] { return bagged(400001, 3)->getIndexKey(); }, 0 },
        { "a key of nothing", [] { return 0u; }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item is created here and not with the table, so each case puts only its own item in
        // the bag, and the count below already includes it.
        const unsigned key = c.item();
        const int bagBefore = player->getPackage()->getItemCount();
        deliver();
        EXPECT_EQ(gc->feedbackPutItemInWarehouse(key), c.code);
        EXPECT_EQ(player->getPackage()->getItemCount(), c.code == 0 ? bagBefore - 1 : bagBefore);
        EXPECT_EQ(deliver(), c.code == 0 ? Lines { "C_PACKAGE_CHANGE" } : Lines {});
    }
    // The 3 flasks joined the 2 already there, so they needed no place of their own and the number
    // of items stayed at one full page.
    EXPECT_EQ(player->getWarehouse()->findItemNumberWithID(400001), 5);
    EXPECT_EQ(player->getWarehouse()->getItemCount(), WAREHOUSE_PAGE_SIZE);

    // Back to the bag, then locked there.
    const unsigned stack = player->getWarehouse()->findItemWithID(400001)->getIndexKey();
    EXPECT_EQ(gc->feedbackGetItemToPackage(stack), 0);
    Item* back = player->getPackage()->findItemWithIK(stack);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getCount(), 5);
    deliver();
    gc->feedbackLockItem(stack, true);
    EXPECT_TRUE(back->isLocked());
    EXPECT_EQ(deliver(), (Lines { "C_PACKAGE_CHANGE", "C_EQUIPMENT_CHANGE" }));
    // A key that names no item changes nothing and posts nothing.
    gc->feedbackLockItem(0, true);
    EXPECT_TRUE(deliver().empty());
}

// Runs the same three cases against both refreshes, which keep separate counters and prices but
// follow the same rules.
TEST_F(GameControllerCommandsTest, PoolAndShopRefreshResults)
{
    lua("function CalRecastPool(n) return { { id = 9, p1 = 4, p2 = 0 } }, 30 end");
    struct Counter {
        const char* name;
        std::function<int()> refresh;
        std::function<int()> get;
        std::function<void(int)> set;
        int price;
    };
    // Pairs each command with the counter it raises. The pool's price of 30 comes from the script
    // above, while the shop's is 50.
    const std::vector<Counter> counters = {
        { "recast pool", [&] { return gc->feedbackRecastPool(); }, [&] { return player->getRefreshPoolCount(); },
            [&](int n) { player->setRefreshPoolCount(n); }, 30 },
        { "shop", [&] { return gc->feedbackRefreshShop(SHOP_STORAGE_MAIN); },
            [&] { return player->getRefreshShopCount(); }, [&](int n) { player->setRefreshShopCount(n); }, 50 },
    };
    struct Case {
        const char* name;
        int short_by;
        int count;
        int code;
        bool taken;
    };
    const std::vector<Case> cases = {
        { "refresh", 0, 0, 0, true },
        { "too few diamonds", 1, 0, 103, false },
        { "counter at its cap", 0, PLAYER_USE_COUNTER_CAP, 0, false },
    };
    for (const Counter& counter : counters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(counter.name) + ": " + c.name);
            // The purse holds exactly the price or one less: 30 diamonds refresh the pool and 29
            // are refused with 103.
            const int diamonds = counter.price - c.short_by;
            player->setDiamond(diamonds);
            counter.set(c.count);
            EXPECT_EQ(counter.refresh(), c.code);
            // At the counter's cap the command answers 0 but takes no diamonds, leaves the counter
            // alone and posts nothing, so the answer alone does not show that a refresh took
            // place.
            EXPECT_EQ(diamonds - player->getDiamond(), c.taken ? counter.price : 0);
            EXPECT_EQ(counter.get(), c.taken ? c.count + 1 : c.count);
            EXPECT_EQ(deliver(), c.taken ? Lines { "C_PLAYER_ASSET_CHANGE" } : Lines {});
        }
    }
}

} // namespace
