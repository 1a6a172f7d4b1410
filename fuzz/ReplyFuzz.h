// What the fuzz targets of the screens' reply readers share beside the screen world of SaveFuzz.h:
// the input after its first byte as the session hands a reply over (a dictionary, or nothing).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/value.h"
#include "fuzz/SaveFuzz.h"
#include "mylib/common/jsonobject.h"
#include "mylib/component/ViewNode.h"
#include "src/view/frame/GameView.h"

namespace fuzz
{

// The reply of the input's bytes after the first; the caller releases it. Null when the text is no
// JSON object.
inline engine::Ref* replyPayload(const uint8_t* data, std::size_t size)
{
    JsonObject parser;
    engine::Ref* payload = parser.parseJsonAsObject(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    if (!dynamic_cast<engine::Dictionary*>(payload))
        engine::safeRelease(payload);
    return payload;
}

} // namespace fuzz
