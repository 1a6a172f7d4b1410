// The controller's save files: the main save "game.sav" with the player, the shops, the battle pass,
// the switches and the confirmation queue, and the tower save "tower.sav" with the run and its floor.
// Every file is the JSON text of one object followed by its check code, written durably; a present
// file that a save would overwrite but must not (damaged, newer, another user's) is set aside first.
#include "src/control/GameController.h"

#include <algorithm>
#include <memory>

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
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"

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

// What a save's "global" says before anything is taken from it: LOAD_OK, or the refusal.
LoadResult judgeGlobal(engine::Dictionary* root)
{
    engine::Dictionary* global = root->dictForKey("global");
    if (!global)
        return LOAD_OK;
    if (saveUserID(root) != uniqueUserID())
        return LOAD_OTHER_USER;
    const int inland = global->hasKey("inland") ? global->intForKey("inland") : -1;
    return inland == 0 ? LOAD_OLD_INLAND : LOAD_OK;
}

// A main or tower save read and judged; `root` is set when the text was sealed and parsed.
struct SaveRead {
    std::string content;
    LoadResult result = LOAD_NO_SAVE;
    DictHold root { nullptr, [](engine::Dictionary*) {} };
};

SaveRead readSave(std::string content)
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
    read.result = read.root ? judgeGlobal(read.root.get()) : LOAD_BAD_JSON;
    return read;
}

// The tower save's text: "tower.sav", or the user-id copy when that is empty or missing.
std::string readTowerText()
{
    std::string content = readFile(writablePath(kTowerSave));
    if (content.empty())
        content = readFile(writablePath(uniqueUserID() + kUserTowerSave));
    return content;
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
    _auto_intensity = global->boolForKey("ainte");
    _function_unlocks = uint64_t(std::strtoull(global->valueForKey("gfunc").c_str(), nullptr, 10));
    AudioMgr::singleton()->setBgmEnabled(global->boolForKey("bgm"));
    AudioMgr::singleton()->setSoundEnabled(global->boolForKey("sound"));
    ViewNode::setSwitchEffect(global->boolForKey("effect"));
    return global->int64ForKey("time");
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
    const int64_t stored = present.root->int64ForKey("scnt");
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

bool GameController::writeSave(const std::string& path, const std::string& content, int64_t count)
{
    _written_saves.erase(path);
    if (!WriteFileDurably(path, content))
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
        engine::Dictionary* root = read.root.get();
        saveTime = applyGlobal(root);
        unpackCheckMessages(root->objectForKey("cml"));
        if (_my_player)
            _my_player->unpack(root->dictForKey("player"));
        if (_shop)
            _shop->unpack(root->objectForKey("shop"));
        if (_battle_pass)
            _battle_pass->unpack(root->objectForKey("bpass"));
        setSaveCount(root->int64ForKey("scnt"));
    } else {
        // The server gets the text of a save that was whole but refused, never of a damaged one.
        const bool whole = read.result != LOAD_NO_SAVE && read.result != LOAD_BAD_CODE;
        session->sendLoadResult(read.result, whole ? read.content : std::string());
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

bool GameController::writeSaveContent(const std::string& text)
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
    const unsigned oldRoleID = pd->uintForKey("rid");
    MYLIB_CHECK_RETURN(oldRoleID > 0, false);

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
    if (engine::FileUtils::getInstance()->isFileExist(path) && CopyFileAside(path, "replaced").empty())
        return false;
    return WriteFileDurably(path, content);
}

void GameController::popupSaveMessage()
{
    loadGame();
    GameSession::singleton()->sendEnterGame(true, true, 0);
    setNoSave(true);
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
    auto* list = dynamic_cast<engine::Array*>(value);
    if (!list)
        return;
    list->forEach([this](engine::Ref* element) {
        CheckMessage entry;
        if (auto* item = dynamic_cast<engine::Dictionary*>(element)) {
            entry.msg = item->intForKey("m");
            const std::string& text = item->valueForKey("d");
            if (!text.empty()) {
                auto* json = new JsonObject();
                if (json->parseJson(text.data(), int(text.size())) == 0)
                    entry.json = json;
                else
                    json->release();
            }
        }
        _check_messages.push_back(entry);
        return true;
    });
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
    if (read.result == LOAD_OK) {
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
    return read.result == LOAD_OK;
}

void GameController::deleteTower()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->removeFile(writablePath(kTowerSave));
    files->removeFile(writablePath(uniqueUserID() + kUserTowerSave));
}
