// The controller's handling of the server's replies: the account data of the game entry, rewards
// (mail, updates, the seven-day sign-in, the endless ranking, the battle pass, gift codes, a full
// return power), the buff price table, the three top roles, extra banned words and a role save the
// server offers. Every payload is hostile: its keys are read through the tables below, a null
// payload changes nothing, and a reward the bag has no room for waits instead of being lost.
#include "src/control/GameController.h"

#include <algorithm>
#include <climits>

#include "engine/value.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/MessageView.h"

namespace
{

constexpr float kNoticeSeconds = 3.0f;
constexpr float kRichTextScale = 0.7f;
// The code of a bag without room, shown when a reward has to wait.
constexpr int kBagFullCode = 200;

// Bounds of what a reply may hold.
constexpr std::size_t kRewardBound = 64;
// The bounds for arrays and texts cap how much one reply can make the game read, whatever the
// reply itself claims to hold.
constexpr std::size_t kShopRowBound = 512;
constexpr std::size_t kWordBound = 20000;
constexpr std::size_t kWordLength = 64;
// The same three as the ranks that msg_S_TOP_ROLES goes through; the two numbers have to change
// together.
constexpr std::size_t kTopRoleBound = 3;
// Bounds the waiting list both when giveRewards adds to it and when unpackWaitingRewards reads it
// from a save.
constexpr std::size_t kWaitingBound = 256;
constexpr double kTextBound = 4096;
constexpr double kSaveBound = 8 << 20;

// The largest unsigned 32-bit number; a double holds it exactly.
constexpr double kUintMax = 4294967295.0;

// The keys of the replies handled here. A key shared by several replies has one kind in all of them,
// except the battle pass's "gift", an object, which has its own table.
const RecordKey kReplyKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, 0 },
    { "rid", RecordKind::INT, 0, kUintMax, 0 },
    { "exc", RecordKind::BOOL, 0, 1, 0 },
    { "els", RecordKind::INT, 0, INT_MAX, 0 },
    { "fget", RecordKind::BOOL, 0, 1, 0 },
    { "dlcmid", RecordKind::INT, 0, kUintMax, 0 },
    { "shop", RecordKind::ARRAY, 0, kShopRowBound, 0 },
    { "dcode", RecordKind::TEXT, 0, 64, 0 },
    { "gi", RecordKind::TEXT, 0, kTextBound, 0 },
    { "gift", RecordKind::TEXT, 0, kTextBound, 0 },
    { "rs", RecordKind::TEXT, 0, kTextBound, 0 },
    { "url", RecordKind::TEXT, 0, 2048, 0 },
    { "code", RecordKind::TEXT, 0, 64, 0 },
    { "day", RecordKind::INT, 0, 7, 0 },
    { "lst", RecordKind::ARRAY, 0, kTopRoleBound, 0 },
    { "ws", RecordKind::ARRAY, 0, kWordBound, 0 },
    { "save", RecordKind::TEXT, 0, kSaveBound, 0 },
    { "diam", RecordKind::INT, 0, PLAYER_USE_COUNTER_CAP, 0 },
    { "exp", RecordKind::OBJECT, 0, 16, 0 },
    { "gold", RecordKind::OBJECT, 0, 16, 0 },
    { "luck", RecordKind::OBJECT, 0, 16, 0 },
};
const RecordKey kPassRewardKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, 0 },
    { "gift", RecordKind::OBJECT, 0, 8, 0 },
    { "gifts", RecordKind::ARRAY, 0, kRewardBound, 0 },
};
// A price or a number of hours of one kind of buff.
const RecordKey kBuffKeys[] = {
    { "p1", RecordKind::INT, 0, PLAYER_USE_COUNTER_CAP, 0 },
    { "price1", RecordKind::INT, 0, PLAYER_USE_COUNTER_CAP, 0 },
    { "price2", RecordKind::INT, 0, PLAYER_USE_COUNTER_CAP, 0 },
    { "hour1", RecordKind::INT, 0, 8760, 0 },
    { "hour2", RecordKind::INT, 0, 8760, 0 },
};
const RecordKey kTopRoleKeys[] = {
    { "name", RecordKind::TEXT, 0, 64, 0 },
    { "body", RecordKind::TEXT, 0, 512, 0 },
    { "equip", RecordKind::TEXT, 0, 512, 0 },
};
// One waiting reward of the main save ("wrw").
const RecordKey kWaitingKeys[] = {
    { "op", RecordKind::INT, 0, 1000, 0 },
    { "t", RecordKind::INT, ASSET_NONE, ASSET_ITEM, ASSET_NONE },
    { "id", RecordKind::INT, 0, kUintMax, 0 },
    { "n", RecordKind::INT, 0, INT_MAX, 0 },
};

// The reply as a dictionary; a null or other payload (a reply whose JSON did not parse) is logged
// with the condition "dict" and changes nothing.
engine::Dictionary* replyOf(engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN(dict, nullptr);
    return dict;
}

// Holds nothing but "r", so grantedReply can judge every reply before its handler picks a table;
// "gift" is a text in one table and an object in the other.
const RecordKey kResultKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, 0 },
};

// Declared ahead because grantedReply uses it before its definition.
void codeNotice(int code);

// The reply when the server granted what was asked ("r" 0); a refusal is shown as the notice of its
// code; null then and for a reply without payload.
engine::Dictionary* grantedReply(engine::Ref* payload, const char* what)
{
    engine::Dictionary* dict = replyOf(payload);
    if (!dict)
        return nullptr;
    // The refusal is shown here, so the handlers just return on null and add no notice of their
    // own.
    if (const int r = RecordReader(dict, what, kResultKeys).intValue("r")) {
        codeNotice(r);
        return nullptr;
    }
    return dict;
}

std::string text(const char* key)
{
    return NewLocalStringMgr::singleton()->getString(key);
}

void codeNotice(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), kNoticeSeconds);
}

void rewardNotice(const GameAsset& asset)
{
    FloatMessage::singleton()->add(
        FormatFirstValue(text("useful_047"), ResMgr::getAssetString(asset, kRichTextScale)), kNoticeSeconds);
}

// The assets of an array of a reply, within its bound; assets of type 0 are left out.
std::vector<GameAsset> readRewardArray(engine::Ref* value, const char* what)
{
    std::vector<GameAsset> assets;
    auto* array = dynamic_cast<engine::Array*>(value);
    // The loop uses the array without a test, so it relies on a count of 0 for a value that is no
    // array.
    const std::size_t count = RecordBoundedCount(array, what, kRewardBound);
    for (std::size_t i = 0; i < count; ++i) {
        const GameAsset asset = ResMgr::readRewardAsset(array->objectAtIndex(i), what);
        if (asset.type != ASSET_NONE)
            assets.push_back(asset);
    }
    return assets;
}

// The assets of a JSON text holding an array of asset dictionaries; false when it holds no array.
bool readRewardText(const std::string& json, const char* what, std::vector<GameAsset>* assets)
{
    // The parsed value belongs to this function: the assets are copied out of it before it is
    // released. When the text holds no array, the caller's list is left as it was.
    JsonObject parser;
    engine::Ref* value = json.empty() ? nullptr : parser.parseJsonAsObject(json.data(), int(json.size()));
    // Noted before the release, because the value cannot be asked afterwards. An empty array
    // counts as a list: true, with no assets.
    const bool isArray = dynamic_cast<engine::Array*>(value) != nullptr;
    if (isArray)
        *assets = readRewardArray(value, what);
    engine::safeRelease(value);
    if (!isArray)
        OutputString(OUTPUT_ERROR, 8, "%s: the reward list is no array", what);
    return isArray;
}

// The rich texts of the assets, joined by the separator.
std::string assetTexts(const std::vector<GameAsset>& assets, const char* separator)
{
    std::string joined;
    for (const GameAsset& asset : assets) {
        if (!joined.empty())
            joined += separator;
        joined += ResMgr::getAssetString(asset, kRichTextScale);
    }
    return joined;
}

// Fills the values from the start of a JSON text holding an array of whole numbers; places beyond
// a shorter array keep their values.
template <class T>
void fillNumbers(const std::string& json, const char* what, T* values, std::size_t size, int64_t low, int64_t high)
{
    JsonObject parser;
    engine::Ref* value = json.empty() ? nullptr : parser.parseJsonAsObject(json.data(), int(json.size()));
    auto* array = dynamic_cast<engine::Array*>(value);
    // Limited by the places of the caller and by what the text holds: a text of 5 numbers for 7
    // places fills the first 5.
    const std::size_t count = std::min(size, RecordBoundedCount(array, what, 64));
    for (std::size_t i = 0; i < count; ++i)
        values[i] = T(RecordElementInt(array->objectAtIndex(i), what, low, high, 0));
    engine::safeRelease(value);
}

// Only addresses of the hosts that the settings allow for web pages are opened.
bool isLinkAddress(const std::string& url)
{
    return GameSession::isAddressOfHosts(url, AppSettings::singleton()->getString("links", "hosts", ""));
}

} // namespace

// ---- rewards ----------------------------------------------------------------------------------

GameAsset GameController::giveAsset(AssetOpType reason, const GameAsset& asset, bool notify)
{
    // The return value is what could not be given and should wait. Its count starts at 0, so an
    // asset of type 0 or without a count leaves nothing to wait for.
    GameAsset left(asset.type, asset.id, 0);
    if (!_my_player || asset.type == ASSET_NONE || asset.count <= 0)
        return left;
    GameAsset given = asset;
    if (asset.type == ASSET_ITEM) {
        // Only items need room in the bag; the other assets go straight to addAsset below.
        const int fits = _my_player->checkObtainAssets({ asset });
        if (fits != 0 && fits != kBagFullCode) {
            // An item no template makes can never be given: it is named and left.
            OutputString(OUTPUT_ERROR, 12, "reward item %u x%d cannot be made (%d)", asset.id, asset.count, fits);
            // The count left is still 0, so giveRewards does not queue the item: more room in the
            // bag would not help it.
            return left;
        }
        if (fits == kBagFullCode) {
            // The largest part that fits; what is left waits.
            int low = 0;
            // Starts one below the full count, which was just refused. The search needs a smaller
            // count to fit whenever a larger one does. With 10 pieces and room for 6, the tries
            // are 5 (fits), 7 (does not) and 6 (fits): 6 are given and 4 are left.
            int high = asset.count - 1;
            while (low < high) {
                // Rounded up, so that low = mid makes progress: with low 5 and high 6 the middle
                // is 6, while rounding down would give 5 again and again without end.
                const int mid = low + (high - low + 1) / 2;
                if (_my_player->checkObtainAssets({ GameAsset(ASSET_ITEM, asset.id, mid) }) == 0)
                    low = mid;
                else
                    high = mid - 1;
            }
            given.count = low;
            left.count = asset.count - low;
        }
    }
    // When not even one piece fits, nothing is added and no notice appears; the whole count is
    // returned as left.
    if (given.count > 0) {
        _my_player->addAsset(reason, given, notify);
        rewardNotice(given);
    }
    return left;
}

bool GameController::giveRewards(AssetOpType reason, const std::vector<GameAsset>& assets, bool notify)
{
    bool waits = false;
    for (const GameAsset& asset : assets) {
        // One after the other, so each asset is checked against the room that the ones before it
        // have left.
        const GameAsset left = giveAsset(reason, asset, notify);
        if (left.count <= 0)
            continue;
        waits = true;
        // A remainder joins the entry with the same reason, type and id: 4 waiting and 3 more
        // become one entry of 7. The list thus grows by kinds and not by replies, which keeps it
        // below its bound for longer.
        auto same = std::find_if(_waiting_rewards.begin(), _waiting_rewards.end(), [&](const WaitingReward& w) {
            return w.reason == reason && w.asset.type == left.type && w.asset.id == left.id;
        });
        if (same != _waiting_rewards.end())
            same->asset.count = SaturatingAdd(same->asset.count, left.count);
        else if (_waiting_rewards.size() < kWaitingBound)
            _waiting_rewards.push_back({ reason, left });
        else
            OutputString(OUTPUT_ERROR, 12, "reward item %u x%d (reason %d): %zu rewards wait already", left.id,
                left.count, int(reason), _waiting_rewards.size());
    }
    // One notice for the whole batch, however many of its assets have to wait. The return value
    // tells the caller the same.
    if (waits)
        codeNotice(kBagFullCode);
    return waits;
}

bool GameController::giveWaitingRewards()
{
    if (!_my_player || _waiting_rewards.empty())
        return false;
    std::vector<WaitingReward> waiting;
    // The list is emptied before the loop, which puts back only what still does not fit. Adding to
    // the list while walking it would invalidate the loop's iterators, and a package change
    // announced meanwhile does not find the entry being given.
    waiting.swap(_waiting_rewards);
    bool given = false;
    for (const WaitingReward& entry : waiting) {
        const GameAsset left = giveAsset(entry.reason, entry.asset, true);
        // Any progress counts: an entry of 10 with 4 left is reported as given. So is an entry
        // that giveAsset gives up as impossible to make, and the caller then saves the list
        // without it.
        given = given || left.count < entry.asset.count;
        if (left.count > 0)
            _waiting_rewards.push_back({ entry.reason, left });
    }
    return given;
}

void GameController::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    // giveWaitingRewards() stands last because it changes the player: it runs only with something
    // waiting and outside the tower. When nothing fits, nothing is announced or saved.
    if (_waiting_rewards.empty() || isInTower() || !giveWaitingRewards())
        return;
    notifyPlayerAssetChange();
    GameStat::singleton()->sendAssetOpList();
    // Saved after the giving, so that the received items and the shortened list belong to the same
    // state.
    saveGame();
}

// The caller owns the returned object and has to release it.
JsonObject* GameController::packWaitingRewards() const
{
    auto* list = new JsonObject();
    // Parsing an empty array makes the object an array from the start, so a list without entries
    // is written as [] too.
    list->parseJson("[]", 2);
    for (const WaitingReward& entry : _waiting_rewards) {
        JsonObject item;
        item.setDictInt32("op", int(entry.reason));
        item.setDictInt32("t", entry.asset.type);
        // Written in 64 bits because the id is unsigned: 3000000000 would turn negative as a
        // 32-bit int.
        item.setDictInt64("id", int64_t(entry.asset.id));
        item.setDictInt32("n", entry.asset.count);
        list->addArrayObject(&item);
    }
    return list;
}

void GameController::unpackWaitingRewards(engine::Dictionary* root)
{
    // Cleared before anything is read, so a save without the list leaves none, and rewards of the
    // player loaded before do not carry over.
    _waiting_rewards.clear();
    engine::Ref* list = root ? root->objectForKey("wrw") : nullptr;
    const std::size_t count = RecordBoundedCount(list, "main save: wrw", kWaitingBound);
    for (std::size_t i = 0; i < count; ++i) {
        // The static_cast relies on the count being 0 for a value that is no array; the loop is
        // not entered then.
        auto* item = dynamic_cast<engine::Dictionary*>(static_cast<engine::Array*>(list)->objectAtIndex(i));
        if (!item)
            continue;
        const RecordReader reader(item, "waiting reward", kWaitingKeys);
        // An entry with a number out of range is dropped as a whole. Pulling the number into the
        // range would turn the reward into another item or amount.
        if (!reader.withinRange("op") || !reader.withinRange("t") || !reader.withinRange("id")
            || !reader.withinRange("n"))
            continue;
        const GameAsset asset(reader.intValue("t"), reader.uintValue("id"), reader.intValue("n"));
        // The same test that giveAsset makes, so an entry that could give nothing does not take a
        // place in the list.
        if (asset.type == ASSET_NONE || asset.count <= 0)
            continue;
        _waiting_rewards.push_back({ AssetOpType(reader.intValue("op")), asset });
    }
}

void GameController::saveOutsideTower()
{
    // Inside the tower nothing is written here; what was just given stays in memory until a later
    // save.
    if (!isInTower())
        saveGame();
}

// ---- replies ----------------------------------------------------------------------------------

void GameController::dealEnterGame(engine::Ref* payload)
{
    engine::Dictionary* dict = replyOf(payload);
    if (!dict)
        return;
    const RecordReader reply(dict, "game entry", kReplyKeys);
    _down_code = reply.textValue("dcode");
    if (_my_player) {
        _my_player->setFirstGiftTaken(reply.boolValue("fget"));
        _my_player->setRoleID(reply.uintValue("rid"));
        _my_player->setEndlessHigh(reply.intValue("els"));
    }
    _dlc_map_id = reply.uintValue("dlcmid");
    _open_exchange_code = reply.boolValue("exc");
    GameSession::singleton()->sendRoleSaveDown();
    // The role id is known now: the reports awaiting the server's confirmation go out again.
    sendCheckMessages();
    engine::Array* rows = reply.boundedArray("shop");
    // A reply without "shop" gives a null array and the loop does not run; a row that is no
    // dictionary is skipped and the rest still count.
    for (std::size_t i = 0; rows && i < rows->count(); ++i) {
        engine::Dictionary* row = rows->dictAtIndex(i);
        if (!row)
            continue;
        // Checked as the rows of the shop's own table are.
        auto* goods = new GoodsTemplate();
        // Only goods that accept their row are registered. The release follows in both cases and
        // drops the reference made by new.
        if (goods->initWithDataLine(row))
            EntityMgr::singleton()->addTemplate("GoodsTemplate", goods);
        goods->release();
    }
}

void GameController::msg_S_ENTER_GAME(unsigned, engine::Ref* payload)
{
    dealEnterGame(payload);
}

void GameController::msg_S_RETURN_GAME(unsigned, engine::Ref* payload)
{
    dealEnterGame(payload);
}

void GameController::msg_S_FANGCHENMI(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = replyOf(payload);
    // Any result other than 0 means that the play time is used up. The reply belongs to the report
    // that beginFangChenMiTimer sends.
    if (dict && RecordReader(dict, "play-time report", kReplyKeys).intValue("r") != 0)
        fangChenMi();
}

void GameController::msg_S_GET_MAIL_GIFT(unsigned, engine::Ref* payload)
{
    // Counts the requests still open. A reply that arrives twice for one request finds 0 the
    // second time, so its gift is given once.
    if (_mail_gift_requests == 0) {
        OutputString(OUTPUT_ERROR, 8, "mail gift: a reply without its request is passed over");
        return;
    }
    // Counted down before the reply is read, so a refused or unreadable one closes its request as
    // well.
    --_mail_gift_requests;
    engine::Dictionary* dict = grantedReply(payload, "mail gift");
    if (!dict)
        return;
    const RecordReader reply(dict, "mail gift", kReplyKeys);
    std::vector<GameAsset> assets;
    if (!readRewardText(reply.textValue("gi"), "mail gift", &assets))
        return;
    giveRewards(ASSET_OP_MAIL_ITEM, assets, true);
    notifyPlayerAssetChange();
    notifyPackageChange();
    GameStat::singleton()->sendAssetOpList();
    save();
}

void GameController::msg_S_UPDATE_GIFT(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = replyOf(payload);
    if (!dict)
        return;
    const RecordReader reply(dict, "update gift", kReplyKeys);
    const int r = reply.intValue("r");
    std::vector<GameAsset> assets;
    switch (r) {
    // The update is done: the gift is given. The box lists the gift as the server sent it,
    // including pieces that have to wait for room.
    case 0: {
        if (!readRewardText(reply.textValue("gift"), "update gift", &assets))
            return;
        std::string message = text("useful_073");
        for (const GameAsset& asset : assets)
            message += "\n" + ResMgr::getAssetString(asset, kRichTextScale);
        giveRewards(ASSET_OP_UPDATE_GIFT, assets, true);
        MessageView::showWithClose(message, "", nullptr, "", true);
        notifyPlayerAssetChange();
        notifyPackageChange();
        saveOutsideTower();
        return;
    }
    // These two codes stay silent, as they do in msg_S_EXCHANGE_INFO.
    case 1:
    case 8:
        return;
    // The update is still to be made: the box only announces the gift and leads to the update
    // page, and nothing is given.
    case 269: {
        const std::string url = reply.textValue("url");
        // Checked before the box is built, so a refused address is never offered to the player.
        if (!isLinkAddress(url)) {
            OutputString(OUTPUT_ERROR, 12, "update gift: the update address is not of the configured link hosts");
            return;
        }
        if (!readRewardText(reply.textValue("gift"), "update gift", &assets))
            return;
        // The address is captured by value, because the button is pressed after this handler has
        // returned.
        MessageView::showWithConfirmCancel(
            FormatFirstValue(text("useful_072"), assetTexts(assets, "\n")), "",
            [url] { GamePlugin::singleton()->openWebUrl(url); }, nullptr, "", "", true);
        return;
    }
    default:
        codeNotice(r);
        return;
    }
}

void GameController::msg_S_SEVEN_SIGN(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = grantedReply(payload, "seven-day sign-in");
    if (!dict)
        return;
    const RecordReader reply(dict, "seven-day sign-in", kReplyKeys);
    // A day that is none of the seven is a broken reply: no gift of another day stands in for it.
    if (!reply.withinRange("day"))
        return;
    const int day = reply.intValue("day");
    const std::vector<GameAsset> gift = getSevenSignGift(day);
    // The table admits 0 to 7, so a day can pass the range check and still have no gift; it ends
    // here before anything is announced or saved.
    if (gift.empty())
        return;
    // The day's own gift is given and saved before the advertisement is offered, so declining the
    // offer takes nothing away.
    giveRewards(ASSET_OP_SEVEN_DAY, gift, true);
    notifyPlayerAssetChange();
    notifyPackageChange();
    saveOutsideTower();
    if (!GamePlugin::singleton()->isInterstitialReady())
        return;
    // Only the day is passed on; adSignReward looks up the same gift again and gives it a second
    // time. A gift of 100 gold comes to 200 in all.
    MessageView* box = MessageView::showWithConfirmCancel(
        FormatFirstValue(text("useful_195"), assetTexts(gift, ", ")), text("useful_050"),
        [day] { GameController::singleton()->adSignReward(day); }, nullptr, "", "", true);
    // The box may not have been made, hence the test.
    if (box)
        box->setImmediate(false);
}

void GameController::adSignReward(int day)
{
    // The reward is given inside the callback and not when the call returns true. The callback
    // captures only the day and fetches the controller when it runs.
    const bool shown = GamePlugin::singleton()->showInterstitial([day] {
        GameController* controller = GameController::singleton();
        controller->giveRewards(ASSET_OP_AD_REWARD, getSevenSignGift(day), true);
        controller->notifyPlayerAssetChange();
        controller->notifyPackageChange();
        controller->saveOutsideTower();
    });
    if (shown)
        return;
    // When no advertisement could be shown, the player is asked whether to try again. Confirming
    // calls adSignReward anew, so the question returns until one is shown or the player cancels.
    MessageView::showWithConfirmCancel(
        NewLocalStringMgr::singleton()->getStringWithCode(284), "",
        [day] {
            GameController::singleton()->adSignReward(day);
            GameStat::singleton()->onCustomEvent("AdSign", 0, nullptr);
        },
        nullptr, "", "", true);
}

void GameController::msg_S_BUFF_LIST(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = replyOf(payload);
    if (!dict)
        return;
    const RecordReader reply(dict, "buff list", kReplyKeys);
    // One row ties a key of the reply to the field and the two setters of its buff, so the loop
    // below treats all three alike. A further buff needs a row here and its key in kReplyKeys.
    struct Kind {
        const char* key;
        int* p1;
        void (GameController::*setPrice)(const int[2]);
        void (GameController::*setHours)(const int[2]);
    };
    const Kind kinds[] = {
        { "exp", &_exp_buff_p1, &GameController::setExpBuffPrice, &GameController::setExpBuffHours },
        { "gold", &_gold_buff_p1, &GameController::setGoldBuffPrice, &GameController::setGoldBuffHours },
        { "luck", &_luck_buff_p1, &GameController::setLuckBuffPrice, &GameController::setLuckBuffHours },
    };
    for (const Kind& kind : kinds) {
        engine::Dictionary* entry = reply.objectValue(kind.key);
        // A kind the reply lacks keeps the offer it had: a price of 0 would give the buff away.
        if (!entry) {
            OutputString(OUTPUT_ERROR, 8, "buff list: no offer of '%s'", kind.key);
            continue;
        }
        const RecordReader offer(entry, std::string("buff ") + kind.key, kBuffKeys);
        *kind.p1 = offer.intValue("p1");
        // Prices and hours are matched by position: index 0 takes "price1" and "hour1", index 1
        // takes "price2" and "hour2".
        const int prices[2] = { offer.intValue("price1"), offer.intValue("price2") };
        const int hours[2] = { offer.intValue("hour1"), offer.intValue("hour2") };
        (this->*kind.setPrice)(prices);
        (this->*kind.setHours)(hours);
    }
}

void GameController::msg_S_TOP_ROLES(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = replyOf(payload);
    if (!dict)
        return;
    const RecordReader reply(dict, "top roles", kReplyKeys);
    // A refused request leaves the roles from the last good reply in place.
    if (reply.intValue("r") != 0)
        return;
    engine::Array* list = reply.boundedArray("lst");
    const std::size_t count = list ? list->count() : 0;
    // Goes through all three ranks even for a shorter list: with 2 roles in the reply the third is
    // reset, so an old role does not stay beside the new ones.
    for (std::size_t rank = 0; rank < 3; ++rank) {
        TopRole& role = _top_roles[rank];
        if (rank >= count) {
            role = TopRole();
            continue;
        }
        auto* element = dynamic_cast<engine::Dictionary*>(list->objectAtIndex(rank));
        const RecordReader fields(element, "top role", kTopRoleKeys);
        role.name = fields.textValue("name");
        // The sizes 7 and 9 must not exceed the arrays of TopRole, since fillNumbers writes up to
        // that many places. The equipment numbers are unsigned, so their upper bound is passed in
        // 64 bits.
        fillNumbers(fields.textValue("body"), "top role body", role.body, 7, INT_MIN, INT_MAX);
        fillNumbers(fields.textValue("equip"), "top role equipment", role.equip, 9, 0, int64_t(kUintMax));
    }
}

void GameController::msg_S_ILLEGAL_WORDS(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = replyOf(payload);
    if (!dict)
        return;
    const RecordReader reply(dict, "banned words", kReplyKeys);
    engine::Array* words = reply.boundedArray("ws");
    // The words are added to those the filter already knows; none is taken out. An unfit entry is
    // skipped and the rest are still added.
    for (std::size_t i = 0; words && i < words->count(); ++i) {
        auto* word = dynamic_cast<engine::String*>(words->objectAtIndex(i));
        // A word is a short text; an empty one would match everywhere.
        if (!word || word->str().empty() || word->str().size() > kWordLength)
            continue;
        _name_filter.AddKeyword(word->str().c_str());
    }
}

void GameController::msg_S_ROLE_SAVE_DOWN(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = replyOf(payload);
    if (!dict)
        return;
    const std::string save = RecordReader(dict, "role save", kReplyKeys).textValue("save");
    // An empty text means that there is no save to offer, so the player is not asked.
    if (save.empty())
        return;
    // Nothing is overwritten until the player confirms. The save is captured by value, since the
    // reply may be gone by then.
    MessageView::showWithConfirmCancel(
        text("useful_164"), "",
        [save] {
            unsigned roleID = 0;
            // The role id comes out of the written save. If writing fails, the user id is not
            // bound to a role whose save was not stored.
            if (!GameController::singleton()->writeSaveContent(save, &roleID))
                return;
            GameSession::singleton()->sendBindID(GamePlugin::singleton()->getUniqueUserID(), roleID);
        },
        nullptr, "", "", true);
}

void GameController::msg_S_EL_REWARD_GET(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = grantedReply(payload, "endless rewards");
    if (!dict)
        return;
    const RecordReader reply(dict, "endless rewards", kReplyKeys);
    std::vector<GameAsset> assets;
    if (!readRewardText(reply.textValue("rs"), "endless rewards", &assets))
        return;
    // Passes false for the single additions; the player and bag changes are announced once below
    // for the whole list.
    giveRewards(ASSET_OP_ENDLESS_RANK_REWARD, assets, false);
    notifyPlayerAssetChange();
    notifyPackageChange();
    saveOutsideTower();
}

void GameController::msg_S_FINISH_ENDLESS(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = replyOf(payload);
    if (!dict)
        return;
    const RecordReader reply(dict, "endless result", kReplyKeys);
    // Sets the same value as the game entry does; a refused result leaves it untouched.
    if (reply.intValue("r") == 0 && _my_player)
        _my_player->setEndlessHigh(reply.intValue("els"));
}

void GameController::msg_S_BP_REWARD_GET(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = grantedReply(payload, "pass reward");
    if (!dict)
        return;
    const RecordReader reply(dict, "pass reward", kPassRewardKeys);
    const GameAsset gift = ResMgr::readRewardAsset(reply.objectValue("gift"), "pass reward");
    // Type 0 means that there is no gift to give. The statistics, the save and the upload below
    // still run, because the server has granted the request.
    if (gift.type != ASSET_NONE)
        giveRewards(ASSET_OP_SEASON_REWARD, { gift }, true);
    GameStat::singleton()->sendAssetOpList();
    save();
    uploadGame();
}

void GameController::msg_S_BP_REWARD_BATCH_GET(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = grantedReply(payload, "pass rewards");
    if (!dict)
        return;
    const RecordReader reply(dict, "pass rewards", kPassRewardKeys);
    engine::Array* gifts = reply.arrayValue("gifts");
    // Without a list the handler ends here, before saving and uploading. An empty list goes on and
    // simply gives nothing.
    MYLIB_CHECK_RETURN_VOID(gifts);
    // readRewardArray takes at most kRewardBound entries. What the bag cannot hold goes to the
    // waiting list, so it is already there when the save below is made.
    giveRewards(ASSET_OP_SEASON_REWARD, readRewardArray(gifts, "pass rewards"), true);
    GameStat::singleton()->sendAssetOpList();
    save();
    uploadGame();
}

void GameController::msg_S_POWER_FULL(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = replyOf(payload);
    if (!dict)
        return;
    const RecordReader reply(dict, "full return power", kReplyKeys);
    if (reply.intValue("r") != 0 || !_my_player)
        return;
    const GameAsset diamonds(ASSET_DIAMOND, 0, reply.intValue("diam"));
    if (diamonds.count <= 0)
        return;
    // Added directly and not through giveRewards: diamonds take no room in the bag, so nothing
    // could be left waiting.
    _my_player->addAsset(ASSET_OP_RETURN_REWARD, diamonds, true);
    saveGame();
    rewardNotice(diamonds);
}

void GameController::msg_S_EXCHANGE_INFO(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = grantedReply(payload, "gift-code check");
    if (!dict)
        return;
    const RecordReader reply(dict, "gift-code check", kReplyKeys);
    std::vector<GameAsset> assets;
    // The first of two steps: this reply only tells what the code would give. Nothing is added
    // here; the rewards come with msg_S_EXCHANGE_CODE.
    if (!readRewardText(reply.textValue("gift"), "gift-code check", &assets) || !_my_player)
        return;
    // The whole list is checked at once, and the code is sent only if everything fits. A full bag
    // thus leaves the code unspent.
    const int answer = _my_player->checkObtainAssets(assets);
    if (answer == 0)
        GameSession::singleton()->sendExchangeCode(reply.textValue("code"));
    else if (answer != 1 && answer != 8)
        codeNotice(answer);
}

void GameController::msg_S_EXCHANGE_CODE(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = grantedReply(payload, "gift-code rewards");
    if (!dict)
        return;
    const RecordReader reply(dict, "gift-code rewards", kReplyKeys);
    std::vector<GameAsset> assets;
    // Unlike in the mail gift, an unreadable list does not end the handler, so the view is still
    // closed below. The bag may have filled up since the check; what no longer fits waits.
    if (readRewardText(reply.textValue("gift"), "gift-code rewards", &assets))
        giveRewards(ASSET_OP_GIFT_CODE, assets, false);
    notifyPlayerAssetChange();
    notifyPackageChange();
    GameStat::singleton()->sendAssetOpList();
    saveOutsideTower();
    // A refusal has already returned above, so this close message is posted only after a granted
    // code.
    post("C_CLOSE_CODE_VIEW");
}
