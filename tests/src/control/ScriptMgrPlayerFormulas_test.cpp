/*
 * Checks the contract between ScriptMgr and the Lua formulas for new players, tasks, equipment
 * improvement and items, then the default of each listed formula when its function is absent or
 * raises an error. The fixture starts with an empty script and builds a shared set of items. Most
 * tests hand a list of cases to check, which defines the Lua function, makes the call, compares
 * the answer as text and verifies that the Lua stack is level again. Cases run in order on the
 * same piece, so a change made by one is seen by the later ones unless it is undone.
 */
#include "src/control/ScriptMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/output.h"
#include "src/model/player/PlayerFixture.h"
#include "src/model/player/Task.h"

namespace
{

using player_fixture::PlayerFixture;

// A cost map as "key=value" in key order; arrays as "[a,b]".
std::string text(engine::Dictionary* map)
{
    // A null map reads differently from an empty one, which gives an empty string. The tests for
    // failing formulas rely on this: they expect an empty map, not a null pointer.
    if (!map)
        return "null";
    std::vector<std::string> keys = map->allKeys();
    // Sorting makes the text independent of the order in which the dictionary returns its keys, so
    // it can be compared with a fixed string.
    std::sort(keys.begin(), keys.end());
    std::ostringstream out;
    for (const std::string& key : keys) {
        out << (out.tellp() > 0 ? " " : "") << key << "=";
        // The array reading is tried first, and a key that holds no array falls through to its
        // plain value.
        if (engine::Array* list = map->arrayForKey(key)) {
            out << "[";
            for (std::size_t i = 0; i < list->count(); ++i)
                out << (i ? "," : "") << list->stringAtIndex(i);
            out << "]";
        } else {
            out << map->valueForKey(key);
        }
    }
    return out.str();
}

// A strengthening map, its chance in two decimals.
std::string chance(engine::Dictionary* map)
{
    // The chance is a sum of floating-point numbers, so 0.5 plus 0.1f would not print as a plain
    // 0.6. The rounded text is written back into the caller's map, which must not be null; a map
    // without a chance is left as it is.
    if (map->hasKey("success")) {
        char value[32];
        std::snprintf(value, sizeof value, "%.2f", map->doubleForKey("success"));
        map->setString("success", value);
    }
    return text(map);
}

// Written as type/id/count, so 1/0/30 is type 1, no id, count 30.
std::string text(const GameAsset& asset)
{
    return std::to_string(asset.type) + "/" + std::to_string(asset.id) + "/" + std::to_string(asset.count);
}

// Assets are joined by single spaces; an empty list gives an empty string.
std::string text(const std::vector<GameAsset>& assets)
{
    std::string out;
    for (const GameAsset& asset : assets)
        out += (out.empty() ? "" : " ") + text(asset);
    return out;
}

// The formulas' contract with the scripts: each case defines the script function, makes one call
// and reads the answer as text. The pieces and items of the cases are built by the fixture below.
class PlayerFormulaTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        startScripts("-- the cases define the formulas\n");
        mgr = ScriptMgr::singleton();
        SetOutputMask(0xff000000u);

        piece = makePiece(20);
        // These numbers return in many expectations below: base effect 5 with 40 and 2, affix 1
        // with 7 and 0, affix 3 with 4 and 9, and attribute level 6.
        piece->addBaseEffect(EquipEffect::create(5, 40, 2));
        piece->addAffix(EquipEffect::create(1, 7, 0));
        piece->addAffix(EquipEffect::create(3, 4, 9));
        piece->setAttribLevel(6);
        ore = makeStack(502, 1);
        potion = makeStack(500, 4);
        gem = makeStack(501, 1);
        // Transmuting and inlaying take index keys, not pointers, so the items are registered with
        // EntityMgr for their keys to be found. The casts give the list one element type.
        for (Item* item :
            { static_cast<Item*>(ore), static_cast<Item*>(potion), static_cast<Item*>(gem), static_cast<Item*>(piece) })
            EntityMgr::singleton()->addEntity(item);
    }

    struct Case {
        const char* name;
        const char* script;
        std::function<std::string()> call;
        std::string expected;
    };

    void check(const std::vector<Case>& cases)
    {
        lua_State* L = mgr->getLuaState();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each script replaces the global function of that name, so neighbouring cases can
            // test the same formula with different answers. Definitions stay in place until the
            // next one overwrites them.
            runLua(c.script);
            // Taken after the script has run, so only the stack use of the formula call itself is
            // measured.
            const int top = lua_gettop(L);
            EXPECT_EQ(c.call(), c.expected);
            EXPECT_EQ(lua_gettop(L), top);
        }
    }

    ScriptMgr* mgr = nullptr;
    Equipment* piece = nullptr;
    Consumable* ore = nullptr;
    Consumable* potion = nullptr;
    Consumable* gem = nullptr;
};

TEST_F(PlayerFormulaTest, NewPlayerDataAndRecipes)
{
    // In the first case the numeric string '7' is accepted, 3.9 is cut to 3, and unknown keys such
    // as other are ignored. Lists are stricter: from 10, 'x', 20.5 and 30 only the two integers
    // remain. A table in place of diamond drops that key alone, and an answer that is no table
    // gives an empty map.
    check({
        { "new player",
            "function InitNewPlayer() return { gold = 500, diamond = '7', red_bottle = 3.9, blue_bottle = 1,"
            " equip_ids = { 10, 'x', 20.5, 30 }, other = 1 } end",
            [&] { return text(mgr->getNewPlayerData()); },
            "blue_bottle=1 diamond=7 equip_ids=[10,30] gold=500 red_bottle=3" },
        { "new player without a required number keeps the others",
            "function InitNewPlayer() return { gold = 5, diamond = {}, red_bottle = 1, blue_bottle = 1 } end",
            [&] { return text(mgr->getNewPlayerData()); }, "blue_bottle=1 gold=5 red_bottle=1" },
        { "new player not a table", "function InitNewPlayer() return 5 end",
            [&] { return text(mgr->getNewPlayerData()); }, "" },
        { "recipes keep integers", "function GetInitRecipes() return { 1, 2.5, 'x', 4 } end",
            [&] {
                std::vector<int> ids = mgr->getInitRecipes();
                std::string out;
                for (int id : ids)
                    out += std::to_string(id) + ";";
                return out;
            },
            "1;4;" },
    });
}

TEST_F(PlayerFormulaTest, TaskRewards)
{
    Task* task = Task::createWithType(TASK_KILL);
    ASSERT_NE(task, nullptr);
    engine::Dictionary* record = engine::Dictionary::create();
    // Level 3 reaches the script as t.lv, which makes the first reward's count 3 * 10 = 30. The
    // second reward's count is t.type, so it shows that TASK_KILL arrives as 2.
    record->setString("lv", "3");
    task->unpack(record);
    // An entry needs both t and n to be kept. In the second case 5 is no table, one entry has no n
    // and another has no t, so a single reward is left: its string '8' counts as 8, and its id
    // 1.5, which is optional and no integer, becomes 0.
    check({
        { "the task table reaches the script",
            "function CalTaskRewards(t) return { { t = 1, n = t.lv * 10 }, { t = 4, id = 500, n = t.type } } end",
            [&] { return text(mgr->calTaskRewards(task)); }, "1/0/30 4/500/2" },
        { "entries that are no table or lack a required number are left out",
            "function CalTaskRewards(t) return { 5, { t = 1 }, { t = 3, n = '8', id = 1.5 }, { n = 2 } } end",
            [&] { return text(mgr->calTaskRewards(task)); }, "3/0/8" },
        { "not a table", "function CalTaskRewards(t) return 'gold' end",
            [&] { return text(mgr->calTaskRewards(task)); }, "" },
    });
}

TEST_F(PlayerFormulaTest, ImprovementCosts)
{
    // This rate is added to the script's chance: at level 0, 0.5 becomes 0.60. At level 2 a
    // further 0.2 comes on top, which gives 0.80.
    mgr->setAddIntensifyRate(0.1f);
    // The first key is 0, so the script has to cope with an empty first slot. The gem at index 1
    // arrives as gems[2], which shows that positions are kept, not closed up as calTransmute does.
    const unsigned gems[3] = { 0, gem->getIndexKey(), potion->getIndexKey() + 1000 };
    piece->inlayGemWithIndex(makeStack(501, 1), 0);
    // Remoulding lifts a lower bound to one above the current number if the upper bound allows it;
    // otherwise both bounds become the current number. Affix 3 holds 4 and 9, so 3 to 5 turns into
    // 5 to 5 and 9 to 9 stays. The base line holds 40 and 2, above or equal to its offered bounds,
    // so it comes out as 40,40,2,2.
    check({
        { "intensify",
            "function CalEquipmentIntensify(e) return { gold = e.inte_lv + 100, success = 0.5,"
            " base = { { p1 = e.base[1].p1 + 1, p2 = 3 } } } end",
            [&] { return chance(mgr->calEquipmentIntensify(piece)); }, "base_0=41,3 gold=100 success=0.60" },
        { "intensify at level 2 adds a fifth",
            "function CalEquipmentIntensify(e) return { diamond = 4, success = 0.5 } end",
            [&] {
                // The level is raised only for this call and put back at once, because the cases
                // share the piece.
                piece->setIntensifyLevel(2);
                engine::Dictionary* map = mgr->calEquipmentIntensify(piece);
                piece->setIntensifyLevel(0);
                return chance(map);
            },
            "diamond=4 success=0.80" },
        { "intensify without success", "function CalEquipmentIntensify(e) return { gold = 5 } end",
            [&] {
                // The flag starts as true, so it can read failed only if the call cleared it. A
                // missing chance rejects the whole answer: the valid gold is not passed on either.
                bool ok = true;
                const std::string out = text(mgr->calEquipmentIntensify(piece, &ok));
                return out + (ok ? " ok" : " failed");
            },
            " failed" },
        { "intensify line without p2",
            "function CalEquipmentIntensify(e) return { success = 1, base = { { p1 = 1 } } } end",
            [&] { return text(mgr->calEquipmentIntensify(piece)); }, "" },
        // Affix 1 holds p1 7: bounds 3 to 10 become 8 to 10, bounds 3 to 5 become 7 to 7.
        { "remould never proposes less than the current numbers",
            "function CalEquipmentRemould(e, locks) return { gold = locks, base = { { 1, 2, 0, 0 } },"
            " affix = { { 3, 10, 0, 5 }, { 3, 5, 9, 9 } } } end",
            [&] { return text(mgr->calEquipmentRemould(piece, 2)); },
            "affix_0=8,10,1,5 affix_1=5,5,9,9 base_0=40,40,2,2 gold=2" },
        { "remould line short of a bound",
            "function CalEquipmentRemould(e, locks) return { gold = 1, affix = { { 3, 10, 0 } } } end",
            [&] {
                // A line needs four numbers, the lower and upper bounds for p1 and p2. One short
                // line empties the entire map, including the gold that was valid.
                bool ok = true;
                const std::string out = text(mgr->calEquipmentRemould(piece, 0, &ok));
                return out + (ok ? " ok" : " failed");
            },
            " failed" },
        { "recast sees the line and its count",
            "function CalEquipmentRecast(e, pool, index, count) return { gold = index * 100 + count, diamond = #pool }"
            " end",
            [&] {
                // Line index 1 reaches the script as 2, since Lua counts from one; with the recast
                // count 4 this gives 2 * 100 + 4 = 204. The pool has length 0 here but must still
                // be passed, because # on nil would raise an error.
                piece->getAffixWithIndex(1)->setRecastCount(4);
                return text(mgr->calEquipmentRecast(piece, 1));
            },
            "diamond=0 gold=204" },
        { "inlay sees the sockets' gems and the new gems that are consumables",
            "function CalEquipmentInlay(e, current, gems)"
            " return { gold = current[1] * 10 + (current[2] or 0), diamond = (gems[1] or 0) + gems[2] } end",
            [&] { return text(mgr->calEquipmentInlay(piece, gems)); }, "diamond=501 gold=5010" },
        { "unlock cost", "function CalUnlockPackageCost(pages) return 2, pages * 50 end",
            [&] { return text(mgr->calUnlockPackageCost(3)); }, "2/0/150" },
        { "unlock cost with a float type", "function CalUnlockPackageCost(pages) return 1.5, 10 end",
            [&] {
                // The type has to be an integer. 1.5 is refused, not cut to 1, and the valid count
                // of 10 is dropped with it.
                bool ok = true;
                const std::string out = text(mgr->calUnlockPackageCost(3, &ok));
                return out + (ok ? " ok" : " failed");
            },
            "0/0/0 failed" },
    });
}

TEST_F(PlayerFormulaTest, ItemFormulas)
{
    // The potion has count 4 and quality 1, hence 41. For a null item the result is 0 although the
    // script would answer 5. In the last case 0 / 0 is NaN, which has the type number in Lua, so a
    // type check alone would let it through; the expected answer is 0.
    check({
        { "pet experience of an item", "function CalPetExpFromItem(i) return i.count * 10 + i.quality end",
            [&] { return std::to_string(mgr->calPetExpFromItem(potion)); }, "41" },
        { "pet experience of a piece sees its equipment table", "function CalPetExpFromItem(i) return #i.affix end",
            [&] { return std::to_string(mgr->calPetExpFromItem(piece)); }, "2" },
        { "pet experience of nothing", "function CalPetExpFromItem(i) return 5 end",
            [&] { return std::to_string(mgr->calPetExpFromItem(nullptr)); }, "0" },
        // The items go over as item tables, a piece's with its attribute level; unknown keys are skipped.
        { "transmute",
            "function CalTransmute(items)"
            " local last = items[#items]"
            " return 0, #items * 1000 + items[1].count * 100 + last.attr_lv * 10 + last.id % 10 end",
            [&] {
                unsigned first = 0;
                unsigned second = 0;
                // The key 0 leaves no gap: the piece after it becomes the second and last item.
                // That gives 2 * 1000 + 4 * 100 + 6 * 10 + 0 = 2460.
                const unsigned keys[3] = { potion->getIndexKey(), 0, piece->getIndexKey() };
                // Here the ore comes last: 3 * 1000 + 4 * 100 + 0 + 2 = 3402. A plain item must
                // therefore have attr_lv 0 and not nil, or the script's arithmetic would raise an
                // error.
                const unsigned more[3] = { potion->getIndexKey(), piece->getIndexKey(), ore->getIndexKey() };
                const int code = mgr->calTransmute(keys, &first);
                const int again = mgr->calTransmute(more, &second);
                return std::to_string(code) + "," + std::to_string(first) + "," + std::to_string(again) + ","
                    + std::to_string(second);
            },
            "0,2460,0,3402" },
        { "transmute refused keeps the id", "function CalTransmute(items) return 6, 999 end",
            [&] {
                // A code other than 0 means that the id is not written, so 999 is ignored and the
                // 7 survives.
                unsigned id = 7;
                const unsigned keys[3] = { ore->getIndexKey(), ore->getIndexKey(), ore->getIndexKey() };
                const int code = mgr->calTransmute(keys, &id);
                return std::to_string(code) + "," + std::to_string(id);
            },
            "6,7" },
        { "transmute code that is no integer is 0", "function CalTransmute(items) return 'x', 'y' end",
            [&] {
                // The unusable code turns into 0, which is the code that lets the id be written.
                // As 'y' is no integer either, the id becomes 0 instead of keeping its 7.
                unsigned id = 7;
                const unsigned keys[3] = { ore->getIndexKey(), 0, 0 };
                const int code = mgr->calTransmute(keys, &id);
                return std::to_string(code) + "," + std::to_string(id);
            },
            "0,0" },
        { "suit affix", "function CalEquipmentSuitAffix(e, count, id) return count * 10 + id, e.attr_lv end",
            [&] {
                // Count 3 and id 5 give 3 * 10 + 5 = 35; the second number is the piece's
                // attribute level.
                int out[2] = { -1, -1 };
                const int n = mgr->calSuitAffix(piece, 3, 5, out);
                return std::to_string(n) + ":" + std::to_string(out[0]) + "," + std::to_string(out[1]);
            },
            "2:35,6" },
        { "physical defence", "function CalPhysicalDefense(level, defence) return defence / (defence + level) end",
            [&] { return std::to_string(mgr->calPhysicalDefense(30, 10)); }, "0.250000" },
        { "physical defence not a number", "function CalPhysicalDefense(level, defence) return 0 / 0 end",
            [&] { return std::to_string(mgr->calPhysicalDefense(30, 10)); }, "0.000000" },
    });
}

// Every formula whose function is missing, or raises, logs the failed call and gives its default.
TEST_F(PlayerFormulaTest, MissingOrRaisingFormulasGiveTheirDefaults)
{
    Task* task = Task::createWithType(TASK_KILL);
    ProbabilitySet<unsigned> set;
    // The set is not empty, so a drop id of 0 cannot be put down to a lack of entries.
    set.addData(3, 1);
    const unsigned keys[3] = { ore->getIndexKey(), 0, 0 };
    // The function field must be the exact global name that the C++ method looks up, which is not
    // always close to the method's own name: calElementDamage calls CalEleDmg and
    // getRandBoxGameAsset calls OpenBlindBox. With a wrong name the loop below would break some
    // other function.
    struct Default {
        const char* function;
        std::function<std::string()> call;
        std::string expected;
    };
    // Every call runs twice, once per way of failing, so the lambdas set their output variables
    // anew each time. Most defaults are 0 or empty, but the score and the sell gold fall back to
    // 1.
    const std::vector<Default> defaults = {
        { "InitNewPlayer", [&] { return text(mgr->getNewPlayerData()); }, "" },
        { "GetMapConfig", [&] { return std::to_string(mgr->getMapConfig(1, 1).size()); }, "0" },
        { "CalPhysicalDamage", [&] { return std::to_string(mgr->calPhysicalDamage(1, 5, 1)); }, "0" },
        { "CalEleDmg", [&] { return std::to_string(mgr->calElementDamage(5, 1, 1, 1)); }, "0" },
        { "CalCriticalDamage",
            [&] {
                // A failed critical formula passes the incoming damage of 9 through and leaves the
                // caller's flag alone.
                bool flag = true;
                const int amount = mgr->calCriticalDamage(false, 9, 1, 1, &flag);
                return std::to_string(amount) + (flag ? " kept" : " lost");
            },
            "9 kept" },
        { "CalAttackDamage",
            [&] {
                // The hit starts as true with damage 4. On failure only the hit is withdrawn; the
                // damage entry keeps its old value, so callers have to look at hit first.
                DamageInfo hit;
                hit.hit = true;
                hit.damage[0] = 4;
                mgr->calAttackDamage(nullptr, nullptr, true, false, nullptr, nullptr, &hit);
                return std::to_string(hit.hit) + "," + std::to_string(hit.damage[0]);
            },
            "0,4" },
        { "CalEquipmentAttrib", [&] { return std::to_string(mgr->calEquipmentAttrib(piece, 5)); }, "0" },
        { "CalEquipmentAffix",
            [&] {
                int out[2] = { -1, -1 };
                const int n = mgr->calEquipmentAffix(piece, 5, out);
                return std::to_string(n) + "," + std::to_string(out[0]);
            },
            "0,-1" },
        { "CalEquipmentSpecial",
            [&] {
                int out[2] = { -1, -1 };
                const int n = mgr->calEquipmentSpecial(20, 5, out);
                return std::to_string(n) + "," + std::to_string(out[0]);
            },
            "0,-1" },
        { "CalEquipmentSuitAffix",
            [&] {
                int out[2] = { -1, -1 };
                const int n = mgr->calSuitAffix(piece, 2, 5, out);
                return std::to_string(n) + "," + std::to_string(out[0]);
            },
            "0,-1" },
        { "CalEquipmentScore", [&] { return std::to_string(mgr->calEquipmentScore(piece)); }, "1" },
        { "CalEquipmentSellGold", [&] { return std::to_string(mgr->calEquipmentSellGold(piece)); }, "1" },
        { "CalDropID", [&] { return std::to_string(mgr->calDropID(set, 0, 1)); }, "0" },
        { "CalEquipmentIntensify", [&] { return text(mgr->calEquipmentIntensify(piece)); }, "" },
        { "CalEquipmentRemould", [&] { return text(mgr->calEquipmentRemould(piece, 0)); }, "" },
        { "CalEquipmentRecast", [&] { return text(mgr->calEquipmentRecast(piece, 0)); }, "" },
        { "CalRecastPool",
            [&] {
                // The cost keeps its -1 on failure, so a caller that needs a known value must set
                // one before the call.
                int cost = -1;
                const std::size_t n = mgr->calRecastPool(1, &cost).size();
                return std::to_string(n) + "," + std::to_string(cost);
            },
            "0,-1" },
        { "CalEquipmentInlay", [&] { return text(mgr->calEquipmentInlay(piece, keys)); }, "" },
        { "OpenBlindBox", [&] { return text(mgr->getRandBoxGameAsset(25, 1, 1)); }, "0/0/0" },
        { "CalTransmute",
            [&] {
                // A failed call also returns 0, the same code as an accepted one. Only the
                // untouched id of 7 tells the two apart.
                unsigned id = 7;
                const int code = mgr->calTransmute(keys, &id);
                return std::to_string(code) + "," + std::to_string(id);
            },
            "0,7" },
        { "CalBreakupMaterial", [&] { return text(mgr->calBreakupMaterial(piece)); }, "0/0/0" },
        { "CalItemAffix",
            [&] {
                int p1 = -1;
                int p2 = -1;
                mgr->calItemAffix(501, 43, 2, 5, &p1, &p2);
                return std::to_string(p1) + "," + std::to_string(p2);
            },
            "-1,-1" },
        { "CalTaskRewards", [&] { return text(mgr->calTaskRewards(task)); }, "" },
        { "CalUnlockPackageCost", [&] { return text(mgr->calUnlockPackageCost(1)); }, "0/0/0" },
        { "GetInitRecipes", [&] { return std::to_string(mgr->getInitRecipes().size()); }, "0" },
        { "CalPetExpFromItem", [&] { return std::to_string(mgr->calPetExpFromItem(potion)); }, "0" },
        { "CalPhysicalDefense", [&] { return std::to_string(mgr->calPhysicalDefense(1, 1)); }, "0.000000" },
    };
    lua_State* L = mgr->getLuaState();
    for (const char* how : { "missing", "raising" }) {
        for (const Default& d : defaults) {
            SCOPED_TRACE(std::string(d.function) + " " + how);
            // Assigning nil removes the function whatever was loaded before; the other branch
            // defines one that does nothing but raise an error.
            if (std::string(how) == "missing")
                runLua(std::string(d.function) + " = nil");
            else
                runLua("function " + std::string(d.function) + "() error('" + d.function + " broke') end");
            // The capture is new for each case and starts after the Lua setup, so a line logged
            // for an earlier formula cannot satisfy the check at the end.
            engine::LogCapture log;
            const int top = lua_gettop(L);
            EXPECT_EQ(d.call(), d.expected);
            EXPECT_EQ(lua_gettop(L), top);
            EXPECT_TRUE(log.contains("call error: "));
        }
    }
}

} // namespace
