// What the client did on the device and reports for confirmation: the asset-change log (kept
// once, however often a batch is sent again) and the valuable operations (strengthening, unlocking
// pages, remoulding), each confirmed or refused once for the role of the session that reports it;
// the judgment of the pending list weighs every report not judged yet.
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "engine/signature.h"
#include "mylib/common/numeric.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "server/Handlers.h"
#include "server/ServerCodes.h"

namespace
{

constexpr std::size_t kMaxOpsPerBatch = 5000;
constexpr std::size_t kOpFields = 6;
constexpr std::size_t kTaggedOpFields = 7;

// A record as the client logged it: time, reason, type, item, change, balance; and the tag that
// tells the records of one second apart (absent from the older six-field form).
using Op = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>;
struct LoggedOp {
    Op op;
    bool tagged = false;
    int64_t tag = 0;
};

// Keeps each record once, however often it is sent: a tagged record by its tag; an untagged one
// by its place among its equals in the batch. The reply names every record now held (stored by
// this call or an earlier one) as it was sent, and "t" the newest time among them.
void MsgAssetOp(RequestContext& ctx)
{
    const JsonValue ops = ctx.document["ops"];
    if (ops.size() > kMaxOpsPerBatch)
        return ctx.fail(kCodeBadArgument);
    std::vector<LoggedOp> records;
    int64_t newest = 0;
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const JsonValue op = ops.at(i);
        if (op.size() != kOpFields && op.size() != kTaggedOpFields) {
            ++skipped;
            continue;
        }
        LoggedOp logged;
        logged.op = Op(
            op.at(0).asInt(), op.at(1).asInt(), op.at(2).asInt(), op.at(3).asInt(), op.at(4).asInt(), op.at(5).asInt());
        logged.tagged = op.size() == kTaggedOpFields;
        logged.tag = logged.tagged ? op.at(6).asInt() : 0;
        records.push_back(logged);
        newest = std::max(newest, std::get<0>(logged.op));
    }
    if (skipped)
        OutputString(OUTPUT_WARNING, 12, "S_ASSET_OP of role %lld: %zu malformed records left out.",
            static_cast<long long>(ctx.roleID()), skipped);
    if (!ctx.write([&](SqlConnection& sql) {
            std::map<Op, int64_t> seen;
            for (const LoggedOp& logged : records) {
                const Op& op = logged.op;
                const int64_t ord = logged.tagged ? logged.tag : seen[op]++;
                if (!sql.exec("INSERT INTO asset_ops (role_id, t, reason, type, item, amount, balance, ord) VALUES "
                              "(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
                        { ctx.roleID(), std::get<0>(op), std::get<1>(op), std::get<2>(op), std::get<3>(op),
                            std::get<4>(op), std::get<5>(op), ord }))
                    return false;
            }
            return true;
        }))
        return;
    JsonObject* held = RequestContext::newArray();
    for (const LoggedOp& logged : records) {
        JsonObject op;
        op.addArrayInt64(std::get<0>(logged.op));
        op.addArrayInt64(std::get<1>(logged.op));
        op.addArrayInt64(std::get<2>(logged.op));
        op.addArrayInt64(std::get<3>(logged.op));
        op.addArrayInt64(std::get<4>(logged.op));
        op.addArrayInt64(std::get<5>(logged.op));
        if (logged.tagged)
            op.addArrayInt64(logged.tag);
        held->addArrayObject(&op);
    }
    ctx.reply.setDictInt64("t", newest);
    ctx.setChild("ops", held);
}

// The values a report of one kind holds and the highest each may be (the lowest is 0). A kind
// without values (remoulding) is told apart by its whole document.
struct ReportValue {
    const char* key;
    int64_t high;
};

std::vector<ReportValue> ReportValues(const std::string& msg, const GameData& data)
{
    if (msg == "S_INTENSIFY_EQUIP")
        return { { "cnt", data.maxIntensifyLevel - 1 }, { "qual", 10 }, { "lv", data.limits.level },
            { "gold", data.limits.amount }, { "diam", data.limits.amount } };
    if (msg == "S_UNLOCK_PACKAGE")
        return { { "page", data.maxPackagePages - 1 }, { "diam", data.limits.amount } };
    return {};
}

// Whether every value of the report is present and in range.
bool Plausible(const std::vector<ReportValue>& values, const JsonValue& doc)
{
    for (const ReportValue& value : values) {
        const int64_t v = doc[value.key].asInt(-1);
        if (!doc.has(value.key) || v < 0 || v > value.high)
            return false;
    }
    return true;
}

// The longest report document kept (as compact JSON); a client's report is a few numbers.
constexpr std::size_t kMaxReportLength = 1024;

// What tells one report from another, as a digest: the number the client gave it ("cid"), so that
// two operations of equal values are two reports, and its values in a fixed order (the client may
// print its keys in any order), or the whole document for a kind without values.
std::string ReportContent(const std::vector<ReportValue>& values, const JsonValue& doc)
{
    std::string content = doc.has("cid") ? "cid=" + std::to_string(doc["cid"].asInt()) + ";" : std::string();
    if (values.empty())
        return engine::sha256Hex(content + doc.toJson());
    for (const ReportValue& value : values) {
        content += value.key;
        content += '=';
        content += doc.has(value.key) ? std::to_string(doc[value.key].asInt(-1)) : std::string("-");
        content += ';';
    }
    return engine::sha256Hex(content);
}

// A reported operation, confirmed for the session's role when its values are plausible and refused
// otherwise. The same report sent again (the client sends every unanswered report with each new
// one, and again after a restart) is answered as it was the first time and recorded once; a refused
// one sent again waits for the next judgment of the pending list again.
void Report(RequestContext& ctx)
{
    // The client numbers each report it queues; the answer names it again, so that the answers of
    // a report sent twice settle that report alone.
    if (ctx.document.has("cid"))
        ctx.reply.setDictInt64("cid", ctx.document["cid"].asInt());
    // Every text of the report is kept as it came: a report that is not short UTF-8 text is refused
    // before it reaches the store, alike on every store.
    const std::string document = ctx.document.toJson();
    if (document.size() > kMaxReportLength || ValidUTF8(document) != document) {
        OutputString(OUTPUT_WARNING, 12, "%s of role %lld refused: the report is not short UTF-8 text.",
            ctx.name.c_str(), static_cast<long long>(ctx.roleID()));
        return ctx.fail(kCodeBadArgument);
    }
    const std::vector<ReportValue> values = ReportValues(ctx.name, ctx.data);
    const std::string content = ReportContent(values, ctx.document);
    const bool plausible = Plausible(values, ctx.document);
    bool refused = !plausible;
    bool again = false;
    if (!ctx.write([&](SqlConnection& sql) {
            if (!sql.exec("INSERT INTO reports (role_id, msg, content, doc, refused, pending, created) VALUES "
                          "(?, ?, ?, ?, ?, 1, ?) ON CONFLICT (role_id, msg, content) DO NOTHING",
                    { ctx.roleID(), ctx.name, content, document, plausible ? 0 : 1, ctx.now }))
                return false;
            again = sql.changes() == 0;
            refused = !plausible;
            if (!again)
                return true;
            bool ok = false;
            refused = sql.queryInteger("SELECT refused FROM reports WHERE role_id = ? AND msg = ? AND content = ?",
                          { ctx.roleID(), ctx.name, content }, 1, &ok)
                != 0;
            return ok
                && (!refused
                    || sql.exec("UPDATE reports SET pending = 1 WHERE role_id = ? AND msg = ? AND content = ?",
                        { ctx.roleID(), ctx.name, content }));
        }))
        return;
    if (refused) {
        OutputString(OUTPUT_WARNING, 12, "%s of role %lld refused%s.", ctx.name.c_str(),
            static_cast<long long>(ctx.roleID()), again ? " again" : ": values out of range");
        ctx.fail(kCodeOperationRefused);
    }
}

// Bag and warehouse pages are unlocked one by one and report the same values: no page count can
// be left more than twice.
constexpr int kUnlocksPerPage = 2;

// The judgment of the role's pending list: every report not judged yet, refused ones and
// confirmed ones, each judged again from what was recorded, and the list as a whole: its diamonds
// within what a role can hold, no page count unlocked more often than there are kinds of pages.
// The judged reports leave the list; a refusal is answered once for them.
void MsgCheckList(RequestContext& ctx)
{
    const int64_t roleID = ctx.document["rid"].asInt();
    // Role 0 has nothing pending.
    if (roleID == 0)
        return;
    if (!ctx.session.valid || ctx.session.roleID != roleID)
        return ctx.refuse("the pending list of a role the session did not enter as");
    std::size_t judged = 0;
    std::size_t refused = 0;
    if (!ctx.write([&](SqlConnection& sql) {
            judged = 0;
            refused = 0;
            SqlRows rows;
            if (!sql.lockRole(roleID)
                || !sql.exec("SELECT report_id, msg, doc, refused, pending FROM reports WHERE role_id = ? AND "
                             "(pending = 1 OR msg = 'S_UNLOCK_PACKAGE') ORDER BY report_id",
                    { roleID }, &rows))
                return false;
            int64_t diamonds = 0;
            // Every page unlock the role ever reported counts; only pending reports are judged.
            std::map<int64_t, int> unlocks;
            std::vector<int64_t> refusedNow;
            for (const SqlRow& row : rows) {
                const JsonValue doc = JsonValue::parse(row.text(2));
                const bool unlock = row.text(1) == "S_UNLOCK_PACKAGE";
                const bool tooOften = unlock && ++unlocks[doc["page"].asInt()] > kUnlocksPerPage;
                if (row.integer(4) == 0)
                    continue;
                ++judged;
                const bool bad = row.integer(3) != 0 || !doc.isObject()
                    || !Plausible(ReportValues(row.text(1), ctx.data), doc) || tooOften;
                diamonds = SaturatingAdd64(diamonds, std::max<int64_t>(0, doc["diam"].asInt()));
                if (bad && row.integer(3) == 0)
                    refusedNow.push_back(row.integer(0));
                refused += bad ? 1 : 0;
            }
            if (diamonds > ctx.data.limits.amount && refused == 0)
                refused = judged;
            for (int64_t id : refusedNow) {
                if (!sql.exec("UPDATE reports SET refused = 1 WHERE report_id = ?", { id }))
                    return false;
            }
            return sql.exec("UPDATE reports SET pending = 0 WHERE role_id = ? AND pending = 1", { roleID });
        }))
        return;
    if (refused) {
        OutputString(OUTPUT_WARNING, 12, "S_CHECK_LIST of role %lld: %zu of %zu pending reports refused.",
            static_cast<long long>(roleID), refused, judged);
        ctx.fail(kCodeOperationRefused);
        ctx.reply.setDictString("msg", "");
    }
}

} // namespace

void addConfirmHandlers(HandlerTable& table)
{
    table["S_ASSET_OP"] = { Access::Role, MsgAssetOp };
    table["S_INTENSIFY_EQUIP"] = { Access::Role, Report };
    table["S_UNLOCK_PACKAGE"] = { Access::Role, Report };
    table["S_REMOULD_EQUIP"] = { Access::Role, Report };
    table["S_CHECK_LIST"] = { Access::Public, MsgCheckList };
}
