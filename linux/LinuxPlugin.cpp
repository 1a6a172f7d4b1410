/*
 * Feeds the `linux` settings to the game as JNI answers and signs the player in offline. The
 * constructor walks two tables and registers one static method per row, and the destructor walks
 * the same tables to take them back, so both sides stay in step. Settings are read once, at
 * construction; a later change to them does not reach the registered answers. The login reports
 * success itself, with a token that is made once and then reread from the user settings.
 */
#include "linux/LinuxPlugin.h"

#include "engine/application.h"
#include "engine/jni.h"
#include "engine/userdefault.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/randomtoken.h"

namespace
{

constexpr const char* kSection = "linux";
constexpr const char* kTextSignature = "()Ljava/lang/String;";
constexpr const char* kIntSignature = "()I";
constexpr const char* kTokenKey = "offline_login_token";

struct TextAnswer {
    const char* method;
    const char* setting;
    const char* defaultValue;
};

struct NumberAnswer {
    const char* method;
    const char* setting;
    int defaultValue;
};

// A row added here is registered and taken back without further code, as long as its method takes
// no arguments and returns a string.
const TextAnswer kTextAnswers[] = {
    { "getChannel", "channel", "linux" },
    { "getAndroidID", "android_id", "linux-device" },
    { "getUniqueID", "unique_id", "linux-player" },
    { "getIDFA", "idfa", "" },
};

const NumberAnswer kNumberAnswers[] = {
    { "getBuildVersion", "build", 1 },
    { "getNetState", "net_state", 1 },
};

} // namespace

void LinuxPlugin::install()
{
    auto* plugin = new LinuxPlugin();
    GamePlugin::registerPlugin(plugin);
    // Gives up the creator's own reference, so it must come after the registration.
    plugin->release();
}

LinuxPlugin::LinuxPlugin()
{
    AppSettings* settings = AppSettings::singleton();
    for (const TextAnswer& answer : kTextAnswers) {
        const std::string value = settings->getString(kSection, answer.setting, answer.defaultValue);
        // The lambda holds its own copy of the value, so the answer outlives this loop and the
        // settings lookup.
        engine::JniBridge::registerStaticMethod(kAppActivityClass, answer.method, kTextSignature,
            [value](const std::vector<engine::JniValue>&) { return engine::JniValue(value); });
    }
    for (const NumberAnswer& answer : kNumberAnswers) {
        const int value = settings->getInt(kSection, answer.setting, answer.defaultValue);
        engine::JniBridge::registerStaticMethod(kAppActivityClass, answer.method, kIntSignature,
            [value](const std::vector<engine::JniValue>&) { return engine::JniValue(value); });
    }
    engine::Application::getInstance()->setVersion(settings->getString(kSection, "version", "1.0.0"));
    _server_url = settings->getString(kSection, "server", "");
}

LinuxPlugin::~LinuxPlugin()
{
    for (const TextAnswer& answer : kTextAnswers)
        engine::JniBridge::unregisterStaticMethod(kAppActivityClass, answer.method, kTextSignature);
    for (const NumberAnswer& answer : kNumberAnswers)
        engine::JniBridge::unregisterStaticMethod(kAppActivityClass, answer.method, kIntSignature);
}

void LinuxPlugin::login()
{
    onLoginFinished(0, PlatformMgr::singleton()->getUniqueID(), "", offlineToken());
}

std::string LinuxPlugin::offlineToken()
{
    engine::UserDefault* user = engine::UserDefault::getInstance();
    std::string token = user->getStringForKey(kTokenKey);
    if (token.empty()) {
        token = RandomToken();
        // An empty token is not stored, so the next call tries the random source again.
        if (!token.empty())
            user->setStringForKey(kTokenKey, token);
    }
    return token;
}
