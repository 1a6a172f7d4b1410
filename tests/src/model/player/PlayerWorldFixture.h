// A running game for the player's rules and tasks: the shipped tables and scripts with the
// controller, its player and floor, the message numbers and the English strings, forty main-tower
// floors (ids 1 to 40, floor and level equal to the id) for the daily tasks, and a log of the
// client messages a test listens to. Everything it starts is torn down after each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "support/messagelog.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"
#include "support/templates.h"
#include "support/worldteardown.h"

namespace player_world
{

// The main-tower floors of the tests; the shipped ones lie above the tasks' id range.
constexpr unsigned kTaskMaps = 40;
// A shipped monster whose quest drop is item 400030, and a shipped equipment piece of quality 2.
constexpr unsigned kQuestMonster = 1001;
constexpr unsigned kQuestItem = 400030;

class PlayerWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
        ASSERT_TRUE(
            MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"));
        ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
        gc = GameController::singleton();
        gc->init();
        player = gc->getMyPlayer();
        ASSERT_NE(player, nullptr);
        for (unsigned id = 1; id <= kTaskMaps; ++id)
            addMap(id, int(id), { { "MonsterID", "1001;1002" } });
        log = new testing_support::MessageLog();
    }

    void TearDown() override
    {
        MsgCenter::singleton()->removeReceiver(log);
        log->release();
        testing_support::destroyWorld();
    }

    // Files a random floor of the main tower; extra cells replace or add columns.
    MapTemplate* addMap(unsigned id, int floorNumber, const std::map<std::string, std::string>& extra = {})
    {
        std::map<std::string, std::string> cells = { { "ID", std::to_string(id) }, { "Generate", "0" },
            { "Content", "0" }, { "Floor", std::to_string(floorNumber) }, { "Level", std::to_string(floorNumber) },
            { "Width", "1" }, { "FloorName", "floor_1" } };
        for (const auto& cell : extra)
            cells[cell.first] = cell.second;
        return testing_support::addMapTemplate(cells);
    }

    void listen(const std::string& name, std::vector<std::string> keys = {})
    {
        const unsigned number = MsgMap::singleton()->getMsgNumber(name);
        ASSERT_NE(number, 0u) << name;
        log->names[number] = name;
        log->keys[number] = std::move(keys);
        MsgCenter::singleton()->addReceiver(number, log, msg_selector(testing_support::MessageLog::receive));
    }

    // Delivers what was posted and hands the lines over.
    std::vector<std::string> delivered()
    {
        MsgCenter::singleton()->beforeOneScene();
        std::vector<std::string> lines;
        lines.swap(log->lines);
        return lines;
    }

    // A new item of the template at level 1, not registered.
    static Item* makeItem(unsigned templateId, int count = 1) { return testing_support::makeTestItem(templateId, count); }

    // A live monster of the template and rank, released at the end of the frame.
    static Monster* makeMonster(unsigned templateId, int rank)
    {
        auto* monster = new Monster();
        monster->autorelease();
        monster->setTemplate(EntityMgr::singleton()->getTemplate<MonsterTemplate>(templateId));
        monster->setRank(rank);
        return monster;
    }

    static void runLua(const std::string& chunk) { ScriptMgr::singleton()->runString(chunk); }

    testing_support::TempFolder folder;
    testing_support::OutputMaskGuard quiet { 0 };
    // Keeps the engine's debug lines (the tasks' floor ranges) off the console.
    engine::LogCapture engineLog;
    GameController* gc = nullptr;
    MyPlayer* player = nullptr;
    testing_support::MessageLog* log = nullptr;
};

} // namespace player_world
