/*
 * Carries the app through launch, the end of the logos, and each move to and from the background.
 * Launch builds the logo scene and runs it; the logos' end callback sets a done flag and adds the
 * first layer to the running scene. That callback can fire before any scene runs, so a second flag
 * hands the adding back to launch. The done flag also decides whether going to the background
 * stops the animation.
 */
#include "app/AppDelegate.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/glview.h"
#include "engine/scene.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/mylib.h"
#include "mylib/common/output.h"
#include "mylib/component/LogoView.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/initial/GameInitial.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/GameView.h"

namespace
{

std::atomic<bool> g_logos_done { false };
// The logos ended before their scene was on screen (none to show): the first scene waits for it.
bool g_first_scene_waits = false;

void addFirstScene(engine::Scene* scene)
{
    // When create returns null the scene is left as it was.
    if (GameInitial* layer = GameInitial::create())
        scene->addChild(layer);
}

// The texture-archive key of the settings, handed to the engine before any texture loads.
void giveTextureKey()
{
    uint32_t words[4] = {};
    // On false the engine is given no key at all, rather than the four zero words.
    if (GameView::textureArchiveKeyFromSettings(words))
        engine::setTextureArchiveKey(words[0], words[1], words[2], words[3]);
}

} // namespace

AppDelegate::AppDelegate()
{
    // A new app: its logos have not shown yet.
    g_logos_done.store(false);
}

AppDelegate::~AppDelegate()
{
    engine::AudioEngine::destroyInstance();
}

void AppDelegate::initGLContextAttrs()
{
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::isLogosDone()
{
    return g_logos_done.load();
}

bool AppDelegate::applicationDidFinishLaunching()
{
    GameStat* stat = GameStat::singleton();
    stat->init();
    stat->onEnter();
    engine::Director* director = engine::Director::getInstance();
    // A view that is already set is kept; the design resolution below needs one either way.
    if (!director->getOpenGLView())
        director->setOpenGLView(engine::GLView::create("VARizeri"));
    director->setDisplayStats(false);
    director->setFixedFrameRate(true);
    director->setAnimationInterval(1.0 / 60.0);
    giveTextureKey();
    director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::SHOW_ALL);
    InitMyLib();
    OutputString(OUTPUT_INFO, 12, "show logos");
    engine::RefVector<engine::Node> logos = GamePlugin::singleton()->createLaunchLogos();
    // Cleared before createScene, since onLogosEnd may run inside that call and set it; clearing
    // it afterwards would lose the first scene. With no logos, for example, no scene is running
    // yet, the flag turns true, and the layer joins the new scene just before it runs.
    g_first_scene_waits = false;
    engine::Scene* scene = LogoView::createScene(logos, "", onLogosEnd);
    if (g_first_scene_waits) {
        g_first_scene_waits = false;
        addFirstScene(scene);
    }
    director->runWithScene(scene);
    return true;
}

void AppDelegate::onLogosEnd()
{
    OutputString(OUTPUT_INFO, 12, "show logos end");
    g_logos_done.store(true);
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        addFirstScene(scene);
    else
        g_first_scene_waits = true;
}

void AppDelegate::applicationDidEnterBackground()
{
    OutputString(OUTPUT_INFO, 12, "applicationDidEnterBackground");
    GamePlugin::singleton()->onEnterBackground();
    // While the logos still show, the animation is left running.
    if (isLogosDone())
        engine::Director::getInstance()->stopAnimation();
    GameController* controller = GameController::singleton();
    if (controller->isInTower())
        controller->saveTower();
    else
        controller->saveGame();
    GameSession::singleton()->sendLeaveGame();
    // What could not be sent stays in the log's file for the next run.
    GameStat* stat = GameStat::singleton();
    // The list is written to the file only when sending reports failure.
    if (!stat->sendAssetOpList())
        stat->saveOpList();
}

void AppDelegate::applicationWillEnterForeground()
{
    OutputString(OUTPUT_INFO, 12, "applicationWillEnterForeground");
    GamePlugin::singleton()->onEnterForeground();
    engine::Director::getInstance()->startAnimation();
    GameSession::singleton()->sendEnterGame(true, false, 0);
}
