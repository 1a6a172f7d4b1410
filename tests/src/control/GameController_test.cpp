/*
 * Tests the game controller through what it posts and what it changes in the shared singletons. A
 * Recorder listens to the names in kMessages, and deliver() runs one main loop frame and hands
 * over what arrived, so a test acts, delivers and compares. Two fixtures extend the base one: one
 * adds a small Lua rule script and two plain units, the other runs the full init() on shipped data
 * with a test folder in front. Posts pile up until they are delivered, so a step must drain them
 * before the next step is judged. TearDown destroys the singletons so that no state reaches the
 * next test.
 */
#include "src/control/GameController.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "mylib/component/ViewNode.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/DropTemplate.h"
#include "src/model/player/GameAsset.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Shop.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/world/AttackBehavior.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Unit.h"
#include "src/platform/GameStat.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

using Payload = std::map<std::string, std::string>;

// One received message. hasPayload tells a message posted without a dictionary from one posted
// with an empty dictionary, since payload is an empty map in both cases. payload holds the top
// level only, with nested objects reduced to "<object>"; tests that care about nested values
// compare flat.
struct Posted {
    std::string name;
    bool hasPayload = false;
    Payload payload;
    // Every text of the payload, nested ones too, under its path ("as.1.id").
    Payload flat;
};

// Walks dictionaries and arrays recursively and joins keys and indices with dots, so an array
// under "as" whose first entry is a dictionary with "t" gives "as.0.t". A null or a value of
// another type matches none of the casts and leaves no entry, so it shows up as an absent path.
void flatten(engine::Ref* value, const std::string& path, Payload& out)
{
    if (auto* s = dynamic_cast<engine::String*>(value)) {
        out[path] = s->str();
    } else if (auto* d = dynamic_cast<engine::Dictionary*>(value)) {
        d->forEach([&](const std::string& key, engine::Ref* item) {
            flatten(item, path.empty() ? key : path + "." + key, out);
            return true;
        });
    } else if (auto* a = dynamic_cast<engine::Array*>(value)) {
        for (std::size_t i = 0; i < a->count(); ++i)
            flatten(a->objectAtIndex(i), path + "." + std::to_string(i), out);
    }
}

// The position in this list decides a message's number: SetUp gives entry i the number i + 1, so
// the first name is 1 and 0 stays free to mean "no number". Recorder turns a number back into a
// name with the same rule. A message that is not listed here is not seen by the tests, so a new
// controller message needs an entry.
const std::vector<std::string> kMessages = {
    "C_PLAYER_ASSET_CHANGE",
    "C_PLAYER_ATTRIB_CHANGE",
    "C_PACKAGE_CHANGE",
    "C_EQUIPMENT_CHANGE",
    "C_OWN_PET_CHANGE",
    "C_PET_ATTRIB_CHANGE",
    "C_UNIT_DAMAGE",
    "C_UNIT_RECOVER",
    "C_GLOBAL_EFFECT",
    "C_GOTO_CAMP",
    "C_GOTO_LOBBY",
    "C_UNIT_CHANGE_STATE",
    "C_UNIT_CHANGE_ATTR",
    "C_UNIT_MOVE",
    "C_ATTACK_HIT",
    "C_OPEN_MAP_BOX",
    "C_SWITCH_MAP_OBJECT",
    "C_PASS_TRANS",
    "C_PLAYER_LEVEL_UP",
    "C_OBTAIN_BASE_ASSET",
    "C_OBTAIN_BOTTLE",
    "C_OBTAIN_ITEM",
    "C_ENTER_BATTLE",
    "C_LEAVE_BATTLE",
    "C_TASK_CHANGE",
    "C_TASK_REWARD",
    "C_ASK_RETURN",
    "C_ADD_RETURN_POWER",
    "C_ADD_ENDLESS_SCORE",
    "C_CAMP_NPC_ANIM",
    "C_UNIT_ACTION_RATE",
    "C_LEARN_SKILL",
    "C_UPGRADE_SKILL",
    "C_UNIT_ADD_ABNORMAL",
    "C_UNIT_REMOVE_ABNORMAL",
    "C_SKILL_BODY_EFFECT",
    "C_SKILL_SCENE_EFFECT",
    "C_SKILL_FLY_EFFECT",
    "C_HERO_VISIBLE",
    "C_ADD_MAP_OBJECT",
    "C_ALL_MONSTER_KILLED",
    "C_DEATH_CLEARING",
    "C_ESCAPE_BATTLE",
    "C_QTE_END",
    "C_END_CLEAN_PACK",
    "C_UNIT_ANIM_START",
    "C_UNIT_ANIM_COMPLETE",
    "C_UNIT_ANIM_EVENT",
    "C_UNIT_DEAD",
    "C_USE_BOTTLE",
    "C_OBTAIN_ASSET",
    "C_OBTAIN_ASSETS",
    "C_LEAVE_TOWER",
    "C_HERO_RESURGE",
    "C_FORCE_RETURN_CITY",
    "S_FANGCHENMI",
    "S_ENTER_GAME",
    "S_RETURN_GAME",
    "S_GET_MAIL_GIFT",
    "S_UPDATE_GIFT",
    "S_CHECK_LIST",
    "S_SEVEN_SIGN",
    "S_BUFF_LIST",
    "S_TOP_ROLES",
    "S_ILLEGAL_WORDS",
    "S_ROLE_SAVE_DOWN",
    "S_EL_REWARD_GET",
    "S_FINISH_ENDLESS",
    "S_UNLOCK_PACKAGE",
    "S_INTENSIFY_EQUIP",
    "S_REMOULD_EQUIP",
    "S_BP_REWARD_GET",
    "S_BP_REWARD_BATCH_GET",
    "S_POWER_FULL",
    "S_EXCHANGE_CODE",
    "S_EXCHANGE_INFO",
};

// Records every message of kMessages with its payload as texts.
class Recorder : public engine::Ref
{
public:
    // One handler serves all the messages, which is why it needs the number to find the name. It
    // relies on the numbering done in SetUp, so msg must lie between 1 and the size of kMessages.
    void msg_any(unsigned msg, engine::Ref* payload)
    {
        Posted p;
        p.name = kMessages[msg - 1];
        // The cast fails for a null payload as well as for a different type; both leave hasPayload
        // false and the maps empty.
        if (auto* d = dynamic_cast<engine::Dictionary*>(payload)) {
            p.hasPayload = true;
            d->forEach([&](const std::string& key, engine::Ref* value) {
                auto* s = dynamic_cast<engine::String*>(value);
                // Objects have no single text to compare, so the marker only proves that something
                // non-text was sent under this key, as the "par" case of the global effect checks.
                p.payload[key] = s ? s->str() : "<object>";
                return true;
            });
            flatten(d, "", p.flat);
        }
        posted.push_back(p);
    }
    // Grows with each delivered message until deliver() swaps it out.
    std::vector<Posted> posted;
};

class GameControllerTest : public ::testing::Test
{
protected:
    // The numbers are loaded before the controller is used because init() finds the messages it
    // listens to by name, and a name without a number gets no handler. The recorder is registered
    // by the same i + 1, so its view and the map's agree.
    void SetUp() override
    {
        std::map<std::string, unsigned> numbers;
        for (std::size_t i = 0; i < kMessages.size(); ++i)
            numbers[kMessages[i]] = unsigned(i + 1);
        MsgMap::singleton()->loadFromTable(numbers);
        recorder = new Recorder();
        for (std::size_t i = 0; i < kMessages.size(); ++i)
            MsgCenter::singleton()->addReceiver(unsigned(i + 1), recorder, msg_selector(Recorder::msg_any));
        gc = GameController::singleton();
    }
    // The order matters. The controller goes first, while the managers it works with still exist.
    // The recorder leaves the message center before its reference is given up, so that no
    // registration outlives it. The autorelease pool is cleared last, after the destroyed
    // singletons have had their chance to drop objects into it.
    void TearDown() override
    {
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        EntityMgr::destroySingleton();
        MsgCenter::singleton()->removeReceiver(recorder);
        recorder->release();
        MsgCenter::destroySingleton();
        MsgMap::destroySingleton();
        Veil::destroySingleton();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // Delivers what was posted and hands it over.
    std::vector<Posted> deliver()
    {
        // Posts wait in the message center until a frame runs, so nothing is recorded before this
        // call. The frame also moves time on by a sixtieth of a second, which the tests of delayed
        // effects use: thirty calls make half a second.
        engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
        std::vector<Posted> out;
        // Swapping empties the recorder, so each post is handed over once and the next call
        // returns newer posts only.
        out.swap(recorder->posted);
        return out;
    }

    // For tests that care only about which messages came and in what order. It drains the recorder
    // like deliver(), so the payloads are gone afterwards.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const Posted& p : deliver())
            out.push_back(p.name);
        return out;
    }

    // Owned by the fixture through the reference from new, which TearDown releases.
    Recorder* recorder = nullptr;
    GameController* gc = nullptr;
};

// Table test for notifications that can be sent without init(). The payload is compared as a whole
// map, so an extra key fails a case just as a wrong value does.
TEST_F(GameControllerTest, NotificationsPostTheirKeys)
{
    DamageInfo blow;
    blow.hit = true;
    blow.critical = true;
    // The five amounts all differ, so two elements swapped on their way into the payload would be
    // noticed. The negative one shows that the sign survives.
    blow.damage[0] = 11;
    blow.damage[1] = 12;
    blow.damage[2] = 13;
    blow.damage[3] = 14;
    blow.damage[4] = -15;
    // The list ends at the null pointer, not at a count. Two names become "anim0" and "anim1", and
    // a list holding only the terminator leaves just the "npc" key.
    const char* const npcAnims[] = { "idle", "wave", nullptr };
    const char* const noAnims[] = { nullptr };

    struct Case {
        const char* name;
        std::function<void()> call;
        std::string message;
        bool hasPayload;
        Payload payload;
    };
    // Several values are picked for an edge. The pet id 3000000001 is above the signed 32-bit
    // maximum of 2147483647, so it must be written as unsigned. The move to (350, 1299.5) must
    // give column 3 and row 12, which is division by 100 cut down, not rounded. Texts such as
    // "%s%n" and "boom %d" must arrive unchanged, so they may not be used as a format. Floats
    // arrive with six decimals and booleans as 1 or 0.
    const std::vector<Case> cases = {
        { "asset change", [&] { gc->notifyPlayerAssetChange(); }, "C_PLAYER_ASSET_CHANGE", false, {} },
        { "attrib change", [&] { gc->notifyPlayerAttribChange(); }, "C_PLAYER_ATTRIB_CHANGE", false, {} },
        { "package change", [&] { gc->notifyPackageChange(); }, "C_PACKAGE_CHANGE", false, {} },
        { "pet attrib", [&] { gc->notifyPetAttribChange(3000000001u); }, "C_PET_ATTRIB_CHANGE", true,
            { { "id", "3000000001" } } },
        { "damage", [&] { gc->notifyDamage(7, DamageMode::TRAP, DAMAGE_COLD, 40, -3, true, false); }, "C_UNIT_DAMAGE",
            true,
            { { "ik", "7" }, { "mode", "2" }, { "type", "2" }, { "d", "40" }, { "hp", "-3" }, { "crit", "1" },
                { "prot", "0" } } },
        { "recover", [&] { gc->notifyRecover(8, DamageMode::BOTTLE, 5, 50, 0, 9); }, "C_UNIT_RECOVER", true,
            { { "ik", "8" }, { "mode", "3" }, { "rhp", "5" }, { "hp", "50" }, { "rmp", "0" }, { "mp", "9" } } },
        { "global effect", [&] { gc->notifyGlobalEffect(2); }, "C_GLOBAL_EFFECT", true, { { "t", "2" } } },
        { "global effect with object", [&] { gc->notifyGlobalEffect(3, engine::Dictionary::create()); },
            "C_GLOBAL_EFFECT", true, { { "t", "3" }, { "par", "<object>" } } },
        { "camp", [&] { gc->gotoCamp("tower"); }, "C_GOTO_CAMP", true, { { "from", "tower" } } },
        { "change state", [&] { gc->notifyUnitChangeState(9, true, 1.5f); }, "C_UNIT_CHANGE_STATE", true,
            { { "ik", "9" }, { "loop", "1" }, { "rate", "1.500000" } } },
        { "change attrib", [&] { gc->notifyUnitChangeAttrib(9); }, "C_UNIT_CHANGE_ATTR", true, { { "ik", "9" } } },
        { "move", [&] { gc->notifyUnitMove(4, engine::Vec2(350.0f, 1299.5f)); }, "C_UNIT_MOVE", true,
            { { "ik", "4" }, { "x", "350.000000" }, { "y", "1299.500000" }, { "col", "3" }, { "row", "12" } } },
        { "attack hit", [&] { gc->notifyAttackHit(1, 2, Direction::LEFT, 33, blow, true); }, "C_ATTACK_HIT", true,
            { { "ik1", "1" }, { "ik2", "2" }, { "hit", "1" }, { "base_dam", "11" }, { "fire_dam", "12" },
                { "cold_dam", "13" }, { "light_dam", "14" }, { "poison_dam", "-15" }, { "critical", "1" },
                { "protect", "1" }, { "hp", "33" }, { "atk_dir", "3" } } },
        { "open box without object", [&] { gc->notifyOpenMapBox(999, 5, 2); }, "C_OPEN_MAP_BOX", true,
            { { "obj_ik", "999" }, { "item_ik", "5" }, { "num", "2" } } },
        { "switch object", [&] { gc->notifySwitchMapObject(6, true); }, "C_SWITCH_MAP_OBJECT", true,
            { { "obj_ik", "6" }, { "broken", "1" } } },
        { "pass trans far", [&] { gc->notifyPassTrans(false); }, "C_PASS_TRANS", true, { { "near", "0" } } },
        { "level up", [&] { gc->notifyLevelUp(4, 6); }, "C_PLAYER_LEVEL_UP", true, { { "old", "4" }, { "new", "6" } } },
        { "base asset", [&] { gc->notifyObtainBaseAsset(10, -20, 30); }, "C_OBTAIN_BASE_ASSET", true,
            { { "exp", "10" }, { "gold", "-20" }, { "diamond", "30" } } },
        { "bottle", [&] { gc->notifyObtainBottle(BOTTLE_BLUE, 12); }, "C_OBTAIN_BOTTLE", true,
            { { "bt", "1" }, { "src_ik", "12" } } },
        { "enter battle", [&] { gc->notifyEnterBattle(13); }, "C_ENTER_BATTLE", true, { { "tik", "13" } } },
        { "leave battle", [&] { gc->notifyLeaveBattle(1001, 3, 17, BattleResult::NONE); }, "C_LEAVE_BATTLE", true,
            { { "emid", "1001" }, { "emrank", "3" }, { "emlv", "17" }, { "ret", "2" } } },
        { "task reward", [&] { gc->notifyTaskReward(2); }, "C_TASK_REWARD", true, { { "i", "2" } } },
        { "ask return", [&] { gc->notifyAskReturn(14); }, "C_ASK_RETURN", true, { { "ik", "14" } } },
        { "return power", [&] { gc->notifyAddReturnPower(25, 0); }, "C_ADD_RETURN_POWER", true,
            { { "n", "25" }, { "src", "0" } } },
        { "endless score", [&] { gc->notifyAddEndlessScore(3, 15); }, "C_ADD_ENDLESS_SCORE", true,
            { { "n", "3" }, { "src", "15" } } },
        { "npc animations", [&] { gc->notifyCampNpcAnimations("smith", npcAnims); }, "C_CAMP_NPC_ANIM", true,
            { { "npc", "smith" }, { "anim0", "idle" }, { "anim1", "wave" } } },
        { "npc without animations", [&] { gc->notifyCampNpcAnimations("smith", noAnims); }, "C_CAMP_NPC_ANIM", true,
            { { "npc", "smith" } } },
        { "learn skill", [&] { gc->notifyLearnSkill(210023); }, "C_LEARN_SKILL", true, { { "sid", "210023" } } },
        { "abnormal added", [&] { gc->notifyAbnormalStatus(5, AbnormalStatus::FAINT, true, 1); }, "C_UNIT_ADD_ABNORMAL",
            true, { { "ik", "5" }, { "s", "1" }, { "val", "1" } } },
        { "abnormal removed", [&] { gc->notifyAbnormalStatus(5, AbnormalStatus::FROZEN, false, 0); },
            "C_UNIT_REMOVE_ABNORMAL", true, { { "ik", "5" }, { "s", "2" }, { "val", "0" } } },
        { "body effect", [&] { gc->notifyBodyEffect("pe-3-3-1", 5, "dp-2", "faint"); }, "C_SKILL_BODY_EFFECT", true,
            { { "ik", "5" }, { "eff", "pe-3-3-1" }, { "slot", "dp-2" }, { "key", "faint" } } },
        { "scene effect", [&] { gc->notifySceneEffect("boom %d", "map", 6, "foot"); }, "C_SKILL_SCENE_EFFECT", true,
            { { "eff", "boom %d" }, { "root", "map" }, { "pos_ik", "6" }, { "pos_slot", "foot" } } },
        { "fly effect", [&] { gc->notifyFlyEffect(1, 2, 3, "arrow", 7, "hand", 8, "body", 0.25f); },
            "C_SKILL_FLY_EFFECT", true,
            { { "mode", "1" }, { "track", "2" }, { "dir", "3" }, { "eff", "arrow" }, { "src_ik", "7" },
                { "tgt_ik", "8" }, { "src_slot", "hand" }, { "tgt_slot", "body" }, { "dur", "0.250000" } } },
        { "hero visible", [&] { gc->notifyHeroVisible(true, false); }, "C_HERO_VISIBLE", true,
            { { "vis", "1" }, { "ae", "0" } } },
        { "add map object", [&] { gc->notifyAddMapObject(16); }, "C_ADD_MAP_OBJECT", true, { { "ik", "16" } } },
        { "escape", [&] { gc->feedbackEscape(); }, "C_ESCAPE_BATTLE", false, {} },
        { "qte end", [&] { gc->feedbackQTEEnd(-1); }, "C_QTE_END", true, { { "r", "-1" } } },
        { "clean end", [&] { gc->feedbackCleanPackageEnd(true); }, "C_END_CLEAN_PACK", true, { { "get", "1" } } },
        { "anim start", [&] { gc->feedbackUnitAnimationStart(17, 2); }, "C_UNIT_ANIM_START", true,
            { { "ik", "17" }, { "state", "2" } } },
        { "anim complete", [&] { gc->feedbackUnitAnimationComplete(17, 2, 3); }, "C_UNIT_ANIM_COMPLETE", true,
            { { "ik", "17" }, { "state", "2" }, { "loopc", "3" } } },
        { "anim event", [&] { gc->feedbackUnitAnimationEvent(17, 2, "hit", 4, 0.5f, "%s%n"); }, "C_UNIT_ANIM_EVENT",
            true,
            { { "ik", "17" }, { "state", "2" }, { "name", "hit" }, { "int_val", "4" }, { "flt_val", "0.500000" },
                { "str_val", "%s%n" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        std::vector<Posted> posted = deliver();
        // Must stop the test on failure, because the next checks read posted[0].
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, c.message);
        EXPECT_EQ(posted[0].hasPayload, c.hasPayload);
        EXPECT_EQ(posted[0].payload, c.payload);
    }
}

// These notifications look the entity up or read from it, so they don't fit the table above, which
// runs without entities.
TEST_F(GameControllerTest, NotificationsThatNeedAnEntity)
{
    auto* unit = new Unit();
    unit->setIndexKey(newIncID());
    ASSERT_TRUE(EntityMgr::singleton()->addEntity(unit));
    gc->notifyUnitActionRate(unit->getIndexKey());
    std::vector<Posted> posted = deliver();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].payload, (Payload { { "ik", std::to_string(unit->getIndexKey()) }, { "rate", "1.000000" } }));

    testing_support::OutputMaskGuard everything(0xff000000u);
    engine::LogCapture log;
    // A key that no entity carries, then a null item. Both calls must log a failed check and post
    // nothing; a half-filled message would reach listeners that expect the entity's values.
    gc->notifyUnitActionRate(unit->getIndexKey() + 1000);
    gc->notifyObtainItem(nullptr, unit);
    EXPECT_TRUE(deliver().empty());
    EXPECT_TRUE(log.contains("check failed: unit"));
    EXPECT_TRUE(log.contains("check failed: item"));

    auto* object = new MapObject();
    object->setIndexKey(newIncID());
    object->setParam(42);
    ASSERT_TRUE(EntityMgr::singleton()->addEntity(object));
    // With a real object behind the key the payload gains "obj_param". The table case with key 999
    // finds no object and must come without that key.
    gc->notifyOpenMapBox(object->getIndexKey(), 5, 1);
    posted = deliver();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].payload.at("obj_param"), "42");
    // Gives up the references from new. The entity manager holds its own, which is also what
    // addUnit further down depends on.
    unit->release();
    object->release();
}

// Runs without init(), so there is neither a hero nor a floor: the effect message and the veil
// must work all the same, with no death following.
TEST_F(GameControllerTest, AreaKillWaitsBehindTheVeil)
{
    gc->dealAreaKill();
    // The veil bit is set inside the call itself, before any frame has run, so it is in place
    // before the effect message goes out.
    EXPECT_EQ(Veil::singleton()->getMask() & 256u, 256u);
    std::vector<Posted> posted = deliver();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "C_GLOBAL_EFFECT");
    EXPECT_EQ(posted[0].payload, (Payload { { "t", "2" } }));
    // Together with the delivery above this is 31 frames, a little over half a second, by which
    // time the controller must have lifted its veil bit again.
    for (int i = 0; i < 30; ++i)
        deliver();
    EXPECT_EQ(Veil::singleton()->getMask() & 256u, 0u);
}

TEST_F(GameControllerTest, FunctionUnlocks)
{
    EXPECT_FALSE(gc->isFunctionUnlocked(9));
    gc->setFunctionUnlock(9, true);
    gc->setFunctionUnlock(63, true);
    EXPECT_TRUE(gc->isFunctionUnlocked(9));
    EXPECT_TRUE(gc->isFunctionUnlocked(63));
    EXPECT_FALSE(gc->isFunctionUnlocked(10));
    // 64 wraps round to slot 0, which is still off here, so the answer is false although 9 and 63
    // are on. Once 64 is unlocked below, 0 and 128 answer true as well, because both leave
    // remainder 0.
    EXPECT_FALSE(gc->isFunctionUnlocked(64));
    gc->setFunctionUnlock(9, false);
    EXPECT_FALSE(gc->isFunctionUnlocked(9));
    // Functions count modulo 64.
    gc->setFunctionUnlock(64, true);
    EXPECT_TRUE(gc->isFunctionUnlocked(0));
    EXPECT_TRUE(gc->isFunctionUnlocked(128));
    // A negative function number wraps too: -64 lands on slot 0 and switches off what 64 switched
    // on.
    gc->setFunctionUnlock(-64, false);
    EXPECT_FALSE(gc->isFunctionUnlocked(0));
}

} // namespace

namespace
{

// Rules simple enough to compute by hand. Physical damage is attack minus defence, so 30 against 0
// stays 30; elemental damage shrinks by the resistance in percent; the critical rule returns two
// values, the damage unchanged and then the flag it was given. TriggerStory collects the story
// names in a global and answers 0.
const char* kRuleScript = R"(
function CalPhysicalDamage(lv, atk, def) return atk - def end
function CalEleDmg(atk, lv, res, tlv) return atk * (100 - res) / 100 end
function CalCriticalDamage(crit, dmg, chance, cd) return dmg, crit end
function TriggerStory(name, t) stories = (stories or "") .. name .. ";" return 0 end
)";

// Records the hooks the rules raise on a unit.
class HookProbe : public SkillEffect
{
public:
    // The hooks are written down as text so that a test can compare calls and their order in one
    // step. The attacker is read without a null check, so this hook must be raised with a real
    // one.
    void onDamagedByEnemy(Unit*, Unit* attacker, const DamageInfo&, int damage) override
    {
        calls.push_back("damaged " + std::to_string(attacker->getIndexKey()) + " " + std::to_string(damage));
    }
    // The text reads "recovered mode attribute gained/due". "recovered 5 6 0/5" means that 5
    // points of attribute 6 were due but none were gained because the unit was already full.
    void onRecovered(Unit*, DamageMode mode, UnitAttrib attribute, int gained, int due) override
    {
        calls.push_back("recovered " + std::to_string(int(mode)) + " " + std::to_string(int(attribute)) + " "
            + std::to_string(gained) + "/" + std::to_string(due));
    }
    void onKillEnemy(Unit*, Unit* victim, KillMode mode) override
    {
        calls.push_back("killed " + std::to_string(victim->getIndexKey()) + " " + std::to_string(int(mode)));
    }
    std::vector<std::string> calls;
};

// Adds to the base fixture a running script engine with the rules above and two units with 100 HP
// and 20 MP. The probe sits on the target, so it hears what is done to that unit and not what the
// source does.
class GameControllerRulesTest : public GameControllerTest
{
protected:
    void SetUp() override
    {
        GameControllerTest::SetUp();
        folder.write("rules.lua", kRuleScript);
        // The rule file has to be on disk before start() loads it, and the scripts have to run
        // before a test deals damage.
        ScriptMgr::singleton()->setRootFile({ folder.path() + "rules.lua" });
        ASSERT_TRUE(ScriptMgr::singleton()->start());
        source = addUnit(100, 20);
        target = addUnit(100, 20);
        probe = new HookProbe();
        target->addSkillBuff(probe, true);
    }
    // The probe's own reference is dropped first, then the base class destroys the managers that
    // hold the units.
    void TearDown() override
    {
        probe->release();
        GameControllerTest::TearDown();
    }

    Unit* addUnit(int hp, int mp)
    {
        auto* unit = new Unit();
        unit->setIndexKey(newIncID());
        unit->setMaxHP(hp);
        unit->setCurHP(hp);
        unit->setMaxMP(mp);
        unit->setCurMP(mp);
        EntityMgr::singleton()->addEntity(unit);
        // After this release the entity manager holds the unit alone. The returned pointer is
        // therefore borrowed and valid only while the unit stays registered, at the latest until
        // TearDown destroys the manager.
        unit->release();
        return unit;
    }

    std::string stories()
    {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        lua_getglobal(L, "stories");
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }

    testing_support::TempFolder folder;
    Unit* source = nullptr;
    Unit* target = nullptr;
    HookProbe* probe = nullptr;
};

// Checks the message, the remaining HP and the hooks of skill damage together. Damage of zero is
// still posted but raises no hook, and passOn false silences the hook while the HP still drops. In
// the lethal case 10 HP minus 30 stops at 0, and C_DEATH_CLEARING follows the damage message.
TEST_F(GameControllerRulesTest, SkillDamageHurtsPostsAndPassesOn)
{
    struct Case {
        const char* name;
        DamageType type;
        int amount;
        bool passOn;
        int targetHP;
        std::vector<std::string> messages;
        std::string damage;
        // "SRC" is a placeholder for the attacker's key, which is only known once the fixture has
        // created the unit.
        std::vector<std::string> hooks;
    };
    const std::vector<Case> cases = {
        { "physical", DAMAGE_PHYSICAL, 30, true, 100, { "C_UNIT_DAMAGE" }, "30", { "damaged SRC 30" } },
        { "no pass on", DAMAGE_FIRE, 30, false, 100, { "C_UNIT_DAMAGE" }, "30", {} },
        { "zero still posts", DAMAGE_PHYSICAL, 0, true, 100, { "C_UNIT_DAMAGE" }, "0", {} },
        { "lethal", DAMAGE_PHYSICAL, 30, true, 10, { "C_UNIT_DAMAGE", "C_DEATH_CLEARING" }, "30",
            { "damaged SRC 30" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own HP and an empty call list, since target and probe are
        // shared by all the cases.
        target->setCurHP(c.targetHP);
        probe->calls.clear();
        gc->dealDamageUnit(0, source->getIndexKey(), target->getIndexKey(), DamageMode::SKILL, c.type, c.amount, false,
            false, c.passOn);
        std::vector<Posted> posted = deliver();
        std::vector<std::string> got;
        for (const Posted& p : posted)
            got.push_back(p.name);
        EXPECT_EQ(got, c.messages);
        ASSERT_FALSE(posted.empty());
        const int expectedHP = std::max(0, c.targetHP - std::stoi(c.damage));
        EXPECT_EQ(target->getCurHP(), expectedHP);
        EXPECT_EQ(posted[0].payload,
            (Payload { { "ik", std::to_string(target->getIndexKey()) }, { "mode", "1" },
                { "type", std::to_string(int(c.type)) }, { "d", c.damage }, { "hp", std::to_string(expectedHP) },
                { "crit", "0" }, { "prot", "0" } }));
        std::vector<std::string> hooks;
        // The loop copies each string because the case is const and replace() changes its text in
        // place. Every hook text listed must contain "SRC", or replace() would throw on the failed
        // search.
        for (std::string h : c.hooks)
            hooks.push_back(h.replace(h.find("SRC"), 3, std::to_string(source->getIndexKey())));
        EXPECT_EQ(probe->calls, hooks);
    }
}

// Key 0 finds no unit. Either side alone being absent must stop the damage before it changes HP or
// posts, which is why one call leaves out the target and the other the source.
TEST_F(GameControllerRulesTest, SkillDamageNeedsBothUnits)
{
    testing_support::OutputMaskGuard everything(0xff000000u);
    engine::LogCapture log;
    gc->dealDamageUnit(0, source->getIndexKey(), 0, DamageMode::SKILL, DAMAGE_PHYSICAL, 30, false, false, true);
    gc->dealDamageUnit(0, 0, target->getIndexKey(), DamageMode::SKILL, DAMAGE_PHYSICAL, 30, false, false, true);
    EXPECT_EQ(log.count("check failed: source && target"), 2u);
    EXPECT_TRUE(deliver().empty());
    EXPECT_EQ(target->getCurHP(), 100);
}

// Damage from an effect has no attacker, so the probe must stay silent even though HP falls from
// 100 to 88. The critical flag is simply passed through to the message.
TEST_F(GameControllerRulesTest, HurtWithoutSource)
{
    gc->dealHurtUnit(DamageMode::EFFECT, DAMAGE_POISON, target, 12, true);
    std::vector<Posted> posted = deliver();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].payload,
        (Payload { { "ik", std::to_string(target->getIndexKey()) }, { "mode", "4" }, { "type", "4" }, { "d", "12" },
            { "hp", "88" }, { "crit", "1" }, { "prot", "0" } }));
    EXPECT_TRUE(probe->calls.empty());

    // An element outside the five carries no amount.
    gc->dealHurtUnit(DamageMode::EFFECT, DamageType(7), target, 12, false);
    posted = deliver();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].payload.at("d"), "0");
    EXPECT_EQ(target->getCurHP(), 88);

    // 500 is far above the 88 HP left, so this path must also announce the death after the damage.
    gc->dealHurtUnit(DamageMode::EFFECT, DAMAGE_PHYSICAL, target, 500, false);
    EXPECT_EQ(names(), (std::vector<std::string> { "C_UNIT_DAMAGE", "C_DEATH_CLEARING" }));
}

// The message carries what was really gained, the hooks carry both gained and due. HP goes from 50
// to 80, so all 30 count; MP is already at its maximum of 20, so "rmp" is 0 and the hook says 0/5.
TEST_F(GameControllerRulesTest, RecoveryPostsOnlyWhatWasGained)
{
    target->setCurHP(50);
    target->setCurMP(20);
    gc->dealRecoverUnit(target, DamageMode::PICKUP, 30, 5, true);
    std::vector<Posted> posted = deliver();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, "C_UNIT_RECOVER");
    EXPECT_EQ(posted[0].payload,
        (Payload { { "ik", std::to_string(target->getIndexKey()) }, { "mode", "5" }, { "rhp", "30" }, { "hp", "80" },
            { "rmp", "0" }, { "mp", "20" } }));
    EXPECT_EQ(posted[1].name, "C_PLAYER_ATTRIB_CHANGE");
    EXPECT_EQ(probe->calls, (std::vector<std::string> { "recovered 5 5 30/30", "recovered 5 6 0/5" }));

    // Full: nothing is posted, but the hooks still hear of what was due.
    probe->calls.clear();
    target->setCurHP(100);
    gc->dealRecoverUnit(target, DamageMode::SKILL, 10, 0, true);
    EXPECT_TRUE(deliver().empty());
    // Only the HP hook is heard: the MP amount was 0, and an amount of zero raises no hook.
    EXPECT_EQ(probe->calls, (std::vector<std::string> { "recovered 1 5 0/10" }));

    probe->calls.clear();
    target->setCurHP(90);
    // The last argument decides about the hooks only. The recovery and its two messages are the
    // same with false.
    gc->dealRecoverUnit(target, DamageMode::SKILL, 10, 0, false);
    EXPECT_EQ(names(), (std::vector<std::string> { "C_UNIT_RECOVER", "C_PLAYER_ATTRIB_CHANGE" }));
    EXPECT_TRUE(probe->calls.empty());
}

// The probe goes on the source here, because the kill hook belongs to the killer. DIRECT shows up
// as 1 in the hook text.
TEST_F(GameControllerRulesTest, KillRunsTheKillerHooksThenTheDeath)
{
    auto* killerProbe = new HookProbe();
    source->addSkillBuff(killerProbe, true);
    gc->dealKillUnit(source->getIndexKey(), target->getIndexKey(), KillMode::DIRECT);
    EXPECT_EQ(
        killerProbe->calls, (std::vector<std::string> { "killed " + std::to_string(target->getIndexKey()) + " 1" }));
    EXPECT_EQ(target->getState(), UnitState::DEAD);
    EXPECT_EQ(names(), (std::vector<std::string> { "C_UNIT_DEAD" }));

    killerProbe->calls.clear();
    // Key 0 on either side makes the call do nothing: no hook for the killer and no second death
    // message for the victim, which is already dead.
    gc->dealKillUnit(source->getIndexKey(), 0, KillMode::BATTLE);
    gc->dealKillUnit(0, target->getIndexKey(), KillMode::BATTLE);
    EXPECT_TRUE(killerProbe->calls.empty());
    EXPECT_TRUE(deliver().empty());
    killerProbe->release();
}

} // namespace

namespace
{

// The controller started from the shipped data and scripts; a temporary folder in front of the
// shipped files holds the fixtures of a test.
class GameControllerPlayerTest : public GameControllerTest
{
protected:
    void SetUp() override
    {
        GameControllerTest::SetUp();
        // The shipped resources supply the tables and scripts that init() reads.
        engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
        // Written before init() so that this table is the one loaded. The cells are quoted because
        // they contain a comma themselves. The drop sets built in the tests refer to these rows: 1
        // gives item 610001, 2 gives 610006 and 3 gives 400001.
        folder.write("data/drop.csv", "Drop groups\nID,DropGroup\n1,\"610001,1\"\n2,\"610006,1\"\n3,\"400001,1\"\n");
        gc->init();
        player = gc->getMyPlayer();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use player without checking it again.
        ASSERT_NE(player, nullptr);
        // Throws away whatever init() posted, so that a test counts only its own messages.
        deliver();
    }

    lua_State* lua() { return ScriptMgr::singleton()->getLuaState(); }

    testing_support::TempFolder folder;
    MyPlayer* player = nullptr;
};

// cleanup() must drop the hero, the floor, the scripts, the entities and the templates, and init()
// must build them again. The function unlocks are meant to outlive both. The new hero gets a new
// index key, so keys remembered from before a cleanup are stale.
TEST_F(GameControllerPlayerTest, InitAndCleanupRebuildTheState)
{
    EXPECT_EQ(EntityMgr::singleton()->getEntity<MyPlayer>(player->getIndexKey()), player);
    EXPECT_NE(gc->getGameMap(), nullptr);
    EXPECT_TRUE(ScriptMgr::singleton()->isOpen());
    EXPECT_NE(EntityMgr::singleton()->getTemplate<DropTemplate>(2), nullptr);
    const unsigned firstIK = player->getIndexKey();
    gc->setFunctionUnlock(9, true);

    gc->cleanup();
    EXPECT_EQ(gc->getMyPlayer(), nullptr);
    EXPECT_EQ(gc->getGameMap(), nullptr);
    EXPECT_FALSE(ScriptMgr::singleton()->isOpen());
    EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), 0u);
    EXPECT_EQ(EntityMgr::singleton()->getTemplate<DropTemplate>(2), nullptr);
    // Without a hero the drop level falls back to 1; with one it follows the hero's highest level,
    // 23 below.
    EXPECT_EQ(gc->getItemDropLevel(), 1);

    gc->init();
    ASSERT_NE(gc->getMyPlayer(), nullptr);
    EXPECT_NE(gc->getMyPlayer()->getIndexKey(), firstIK);
    EXPECT_NE(gc->getGameMap(), nullptr);
    EXPECT_TRUE(gc->isFunctionUnlocked(9));
    gc->getMyPlayer()->setMaxLevel(23);
    EXPECT_EQ(gc->getItemDropLevel(), 23);
}

// The cases build on each other: "no table" expects the pools left by the case before it, so their
// order must stay. Blank cells are skipped for each column alone, which turns the four rows of the
// first case into the titles Swift, Bold, Grey and the names wind, fire, stone.
TEST_F(GameControllerPlayerTest, NamePoolsGiveTitleAndNameHalves)
{
    testing_support::OutputMaskGuard quiet(0);
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    const std::string header = strings->getStringWithSuffix("Title") + "," + strings->getStringWithSuffix("Name");
    struct Case {
        const char* name;
        const char* rows; // null: no table at all
        std::size_t titles;
        std::size_t names;
        std::string drawn; // with the draws 1, then 2
    };
    // A draw picks the entry at the drawn number modulo the pool size. With three of each, draw 1
    // gives Bold and draw 2 gives stone. An empty pool uses up no draw: with names only, the first
    // draw goes to the names and gives fire, where a wasted one would have given stone.
    const Case cases[] = {
        { "both halves, cells skipped", "Swift,wind\nBold,\n,fire\nGrey,stone\n", 3, 3, "Boldstone" },
        { "titles only", "Swift,\nBold,\n", 2, 0, "Bold" },
        { "names only", ",wind\n,fire\n,stone\n", 0, 3, "fire" },
        { "no table: the pools stay", nullptr, 0, 3, "fire" },
        { "an empty table", "", 0, 0, "" },
    };
    engine::setRandomSource([n = uint32_t(0)]() mutable { return ++n; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
        if (c.rows) {
            folder.write("data/playername.csv", "Names\n" + header + "\n" + c.rows);
        } else {
            std::remove((folder.path() + "data/playername.csv").c_str());
            // Deleting the test's table is not enough, because the shipped one would then be found
            // in its place. The search is narrowed to the test folder for this one call and
            // widened again right after it.
            engine::FileUtils::getInstance()->setSearchPaths({ folder.path() });
        }
        gc->initNamePool();
        engine::FileUtils::getInstance()->setSearchPaths(paths);
        EXPECT_EQ(gc->getTitlePool().size(), c.titles);
        EXPECT_EQ(gc->getNamePool().size(), c.names);
        // Starts the count afresh, so that the first draw is 1 in each case whatever was drawn
        // before.
        engine::setRandomSource([n = uint32_t(0)]() mutable { return ++n; });
        EXPECT_EQ(gc->genRandomName(), c.drawn);
    }
    // The source was set outside the fixture, and TearDown doesn't reset it, so the test has to.
    engine::setRandomSource(nullptr);
}

// The hero's tag is replaced by the name set above. The pet's tag becomes an empty text here,
// which leaves two spaces in a row, and a tag the parser doesn't know, such as <inn>, stays as
// written.
TEST_F(GameControllerPlayerTest, NamesChecksAndDialogWords)
{
    player->setName("Ayla");
    struct Case {
        const char* text;
        std::string filled;
    };
    const Case cases[] = {
        { "<rolename>, your friend <petname> waits at the <inn>.", "Ayla, your friend  waits at the <inn>." },
        { "no words", "no words" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gc->parseGameWord(c.text), c.filled) << c.text;
    // A forbidden word is found inside a longer name, not only when it is the whole name. 11 is
    // the refusal and 0 means accepted.
    EXPECT_EQ(gc->checkNameString("xxadminxx"), 11);
    EXPECT_EQ(gc->checkNameString("Ayla"), 0);
}

TEST_F(GameControllerPlayerTest, NewCalendarDayReachesThePlayerOnce)
{
    // Construction happened on the test clock; pin a day, then cross its midnight.
    engine::setTimeZoneOffset(0);
    double now = 1798761600.0 - 30.0; // 30 s before a midnight (UTC)
    engine::setWallClock([&] { return now; });
    // The first update takes note of the day on the pinned clock. It has to come before the count
    // is set, since a change of day clears that count.
    gc->update(0.0f);
    player->setOpenBoxCount(3);
    gc->update(0.0f);
    EXPECT_EQ(player->getOpenBoxCount(), 3);
    // Moves from 30 seconds before midnight to 30 seconds after it. One minute is enough: what
    // counts is the calendar date, not the time elapsed.
    now += 60.0;
    gc->update(0.0f);
    EXPECT_EQ(player->getOpenBoxCount(), 0);
    player->setOpenBoxCount(2);
    // Twenty hours later it is 20:00:30 on the same day, so the count of 2 must survive.
    now += 3600.0 * 20;
    gc->update(0.0f);
    EXPECT_EQ(player->getOpenBoxCount(), 2);
    // The clock function holds a reference to the local variable now, so it must be taken out
    // before the test returns.
    engine::setWallClock(nullptr);
    engine::setTimeZoneOffset(std::nullopt);
}

// Each refusal has its own code and costs no bottle: 203 for a hero with full HP or with none, 202
// when there is no bottle of that colour, 204 while the last one is still cooling down. Only the
// successful use posts messages.
TEST_F(GameControllerPlayerTest, BottlesRecoverHalfAndCoolDown)
{
    const int maxHP = player->getFinMaxHP();
    ASSERT_GT(maxHP, 10);
    const int bottles[2] = { 2, 0 };
    player->setBottle(bottles);

    player->setCurHP(maxHP);
    EXPECT_EQ(gc->feedbackUseBottle(BOTTLE_RED), 203);
    player->setCurHP(0);
    EXPECT_EQ(gc->feedbackUseBottle(BOTTLE_RED), 203);
    EXPECT_EQ(gc->feedbackUseBottle(BOTTLE_BLUE), 202);
    EXPECT_EQ(player->getBottle(BOTTLE_RED), 2);
    EXPECT_TRUE(deliver().empty());

    player->setCurHP(1);
    EXPECT_EQ(gc->feedbackUseBottle(BOTTLE_RED), 0);
    EXPECT_EQ(player->getBottle(BOTTLE_RED), 1);
    // Half of the maximum, rounded up, but no more than is lacking. With a maximum of 101 that is
    // 51 out of a possible 100, so HP would end at 52.
    const int gained = std::min(maxHP - 1, (maxHP + 1) / 2);
    EXPECT_EQ(player->getCurHP(), 1 + gained);
    std::vector<Posted> posted = deliver();
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0].name, "C_UNIT_RECOVER");
    EXPECT_EQ(posted[0].payload.at("rhp"), std::to_string(gained));
    EXPECT_EQ(posted[0].payload.at("mode"), "3");
    EXPECT_EQ(posted[1].name, "C_USE_BOTTLE");
    EXPECT_EQ(posted[1].payload, (Payload { { "tag", "0" }, { "t", "2.000000" } }));
    EXPECT_EQ(posted[2].name, "C_PLAYER_ATTRIB_CHANGE");
    EXPECT_EQ(posted[3].name, "C_PLAYER_ASSET_CHANGE");

    EXPECT_EQ(gc->feedbackUseBottle(BOTTLE_RED), 204);
    EXPECT_EQ(player->getBottle(BOTTLE_RED), 1);
}

// A trap takes an eighth of the maximum HP in whole numbers, so 100 HP would lose 12. It answers 1
// when it hurts and 0 when it passes the hero by, as it does during an attack or for an element it
// doesn't know; then nothing is posted.
TEST_F(GameControllerPlayerTest, TrapsHurtTheStandingHero)
{
    const int maxHP = player->getFinMaxHP();
    struct Case {
        const char* name;
        DamageType type;
        UnitState state;
        int answer;
        int damage;
    };
    const std::vector<Case> cases = {
        { "physical", DAMAGE_PHYSICAL, UnitState::STAND, 1, maxHP / 8 },
        { "fighting", DAMAGE_PHYSICAL, UnitState::ATTACK, 0, 0 },
        { "unknown element", DamageType(6), UnitState::STAND, 0, 0 },
        { "fire", DAMAGE_FIRE, UnitState::STAND, 1,
            ScriptMgr::singleton()->calElementDamage(maxHP / 8, player->getFinFireResist(), 1, 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setCurHP(maxHP);
        player->setState(c.state);
        EXPECT_EQ(gc->feedbackTriggerTrap(c.type), c.answer);
        EXPECT_EQ(player->getCurHP(), maxHP - c.damage);
        std::vector<Posted> posted = deliver();
        if (c.answer == 0) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].payload,
            (Payload { { "ik", std::to_string(player->getIndexKey()) }, { "mode", "2" },
                { "type", std::to_string(int(c.type)) }, { "d", std::to_string(c.damage) },
                { "hp", std::to_string(maxHP - c.damage) }, { "crit", "0" }, { "prot", "0" } }));
    }
}

// The script function is replaced after init(), which loads the shipped one. The new one returns
// the first entry of the set, making the result predictable, and counts how often it was asked,
// which shows how many tries the controller made.
TEST_F(GameControllerPlayerTest, DropRulesForTheSpecialItems)
{
    ASSERT_EQ(luaL_dostring(lua(),
                  "function CalDropID(set, luck, level) asks = (asks or 0) + 1 "
                  "return set[1].id end"),
        LUA_OK);
    // Reads the counter and sets it back to 0, so each answer covers only the calls since the last
    // one.
    auto asks = [&] {
        lua_getglobal(lua(), "asks");
        int n = int(lua_tointeger(lua(), -1));
        lua_pop(lua(), 1);
        luaL_dostring(lua(), "asks = 0");
        return n;
    };
    auto dropSet = [](unsigned id) {
        ProbabilitySet<unsigned> set;
        set.addData(id, 1);
        return set;
    };

    EXPECT_EQ(gc->calItemIDWithDropSet(dropSet(3), 5), 400001u);
    EXPECT_EQ(asks(), 1);
    // No template has ID 99, so each try comes to nothing. After ten of them the controller gives
    // up and answers item 0.
    EXPECT_EQ(gc->calItemIDWithDropSet(dropSet(99), 5), 0u);
    EXPECT_EQ(asks(), 10);

    // The endless ticket waits for its function, then comes at once.
    EXPECT_EQ(gc->calItemIDWithDropSet(dropSet(1), 5), 610001u);
    // While function 9 is locked the item is refused and drawn again, ten times in all, and then
    // handed out because the set offers nothing else. With the function unlocked a single draw is
    // enough.
    EXPECT_EQ(asks(), 10);
    gc->setFunctionUnlock(9, true);
    EXPECT_EQ(gc->calItemIDWithDropSet(dropSet(1), 5), 610001u);
    EXPECT_EQ(asks(), 1);

    // The rare item: four at the first try, then only after ten refusals, counted all the same.
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gc->calItemIDWithDropSet(dropSet(2), 5), 610006u);
        EXPECT_EQ(asks(), 1);
        EXPECT_EQ(player->getItemDropCount(610006), i);
    }
    EXPECT_EQ(gc->calItemIDWithDropSet(dropSet(2), 5), 610006u);
    EXPECT_EQ(asks(), 10);
    EXPECT_EQ(player->getItemDropCount(610006), 5);
}

// Removal is all or nothing: one locked item in the list makes the whole call fail with 266, and
// the item before it must still be there. The locks therefore have to be checked before the first
// item is taken out.
TEST_F(GameControllerPlayerTest, RemovingItemsStopsAtALockedOne)
{
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", "400001");
    data->setString("lv", "1");
    Item* first = Item::createWithIDAndData(400001, data);
    engine::Dictionary* piece = engine::Dictionary::create();
    piece->setString("id", "100001");
    piece->setString("lv", "1");
    Item* second = Item::createWithIDAndData(100001, piece);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The test goes on with the item that the package returns, since its index key is what the
    // removal is given.
    first = player->addNewItemToPackage(ASSET_OP_SCRIPT, first);
    second = player->addNewItemToPackage(ASSET_OP_SCRIPT, second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::vector<unsigned> keys = { first->getIndexKey(), second->getIndexKey() };
    deliver();

    EXPECT_EQ(gc->feedbackRemoveItems({}), 0);
    second->setLocked(true);
    EXPECT_EQ(gc->feedbackRemoveItems(keys), 266);
    EXPECT_NE(player->findItemWithIK(keys[0], nullptr), nullptr);
    // Covers both calls above: the empty list, although it answers 0, and the refused one must not
    // announce a change of the package.
    EXPECT_TRUE(deliver().empty());

    second->setLocked(false);
    EXPECT_EQ(gc->feedbackRemoveItems(keys), 0);
    EXPECT_EQ(player->findItemWithIK(keys[0], nullptr), nullptr);
    EXPECT_EQ(player->findItemWithIK(keys[1], nullptr), nullptr);
    // Two items are removed but the change is announced once.
    EXPECT_EQ(names(), (std::vector<std::string> { "C_PACKAGE_CHANGE" }));
}

} // namespace

namespace
{

// Fills the tiles round the hero and expects deaths only inside the field of 9 columns by 15 rows,
// which is up to 4 columns and 7 rows away, and only for ranks 1 to 3. The border case puts the
// hero at (2, 1), where part of that field lies off the map, so the controller must not read tiles
// outside it.
TEST_F(GameControllerPlayerTest, AreaKillTakesTheRankedMonstersAround)
{
    struct Spot {
        int dc, dr, rank;
        bool killed;
    };
    // Edges of the 9 by 15 field are in; one step beyond and rank 4 stay.
    const std::vector<Spot> spots = {
        { 4, 7, 1, true },
        { -4, -7, 3, true },
        { 0, 1, 2, true },
        { 5, 0, 3, false },
        { 0, -8, 1, false },
        { 1, 1, 4, false },
    };
    struct Case {
        const char* name;
        TileCoord hero;
    };
    const std::vector<Case> cases = { { "middle", TileCoord(50, 50) }, { "border", TileCoord(2, 1) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameMap* floor = gc->getGameMap();
        player->setTilePos(c.hero);
        std::vector<Monster*> monsters;
        // Indexed by rank, hence five slots for ranks 0 to 4. The deaths are expected from the
        // highest rank down, and within one rank in the order of spots.
        std::vector<std::string> expectedDeaths[5];
        for (const Spot& s : spots) {
            const int col = c.hero.col + s.dc;
            const int row = c.hero.row + s.dr;
            // At the border the spot (-4, -7) would fall on (-2, -6), so it is left out together
            // with the others that lie off the map.
            if (!GameMap::isInside(col, row))
                continue;
            auto* monster = new Monster();
            monster->setIndexKey(newIncID());
            monster->setRank(s.rank);
            monster->setCurHP(10);
            monster->setTilePos(TileCoord(col, row));
            EntityMgr::singleton()->addEntity(monster);
            MapTile tile;
            tile.kind = MAP_TILE_FLOOR;
            // A monster has to be known in three places that agree: its own tile position, the
            // entity manager, and the tile that names it as occupant.
            tile.occupant = monster->getIndexKey();
            floor->setTile(col, row, tile);
            monsters.push_back(monster);
            if (s.killed)
                expectedDeaths[s.rank].push_back(std::to_string(monster->getIndexKey()));
        }
        std::vector<std::string> expected;
        for (int rank = 4; rank >= 1; --rank)
            expected.insert(expected.end(), expectedDeaths[rank].begin(), expectedDeaths[rank].end());

        gc->dealAreaKill();
        std::vector<std::string> deaths;
        // The deaths come some frames after the call, so they are gathered over 40 frames, about
        // two thirds of a second. Survivors of the first case stay on the floor, but round (50,
        // 50) they are far out of reach of the second.
        for (int i = 0; i < 40; ++i) {
            for (const Posted& p : deliver()) {
                if (p.name == "C_UNIT_DEAD")
                    deaths.push_back(p.payload.at("ik"));
            }
        }
        EXPECT_EQ(deaths, expected);
        // The test keeps its own references until here, so the pointers stay valid even for
        // monsters that were killed.
        for (Monster* m : monsters)
            m->release();
    }
}

} // namespace

namespace
{

TEST_F(GameControllerPlayerTest, NoStoryReachesTheScriptsOnAnEndlessFloor)
{
    // Answers 5 to any story, so a 0 from a trigger proves that the script was not asked at all.
    ASSERT_EQ(luaL_dostring(lua(), "function TriggerStory(name, t) return 5 end"), LUA_OK);
    MapTemplate* endless = EntityMgr::singleton()->getTemplate<MapTemplate>(10001);
    MapTemplate* tower = EntityMgr::singleton()->getTemplate<MapTemplate>(1001);
    ASSERT_NE(endless, nullptr);
    ASSERT_NE(tower, nullptr);
    gc->getGameMap()->setTemplate(tower);
    EXPECT_FALSE(gc->isInEndlessMap());
    EXPECT_EQ(ScriptMgr::singleton()->triggerTrapped(), 5);
    gc->getGameMap()->setTemplate(endless);
    // An endless floor counts only while the tower screen is open.
    EXPECT_FALSE(gc->isInEndlessMap());
    // The controller recognises the open tower screen by a managed node of this name, so a bare
    // node will do. It is taken off the list before its reference is released.
    auto* towerView = new engine::Node();
    towerView->setName("tower");
    ViewNode::addManagedNode(towerView);
    EXPECT_TRUE(gc->isInEndlessMap());
    EXPECT_EQ(ScriptMgr::singleton()->triggerTrapped(), 0);
    EXPECT_FALSE(ScriptMgr::singleton()->triggerArriveTile(TileCoord(1, 1)));
    ViewNode::removeManagedNode(towerView);
    towerView->release();
    gc->getGameMap()->setTemplate(nullptr);
}

// The call posts its message whether the hero is near or not, but only the near one marks the
// floor as passed, hence two messages and one change of state.
TEST_F(GameControllerPlayerTest, PassTransMarksTheFloorWhenNear)
{
    gc->notifyPassTrans(false);
    EXPECT_FALSE(gc->getGameMap()->isPassed());
    gc->notifyPassTrans(true);
    EXPECT_TRUE(gc->getGameMap()->isPassed());
    std::vector<Posted> posted = deliver();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].payload, (Payload { { "near", "1" } }));

    // The message carries the hero's index key, so this notification needs init() and is tested
    // here and not in the big table.
    gc->notifyEquipmentChange(true);
    posted = deliver();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].payload, (Payload { { "ik", std::to_string(player->getIndexKey()) }, { "change", "1" } }));
}

} // namespace

namespace
{

// The assets are nested in an array of dictionaries, so the test reads flat; payload would show
// just "<object>". Gold travels as type 1, diamonds as 2 and items as 4, and a negative amount is
// passed on as it is. An empty list posts nothing.
TEST_F(GameControllerTest, ObtainedAssetsTravelAsAssetDictionaries)
{
    gc->notifyObtainAssets({});
    EXPECT_TRUE(deliver().empty());

    gc->notifyObtainAssets({ GameAsset(ASSET_GOLD, 0, 50), GameAsset(ASSET_ITEM, 610008, 2) });
    gc->notifyObtainAsset(GameAsset(ASSET_DIAMOND, 0, -3));
    std::vector<Posted> posted = deliver();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, "C_OBTAIN_ASSETS");
    EXPECT_EQ(posted[0].flat,
        (Payload { { "as.0.t", "1" }, { "as.0.id", "0" }, { "as.0.n", "50" }, { "as.1.t", "4" },
            { "as.1.id", "610008" }, { "as.1.n", "2" } }));
    EXPECT_EQ(posted[1].name, "C_OBTAIN_ASSET");
    EXPECT_EQ(posted[1].flat, (Payload { { "ga.t", "2" }, { "ga.id", "0" }, { "ga.n", "-3" } }));
}

TEST_F(GameControllerTest, NoTopRoleBeforeTheServerNamesThem)
{
    // Nothing has filled the list yet, so ranks below the range must give null just like those
    // that may be filled later.
    for (int rank : { -1, 0, 2, 3 }) {
        SCOPED_TRACE(rank);
        EXPECT_EQ(gc->getTopRole(rank), nullptr);
    }
}

// SetUp has already run init() once, so this is the second start within one process. If cleanup()
// left the old handlers in place, the forced return would be handled twice and two C_LEAVE_TOWER
// messages would come.
TEST_F(GameControllerPlayerTest, RestartKeepsTheCountsAndRegistersEachHandlerOnce)
{
    gc->setSaveCount(7);
    gc->setFunctionUnlock(5, true);
    gc->cleanup();
    gc->init();
    ASSERT_NE(gc->getMyPlayer(), nullptr);
    EXPECT_NE(gc->getShop(), nullptr);
    EXPECT_NE(gc->getBattlePass(), nullptr);
    EXPECT_EQ(gc->getSaveCount(), 7);
    EXPECT_TRUE(gc->isFunctionUnlocked(5));
    deliver();

    // The scripts' forced return reaches the controller once: one way out of the tower.
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_FORCE_RETURN_CITY"), nullptr);
    // The answer is posted from inside the handler of the first message, so a second frame is
    // delivered as well in case it is still waiting.
    std::vector<Posted> posted = deliver();
    for (const Posted& p : deliver())
        posted.push_back(p);
    std::vector<Payload> leaves;
    for (const Posted& p : posted) {
        if (p.name == "C_LEAVE_TOWER")
            leaves.push_back(p.payload);
    }
    EXPECT_EQ(leaves, (std::vector<Payload> { { { "way", "3" }, { "endless", "0" } } }));
}

TEST_F(GameControllerPlayerTest, EveryRootScriptIsShippedAndHoldsWhatTheOthersUse)
{
    // The start is repeated because the one in SetUp ran before the log was being captured.
    gc->cleanup();
    engine::LogCapture log;
    gc->init();
    EXPECT_FALSE(log.contains("load lua error"));
    lua_State* L = lua();
    // Exercises functions that the root scripts lend to each other and folds the results into one
    // flag. The message handler is used up by the first answer, so the 0 must not turn answered
    // into false. A battle's end clears the current encounter and counts its result. count()
    // includes named entries, so { 1, 2, a = 3 } gives 3, and round() takes -2.5 away from zero to
    // -3.
    ASSERT_EQ(luaL_dostring(L, R"(
        answered = nil
        common.on_message_end = function(yes) answered = yes end
        OnMessageEnd(1)
        OnMessageEnd(0) -- taken once: the second answer finds no handler
        TriggerStory("battle begin", { mon_id = 1001 })
        fighting = g_encounter.current.mon_id
        TriggerStory("battle end", { result = define.BATTLE_LOST, mon_id = 1001 })
        shipped = answered == true and fighting == 1001 and g_encounter.current == nil
            and g_encounter.results[define.BATTLE_LOST] == 1 and collection.count({ 1, 2, a = 3 }) == 3
            and utils.clamp(9, 0, 5) == 5 and utils.round(-2.5) == -3 and type(OnDialogEnd) == "function")"),
        LUA_OK)
        << lua_tostring(L, -1);
    lua_getglobal(L, "shipped");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);
}

TEST_F(GameControllerPlayerTest, EveryMessageHasAShippedNumberAndANamelessOneIsAnErrorAtStart)
{
    // The shipped table numbers every message the controller posts or hears.
    ASSERT_TRUE(MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"));
    for (const std::string& name : kMessages)
        EXPECT_NE(MsgMap::singleton()->getMsgNumber(name), 0u) << name;

    // All the other names keep the number they got in SetUp, so the recorder still reads them
    // correctly; only one name is left without a number.
    std::map<std::string, unsigned> numbers;
    for (std::size_t i = 0; i < kMessages.size(); ++i)
        if (kMessages[i] != "S_TOP_ROLES")
            numbers[kMessages[i]] = unsigned(i + 1);
    // This has to happen before init(), which is where the handlers are registered by name. A name
    // without a number costs only its own handler and an error in the log.
    MsgMap::singleton()->loadFromTable(numbers);
    gc->cleanup();
    engine::LogCapture log;
    gc->init();
    EXPECT_TRUE(log.contains("message 'S_TOP_ROLES' has no number: its handler is not registered"));
    EXPECT_FALSE(log.contains("message 'S_ENTER_GAME' has no number"));
}

TEST_F(GameControllerPlayerTest, FrameUpdateStepsTimersUnitsAndScripts)
{
    // The handler compares the id with its own timer, so system timers started by the shipped
    // scripts don't disturb the count. The delay is in milliseconds: 500 here is reached between
    // the updates at 0.25 and 0.75 seconds.
    ASSERT_EQ(luaL_dostring(lua(),
                  "reached = 0 "
                  "function OnSystemTimerReach(id) if id == mine then reached = reached + 1 end end "
                  "mine = sw.ScheduelSystemTimer(500, false)"),
        LUA_OK);
    auto reached = [&] {
        lua_getglobal(lua(), "reached");
        const int n = int(lua_tointeger(lua(), -1));
        lua_pop(lua(), 1);
        return n;
    };
    int reports = 0;
    gc->getFangChenMiTimer()->initWithDelayOneShot(0.5f, [&reports] { ++reports; });
    player->beginBottleCD(BOTTLE_RED);

    gc->update(0.25f);
    EXPECT_EQ(reached(), 0);
    EXPECT_EQ(reports, 0);
    gc->update(0.5f);
    EXPECT_EQ(reached(), 1);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(player->isBottleCDing(BOTTLE_RED));
    // Brings the total to 2.25 seconds. That is past the two seconds the bottle cools down, and
    // the script timer, being a single shot, must not have fired again.
    gc->update(1.5f);
    EXPECT_FALSE(player->isBottleCDing(BOTTLE_RED));
    EXPECT_EQ(reached(), 1);
    // The callback refers to the local counter reports, so the timer must not keep it beyond this
    // test.
    gc->getFangChenMiTimer()->cancel();
}

// Kills a floor's monsters one by one. The message that the floor is clear must come exactly once,
// with the last death. On floor 10 the boss also raises the hero's highest floor from 1 to 11; on
// an ordinary floor it stays at 1.
TEST_F(GameControllerPlayerTest, ClearingAFloorIsToldOnceAndABossFloorOpensTheNext)
{
    struct Case {
        const char* name;
        unsigned mapID;
        int maxFloor;
    };
    const std::vector<Case> cases = { { "ordinary floor", 1001, 1 }, { "boss floor 10", 1010, 11 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameMap* floor = gc->getGameMap();
        floor->resetWithID(c.mapID);
        player->setMaxFloor(1);
        std::vector<unsigned> monsters;
        // The keys are collected first because killing changes the set of monsters that would be
        // walked through. The comma expression adds the key and then returns true.
        floor->forEachMonster([&monsters](Monster* m) { return monsters.push_back(m->getIndexKey()), true; });
        ASSERT_FALSE(monsters.empty());
        deliver();
        int cleared = 0;
        for (unsigned ik : monsters) {
            gc->dealKillUnit(player->getIndexKey(), ik, KillMode::DIRECT);
            for (const Posted& p : deliver())
                cleared += p.name == "C_ALL_MONSTER_KILLED" ? 1 : 0;
            if (cleared == 0) {
                // The next floor must not open early, so the highest floor is checked after each
                // kill until the floor counts as cleared.
                EXPECT_EQ(player->getMaxFloor(), 1);
            }
        }
        EXPECT_EQ(floor->getMonsterCount(), 0);
        EXPECT_EQ(cleared, 1);
        EXPECT_EQ(player->getMaxFloor(), c.maxFloor);

        // A kill on a floor without monsters tells nothing more.
        auto* stray = new Monster();
        stray->setIndexKey(newIncID());
        stray->setCurHP(10);
        EntityMgr::singleton()->addEntity(stray);
        stray->release();
        gc->dealKillUnit(player->getIndexKey(), stray->getIndexKey(), KillMode::DIRECT);
        for (const Posted& p : deliver())
            EXPECT_NE(p.name, "C_ALL_MONSTER_KILLED");
    }
}

TEST_F(GameControllerPlayerTest, RevivalPaysRestoresAndShieldsFromTraps)
{
    const int maxHP = player->getFinMaxHP();
    // One diamond short of the price of 600. The refusal, 103, must leave diamonds, HP and
    // messages untouched.
    player->setDiamond(599);
    player->setCurHP(0);
    player->setState(UnitState::DEAD);
    EXPECT_EQ(gc->feedbackResurgeHero(), 103);
    EXPECT_EQ(player->getDiamond(), 599);
    EXPECT_EQ(player->getCurHP(), 0);
    EXPECT_TRUE(deliver().empty());

    player->setDiamond(600);
    player->setReturnPower(20);
    EXPECT_EQ(gc->feedbackResurgeHero(), 0);
    EXPECT_EQ(player->getDiamond(), 0);
    EXPECT_EQ(player->getCurHP(), maxHP);
    EXPECT_EQ(player->getCurMP(), player->getFinMaxMP());
    EXPECT_EQ(player->getState(), UnitState::STAND);
    // Revival fills the return power from 20 to 100, and the message below carries 100, not the 80
    // that were added.
    EXPECT_EQ(player->getReturnPower(), 100);
    std::vector<Posted> told;
    // Only these two are picked out because their order and content matter here; other messages
    // may come with the revival.
    for (const Posted& p : deliver()) {
        if (p.name == "C_HERO_RESURGE" || p.name == "C_ADD_RETURN_POWER")
            told.push_back(p);
    }
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].name, "C_HERO_RESURGE");
    EXPECT_FALSE(told[0].hasPayload);
    EXPECT_EQ(told[1].payload, (Payload { { "n", "100" }, { "src", "0" } }));

    // Five seconds of grace: traps pass the hero by.
    EXPECT_EQ(gc->feedbackTriggerTrap(DAMAGE_PHYSICAL), 0);
    EXPECT_EQ(player->getCurHP(), maxHP);
    gc->update(4.9f);
    EXPECT_EQ(gc->feedbackTriggerTrap(DAMAGE_PHYSICAL), 0);
    // Brings the total to 5.1 seconds, just past the grace period, and the same trap hurts again
    // by an eighth of the maximum.
    gc->update(0.2f);
    EXPECT_EQ(gc->feedbackTriggerTrap(DAMAGE_PHYSICAL), 1);
    EXPECT_EQ(player->getCurHP(), maxHP - maxHP / 8);

    // A living hero is not revived again: nothing is paid.
    EXPECT_EQ(gc->feedbackResurgeHero(), 1);
    EXPECT_EQ(player->getDiamond(), 0);

    // A revival stone in the bag pays instead of diamonds.
    ASSERT_EQ(player->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_ITEM, 610008, 1), false), 0);
    // Enough diamonds to pay as well, so the unchanged 5000 proves that the stone is used first.
    player->setDiamond(5000);
    player->setCurHP(0);
    player->setState(UnitState::DEAD);
    EXPECT_EQ(gc->feedbackResurgeHero(), 0);
    EXPECT_EQ(player->findItemCountWithID(610008), 0);
    EXPECT_EQ(player->getDiamond(), 5000);
}

// An exchange of blows that holds both sides where they stand.
class StandingFight : public AttackBehavior
{
public:
    using AttackBehavior::AttackBehavior;
    void update(float) override { }
};

// Walks through the ways back to town and what each leaves behind. The hero's own return needs the
// full power of 100 and is refused with 132 at 99. Leaving by the settings or by death counts as a
// failed run on a tower floor: the save goes, a record is written and the shop isn't renewed.
// Death on an endless floor keeps the tower save and writes no record.
TEST_F(GameControllerPlayerTest, ReturnToTownByEveryWay)
{
    MapTemplate* tower = EntityMgr::singleton()->getTemplate<MapTemplate>(1001);
    MapTemplate* endless = EntityMgr::singleton()->getTemplate<MapTemplate>(10001);
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(endless, nullptr);
    struct Case {
        const char* name;
        ReturnWay way;
        int power;
        bool endless;
        int answer;
        bool success; // the shop and the recast pool are renewed
        bool towerSaveKept;
        int failedRunRecords;
    };
    const std::vector<Case> cases = {
        { "return without full power", RETURN_WAY_PLAYER, 99, false, 132, false, true, 0 },
        { "return with full power", RETURN_WAY_PLAYER, 100, false, 0, true, false, 0 },
        { "from the settings", RETURN_WAY_SETTINGS, 0, false, 0, false, false, 1 },
        { "death", RETURN_WAY_DEATH, 0, false, 0, false, false, 1 },
        { "forced by the scripts", RETURN_WAY_FORCED, 0, false, 0, true, false, 0 },
        { "next tower", RETURN_WAY_NEXT_TOWER, 0, false, 0, true, false, 0 },
        { "death on an endless floor", RETURN_WAY_DEATH, 0, true, 0, false, true, 0 },
    };
    // The list keeps growing over the cases, so the test compares the count before and after each
    // call instead of the total.
    auto failedRuns = [] {
        int n = 0;
        for (const AssetOpRecord& r : GameStat::singleton()->getOpList())
            n += r.reason == ASSET_OP_FAILED_RUN ? 1 : 0;
        return n;
    };
    const std::string towerSave = engine::FileUtils::getInstance()->getWritablePath() + "tower.sav";
    // The way out starts on the tower screen.
    auto* towerView = new engine::Node();
    towerView->setName("tower");
    ViewNode::addManagedNode(towerView);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gc->getGameMap()->setTemplate(c.endless ? endless : tower);
        // A successful return may delete the save, so each case needs a fresh one to show whether
        // its own call removed it.
        folder.write("tower.sav", "{}");
        player->setReturnPower(c.power);
        gc->getShop()->setRecastCount(5);
        const int failedBefore = failedRuns();
        // Clears the veil bit left by the case before, so that a set bit afterwards comes from
        // this call.
        Veil::singleton()->setEnabled(false, 256, 60, false);

        EXPECT_EQ(gc->dealReturnCity(c.way), c.answer);
        EXPECT_EQ(engine::FileUtils::getInstance()->isFileExist(towerSave), c.towerSaveKept);
        // Renewing the shop takes the recast count back from 5 to 1; an unchanged 5 means that it
        // was left alone.
        EXPECT_EQ(gc->getShop()->getRecastCount(), c.success ? 1 : 5);
        EXPECT_EQ(failedRuns() - failedBefore, c.failedRunRecords);
        std::vector<Payload> leaves;
        for (const Posted& p : deliver()) {
            if (p.name == "C_LEAVE_TOWER")
                leaves.push_back(p.payload);
        }
        if (c.answer != 0) {
            EXPECT_TRUE(leaves.empty());
            EXPECT_EQ(Veil::singleton()->getMask() & 256u, 0u);
            continue;
        }
        EXPECT_EQ(leaves,
            (std::vector<Payload> { { { "way", std::to_string(int(c.way)) }, { "endless", c.endless ? "1" : "0" } } }));
        EXPECT_EQ(Veil::singleton()->getMask() & 256u, 256u);
    }

    // In a fight every way is refused.
    gc->getGameMap()->setTemplate(tower);
    player->setTilePos(TileCoord(10, 10));
    auto* foe = new Monster();
    foe->setIndexKey(newIncID());
    foe->setCurHP(10);
    foe->setTilePos(TileCoord(11, 10));
    EntityMgr::singleton()->addEntity(foe);
    foe->release();
    // The hero and the monster on the next tile are put into a fight whose update does nothing, so
    // it can't end by itself during the checks. The chain keeps its own reference to it.
    auto* fight = new StandingFight(player, foe);
    player->getBehaviorChain()->append(fight);
    fight->release();
    // Dropping the current behaviour and updating with zero time moves the chain on to the fight.
    // The assertion after it makes sure that the hero really is fighting, or the refusals below
    // would prove nothing.
    player->getBehaviorChain()->cancelCurrentBehavior();
    player->getBehaviorChain()->update(0.0f);
    ASSERT_TRUE(player->isInFighting());
    folder.write("tower.sav", "{}");
    for (ReturnWay way :
        { RETURN_WAY_PLAYER, RETURN_WAY_SETTINGS, RETURN_WAY_DEATH, RETURN_WAY_FORCED, RETURN_WAY_NEXT_TOWER }) {
        SCOPED_TRACE(int(way));
        // Full power rules out the other refusal, so 229 can only come from the fight, for the
        // hero's own return as well.
        player->setReturnPower(100);
        EXPECT_EQ(gc->dealReturnCity(way), 229);
    }
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(towerSave));
    for (const Posted& p : deliver())
        EXPECT_NE(p.name, "C_LEAVE_TOWER");
    // The fight is ended before the test finishes, so the hero doesn't keep a behaviour that
    // points to the monster while the fixture takes things down.
    player->getBehaviorChain()->stopAllBehaviors();
    ViewNode::removeManagedNode(towerView);
    towerView->release();
    gc->getGameMap()->setTemplate(nullptr);
}

} // namespace
