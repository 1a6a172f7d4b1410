// Keeps every payload posted under the message numbers it listens to (null payloads too), so that
// a test reads the server's replies as the game's handlers got them.
#pragma once

#include <map>
#include <vector>

#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"

namespace testing_support
{

class ReplyProbe : public engine::Ref
{
public:
    ~ReplyProbe() override
    {
        for (auto& entry : payloads) {
            for (engine::Ref* payload : entry.second)
                engine::safeRelease(payload);
        }
    }
    void listen(unsigned msg) { MsgCenter::singleton()->addReceiver(msg, this, msg_selector(ReplyProbe::msg_any)); }
    void msg_any(unsigned msg, engine::Ref* payload)
    {
        engine::safeRetain(payload);
        payloads[msg].push_back(payload);
    }
    engine::Dictionary* last(unsigned msg) const
    {
        auto found = payloads.find(msg);
        return found == payloads.end() || found->second.empty()
            ? nullptr
            : dynamic_cast<engine::Dictionary*>(found->second.back());
    }
    std::size_t count(unsigned msg) const
    {
        auto found = payloads.find(msg);
        return found == payloads.end() ? 0 : found->second.size();
    }

    std::map<unsigned, std::vector<engine::Ref*>> payloads;
};

} // namespace testing_support
