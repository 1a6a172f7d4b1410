#include "support/freshstate.h"

#include <string>

#include "engine/animate3d.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/glprogram.h"
#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/log.h"
#include "engine/messagebox.h"
#include "engine/ref.h"
#include "engine/seams.h"
#include "engine/userdefault.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/encode.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/output.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/socket.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/ItemEffectMgr.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"

namespace testing_support
{

namespace
{

// Objects released while the pool empties may hand others to it; a few rounds settle any chain.
void emptyAutoreleasePool()
{
    engine::AutoreleasePool* pool = engine::AutoreleasePool::getInstance();
    for (int round = 0; round < 8 && pool->size() > 0; ++round)
        pool->clear();
}

// A fresh generator each time, so that no test's draws depend on how many an earlier one made.
void installTestSeams()
{
    engine::setRandomSource(engine::makeSeededRandom(kTestRandomSeed));
    engine::setWallClock([] { return kTestWallClock; });
    engine::setTimeZoneOffset(kTestTimeZoneOffset);
}

// One round of freeing every manager and engine instance, in an order that lets each go while what
// it reaches still stands.
void FreeOnce()
{
    emptyAutoreleasePool();
    // The controller first: its clean-up reaches the script manager, the registry and the bus.
    GameController::destroySingleton();
    ScriptMgr::destroySingleton();
    SkillMgr::destroySingleton();
    RecipeMgr::destroySingleton();
    ItemEffectMgr::destroySingleton();
    GameStat::destroySingleton();
    ResMgr::destroySingleton();
    EntityMgr::destroySingleton();
    FloatMessage::destroySingleton();
    Veil::destroySingleton();
    SocketMgr::destroySingleton();
    PlatformMgr::destroySingleton();
    AppSettings::destroySingleton();
    Encode::destroySingleton();
    NewLocalStringMgr::destroySingleton();
    MsgMap::destroySingleton();
    LocalTime::destroySingleton();
    CleanMyLib();
    // Requests in flight hold the server session; the HTTP client drops them and listens to the
    // director, so it goes before it.
    GameSession::destroySingleton();
    GamePlugin::destroySingleton();
    engine::HttpClient::destroyInstance();
    // What the managers handed to the pool may still call on the bus; the bus listens to the
    // director, so it goes before it.
    emptyAutoreleasePool();
    MsgCenter::destroySingleton();
    engine::Director::destroyInstance();
    engine::GLProgramCache::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::UserDefault::destroyInstance();
    engine::FileUtils::destroyInstance();
    engine::JniBridge::clear();
    engine::MessageBoxRecorder::clear();
    engine::setLogSink(nullptr);
}

} // namespace

void FreeProcessState()
{
    // An object that outlives its manager's end (the bus holds its receivers until the bus goes) may
    // make a manager again in its destructor: a second round frees what the first one's late
    // destructors made.
    for (int round = 0; round < 2; ++round)
        FreeOnce();
}

void FreshStateListener::OnTestProgramStart(const ::testing::UnitTest&)
{
    _refusing = std::make_unique<RefusingPort>();
    AppSettings::setStandingValue("server", "address", RefusingServerAddress(*_refusing));
    _output_mask = GetOutputMask();
    _transition_time = engine::Animate3D::getTransitionTime();
    engine::Application* app = engine::Application::getInstance();
    _app_version = app->getVersion();
    _app_language_code = app->getCurrentLanguageCode();
    _app_language = app->getCurrentLanguage();
    restore();
}

void FreshStateListener::OnTestStart(const ::testing::TestInfo&)
{
    installTestSeams();
    _writable = std::make_unique<TempFolder>(TempFolder::kNoUse);
    if (_writable->ok())
        engine::FileUtils::getInstance()->setWritablePath(_writable->path());
    else
        ADD_FAILURE() << "no writable folder for the test";
}

void FreshStateListener::OnTestEnd(const ::testing::TestInfo&)
{
    // The managers still write while they go (settings, the asset log): into the test's folder,
    // which goes after them.
    restore();
    _writable.reset();
}

void FreshStateListener::OnTestProgramEnd(const ::testing::UnitTest&)
{
    restore();
    AppSettings::setStandingValue("server", "address", "");
    _refusing.reset();
}

void FreshStateListener::restore()
{
    // The managers go out under the seams of every test (a test's own may capture what it freed).
    installTestSeams();
    FreeProcessState();

    SetOutputMask(_output_mask);
    engine::Animate3D::setTransitionTime(_transition_time);
    engine::Application::getInstance()->setVersion(_app_version);
    engine::Application::getInstance()->setCurrentLanguage(_app_language_code, _app_language);
}

} // namespace testing_support
