// The game scene started from the shipped data for a benchmark, and everything it made torn down
// again; and the monster a hero fights first (the nearest one).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/mylib.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/DragView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/Monster.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"

namespace bench
{

// Every call is paired with endGameScene, which destroys the director returned here, so callers
// must not use the pointer after that.
inline engine::Director* startGameScene()
{
    // Set before InitLang, whose string table is named relative to the resource folder, unlike the
    // script beside it.
    engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
    InitMyLib();
    InitLang(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "data/string.csv", "-en");
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(GameView::createScene());
    director->runFrames(2);
    return director;
}

// Undoes startGameScene from the top down: views first, then the controller and script singletons,
// then the director, and the library last.
inline void endGameScene()
{
    CongratulationView::destroySingleton();
    GameView::destroySingleton();
    CaptureView::destroySingleton();
    FloatMessage::destroySingleton();
    DragView::destroySingleton();
    Veil::destroySingleton();
    // Releases what is still pooled while the controller and scripts exist; the second clear takes
    // what their own teardown leaves.
    engine::AutoreleasePool::getInstance()->clear();
    GameController::destroySingleton();
    ScriptMgr::destroySingleton();
    MsgCenter::destroySingleton();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance()->clear();
    CleanMyLib();
}

inline Monster* nearestMonster(const Unit* unit, const std::vector<Monster*>& monsters)
{
    // Steps along columns plus rows, without diagonals: from column 2, row 3 to column 5, row 1 is
    // 3 + 2 = 5.
    auto distance = [unit](Monster* m) {
        return std::abs(m->getTilePos().col - unit->getTilePos().col)
            + std::abs(m->getTilePos().row - unit->getTilePos().row);
    };
    // The list must not be empty, as the result is dereferenced unchecked; on a tie the earlier
    // monster wins.
    return *std::min_element(
        monsters.begin(), monsters.end(), [&](Monster* a, Monster* b) { return distance(a) < distance(b); });
}

} // namespace bench
