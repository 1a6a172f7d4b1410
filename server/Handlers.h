// The game server's request handlers, added to the table by family: accounts, roles, saves and
// sessions; mail, gift codes and banned words; events (buffs, ads, battle pass, roulettes, sign-in,
// level fund, updates, news); rankings and the endless mode; the logged and queued operations
// awaiting the server's confirmation. Each handler reads its document, acts only on the role of
// the caller's session and fills the reply with the keys that the client reads.
#pragma once

#include "server/RequestContext.h"

// The number of the version check, which has no name in the message table.
constexpr unsigned kVersionCheckMessage = 60000;
constexpr const char* kVersionCheckName = "60000";

void addAccountHandlers(HandlerTable& table);
void addMailHandlers(HandlerTable& table);
void addEventHandlers(HandlerTable& table);
void addRankHandlers(HandlerTable& table);
void addConfirmHandlers(HandlerTable& table);

// Shared checks of document values.
namespace handlers
{

// A well-formed UTF-8 text of at most `limit` bytes (others are refused as a bad argument).
bool boundedText(RequestContext& ctx, const char* key, std::size_t limit, std::string* text);
// A number the client reports, absent as 0, within 0 to `high`; one out of range is logged and
// refused as a bad argument.
bool reported(RequestContext& ctx, const char* key, int64_t high, int64_t* value);
// A save text: JSON followed by its check code; false when it fails the code or does not parse.
bool validSave(const std::string& save, int64_t* saveCount);
// A dotted version "a.b.c" as a*10000 + b*1000 + c (missing parts count 0).
int versionValue(const std::string& version);
// The JSON text of an array of at most 16 integers, "[]" for anything else.
std::string integerArrayText(const std::string& text);

} // namespace handlers
