// Accounts, roles, sessions and saves: the version check, the account check, the real-name form,
// the play-time report, entering and leaving the game, deleting and binding a role, the role and
// cloud saves, load reports, feedback and the first gift.
#include <sys/random.h>

#include <cctype>
#include <cstdio>
#include <ctime>

#include "engine/hotupdate.h"
#include "engine/seams.h"
#include "mylib/common/encode.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "server/Handlers.h"
#include "server/ServerCodes.h"
#include "server/Sessions.h"

namespace
{

// Answers the client's account, role and save messages. A typical handler checks the document's
// fields first, does its SQL inside one ctx.write or ctx.read block, and fills ctx.reply from what
// the block left in its locals. MsgCheckAccount ties a login token to an account and opens a
// session; MsgEnterGame then gives that session its role, and the role handlers work through
// ctx.roleID(). MsgDownloadSave can move a role to another account. The functions in the handlers
// namespace hold the shared checks on texts, numbers and saves, and addAccountHandlers maps
// message names to handlers.
constexpr std::size_t kMaxIdLength = 128;
// The text limits count bytes, since boundedText compares them with std::string::size(): a name in
// three-byte UTF-8 characters has room for 21 of them (63 bytes).
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxTokenLength = 4096;
// Saves are JSON of a few hundred kilobytes at most.
constexpr std::size_t kMaxSaveLength = 4 * 1024 * 1024;
constexpr std::size_t kDownCodeLength = 10;
constexpr std::size_t kIdentityLength = 18;

// Ten letters and digits that cannot be mistaken for one another.
std::string NewDownCode()
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char bytes[kDownCodeLength];
    if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        return std::string();
    std::string code;
    for (unsigned char b : bytes)
        code += kAlphabet[b % 32];
    return code;
}

void MsgVersionCheck(RequestContext& ctx)
{
    const std::string version = ctx.document["ver"].asText();
    // An update is offered only when both a newest version and a download address are configured
    // and the client's version compares lower. An equal or higher version gets 0 and an empty
    // address.
    const bool newer = !ctx.data.newestVersion.empty() && !ctx.data.hotUrl.empty()
        && engine::compareVersionText(version, ctx.data.newestVersion) < 0;
    ctx.reply.setDictInt32("update", newer ? 1 : 0);
    ctx.reply.setDictString("hot_url", newer ? ctx.data.hotUrl.c_str() : "");
}

// The account of a user id, made on first sight.
bool AccountOf(SqlConnection& sql, const std::string& uuid, const std::string& channel, int64_t now, SqlRow* row)
{
    SqlRows rows;
    // DO UPDATE rather than DO NOTHING, because RETURNING gives no row for a conflict that does
    // nothing. As a side effect each call sets the account's channel to the caller's. Readers of
    // the row rely on the column order: 0 account_id, 1 real_rank, 2 age.
    if (!sql.exec("INSERT INTO accounts (uuid, channel, created) VALUES (?, ?, ?) ON CONFLICT (uuid) DO UPDATE "
                  "SET channel = excluded.channel RETURNING account_id, real_rank, age",
            { uuid, channel, now }, &rows)
        || rows.empty())
        return false;
    *row = rows[0];
    return true;
}

// The account of a user id, made on first sight and bound to the login token it was made with;
// false (and a refusal) when the account is bound to another token.
bool TokenAccountOf(SqlConnection& sql, RequestContext& ctx, const std::string& uuid, const std::string& channel,
    const std::string& tokenHash, SqlRow* row)
{
    SqlRows rows;
    if (!sql.exec("SELECT t.token_hash FROM accounts a JOIN account_tokens t ON t.account_id = a.account_id "
                  "WHERE a.uuid = ?",
            { uuid }, &rows))
        return false;
    // Compared before AccountOf runs, so a login with another token is turned away before the
    // account's channel is rewritten. No row means the account is new or has no token yet, and
    // goes on.
    if (!rows.empty() && rows[0].text(0) != tokenHash) {
        ctx.refuse("the login token is not the account's");
        return false;
    }
    if (!AccountOf(sql, uuid, channel, ctx.now, row))
        return false;
    rows.clear();
    // An account made before tokens were kept takes the first token it is checked with.
    if (!sql.exec("INSERT INTO account_tokens (account_id, token_hash) VALUES (?, ?) ON CONFLICT (account_id) DO "
                  "UPDATE SET token_hash = account_tokens.token_hash RETURNING token_hash",
            { row->integer(0), tokenHash }, &rows)
        || rows.empty())
        return false;
    // The update above sets the hash to itself, so RETURNING gives the hash that is stored,
    // whoever stored it. When two first logins with different tokens arrive together, the later
    // one reads the earlier one's hash here and is refused.
    if (rows[0].text(0) != tokenHash) {
        ctx.refuse("the login token is not the account's");
        return false;
    }
    return true;
}

// Proves the account by its login token and answers with its ids and real-name state. The session
// opened here has role 0; MsgEnterGame binds the role later, so role_id in the reply only tells
// the client whether a role exists (0 for none).
void MsgCheckAccount(RequestContext& ctx)
{
    std::string uuid;
    std::string channel;
    std::string token;
    if (!handlers::boundedText(ctx, "uuid", kMaxIdLength, &uuid) || !handlers::boundedText(ctx, "chan", 64, &channel)
        || !handlers::boundedText(ctx, "token", kMaxTokenLength, &token))
        return;
    if (uuid.empty() || token.empty())
        return ctx.fail(kCodeBadArgument);
    // The store gets this hash, not the token itself, so every later comparison is between hashes.
    const std::string tokenHash = Sessions::hashToken(token);
    SqlRow account;
    int64_t roleID = 0;
    Session opened;
    std::string sessionToken;
    if (!ctx.write([&](SqlConnection& sql) {
            // Emptied at the start of the block, because an empty sessionToken afterwards is the
            // sign that no session was opened; a value left from an earlier run of the block would
            // be taken for a new one.
            sessionToken.clear();
            if (!TokenAccountOf(sql, ctx, uuid, channel, tokenHash, &account))
                return false;
            bool ok = true;
            // 0 stands for "no role"; ok is what tells that from a failed query.
            roleID = sql.queryInteger("SELECT role_id FROM roles WHERE account_id = ?", { account.integer(0) }, 0, &ok);
            if (!ok)
                return false;
            // A client that checks the same account again keeps its session, and with it the role
            // already bound. A session of another account does not count, and a new one is opened.
            if (ctx.session.valid && ctx.session.accountID == account.integer(0))
                return true;
            return Sessions::open(sql, account.integer(0), 0, ctx.now, &sessionToken, &opened);
        }))
        return;
    // The context takes the new session only after the write has succeeded, so a failed write
    // leaves the caller's old session in place.
    if (!sessionToken.empty()) {
        ctx.newSessionToken = sessionToken;
        ctx.session = opened;
    }
    const int64_t age = account.integer(2);
    ctx.reply.setDictInt64("account_id", account.integer(0));
    ctx.reply.setDictInt64("role_id", roleID);
    // 1 tells the client that no real-name form is needed: either an age is on record or the
    // server does not ask for one. An age of 0 means not given yet.
    ctx.reply.setDictInt32("real_state", age > 0 || !ctx.data.realnameRequired ? 1 : 0);
    ctx.reply.setDictInt64("real_rank", account.integer(1));
}

// The real-name form's letter table: each letter is turned 13 places on and its case swapped,
// which is its own inverse.
std::string SwapLetters(std::string text)
{
    // 'a' moves 13 places to 'n' and becomes 'N'; 'N' moves on past 'Z' to 'A' and becomes 'a'
    // again. Digits and signs such as '+', '/' and '=' stay as they are, so the result is still
    // Base64 text.
    for (char& c : text) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            const char base = std::islower(static_cast<unsigned char>(c)) ? 'a' : 'A';
            const char turned = char(base + (c - base + 13) % 26);
            c = char(std::islower(static_cast<unsigned char>(turned)) ? std::toupper(turned) : std::tolower(turned));
        }
    }
    return text;
}

// Strict decoding: a character outside the alphabet, line breaks included, fails the whole text.
// Empty text decodes to an empty string and succeeds. On failure out may hold the part decoded so
// far, so use it only when the result is true.
bool DecodeBase64(const std::string& text, std::string* out)
{
    out->clear();
    unsigned value = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (char c : text) {
        int digit;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            digit = c - '0' + 52;
        else if (c == '+')
            digit = 62;
        else if (c == '/')
            digit = 63;
        else if (c == '=') {
            ++padding;
            continue;
        } else
            return false;
        // Padding may stand only at the end: a digit after the first '=' fails.
        if (padding)
            return false;
        // Each character adds six bits, and a byte is taken whenever eight are waiting. For "TW"
        // the digits are 19 and 22, value is 1238 with 12 bits, and 1238 >> 4 gives 77, 'M'. Older
        // bits shift out of the unsigned value harmlessly, since 0xff keeps just the byte wanted.
        value = (value << 6) | unsigned(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *out += char((value >> bits) & 0xff);
        }
    }
    return text.size() % 4 == 0 && padding <= 2;
}

// The age of an 18-character identity number (birth date at 6 to 13, check character last), or -1.
int AgeOfIdentity(const std::string& number, int64_t now)
{
    // The exact length is checked first because the fixed positions read below depend on it.
    if (number.size() != kIdentityLength)
        return -1;
    static const int kWeights[] = { 7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2 };
    static const char kChecks[] = "10X98765432";
    int sum = 0;
    for (std::size_t i = 0; i < kIdentityLength - 1; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(number[i])))
            return -1;
        sum += (number[i] - '0') * kWeights[i];
    }
    // The weighted sum of the first 17 digits picks the check character by its remainder: a sum of
    // 167 leaves 2, so the last character must be 'X'. A lower-case 'x' is accepted too. The
    // remainder is 0 to 10, which matches the 11 characters of kChecks.
    if (std::toupper(static_cast<unsigned char>(number[kIdentityLength - 1])) != kChecks[sum % 11])
        return -1;
    const int year = std::atoi(number.substr(6, 4).c_str());
    const int month = std::atoi(number.substr(10, 2).c_str());
    const int day = std::atoi(number.substr(12, 2).c_str());
    // tm_year counts from 1900 and tm_mon from 0, hence the + 1900 and + 1 in the comparisons
    // below.
    const std::tm today = engine::localTime(now);
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year > today.tm_year + 1900)
        return -1;
    int age = today.tm_year + 1900 - year;
    // The birthday has not come yet this year. Born on 15 June 2008, a person is 15 on 14 June
    // 2024 and 16 the day after. A date later in the current year gives -1 and is refused.
    if (today.tm_mon + 1 < month || (today.tm_mon + 1 == month && today.tm_mday < day))
        --age;
    return age < 0 ? -1 : age;
}

// Each bound belongs to the higher rank: 7 gives 1, 8 gives 2, 16 gives 3 and 18 gives 4.
int RankOfAge(int age)
{
    return age < 8 ? 1 : (age < 16 ? 2 : (age < 18 ? 3 : 4));
}

// Takes the form once per account. The text decodes to a name, '_' and an identity number; only
// the age and rank worked out from the number are stored, not the name or the number.
void MsgRealName(RequestContext& ctx)
{
    std::string info;
    if (!handlers::boundedText(ctx, "info", 1024, &info))
        return;
    std::string joined;
    // The last '_' is the divider, so a name may contain one itself. A text that does not decode,
    // has no divider or has nothing before it ends as age -1, the same answer as a bad number.
    const std::size_t split = DecodeBase64(SwapLetters(info), &joined) ? joined.rfind('_') : std::string::npos;
    const int age = split == std::string::npos || split == 0 ? -1 : AgeOfIdentity(joined.substr(split + 1), ctx.now);
    if (age < 0)
        return ctx.fail(kCodeRealNameInvalid);
    const int rank = RankOfAge(age);
    bool taken = false;
    ctx.write([&](SqlConnection& sql) {
        bool ok = true;
        const int64_t roleID
            = sql.queryInteger("SELECT role_id FROM roles WHERE account_id = ?", { ctx.session.accountID }, 0, &ok);
        if (!ok)
            return false;
        // Once the account holds a role, only the client that entered as it may send the form.
        if (roleID != 0 && ctx.session.roleID != roleID) {
            ctx.refuse("the real-name form of a role from another client");
            return true;
        }
        // The condition age = 0 makes the check and the write one step: of two forms sent at once,
        // the second changes no row and is answered as already taken.
        if (!sql.exec("UPDATE accounts SET age = ?, real_rank = ? WHERE account_id = ? AND age = 0",
                { age, rank, ctx.session.accountID }))
            return false;
        taken = sql.changes() == 0;
        return true;
    });
    if (taken)
        return ctx.fail(kCodeAlreadyTaken);
    ctx.reply.setDictInt32("age", age);
    ctx.reply.setDictInt32("real_rank", rank);
}

// Each call counts as one minute of play, so the total depends on how often the client reports.
// The first call of a new day starts again at 1.
void MsgFangChenMi(RequestContext& ctx)
{
    SqlRows rows;
    const int64_t day = ctx.today();
    if (!ctx.write([&](SqlConnection& sql) {
            rows.clear();
            // The CASE reads play_day as it was before this update, although the same statement
            // sets it; RETURNING gives the values after it.
            return sql.exec("UPDATE accounts SET play_minutes = CASE WHEN play_day = ? THEN play_minutes + 1 ELSE 1 "
                            "END, play_day = ? WHERE account_id = ? RETURNING play_minutes, age",
                { day, day, ctx.session.accountID }, &rows);
        })
        || rows.empty())
        return;
    const int64_t minutes = rows[0].integer(0);
    const int64_t age = rows[0].integer(1);
    // Minutes are counted for everyone, but the limit applies to a known age under 18; age 0 (no
    // form yet) passes. With a limit of 90 the 90th report still passes and the 91st fails.
    if (age > 0 && age < 18 && minutes > ctx.data.minorMinutesPerDay)
        ctx.fail(kCodePlayTimeOver);
}

// The role's texts as MsgEnterGame gathers them before the write. The last three come from
// integerArrayText, so they are JSON arrays of integers whatever the client sent.
struct RoleSummary {
    std::string name;
    std::string body;
    std::string equip;
    std::string fashion;
};

// Binds the caller's session to the role; a session that ended since it was looked up (another
// entry of the account closed it) refuses the request, and its work is rolled back.
bool BindOrRefuse(SqlConnection& sql, RequestContext& ctx, int64_t roleID)
{
    bool ended = false;
    // False without a refusal means the store failed, false with one means the session had ended.
    // The caller returns false from its block in both cases.
    if (!Sessions::bindRole(sql, ctx.session, roleID, ctx.now, &ended))
        return false;
    if (ended)
        ctx.refuse("the session ended before it took the role");
    return !ended;
}

// Serves both entering and returning to the game. It finds or makes the account's one role,
// overwrites its summary with the values the client reports, binds the session to it and closes
// the account's other sessions. Everything from the document is checked before the write starts.
void MsgEnterGame(RequestContext& ctx)
{
    std::string uuid;
    std::string channel;
    std::string device;
    RoleSummary summary;
    if (!handlers::boundedText(ctx, "uuid", kMaxIdLength, &uuid) || !handlers::boundedText(ctx, "chan", 64, &channel)
        || !handlers::boundedText(ctx, "andid", kMaxIdLength, &device)
        || !handlers::boundedText(ctx, "name", kMaxNameLength, &summary.name))
        return;
    if (uuid.empty())
        return ctx.fail(kCodeBadArgument);
    const ReportLimits& limits = ctx.data.limits;
    int64_t level = 0, gold = 0, diamonds = 0, equipment = 0, floor = 0, saves = 0;
    if (!handlers::reported(ctx, "lv", limits.level, &level) || !handlers::reported(ctx, "gold", limits.amount, &gold)
        || !handlers::reported(ctx, "diam", limits.amount, &diamonds)
        || !handlers::reported(ctx, "equs", limits.amount, &equipment)
        || !handlers::reported(ctx, "mfl", limits.floor, &floor)
        || !handlers::reported(ctx, "scnt", limits.saves, &saves))
        return;
    summary.body = handlers::integerArrayText(ctx.document["body"].asText());
    summary.equip = handlers::integerArrayText(ctx.document["equip"].asText());
    summary.fashion = handlers::integerArrayText(ctx.document["fashion"].asText());
    const JsonValue& doc = ctx.document;

    SqlRow role;
    Session entered;
    const bool written = ctx.write([&](SqlConnection& sql) {
        // A refusal set by an earlier run of the block must not outlive it, since ctx.refusal
        // decides below whether the entry succeeded.
        ctx.refusal = nullptr;
        SqlRow account;
        SqlRows rows;
        if (!AccountOf(sql, uuid, channel, ctx.now, &account)
            || !sql.exec("SELECT role_id, device FROM roles WHERE account_id = ?", { account.integer(0) }, &rows))
            return false;
        const int64_t accountID = account.integer(0);
        // Only a client that passed the account's check enters as its role.
        if (!ctx.session.valid || ctx.session.accountID != accountID) {
            ctx.refuse("the session is not of the account");
            return false;
        }
        int64_t roleID = rows.empty() ? 0 : rows[0].integer(0);
        // An empty stored device matches any client: MsgDownloadSave clears it when a role moves,
        // and the next entry writes its own device here.
        if (roleID != 0 && !rows[0].text(1).empty() && rows[0].text(1) != device) {
            ctx.refuse("the role was made on another device");
            return true;
        }
        if (roleID == 0) {
            // Cleared because the insert returns no row when the account already has a role, and
            // the fallback query runs only if rows is empty.
            rows.clear();
            // Another entry of the account may make its role first (on another server process):
            // then that role is the account's.
            if (!sql.exec("INSERT INTO roles (account_id, device, down_code, created) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (account_id) DO NOTHING RETURNING role_id",
                    { accountID, device, NewDownCode(), ctx.now }, &rows)
                || (rows.empty() && !sql.exec("SELECT role_id FROM roles WHERE account_id = ?", { accountID }, &rows))
                || rows.empty())
                return false;
            roleID = rows[0].integer(0);
        }
        rows.clear();
        // The role is locked before its row is written, as in MsgDeleteRole and MsgDownloadSave,
        // so these cannot interleave on one role. The chain stops at the first step that fails,
        // and the row is read back after the update for the reply.
        const bool updated = sql.lockRole(roleID)
            && sql.exec("UPDATE roles SET device = ?, name = ?, lv = ?, gold = ?, diam = ?, equs = ?, mfl = ?, "
                        "body = ?, equip = ?, fashion = ?, scnt = ?, seen = ? WHERE role_id = ?",
                { device, summary.name, level, gold, diamonds, equipment, floor, summary.body, summary.equip,
                    summary.fashion, saves, ctx.now, roleID })
            && sql.exec(
                "SELECT role_id, endless_best, first_gift, down_code FROM roles WHERE role_id = ?", { roleID }, &rows)
            && !rows.empty();
        if (!updated)
            return false;
        role = rows[0];
        // The new session is built in a copy; ctx.session keeps its old role until the write is
        // known to have succeeded.
        entered = ctx.session;
        entered.roleID = roleID;
        // Of entries of one account at once, the one that binds its session first closes the
        // others' sessions: an entry whose session was closed so is refused and changes nothing.
        return BindOrRefuse(sql, ctx, roleID) && Sessions::closeOthers(sql, accountID, entered.tokenHash);
    });
    // The device refusal returns true from the block, so written alone does not prove an entry;
    // the refusal and an unfilled role row are checked as well.
    if (!written || ctx.refusal || role.columns.empty())
        return;
    ctx.session = entered;
    ctx.reply.setDictInt64("rid", role.integer(0));
    ctx.reply.setDictInt32("exc", ctx.data.giftCodesOpen ? 1 : 0);
    ctx.reply.setDictInt64("els", role.integer(1));
    ctx.reply.setDictInt32("fget", role.integer(2) != 0 ? 1 : 0);
    ctx.reply.setDictInt64("dlcmid", ctx.data.dlcMapID);
    ctx.setChild("shop", RequestContext::newArray());
    ctx.reply.setDictString("dcode", role.text(3).c_str());
    ctx.reply.setDictInt64("mode", doc["mode"].asInt());
}

// The account's user id must be the one the document gives.
bool SameAccount(SqlConnection& sql, RequestContext& ctx, const std::string& uuid, bool* same)
{
    // Two results: the return value is false only when the query failed, and same tells whether
    // the ids match. A mismatch returns true with the refusal set, so callers must look at same
    // before they write.
    SqlRows rows;
    if (!sql.exec("SELECT uuid FROM accounts WHERE account_id = ?", { ctx.session.accountID }, &rows))
        return false;
    *same = !rows.empty() && rows[0].text(0) == uuid;
    if (!*same)
        ctx.refuse("the user id is not the account's");
    return true;
}

void MsgLeaveGame(RequestContext& ctx)
{
    std::string name;
    if (!handlers::boundedText(ctx, "name", kMaxNameLength, &name))
        return;
    int64_t gold = 0, diamonds = 0;
    if (!handlers::reported(ctx, "gold", ctx.data.limits.amount, &gold)
        || !handlers::reported(ctx, "diam", ctx.data.limits.amount, &diamonds))
        return;
    // Taken without a length check, because it is compared with the account's id and not stored.
    const std::string uuid = ctx.document["uuid"].asText();
    ctx.write([&](SqlConnection& sql) {
        bool same = false;
        if (!SameAccount(sql, ctx, uuid, &same))
            return false;
        // On a mismatch the block ends as done without touching the role; the refusal is already
        // set.
        return !same
            || sql.exec("UPDATE roles SET name = ?, gold = ?, diam = ?, seen = ? WHERE role_id = ?",
                { name, gold, diamonds, ctx.now, ctx.roleID() });
    });
}

// Removes the role and the rows kept under it in one write. The account and its sessions stay, so
// a later MsgEnterGame finds no role and makes a new one.
void MsgDeleteRole(RequestContext& ctx)
{
    const std::string uuid = ctx.document["uuid"].asText();
    // A new table with rows by role_id has to be added here, or its rows outlive the role. The
    // names are joined into the SQL text because a parameter cannot stand for a table name; they
    // come from this list, not from the client.
    static const char* const kRoleTables[] = { "role_saves", "cloud_saves", "mail_states", "code_uses", "role_values",
        "asset_ops", "reports", "feedback", "endless_results" };
    ctx.write([&](SqlConnection& sql) {
        bool same = false;
        if (!SameAccount(sql, ctx, uuid, &same))
            return false;
        if (!same)
            return true;
        bool ok = sql.lockRole(ctx.roleID());
        for (const char* table : kRoleTables)
            ok = ok && sql.exec(std::string("DELETE FROM ") + table + " WHERE role_id = ?", { ctx.roleID() });
        // The role's own row goes after the rows that name it. Sessions are then set back to role
        // 0, so none keeps pointing at the deleted role.
        return ok && sql.exec("DELETE FROM roles WHERE role_id = ?", { ctx.roleID() })
            && sql.exec("UPDATE sessions SET role_id = 0 WHERE role_id = ?", { ctx.roleID() });
    });
}

// Writes nothing: the answer is whether the user id matches the session's account, and a mismatch
// is refused by SameAccount.
void MsgBindID(RequestContext& ctx)
{
    const std::string uuid = ctx.document["uuid"].asText();
    ctx.read([&](SqlConnection& sql) {
        bool same = false;
        return SameAccount(sql, ctx, uuid, &same);
    });
}

// The account comes from the session, while uid is kept as the client states it, so the two can
// differ in a report.
void MsgLoadResult(RequestContext& ctx)
{
    std::string uid;
    if (!handlers::boundedText(ctx, "uid", kMaxIdLength, &uid))
        return;
    // The save text itself is not kept: a report names the failure, its user id and the size.
    const int64_t length = int64_t(ctx.document["save"].asText().size());
    ctx.write([&](SqlConnection& sql) {
        return sql.exec("INSERT INTO load_reports (account_id, code, uid, save_length, created) VALUES (?, ?, ?, ?, ?)",
            { ctx.session.accountID, ctx.document["r"].asInt(), uid, length, ctx.now });
    });
}

// Keeps one save per role; a new upload replaces the last. The count stored beside it is the
// save's own "scnt", which MsgRoleSaveDown later compares.
void MsgRoleSaveUp(RequestContext& ctx)
{
    std::string save;
    int64_t count = 0;
    if (!handlers::boundedText(ctx, "save", kMaxSaveLength, &save))
        return;
    if (!handlers::validSave(save, &count))
        return ctx.fail(kCodeBadArgument);
    ctx.write([&](SqlConnection& sql) {
        return sql.exec(
            "INSERT INTO role_saves (role_id, save, scnt, updated) VALUES (?, ?, ?, ?) ON CONFLICT "
            "(role_id) DO UPDATE SET save = excluded.save, scnt = excluded.scnt, updated = excluded.updated",
            { ctx.roleID(), save, count, ctx.now });
    });
}

void MsgRoleSaveDown(RequestContext& ctx)
{
    SqlRows rows;
    ctx.read([&](SqlConnection& sql) {
        rows.clear();
        return sql.exec("SELECT s.save, s.scnt, r.scnt FROM role_saves s JOIN roles r ON r.role_id = s.role_id "
                        "WHERE s.role_id = ?",
            { ctx.roleID() }, &rows);
    });
    // Offered only when it is newer than the save the client entered the game with.
    const bool newer = !rows.empty() && rows[0].integer(1) > rows[0].integer(2);
    ctx.reply.setDictString("save", newer ? rows[0].text(0).c_str() : "");
}

// The cloud copy is separate from the role save: it is the one a download code hands out.
// validSave needs somewhere to put the count, but cloud_saves does not keep it.
void MsgUploadSave(RequestContext& ctx)
{
    std::string save;
    int64_t count = 0;
    if (ctx.document["aid"].asInt() != ctx.session.accountID)
        return ctx.refuse("the account id is not the session's");
    if (!handlers::boundedText(ctx, "save", kMaxSaveLength, &save))
        return;
    if (!handlers::validSave(save, &count))
        return ctx.fail(kCodeBadArgument);
    ctx.write([&](SqlConnection& sql) {
        return sql.exec("INSERT INTO cloud_saves (role_id, save, updated) VALUES (?, ?, ?) ON CONFLICT (role_id) "
                        "DO UPDATE SET save = excluded.save, updated = excluded.updated",
            { ctx.roleID(), save, ctx.now });
    });
}

// The cloud save of the role whose download code is given; the role moves to the account that
// downloads it (bound again to the device that enters next) and gets a new code.
void MsgDownloadSave(RequestContext& ctx)
{
    std::string code;
    if (ctx.document["aid"].asInt() != ctx.session.accountID)
        return ctx.refuse("the account id is not the session's");
    if (!handlers::boundedText(ctx, "code", 32, &code))
        return;
    std::string save;
    ctx.write([&](SqlConnection& sql) {
        SqlRows rows;
        // An empty save after the block means nothing was handed out, so it starts empty and is
        // set only once the code has been taken.
        save.clear();
        if (!sql.exec("SELECT r.role_id, c.save FROM roles r JOIN cloud_saves c ON c.role_id = r.role_id "
                      "WHERE r.down_code = ?",
                { code }, &rows))
            return false;
        // An unknown code and a role without a cloud save look alike here, because the join needs
        // both; the client gets the same answer for either.
        if (rows.empty())
            return true;
        const int64_t roleID = rows[0].integer(0);
        // The code is taken under the role's lock and only while it is still the role's: of
        // downloads at once (on any server process), the first takes it and the others find none.
        if (!sql.lockRole(roleID)
            || !sql.exec("UPDATE roles SET down_code = ? WHERE role_id = ? AND down_code = ?",
                { NewDownCode(), roleID, code }))
            return false;
        // No row changed means another download replaced the code while this one waited for the
        // lock.
        if (sql.changes() != 1)
            return true;
        save = rows[0].text(1);
        // The order matters. An account holds one role, which the upserts on account_id rely on,
        // so its other role is detached before this one is attached. All sessions on the role are
        // reset before the caller's is bound; the other way round, the caller would lose the role
        // too.
        return sql.exec("UPDATE roles SET account_id = NULL WHERE account_id = ? AND role_id <> ?",
                   { ctx.session.accountID, roleID })
            && sql.exec(
                "UPDATE roles SET account_id = ?, device = '' WHERE role_id = ?", { ctx.session.accountID, roleID })
            && sql.exec("UPDATE sessions SET role_id = 0 WHERE role_id = ?", { roleID })
            && BindOrRefuse(sql, ctx, roleID);
    });
    if (save.empty())
        return ctx.fail(kCodeNoCloudSave);
    ctx.reply.setDictString("save", save.c_str());
}

void MsgFeedback(RequestContext& ctx)
{
    std::string content;
    // A UTF-8 character takes up to four bytes, so the configured number of characters is turned
    // into a byte limit: 100 characters allow 400 bytes.
    if (!handlers::boundedText(ctx, "content", std::size_t(ctx.data.feedbackMaxChars) * 4, &content))
        return;
    if (content.empty())
        return ctx.fail(kCodeBadArgument);
    ctx.write([&](SqlConnection& sql) {
        return sql.exec(
            "INSERT INTO feedback (role_id, content, created) VALUES (?, ?, ?)", { ctx.roleID(), content, ctx.now });
    });
}

void MsgFirstGift(RequestContext& ctx)
{
    bool taken = false;
    ctx.write([&](SqlConnection& sql) {
        // Test and mark in one statement: the first call changes the row, a repeat matches none
        // and is answered as already taken. MsgEnterGame reports the mark as "fget".
        if (!sql.exec("UPDATE roles SET first_gift = 1 WHERE role_id = ? AND first_gift = 0", { ctx.roleID() }))
            return false;
        taken = sql.changes() == 0;
        return true;
    });
    if (taken)
        ctx.fail(kCodeAlreadyTaken);
}

} // namespace

namespace handlers
{

bool boundedText(RequestContext& ctx, const char* key, std::size_t limit, std::string* text)
{
    *text = ctx.document[key].asText();
    // The text is copied out before the checks, so callers must return on false and not use it.
    // Empty text passes; handlers that need a value test for that themselves.
    if (text->size() > limit) {
        ctx.fail(kCodeBadArgument);
        return false;
    }
    // What is stored is served again as JSON text, which only well-formed UTF-8 is; PostgreSQL
    // would refuse it where SQLite keeps it, so both refuse it here.
    if (ValidUTF8(*text) != *text) {
        OutputString(OUTPUT_WARNING, 12, "game server: %s refused: \"%s\" is not UTF-8 text.", ctx.name.c_str(), key);
        ctx.fail(kCodeBadArgument);
        return false;
    }
    return true;
}

bool reported(RequestContext& ctx, const char* key, int64_t high, int64_t* value)
{
    *value = ctx.document[key].asInt();
    // Both ends are allowed, 0 and high. On false the failure is already answered, so the caller
    // just returns.
    if (*value >= 0 && *value <= high)
        return true;
    OutputString(OUTPUT_WARNING, 12, "game server: %s refused: \"%s\" is out of range (0 to %lld).", ctx.name.c_str(),
        key, static_cast<long long>(high));
    ctx.fail(kCodeBadArgument);
    return false;
}

// A save is JSON text followed by a 32-character check code: 1032 bytes are 1000 of JSON and 32 of
// code. The code is checked before parsing, so damaged text is dropped early. saveCount is
// meaningful only when the result is true.
bool validSave(const std::string& save, int64_t* saveCount)
{
    constexpr std::size_t kCode = 32;
    // Also keeps the subtraction below from wrapping round: a text of 32 bytes or fewer has no
    // room for any JSON.
    if (save.size() <= kCode)
        return false;
    const std::size_t length = save.size() - kCode;
    if (!Encode::checkDataCode(save.data(), int(length), save.substr(length)))
        return false;
    const JsonValue json = JsonValue::parse(save.substr(0, length));
    *saveCount = json["scnt"].asInt();
    return json.isObject();
}

int versionValue(const std::string& version)
{
    // Parts that sscanf does not find stay 0: "1.2.3" gives 10000 + 2000 + 3 = 12003, and "2.1"
    // gives 21000.
    int parts[3] = { 0, 0, 0 };
    std::sscanf(version.c_str(), "%d.%d.%d", &parts[0], &parts[1], &parts[2]);
    return parts[0] * 10000 + parts[1] * 1000 + parts[2];
}

std::string integerArrayText(const std::string& text)
{
    const JsonValue array = JsonValue::parse(text);
    // Anything that is not an array, or has more than 16 items, becomes an empty array instead of
    // failing the request.
    if (!array.isArray() || array.size() > 16)
        return "[]";
    // Printed anew from the parsed integers, so spacing and other client text are not stored: "[1,
    // 2,3]" becomes "[1,2,3]".
    std::string out = "[";
    for (std::size_t i = 0; i < array.size(); ++i)
        out += (i ? "," : "") + std::to_string(array.at(i).asInt());
    return out + "]";
}

} // namespace handlers

void addAccountHandlers(HandlerTable& table)
{
    table[kVersionCheckName] = { Access::Public, MsgVersionCheck };
    // Open to clients without a session, since this is the message that opens one.
    table["S_CHECK_ACCOUNT"] = { Access::Public, MsgCheckAccount };
    table["S_REAL_NAME"] = { Access::Account, MsgRealName };
    table["S_FANGCHENMI"] = { Access::Account, MsgFangChenMi };
    table["S_ENTER_GAME"] = { Access::Account, MsgEnterGame };
    table["S_RETURN_GAME"] = { Access::Account, MsgEnterGame };
    table["S_LEAVE_GAME"] = { Access::Player, MsgLeaveGame };
    table["S_DELETE_ROLE"] = { Access::RoleAccount, MsgDeleteRole };
    table["S_BIND_ID"] = { Access::RoleAccount, MsgBindID };
    table["S_LOAD_RESULT"] = { Access::Account, MsgLoadResult };
    table["S_ROLE_SAVE_UP"] = { Access::Role, MsgRoleSaveUp };
    table["S_ROLE_SAVE_DOWN"] = { Access::Role, MsgRoleSaveDown };
    table["S_UPLOAD_SAVE"] = { Access::RoleAccount, MsgUploadSave };
    // Asks for an account and not a role: like MsgEnterGame, this handler is what binds the
    // session to its role.
    table["S_DOWNLOAD_SAVE"] = { Access::Account, MsgDownloadSave };
    table["S_FEEDBACK"] = { Access::Role, MsgFeedback };
    table["S_FIRST_IAP_GIFT"] = { Access::Role, MsgFirstGift };
}
