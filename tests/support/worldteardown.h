// The world of a fixture (controller, scripts, templates, messages, veil, director): started from
// the shipped resources as the game starts it, and taken down at the fixture's end in an order
// where nothing outlives what it uses, with the skill and recipe managers started afresh.
#pragma once

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"

namespace testing_support
{

// The search path on the shipped resources (the paths it replaces go to `saved`), the message
// numbers and the controller's init. The player the controller made; null when the message numbers
// could not be read.
inline MyPlayer* startWorld(std::vector<std::string>* saved)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    *saved = files->getSearchPaths();
    files->setSearchPaths({ VARIZERI_RES_DIR });
    if (!MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"))
        return nullptr;
    GameController::singleton()->init();
    return GameController::singleton()->getMyPlayer();
}

// The singletons of the world, gone.
inline void destroyWorld()
{
    engine::AutoreleasePool::getInstance()->clear();
    GameController::destroySingleton();
    ScriptMgr::destroySingleton();
    EntityMgr::destroySingleton();
    MsgCenter::destroySingleton();
    MsgMap::destroySingleton();
    Veil::destroySingleton();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance()->clear();
}

// `log` is the fixture's message receiver, released here (or null); the search paths go back to
// `paths`.
inline void tearDownWorld(engine::Ref* log, const std::vector<std::string>& paths)
{
    if (log) {
        MsgCenter::singleton()->removeReceiver(log);
        log->release();
    }
    destroyWorld();
    SkillMgr::singleton()->init();
    RecipeMgr::singleton()->init();
    engine::FileUtils::getInstance()->setSearchPaths(paths);
}

} // namespace testing_support
