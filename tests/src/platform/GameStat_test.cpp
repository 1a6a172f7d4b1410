/*
 * Takes the asset-change log of GameStat through its life: changeAsset filters and appends
 * records, sendAssetOpList posts them in batches, msg_S_ASSET_OP removes what a reply lists, and
 * loadOpList and saveOpList read and write the log's file. The wall clock is held at chosen
 * values, because the second a record falls in decides both its tag and where a batch may end. The
 * batch tests talk to a loopback server and count records in the request bodies, while the
 * confirmation tests hand a built reply straight to the handler without a network. The remaining
 * tests catch the analytics calls in registered Java methods.
 */
#include "src/platform/GameStat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/seams.h"
#include "mylib/common/encode.h"
#include "mylib/common/platformmgr.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/player/PlayerWorldFixture.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

using player_world::PlayerWorld;

// GameStat is a singleton, so records logged in a test stay in it until a confirmation, a load or
// destroySingleton takes them out. Tests begin offline with _server null; sentBatches reads from
// _server and therefore needs goOnline first.
class GameStatTest : public PlayerWorld
{
protected:
    // The HTTP client goes while the server it may still be talking to exists, then the server,
    // then the session that was given its URL. In tests that stayed offline _server is null and
    // the reset does nothing.
    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        _server.reset();
        GameSession::destroySingleton();
        PlayerWorld::TearDown();
    }

    static GameStat* stat() { return GameStat::singleton(); }

    // A player with a role on a network, a recording server and the clock at that second.
    void goOnline()
    {
        // Before these steps sendAssetOpList returns false and the log just grows; after them it
        // returns true. The server has to be created before the session is given its URL.
        player->setRoleID(42);
        engine::JniBridge::registerStaticMethod(
            kAppActivityClass, "getNetState", "()I", [](const std::vector<engine::JniValue>&) { return 1; });
        _server = std::make_unique<testing_support::LoopbackServer>();
        GameSession::singleton()->setServerURL(_server->url());
    }

    void setSecond(int64_t second)
    {
        // The lambda holds the second by value, so the clock stands still until the next call. The
        // fraction is zero, which makes the first tag of a second 0.
        engine::setWallClock([second] { return double(second); });
    }

    // The number of records each request carried.
    std::vector<int> sentBatches()
    {
        // Requests are still under way when sendAssetOpList returns, so the answers are awaited
        // before the server's list is read.
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        std::vector<int> batches;
        for (const auto& request : _server->requests()) {
            // Records are arrays inside one outer array, so the opening brackets number one more
            // than the records: 51 records give 52 brackets and count as 51. This holds while no
            // text in the body contains a bracket.
            std::size_t count = 0;
            for (std::size_t at = request.body.find('['); at != std::string::npos; at = request.body.find('[', at + 1))
                ++count;
            batches.push_back(int(count) - 1);
        }
        return batches;
    }

    // A confirmation as the server gives it: the code and the records it stored, as sent.
    static engine::Dictionary* confirmation(int r, const std::vector<AssetOpRecord>& stored, bool withOps = true)
    {
        // An r of 0 confirms, and the tests use 9 as a refusal. Without withOps the reply has no
        // "ops" key at all, which is different from an empty list. The test for empty keeps back()
        // from being called on an empty vector, which is undefined.
        engine::Dictionary* reply = engine::Dictionary::create();
        reply->setInt("r", r);
        reply->setInt("t", stored.empty() ? 0 : stored.back().time);
        if (!withOps)
            return reply;
        engine::Array* ops = engine::Array::create();
        for (const AssetOpRecord& record : stored) {
            engine::Array* op = engine::Array::create();
            // The order of these seven fields is the format the handler matches records by; the
            // values travel as strings. The casts give the braced list one element type, and the
            // unsigned id keeps its value in the wider type.
            for (int64_t v : { record.time, int64_t(record.reason), int64_t(record.type), int64_t(record.id),
                     int64_t(record.change), int64_t(record.balance), int64_t(record.tag) })
                op->addString(std::to_string(v));
            ops->addObject(op);
        }
        reply->setObject(ops, "ops");
        return reply;
    }

    std::string logPath() const { return _writable.path() + kAssetLogFile; }

    std::unique_ptr<testing_support::LoopbackServer> _server;
    testing_support::TempFolder _writable { testing_support::TempFolder::kWritablePath };
};

// The outcome depends on reason, type and id together. Item 610008 is logged when a kill yields it
// but not when it moves to the warehouse, while diamonds are logged even there. A change of 0 is
// dropped even for diamonds. A logged reason can differ from the one passed in: opening a box that
// gives 610015 is recorded as ASSET_OP_FIVE_BLESSINGS, but 610023 keeps the box reason.
TEST_F(GameStatTest, TheFilterKeepsDiamondsAndTheChosenReasonsAndItems)
{
    struct Case {
        const char* name;
        AssetOpType reason;
        AssetType type;
        unsigned id;
        int change;
        int loggedReason; // 0: not logged
    };
    const Case cases[] = {
        { "no change", ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, 0, 0 },
        { "diamonds in the warehouse", ASSET_OP_WAREHOUSE, ASSET_DIAMOND, 0, 5, ASSET_OP_WAREHOUSE },
        { "gold of a task", ASSET_OP_TASK_REWARD, ASSET_GOLD, 0, 5, 0 },
        { "gold of a purchase", ASSET_OP_BUY_ITEM, ASSET_GOLD, 0, -5, ASSET_OP_BUY_ITEM },
        { "experience of a kill", ASSET_OP_KILL_MONSTER, ASSET_EXP, 0, 5, 0 },
        { "a good item moved to the warehouse", ASSET_OP_WAREHOUSE, ASSET_ITEM, 610008, 1, 0 },
        { "a good item of a kill", ASSET_OP_KILL_MONSTER, ASSET_ITEM, 610008, 1, ASSET_OP_KILL_MONSTER },
        { "a marked item of a kill", ASSET_OP_KILL_MONSTER, ASSET_ITEM, 610000, 1, ASSET_OP_KILL_MONSTER },
        { "a plain item of a kill", ASSET_OP_KILL_MONSTER, ASSET_ITEM, 400001, 1, 0 },
        { "a marked id without template", ASSET_OP_KILL_MONSTER, ASSET_ITEM, 400072, 1, 0 },
        { "a blessing box", ASSET_OP_OPEN_LOTTERY_BOX, ASSET_ITEM, 610015, 1, ASSET_OP_FIVE_BLESSINGS },
        { "another box", ASSET_OP_OPEN_LOTTERY_BOX, ASSET_ITEM, 610023, 1, ASSET_OP_OPEN_LOTTERY_BOX },
    };
    setSecond(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stat()->changeAsset(c.reason, c.type, c.id, c.change, 9);
        const std::vector<AssetOpRecord>& log = stat()->getOpList();
        ASSERT_EQ(log.size(), c.loggedReason ? 1u : 0u);
        if (c.loggedReason) {
            EXPECT_EQ(log[0].reason, c.loggedReason);
            EXPECT_EQ(log[0].type, c.type);
            EXPECT_EQ(log[0].id, c.id);
            EXPECT_EQ(log[0].change, c.change);
            EXPECT_EQ(log[0].balance, 9);
            EXPECT_EQ(log[0].time, 1000);
        }
        // Gives the next case an empty log, on which the expected size of 0 or 1 depends. A new
        // instance does not read the file by itself; loadOpList or onEnter does that.
        GameStat::destroySingleton();
    }
}

// Sending is triggered from within changeAsset. The 51 records of second 1000 cause no request
// while that second lasts; the first change at 1001 sends them and is then appended itself, so the
// request carries 51 and the log holds 52.
TEST_F(GameStatTest, AFullLogIsSentBeforeTheFirstChangeOfANewSecond)
{
    EXPECT_FALSE(stat()->sendAssetOpList());
    goOnline();
    // Sending an empty log succeeds but makes no request, otherwise the list of batches below
    // would start with another entry.
    EXPECT_TRUE(stat()->sendAssetOpList());
    setSecond(1000);
    for (int i = 0; i < 51; ++i)
        stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, -1, i);
    setSecond(1001);
    stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, -1, 0);
    EXPECT_EQ(sentBatches(), (std::vector<int> { 51 }));
    // The records stay until the server confirms them.
    EXPECT_EQ(stat()->getOpList().size(), 52u);
}

TEST_F(GameStatTest, ABatchNeverSplitsASecond)
{
    // Kept while offline; the 200th record's second goes on to the 230th.
    for (int i = 0; i < 250; ++i) {
        // Records 0 to 198 get a second each, 2000 to 2198. Records 199 to 229 share second 2199,
        // and the last twenty have seconds 3230 to 3249. A cut after 200 records would fall inside
        // second 2199, so the batch runs on to 230 and leaves twenty.
        setSecond(i < 199 ? 2000 + i : i < 230 ? 2199 : 3000 + i);
        stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, 1, i);
    }
    EXPECT_EQ(stat()->getOpList().size(), 250u);
    goOnline();
    EXPECT_TRUE(stat()->sendAssetOpList());
    EXPECT_EQ(sentBatches(), (std::vector<int> { 230 }));
}

// The first gain is too small for a new level and must cause no update, while the second must
// cause exactly one. The JSON is checked at its start and its end so that the level reached need
// not be known here.
TEST_F(GameStatTest, ALevelUpUpdatesTheRole)
{
    std::vector<std::string> roles;
    engine::JniBridge::registerStaticMethod(kAnalyticsWrapperClass, "onUpdateRole", "(Ljava/lang/String;)V",
        [&roles](const std::vector<engine::JniValue>& args) {
            roles.push_back(std::get<std::string>(args.at(0)));
            return engine::JniValue();
        });
    player->setName("Ada");
    player->setGold(7);
    player->addExp(ASSET_OP_KILL_MONSTER, 10, nullptr, nullptr);
    EXPECT_TRUE(roles.empty());
    player->addExp(ASSET_OP_KILL_MONSTER, 100000, nullptr, nullptr);
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0].find("{\"name\":\"Ada\",\"age\":0,\"level\":"), 0u) << roles[0];
    EXPECT_NE(roles[0].find("\"gold\":7,\"diamond\":0}"), std::string::npos) << roles[0];
}

TEST_F(GameStatTest, RecordsOfOneSecondGetRisingTags)
{
    setSecond(1000);
    for (int i = 0; i < 3; ++i)
        stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, 1, 7);
    // A tag starts from the microseconds of the clock: 0.25 seconds give 250000. When the clock
    // has not moved since the last record, as in the three records above, the tag goes up by one
    // instead.
    engine::setWallClock([] { return 1001.25; });
    stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, 1, 7);
    const std::vector<AssetOpRecord>& log = stat()->getOpList();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].tag, 0);
    EXPECT_EQ(log[1].tag, 1);
    EXPECT_EQ(log[2].tag, 2);
    EXPECT_EQ(log[3].time, 1001);
    EXPECT_EQ(log[3].tag, 250000);
}

// The records of the second a batch ends with that were logged after it went out stay for the
// next batch: only what the server names leaves the log.
TEST_F(GameStatTest, TheConfirmationTakesExactlyTheRecordsTheServerStored)
{
    testing_support::OutputMaskGuard quiet(0);
    setSecond(1000);
    for (int i = 0; i < 3; ++i)
        stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, 1, i);
    // A copy, so that the two records logged next do not join the batch that is confirmed below.
    const std::vector<AssetOpRecord> sent = stat()->getOpList();
    // Logged after the batch went out, in the same second, one equal in all but its tag.
    stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, 1, 0);
    stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, 1, 9);
    const std::vector<AssetOpRecord> later(stat()->getOpList().begin() + 3, stat()->getOpList().end());

    struct Case {
        const char* name;
        engine::Dictionary* reply;
        std::size_t left;
    };
    // Equal to the first record except for the tag, so a handler that ignored tags would wrongly
    // remove that one.
    AssetOpRecord stranger = sent[0];
    stranger.tag = 77;
    // The cases run in this order on one log of five records, each starting from what the last one
    // left. The reply's "t" is 1000 for the batch and for the later records alike, so removing by
    // time would empty the log at "the batch", where two must stay. Repeating the batch takes
    // nothing more, since the later record that resembles its first has another tag.
    const Case cases[] = {
        { "a refusal", confirmation(9, sent), 5 },
        { "no list of records", confirmation(0, sent, false), 5 },
        { "a record the log does not hold", confirmation(0, { stranger }), 5 },
        { "the batch", confirmation(0, sent), 2 },
        { "the batch again", confirmation(0, sent), 2 },
        { "the rest", confirmation(0, later), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stat()->msg_S_ASSET_OP(0, c.reply);
        EXPECT_EQ(stat()->getOpList().size(), c.left);
    }
    stat()->msg_S_ASSET_OP(0, nullptr);
    EXPECT_TRUE(stat()->getOpList().empty());
}

TEST_F(GameStatTest, TheLogFileLoadsWholeOrNotAtAll)
{
    // The fields sit at the edges of their types: a negative time, an id above the largest signed
    // 32-bit value, and the smallest and largest int. The smallest is written as a subtraction
    // because 2147483648 does not fit an int literal.
    AssetOpRecord a;
    a.time = -5;
    a.reason = 67;
    a.type = ASSET_ITEM;
    a.id = 4000000000u;
    a.change = -2147483647 - 1;
    a.balance = 2147483647;
    a.tag = 999999;
    AssetOpRecord b = a;
    b.time = 1767261600;
    b.change = 3;
    const std::string good = GameStat::packOpRecords({ a, b });
    // Fixes the packed size that the damaged offsets 3 and 70 below rely on.
    ASSERT_EQ(good.size(), 96u);
    std::string badCode = good;
    badCode[70] ^= 1;
    std::string badRecord = good;
    badRecord[3] ^= 1;
    struct Case {
        const char* name;
        std::string content;
        std::size_t records;
    };
    const Case cases[] = {
        { "two records and their code", good, 2 },
        { "one byte short", good.substr(1), 0 },
        { "a byte more", good + "x", 0 },
        { "a damaged code", badCode, 0 },
        { "a damaged record", badRecord, 0 },
        { "only a code", GameStat::packOpRecords({}), 0 },
        { "empty", "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _writable.write(kAssetLogFile, c.content);
        // Each load replaces the log instead of adding to it: the two records of the first case
        // are gone when the next file fails to load.
        stat()->loadOpList();
        ASSERT_EQ(stat()->getOpList().size(), c.records);
        if (c.records == 2) {
            EXPECT_TRUE(stat()->getOpList()[0] == a);
            EXPECT_TRUE(stat()->getOpList()[1] == b);
        }
        // A file that does not load stays as it was until the log is written.
        EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(logPath()), c.content);
    }
    _writable.write(kAssetLogFile, good);
    stat()->loadOpList();
    setSecond(2000);
    stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, 1, 1);
    ASSERT_TRUE(stat()->saveOpList());
    std::vector<AssetOpRecord> read;
    ASSERT_TRUE(GameStat::readOpRecords(engine::FileUtils::getInstance()->getStringFromFile(logPath()), &read));
    EXPECT_EQ(read.size(), 3u);
    EXPECT_TRUE(read == stat()->getOpList());
    // An empty log has no file.
    stat()->msg_S_ASSET_OP(0, confirmation(0, read));
    EXPECT_TRUE(stat()->getOpList().empty());
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(logPath()));
    EXPECT_TRUE(stat()->saveOpList());
}

// A file that does not load, or holds a record no confirmation could name, is kept aside as the
// saves are; a record is on disk as soon as the change it records is made.
TEST_F(GameStatTest, AStrangeLogFileIsKeptAsideAndEveryChangeIsOnDisk)
{
    testing_support::OutputMaskGuard mask(0);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    AssetOpRecord near;
    // Up to 2^53 a double holds every whole number. 2^53 + 1 has no double of its own and rounds
    // to 2^53, which would make the second record look like the first. The bound itself is still
    // accepted, on either side only the value one step further is refused.
    near.time = int64_t(1) << 53;
    near.reason = 67;
    near.type = ASSET_DIAMOND;
    near.change = 1;
    AssetOpRecord beyond = near;
    beyond.time = (int64_t(1) << 53) + 1;
    AssetOpRecord below = near;
    below.time = -(int64_t(1) << 53) - 1;
    std::string damaged = GameStat::packOpRecords({ near });
    damaged[5] ^= 1;
    struct Case {
        const char* name;
        std::string content;
        std::size_t records;
        bool aside;
    };
    // Damage loses the whole log, but a time out of range loses just its own record: near survives
    // next to beyond. In both situations the file set aside is the complete original content.
    const Case cases[] = {
        { "a damaged code", damaged, 0, true },
        { "a time beyond 2^53", GameStat::packOpRecords({ near, beyond }), 1, true },
        { "a time below -2^53", GameStat::packOpRecords({ below }), 0, true },
        { "a time of 2^53", GameStat::packOpRecords({ near }), 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _writable.write(kAssetLogFile, c.content);
        stat()->loadOpList();
        ASSERT_EQ(stat()->getOpList().size(), c.records);
        if (c.records)
            EXPECT_TRUE(stat()->getOpList()[0] == near);
        EXPECT_EQ(files->isFileExist(logPath() + ".damaged-1"), c.aside);
        if (c.aside)
            EXPECT_EQ(files->getStringFromFile(logPath() + ".damaged-1"), c.content);
        // The last case expects no such file, so one left by an earlier case would fail it.
        files->removeFile(logPath() + ".damaged-1");
    }

    files->removeFile(logPath());
    stat()->loadOpList();
    setSecond(3000);
    // No saveOpList follows: the record has to be in the file when changeAsset returns.
    stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, -4, 6);
    std::vector<AssetOpRecord> read;
    ASSERT_TRUE(GameStat::readOpRecords(files->getStringFromFile(logPath()), &read)) << "written with the change";
    EXPECT_TRUE(read == stat()->getOpList());
}

TEST_F(GameStatTest, AnalyticsCallsAndParameterMaps)
{
    std::vector<std::string> calls;
    for (const char* name : { "onCustomEvent", "onCreateRole", "onLogin" }) {
        const std::string signature = std::string(name) == "onCustomEvent" ? "(Ljava/lang/String;DLjava/lang/String;)V"
            : std::string(name) == "onLogin"                               ? "(Ljava/lang/String;Ljava/lang/String;)V"
                                                                           : "(Ljava/lang/String;)V";
        // The lambda keeps the name pointer by value, which stays valid because it points to a
        // string literal. It refers to calls, so that vector has to outlive the calls made below.
        engine::JniBridge::registerStaticMethod(
            kAnalyticsWrapperClass, name, signature, [&calls, name](const std::vector<engine::JniValue>& args) {
                std::string line = name;
                for (const engine::JniValue& arg : args) {
                    if (const auto* text = std::get_if<std::string>(&arg))
                        line += "|" + *text;
                    else if (const auto* number = std::get_if<double>(&arg))
                        line += "|" + std::to_string(int(*number));
                }
                calls.push_back(line);
                return engine::JniValue();
            });
    }
    player->setName("Ada");
    player->setRoleID(42);
    player->setGold(1000);
    player->setDiamond(99);
    // 1000 and 99 are range edges: 1000 is the first value of "1000 ~ 9999" and 99 the last of "0
    // ~ 99". A null map reaches Java as an empty string, hence the closing bar in the second
    // expected line.
    stat()->onCustomEvent("Die", 3, GameStat::packCommonGameParams());
    stat()->onCustomEvent("AdMain", 0, nullptr);
    stat()->onCreateRole();
    stat()->onLogin();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_NE(calls[0].find("Die|3|{"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("\"gold\":\"1000 ~ 9999\""), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("\"diamond\":\"0 ~ 99\""), std::string::npos) << calls[0];
    EXPECT_EQ(calls[1], "onCustomEvent|AdMain|0|");
    EXPECT_EQ(calls[2], "onCreateRole|Ada");
    EXPECT_EQ(calls[3].find("onLogin|42|{\"name\":\"Ada\""), 0u) << calls[3];

    engine::Dictionary* named = GameStat::transToAsset(ASSET_OP_KILL_MONSTER, 7);
    EXPECT_EQ(named->valueForKey("name"), ResMgr::getAssetOpString(ASSET_OP_KILL_MONSTER) + "_7");
    EXPECT_EQ(named->intForKey("num"), 1);
    // An item id that cannot be resolved gives an empty dictionary, not a null pointer.
    EXPECT_EQ(GameStat::transToAsset(ASSET_OP_BUY_ITEM, 999999)->count(), 0u);
}

} // namespace
