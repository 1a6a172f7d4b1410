/*
 * Drives the application from launch to the game scene against a loopback HTTP server that plays
 * the game server. SetUp starts the server, points the session at it and builds the delegate; a
 * test then calls run and moves time by stepping frames itself. Replies come from a map that a
 * test may rewrite between requests, and sent() turns the received bodies back into message names.
 * Tests call PumpUntilAnswered before they look at the effect of a reply. The final test stands
 * apart: it checks the choice of update address with a session and no server.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/fileutils.h"
#include "engine/glview.h"
#include "engine/httpclient.h"
#include "engine/label.h"
#include "engine/userdefault.h"
#include "mylib/common/encode.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/LogoView.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/initial/GameInitial.h"
#include "src/initial/GameUpdate.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/GameView.h"
#include "support/screendriver.h"
#include "support/tempfolder.h"
#include "tests/server/LoopbackServer.h"

namespace
{

using testing_support::GameScreenFixture;
using testing_support::LoopbackServer;

// The game server's answers by message number: the version check and the rest.
class LaunchTest : public GameScreenFixture
{
protected:
    // The base fixture comes first because it supplies the director used below, and the server
    // must be running before its url can be handed to the session. The view is 1080 by 2340, the
    // window size the scale checks are worked out from.
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        engine::UserDefault::getInstance()->setStringForKey("lang", "-en");
        // The handler looks into replies on each request, so changing the map in the middle of a
        // test changes the next answer without a new server.
        server = std::make_unique<LoopbackServer>([this](const httplib::Request& request, httplib::Response& response) {
            const std::string body = request.body;
            // Messages without an entry in the map get this plain success, so a test lists just
            // the answers it cares about.
            std::string reply = R"({"r": 0})";
            for (const auto& entry : replies) {
                // Matches at the start of the body only. The closing "&" keeps a number from
                // matching a longer one: "msg=6000&" does not fit "msg=60000&...".
                if (body.rfind("msg=" + std::to_string(entry.first) + "&", 0) == 0)
                    reply = entry.second;
            }
            // The body is the check code of the JSON followed by the JSON itself, so the code must
            // be computed from the final reply text.
            response.set_content(
                Encode::generateCheckCodeForURL(reply.data(), int(reply.size())) + reply, "text/plain");
        });
        GameSession::singleton()->setServerURL(server->url());
        GamePlugin::singleton()->setUserID("u-1");
        director->setOpenGLView(engine::GLView::createWithRect("host", engine::Rect(0, 0, 1080, 2340)));
        app = std::make_unique<AppDelegate>();
    }
    // Takes things down from the user to the used: the delegate first, then the update driver and
    // the HTTP client, and only then the server they may talk to. The base fixture goes last.
    void TearDown() override
    {
        app.reset();
        GameUpdate::destroySingleton();
        engine::HttpClient::destroyInstance();
        server.reset();
        GameSession::destroySingleton();
        GameScreenFixture::TearDown();
    }
    // The requests sent so far, by message name ("60000" for the version check).
    std::vector<std::string> sent() const
    {
        // The version check is entered by its number because it is reported as a number; the other
        // names are looked up in MsgMap, so the tests do not depend on their values.
        std::map<unsigned, std::string> byNumber = { { GameInitial::kVersionCheck, "60000" } };
        for (const char* name : { "S_LEAVE_GAME", "S_RETURN_GAME", "S_ENTER_GAME", "S_CHECK_LIST" })
            byNumber[MsgMap::singleton()->getMsgNumber(name)] = name;
        std::vector<std::string> names;
        for (const auto& request : server->requests()) {
            const std::size_t end = request.body.find('&');
            // Cuts the digits between "msg=" and the first "&": in "msg=60000&..." the "&" is at
            // 9, so 5 characters from position 4 give 60000. A number that is not in the map is
            // reported as its own digits.
            const unsigned msg = unsigned(std::stoul(request.body.substr(4, end - 4)));
            names.push_back(byNumber.count(msg) ? byNumber[msg] : std::to_string(msg));
        }
        return names;
    }
    // Order and repeats do not matter here. The list is rebuilt on each call, so the answer covers
    // what the server has received up to that moment.
    bool has(const std::string& name) const
    {
        for (const std::string& one : sent())
            if (one == name)
                return true;
        return false;
    }
    // Looks through the direct children of the running scene. Null means that no scene runs or
    // that none of its children is a GameInitial, which is how a test sees the logos still
    // standing alone.
    GameInitial* firstScene() const
    {
        engine::Scene* running = director->getRunningScene();
        if (!running)
            return nullptr;
        for (engine::Node* child : running->getChildren())
            if (auto* layer = dynamic_cast<GameInitial*>(child))
                return layer;
        return nullptr;
    }

    // Declared before replies, so plain member destruction would end it after the map its handler
    // reads. TearDown resets it earlier, while the map is still alive.
    std::unique_ptr<LoopbackServer> server;
    // By default the check passes and asks for no update. Tests that need another course replace
    // this entry before the request goes out.
    std::map<unsigned, std::string> replies = { { GameInitial::kVersionCheck, R"({"r": 0, "update": 0})" } };
    std::unique_ptr<AppDelegate> app;
    testing_support::TempFolder saves { testing_support::TempFolder::kWritablePath };
};

// One continuous run whose sections build on each other: 3 s of logos, the version check, then
// about one second until the game scene. Adding time in one section shifts all the later ones.
TEST_F(LaunchTest, TheLaunchPathFrameByFrame)
{
    ASSERT_TRUE(app->run());
    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    // Only the sum of the four channels is fixed, 32 bits for a pixel, not how they share it.
    EXPECT_EQ(attrs.redBits + attrs.greenBits + attrs.blueBits + attrs.alphaBits, 32);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_TRUE(director->isFixedFrameRate());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_TRUE(engine::hasTextureArchiveKey());
    // The whole design area of a 1080 by 2340 window: scale 1.44, bands of 209.52 above and below.
    engine::GLView* view = director->getOpenGLView();
    // 1080 / 750 is 1.44 and 2340 / 1334 is about 1.75; the smaller one serves both axes so that
    // the whole design area fits. The height is then 1334 * 1.44 = 1920.96, and the origin is half
    // of what is left, (2340 - 1920.96) / 2 = 209.52.
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.44f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 1.44f);
    EXPECT_NEAR(view->getViewPortRect().size.height, 1920.96f, 0.01f);
    EXPECT_NEAR(view->getViewPortRect().origin.y, 209.52f, 0.01f);
    EXPECT_EQ(director->getWinSize().width, 750);
    EXPECT_EQ(director->getWinSize().height, 1334);

    // The logo scene: one logo, in the middle, for 3 s.
    director->mainLoop(0);
    // The frame of zero length above brings the scene up without using any of the logo time, so
    // the 3 s are counted from here.
    engine::Scene* logoScene = director->getRunningScene();
    ASSERT_NE(logoScene, nullptr);
    auto* logos = dynamic_cast<LogoView*>(logoScene->getChildren().front());
    ASSERT_NE(logos, nullptr);
    ASSERT_EQ(logos->getChildrenCount(), 1u);
    engine::Node* logo = logos->getChildren().front();
    // Half of the 750 by 1334 design size.
    EXPECT_EQ(logo->getPosition(), engine::Vec2(375, 667));
    seconds(1.5f);
    EXPECT_EQ(logo->getOpacity(), 255);
    EXPECT_FALSE(AppDelegate::isLogosDone());
    EXPECT_EQ(firstScene(), nullptr);
    seconds(1.5f);
    frames(1);
    // Two steps of 1.5 s make up the 3 s, and one more frame leaves room for the change to take
    // effect.
    EXPECT_TRUE(AppDelegate::isLogosDone());

    // The first scene on top of the logos: its status line, then the version check.
    GameInitial* first = firstScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getGameTips()->getString(), "Checking the game version…");
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_EQ(sent(), std::vector<std::string>({ "60000" }));
    // This is the percent-encoded form of "ver":" and shows that the version goes out as a JSON
    // string, whatever its value.
    EXPECT_NE(server->requests().front().body.find("%22ver%22%3A%22"), std::string::npos);
    EXPECT_TRUE(first->isCheckPassed());
    EXPECT_FALSE(first->isUpdating()) << "no update asked: no hot-update driver";
    EXPECT_EQ(first->getGameTips()->getString(), "Checking the game version…");
    EXPECT_EQ(first->getLoadingBar()->getScaleX(), 1);
    EXPECT_EQ(NewLocalStringMgr::singleton()->getString("app_name"), "VARizeri") << "the languages are loaded";

    // One second later the game scene takes over.
    seconds(0.9f);
    // The change is bracketed rather than hit exactly: at 0.9 s the first scene is still there,
    // and the next 0.2 s cross the one-second mark.
    EXPECT_EQ(firstScene(), first);
    seconds(0.2f);
    engine::Scene* game = director->getRunningScene();
    ASSERT_NE(game, logoScene);
    EXPECT_EQ(GameView::singleton()->getParent(), game);
}

// Goes to the background and back twice, once while the logos show and once after them. Saving and
// reporting are checked in the first round, stopping the animation in the second.
TEST_F(LaunchTest, BackgroundAndBackSaveReportAndStopTheAnimationOnlyAfterTheLogos)
{
    // The game's services, as after an earlier run of the game scene.
    GameController::singleton()->init();
    GameController::singleton()->getMyPlayer()->setName("Ada");
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    app->run();
    director->mainLoop(0);
    // One second in, 2 s of logos remain, so the first round trip happens with isLogosDone still
    // false.
    seconds(1);
    // While the logos show, the animation keeps running but the rest is done.
    app->applicationDidEnterBackground();
    EXPECT_TRUE(director->isAnimating());
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_TRUE(has("S_LEAVE_GAME"));
    EXPECT_TRUE(GameController::singleton()->hasGameSave()) << "the main save is written";
    app->applicationWillEnterForeground();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_TRUE(has("S_RETURN_GAME"));
    const std::string returned = "msg=" + std::to_string(MsgMap::singleton()->getMsgNumber("S_RETURN_GAME")) + "&";
    for (const auto& request : server->requests()) {
        // Other messages are passed over. The text sought is "mode":0 in percent-encoding. With no
        // return message this loop would check nothing, which is why its presence is tested above.
        if (request.body.rfind(returned, 0) == 0)
            EXPECT_NE(request.body.find("%22mode%22%3A0"), std::string::npos) << request.body;
    }

    seconds(2.5f);
    // 1 s before and 2.5 s now make 3.5 s, past the 3 s of logos.
    ASSERT_TRUE(AppDelegate::isLogosDone());
    app->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating()) << "after the logos the animation stops";
    // A stopped director must ignore mainLoop altogether, so the frame count has to stay where it
    // is.
    const uint64_t frozen = director->getTotalFrames();
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), frozen);
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
}

// The log the last run could not send comes back at launch; one that cannot be sent now is stored.
TEST_F(LaunchTest, TheLaunchLoadsTheAssetLogAndTheBackgroundStoresWhatWasNotSent)
{
    AssetOpRecord record;
    record.time = 1700000000;
    record.reason = 6;
    record.change = -30;
    record.balance = 70;
    record.tag = 1;
    const std::string file = engine::FileUtils::getInstance()->getWritablePath() + kAssetLogFile;
    // The same packed bytes serve as the file to load and, at the end, as the file expected back,
    // so loading and storing must be exact opposites.
    const std::string bytes = GameStat::packOpRecords({ record });
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(bytes, file));
    GameController::singleton()->init();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());

    ASSERT_TRUE(app->run());
    ASSERT_EQ(GameStat::singleton()->getOpList().size(), 1u);
    EXPECT_EQ(GameStat::singleton()->getOpList().front(), record);

    // No network: nothing goes out, so the log is written again.
    engine::FileUtils::getInstance()->removeFile(file);
    // The old file was removed first, so what is read next can only have been written by this
    // call. No request is pumped in between, so the record is still unsent.
    app->applicationDidEnterBackground();
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(file), bytes);
}

TEST_F(LaunchTest, VersionRepliesMoveTheFirstSceneAlong)
{
    // The first answer must be a refusal, or the scene would move on before the table of replies
    // is tried.
    replies[GameInitial::kVersionCheck] = R"({"r": 8})";
    app->run();
    director->mainLoop(0);
    seconds(3.1f);
    GameInitial* first = firstScene();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    struct Case {
        const char* reply;
        bool passes;
    };
    // Each reply as it would come; the screen waits on all but the passing one.
    const Case cases[] = {
        { R"({"r": 8})", false },
        { R"({"r": 1})", false },
        { R"({"r": 0, "update": 1, "hot_url": "http://elsewhere.example/update/"})", true },
    };
    // The passing reply has to stay last: once the check has passed a touch sends nothing, and a
    // later case would miss its one extra request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        replies[GameInitial::kVersionCheck] = c.reply;
        // Counted anew in each round because the server keeps all requests of the test.
        const std::size_t before = server->requests().size();
        ASSERT_TRUE(tap("screen", first)) << "a touch sends the check again while it has not passed";
        ASSERT_TRUE(testing_support::PumpUntilAnswered());
        EXPECT_EQ(server->requests().size(), before + 1);
        EXPECT_EQ(first->isCheckPassed(), c.passes);
        EXPECT_FALSE(first->isUpdating()) << "an update address of another host is not taken";
    }
    const std::size_t before = server->requests().size();
    tap("screen", first);
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_EQ(server->requests().size(), before) << "a touch after the check passed does nothing";
}

// A plugin that has no launch logos.
class NoLogosPlugin : public GamePlugin
{
public:
    // With an empty list run() has nothing to show and marks the logos as done right away.
    engine::RefVector<engine::Node> createLaunchLogos() override { return {}; }
};

TEST_F(LaunchTest, WithoutLogosTheFirstSceneStillComes)
{
    // The plugin that SetUp used has to go before the replacement is registered.
    GamePlugin::destroySingleton();
    auto* plugin = new NoLogosPlugin();
    GamePlugin::registerPlugin(plugin);
    // Gives up the reference from new; from here on the plugin lives by the one taken at
    // registration.
    plugin->release();
    app->run();
    // This is already true before the first frame, when no scene is running yet, so the first
    // scene has nothing to be added to until mainLoop.
    EXPECT_TRUE(AppDelegate::isLogosDone()) << "no logos end at once";
    director->mainLoop(0);
    EXPECT_NE(firstScene(), nullptr) << "the first scene waits for the logo scene instead of being lost";
}

TEST(GameInitialTest, UpdateAddressesAreOfTheServerHostsOnly)
{
    GameSession::singleton()->setServerURL("http://127.0.0.1:18080/ZIVodivo/index.php");
    struct Case {
        const char* hotUrl;
        const char* taken;
    };
    const Case cases[] = {
        { "/update/", "http://127.0.0.1:18080/update/" },
        { "http://localhost:9000/u/", "http://localhost:9000/u/" },
        { "http://evil.example/update/", "" },
        { "file:///etc/", "" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameInitial::updateAddress(c.hotUrl), c.taken) << c.hotUrl;
    // There is no fixture here to clean up, so the session is dropped by hand to keep its URL out
    // of later tests.
    GameSession::destroySingleton();
}

} // namespace
