/*
 * Answers questions about the app, its resources and the device. Device facts and the build number
 * come from static Java methods through the JNI bridge, with a fixed fallback for each. The app
 * version and language come from the engine's application object, and the resource version from a
 * small JSON file. Nothing is cached here, so each call asks its source again.
 */
#include "mylib/common/platformmgr.h"

#include <climits>
#include <cstdlib>

#include "engine/application.h"
#include "engine/fileutils.h"
#include "engine/jni.h"
#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/tools.h"

namespace
{

constexpr const char* kStringSignature = "()Ljava/lang/String;";
constexpr const char* kIntSignature = "()I";
constexpr const char* kResVersionFile = "version";
constexpr const char* kDefaultResVersion = "1";
constexpr int kDefaultBuildVersion = 1;

PlatformMgr* g_platform_mgr = nullptr;

std::string CallString(const char* method, const char* fallback)
{
    std::optional<std::string> answer
        = engine::JniBridge::callStaticString(kAppActivityClass, method, kStringSignature);
    // The fallback stands in only for a missing answer; an empty string from Java is returned as
    // it is.
    return answer ? *answer : std::string(fallback);
}

int CallInt(const char* method, int fallback)
{
    std::optional<int> answer = engine::JniBridge::callStaticInt(kAppActivityClass, method, kIntSignature);
    return answer ? *answer : fallback;
}

} // namespace

PlatformMgr* PlatformMgr::singleton()
{
    if (!g_platform_mgr)
        g_platform_mgr = new PlatformMgr();
    return g_platform_mgr;
}

void PlatformMgr::destroySingleton()
{
    delete g_platform_mgr;
    g_platform_mgr = nullptr;
}

std::string PlatformMgr::getAppVersion() const
{
    return engine::Application::getInstance()->getVersion();
}

int PlatformMgr::getAppVersionInt() const
{
    return ParseVersion(getAppVersion());
}

std::string PlatformMgr::getBuildVersion() const
{
    // The number passes through an int, so without an answer the text is "1".
    return StringWithFormat("%d", CallInt("getBuildVersion", kDefaultBuildVersion));
}

std::string PlatformMgr::getDisplayVersion() const
{
    return StringWithFormat("%s (%s)", getAppVersion().c_str(), getBuildVersion().c_str());
}

std::string PlatformMgr::getResVersion() const
{
    // The default survives an empty file, a JSON root that is not a dictionary, and a "res" entry
    // that is absent or not a string.
    std::string version = kDefaultResVersion;
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(kResVersionFile);
    if (text.empty())
        return version;
    JsonObject json;
    engine::Ref* object = json.parseJsonAsObject(text.data(), int(text.size()));
    // The cast also covers a null parse result, since dynamic_cast of null gives null.
    if (auto* dict = dynamic_cast<engine::Dictionary*>(object)) {
        if (auto* res = dynamic_cast<engine::String*>(dict->objectForKey("res")))
            version = res->str();
    }
    // Released whatever its type, and only after the text has been copied into version, because
    // the dictionary belongs to this object.
    if (object)
        object->release();
    return version;
}

int PlatformMgr::getResVersionInt() const
{
    // Parsing stops at the first character that is not part of the number, so "12.3" gives 12 and
    // text without leading digits gives 0. The wider type lets the next line clamp: "3000000000"
    // becomes INT_MAX.
    const long long value = std::strtoll(getResVersion().c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : int(value));
}

std::string PlatformMgr::getAndroidID() const
{
    return CallString("getAndroidID", "unknown");
}

std::string PlatformMgr::getUniqueID() const
{
    return CallString("getUniqueID", "unknown_device");
}

std::string PlatformMgr::getIDFA() const
{
    return CallString("getIDFA", "");
}

int PlatformMgr::getNetState() const
{
    // Without an answer the state reads as 0.
    return CallInt("getNetState", 0);
}

std::string PlatformMgr::getCurrentLanguage() const
{
    engine::Application* app = engine::Application::getInstance();
    const std::string& code = app->getCurrentLanguageCode();
    engine::debugLog("code toString>>>>>>>>>>>>>>>>>%s", code.c_str());
    engine::debugLog("Language toString>>>>>>>>>>>>>>> %d", int(app->getCurrentLanguage()));
    return code;
}
