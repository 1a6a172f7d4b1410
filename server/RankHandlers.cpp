// Rankings and the endless mode: the two leaderboards (tab 0 the endless-mode best score, tab 1
// the highest floor reached), a listed role's public details, the three top roles, entering and
// finishing an endless run, and the ranking rewards of an endless season.
#include <algorithm>

#include "server/Handlers.h"
#include "server/ServerCodes.h"

namespace
{

// Largest page MsgLeaderboard returns, however many rows the request asks for.
constexpr int64_t kMaxPage = 50;

// The two rankings; the column is chosen from this fixed table, never from the request.
const char* const kRankings[] = { "endless_best", "mfl" };

// Reads and checks the request's "tab". It has to run before RankingQuery or any use of kRankings,
// because the tab is used there as an array index without a further check. On false the reply
// already carries kCodeBadArgument and the caller just returns.
bool RankingOf(RequestContext& ctx, int64_t* tab)
{
    *tab = ctx.document["tab"].asInt();
    if (*tab == 0 || *tab == 1)
        return true;
    ctx.fail(kCodeBadArgument);
    return false;
}

// Builds the page query by joining text, so columns must be fixed text from the code; the tab must
// be 0 or 1. RankingQuery(1, "role_id, name") selects role_id, name, mfl: the ranked column comes
// after the caller's columns. Roles at 0 are left out, and role_id settles equal scores so that
// pages keep one order. The two parameters are the row count, then the offset.
std::string RankingQuery(int64_t tab, const char* columns)
{
    const std::string column = kRankings[tab];
    return std::string("SELECT ") + columns + ", " + column + " FROM roles WHERE " + column + " > 0 ORDER BY " + column
        + " DESC, role_id LIMIT ? OFFSET ?";
}

void MsgLeaderboard(RequestContext& ctx)
{
    int64_t tab = 0;
    if (!RankingOf(ctx, &tab))
        return;
    // Positions count from 1, and a smaller start becomes 1. With start 51 and num 80 the count is
    // cut to 50 and the offset is 50, so the rows carry ranks 51 to 100.
    const int64_t start = std::max<int64_t>(1, ctx.document["start"].asInt());
    const int64_t count = std::min(kMaxPage, std::max<int64_t>(1, ctx.document["num"].asInt()));
    const std::string column = kRankings[tab];
    int64_t total = 0;
    SqlRows rows;
    if (!ctx.read([&](SqlConnection& sql) {
            bool ok = true;
            // Clearing here keeps the result to one page even if the work is run again.
            rows.clear();
            // Uses the same "> 0" condition as RankingQuery, so the total matches the rows that
            // can be paged through.
            total = sql.queryInteger("SELECT COUNT(*) FROM roles WHERE " + column + " > 0", {}, 0, &ok);
            return ok && sql.exec(RankingQuery(tab, "role_id, name"), { count, start - 1 }, &rows);
        }))
        return;
    ctx.reply.setDictInt64("tab", tab);
    ctx.reply.setDictInt64("start", start);
    ctx.reply.setDictInt64("total", total);
    JsonObject* list = RequestContext::newArray();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* row = new JsonObject();
        row->setDictInt64("r", start + int64_t(i));
        row->setDictInt64("id", rows[i].integer(0));
        row->setDictString("n", rows[i].text(1).c_str());
        // Column 2 is the ranked value that RankingQuery appended after role_id and name; it goes
        // out as text.
        row->setDictString("s", rows[i].text(2).c_str());
        list->addArrayObject(row);
        row->release();
    }
    ctx.setChild("lst", list);
}

void MsgLeaderDetail(RequestContext& ctx)
{
    SqlRows rows;
    if (!ctx.read([&](SqlConnection& sql) {
            rows.clear();
            return sql.exec(
                "SELECT name, lv, endless_best, gold, mfl, body, equip, fashion FROM roles WHERE role_id = ?",
                { ctx.document["rid"].asInt() }, &rows);
        }))
        return;
    // A role id without a row is a bad argument, not a store failure. The indexes below follow the
    // column order of the SELECT.
    if (rows.empty())
        return ctx.fail(kCodeBadArgument);
    const SqlRow& role = rows[0];
    ctx.reply.setDictString("name", role.text(0).c_str());
    ctx.reply.setDictInt64("lv", role.integer(1));
    ctx.reply.setDictInt64("sc", role.integer(2));
    ctx.reply.setDictInt64("g", role.integer(3));
    ctx.reply.setDictInt64("fl", role.integer(4));
    ctx.reply.setDictString("bo", role.text(5).c_str());
    ctx.reply.setDictString("eq", role.text(6).c_str());
    ctx.reply.setDictString("fa", role.text(7).c_str());
}

void MsgTopRoles(RequestContext& ctx)
{
    int64_t tab = 0;
    if (!RankingOf(ctx, &tab))
        return;
    SqlRows rows;
    if (!ctx.read([&](SqlConnection& sql) {
            rows.clear();
            // Asks for three rows from offset 0. Fewer come back when fewer roles have a value
            // above 0, and the place in the list is the only sign of rank in the reply.
            return sql.exec(RankingQuery(tab, "name, body, equip"), { 3, 0 }, &rows);
        }))
        return;
    JsonObject* list = RequestContext::newArray();
    for (const SqlRow& role : rows) {
        auto* row = new JsonObject();
        row->setDictString("name", role.text(0).c_str());
        row->setDictString("body", role.text(1).c_str());
        row->setDictString("equip", role.text(2).c_str());
        list->addArrayObject(row);
        row->release();
    }
    ctx.setChild("lst", list);
}

// Counts the entry and marks a run as open in one piece of store work, which MsgFinishEndless
// later requires.
void MsgRequestEndless(RequestContext& ctx)
{
    const int64_t day = ctx.today();
    bool limited = false;
    if (!ctx.write([&](SqlConnection& sql) {
            RoleValue entries;
            if (!sql.lockRole(ctx.roleID())
                || !RequestContext::getValue(sql, ctx.roleID(), "endless.entries", &entries))
                return false;
            // A counter kept under another day counts as 0, so the daily limit starts over without
            // a reset job. With a limit of 3, the counts 0, 1 and 2 let a run start and 3 refuses
            // it.
            const int64_t today = entries.day == day ? entries.num : 0;
            limited = today >= ctx.data.endlessEntriesPerDay;
            // Reaching the limit returns true without writing, since false would be answered as a
            // server error. The refusal is set after the work, and a run that is still open stays
            // open.
            return limited
                || (RequestContext::setValue(sql, ctx.roleID(), "endless.entries", { day, today + 1, "" })
                    && RequestContext::setValue(sql, ctx.roleID(), "endless.open", { 0, 1, "" }));
        }))
        return;
    if (limited)
        ctx.fail(kCodeDailyLimit);
}

// The result of a run that the server let start; the best score only rises.
void MsgFinishEndless(RequestContext& ctx)
{
    static const char* const kKeys[] = { "sc", "ki", "fl", "bo", "wi", "bu", "se", "pafl" };
    SqlParams values { ctx.roleID() };
    for (const char* key : kKeys) {
        int64_t value = 0;
        // The list starts with the role id alone, so a size of 1 means the key is "sc", which has
        // its own limit. The other keys share endlessCount.
        const bool score = values.size() == 1;
        if (!handlers::reported(ctx, key, score ? ctx.data.limits.endlessScore : ctx.data.limits.endlessCount, &value))
            return;
        values.emplace_back(value);
    }
    // The order of values must match the INSERT below: role id, the eight keys in kKeys order,
    // then the time, ten in all. That also puts the score at index 1.
    values.emplace_back(ctx.now);
    const int64_t score = values[1].integer;
    bool open = false;
    int64_t best = 0;
    if (!ctx.write([&](SqlConnection& sql) {
            RoleValue run;
            bool ok = sql.lockRole(ctx.roleID()) && RequestContext::getValue(sql, ctx.roleID(), "endless.open", &run);
            // Without an open run nothing is written and the work still succeeds, so the caller
            // gets kCodeBadArgument below. Closing the run in the same work means a repeated
            // finish finds it closed.
            open = run.num != 0;
            if (!ok || !open)
                return ok;
            ok = sql.exec(
                     "INSERT INTO endless_results (role_id, sc, ki, fl, bo, wi, bu, se, pafl, created) VALUES (?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?)",
                     values)
                && sql.exec("UPDATE roles SET endless_best = ? WHERE role_id = ? AND endless_best < ?",
                    { score, ctx.roleID(), score })
                && RequestContext::setValue(sql, ctx.roleID(), "endless.open", { 0, 0, "" });
            // Read back after the update, so the reply holds the stored best. With a best of 900
            // and a run of 700 the update matches no row, the result is still recorded and "els"
            // is 900.
            best = sql.queryInteger("SELECT endless_best FROM roles WHERE role_id = ?", { ctx.roleID() }, 0, &ok);
            return ok;
        }))
        return;
    if (!open)
        return ctx.fail(kCodeBadArgument);
    ctx.reply.setDictInt64("els", best);
}

// The role's rank in the endless ranking (0 without a score) and its tier of this season.
bool EndlessStanding(SqlConnection& sql, RequestContext& ctx, int64_t* rank, const EndlessTier** tier, bool* claimed)
{
    bool ok = true;
    const int64_t best = sql.queryInteger("SELECT endless_best FROM roles WHERE role_id = ?", { ctx.roleID() }, 0, &ok);
    *rank = 0;
    // Counts the roles ahead in the order of RankingQuery: a higher best, or the same best with a
    // lower role id. Two higher scores and one such tie give rank 4.
    if (ok && best > 0)
        *rank = 1
            + sql.queryInteger(
                "SELECT COUNT(*) FROM roles WHERE endless_best > ? OR (endless_best = ? AND role_id < ?)",
                { best, best, ctx.roleID() }, 0, &ok);
    RoleValue claim;
    // The season number is part of the value's name, so a new season starts unclaimed without
    // clearing old claims.
    ok = ok
        && RequestContext::getValue(sql, ctx.roleID(), "el.claim." + std::to_string(ctx.data.endlessSeason), &claim);
    *claimed = claim.num != 0;
    *tier = nullptr;
    // Rank 0 matches no tier, and both ends of a tier's range are included. If ranges overlap, the
    // last match wins. The pointer refers into ctx.data, so callers can use it after the store
    // work ends.
    for (const EndlessTier& t : ctx.data.endlessTiers) {
        if (*rank > 0 && *rank >= t.minRank && *rank <= t.maxRank)
            *tier = &t;
    }
    return ok;
}

void MsgEndlessRewardInfo(RequestContext& ctx)
{
    int64_t rank = 0;
    const EndlessTier* tier = nullptr;
    bool claimed = false;
    if (!ctx.read([&](SqlConnection& sql) {
            // readLanguage has to run before ctx.language() below; otherwise a request naming no
            // language would not get the one kept for the role.
            return EndlessStanding(sql, ctx, &rank, &tier, &claimed) && ctx.readLanguage(sql);
        }))
        return;
    // Nothing to claim is passed over silently: the panel shows the tiers with its button off.
    ctx.fail(tier && !claimed ? kCodeOk : kCodeSilent);
    ctx.reply.setDictString("myr", std::to_string(rank).c_str());
    JsonObject* list = RequestContext::newArray();
    for (const EndlessTier& t : ctx.data.endlessTiers) {
        auto* row = new JsonObject();
        row->setDictInt32("min_rank", t.minRank);
        row->setDictInt32("max_rank", t.maxRank);
        row->setDictString("rewards", GameData::assetsJson(t.rewards).c_str());
        list->addArrayObject(row);
        row->release();
    }
    ctx.setChild("lst", list);
    ctx.reply.setDictString("desc", GameData::localText(ctx.data.endlessDescription, ctx.language()).c_str());
}

// Works out the standing again under the role's lock instead of relying on what the info panel
// showed, and marks the claim in the same work.
void MsgEndlessRewardGet(RequestContext& ctx)
{
    int64_t rank = 0;
    const EndlessTier* tier = nullptr;
    bool claimed = false;
    if (!ctx.write([&](SqlConnection& sql) {
            if (!sql.lockRole(ctx.roleID()) || !EndlessStanding(sql, ctx, &rank, &tier, &claimed))
                return false;
            return !tier || claimed
                || RequestContext::setValue(
                    sql, ctx.roleID(), "el.claim." + std::to_string(ctx.data.endlessSeason), { 0, 1, "" });
        }))
        return;
    // Checked before the claim, so a role that claimed and then dropped out of all tiers gets
    // kCodeNotReached.
    if (!tier)
        return ctx.fail(kCodeNotReached);
    if (claimed)
        return ctx.fail(kCodeAlreadyTaken);
    ctx.reply.setDictString("rs", GameData::assetsJson(tier->rewards).c_str());
}

} // namespace

// The handlers that use ctx.roleID() are registered with Access::Role; the two Public ones work
// from the document alone.
void addRankHandlers(HandlerTable& table)
{
    table["S_LEADERBOARD"] = { Access::Role, MsgLeaderboard };
    table["S_LEADER_DETAIL"] = { Access::Public, MsgLeaderDetail };
    table["S_TOP_ROLES"] = { Access::Public, MsgTopRoles };
    table["S_REQUEST_ENDLESS"] = { Access::Role, MsgRequestEndless };
    table["S_FINISH_ENDLESS"] = { Access::Role, MsgFinishEndless };
    table["S_EL_REWARD_INFO"] = { Access::Role, MsgEndlessRewardInfo };
    table["S_EL_REWARD_GET"] = { Access::Role, MsgEndlessRewardGet };
}
