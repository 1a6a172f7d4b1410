// The only road to the game server. A request is one HTTP POST of its message number, its JSON
// text (escaped) and the request check code of that text; a reply is a check code followed by
// JSON text, posted on the message centre under the request's own number once the code matches
// exactly. A request's number, veil and serial travel in its tag. A request that grants something
// (or replaces what the player has) waits under its serial until its reply comes: the reply settles
// that request alone, and a reply that answers no waiting request (delivered a second time, or never
// asked for) is dropped, so a gift is given once however often its reply comes.
// A request that fails (no transfer, no code, a wrong code) posts "C_REQUEST_FAILED" with its number
// under "msg", so that the screen that waits for its reply lets go. Requests of the role wait, in
// order, while the server's session that the account check made has entered no role yet, and go out
// with the entry's answer. Log lines never carry a save, a token or a code; bodies above 2,048 bytes
// are logged by size.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/ref.h"

class JsonObject;
class MyPlayer;

namespace engine
{
class Dictionary;
class HttpClient;
class HttpResponse;
} // namespace engine

class GameSession : public engine::Ref
{
public:
    // Created on first use, taking the plugin's server address when it is allowed.
    static GameSession* singleton();
    static void destroySingleton();

    ~GameSession() override = default;

    virtual std::string getServerURL() const { return _server_url; }
    virtual void setServerURL(const std::string& url) { _server_url = url; }

    // Veil: above 0 a wait veil with that many seconds of countdown, below 0 one without
    // countdown, 0 none. The caller keeps the document.
    void sendMsgWithVeil(unsigned msg, JsonObject* json, int veil);
    static std::string transURLCharacter(const std::string& text);
    // The HTTP client's callback (main thread).
    void onServerResponse(engine::HttpClient* client, engine::HttpResponse* response);

    // True for an http or https address whose host is one of the configured server hosts.
    static bool isAllowedServerAddress(const std::string& url);
    // Whether the address is an http or https address of one of the hosts (comma-separated).
    static bool isAddressOfHosts(const std::string& url, const std::string& hosts);

    static void sendCheckAccount();
    static void sendFangChenMi();
    // S_RETURN_GAME when isReturn; noc is sent as 1 or 0. Needs a unique user id and a map that is
    // no endless-mode floor; S_CHECK_LIST follows.
    void sendEnterGame(bool isReturn, bool noc, int mode);
    void sendLeaveGame();
    void sendDeleteRole();
    void sendFirstIAPGift();
    void sendGetMailList();
    void sendGetMailContent(unsigned type, unsigned id);
    void sendGetMailGift(unsigned type, unsigned id);
    // Goes out at most once in 300 s unless at or bp is set; S_CHECK_LIST goes first.
    void sendCheckNews(bool at, bool up, bool da, bool bp, int score);
    // Counts the request on the controller and sends the new count.
    void sendAdInfo(int mode);
    void sendAdFinish(int mode);
    void sendUpdateGift();
    void sendUpdateDaily();
    void sendSevenInfo();
    void sendSevenSign();
    void sendLeaderboard(int tab, int start, int num);
    void sendLeaderDetail(unsigned roleID);
    void sendCheckBuff();
    void sendBuffList();
    // type: "exp", "gold" or "luck".
    void sendBuyBuff(const std::string& type, int hour);
    void sendAdBuffList();
    void sendBuyAdBuff(const std::string& type);
    void sendBindID(const std::string& uuid, unsigned roleID);
    void sendRouletteInfo();
    void sendRouletteReward();
    void sendNewRouletteInfo();
    void sendNewRouletteReward(unsigned rouletteID, int count);
    void sendRequestEndless();
    void sendTopRoles(int tab);
    void sendIllegalWords();
    void sendExchangeCode(const std::string& code);
    void sendExchangeInfo(const std::string& code);
    void sendLoadResult(int result, const std::string& save);
    void sendRoleSaveUp(const std::string& save);
    void sendRoleSaveDown();
    void sendFinishGame();
    void sendFinishEndless(int score, int kill, int floor, int box, int wish, int buy, int sell, int passedFloor);
    void sendEndlessRewardInfo();
    void sendEndlessRewardGet();
    void sendRequestDifficult(unsigned mapID);
    void sendRequestDLC(unsigned mapID, int level);
    void sendBPTaskInfo(int64_t lastTaskTime, int mode);
    void sendBPRewardInfo();
    void sendBPRewardGet(int score, int type, int id);
    void sendBPRewardBatchGet(int score);
    void sendLevelFundInfo();
    void sendLevelFundGet(int index);
    void sendLevelFundBatchGet();
    void sendPowerFull();
    void sendDownloadSave(const std::string& code);
    void sendUploadSave(const std::string& save);
    void sendFeedback(const std::string& content);
    void sendCheckList();

private:
    GameSession();

    // The player when it exists and has a role id; otherwise the check failure "roleID != 0".
    static MyPlayer* playerWithRole();
    // Sends {"rid"} followed by the keys that `fill` sets, under the role guard.
    void sendWithRole(const char* name, int veil, const std::function<void(JsonObject&, MyPlayer&)>& fill = nullptr);
    // Sends {"rid"} of the player followed by the keys that `fill` sets.
    void sendForRole(
        const char* name, int veil, MyPlayer& player, const std::function<void(JsonObject&, MyPlayer&)>& fill);
    // Like sendWithRole, but a player without a role id sends the game entry instead, so that the
    // server assigns one; without a document only the guard applies.
    void sendWithEntry(const char* name, int veil, const std::function<void(JsonObject&, MyPlayer&)>& fill = nullptr,
        bool withDocument = true);
    // Sends {"uuid"} followed by the keys that `fill` sets, when the player exists and the plugin
    // has a unique user id (silently nothing otherwise); true when sent.
    bool sendWithUser(const char* name, int veil, const std::function<void(JsonObject&, MyPlayer&)>& fill);
    // Looks the number up by name and sends.
    void send(const char* name, JsonObject* json, int veil);
    // Whether replies of the message grant something, so each settles one request.
    static bool isGranting(unsigned msg);
    // Settles the waiting request of a granting message with that serial; false when it waits no more.
    bool settle(unsigned msg, uint64_t serial);
    void postFailure(unsigned msg, uint64_t serial);
    void sendText(unsigned msg, const std::string& text, int veil);
    // Keeps a request naming a role ("rid") while the server's session, made by an account check,
    // has entered no role yet; true when kept. The entry's answer sends what was kept, in order.
    bool holdsForEntry(unsigned msg, const std::string& text, int veil);
    void noteEntryReply(unsigned msg, engine::Dictionary* payload);

    struct HeldRequest {
        unsigned msg = 0;
        std::string text;
        int veil = 0;
    };
    std::string _server_url;
    // The serials of granting requests sent and not answered yet, by message number.
    std::map<unsigned, std::set<uint64_t>> _unsettled;
    uint64_t _last_serial = 0;
    bool _awaiting_entry = false;
    bool _entered = false;
    std::vector<HeldRequest> _held;
};
