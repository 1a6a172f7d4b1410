// The controller's save files: the main save "game.sav" with the player, the shops, the battle pass,
// the switches and the confirmation queue, and the tower save "tower.sav" with the run and its floor.
// Every file is the JSON text of one object followed by its check code, written durably; a present
// file that a save would overwrite but must not (damaged, newer, another user's) is set aside first.
#include "src/control/GameController.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <vector>

#include "engine/fileutils.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/localtime.h"
#include "mylib/common/output.h"
#include "mylib/common/savefile.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/ViewNode.h"
#include "src/control/GameSession.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Shop.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Pet.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/MessageView.h"

namespace
{

const char* const kGameSave = "game.sav";
const char* const kTowerSave = "tower.sav";
const char* const kUserTowerSave = "_tower.sav";
constexpr float kNoticeSeconds = 3.0f;

// The results of reading a main save, as the server is told them.
enum LoadResult {
    LOAD_OK = 0,
    LOAD_NO_SAVE = 12,
    LOAD_BAD_CODE = 13,
    LOAD_BAD_JSON = 14,
    LOAD_OTHER_USER = 15,
    LOAD_OLD_INLAND = 16,
};

// The end of the log line of a refused save.
const char* loadFailure(LoadResult result)
{
    switch (result) {
    case LOAD_NO_SAVE:
        return "no save.";
    case LOAD_BAD_CODE:
        return "check save file code failed.";
    case LOAD_BAD_JSON:
        return "parse json error.";
    case LOAD_OTHER_USER:
        return "uuid mismatch.";
    case LOAD_OLD_INLAND:
        return "inland version mismatch.";
    case LOAD_OK:
        break;
    }
    return "";
}

std::string writablePath(const std::string& name)
{
    return engine::FileUtils::getInstance()->getWritablePath() + name;
}

std::string readFile(const std::string& fullPath)
{
    return engine::FileUtils::getInstance()->getStringFromFile(fullPath);
}

std::string uniqueUserID()
{
    return GamePlugin::singleton()->getUniqueUserID();
}

int64_t now()
{
    return int64_t(engine::wallClockSeconds());
}

using DictHold = std::unique_ptr<engine::Dictionary, void (*)(engine::Dictionary*)>;

// The JSON text as a dictionary of text values; null for anything but an object.
DictHold parseRecord(const std::string& json)
{
    JsonObject doc;
    engine::Ref* root
        = json.size() < size_t(INT32_MAX) ? doc.parseJsonAsObject(json.data(), int(json.size())) : nullptr;
    auto* dict = dynamic_cast<engine::Dictionary*>(root);
    if (!dict)
        engine::safeRelease(root);
    return DictHold(dict, [](engine::Dictionary* d) { engine::safeRelease(d); });
}

// A save's user id: the top-level one, or the one inside "global" when that is empty.
std::string saveUserID(engine::Dictionary* root)
{
    std::string uuid = root->valueForKey("uuid");
    engine::Dictionary* global = root->dictForKey("global");
    if (uuid.empty() && global)
        uuid = global->valueForKey("uuid");
    return uuid;
}

const RecordKey kGlobalKeys[] = {
    { "bgm", RecordKind::BOOL, 0, 1, 0 },
    { "sound", RecordKind::BOOL, 0, 1, 0 },
    { "effect", RecordKind::BOOL, 0, 1, 0 },
    // Read from its digits (see applyGlobal).
    { "gfunc", RecordKind::INT, -9.2233720368547758e18, 1.8446744073709552e19, 0 },
    { "ainte", RecordKind::BOOL, 0, 1, 0 },
    { "time", RecordKind::INT, 0, 9.2233720368547758e18, 0 },
    // -1 when missing; false marks a save of the old inland version.
    { "inland", RecordKind::INT, 0, 1, -1 },
};

// What a save's "global" says before anything is taken from it: LOAD_OK, or the refusal. The save
// must be one of the user id given (this device's user when empty).
LoadResult judgeGlobal(engine::Dictionary* root, const std::string& userID = std::string())
{
    engine::Dictionary* global = root->dictForKey("global");
    if (!global && root->hasKey("global")) {
        // Taken as missing, it would let the save past the user check.
        OutputString(OUTPUT_ERROR, 12, "save: \"global\" is not an object.");
        return LOAD_BAD_JSON;
    }
    if (!global)
        return LOAD_OK;
    if (saveUserID(root) != (userID.empty() ? uniqueUserID() : userID))
        return LOAD_OTHER_USER;
    const int inland = RecordReader(global, "save: global", kGlobalKeys).intValue("inland");
    return inland == 0 ? LOAD_OLD_INLAND : LOAD_OK;
}

// Whether the hero part of a player record reads, tried on a scratch hero that is then dropped: the
// player reads the rest of its record whatever it holds.
bool heroPartReads(engine::Dictionary* record)
{
    Hero* hero = EntityMgr::singleton()->createEntity<Hero>(1);
    return !hero || hero->unpack(record);
}

// LOAD_OK when a save whose "global" passed can be taken: a "player" that is there must read as one.
LoadResult judgePlayer(engine::Dictionary* root)
{
    engine::Ref* player = root->objectForKey("player");
    if (!player || heroPartReads(dynamic_cast<engine::Dictionary*>(player)))
        return LOAD_OK;
    OutputString(OUTPUT_ERROR, 12, "save: the player record does not read.");
    return LOAD_BAD_JSON;
}

// A main or tower save read and judged; `root` is set when the text was sealed and parsed.
struct SaveRead {
    std::string content;
    LoadResult result = LOAD_NO_SAVE;
    DictHold root { nullptr, [](engine::Dictionary*) {} };
};

SaveRead readSave(std::string content, const std::string& userID = std::string())
{
    SaveRead read;
    read.content = std::move(content);
    std::string json;
    switch (OpenSaveText(read.content, &json, nullptr)) {
    case SaveTextState::Empty:
        read.result = LOAD_NO_SAVE;
        return read;
    case SaveTextState::Damaged:
        read.result = LOAD_BAD_CODE;
        return read;
    case SaveTextState::Sealed:
        break;
    }
    read.root = parseRecord(json);
    read.result = read.root ? judgeGlobal(read.root.get(), userID) : LOAD_BAD_JSON;
    if (read.result == LOAD_OK)
        read.result = judgePlayer(read.root.get());
    return read;
}

// The user-id copy of the tower save in the writable folder; empty when the user id cannot be part
// of a file name there (a path separator or a control character would let it name another file).
std::string userTowerSavePath()
{
    const std::string user = uniqueUserID();
    for (char c : user) {
        if (c == '/' || c == '\\' || (unsigned char)c < 0x20 || c == 0x7F) {
            OutputString(OUTPUT_WARNING, 10, "a user id that is no file name has no tower save of its own");
            return std::string();
        }
    }
    return writablePath(user + kUserTowerSave);
}

// The tower save's text: "tower.sav", or the user-id copy when that is empty or missing.
std::string readTowerText()
{
    std::string content = readFile(writablePath(kTowerSave));
    if (content.empty()) {
        const std::string copy = userTowerSavePath();
        if (!copy.empty())
            content = readFile(copy);
    }
    return content;
}

// The confirmation queue of a save is read up to this many entries, far more than the game queues,
// so that the saves of a game that queued without a bound lose none; a payload at most this many
// bytes.
constexpr std::size_t kCheckMessageBound = 16 * CHECK_QUEUE_BOUND;
constexpr double kCheckPayloadBound = 1 << 20;
// The rewards waiting for room in the bag: at most this many entries.
constexpr std::size_t kWaitingRewardBound = 256;
const RecordKey kMainSaveKeys[] = {
    // Far below the end of 64 bits, so that counting the saves on never overflows.
    { "scnt", RecordKind::INT, 0, 9007199254740992.0, 0 },
    { "cml", RecordKind::ARRAY, 0, kCheckMessageBound, 0 },
    { "wrw", RecordKind::ARRAY, 0, kWaitingRewardBound, 0 },
};
const RecordKey kCheckMessageKeys[] = {
    { "m", RecordKind::INT, 0, 2147483647.0, 0 },
    { "d", RecordKind::TEXT, 0, kCheckPayloadBound, 0 },
};

// The queue of a save's "cml", each payload parsed; the caller owns the payloads.
std::vector<CheckMessage> readCheckMessages(engine::Dictionary* root)
{
    std::vector<CheckMessage> queue;
    const RecordReader reader(root, "main save", kMainSaveKeys);
    engine::Array* list = reader.arrayValue("cml");
    const std::size_t count = reader.boundedCount("cml");
    queue.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        CheckMessage entry;
        if (auto* item = dynamic_cast<engine::Dictionary*>(list->objectAtIndex(i))) {
            const RecordReader fields(item, "queued report", kCheckMessageKeys);
            entry.msg = fields.intValue("m");
            const std::string text = fields.textValue("d");
            if (!text.empty()) {
                auto* json = new JsonObject();
                if (json->parseJson(text.data(), int(text.size())) == 0)
                    entry.json = json;
                else
                    json->release();
                // The number the entry went out under, kept in its payload; anything else is none.
                engine::Ref* payload = entry.json ? entry.json->generateObject() : nullptr;
                if (auto* fields = dynamic_cast<engine::Dictionary*>(payload)) {
                    if (dynamic_cast<engine::String*>(fields->objectForKey("cid")))
                        entry.id = std::max<int64_t>(0, fields->int64ForKey("cid"));
                }
                engine::safeRelease(payload);
            }
        }
        queue.push_back(entry);
    }
    return queue;
}

// Whether a floor record reads, tried on a scratch floor that is dropped at once (its entities leave
// the registry with it). Reading a floor places the player: it is put back where it stood.
bool floorReads(engine::Dictionary* record)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    Pet* pet = player ? player->getFollowingPet() : nullptr;
    const TileCoord tile = player ? player->getTilePosition() : TileCoord();
    const TileCoord petTile = pet ? pet->getTilePosition() : TileCoord();
    auto* scratch = new GameMap();
    const bool reads = scratch->unpack(record);
    scratch->release();
    if (player)
        player->setTilePosition(tile, true);
    if (pet)
        pet->setTilePosition(petTile, true);
    return reads;
}

// Whether the floor of a judged tower save reads, when there is a floor to restore and the save has
// one: asked before anything changes.
bool towerFloorReads(engine::Dictionary* root, bool withFloor)
{
    engine::Dictionary* floor = root->dictForKey("map");
    return !withFloor || !floor || floorReads(floor);
}

} // namespace

// Saving is allowed, and there is a hero to save (none before the role is created).
bool GameController::canSave() const
{
    if (_no_save || !_save_enabled)
        return false;
    MYLIB_CHECK_RETURN(_my_player, false);
    return !_my_player->getName().empty();
}

bool GameController::save()
{
    return isInTower() ? saveTower() : saveGame();
}

bool GameController::hasGameSave() const
{
    return engine::FileUtils::getInstance()->isFileExist(writablePath(kGameSave));
}

JsonObject* GameController::packGlobal() const
{
    auto* global = new JsonObject();
    global->autorelease();
    global->setDictBoolean("bgm", AudioMgr::singleton()->isBgmEnabled());
    global->setDictBoolean("sound", AudioMgr::singleton()->isSoundEnabled());
    global->setDictBoolean("effect", ViewNode::getSwitchEffect());
    global->setDictInt64("gfunc", int64_t(_function_unlocks));
    global->setDictBoolean("ainte", _auto_intensity);
    global->setDictInt64("time", now());
    global->setDictBoolean("inland", true);
    return global;
}

// Takes the switches of a judged save's "global"; the save time, 0 without one.
int64_t GameController::applyGlobal(engine::Dictionary* root)
{
    engine::Dictionary* global = root->dictForKey("global");
    if (!global)
        return 0;
    const RecordReader reader(global, "save: global", kGlobalKeys);
    _auto_intensity = reader.boolValue("ainte");
    // 64 bits of switches, written as a signed number: read from the digits, which a double would
    // round; the negative form gives the same bits back.
    const std::string unlocks = reader.textValue("gfunc");
    const std::size_t sign = !unlocks.empty() && unlocks[0] == '-' ? 1 : 0;
    const bool digits = unlocks.size() > sign && unlocks.size() <= 20 + sign
        && unlocks.find_first_not_of("0123456789", sign) == std::string::npos;
    _function_unlocks = digits ? uint64_t(std::strtoull(unlocks.c_str(), nullptr, 10)) : 0;
    AudioMgr::singleton()->setBgmEnabled(reader.boolValue("bgm"));
    AudioMgr::singleton()->setSoundEnabled(reader.boolValue("sound"));
    ViewNode::setSwitchEffect(reader.boolValue("effect"));
    return reader.int64Value("time");
}

// A file that the save about to be written would replace, and that holds something the player may
// still want (damaged, or another user's), is copied aside first, so that the file in place is
// whole at every moment; answers false when it holds a newer save of this user, which refuses the
// save and is copied aside once.
bool GameController::keepPresentSave(const std::string& path, int64_t count)
{
    // A file that is still what this game wrote last needs no look: a save of this user with a
    // lower count.
    const auto written = _written_saves.find(path);
    FileStamp stamp;
    if (written != _written_saves.end() && ReadFileStamp(path, &stamp) && stamp == written->second.stamp
        && written->second.user == uniqueUserID() && (count < 0 || written->second.count < count))
        return true;
    _written_saves.erase(path);
    const SaveRead present = readSave(readFile(path));
    switch (present.result) {
    case LOAD_NO_SAVE:
        return true;
    case LOAD_BAD_CODE:
    case LOAD_BAD_JSON:
        CopyFileAside(path, "damaged");
        return true;
    case LOAD_OTHER_USER:
        CopyFileAside(path, "other-user");
        return true;
    case LOAD_OK:
    case LOAD_OLD_INLAND:
        break;
    }
    if (saveUserID(present.root.get()) != uniqueUserID()) {
        CopyFileAside(path, "other-user");
        return true;
    }
    if (count < 0)
        return true;
    const int64_t stored = RecordReader(present.root.get(), "main save", kMainSaveKeys).int64Value("scnt");
    if (stored < count)
        return true;
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    FloatMessage::singleton()->add(strings->getStringWithCode(145), kNoticeSeconds);
    FloatMessage::singleton()->add(ParseStringWithMap(strings->getString("useful_248"),
                                       { { "p1", StringWithFormat("%lld", (long long)count) },
                                           { "p2", StringWithFormat("%lld", (long long)stored) } }),
        kNoticeSeconds);
    // Each refused attempt still counts, so a later one will replace the newer save: keep it now.
    const std::string code = present.content.substr(present.content.size() - SAVE_CODE_LENGTH);
    if (code != _kept_newer_code && !CopyFileAside(path, "newer").empty())
        _kept_newer_code = code;
    return false;
}

bool GameController::countSaveWrite(bool written)
{
    if (_save_writes.tried < INT_MAX)
        ++_save_writes.tried;
    if (written && _save_writes.written < INT_MAX)
        ++_save_writes.written;
    return written;
}

bool GameController::writeSave(const std::string& path, const std::string& content, int64_t count)
{
    _written_saves.erase(path);
    if (!countSaveWrite(WriteFileDurably(path, content)))
        return false;
    WrittenSave written;
    written.count = count;
    written.user = uniqueUserID();
    if (ReadFileStamp(path, &written.stamp))
        _written_saves[path] = written;
    return true;
}

// ---- main save ------------------------------------------------------------------------------

bool GameController::saveGame()
{
    if (!canSave())
        return false;
    const std::string path = writablePath(kGameSave);
    const int64_t count = ++_save_count;
    if (!keepPresentSave(path, count))
        return false;

    JsonObject doc;
    doc.setDictString("uuid", uniqueUserID().c_str());
    doc.setDictInt64("scnt", count);
    doc.setDictObject("global", packGlobal());
    JsonObject* queue = packCheckMessages();
    doc.setDictObject("cml", queue);
    queue->release();
    JsonObject* waiting = packWaitingRewards();
    doc.setDictObject("wrw", waiting);
    waiting->release();
    doc.setDictObject("player", _my_player->pack());
    if (_shop)
        doc.setDictObject("shop", _shop->pack());
    if (_battle_pass)
        doc.setDictObject("bpass", _battle_pass->pack());
    const std::string json = doc.generateJsonString();
    const std::string content = SealSaveText(json);
    GameStat::singleton()->onUpdateRole();
    if (!writeSave(path, content, count))
        return false;
    _save_code = content.substr(json.size());
    return true;
}

bool GameController::loadGame()
{
    SaveRead read = readSave(readFile(writablePath(kGameSave)));
    GameSession* session = GameSession::singleton();
    int64_t saveTime = 0;
    if (read.result == LOAD_OK) {
        // Judged whole when read: from here on every part is taken.
        engine::Dictionary* root = read.root.get();
        std::vector<CheckMessage> queue = readCheckMessages(root);
        saveTime = applyGlobal(root);
        adoptCheckMessages(queue);
        unpackWaitingRewards(root);
        if (_my_player)
            _my_player->unpack(root->dictForKey("player"));
        if (_shop)
            _shop->unpack(root->objectForKey("shop"));
        if (_battle_pass)
            _battle_pass->unpack(root->objectForKey("bpass"));
        setSaveCount(RecordReader(root, "main save", kMainSaveKeys).int64Value("scnt"));
    } else {
        // The server gets the text of a save that was whole but refused, never of a damaged one.
        const bool whole = read.result != LOAD_NO_SAVE && read.result != LOAD_BAD_CODE;
        session->sendLoadResult(read.result, whole ? read.content : std::string());
        // No save yet is a first run, no failure.
        if (read.result == LOAD_NO_SAVE)
            OutputString(OUTPUT_INFO, 6, "load game: no save yet, a new game.");
        else
            OutputString(OUTPUT_ERROR, 12, "load game failed: %s", loadFailure(read.result));
    }
    const bool loaded = read.result == LOAD_OK;
    const std::size_t size = read.content.size();
    _save_code = read.content.substr(size - std::min(size, SAVE_CODE_LENGTH));
    if (!LocalTime::singleton()->isSameDayTS(saveTime, now())) {
        if (_my_player)
            onNewDay();
        if (loaded)
            session->sendRoleSaveUp(read.content);
    }
    if (_battle_pass)
        session->sendBPTaskInfo(_battle_pass->getUpdateTime(), 0);
    return loaded;
}

std::string GameController::getSaveContent() const
{
    const SaveRead read = readSave(readFile(writablePath(kGameSave)));
    if (read.result == LOAD_OK)
        return read.content;
    const bool whole = read.result != LOAD_NO_SAVE && read.result != LOAD_BAD_CODE;
    OutputString(OUTPUT_ERROR, 12, "%s game failed: %s", whole ? "load" : "upload", loadFailure(read.result));
    return std::string();
}

bool GameController::uploadGame()
{
    const std::string content = getSaveContent();
    if (content.empty())
        return false;
    GameSession::singleton()->sendRoleSaveUp(content);
    return true;
}

bool GameController::writeSaveContent(const std::string& text, unsigned* roleID)
{
    JsonObject doc;
    if (text.size() > std::size_t(INT32_MAX))
        return false;
    if (doc.parseJson(text.data(), int(text.size())) != 0
        && (text.size() <= SAVE_CODE_LENGTH || doc.parseJson(text.data(), int(text.size() - SAVE_CODE_LENGTH)) != 0))
        return false;
    engine::Ref* parsed = doc.generateObject();
    DictHold dict(dynamic_cast<engine::Dictionary*>(parsed), [](engine::Dictionary* d) { engine::safeRelease(d); });
    if (!dict)
        engine::safeRelease(parsed);
    MYLIB_CHECK_RETURN(dict, false);
    engine::Dictionary* pd = dict->dictForKey("player");
    MYLIB_CHECK_RETURN(pd, false);
    // A role id is a whole number of 1 to 2^32-1; "-5" or "12abc" names no role.
    double savedRole = 0;
    MYLIB_CHECK_RETURN(RecordNumber(pd->objectForKey("rid"), savedRole) && savedRole >= 1 && savedRole <= 4294967295.0
            && savedRole == double(int64_t(savedRole)),
        false);

    doc.setDictString("uuid", uniqueUserID().c_str());
    const std::string content = SealSaveText(doc.generateJsonString());
    // The text must read back as a save of this user before it replaces the one on the device.
    const SaveRead check = readSave(content);
    if (check.result != LOAD_OK) {
        OutputString(OUTPUT_ERROR, 12, "write save failed: the downloaded save does not read (%d).", int(check.result));
        return false;
    }
    const std::string path = writablePath(kGameSave);
    _written_saves.erase(path);
    if (!keepMainSaveAside("replaced"))
        return false;
    if (!countSaveWrite(WriteFileDurably(path, content)))
        return false;
    if (roleID)
        *roleID = unsigned(savedRole);
    return true;
}

engine::Dictionary* GameController::readSaveOfUser(const std::string& content, const std::string& userID) const
{
    // A save of another user must name it inside; "global" is required here.
    if (userID.empty())
        return nullptr;
    SaveRead read = readSave(content, userID);
    if (read.result != LOAD_OK || !read.root || !read.root->dictForKey("global"))
        return nullptr;
    engine::Dictionary* root = read.root.release();
    root->autorelease();
    return root;
}

bool GameController::keepMainSaveAside(const char* why) const
{
    const std::string path = writablePath(kGameSave);
    return !engine::FileUtils::getInstance()->isFileExist(path) || !CopyFileAside(path, why).empty();
}

void GameController::popupSaveMessage()
{
    loadGame();
    GameSession::singleton()->sendEnterGame(true, true, 0);
    setNoSave(true);
    MessageView::showWithClose(
        NewLocalStringMgr::singleton()->getString("useful_131"), "", [] { GamePlugin::singleton()->exitApp(); }, "",
        false);
}

// ---- confirmation queue -----------------------------------------------------------------------

JsonObject* GameController::packCheckMessages() const
{
    auto* list = new JsonObject();
    list->parseJson("[]", 2);
    for (const CheckMessage& entry : _check_messages) {
        JsonObject item;
        item.setDictInt32("m", entry.msg);
        item.setDictString("d", entry.json ? entry.json->generateJsonString().c_str() : "");
        list->addArrayObject(&item);
    }
    return list;
}

void GameController::unpackCheckMessages(engine::Ref* value)
{
    cleanupCheckMessages(true);
    if (!dynamic_cast<engine::Array*>(value))
        return;
    engine::Dictionary* holder = engine::Dictionary::create();
    holder->setObject(value, "cml");
    std::vector<CheckMessage> queue = readCheckMessages(holder);
    adoptCheckMessages(queue);
}

void GameController::adoptCheckMessages(std::vector<CheckMessage>& queue)
{
    cleanupCheckMessages(true);
    _check_messages.swap(queue);
    std::set<int64_t> kept;
    for (CheckMessage& entry : _check_messages) {
        if (entry.id > 0 && entry.id < (int64_t(1) << 62) && kept.insert(entry.id).second)
            _next_check_id = std::max(_next_check_id, entry.id + 1);
        else
            entry.id = 0;
    }
    for (CheckMessage& entry : _check_messages) {
        if (entry.id == 0)
            entry.id = nextCheckID();
    }
}

void GameController::cleanupCheckMessages(bool all)
{
    auto dropped = [all](const CheckMessage& entry) { return all || entry.send_count > 0; };
    for (CheckMessage& entry : _check_messages) {
        if (dropped(entry))
            engine::safeRelease(entry.json);
    }
    _check_messages.erase(
        std::remove_if(_check_messages.begin(), _check_messages.end(), dropped), _check_messages.end());
}

// ---- tower save ---------------------------------------------------------------------------------

bool GameController::saveTower()
{
    if (!canSave())
        return false;
    const std::string path = writablePath(kTowerSave);
    keepPresentSave(path, -1);

    JsonObject doc;
    doc.setDictString("maincode", _save_code.c_str());
    doc.setDictString("uuid", uniqueUserID().c_str());
    doc.setDictObject("global", packGlobal());
    doc.setDictObject("player", _my_player->pack());
    if (_my_player->getMapRecord())
        doc.setDictObject("mrec", _my_player->getMapRecord()->pack());
    if (_shop)
        doc.setDictObject("shop", _shop->pack());
    if (_game_map)
        doc.setDictObject("map", _game_map->pack());
    if (_battle_pass)
        doc.setDictObject("bpass", _battle_pass->pack());
    return writeSave(path, SealSaveText(doc.generateJsonString()), -1);
}

bool GameController::haveTowerSave() const
{
    const std::string content = readTowerText();
    switch (OpenSaveText(content, nullptr, nullptr)) {
    case SaveTextState::Empty:
        return false;
    case SaveTextState::Damaged:
        OutputString(OUTPUT_ERROR, 12, "check save file code failed 2!");
        return false;
    case SaveTextState::Sealed:
        break;
    }
    return true;
}

bool GameController::loadTower()
{
    const SaveRead read = readSave(readTowerText());
    int64_t saveTime = 0;
    if (read.result == LOAD_BAD_CODE)
        OutputString(OUTPUT_ERROR, 12, "check save file code failed 3!");
    bool usable = read.result == LOAD_OK;
    if (usable && !towerFloorReads(read.root.get(), _game_map != nullptr)) {
        OutputString(OUTPUT_ERROR, 12, "load tower: the floor record does not read.");
        usable = false;
    }
    if (usable) {
        // Checked whole above: from here on every part is taken.
        engine::Dictionary* root = read.root.get();
        saveTime = applyGlobal(root);
        if (_my_player) {
            _my_player->unpack(root->dictForKey("player"));
            engine::Dictionary* run = root->dictForKey("mrec");
            if (run && _my_player->getMapRecord())
                _my_player->getMapRecord()->unpack(run);
        }
        if (_shop)
            _shop->unpack(root->objectForKey("shop"));
        if (_game_map)
            _game_map->unpack(root->dictForKey("map"));
        if (_battle_pass)
            _battle_pass->unpack(root->objectForKey("bpass"));
    }
    if (_my_player && !LocalTime::singleton()->isSameDayTS(saveTime, now()))
        onNewDay();
    if (_battle_pass)
        GameSession::singleton()->sendBPTaskInfo(_battle_pass->getUpdateTime(), 0);
    return usable;
}

void GameController::deleteTower()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& path : { writablePath(kTowerSave), userTowerSavePath() }) {
        if (path.empty())
            continue;
        // What the player may still want (damaged, another user's) is kept aside as a save keeps it.
        keepPresentSave(path, -1);
        files->removeFile(path);
    }
}
