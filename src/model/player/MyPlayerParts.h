// Small helpers that the source files of MyPlayer share; internal to them, no other unit includes
// this header.
#pragma once

#include <cstdint>
#include <limits>

#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"

namespace myplayer_parts
{

inline int saturate(int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

inline void postMessage(const char* name)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), nullptr);
}

} // namespace myplayer_parts
