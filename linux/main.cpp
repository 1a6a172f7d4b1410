// The command-line program: boots the engine stand-in headless, as the app would start on a phone,
// and runs what is built of the game so far, printing what it did.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/userdefault.h"
#include "engine/value.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/tools.h"

namespace {

struct Options {
    std::string res = "res";
    std::string writable = "writable";
    int frames = 180;
};

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--res" && hasValue)
            options.res = argv[++i];
        else if (arg == "--writable" && hasValue)
            options.writable = argv[++i];
        else if (arg == "--frames" && hasValue)
            options.frames = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: varizeri [--res DIR] [--writable DIR] [--frames N]\n");
            return false;
        }
    }
    if (options.frames < 1)
        options.frames = 1;
    return true;
}

// Counts the pulses that the timer posts and answers each with a reply message.
class PulseReceiver : public engine::Ref {
public:
    void msg_C_PULSE(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        ++pulses;
        lastPulse = dict ? dict->intForKey("n") : 0;
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_PULSE_ECHO"), nullptr);
    }
    void msg_C_PULSE_ECHO(unsigned, engine::Ref*) { ++echoes; }

    int pulses = 0;
    int echoes = 0;
    int lastPulse = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;

    std::string res = options.res;
    if (!res.empty() && res.back() != '/')
        res += '/';
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({res});
    files->setWritablePath(options.writable);
    auto* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0 / 60.0);
    std::printf("engine: resources '%s', writable folder '%s', frame %.4f s\n", res.c_str(),
                files->getWritablePath().c_str(), director->getAnimationInterval());

    bool settings = AppSettings::singleton()->load();
    std::printf("settings: %s\n", settings ? "loaded settings.ini" : "settings.ini missing, built-in defaults");

    LocalTime::singleton();
    std::string lang = engine::UserDefault::getInstance()->getStringForKey("lang", "-zhs");
    bool strings = NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", lang);
    std::printf("strings: %s for language %s (app_name = %s, code 200 = %s)\n",
                strings ? "loaded data/string.csv" : "failed to load data/string.csv", lang.c_str(),
                NewLocalStringMgr::singleton()->getString("app_name").c_str(),
                NewLocalStringMgr::singleton()->getStringWithCode(200).c_str());

    // Until the script host reads the message-number file, the numbers come from this table.
    MsgMap::singleton()->loadFromTable({{"C_PULSE", 1001}, {"C_PULSE_ECHO", 1002}});

    auto* receiver = new PulseReceiver();
    auto* center = MsgCenter::singleton();
    center->addReceiver(MsgMap::singleton()->getMsgNumber("C_PULSE"), receiver,
                        msg_selector(PulseReceiver::msg_C_PULSE));
    center->addReceiver(MsgMap::singleton()->getMsgNumber("C_PULSE_ECHO"), receiver,
                        msg_selector(PulseReceiver::msg_C_PULSE_ECHO));

    int fired = 0;
    auto* timer = new MyTimer(false);
    timer->initWithPeriodForever(0.5f, [&fired] {
        auto* payload = engine::Dictionary::create();
        payload->setInt("n", ++fired);
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_PULSE"), payload);
    });
    int mainLoopRuns = 0;
    center->runInMainLoop([&mainLoopRuns] { ++mainLoopRuns; });

    director->runFrames(options.frames);
    std::printf("frames: %d of %.4f s; timer fired %d times; %d pulses and %d echoes delivered (last pulse %d); "
                "%d main-loop function ran\n",
                options.frames, director->getAnimationInterval(), fired, receiver->pulses, receiver->echoes,
                receiver->lastPulse, mainLoopRuns);
    std::printf("clock: %lld ms since start\n", (long long)LocalTime::singleton()->getClock());

    timer->cancel();
    timer->release();
    center->removeReceiver(receiver);
    receiver->release();
    director->mainLoop(0);
    MsgCenter::destroySingleton();
    engine::Director::destroyInstance();
    std::printf("done\n");
    return 0;
}
