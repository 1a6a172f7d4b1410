/*
 * Runs the controller's main save ("game.sav") and tower save ("tower.sav") against real files in
 * a temporary folder and a loopback server that records what it is sent. A test usually writes or
 * makes a save, changes the state in memory, loads, and then compares the player, the files and
 * the requests. Saves are JSON texts with a 32-character code at the end, so the helpers seal a
 * text before the game reads it and check the code before a test looks inside. The controller,
 * session, plugin and message table are singletons shared by the tests, so the fixture sets them
 * up before each test and takes down the controller and the HTTP client after it. The requests are
 * read as a stream: reading them uses them up, so a test sees what came since the last reading.
 */
#include "src/control/GameController.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/log.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/savefile.h"
#include "mylib/common/stringutil.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/ViewNode.h"
#include "server/LoopbackServer.h"
#include "server/ServerRequest.h"
#include "src/control/GameSession.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Shop.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/platform/GamePlugin.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

using testing_support::LoopbackServer;
using testing_support::TempFolder;

// The fixture signs in with this id, so a save with "uuid":"user-7" is the player's own and one
// with "user-8" belongs to somebody else.
const char* const kUser = "user-7";
// The position gives the message number, 100 for the first name and 106 for the last. SetUp()
// hands out the numbers and sent() turns them back, so both follow this list when a name is added.
const std::vector<std::string> kServerMessages = { "S_LOAD_RESULT", "S_ROLE_SAVE_UP", "S_BP_TASK_INFO", "S_ENTER_GAME",
    "S_RETURN_GAME", "S_CHECK_LIST", "S_ILLEGAL_WORDS" };

// One request as the server got it: its message name and its JSON values as texts.
struct Sent {
    std::string name;
    // Numbers are held as texts too, which is why the tests compare with "13" or "5" and not with
    // 13 or 5.
    std::map<std::string, std::string> values;
};

// Gives each test a fresh controller with a named hero, a signed-in user and an empty request
// stream.
class GameControllerSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table must be loaded before the controller's init(), whose start request already
        // needs its message number.
        std::map<std::string, unsigned> numbers;
        for (std::size_t i = 0; i < kServerMessages.size(); ++i)
            numbers[kServerMessages[i]] = unsigned(100 + i);
        MsgMap::singleton()->loadFromTable(numbers);
        engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
        GamePlugin::singleton()->setUserID(kUser);
        server = std::make_unique<LoopbackServer>();
        GameSession::singleton()->setServerURL(server->url());
        gc = GameController::singleton();
        gc->init();
        player = gc->getMyPlayer();
        ASSERT_NE(player, nullptr);
        // Saving is refused for a player without a name, so the hero gets one here.
        player->setName("Ayla");
        // The switch belongs to the ViewNode class and not to the controller, so a change made by
        // one test would reach the next if TearDown() did not put this value back.
        switchEffect = ViewNode::getSwitchEffect();
        // The start asks the server for its banned words; the saves' requests come after.
        ASSERT_EQ(sentNames(), (std::vector<std::string> { "S_ILLEGAL_WORDS" }));
    }
    void TearDown() override
    {
        ViewNode::setSwitchEffect(switchEffect);
        GameController::destroySingleton();
        // The client goes before the server, so no request is still under way to a server that has
        // ended.
        engine::HttpClient::destroyInstance();
        server.reset();
    }

    // The name is appended as it is, so the folder's path has to end in a separator.
    std::string path(const std::string& name) const { return folder.path() + name; }
    // The result of the read is not passed on: a test that must tell a missing file from an empty
    // one asks exists() instead.
    std::string file(const std::string& name) const
    {
        std::string content;
        ReadWholeFile(path(name).c_str(), content);
        return content;
    }
    bool exists(const std::string& name) const { return engine::FileUtils::getInstance()->isFileExist(path(name)); }
    // Gives the text a matching code, so that a load gets past the code check and the test reaches
    // the checks on the content.
    void writeSealed(const std::string& name, const std::string& json) const { folder.write(name, SealSaveText(json)); }

    // The JSON text of a file (without its code) as a document.
    engine::Dictionary* record(const std::string& name) const
    {
        std::string json;
        // A file whose code does not match fails the test here, so reading a key through this
        // helper also proves that the file was sealed properly.
        EXPECT_EQ(OpenSaveText(file(name), &json, nullptr), SaveTextState::Sealed) << name;
        JsonObject doc;
        auto* root = dynamic_cast<engine::Dictionary*>(doc.parseJsonAsObject(json.data(), int(json.size())));
        // The parser hands over a reference that the caller owns. Autoreleasing it lets the tests
        // read the result without releasing it, and a text that is no JSON object comes back as
        // null.
        if (root)
            root->autorelease();
        return root;
    }

    // What the server got since the last call.
    std::vector<Sent> sent()
    {
        // Waits until the requests under way are answered, since one still on its way would be
        // missing here and turn up in the next call.
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        std::vector<Sent> out;
        const auto requests = server->requests();
        // Starts after the requests already handed out: SetUp() reads one, so the first call in a
        // test begins at index 1.
        for (std::size_t i = seen; i < requests.size(); ++i) {
            ServerRequest request;
            std::string reason;
            ServerRequest::parse(requests[i].body, &request, &reason);
            Sent s;
            const unsigned msg = request.msg;
            // A number outside the table becomes "?", so an unexpected request shows up in a
            // comparison of names instead of vanishing. Number 101, for example, is entry 1,
            // "S_ROLE_SAVE_UP".
            s.name = msg >= 100 && msg < 100 + kServerMessages.size() ? kServerMessages[msg - 100] : "?";
            const std::string& json = request.data;
            JsonObject doc;
            if (auto* d = dynamic_cast<engine::Dictionary*>(doc.parseJsonAsObject(json.data(), int(json.size())))) {
                for (const std::string& key : d->allKeys())
                    s.values[key] = d->valueForKey(key);
                // The values were copied as texts, so the parsed object can be released at once.
                d->release();
            }
            out.push_back(s);
        }
        seen = requests.size();
        return out;
    }
    std::vector<std::string> sentNames()
    {
        std::vector<std::string> names;
        for (const Sent& s : sent())
            names.push_back(s.name);
        return names;
    }

    // A missing record becomes a text that no JSON object has, so it cannot pass for a real one in
    // a comparison.
    std::string packed(JsonObject* record) const { return record ? record->generateJsonString() : "<null>"; }

    // Declared first and so destroyed last, after the server. It is also where the game writes its
    // saves.
    TempFolder folder;
    std::unique_ptr<LoopbackServer> server;
    // How many of the server's recorded requests sent() has already returned.
    std::size_t seen = 0;
    GameController* gc = nullptr;
    MyPlayer* player = nullptr;
    bool switchEffect = true;
};

// Saves a state in which each switch differs from its later value, checks the file key by key,
// then overturns the state and loads it again.
TEST_F(GameControllerSaveTest, TheMainSaveRoundTripsEveryKey)
{
    testing_support::OutputMaskGuard mask(0);
    player->setGold(1234);
    gc->setFunctionUnlock(9, true);
    // Function 63 is the top bit of the 64-bit mask, so it shows whether the mask survives being
    // written as a negative number.
    gc->setFunctionUnlock(63, true);
    gc->setAutoIntensity(false);
    AudioMgr::singleton()->setBgmEnabled(false);
    ViewNode::setSwitchEffect(false);
    JsonObject* payload = new JsonObject();
    payload->setDictInt32("page", 3);
    // The payload under "d" is JSON packed as text inside JSON, hence the double escaping. An
    // empty text stands for a report without payload.
    const std::string queue = "[{\"m\":61,\"d\":\"{\\\"page\\\":3}\"},{\"m\":62,\"d\":\"\"}]";
    JsonObject cml;
    ASSERT_EQ(cml.parseJson(queue.c_str(), int(queue.size())), 0);
    // generateObject() gives a reference that is released below, once the queue has been read from
    // it.
    engine::Ref* cmlValue = cml.generateObject();
    gc->unpackCheckMessages(cmlValue);
    cmlValue->release();
    payload->release();
    // Shop and pass are compared as packed texts, which covers all they save without naming their
    // fields.
    const std::string shopBefore = packed(gc->getShop()->pack());
    const std::string passBefore = packed(gc->getBattlePass()->pack());

    ASSERT_TRUE(gc->saveGame());
    // Each save raises the count by one, so the second one writes "scnt" 2.
    ASSERT_TRUE(gc->saveGame());
    engine::Dictionary* root = record("game.sav");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->allKeys().size(), 8u);
    EXPECT_EQ(root->valueForKey("uuid"), kUser);
    EXPECT_EQ(root->valueForKey("scnt"), "2");
    engine::Dictionary* global = root->dictForKey("global");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(
        global->allKeys(), (std::vector<std::string> { "ainte", "bgm", "effect", "gfunc", "inland", "sound", "time" }));
    // Bits 9 and 63 are set: 2^63 read as a signed number is -9223372036854775808, and adding 2^9
    // = 512 gives -9223372036854775296.
    EXPECT_EQ(global->valueForKey("gfunc"), "-9223372036854775296");
    EXPECT_EQ(global->valueForKey("inland"), "1");
    // The save code the controller remembers is the last 32 characters of the file.
    EXPECT_EQ(gc->getSaveCode(), file("game.sav").substr(file("game.sav").size() - 32));
    // The keys stand in their writing order.
    const std::string text = file("game.sav");
    // allKeys() lists the keys by alphabet, as the "global" check above shows, so the writing
    // order can only be read from the file's text.
    const char* const order[]
        = { "\"uuid\"", "\"scnt\"", "\"global\"", "\"cml\"", "\"wrw\"", "\"player\"", "\"shop\"", "\"bpass\"" };
    std::size_t at = 0;
    for (const char* key : order) {
        const std::size_t found = text.find(key);
        ASSERT_NE(found, std::string::npos) << key;
        EXPECT_GE(found, at) << key;
        at = found;
    }

    // Everything changes, then the load puts it back.
    player->setGold(1);
    gc->setFunctionUnlock(9, false);
    gc->setAutoIntensity(true);
    AudioMgr::singleton()->setBgmEnabled(true);
    ViewNode::setSwitchEffect(true);
    // The queue is emptied and the count set to 0, so the two reports and the count of 2 seen
    // after the load can only come from the file.
    gc->cleanupCheckMessages(true);
    gc->setSaveCount(0);
    ASSERT_TRUE(gc->loadGame());
    EXPECT_EQ(player->getName(), "Ayla");
    EXPECT_EQ(packed(gc->getShop()->pack()), shopBefore);
    EXPECT_EQ(packed(gc->getBattlePass()->pack()), passBefore);
    EXPECT_EQ(player->getGold(), 1234);
    EXPECT_TRUE(gc->isFunctionUnlocked(9));
    EXPECT_TRUE(gc->isFunctionUnlocked(63));
    EXPECT_FALSE(gc->getAutoIntensity());
    EXPECT_FALSE(AudioMgr::singleton()->isBgmEnabled());
    EXPECT_FALSE(ViewNode::getSwitchEffect());
    EXPECT_EQ(gc->getSaveCount(), 2);
    ASSERT_EQ(gc->getCheckMessages().size(), 2u);
    EXPECT_EQ(gc->getCheckMessages()[0].msg, 61);
    ASSERT_NE(gc->getCheckMessages()[0].json, nullptr);
    EXPECT_EQ(gc->getCheckMessages()[0].json->generateJsonString(), "{\"page\":3}");
    EXPECT_EQ(gc->getCheckMessages()[1].msg, 62);
    // The empty "d" comes back as no payload at all, not as an empty object.
    EXPECT_EQ(gc->getCheckMessages()[1].json, nullptr);
    EXPECT_EQ(gc->getCheckMessages()[1].send_count, 0);
    // Written today: no cloud copy, only the pass's task request (the player has no role yet).
    EXPECT_EQ(sentNames(), (std::vector<std::string> { "S_ENTER_GAME", "S_CHECK_LIST" }));
}

// A saved report that went out keeps the number it went out under; one that did not, or whose
// number is not a number or is another's, gets a new one, after every number given and from the
// clock on, so that a later run gives no number of an earlier run again.
TEST_F(GameControllerSaveTest, SavedReportsKeepTheirNumbersAndNewOnesFollowTheClock)
{
    testing_support::OutputMaskGuard mask(0);
    struct ClockGuard {
        // Puts the real clock back even when an ASSERT leaves the test early; a clock left fixed
        // would reach the tests that follow.
        ~ClockGuard() { engine::setWallClock(nullptr); }
    } clockGuard;
    // Numbers start at the clock in milliseconds, here 1000 * 1000 = 1000000. The saved 2000077
    // lies above that, so the new numbers must follow the highest one given and not the clock
    // alone.
    engine::setWallClock([] { return 1000.0; });
    // Five entries: one valid number, the same number again, a text, a negative number and a
    // report without payload. Only the first keeps its number.
    const std::string queue = "[{\"m\":61,\"d\":\"{\\\"cid\\\":2000077}\"},{\"m\":61,\"d\":\"{\\\"cid\\\":2000077}\"},"
                              "{\"m\":61,\"d\":\"{\\\"cid\\\":\\\"x\\\"}\"},{\"m\":61,\"d\":\"{\\\"cid\\\":-4}\"},"
                              "{\"m\":62,\"d\":\"\"}]";
    JsonObject cml;
    ASSERT_EQ(cml.parseJson(queue.c_str(), int(queue.size())), 0);
    engine::Ref* cmlValue = cml.generateObject();
    gc->unpackCheckMessages(cmlValue);
    cmlValue->release();
    const std::vector<CheckMessage>& adopted = gc->getCheckMessages();
    ASSERT_EQ(adopted.size(), 5u);
    EXPECT_EQ(adopted[0].id, 2000077);
    std::set<int64_t> ids;
    for (const CheckMessage& entry : adopted)
        ids.insert(entry.id);
    EXPECT_EQ(ids.size(), 5u) << "every entry has a number of its own";
    for (std::size_t i = 1; i < adopted.size(); ++i)
        EXPECT_GT(adopted[i].id, 2000077) << "entry " << i;
    gc->cleanupCheckMessages(true);

    // Now the clock gives 5000000, which is above 2000077, so the clock decides where the
    // numbering goes on.
    engine::setWallClock([] { return 5000.0; });
    JsonObject* doc = new JsonObject();
    const int64_t later = gc->addCheckMessage(61, doc).id;
    doc->release();
    EXPECT_GE(later, 5000 * 1000) << "a later run numbers from its clock";
    gc->cleanupCheckMessages(true);
}

// A save with neither "global" nor "scnt" loads what it holds, even though its "uuid" is not this
// user's.
TEST_F(GameControllerSaveTest, AnOldSaveWithKeysMissingLoadsWhatItHas)
{
    testing_support::OutputMaskGuard mask(0);
    // Set before the load to show that a missing function mask leaves the unlocked functions alone
    // instead of clearing them.
    gc->setFunctionUnlock(4, true);
    writeSealed("game.sav", "{\"uuid\":\"someone-else\",\"player\":{\"name\":\"Old\",\"gold\":77,\"rid\":5}}");
    ASSERT_TRUE(gc->loadGame());
    EXPECT_EQ(player->getName(), "Old");
    EXPECT_EQ(player->getGold(), 77);
    // Without "global" there is no user check, no switch is taken and the save counts as old.
    EXPECT_TRUE(gc->isFunctionUnlocked(4));
    EXPECT_EQ(gc->getSaveCount(), 0);
    const std::vector<Sent> requests = sent();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].name, "S_ROLE_SAVE_UP");
    // The server gets the file as it stands, code included, and not only the JSON.
    EXPECT_EQ(requests[0].values.at("save"), file("game.sav"));
    EXPECT_EQ(requests[1].name, "S_BP_TASK_INFO");
    // The loaded player has role 5, so the pass's tasks are asked for with that role at once; the
    // round trip above, whose player has no role, enters the game instead.
    EXPECT_EQ(requests[1].values.at("rid"), "5");
}

// A save that does not load is reported, takes nothing, and is kept aside by the next save instead
// of being overwritten.
// A first start finds no save: the server hears of it, the log shows no error; a damaged save is one.
TEST_F(GameControllerSaveTest, AFirstStartWithoutASaveIsNoError)
{
    testing_support::OutputMaskGuard defaults(0xff000cccu);
    engine::LogCapture log;
    EXPECT_FALSE(gc->loadGame());
    EXPECT_EQ(log.count("(ERROR)"), 0u);
    const std::vector<Sent> requests = sent();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, "S_LOAD_RESULT");

    // Two characters are too few to hold a 32-character code, so this file fails the code check
    // and not the JSON parsing.
    folder.write("game.sav", "{}");
    EXPECT_FALSE(gc->loadGame());
    EXPECT_EQ(log.count("(ERROR)[2025. 3.14 12:00:00] load game failed: check save file code failed."), 1u);
}

// Takes each way a load can fail through three steps: the failed load, the report to the server,
// and the next save, which has to keep the bad file.
TEST_F(GameControllerSaveTest, ASaveThatFailsToLoadIsKeptByTheNextSave)
{
    const std::string good = "{\"uuid\":\"user-7\",\"scnt\":3,\"global\":{\"time\":1},\"player\":{\"name\":\"Kept\"}}";
    std::string badCode = SealSaveText(good);
    // Changed after sealing, so the code no longer fits the text.
    badCode[10] = 'X';
    struct Case {
        const char* name;
        std::string content;
        // What the server is told in "r": 13 for a code that does not fit, 14 for content of the
        // wrong form, 15 for another user's save, 16 for "inland" false.
        int result;
        // With a wrong code the report goes out with an empty "save"; in the other cases the whole
        // file goes along.
        bool textSent;
        // The middle part of the name the bad file is kept under, so "damaged" gives
        // "game.sav.damaged-1". Null means that the next save simply replaces the file.
        const char* aside;
    };
    const Case cases[] = {
        { "wrong code", badCode, 13, false, "damaged" },
        { "short", "{}", 13, false, "damaged" },
        { "not json", SealSaveText("{\"player\":"), 14, true, "damaged" },
        { "not an object", SealSaveText("[1,2]"), 14, true, "damaged" },
        { "other user", SealSaveText("{\"uuid\":\"user-8\",\"global\":{},\"player\":{}}"), 15, true, "other-user" },
        { "other user inside global", SealSaveText("{\"global\":{\"uuid\":\"user-8\"}}"), 15, true, "other-user" },
        // Taken as missing, a "global" of another kind would skip the user check.
        { "global not an object",
            SealSaveText("{\"uuid\":\"user-8\",\"global\":\"x\",\"player\":{\"name\":\"Other\",\"gold\":1}}"), 14, true,
            "damaged" },
        { "player not an object", SealSaveText("{\"uuid\":\"user-7\",\"global\":{},\"player\":[1]}"), 14, true,
            "damaged" },
        { "inland false", SealSaveText("{\"uuid\":\"user-7\",\"scnt\":9,\"global\":{\"inland\":false}}"), 16, true,
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("game.sav", c.content);
        // Stands for the player's state before the load; a load that took anything from the file
        // would change it.
        player->setGold(500);
        player->setOpenBoxCount(2);
        {
            engine::LogCapture log;
            EXPECT_FALSE(gc->loadGame());
        }
        EXPECT_EQ(player->getGold(), 500);
        // The count of opened boxes is reset even though the load fails.
        EXPECT_EQ(player->getOpenBoxCount(), 0);
        // The remembered code is the file's last 32 characters, or the whole text when it is
        // shorter: for "{}" it is "{}" itself.
        EXPECT_EQ(gc->getSaveCode(), c.content.substr(c.content.size() - std::min<std::size_t>(32, c.content.size())));
        const std::vector<Sent> requests = sent();
        ASSERT_GE(requests.size(), 1u);
        EXPECT_EQ(requests[0].name, "S_LOAD_RESULT");
        EXPECT_EQ(requests[0].values.at("r"), std::to_string(c.result));
        EXPECT_EQ(requests[0].values.at("save"), c.textSent ? c.content : "");
        EXPECT_EQ(gc->getSaveContent(), "");

        testing_support::OutputMaskGuard mask(0);
        // The next save becomes number 11, above the 9 in the "inland false" case, which would
        // otherwise be refused as newer than the game's.
        gc->setSaveCount(10);
        ASSERT_TRUE(gc->saveGame());
        if (c.aside) {
            const std::string kept = std::string("game.sav.") + c.aside + "-1";
            EXPECT_EQ(file(kept), c.content);
            // Copies are numbered upwards, so this one has to go for the next case to find its own
            // under "-1" again.
            std::remove(path(kept).c_str());
        }
        EXPECT_NE(gc->getSaveContent(), "");
    }
}

// Follows one save count past a newer file: the game's count goes 4, 5, 6 against the file's 5,
// and only 6 is written.
TEST_F(GameControllerSaveTest, ANewerSaveOfThisUserRefusesTheSaveAndIsKept)
{
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    // The notices are compared word for word, so the string table must be loaded before the save
    // is refused.
    ASSERT_TRUE(strings->initWithFileName("data/string.csv", "-en"));
    const std::string newer = SealSaveText("{\"uuid\":\"user-7\",\"scnt\":5,\"player\":{\"name\":\"Later\"}}");
    folder.write("game.sav", newer);
    gc->setSaveCount(3);
    EXPECT_FALSE(gc->saveGame());
    // The count rises even though the save was refused, which is how repeated saves get past the
    // newer file in the end.
    EXPECT_EQ(gc->getSaveCount(), 4);
    const std::vector<std::string> notices = FloatMessage::singleton()->getNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], strings->getStringWithCode(145));
    EXPECT_EQ(notices[1], "This save is number 4; the save on the device is number 5");
    // The newer save stays where it is, and a copy of it is kept once.
    EXPECT_EQ(file("game.sav"), newer);
    EXPECT_EQ(file("game.sav.newer-1"), newer);
    testing_support::OutputMaskGuard mask(0);
    // This attempt is number 5 as well. An equal count is still refused, so a save must be
    // strictly higher than the file it replaces.
    EXPECT_FALSE(gc->saveGame());
    EXPECT_EQ(file("game.sav"), newer);
    EXPECT_FALSE(exists("game.sav.newer-2"));
    // Once the count has passed it, the save goes through; the copy stays.
    EXPECT_TRUE(gc->saveGame());
    EXPECT_EQ(record("game.sav")->valueForKey("scnt"), "6");
    EXPECT_EQ(file("game.sav.newer-1"), newer);

    // Another user's save never refuses one.
    writeSealed("game.sav", "{\"uuid\":\"user-8\",\"scnt\":50}");
    // The 50 in this file is far above the game's count, but counts are compared only between
    // saves of the same user.
    EXPECT_TRUE(gc->saveGame());
    EXPECT_EQ(record("game.sav")->valueForKey("uuid"), kUser);
}

// A save looks at the file it replaces only when that may have changed since this game wrote it:
// a file put in its place later is read and judged as any other.
TEST_F(GameControllerSaveTest, AFileChangedSinceTheLastWriteIsJudgedAgain)
{
    testing_support::OutputMaskGuard mask(0);
    // The tower save takes in the floor, so one is built first.
    gc->getGameMap()->resetWithID(1001);
    ASSERT_TRUE(gc->saveGame());
    ASSERT_TRUE(gc->saveTower());
    ASSERT_TRUE(gc->saveGame());
    ASSERT_TRUE(gc->saveTower());
    // The second round of saves met the files of the first and judged neither of them newer or
    // damaged.
    EXPECT_FALSE(exists("game.sav.newer-1"));
    EXPECT_FALSE(exists("tower.sav.damaged-1"));

    const std::string newer = SealSaveText("{\"uuid\":\"user-7\",\"scnt\":50}");
    const std::string placed = path("game.sav.placed");
    folder.write("game.sav.placed", newer);
    // Moves another whole file into place behind the game's back. Its count of 50 is above the
    // game's 3, so the save must notice the change and refuse.
    ASSERT_EQ(std::rename(placed.c_str(), path("game.sav").c_str()), 0);
    EXPECT_FALSE(gc->saveGame());
    EXPECT_EQ(file("game.sav"), newer);
    EXPECT_EQ(file("game.sav.newer-1"), newer);

    folder.write("tower.sav", "{\"cut");
    // A damaged file does not stop the save as a newer one does: it is put aside and the new run
    // is written.
    EXPECT_TRUE(gc->saveTower());
    EXPECT_EQ(file("tower.sav.damaged-1"), "{\"cut");
}

// A downloaded text replaces the local save only if it is a JSON object with a player who has a
// role and is not marked as an old "inland" save.
TEST_F(GameControllerSaveTest, ADownloadedSaveIsCheckedBeforeItReplacesTheOldOne)
{
    testing_support::OutputMaskGuard mask(0);
    // The "uuid" is not this user's on purpose: the stored file must carry the signed-in user's
    // id, or a later load could refuse it as somebody else's.
    const std::string downloaded = "{\"uuid\":\"server-side\",\"player\":{\"name\":\"Cloud\",\"gold\":42,\"rid\":9}}";
    struct Case {
        const char* name;
        std::string text;
        bool stored;
    };
    // A code at the end is optional, and a wrong one is no reason to refuse: the last case is
    // stored just like the plain text.
    const Case cases[] = {
        { "not json", "player", false },
        { "an array", "[1]", false },
        { "no player", "{\"uuid\":\"x\"}", false },
        { "player not an object", "{\"player\":3}", false },
        { "no role", "{\"player\":{\"name\":\"Cloud\"}}", false },
        { "old inland", "{\"global\":{\"inland\":0},\"player\":{\"rid\":9}}", false },
        { "plain", downloaded, true },
        { "with a code", SealSaveText(downloaded), true },
        { "with a wrong code", downloaded + std::string(32, 'f'), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setName("Local");
        player->setGold(1);
        gc->setSaveCount(0);
        // Removing the previous case's file lets the local save be written with a count that
        // starts again from 0.
        std::remove(path("game.sav").c_str());
        ASSERT_TRUE(gc->saveGame());
        const std::string before = file("game.sav");
        EXPECT_EQ(gc->writeSaveContent(c.text), c.stored);
        if (!c.stored) {
            EXPECT_EQ(file("game.sav"), before);
            // A refused text must not leave a copy behind either, since nothing was replaced.
            EXPECT_FALSE(exists("game.sav.replaced-1"));
            continue;
        }
        EXPECT_EQ(file("game.sav.replaced-1"), before);
        std::remove(path("game.sav.replaced-1").c_str());
        EXPECT_EQ(record("game.sav")->valueForKey("uuid"), kUser);
        // Loading the stored file shows that it was given a fitting code, whatever code the
        // downloaded text came with.
        ASSERT_TRUE(gc->loadGame());
        EXPECT_EQ(player->getName(), "Cloud");
        EXPECT_EQ(player->getGold(), 42);
    }
}

// Three separate conditions stop a save: the no-save flag, the saving switch and an empty hero
// name. Each is tried while the other two would allow it.
TEST_F(GameControllerSaveTest, NothingIsSavedOnceSavingStopped)
{
    ASSERT_TRUE(gc->saveGame());
    ASSERT_TRUE(gc->saveTower());
    const std::string main = file("game.sav");
    const std::string tower = file("tower.sav");
    // Differs from the gold already saved, so a save that slipped through would change the file.
    player->setGold(999);
    const GameController::SaveWrites before = gc->getSaveWrites();
    // A failed data check, a downloaded save or a refused list stops every save for good.
    gc->setNoSave(true);
    EXPECT_FALSE(gc->saveGame());
    EXPECT_FALSE(gc->saveTower());
    EXPECT_FALSE(gc->save());
    EXPECT_EQ(file("game.sav"), main);
    EXPECT_EQ(file("tower.sav"), tower);
    gc->setNoSave(false);
    gc->setSaveEnabled(false);
    EXPECT_FALSE(gc->saveGame());
    EXPECT_FALSE(gc->saveTower());
    // Nor without a hero name.
    gc->setSaveEnabled(true);
    player->setName("");
    EXPECT_FALSE(gc->saveGame());
    EXPECT_FALSE(gc->saveTower());
    EXPECT_EQ(file("game.sav"), main);
    // A refused save is no write.
    EXPECT_EQ(gc->getSaveWrites().tried, before.tried);
}

// Leaving the app saves first: the main save in town, and nothing once saving stopped.
TEST_F(GameControllerSaveTest, LeavingTheAppSavesFirst)
{
    int exits = 0;
    engine::JniBridge::registerStaticMethod(kAppActivityClass, "exitApp", "()V", [&exits](const auto&) {
        ++exits;
        return engine::JniValue();
    });
    player->setGold(321);
    GamePlugin::singleton()->exitApp();
    EXPECT_EQ(exits, 1);
    ASSERT_TRUE(exists("game.sav"));
    // No floor was entered, so only the main save is written.
    EXPECT_FALSE(exists("tower.sav"));
    const std::string main = file("game.sav");
    EXPECT_NE(main.find("321"), std::string::npos);

    gc->setNoSave(true);
    player->setGold(999);
    GamePlugin::singleton()->exitApp();
    // Saving is stopped but the app still ends; only the write is left out.
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(file("game.sav"), main);
    gc->setNoSave(false);
    // The registered function holds a reference to the local counter, so it has to be removed
    // before the test returns.
    engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "exitApp", "()V");
}

// Showing the message takes over the downloaded save first and then stops saving, so the state in
// memory is the cloud's and the file stays as it was stored.
TEST_F(GameControllerSaveTest, AfterADownloadedSaveIsShownNothingMoreIsSaved)
{
    testing_support::OutputMaskGuard mask(0);
    ASSERT_TRUE(gc->writeSaveContent("{\"player\":{\"name\":\"Cloud\",\"gold\":42,\"rid\":9}}"));
    const std::string stored = file("game.sav");
    gc->popupSaveMessage();
    EXPECT_EQ(player->getGold(), 42);
    EXPECT_FALSE(gc->saveGame());
    EXPECT_FALSE(gc->saveTower());
    EXPECT_EQ(file("game.sav"), stored);
    const std::vector<Sent> requests = sent();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests.back().name, "S_CHECK_LIST");
    bool returned = false;
    // Other requests may come before it, so the return to the game is looked for by name and not
    // by position.
    for (const Sent& s : requests) {
        if (s.name == "S_RETURN_GAME") {
            returned = true;
            EXPECT_EQ(s.values.at("noc"), "1");
            EXPECT_EQ(s.values.at("mode"), "0");
            EXPECT_EQ(s.values.at("name"), "Cloud");
        }
    }
    EXPECT_TRUE(returned);
}

// Makes writing fail on disk, unlike the refusals above, and checks that neither the result nor
// the remembered code claims a save.
TEST_F(GameControllerSaveTest, AFailedWriteIsAnsweredAsAFailure)
{
    testing_support::OutputMaskGuard mask(0);
    const GameController::SaveWrites before = gc->getSaveWrites();
    ASSERT_TRUE(gc->saveGame());
    const std::string code = gc->getSaveCode();
    // A folder in the save's place cannot be replaced: nothing is written, and the save says so.
    std::remove(path("game.sav").c_str());
    // The file inside turns "game.sav" into a folder that is not empty, and a file cannot be
    // renamed over that.
    folder.write("game.sav/inside", "");
    player->setGold(31);
    EXPECT_FALSE(gc->saveGame());
    // The code still belongs to the last save that was written.
    EXPECT_EQ(gc->getSaveCode(), code);
    folder.write("tower.sav/inside", "");
    EXPECT_FALSE(gc->saveTower());
    // The writes are counted as they went: three tried, one written.
    EXPECT_EQ(gc->getSaveWrites().tried - before.tried, 3);
    EXPECT_EQ(gc->getSaveWrites().written - before.written, 1);
}

// The tower save holds the whole run: player, run record and floor, along with the code of the
// main save it belongs to.
TEST_F(GameControllerSaveTest, TheTowerSaveRoundTripsTheRun)
{
    testing_support::OutputMaskGuard mask(0);
    GameMap* floor = gc->getGameMap();
    floor->resetWithID(1001);
    ASSERT_NE(floor->getTemplate(), nullptr);
    player->setGold(321);
    player->getMapRecord()->setGainGold(55);
    player->getMapRecord()->setKillMonster2(4);
    gc->setFunctionUnlock(7, true);
    // The main save comes first because the tower save records its code as "maincode".
    ASSERT_TRUE(gc->saveGame());
    const std::string mainCode = gc->getSaveCode();
    const std::string runBefore = packed(player->getMapRecord()->pack());
    const std::string floorBefore = packed(floor->pack());
    ASSERT_TRUE(gc->saveTower());
    // The run is written under the plain name only; the name with the user id is read when the
    // plain one is missing.
    EXPECT_FALSE(exists(std::string(kUser) + "_tower.sav"));
    engine::Dictionary* root = record("tower.sav");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->allKeys(),
        (std::vector<std::string> { "bpass", "global", "maincode", "map", "mrec", "player", "shop", "uuid" }));
    EXPECT_EQ(root->valueForKey("maincode"), mainCode);
    EXPECT_TRUE(gc->haveTowerSave());

    player->setGold(1);
    player->getMapRecord()->clear();
    gc->setFunctionUnlock(7, false);
    // Another floor is put in place, so the comparison after the load shows that the floor was
    // rebuilt from the file.
    floor->resetWithID(1002);
    ASSERT_TRUE(gc->loadTower());
    EXPECT_EQ(player->getGold(), 321);
    EXPECT_EQ(packed(player->getMapRecord()->pack()), runBefore);
    EXPECT_EQ(packed(floor->pack()), floorBefore);
    EXPECT_TRUE(gc->isFunctionUnlocked(7));
    EXPECT_EQ(gc->getSaveCode(), mainCode);
    EXPECT_EQ(sentNames(), (std::vector<std::string> { "S_ENTER_GAME", "S_CHECK_LIST" }));

    gc->deleteTower();
    EXPECT_FALSE(exists("tower.sav"));
    EXPECT_FALSE(gc->haveTowerSave());
    EXPECT_FALSE(gc->loadTower());
}

// Goes through the two names a tower save can have and the ways it can be refused, then what a
// later save or a deletion does with the refused files.
TEST_F(GameControllerSaveTest, TowerSavesThatDoNotLoad)
{
    testing_support::OutputMaskGuard mask(0);
    gc->getGameMap()->resetWithID(1001);
    player->setGold(60);
    ASSERT_TRUE(gc->saveTower());
    const std::string whole = file("tower.sav");
    const std::string copy = std::string(kUser) + "_tower.sav";

    // The user-id copy stands in for a missing "tower.sav" and goes with it.
    std::rename(path("tower.sav").c_str(), path(copy).c_str());
    player->setGold(1);
    EXPECT_TRUE(gc->haveTowerSave());
    EXPECT_TRUE(gc->loadTower());
    EXPECT_EQ(player->getGold(), 60);

    // A damaged "tower.sav" is not replaced by the copy.
    std::string damaged = whole;
    damaged[5] = '#';
    folder.write("tower.sav", damaged);
    {
        engine::LogCapture log;
        // The messages looked for would be held back by the mask of 0 above; the inner guard lets
        // them through for this block only.
        testing_support::OutputMaskGuard loud(0xff000ccc);
        EXPECT_FALSE(gc->haveTowerSave());
        // The numbers in the messages tell the two checks apart: 2 comes from asking whether there
        // is a run, 3 from loading it.
        EXPECT_TRUE(log.contains("check save file code failed 2!"));
        EXPECT_FALSE(gc->loadTower());
        EXPECT_TRUE(log.contains("check save file code failed 3!"));
    }
    // Another user's run passes the code but does not load; without "mrec" the run record stays.
    writeSealed("tower.sav", "{\"uuid\":\"user-8\",\"global\":{}}");
    // Asking for a run checks only the code, so the answer can be yes for a run that the load then
    // refuses.
    EXPECT_TRUE(gc->haveTowerSave());
    EXPECT_FALSE(gc->loadTower());
    player->getMapRecord()->setGainGold(8);
    writeSealed("tower.sav", "{\"player\":{\"name\":\"Ayla\",\"gold\":61}}");
    EXPECT_TRUE(gc->loadTower());
    EXPECT_EQ(player->getGold(), 61);
    EXPECT_EQ(player->getMapRecord()->getGainGold(), 8);

    // The next run's save keeps the damaged one aside.
    folder.write("tower.sav", damaged);
    EXPECT_TRUE(gc->saveTower());
    EXPECT_EQ(file("tower.sav.damaged-1"), damaged);
    gc->deleteTower();
    EXPECT_FALSE(exists("tower.sav"));
    EXPECT_FALSE(exists(copy));

    // Deleting the run keeps a damaged save of either name aside, and a good one of another user.
    folder.write("tower.sav", damaged + "x");
    folder.write(copy, damaged);
    gc->deleteTower();
    EXPECT_FALSE(exists("tower.sav"));
    EXPECT_FALSE(exists(copy));
    // The number is 2 because the save above already kept a damaged file as "-1"; the copy under
    // the user id is numbered on its own.
    EXPECT_EQ(file("tower.sav.damaged-2"), damaged + "x");
    EXPECT_EQ(file(copy + ".damaged-1"), damaged);
    writeSealed(copy, "{\"uuid\":\"user-8\",\"global\":{}}");
    gc->deleteTower();
    EXPECT_FALSE(exists(copy));
    EXPECT_TRUE(exists(copy + ".other-user-1"));
}

// The login's user id names the copy of the tower save only where it cannot name a file outside the
// writable folder: such an id reads and removes nothing; an id that is a plain name keeps its copy.
TEST_F(GameControllerSaveTest, AUserIdNamesATowerSaveOnlyInsideTheWritableFolder)
{
    testing_support::OutputMaskGuard mask(0);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    // Writing a file creates the inner folder. With "w/" as the writable path, an id such as
    // "../x" would lead one level up, which is still inside the temporary folder.
    folder.write("w/keep", "");
    files->setWritablePath(path("w/"));
    struct Case {
        const char* user;
        const char* file; // below the temporary folder
        // Whether the id may be used as part of a file name; the id ".." may, since ".._tower.sav"
        // is an ordinary name.
        bool named;
    };
    const Case cases[] = {
        { "../x", "x_tower.sav", false },
        { "sub/x", "w/sub/x_tower.sav", false },
        { "..\\x", "w/..\\x_tower.sav", false },
        { "a\nb", "w/a\nb_tower.sav", false },
        { "..", "w/.._tower.sav", true },
        { "user 9.x", "w/user 9.x_tower.sav", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        GamePlugin::singleton()->setUserID(c.user);
        // The file is sealed properly in every case, so if a refused id were used as a name,
        // haveTowerSave() would find the file and answer yes.
        writeSealed(c.file, std::string("{\"uuid\":\"") + (c.named ? c.user : "x") + "\",\"player\":{\"name\":\"Ayla\",\"gold\":77}}");
        player->setGold(1);
        EXPECT_EQ(gc->haveTowerSave(), c.named);
        EXPECT_EQ(gc->loadTower(), c.named);
        EXPECT_EQ(player->getGold(), c.named ? 77 : 1);
        gc->deleteTower();
        // A refused id leaves its file in place, while an accepted one has its run deleted.
        EXPECT_EQ(exists(c.file), !c.named);
        std::remove(path(c.file).c_str());
    }
    files->setWritablePath(writable);
    GamePlugin::singleton()->setUserID(kUser);
}

// Feeds the load wrong types, far too many queue entries and a count beyond 64 bits; it must still
// load and cut each of them down.
TEST_F(GameControllerSaveTest, AHostileMainSaveReadsWithinItsBounds)
{
    testing_support::OutputMaskGuard mask(0);
    // Two odd entries, then 17000 plain ones, make 17002. A message number that is a text or
    // negative is read as 0, and a payload that is not a text is dropped.
    std::string queue = "[{\"m\":\"x\",\"d\":{}},{\"m\":-4,\"d\":\"{\\\"a\\\":1}\"}";
    for (int i = 0; i < 17000; ++i)
        queue += ",{\"m\":7}";
    // An "inland" of another kind counts as missing, not as a save of the old version.
    writeSealed("game.sav",
        "{\"uuid\":\"user-7\",\"global\":{\"inland\":{},\"time\":\"x\"},\"cml\":" + queue
            + "],\"scnt\":9.3e18,\"player\":{\"name\":\"Ayla\"}}");
    engine::LogCapture log;
    testing_support::OutputMaskGuard loud(0xff000fff);
    ASSERT_TRUE(gc->loadGame());
    const std::vector<CheckMessage>& taken = gc->getCheckMessages();
    // The limit is 16384, so CHECK_QUEUE_BOUND is 1024; the first entries are kept and the last
    // 618 left out.
    ASSERT_EQ(taken.size(), 16 * CHECK_QUEUE_BOUND);
    EXPECT_TRUE(log.contains("cml holds 17002 entries, more than 16384; the rest are left out"));
    EXPECT_EQ(taken[0].msg, 0);
    EXPECT_EQ(taken[0].json, nullptr);
    EXPECT_EQ(taken[1].msg, 0);
    ASSERT_NE(taken[1].json, nullptr);
    EXPECT_EQ(taken[2].msg, 7);
    // A save count near the end of 64 bits is cut to one that counting on cannot overflow.
    EXPECT_EQ(gc->getSaveCount(), int64_t(1) << 53);
}

// A tower save is checked whole before it is taken: one whose floor does not read leaves the
// player, its run and the floor as they were.
TEST_F(GameControllerSaveTest, ATowerSaveThatDoesNotReadWholeChangesNothing)
{
    testing_support::OutputMaskGuard mask(0);
    GameMap* floor = gc->getGameMap();
    floor->resetWithID(1001);
    player->setGold(60);
    player->getMapRecord()->setGainGold(8);
    // The file names column 9 and row 9, so a load that placed the player before reading the floor
    // would show here.
    player->setTilePosition(TileCoord(3, 4), true);
    gc->setAutoIntensity(false);
    const std::string floorBefore = packed(floor->pack());
    // A floor built halfway and then given up could leave entities behind; the count has to be the
    // same after each refusal.
    const std::size_t entities = EntityMgr::singleton()->getEntityCount();
    // The first map has a known id but tiles that do not read; the second already fails with its
    // id.
    const char* const floors[] = {
        R"({"mid":1001,"tiles":[1,2]})",
        R"({"mid":4242424,"tiles":[]})",
    };
    for (const char* map : floors) {
        SCOPED_TRACE(map);
        writeSealed("tower.sav",
            std::string(
                R"({"uuid":"user-7","global":{"ainte":true},"player":{"name":"Other","gold":99,"col":9,"row":9},)")
                + R"("mrec":{"gold":7},"map":)" + map + "}");
        EXPECT_FALSE(gc->loadTower());
        EXPECT_EQ(player->getName(), "Ayla");
        EXPECT_EQ(player->getGold(), 60);
        EXPECT_EQ(player->getTilePosition(), TileCoord(3, 4));
        EXPECT_EQ(player->getMapRecord()->getGainGold(), 8);
        EXPECT_FALSE(gc->getAutoIntensity());
        EXPECT_EQ(packed(floor->pack()), floorBefore);
        EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), entities);
    }
    // "global" of another kind refuses the run too.
    writeSealed("tower.sav", R"({"uuid":"user-8","global":7,"player":{"name":"Other","gold":99}})");
    EXPECT_FALSE(gc->loadTower());
    EXPECT_EQ(player->getGold(), 60);
}

// A child writing saves in a loop is killed at random moments: the file left is always a whole
// save that loads.
TEST_F(GameControllerSaveTest, AKilledSaveLeavesAWholeSave)
{
    testing_support::OutputMaskGuard mask(0);
    gc->getGameMap()->resetWithID(1001);
    // Makes sure a main save exists before the first child starts, so from then on "game.sav" must
    // never be missing or empty.
    ASSERT_TRUE(gc->saveGame());
    const uint64_t seed = 20261228;
    // Prints the seed so that the same series of delays can be drawn again; the exact moment of
    // each kill still depends on the scheduler.
    std::printf("kill moments seeded with %llu\n", (unsigned long long)seed);
    auto draw = engine::makeSeededRandom(seed);
    for (int round = 0; round < 100; ++round) {
        // Output still in the buffers would be copied into the child and could be printed twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no end, so the child never returns into the test framework; only the
            // kill stops it. Its changes to the player stay in its own memory.
            for (int i = 0;; ++i) {
                player->setGold(i);
                gc->saveGame();
                gc->saveTower();
            }
        }
        // Between 0 and 5999 microseconds, which gives at most 5999000 nanoseconds, well within
        // the part of a second that timespec allows.
        const long delayMicros = long(draw() % 6000);
        const timespec delay { 0, delayMicros * 1000 };
        ::nanosleep(&delay, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing is still writing when the files are
        // read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        for (const char* name : { "game.sav", "tower.sav" }) {
            const std::string left = file(name);
            // A child killed early may not have reached its first tower save; the main save gets
            // no such exception.
            if (left.empty() && std::string(name) == "tower.sav")
                continue;
            std::string json;
            ASSERT_EQ(OpenSaveText(left, &json, nullptr), SaveTextState::Sealed)
                << name << ", round " << round << ", " << delayMicros << " us";
            ASSERT_NE(record(name), nullptr) << name << ", round " << round;
        }
    }
    EXPECT_TRUE(gc->loadGame());
    if (!file("tower.sav").empty()) {
        EXPECT_TRUE(gc->loadTower());
    }
}

} // namespace
