// Events and offers: news badges, update and daily gifts, the seven-day sign-in, rewarded ads,
// buffs, both roulettes, the battle pass, the level fund, the full return power, the hard and DLC
// towers and the finished tower runs. Claims are kept per role as texts of one character a row
// ("0" not taken, "1" taken); counters per role and calendar day.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "server/Handlers.h"
#include "server/ServerCodes.h"

namespace
{

// The longest game version a request may name ("1.2.3" and the like).
constexpr std::size_t kMaxVersionLength = 32;

// The buff kinds that MsgCheckBuff, MsgBuffList and MsgAdBuffList answer. Each must be in
// ctx.data.buffs, since they fetch it with at(), which throws for an absent key. ReadBuffs drops
// stored rows of kinds not listed here, so a new kind has to go into this list as well as into the
// data.
const char* const kBuffKinds[] = { "exp", "gold", "luck" };

// Fits a stored mark text to the number of rows in the data now: "10" for four rows gives "1000",
// "10110" for three gives "101", and an empty text gives all zeros. Callers index the result by
// row without further checks. Marks belong to row positions, so reordering the rows in the data
// moves claims to other rewards.
std::string Padded(std::string state, std::size_t size)
{
    state.resize(std::max(state.size(), size), '0');
    return state.substr(0, size);
}

// Puts the season into the value name ("bp.pst" and 3 give "bp.pst.3"), so that a new season
// starts with blank marks while the old ones stay stored under their own name.
std::string SeasonName(const char* what, int64_t season)
{
    return std::string(what) + "." + std::to_string(season);
}

// Gives the asset as JSON text, for replies that carry it as a string and not as a nested object.
// The text has to be made before the release, which gives up the object.
std::string AssetJson(const Asset& asset)
{
    JsonObject* object = RequestContext::assetObject(asset);
    const std::string text = object->generateJsonString();
    object->release();
    return text;
}

// The claim marks of one season, one character per battle pass level in each text. ReadPassStates
// pads all three to the number of levels.
struct PassStates {
    std::string pass;
    std::string ad;
    std::string free;
};

// Reads the three texts of the current season. On a failed read it returns false and leaves
// *states untouched.
bool ReadPassStates(SqlConnection& sql, RequestContext& ctx, PassStates* states)
{
    const std::size_t n = ctx.data.battlePassLevels.size();
    RoleValue pass, ad, free;
    const int64_t season = ctx.data.battlePassSeason;
    if (!RequestContext::getValue(sql, ctx.roleID(), SeasonName("bp.pst", season), &pass)
        || !RequestContext::getValue(sql, ctx.roleID(), SeasonName("bp.ast", season), &ad)
        || !RequestContext::getValue(sql, ctx.roleID(), SeasonName("bp.fst", season), &free))
        return false;
    *states = { Padded(pass.text, n), Padded(ad.text, n), Padded(free.text, n) };
    return true;
}

// Stores all three texts under the current season, stopping at the first failure. Call it within
// the same write and role lock as the ReadPassStates that the texts came from, or a claim made in
// between would be overwritten.
bool WritePassStates(SqlConnection& sql, RequestContext& ctx, const PassStates& states)
{
    const int64_t season = ctx.data.battlePassSeason;
    return RequestContext::setValue(sql, ctx.roleID(), SeasonName("bp.pst", season), { 0, 0, states.pass })
        && RequestContext::setValue(sql, ctx.roleID(), SeasonName("bp.ast", season), { 0, 0, states.ad })
        && RequestContext::setValue(sql, ctx.roleID(), SeasonName("bp.fst", season), { 0, 0, states.free });
}

// True when a level within the score has a mark open in any of the three rows. With levels at 100
// and 200, a score of 120 and marks "10", "10" and "00", the first level still has its free
// reward, so the answer is true. An unclaimed ad reward also counts. The texts must have been
// padded.
bool PassHasReward(const RequestContext& ctx, const PassStates& states, int64_t score)
{
    for (std::size_t i = 0; i < ctx.data.battlePassLevels.size(); ++i) {
        if (ctx.data.battlePassLevels[i].scr <= score
            && (states.pass[i] == '0' || states.ad[i] == '0' || states.free[i] == '0'))
            return true;
    }
    return false;
}

// The same test for the level fund; `step` must already be padded to the number of fund rows.
bool FundHasReward(const RequestContext& ctx, const std::string& step, int64_t level)
{
    for (std::size_t i = 0; i < ctx.data.fund.size(); ++i) {
        if (ctx.data.fund[i].lv <= level && step[i] == '0')
            return true;
    }
    return false;
}

// Finds the gift whose version text is exactly the given one, or null. The pointer refers into
// ctx.data.
const UpdateGift* UpdateGiftOf(const RequestContext& ctx, const std::string& version)
{
    for (const UpdateGift& gift : ctx.data.updateGifts) {
        if (gift.version == version)
            return &gift;
    }
    return nullptr;
}

// Gathers the badges in one read and answers them as flags. The score and level come straight from
// the request, which is enough here because they only light a badge; the claiming handlers pass
// theirs through handlers::reported with a limit.
void MsgCheckNews(RequestContext& ctx)
{
    std::string version;
    // The length is bounded because this text becomes part of a value name below before it is
    // compared with any known version.
    if (!handlers::boundedText(ctx, "ver", kMaxVersionLength, &version))
        return;
    PassStates pass;
    RoleValue fund, update;
    SqlRows mail;
    int64_t firstGift = 1;
    if (!ctx.read([&](SqlConnection& sql) {
            bool ok = true;
            // exec fills a vector declared outside the lambda, so it is emptied first and no row
            // of an earlier run could remain.
            mail.clear();
            // The fallback of 1 makes "isf" 0 for a role without a row: only a stored 0 sets that
            // flag.
            firstGift = sql.queryInteger("SELECT first_gift FROM roles WHERE role_id = ?", { ctx.roleID() }, 1, &ok);
            // The mail query picks the newest mail the role has no state row for. Mails with
            // role_id 0 go to every role, and an expiry of 0 means none. The LEFT JOIN with
            // "s.state IS NULL" keeps only mails without a state, so the role has to be part of
            // the join condition and not of the WHERE.
            return ok && ReadPassStates(sql, ctx, &pass) && RequestContext::getValue(sql, ctx.roleID(), "fund", &fund)
                && RequestContext::getValue(sql, ctx.roleID(), "update." + version, &update)
                && sql.exec("SELECT m.mail_type, m.mail_id FROM mails m LEFT JOIN mail_states s ON s.role_id = ? AND "
                            "s.mail_type = m.mail_type AND s.mail_id = m.mail_id WHERE (m.role_id = 0 OR "
                            "m.role_id = ?) AND (m.expires = 0 OR m.expires > ?) AND s.state IS NULL ORDER BY "
                            "m.created DESC, m.mail_id DESC LIMIT 1",
                    { ctx.roleID(), ctx.roleID(), ctx.now }, &mail);
        }))
        return;
    ctx.reply.setDictInt32("nbp", PassHasReward(ctx, pass, ctx.document["bpscr"].asInt()) ? 1 : 0);
    ctx.reply.setDictInt32(
        "lvf", FundHasReward(ctx, Padded(fund.text, ctx.data.fund.size()), ctx.document["lv"].asInt()) ? 1 : 0);
    ctx.reply.setDictInt32("isf", firstGift == 0 ? 1 : 0);
    ctx.reply.setDictInt64("nmt", mail.empty() ? 0 : mail[0].integer(0));
    ctx.reply.setDictInt64("nmid", mail.empty() ? 0 : mail[0].integer(1));
    // "up" is added only for a version that has a gift the role has not taken; its absence means
    // there is nothing to fetch.
    if (UpdateGiftOf(ctx, version) && update.num == 0) {
        auto* up = new JsonObject();
        up->setDictString("ver", version.c_str());
        ctx.setChild("up", up);
    }
}

// Counts one on a counter of today unless it reached `limit`: 0, the daily-limit code, or the
// server-error code (already in the reply) when the store failed.
int CountToday(RequestContext& ctx, const std::string& name, int64_t limit, int64_t* before)
{
    // The role is locked before the counter is read, so two requests at once cannot both see the
    // same count. A counter stamped with another day counts as 0, so nothing has to reset it at
    // midnight. With a limit of 3, a stored 2 becomes 3 and passes, and a stored 3 is refused
    // unchanged. *before is the count without this call.
    bool limited = false;
    const int64_t day = ctx.today();
    if (!ctx.write([&](SqlConnection& sql) {
            RoleValue value;
            if (!sql.lockRole(ctx.roleID()) || !RequestContext::getValue(sql, ctx.roleID(), name, &value))
                return false;
            *before = value.day == day ? value.num : 0;
            // Reaching the limit is no store failure: the lambda returns true without writing, and
            // `limited` carries the refusal out.
            limited = *before >= limit;
            return limited || RequestContext::setValue(sql, ctx.roleID(), name, { day, *before + 1, "" });
        }))
        return kCodeServerError;
    return limited ? kCodeDailyLimit : kCodeOk;
}

// Reads a counter of CountToday without raising it. It takes no lock, so the number may be
// outdated by the time a claim follows.
int64_t CountOfToday(RequestContext& ctx, const std::string& name)
{
    RoleValue value;
    ctx.read([&](SqlConnection& sql) { return RequestContext::getValue(sql, ctx.roleID(), name, &value); });
    return value.day == ctx.today() ? value.num : 0;
}

// Tells whether another ad of this mode may be shown today. Each mode has its own counter, such as
// "ad.2"; it is raised in MsgAdFinish, so asking costs nothing.
void MsgAdInfo(RequestContext& ctx)
{
    const int64_t mode = ctx.document["mode"].asInt();
    if (CountOfToday(ctx, "ad." + std::to_string(mode)) >= ctx.data.adsPerDay)
        return ctx.fail(kCodeDailyLimit);
    ctx.reply.setDictInt64("cnt", ctx.document["cnt"].asInt());
    ctx.reply.setDictInt64("mode", mode);
}

void MsgAdFinish(RequestContext& ctx)
{
    const int64_t mode = ctx.document["mode"].asInt();
    int64_t before = 0;
    // The ad was watched: it counts even past the limit, which the ad information enforces.
    if (CountToday(ctx, "ad." + std::to_string(mode), INT64_MAX, &before) == kCodeOk)
        ctx.reply.setDictInt64("mode", mode);
}

// Gives the gift of the client's own version once per role. When that version has no gift or the
// gift is taken, it offers the newest later version that has one. For a client at 1.2 whose gift
// is taken, with gifts for 1.3 and 1.4, the offer is 1.4.
void MsgUpdateGift(RequestContext& ctx)
{
    const std::string version = ctx.document["ver"].asText();
    const UpdateGift* gift = UpdateGiftOf(ctx, version);
    bool taken = true;
    // The write is skipped for a version without a gift, so only versions found in the data ever
    // become value names here. `taken` starts as true but matters only together with `gift`.
    if (gift && !ctx.write([&](SqlConnection& sql) {
            RoleValue value;
            if (!sql.lockRole(ctx.roleID())
                || !RequestContext::getValue(sql, ctx.roleID(), "update." + version, &value))
                return false;
            taken = value.num != 0;
            return taken || RequestContext::setValue(sql, ctx.roleID(), "update." + version, { 0, 1, "" });
        }))
        return;
    if (gift && !taken) {
        ctx.reply.setDictString("gift", GameData::assetsJson(gift->gift).c_str());
        return;
    }
    // Only versions later than the client's are candidates, and among these the highest wins
    // whatever their order in the data.
    const UpdateGift* newest = nullptr;
    for (const UpdateGift& g : ctx.data.updateGifts) {
        if (handlers::versionValue(g.version) > handlers::versionValue(version)
            && (!newest || handlers::versionValue(g.version) > handlers::versionValue(newest->version)))
            newest = &g;
    }
    // Without a later version, or without an address to fetch it from, there is nothing to offer.
    if (!newest || ctx.data.updateUrl.empty())
        return ctx.fail(kCodeSilent);
    ctx.fail(kCodeUpdateOffered);
    ctx.reply.setDictString("url", ctx.data.updateUrl.c_str());
    ctx.reply.setDictString("gift", GameData::assetsJson(newest->gift).c_str());
}

void MsgUpdateDaily(RequestContext& ctx)
{
    ctx.reply.setDictInt64("ts", ctx.now);
}

constexpr int64_t kSignDays = 7;

// "day" is the number of days signed so far, not a calendar day; "cg" is 1 when MsgSevenSign would
// accept a sign now.
void MsgSevenInfo(RequestContext& ctx)
{
    RoleValue sign;
    if (!ctx.read([&](SqlConnection& sql) { return RequestContext::getValue(sql, ctx.roleID(), "sign", &sign); }))
        return;
    ctx.reply.setDictInt64("day", sign.num);
    ctx.reply.setDictInt32("cg", sign.num < kSignDays && sign.day != ctx.today() ? 1 : 0);
}

// Signs one day: `num` counts the signed days and `day` holds the date of the last one. The days
// need not follow each other, so a missed day loses nothing: 3 signed last week becomes 4 today.
void MsgSevenSign(RequestContext& ctx)
{
    RoleValue sign;
    int result = kCodeOk;
    const int64_t day = ctx.today();
    if (!ctx.write([&](SqlConnection& sql) {
            if (!sql.lockRole(ctx.roleID()) || !RequestContext::getValue(sql, ctx.roleID(), "sign", &sign))
                return false;
            // The finished sign-in is tested first, so a second try on the day of the seventh sign
            // answers "already taken" and not "daily limit".
            result = sign.num >= kSignDays ? kCodeAlreadyTaken : (sign.day == day ? kCodeDailyLimit : kCodeOk);
            if (result != kCodeOk)
                return true;
            sign = { day, sign.num + 1, "" };
            return RequestContext::setValue(sql, ctx.roleID(), "sign", sign);
        }))
        return;
    if (result != kCodeOk)
        return ctx.fail(result);
    ctx.reply.setDictInt64("day", sign.num);
}

// One kind's buff: the time it ends, 0 when it is not running, and the ads watched towards the
// next one.
struct BuffState {
    int64_t end = 0;
    int64_t ads = 0;
};

// Collects both value families of the role in one query. Every kind gets an empty state first, so
// callers find all of them even when nothing is stored.
bool ReadBuffs(SqlConnection& sql, RequestContext& ctx, std::map<std::string, BuffState>* buffs)
{
    SqlRows rows;
    if (!sql.exec("SELECT name, num FROM role_values WHERE role_id = ? AND (name LIKE 'buff.%' OR name LIKE "
                  "'adbuff.%')",
            { ctx.roleID() }, &rows))
        return false;
    for (const char* kind : kBuffKinds)
        (*buffs)[kind] = BuffState();
    for (const SqlRow& row : rows) {
        const std::string& name = row.text(0);
        const bool ad = name.compare(0, 7, "adbuff.") == 0;
        // Cuts the prefix off, 7 characters for "adbuff." and 5 for "buff.", so "adbuff.gold" and
        // "buff.gold" both fill the entry "gold".
        auto found = buffs->find(name.substr(ad ? 7 : 5));
        if (found == buffs->end())
            continue;
        if (ad)
            found->second.ads = row.integer(1);
        else
            found->second.end = row.integer(1) > ctx.now ? row.integer(1) : 0;
    }
    return true;
}

void MsgCheckBuff(RequestContext& ctx)
{
    std::map<std::string, BuffState> buffs;
    if (!ctx.read([&](SqlConnection& sql) { return ReadBuffs(sql, ctx, &buffs); }))
        return;
    for (const char* kind : kBuffKinds) {
        const BuffOffer& offer = ctx.data.buffs.at(kind);
        const std::string k(kind);
        ctx.reply.setDictInt64(kind, buffs[kind].end);
        // The key is built from the kind's first letter: "ep1", "gp1" and "lp1". A further kind
        // starting with one of these letters would collide.
        ctx.reply.setDictInt32((k.substr(0, 1) + "p1").c_str(), offer.p1);
        ctx.reply.setDictInt64((k + "pr").c_str(), buffs[kind].ads);
        ctx.reply.setDictInt32((k + "re").c_str(), offer.req);
    }
}

void MsgBuffList(RequestContext& ctx)
{
    for (const char* kind : kBuffKinds) {
        const BuffOffer& offer = ctx.data.buffs.at(kind);
        auto* entry = new JsonObject();
        entry->setDictInt32("p1", offer.p1);
        entry->setDictInt32("price1", offer.price1);
        entry->setDictInt32("price2", offer.price2);
        entry->setDictInt32("hour1", offer.hour1);
        entry->setDictInt32("hour2", offer.hour2);
        ctx.setChild(kind, entry);
    }
}

void MsgAdBuffList(RequestContext& ctx)
{
    std::map<std::string, BuffState> buffs;
    if (!ctx.read([&](SqlConnection& sql) { return ReadBuffs(sql, ctx, &buffs); }))
        return;
    for (const char* kind : kBuffKinds) {
        const BuffOffer& offer = ctx.data.buffs.at(kind);
        auto* entry = new JsonObject();
        entry->setDictInt32("p1", offer.p1);
        entry->setDictInt32("sec", offer.sec);
        entry->setDictInt64("prog", buffs[kind].ads);
        entry->setDictInt32("req", offer.req);
        ctx.setChild(kind, entry);
    }
}

// Lengthens a buff by some seconds from now or from its running end.
bool ExtendBuff(SqlConnection& sql, RequestContext& ctx, const std::string& kind, int64_t seconds)
{
    // The later of now and the running end is the base. At time 1000 an end of 1600 plus 3600
    // seconds gives 5200, while a past end of 400 gives 4600, so expired time is not counted. The
    // caller must hold the role lock, because this reads and then writes.
    RoleValue end;
    if (!RequestContext::getValue(sql, ctx.roleID(), "buff." + kind, &end))
        return false;
    return RequestContext::setValue(sql, ctx.roleID(), "buff." + kind, { 0, std::max(end.num, ctx.now) + seconds, "" });
}

void MsgBuyBuff(RequestContext& ctx)
{
    const std::string kind = ctx.document["type"].asText();
    const int64_t hours = ctx.document["hour"].asInt();
    auto offer = ctx.data.buffs.find(kind);
    // Only the two lengths on offer are accepted. The test for a positive number also refuses a
    // missing hour where an offer leaves one of its lengths at 0.
    if (offer == ctx.data.buffs.end() || hours <= 0 || (hours != offer->second.hour1 && hours != offer->second.hour2))
        return ctx.fail(kCodeBadArgument);
    ctx.write(
        [&](SqlConnection& sql) { return sql.lockRole(ctx.roleID()) && ExtendBuff(sql, ctx, kind, hours * 3600); });
}

void MsgBuyAdBuff(RequestContext& ctx)
{
    const std::string kind = ctx.document["type"].asText();
    auto offer = ctx.data.buffs.find(kind);
    if (offer == ctx.data.buffs.end())
        return ctx.fail(kCodeBadArgument);
    ctx.write([&](SqlConnection& sql) {
        RoleValue ads;
        if (!sql.lockRole(ctx.roleID()) || !RequestContext::getValue(sql, ctx.roleID(), "adbuff." + kind, &ads))
            return false;
        // Counts this ad before comparing. With 3 required, the stored count goes 1, 2 and then
        // back to 0 as the third ad earns the buff. The reset and the extension share one write,
        // and a failure of either makes it fail.
        const bool earned = ads.num + 1 >= offer->second.req;
        return RequestContext::setValue(sql, ctx.roleID(), "adbuff." + kind, { 0, earned ? 0 : ads.num + 1, "" })
            && (!earned || ExtendBuff(sql, ctx, kind, offer->second.sec));
    });
}

void MsgRouletteInfo(RequestContext& ctx)
{
    JsonObject* list = RequestContext::newArray();
    for (const RoulettePrize& prize : ctx.data.roulette) {
        JsonObject* entry = RequestContext::assetObject(prize.asset);
        entry->setDictInt32("prob", prize.weight);
        list->addArrayObject(entry);
        // addArrayObject is followed by a release of the caller's own reference, while an object
        // handed to setChild is not released here. New entries have to follow the same pattern.
        entry->release();
    }
    ctx.setChild("lst", list);
    ctx.reply.setDictInt64("cnt", CountOfToday(ctx, "roulette"));
}

// Counts a draw and answers how many were made earlier today, so the first draw gives 0. No prize
// is chosen here.
void MsgRouletteReward(RequestContext& ctx)
{
    int64_t before = 0;
    const int result = CountToday(ctx, "roulette", ctx.data.rouletteDrawsPerDay, &before);
    if (result == kCodeDailyLimit)
        ctx.fail(result);
    else if (result == kCodeOk)
        ctx.reply.setDictInt64("cnt", before);
}

// The ticket prizes as JSON text, for the replies that carry them as a string in "rs". An empty
// text is replaced by "[]" so that it still reads as a list.
std::string TicketPrizesJson(const RequestContext& ctx)
{
    JsonObject list;
    for (const RoulettePrize& prize : ctx.data.newRoulette) {
        JsonObject* entry = RequestContext::assetObject(prize.asset);
        entry->setDictInt32("p", prize.weight);
        list.addArrayObject(entry);
        entry->release();
    }
    const std::string text = list.generateJsonString();
    return text.empty() ? "[]" : text;
}

// An id of 0 means there is no ticket roulette, and an end of 0 means it has no closing time. At
// the very second of the end it is already closed.
bool TicketRouletteOpen(const RequestContext& ctx)
{
    return ctx.data.newRouletteID != 0 && (ctx.data.newRouletteEnd == 0 || ctx.now < ctx.data.newRouletteEnd);
}

void MsgNewRouletteInfo(RequestContext& ctx)
{
    if (!TicketRouletteOpen(ctx))
        return ctx.fail(kCodeClosed);
    ctx.reply.setDictInt64("id", ctx.data.newRouletteID);
    ctx.reply.setDictString("rs", TicketPrizesJson(ctx).c_str());
    JsonObject* costs = RequestContext::newArray();
    for (int cost : ctx.data.newRouletteCosts)
        costs->addArrayInt32(cost);
    ctx.setChild("cs", costs);
    ctx.reply.setDictInt64("et", ctx.data.newRouletteEnd);
}

// A draw of the ticket roulette: "cnt" must be the number of prizes the role has won there.
void MsgNewRouletteReward(RequestContext& ctx)
{
    const int64_t won = ctx.document["cnt"].asInt();
    if (!TicketRouletteOpen(ctx))
        return ctx.fail(kCodeClosed);
    // Each prize can be won once, so with 8 prizes the count of earlier wins runs from 0 to 7. The
    // check also makes the later cast to an unsigned index valid.
    if (ctx.document["rouid"].asInt() != int64_t(ctx.data.newRouletteID) || won < 0
        || won >= int64_t(ctx.data.newRoulette.size()))
        return ctx.fail(kCodeBadArgument);
    // The counter is named after the roulette's id, so a new roulette starts from 0.
    const std::string name = "newroulette." + std::to_string(ctx.data.newRouletteID);
    bool matches = false;
    if (!ctx.write([&](SqlConnection& sql) {
            RoleValue draws;
            if (!sql.lockRole(ctx.roleID()) || !RequestContext::getValue(sql, ctx.roleID(), name, &draws))
                return false;
            // The client's count must equal the stored one. A request sent twice is therefore
            // counted once: after the first, the store holds won + 1 and the second no longer
            // matches.
            matches = draws.num == won;
            return !matches || RequestContext::setValue(sql, ctx.roleID(), name, { 0, won + 1, "" });
        }))
        return;
    if (!matches)
        return ctx.fail(kCodeBadArgument);
    const std::size_t index = std::size_t(won);
    // The cost belongs to the number of earlier wins; draws beyond the end of the cost list cost
    // 0.
    ctx.reply.setDictInt32("c", index < ctx.data.newRouletteCosts.size() ? ctx.data.newRouletteCosts[index] : 0);
    ctx.reply.setDictString("rs", TicketPrizesJson(ctx).c_str());
}

void MsgBPTaskInfo(RequestContext& ctx)
{
    const int64_t season = ctx.data.battlePassSeason;
    ctx.reply.setDictInt64("ts", season);
    // "update" is 1 when the season the client last saw is another one. The tasks are sent in
    // either case, as one array of ids per queue.
    ctx.reply.setDictInt32("update", ctx.document["lts"].asInt() != season ? 1 : 0);
    JsonObject* tasks = RequestContext::newArray();
    for (const std::vector<unsigned>& queue : ctx.data.battlePassTasks) {
        JsonObject* ids = RequestContext::newArray();
        for (unsigned id : queue)
            ids->addArrayInt64(id);
        tasks->addArrayObject(ids);
        ids->release();
    }
    ctx.setChild("tasks", tasks);
    ctx.reply.setDictInt64("mode", ctx.document["mode"].asInt());
}

// Sends the levels in data order together with the marks, so character i of "pst", "ast" and "fst"
// belongs to entry i of "lst".
void MsgBPRewardInfo(RequestContext& ctx)
{
    PassStates states;
    if (!ctx.read([&](SqlConnection& sql) { return ReadPassStates(sql, ctx, &states); }))
        return;
    JsonObject* list = RequestContext::newArray();
    for (const BattlePassLevel& level : ctx.data.battlePassLevels) {
        auto* row = new JsonObject();
        row->setDictInt32("id", level.id);
        row->setDictInt32("scr", level.scr);
        row->setDictString("pr", AssetJson(level.pass).c_str());
        row->setDictString("ar", AssetJson(level.ad).c_str());
        row->setDictString("fr", AssetJson(level.free).c_str());
        list->addArrayObject(row);
        row->release();
    }
    ctx.setChild("lst", list);
    ctx.reply.setDictString("pst", states.pass.c_str());
    ctx.reply.setDictString("ast", states.ad.c_str());
    ctx.reply.setDictString("fst", states.free.c_str());
}

// Claims one reward of one level: type 1 is the pass row, 2 the ad row and 3 the free row. Unknown
// levels and types and unreached levels are refused before the store is touched.
void MsgBPRewardGet(RequestContext& ctx)
{
    int64_t score = 0;
    if (!handlers::reported(ctx, "scr", ctx.data.limits.passScore, &score))
        return;
    const int64_t type = ctx.document["tp"].asInt();
    const int64_t id = ctx.document["id"].asInt();
    const auto& levels = ctx.data.battlePassLevels;
    auto level = std::find_if(levels.begin(), levels.end(), [id](const BattlePassLevel& l) { return l.id == id; });
    if (level == levels.end() || type < 1 || type > 3)
        return ctx.fail(kCodeBadArgument);
    if (level->scr > score)
        return ctx.fail(kCodeNotReached);
    // The marks are indexed by the level's position in the list, not by its id.
    const std::size_t index = std::size_t(level - levels.begin());
    PassStates states;
    // Points into `states`, which lives outside the lambda, so it can still be read for the reply
    // after the write.
    std::string* state = nullptr;
    bool taken = false;
    if (!ctx.write([&](SqlConnection& sql) {
            if (!sql.lockRole(ctx.roleID()) || !ReadPassStates(sql, ctx, &states))
                return false;
            state = type == 1 ? &states.pass : (type == 2 ? &states.ad : &states.free);
            taken = (*state)[index] != '0';
            (*state)[index] = '1';
            // A reward already taken ends the write without storing anything, and the refusal
            // follows below.
            return taken || WritePassStates(sql, ctx, states);
        }))
        return;
    if (taken)
        return ctx.fail(kCodeAlreadyTaken);
    ctx.reply.setDictInt64("tp", type);
    ctx.reply.setDictString("step", state->c_str());
    ctx.setChild("gift", RequestContext::assetObject(type == 1 ? level->pass : (type == 2 ? level->ad : level->free)));
}

// Every reached free and pass reward not yet taken (ad rewards need their ad).
void MsgBPRewardBatchGet(RequestContext& ctx)
{
    int64_t score = 0;
    if (!handlers::reported(ctx, "scr", ctx.data.limits.passScore, &score))
        return;
    PassStates states;
    Assets gifts;
    if (!ctx.write([&](SqlConnection& sql) {
            // The list lives outside the lambda, so it is emptied first; otherwise a repeated run
            // would hand out the same gifts twice.
            gifts.clear();
            if (!sql.lockRole(ctx.roleID()) || !ReadPassStates(sql, ctx, &states))
                return false;
            for (std::size_t i = 0; i < ctx.data.battlePassLevels.size(); ++i) {
                const BattlePassLevel& level = ctx.data.battlePassLevels[i];
                if (level.scr > score)
                    continue;
                if (states.free[i] == '0')
                    gifts.push_back(level.free);
                if (states.pass[i] == '0')
                    gifts.push_back(level.pass);
                // Marks both rows of a reached level, whether or not they were open. The ad text
                // is left alone, which is why the reply has no "ast".
                states.free[i] = states.pass[i] = '1';
            }
            return WritePassStates(sql, ctx, states);
        }))
        return;
    ctx.reply.setDictString("pst", states.pass.c_str());
    ctx.reply.setDictString("fst", states.free.c_str());
    JsonObject* list = RequestContext::newArray();
    for (const Asset& gift : gifts) {
        JsonObject* entry = RequestContext::assetObject(gift);
        list->addArrayObject(entry);
        entry->release();
    }
    ctx.setChild("gifts", list);
}

// "step" here holds every mark of the role, unlike the one in the answer of MsgLevelFundBatchGet.
void MsgLevelFundInfo(RequestContext& ctx)
{
    RoleValue step;
    if (!ctx.read([&](SqlConnection& sql) { return RequestContext::getValue(sql, ctx.roleID(), "fund", &step); }))
        return;
    JsonObject* rows = RequestContext::newArray();
    for (const FundRow& row : ctx.data.fund) {
        auto* entry = new JsonObject();
        entry->setDictInt32("lv", row.lv);
        entry->setDictInt32("diam", row.diam);
        rows->addArrayObject(entry);
        entry->release();
    }
    ctx.setChild("gs", rows);
    ctx.reply.setDictString("step", Padded(step.text, ctx.data.fund.size()).c_str());
}

// Claims the reached rows (all of them, or only `only`); answers the diamonds and the claimed marks.
bool ClaimFund(RequestContext& ctx, int64_t level, int64_t only, int64_t* diamonds, std::string* claimed)
{
    // A negative `only` means all rows. With rows at levels 10, 20 and 30, level 25 and stored
    // marks "100", only the second row is new: the store gets "110", `claimed` is "010" and
    // *diamonds is that row's amount.
    const std::size_t n = ctx.data.fund.size();
    return ctx.write([&](SqlConnection& sql) {
        RoleValue step;
        if (!sql.lockRole(ctx.roleID()) || !RequestContext::getValue(sql, ctx.roleID(), "fund", &step))
            return false;
        std::string state = Padded(step.text, n);
        *diamonds = 0;
        // Holds only what this call claimed, never earlier claims, so the caller can tell a new
        // claim from an old one.
        claimed->assign(n, '0');
        for (std::size_t i = 0; i < n; ++i) {
            if ((only >= 0 && int64_t(i) != only) || state[i] != '0' || ctx.data.fund[i].lv > level)
                continue;
            state[i] = (*claimed)[i] = '1';
            *diamonds += ctx.data.fund[i].diam;
        }
        return RequestContext::setValue(sql, ctx.roleID(), "fund", { 0, 0, state });
    });
}

void MsgLevelFundGet(RequestContext& ctx)
{
    const int64_t index = ctx.document["idx"].asInt();
    int64_t level = 0;
    if (!handlers::reported(ctx, "lv", ctx.data.limits.level, &level))
        return;
    // The range is checked before the index is cast to an unsigned type, where a negative one
    // would turn into a huge number.
    if (index < 0 || index >= int64_t(ctx.data.fund.size()))
        return ctx.fail(kCodeBadArgument);
    // ClaimFund skips unreached and taken rows alike. Testing the level first leaves "already
    // taken" as the one reason for an unclaimed mark below.
    if (ctx.data.fund[std::size_t(index)].lv > level)
        return ctx.fail(kCodeNotReached);
    int64_t diamonds = 0;
    std::string claimed;
    if (!ClaimFund(ctx, level, index, &diamonds, &claimed))
        return;
    if (claimed[std::size_t(index)] != '1')
        return ctx.fail(kCodeAlreadyTaken);
    ctx.reply.setDictInt64("diam", diamonds);
    ctx.reply.setDictInt64("idx", index);
}

// Having nothing to claim is no error: the answer is then 0 diamonds and a text of zeros. "step"
// marks only the rows claimed by this call.
void MsgLevelFundBatchGet(RequestContext& ctx)
{
    int64_t level = 0;
    if (!handlers::reported(ctx, "lv", ctx.data.limits.level, &level))
        return;
    int64_t diamonds = 0;
    std::string claimed;
    if (!ClaimFund(ctx, level, -1, &diamonds, &claimed))
        return;
    ctx.reply.setDictInt64("diam", diamonds);
    ctx.reply.setDictString("step", claimed.c_str());
}

void MsgPowerFull(RequestContext& ctx)
{
    int64_t before = 0;
    const int result = CountToday(ctx, "powerfull", 1, &before);
    // Once a day; a second full return power that day gives nothing, silently.
    if (result == kCodeDailyLimit)
        ctx.fail(kCodeSilent);
    else if (result == kCodeOk)
        ctx.reply.setDictInt32("diam", ctx.data.powerFullDiamonds);
}

void MsgRequestDifficult(RequestContext& ctx)
{
    // A map id is unsigned 32-bit; one past that range is no map, whatever its low bits.
    const int64_t map = ctx.document["mid"].asInt();
    // The range test comes before the narrowing cast, where 4294967297 would become map 1. An
    // empty set of maps in the data accepts every id in range.
    if (map <= 0 || map > int64_t(UINT32_MAX)
        || (!ctx.data.difficultMaps.empty() && !ctx.data.difficultMaps.count(unsigned(map))))
        return ctx.fail(kCodeBadArgument);
    ctx.reply.setDictInt64("mid", map);
}

void MsgRequestDLC(RequestContext& ctx)
{
    const int64_t map = ctx.document["mid"].asInt();
    // An id of 0 in the data means no DLC map is open; without the first test a request for map 0
    // would match it.
    if (ctx.data.dlcMapID == 0 || map != int64_t(ctx.data.dlcMapID))
        return ctx.fail(kCodeBadArgument);
    ctx.reply.setDictInt64("mid", map);
}

// Adds one to the role's count of finished runs, which is never reset by day. The lock keeps two
// finishes at once from being counted as one.
void MsgFinishGame(RequestContext& ctx)
{
    ctx.write([&](SqlConnection& sql) {
        RoleValue runs;
        return sql.lockRole(ctx.roleID()) && RequestContext::getValue(sql, ctx.roleID(), "finish", &runs)
            && RequestContext::setValue(sql, ctx.roleID(), "finish", { 0, runs.num + 1, "" });
    });
}

} // namespace

// Enters the handlers under their message names. The table is written by key, so a name used twice
// keeps only the later handler.
void addEventHandlers(HandlerTable& table)
{
    table["S_CHECK_NEWS"] = { Access::Role, MsgCheckNews };
    table["S_AD_INFO"] = { Access::Role, MsgAdInfo };
    table["S_AD_FINISH"] = { Access::Role, MsgAdFinish };
    table["S_UPDATE_GIFT"] = { Access::Role, MsgUpdateGift };
    table["S_UPDATE_DAILY"] = { Access::Role, MsgUpdateDaily };
    table["S_SEVEN_INFO"] = { Access::Role, MsgSevenInfo };
    table["S_SEVEN_SIGN"] = { Access::Role, MsgSevenSign };
    table["S_CHECK_BUFF"] = { Access::Role, MsgCheckBuff };
    // Public because MsgBuffList reads nothing but the game data; a handler that uses the role's
    // id needs Access::Role.
    table["S_BUFF_LIST"] = { Access::Public, MsgBuffList };
    table["S_BUY_BUFF"] = { Access::Role, MsgBuyBuff };
    table["S_AD_BUFF_LIST"] = { Access::Role, MsgAdBuffList };
    table["S_BUY_AD_BUFF"] = { Access::Role, MsgBuyAdBuff };
    table["S_ROULETTE_INFO"] = { Access::Role, MsgRouletteInfo };
    table["S_ROULETTE_REWARD"] = { Access::Role, MsgRouletteReward };
    table["S_NEW_ROULETTE_INFO"] = { Access::Role, MsgNewRouletteInfo };
    table["S_NEW_ROULETTE_REWARD"] = { Access::Role, MsgNewRouletteReward };
    table["S_BP_TASK_INFO"] = { Access::Role, MsgBPTaskInfo };
    table["S_BP_REWARD_INFO"] = { Access::Role, MsgBPRewardInfo };
    table["S_BP_REWARD_GET"] = { Access::Role, MsgBPRewardGet };
    table["S_BP_REWARD_BATCH_GET"] = { Access::Role, MsgBPRewardBatchGet };
    table["S_LEVEL_FUND_INFO"] = { Access::Role, MsgLevelFundInfo };
    table["S_LEVEL_FUND_GET"] = { Access::Role, MsgLevelFundGet };
    table["S_LEVEL_FUND_BATCH_GET"] = { Access::Role, MsgLevelFundBatchGet };
    table["S_POWER_FULL"] = { Access::Role, MsgPowerFull };
    table["S_REQUEST_DIFFICULT"] = { Access::Role, MsgRequestDifficult };
    table["S_REQUEST_DLC"] = { Access::Role, MsgRequestDLC };
    table["S_FINISH_GAME"] = { Access::Role, MsgFinishGame };
}
