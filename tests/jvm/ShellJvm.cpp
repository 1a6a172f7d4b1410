// The Android shell in a real Java VM. The VM loads the game's shared library through the shell's
// activity; a driver class calls every entry function from a Java thread of its own, and the game's
// calls reach the shell's Java methods through the JNI bridge. A device that records what the shell
// hands it stands in for Android's services.
#include <gtest/gtest.h>

#include <jni.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/jni.h"
#include "engine/messagebox.h"
#include "engine/value.h"
#include "jni/AppActivityNative.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameSession.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/PluginOfficial.h"
#include "tests/support/refusingport.h"

namespace
{

// Set once by JvmEnvironment and not destroyed in this file, so the tests all share one VM.
JavaVM* g_vm = nullptr;
// The game server's address of the test: a port of its own that refuses every request.
std::string g_server_address;

// The order matters: numbers are given out from 1300 upward, so C_LOGIN is 1300 and C_AD_REWARD is
// 1304.
const char* const kMessages[] = { "C_LOGIN", "C_ANDROID_BACK", "C_AD_OPEN", "C_AD_CLOSE", "C_AD_REWARD" };

// A process can hold just one Java VM, so it is made for the whole run and not per test.
class JvmEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The game's requests go to a port of the test's own that refuses them.
        _refusing = std::make_unique<testing_support::RefusingPort>();
        g_server_address = testing_support::RefusingServerAddress(*_refusing);
        // Set before any test runs, so the first request already finds the address of the refusing
        // port.
        AppSettings::setStandingValue("server", "address", g_server_address);
        std::string classPath = std::string("-Djava.class.path=") + VARIZERI_JVM_CLASS_PATH;
        std::string libraryPath = std::string("-Djava.library.path=") + VARIZERI_JVM_LIBRARY_PATH;
        // Makes the VM check the arguments and state of JNI calls, so misuse by the bridge is
        // reported and not left undefined.
        std::string checked = "-Xcheck:jni";
        // The options point into the three strings above, which therefore have to live until
        // JNI_CreateJavaVM returns.
        JavaVMOption options[] = { { &classPath[0], nullptr }, { &libraryPath[0], nullptr }, { &checked[0], nullptr } };
        JavaVMInitArgs args {};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 3;
        args.options = options;
        JNIEnv* env = nullptr;
        // The creating thread is attached to the VM by this call. The tests run on that same
        // thread, which is why env() can do without attaching.
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &args), JNI_OK);

        std::map<std::string, unsigned> numbers;
        unsigned number = 1300;
        for (const char* name : kMessages)
            numbers[name] = number++;
        MsgMap::singleton()->loadFromTable(numbers);
    }
    void TearDown() override
    {
        // The address is withdrawn before the port behind it closes.
        AppSettings::setStandingValue("server", "address", "");
        _refusing.reset();
    }

private:
    std::unique_ptr<testing_support::RefusingPort> _refusing;
};

// The initializer runs before main, in time for the test run to pick the environment up.
// googletest takes ownership of the object, so nothing here deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment());

// Valid on a thread attached to the VM; on a detached one GetEnv yields null.
JNIEnv* env()
{
    void* found = nullptr;
    g_vm->GetEnv(&found, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(found);
}

// Calls a static method of the recording device's class; a Java exception fails the test.
void callDriver(const char* method, const char* signature, ...)
{
    // The variable arguments go to the VM unchecked, so their types and number must fit the
    // signature. A failed assertion leaves just this helper: the calling test records the failure
    // and carries on.
    JNIEnv* e = env();
    // With no Java method on the stack, the lookup goes through the system class loader, which
    // searches the class path given to the VM at creation.
    jclass driver = e->FindClass("com/game/zib/RecordingDevice");
    ASSERT_NE(driver, nullptr);
    jmethodID id = e->GetStaticMethodID(driver, method, signature);
    ASSERT_NE(id, nullptr) << method;
    va_list args;
    va_start(args, signature);
    e->CallStaticVoidMethodV(driver, id, args);
    va_end(args);
    // Most JNI functions must not be called while an exception is pending, so it is printed and
    // cleared before the next call.
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
        FAIL() << method;
    }
    e->DeleteLocalRef(driver);
}

// Has the driver run the named entry function on a Java thread. The names are the driver's own
// short words, such as "back" or "adOpen".
void callEntry(const char* entry)
{
    jstring name = env()->NewStringUTF(entry);
    callDriver("callOnThread", "(Ljava/lang/String;)V", name);
    // The test thread does not return to Java, which would free local references by itself, so
    // they are deleted by hand.
    env()->DeleteLocalRef(name);
}

// Returns the calls recorded since the last take, separated by line breaks, and empties the
// record. The fallback text keeps a failed call from passing for an empty record.
std::string takeCalls()
{
    return engine::JniBridge::callStaticString("com/game/zib/RecordingDevice", "takeCalls", "()Ljava/lang/String;")
        .value_or("<no driver>");
}

// Advances the game by one step of a sixtieth of a second. Work queued by the shell's threads is
// carried out in such steps, so tests count frames to see when something arrives.
void frame()
{
    engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
}

// Writes down the client messages of the shell by name, "C_LOGIN" with its code.
class Probe : public engine::Ref
{
public:
    // Receivers are registered under the numbers of this moment. The message table must be loaded
    // before a Probe is made, and a later reload has to give the names the same numbers.
    Probe()
    {
        for (const char* name : kMessages)
            MsgCenter::singleton()->addReceiver(
                MsgMap::singleton()->getMsgNumber(name), this, msg_selector(Probe::msg_any));
    }
    // Unregisters from the message center, which would otherwise keep a pointer to a dead object.
    ~Probe() override { MsgCenter::singleton()->removeReceiver(this); }

    void msg_any(unsigned msg, engine::Ref* payload)
    {
        for (const char* name : kMessages)
            if (MsgMap::singleton()->getMsgNumber(name) == msg) {
                // A missing payload or one of another type gives null here, and then the name is
                // logged alone. With a dictionary, an "r" of 7 gives "C_LOGIN r=7".
                auto* dict = dynamic_cast<engine::Dictionary*>(payload);
                _log.push_back(std::string(name) + (dict ? " r=" + dict->valueForKey("r") : std::string()));
            }
    }

    // Swapping empties the log, so an expectation covers just the messages since the previous
    // take.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(_log);
        return taken;
    }

private:
    std::vector<std::string> _log;
};

// The VM, the plugin and the other singletons live on between tests, so the device, its record and
// the message boxes are reset before each one.
class ShellJvm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        callDriver("install", "()V");
        callDriver("setAds", "(ZZ)V", JNI_FALSE, JNI_FALSE);
        // Throws away whatever was recorded so far, so a test's first take starts from an empty
        // record.
        takeCalls();
        engine::MessageBoxRecorder::clear();
        _probe = new Probe();
        frame();
    }
    void TearDown() override
    {
        // Messages still waiting are delivered while the probe exists.
        frame();
        engine::safeRelease(_probe);
    }

    Probe* _probe = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(ShellJvm, EntryFunctionsFromAJavaThreadRegisterOnceAndHandOverToTheMainThread)
{
    // Loading the library through the activity handed its VM to the bridge.
    EXPECT_EQ(engine::JniBridge::getJavaVM(), g_vm);

    callEntry("register");
    GamePlugin* plugin = GamePlugin::singleton();
    EXPECT_NE(dynamic_cast<PluginOfficial*>(plugin), nullptr);
    // A second registration must keep the existing plugin, because the game may already hold its
    // pointer.
    callEntry("register");
    EXPECT_EQ(GamePlugin::singleton(), plugin);

    // Six calls but five messages: "launch" posts none. The repeated "adReward" shows that equal
    // messages are not merged into one.
    for (const char* entry : { "back", "adOpen", "adClose", "adReward", "launch", "adReward" })
        callEntry(entry);
    EXPECT_EQ(_probe->take(), Strings());
    // The main thread looks the numbers up, then posts them for the next frame.
    frame();
    frame();
    EXPECT_EQ(_probe->take(), Strings({ "C_ANDROID_BACK", "C_AD_OPEN", "C_AD_CLOSE", "C_AD_REWARD", "C_AD_REWARD" }));
    // One more frame shows that nothing is delivered twice.
    frame();
    EXPECT_EQ(_probe->take(), Strings());
}

// The shell's thread never reads the message table, which the main thread may be loading anew
// meanwhile: a number is looked up on the main thread, in the table of that moment.
TEST_F(ShellJvm, TheShellsThreadLeavesTheMessageTableToTheMainThread)
{
    // The same numbering as in the environment, since the probe is registered under those numbers.
    std::map<std::string, unsigned> numbers;
    unsigned number = 1300;
    for (const char* name : kMessages)
        numbers[name] = number++;
    // The table is empty while the Java thread runs the entries. A lookup made there would find no
    // numbers, and the messages expected below would be missing.
    MsgMap::singleton()->loadFromTable({});
    for (const char* entry : { "back", "adOpen", "adClose", "adReward" })
        callEntry(entry);
    // Restored before the first frame, which is when the main thread does its lookups.
    MsgMap::singleton()->loadFromTable(numbers);
    frame();
    frame();
    EXPECT_EQ(_probe->take(), Strings({ "C_ANDROID_BACK", "C_AD_OPEN", "C_AD_CLOSE", "C_AD_REWARD" }));
}

TEST_F(ShellJvm, LoginAnswersCarryTheirTextsToThePluginOnTheMainThread)
{
    GamePlugin* plugin = GamePlugin::singleton();
    const std::string title = NewLocalStringMgr::singleton()->getString("prompt");

    callEntry("loginFinish");
    // The entry function has returned, but the box must wait for the main thread's next frame.
    EXPECT_TRUE(engine::MessageBoxRecorder::records().empty());
    frame();
    ASSERT_EQ(engine::MessageBoxRecorder::records().size(), 1u);
    EXPECT_EQ(engine::MessageBoxRecorder::records()[0].message, "登录失败");
    EXPECT_EQ(engine::MessageBoxRecorder::records()[0].title, title);
    frame();
    frame();
    // The login code travels in the payload and arrives frames after the message box. A failed
    // login leaves the user empty.
    EXPECT_EQ(_probe->take(), Strings({ "C_LOGIN r=7" }));
    EXPECT_EQ(plugin->getUserID(), "");

    // Null texts from the shell arrive empty: no message box.
    callEntry("loginNull");
    for (int i = 0; i < 3; ++i)
        frame();
    // The one record is still the box of the failed login above; the null texts added none.
    EXPECT_EQ(engine::MessageBoxRecorder::records().size(), 1u);
    EXPECT_EQ(_probe->take(), Strings({ "C_LOGIN r=3" }));

    // The quick login stores the age first, then the accepted login its user.
    callEntry("loginQuick");
    frame();
    // One entry call, two steps: after the first frame the age is there and the user is not, after
    // the second the user is there too.
    EXPECT_EQ(plugin->getAge(), 19);
    EXPECT_EQ(plugin->getUserID(), "");
    frame();
    EXPECT_EQ(plugin->getUserID(), "u-1");
    // The emoji lies outside the 16-bit range. JNI's modified UTF-8 writes such a character as two
    // surrogates of three bytes each, while standard UTF-8 uses four bytes, so a plain copy of the
    // JNI bytes would not compare equal.
    EXPECT_EQ(plugin->getUserName(), "名字🙂");
    EXPECT_EQ(engine::MessageBoxRecorder::records().size(), 1u);
    // Its account check went to the test's own port, never to a server on the shipped one.
    EXPECT_EQ(GameSession::singleton()->getServerURL(), g_server_address);
}

TEST_F(ShellJvm, LogoutOnlyShowsItsNotice)
{
    // The notices belong to a singleton, so those of earlier tests are cleared first.
    FloatMessage::singleton()->clearNotices();
    // Whatever user earlier tests left behind, signed in or empty, must be the same after the
    // logout.
    const std::string user = GamePlugin::singleton()->getUserID();
    callEntry("logout");
    frame();
    EXPECT_EQ(FloatMessage::singleton()->getNotices(), Strings({ "账号切换成功，请上传存档后退出游戏" }));
    EXPECT_EQ(GamePlugin::singleton()->getUserID(), user);
    EXPECT_EQ(_probe->take(), Strings());
    FloatMessage::singleton()->clearNotices();
}

TEST_F(ShellJvm, GameCallsReachTheShellsJavaMethods)
{
    GamePlugin* plugin = GamePlugin::singleton();
    ASSERT_NE(dynamic_cast<PluginOfficial*>(plugin), nullptr);

    EXPECT_EQ(plugin->getChannel(), "recorded");
    std::string fromThread;
    // A plain C++ thread starts out detached from the VM, so the bridge has to attach it before it
    // can call Java. The join makes reading fromThread afterwards free of a race.
    std::thread([&fromThread] { fromThread = GamePlugin::singleton()->getChannel(); }).join();
    EXPECT_EQ(fromThread, "recorded");

    PlatformMgr* platform = PlatformMgr::singleton();
    EXPECT_EQ(platform->getAndroidID(), "android-1");
    EXPECT_EQ(platform->getUniqueID(), "unique-1");
    EXPECT_EQ(platform->getIDFA(), "idfa-1");
    EXPECT_EQ(platform->getBuildVersion(), "57");
    EXPECT_EQ(platform->getNetState(), 2);

    AppSettings::singleton()->setString("links", "hosts", "pages.example");
    plugin->openWebUrl("https://pages.example/help?a=1");
    plugin->openWebUrl("https://evil.example/pages.example");
    plugin->openWebUrl("https://pages.example@evil.example/");
    plugin->openWebUrl("javascript:alert(1)");
    // One of the four addresses reaches the shell. The second has the listed host in its path, the
    // third has it before the "@" where a user name stands, and the fourth is not a web address.
    EXPECT_EQ(takeCalls(), "openWebUrl https://pages.example/help?a=1");
    EXPECT_EQ(plugin->getYinSiUrl(), "https://pages.example/privacy");

    plugin->login();
    plugin->loadInterstitial();
    EXPECT_EQ(takeCalls(), "login\nloadAd");

    int rewards = 0;
    // The first flag is the answer to "is an ad ready", the second the answer to "was it shown".
    // They are set against each other to show that showInterstitial goes by the second and does
    // not ask for readiness.
    callDriver("setAds", "(ZZ)V", JNI_TRUE, JNI_FALSE);
    EXPECT_TRUE(plugin->isInterstitialReady());
    EXPECT_FALSE(plugin->showInterstitial([&rewards] { ++rewards; }));
    frame();
    // A refused ad posts no C_AD_OPEN; the accepted one further down does.
    EXPECT_EQ(_probe->take(), Strings());
    callDriver("setAds", "(ZZ)V", JNI_FALSE, JNI_TRUE);
    EXPECT_FALSE(plugin->isInterstitialReady());
    EXPECT_TRUE(plugin->showInterstitial([&rewards] { ++rewards; }));
    frame();
    EXPECT_EQ(_probe->take(), Strings({ "C_AD_OPEN" }));
    // Both attempts reached the shell, the refused one as well.
    EXPECT_EQ(takeCalls(), "showAd\nshowAd");

    // The other shell methods the game calls, each with the game's signature.
    struct Call {
        const char* type;
        const char* method;
        const char* signature;
        std::vector<engine::JniValue> args;
        // The line the device writes for the call: the method's short name, then the arguments
        // separated by spaces.
        const char* recorded;
    };
    // Named variables because the table below keeps bare pointers from c_str(); temporaries would
    // be gone before the loop runs.
    const std::string text = "(Ljava/lang/String;)V";
    const std::string twoTexts = "(Ljava/lang/String;Ljava/lang/String;)V";
    const std::vector<Call> calls = {
        { kAppActivityClass, "exitApp", "()V", {}, "exit" },
        { kAppActivityClass, "setScreenSize", "(FF)V", { 750.0f, 1334.0f }, "setScreenSize 750.0 1334.0" },
        { kAppActivityClass, "showBoard", "()V", {}, "showBoard" },
        { kShellGameClass, "quitApp", "()V", {}, "quit" },
        { kShellGameClass, "setGameRoleInfo",
            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
            { std::string("0"), std::string("305"), std::string("勇者"), std::string("12") },
            "setGameRoleInfo 0 305 勇者 12" },
        { "com/game/zib/TDWrap", "init", text.c_str(), { std::string("key") }, "init key" },
        { "com/game/zib/TDWrap", "onEnterView", text.c_str(), { std::string("hub") }, "onEnterView hub" },
        { "com/game/zib/TDWrap", "onExitView", text.c_str(), { std::string("hub") }, "onExitView hub" },
        { "com/game/zib/TDWrap", "onUpdateRole", text.c_str(), { std::string("{}") }, "onUpdateRole {}" },
        { "com/game/zib/TDWrap", "onCreateRole", text.c_str(), { std::string("hero") }, "onCreateRole hero" },
        { "com/game/zib/TDWrap", "onRegister", twoTexts.c_str(), { std::string("9"), std::string("{}") },
            "onRegister 9 {}" },
        { "com/game/zib/TDWrap", "onLogin", twoTexts.c_str(), { std::string("9"), std::string("{}") }, "onLogin 9 {}" },
        { "com/game/zib/TDWrap", "onPassMap", twoTexts.c_str(), { std::string("9"), std::string("12") },
            "onPassMap 9 12" },
        { "com/game/zib/TDWrap", "onCustomEvent", "(Ljava/lang/String;DLjava/lang/String;)V",
            { std::string("Die"), 1.5, std::string("{}") }, "onCustomEvent Die 1.5 {}" },
    };
    for (const Call& call : calls) {
        // The result tells whether the method was found and called. Emptying the record after each
        // call ties a wrong line to its own method.
        EXPECT_TRUE(engine::JniBridge::callStaticVoid(call.type, call.method, call.signature, call.args))
            << call.method;
        EXPECT_EQ(takeCalls(), call.recorded);
    }

    // A signature or an argument the shell does not have is not found, and nothing is called.
    EXPECT_FALSE(engine::JniBridge::callStaticVoid(kAppActivityClass, "openWebUrl", "(I)V", { 1 }));
    // Here the signature exists but the argument is a number where a text is needed; the next call
    // passes no argument at all.
    EXPECT_FALSE(engine::JniBridge::callStaticVoid(kAppActivityClass, "openWebUrl", text, { 1 }));
    EXPECT_FALSE(engine::JniBridge::callStaticVoid(kAppActivityClass, "openWebUrl", text, {}));
    // The return type is part of a JNI signature, so a getChannel that returns a number is not
    // found and the result is empty.
    EXPECT_FALSE(engine::JniBridge::callStaticInt(kAppActivityClass, "getChannel", "()I").has_value());
    EXPECT_FALSE(engine::JniBridge::callStaticVoid("com/game/zib/Missing", "exitApp", "()V"));
    EXPECT_EQ(takeCalls(), "");
}

// The Java type letters of the entry functions' C types.
template <class T> struct JavaType;
// The general template has no body, so an entry function with a type not listed here fails to
// compile instead of getting a wrong signature.
template <> struct JavaType<void> {
    static constexpr const char* name = "V";
};
template <> struct JavaType<jint> {
    static constexpr const char* name = "I";
};
template <> struct JavaType<jstring> {
    static constexpr const char* name = "Ljava/lang/String;";
};

// Deduces the Java signature from a function pointer's type; the pointer itself is not used.
// JNIEnv* and jclass are left out because the Java declaration does not name them. A void function
// taking a jint and a jstring gives "(ILjava/lang/String;)V".
template <class R, class... A> std::string signatureOf(R (*)(JNIEnv*, jclass, A...))
{
    // The fold starts from an empty std::string, so the pieces are joined as strings and a
    // function without parameters gives "()V".
    return "(" + (std::string() + ... + JavaType<A>::name) + ")" + JavaType<R>::name;
}

TEST_F(ShellJvm, EntryFunctionsHaveTheTypesTheActivityDeclares)
{
// Builds name, signature and address from one word, so the three cannot drift apart.
#define ENTRY(name)                                                                                                    \
    {                                                                                                                  \
#name, signatureOf(&Java_com_game_zib_AppActivity_##name),                                                     \
            reinterpret_cast < void*>(&Java_com_game_zib_AppActivity_##name)                                           \
    }
    struct Entry {
        std::string name;
        std::string signature;
        void* function;
    };
    const std::vector<Entry> entries = { ENTRY(nativeRegisterPlugin), ENTRY(nativeSystemBack), ENTRY(nativeLaunchGame),
        ENTRY(nativeLoginFinish), ENTRY(nativeLoginQuickFinish), ENTRY(nativeLogout), ENTRY(nativeAdOpen),
        ENTRY(nativeAdClose), ENTRY(nativeAdReward) };
#undef ENTRY
    // Index 4 is nativeLoginQuickFinish, so a change to the order of the list has to change this
    // index too. The check guards signatureOf itself against a written-out signature.
    EXPECT_EQ(entries[4].signature, "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");

    // Registering an entry fails unless the activity declares a native method of that name and type.
    JNIEnv* e = env();
    jclass activity = e->FindClass(kAppActivityClass);
    ASSERT_NE(activity, nullptr);
    for (const Entry& entry : entries) {
        // JNINativeMethod takes non-const pointers, hence the casts. The strings belong to the
        // entry and outlive the call.
        JNINativeMethod method { const_cast<char*>(entry.name.c_str()), const_cast<char*>(entry.signature.c_str()),
            entry.function };
        // Registered one at a time, so a failure names the entry that does not fit.
        EXPECT_EQ(e->RegisterNatives(activity, &method, 1), JNI_OK) << entry.name << entry.signature;
        // A mismatch leaves a Java exception pending, which must be cleared before the next entry
        // is tried.
        if (e->ExceptionCheck()) {
            e->ExceptionDescribe();
            e->ExceptionClear();
        }
    }
    e->DeleteLocalRef(activity);
}

} // namespace
