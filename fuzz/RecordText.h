// What the record fuzz targets share: JSON text read into the engine's values as the controller
// reads a save, and a record printed back to text. Nothing here is kept between inputs.
#pragma once

#include <cstddef>
#include <string>

#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"

namespace fuzz
{

// The value of the text, released at the end of the input; null for text that is no JSON.
inline engine::Ref* readRecord(const std::string& text)
{
    JsonObject reader;
    engine::Ref* value = reader.parseJsonAsObject(text.data(), int(text.size()));
    if (value)
        value->autorelease();
    return value;
}

// The record's JSON text; empty for no record.
inline std::string printed(const JsonObject* record)
{
    return record ? record->generateJsonString() : std::string();
}

} // namespace fuzz
