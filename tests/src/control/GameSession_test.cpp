#include "src/control/GameSession.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/encode.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/component/Veil.h"
#include "server/GameData.h"
#include "server/GameServer.h"
#include "server/GameService.h"
#include "server/LoopbackServer.h"
#include "server/ServerStore.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"
#include "src/platform/GamePlugin.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

using testing_support::LoopbackServer;

constexpr unsigned kMsg = 2008;

std::string Code(const std::string& text)
{
    return Encode::generateCheckCodeForURL(text.data(), int(text.size()));
}

// Keeps every payload posted under the numbers it listens to (null payloads too).
class Probe : public engine::Ref
{
public:
    ~Probe() override
    {
        for (auto& entry : payloads) {
            for (engine::Ref* payload : entry.second)
                engine::safeRelease(payload);
        }
    }
    void listen(unsigned msg) { MsgCenter::singleton()->addReceiver(msg, this, msg_selector(Probe::msg_any)); }
    void msg_any(unsigned msg, engine::Ref* payload)
    {
        engine::safeRetain(payload);
        payloads[msg].push_back(payload);
    }
    engine::Dictionary* last(unsigned msg) const
    {
        auto found = payloads.find(msg);
        return found == payloads.end() || found->second.empty()
            ? nullptr
            : dynamic_cast<engine::Dictionary*>(found->second.back());
    }
    std::size_t count(unsigned msg) const
    {
        auto found = payloads.find(msg);
        return found == payloads.end() ? 0 : found->second.size();
    }

    std::map<unsigned, std::vector<engine::Ref*>> payloads;
};

class PluginWithAddress : public GamePlugin
{
public:
    explicit PluginWithAddress(std::string address)
        : _address(std::move(address))
    {
    }
    std::string getServerUrl() override { return _address; }

private:
    std::string _address;
};

class GameSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        probe = new Probe();
        probe->listen(kMsg);
    }

    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        server.reset();
        MsgCenter::singleton()->removeReceiver(probe);
        probe->release();
        GameSession::destroySingleton();
        GamePlugin::destroySingleton();
        MsgCenter::destroySingleton();
        Veil::destroySingleton();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // A response to a request of the tag, as the HTTP client hands it over.
    void answer(const std::string& tag, bool succeed, const std::string& body)
    {
        auto* request = new engine::HttpRequest();
        request->setTag(tag);
        auto* response = new engine::HttpResponse(request);
        response->setSucceed(succeed);
        response->setErrorBuffer(succeed ? "" : "Connection refused");
        response->responseData() = body;
        GameSession::singleton()->onServerResponse(nullptr, response);
        response->release();
        request->release();
        engine::Director::getInstance()->mainLoop(1.0f / 60);
    }

    // The bodies the session sent to a recording server.
    std::vector<std::string> sentBodies(const std::function<void()>& send)
    {
        server = std::make_unique<LoopbackServer>();
        GameSession::singleton()->setServerURL(server->url());
        send();
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        std::vector<std::string> bodies;
        for (const auto& request : server->requests())
            bodies.push_back(request.body);
        return bodies;
    }

    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
    Probe* probe = nullptr;
    std::unique_ptr<LoopbackServer> server;
};

TEST_F(GameSessionTest, EscapesExactlyTheNineteenCharacters)
{
    struct Case {
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        { " ", "%20" },
        { "\"", "%22" },
        { "#", "%23" },
        { "%", "%25" },
        { "&", "%26" },
        { "(", "%28" },
        { ")", "%29" },
        { "+", "%2B" },
        { ",", "%2C" },
        { "/", "%2F" },
        { ":", "%3A" },
        { ";", "%3B" },
        { "<", "%3C" },
        { "=", "%3D" },
        { ">", "%3E" },
        { "?", "%3F" },
        { "@", "%40" },
        { "\\", "%5C" },
        { "|", "%7C" },
        { "!$'*-.[]^_{}~`", "!$'*-.[]^_{}~`" },
        { "aZ09", "aZ09" },
        { "名前é", "名前é" },
        { "{\"a\":\"b c\"}", "{%22a%22%3A%22b%20c%22}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameSession::transURLCharacter(c.text), c.escaped) << c.text;
}

TEST_F(GameSessionTest, TheBodyCarriesTheEscapedTextAndTheCodeOfTheRawText)
{
    testing_support::OutputMaskGuard mask(0);
    JsonObject json;
    json.setDictString("n", "a b&c 名");
    const std::string raw = json.generateJsonString();
    std::vector<std::string> bodies = sentBodies([&] {
        GameSession::singleton()->sendMsgWithVeil(kMsg, &json, 0);
        GameSession::singleton()->sendMsgWithVeil(kMsg, nullptr, 5);
    });
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], "msg=2008&data={%22n%22%3A%22a%20b%26c%20名%22}&sign=" + Code(raw));
    EXPECT_EQ(bodies[1], "msg=2008&data=&sign=");
}

TEST_F(GameSessionTest, OnlyARepliesExactCodePostsItsPayload)
{
    testing_support::OutputMaskGuard mask;
    engine::LogCapture log;
    const std::string json = "{\"r\":0,\"n\":\"5\"}";
    std::string upper = Code(json);
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* name;
        bool succeed;
        std::string body;
        const char* logged;
    };
    const Case dropped[] = {
        { "a failed transfer", false, Code(json) + json, "recv[2008] error: Connection refused" },
        { "an empty body", true, "", "recv[2008] error: no sign or data." },
        { "a body of exactly 32 bytes", true, Code(json), "recv[2008] error: no sign or data." },
        { "no code", true, json + std::string(32, ' '), "sign error" },
        { "another text's code", true, Code("{}") + json, "sign error" },
        { "the code in upper case", true, upper + json, "sign error" },
        { "a code one character short", true, Code(json).substr(1) + json, "sign error" },
        { "a code one character long", true, Code(json) + "0" + json, "sign error" },
    };
    for (const Case& c : dropped) {
        log.clear();
        answer("2008,0", c.succeed, c.body);
        EXPECT_EQ(probe->count(kMsg), 0u) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
    answer("2008,0", true, Code(json) + json);
    ASSERT_EQ(probe->count(kMsg), 1u);
    ASSERT_NE(probe->last(kMsg), nullptr);
    EXPECT_EQ(probe->last(kMsg)->intForKey("n"), 5);
}

TEST_F(GameSessionTest, AReplyThatIsNoJsonObjectPostsANullPayload)
{
    testing_support::OutputMaskGuard mask(0);
    for (const std::string json : { "{\"r\":", "[1,2]", "{} trailing", "x" }) {
        answer("2008,0", true, Code(json) + json);
        ASSERT_EQ(probe->payloads[kMsg].size(), 1u) << json;
        EXPECT_EQ(probe->payloads[kMsg][0], nullptr) << json;
        probe->payloads[kMsg].clear();
    }
}

TEST_F(GameSessionTest, TheFirstReplyOfTwoVeiledRequestsTakesTheVeilDown)
{
    testing_support::OutputMaskGuard mask(0);
    GameSession::singleton()->setServerURL("http://127.0.0.1:1/ZIVodivo/index.php");
    JsonObject json;
    json.setDictInt32("rid", 1);
    GameSession::singleton()->sendMsgWithVeil(kMsg, &json, 30);
    GameSession::singleton()->sendMsgWithVeil(kMsg, &json, -1);
    EXPECT_TRUE(Veil::singleton()->isVisible());
    EXPECT_EQ(Veil::singleton()->getMask(), 8u);
    EXPECT_EQ(Veil::singleton()->getCountdown(), -1.0f) << "the second veil has no countdown";

    const std::string reply = "{\"r\":0}";
    answer("2008,30", true, Code(reply) + reply);
    EXPECT_FALSE(Veil::singleton()->isVisible());
    EXPECT_EQ(Veil::singleton()->getMask(), 0u);
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
}

TEST_F(GameSessionTest, LogLinesCarryNoSecretAndLongTextsOnlyTheirSize)
{
    engine::LogCapture log;
    GameSession::singleton()->setServerURL("http://127.0.0.1:1/ZIVodivo/index.php");
    JsonObject json;
    json.setDictInt32("rid", 9);
    json.setDictString("save", "{\"gold\":1}0123456789abcdef0123456789abcdef");
    json.setDictString("token", "tok-secret");
    GameSession::singleton()->sendMsgWithVeil(kMsg, &json, 0);
    EXPECT_TRUE(log.contains("send[2008]: msg=2008&data={%22rid%22%3A9%2C%22save%22%3A42%2C%22token%22%3A10}&sign="));
    EXPECT_FALSE(log.contains("tok-secret"));
    EXPECT_FALSE(log.contains("gold"));

    const std::string reply = "{\"r\":0,\"dcode\":\"SECRETCODE\",\"save\":\"x\"}";
    answer("2008,0", true, Code(reply) + reply);
    EXPECT_TRUE(log.contains("recv[2008]: {\"r\":0,\"dcode\":10,\"save\":1}"));
    EXPECT_FALSE(log.contains("SECRETCODE"));

    for (std::size_t size : { 2048u, 2049u }) {
        log.clear();
        JsonObject big;
        big.setDictString("t", std::string(size - 8, 'a').c_str());
        const std::string text = big.generateJsonString();
        ASSERT_EQ(text.size(), size);
        GameSession::singleton()->sendMsgWithVeil(kMsg, &big, 0);
        const std::string counted = "send[2008]: 2049 bytes. sign[" + Code(text) + "]";
        EXPECT_EQ(log.contains(counted), size == 2049) << size;
        EXPECT_EQ(log.contains(std::string(size - 8, 'a')), size == 2048) << size;
        answer("2008,0", true, Code(text) + text);
        EXPECT_EQ(log.contains("recv[2008]: 2049 bytes"), size == 2049) << size;
    }
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
}

TEST_F(GameSessionTest, ThePluginsAddressIsTakenOnlyForAConfiguredHttpHost)
{
    testing_support::OutputMaskGuard mask(0);
    const std::string fallback = "http://127.0.0.1:18080/ZIVodivo/index.php";
    struct Case {
        std::string address;
        bool taken;
    };
    const Case cases[] = {
        { "", false },
        { "http://localhost:9000/ZIVodivo/index.php", true },
        { "HTTPS://127.0.0.1/ZIVodivo/index.php", true },
        { "https://LOCALHOST/x", true },
        { "ftp://127.0.0.1/ZIVodivo/index.php", false },
        { "file:///etc/passwd", false },
        { "http://evil.example/ZIVodivo/index.php", false },
        { "http://127.0.0.1.evil.example/x", false },
        { "http://user:pw@127.0.0.1/x", false },
        { "http://evil.example@127.0.0.1/x", false },
        { "127.0.0.1/ZIVodivo/index.php", false },
    };
    for (const Case& c : cases) {
        auto* plugin = new PluginWithAddress(c.address);
        GamePlugin::registerPlugin(plugin);
        plugin->release();
        EXPECT_EQ(GameSession::singleton()->getServerURL(), c.taken ? c.address : fallback) << c.address;
        GameSession::destroySingleton();
        GamePlugin::destroySingleton();
    }
}

TEST_F(GameSessionTest, ARequestThatNeedsARoleIsNotSentWithoutOne)
{
    // Every type at every level.
    testing_support::OutputMaskGuard mask(0xff000000u);
    engine::LogCapture log;
    GameSession::singleton()->setServerURL("http://127.0.0.1:1/ZIVodivo/index.php");
    GameSession::singleton()->sendGetMailList();
    GameSession::singleton()->sendFeedback("hello");
    GameSession::singleton()->sendFirstIAPGift();
    GameSession::singleton()->sendDownloadSave("CODE");
    GameSession::singleton()->sendCheckList();
    GameSession::singleton()->sendLeaveGame();
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    EXPECT_EQ(log.count("check failed: roleID != 0"), 2u);
    EXPECT_EQ(log.count("check failed: p\n"), 1u);
    EXPECT_EQ(log.count("check failed: accountID != 0"), 1u);
    GameController::destroySingleton();
}

// The client against the real server on loopback: account, game entry (which hands the client its
// session), and the requests of a role, each answered with what the client reads.
class GameSessionServerTest : public GameSessionTest
{
protected:
    void SetUp() override
    {
        GameSessionTest::SetUp();
        _saved_paths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
        ASSERT_TRUE(
            MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"));
        ASSERT_TRUE(_data.load(std::string(VARIZERI_SOURCE_DIR) + "server/data"));
        _store = ServerStore::openSqlite(_folder.path() + "server.db");
        ASSERT_NE(_store, nullptr);
        _service = std::make_unique<GameService>(*_store, _data);
        ASSERT_TRUE(_service->seed());
        GameServer::Options options;
        options.port = 0;
        options.threads = 4;
        _server = std::make_unique<GameServer>(*_service, options);
        const int port = _server->bind();
        ASSERT_GT(port, 0);
        _serving = std::thread([this] { _server->serve(); });
        GameSession::singleton()->setServerURL("http://127.0.0.1:" + std::to_string(port) + GameServer::kPath);
        GameController::singleton()->init();
        ASSERT_NE(GameController::singleton()->getMyPlayer(), nullptr);
        GameController::singleton()->getMyPlayer()->setName("Hero");
        GamePlugin::singleton()->setUserID("user-1");
    }

    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        if (_server)
            _server->stop();
        if (_serving.joinable())
            _serving.join();
        _server.reset();
        _service.reset();
        _store.reset();
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        EntityMgr::destroySingleton();
        GameSessionTest::TearDown();
        SkillMgr::singleton()->init();
        RecipeMgr::singleton()->init();
        MsgMap::destroySingleton();
        engine::FileUtils::getInstance()->setSearchPaths(_saved_paths);
    }

    engine::Dictionary* reply(const char* name)
    {
        EXPECT_TRUE(testing_support::PumpUntilAnswered()) << name;
        return probe->last(MsgMap::singleton()->getMsgNumber(name));
    }

    void listen(const std::vector<const char*>& names)
    {
        for (const char* name : names)
            probe->listen(MsgMap::singleton()->getMsgNumber(name));
    }

private:
    testing_support::TempFolder _folder { testing_support::TempFolder::kNoUse };
    std::vector<std::string> _saved_paths;
    GameData _data;
    std::unique_ptr<ServerStore> _store;
    std::unique_ptr<GameService> _service;
    std::unique_ptr<GameServer> _server;
    std::thread _serving;
};

TEST_F(GameSessionServerTest, ARoleSignsInEntersAndIsAnswered)
{
    testing_support::OutputMaskGuard mask(0);
    listen({ "S_CHECK_ACCOUNT", "S_ENTER_GAME", "S_GET_MAIL_LIST", "S_GET_MAIL_GIFT", "S_ROLE_SAVE_UP", "S_SEVEN_SIGN",
        "S_LEADERBOARD", "S_LEVEL_FUND_INFO", "S_FEEDBACK", "S_CHECK_LIST", "S_ILLEGAL_WORDS", "S_BP_REWARD_INFO" });
    GameSession::sendCheckAccount();
    engine::Dictionary* account = reply("S_CHECK_ACCOUNT");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->intForKey("r"), 0);
    EXPECT_GT(account->uintForKey("account_id"), 0u);
    EXPECT_EQ(account->intForKey("real_state"), 1);

    JsonObject entry;
    entry.setDictString("uuid", "user-1");
    entry.setDictString("name", "Hero");
    entry.setDictString("andid", "linux");
    GameSession::singleton()->sendMsgWithVeil(MsgMap::singleton()->getMsgNumber("S_ENTER_GAME"), &entry, 0);
    engine::Dictionary* entered = reply("S_ENTER_GAME");
    ASSERT_NE(entered, nullptr);
    const unsigned rid = entered->uintForKey("rid");
    ASSERT_GT(rid, 0u);
    GameController::singleton()->getMyPlayer()->setRoleID(rid);

    GameSession* session = GameSession::singleton();
    session->sendGetMailList();
    engine::Dictionary* mails = reply("S_GET_MAIL_LIST");
    ASSERT_NE(mails, nullptr);
    ASSERT_NE(mails->arrayForKey("m"), nullptr);
    EXPECT_EQ(mails->arrayForKey("m")->count(), 2u);

    session->sendGetMailGift(1, 1);
    engine::Dictionary* gift = reply("S_GET_MAIL_GIFT");
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->intForKey("r"), 0);
    EXPECT_NE(gift->valueForKey("gi").find("\"n\":1000"), std::string::npos);

    const std::string save = "{\"scnt\":3}";
    session->sendRoleSaveUp(save + Encode::generateCheckCode(save.data(), int(save.size())));
    session->sendSevenSign();
    session->sendLeaderboard(1, 1, 10);
    session->sendLevelFundInfo();
    session->sendFeedback("a b&c=d");
    session->sendCheckList();
    session->sendIllegalWords();
    session->sendBPRewardInfo();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_EQ(probe->last(MsgMap::singleton()->getMsgNumber("S_ROLE_SAVE_UP"))->intForKey("r"), 0);
    EXPECT_EQ(probe->last(MsgMap::singleton()->getMsgNumber("S_SEVEN_SIGN"))->intForKey("day"), 1);
    engine::Dictionary* board = probe->last(MsgMap::singleton()->getMsgNumber("S_LEADERBOARD"));
    EXPECT_EQ(board->intForKey("tab"), 1);
    EXPECT_NE(board->arrayForKey("lst"), nullptr);
    EXPECT_EQ(probe->last(MsgMap::singleton()->getMsgNumber("S_LEVEL_FUND_INFO"))->valueForKey("step"), "0000");
    EXPECT_EQ(probe->last(MsgMap::singleton()->getMsgNumber("S_FEEDBACK"))->intForKey("r"), 0);
    EXPECT_EQ(probe->last(MsgMap::singleton()->getMsgNumber("S_CHECK_LIST"))->intForKey("r"), 0);
    EXPECT_EQ(probe->last(MsgMap::singleton()->getMsgNumber("S_ILLEGAL_WORDS"))->arrayForKey("ws")->count(), 3u);
    EXPECT_EQ(probe->last(MsgMap::singleton()->getMsgNumber("S_BP_REWARD_INFO"))->valueForKey("pst"), "000");
}

} // namespace
