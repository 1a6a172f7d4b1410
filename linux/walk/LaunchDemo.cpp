/*
 * Takes the game through its real start in a window, with the main loop stepped by hand: the
 * logos, the first scene with its version check and update, the hand-over to the game scene and
 * the login. The stages depend on each other, so launch stops at the first that fails and puts the
 * reason in the caller's string. runUntil is the wait they share. shareUpdateKey writes the
 * signing pair into the settings, so it belongs before the server or the game reads them. The
 * delegate and the started flag outlive launch, for the functions that come after it.
 */
#include "linux/walk/LaunchDemo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/AppDelegate.h"
#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/glview.h"
#include "engine/httpclient.h"
#include "engine/scene.h"
#include "engine/signature.h"
#include "engine/value.h"
#include "linux/LinuxPlugin.h"
#include "linux/SigningKeys.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "mylib/component/LogoView.h"
#include "src/initial/GameInitial.h"
#include "src/initial/GameUpdate.h"
#include "src/platform/GamePlugin.h"

namespace launch_demo
{

namespace
{

// The phone's window: a tall one, so that the bands of the design area show.
constexpr float kFrameWidth = 1080;
constexpr float kFrameHeight = 2340;
// Real seconds by the steady clock, counted anew for each wait and not for the launch as a whole.
constexpr int kWaitSeconds = 20;

// The delegate lives as long as the process, as the engine keeps it; its end shuts the audio down.
std::unique_ptr<AppDelegate> g_app;
// Set at the hand-over, before the login, so it stays true when the login is then refused.
bool g_game_started = false;

// Hears "C_LOGIN".
class LoginReceiver : public engine::Ref
{
public:
    // The code is 0 for an accepted login. It is -1 before a message has come and also when the
    // payload is no dictionary, so the separate flag is what tells silence from a bad reply and
    // lets the wait end on a refusal too.
    void msg_C_LOGIN(unsigned, engine::Ref* payload)
    {
        auto* reply = dynamic_cast<engine::Dictionary*>(payload);
        heard = true;
        code = reply ? reply->intForKey("r") : -1;
    }
    bool heard = false;
    int code = -1;
};

// Looks only among the direct children of the running scene; null when there is no scene yet or
// the layer is not in it.
GameInitial* findFirstScene()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene)
        return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<GameInitial*>(child))
            return layer;
    }
    return nullptr;
}

// Frames until the condition holds, letting the HTTP client's worker answer in between.
bool runUntil(const std::function<bool()>& done)
{
    auto* director = engine::Director::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    // The condition is tested before the clock, so one that holds already runs no frame, and one
    // that came true in the last frame allowed still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The short sleep leaves the worker thread time to answer. With no request pending the
        // frames run without it.
        if (engine::HttpClient::getInstance()->getPendingCount() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        director->mainLoop();
    }
    return true;
}

std::string labelText(engine::Label* label)
{
    return label ? label->getString() : std::string("(none)");
}

// The signing pair a run made, kept in the writable folder (readable by its owner alone): the update
// that a run put in place holds its signature on the next run.
constexpr const char* kUpdateKeysFile = "update-signing.keys";

bool keepKeys(const std::string& path, const std::string& privateKey, const std::string& publicKey)
{
    // The file is made for its owner alone before the key is written into it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // The mode given to open counts only for a file it creates, so fchmod sets it on one that was
    // there before with wider rights. If either call fails, no key is written.
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return engine::FileUtils::getInstance()->writeStringToFile(signing_keys::pairText(privateKey, publicKey), path);
}

} // namespace

// The pair comes from the settings, else from the kept file, else it is newly made. One of the two
// settings being filled is enough to leave both alone, since adding the other half from a
// different pair would give keys that do not match.
void shareUpdateKey()
{
    AppSettings* settings = AppSettings::singleton();
    if (!settings->getString("update", "public_key", "").empty()
        || !settings->getString("gameserver", "update_key", "").empty()) {
        std::printf("update: the signing keys of the settings\n");
        return;
    }
    std::string privateKey;
    std::string publicKey;
    const std::string kept = engine::FileUtils::getInstance()->getWritablePath() + kUpdateKeysFile;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A file that is there but does not hold a readable pair counts as none, and the new pair is
    // then written in its place.
    const bool keptBefore
        = files->isFileExist(kept) && signing_keys::readPair(files->getStringFromFile(kept), &privateKey, &publicKey);
    if (!keptBefore && !engine::generateSigningKeys(&privateKey, &publicKey)) {
        std::printf("update: no signing key could be made; the server offers no update\n");
        return;
    }
    // A failure here is only reported: the pair still serves this run, but the next one will have
    // to make another, which does not match what this run signed.
    if (!keptBefore && !keepKeys(kept, privateKey, publicKey))
        std::fprintf(stderr, "varizeri: the update's signing key could not be kept in '%s'\n", kept.c_str());
    // The private half goes to the server, which signs, and the public half to the game, which
    // checks.
    settings->setString("gameserver", "update_key", privateKey);
    settings->setString("update", "public_key", publicKey);
    std::printf("update: the embedded server and the game share the signing key of the writable folder\n");
}

bool launch(std::string* failure)
{
    auto* director = engine::Director::getInstance();
    // The view is set before the delegate runs, so that the delegate meets a window of this size
    // already in place.
    director->setOpenGLView(engine::GLView::createWithRect("VARizeri", engine::Rect(0, 0, kFrameWidth, kFrameHeight)));
    g_app = std::make_unique<AppDelegate>();
    g_app->run();
    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    engine::GLView* view = director->getOpenGLView();
    const engine::Rect port = view->getViewPortRect();
    std::printf("launch: GL context r%d g%d b%d a%d depth %d stencil %d; frame every %.4f s, statistics %s\n",
        attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits, attrs.depthBits, attrs.stencilBits,
        director->getAnimationInterval(), director->isDisplayStats() ? "on" : "off");
    std::printf("launch: window %.0f x %.0f shows the design area %.0f x %.0f at scale %.2f (%.2f x %.2f), bands of "
                "%.2f above and below\n",
        view->getFrameSize().width, view->getFrameSize().height, view->getDesignResolutionSize().width,
        view->getDesignResolutionSize().height, view->getScaleX(), port.size.width, port.size.height, port.origin.y);

    // The logos: one frame after the start, when the first has faded in, before it fades out, at its end.
    director->mainLoop(0);
    engine::Scene* logoScene = director->getRunningScene();
    // The logo is the first child of the scene's first child; each level is tested for children,
    // as front on an empty list is not allowed.
    engine::Node* logo = nullptr;
    if (logoScene && !logoScene->getChildren().empty()) {
        engine::Node* logos = logoScene->getChildren().front();
        if (!logos->getChildren().empty())
            logo = logos->getChildren().front();
    }
    if (!logo) {
        *failure = "the launch showed no logo";
        return false;
    }
    // Held while the frames run, since the logo scene may drop the logo in the meantime, and let
    // go after the last look.
    logo->retain();
    const struct {
        int frame;
        const char* when;
    } looks[] = { { 18, "0.3 s" }, { 162, "2.7 s" } };
    // The looks are counted from one common start, so only the difference is run each time: 18
    // frames, then 162 - 18 = 144. At 60 frames a second 18 is 0.3 s and 162 is 2.7 s.
    int frame = 0;
    for (const auto& look : looks) {
        director->runFrames(look.frame - frame);
        frame = look.frame;
        std::printf("logos: at %s the logo is %s, opacity %d\n", look.when, logo->isVisible() ? "shown" : "hidden",
            int(logo->getOpacity()));
    }
    logo->release();
    if (!runUntil([] { return AppDelegate::isLogosDone(); })) {
        *failure = "the logos did not end";
        return false;
    }
    std::printf("logos: ended after %.2f s; the first scene comes on top\n", float(director->getTotalFrames()) / 60);
    GameInitial* first = findFirstScene();
    if (!first) {
        *failure = "the first scene did not come";
        return false;
    }
    // The hand-over takes this layer out of its parent, and the wait below recognises it by that.
    // Without this hold the layer could be destroyed at that moment and the test would read freed
    // memory.
    first->retain();
    director->mainLoop();
    std::printf("first scene: status '%s'; version check of %s (channel %s) sent\n",
        labelText(first->getGameTips()).c_str(), PlatformMgr::singleton()->getAppVersion().c_str(),
        GamePlugin::singleton()->getChannel().c_str());

    // The check, the update and the entry, each change of the status line printed.
    std::string status = labelText(first->getGameTips());
    std::string counter;
    bool passed = false;
    // The condition also does the reporting: it is called before each frame and prints a line only
    // when something differs from the last call. It holds when the layer has left its parent or
    // its message box shows, so both the good end and the bad one stop the wait.
    const bool entered = runUntil([&] {
        if (first->isCheckPassed() && !passed) {
            passed = true;
            std::printf("first scene: the version check passed%s\n",
                first->isUpdating() ? "; the server offers a hot update" : "");
        }
        const std::string now = labelText(first->getGameTips());
        if (now != status) {
            status = now;
            std::printf("first scene: status '%s'\n", status.c_str());
        }
        const std::string files = first->getDownTips() ? first->getDownTips()->getString() : std::string();
        if (!files.empty() && files != counter) {
            counter = files;
            std::printf("first scene: download %s, bar at %.2f\n", counter.c_str(),
                first->getLoadingBar() ? first->getLoadingBar()->getScaleX() : 0.0f);
        }
        return first->getParent() == nullptr || first->getMessageBox()->isVisible();
    });
    // The box is read before the layer is released. It separates the two ways in which the wait
    // can end, while a wait that ran out of time shows as not entered.
    const bool boxed = first->getMessageBox() && first->getMessageBox()->isVisible();
    first->release();
    if (!entered || boxed) {
        *failure = boxed ? "the first scene shows its retry box" : "the first scene did not hand over";
        return false;
    }
    g_game_started = true;
    GameUpdate* update = GameUpdate::singleton();
    const std::string tips = engine::FileUtils::getInstance()->fullPathForFilename("update/news.txt");
    std::printf("hand-over: the game scene runs; hot update %s; update/news.txt %s\n",
        update->isUpdateSuc() ? "applied" : (update->isCheckNewest() ? "already in place" : "not taken"),
        tips.empty() ? "not there"
                     : ("from " + tips.substr(engine::FileUtils::getInstance()->getWritablePath().size())).c_str());

    // The login as the shell answers it, then the server's account check.
    auto* receiver = new LoginReceiver();
    // The receiver is registered before the login is reported, so that an answer sent at once is
    // not missed.
    MsgCenter::singleton()->addReceiver(
        MsgMap::singleton()->getMsgNumber("C_LOGIN"), receiver, msg_selector(LoginReceiver::msg_C_LOGIN));
    GamePlugin::singleton()->onLoginFinished(
        0, PlatformMgr::singleton()->getUniqueID(), "", LinuxPlugin::offlineToken());
    const bool heard = runUntil([receiver] { return receiver->heard; });
    std::printf("login: user '%s', account %u: C_LOGIN %s%d\n", GamePlugin::singleton()->getUserID().c_str(),
        GamePlugin::singleton()->getAccountID(), heard ? "r=" : "not heard, r=", receiver->code);
    // Taken off the message centre before it is released, so that a later "C_LOGIN" cannot reach
    // an object that is gone. The code is read in between, while this function still holds it.
    MsgCenter::singleton()->removeReceiver(receiver);
    const bool loggedIn = heard && receiver->code == 0;
    receiver->release();
    if (!loggedIn) {
        *failure = "the login was not accepted";
        return false;
    }
    return true;
}

bool gameStarted()
{
    return g_game_started;
}

// Calls the delegate's own methods for leaving and coming back, as the system would. Without a
// launch there is no delegate and nothing happens. The frame after the return lets what it set off
// run before the state is printed.
void backgroundAndBack()
{
    if (!g_app)
        return;
    auto* director = engine::Director::getInstance();
    g_app->applicationDidEnterBackground();
    std::printf("background: animation %s\n", director->isAnimating() ? "running" : "stopped");
    g_app->applicationWillEnterForeground();
    director->mainLoop();
    std::printf(
        "foreground: animation %s; the server heard the return\n", director->isAnimating() ? "running" : "stopped");
}

} // namespace launch_demo
