/*
 * Sends the game's requests to the server as signed form posts and turns the replies into messages
 * for MsgCenter. The senders fill a JsonObject and go through send to sendMsgWithVeil, which
 * either parks the text in _held or passes it to sendText. After a successful account check,
 * requests with a role ID wait until the reply to a game entry releases them. Replies arrive in
 * onServerResponse, which ties them to their request by the tag, checks the code over the text and
 * uses _unsettled to accept one reply per granting request.
 */
#include "src/control/GameSession.h"

#include <json-c/json.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/value.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/encode.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"

namespace
{

constexpr const char* kDefaultServerAddress = "http://127.0.0.1:18080/ZIVodivo/index.php";
constexpr const char* kDefaultServerHosts = "127.0.0.1,localhost";
constexpr std::size_t kCodeLength = 32;
constexpr std::size_t kLoggedJsonLimit = 2048;
constexpr int kConnectTimeout = 30;
constexpr unsigned kNetworkVeilBit = 8;
// Not 0, so sendText still raises the veil and the reply lowers it.
constexpr int kVeilWithoutCountdown = -1;
constexpr const char* kCookieFile = "session.cookies";
// Requests of the role that wait for the game entry, at most.
constexpr std::size_t kHeldRequestBound = 64;
constexpr int64_t kNewsInterval = 300;
// More granting requests of one message than this waiting at once are not kept further: the
// replies of those past the bound are dropped.
constexpr std::size_t kUnsettledBound = 64;

// The requests whose replies give the player something, or replace what he has.
constexpr const char* kGrantingMessages[] = { "S_FIRST_IAP_GIFT", "S_GET_MAIL_GIFT", "S_UPDATE_GIFT", "S_SEVEN_SIGN",
    "S_ROULETTE_REWARD", "S_NEW_ROULETTE_REWARD", "S_EXCHANGE_CODE", "S_EL_REWARD_GET", "S_BP_REWARD_GET",
    "S_BP_REWARD_BATCH_GET", "S_LEVEL_FUND_GET", "S_LEVEL_FUND_BATCH_GET", "S_POWER_FULL", "S_AD_FINISH",
    "S_DOWNLOAD_SAVE" };

// Keys whose values are secrets (saves, tokens, codes, identity data): logged by their length.
constexpr const char* kSecretKeys[] = { "save", "token", "code", "dcode", "info" };

GameSession* g_session = nullptr;

// Owns one json-c reference and gives it back at the end of the scope, on every return path.
// Copying is deleted, since two owners would put the same reference twice. Null is allowed.
struct JsonText {
    explicit JsonText(json_object* value)
        : _value(value)
    {
    }
    ~JsonText()
    {
        if (_value)
            json_object_put(_value);
    }
    JsonText(const JsonText&) = delete;
    JsonText& operator=(const JsonText&) = delete;
    json_object* get() const { return _value; }

private:
    json_object* _value;
};

// The whole text as one JSON value (nothing but white space after it), or null.
json_object* ParseWhole(const std::string& text)
{
    // Null is also the result for an empty or cut-off text, which leaves the tokener waiting for
    // more, and for the JSON value null.
    json_tokener* tokener = json_tokener_new();
    if (!tokener)
        return nullptr;
    json_object* value = json_tokener_parse_ex(tokener, text.data(), int(text.size()));
    bool whole = json_tokener_get_error(tokener) == json_tokener_success;
    // The parser stops after the first value, so the rest is checked by hand: {"r":0} with a space
    // behind it passes, with an x behind it fails. After a parse error the index starts at the end
    // and the loop does not run.
    for (std::size_t i = whole ? json_tokener_get_parse_end(tokener) : text.size(); whole && i < text.size(); ++i)
        whole = std::isspace(static_cast<unsigned char>(text[i])) != 0;
    json_tokener_free(tokener);
    if (!whole && value) {
        json_object_put(value);
        value = nullptr;
    }
    return value;
}

// Whether the object holds a secret value.
bool HoldsSecret(json_object* value)
{
    if (!value || !json_object_is_type(value, json_type_object))
        return false;
    for (const char* key : kSecretKeys)
        if (json_object_object_get_ex(value, key, nullptr))
            return true;
    return false;
}

// The text of an object with every secret value replaced by its length; empty when it is not an
// object.
std::string RedactedText(json_object* value)
{
    if (!value || !json_object_is_type(value, json_type_object))
        return std::string();
    json_object* redacted = nullptr;
    // Works on a copy, because the callers go on using the parsed object: onServerResponse fills
    // the payload from it after logging.
    if (json_object_deep_copy(value, &redacted, nullptr) != 0)
        return std::string();
    JsonText owner(redacted);
    for (const char* key : kSecretKeys) {
        json_object* secret = nullptr;
        if (!json_object_object_get_ex(redacted, key, &secret))
            continue;
        // The length must be taken before json_object_object_add, which releases the old value. A
        // string counts its bytes, other types their printed text: a code of AB12 is logged as 4.
        const int length = json_object_is_type(secret, json_type_string)
            ? json_object_get_string_len(secret)
            : int(std::strlen(json_object_to_json_string(secret)));
        json_object_object_add(redacted, key, json_object_new_int(length));
    }
    return json_object_to_json_string_ext(redacted, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOZERO);
}

std::string LowerCase(std::string text)
{
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The host of an http or https address without user information; empty otherwise.
std::string HostOfAddress(const std::string& url)
{
    // The result is in lower case and without the port: an authority of Game:8080 gives game.
    // Callers can compare it directly with other lower-case text.
    const std::string lower = LowerCase(url);
    std::size_t start;
    if (lower.compare(0, 7, "http://") == 0)
        start = 7;
    else if (lower.compare(0, 8, "https://") == 0)
        start = 8;
    else
        return std::string();
    const std::size_t end = lower.find_first_of("/?#", start);
    const std::string authority = lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // With an @ the part in front could be taken for the host while the connection goes to the
    // part behind it. Blanks and backslashes are refused as well, since URL parsers differ on
    // them.
    if (authority.empty() || authority.find('@') != std::string::npos
        || authority.find_first_of(" \t\r\n\\") != std::string::npos)
        return std::string();
    // An IPv6 host has colons of its own, so it is cut after the closing bracket, brackets kept,
    // and not at the first colon.
    if (authority[0] == '[') {
        const std::size_t close = authority.find(']');
        return close == std::string::npos ? std::string() : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

std::string ConfiguredAddress()
{
    return AppSettings::singleton()->getString("server", "address", kDefaultServerAddress);
}

std::string JsonTextOf(JsonObject* json)
{
    // No document gives an empty text, which sendText posts with empty data and an empty sign.
    return json ? json->generateJsonString() : std::string();
}

void SetDevice(JsonObject& json)
{
    json.setDictInt32("de", PlatformMgr::singleton()->getDeviceType());
}

void SetLanguage(JsonObject& json)
{
    json.setDictString("lo", NewLocalStringMgr::singleton()->getString("lang").c_str());
}

// The unused player parameter gives this the signature of a fill function, so senders can pass
// SetVersion by itself.
void SetVersion(JsonObject& json, MyPlayer&)
{
    json.setDictString("ver", PlatformMgr::singleton()->getAppVersion().c_str());
}

// The JSON text of an array of integers, printed by the document's own printer.
template <typename Value> std::string ArrayText(int count, const std::function<Value(int)>& value)
{
    JsonObject array;
    // Widened to 64 bits so that an unsigned template ID above the int range stays positive.
    for (int i = 0; i < count; ++i)
        array.addArrayInt64(int64_t(value(i)));
    return array.generateJsonString();
}

std::string TemplateIDs(const std::function<Equipment*(int)>& piece)
{
    return ArrayText<unsigned>(EQUIP_SLOT_COUNT, [&piece](int slot) {
        Equipment* equip = piece(slot);
        // An empty slot gives 0 instead of being left out, so the position in the array remains
        // the slot number.
        return equip ? equip->getTemplateID() : 0u;
    });
}

void SetMail(JsonObject& json, unsigned type, unsigned id)
{
    SetDevice(json);
    json.setDictInt64("mt", type);
    json.setDictInt64("mid", id);
}

} // namespace

GameSession* GameSession::singleton()
{
    if (!g_session)
        g_session = new GameSession();
    return g_session;
}

void GameSession::destroySingleton()
{
    engine::safeRelease(g_session);
}

GameSession::GameSession()
{
    // The server's session cookie outlives the process, so a restarted game is still the client
    // that entered as its role.
    engine::HttpClient::getInstance()->enableCookies(engine::FileUtils::getInstance()->getWritablePath() + kCookieFile);
    // An https server must show a certificate of the configured authority, when one is configured.
    engine::HttpClient::getInstance()->setSSLVerification(
        AppSettings::singleton()->getString("server", "authority", ""));
    // The plugin's address wins when its host is allowed. A refused one is logged and the
    // configured address is used, as it is when the plugin gives none.
    const std::string fromPlugin = GamePlugin::singleton()->getServerUrl();
    if (!fromPlugin.empty() && isAllowedServerAddress(fromPlugin)) {
        _server_url = fromPlugin;
        return;
    }
    if (!fromPlugin.empty())
        OutputString(OUTPUT_ERROR, 12,
            "GameSession: the plugin's server address is refused: not an http or https "
            "address of the configured server hosts.");
    _server_url = ConfiguredAddress();
}

// Only the host is compared, not the port or the path. The empty check comes first, because an
// unreadable address and an unreadable configured address would both give an empty host and match.
bool GameSession::isAllowedServerAddress(const std::string& url)
{
    const std::string host = HostOfAddress(url);
    if (host.empty())
        return false;
    if (host == HostOfAddress(ConfiguredAddress()))
        return true;
    return isAddressOfHosts(url, AppSettings::singleton()->getString("server", "hosts", kDefaultServerHosts));
}

// Looks for the address's host among comma-separated entries. The whole host must match, without
// regard to case, so an entry covers no subdomains, and an entry with a port cannot match, as
// HostOfAddress drops the port.
bool GameSession::isAddressOfHosts(const std::string& url, const std::string& hostList)
{
    const std::string host = HostOfAddress(url);
    if (host.empty())
        return false;
    const std::string hosts = LowerCase(hostList);
    std::size_t start = 0;
    // With <= the part after a final comma is visited too; it is empty and skipped. The last entry
    // sets comma to the size, so start passes the size and the loop ends.
    while (start <= hosts.size()) {
        std::size_t comma = hosts.find(',', start);
        if (comma == std::string::npos)
            comma = hosts.size();
        std::string entry = hosts.substr(start, comma - start);
        // For an entry of blanks find_first_not_of gives npos, which erases it all; npos + 1 on
        // the next line then wraps to 0 and erases nothing more.
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        if (!entry.empty() && entry == host)
            return true;
        start = comma + 1;
    }
    return false;
}

// Percent-escapes the listed characters for the form body: & becomes %26 and % itself %25, so that
// a value cannot end its field or decode into something else. Other bytes, UTF-8 included, go
// through unchanged.
std::string GameSession::transURLCharacter(const std::string& text)
{
    static const char kEscaped[] = " \"#%&()+,/:;<=>?@\\|";
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        // strchr also finds the terminating zero, so a zero byte must be ruled out first.
        if (c != '\0' && std::strchr(kEscaped, c)) {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

// Returns true when it has stored the request, and the caller must then not send it. Only a text
// with a rid other than 0 is held. S_ENTER_GAME carries a uuid and no rid, so the entry itself
// gets through; otherwise the wait would never end.
bool GameSession::holdsForEntry(unsigned msg, const std::string& text, int veil)
{
    if (!_awaiting_entry)
        return false;
    JsonText parsed(ParseWhole(text));
    json_object* rid = nullptr;
    if (!parsed.get() || !json_object_object_get_ex(parsed.get(), "rid", &rid) || json_object_get_int64(rid) == 0)
        return false;
    if (_held.size() >= kHeldRequestBound) {
        OutputString(OUTPUT_WARNING, 15, "send[%u]: dropped the oldest request waiting for the game entry",
            _held.front().msg);
        _held.erase(_held.begin());
    }
    _held.push_back({ msg, text, veil });
    OutputString(OUTPUT_INFO, OUTPUT_DEBUG_LEVEL, "send[%u]: waits for the game entry", msg);
    return true;
}

// Moves the session between waiting and entered, for replies whose code matched. A failed entry
// changes nothing: the held requests stay for the next one.
void GameSession::noteEntryReply(unsigned msg, engine::Dictionary* payload)
{
    MsgMap* numbers = MsgMap::singleton();
    const bool ok = payload && payload->intForKey("r") == 0;
    if (msg == numbers->getMsgNumber("S_CHECK_ACCOUNT")) {
        // The first account check of a run may have made a new session, which is bound to no
        // role until the game entry; a later one keeps the session that entered.
        if (ok && !_entered)
            _awaiting_entry = true;
        return;
    }
    if (!ok || (msg != numbers->getMsgNumber("S_ENTER_GAME") && msg != numbers->getMsgNumber("S_RETURN_GAME")))
        return;
    _entered = true;
    _awaiting_entry = false;
    std::vector<HeldRequest> held;
    // The list is emptied and the flag cleared before sending. sendText is called directly, so the
    // requests go out in their old order and are not held again; their veil rises only now.
    held.swap(_held);
    for (const HeldRequest& request : held)
        sendText(request.msg, request.text, request.veil);
}

void GameSession::sendMsgWithVeil(unsigned msg, JsonObject* json, int veil)
{
    const std::string text = JsonTextOf(json);
    // Requests of the role wait while the server's session has entered none.
    if (!holdsForEntry(msg, text, veil))
        sendText(msg, text, veil);
}

void GameSession::sendText(unsigned msg, const std::string& text, int veil)
{
    std::string code;
    std::string escaped;
    if (!text.empty()) {
        // The code is made over the plain text, not the escaped one, so it matches what a receiver
        // has after unescaping.
        code = Encode::generateCheckCodeForURL(text.data(), int(text.size()));
        escaped = transURLCharacter(text);
    }
    const std::string body = StringWithFormat("msg=%u&data=", msg) + escaped + "&sign=" + code;

    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::POST);
    request->setUrl(_server_url);
    request->setRequestData(body.data(), body.size());
    const uint64_t serial = ++_last_serial;
    // onServerResponse reads this tag back, so the two formats must change together: message 12
    // with veil 60 and serial 7 is 12,60,7. The serial tells apart requests of the same message.
    request->setTag(StringWithFormat("%u,%d,%llu", msg, veil, (unsigned long long)serial));
    request->setResponseCallback(this, httpresponse_selector(GameSession::onServerResponse));
    engine::HttpClient* client = engine::HttpClient::getInstance();
    client->setTimeoutForConnect(kConnectTimeout);
    client->send(request);
    request->release();
    if (isGranting(msg)) {
        std::set<uint64_t>& waiting = _unsettled[msg];
        if (waiting.size() < kUnsettledBound)
            waiting.insert(serial);
    }

    if (veil != 0)
        Veil::singleton()->setEnabled(true, kNetworkVeilBit, float(veil), true);

    if (text.size() > kLoggedJsonLimit) {
        OutputString(OUTPUT_INFO, OUTPUT_DEBUG_LEVEL, "send[%u]: %d bytes. sign[%s]", msg, int(text.size()), code.c_str());
        return;
    }
    JsonText parsed(ParseWhole(text));
    const std::string shown = text.empty() ? text : transURLCharacter(RedactedText(parsed.get()));
    // The code of a text with a secret is made over the secret: it is held back with it.
    OutputString(OUTPUT_INFO, OUTPUT_DEBUG_LEVEL, "send[%u]: %s", msg,
        (StringWithFormat("msg=%u&data=", msg) + shown + "&sign=" + (HoldsSecret(parsed.get()) ? "(held back)" : code))
            .c_str());
}

// Lowers the veil, checks the reply, settles it and posts its message. Errors go to postFailure so
// that the game hears of them, while a granting reply that no request waits for is logged and
// dropped.
void GameSession::onServerResponse(engine::HttpClient*, engine::HttpResponse* response)
{
    MYLIB_CHECK_RETURN_VOID(response);
    unsigned msg = 0;
    int veil = 0;
    unsigned long long serial = 0;
    const engine::HttpRequest* request = response->getHttpRequest();
    if (request)
        std::sscanf(request->getTag().c_str(), "%u,%d,%llu", &msg, &veil, &serial);
    // Done before any check, so that failed requests lower the veil too.
    if (veil != 0)
        Veil::singleton()->setEnabled(false, kNetworkVeilBit, 60, false);

    if (!response->isSucceed()) {
        OutputString(OUTPUT_ERROR, 15, "recv[%u] error: %s", msg, response->getErrorBuffer().c_str());
        postFailure(msg, serial);
        return;
    }
    const std::string& body = response->getResponseData();
    // Exactly 32 characters are a code without data, so they are refused as well.
    if (body.size() <= kCodeLength) {
        OutputString(OUTPUT_ERROR, 15, "recv[%u] error: no sign or data.", msg);
        postFailure(msg, serial);
        return;
    }
    const std::string received = body.substr(0, kCodeLength);
    const std::string text = body.substr(kCodeLength);
    // Parsed this early only for the log; the payload is built from it after the code has matched.
    JsonText parsed(ParseWhole(text));
    if (text.size() > kLoggedJsonLimit || !parsed.get())
        OutputString(OUTPUT_INFO, OUTPUT_DEBUG_LEVEL, "recv[%u]: %d bytes", msg, int(text.size()));
    else
        OutputString(OUTPUT_INFO, OUTPUT_DEBUG_LEVEL, "recv[%u]: %s", msg, RedactedText(parsed.get()).c_str());

    const std::string computed = Encode::generateCheckCodeForURL(text.data(), int(text.size()));
    if (computed != received) {
        OutputString(OUTPUT_ERROR, 15, "recv[%u] sign error: s[%s], c[%s]", msg, received.c_str(), computed.c_str());
        postFailure(msg, serial);
        return;
    }
    // A second delivery of the same reply finds its serial gone and ends here, so that a gift is
    // not given twice.
    if (isGranting(msg) && !settle(msg, serial)) {
        OutputString(OUTPUT_ERROR, 15, "recv[%u] dropped: no request waits for it.", msg);
        return;
    }

    // A text that is no JSON object still posts its message, with a null payload that receivers
    // must expect.
    engine::Dictionary* payload = nullptr;
    if (parsed.get() && json_object_is_type(parsed.get(), json_type_object)) {
        payload = new engine::Dictionary();
        JsonObject::pushObject(parsed.get(), payload, nullptr);
    }
    // Called before postMsg, so held requests are handed to the client before the receivers of the
    // entry reply react and send more.
    noteEntryReply(msg, payload);
    MsgCenter::singleton()->postMsg(msg, payload);
    engine::safeRelease(payload);
}

// 0 is ruled out because findMsgNumber can give 0, as postFailure's test shows, and a name without
// a number would then match an untagged reply.
bool GameSession::isGranting(unsigned msg)
{
    if (msg == 0)
        return false;
    MsgMap* numbers = MsgMap::singleton();
    for (const char* name : kGrantingMessages)
        if (numbers->findMsgNumber(name) == msg)
            return true;
    return false;
}

// Uses up the serial: true the first time, false for a serial already answered or not recorded. An
// emptied set is removed, so the map holds only messages still waiting.
bool GameSession::settle(unsigned msg, uint64_t serial)
{
    auto found = _unsettled.find(msg);
    if (found == _unsettled.end() || found->second.erase(serial) == 0)
        return false;
    if (found->second.empty())
        _unsettled.erase(found);
    return true;
}

void GameSession::postFailure(unsigned msg, uint64_t serial)
{
    // A failed request of a granting message that no longer waits is a repeated delivery.
    const unsigned failed = MsgMap::singleton()->findMsgNumber("C_REQUEST_FAILED");
    // The order matters: settle runs before the test of failed, so the serial is used up even when
    // there is no number to post under.
    if ((isGranting(msg) && !settle(msg, serial)) || failed == 0)
        return;
    auto* payload = new engine::Dictionary();
    payload->setInt("msg", int(msg));
    MsgCenter::singleton()->postMsg(failed, payload);
    payload->release();
}

MyPlayer* GameSession::playerWithRole()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    const unsigned roleID = player ? player->getRoleID() : 0;
    MYLIB_CHECK_RETURN(roleID != 0, nullptr);
    return player;
}

void GameSession::send(const char* name, JsonObject* json, int veil)
{
    sendMsgWithVeil(MsgMap::singleton()->getMsgNumber(name), json, veil);
}

// Does nothing without a role. fill runs and the text is made before this returns, which is why
// senders can let fill capture their locals by reference.
void GameSession::sendWithRole(const char* name, int veil, const std::function<void(JsonObject&, MyPlayer&)>& fill)
{
    if (MyPlayer* player = playerWithRole())
        sendForRole(name, veil, *player, fill);
}

// Sets the rid, and it is this field that makes holdsForEntry keep the request back. fill may be
// empty.
void GameSession::sendForRole(
    const char* name, int veil, MyPlayer& player, const std::function<void(JsonObject&, MyPlayer&)>& fill)
{
    JsonObject json;
    json.setDictInt64("rid", player.getRoleID());
    if (fill)
        fill(json, player);
    send(name, &json, veil);
}

// Has no rid, so it is not held. A successful reply starts the wait for the game entry if no entry
// has succeeded yet.
void GameSession::sendCheckAccount()
{
    GamePlugin* plugin = GamePlugin::singleton();
    JsonObject json;
    json.setDictString("uuid", plugin->getUserID().c_str());
    json.setDictString("chan", plugin->getChannel().c_str());
    if (!plugin->getUserToken().empty())
        json.setDictString("token", plugin->getUserToken().c_str());
    json.setDictString("ver", PlatformMgr::singleton()->getAppVersion().c_str());
    json.setDictInt32("age", plugin->getAge());
    singleton()->send("S_CHECK_ACCOUNT", &json, 15);
}

void GameSession::sendFangChenMi()
{
    JsonObject json;
    json.setDictInt32("rank", GamePlugin::singleton()->getRealRank());
    singleton()->send("S_FANGCHENMI", &json, 0);
}

// Reports the current player to the server. Nothing is sent during an endless run, where
// startEndlessMap has put another hero in the player's place and these figures would be that
// hero's.
void GameSession::sendEnterGame(bool isReturn, bool noc, int mode)
{
    GameController* controller = GameController::singleton();
    if (controller->isInEndlessMap())
        return;
    PlatformMgr* platform = PlatformMgr::singleton();
    GamePlugin* plugin = GamePlugin::singleton();
    const int64_t saves = controller->getSaveCount();
    const bool sent
        = sendWithUser(isReturn ? "S_RETURN_GAME" : "S_ENTER_GAME", 0, [&](JsonObject& json, MyPlayer& player) {
              json.setDictString("name", player.getName().c_str());
              json.setDictInt32("gold", player.getGold());
              json.setDictInt32("diam", player.getDiamond());
              json.setDictInt32("equs", player.getEquipmentsScoreSum());
              json.setDictInt32("lv", player.getLevel());
              json.setDictInt32("mfl", player.getMaxFloor());
              json.setDictInt64("last", player.findLastStoryID());
              json.setDictString("ver", platform->getAppVersion().c_str());
              json.setDictString("rver", platform->getBuildVersion().c_str());
              json.setDictString("chan", plugin->getChannel().c_str());
              json.setDictString("idfa", platform->getIDFA().c_str());
              json.setDictString("andid", platform->getAndroidID().c_str());
              json.setDictInt64("scnt", saves);
              json.setDictInt32("noc", noc ? 1 : 0);
              json.setDictInt32("mode", mode);
              const int* skins = player.getBodySkins();
              json.setDictString("body", ArrayText<int>(HERO_BODY_SKINS, [skins](int i) { return skins[i]; }).c_str());
              json.setDictString("equip",
                  TemplateIDs([&player](int slot) { return player.getEquipmentWithType(EquipType(slot)); }).c_str());
              const int page = player.getCurFashionPage();
              json.setDictString("fashion",
                  TemplateIDs([&player, page](int slot) { return player.getFashion(page, EquipType(slot)); }).c_str());
          });
    // While an entry is awaited, a check list with a role ID is held and follows the entry's
    // reply; with role ID 0 it goes out at once.
    if (sent)
        sendCheckList();
}

// Names the user instead of the role, so it works for a player whose role ID is still 0. Unlike
// sendForRole it calls fill without a test, so fill must not be empty.
bool GameSession::sendWithUser(const char* name, int veil, const std::function<void(JsonObject&, MyPlayer&)>& fill)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    const std::string uuid = GamePlugin::singleton()->getUniqueUserID();
    if (!player || uuid.empty())
        return false;
    JsonObject json;
    json.setDictString("uuid", uuid.c_str());
    fill(json, *player);
    send(name, &json, veil);
    return true;
}

// With role ID 0 a game entry is sent in place of the request, and the request is not kept: it has
// to be made again once there is a role.
void GameSession::sendWithEntry(
    const char* name, int veil, const std::function<void(JsonObject&, MyPlayer&)>& fill, bool withDocument)
{
    MyPlayer* p = GameController::singleton()->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(p);
    if (p->getRoleID() == 0) {
        sendEnterGame(false, false, 0);
        return;
    }
    // Without the document there is no rid, so the request is not held for the entry, and fill is
    // not called.
    if (withDocument)
        sendForRole(name, veil, *p, fill);
    else
        send(name, nullptr, veil);
}

void GameSession::sendLeaveGame()
{
    sendWithUser("S_LEAVE_GAME", 0, [](JsonObject& json, MyPlayer& player) {
        json.setDictString("name", player.getName().c_str());
        json.setDictInt32("gold", player.getGold());
        json.setDictInt32("diam", player.getDiamond());
    });
}

// fill adds the rid here, so unlike the other requests by user this one can be held until the
// entry.
void GameSession::sendDeleteRole()
{
    sendWithUser("S_DELETE_ROLE", kVeilWithoutCountdown,
        [](JsonObject& json, MyPlayer& player) { json.setDictInt64("rid", player.getRoleID()); });
}

void GameSession::sendFirstIAPGift()
{
    MyPlayer* p = GameController::singleton()->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(p);
    JsonObject json;
    json.setDictInt64("rid", p->getRoleID());
    send("S_FIRST_IAP_GIFT", &json, 90);
}

void GameSession::sendGetMailList()
{
    sendWithRole("S_GET_MAIL_LIST", kVeilWithoutCountdown, [](JsonObject& json, MyPlayer&) {
        SetDevice(json);
        SetLanguage(json);
    });
}

void GameSession::sendGetMailContent(unsigned type, unsigned id)
{
    sendWithRole("S_GET_MAIL_CONTENT", kVeilWithoutCountdown, [type, id](JsonObject& json, MyPlayer&) {
        SetMail(json, type, id);
        SetLanguage(json);
    });
}

void GameSession::sendGetMailGift(unsigned type, unsigned id)
{
    sendWithRole("S_GET_MAIL_GIFT", kVeilWithoutCountdown, [type, id](JsonObject& json, MyPlayer& player) {
        // Counted inside fill, so the count rises only when there is a role and the request is
        // being made.
        GameController::singleton()->addMailGiftRequest();
        SetMail(json, type, id);
        SetVersion(json, player);
    });
}

// Asks once per kNewsInterval unless at or bp is set; up and da do not shorten the wait. With the
// last check at 1000, a call at 1200 is dropped and one at 1300 goes out.
void GameSession::sendCheckNews(bool at, bool up, bool da, bool bp, int score)
{
    GameController* controller = GameController::singleton();
    const int64_t now = LocalTime::singleton()->getCurrentTimestamp();
    if (now - controller->getLastNewTime() < kNewsInterval && !at && !bp)
        return;
    controller->setLastNewTime(now);
    sendCheckList();
    sendWithRole("S_CHECK_NEWS", 0, [at, up, da, bp, score](JsonObject& json, MyPlayer& player) {
        SetDevice(json);
        SetVersion(json, player);
        json.setDictBoolean("at", at);
        json.setDictBoolean("up", up);
        json.setDictBoolean("da", da);
        json.setDictBoolean("bp", bp);
        json.setDictInt32("bpscr", score);
        json.setDictInt32("lv", player.getLevel());
    });
}

void GameSession::sendAdInfo(int mode)
{
    GameController* controller = GameController::singleton();
    // Counted before the role check, so cnt includes attempts that sent nothing.
    controller->setAdRequestCount(controller->getAdRequestCount() + 1);
    const int count = controller->getAdRequestCount();
    sendWithRole("S_AD_INFO", 15, [mode, count](JsonObject& json, MyPlayer&) {
        json.setDictInt32("mode", mode);
        json.setDictInt32("cnt", count);
    });
}

void GameSession::sendAdFinish(int mode)
{
    sendWithRole("S_AD_FINISH", 0, [mode](JsonObject& json, MyPlayer&) { json.setDictInt32("mode", mode); });
}

void GameSession::sendUpdateGift()
{
    sendWithRole("S_UPDATE_GIFT", 60, SetVersion);
}

void GameSession::sendUpdateDaily()
{
    sendWithRole("S_UPDATE_DAILY", 60);
}

void GameSession::sendSevenInfo()
{
    sendWithRole("S_SEVEN_INFO", 60, SetVersion);
}

void GameSession::sendSevenSign()
{
    sendWithRole("S_SEVEN_SIGN", 60, SetVersion);
}

void GameSession::sendLeaderboard(int tab, int start, int num)
{
    sendWithRole("S_LEADERBOARD", 60, [tab, start, num](JsonObject& json, MyPlayer&) {
        json.setDictInt32("tab", tab);
        json.setDictInt32("start", start);
        json.setDictInt32("num", num);
    });
}

// The rid is the role looked up, not the player's own. The request needs no player, but a rid
// other than 0 still makes it wait for an awaited entry.
void GameSession::sendLeaderDetail(unsigned roleID)
{
    JsonObject json;
    json.setDictInt64("rid", roleID);
    send("S_LEADER_DETAIL", &json, 30);
}

void GameSession::sendCheckBuff()
{
    sendWithEntry("S_CHECK_BUFF", 0);
}

void GameSession::sendBuffList()
{
    sendWithEntry("S_BUFF_LIST", 30, nullptr, false);
}

void GameSession::sendBuyBuff(const std::string& type, int hour)
{
    sendWithEntry("S_BUY_BUFF", 60, [&type, hour](JsonObject& json, MyPlayer&) {
        json.setDictString("type", type.c_str());
        json.setDictInt32("hour", hour);
    });
}

void GameSession::sendAdBuffList()
{
    sendWithEntry("S_AD_BUFF_LIST", 30, SetVersion);
}

void GameSession::sendBuyAdBuff(const std::string& type)
{
    sendWithEntry(
        "S_BUY_AD_BUFF", 60, [&type](JsonObject& json, MyPlayer&) { json.setDictString("type", type.c_str()); });
}

void GameSession::sendRouletteInfo()
{
    sendWithEntry("S_ROULETTE_INFO", 60, SetVersion);
}

void GameSession::sendRouletteReward()
{
    sendWithEntry("S_ROULETTE_REWARD", 60);
}

void GameSession::sendNewRouletteInfo()
{
    sendWithEntry("S_NEW_ROULETTE_INFO", 60, SetVersion);
}

void GameSession::sendNewRouletteReward(unsigned rouletteID, int count)
{
    sendWithEntry("S_NEW_ROULETTE_REWARD", 60, [rouletteID, count](JsonObject& json, MyPlayer&) {
        json.setDictInt64("rouid", rouletteID);
        json.setDictInt32("cnt", count);
    });
}

void GameSession::sendRequestEndless()
{
    sendWithEntry("S_REQUEST_ENDLESS", 60);
}

void GameSession::sendBindID(const std::string& uuid, unsigned roleID)
{
    JsonObject json;
    json.setDictString("uuid", uuid.c_str());
    json.setDictInt64("rid", roleID);
    send("S_BIND_ID", &json, 60);
}

// Without a rid this is not held while an entry is awaited; the same goes for sendIllegalWords.
void GameSession::sendTopRoles(int tab)
{
    JsonObject json;
    json.setDictInt32("tab", tab);
    send("S_TOP_ROLES", &json, 0);
}

void GameSession::sendIllegalWords()
{
    send("S_ILLEGAL_WORDS", nullptr, 0);
}

void GameSession::sendExchangeCode(const std::string& code)
{
    // The key "code" is among the secret keys, so a logged text shows only the length of its
    // value.
    sendWithEntry("S_EXCHANGE_CODE", 30, [&code](JsonObject& json, MyPlayer& player) {
        json.setDictString("code", code.c_str());
        SetVersion(json, player);
    });
}

void GameSession::sendExchangeInfo(const std::string& code)
{
    JsonObject json;
    json.setDictString("code", code.c_str());
    send("S_EXCHANGE_INFO", &json, 30);
}

// Carries the user's ID and no rid, so the result of a load can be reported before a role has
// entered.
void GameSession::sendLoadResult(int result, const std::string& save)
{
    JsonObject json;
    json.setDictInt32("r", result);
    json.setDictString("save", save.c_str());
    json.setDictString("uid", GamePlugin::singleton()->getUniqueUserID().c_str());
    send("S_LOAD_RESULT", &json, 0);
}

void GameSession::sendRoleSaveUp(const std::string& save)
{
    sendWithRole(
        "S_ROLE_SAVE_UP", 0, [&save](JsonObject& json, MyPlayer&) { json.setDictString("save", save.c_str()); });
}

void GameSession::sendRoleSaveDown()
{
    sendWithRole("S_ROLE_SAVE_DOWN", 0);
}

void GameSession::sendFinishGame()
{
    sendWithRole("S_FINISH_GAME", 0);
}

void GameSession::sendFinishEndless(
    int score, int kill, int floor, int box, int wish, int buy, int sell, int passedFloor)
{
    // Same order as kKeys below: sc takes score and pafl takes passedFloor. A new figure must go
    // into both lists at the same place.
    const int values[] = { score, kill, floor, box, wish, buy, sell, passedFloor };
    sendWithRole("S_FINISH_ENDLESS", 0, [&values](JsonObject& json, MyPlayer&) {
        static const char* const kKeys[] = { "sc", "ki", "fl", "bo", "wi", "bu", "se", "pafl" };
        for (std::size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i)
            json.setDictInt32(kKeys[i], values[i]);
    });
}

void GameSession::sendEndlessRewardInfo()
{
    sendWithRole("S_EL_REWARD_INFO", 15);
}

void GameSession::sendEndlessRewardGet()
{
    sendWithRole("S_EL_REWARD_GET", 60);
}

void GameSession::sendRequestDifficult(unsigned mapID)
{
    sendWithRole(
        "S_REQUEST_DIFFICULT", 60, [mapID](JsonObject& json, MyPlayer&) { json.setDictInt32("mid", int(mapID)); });
}

void GameSession::sendRequestDLC(unsigned mapID, int level)
{
    sendWithRole("S_REQUEST_DLC", 60, [mapID, level](JsonObject& json, MyPlayer& player) {
        json.setDictInt32("mid", int(mapID));
        json.setDictInt32("lv", level);
        SetVersion(json, player);
    });
}

// Goes through sendWithEntry, so a player without a role starts a game entry; the BP reward
// requests below send nothing in that case.
void GameSession::sendBPTaskInfo(int64_t lastTaskTime, int mode)
{
    sendWithEntry("S_BP_TASK_INFO", 60, [lastTaskTime, mode](JsonObject& json, MyPlayer& player) {
        json.setDictInt64("lts", lastTaskTime);
        json.setDictInt32("mode", mode);
        SetVersion(json, player);
    });
}

void GameSession::sendBPRewardInfo()
{
    sendWithRole("S_BP_REWARD_INFO", 60, SetVersion);
}

void GameSession::sendBPRewardGet(int score, int type, int id)
{
    sendWithRole("S_BP_REWARD_GET", 60, [score, type, id](JsonObject& json, MyPlayer& player) {
        json.setDictInt32("scr", score);
        json.setDictInt32("tp", type);
        json.setDictInt32("id", id);
        SetVersion(json, player);
    });
}

void GameSession::sendBPRewardBatchGet(int score)
{
    sendWithRole("S_BP_REWARD_BATCH_GET", 60, [score](JsonObject& json, MyPlayer& player) {
        json.setDictInt32("scr", score);
        SetVersion(json, player);
    });
}

void GameSession::sendLevelFundInfo()
{
    sendWithRole("S_LEVEL_FUND_INFO", 60, SetVersion);
}

void GameSession::sendLevelFundGet(int index)
{
    sendWithRole("S_LEVEL_FUND_GET", 60, [index](JsonObject& json, MyPlayer& player) {
        // Read from the player at sending, so the caller passes only the index.
        json.setDictInt32("lv", player.getLevel());
        json.setDictInt32("idx", index);
        SetVersion(json, player);
    });
}

void GameSession::sendLevelFundBatchGet()
{
    sendWithRole("S_LEVEL_FUND_BATCH_GET", 60, [](JsonObject& json, MyPlayer& player) {
        json.setDictInt32("lv", player.getLevel());
        SetVersion(json, player);
    });
}

// A granting message although it raises no veil: its reply is still accepted once per request.
void GameSession::sendPowerFull()
{
    sendWithRole("S_POWER_FULL", 0);
}

// Asks by account and not by role, so it works without a player; account ID 0 stops it. With no
// rid it is not held for the entry. Its reply counts as granting, since it replaces what the
// player has.
void GameSession::sendDownloadSave(const std::string& code)
{
    const unsigned accountID = GamePlugin::singleton()->getAccountID();
    MYLIB_CHECK_RETURN_VOID(accountID != 0);
    JsonObject json;
    json.setDictInt64("aid", accountID);
    json.setDictString("code", code.c_str());
    send("S_DOWNLOAD_SAVE", &json, 30);
}

void GameSession::sendUploadSave(const std::string& save)
{
    MyPlayer* player = playerWithRole();
    if (!player)
        return;
    JsonObject json;
    json.setDictInt64("aid", GamePlugin::singleton()->getAccountID());
    json.setDictInt64("rid", player->getRoleID());
    json.setDictString("save", save.c_str());
    send("S_UPLOAD_SAVE", &json, 0);
}

void GameSession::sendFeedback(const std::string& content)
{
    sendWithRole(
        "S_FEEDBACK", 0, [&content](JsonObject& json, MyPlayer&) { json.setDictString("content", content.c_str()); });
}

// Checks only for a player: before there is a role the rid is 0 and the request goes out at once.
// sendEnterGame and sendCheckNews send it along with their own.
void GameSession::sendCheckList()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return;
    JsonObject json;
    json.setDictInt64("rid", player->getRoleID());
    json.setDictString("ver", PlatformMgr::singleton()->getAppVersion().c_str());
    send("S_CHECK_LIST", &json, 0);
}
