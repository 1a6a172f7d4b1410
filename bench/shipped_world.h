// The shipped tables and scripts loaded for the length of one benchmark: the controller with its
// player, floor, shop and pass over a scratch writable folder, a seeded random source and a quiet
// log. Everything it made is torn down when it goes.
#pragma once

#include <cstdint>
#include <string>

#include "bench_support.h"
#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/seams.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/Entity.h"

namespace bench
{

class ShippedWorld
{
public:
    explicit ShippedWorld(uint64_t seed = 2024)
        : _mask(GetOutputMask())
    {
        SetOutputMask(0xff000fffu);
        makeScratchFolder();
        engine::FileUtils::getInstance()->addSearchPath(resources());
        engine::setRandomSource(engine::makeSeededRandom(seed));
        GameController::singleton()->init();
    }
    ~ShippedWorld()
    {
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        EntityMgr::destroySingleton();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
        engine::setRandomSource({});
        SetOutputMask(_mask);
    }
    ShippedWorld(const ShippedWorld&) = delete;
    ShippedWorld& operator=(const ShippedWorld&) = delete;

    // The player and the floor exist.
    bool ready() const
    {
        GameController* controller = GameController::singleton();
        return controller->getMyPlayer() && controller->getGameMap();
    }

    // The shipped data lives beside the benchmarks' folder.
    static std::string resources()
    {
        std::string path = __FILE__;
        const std::string::size_type slash = path.rfind("/bench/");
        return slash == std::string::npos ? std::string("res/") : path.substr(0, slash) + "/res/";
    }

private:
    uint32_t _mask;
};

} // namespace bench
