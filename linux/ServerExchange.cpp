/*
 * Gives the main job a game server and holds a scripted conversation with it. The calls build on
 * one another: `settle` fixes the address, `login` checks the account and records the outcome, and
 * `talk` goes ahead only after a successful login. Every exchange has the same shape: a
 * `GameSession` request goes out, `Replies::await` runs frames until the HTTP client is idle, and
 * the payload kept for that message is read. The controller's own handlers run in those same
 * frames, which is why the player's state is printed after the wait.
 */
#include "linux/ServerExchange.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/value.h"
#include "linux/LinuxPlugin.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/encode.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "server/EmbeddedServer.h"
#include "server/GameData.h"
#include "server/GameServer.h"
#include "server/GameService.h"
#include "server/ServerStore.h"
#include "server/UpdateFiles.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"

namespace
{

constexpr const char* kServerDatabase = "varizeri-server.db";
// The limit applies to each wait, not to the whole talk.
constexpr int kAnswerSeconds = 20;

// Keeps the last payload of every message it listens to.
class Replies : public engine::Ref
{
public:
    ~Replies() override
    {
        MsgCenter::singleton()->removeReceiver(this);
        for (auto& entry : _last)
            engine::safeRelease(entry.second);
    }
    void listen(const char* name)
    {
        MsgCenter::singleton()->addReceiver(
            MsgMap::singleton()->getMsgNumber(name), this, msg_selector(Replies::msg_any));
    }
    void msg_any(unsigned msg, engine::Ref* payload)
    {
        // The new payload is retained before the old one is released, so an object that arrives
        // twice in a row survives the exchange. On the first message, `_last[msg]` creates a null
        // entry, which is what gets released.
        engine::safeRetain(payload);
        engine::safeRelease(_last[msg]);
        _last[msg] = payload;
    }
    // The reply of the message once every request is answered; null when none came.
    engine::Dictionary* await(const char* name)
    {
        server_exchange::awaitAnswers();
        // The pointer is borrowed: it stays valid until another payload of the same message
        // replaces it or this object is destroyed. A payload that is no dictionary gives null,
        // just like a missing one.
        auto found = _last.find(MsgMap::singleton()->getMsgNumber(name));
        return found == _last.end() ? nullptr : dynamic_cast<engine::Dictionary*>(found->second);
    }

private:
    std::map<unsigned, engine::Ref*> _last;
};

int Result(engine::Dictionary* reply)
{
    // A missing reply becomes -1, so it can never pass for the 0 of a success.
    return reply ? reply->intForKey("r") : -1;
}

// The player's record, signed as saves are.
std::string SaveText(MyPlayer* player, int64_t saveCount)
{
    JsonObject save;
    save.setDictInt64("scnt", saveCount);
    if (JsonObject* record = player->pack())
        save.setDictObject("player", record);
    // The check code is computed over exactly this text and appended to it, so nothing may alter
    // the text between the two steps.
    const std::string text = save.generateJsonString();
    return text + Encode::generateCheckCode(text.data(), int(text.size()));
}

// The offline login and the account check; false when the server refused the account.
bool Login(Replies& replies)
{
    GamePlugin* plugin = GamePlugin::singleton();
    // The offline login's result: the device's unique id is the user id, with the host's own token.
    plugin->setUserID(PlatformMgr::singleton()->getUniqueID());
    plugin->setUserToken(LinuxPlugin::offlineToken());
    GameSession::sendCheckAccount();
    engine::Dictionary* account = replies.await("S_CHECK_ACCOUNT");
    std::printf("server: account check of user '%s' (channel %s): r=%d\n", plugin->getUserID().c_str(),
        plugin->getChannel().c_str(), Result(account));
    if (Result(account) != 0)
        return false;
    // `account` cannot be null here: a null reply yields -1 above and has already returned.
    plugin->setAccountID(account->uintForKey("account_id"));
    return true;
}

// Enters the game, sends the save up, then reads the mails and takes their gifts, one request at a
// time. Only a failed entry ends the talk early; later answers are printed, whatever their result.
void Talk(Replies& replies)
{
    GameSession* session = GameSession::singleton();
    MyPlayer* player = GameController::singleton()->getMyPlayer();

    // The controller's handler of the entry takes the role id and the account data from the reply.
    session->sendEnterGame(false, false, 0);
    engine::Dictionary* entered = replies.await("S_ENTER_GAME");
    std::printf("server: entered the game as '%s' (level %d, %d gold): r=%d, role %u; check list r=%d\n",
        player->getName().empty() ? "(unnamed)" : player->getName().c_str(), player->getLevel(), player->getGold(),
        Result(entered), player->getRoleID(), Result(replies.await("S_CHECK_LIST")));
    // A result of 0 is not enough: without a role id from the controller's handler, the save and
    // the mail requests are not sent.
    if (Result(entered) != 0 || player->getRoleID() == 0)
        return;

    GameController* controller = GameController::singleton();
    // The count is raised before the text is built, so the save and the line printed below carry
    // the same number: after save 7, both say 8.
    controller->setSaveCount(controller->getSaveCount() + 1);
    const std::string save = SaveText(player, controller->getSaveCount());
    session->sendRoleSaveUp(save);
    std::printf("server: save %lld (%zu bytes) sent up: r=%d\n", (long long)controller->getSaveCount(), save.size(),
        Result(replies.await("S_ROLE_SAVE_UP")));

    session->sendGetMailList();
    engine::Dictionary* list = replies.await("S_GET_MAIL_LIST");
    // A missing reply or list leaves `mails` null; it is then printed as 0 mails and the loop does
    // not run.
    engine::Array* mails = list ? list->arrayForKey("m") : nullptr;
    std::printf("server: mail list: r=%d, %zu mails\n", Result(list), mails ? mails->count() : 0);
    for (std::size_t i = 0; mails && i < mails->count(); ++i) {
        engine::Dictionary* mail = mails->dictAtIndex(i);
        if (!mail)
            continue;
        // A mail is addressed by the pair `mt` and `id`; the gift request below needs the same
        // pair.
        session->sendGetMailContent(mail->uintForKey("mt"), mail->uintForKey("id"));
        engine::Dictionary* content = replies.await("S_GET_MAIL_CONTENT");
        engine::Dictionary* body = content ? content->dictForKey("mc") : nullptr;
        std::printf("  mail '%s' from '%s': %s\n", mail->valueForKey("ti").c_str(), mail->valueForKey("se").c_str(),
            body ? body->valueForKey("co").c_str() : "(not read)");
        // A mail that was not read, one with an empty gift field and one whose gift is the text
        // `[]` all count as having no gift, and no gift request is sent for them.
        const std::string gift = body ? body->valueForKey("gi") : std::string();
        if (gift.empty() || gift == "[]")
            continue;
        // The controller's handler of the gift puts it into the purse and the bag.
        const int gold = player->getGold();
        // Gold and bag count are taken before the request, because the wait below runs the frames
        // in which they change; read later, both halves of the printed line would be the same.
        const int items = player->getPackage()->getItemCount();
        session->sendGetMailGift(mail->uintForKey("mt"), mail->uintForKey("id"));
        const int taken = Result(replies.await("S_GET_MAIL_GIFT"));
        std::printf("  its gift taken: r=%d, gold %d to %d, bag entries %d to %d\n", taken, gold, player->getGold(),
            items, player->getPackage()->getItemCount());
    }
}

} // namespace

namespace server_exchange
{

void awaitAnswers()
{
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
    auto* director = engine::Director::getInstance();
    while (engine::HttpClient::getInstance()->getPendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        // The short sleep keeps the wait from spinning at full speed, and the frame after it is
        // run with a time step of 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        director->mainLoop(0);
    }
    // The message centre hands the replies over at the start of the next frame.
    director->mainLoop(0);
}

// The main job's game server on a free loopback port, serving until destroyed.
class EmbeddedServer : public ::EmbeddedServer
{
};

// The constructor and the destructor are defined here because the header only declares
// `EmbeddedServer`, and `std::unique_ptr` needs the complete type to delete it.
Connection::Connection() = default;

Connection::~Connection() = default;

bool Connection::settle(const std::string& serverData, bool* dataLoaded)
{
    *dataLoaded = true;
    auto* plugin = dynamic_cast<LinuxPlugin*>(GamePlugin::singleton());
    // With another kind of plugin, or with an address already set, no server is started and the
    // call succeeds. A second call after a successful start also ends here and keeps the running
    // server.
    if (!plugin || !plugin->getServerUrl().empty()) {
        if (plugin)
            std::printf("server: the game server of the settings, %s\n", plugin->getServerUrl().c_str());
        return true;
    }
    const std::string database = engine::FileUtils::getInstance()->getWritablePath() + kServerDatabase;
    _embedded = std::make_unique<EmbeddedServer>();
    const bool started = _embedded->start(
        serverData, database, dataLoaded, AppSettings::singleton()->getString("gameserver", "update_key", ""));
    // Incomplete data and a failed start are separate outcomes: a server that started with some
    // data missing still gives true, with `*dataLoaded` false.
    if (!*dataLoaded)
        std::printf("server: some server data of '%s' did not load\n", serverData.c_str());
    if (!started) {
        _embedded.reset();
        return false;
    }
    // The address is asked for only after the start, since the port is a free one picked at run
    // time.
    plugin->setServerUrl(_embedded->address());
    std::printf("server: embedded game server on %s\n", _embedded->address().c_str());
    return true;
}

void Connection::login()
{
    if (!dynamic_cast<LinuxPlugin*>(GamePlugin::singleton()))
        return;
    auto* replies = new Replies();
    replies->listen("S_CHECK_ACCOUNT");
    // Stays false when the plugin is another one or the account was refused, and `talk` then stops
    // with a message.
    _logged_in = Login(*replies);
    replies->release();
}

void Connection::talk()
{
    if (!dynamic_cast<LinuxPlugin*>(GamePlugin::singleton()) || !GameController::singleton()->getMyPlayer()) {
        std::printf("server: no Linux plugin or no player, nothing to talk about\n");
        return;
    }
    if (!_logged_in) {
        std::printf("server: not signed in, nothing to talk about\n");
        return;
    }
    // A new listener starts with no payloads, so no reply from the login is mistaken for one of
    // the talk. It listens to all the messages before the first request goes out.
    auto* replies = new Replies();
    for (const char* name : { "S_CHECK_ACCOUNT", "S_ENTER_GAME", "S_CHECK_LIST", "S_ROLE_SAVE_UP", "S_GET_MAIL_LIST",
             "S_GET_MAIL_CONTENT", "S_GET_MAIL_GIFT" })
        replies->listen(name);
    Talk(*replies);
    replies->release();
}

} // namespace server_exchange
