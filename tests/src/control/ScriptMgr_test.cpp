/*
 * Checks ScriptMgr as the bridge between the game code and Lua: number formulas, story events,
 * skill and monster callbacks, drops and speech bubbles. The fixtures built on ScriptMgrTest load
 * a small script from a temporary folder, while ShippedFormulaTest loads the shipped formulas. A
 * test typically sets Lua functions with run, calls a ScriptMgr method and then compares the C++
 * result, the globals noted by the script, the log and the height of the Lua stack. The singletons
 * outlive a single test, so the fixtures destroy them in TearDown.
 */
#include "src/control/ScriptMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Unit.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

// Each formula misbehaves on a marker argument so that the failure defaults can be seen.
const char* kFormulaScript = R"(
function CalPhysicalDamage(lv, atk, def)
  if lv == 99 then error("physical broke") end
  if lv == 98 then return "lots" end
  if lv == 97 then return 1e30 end
  return atk * 10 + def + lv / 10
end
function CalEleDmg(atk, lv, res, tlv)
  if atk == -1 then error("element broke") end
  if atk == -2 then return nil end
  return atk * 1000 + lv * 100 + res * 10 + tlv
end
function CalCriticalDamage(crit, dmg, chance, cd)
  if dmg == -1 then error("critical broke") end
  if dmg == -2 then return nil, true end
  return dmg * 2 + chance + cd / 100, not crit
end
function GetMapConfig(f, l)
  if f == 0 then error("config broke") end
  if f == 2 then return 5 end
  return { deep = l, monster = 2.7, neg = -1.9, text = "12", name = "x", [3] = 4 }
end
function CalAttackDamage(a, t, hit, crit)
  seen_a, seen_t, seen_hit, seen_crit = a, t, hit, crit
  if mode == "miss" then return nil, 1, 1, 1, 1, true end
  if mode == "error" then error("attack broke") end
  if mode == "crit" then return 10, 0, 0, 0, 0, true end
  return 1.9, 2, 3, 4, 5, false
end
-- The payload as "key=value:type" in key order.
local function payload_text(t)
  if t == nil then return "nil" end
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  table.sort(keys)
  local out = {}
  for _, k in ipairs(keys) do
    out[#out + 1] = k .. "=" .. tostring(t[k]) .. ":" .. (math.type(t[k]) or type(t[k]))
  end
  return table.concat(out, " ")
end
function TriggerStory(name, t)
  stories = (stories or 0) + 1
  last_story, last_payload, last_text = name, t, payload_text(t)
  if name == "arrive tile" then return t.x == 3 end
  if name == "near pass" then return 1 end
  if name == "stand" then return math.type(t.time) == "float" and math.tointeger(t.time) or -1 end
  return 0
end
function OnOpen() opened = (opened or 0) + 1 end
)";

// Gives each test a new Lua state with kFormulaScript loaded. The script keeps what it was called
// with in globals such as seen_a, last_payload and last_text, which the tests read back through
// eval.
class ScriptMgrTest : public ::testing::Test
{
protected:
    // The script has to be on disk and named as root file before start() loads it. The state
    // pointer is fetched last because it exists only after a successful start.
    void SetUp() override
    {
        folder.write("main.lua", kFormulaScript);
        mgr = ScriptMgr::singleton();
        mgr->setRootFile({ folder.path() + "main.lua" });
        ASSERT_TRUE(mgr->start());
        L = mgr->getLuaState();
    }
    // Destroys the singletons so that templates, receivers, queued bubbles and Lua globals of one
    // test can't reach the next. The autorelease pool is emptied last, when the singletons are
    // already gone.
    void TearDown() override
    {
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        EntityMgr::destroySingleton();
        MsgCenter::destroySingleton();
        MsgMap::destroySingleton();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // Runs a chunk for its effect on the globals. On failure the error text is on top of the stack
    // and becomes the test message. The ASSERT leaves only this helper, so the calling test goes
    // on after recording the failure.
    void run(const std::string& chunk) { ASSERT_EQ(luaL_dostring(L, chunk.c_str()), LUA_OK) << lua_tostring(L, -1); }
    // The value of a script expression as text (nil as "nil").
    std::string eval(const std::string& expression)
    {
        // The value travels through the global __v, so run can report a broken expression and its
        // chunk leaves no result on the stack. Since tostring is applied first, lua_tostring gets
        // a string even for nil, booleans and tables that the script stored.
        run("__v = tostring(" + expression + ")");
        lua_getglobal(L, "__v");
        // Copied into a std::string before the pop, because Lua owns the characters and may free
        // them once the value has left the stack.
        std::string v = lua_tostring(L, -1);
        lua_pop(L, 1);
        return v;
    }

    // Being a member, the folder lasts as long as the test, so main.lua can be loaded again by
    // tests that call end() and start().
    testing_support::TempFolder folder;
    ScriptMgr* mgr = nullptr;
    // Belongs to the running state. A test that restarts the manager must fetch it again before
    // using run or eval.
    lua_State* L = nullptr;
};

TEST_F(ScriptMgrTest, NumberFormulasAndTheirDefaults)
{
    struct Case {
        const char* name;
        std::function<int()> call;
        int expected;
        // Tells a raised Lua error from an answer that is merely of the wrong kind. Both give 0,
        // but only the first one is logged.
        bool logsCallError;
    };
    // Physical: 7 * 10 + 3 + 25 / 10 is 75.5, cut to 75, and 1e30 is held at the largest int.
    // Element: the call passes attack, resistance, level and target level, while the script takes
    // the level before the resistance. So (5, 3, 0, -2) reaches it as 5, 1, 3, 1 and gives 5000 +
    // 100 + 30 + 1 = 5131. With levels 4 and 6 it is 5000 + 400 + 30 + 6 = 5436.
    const std::vector<Case> cases = {
        { "physical", [&] { return mgr->calPhysicalDamage(25, 7, 3); }, 75, false },
        { "physical error", [&] { return mgr->calPhysicalDamage(99, 7, 3); }, 0, true },
        { "physical not a number", [&] { return mgr->calPhysicalDamage(98, 7, 3); }, 0, false },
        { "physical out of range", [&] { return mgr->calPhysicalDamage(97, 7, 3); }, 2147483647, false },
        { "element raises both levels to 1", [&] { return mgr->calElementDamage(5, 3, 0, -2); }, 5131, false },
        { "element keeps higher levels", [&] { return mgr->calElementDamage(5, 3, 4, 6); }, 5436, false },
        { "element error", [&] { return mgr->calElementDamage(-1, 3, 1, 1); }, 0, true },
        { "element not a number", [&] { return mgr->calElementDamage(-2, 3, 1, 1); }, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a call error logged by an earlier case can't satisfy or
        // spoil this one.
        engine::LogCapture log;
        // The height is compared after the call as well, since a value left behind by a failing
        // formula would pile up over many calls.
        const int top = lua_gettop(L);
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(lua_gettop(L), top);
        EXPECT_EQ(log.contains("call error: "), c.logsCallError);
    }
}

TEST_F(ScriptMgrTest, CriticalDamageWritesTheFlagOnlyWhenTheScriptAnswers)
{
    struct Case {
        const char* name;
        bool request;
        int amount;
        int expected;
        // Chosen so that a wrong write is visible: the answering cases start from the opposite of
        // the expected flag, and the error case starts from true, which a reset to false would
        // change.
        bool flagBefore;
        bool flagAfter;
    };
    // The script doubles the amount and adds chance and cd / 100, so 10, 30 and 250 make 20 + 30 +
    // 2.5 = 52.5, cut to 52. Its second answer is the request negated and lands in the flag. An
    // error returns the amount as it was passed, here -1, whereas a nil amount counts as 0 and
    // still lets the flag through.
    const std::vector<Case> cases = {
        { "answer", false, 10, 2 * 10 + 30 + 2, false, true },
        { "answer clears", true, 10, 52, true, false },
        { "error keeps amount and flag", false, -1, -1, true, true },
        { "non-number gives 0, flag still read", false, -2, 0, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool flag = c.flagBefore;
        EXPECT_EQ(mgr->calCriticalDamage(c.request, c.amount, 30, 250, &flag), c.expected);
        EXPECT_EQ(flag, c.flagAfter);
    }
    // The flag pointer may be null for callers that want only the amount.
    EXPECT_EQ(mgr->calCriticalDamage(false, 10, 30, 250, nullptr), 52);
}

TEST_F(ScriptMgrTest, MapConfigKeepsTextKeysWithNumbers)
{
    std::map<std::string, int> config = mgr->getMapConfig(1, 17);
    // Fractions are cut toward zero, so 2.7 becomes 2 and -1.9 becomes -1. The text "12" counts as
    // a number, the text "x" does not and its key is dropped. The entry [3] = 4 is dropped as well
    // because its key is not text.
    EXPECT_EQ(config, (std::map<std::string, int> { { "deep", 17 }, { "monster", 2 }, { "neg", -1 }, { "text", 12 } }));
    // For floor 2 the script answers the number 5 instead of a table, which gives an empty map.
    // Floor 0 below raises an error and gives an empty map too, but with a log line.
    EXPECT_TRUE(mgr->getMapConfig(2, 1).empty());
    engine::LogCapture log;
    EXPECT_TRUE(mgr->getMapConfig(0, 1).empty());
    EXPECT_TRUE(log.contains("call error: "));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptMgrTest, AttackDamageFillsTheHitFromTheScript)
{
    struct Case {
        const char* mode;
        bool hit;
        bool critical;
        int damage[DAMAGE_TYPE_COUNT];
    };
    // The script answers five amounts and then the critical flag. In plain mode 1.9 is cut to 1. A
    // nil first amount means a miss: the other answers are ignored, even the true in the critical
    // place, and the amounts stay at their earlier 7. A raised error ends in the same way as a
    // miss.
    const std::vector<Case> cases = {
        { "plain", true, false, { 1, 2, 3, 4, 5 } },
        { "crit", true, true, { 10, 0, 0, 0, 0 } },
        { "miss", false, false, { 7, 7, 7, 7, 7 } },
        { "error", false, false, { 7, 7, 7, 7, 7 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        run(std::string("mode = '") + c.mode + "'");
        DamageInfo hit;
        // Set to true beforehand so that the miss and error cases prove that the call clears it.
        hit.hit = true;
        for (int& d : hit.damage)
            d = 7;
        // Null is accepted for both units and for both adjustment arrays.
        mgr->calAttackDamage(nullptr, nullptr, true, false, nullptr, nullptr, &hit);
        EXPECT_EQ(hit.hit, c.hit);
        EXPECT_EQ(hit.critical, c.critical);
        for (int i = 0; i < DAMAGE_TYPE_COUNT; ++i)
            EXPECT_EQ(hit.damage[i], c.damage[i]) << "amount " << i;
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // The last case ran in error mode, but the script notes its arguments before it raises, so the
    // two flags passed in can still be read.
    EXPECT_EQ(eval("seen_hit"), "true");
    EXPECT_EQ(eval("seen_crit"), "false");
}

// Builds two real units and adjusts only the attacker, then reads the tables the script received
// as a and t. The expected numbers come from the getFin getters plus the adjustment, so the test
// holds even if those getters add something to the values set here.
TEST_F(ScriptMgrTest, UnitTablesCarryFinalValuesAndAdjustments)
{
    auto* attacker = new Unit();
    attacker->setIndexKey(41);
    attacker->setCurHP(30);
    attacker->setMaxHP(50);
    attacker->setFireAttack(5);
    attacker->setColdAttack(2);
    attacker->setFireResist(9);
    attacker->setDefense(4);
    auto* defender = new Unit();
    defender->setIndexKey(42);
    // Indexed by attribute and zeroed, so that entries not set below change nothing. For example
    // cold attack is set to 2 and adjusted by -6, which would be negative and therefore arrives as
    // 0, while a negative defense is passed on as it is.
    int own[UNIT_ATTRIB_COUNT] = {};
    own[ATTRIB_MIN_ATTACK] = 3;
    own[ATTRIB_MAX_ATTACK] = -8; // clamped at 0
    own[ATTRIB_DEFENSE] = -10; // not clamped
    own[ATTRIB_FIRE_ATTACK] = 4;
    own[ATTRIB_COLD_ATTACK] = -6; // clamped at 0
    own[ATTRIB_FIRE_RESIST] = 1;
    own[ATTRIB_HIT] = 50; // not applied
    run("mode = 'plain'");
    DamageInfo hit;
    // The null array for the defender means no adjustment, which is why seen_t.fire_atk stays 0
    // although the attacker has fire attack.
    mgr->calAttackDamage(attacker, defender, false, true, own, nullptr, &hit);

    struct Case {
        const char* expression;
        std::string expected;
    };
    // A plain Unit has no monster kind, so mon_id is 0. The act_rate is compared with "1.0"
    // because Lua writes a float with its fraction, which shows that the value is passed as a
    // float and not as an integer.
    const std::vector<Case> cases = {
        { "seen_a._ik", "41" },
        { "seen_t._ik", "42" },
        { "seen_a.type", attacker->realType() },
        { "seen_a.mon_id", "0" },
        { "seen_a.cur_hp", "30" },
        { "seen_a.max_hp", "50" },
        { "seen_a.min_atk", std::to_string(std::max(0, attacker->getFinMinAttack() + 3)) },
        { "seen_a.max_atk", "0" },
        { "seen_a.defense", std::to_string(attacker->getFinDefense() - 10) },
        { "seen_a.fire_atk", std::to_string(attacker->getFinFireAttack() + 4) },
        { "seen_a.cold_atk", "0" },
        { "seen_a.fire_res", std::to_string(attacker->getFinFireResist() + 1) },
        { "seen_a.hit", std::to_string(attacker->getFinHit()) },
        { "seen_a.act_rate", "1.0" },
        { "seen_t.fire_atk", "0" },
        { "seen_crit", "true" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(eval(c.expression), c.expected);
    }
    // A unit made with new starts with one reference, held by the test, and it has to be given
    // back here.
    attacker->release();
    defender->release();
}

TEST_F(ScriptMgrTest, StoryEventsCarryTheirPayloads)
{
    // The script answers t.x == 3 for this event, so column 3 gives true and column 4 gives false.
    // The near pass event gets the number 1 instead of a boolean, and that counts as true as well.
    EXPECT_TRUE(mgr->triggerArriveTile(TileCoord(3, 8)));
    EXPECT_EQ(eval("last_payload.y"), "8");
    EXPECT_FALSE(mgr->triggerArriveTile(TileCoord(4, 8)));
    EXPECT_TRUE(mgr->triggerNearPass());
    EXPECT_EQ(eval("last_payload"), "nil");

    // The name holds a percent sign to show that it is passed on as plain text and never read as a
    // format. The script answers 0 for this event, which the bool result gives as false.
    EXPECT_FALSE(mgr->triggerTouchMapObject(5, "barrel %s", 77, TileCoord(12, 34)));
    struct Case {
        const char* expression;
        const char* expected;
    };
    const std::vector<Case> cases = {
        { "last_story", "touch object" },
        { "last_payload.obj", "5" },
        { "last_payload.name", "barrel %s" },
        { "last_payload.param", "77" },
        { "last_payload.col", "12" },
        { "last_payload.row", "34" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(eval(c.expression), c.expected);
    }
    mgr->triggerGiveUpMapObject(1, "box", 0, TileCoord(1, 2));
    EXPECT_EQ(eval("last_story"), "give up object");
    // The script gives the time back only if it arrives as a float and answers -1 otherwise, so a
    // 4 proves that the kind is right as well as the value.
    EXPECT_EQ(mgr->tirggerStand(4), 4);
    mgr->triggerTrapped();
    EXPECT_EQ(eval("last_story"), "trapped");
}

// One row for each trigger, with the event name and the payload as payload_text writes it: keys in
// sorted order, each with its value and Lua type. An extra, missing or renamed key, or a number of
// another kind, makes the text differ.
TEST_F(ScriptMgrTest, EveryStoryEventReachesTheScriptsWithItsPayload)
{
    struct Case {
        std::function<int()> send;
        const char* event;
        const char* payload;
    };
    // The values are picked to tell arguments apart and to test their width. In the battle end row
    // the call passes monster, rank and level as 77, 3 and 12. The map id 4000000000 doesn't fit a
    // signed 32-bit int, and the daily time stamp needs 64 bits, yet both must arrive as positive
    // integers.
    const std::vector<Case> cases = {
        { [&] { return mgr->triggerEnterCreate(); }, "enter create", "nil" },
        { [&] { return mgr->triggerCreateRole(); }, "create role", "nil" },
        { [&] { return mgr->triggerEnterMain(); }, "enter main", "nil" },
        { [&] { return mgr->triggerEnterCamp(); }, "enter camp", "nil" },
        { [&] { return mgr->triggerEnterLobby(); }, "enter lobby", "nil" },
        { [&] { return mgr->triggerTowerList(); }, "tower list", "nil" },
        { [&] { return mgr->triggerEnteringTower(1005); }, "entering tower", "map_id=1005:integer" },
        { [&] { return mgr->triggerReadyToTower(1006, 1005); }, "ready to tower",
            "last_id=1005:integer map_id=1006:integer" },
        { [&] { return mgr->triggerEnteredTower(4000000000u, 0); }, "entered tower",
            "last_id=0:integer map_id=4000000000:integer" },
        { [&] { return mgr->triggerObtainItem(400001, 40); }, "obtain item",
            "item_id=400001:integer item_type=40:integer" },
        { [&] { return mgr->triggerOpenPackage(); }, "open package", "nil" },
        { [&] { return mgr->triggerClosePackage(); }, "close package", "nil" },
        { [&] { return mgr->triggerOpenSkill(); }, "open skill", "nil" },
        { [&] { return mgr->triggerCloseSkill(); }, "close skill", "nil" },
        { [&] { return mgr->triggerOpenLearnSkill(); }, "open learn skill", "nil" },
        { [&] { return mgr->triggerCloseLearnSkill(); }, "close learn skill", "nil" },
        { [&] { return mgr->triggerPerpareReturnCity(); }, "prepare return city", "nil" },
        { [&] { return mgr->triggerLockedNPC("smithy"); }, "touch locked npc", "npc=smithy:string" },
        { [&] { return mgr->triggerOpenSmithy(); }, "open smithy", "nil" },
        { [&] { return mgr->triggerCloseSmithy(); }, "close smithy", "nil" },
        { [&] { return mgr->triggerOpenInlay(); }, "open inlay", "nil" },
        { [&] { return mgr->triggerCloseInlay(); }, "close inlay", "nil" },
        { [&] { return mgr->triggerOpenForge(); }, "open forge", "nil" },
        { [&] { return mgr->triggerCloseForge(); }, "close forge", "nil" },
        { [&] { return mgr->triggerOpenBreakup(); }, "open breakup", "nil" },
        { [&] { return mgr->triggerCloseBreakup(); }, "close breakup", "nil" },
        { [&] { return mgr->triggerOpenSetting(); }, "open setting", "nil" },
        { [&] { return mgr->triggerCloseSetting(); }, "close setting", "nil" },
        { [&] { return mgr->triggerOpenShop(2); }, "open shop", "storage=2:integer" },
        { [&] { return mgr->triggerCloseShop(3); }, "close shop", "storage=3:integer" },
        { [&] { return mgr->triggerOpenFashion(); }, "open fashion", "nil" },
        { [&] { return mgr->triggerEquipmentChanged(); }, "change equip", "nil" },
        { [&] { return int(mgr->triggerNearPass()); }, "near pass", "nil" },
        { [&] { return int(mgr->triggerArriveTile(TileCoord(3, 8))); }, "arrive tile", "x=3:integer y=8:integer" },
        { [&] { return mgr->tirggerStand(4); }, "stand", "time=4.0:float" },
        { [&] { return mgr->triggerLevelUp(); }, "level up", "nil" },
        { [&] { return mgr->triggerBeDamage(); }, "be damage", "nil" },
        { [&] { return mgr->triggerTrapped(); }, "trapped", "nil" },
        { [&] { return mgr->triggerResurge(); }, "resurge", "nil" },
        { [&] { return mgr->triggerBattleBegin(77); }, "battle begin", "mon_id=77:integer" },
        { [&] { return mgr->triggerBattleEnd(BattleResult::LOST, 77, 3, 12); }, "battle end",
            "mon_id=77:integer mon_lv=12:integer mon_rank=3:integer result=1:integer" },
        { [&] { return mgr->triggerBossAppear(78); }, "boss appear", "mon_id=78:integer" },
        { [&] { return mgr->triggerNeedCleanPack(); }, "need cleanup", "nil" },
        { [&] { return int(mgr->triggerTouchMapObject(5, "barrel %s", 77, TileCoord(12, 34))); }, "touch object",
            "col=12:integer name=barrel %s:string obj=5:integer param=77:integer row=34:integer" },
        { [&] { return int(mgr->triggerGiveUpMapObject(1, "box", 0, TileCoord(1, 2))); }, "give up object",
            "col=1:integer name=box:string obj=1:integer param=0:integer row=2:integer" },
        { [&] { return mgr->triggerCheckActivity(9); }, "check activity", "acid=9:integer" },
        { [&] { return mgr->triggerClickActivity(10); }, "click activity", "acid=10:integer" },
        { [&] { return mgr->triggerClickDaily(1798761600123ll); }, "click daily", "ts=1798761600123:integer" },
        { [&] { return mgr->triggerClickNPC("elder"); }, "click npc", "npc=elder:string" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Cleared before each send, so an event that never reaches the scripts can't pass on the
        // name left by the row before it.
        run("last_story, last_text = nil, nil");
        // Only the tile and exit events read the scripts' answer; here each answers by its rule.
        const int expected = std::string(c.event) == "near pass" || std::string(c.event) == "arrive tile" ? 1
            : std::string(c.event) == "stand"                                                             ? 4
                                                                                                          : 0;
        EXPECT_EQ(c.send(), expected);
        EXPECT_EQ(eval("last_story"), c.event);
        EXPECT_EQ(eval("last_text"), c.payload);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // A skill without template sends nothing.
    run("last_story = nil");
    testing_support::OutputMaskGuard quiet(0xff000000u);
    engine::LogCapture log;
    // No template with this ID was added, so the lookup finds nothing, the failed check is logged
    // and last_story stays nil.
    mgr->triggerLearnSkill(424242);
    EXPECT_EQ(eval("last_story"), "nil");
    EXPECT_TRUE(log.contains("temp"));
}

TEST_F(ScriptMgrTest, StoryAnswersAndFailures)
{
    struct Case {
        const char* script;
        int result;
        bool logsStoryError;
    };
    // An integer is returned as it is. Any other answer is reduced to Lua truth, so true and 2.5
    // both give 1 while false and no answer give 0. A raised error and a missing TriggerStory give
    // 0 too, and these two are logged under the event name.
    const std::vector<Case> cases = {
        { "function TriggerStory(n, t) return 7 end", 7, false },
        { "function TriggerStory(n, t) return true end", 1, false },
        { "function TriggerStory(n, t) return 2.5 end", 1, false },
        { "function TriggerStory(n, t) return false end", 0, false },
        { "function TriggerStory(n, t) end", 0, false },
        { "function TriggerStory(n, t) error('story broke') end", 0, true },
        { "TriggerStory = nil", 0, true },
    };
    testing_support::OutputMaskGuard quiet(0xff000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        run(c.script);
        engine::LogCapture log;
        EXPECT_EQ(mgr->triggerEnterMain(), c.result);
        // The bool triggers go by the same answers: whatever makes enter main return nonzero makes
        // this one true.
        EXPECT_EQ(mgr->triggerArriveTile(TileCoord(1, 1)), c.result != 0);
        EXPECT_EQ(log.contains("lua story[enter main] error: "), c.logsStoryError);
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

// A reset makes a new table instead of clearing known fields, so values that scripts added
// themselves, like mine, vanish too. The time starts again as the float 0.0.
TEST_F(ScriptMgrTest, BattleTableIsReplacedByReset)
{
    run("_battle = { _time = 5, mine = 1 }");
    mgr->resetBattle();
    EXPECT_EQ(eval("_battle._time"), "0.0");
    EXPECT_EQ(eval("_battle.mine"), "nil");
}

TEST_F(ScriptMgrTest, ScriptGlobalsAndRestart)
{
    // These globals don't come from kFormulaScript, so they must be put into the state by the
    // manager before scripts can use them.
    EXPECT_EQ(eval("APP_DIS"), "true");
    EXPECT_EQ(eval("INLAND_VERSION"), "true");
    EXPECT_EQ(eval("type(sw.NewIncID)"), "function");
    mgr->end();
    EXPECT_FALSE(mgr->isOpen());
    // Without a state every formula gives its default.
    EXPECT_EQ(mgr->calPhysicalDamage(1, 2, 3), 0);
    // The default for a critical hit is the unchanged amount and not 0, so damage isn't lost when
    // the scripts can't answer.
    EXPECT_EQ(mgr->calCriticalDamage(false, 9, 0, 0, nullptr), 9);
    ASSERT_TRUE(mgr->start());
    // The old pointer belonged to the state closed by end(), so run and eval need the new one.
    L = mgr->getLuaState();
    // OnOpen counts its calls in a global. A count of 1 shows that it ran once and that no globals
    // were carried over from the earlier state.
    EXPECT_EQ(eval("opened"), "1");
}

TEST_F(ScriptMgrTest, StartRefusesWithoutRootFiles)
{
    // SetUp has already started the manager, so it is closed first to make the next start() a real
    // one. With an empty list of root files that start fails and logs the reason.
    mgr->end();
    mgr->setRootFile({});
    testing_support::OutputMaskGuard everything(0xff000000u);
    engine::LogCapture log;
    EXPECT_FALSE(mgr->start());
    EXPECT_TRUE(log.contains("Super::start()"));
}

// Speech bubbles: the queue's oldest entry is posted on its first tick and removed once its time
// and gap have passed in whole seconds.
class PopDialogProbe : public engine::Ref
{
public:
    void msg_popup(unsigned, engine::Ref* payload)
    {
        auto* d = dynamic_cast<engine::Dictionary*>(payload);
        texts.push_back(d ? d->valueForKey("cont") + "@" + d->valueForKey("time") : "?");
    }
    std::vector<std::string> texts;
};

TEST_F(ScriptMgrTest, PopDialogsFollowEachOther)
{
    // The manager posts under the message name, and this table gives that name the number under
    // which the probe is registered.
    MsgMap::singleton()->loadFromTable({ { "C_POPUP_DIALOG", 77 } });
    auto* probe = new PopDialogProbe();
    MsgCenter::singleton()->addReceiver(77, probe, msg_selector(PopDialogProbe::msg_popup));
    PopDialogInfo first;
    first.cont = "first %s";
    first.time = 2.5f;
    PopDialogInfo second;
    second.cont = "second";
    second.time = 0.0f;
    mgr->queuePopDialog(first);
    mgr->queuePopDialog(second);

    // Each one-second frame ticks once; the message of a tick arrives with the next frame.
    std::vector<std::size_t> queued;
    std::vector<std::size_t> shown;
    for (int frame = 0; frame < 6; ++frame) {
        engine::Director::getInstance()->mainLoop(1.0f);
        queued.push_back(mgr->getPopDialogCount());
        shown.push_back(probe->texts.size());
    }
    // The first bubble is posted in frame 0 and arrives in frame 1. Its 2.5 seconds take three
    // ticks, so it leaves the queue in frame 2. The second is posted in frame 3 and, having no
    // time, leaves in the same tick, which is why the queue is empty one frame before the message
    // arrives in frame 4.
    EXPECT_EQ(queued, (std::vector<std::size_t> { 2, 2, 1, 0, 0, 0 }));
    EXPECT_EQ(shown, (std::vector<std::size_t> { 0, 1, 1, 1, 2, 2 }));
    ASSERT_EQ(probe->texts.size(), 2u);
    EXPECT_EQ(probe->texts[0], "first %s@2.500000");
    EXPECT_EQ(probe->texts[1], "second@0.000000");
    // Taken out of the message center before the test gives up its reference, so that nothing more
    // is delivered to the probe.
    MsgCenter::singleton()->removeReceiver(probe);
    probe->release();
}

// A restart of the scripts (a change of language) closes the old state and opens a new one; the
// queued bubbles stay and are shown in their order by the new timer.
TEST_F(ScriptMgrTest, QueuedBubblesOutliveARestart)
{
    MsgMap::singleton()->loadFromTable({ { "C_POPUP_DIALOG", 77 } });
    auto* probe = new PopDialogProbe();
    MsgCenter::singleton()->addReceiver(77, probe, msg_selector(PopDialogProbe::msg_popup));
    for (const char* text : { "one", "two" }) {
        PopDialogInfo info;
        info.cont = text;
        info.time = 1.0f;
        mgr->queuePopDialog(info);
    }
    // Both bubbles are queued but no frame has run yet, so neither was posted by the old timer and
    // both must come from the new one.
    mgr->end();
    ASSERT_TRUE(mgr->start());
    L = mgr->getLuaState();
    EXPECT_EQ(eval("opened"), "1");
    // A bubble of one second takes one tick, so the first two frames post both bubbles, and the
    // third is needed only to deliver the second message.
    for (int frame = 0; frame < 3; ++frame)
        engine::Director::getInstance()->mainLoop(1.0f);
    EXPECT_EQ(probe->texts, (std::vector<std::string> { "one@1.000000", "two@1.000000" }));
    EXPECT_EQ(mgr->getPopDialogCount(), 0u);
    MsgCenter::singleton()->removeReceiver(probe);
    probe->release();
}

} // namespace

namespace
{

// Skill 5 with a raw description that has two placeholders and a colour tag.
class SkillCallbackTest : public ScriptMgrTest
{
protected:
    // Extends the base setup with one skill template and two units. The index keys 61 and 62
    // differ so that scripts can show which unit was passed in which place.
    void SetUp() override
    {
        ScriptMgrTest::SetUp();
        engine::Dictionary* row = engine::Dictionary::create();
        row->setString("ID", "5");
        auto* temp = new SkillTemplate();
        ASSERT_TRUE(temp->initWithDataLine(row));
        temp->setRawDescription("Hit for <dmg> (<x>), <cr=255,0,0>red<cr=def>");
        EntityMgr::singleton()->addTemplate("SkillTemplate", temp);
        // The template manager keeps the template for later lookups, so the test gives back only
        // its own reference from new.
        temp->release();
        caster->setIndexKey(61);
        target->setIndexKey(62);
    }
    // The units go first and the base class then destroys the singletons and closes the Lua state.
    void TearDown() override
    {
        caster->release();
        target->release();
        ScriptMgrTest::TearDown();
    }

    Unit* caster = new Unit();
    Unit* target = new Unit();
};

TEST_F(SkillCallbackTest, CallbacksThatAreMissingFailOrAnswerTheWrongKindGiveTheDefaults)
{
    const std::string raw = "Hit for <dmg> (<x>), <cr=255,0,0>red<cr=def>";
    struct Case {
        const char* name;
        const char* script;
        // The code from the condition callback. Without a g_skills table it is 2; without an entry
        // or function, or when the call fails or answers anything but an integer, it is 0. Even
        // 2.0 and '7' don't count as codes.
        int condition;
        // A missing effect callback lets the effect happen, but one that fails or answers nil
        // prevents it. The number 0 from the first case counts as true, as it does in Lua.
        bool effect;
        std::size_t steps;
        std::string description;
        // Every case makes four calls into the scripts, so when each of them raises there are
        // exactly four log lines. Missing or wrong entries are accepted without a line.
        std::size_t callErrors;
    };
    // In the first case dmg is 50 and replaces its placeholder, while x is a table, which can't be
    // shown, so <x> stays. Color tags look like placeholders but must come through unchanged.
    // Where no usable description table is returned, the raw text is given as a whole.
    const std::vector<Case> cases = {
        { "answers",
            "g_skills = { [5] = { condition = function() return 227 end, use = function() return { { type = 'x' } } "
            "end, "
            "description = function() return { dmg = 50, x = {} } end, hit = function() return 0 end } }",
            227, true, 1, "Hit for 50 (<x>), <cr=255,0,0>red<cr=def>", 0 },
        { "no skill table", "g_skills = nil", 2, true, 0, raw, 0 },
        { "skill table of the wrong kind", "g_skills = 'skills'", 2, true, 0, raw, 0 },
        { "no entry", "g_skills = { [6] = {} }", 0, true, 0, raw, 0 },
        { "entry of the wrong kind", "g_skills = { [5] = 3 }", 0, true, 0, raw, 0 },
        { "no functions", "g_skills = { [5] = { condition = 1, use = 'x', description = {}, hit = true } }", 0, true, 0,
            raw, 0 },
        { "failing calls", "g_skills = { [5] = { condition = error, use = error, description = error, hit = error } }",
            0, false, 0, raw, 4 },
        { "answers of the wrong kind",
            "g_skills = { [5] = { condition = function() return 2.0 end, use = function() end, "
            "description = function() return 'text' end, hit = function() return nil end } }",
            0, false, 0, raw, 0 },
        { "a text code is no code", "g_skills = { [5] = { condition = function() return '7' end } }", 0, true, 0, raw,
            0 },
        { "reading the skill table raises",
            "g_skills = nil setmetatable(_G, { __index = function(_, k) error('undeclared ' .. k) end })", 0, false, 0,
            raw, 4 },
        { "reading the entry raises",
            "g_skills = { [5] = setmetatable({}, { __index = function() error('guarded') end }) }", 0, false, 0, raw,
            4 },
    };
    testing_support::OutputMaskGuard everything(0xff000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one Lua state, so the metatable that a raising case hangs on _G is taken
        // off before the next script runs.
        run("setmetatable(_G, nil) " + std::string(c.script));
        engine::LogCapture log;
        EXPECT_EQ(mgr->skillCondition(5, caster, target), c.condition);
        EXPECT_EQ(mgr->skillEffectCondition(5, 1, caster, target, "hit"), c.effect);
        EXPECT_EQ(mgr->skillUse(5, 1, caster, target).size(), c.steps);
        EXPECT_EQ(mgr->getSkillDescription(5, 1), c.description);
        EXPECT_EQ(log.count("call error: "), c.callErrors);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    run("setmetatable(_G, nil)");
    // Skill 4 has no template and therefore no raw text to fall back on, so the result is empty.
    EXPECT_EQ(mgr->getSkillDescription(4, 1), "");
}

TEST_F(SkillCallbackTest, ScriptsSeeTheUnitsAndTheLevelMinusOne)
{
    // The callbacks write down their arguments. The condition takes a variable list to show that
    // it gets exactly the two units and no level, whereas the others also get a level that starts
    // at 0.
    run(R"(
g_skills = { [5] = {
  condition = function(...) seen_condition = select('#', ...) .. ":" .. select(1, ...)._ik .. ">" .. select(2, ...)._ik return 0 end,
  use = function(u, t, lv) seen_use = tostring(t) .. ":" .. lv return { { type = 'a', n = lv, f = 0.5, b = false, [3] = 'three' } } end,
  description = function(lv) return { dmg = lv, x = 'ten' } end,
  hit = function(u, t, lv) seen_hit = u._ik .. ":" .. lv return true end,
} }
)");
    EXPECT_EQ(mgr->skillCondition(5, caster, target), 0);
    EXPECT_EQ(eval("seen_condition"), "2:61>62");
    // Level 1 arrives as 0, and the null target arrives as nil and doesn't stop the call.
    const SkillUseList steps = mgr->skillUse(5, 1, caster, nullptr);
    EXPECT_EQ(eval("seen_use"), "nil:0");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].getText("type"), "a");
    // The defaults passed here differ from the stored values, so a 0 and a false show that the
    // fields were found and not filled in by the getter.
    EXPECT_EQ(steps[0].getInt("n", -1), 0);
    EXPECT_EQ(steps[0].getFloat("f"), 0.5f);
    EXPECT_TRUE(steps[0].has("b"));
    EXPECT_FALSE(steps[0].getBool("b", true));
    // Numeric keys of a step are turned into text, so [3] is found under "3".
    EXPECT_EQ(steps[0].getText("3"), "three");
    // Level 3 reaches the script as 2, which is what it returns for dmg. Numbers and texts can
    // both fill a placeholder.
    EXPECT_EQ(mgr->getSkillDescription(5, 3), "Hit for 2 (ten), <cr=255,0,0>red<cr=def>");
    EXPECT_TRUE(mgr->skillEffectCondition(5, 4, caster, nullptr, "hit"));
    EXPECT_EQ(eval("seen_hit"), "61:3");
    // A condition of no name in the table holds.
    EXPECT_TRUE(mgr->skillEffectCondition(5, 4, caster, nullptr, "other"));
}

TEST_F(SkillCallbackTest, LearningASkillTellsTheStoryScripts)
{
    run("function TriggerStory(name, t) learned = name .. ' ' .. t.skill_id .. ' ' .. t.skill_group .. ' ' .. "
        "t.skill_type return 0 end");
    // The template row sets only the ID, so group and type are sent as 0. Skill 4 below has no
    // template: the check is logged and the replaced TriggerStory is not called.
    mgr->triggerLearnSkill(5);
    EXPECT_EQ(eval("learned"), "learn skill 5 0 0");
    testing_support::OutputMaskGuard everything(0xff000000u);
    engine::LogCapture log;
    run("learned = nil");
    mgr->triggerLearnSkill(4);
    EXPECT_TRUE(log.contains("check failed: temp"));
    EXPECT_EQ(eval("learned"), "nil");
}

} // namespace

namespace
{

class MonsterAITest : public ScriptMgrTest
{
protected:
    // The monster gets no template, and resetBattle makes sure that a new _battle table is there
    // for the callbacks to receive as their third argument.
    void SetUp() override
    {
        ScriptMgrTest::SetUp();
        monster = new Monster();
        monster->setIndexKey(501);
        enemy = new Unit();
        enemy->setIndexKey(502);
        mgr->resetBattle();
    }
    void TearDown() override
    {
        monster->release();
        enemy->release();
        ScriptMgrTest::TearDown();
    }
    Monster* monster = nullptr;
    Unit* enemy = nullptr;
};

TEST_F(MonsterAITest, CallbacksSeeTheBattleTable)
{
    // A monster without a kind is keyed 0.
    run(R"(
g_monster_ai = { [0] = {
  action = function(m, e, b)
    calls = (calls or "") .. "action " .. m._ik .. ">" .. e._ik .. " " .. tostring(b._hit) .. " " ..
      tostring(b._critical) .. " " .. b._time .. ";"
    if b._time > 9 then error("too late") end
    return b._time > 1
  end,
  onHit = function(m, e, b) calls = (calls or "") .. "hit " .. tostring(b._hit) .. " " .. b._time .. ";" end,
  beDamage = function(m, e, b) calls = (calls or "") .. "damaged " .. tostring(b._critical) .. ";" end,
} }
)");
    DamageInfo blow;
    blow.hit = true;
    EXPECT_FALSE(mgr->monsterAIAction(monster, enemy, blow, 0.5));
    blow.critical = true;
    EXPECT_TRUE(mgr->monsterAIAction(monster, enemy, blow, 2.25));
    blow.hit = false;
    // Hit and damage callbacks take no time, so _time still holds the 2.25 of the last action,
    // while _hit and _critical are written anew from the blow before each callback.
    mgr->monsterAIOnHit(monster, enemy, blow);
    mgr->monsterAIBeDamage(monster, enemy, blow);
    EXPECT_EQ(
        eval("calls"), "action 501>502 true false 0.5;action 501>502 true true 2.25;hit false 2.25;damaged true;");
    EXPECT_EQ(lua_gettop(L), 0);

    engine::LogCapture log;
    // At time 10.0 the script raises. That counts as no action, is logged once more as a call
    // error and leaves the stack even.
    EXPECT_FALSE(mgr->monsterAIAction(monster, enemy, blow, 10.0));
    EXPECT_TRUE(log.contains("call error: "));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(MonsterAITest, MissingEntriesAreDefaults)
{
    struct Case {
        const char* name;
        const char* script;
    };
    // A monster without a script is normal, so these cases give false without an error in the log.
    // In the second one the table has an entry only for kind 7, while this monster is looked up
    // under 0. In the last one the battle table is the number 3, and reading b._hit from that
    // would raise and be logged.
    const std::vector<Case> cases = {
        { "no table", "g_monster_ai = nil" },
        { "no entry", "g_monster_ai = { [7] = { action = function() return true end } }" },
        { "no function", "g_monster_ai = { [0] = { action = 5 } }" },
        { "battle table lost",
            "g_monster_ai = { [0] = { action = function(m, e, b) return b._hit end } } _battle = 3" },
    };
    DamageInfo blow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.script);
        engine::LogCapture log;
        EXPECT_FALSE(mgr->monsterAIAction(monster, enemy, blow, 1.0));
        mgr->monsterAIOnHit(monster, enemy, blow);
        EXPECT_FALSE(log.contains("error"));
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

// Here the lookup itself raises, before any formula or callback is called. It must be caught in
// the same way as an error inside the call, since an unprotected Lua error would end the program.
// Unlike a plainly missing entry, each case is logged.
TEST_F(MonsterAITest, RaisingLookupsGiveTheDefaults)
{
    // The strict-globals habit: reading an undeclared global raises, and so does creating _battle.
    const char* strict = "setmetatable(_G, { __index = function(_, k) error('undeclared ' .. k, 2) end, "
                         "__newindex = function(t, k, v) if k == '_battle' then error('frozen', 2) end "
                         "rawset(t, k, v) end })";
    DamageInfo blow;
    struct Case {
        const char* name;
        const char* script;
        std::function<int()> call;
        int expected;
    };
    // In the guarded battle table case the action is present, but the empty _battle refuses every
    // write. The action must then not run at all, because it would see a table without the current
    // blow.
    const std::vector<Case> cases = {
        { "missing formula", "CalPhysicalDamage = nil", [&] { return mgr->calPhysicalDamage(25, 7, 3); }, 0 },
        { "missing critical formula", "CalCriticalDamage = nil",
            [&] { return mgr->calCriticalDamage(false, 9, 0, 0, nullptr); }, 9 },
        { "missing drop formula", "CalDropID = nil",
            [&] { return int(mgr->calDropID(ProbabilitySet<unsigned>(), 1, 1)); }, 0 },
        { "missing map config", "GetMapConfig = nil", [&] { return int(mgr->getMapConfig(1, 1).size()); }, 0 },
        { "missing monster table", "g_monster_ai = nil",
            [&] { return int(mgr->monsterAIAction(monster, enemy, blow, 1.0)); }, 0 },
        { "guarded monster entry",
            "g_monster_ai = { [0] = setmetatable({}, { __index = function() error('no entry') end }) }",
            [&] { return int(mgr->monsterAIAction(monster, enemy, blow, 1.0)); }, 0 },
        { "guarded battle table",
            "g_monster_ai = { [0] = { action = function() acted = true return true end } } "
            "_battle = setmetatable({}, { __newindex = function() error('locked') end })",
            [&] { return int(mgr->monsterAIAction(monster, enemy, blow, 1.0)); }, 0 },
        { "battle table refused", "_battle = nil",
            [&] {
                // The script has just removed the _battle key, so resetBattle has to create it,
                // which the strict metatable refuses. The monster table is still the one from the
                // case before, so a wrongly called action would set acted.
                mgr->resetBattle();
                return int(mgr->monsterAIAction(monster, enemy, blow, 1.0));
            },
            0 },
    };
    // Installed once before the first case. Assigning to a global that already exists doesn't pass
    // through __newindex, so the scripts can still replace the _battle made in SetUp.
    run(strict);
    testing_support::OutputMaskGuard everything(0xff000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.script);
        engine::LogCapture log;
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_TRUE(log.contains("call error: "));
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // Read with rawget, since a plain read of a global that was never set would raise under the
    // strict metatable.
    EXPECT_EQ(eval("rawget(_G, 'acted')"), "nil");
}

TEST_F(MonsterAITest, BothUnitsAreNeeded)
{
    // Both callbacks would leave a trace, a true result or the global hit, if one were run with a
    // unit missing.
    run("g_monster_ai = { [0] = { action = function() return true end, onHit = function() hit = 1 end } }");
    testing_support::OutputMaskGuard everything(0xff000000u);
    engine::LogCapture log;
    DamageInfo blow;
    EXPECT_FALSE(mgr->monsterAIAction(monster, nullptr, blow, 1.0));
    EXPECT_FALSE(mgr->monsterAIAction(nullptr, enemy, blow, 1.0));
    mgr->monsterAIOnHit(nullptr, enemy, blow);
    mgr->monsterAIBeDamage(monster, nullptr, blow);
    // Each of the four calls has one null unit and logs one failed check, beDamage included,
    // although the table has no such function.
    EXPECT_EQ(log.count("check failed: monster && enemy"), 4u);
    EXPECT_EQ(eval("hit"), "nil");
}

// The set reaches the script as a list of tables with id and p, in the order of adding. The luck
// argument steers the script to a fault or to a normal answer.
TEST_F(ScriptMgrTest, DropIDsFromTheWeightedSet)
{
    run(R"(
function CalDropID(set, luck, level)
  if luck < 0 then error("drop broke") end
  if luck == 1 then return -3 end
  if luck == 2 then return "none" end
  local text = ""
  for i, e in ipairs(set) do text = text .. e.id .. ":" .. e.p .. "," end
  seen = text .. luck .. "," .. level
  return 4000000000
end
)");
    ProbabilitySet<unsigned> set;
    set.addData(3001, 5);
    set.addData(3002, 1);
    // An ID above the signed 32-bit range must come back whole. A negative ID, a text and a raised
    // error all give 0, meaning no drop.
    EXPECT_EQ(mgr->calDropID(set, 7, 12), 4000000000u);
    EXPECT_EQ(eval("seen"), "3001:5,3002:1,7,12");
    EXPECT_EQ(mgr->calDropID(set, 1, 12), 0u);
    EXPECT_EQ(mgr->calDropID(set, 2, 12), 0u);
    EXPECT_EQ(mgr->calDropID(set, -1, 12), 0u);
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace

namespace
{

// The shipped formulas answer every call the game makes with values of the right kinds.
class ShippedFormulaTest : public ::testing::Test
{
protected:
    // The seed is set before the scripts start, so that formulas with chance in them draw the same
    // numbers in each run. TearDown removes this source again, so it doesn't carry over to other
    // tests.
    void SetUp() override
    {
        engine::setRandomSource(engine::makeSeededRandom(7));
        mgr = ScriptMgr::singleton();
        // Loads the formula script alone, so the tests depend on no story, skill or monster
        // scripts.
        mgr->setRootFile({ std::string(VARIZERI_RES_DIR) + "script/formular.lua" });
        ASSERT_TRUE(mgr->start());
    }
    void TearDown() override
    {
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        EntityMgr::destroySingleton();
        MsgCenter::destroySingleton();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
        engine::setRandomSource(nullptr);
    }
    ScriptMgr* mgr = nullptr;
};

TEST_F(ShippedFormulaTest, AnswersAreSensible)
{
    EXPECT_EQ(mgr->calPhysicalDamage(5, 0, 10), 0);
    // A weak attack against a very high defense still does at least 1, whereas an attack of 0 does
    // nothing at all.
    EXPECT_GE(mgr->calPhysicalDamage(5, 20, 1000), 1);
    EXPECT_LT(mgr->calPhysicalDamage(5, 100, 50), mgr->calPhysicalDamage(5, 100, 5));
    EXPECT_EQ(mgr->calElementDamage(100, 0, 1, 1), 100);
    // The second argument is the resistance. At 90 it leaves 25 of 100 and not 10, so the formula
    // limits how much resistance can take off.
    EXPECT_EQ(mgr->calElementDamage(100, 90, 1, 1), 25);
    EXPECT_EQ(mgr->calElementDamage(0, 0, 1, 1), 0);
    bool critical = false;
    // With a chance of 0 the request alone decides: true doubles 100 to 200 and sets the flag,
    // false leaves 100 and clears the flag set by the call before.
    EXPECT_EQ(mgr->calCriticalDamage(true, 100, 0, 50, &critical), 200);
    EXPECT_TRUE(critical);
    EXPECT_EQ(mgr->calCriticalDamage(false, 100, 0, 50, &critical), 100);
    EXPECT_FALSE(critical);

    const char* keys[] = { "deep", "diamond_box", "gold_box", "wood_box", "weapon_rack", "armor_rack", "trinket_box",
        "crock", "barrel", "altar", "monster", "blue_monster", "gold_monster" };
    for (int floor : { 1, 15, 60 }) {
        std::map<std::string, int> config = mgr->getMapConfig(floor, floor);
        for (const char* key : keys) {
            SCOPED_TRACE(std::to_string(floor) + " " + key);
            // Checked before the value is read, because operator[] on a map adds a missing key
            // with 0, and that would pass the next line.
            ASSERT_TRUE(config.count(key));
            EXPECT_GE(config[key], 0);
        }
        // Other counts may be 0 on a floor, but a map needs some depth and at least one monster.
        EXPECT_GT(config["deep"], 0);
        EXPECT_GT(config["monster"], 0);
    }

    auto* attacker = new Unit();
    attacker->setFireAttack(10);
    auto* defender = new Unit();
    // The attacker gets its physical attack of 20 to 30 only through this array. The physical
    // amount is checked just for being at least 1, while the fire attack of 10 is expected whole
    // and cold, which the attacker lacks, stays 0.
    int own[UNIT_ATTRIB_COUNT] = {};
    own[ATTRIB_MIN_ATTACK] = 20;
    own[ATTRIB_MAX_ATTACK] = 30;
    DamageInfo hit;
    mgr->calAttackDamage(attacker, defender, true, false, own, nullptr, &hit);
    EXPECT_TRUE(hit.hit);
    EXPECT_GE(hit.damage[DAMAGE_PHYSICAL], 1);
    EXPECT_EQ(hit.damage[DAMAGE_FIRE], 10);
    EXPECT_EQ(hit.damage[DAMAGE_COLD], 0);
    attacker->release();
    defender->release();

    ProbabilitySet<unsigned> set;
    set.addData(11, 3);
    set.addData(12, 1);
    // Repeated draws check only that the ID is one of the two added. How often each comes up for
    // the weights 3 and 1 is left open.
    for (int i = 0; i < 20; ++i) {
        const unsigned id = mgr->calDropID(set, 30, 1);
        EXPECT_TRUE(id == 11 || id == 12) << id;
    }
    EXPECT_EQ(lua_gettop(mgr->getLuaState()), 0);
}

} // namespace

namespace
{

TEST_F(ShippedFormulaTest, TransmutationAndDefenceRules)
{
    // The defense value is a fraction: 0 without defense and 0.5 for 110 at level 5. The same 110
    // is worth more at level 1 than at level 30, so defense has to grow with the level to keep its
    // effect.
    EXPECT_FLOAT_EQ(mgr->calPhysicalDefense(5, 0), 0.0f);
    EXPECT_FLOAT_EQ(mgr->calPhysicalDefense(5, 110), 0.5f);
    EXPECT_GT(mgr->calPhysicalDefense(1, 110), mgr->calPhysicalDefense(30, 110));

    lua_State* L = mgr->getLuaState();
    struct Case {
        const char* items;
        const char* answer;
    };
    // Three equal items give code 0 and the ID of the result, which isn't always the next number:
    // 400001 turns into 400003. Two items give code 2. A mixed set gives code 6, as do three of
    // 400020, which can't be transmuted. Each refusal has the ID 0.
    const Case cases[] = {
        { "{ id = 400030 }, { id = 400030 }, { id = 400030 }", "0,400031" },
        { "{ id = 400001 }, { id = 400001 }, { id = 400001 }", "0,400003" },
        { "{ id = 400030 }, { id = 400030 }", "2,0" },
        { "{ id = 400030 }, { id = 400031 }, { id = 400030 }", "6,0" },
        { "{ id = 400020 }, { id = 400020 }, { id = 400020 }", "6,0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // Both answers are joined into one string inside Lua, so there is a single value to
        // compare and a single one to pop.
        const std::string chunk
            = std::string("local code, id = CalTransmute({ ") + c.items + " }) return code .. ',' .. id";
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), LUA_OK) << lua_tostring(L, -1);
        EXPECT_STREQ(lua_tostring(L, -1), c.answer);
        lua_pop(L, 1);
    }
}

} // namespace
