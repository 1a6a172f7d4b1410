// Save records as the tests read them back: a record printed to JSON text and parsed again into
// the engine's values, as a save file gives it back. The value lives to the end of the frame.
#pragma once

#include <string>

#include "engine/value.h"
#include "mylib/common/jsonobject.h"

namespace testing_support
{

// The record's text read back; null for a record that is no JSON object.
inline engine::Dictionary* reread(JsonObject* record)
{
    const std::string json = record ? record->generateJsonString() : std::string();
    JsonObject parser;
    engine::Ref* parsed = parser.parseJsonAsObject(json.c_str(), -1);
    if (!parsed)
        return nullptr;
    parsed->autorelease();
    return dynamic_cast<engine::Dictionary*>(parsed);
}

// A record given as JSON text, read as a save gives it back; null for text that is no JSON object.
inline engine::Dictionary* recordOfText(const std::string& json)
{
    JsonObject parser;
    engine::Ref* parsed = parser.parseJsonAsObject(json.c_str(), int(json.size()));
    if (!parsed)
        return nullptr;
    parsed->autorelease();
    return dynamic_cast<engine::Dictionary*>(parsed);
}

} // namespace testing_support
