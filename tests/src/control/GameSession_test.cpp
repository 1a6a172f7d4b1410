/*
 * Checks the client's session on three footings: replies handed straight to it, requests taken by
 * a recording loopback server, and whole conversations with the real game server, in this process
 * or as a program of its own, over HTTP or HTTPS. The fixtures build on one another: the base one
 * listens for posted replies and clears the singletons, and the later ones add a player, the
 * message map and a server. Nearly all state sits in singletons, so the order of set-up and
 * tear-down matters. A test listens for a message before it sends, runs the main loop until
 * nothing is pending, and only then reads the probe, the log or the recorded bodies.
 */
#include "src/control/GameSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/log.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "linux/LinuxPlugin.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/encode.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "mylib/component/Veil.h"
#include "mylib/component/ViewNode.h"
#include "server/GameData.h"
#include "server/GameServer.h"
#include "server/GameService.h"
#include "server/LoopbackServer.h"
#include "server/ServerProcess.h"
#include "server/ServerRequest.h"
#include "server/ServerStore.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "support/gameserver.h"
#include "support/outputmask.h"
#include "support/replyprobe.h"
#include "support/tempfolder.h"

namespace
{

using testing_support::LoopbackServer;

// The number used by the tests that load no message map. The base fixture has the probe listen to
// it, and the tags given to answer() begin with the same number.
constexpr unsigned kMsg = 2008;

// The check code as it stands in a request's sign field and at the head of a reply. It is made
// over the bytes of the raw text, so a multi-byte character counts with each of its bytes, and it
// comes out 32 characters long.
std::string Code(const std::string& text)
{
    return Encode::generateCheckCodeForURL(text.data(), int(text.size()));
}

using Probe = testing_support::ReplyProbe;

// Stands in for the platform plugin where a test wants to choose the address that the session is
// offered. The address is fixed at construction, so every new address needs a new plugin and a new
// session.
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

// The common ground of the tests: a probe that notes what the message center posts, a temporary
// writable folder, and a tear-down that leaves no session, plugin, veil or HTTP client to the next
// test. A derived fixture calls SetUp() here first and TearDown() here last, or nearly so.
class GameSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture holds the reference that comes with new and gives it back in TearDown(),
        // after the probe has been taken off the message center.
        probe = new Probe();
        probe->listen(kMsg);
    }

    void TearDown() override
    {
        // The client goes first, ahead of the server it talks to and the session it reports to, so
        // that no transfer is left to call into either of them.
        engine::HttpClient::destroyInstance();
        server.reset();
        // This must come before the message center is destroyed and before the fixture's reference
        // to the probe is released; otherwise the center would still list a receiver that may be
        // gone.
        MsgCenter::singleton()->removeReceiver(probe);
        probe->release();
        GameSession::destroySingleton();
        GamePlugin::destroySingleton();
        MsgCenter::destroySingleton();
        Veil::destroySingleton();
        engine::Director::destroyInstance();
        // Comes last, so that objects which the test or the steps above put in the pool are let go
        // here and not in the middle of the next test.
        engine::AutoreleasePool::getInstance()->clear();
    }

    // A response to a request of the tag, as the HTTP client hands it over.
    void answer(const std::string& tag, bool succeed, const std::string& body)
    {
        // The tag is the message number and the veil's seconds joined by a comma, for example
        // "2008,30". Request and response are each created with a reference owned here, and both
        // are released once the session has handled them.
        auto* request = new engine::HttpRequest();
        request->setTag(tag);
        auto* response = new engine::HttpResponse(request);
        response->setSucceed(succeed);
        response->setErrorBuffer(succeed ? "" : "Connection refused");
        response->responseData() = body;
        GameSession::singleton()->onServerResponse(nullptr, response);
        response->release();
        request->release();
        // One frame is run so that whatever the session leaves to the main loop is done before the
        // caller looks at the probe, the log or the veil.
        engine::Director::getInstance()->mainLoop(1.0f / 60);
    }

    // The bodies the session sent to a recording server.
    std::vector<std::string> sentBodies(const std::function<void()>& send)
    {
        // The server has to be up and its address set before the callback sends anything. The
        // fixture keeps it after the call, so it still stands while the test compares the bodies.
        server = std::make_unique<LoopbackServer>();
        GameSession::singleton()->setServerURL(server->url());
        send();
        // A body counts as sent only when the server has received it. Reading the list without
        // waiting for the answers could miss a request that is still on its way.
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        std::vector<std::string> bodies;
        for (const auto& request : server->requests())
            bodies.push_back(request.body);
        return bodies;
    }

    // As a member, the folder exists before SetUp() and goes only after TearDown(), so files
    // written while the singletons are being destroyed still land in it and not in a real user
    // folder.
    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
    Probe* probe = nullptr;
    // Empty until a test or a derived fixture needs a recording server. TearDown() resets it
    // whether or not it was ever made.
    std::unique_ptr<LoopbackServer> server;
};

// One row for each of the nineteen escaped characters, then rows for what must pass unchanged: the
// other ASCII punctuation, letters and digits, and characters outside ASCII, which stay as their
// UTF-8 bytes.
TEST_F(GameSessionTest, EscapesExactlyTheNineteenCharacters)
{
    struct Case {
        std::string text;
        std::string escaped;
    };
    // The last row mixes both kinds. In {"a":"b c"} each quote becomes %22, the colon %3A and the
    // space %20, while the braces stay. The percent row shows that escaping is done in one pass:
    // "%" gives "%25" and the new percent sign is not escaped again.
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
    // Taken before anything is sent, because the code in the body is expected over this unescaped
    // text and not over the escaped form that travels.
    const std::string raw = json.generateJsonString();
    std::vector<std::string> bodies = sentBodies([&] {
        GameSession::singleton()->sendMsgWithVeil(kMsg, &json, 0);
        // A null object is a valid request: the data and the sign both stay empty. The veil's
        // seconds, 5 here, do not show in the body at all.
        GameSession::singleton()->sendMsgWithVeil(kMsg, nullptr, 5);
    });
    ASSERT_EQ(bodies.size(), 2u);
    // The raw text is {"n":"a b&c 名"}. Quotes, colon, space and ampersand are escaped, and the
    // last character is not. The ampersand matters most: left as it is, it would end the data
    // field early and cut the text in two.
    EXPECT_EQ(bodies[0], "msg=2008&data={%22n%22%3A%22a%20b%26c%20名%22}&sign=" + Code(raw));
    EXPECT_EQ(bodies[1], "msg=2008&data=&sign=");
}

// A reply is the 32 characters of the code followed directly by the JSON text. Each way of getting
// this wrong has its own row, and the right reply comes last to show that the probe would have
// noticed a post.
TEST_F(GameSessionTest, OnlyARepliesExactCodePostsItsPayload)
{
    testing_support::OutputMaskGuard mask;
    engine::LogCapture log;
    // The value of n is text on purpose. The last check reads it as a number, so it also shows
    // that the payload converts "5" to 5.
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
    // A body needs more than 32 bytes before its code is compared at all. The row without a code
    // is therefore padded: 15 bytes of JSON and 32 spaces make 47, which passes the length check
    // and fails on the code. In the row one character short, the opening brace is taken as the
    // last character of the code; in the row one character long, the extra 0 becomes the start of
    // the text.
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
        // Cleared for each row, since several rows expect the same message and an earlier line
        // would otherwise satisfy a later check.
        log.clear();
        answer("2008,0", c.succeed, c.body);
        EXPECT_EQ(probe->count(kMsg), 0u) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
    answer("2008,0", true, Code(json) + json);
    // The probe is not cleared between the rows, so a count of one here also proves that none of
    // the replies above was posted late.
    ASSERT_EQ(probe->count(kMsg), 1u);
    ASSERT_NE(probe->last(kMsg), nullptr);
    EXPECT_EQ(probe->last(kMsg)->intForKey("n"), 5);
}

// A right code says only that the text arrived as it was sent, not that it can be used. Such a
// reply is still posted, with a null payload, so a receiver has to be ready for null.
TEST_F(GameSessionTest, AReplyThatIsNoJsonObjectPostsANullPayload)
{
    testing_support::OutputMaskGuard mask(0);
    // The four texts are an object cut off, valid JSON that is an array, an object with something
    // after it, and no JSON at all.
    for (const std::string json : { "{\"r\":", "[1,2]", "{} trailing", "x" }) {
        answer("2008,0", true, Code(json) + json);
        // The list itself is read, because last() returning null would not tell a post with a null
        // payload from no post at all.
        ASSERT_EQ(probe->payloads[kMsg].size(), 1u) << json;
        EXPECT_EQ(probe->payloads[kMsg][0], nullptr) << json;
        probe->payloads[kMsg].clear();
    }
}

// The veil is one shared thing and does not count the requests under it. The latest request sets
// its countdown, and the first reply lifts it even though another request is still open.
TEST_F(GameSessionTest, TheFirstReplyOfTwoVeiledRequestsTakesTheVeilDown)
{
    testing_support::OutputMaskGuard mask(0);
    JsonObject json;
    json.setDictInt32("rid", 1);
    GameSession::singleton()->sendMsgWithVeil(kMsg, &json, 30);
    // Negative seconds still raise the veil but leave it without a time limit, so the 30 of the
    // first request no longer holds.
    GameSession::singleton()->sendMsgWithVeil(kMsg, &json, -1);
    EXPECT_TRUE(Veil::singleton()->isVisible());
    EXPECT_EQ(Veil::singleton()->getMask(), 8u);
    EXPECT_EQ(Veil::singleton()->getCountdown(), -1.0f) << "the second veil has no countdown";

    const std::string reply = "{\"r\":0}";
    answer("2008,30", true, Code(reply) + reply);
    EXPECT_FALSE(Veil::singleton()->isVisible());
    EXPECT_EQ(Veil::singleton()->getMask(), 0u);
    // The two requests really went out, to the configured address, whatever answer() made up for
    // them. They are waited for so that their outcome falls into this test.
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
}

// What a request and its reply carry is for whoever follows the program at the debug level: the
// default threshold and every higher one show none of it.
TEST_F(GameSessionTest, RequestsAndRepliesShowOnlyAtTheDebugLevel)
{
    const std::string reply = "{\"r\":0}";
    // Of the three masks only the last lets debug lines through. The first two cover the default
    // threshold and one that shows more than it but still stops short of debug.
    for (const uint32_t mask : { 0xff000cccu, 0xff000fffu, 0xff000000u }) {
        SCOPED_TRACE(mask);
        testing_support::OutputMaskGuard guard(mask);
        engine::LogCapture log;
        JsonObject json;
        json.setDictInt32("n", 1);
        GameSession::singleton()->sendMsgWithVeil(kMsg, &json, 0);
        answer("2008,0", true, Code(reply) + reply);
        const bool debug = mask == 0xff000000u;
        EXPECT_EQ(log.count("send[2008]"), debug ? 1u : 0u);
        EXPECT_EQ(log.count("recv[2008]"), debug ? 1u : 0u);
        // One line for the request and one for the reply. The exact count also catches any further
        // debug line that a round trip might start to write.
        EXPECT_EQ(log.count("(DEBUG)"), debug ? 2u : 0u);
        // Done inside the loop, so that the outcome of this round's real request is not written
        // into the log that the next round captures.
        ASSERT_TRUE(testing_support::PumpUntilAnswered());
    }
}

// Covers both rules for what reaches the log at the debug level: certain fields are shown only by
// their length, and a text beyond a size limit is shown only by its size.
TEST_F(GameSessionTest, LogLinesCarryNoSecretAndLongTextsOnlyTheirSize)
{
    testing_support::OutputMaskGuard debug(0xff000000u);
    engine::LogCapture log;
    JsonObject json;
    json.setDictInt32("rid", 9);
    // The value is 10 characters of JSON and 32 more, so the log must show 42 in its place. The
    // token has 10 characters and shows as 10, while rid is written out as it is.
    json.setDictString("save", "{\"gold\":1}0123456789abcdef0123456789abcdef");
    json.setDictString("token", "tok-secret");
    GameSession::singleton()->sendMsgWithVeil(kMsg, &json, 0);
    EXPECT_TRUE(log.contains(
        "send[2008]: msg=2008&data={%22rid%22%3A9%2C%22save%22%3A42%2C%22token%22%3A10}&sign=(held back)"));
    EXPECT_FALSE(log.contains(Code(json.generateJsonString()))) << "the code is made over the secret";
    EXPECT_FALSE(log.contains("tok-secret"));
    EXPECT_FALSE(log.contains("gold"));

    // The rule holds for replies as well: the ten characters of dcode show as 10 and the
    // one-character save as 1, while r keeps its value.
    const std::string reply = "{\"r\":0,\"dcode\":\"SECRETCODE\",\"save\":\"x\"}";
    answer("2008,0", true, Code(reply) + reply);
    EXPECT_TRUE(log.contains("recv[2008]: {\"r\":0,\"dcode\":10,\"save\":1}"));
    EXPECT_FALSE(log.contains("SECRETCODE"));

    // The limit and the first size beyond it: 2048 bytes are still logged in full, 2049 only as a
    // count.
    for (std::size_t size : { 2048u, 2049u }) {
        log.clear();
        JsonObject big;
        // The frame {"t":""} takes 8 characters, so size - 8 letters make the JSON text exactly
        // size bytes long. The assertion below keeps this sum honest if the generator ever writes
        // the frame differently.
        big.setDictString("t", std::string(size - 8, 'a').c_str());
        const std::string text = big.generateJsonString();
        ASSERT_EQ(text.size(), size);
        GameSession::singleton()->sendMsgWithVeil(kMsg, &big, 0);
        // The number 2049 is fixed in the text, so this line can be found only in the second
        // round. This form does carry the code, as the text has no field that is held back.
        const std::string counted = "send[2008]: 2049 bytes. sign[" + Code(text) + "]";
        EXPECT_EQ(log.contains(counted), size == 2049) << size;
        EXPECT_EQ(log.contains(std::string(size - 8, 'a')), size == 2048) << size;
        // The same text serves as the reply, which puts replies to the same limit without a second
        // text of a measured size.
        answer("2008,0", true, Code(text) + text);
        EXPECT_EQ(log.contains("recv[2008]: 2049 bytes"), size == 2049) << size;
    }
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
}

// The session asks the plugin for an address and falls back to the one in the settings when it
// does not accept the answer. The fallback is silent, so the only sign of it is the address the
// session ends up with.
TEST_F(GameSessionTest, ThePluginsAddressIsTakenOnlyForAConfiguredHttpHost)
{
    testing_support::OutputMaskGuard mask(0);
    // The configured address (the test program's own).
    const std::string fallback = AppSettings::singleton()->getString("server", "address", "");
    // With an empty fallback, the rows that expect it could not be told from a session that simply
    // has no address.
    ASSERT_FALSE(fallback.empty());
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
        // The registration keeps a reference of its own, so the one from new is given back at once
        // and destroySingleton() below ends the plugin.
        plugin->release();
        EXPECT_EQ(GameSession::singleton()->getServerURL(), c.taken ? c.address : fallback) << c.address;
        // Both go after each row. A session that stayed would keep the address it has already
        // settled on, and the next plugin would not be asked.
        GameSession::destroySingleton();
        GamePlugin::destroySingleton();
    }
}

// Runs without a prepared player or account and shows that each of the six calls stops before it
// reaches the HTTP client.
TEST_F(GameSessionTest, ARequestThatNeedsARoleIsNotSentWithoutOne)
{
    // Every type at every level.
    testing_support::OutputMaskGuard mask(0xff000000u);
    engine::LogCapture log;
    GameSession::singleton()->sendGetMailList();
    GameSession::singleton()->sendFeedback("hello");
    GameSession::singleton()->sendFirstIAPGift();
    GameSession::singleton()->sendDownloadSave("CODE");
    GameSession::singleton()->sendCheckList();
    GameSession::singleton()->sendLeaveGame();
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    // The counts add up to four for six calls, so some of the calls turn back without any of these
    // lines.
    EXPECT_EQ(log.count("check failed: roleID != 0"), 2u);
    // The line break belongs to the pattern: without it, any failed check whose expression merely
    // begins with p would be counted too.
    EXPECT_EQ(log.count("check failed: p\n"), 1u);
    EXPECT_EQ(log.count("check failed: accountID != 0"), 1u);
    // The base tear-down does not destroy the controller, so the test does it, in case one of the
    // calls has brought it into being.
    GameController::destroySingleton();
}

// One request as the session sent it: the message number, the raw JSON text and the veil it
// raised.
struct Sent {
    // ReadBody() leaves 0 here, and an empty text below, when the body cannot be parsed, so a
    // broken body shows up as a wrong message number in the test that compares it.
    unsigned msg;
    // The text after unescaping, as the session generated it. It is empty for a request that
    // carries no data.
    std::string json;
};

// A body "msg=%u&data=...&sign=..." read back; the code must be the one of the raw text.
Sent ReadBody(const std::string& body)
{
    // The body is read by the server's own parser, so these tests also hold client and server to
    // the same form of escaping and the same order of fields.
    ServerRequest request;
    std::string reason;
    if (!ServerRequest::parse(body, &request, &reason))
        return Sent { 0, std::string() };
    Sent sent { request.msg, request.data };
    // A request without data is expected to have no code either. The check is an EXPECT because a
    // function that returns a value cannot use the ASSERT macros.
    EXPECT_EQ(request.sign, sent.json.empty() ? std::string() : Code(sent.json)) << body;
    return sent;
}

// The session's requests over a player made from the shipped data, on the Linux plugin whose
// answers come from the settings; a recording server takes the requests.
class GameSessionRequestTest : public GameSessionTest
{
protected:
    void SetUp() override
    {
        GameSessionTest::SetUp();
        // The search path has to name the shipped resources before the message map and the
        // controller are loaded, since both are built from them.
        engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
        ASSERT_TRUE(
            MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"));
        AppSettings* settings = AppSettings::singleton();
        // These five values come back in the entry request: version as ver, build as rver, channel
        // as chan, android_id as andid and idfa under its own name. Changing one here means
        // changing entry() as well.
        settings->setString("linux", "version", "1.4.2");
        settings->setString("linux", "build", "57");
        settings->setString("linux", "channel", "store");
        settings->setString("linux", "android_id", "and-1");
        settings->setString("linux", "idfa", "ad-9");
        LinuxPlugin::install();
        GamePlugin::singleton()->setUserID("user-1");
        GameController::singleton()->init();
        player = GameController::singleton()->getMyPlayer();
        ASSERT_NE(player, nullptr);
        // The player's values are chosen to differ from one another, so that two fields swapped in
        // a request show up. The role id 7 is the rid expected in every request of the tables
        // below.
        player->setName("Hero");
        player->setGold(1200);
        player->setDiamond(30);
        player->setLevel(4);
        player->setMaxFloor(12);
        player->setRoleID(7);
        // Started last, so its list holds only what is sent after the player has been set up.
        server = std::make_unique<LoopbackServer>();
        GameSession::singleton()->setServerURL(server->url());
    }

    void TearDown() override
    {
        // The controller goes while the session, the plugin and the message center are still
        // there; the base tear-down then takes those down.
        GameController::destroySingleton();
        GameSessionTest::TearDown();
    }

    // What one call sent, in order, and the veil it left up until the replies came.
    std::vector<Sent> sent(const std::function<void(GameSession&)>& call, unsigned* mask, float* countdown)
    {
        // The server keeps every request since set-up, and a test calls this many times. The count
        // from before the call marks where this call's own requests begin.
        const std::size_t before = server->requests().size();
        // Mask and countdown are read right after the call and before the loop runs, because the
        // replies take the veil down and would leave nothing to see.
        call(*GameSession::singleton());
        *mask = Veil::singleton()->getMask();
        *countdown = Veil::singleton()->getCountdown();
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        std::vector<Sent> out;
        const auto requests = server->requests();
        for (std::size_t i = before; i < requests.size(); ++i)
            out.push_back(ReadBody(requests[i].body));
        return out;
    }

    // Looks the number up in the map loaded by SetUp(), so the tests name messages and do not
    // repeat their numbers.
    unsigned msg(const char* name) const { return MsgMap::singleton()->getMsgNumber(name); }

    // The game entry as the player above sends it: nothing worn, no story finished.
    std::string entry(int noc, int mode) const
    {
        // The exact text, keys in order. It fits only after the test has set body skins 1 to 7 and
        // a save count of 5000000000, a value beyond 32 bits that would come out wrong if it were
        // narrowed on the way. The three lists travel as text inside quotes and not as JSON
        // arrays.
        return "{\"uuid\":\"user-1\",\"name\":\"Hero\",\"gold\":1200,\"diam\":30,\"equs\":0,\"lv\":4,\"mfl\":12,"
               "\"last\":0,\"ver\":\"1.4.2\",\"rver\":\"57\",\"chan\":\"store\",\"idfa\":\"ad-9\",\"andid\":\"and-1\","
               "\"scnt\":5000000000,\"noc\":"
            + std::to_string(noc) + ",\"mode\":" + std::to_string(mode)
            + ",\"body\":\"[1,2,3,4,5,6,7]\",\"equip\":\"[0,0,0,0,0,0,0,0,0]\",\"fashion\":\"[0,0,0,0,0,0,0,0,0]\"}";
    }

    // Belongs to the controller and is not released here. No test uses it after the controller's
    // cleanup().
    MyPlayer* player = nullptr;
};

// Compares the full text of each request, so a renamed key, a changed order or a number sent as
// text fails here before it fails on the server.
TEST_F(GameSessionRequestTest, EachRequestSendsItsKeysInOrderUnderItsVeil)
{
    testing_support::OutputMaskGuard mask(0);
    const int skins[HERO_BODY_SKINS] = { 1, 2, 3, 4, 5, 6, 7 };
    player->setBodySkins(skins);
    GameController::singleton()->setSaveCount(5000000000LL);
    const std::string checkList = "{\"rid\":7,\"ver\":\"1.4.2\"}";
    struct Case {
        const char* name;
        std::function<void(GameSession&)> call;
        std::vector<std::pair<const char*, std::string>> sent;
        // The seconds of the expected veil. 0 means that the call raises none, and then the
        // countdown is not looked at.
        int veil;
    };
    // The rows share one session and one player, so their order counts: the second ad info expects
    // cnt 2 only because the row before it was the first. A game entry and the news bring a check
    // list along, after the entry but ahead of the news. The buff list is the one request here
    // without data.
    const Case cases[] = {
        { "enter", [](GameSession& s) { s.sendEnterGame(false, false, 0); },
            { { "S_ENTER_GAME", entry(0, 0) }, { "S_CHECK_LIST", checkList } }, 0 },
        { "return", [](GameSession& s) { s.sendEnterGame(true, true, 1); },
            { { "S_RETURN_GAME", entry(1, 1) }, { "S_CHECK_LIST", checkList } }, 0 },
        { "news", [](GameSession& s) { s.sendCheckNews(true, false, true, false, 120); },
            { { "S_CHECK_LIST", checkList },
                { "S_CHECK_NEWS",
                    "{\"rid\":7,\"de\":1,\"ver\":\"1.4.2\",\"at\":true,\"up\":false,\"da\":true,\"bp\":false,"
                    "\"bpscr\":120,\"lv\":4}" } },
            0 },
        { "ad info", [](GameSession& s) { s.sendAdInfo(3); }, { { "S_AD_INFO", "{\"rid\":7,\"mode\":3,\"cnt\":1}" } },
            15 },
        { "second ad info", [](GameSession& s) { s.sendAdInfo(0); },
            { { "S_AD_INFO", "{\"rid\":7,\"mode\":0,\"cnt\":2}" } }, 15 },
        { "check buff", [](GameSession& s) { s.sendCheckBuff(); }, { { "S_CHECK_BUFF", "{\"rid\":7}" } }, 0 },
        { "buff list", [](GameSession& s) { s.sendBuffList(); }, { { "S_BUFF_LIST", "" } }, 30 },
        { "buy buff", [](GameSession& s) { s.sendBuyBuff("gold", 2); },
            { { "S_BUY_BUFF", "{\"rid\":7,\"type\":\"gold\",\"hour\":2}" } }, 60 },
        { "ad buff list", [](GameSession& s) { s.sendAdBuffList(); },
            { { "S_AD_BUFF_LIST", "{\"rid\":7,\"ver\":\"1.4.2\"}" } }, 30 },
        { "buy ad buff", [](GameSession& s) { s.sendBuyAdBuff("exp"); },
            { { "S_BUY_AD_BUFF", "{\"rid\":7,\"type\":\"exp\"}" } }, 60 },
        { "roulette info", [](GameSession& s) { s.sendRouletteInfo(); },
            { { "S_ROULETTE_INFO", "{\"rid\":7,\"ver\":\"1.4.2\"}" } }, 60 },
        { "roulette reward", [](GameSession& s) { s.sendRouletteReward(); }, { { "S_ROULETTE_REWARD", "{\"rid\":7}" } },
            60 },
        { "new roulette info", [](GameSession& s) { s.sendNewRouletteInfo(); },
            { { "S_NEW_ROULETTE_INFO", "{\"rid\":7,\"ver\":\"1.4.2\"}" } }, 60 },
        { "new roulette reward", [](GameSession& s) { s.sendNewRouletteReward(3, 2); },
            { { "S_NEW_ROULETTE_REWARD", "{\"rid\":7,\"rouid\":3,\"cnt\":2}" } }, 60 },
        { "request endless", [](GameSession& s) { s.sendRequestEndless(); }, { { "S_REQUEST_ENDLESS", "{\"rid\":7}" } },
            60 },
        { "exchange code", [](GameSession& s) { s.sendExchangeCode("AB CD"); },
            { { "S_EXCHANGE_CODE", "{\"rid\":7,\"code\":\"AB CD\",\"ver\":\"1.4.2\"}" } }, 30 },
        { "pass tasks", [](GameSession& s) { s.sendBPTaskInfo(5000000001LL, 2); },
            { { "S_BP_TASK_INFO", "{\"rid\":7,\"lts\":5000000001,\"mode\":2,\"ver\":\"1.4.2\"}" } }, 60 },
    };
    for (const Case& c : cases) {
        unsigned veilMask = 0;
        float countdown = 0;
        const std::vector<Sent> got = sent(c.call, &veilMask, &countdown);
        // An assertion and not an expectation, since the loop below uses one index for both lists.
        ASSERT_EQ(got.size(), c.sent.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].msg, msg(c.sent[i].first)) << c.name << " " << i;
            EXPECT_EQ(got[i].json, c.sent[i].second) << c.name << " " << i;
        }
        EXPECT_EQ(veilMask, c.veil != 0 ? 8u : 0u) << c.name;
        if (c.veil != 0) {
            EXPECT_EQ(countdown, float(c.veil)) << c.name;
        }
    }
}

// A worn piece and finished stories have to change the entry. The shared fixed text covers only a
// player who has neither.
TEST_F(GameSessionRequestTest, ThePlayersPiecesAndStoryTravelInTheEntry)
{
    testing_support::OutputMaskGuard mask(0);
    // The dictionary has the shape of a saved item, with its numbers as text, so the sword is made
    // along the same way as one read from a save.
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", "100001");
    data->setString("lv", "1");
    auto* sword = dynamic_cast<Equipment*>(Item::createWithIDAndData(100001, data));
    ASSERT_NE(sword, nullptr);
    player->addEquipment(sword, false);
    // The second number is the larger one but belongs to a side story. Reporting 12 shows that the
    // entry takes the last main story and not simply the highest number.
    player->setStoryFinished(12, true);
    player->setStoryFinished(5003, true);
    unsigned veilMask = 0;
    float countdown = 0;
    const std::vector<Sent> got = sent([](GameSession& s) { s.sendEnterGame(false, false, 0); }, &veilMask, &countdown);
    ASSERT_FALSE(got.empty());
    JsonObject json;
    engine::Ref* parsed = json.parseJsonAsObject(got[0].json.data(), int(got[0].json.size()));
    auto* entry = dynamic_cast<engine::Dictionary*>(parsed);
    ASSERT_NE(entry, nullptr) << got[0].json;
    // The first of the nine places holds the sword's id and the other eight stay 0. With a single
    // piece worn, equs is just the score of that piece.
    EXPECT_EQ(entry->valueForKey("equip"), "[100001,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(entry->intForKey("equs"), sword->getScore());
    EXPECT_EQ(entry->intForKey("last"), 12) << "side stories do not count";
    // The parser hands over a reference that the caller must give back. The variable entry points
    // to the same object, so it must not be used after this line.
    parsed->release();
}

TEST_F(GameSessionRequestTest, GuardsStopOrReplaceTheRequest)
{
    // Every type at every level.
    testing_support::OutputMaskGuard mask(0xff000000u);
    // What these twelve calls have in common is their answer to a missing role: they do not simply
    // stop but enter the game in place of the request that was asked for.
    const std::vector<std::function<void(GameSession&)>> entryGuarded = {
        [](GameSession& s) { s.sendCheckBuff(); },
        [](GameSession& s) { s.sendBuffList(); },
        [](GameSession& s) { s.sendBuyBuff("exp", 1); },
        [](GameSession& s) { s.sendAdBuffList(); },
        [](GameSession& s) { s.sendBuyAdBuff("luck"); },
        [](GameSession& s) { s.sendRouletteInfo(); },
        [](GameSession& s) { s.sendRouletteReward(); },
        [](GameSession& s) { s.sendNewRouletteInfo(); },
        [](GameSession& s) { s.sendNewRouletteReward(1, 0); },
        [](GameSession& s) { s.sendRequestEndless(); },
        [](GameSession& s) { s.sendExchangeCode("X"); },
        [](GameSession& s) { s.sendBPTaskInfo(0, 0); },
    };
    unsigned veilMask = 0;
    float countdown = 0;
    // The role stays 0 for the rest of the test, and the later table relies on that as well.
    player->setRoleID(0);
    for (std::size_t i = 0; i < entryGuarded.size(); ++i) {
        const std::vector<Sent> got = sent(entryGuarded[i], &veilMask, &countdown);
        // The two are the entry and its check list, and the request that was asked for is not
        // among them. No veil is raised either, even where the call itself would have raised one,
        // such as the 60 seconds of a purchase.
        ASSERT_EQ(got.size(), 2u) << i;
        EXPECT_EQ(got[0].msg, msg("S_ENTER_GAME")) << i;
        EXPECT_NE(got[0].json.find("\"noc\":0,\"mode\":0,"), std::string::npos) << i;
        EXPECT_EQ(got[1].msg, msg("S_CHECK_LIST")) << i;
        EXPECT_EQ(got[1].json, "{\"rid\":0,\"ver\":\"1.4.2\"}") << i;
        EXPECT_EQ(veilMask, 0u) << i;
    }

    engine::LogCapture log;
    struct Case {
        const char* name;
        // May be null for a row that needs no preparation; the loop tests it before calling.
        std::function<void()> setUp;
        std::function<void(GameSession&)> call;
        std::vector<const char*> sent;
        // The expression of the check that must fail, or null when the row expects no particular
        // line.
        const char* logged;
    };
    // Lives outside the table because one row's lambda creates the node and the loop below has to
    // remove it again after the call.
    engine::Node* tower = nullptr;
    const Case cases[] = {
        { "ad info without a role", nullptr, [](GameSession& s) { s.sendAdInfo(0); }, {}, "roleID != 0" },
        { "news without a role: the check list still goes", nullptr,
            [](GameSession& s) { s.sendCheckNews(false, false, false, true, 0); }, { "S_CHECK_LIST" }, "roleID != 0" },
        { "entry without a user id", [] { GamePlugin::singleton()->setUserID(""); },
            [](GameSession& s) { s.sendEnterGame(false, false, 0); }, {}, nullptr },
        { "entry on an endless floor",
            [&tower] {
                GameController::singleton()->getGameMap()->setTemplate(
                    EntityMgr::singleton()->getTemplate<MapTemplate>(10001));
                // The floor counts as endless while the tower screen is open.
                tower = new engine::Node();
                // The screen is recognised by this name among the managed nodes, so the name is
                // what makes the floor count as endless here.
                tower->setName("tower");
                ViewNode::addManagedNode(tower);
            },
            [](GameSession& s) { s.sendEnterGame(true, true, 0); }, {}, nullptr },
        { "an entry-guarded request without a user id sends nothing", [] { GamePlugin::singleton()->setUserID(""); },
            [](GameSession& s) { s.sendCheckBuff(); }, {}, nullptr },
    };
    for (const Case& c : cases) {
        log.clear();
        // The rows change the user id and the map, so both are put back before each one. Otherwise
        // the row without a user id would decide the outcome of those after it.
        GamePlugin::singleton()->setUserID("user-1");
        GameController::singleton()->getGameMap()->setTemplate(nullptr);
        if (c.setUp)
            c.setUp();
        const std::vector<Sent> got = sent(c.call, &veilMask, &countdown);
        // Taken off the managed list first and released second. Left in place, the node would make
        // every later row count as an endless floor.
        if (tower) {
            ViewNode::removeManagedNode(tower);
            tower->release();
            tower = nullptr;
        }
        ASSERT_EQ(got.size(), c.sent.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].msg, msg(c.sent[i])) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.contains(std::string("check failed: ") + c.logged)) << c.name;
        }
    }

    // Without a player nothing goes out and the check failure names it.
    log.clear();
    // The controller stays but its player is gone. That is a different case from a role id of 0:
    // no entry is sent in place of the request, and each of the twelve calls logs one failed
    // check.
    GameController::singleton()->cleanup();
    for (std::size_t i = 0; i < entryGuarded.size(); ++i)
        EXPECT_TRUE(sent(entryGuarded[i], &veilMask, &countdown).empty()) << i;
    EXPECT_EQ(log.count("check failed: p\n"), entryGuarded.size());
}

// The interval is tested by moving a clock that the test owns, so 300 seconds pass without any
// waiting.
TEST_F(GameSessionRequestTest, NewsGoOutOnceInFiveMinutesUnlessForced)
{
    testing_support::OutputMaskGuard mask(0);
    // The clock outlives the test body: the fresh state puts the test clock back after tear-down.
    auto clock = std::make_shared<double>(1741953600.0);
    // The same number that the clock function reads, so adding to it moves the time for the whole
    // game. The lambda holds a share of its own and keeps the number alive after this function has
    // returned.
    double& now = *clock;
    engine::setWallClock([clock] { return *clock; });
    struct Case {
        const char* name;
        // Seconds since the row before, not since the start.
        double advance;
        bool at;
        bool bp;
        bool sent;
    };
    // Counted from the first request: it goes out at 0, nothing at 0 again or at 299, then the bp
    // flag forces one at 299 and the at flag another at 598. At 897 only 299 seconds have passed
    // since that one, and at 898 it is 300. So a forced request starts the interval anew, and
    // exactly 300 seconds are enough.
    const Case cases[] = {
        { "the first", 0, false, false, true },
        { "again at once", 0, false, false, false },
        { "299 s later", 299, false, false, false },
        { "299 s later with bp", 0, false, true, true },
        { "299 s after that with at", 299, true, false, true },
        { "299 s after the forced one", 299, false, false, false },
        { "300 s after it", 1, false, false, true },
    };
    unsigned veilMask = 0;
    float countdown = 0;
    for (const Case& c : cases) {
        now += c.advance;
        const std::vector<Sent> got
            = sent([&c](GameSession& s) { s.sendCheckNews(c.at, false, false, c.bp, 0); }, &veilMask, &countdown);
        // Two requests or none: when the news are held back, the check list that goes with them is
        // held back too.
        EXPECT_EQ(got.size(), c.sent ? 2u : 0u) << c.name;
        if (c.sent) {
            EXPECT_EQ(GameController::singleton()->getLastNewTime(), int64_t(now)) << c.name;
        }
    }
}

// The client against the real server on loopback: account, game entry (which hands the client its
// session), and the requests of a role, each answered with what the client reads.
class GameSessionServerTest : public GameSessionTest
{
protected:
    void SetUp() override
    {
        GameSessionTest::SetUp();
        // Kept because the search path belongs to the whole test program; TearDown() puts it back
        // for the tests that follow.
        _saved_paths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
        ASSERT_TRUE(
            MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"));
        std::string certificate;
        std::string key;
        if (_https) {
            // A certificate of its own, made for this run; the client trusts it as its authority.
            const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                                        "-days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '"
                + _server.folder() + "key.pem' -out '" + _server.folder() + "cert.pem' >/dev/null 2>&1";
            // Needs the openssl program on the machine. If it is absent or fails, set-up stops
            // here with the command in the message.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            certificate = _server.folder() + "cert.pem";
            key = _server.folder() + "key.pem";
            // The certificate is signed with its own key, so it serves as its own authority. The
            // setting is made before the first request and is cleared again in TearDown().
            AppSettings::singleton()->setString("server", "authority", certificate);
        }
        if (_process) {
            // The server program on its own, its certificate and key named by its settings file.
            std::ifstream shipped(std::string(VARIZERI_RES_DIR) + "settings.ini");
            std::string settings((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
            settings += "\n[gameserver]\ncertificate=" + certificate + "\nkey=" + key + "\n";
            // The stream is a temporary object: it is flushed and closed at the end of this
            // statement, so the file is complete before the process starts to read it.
            std::ofstream(_server.folder() + "server.ini") << settings;
            // The process gets a database file of its own, which is why reports() cannot see what
            // it stores.
            ASSERT_TRUE(_process_server.start(
                { "--settings", _server.folder() + "server.ini", "--database", _server.folder() + "process.db" }));
            // Read after the start and used in the address just below, so the address cannot be
            // put together any earlier.
            port = _process_server.port();
            GameSession::singleton()->setServerURL(
                std::string(_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + GameServer::kPath);
        } else {
            ASSERT_TRUE(_server.start(certificate, key));
            port = _server.port();
            GameSession::singleton()->setServerURL(_server.url(_https));
        }
        GameController::singleton()->init();
        ASSERT_NE(GameController::singleton()->getMyPlayer(), nullptr);
        GameController::singleton()->getMyPlayer()->setName("Hero");
        GamePlugin::singleton()->setUserID("user-1");
        GamePlugin::singleton()->setUserToken("login-token-1");
    }

    void TearDown() override
    {
        // The client goes before the server stops. The base tear-down destroys it again, which is
        // also how the tests without this fixture get rid of theirs.
        engine::HttpClient::destroyInstance();
        _server.stop();
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        EntityMgr::destroySingleton();
        GameSessionTest::TearDown();
        // Skills and recipes are set up afresh while the search path still names the shipped
        // resources; the old path comes back only after that.
        SkillMgr::singleton()->init();
        RecipeMgr::singleton()->init();
        MsgMap::destroySingleton();
        engine::FileUtils::getInstance()->setSearchPaths(_saved_paths);
        // The settings outlive the fixture. An authority left here would name a file in a folder
        // that is gone by the next test.
        AppSettings::singleton()->setString("server", "authority", "");
    }

    // Waits until nothing is pending and gives the newest payload under that name. It is null when
    // nothing was posted or the payload was null, and it can be an older one when the same message
    // was answered before, so tests that repeat a message compare the count as well. The name must
    // have been given to listen() before the request went out.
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

    // Signs in as the user and enters the game; the role id the player now has, or 0.
    unsigned enterGame(const char* uuid = "user-1")
    {
        listen({ "S_CHECK_ACCOUNT", "S_ENTER_GAME" });
        // The account check is sent and answered before the entry goes out, in the order in which
        // a starting game does it.
        GameSession::sendCheckAccount();
        engine::Dictionary* account = reply("S_CHECK_ACCOUNT");
        EXPECT_TRUE(account && account->intForKey("r") == 0);
        // The entry is put together by hand with two keys only, so it does not depend on what the
        // player or the plugin would add.
        JsonObject entry;
        entry.setDictString("uuid", uuid);
        entry.setDictString("andid", "linux");
        GameSession::singleton()->sendMsgWithVeil(MsgMap::singleton()->getMsgNumber("S_ENTER_GAME"), &entry, 0);
        engine::Dictionary* entered = reply("S_ENTER_GAME");
        const unsigned rid = entered ? entered->uintForKey("rid") : 0;
        // The requests take their role from the player, so without this line they would be stopped
        // or replaced by another entry. A missing reply leaves the player with role 0.
        GameController::singleton()->getMyPlayer()->setRoleID(rid);
        return rid;
    }

    // A session against the HTTPS server: the cookie and a save travel, and without the configured
    // authority the server's certificate is not trusted.
    void expectSessionOverHttps()
    {
        testing_support::OutputMaskGuard mask(0);
        listen({ "S_ROLE_SAVE_UP", "S_SEVEN_SIGN" });
        ASSERT_GT(enterGame(), 0u) << "the session cookie came back over HTTPS";
        const std::string save = "{\"scnt\":3}";
        // A save carries its code behind the text, the other way round from a reply, and the code
        // comes from generateCheckCode() and not from the function that is used for messages.
        GameSession::singleton()->sendRoleSaveUp(save + Encode::generateCheckCode(save.data(), int(save.size())));
        engine::Dictionary* saved = reply("S_ROLE_SAVE_UP");
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->intForKey("r"), 0);

        // From here on the configured authority is no longer used, while the server and its
        // certificate stay the same. The next request must therefore fail in the transfer, and
        // nothing is posted for it.
        engine::HttpClient::getInstance()->setSSLVerification("");
        GameSession::singleton()->sendSevenSign();
        EXPECT_EQ(reply("S_SEVEN_SIGN"), nullptr) << "the system's authorities do not know the certificate";
    }

    // The reports of a role kept by the in-process server.
    int64_t reports(int64_t roleID)
    {
        // Stays -1 when the query fails, so a broken query cannot pass for a role without reports.
        int64_t count = -1;
        _server.store()->read([&](SqlConnection& sql) {
            bool ok = false;
            count = sql.queryInteger("SELECT COUNT(*) FROM reports WHERE role_id = ?", { roleID }, -1, &ok);
            return ok;
        });
        return count;
    }

    // Set by a test's constructor: the server speaks HTTPS; it runs as a process of its own.
    bool _https = false;
    bool _process = false;
    // The port of whichever server was started. A test needs it to connect a second client beside
    // the game's own.
    int port = 0;

private:
    testing_support::ServerProcess _process_server;
    std::vector<std::string> _saved_paths;
    // Its folder also holds the certificate, the key, the settings and the database when the
    // server runs as a process, so it is in use even where this server itself is never started.
    testing_support::LoopbackGameServer _server;
};

// The shortest whole conversation: account, entry, mail and a handful of requests, each checked
// for a value that a new role must have.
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
    // Every request below names its role through the player, so the id from the entry has to be
    // stored before the first of them.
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
    // The gift travels as JSON text inside a string, so it is searched as text and not read as a
    // dictionary.
    EXPECT_NE(gift->valueForKey("gi").find("\"n\":1000"), std::string::npos);

    const std::string save = "{\"scnt\":3}";
    session->sendRoleSaveUp(save + Encode::generateCheckCode(save.data(), int(save.size())));
    session->sendSevenSign();
    session->sendLeaderboard(1, 1, 10);
    session->sendLevelFundInfo();
    // The space, the ampersand and the equals sign all have a meaning in the body, so this text
    // reaches the server in one piece only if it is escaped.
    session->sendFeedback("a b&c=d");
    session->sendCheckList();
    session->sendIllegalWords();
    session->sendBPRewardInfo();
    // Eight requests go out one after another and are waited for once. Each reply is then found
    // under its own message number, whatever the order of arrival.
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

class GameSessionHttpsTest : public GameSessionServerTest
{
protected:
    // Set in the constructor because SetUp() of the parent reads it, and the test framework
    // constructs a fixture before it calls SetUp().
    GameSessionHttpsTest() { _https = true; }
};

// Over HTTPS the session cookie and the saves travel enciphered; the client trusts only the
// authority its settings name.
TEST_F(GameSessionHttpsTest, ASessionRunsOverHttpsAndTrustsOnlyTheConfiguredAuthority)
{
    expectSessionOverHttps();
}

class GameSessionHttpsProcessTest : public GameSessionServerTest
{
protected:
    GameSessionHttpsProcessTest()
    {
        // With both flags set, the certificate made by SetUp() reaches the server through its
        // settings file and not through a call in this process.
        _https = true;
        _process = true;
    }
};

// The server program serves HTTPS when its settings name a certificate and its key.
TEST_F(GameSessionHttpsProcessTest, TheServerProgramServesASessionOverHttpsWithTheCertificateOfItsSettings)
{
    expectSessionOverHttps();
}

// The controller's queue of reports against the real server: each report is answered and settled,
// one sent again after a restart is answered as before and kept once, a refused one leads to the
// judgment of the pending list, and a report for another role is refused without an answer.
// A restarted game with a save but a fresh server session (no cookie): what names the role waits
// for the game entry, so that the server never sees a role request from a session without one.
TEST_F(GameSessionServerTest, RoleRequestsOfAFreshSessionWaitForTheEntry)
{
    testing_support::OutputMaskGuard mask(0);
    // The first run creates the role on the server. The player object stays alive through the
    // restart below and keeps this role id, just as a loaded save would.
    const unsigned rid = enterGame();
    ASSERT_GT(rid, 0u);
    // Kept because the new session made below would start from its own choice of address and not
    // from this server's.
    const std::string url = GameSession::singleton()->getServerURL();
    // The client has to go before the cookie file is removed, so that neither memory nor disk
    // still holds the old session's cookie. Only then does the server see a newcomer.
    engine::HttpClient::destroyInstance();
    GameSession::destroySingleton();
    std::remove((engine::FileUtils::getInstance()->getWritablePath() + "session.cookies").c_str());
    GameSession* session = GameSession::singleton();
    session->setServerURL(url);

    // The account check and the entry are listened to already, since enterGame() did that and the
    // probe lives through the restart.
    listen({ "S_BP_TASK_INFO", "S_CHECK_LIST" });
    engine::LogCapture log;
    // Laid over the first guard, since the line about waiting is written at the debug level. The
    // two are undone in reverse order at the end of the test.
    testing_support::OutputMaskGuard debug(0xff000000u);
    // The account check's answer has the plugin enter the game; until the entry is answered the
    // role's requests wait, then go out in order.
    GameSession::sendCheckAccount();
    ASSERT_NE(reply("S_CHECK_ACCOUNT"), nullptr);
    // The player has a role, so the check for one lets both requests through. What holds them back
    // is only the entry that has not been answered yet.
    session->sendBPTaskInfo(0, 0);
    session->sendCheckList();
    EXPECT_TRUE(log.contains("send[" + std::to_string(MsgMap::singleton()->getMsgNumber("S_BP_TASK_INFO"))
        + "]: waits for the game entry"));
    engine::Dictionary* entered = reply("S_ENTER_GAME");
    ASSERT_NE(entered, nullptr);
    // The same user gets the same role again, so the requests that waited still name a role that
    // belongs to this session.
    EXPECT_EQ(entered->uintForKey("rid"), rid);
    // The held requests go out only after the entry's answer, so the loop is run once more before
    // their replies are read.
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    engine::Dictionary* tasks = probe->last(MsgMap::singleton()->getMsgNumber("S_BP_TASK_INFO"));
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->intForKey("r"), 0);
    EXPECT_NE(probe->last(MsgMap::singleton()->getMsgNumber("S_CHECK_LIST")), nullptr);
    // This is the status the server would give to a role request from a session without a role.
    // Its absence shows that none went out early.
    EXPECT_FALSE(log.contains("HTTP status 403")) << ::testing::PrintToString(log.lines());
}

TEST_F(GameSessionServerTest, TheConfirmationQueueIsJudgedByTheServer)
{
    testing_support::OutputMaskGuard mask(0);
    GameController* gc = GameController::singleton();
    const unsigned rid = enterGame();
    ASSERT_GT(rid, 0u);
    // The game asks this Java method for the state of the network, and here it answers 1 until the
    // end of the test, where it is taken off again so that later tests do not inherit it.
    engine::JniBridge::registerStaticMethod(
        kAppActivityClass, "getNetState", "()I", [](const std::vector<engine::JniValue>&) { return 1; });
    listen({ "S_INTENSIFY_EQUIP", "S_UNLOCK_PACKAGE", "S_CHECK_LIST" });
    const unsigned intensify = MsgMap::singleton()->getMsgNumber("S_INTENSIFY_EQUIP");
    const unsigned unlock = MsgMap::singleton()->getMsgNumber("S_UNLOCK_PACKAGE");
    // The queue keeps a reference of its own to the document, so the one from new is given back
    // right after the call.
    const auto queue = [gc](unsigned msg, const std::string& json) {
        JsonObject* doc = new JsonObject();
        doc->parseJson(json.c_str(), int(json.size()));
        gc->addCheckMessage(int(msg), doc);
        doc->release();
    };

    queue(intensify, "{\"cnt\":3,\"qual\":2,\"lv\":5,\"gold\":100,\"diam\":0}");
    queue(unlock, "{\"page\":2,\"diam\":50}");
    gc->sendCheckMessages();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    ASSERT_NE(probe->last(intensify), nullptr);
    EXPECT_EQ(probe->last(intensify)->intForKey("r"), 0);
    ASSERT_NE(probe->last(unlock), nullptr);
    EXPECT_EQ(probe->last(unlock)->intForKey("r"), 0);
    EXPECT_TRUE(gc->getCheckMessages().empty()) << "each reply settled its report";
    EXPECT_EQ(reports(rid), 2);

    // A report whose answer the game did not live to see: the save still holds it.
    queue(intensify, "{\"cnt\":4,\"qual\":2,\"lv\":5,\"gold\":120,\"diam\":0}");
    gc->sendCheckMessages();
    // Read between sending and answering. The queue still holds the report at this point, and one
    // turn of the loop later it would be settled and gone.
    const int64_t sentAs = gc->getCheckMessages().back().id;
    // Packed while the report is out but unanswered, which is the state a save has when the game
    // is closed at that moment. The live queue is then emptied by the answer, but the packed copy
    // is not.
    JsonObject* saved = gc->packCheckMessages();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_TRUE(gc->getCheckMessages().empty());
    // The restart: the queue comes back from the save and goes out again.
    engine::Ref* cml = saved->generateObject();
    saved->release();
    gc->unpackCheckMessages(cml);
    cml->release();
    ASSERT_EQ(gc->getCheckMessages().size(), 1u);
    EXPECT_EQ(gc->getCheckMessages()[0].id, sentAs) << "a report that went out keeps its number";
    // The earlier reply is still the probe's last one, so only a higher count proves that the
    // repeated report was answered again.
    const std::size_t answersBefore = probe->count(intensify);
    gc->sendCheckMessages();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    ASSERT_EQ(probe->count(intensify), answersBefore + 1);
    EXPECT_EQ(probe->last(intensify)->intForKey("r"), 0) << "answered as before";
    EXPECT_TRUE(gc->getCheckMessages().empty());
    // Two reports from before and this one make 3. Had the server taken the repeat for a new
    // report, there would be 4. It can tell them apart because the number was kept across the
    // restart.
    EXPECT_EQ(reports(rid), 3) << "kept once";

    // Two strengthenings of equal values are two operations: the server keeps both.
    queue(intensify, "{\"cnt\":5,\"qual\":2,\"lv\":5,\"gold\":140,\"diam\":0}");
    queue(intensify, "{\"cnt\":5,\"qual\":2,\"lv\":5,\"gold\":140,\"diam\":0}");
    gc->sendCheckMessages();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_TRUE(gc->getCheckMessages().empty());
    EXPECT_EQ(reports(rid), 5);

    // A report for another role, as a client that changed the role id it sends: no answer, no record.
    testing_support::WireClient other;
    const int64_t otherRole = other.enter(port, "user-2");
    ASSERT_GT(otherRole, 0);
    // Only the id in the client changes, while its session on the server still belongs to the
    // first role. That mismatch is what the server has to refuse.
    gc->getMyPlayer()->setRoleID(unsigned(otherRole));
    queue(unlock, "{\"page\":3,\"diam\":50}");
    const std::size_t unlocksBefore = probe->count(unlock);
    gc->sendCheckMessages();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_EQ(probe->count(unlock), unlocksBefore);
    EXPECT_EQ(reports(otherRole), 0);
    // The unanswered report is still waiting in the queue. It is dropped before the right role
    // comes back, or it would go out with the next call.
    gc->cleanupCheckMessages(true);
    gc->getMyPlayer()->setRoleID(rid);

    // A refused report: the game asks for the judgment of its pending list, which refuses too.
    queue(unlock, "{\"page\":40,\"diam\":50}");
    gc->sendCheckMessages();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    // Two rounds are needed: the first brings the refusal, which makes the game send its check
    // list, and the second brings the answer to that.
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_EQ(probe->last(unlock)->intForKey("r"), 613);
    ASSERT_NE(probe->last(MsgMap::singleton()->getMsgNumber("S_CHECK_LIST")), nullptr);
    EXPECT_EQ(probe->last(MsgMap::singleton()->getMsgNumber("S_CHECK_LIST"))->intForKey("r"), 613);
    // After the server has refused the pending list, the game stops saving. The refused report is
    // recorded all the same: 5 before it and 6 now.
    EXPECT_TRUE(gc->getNoSave());
    EXPECT_EQ(reports(rid), 6);
    engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "getNetState", "()I");
}

} // namespace

namespace
{

// Every request of the game against the real server, in an order a player could take: each one
// reaches its handler and is answered under its own message with the result and the key the
// game reads.
TEST_F(GameSessionServerTest, EveryRequestIsAnsweredUnderItsOwnMessage)
{
    testing_support::OutputMaskGuard mask(0);
    GameSession* session = GameSession::singleton();
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    const std::string save = "{\"scnt\":3}";
    // The save text with its code behind it, in the form that the load result, the save and the
    // upload requests below are given.
    const std::string signedSave = save + Encode::generateCheckCode(save.data(), int(save.size()));
    // Still empty when the table is built. The entry's answer fills it in the loop, so the
    // download row captures it by reference and reads it only when its call runs.
    std::string downCode;
    struct Case {
        const char* name;
        std::function<void()> call;
        // The result expected in the answer. Next to it stands a key that must be present, which
        // tells the right answer from a bare one that has only a result.
        int r;
        const char* key;
    };
    // The order is part of the test: each row finds the player, the role and the server as the
    // rows before it left them. The account comes first and the entry second, the upload goes
    // before the download that needs it, and leaving and deleting the role come at the very end.
    const Case cases[] = {
        { "S_CHECK_ACCOUNT", [] { GameSession::sendCheckAccount(); }, 0, "account_id" },
        // A request that needs a role, asked before there is one, enters the game in its place.
        { "S_ENTER_GAME", [session] { session->sendCheckBuff(); }, 0, "rid" },
        { "S_CHECK_LIST", [session] { session->sendCheckList(); }, 0, "r" },
        { "S_ASSET_OP",
            [] {
                // A change of an asset is only noted at first. The list has to be sent by the
                // second call, and that produces the message this row waits for.
                GameStat::singleton()->changeAsset(ASSET_OP_TASK_REWARD, ASSET_DIAMOND, 0, 5, 35);
                GameStat::singleton()->sendAssetOpList();
            },
            0, "t" },
        { "S_RETURN_GAME", [session] { session->sendEnterGame(true, true, 1); }, 0, "mode" },
        { "S_FANGCHENMI", [] { GameSession::sendFangChenMi(); }, 0, "r" },
        { "S_CHECK_NEWS", [session] { session->sendCheckNews(true, true, true, true, 0); }, 0, "nmid" },
        { "S_GET_MAIL_LIST", [session] { session->sendGetMailList(); }, 0, "m" },
        { "S_GET_MAIL_CONTENT", [session] { session->sendGetMailContent(1, 1); }, 0, "mc" },
        { "S_GET_MAIL_GIFT", [session] { session->sendGetMailGift(1, 1); }, 0, "gi" },
        { "S_AD_INFO", [session] { session->sendAdInfo(1); }, 0, "cnt" },
        { "S_AD_FINISH", [session] { session->sendAdFinish(1); }, 0, "r" },
        { "S_UPDATE_GIFT", [session] { session->sendUpdateGift(); }, 0, "r" },
        { "S_UPDATE_DAILY", [session] { session->sendUpdateDaily(); }, 0, "r" },
        { "S_SEVEN_INFO", [session] { session->sendSevenInfo(); }, 0, "r" },
        { "S_SEVEN_SIGN", [session] { session->sendSevenSign(); }, 0, "day" },
        { "S_LEADERBOARD", [session] { session->sendLeaderboard(1, 1, 10); }, 0, "lst" },
        { "S_LEADER_DETAIL", [session, player] { session->sendLeaderDetail(player->getRoleID()); }, 0, "r" },
        { "S_TOP_ROLES", [session] { session->sendTopRoles(1); }, 0, "r" },
        { "S_CHECK_BUFF", [session] { session->sendCheckBuff(); }, 0, "gold" },
        { "S_BUFF_LIST", [session] { session->sendBuffList(); }, 0, "exp" },
        { "S_BUY_BUFF", [session] { session->sendBuyBuff("gold", 1); }, 0, "r" },
        { "S_AD_BUFF_LIST", [session] { session->sendAdBuffList(); }, 0, "luck" },
        { "S_BUY_AD_BUFF", [session] { session->sendBuyAdBuff("exp"); }, 0, "r" },
        { "S_ROULETTE_INFO", [session] { session->sendRouletteInfo(); }, 0, "lst" },
        { "S_ROULETTE_REWARD", [session] { session->sendRouletteReward(); }, 0, "cnt" },
        { "S_NEW_ROULETTE_INFO", [session] { session->sendNewRouletteInfo(); }, 0, "rs" },
        { "S_NEW_ROULETTE_REWARD", [session] { session->sendNewRouletteReward(1, 0); }, 0, "rs" },
        { "S_REQUEST_ENDLESS", [session] { session->sendRequestEndless(); }, 0, "r" },
        { "S_FINISH_ENDLESS", [session] { session->sendFinishEndless(100, 5, 3, 1, 0, 0, 0, 3); }, 0, "r" },
        { "S_EL_REWARD_INFO", [session] { session->sendEndlessRewardInfo(); }, 0, "r" },
        { "S_EL_REWARD_GET", [session] { session->sendEndlessRewardGet(); }, 0, "r" },
        { "S_ILLEGAL_WORDS", [session] { session->sendIllegalWords(); }, 0, "ws" },
        { "S_EXCHANGE_INFO", [session] { session->sendExchangeInfo("VARIZERI"); }, 0, "r" },
        // The code the check above named was redeemed by the controller at once; another is redeemed here.
        { "S_EXCHANGE_CODE", [session] { session->sendExchangeCode("FIRSTHUNDRED"); }, 0, "gift" },
        { "S_LOAD_RESULT", [session, &signedSave] { session->sendLoadResult(0, signedSave); }, 0, "r" },
        { "S_ROLE_SAVE_UP", [session, &signedSave] { session->sendRoleSaveUp(signedSave); }, 0, "r" },
        { "S_ROLE_SAVE_DOWN", [session] { session->sendRoleSaveDown(); }, 0, "save" },
        { "S_FINISH_GAME", [session] { session->sendFinishGame(); }, 0, "r" },
        { "S_REQUEST_DIFFICULT", [session] { session->sendRequestDifficult(101); }, 0, "r" },
        { "S_REQUEST_DLC", [session] { session->sendRequestDLC(3001, 1); }, 0, "r" },
        { "S_BP_TASK_INFO", [session] { session->sendBPTaskInfo(0, 0); }, 0, "tasks" },
        { "S_BP_REWARD_INFO", [session] { session->sendBPRewardInfo(); }, 0, "pst" },
        { "S_BP_REWARD_GET", [session] { session->sendBPRewardGet(10, 3, 1); }, 0, "gift" },
        { "S_BP_REWARD_BATCH_GET", [session] { session->sendBPRewardBatchGet(10); }, 0, "r" },
        { "S_LEVEL_FUND_INFO", [session] { session->sendLevelFundInfo(); }, 0, "step" },
        // A level 1 hero has reached no step of the fund.
        { "S_LEVEL_FUND_GET", [session] { session->sendLevelFundGet(0); }, 607, "r" },
        { "S_LEVEL_FUND_BATCH_GET", [session] { session->sendLevelFundBatchGet(); }, 0, "r" },
        { "S_POWER_FULL", [session] { session->sendPowerFull(); }, 0, "r" },
        { "S_FEEDBACK", [session] { session->sendFeedback("a b&c=d"); }, 0, "r" },
        { "S_FIRST_IAP_GIFT", [session] { session->sendFirstIAPGift(); }, 0, "r" },
        { "S_UPLOAD_SAVE", [session, &signedSave] { session->sendUploadSave(signedSave); }, 0, "r" },
        { "S_DOWNLOAD_SAVE", [session, &downCode] { session->sendDownloadSave(downCode); }, 0, "save" },
        { "S_BIND_ID", [session, player] { session->sendBindID("user-1", player->getRoleID()); }, 0, "r" },
        { "S_LEAVE_GAME", [session] { session->sendLeaveGame(); }, 0, "r" },
        { "S_DELETE_ROLE", [session] { session->sendDeleteRole(); }, 0, "r" },
    };
    // The asset-change log goes out only with a network.
    engine::JniBridge::registerStaticMethod(
        kAppActivityClass, "getNetState", "()I", [](const std::vector<engine::JniValue>&) { return 1; });
    // All messages are listened to before the first call, because one call can set off others and
    // their answers may arrive well before the row that names them.
    for (const Case& c : cases)
        probe->listen(MsgMap::singleton()->getMsgNumber(c.name));
    for (const Case& c : cases) {
        c.call();
        engine::Dictionary* answer = reply(c.name);
        // Stops at the first row without an answer, since the later rows build on it and would
        // fail for no reason of their own.
        ASSERT_NE(answer, nullptr) << c.name;
        EXPECT_EQ(answer->intForKey("r"), c.r) << c.name;
        EXPECT_NE(answer->objectForKey(c.key), nullptr) << c.name << " lacks " << c.key;
        const std::string name = c.name;
        // Two answers feed the rows after them: the account id goes to the plugin, and the role id
        // to the player, from where the requests take it.
        if (name == "S_CHECK_ACCOUNT")
            GamePlugin::singleton()->setAccountID(answer->uintForKey("account_id"));
        else if (name == "S_ENTER_GAME") {
            player->setRoleID(answer->uintForKey("rid"));
            // The download row far below asks for the uploaded save with this code.
            downCode = answer->valueForKey("dcode");
        }
    }
}

} // namespace
