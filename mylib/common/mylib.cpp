/*
 * Runs the start-up, language load and shutdown of the core library as short sequences of calls on
 * process-wide services.
 */
#include "mylib/common/mylib.h"

#include "engine/animate3d.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/numeric.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/CustomShaders.h"
#include "mylib/component/ViewNode.h"

engine::String* EMPTY_CC_STRING = nullptr;

bool InitMyLib()
{
    // Drops the string of an earlier call before it is replaced.
    engine::safeRelease(EMPTY_CC_STRING);
    EMPTY_CC_STRING = new engine::String();
    LocalTime::singleton();
    engine::Animate3D::setTransitionTime(0);
    // Row 32 makes calculateTo build rows 0 to 48, so reads up to row 48 need no rebuild.
    BinomialCoefficient::singleton()->calculateTo(32);
    LoadCCBLorderExt();
    LoadCustomShaders();
    // Only the audio start decides the result.
    return AudioMgr::singleton()->init();
}

bool InitLang(const std::string& messageFile, const std::string& stringFile, const std::string& language)
{
    NewLocalStringMgr::singleton()->initWithFileName(stringFile, language);
    return MsgMap::singleton()->loadFromLua(messageFile, "g_msg");
}

void CleanMyLib()
{
    AudioMgr::destroySingleton();
    BinomialCoefficient::destroySingleton();
    engine::safeRelease(EMPTY_CC_STRING);
}
