#include "mylib/common/msgmap.h"

#include "mylib/common/output.h"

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

unsigned MsgMap::getMsgNumber(const std::string& name) const
{
    auto it = _msgs.find(name);
    if (it == _msgs.end()) {
        OutputString(OUTPUT_ERROR, 10, "MsgMap::getMsgNumber: can't find msg '%s'", name.c_str());
        return 0;
    }
    return it->second;
}

void MsgMap::addLoaded(const std::string& name, unsigned number, std::unordered_map<unsigned, std::string>& taken)
{
    if (number == 0)
        return;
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
