// The message handlers a view registers while it is in the scene, as a table of message names and
// member functions; names the message table does not know are passed over.
#pragma once

#include <cstddef>

#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"

struct ViewMessage {
    const char* name;
    MsgHandler handler;
};

template <std::size_t N> void addViewMessages(engine::Ref* view, const ViewMessage (&messages)[N])
{
    for (const ViewMessage& m : messages) {
        unsigned number = MsgMap::singleton()->getMsgNumber(m.name);
        if (number != 0)
            MsgCenter::singleton()->addReceiver(number, view, m.handler);
    }
}
