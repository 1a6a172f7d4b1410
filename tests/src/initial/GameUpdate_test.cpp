/*
 * Runs the hot update driver against a real HTTP server on the loopback address and checks what
 * ends up on disk. The fixture signs an update and serves it, and the tests pump engine frames by
 * hand until the driver's flags change. A driver checks first, then downloads into a staging
 * folder, which takes the cache's place only when whole; destroying and recreating the singleton
 * plays a restart. A server hook damages or delays chosen answers. The last tests call the version
 * comparison and the manifest parser directly.
 */
#include "src/initial/GameUpdate.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/hotupdate.h"
#include "engine/httpclient.h"
#include "engine/signature.h"
#include "engine/userdefault.h"
#include "mylib/common/appsettings.h"
#include "server/UpdateFiles.h"
#include "tests/server/LoopbackServer.h"
#include "tests/support/httpserverthread.h"
#include "tests/support/tempfolder.h"

namespace
{

namespace fs = std::filesystem;
using testing_support::TempFolder;

// The game server's update files over GET, with a hook that may change an answer.
class UpdateServer
{
public:
    using Tamper = std::function<void(const std::string& path, std::string* body, int* status)>;

    // The files are held by reference: they must outlive the server, and a later load() into the
    // same object changes what is served without a restart.
    explicit UpdateServer(const UpdateFiles& files)
        : _files(files)
    {
        // Runs on a server thread, so counters and flags that a hook shares with its test are
        // atomic. The hook comes last and may rewrite body and status before they are sent.
        _http.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            std::string body;
            int status = _files.answer(request.path, &body);
            if (_tamper)
                _tamper(request.path, &body, &status);
            ++_served;
            response.status = status;
            response.set_content(body, "application/octet-stream");
        });
        _port = _serving.start(_http);
    }
    ~UpdateServer() { _serving.stop(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(_port) + UpdateFiles::kPrefix; }
    void setTamper(const Tamper& tamper) { _tamper = tamper; }
    int served() const { return _served.load(); }

private:
    const UpdateFiles& _files;
    Tamper _tamper;
    httplib::Server _http;
    testing_support::HttpServerThread _serving;
    int _port = 0;
    std::atomic<int> _served { 0 };
};

// In each test's folder, res/ holds the shipped files, update/ the served ones, and w/ is the
// writable path with the cache. The engine singletons are process-wide, so TearDown has to reset
// them.
class GameUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine::generateSigningKeys(&privateKey, &publicKey));
        // The shipped version 1.0.0 is below the served 1.0.1, which is what makes a check find an
        // update.
        folder.write("res/project.manifest",
            R"({"version": "1.0.0", "remoteManifestUrl": "project.manifest", "packageUrl": "files/", "assets": []})");
        // The csv exists in both places with different text, so a read tells which copy won;
        // news.txt exists only in the update.
        folder.write("res/update/data/update.csv", "shipped\n");
        folder.write("update/update.json", R"({"version": "1.0.1"})");
        folder.write("update/files/update/data/update.csv", "downloaded\n");
        folder.write("update/files/update/news.txt", "news of 1.0.1\n");
        fs::create_directories(folder.path() + "w");
        files->setSearchPaths({ folder.path() + "res/" });
        files->setWritablePath(folder.path() + "w/");
        AppSettings::singleton()->setString("update", "public_key", publicKey);
        ASSERT_TRUE(updates.load(folder.path() + "update", privateKey));
        server = std::make_unique<UpdateServer>(updates);
        engine::HotUpdateManager::setBaseUrl(server->base());
    }
    void TearDown() override
    {
        GameUpdate::destroySingleton();
        // The client's kept-alive connections close first, so that the server stops at once.
        engine::HttpClient::destroyInstance();
        server.reset();
        engine::Director::destroyInstance();
        engine::HotUpdateManager::setBaseUrl("");
        engine::HotUpdateManager::setPublicKey("");
        AppSettings::destroySingleton();
        engine::UserDefault::destroyInstance();
        files->setSearchPaths({});
    }
    // Frames until the driver's flag holds (20 s of wall time at most).
    bool runUntil(const std::function<bool()>& done)
    {
        // A condition that already holds returns true without running a frame; one that never
        // holds returns false, which the caller's ASSERT_TRUE reports.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The pause gives other threads time to work. Each frame reports 1/60 s whatever
            // really passed, so engine time runs apart from the wall clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine::Director::getInstance()->mainLoop(1.0f / 60);
        }
        return true;
    }
    std::string cache() const { return folder.path() + "w/HotUpdateCache/"; }
    // The file as the game reads it, with the cache in front as the first scene puts it.
    std::string gameRead(const std::string& name)
    {
        // A file missing from the cache falls through to res/. The path is taken off again so that
        // the read leaves the search order as it was.
        files->addSearchPath(cache(), true);
        const std::string text = files->getStringFromFile(name);
        GameUpdate::removeSearchPath(cache());
        return text;
    }
    // A check, then the download of what it found.
    void checkAndDownload(GameUpdate* driver)
    {
        driver->checkUpdate();
        // isCheckSuc tells that the check has ended, also when it was refused, so isCheckFailed
        // must be asked separately. A failed assertion leaves only this helper; the calling test
        // goes on.
        ASSERT_TRUE(runUntil([driver] { return driver->isCheckSuc(); }));
        ASSERT_FALSE(driver->isCheckFailed());
        ASSERT_TRUE(driver->isNeedUpdate());
        driver->startUpdate();
        ASSERT_TRUE(runUntil([driver] { return !driver->isUpdateIng(); }));
    }

    TempFolder folder { TempFolder::kNoUse };
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string privateKey;
    std::string publicKey;
    UpdateFiles updates;
    std::unique_ptr<UpdateServer> server;
};

TEST_F(GameUpdateTest, AnUpdateIsDownloadedCheckedAndPutInPlace)
{
    GameUpdate* driver = GameUpdate::singleton();
    driver->initHotUpdatePath();
    checkAndDownload(driver);
    EXPECT_TRUE(driver->isUpdateSuc());
    EXPECT_FALSE(driver->isUpdateFailed());
    // The shipped manifest lists no assets, so both served files have to be fetched.
    EXPECT_EQ(driver->_to_download, 2);
    EXPECT_EQ(driver->_downloaded, 2);
    EXPECT_FLOAT_EQ(driver->_percent, 100);
    EXPECT_EQ(gameRead("update/data/update.csv"), "downloaded\n");
    EXPECT_EQ(gameRead("update/news.txt"), "news of 1.0.1\n");
    EXPECT_FALSE(fs::exists(folder.path() + "w/HotUpdateCache_temp")) << "the staging folder took the cache's place";

    // The next start finds the update in place: nothing more to fetch.
    GameUpdate::destroySingleton();
    // A new driver stands for a new process. The stored first-start flag survives, so
    // initHotUpdatePath keeps the cache this time; the update in it is at 1.0.1, equal to the
    // server's, hence newest.
    driver = GameUpdate::singleton();
    driver->initHotUpdatePath();
    EXPECT_TRUE(fs::exists(cache() + "project.manifest")) << "only the first start after installation clears it";
    driver->checkUpdate();
    ASSERT_TRUE(runUntil([driver] { return driver->isCheckSuc(); }));
    EXPECT_TRUE(driver->isCheckNewest());
    EXPECT_FALSE(driver->isNeedUpdate());
}

TEST_F(GameUpdateTest, AManifestThatFailsItsSignatureIsRefused)
{
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> change;
    };
    std::string otherPrivate;
    std::string otherPublic;
    ASSERT_TRUE(engine::generateSigningKeys(&otherPrivate, &otherPublic));
    // The signature is the first line, so the signed body starts after the first newline.
    const std::string body = updates.getManifest().substr(updates.getManifest().find('\n') + 1);
    // The first case signs an untouched body, so only the key is wrong. The second keeps the old
    // signature and raises 1.0.1 to 9.0.0, which would count as an update if it were believed.
    const Case cases[] = {
        { "signed with another key",
            [&](const std::string&) { return "sig " + engine::signWithPrivateKey(otherPrivate, body) + "\n" + body; } },
        { "changed after signing",
            [](const std::string& text) {
                std::string changed = text;
                changed.replace(changed.find("1.0.1"), 5, "9.0.0");
                return changed;
            } },
        { "without a signature", [&](const std::string&) { return body; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->setTamper([&](const std::string& path, std::string* text, int*) {
            if (path == "/update/project.manifest")
                *text = c.change(*text);
        });
        // The flags of the previous case would satisfy the wait below at once, so each case needs
        // a new driver.
        GameUpdate::destroySingleton();
        GameUpdate* driver = GameUpdate::singleton();
        driver->checkUpdate();
        ASSERT_TRUE(runUntil([driver] { return driver->isCheckSuc(); }));
        EXPECT_TRUE(driver->isCheckFailed());
        EXPECT_FALSE(driver->isNeedUpdate());
        EXPECT_FALSE(fs::exists(cache())) << "nothing was written";
    }
}

TEST_F(GameUpdateTest, AFileThatFailsItsDigestIsRetriedTwiceThenTheUpdateFails)
{
    std::atomic<int> asked { 0 };
    server->setTamper([&](const std::string& path, std::string* text, int*) {
        if (path == "/update/files/update/news.txt") {
            ++asked;
            *text = "news of 1.0.1, changed on the way\n";
        }
    });
    GameUpdate* driver = GameUpdate::singleton();
    checkAndDownload(driver);
    EXPECT_TRUE(driver->isUpdateFailed());
    EXPECT_FALSE(driver->isUpdateSuc());
    EXPECT_EQ(asked.load(), 1 + GameUpdate::kAutoRetries)
        << "the failed file is fetched again, a bounded number of times";
    EXPECT_FALSE(fs::exists(cache())) << "an update that is not whole is never put in use";
    // The csv arrived unaltered, yet it stays out of use because news.txt failed: the read falls
    // back to the shipped text.
    EXPECT_EQ(gameRead("update/data/update.csv"), "shipped\n");

    // The player's retry with the file whole again goes through, and the failures count from 0.
    server->setTamper(nullptr);
    driver->startUpdate();
    ASSERT_TRUE(runUntil([driver] { return !driver->isUpdateIng(); }));
    EXPECT_TRUE(driver->isUpdateSuc());
    EXPECT_EQ(driver->getFailureCount(), 0);
    EXPECT_EQ(gameRead("update/news.txt"), "news of 1.0.1\n");
}

TEST_F(GameUpdateTest, AKilledUpdateLeavesTheOldFilesInUse)
{
    // A first update is in use.
    GameUpdate* driver = GameUpdate::singleton();
    // initHotUpdatePath is not called in this test, as its first run would clear the cache.
    checkAndDownload(driver);
    ASSERT_TRUE(driver->isUpdateSuc());
    GameUpdate::destroySingleton();

    // A newer one is killed after its first file: the staging folder is left half-written.
    folder.write("update/update.json", R"({"version": "1.0.2"})");
    folder.write("update/files/update/news.txt", "news of 1.0.2\n");
    folder.write("update/files/update/data/update.csv", "downloaded again\n");
    // Reloads the object that the running server refers to, so 1.0.2 is served from here on.
    ASSERT_TRUE(updates.load(folder.path() + "update", privateKey));
    std::atomic<bool> hold { true };
    server->setTamper([&](const std::string& path, std::string*, int*) {
        // Held until the kill, 30 s at most: a test that stops early still lets the server go.
        if (path == "/update/files/update/news.txt") {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (hold.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    driver = GameUpdate::singleton();
    driver->checkUpdate();
    // Waits for the need itself, so a refused check shows up as a timeout here.
    ASSERT_TRUE(runUntil([driver] { return driver->isNeedUpdate(); }));
    driver->startUpdate();
    // The csv has reached staging while news.txt is still held, so the update is unfinished at the
    // kill.
    ASSERT_TRUE(
        runUntil([this] { return fs::exists(folder.path() + "w/HotUpdateCache_temp/update/data/update.csv"); }));
    // The kill: the process ends in the middle of the download.
    GameUpdate::destroySingleton();
    // Let go before the client is destroyed, so that the held answer need not run to its 30 s
    // limit.
    hold = false;
    engine::HttpClient::destroyInstance();
    EXPECT_EQ(gameRead("update/news.txt"), "news of 1.0.1\n") << "the old update is still the one in use";

    // A kill between the two renames of the swap leaves the old folder aside.
    fs::rename(folder.path() + "w/HotUpdateCache", folder.path() + "w/HotUpdateCache_old");

    // The next start: the half-written folder goes, the old one comes back.
    driver = GameUpdate::singleton();
    // Recovery is part of creating the driver: no path setup or check has run yet. The csv below
    // reads "downloaded", not "downloaded again", so nothing of the killed update slipped in.
    EXPECT_FALSE(fs::exists(folder.path() + "w/HotUpdateCache_temp"));
    EXPECT_FALSE(fs::exists(folder.path() + "w/HotUpdateCache_old"));
    EXPECT_EQ(gameRead("update/news.txt"), "news of 1.0.1\n");
    EXPECT_EQ(gameRead("update/data/update.csv"), "downloaded\n");
    checkAndDownload(driver);
    EXPECT_TRUE(driver->isUpdateSuc());
    EXPECT_EQ(gameRead("update/news.txt"), "news of 1.0.2\n");
}

TEST_F(GameUpdateTest, TheFirstStartAfterInstallationClearsTheCacheOnce)
{
    folder.write("w/HotUpdateCache/update/news.txt", "left from before\n");
    GameUpdate::singleton()->initHotUpdatePath();
    EXPECT_FALSE(fs::exists(cache()));
    // The default is true, so a false answer proves that the key was written and is not merely
    // absent.
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("isOneOpen", true));
    folder.write("w/HotUpdateCache/update/news.txt", "kept\n");
    GameUpdate::singleton()->initHotUpdatePath();
    EXPECT_TRUE(fs::exists(cache() + "update/news.txt"));
}

TEST(ManifestTest, VersionsCompareByPartsAsNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // As text 1.10.0 would sort below 1.9.9; as numbers 10 beats 9. Absent parts count as 0, so
    // 1.0 equals 1.0.0. In the last pair the first part is too large for 64 bits: it must compare
    // equal on both sides, so that 1 against 2 decides.
    const Case cases[] = {
        { "1.10.0", "1.9.9", 1 },
        { "1.10.0", "2.0.0", -1 },
        { "2.0.0", "1.10.0", 1 },
        { "1.0", "1.0.0", 0 },
        { "1.0.0.1", "1.0.0", 1 },
        { "", "0.0.0", 0 },
        { "99999999999999999999.1", "99999999999999999999.2", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::compareVersionText(c.a, c.b), c.order) << c.a << " against " << c.b;
}

TEST(ManifestTest, UnsafePathsAndBrokenValuesAreRefused)
{
    const std::string digest(64, 'a');
    struct Case {
        std::string assets;
        bool good;
    };
    // The first row is accepted; the others each break one rule: a parent step, an absolute path,
    // an empty path part, a backslash (one after JSON unescaping), a negative size, a malformed
    // digest, a size given as text, and a path listed twice.
    const Case cases[] = {
        { R"([{"path": "update/a.txt", "size": 3, "sha256": ")" + digest + "\"}]", true },
        { R"([{"path": "../a.txt", "size": 3, "sha256": ")" + digest + "\"}]", false },
        { R"([{"path": "/etc/a", "size": 3, "sha256": ")" + digest + "\"}]", false },
        { R"([{"path": "a//b", "size": 3, "sha256": ")" + digest + "\"}]", false },
        { R"([{"path": "a\\b", "size": 3, "sha256": ")" + digest + "\"}]", false },
        { R"([{"path": "a", "size": -1, "sha256": ")" + digest + "\"}]", false },
        { R"([{"path": "a", "size": 3, "sha256": "xyz"}])", false },
        { R"([{"path": "a", "size": "3", "sha256": ")" + digest + "\"}]", false },
        { R"([{"path": "a", "size": 3, "sha256": ")" + digest + R"("}, {"path": "a", "size": 3, "sha256": ")" + digest
                + "\"}]",
            false },
    };
    for (const Case& c : cases) {
        engine::Manifest manifest;
        std::string why;
        EXPECT_EQ(manifest.parse(R"({"version": "1.0.1", "assets": )" + c.assets + "}", false, "", &why), c.good)
            << c.assets << ": " << why;
    }
}

} // namespace
