// Fuzz target of the game functions of the script table `sw`: the input is decoded into calls of
// those functions from the running game's script state, each with up to eight arguments of every
// kind (numbers of every bit pattern, texts, booleans, unit tables with fuzzed "_ik" and "ik", hole
// and speaker tables, functions, nil), each in a protected call that must leave the stack as it
// was. The game then plays a few frames on what the calls did, the floor's bookkeeping must hold,
// the player's amounts must stay within their ranges, and the player's record must read back.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include <lua.hpp>

#include "engine/value.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/GameUse.h"
#include "fuzz/LuaSandbox.h"
#include "fuzz/RecordText.h"
#include "mylib/common/msgcenter.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Monster.h"

namespace
{

const char* const kFunctions[] = { "LocalString", "EnableSave", "IsSaveEnabled", "ShowMask", "HideMask", "ShowNode",
    "HideNode", "FloatMessage", "PauseRunningActions", "ResumeActions", "MessageOkCancel", "Dialog",
    "SetDialogCanTouch", "HideDialog", "IsStoryFinished", "SetStoryFinished", "GetStoryData", "SetStoryData",
    "IsFunctionUnlock", "SetFunctionUnlock", "OpenTower", "UseSkill", "IsSkillLearned", "GetSkillLevel", "SupplyPower",
    "SupplyBottle", "AddSkillPoint", "FindRoundMonster", "FindRoundMonsters", "FindRoundSpace", "GetMyPlayer",
    "GetFollowingPet", "HasFollowingPet", "GetFollowingPetID", "IsPackageFull", "GetPackageSpace", "GetItemsWithPage",
    "GetCurMap", "BreakMapObject", "VisibleMapObject", "RemoveTrigger", "SetPlayerOperable", "StopPlayerAction",
    "CloseWindowViews", "AddItemToPackage", "RemoveItemFromPackage", "GetItemCount", "AddGold", "AddDiamond",
    "LeaveTower", "TeleportTower", "AddMapObject", "FindMapObject", "AddMonster", "SetStoryTask", "ResetStoryTask",
    "IsStoryTaskExist", "MoveCamera", "NodeAnimate", "UnitAnimate", "PopDialog", "PopDialogInQueue",
    "GetQueuedPopDialogCount", "GetMonsterCount", "AddOwnPet", "RefreshShop", "GetItemTemplate", "GetMapTemplate" };
constexpr int kFunctionCount = int(sizeof kFunctions / sizeof kFunctions[0]);
static_assert(kFunctionCount == int(ScriptMgr::kGameFunctionCount), "every game function is called");

// Ids the shipped data knows, so that the calls reach past the lookups now and then.
const lua_Integer kKnownIDs[] = { 100001, 400001, 400030, 1001, 1002, 3001, 501, 502, 210012, 100000, 1, 2, 3, 4, 5 };
const char* const kWords[] = { "left", "right", "lefttop", "righttop", "idle", "die", "tower", "ccb/ui/tips-1-1",
    "open", "close", "fadein", "<rolename>", "<petname>", "" };
const char* const kKeys[] = { "_ik", "ik", "x", "y", "dw", "dh", "mw", "mh", "file" };

void pushValue(lua_State* L, fuzz::Parts& in, int depth);

void pushTable(lua_State* L, fuzz::Parts& in, int depth)
{
    lua_newtable(L);
    for (int n = in.byte() % 5; n > 0 && !in.empty(); --n) {
        lua_pushstring(L, kKeys[in.byte() % (sizeof kKeys / sizeof kKeys[0])]);
        pushValue(L, in, depth + 1);
        lua_rawset(L, -3);
    }
}

void pushValue(lua_State* L, fuzz::Parts& in, int depth)
{
    switch (in.byte() % 10) {
    case 0:
    case 1:
        fuzz::pushFuzzNumber(L, [&in] { return in.byte(); });
        return;
    case 2:
        lua_pushinteger(L, kKnownIDs[in.byte() % (sizeof kKnownIDs / sizeof kKnownIDs[0])]);
        return;
    case 3:
        lua_pushstring(L, kWords[in.byte() % (sizeof kWords / sizeof kWords[0])]);
        return;
    case 4: {
        std::string text = in.next();
        lua_pushlstring(L, text.data(), text.size());
        return;
    }
    case 5:
        lua_pushboolean(L, in.byte() & 1);
        return;
    case 6:
        if (depth < 3) {
            pushTable(L, in, depth);
            return;
        }
        lua_pushnil(L);
        return;
    case 7: {
        // A unit table of the hero or of a monster of the floor.
        lua_newtable(L);
        unsigned ik = 0;
        if (in.byte() & 1) {
            ik = GameController::singleton()->getMyPlayer()->getIndexKey();
        } else {
            int pick = in.byte() % 4;
            GameController::singleton()->getGameMap()->forEachMonster([&ik, &pick](Monster* monster) {
                ik = monster->getIndexKey();
                return pick-- > 0;
            });
        }
        lua_pushinteger(L, lua_Integer(ik));
        lua_setfield(L, -2, "_ik");
        return;
    }
    case 8:
        lua_pushcfunction(L, [](lua_State*) { return 0; });
        return;
    default:
        lua_pushnil(L);
        return;
    }
}

// A small floor of free tiles around the hero with a few monsters, the same for every input.
void resetFloor(GameMap* floor, MyPlayer* hero)
{
    floor->clearDungeon();
    for (int row = 5; row <= 15; ++row) {
        for (int col = 5; col <= 15; ++col) {
            MapTile tile;
            tile.kind = MAP_TILE_FLOOR;
            floor->setTile(col, row, tile);
        }
    }
    floor->setMinTile(TileCoord(5, 5));
    floor->setMaxTile(TileCoord(15, 15));
    hero->setTilePosition(TileCoord(10, 10), true);
    floor->addRandomMonster(1001, 1, 1, TileCoord(10, 11));
    floor->addRandomMonster(3001, 3, 1, TileCoord(11, 10));
}

void checkPlayer(MyPlayer* hero)
{
    FUZZ_CHECK(hero->getGold() >= 0 && hero->getGold() <= PLAYER_ASSET_CAP);
    FUZZ_CHECK(hero->getDiamond() >= 0 && hero->getDiamond() <= PLAYER_ASSET_CAP);
    FUZZ_CHECK(hero->getExtraSkillPoint() >= 0);
    FUZZ_CHECK(hero->getReturnPower() >= 0 && hero->getReturnPower() <= PLAYER_RETURN_POWER_CAP);
    FUZZ_CHECK(hero->getFinishedStoryCount() <= PLAYER_STORY_ENTRY_BOUND);
    FUZZ_CHECK(hero->getStoryDataCount() <= PLAYER_STORY_ENTRY_BOUND);
    FUZZ_CHECK(std::size_t(hero->getStoryTaskCount()) <= PLAYER_STORY_TASK_BOUND);
    FUZZ_CHECK(hero->getOwnPetCount() <= PLAYER_PET_BOUND);
    // What the calls left is saved and read back whole.
    MyPlayer* copy = EntityMgr::singleton()->createEntity<MyPlayer>(1);
    auto* record = dynamic_cast<engine::Dictionary*>(fuzz::readRecord(fuzz::printed(hero->pack())));
    FUZZ_CHECK(record && copy->unpack(record));
    FUZZ_CHECK(copy->getStoryDataCount() == hero->getStoryDataCount());
    FUZZ_CHECK(copy->getExtraSkillPoint() == hero->getExtraSkillPoint());
    copy->unpack(engine::Dictionary::create());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    GameMap* floor = fuzz::worldFloor();
    fuzz::KeptPlayer kept;
    GameController* controller = GameController::singleton();
    MyPlayer* hero = controller->getMyPlayer();
    ScriptMgr* scripts = ScriptMgr::singleton();
    lua_State* L = scripts->getLuaState();
    FUZZ_CHECK(L != nullptr);
    resetFloor(floor, hero);

    fuzz::Parts in(data, size);
    for (int call = 0; call < 24 && !in.empty(); ++call) {
        const int top = lua_gettop(L);
        lua_getglobal(L, "sw");
        FUZZ_CHECK(lua_type(L, -1) == LUA_TTABLE);
        lua_getfield(L, -1, kFunctions[in.byte() % kFunctionCount]);
        FUZZ_CHECK(lua_type(L, -1) == LUA_TFUNCTION);
        const int arguments = in.byte() % 9;
        for (int a = 0; a < arguments; ++a)
            pushValue(L, in, 0);
        if (lua_pcall(L, arguments, LUA_MULTRET, 0) != LUA_OK)
            FUZZ_CHECK(lua_type(L, -1) == LUA_TSTRING);
        lua_settop(L, top);
    }
    // The game plays on with what the calls left.
    for (int frame = 0; frame < 4; ++frame) {
        MsgCenter::singleton()->beforeOneScene();
        controller->update(1.0f / 30);
    }
    FUZZ_CHECK(lua_gettop(L) == 0);
    fuzz::checkFloorBookkeeping(*floor);
    checkPlayer(hero);
    floor->clearDungeon();
    return 0;
}
