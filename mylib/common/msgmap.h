// The table of message name to message number. Code never writes a message number: it asks this
// table by name, and an unknown name gives 0, which the bus never delivers. The table is refilled
// as a whole from the message-number data; it never invents numbers.
#pragma once

#include <map>
#include <string>
#include <unordered_map>

class MsgMap
{
public:
    static MsgMap* singleton();
    static void destroySingleton();

    // Replaces the table. A zero number is skipped; a number that a name already took keeps the
    // first name met.
    void loadFromTable(const std::map<std::string, unsigned>& table);

    unsigned getMsgNumber(const std::string& name) const;

private:
    MsgMap() = default;

    // One pair of a load; `taken` maps the numbers of this load to the names that took them.
    void addLoaded(const std::string& name, unsigned number, std::unordered_map<unsigned, std::string>& taken);

    std::unordered_map<std::string, unsigned> _msgs;
};
