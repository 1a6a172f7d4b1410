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
    // Fills the table from the global table `tableName` of a script file run in a state of its own;
    // false (the table unchanged) when the file does not load or the global is not a table.
    bool loadFromLua(const std::string& path, const std::string& tableName);

    unsigned getMsgNumber(const std::string& name) const;
    // Like getMsgNumber, without a log line for a name that is not there.
    unsigned findMsgNumber(const std::string& name) const;

private:
    MsgMap() = default;

    // One pair of a load; `taken` maps the numbers of this load to the names that took them.
    void addLoaded(const std::string& name, unsigned number, std::unordered_map<unsigned, std::string>& taken);

    std::unordered_map<std::string, unsigned> _msgs;
};
