// What a fixture that built the world (controller, scripts, templates, messages, veil, director)
// takes down at its end, in an order where nothing outlives what it uses, and the skill and
// recipe managers started afresh.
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
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"

namespace testing_support
{

// `log` is the fixture's message receiver, released here; the search paths go back to `paths`.
inline void tearDownWorld(engine::Ref* log, const std::vector<std::string>& paths)
{
    MsgCenter::singleton()->removeReceiver(log);
    log->release();
    engine::AutoreleasePool::getInstance()->clear();
    GameController::destroySingleton();
    ScriptMgr::destroySingleton();
    EntityMgr::destroySingleton();
    MsgCenter::destroySingleton();
    MsgMap::destroySingleton();
    Veil::destroySingleton();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance()->clear();
    SkillMgr::singleton()->init();
    RecipeMgr::singleton()->init();
    engine::FileUtils::getInstance()->setSearchPaths(paths);
}

} // namespace testing_support
