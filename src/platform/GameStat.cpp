/*
 * Passes the game's events to the analytics wrapper over JNI and keeps a log of asset changes
 * until the server has confirmed them. changeAsset() picks and stamps a change, append() adds it
 * and rewrites the log file, sendAssetOpList() sends a batch from the front, and msg_S_ASSET_OP()
 * takes out what the server names. Sending removes nothing, so an unanswered batch goes out again.
 * onEnter() has to run before the first change, since it replaces the records in memory with those
 * of the file.
 */
#include "src/platform/GameStat.h"

#include <cmath>
#include <map>
#include <string>

#include "engine/fileutils.h"
#include "engine/jni.h"
#include "engine/value.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/encode.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/savefile.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GamePlugin.h"

namespace
{

// No lock guards this pointer, so its users have to stay on one thread.
GameStat* s_stat = nullptr;

// With this many records waiting, changeAsset() tries to send before it adds another.
constexpr std::size_t kSendThreshold = 50;
// A soft limit: a batch runs past it until the second of its last record is complete.
constexpr std::size_t kBatchSize = 200;
// Eight bytes of time and six fields of four. The check code at the file's end has to be just as
// long, because readOpRecords() expects a size that is a multiple of this.
constexpr std::size_t kRecordBytes = 32;
constexpr int kRecordFields = 7;
constexpr float kNoticeSeconds = 3.0f;
constexpr const char* kKeySection = "analytics";
// Up to 2^53 a double holds each whole number exactly; beyond it neighbouring times fall together.
constexpr int64_t kExactTimeBound = int64_t(1) << 53;

// The server's confirmation: its code and the records it stored, each as it was sent.
constexpr double kAnsweredBound = 16384;
const RecordKey kAssetOpReplyKeys[] = {
    { "r", RecordKind::INT, -2147483648.0, 2147483647.0, 0 },
    { "ops", RecordKind::ARRAY, 0, kAnsweredBound, 0 },
};

bool inRange(unsigned value, unsigned low, unsigned high)
{
    // Both ends belong to the range.
    return value >= low && value <= high;
}

// Reasons whose changes are logged for every asset type.
bool isLoggedReason(int reason)
{
    // The cast turns a negative reason into a huge number that lies in none of the ranges. The
    // gaps count: 10 is logged for every type, 9 and 59 are not.
    return inRange(unsigned(reason), 6, 8) || inRange(unsigned(reason), 10, 14) || reason == 17 || reason == 27
        || reason == 29 || reason == 31 || reason == 33 || reason == 35 || reason == 40 || reason == 42 || reason == 44
        || reason == 46 || inRange(unsigned(reason), 48, 58) || inRange(unsigned(reason), 60, 69);
}

// Items whose every change is worth a record.
bool isMarkedItem(const ItemTemplate* temp, unsigned id)
{
    // These types are marked whatever the id; other items need an id from the list, where 400076
    // is in and 400077 is not.
    const ItemType type = temp->getType();
    if (type == 32 || type == 44 || type == 46)
        return true;
    return inRange(id, 400072, 400076) || inRange(id, 400170, 400175) || inRange(id, 400180, 400183)
        || inRange(id, 400190, 400196) || id == 401000 || id == 401001 || id == 610000 || id == 610001 || id == 610006
        || id == 610007 || id == 610009 || inRange(id, 610015, 610024);
}

bool isSelected(int reason, int type, unsigned id)
{
    // The order of the tests decides. Diamonds come first and are logged even for a warehouse
    // move, while an item of quality 5 moved to the warehouse is stopped by the next test before
    // its quality is looked at.
    if (type == ASSET_DIAMOND)
        return true;
    if (reason == ASSET_OP_WAREHOUSE || reason == ASSET_OP_CHANGE_OUTFIT)
        return false;
    // Null for assets that are no items and for ids without a template; such a change can then be
    // selected only by its reason.
    const ItemTemplate* temp = type == ASSET_ITEM ? EntityMgr::singleton()->getTemplate<ItemTemplate>(id) : nullptr;
    if (temp && temp->getQuality() > 3)
        return true;
    if (isLoggedReason(reason))
        return true;
    return temp && isMarkedItem(temp, id);
}

// The player's name, age, level, gold and diamonds in this order.
std::string roleSummary(MyPlayer* player)
{
    // The player must not be null: the callers test it first.
    JsonObject summary;
    summary.setDictString("name", player->getName().c_str());
    summary.setDictInt32("age", GamePlugin::singleton()->getAge());
    summary.setDictInt32("level", player->getLevel());
    summary.setDictInt32("gold", player->getGold());
    summary.setDictInt32("diamond", player->getDiamond());
    return summary.generateJsonString();
}

// The application key of the analytics service: 32 upper-case hexadecimal characters.
bool isApplicationKey(const std::string& key)
{
    if (key.size() != 32)
        return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

void putLE(std::string& out, uint64_t value, int bytes)
{
    // Lowest byte first, whatever the processor's own order: 258 in four bytes becomes 02 01 00
    // 00.
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

uint64_t getLE(const std::string& in, std::size_t at, int bytes)
{
    uint64_t value = 0;
    // The step through uint8_t matters where char is signed: a byte of FF would otherwise widen to
    // all ones and spoil the higher bytes. The caller makes sure that the bytes exist.
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(uint8_t(in[at + std::size_t(i)])) << (8 * i);
    return value;
}

std::string logPath()
{
    return engine::FileUtils::getInstance()->getWritablePath() + kAssetLogFile;
}

std::string roleIDText(MyPlayer* player)
{
    // Without a player the wrapper gets "0" as the role id.
    return StringWithFormat("%u", player ? player->getRoleID() : 0u);
}

const char* band(int value, const int (&limits)[3], const char* const (&names)[4])
{
    // The limits must rise, and each belongs to its own band. For the gold limits, 999 gives the
    // first name, 1000 the second and 100000 the last; negative values fall into the first.
    for (int i = 0; i < 3; ++i) {
        if (value <= limits[i])
            return names[i];
    }
    return names[3];
}

// One answered record as sent: seven whole numbers; false for anything else.
bool answeredRecord(engine::Ref* value, AssetOpRecord* record)
{
    auto* fields = dynamic_cast<engine::Array*>(value);
    if (!fields || fields->count() != std::size_t(kRecordFields))
        return false;
    int64_t v[kRecordFields];
    // The bounds follow the order in which sendAssetOpList() writes the fields: time, reason,
    // type, id, change, balance, tag. The id alone is unsigned.
    const int64_t low[kRecordFields] = { INT64_MIN, INT32_MIN, INT32_MIN, 0, INT32_MIN, INT32_MIN, INT32_MIN };
    const int64_t high[kRecordFields]
        = { INT64_MAX, INT32_MAX, INT32_MAX, UINT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX };
    for (int i = 0; i < kRecordFields; ++i) {
        double number = 0;
        // A field that is no number makes the entry name no record.
        if (!RecordNumber(fields->objectAtIndex(std::size_t(i)), number))
            return false;
        v[i] = RecordElementInt(fields->objectAtIndex(std::size_t(i)), "S_ASSET_OP record", low[i], high[i], 0);
    }
    // Filled in only after all seven fields were read, so a refused entry leaves the caller's
    // record as it was.
    record->time = v[0];
    record->reason = int32_t(v[1]);
    record->type = int32_t(v[2]);
    record->id = uint32_t(v[3]);
    record->change = int32_t(v[4]);
    record->balance = int32_t(v[5]);
    record->tag = int32_t(v[6]);
    return true;
}

// The role id text and the role summary to the wrapper's method.
void sendRole(const char* method)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(player);
    // The method name comes from the caller; the wrapper needs a static method of that name taking
    // two strings.
    engine::JniBridge::callStaticVoid(kAnalyticsWrapperClass, method, "(Ljava/lang/String;Ljava/lang/String;)V",
        { roleIDText(player), roleSummary(player) });
}

} // namespace

bool AssetOpRecord::operator<(const AssetOpRecord& o) const
{
    // Time and tag come first, then the rest. All seven fields take part because the map in
    // msg_S_ASSET_OP() treats two records as one when neither is less: with a field left out, a
    // confirmation could remove a record that differs in it.
    if (time != o.time)
        return time < o.time;
    if (tag != o.tag)
        return tag < o.tag;
    if (reason != o.reason)
        return reason < o.reason;
    if (type != o.type)
        return type < o.type;
    if (id != o.id)
        return id < o.id;
    if (change != o.change)
        return change < o.change;
    return balance < o.balance;
}

GameStat* GameStat::singleton()
{
    if (!s_stat)
        s_stat = new GameStat();
    return s_stat;
}

void GameStat::registerStat(GameStat* stat)
{
    // As with the plugin, the first object stays; a later one is neither retained nor installed.
    if (s_stat || !stat)
        return;
    stat->retain();
    s_stat = stat;
}

void GameStat::destroySingleton()
{
    GameStat* stat = s_stat;
    // The pointer is cleared first, then the object leaves the message center before its reference
    // is given back, so no message is delivered to a released receiver.
    s_stat = nullptr;
    if (stat && stat->_entered)
        stat->onLeave();
    engine::safeRelease(stat);
}

void GameStat::onEnter()
{
    MsgCenter* center = MsgCenter::singleton();
    // Removing first lets onEnter() be called twice without the confirmation being delivered
    // twice.
    center->removeReceiver(this);
    center->addReceiver(MsgMap::singleton()->getMsgNumber("S_ASSET_OP"), this, msg_selector(GameStat::msg_S_ASSET_OP));
    _entered = true;
    // Reads the file anew and drops what is in memory; records left from the last run wait here
    // for the next send.
    loadOpList();
}

void GameStat::onLeave()
{
    MsgCenter::singleton()->removeReceiver(this);
    _entered = false;
}

bool GameStat::init()
{
    const std::string key = AppSettings::singleton()->getString(kKeySection, "key", "");
    if (!isApplicationKey(key)) {
        OutputString(OUTPUT_WARNING, 12, "analytics: no application key of 32 upper-case hexadecimal characters set");
        // A missing key is no failure: only the wrapper's start is left out, and the asset log
        // does not depend on it.
        return true;
    }
    engine::JniBridge::callStaticVoid(kAnalyticsWrapperClass, "init", "(Ljava/lang/String;)V", { key });
    return true;
}

void GameStat::onEnterView(const std::string& name)
{
    engine::JniBridge::callStaticVoid(kAnalyticsWrapperClass, "onEnterView", "(Ljava/lang/String;)V", { name });
}

void GameStat::onExitView(const std::string& name)
{
    engine::JniBridge::callStaticVoid(kAnalyticsWrapperClass, "onExitView", "(Ljava/lang/String;)V", { name });
}

void GameStat::onRegister()
{
    sendRole("onRegister");
}

void GameStat::onLogin()
{
    sendRole("onLogin");
}

void GameStat::onCreateRole()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(player);
    engine::JniBridge::callStaticVoid(
        kAnalyticsWrapperClass, "onCreateRole", "(Ljava/lang/String;)V", { player->getName() });
}

void GameStat::onUpdateRole()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    // Having no player is an expected case here and returns without a report, unlike in
    // onCreateRole().
    if (!player)
        return;
    engine::JniBridge::callStaticVoid(
        kAnalyticsWrapperClass, "onUpdateRole", "(Ljava/lang/String;)V", { roleSummary(player) });
}

void GameStat::onPassMap(unsigned mapID)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    engine::JniBridge::callStaticVoid(kAnalyticsWrapperClass, "onPassMap", "(Ljava/lang/String;Ljava/lang/String;)V",
        { roleIDText(player), StringWithFormat("%u", mapID) });
}

void GameStat::onCustomEvent(const std::string& name, double value, engine::Dictionary* params)
{
    // Stays empty when there are no parameters, so the wrapper gets "" and not "{}".
    std::string text;
    if (params) {
        JsonObject json;
        params->forEach([&json, params](const std::string& key, engine::Ref*) {
            // Each value goes in as text, a level of 5 as "5"; returning true carries the walk on
            // to the next key.
            json.setDictString(key.c_str(), params->valueForKey(key).c_str());
            return true;
        });
        text = json.generateJsonString();
    }
    engine::JniBridge::callStaticVoid(
        kAnalyticsWrapperClass, "onCustomEvent", "(Ljava/lang/String;DLjava/lang/String;)V", { name, value, text });
}

engine::Dictionary* GameStat::packCommonGameParams()
{
    static const int kGold[3] = { 999, 9999, 99999 };
    static const char* const kGoldNames[4] = { "0 ~ 999", "1000 ~ 9999", "10000 ~ 99999", "100000+" };
    static const int kDiamond[3] = { 99, 999, 9999 };
    static const char* const kDiamondNames[4] = { "0 ~ 99", "100 ~ 999", "1000 ~ 9999", "10000+" };
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    engine::Dictionary* params = engine::Dictionary::create();
    // The limits and names above belong together by position. Without a player the lowest bands
    // and level 0 are reported.
    params->setString("gold", band(player ? player->getGold() : 0, kGold, kGoldNames));
    params->setString("diamond", band(player ? player->getDiamond() : 0, kDiamond, kDiamondNames));
    params->setInt("level", player ? player->getLevel() : 0);
    return params;
}

engine::Dictionary* GameStat::transToAsset(AssetOpType reason, unsigned id)
{
    engine::Dictionary* params = engine::Dictionary::create();
    // For a purchase the id names the goods, and the item is found through them. Goods that are no
    // item, or a missing template, give an empty dictionary.
    if (reason == ASSET_OP_BUY_ITEM) {
        GoodsTemplate* goods = EntityMgr::singleton()->getTemplate<GoodsTemplate>(id);
        ItemTemplate* item = goods && goods->_asset_type == ASSET_ITEM
            ? EntityMgr::singleton()->getTemplate<ItemTemplate>(goods->_item_id)
            : nullptr;
        if (item) {
            params->setString("name", StringWithFormat("【%s】", item->getMarkName().c_str()));
            params->setInt("num", goods->_stack);
        }
        return params;
    }
    const std::string label = ResMgr::getAssetOpString(reason);
    // An id of 0 leaves the bare label; an id of 12 gives the label followed by "_12".
    params->setString("name", id == 0 ? label : StringWithFormat("%s_%u", label.c_str(), id));
    params->setInt("num", 1);
    return params;
}

void GameStat::changeAsset(AssetOpType reason, AssetType type, unsigned id, int change, int balance)
{
    if (change == 0)
        return;
    int logged = reason;
    // Boxes 610010 to 610022 are logged under a reason of their own. It is set before the
    // selection, which therefore judges the new reason and not the box opening.
    if (reason == ASSET_OP_OPEN_LOTTERY_BOX && inRange(id, 610010, 610022))
        logged = ASSET_OP_FIVE_BLESSINGS;
    if (!isSelected(logged, type, id))
        return;
    const double seconds = LocalTime::singleton()->getCurrentSeconds();
    // The time is split into whole seconds and microseconds: 100.25 gives time 100 and tag 250000.
    // The clamp below keeps the tag between 0 and 999999.
    const double whole = std::floor(seconds);
    AssetOpRecord record;
    record.time = int64_t(whole);
    record.tag = int32_t(std::min(999999.0, std::max(0.0, (seconds - whole) * 1e6)));
    // Waits for a new second, so that the records of the last one are complete when they go out.
    // The present change is added afterwards and is not part of this batch.
    if (_records.size() >= kSendThreshold && _records.back().time < record.time)
        sendAssetOpList();
    record.reason = logged;
    record.type = type;
    record.id = id;
    record.change = change;
    record.balance = balance;
    append(record);
}

void GameStat::append(const AssetOpRecord& record)
{
    // A copy, as the tag may have to move: if the last record has the same second and tag 250000,
    // a new one with 250000 gets 250001. This keeps equal changes within a second distinct for the
    // server and for the confirmation.
    AssetOpRecord added = record;
    // Records of one second keep rising tags, also when the clock gives the same microsecond.
    if (!_records.empty() && _records.back().time == added.time && added.tag <= _records.back().tag)
        added.tag = _records.back().tag == INT32_MAX ? INT32_MAX : _records.back().tag + 1;
    _records.push_back(added);
    // On disk before the change is shown, so that a kill right after it loses no record.
    saveOpList();
}

bool GameStat::sendAssetOpList()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    // False means that nothing could be sent, and leaveGame() then stores the log; an empty log
    // below answers true.
    if (!player || player->getRoleID() == 0 || PlatformMgr::singleton()->getNetState() == 0)
        return false;
    if (_records.empty())
        return true;
    // What goes out stays in the file until the server names it, so that a kill before the answer
    // sends it again after the restart (the server keeps it once).
    saveOpList();
    auto* ops = new JsonObject();
    // Parsing "[]" makes this object a list, so that the records are added as elements and not
    // under keys.
    ops->parseJson("[]", 2);
    // Goes from the oldest record on. If the records at 198 to 203 share one second, the loop
    // stops at 204 and the batch holds 204 records; the rest waits for a later call.
    for (std::size_t i = 0; i < _records.size(); ++i) {
        const AssetOpRecord& record = _records[i];
        // A second is never split between two batches.
        if (i >= kBatchSize && record.time != _records[i - 1].time)
            break;
        auto* op = new JsonObject();
        // answeredRecord() reads the fields back by position, so a change of this order has to be
        // made there as well.
        op->addArrayInt64(record.time);
        op->addArrayInt32(record.reason);
        op->addArrayInt32(record.type);
        // Sent as 64 bits because an id above INT32_MAX would turn negative in 32.
        op->addArrayInt64(int64_t(record.id));
        op->addArrayInt32(record.change);
        op->addArrayInt32(record.balance);
        op->addArrayInt32(record.tag);
        ops->addArrayObject(op);
        op->release();
    }
    auto* request = new JsonObject();
    request->setDictInt64("rid", int64_t(player->getRoleID()));
    request->setDictObject("ops", ops);
    ops->release();
    // The records stay in the list. Until the answer comes, another call sends the same ones
    // again.
    GameSession::singleton()->sendMsgWithVeil(MsgMap::singleton()->getMsgNumber("S_ASSET_OP"), request, 0);
    request->release();
    return true;
}

void GameStat::msg_S_ASSET_OP(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reader(dict, "S_ASSET_OP", kAssetOpReplyKeys);
    const int r = reader.intValue("r");
    // On an error code the log is left whole, in memory and on disk, for another try.
    if (r != 0) {
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(r), kNoticeSeconds);
        return;
    }
    engine::Array* answered = reader.boundedArray("ops");
    if (!answered) {
        OutputString(OUTPUT_WARNING, 12, "S_ASSET_OP: the confirmation names no records; the log stays");
        return;
    }
    // Each answered record takes one equal record of the log, the oldest first.
    std::map<AssetOpRecord, int> stored;
    std::size_t unreadable = 0;
    for (std::size_t i = 0; i < answered->count(); ++i) {
        AssetOpRecord record;
        // Counts equal records, so one that the answer names twice can take two from the log.
        if (answeredRecord(answered->objectAtIndex(i), &record))
            ++stored[record];
        else
            ++unreadable;
    }
    if (unreadable)
        OutputString(OUTPUT_WARNING, 12, "S_ASSET_OP: %zu answered entries are no records", unreadable);
    const std::size_t before = _records.size();
    std::vector<AssetOpRecord> kept;
    kept.reserve(_records.size());
    // With A, B, A in the log and A answered once, the first A goes and B, A stay in order.
    // Records added since the batch was sent are not in the answer and are kept too.
    for (const AssetOpRecord& record : _records) {
        auto found = stored.find(record);
        if (found != stored.end() && found->second > 0)
            --found->second;
        else
            kept.push_back(record);
    }
    _records.swap(kept);
    // The file is rewritten only when something was taken out; if the log is now empty,
    // saveOpList() removes it.
    if (_records.size() != before)
        saveOpList();
}

std::string GameStat::packOpRecords(const std::vector<AssetOpRecord>& records)
{
    std::string bytes;
    // The extra record's length leaves room for the check code.
    bytes.reserve(records.size() * kRecordBytes + kRecordBytes);
    for (const AssetOpRecord& record : records) {
        // The offsets are fixed: time at 0, reason 8, type 12, id 16, change 20, balance 24, tag
        // 28. readOpRecords() uses the same ones, and another layout would make stored logs
        // unreadable.
        putLE(bytes, uint64_t(record.time), 8);
        putLE(bytes, uint32_t(record.reason), 4);
        putLE(bytes, uint32_t(record.type), 4);
        putLE(bytes, record.id, 4);
        putLE(bytes, uint32_t(record.change), 4);
        putLE(bytes, uint32_t(record.balance), 4);
        putLE(bytes, uint32_t(record.tag), 4);
    }
    // Made over the records' bytes alone, before it is appended to them.
    bytes += Encode::generateCheckCode(bytes.data(), int(bytes.size()));
    return bytes;
}

bool GameStat::readOpRecords(const std::string& bytes, std::vector<AssetOpRecord>* records)
{
    // The smallest size is a check code with no records; 96 bytes are two records and the code.
    // The upper bound is there because the size is passed on as an int.
    if (bytes.size() < kRecordBytes || bytes.size() % kRecordBytes != 0 || bytes.size() > std::size_t(INT32_MAX))
        return false;
    const std::size_t dataSize = bytes.size() - kRecordBytes;
    // Checked before the output is cleared, so on false the caller's list is unchanged.
    if (!Encode::checkDataCode(bytes.data(), int(dataSize), bytes.substr(dataSize)))
        return false;
    records->clear();
    records->reserve(dataSize / kRecordBytes);
    for (std::size_t at = 0; at < dataSize; at += kRecordBytes) {
        AssetOpRecord record;
        record.time = int64_t(getLE(bytes, at, 8));
        // The step through uint32_t brings negative numbers back: -5 was written as FB FF FF FF
        // and reads as -5 again.
        record.reason = int32_t(uint32_t(getLE(bytes, at + 8, 4)));
        record.type = int32_t(uint32_t(getLE(bytes, at + 12, 4)));
        record.id = uint32_t(getLE(bytes, at + 16, 4));
        record.change = int32_t(uint32_t(getLE(bytes, at + 20, 4)));
        record.balance = int32_t(uint32_t(getLE(bytes, at + 24, 4)));
        record.tag = int32_t(uint32_t(getLE(bytes, at + 28, 4)));
        records->push_back(record);
    }
    return true;
}

bool GameStat::saveOpList()
{
    const std::string path = logPath();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // An empty log is kept as no file at all. If the old file could not be removed, the next start
    // would load records that were already confirmed, hence the false.
    if (_records.empty()) {
        if (files->isFileExist(path) && !files->removeFile(path)) {
            OutputString(OUTPUT_ERROR, 12, "asset log: '%s' could not be removed", path.c_str());
            return false;
        }
        return true;
    }
    // The whole log is written each time, so the file matches the list in memory after each
    // success.
    return WriteFileDurably(path, packOpRecords(_records));
}

void GameStat::loadOpList()
{
    // Cleared first, so that neither a missing nor a damaged file leaves records of an earlier
    // session behind.
    _records.clear();
    const std::string path = logPath();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(path))
        return;
    const std::vector<uint8_t> data = files->getDataFromFile(path);
    std::vector<AssetOpRecord> records;
    if (!readOpRecords(std::string(data.begin(), data.end()), &records)) {
        OutputString(OUTPUT_ERROR, 12, "asset log: '%s' is damaged; nothing of it is loaded", path.c_str());
        // A copy is put aside because the next saveOpList() writes to this path or removes it.
        CopyFileAside(path, "damaged");
        return;
    }
    // The server's confirmation names a record's numbers as JSON numbers, which keep whole
    // integers only up to 2^53: a record of a time beyond could never be confirmed.
    std::size_t refused = 0;
    for (const AssetOpRecord& record : records) {
        // A time of exactly 2^53 is still kept, the next higher one is dropped.
        if (record.time > kExactTimeBound || record.time < -kExactTimeBound)
            ++refused;
        else
            _records.push_back(record);
    }
    if (refused) {
        OutputString(OUTPUT_ERROR, 12, "asset log: %zu records of '%s' have a time out of range and are dropped",
            refused, path.c_str());
        // The dropped records live on only in this copy, as the next save of the log writes
        // without them.
        CopyFileAside(path, "damaged");
    }
}
