// What the client did on the device and reports for confirmation: the asset-change log (kept
// once, however often a batch is sent again) and the valuable operations (strengthening, unlocking
// pages), which are judged plausible or refused; the pending-list judgment answers a refusal once.
#include <map>
#include <tuple>

#include "mylib/common/output.h"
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

bool Within(const JsonValue& doc, const char* key, int64_t low, int64_t high)
{
    const int64_t v = doc[key].asInt(-1);
    return doc.has(key) && v >= low && v <= high;
}

// Records a reported operation; an implausible one is refused and waits for the judgment.
void Confirm(RequestContext& ctx, bool plausible)
{
    if (!ctx.write([&](SqlConnection& sql) {
            return sql.exec("INSERT INTO confirmations (role_id, msg, doc, refused, created) VALUES (?, ?, ?, ?, ?)",
                { ctx.roleID(), ctx.name, ctx.document.toJson(), plausible ? 0 : 1, ctx.now });
        }))
        return;
    if (!plausible) {
        OutputString(OUTPUT_WARNING, 12, "%s of role %lld refused: values out of range.", ctx.name.c_str(),
            static_cast<long long>(ctx.roleID()));
        ctx.fail(kCodeOperationRefused);
    }
}

void MsgIntensifyEquip(RequestContext& ctx)
{
    const JsonValue& doc = ctx.document;
    Confirm(ctx,
        Within(doc, "cnt", 0, ctx.data.maxIntensifyLevel - 1) && Within(doc, "qual", 0, 10)
            && Within(doc, "lv", 0, ctx.data.limits.level) && Within(doc, "gold", 0, ctx.data.limits.amount)
            && Within(doc, "diam", 0, ctx.data.limits.amount));
}

void MsgUnlockPackage(RequestContext& ctx)
{
    const JsonValue& doc = ctx.document;
    Confirm(
        ctx, Within(doc, "page", 0, ctx.data.maxPackagePages - 1) && Within(doc, "diam", 0, ctx.data.limits.amount));
}

void MsgRemouldEquip(RequestContext& ctx)
{
    Confirm(ctx, true);
}

// Role 0 has nothing pending; another role's list is judged only for the client that entered as it.
void MsgCheckList(RequestContext& ctx)
{
    const int64_t roleID = ctx.document["rid"].asInt();
    if (roleID == 0)
        return;
    if (!ctx.session.valid || ctx.session.roleID != roleID)
        return ctx.refuse("the pending list of a role the session did not enter as");
    bool refused = false;
    if (!ctx.write([&](SqlConnection& sql) {
            if (!sql.exec(
                    "UPDATE confirmations SET judged = 1 WHERE role_id = ? AND refused = 1 AND judged = 0", { roleID }))
                return false;
            refused = sql.changes() > 0;
            return true;
        }))
        return;
    if (refused) {
        ctx.fail(kCodeOperationRefused);
        ctx.reply.setDictString("msg", "");
    }
}

} // namespace

void addConfirmHandlers(HandlerTable& table)
{
    table["S_ASSET_OP"] = { Access::Role, MsgAssetOp };
    table["S_INTENSIFY_EQUIP"] = { Access::Role, MsgIntensifyEquip };
    table["S_UNLOCK_PACKAGE"] = { Access::Role, MsgUnlockPackage };
    table["S_REMOULD_EQUIP"] = { Access::Role, MsgRemouldEquip };
    table["S_CHECK_LIST"] = { Access::Public, MsgCheckList };
}
