// Fuzz target of the formula answers as the script bridge reads them: the input is decoded into the
// results that every formula function of the scripts then returns (numbers of every bit pattern,
// texts, booleans, nested tables of the keys the readers look for, functions), and every formula
// of the script manager is asked once with a piece, items and a task of the shipped data. Each call
// must leave the script stack as it found it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "engine/ref.h"
#include "engine/value.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/LuaSandbox.h"
#include "mylib/common/tools.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Goods.h"
#include "src/model/player/Item.h"
#include "src/model/player/Task.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Unit.h"

namespace
{

// Names of the script globals that kAnswer overwrites. A formula asked below but not listed here
// would still run its shipped body, so the input would not reach its reader.
const char* const kFormulas[] = { "InitNewPlayer", "GetMapConfig", "CalPhysicalDamage", "CalEleDmg",
    "CalCriticalDamage", "CalAttackDamage", "CalEquipmentAttrib", "CalEquipmentAffix", "CalEquipmentSpecial",
    "CalEquipmentSuitAffix", "CalEquipmentScore", "CalEquipmentSellGold", "CalDropID", "CalEquipmentIntensify",
    "CalEquipmentRemould", "CalEquipmentRecast", "CalRecastPool", "CalEquipmentInlay", "OpenBlindBox", "CalTransmute",
    "CalBreakupMaterial", "CalItemAffix", "CalTaskRewards", "CalShopGoodsPrice", "CalUnlockPackageCost",
    "GetInitRecipes", "CalPetExpFromItem", "CalPhysicalDefense" };

// Picked by a byte modulo the number of keys, so with these 17 a byte of 20 gives index 3, "base".
// Adding or reordering keys changes what existing inputs decode to.
const char* const kKeys[] = { "gold", "diamond", "success", "base", "affix", "p1", "p2", "id", "t", "n", "type", "num",
    "equip_ids", "red_bottle", "blue_bottle", "deep", "monster" };

void pushNumber(lua_State* L, fuzz::Parts& in)
{
    fuzz::pushFuzzNumber(L, [&in] { return in.byte(); });
}

// Pushes exactly one value on every path, nil included, because the callers store the top of the
// stack right afterwards. Numbers and tables each take two of the eight choices. Tables open at
// depths 0 to 2 only, which bounds both the recursion and the stack slots, as each open level
// holds its table and a key.
void pushValue(lua_State* L, fuzz::Parts& in, int depth)
{
    switch (in.byte() % 8) {
    case 0:
    case 1:
        pushNumber(L, in);
        return;
    case 2:
        lua_pushboolean(L, in.byte() & 1);
        return;
    case 3: {
        std::string text;
        // At most five characters out of the digits plus ':' and ';', so a text is a number or
        // close to one: byte 13 gives '1', byte 10 gives ':'.
        for (int n = in.byte() % 6; n > 0 && !in.empty(); --n)
            text.push_back(char('0' + in.byte() % 12));
        lua_pushlstring(L, text.data(), text.size());
        return;
    }
    case 4:
    case 5:
        if (depth < 3) {
            lua_createtable(L, 0, 0);
            for (int members = in.byte() % 8; members > 0 && !in.empty(); --members) {
                if (in.byte() & 1)
                    lua_pushstring(L, kKeys[in.byte() % (sizeof kKeys / sizeof *kKeys)]);
                else
                    lua_pushinteger(L, 1 + in.byte() % 5);
                pushValue(L, in, depth + 1);
                // A nil is dropped together with its key. Storing it instead would erase a member
                // set earlier under the same key.
                if (lua_isnil(L, -1))
                    lua_pop(L, 2);
                else
                    lua_rawset(L, -3);
            }
            return;
        }
        lua_pushnil(L);
        return;
    case 6:
        lua_pushcfunction(L, [](lua_State*) { return 0; });
        return;
    default:
        lua_pushnil(L);
        return;
    }
}

// The global fuzz_answer is looked up at each call, so the functions are installed once and every
// input just replaces the table. The explicit n keeps nil results in their places.
const char* const kAnswer = R"(
local function answer() return table.unpack(fuzz_answer, 1, fuzz_answer.n) end
for _, name in ipairs(fuzz_formulas) do _G[name] = answer end
)";

// Arguments for the formula calls, shared by all inputs and held until the process ends.
struct World {
    Equipment* piece = nullptr;
    Item* ore = nullptr;
    Item* flask = nullptr;
    Task* task = nullptr;
    Unit* unit = nullptr;
    Goods* goods = nullptr;
};

World& world()
{
    // Runs on the first input only; later inputs reuse the same objects and script state.
    static World w = [] {
        fuzz::worldFloor();
        World made;
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", "100001");
        data->setString("lv", "5");
        // The cast gives null if the created item is no Equipment, which the null check in the
        // loop below catches.
        made.piece = dynamic_cast<Equipment*>(Item::createWithIDAndData(100001, data));
        made.ore = Item::createWithIDAndData(400030, nullptr);
        made.flask = Item::createWithIDAndData(400001, nullptr);
        made.task = Task::createWithType(TASK_KILL);
        made.unit = new Unit();
        made.unit->setIndexKey(newIncID());
        made.goods = EntityMgr::singleton()->createEntity<Goods>(1);
        FUZZ_CHECK(made.goods != nullptr);
        made.goods->retain();
        // Some calls are given index keys instead of pointers, so the three items are also put in
        // the registry.
        for (Item* item : { static_cast<Item*>(made.piece), made.ore, made.flask }) {
            FUZZ_CHECK(item != nullptr);
            item->retain();
            EntityMgr::singleton()->addEntity(item);
        }
        FUZZ_CHECK(made.task != nullptr);
        made.task->retain();
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        FUZZ_CHECK(L != nullptr);
        lua_createtable(L, 0, 0);
        // Lua indices start at 1 because ipairs does, and it stops at the first gap.
        for (std::size_t i = 0; i < sizeof kFormulas / sizeof *kFormulas; ++i) {
            lua_pushstring(L, kFormulas[i]);
            lua_rawseti(L, -2, lua_Integer(i + 1));
        }
        lua_setglobal(L, "fuzz_formulas");
        lua_createtable(L, 0, 0);
        lua_setglobal(L, "fuzz_answer");
        // fuzz_formulas has to be set by now, since the chunk walks it at once; fuzz_answer is
        // read only when a formula is called.
        FUZZ_CHECK(luaL_dostring(L, kAnswer) == LUA_OK);
        return made;
    }();
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::Input input;
    World& w = world();
    ScriptMgr* mgr = ScriptMgr::singleton();
    lua_State* L = mgr->getLuaState();
    fuzz::Parts in(data, size);

    const int top = lua_gettop(L);
    lua_createtable(L, 0, 0);
    int count = 0;
    // Up to seven results. A nil is counted too, so nil followed by 4 gives n = 2 and the formula
    // returns both.
    for (int n = in.byte() % 8; n > 0 && !in.empty(); --n) {
        pushValue(L, in, 0);
        lua_rawseti(L, -2, ++count);
    }
    lua_pushinteger(L, count);
    lua_setfield(L, -2, "n");
    lua_setglobal(L, "fuzz_answer");

    const unsigned keys[3] = { w.ore->getIndexKey(), w.flask->getIndexKey(), w.piece->getIndexKey() };
    int pair[2] = { 0, 0 };
    int p1 = 0;
    int p2 = 0;
    bool flag = false;
    unsigned id = 0;
    int cost = 0;
    DamageInfo hit;
    ProbabilitySet<unsigned> set;
    set.addData(1, 3);
    set.addData(2, 1);
    int adjust[UNIT_ATTRIB_COUNT] = {};

    // Every formula gives the same answer, whatever shape its reader expects, and the results are
    // ignored: the calls only have to cope with it.
    mgr->getNewPlayerData();
    mgr->getMapConfig(3, 7);
    mgr->calPhysicalDamage(3, 40, 10);
    mgr->calElementDamage(40, 10, 3, 4);
    mgr->calCriticalDamage(false, 40, 10, 50, &flag);
    mgr->calAttackDamage(w.unit, w.unit, false, false, adjust, adjust, &hit);
    mgr->calEquipmentAttrib(w.piece, 1);
    mgr->calEquipmentAffix(w.piece, 5, pair);
    mgr->calEquipmentSpecial(100001, 5, pair);
    mgr->calSuitAffix(w.piece, 2, 5, pair);
    mgr->calEquipmentScore(w.piece);
    mgr->calEquipmentSellGold(w.piece);
    mgr->calDropID(set, 10, 3);
    mgr->calEquipmentIntensify(w.piece);
    mgr->calEquipmentRemould(w.piece, 1);
    mgr->calEquipmentRecast(w.piece, 0);
    mgr->calRecastPool(2, &cost);
    mgr->calEquipmentInlay(w.piece, keys);
    mgr->getRandBoxGameAsset(25, 3, 4);
    mgr->calTransmute(keys, &id);
    mgr->calBreakupMaterial(w.piece);
    mgr->calItemAffix(400001, 40, 1, 5, &p1, &p2);
    mgr->calTaskRewards(w.task);
    mgr->calShopGoodsPrice(w.goods);
    mgr->calUnlockPackageCost(3);
    mgr->getInitRecipes();
    mgr->calPetExpFromItem(w.ore);
    mgr->calPhysicalDefense(3, 10);
    // The script state outlives the input, so a slot left behind would pile up over the run. The
    // check covers all the calls together and does not tell which one failed.
    FUZZ_CHECK(lua_gettop(L) == top);
    return 0;
}
