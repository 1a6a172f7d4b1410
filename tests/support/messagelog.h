// Records the client messages it is registered for as "NAME key=value ...", with the payload keys
// the test names for each message, in that order. It only writes lines; the test registers it with
// the message centre and removes it again.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/value.h"

namespace testing_support
{

class MessageLog : public engine::Ref
{
public:
    void receive(unsigned msg, engine::Ref* payload)
    {
        std::string line = names[msg];
        if (auto* dict = dynamic_cast<engine::Dictionary*>(payload)) {
            for (const std::string& key : keys[msg])
                line += " " + key + "=" + dict->valueForKey(key);
        }
        lines.push_back(line);
    }

    std::map<unsigned, std::string> names;
    std::map<unsigned, std::vector<std::string>> keys;
    std::vector<std::string> lines;
};

} // namespace testing_support
