/*
 * Builds a table from message names to numbers, out of a C++ map or a global table in a Lua file,
 * and answers lookups by name. Both loaders replace the old contents and pass entries through
 * addLoaded, which keeps names and numbers unique within the load. Number 0 is not stored, so
 * lookups can return it for an unknown name.
 */
#include "mylib/common/msgmap.h"

#include <cstdint>

#include "engine/fileutils.h"
#include "mylib/common/output.h"
#include "mylib/wrap/luautils.h"

namespace
{

MsgMap* s_msg_map = nullptr;

} // namespace

MsgMap* MsgMap::singleton()
{
    if (!s_msg_map)
        s_msg_map = new MsgMap();
    return s_msg_map;
}

void MsgMap::destroySingleton()
{
    delete s_msg_map;
    s_msg_map = nullptr;
}

void MsgMap::loadFromTable(const std::map<std::string, unsigned>& table)
{
    _msgs.clear();
    std::unordered_map<unsigned, std::string> taken;
    for (const auto& entry : table)
        addLoaded(entry.first, entry.second, taken);
}

bool MsgMap::loadFromLua(const std::string& path, const std::string& tableName)
{
    std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty())
        fullPath = path;
    // A state used for this load alone; each exit from here on has to close it.
    lua_State* L = LuaUtils::newLua();
    if (!L)
        return false;
    if (LuaUtils::loadFile(L, fullPath.c_str()) != 0) {
        LuaUtils::closeLua(&L);
        return false;
    }
    if (LuaUtils::getGlobal(L, tableName.c_str()) != LUA_OK) {
        const char* error = lua_tostring(L, -1);
        OutputString(OUTPUT_ERROR, 10, "MsgMap::loadFromLua: %s", error ? error : "");
        lua_pop(L, 1);
        // Nil takes the place of the error text, so the table test below fails and closes the
        // state.
        lua_pushnil(L);
    }
    if (!lua_istable(L, -1)) {
        OutputString(OUTPUT_ERROR, 10, "MsgMap::loadFromLua: '%s' in lua must be table.", tableName.c_str());
        LuaUtils::closeLua(&L);
        return false;
    }
    // Cleared only now, so a load that fails earlier keeps the previous messages.
    _msgs.clear();
    std::unordered_map<unsigned, std::string> taken;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        int isInteger = 0;
        // The type test rejects numeric strings, which Lua would otherwise convert. A value of 2.5
        // leaves isInteger at 0 and is skipped.
        lua_Integer number = lua_type(L, -1) == LUA_TNUMBER ? lua_tointegerx(L, -1, &isInteger) : 0;
        int keyType = lua_type(L, -2);
        // Numbers are 32 bits wide; a negative one stands for the same bits read unsigned.
        if (isInteger && number != 0 && number >= lua_Integer(INT32_MIN) && number <= lua_Integer(UINT32_MAX)
            && (keyType == LUA_TSTRING || keyType == LUA_TNUMBER)) {
            // A copy of the key is converted, so that the traversal still sees the original.
            lua_pushvalue(L, -2);
            std::size_t length = 0;
            const char* name = lua_tolstring(L, -1, &length);
            // The explicit length keeps a key with zero bytes whole. A value of -1 is stored as
            // 4294967295.
            addLoaded(std::string(name, length), uint32_t(number), taken);
            lua_pop(L, 1);
        }
        // Pops the value but leaves the key, which lua_next needs to go on.
        lua_pop(L, 1);
    }
    LuaUtils::closeLua(&L);
    return true;
}

unsigned MsgMap::getMsgNumber(const std::string& name) const
{
    auto it = _msgs.find(name);
    if (it == _msgs.end()) {
        OutputString(OUTPUT_ERROR, 10, "MsgMap::getMsgNumber: can't find msg '%s'", name.c_str());
        return 0;
    }
    return it->second;
}

// For names that may be absent: a miss gives 0 without a log.
unsigned MsgMap::findMsgNumber(const std::string& name) const
{
    auto it = _msgs.find(name);
    return it == _msgs.end() ? 0 : it->second;
}

// The first entry wins: with A and B both 5, a std::map load keeps A, while Lua's traversal order
// is unspecified and may keep either.
void MsgMap::addLoaded(const std::string& name, unsigned number, std::unordered_map<unsigned, std::string>& taken)
{
    if (number == 0)
        return;
    // A Lua table can repeat a name, since the keys 1 and "1" both become the text 1.
    auto kept = _msgs.find(name);
    if (kept != _msgs.end()) {
        OutputString(OUTPUT_ERROR, 15, "MsgMap::loadFromLua: '%s' has duplicated msg %u and %u.", name.c_str(),
            kept->second, number);
        return;
    }
    auto owner = taken.find(number);
    if (owner != taken.end()) {
        OutputString(OUTPUT_ERROR, 15, "MsgMap::loadFromLua: '%u' has duplicated name %s and %s.", number,
            owner->second.c_str(), name.c_str());
        return;
    }
    _msgs.emplace(name, number);
    taken.emplace(number, name);
    OutputString(OUTPUT_INFO, 4, "load msg: %s -> %u", name.c_str(), number);
}
