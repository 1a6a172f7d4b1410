// Fuzz target of the skill-use list as the script bridge reads it: the input is decoded into the
// table a skill's "use" answers (steps of known and unknown keys, values of every kind, entries
// that are no tables, lists past the step limit), the bridge reads it, the interpreter builds the
// chain and a caster and a monster run it for a few seconds of frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include <lua.hpp>

#include "engine/ref.h"
#include "engine/seams.h"
#include "fuzz/LuaSandbox.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Unit.h"

namespace
{

// Reads the input front to back; past its end every read is 0.
class Bytes
{
public:
    // The reader keeps the pointer without copying, so the buffer has to outlive it.
    Bytes(const uint8_t* data, std::size_t size)
        : _data(data)
        , _size(size)
    {
    }
    uint8_t byte() { return _at < _size ? _data[_at++] : 0; }
    // The first byte read becomes the highest, and a short input fills the low end with zeros: the
    // bytes 01 02 alone give 0x0102000000000000.
    uint64_t word()
    {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = (value << 8) | byte();
        return value;
    }
    // One byte modulo most + 1 sets the length, so with most = 12 a byte of 27 asks for one
    // character. The text comes out shorter when the input ends first.
    std::string text(std::size_t most)
    {
        std::string out;
        for (std::size_t n = byte() % (most + 1); n > 0 && _at < _size; --n)
            out.push_back(char(byte()));
        return out;
    }
    bool empty() const { return _at >= _size; }

private:
    const uint8_t* _data;
    std::size_t _size;
    std::size_t _at = 0;
};

// Entries are picked by position modulo the list's length, so adding, removing or reordering any
// changes what a stored input decodes to. The same holds for the lists below.
const char* const kKeys[] = { "type", "src", "tgt", "duration", "period", "loop", "unique_id", "cond", "time", "rate",
    "qte", "idx", "val", "loss", "perc", "mode", "track", "dir", "file", "src_slot", "tgt_slot", "slot", "elem", "suck",
    "crit", "dot", "attr", "gain", "dam", "weap", "root", "hit", "pass", "id", "p1", "p2", "hp", "mp", "skill", "bene",
    "attack", "trap", "physics", "fire", "cold", "light", "poison", "faintRate", "faintTime" };

const char* const kTypes[] = { "delay", "steal", "froze", "faint", "action", "shield", "mp loss", "suck red",
    "speed up", "qte start", "fly effect", "skill hurt", "body effect", "suck damage", "attrib gain", "damage back",
    "weapon gain", "scene effect", "skill damage", "skill attack", "single skill", "skill recover", "double attack",
    "skill benefit", "attrib benefit", "recover change", "weapon benefit", "be damage change", "additional attack",
    "cause damage change", "Delay" };

const char* const kUnits[] = { "caster", "enemy", "skbn", "" };

// The first three name functions in the skill entry of kScript; "missing" has none there, which
// covers a condition that cannot be found.
const char* const kConditions[] = { "yes", "no", "broken", "missing" };

const unsigned kSingleIDs[] = { 101000, 103000, 103103, 104000, 104001, 104002, 104100, 104101, 104102, 106000, 106001,
    106002, 106003, 107100, 107101, 107102, 109001, 109002, 110003, 110101, 110102, 111000, 112000, 112001, 112002,
    112100, 112102, 113005, 113100, 113101, 113102, 113103, 113104, 113105, 114004, 210030, 210034, 999 };

// Takes a single byte, so a list can hold at most 256 entries before its tail becomes unreachable.
template <class T, std::size_t N> const T& pick(Bytes& in, const T (&list)[N])
{
    return list[in.byte() % N];
}

void pushNumber(lua_State* L, Bytes& in)
{
    fuzz::pushFuzzNumber(L, [&in] { return in.byte(); });
}

// Leaves exactly one value on the Lua stack on every path, which the callers' set calls rely on.
// The key matters only in case 0, where it picks a fitting list of texts or ids; a null key gets a
// number there. Once the input is used up the selector reads 0, so the recursion also ends in a
// number.
void pushValue(lua_State* L, Bytes& in, const char* key, int depth)
{
    const std::string name = key ? key : "";
    switch (in.byte() % 8) {
    case 0:
        if (name == "type")
            lua_pushstring(L, pick(in, kTypes));
        else if (name == "src" || name == "tgt")
            lua_pushstring(L, pick(in, kUnits));
        else if (name == "cond")
            lua_pushstring(L, pick(in, kConditions));
        else if (name == "id")
            lua_pushinteger(L, pick(in, kSingleIDs));
        else
            pushNumber(L, in);
        return;
    case 1:
    case 2:
        pushNumber(L, in);
        return;
    case 3:
        lua_pushboolean(L, in.byte() & 1);
        return;
    case 4: {
        const std::string text = in.text(12);
        lua_pushlstring(L, text.data(), text.size());
        return;
    }
    case 5:
        // Nesting stops at depth 2: a value started at depth 0 can be a table holding a table, and
        // a third level becomes nil. A nil element leaves its table empty.
        if (depth < 2) {
            lua_createtable(L, 0, 0);
            pushValue(L, in, nullptr, depth + 1);
            lua_rawseti(L, -2, 1);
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

// One step: mostly a table of known keys, sometimes a value that is no table at all.
void pushStep(lua_State* L, Bytes& in)
{
    // An entry of the list must not be nil, as that would leave a hole in the sequence, so nil is
    // replaced with 0 here.
    if (in.byte() % 64 == 0) {
        pushValue(L, in, nullptr, 0);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushinteger(L, 0);
        }
        return;
    }
    lua_createtable(L, 0, 8);
    // Every step table starts with a known type, but "type" is also among kKeys, so a later member
    // can overwrite it, or erase it by storing nil.
    lua_pushstring(L, pick(in, kTypes));
    lua_setfield(L, -2, "type");
    for (int members = in.byte() % 10; members > 0 && !in.empty(); --members) {
        const uint8_t how = in.byte();
        if (how % 8 == 0) {
            // An odd key: an integer, a fraction, a boolean or a text of its own (never nil or NaN,
            // which no table takes).
            const uint8_t kind = in.byte() % 4;
            // The signed casts make negative keys reachable: a byte of 0xFF gives the integer -1,
            // or -0.125 as a fraction.
            if (kind == 0)
                lua_pushinteger(L, int8_t(in.byte()));
            else if (kind == 1)
                lua_pushnumber(L, double(int8_t(in.byte())) / 8.0);
            else if (kind == 2)
                lua_pushboolean(L, in.byte() & 1);
            else
                lua_pushstring(L, in.text(8).c_str());
        } else {
            lua_pushstring(L, pick(in, kKeys));
        }
        // The type is checked first because lua_tostring turns a number into a string in place,
        // which would change the key still waiting on the stack. The pointer stays valid since the
        // key is not popped until the rawset.
        const char* key = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
        pushValue(L, in, key, 0);
        lua_rawset(L, -3);
    }
}

// "use" looks up the global fuzz_steps each time it runs, so the script is loaded once and each
// input only replaces that global.
const char* kScript = R"(
function CalPhysicalDamage(lv, atk, def) return math.max(0, atk - def) end
function CalEleDmg(atk, lv, res, tlv) return atk end
function CalCriticalDamage(critical, damage, chance, extra) return damage, critical end
function CalAttackDamage(a, t, hit, critical) return 10, 1, 1, 1, 1, critical end
g_skills = { [1] = {
  use = function(user, target, lv) return fuzz_steps end,
  yes = function() return true end,
  no = function() return false end,
  broken = function() error("condition broke") end,
} }
)";

struct World {
    Unit* caster = nullptr;
    Monster* monster = nullptr;
};

// Built on the first input and kept for the whole process, so the script host starts once and both
// units are reused.
World& world()
{
    static World w = [] {
        SetOutputMask(0);
        // The script host starts from a root file: the skill table, written to a scratch file.
        char path[] = "/tmp/skill_use_fuzz_XXXXXX";
        // mkstemp writes the chosen name into path, which is why it is a writable array. A short
        // write counts as a failure and the scripts are then not started.
        const int fd = mkstemp(path);
        if (fd >= 0) {
            const std::size_t length = std::strlen(kScript);
            const bool written = write(fd, kScript, length) == ssize_t(length);
            close(fd);
            ScriptMgr* scripts = ScriptMgr::singleton();
            scripts->setRootFile({ path });
            if (written)
                scripts->start();
            unlink(path);
        }
        World made;
        made.caster = new Unit();
        made.caster->setIndexKey(1);
        made.monster = new Monster();
        made.monster->setIndexKey(2);
        return made;
    }();
    return w;
}

// Puts back the values an earlier input may have changed, and registers the unit again, since the
// end of each input removes it.
void resetUnit(Unit* unit)
{
    unit->setMaxHP(1000);
    unit->setCurHP(1000);
    unit->setMaxMP(100);
    unit->setCurMP(100);
    unit->setDefense(10);
    unit->setFaint(0);
    unit->setFroze(0);
    unit->setDeath(0);
    EntityMgr::singleton()->addEntity(unit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    World& w = world();
    lua_State* L = ScriptMgr::singleton()->getLuaState();
    if (!L)
        return 0;
    Bytes in(data, size);
    // The layout is eight bytes of seed, then one each for the level, the rank, the choice between
    // list and odd value, and the step count.
    uint64_t seed = in.word();
    // Random numbers depend on the input alone, so a replayed input runs the same way. The lambda
    // owns its copy of the seed, and returns the top 31 bits of the state.
    engine::setRandomSource([seed]() mutable {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(seed >> 33);
    });
    // Read as signed, so levels run from -128 to 127 and zero and negative ones are tried too.
    const int level = int8_t(in.byte());
    w.monster->setRank(in.byte() % 6);
    resetUnit(w.caster);
    resetUnit(w.monster);

    const int top = lua_gettop(L);
    // About one input in 32 makes "use" answer a single arbitrary value, possibly nil, in place of
    // a list.
    if (in.byte() % 32 == 0) {
        pushValue(L, in, nullptr, 0);
    } else {
        lua_createtable(L, 0, 0);
        const int steps = in.byte() % 120;
        for (int i = 1; i <= steps && !in.empty(); ++i) {
            pushStep(L, in);
            lua_rawseti(L, -2, i);
        }
    }
    // Pops the table and has to come before the skill is used, as "use" returns this global.
    lua_setglobal(L, "fuzz_steps");

    SkillMgr::singleton()->use(1, level, w.caster, w.monster);
    // Forty frames of 0.1 make four seconds of game time.
    for (int frame = 0; frame < 40; ++frame) {
        w.caster->update(0.1f);
        w.monster->update(0.1f);
    }

    // The units outlive this input, so running behaviors and buffs are cleared here to keep them
    // out of the next one.
    w.caster->getSkillChain()->cancelAllBehaviors();
    w.caster->update(0.0f);
    for (Unit* unit : { w.caster, static_cast<Unit*>(w.monster) }) {
        unit->removeAllSkillBuffs(true, true);
        EntityMgr::singleton()->removeEntity(unit);
    }
    // Dropping the global lets Lua collect this input's steps, and restoring the top keeps the
    // shared stack from growing between inputs.
    lua_pushnil(L);
    lua_setglobal(L, "fuzz_steps");
    lua_settop(L, top);
    MsgCenter::singleton()->beforeOneScene();
    // This target runs no director loop, so the pool is emptied by hand.
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
