// Device and app information: app, resource and build versions, device ids, the network state and the language. Android
// answers come from static methods of the app's activity class through the JNI bridge, each with a fixed default when
// the method is missing; the rest from the engine's application object and the resource "version" file. Holds no state
// and never changes anything on the device.
#pragma once

#include <string>

// The Java activity class of the app, whose static methods answer the device questions.
constexpr const char* kAppActivityClass = "com/game/zib/AppActivity";

class PlatformMgr
{
public:
    static PlatformMgr* singleton();
    static void destroySingleton();

    std::string getAppVersion() const;
    int getAppVersionInt() const;
    std::string getBuildVersion() const;
    // "1.4.2 (57)": the app version and the build number.
    std::string getDisplayVersion() const;
    // The "res" member of the JSON file "version" found through the search paths; "1" otherwise.
    std::string getResVersion() const;
    int getResVersionInt() const;

    std::string getAndroidID() const;
    std::string getUniqueID() const;
    std::string getIDFA() const;
    // 0 when there is no network; any other value means connected.
    int getNetState() const;
    int getDeviceType() const { return 1; }
    std::string getCurrentLanguage() const;

    bool isIPhoneX() const { return false; }
    bool isIPad() const { return false; }
    int copyScript() const { return -1; }
    void removeDir(const char*) { }
    void mkDir(const char*) { }
    void pushLocalMessage(const char*, const char*, double) { }

private:
    PlatformMgr() = default;
};
