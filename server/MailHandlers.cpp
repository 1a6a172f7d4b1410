// Mail with gifts, gift codes and the banned words. A role sees the mails sent to every role and
// its own ones until it has taken their gifts; a gift code gives its gift once per role and at most
// its cap of times over all roles.
#include "server/Handlers.h"
#include "server/ServerCodes.h"

namespace
{

constexpr int64_t kMailsListed = 100;
constexpr int kRead = 1;
constexpr int kTaken = 2;

std::string TextIn(const std::string& stored, const std::string& language)
{
    const JsonValue text = JsonValue::parse(stored);
    const std::string wanted = text[language.c_str()].asText();
    return wanted.empty() ? text["en"].asText() : wanted;
}

// The columns of a mail: type, id, title, sender, content, gift, created, the role's state.
constexpr const char* kMailColumns
    = "SELECT m.mail_type, m.mail_id, m.title, m.sender, m.content, m.gift, m.created, COALESCE(s.state, 0) "
      "FROM mails m LEFT JOIN mail_states s ON s.role_id = ? AND s.mail_type = m.mail_type AND s.mail_id = m.mail_id "
      "WHERE (m.role_id = 0 OR m.role_id = ?) AND (m.expires = 0 OR m.expires > ?) AND COALESCE(s.state, 0) < ? ";

// The mail of the document, when the role may see it, moved on to `state` (never back); false
// when there is no such mail or the store failed (the reply then says so).
bool MarkMail(RequestContext& ctx, int state, SqlRow* mail)
{
    const int64_t type = ctx.document["mt"].asInt();
    const int64_t id = ctx.document["mid"].asInt();
    bool found = false;
    if (!ctx.write([&](SqlConnection& sql) {
            SqlRows rows;
            if (!sql.lockRole(ctx.roleID())
                || !sql.exec(std::string(kMailColumns) + "AND m.mail_type = ? AND m.mail_id = ?",
                    { ctx.roleID(), ctx.roleID(), ctx.now, kTaken, type, id }, &rows))
                return false;
            found = !rows.empty();
            if (!found)
                return true;
            *mail = rows[0];
            return mail->integer(7) >= state
                || sql.exec("INSERT INTO mail_states (role_id, mail_type, mail_id, state) VALUES (?, ?, ?, ?) ON "
                            "CONFLICT (role_id, mail_type, mail_id) DO UPDATE SET state = excluded.state",
                    { ctx.roleID(), type, id, state });
        }))
        return false;
    return found;
}

// A mail as the client reads it: the summary of the list, or the whole mail.
JsonObject* MailObject(const SqlRow& row, const std::string& language, bool whole)
{
    auto* mail = new JsonObject();
    mail->setDictInt64("mt", row.integer(0));
    mail->setDictInt64("id", row.integer(1));
    mail->setDictString("ti", TextIn(row.text(2), language).c_str());
    mail->setDictString("se", TextIn(row.text(3), language).c_str());
    if (!whole)
        mail->setDictInt64("st", row.integer(7));
    mail->setDictInt64("ts", row.integer(6));
    if (whole) {
        mail->setDictString("co", TextIn(row.text(4), language).c_str());
        mail->setDictString("gi", row.text(5).c_str());
    }
    return mail;
}

void MsgMailList(RequestContext& ctx)
{
    SqlRows rows;
    if (!ctx.write([&](SqlConnection& sql) {
            rows.clear();
            return ctx.keepLanguage(sql)
                && sql.exec(std::string(kMailColumns) + "ORDER BY m.created DESC, m.mail_id DESC LIMIT ?",
                { ctx.roleID(), ctx.roleID(), ctx.now, kTaken, kMailsListed }, &rows);
        }))
        return;
    JsonObject* list = RequestContext::newArray();
    for (const SqlRow& row : rows) {
        JsonObject* mail = MailObject(row, ctx.language(), false);
        list->addArrayObject(mail);
        mail->release();
    }
    ctx.setChild("m", list);
}

void MsgMailContent(RequestContext& ctx)
{
    SqlRow mail;
    if (MarkMail(ctx, kRead, &mail))
        ctx.setChild("mc", MailObject(mail, ctx.language(), true));
    else if (ctx.result == kCodeOk)
        ctx.fail(kCodeBadArgument);
}

void MsgMailGift(RequestContext& ctx)
{
    SqlRow mail;
    if (MarkMail(ctx, kTaken, &mail))
        ctx.reply.setDictString("gi", mail.text(5).c_str());
    else if (ctx.result == kCodeOk)
        ctx.fail(kCodeAlreadyTaken);
}

// The code's gift when it may still be redeemed, else the code of the refusal.
int CodeGift(SqlConnection& sql, RequestContext& ctx, const std::string& code, std::string* gift, bool* ok)
{
    SqlRows rows;
    *ok = sql.exec("SELECT gift, cap, used, expires FROM gift_codes WHERE code = ?", { code }, &rows);
    if (!*ok || rows.empty() || (rows[0].integer(3) != 0 && rows[0].integer(3) <= ctx.now))
        return kCodeUnknownGiftCode;
    if (rows[0].integer(1) != 0 && rows[0].integer(2) >= rows[0].integer(1))
        return kCodeGiftCodeUsedUp;
    *gift = rows[0].text(0);
    return kCodeOk;
}

// Checks a gift code for the caller and, when `redeem`, redeems it for the role.
void GiftCode(RequestContext& ctx, bool redeem)
{
    std::string code;
    if (!handlers::boundedText(ctx, "code", 64, &code))
        return;
    if (!ctx.data.giftCodesOpen)
        return ctx.fail(kCodeClosed);
    std::string gift;
    int result = kCodeOk;
    const auto run = redeem ? &RequestContext::write : &RequestContext::read;
    if (!(ctx.*run)([&](SqlConnection& sql) {
            bool ok = true;
            result = CodeGift(sql, ctx, code, &gift, &ok);
            if (!ok || result != kCodeOk || ctx.roleID() == 0)
                return ok;
            if (!redeem) {
                if (sql.queryInteger(
                        "SELECT COUNT(*) FROM code_uses WHERE code = ? AND role_id = ?", { code, ctx.roleID() }, 0, &ok)
                    > 0)
                    result = kCodeAlreadyTaken;
                return ok;
            }
            if (!sql.exec("INSERT INTO code_uses (code, role_id, used) VALUES (?, ?, ?) ON CONFLICT (code, role_id) "
                          "DO NOTHING",
                    { code, ctx.roleID(), ctx.now }))
                return false;
            if (sql.changes() == 0) {
                result = kCodeAlreadyTaken;
                return true;
            }
            if (!sql.exec("UPDATE gift_codes SET used = used + 1 WHERE code = ? AND (cap = 0 OR used < cap)", { code }))
                return false;
            if (sql.changes() == 0) {
                result = kCodeGiftCodeUsedUp;
                return sql.exec("DELETE FROM code_uses WHERE code = ? AND role_id = ?", { code, ctx.roleID() });
            }
            return true;
        }))
        return;
    if (result != kCodeOk)
        return ctx.fail(result);
    ctx.reply.setDictString("gift", gift.c_str());
    if (!redeem)
        ctx.reply.setDictString("code", code.c_str());
}

void MsgExchangeInfo(RequestContext& ctx)
{
    GiftCode(ctx, false);
}

void MsgExchangeCode(RequestContext& ctx)
{
    GiftCode(ctx, true);
}

void MsgIllegalWords(RequestContext& ctx)
{
    JsonObject* words = RequestContext::newArray();
    for (const std::string& word : ctx.data.words)
        words->addArrayString(word.c_str());
    ctx.setChild("ws", words);
}

} // namespace

void addMailHandlers(HandlerTable& table)
{
    table["S_GET_MAIL_LIST"] = { Access::Role, MsgMailList };
    table["S_GET_MAIL_CONTENT"] = { Access::Role, MsgMailContent };
    table["S_GET_MAIL_GIFT"] = { Access::Role, MsgMailGift };
    table["S_EXCHANGE_INFO"] = { Access::Public, MsgExchangeInfo };
    table["S_EXCHANGE_CODE"] = { Access::Role, MsgExchangeCode };
    table["S_ILLEGAL_WORDS"] = { Access::Public, MsgIllegalWords };
}
