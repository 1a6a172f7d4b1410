/*
 * Carries a request through its handler: store work goes through write or read into run, which
 * checks an assumed session before the work and turns failure into a reply code. The language
 * comes from the request, then from the value kept for the role, then "en". Small per-role values
 * are read and written by name through getValue and setValue, which the language functions use as
 * well.
 */
#include "server/RequestContext.h"

#include <ctime>

#include "engine/seams.h"
#include "server/ServerCodes.h"
#include "server/Sessions.h"

RequestContext::RequestContext(ServerStore& store, const GameData& data, int64_t now)
    : store(store)
    , data(data)
    , now(now)
{
    reply.setDictInt32("r", kCodeOk);
}

int64_t RequestContext::today() const
{
    const std::tm local = engine::localTime(now);
    // Packs the date into one number, so 5 March 2024 becomes 20240305. tm_year counts from 1900
    // and tm_mon from 0, hence the two additions.
    return int64_t(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

namespace
{
constexpr const char* kLanguageValue = "lang";

bool knownLanguage(const std::string& language)
{
    for (const char* known : GameData::kLanguages) {
        if (language == known)
            return true;
    }
    return false;
}
} // namespace

std::string RequestContext::askedLanguage() const
{
    const std::string language = document["lo"].asText();
    return knownLanguage(language) ? language : std::string();
}

std::string RequestContext::language() const
{
    const std::string asked = askedLanguage();
    if (!asked.empty())
        return asked;
    return sessionLanguage.empty() ? "en" : sessionLanguage;
}

bool RequestContext::keepLanguage(SqlConnection& sql)
{
    const std::string asked = askedLanguage();
    // Naming no known language is a success that leaves the kept one unchanged.
    return asked.empty() || setValue(sql, roleID(), kLanguageValue, { 0, 0, asked });
}

bool RequestContext::readLanguage(SqlConnection& sql)
{
    RoleValue kept;
    if (!getValue(sql, roleID(), kLanguageValue, &kept))
        return false;
    // The kept text is checked again, so a language no longer in kLanguages is dropped and
    // language() falls back to "en".
    sessionLanguage = knownLanguage(kept.text) ? kept.text : std::string();
    return true;
}

bool RequestContext::write(const ServerStore::Work& work)
{
    return run(work, true);
}

bool RequestContext::read(const ServerStore::Work& work)
{
    return run(work, false);
}

void RequestContext::assumeSession(const std::string& tokenHash, int64_t roleID)
{
    session = { true, tokenHash, 0, roleID, 0 };
    _session_unchecked = true;
}

bool RequestContext::run(const ServerStore::Work& work, bool writing)
{
    bool ok = false;
    if (_session_unchecked) {
        SqlRows checked;
        // The guard runs first, and a failed guard skips the handler's work. Its rows land in
        // checked, which outlives the lambda so the session can be filled from them afterwards.
        const ServerStore::Work guarded = [&](SqlConnection& sql) {
            checked.clear();
            return Sessions::guard(sql, session.tokenHash, session.roleID, now, &checked) && work(sql);
        };
        ok = writing ? store.write(guarded) : store.read(guarded);
        _session_unchecked = !Sessions::guarded(checked, &session);
    } else {
        ok = writing ? store.write(work) : store.read(work);
    }
    // Any work returning false ends here, so a handler must return true for a game refusal and set
    // its own code after the work.
    if (!ok)
        fail(kCodeServerError);
    return ok;
}

JsonObject* RequestContext::newArray()
{
    auto* array = new JsonObject();
    array->parseJson("[]", 2);
    return array;
}

JsonObject* RequestContext::assetObject(const Asset& asset)
{
    auto* object = new JsonObject();
    object->setDictInt32("t", asset.t);
    object->setDictInt64("id", asset.id);
    object->setDictInt32("n", asset.n);
    return object;
}

void RequestContext::setChild(const char* key, JsonObject* child)
{
    reply.setDictObject(key, child);
    child->release();
}

bool RequestContext::getValue(SqlConnection& sql, int64_t roleID, const std::string& name, RoleValue* value)
{
    SqlRows rows;
    if (!sql.exec("SELECT day, num, text FROM role_values WHERE role_id = ? AND name = ?", { roleID, name }, &rows))
        return false;
    *value = RoleValue();
    // A value that was never stored reads as zeros and empty text, and the call still succeeds.
    if (!rows.empty())
        *value = { rows[0].integer(0), rows[0].integer(1), rows[0].text(2) };
    return true;
}

bool RequestContext::setValue(SqlConnection& sql, int64_t roleID, const std::string& name, const RoleValue& value)
{
    // Inserts or replaces day, num and text together, so a caller must pass all three, including
    // those it means to keep.
    return sql.exec("INSERT INTO role_values (role_id, name, day, num, text) VALUES (?, ?, ?, ?, ?) "
                    "ON CONFLICT (role_id, name) DO UPDATE SET day = excluded.day, num = excluded.num, "
                    "text = excluded.text",
        { roleID, name, value.day, value.num, value.text });
}
