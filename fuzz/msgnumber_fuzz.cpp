// Fuzz target of the message-number script "script/uni/msgnumber.lua", read by MsgMap as the
// program reads it at start (the global table "g_msg"). A script that does not load, or holds no
// such table, leaves the table as it was; one that loads gives every name of the shipped script
// either no number or a number of its own, and a message posted under a name's number reaches the
// receiver of that name and no other.
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"

namespace
{

// The names of the shipped script, read once.
const std::vector<std::string>& shippedNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found;
        std::ifstream in(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua");
        const std::regex pair(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*[0-9]+)");
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, pair))
                found.push_back(match[1]);
        FUZZ_CHECK(!found.empty());
        return found;
    }();
    return names;
}

// Counts the messages that reach it under each number.
class Receiver : public engine::Ref
{
public:
    void onMessage(unsigned msg, engine::Ref*) { ++received[msg]; }

    std::map<unsigned, int> received;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    const std::vector<std::string>& names = shippedNames();
    MsgMap* table = MsgMap::singleton();
    table->loadFromTable({ { "C_FUZZ_BEFORE", 7 } });
    const std::string path = fuzz::writeScratchFile("script/uni/msgnumber.lua", data, size);
    if (!table->loadFromLua(path, "g_msg")) {
        FUZZ_CHECK(table->getMsgNumber("C_FUZZ_BEFORE") == 7);
        return 0;
    }
    std::map<unsigned, std::string> owners;
    std::vector<Receiver*> receivers;
    MsgCenter* bus = MsgCenter::singleton();
    for (const std::string& name : names) {
        const unsigned number = table->getMsgNumber(name);
        if (number == 0)
            continue;
        FUZZ_CHECK(owners.emplace(number, name).second);
        auto* receiver = new Receiver();
        bus->addReceiver(number, receiver, msg_selector(Receiver::onMessage));
        receivers.push_back(receiver);
    }
    std::size_t index = 0;
    for (const std::string& name : names) {
        const unsigned number = table->getMsgNumber(name);
        if (number == 0)
            continue;
        bus->handleMsg(number, nullptr);
        Receiver* own = receivers[index++];
        FUZZ_CHECK(own->received[number] == 1);
    }
    for (Receiver* receiver : receivers) {
        int total = 0;
        for (const auto& count : receiver->received)
            total += count.second;
        FUZZ_CHECK(total == 1);
        bus->removeReceiver(receiver);
        receiver->release();
    }
    bus->dealPendingReceivers();
    return 0;
}
