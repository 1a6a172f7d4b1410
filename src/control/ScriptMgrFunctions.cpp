// The game functions of the script table `sw`. Every function reads its arguments first, with the
// raising readers for the required ones, before any object with a destructor exists in its frame:
// a wrong or missing required argument raises a script error in the calling script, whose
// protected call logs it, and nothing has changed. Extra arguments are ignored. Values are then
// held within the ranges of what they feed (ids, counts, amounts, positions, text lengths), a value
// outside being refused or clamped with a logged line, and the script gets a neutral result (nil,
// false, 0 or nothing) wherever the thing it names does not exist.
#include "src/control/ScriptMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/behavior.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/ViewNode.h"
#include "mylib/wrap/luautils.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/player/Shop.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/model/world/Unit.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/town/DialogView.h"
#include "src/view/frame/GameView.h"
#include "src/view/tower/MapObjectNode.h"
#include "src/view/frame/MaskView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/UnitNode.h"

namespace
{

// Texts a script hands to the screens, the story record or the message centre.
constexpr std::size_t kMaxScriptText = PLAYER_STORY_TEXT_BOUND;
// Positions, camera points and durations the scripts give.
constexpr double kMaxScriptCoordinate = 100000;
// This is one hour. clampNumber applies a bound to both signs, so a duration that must not be
// negative has to be raised to 0 by the caller as well, as LMoveCamera and LPopDialogInQueue do.
constexpr double kMaxScriptSeconds = 3600;
// Items one call may make of a kind that stacks.
constexpr int kMaxScriptItemCount = ITEM_MAX_ENTRY_COUNT;

constexpr float kFloatMessageSeconds = 3.0f;
// LOpenTower uses this level and the floor below as minimums, not as values to assign, so a player
// who is further on keeps what he has.
constexpr int kOpenTowerLevel = 50;
constexpr int kOpenTowerFloor = 100;
constexpr int kSupplyPower = 100;
constexpr int kItemsPerPage = PACKAGE_PAGE_SIZE;

// The message number is looked up by name on each call, so the name must match the one the
// receivers are registered under. The payload stays null for messages that carry no data.
void postMessage(const char* name, engine::Ref* payload = nullptr)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
}

// Logs a refused argument of a script function.
void refuse(const char* function, const char* what)
{
    // This only writes the log line and does not stop the script. The caller still has to return
    // or put in a clamped value after it.
    OutputString(OUTPUT_ERROR, 8, "lua %s: %s", function, what);
}

// A required integer as an id: a value outside the unsigned range names nothing (0).
unsigned checkID(lua_State* L, int index)
{
    // The range is tested while the value is still a lua_Integer, because a plain cast would wrap:
    // 4294967297 would become id 1 and -1 would become 4294967295. Here both give 0. A missing or
    // non-integer argument raises inside luaL_checkinteger and does not come back.
    const lua_Integer value = luaL_checkinteger(L, index);
    return value >= 0 && value <= lua_Integer(std::numeric_limits<unsigned>::max()) ? unsigned(value) : 0;
}

// A required integer held within [low, high], logged when it was outside.
int checkIntIn(lua_State* L, int index, int low, int high, const char* function)
{
    const lua_Integer value = luaL_checkinteger(L, index);
    // The comparison is made in the wide type before narrowing, so a huge value cannot wrap into
    // the range first. With the bounds 0 and PLAYER_ASSET_CAP that LAddGold passes, -50 is logged
    // and becomes 0. The caller goes on with the clamped value and is not told about it.
    if (value < low || value > high) {
        refuse(function, "integer argument out of range, clamped");
        return value < low ? low : high;
    }
    return int(value);
}

// A number held within [-bound, bound]; NaN reads as 0.
double clampNumber(lua_Number value, double bound)
{
    // NaN has to be caught first. Its comparisons are all false, so std::clamp would hand it back
    // unchanged, and a later conversion to int would be undefined. Ordinary values are cut at both
    // ends: with a bound of 100000, 250000 gives 100000 and -250000 gives -100000.
    if (std::isnan(value))
        return 0;
    return std::clamp<double>(value, -bound, bound);
}

double checkNumberIn(lua_State* L, int index, double bound)
{
    // A missing or non-numeric argument raises here. A value beyond the bound is cut without a
    // logged line, unlike in checkIntIn.
    return clampNumber(luaL_checknumber(L, index), bound);
}

// An on/off argument: a boolean as it is, a number on when not 0, nothing off, any other value as
// Lua takes it.
bool flagArg(lua_State* L, int index)
{
    // Lua itself counts the number 0 as true, so numbers are handled before lua_toboolean is
    // asked. 0 is off and 1 is on, while an empty string is on. An absent argument reads as off,
    // so EnableSave() without arguments turns saving off.
    if (lua_type(L, index) == LUA_TNUMBER)
        return lua_tonumber(L, index) != 0;
    return lua_toboolean(L, index) != 0;
}

// An optional argument counts only when the call has it and it is of its kind.
bool hasNumber(lua_State* L, int index)
{
    // The type is compared directly instead of using lua_isnumber, which would also accept a text
    // such as "5". An argument of the wrong kind therefore falls back to the caller's default
    // instead of raising.
    return lua_gettop(L) >= index && lua_type(L, index) == LUA_TNUMBER;
}

bool hasInteger(lua_State* L, int index)
{
    // lua_isinteger looks at how the number is stored, so 3 counts but 3.0 does not. For
    // LAddMonster this means a level of 3.0 is treated as not given and the level of the map is
    // used.
    return lua_gettop(L) >= index && lua_isinteger(L, index);
}

const char* optionalText(lua_State* L, int index, std::size_t* length = nullptr)
{
    // Numbers are turned away here, because lua_tolstring would convert such an argument to a
    // string in place on the stack. The returned pointer belongs to Lua and holds while the
    // argument stays on the stack, which is the whole run of the calling function.
    if (lua_gettop(L) < index || lua_type(L, index) != LUA_TSTRING)
        return nullptr;
    return lua_tolstring(L, index, length);
}

// A required text (a number is taken as its text); null, logged, when it is longer than the bound.
const char* checkText(lua_State* L, int index, const char* function)
{
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    // The length is in bytes, not characters. A missing argument raises, but one that is too long
    // comes back as null, so each caller has to test the pointer, and does so once its other
    // arguments are read.
    if (length > kMaxScriptText) {
        refuse(function, "text argument too long");
        return nullptr;
    }
    return text;
}

// An optional text within the bound; the fallback otherwise.
const char* optionalTextOr(lua_State* L, int index, const char* fallback)
{
    std::size_t length = 0;
    const char* text = optionalText(L, index, &length);
    // A text over the bound is replaced by the fallback without a logged line. Callers pass null
    // where they must tell an absent text from a given one, and an empty string where the text is
    // simply handed on.
    return text && length <= kMaxScriptText ? text : fallback;
}

// The "_ik" of a unit table, read without metamethods; 0 for anything else.
unsigned unitKey(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return 0;
    // Pushing the key moves the top of the stack, so index must be a positive position from the
    // bottom; a negative one would point at another slot by the time of the lua_rawget. The value
    // is copied out before the pop, which leaves the stack as it was found.
    lua_pushstring(L, "_ik");
    lua_rawget(L, index);
    lua_Integer ik = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
    lua_pop(L, 1);
    return ik > 0 && ik <= lua_Integer(std::numeric_limits<unsigned>::max()) ? unsigned(ik) : 0;
}

// A speaker: a unit table gives its "ik" (0 when absent), a text or number names the speaker.
// False for any other value.
bool readSpeaker(lua_State* L, int index, unsigned* ik, const char** name)
{
    *ik = 0;
    *name = nullptr;
    const int type = lua_type(L, index);
    // The key here is "ik", the one pushMonster and LGetFollowingPet write, so a table returned by
    // those functions can be passed on as the speaker. A table without a usable "ik" still counts
    // as a speaker and gives key 0 with a null name.
    if (type == LUA_TTABLE) {
        lua_pushstring(L, "ik");
        lua_rawget(L, index);
        const lua_Integer value = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
        lua_pop(L, 1);
        *ik = value > 0 && value <= lua_Integer(std::numeric_limits<unsigned>::max()) ? unsigned(value) : 0;
        return true;
    }
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        std::size_t length = 0;
        // For a number, lua_tolstring turns the stack slot itself into a string, and that slot
        // keeps the returned pointer valid for the caller. A name that is too long makes the
        // function return false without a logged line.
        const char* text = lua_tolstring(L, index, &length);
        if (length > kMaxScriptText)
            return false;
        *name = text;
        return true;
    }
    return false;
}

// The dialog side of a script's side word: "right" 1, "lefttop" 2, "righttop" 3, else 0.
int dialogSide(lua_State* L, int index)
{
    // A number does not count as a word here. A missing, misspelt or non-text side reads as 0 and
    // is not refused, while the two top sides come back as 2 and 3 and are then turned away by
    // dialogSideHeld.
    const char* word = lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : nullptr;
    if (!word)
        return 0;
    const std::string side(word);
    if (side == "right")
        return 1;
    if (side == "lefttop")
        return 2;
    if (side == "righttop")
        return 3;
    return 0;
}

// The talk dialogs exist for the left and the right side only.
bool dialogSideHeld(int side, const char* function)
{
    // The refusal is logged here, so callers just return. They ask this before casting the side to
    // DialogDirection and fetching a view.
    if (side == DIALOG_LEFT || side == DIALOG_RIGHT)
        return true;
    refuse(function, "no talk dialog for that side");
    return false;
}

GameController* controller()
{
    return GameController::singleton();
}

MyPlayer* player()
{
    // The result can be null, and the functions here test it before use. It is fetched anew on
    // each call and not kept, so no pointer to a player outlives the script call that asked for
    // it.
    return GameController::singleton()->getMyPlayer();
}

GameMap* floorMap()
{
    // Null when there is no current map. The functions below answer that with nil, an empty table,
    // zeros or no result at all, depending on what the script expects from them.
    return GameController::singleton()->getGameMap();
}

template <class T> T* entity(unsigned ik)
{
    // Key 0 stands for "no entity" throughout, which is what unitKey gives for a bad table, so the
    // lookup is skipped for it.
    return ik ? EntityMgr::singleton()->getEntity<T>(ik) : nullptr;
}

void setInteger(lua_State* L, const char* key, lua_Integer value)
{
    // The table to fill must be on top of the stack. The push moves it to -2, and lua_setfield
    // then removes the value, so the table is on top again and these setters can be called one
    // after another.
    lua_pushinteger(L, value);
    lua_setfield(L, -2, key);
}

void setNumber(lua_State* L, const char* key, lua_Number value)
{
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
}

void setText(lua_State* L, const char* key, const std::string& value)
{
    // The text is pushed with its length, so a zero byte inside it does not cut it short.
    lua_pushlstring(L, value.data(), value.size());
    lua_setfield(L, -2, key);
}

void pushText(lua_State* L, const std::string& value)
{
    lua_pushlstring(L, value.data(), value.size());
}

// {"id", "ik", "x", "y"} of a monster with its map position, or its tile with tile set.
void pushMonster(lua_State* L, Monster* monster, bool tile)
{
    lua_createtable(L, 0, 4);
    // A monster without a template reports id 0, and its other fields are still filled in. The
    // finished table is left on top of the stack, where LFindRoundMonster returns it and
    // LFindRoundMonsters stores it in a list.
    setInteger(L, "id", monster->getTemplate() ? monster->getTemplate()->getID() : 0);
    setInteger(L, "ik", monster->getIndexKey());
    // The same keys carry different units: LFindRoundMonster asks for map positions, written as
    // numbers, and LFindRoundMonsters for tiles, written as integers with the column in x and the
    // row in y.
    if (tile) {
        setInteger(L, "x", monster->getTilePos().col);
        setInteger(L, "y", monster->getTilePos().row);
    } else {
        setNumber(L, "x", monster->getMapPosition().x);
        setNumber(L, "y", monster->getMapPosition().y);
    }
}

// Sets the managed view's visibility; false when there is none.
engine::Node* managedNode(const char* name)
{
    // Looks a shown view up by its name and changes nothing. A null name, as checkText gives for a
    // text that is too long, leads to null as well, so callers have one pointer to test for both
    // cases.
    return name ? ViewNode::getManagedNode(name) : nullptr;
}

// A dialog payload of a speech bubble.
engine::Dictionary* popupPayload(unsigned ik, const std::string& name, const std::string& text, float seconds)
{
    // The values travel as strings, the seconds with six decimals, so the receiver has to parse
    // them back. A speaker is given by key or by name; the one not used is "0" or empty.
    auto* payload = engine::Dictionary::create();
    payload->setString("ik", StringWithFormat("%u", ik));
    payload->setString("name", name);
    payload->setString("cont", text);
    payload->setString("time", StringWithFormat("%f", double(seconds)));
    return payload;
}

// Runs the script's "OnMessageEnd"/"OnDialogEnd" with the outcome, on the state that is open when
// the box or the line ends (the one that asked may have been closed since).
void callScriptEnd(const char* function, int outcome)
{
    // The callback may run long after the script call that set it up, so the manager's existence
    // is asked before singleton() is called, and the script state is tested before the function is
    // run in it.
    if (!ScriptMgr::hasSingleton())
        return;
    ScriptMgr* scripts = ScriptMgr::singleton();
    if (scripts->isOpen())
        scripts->call(function, "d", outcome);
}

} // namespace

void ScriptMgr::openCustomLibs()
{
    static const luaL_Reg functions[] = {
        { "LocalString", LLocalString },
        { "EnableSave", LEnableSave },
        { "IsSaveEnabled", LIsSaveEnabled },
        { "ShowMask", LShowMask },
        { "HideMask", LHideMask },
        { "ShowNode", LShowNode },
        { "HideNode", LHideNode },
        { "FloatMessage", LFloatMessage },
        { "PauseRunningActions", LPauseRunningActions },
        { "ResumeActions", LResumeActions },
        { "MessageOkCancel", LMessageOkCancel },
        { "Dialog", LDialog },
        { "SetDialogCanTouch", LSetDialogCanTouch },
        { "HideDialog", LHideDialog },
        { "IsStoryFinished", LIsStoryFinished },
        { "SetStoryFinished", LSetStoryFinished },
        { "GetStoryData", LGetStoryData },
        { "SetStoryData", LSetStoryData },
        { "IsFunctionUnlock", LIsFunctionUnlock },
        { "SetFunctionUnlock", LSetFunctionUnlock },
        { "OpenTower", LOpenTower },
        { "UseSkill", LUseSkill },
        { "IsSkillLearned", LIsSkillLearned },
        { "GetSkillLevel", LGetSkillLevel },
        { "SupplyPower", LSupplyPower },
        { "SupplyBottle", LSupplyBottle },
        { "AddSkillPoint", LAddSkillPoint },
        { "FindRoundMonster", LFindRoundMonster },
        { "FindRoundMonsters", LFindRoundMonsters },
        { "FindRoundSpace", LFindRoundSpace },
        { "GetMyPlayer", LGetMyPlayer },
        { "GetFollowingPet", LGetFollowingPet },
        { "HasFollowingPet", LHasFollowingPet },
        { "GetFollowingPetID", LGetFollowingPetID },
        { "IsPackageFull", LIsPackageFull },
        { "GetPackageSpace", LGetPackageSpace },
        { "GetItemsWithPage", LGetItemsWithPage },
        { "GetCurMap", LGetCurMap },
        { "BreakMapObject", LBreakMapObject },
        { "VisibleMapObject", LVisibleMapObject },
        { "RemoveTrigger", LRemoveTrigger },
        { "SetPlayerOperable", LSetPlayerOperable },
        { "StopPlayerAction", LStopPlayerAction },
        { "CloseWindowViews", LCloseWindowViews },
        { "AddItemToPackage", LAddItemToPackage },
        { "RemoveItemFromPackage", LRemoveItemFromPackage },
        { "GetItemCount", LGetItemCount },
        { "AddGold", LAddGold },
        { "AddDiamond", LAddDiamond },
        { "LeaveTower", LLeaveTower },
        { "TeleportTower", LTeleportTower },
        { "AddMapObject", LAddMapObject },
        { "FindMapObject", LFindMapObject },
        { "AddMonster", LAddMonster },
        { "SetStoryTask", LSetStoryTask },
        { "ResetStoryTask", LResetStoryTask },
        { "IsStoryTaskExist", LIsStoryTaskExist },
        { "MoveCamera", LMoveCamera },
        { "NodeAnimate", LNodeAnimate },
        { "UnitAnimate", LUnitAnimate },
        { "PopDialog", LPopDialog },
        { "PopDialogInQueue", LPopDialogInQueue },
        { "GetQueuedPopDialogCount", LGetQueuedPopDialogCount },
        { "GetMonsterCount", LGetMonsterCount },
        { "AddOwnPet", LAddOwnPet },
        { "RefreshShop", LRefreshShop },
        { "GetItemTemplate", LGetItemTemplate },
        { "GetMapTemplate", LGetMapTemplate },
    };
    // Adding or removing a table entry stops the build until kGameFunctionCount is changed to
    // match. The order of the entries has no effect, since each one is stored under its own name.
    static_assert(sizeof functions / sizeof functions[0] == kGameFunctionCount, "the game's script functions");
    // The base has to run first, since the `sw` table that the loop below fills comes from it. _ls
    // is tested after this call because there may still be no state to work on.
    ScriptExecutor::openCustomLibs();
    if (!_ls)
        return;
    // The base leaves `sw` as a plain table; anything else means there is no table to add to.
    lua_getglobal(_ls, "sw");
    if (lua_type(_ls, -1) == LUA_TTABLE) {
        // An entry whose name the base has already put into the table replaces the base's
        // function.
        for (const luaL_Reg& entry : functions) {
            lua_pushcfunction(_ls, entry.func);
            lua_setfield(_ls, -2, entry.name);
        }
    }
    // lua_getglobal pushes one value whether or not it is a table, so the pop stands outside the
    // test. The two globals below are set in either case.
    lua_pop(_ls, 1);
    lua_pushboolean(_ls, 1);
    lua_setglobal(_ls, "APP_DIS");
    lua_pushboolean(_ls, 1);
    lua_setglobal(_ls, "INLAND_VERSION");
}

int ScriptMgr::LLocalString(lua_State* L)
{
    // The key must be a real text. A number or a missing argument gives an empty string and no
    // error, so a script can join the result to other text without testing it.
    const char* key = optionalText(L, 1);
    if (!key) {
        lua_pushliteral(L, "");
        return 1;
    }
    pushText(L, NewLocalStringMgr::singleton()->getString(key));
    return 1;
}

int ScriptMgr::LEnableSave(lua_State* L)
{
    controller()->setSaveEnabled(flagArg(L, 1));
    return 0;
}

int ScriptMgr::LIsSaveEnabled(lua_State* L)
{
    lua_pushboolean(L, controller()->getSaveEnabled());
    return 1;
}

int ScriptMgr::LShowMask(lua_State* L)
{
    // Too few arguments are logged and ignored here instead of raising, so the calling script
    // carries on with its next line.
    if (lua_gettop(L) < 2) {
        engine::debugLog("lua call C function '%s', not enough args!", "LShowMask");
        return 0;
    }
    const bool enabled = flagArg(L, 1);
    MaskView::showGuide(enabled, MaskView::readGuideHoles(L, 2));
    return 0;
}

int ScriptMgr::LHideMask(lua_State*)
{
    MaskView::hideGuide();
    return 0;
}

int ScriptMgr::LShowNode(lua_State* L)
{
    const char* file = checkText(L, 1, "ShowNode");
    const char* animation = checkText(L, 2, "ShowNode");
    const double x = hasNumber(L, 3) ? clampNumber(lua_tonumber(L, 3), kMaxScriptCoordinate) : 0;
    const double y = hasNumber(L, 4) ? clampNumber(lua_tonumber(L, 4), kMaxScriptCoordinate) : 0;
    const char* parent = optionalTextOr(L, 5, nullptr);
    const char* name = optionalTextOr(L, 6, nullptr);
    if (!file || !animation)
        return 0;
    // The name comes from a script and selects a layout to load, so it has to pass the executor's
    // file name check first. A refusal is logged and nothing is shown.
    if (!ScriptExecutor::isSafeScriptFileName(file)) {
        refuse("ShowNode", "layout file name refused");
        return 0;
    }
    // A parent that is not shown leaves the view on the overlay layer.
    if (parent && !ViewNode::getManagedNode(parent))
        parent = nullptr;
    // The name can still be null here, since the sixth argument is optional and has null as its
    // fallback. A missing or non-numeric position has become 0.
    ResMgr::singleton()->showViewNode(name, file, animation, engine::Vec2(float(x), float(y)), parent);
    return 0;
}

int ScriptMgr::LHideNode(lua_State* L)
{
    const char* name = checkText(L, 1, "HideNode");
    if (name)
        ResMgr::singleton()->hideViewNode(name);
    return 0;
}

int ScriptMgr::LFloatMessage(lua_State* L)
{
    const char* text = checkText(L, 1, "FloatMessage");
    if (text)
        FloatMessage::singleton()->add(text, kFloatMessageSeconds);
    return 0;
}

int ScriptMgr::LPauseRunningActions(lua_State*)
{
    ResMgr::singleton()->pauseRunningActions();
    return 0;
}

int ScriptMgr::LResumeActions(lua_State*)
{
    ResMgr::singleton()->resumeActions();
    return 0;
}

int ScriptMgr::LMessageOkCancel(lua_State* L)
{
    const char* title = checkText(L, 1, "MessageOkCancel");
    const char* content = optionalTextOr(L, 2, "");
    if (!title)
        return 0;
    // The call returns at once, and the answer reaches the script later through OnMessageEnd, with
    // 1 for confirm and 0 for cancel. The callbacks capture nothing, above all not L, whose state
    // may be closed by then. The view takes the content before the title, the reverse of the
    // script's argument order.
    MessageView::showWithConfirmCancel(
        content, title, [] { callScriptEnd("OnMessageEnd", 1); }, [] { callScriptEnd("OnMessageEnd", 0); }, "", "",
        true);
    return 0;
}

int ScriptMgr::LDialog(lua_State* L)
{
    // Too few arguments are logged and the script goes on, but a wrong type among the first four
    // still raises in checkText.
    if (lua_gettop(L) < 4) {
        engine::debugLog("lua call C function '%s', not enough args!", "LDialog");
        return 0;
    }
    const int side = dialogSide(L, 1);
    const char* talker = checkText(L, 2, "Dialog");
    const char* name = checkText(L, 3, "Dialog");
    const char* words = checkText(L, 4, "Dialog");
    // -1 stands for "no speed given" and also replaces NaN. showDialog changes the speed only for
    // values above 0, so 0 and negative numbers from a script leave the dialog's own speed in
    // place too.
    const double speed = hasNumber(L, 5) && !std::isnan(lua_tonumber(L, 5)) ? lua_tonumber(L, 5) : -1;
    const char* answer1 = optionalTextOr(L, 6, "");
    const char* answer2 = optionalTextOr(L, 7, "");
    if (!talker || !name || !words || !dialogSideHeld(side, "Dialog"))
        return 0;
    // A refused picture name is replaced by an empty one, so the line is still spoken and a script
    // waiting for OnDialogEnd is not left hanging. An empty name means no picture and skips the
    // check.
    if (*talker && !ScriptExecutor::isSafeScriptFileName(talker)) {
        refuse("Dialog", "talker picture refused");
        talker = "";
    }
    // The words pass through parseGameWord before they are shown, while the name and answers go on
    // as given. The cap on the speed works upwards only, so the -1 marker passes through it
    // unchanged.
    singleton()->showDialog(DialogDirection(side), talker, name, controller()->parseGameWord(words),
        float(std::min(speed, kMaxDialogSpeed)), answer1, answer2);
    return 0;
}

DialogView* ScriptMgr::showDialog(DialogDirection direction, const std::string& talker, const std::string& name,
    const std::string& words, float speed, const std::string& answer1, const std::string& answer2)
{
    DialogView* dialog = DialogView::instance(direction);
    if (!dialog)
        return nullptr;
    const bool setSpeed = speed > 0;
    // The view's speed is noted before this line's speed replaces it, and the replacement is made
    // before the line is shown. The noted value travels in the callback, which puts it back when
    // the line ends.
    const float savedSpeed = dialog->getPlaySpeed();
    if (setSpeed)
        dialog->setPlaySpeed(speed);
    // The dialog lives in the panel layer as long as the line does; the callback names it by side.
    return DialogView::show(direction, talker, name, words, answer1, answer2, [direction, setSpeed, savedSpeed](int r) {
        // The view is looked up again with find because the pointer from above may no longer be
        // valid when the line ends. Only plain values are captured. If the view has gone there is
        // nothing to restore, but the script is still told.
        if (setSpeed) {
            if (DialogView* shown = DialogView::find(direction))
                shown->setPlaySpeed(savedSpeed);
        }
        // The script is called after the speed is restored, because its OnDialogEnd may open the
        // next line at once. If the usual speed is 20 and this line ran at 50, the next line must
        // note 20; in the other order it would note 50 and later restore that.
        callScriptEnd("OnDialogEnd", r);
    });
}

int ScriptMgr::LSetDialogCanTouch(lua_State* L)
{
    const int side = dialogSide(L, 1);
    const bool on = flagArg(L, 2);
    if (!dialogSideHeld(side, "SetDialogCanTouch"))
        return 0;
    if (DialogView* dialog = DialogView::instance(DialogDirection(side)))
        dialog->setCanTouch(on);
    return 0;
}

int ScriptMgr::LHideDialog(lua_State* L)
{
    // This does not go through dialogSide, because here an absent or unknown word means every
    // dialog. "lefttop", for example, hides them all as well.
    const char* side = optionalText(L, 1);
    const std::string word = side ? side : "";
    if (word == "left")
        DialogView::hide(DIALOG_LEFT);
    else if (word == "right")
        DialogView::hide(DIALOG_RIGHT);
    else
        DialogView::hideAll();
    return 0;
}

int ScriptMgr::LIsStoryFinished(lua_State* L)
{
    const unsigned id = checkID(L, 1);
    MyPlayer* me = player();
    lua_pushboolean(L, me && me->isStoryFinished(id));
    return 1;
}

int ScriptMgr::LSetStoryFinished(lua_State* L)
{
    const unsigned id = checkID(L, 1);
    const bool on = flagArg(L, 2);
    MyPlayer* me = player();
    if (!me)
        return 0;
    // The bound applies to new entries alone. With a full record, a story already marked finished
    // can be set again, and any story can be cleared.
    if (on && !me->isStoryFinished(id) && me->getFinishedStoryCount() >= PLAYER_STORY_ENTRY_BOUND) {
        refuse("SetStoryFinished", "the record holds no more finished stories");
        return 0;
    }
    me->setStoryFinished(id, on);
    return 0;
}

int ScriptMgr::LGetStoryData(lua_State* L)
{
    const char* key = checkText(L, 1, "GetStoryData");
    MyPlayer* me = player();
    if (!key || !me) {
        lua_pushliteral(L, "");
        return 1;
    }
    pushText(L, me->getStoryData(key));
    return 1;
}

int ScriptMgr::LSetStoryData(lua_State* L)
{
    const char* key = checkText(L, 1, "SetStoryData");
    const char* value = optionalTextOr(L, 2, "");
    MyPlayer* me = player();
    if (!key || !me)
        return 0;
    const std::string name(key);
    // An empty stored text counts as "not held", which is also what a script reads for an unknown
    // key. At the bound, a key that holds text can still be changed, and writing an empty value is
    // let through because it needs no new entry.
    if (*value && me->getStoryData(name).empty() && me->getStoryDataCount() >= PLAYER_STORY_ENTRY_BOUND) {
        refuse("SetStoryData", "the record holds no more story data");
        return 0;
    }
    me->setStoryData(name, value);
    return 0;
}

int ScriptMgr::LIsFunctionUnlock(lua_State* L)
{
    const lua_Integer function = luaL_checkinteger(L, 1);
    // The mask keeps the number within 0 to 63 by wrapping instead of refusing: 64 reads as 0, 65
    // as 1 and -1 as 63. LSetFunctionUnlock masks in the same way, so both reach the same entry
    // for the same argument.
    lua_pushboolean(L, controller()->isFunctionUnlocked(int(function & 63)));
    return 1;
}

int ScriptMgr::LSetFunctionUnlock(lua_State* L)
{
    const lua_Integer function = luaL_checkinteger(L, 1);
    const bool on = flagArg(L, 2);
    controller()->setFunctionUnlock(int(function & 63), on);
    // The message goes out after the state has changed, so a receiver that asks for it sees the
    // new value. It is also sent when the call changed nothing.
    postMessage("C_FUNCTION_UNLOCK");
    return 0;
}

int ScriptMgr::LOpenTower(lua_State*)
{
    MyPlayer* me = player();
    if (!me)
        return 0;
    // The larger value wins: a highest level of 30 becomes 50, and one of 60 stays 60. The floor
    // below works the same way.
    me->setMaxLevel(std::max(me->getMaxLevel(), kOpenTowerLevel));
    me->setMaxFloor(std::max(me->getMaxFloor(), kOpenTowerFloor));
    return 0;
}

int ScriptMgr::LUseSkill(lua_State* L)
{
    const unsigned skillID = checkID(L, 1);
    const unsigned userIK = unitKey(L, 2);
    const unsigned targetIK = unitKey(L, 3);
    Unit* src = entity<Unit>(userIK);
    Unit* tgt = entity<Unit>(targetIK);
    // A dead unit is treated like a missing one, for the user as well as the target. The check
    // below then ends the call unless both are left.
    if (src && src->isDead())
        src = nullptr;
    if (tgt && tgt->isDead())
        tgt = nullptr;
    MYLIB_CHECK_RETURN(src && tgt, 0);
    SkillMgr::singleton()->use(skillID, 1, src, tgt);
    return 0;
}

int ScriptMgr::LIsSkillLearned(lua_State* L)
{
    const unsigned skillID = checkID(L, 1);
    MyPlayer* me = player();
    lua_pushboolean(L, me && me->getOwnSkill(skillID) != nullptr);
    return 1;
}

int ScriptMgr::LGetSkillLevel(lua_State* L)
{
    const unsigned skillID = checkID(L, 1);
    MyPlayer* me = player();
    // Scripts see the level one lower than the player object gives it: 1 reads as 0 and 0 reads as
    // -1, which is also the answer when there is no player.
    lua_pushinteger(L, me ? lua_Integer(me->getFinSkillLevel(skillID)) - 1 : -1);
    return 1;
}

int ScriptMgr::LSupplyPower(lua_State*)
{
    MyPlayer* me = player();
    if (!me)
        return 0;
    const int added = me->addReturnPower(kSupplyPower);
    // The notice carries the amount that addReturnPower returned, which need not be kSupplyPower,
    // and it is left out when nothing was added.
    if (added > 0)
        controller()->notifyAddReturnPower(added, 0);
    return 0;
}

int ScriptMgr::LSupplyBottle(lua_State*)
{
    MyPlayer* me = player();
    if (!me)
        return 0;
    // The array is indexed with BOTTLE_RED and BOTTLE_BLUE, so these must be 0 and 1. Each bottle
    // is given its full limit as the amount to add, without looking at the present stock.
    int limits[2] = { 0, 0 };
    me->getBottleLimit(limits);
    me->addBottle(BOTTLE_RED, limits[BOTTLE_RED]);
    me->addBottle(BOTTLE_BLUE, limits[BOTTLE_BLUE]);
    controller()->notifyObtainBottle(BOTTLE_RED, 0);
    controller()->notifyObtainBottle(BOTTLE_BLUE, 0);
    controller()->notifyPlayerAssetChange();
    return 0;
}

int ScriptMgr::LAddSkillPoint(lua_State* L)
{
    // Negative counts are allowed and take points away. The lower end is the negated maximum and
    // not the minimum of int, so the count can change sign without overflow.
    const int count
        = checkIntIn(L, 1, -std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), "AddSkillPoint");
    MyPlayer* me = player();
    if (!me)
        return 0;
    me->addExtraSkillPoint(count);
    controller()->notifyPlayerAttribChange();
    return 0;
}

int ScriptMgr::LFindRoundMonster(lua_State* L)
{
    GameMap* map = floorMap();
    // No map and no monster found give the same answer, nil, so a script needs one test.
    Monster* monster = map ? map->findRoundMonster() : nullptr;
    if (!monster) {
        lua_pushnil(L);
        return 1;
    }
    pushMonster(L, monster, false);
    return 1;
}

int ScriptMgr::LFindRoundMonsters(lua_State* L)
{
    GameMap* map = floorMap();
    if (!map) {
        lua_newtable(L);
        return 1;
    }
    // The search hands over a reference on each monster.
    engine::RefVector<Monster> monsters;
    // The vector takes hold of the monster before the search's reference is dropped. The other way
    // round, the release could destroy a monster that nothing else holds. Afterwards the vector
    // keeps each one alive until the tables are filled.
    for (Monster* monster : map->findRoundMonsters()) {
        monsters.pushBack(monster);
        monster->release();
    }
    lua_createtable(L, int(monsters.size()), 0);
    // Lua lists start at 1. lua_rawseti removes the monster's table after storing it, so the list
    // is on top again for the next round. With no monsters the script gets an empty table, not nil
    // as from FindRoundMonster.
    lua_Integer index = 1;
    for (Monster* monster : monsters) {
        pushMonster(L, monster, true);
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int ScriptMgr::LFindRoundSpace(lua_State* L)
{
    GameMap* map = floorMap();
    MyPlayer* me = player();
    if (!map || !me) {
        lua_pushnil(L);
        return 1;
    }
    // The four neighbouring tiles are tried in a fixed order: left, right, then the row before and
    // the row after. Diagonals are left out. With the player at column 5, row 5 and the tile at 4,
    // 5 blocked, the answer is 6, 5 if that one is free. If none is, the script gets nil.
    const TileCoord at = me->getTilePos();
    const TileCoord around[4] = { TileCoord(at.col - 1, at.row), TileCoord(at.col + 1, at.row),
        TileCoord(at.col, at.row - 1), TileCoord(at.col, at.row + 1) };
    for (const TileCoord& tile : around) {
        if (map->checkPassable(tile) == 0) {
            lua_createtable(L, 0, 2);
            setInteger(L, "col", tile.col);
            setInteger(L, "row", tile.row);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

int ScriptMgr::LGetMyPlayer(lua_State* L)
{
    MyPlayer* me = player();
    // The size covers the twelve fixed fields and up to four skills. Without a player the table is
    // returned empty, so a script can index the result at once and finds each field nil.
    lua_createtable(L, 0, 16);
    if (!me)
        return 1;
    setInteger(L, "lv", me->getLevel());
    setInteger(L, "x", me->getTilePos().col);
    setInteger(L, "y", me->getTilePos().row);
    setInteger(L, "cur_hp", me->getCurHP());
    setInteger(L, "max_hp", me->getFinMaxHP());
    setInteger(L, "cur_mp", me->getCurMP());
    setInteger(L, "max_mp", me->getFinMaxMP());
    setInteger(L, "cur_skpt", me->getAvailableSkillPoint());
    setInteger(L, "cur_red", me->getBottle(BOTTLE_RED));
    setInteger(L, "cur_blue", me->getBottle(BOTTLE_BLUE));
    setInteger(L, "power", me->getReturnPower());
    setInteger(L, "max_floor", me->getMaxFloor());
    int slot = 0;
    // Empty places are skipped and do not use up a number. With skills at index 0 and 2 and
    // nothing at 1, the script sees fight_skill1 and fight_skill2, so the number is not the place
    // in the player's own list.
    for (int i = 0; i < me->getFightSkillCount() && slot < 4; ++i) {
        HeroSkill* skill = me->getFightSkillWithIndex(i);
        if (!skill || skill->getSkillID() == 0)
            continue;
        ++slot;
        setInteger(L, StringWithFormat("fight_skill%d", slot).c_str(), skill->getSkillID());
    }
    return 1;
}

int ScriptMgr::LGetFollowingPet(lua_State* L)
{
    MyPlayer* me = player();
    Pet* pet = me ? me->getFollowingPet() : nullptr;
    if (!pet) {
        lua_pushnil(L);
        return 1;
    }
    // The template may be missing. The pet is then still reported, with id 0 and empty head and
    // name, while key, tile, level, star and gene come from the pet itself.
    PetTemplate* temp = pet->getTemplate();
    lua_createtable(L, 0, 9);
    setInteger(L, "id", temp ? temp->getID() : 0);
    setInteger(L, "ik", pet->getIndexKey());
    setInteger(L, "col", pet->getTilePos().col);
    setInteger(L, "row", pet->getTilePos().row);
    setInteger(L, "lv", pet->getLevel());
    setInteger(L, "star", pet->getStar());
    setInteger(L, "gene", pet->getGeneCount());
    setText(L, "head", temp ? temp->getBigHead() : std::string());
    setText(L, "name", temp ? temp->getName() : std::string());
    return 1;
}

int ScriptMgr::LHasFollowingPet(lua_State* L)
{
    MyPlayer* me = player();
    lua_pushboolean(L, me && me->getFollowingPet());
    return 1;
}

int ScriptMgr::LGetFollowingPetID(lua_State* L)
{
    MyPlayer* me = player();
    Pet* pet = me ? me->getFollowingPet() : nullptr;
    lua_pushinteger(L, pet && pet->getTemplate() ? lua_Integer(pet->getTemplate()->getID()) : 0);
    return 1;
}

int ScriptMgr::LIsPackageFull(lua_State* L)
{
    MyPlayer* me = player();
    lua_pushboolean(L, me && me->isPackageFull());
    return 1;
}

int ScriptMgr::LGetPackageSpace(lua_State* L)
{
    MyPlayer* me = player();
    // Without a player the space is 0 although IsPackageFull answers false, so a script cannot
    // take one as the opposite of the other in that state.
    lua_pushinteger(L, me ? me->getPackageSpace() : 0);
    return 1;
}

int ScriptMgr::LGetItemsWithPage(lua_State* L)
{
    const lua_Integer page = luaL_checkinteger(L, 1);
    MyPlayer* me = player();
    lua_newtable(L);
    if (!me)
        return 1;
    lua_Integer index = 1;
    // Any page below 1 asks for the equipment pieces instead of the bag. The lambda appends to the
    // list on top of the stack, so pushEquipment has to leave exactly one value for lua_rawseti to
    // take.
    if (page < 1) {
        me->forEachPageEquipment([L, &index](Equipment* piece) {
            pushEquipment(L, piece);
            lua_rawseti(L, -2, index++);
            return true;
        });
        return 1;
    }
    Package* bag = me->getPackage();
    // The count serves as the limit for the start position. The page is held to count + 1 before
    // it is multiplied, so a huge page number cannot overflow. With 5 items, page 1000 is read as
    // 6, the product is cut back to 5 and the list stays empty.
    const int count = bag->getItemCount();
    // Pages beyond the bag start past its end; the product is taken wide.
    const int64_t first
        = std::min<int64_t>((int64_t(std::min<lua_Integer>(page, count + 1)) - 1) * kItemsPerPage, count);
    for (int64_t i = first; i < count; ++i) {
        pushItemTable(L, bag->getItemWithIndex(int(i)));
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int ScriptMgr::LGetCurMap(lua_State* L)
{
    GameMap* map = floorMap();
    MapTemplate* temp = map ? map->getTemplate() : nullptr;
    lua_createtable(L, 0, 2);
    // Without a map the id is 0 and "lv" is left out, so it reads as nil in the script.
    setInteger(L, "id", temp ? temp->getID() : 0);
    if (temp)
        setInteger(L, "lv", temp->getLevel());
    return 1;
}

int ScriptMgr::LBreakMapObject(lua_State* L)
{
    const char* nodeName = checkText(L, 1, "BreakMapObject");
    const bool state = flagArg(L, 2);
    // The script names a view, and the view leads to the object through its key. The cast gives
    // null for a null pointer too, so a refused name, a view that is not shown and a view of
    // another kind all end at the same check.
    auto* node = dynamic_cast<MapObjectNode*>(managedNode(nodeName));
    MYLIB_CHECK_RETURN(node, 0);
    const unsigned ik = node->getObjectIK();
    MapObject* obj = entity<MapObject>(ik);
    MYLIB_CHECK_RETURN(obj, 0);
    // setBroken comes first because the obstacle test after it must see the new state. An object
    // that no longer blocks the way once switched is taken off the map, while one that still does
    // stays there.
    if (obj->isBroken() != state) {
        obj->setBroken(state);
        if (!obj->isObstacle()) {
            if (GameMap* map = floorMap())
                map->removeMapObject(obj);
        }
    }
    // This is sent even when the object was already in the wanted state. It uses the key read
    // earlier and not the object, which may have gone with its removal from the map.
    controller()->notifySwitchMapObject(ik, state);
    return 0;
}

int ScriptMgr::LVisibleMapObject(lua_State* L)
{
    const char* nodeName = checkText(L, 1, "VisibleMapObject");
    const bool visible = flagArg(L, 2);
    engine::Node* node = managedNode(nodeName);
    MYLIB_CHECK_RETURN(node, 0);
    // This changes the view alone. The map object behind it is left as it is, so hiding it this
    // way does not clear a blocked tile.
    node->setVisible(visible);
    return 0;
}

int ScriptMgr::LRemoveTrigger(lua_State* L)
{
    const char* name = checkText(L, 1, "RemoveTrigger");
    GameMap* map = floorMap();
    if (!name || !map)
        return 0;
    if (MapTrigger* trigger = map->findTriggerWithName(name))
        map->removeMapTrigger(trigger);
    return 0;
}

int ScriptMgr::LSetPlayerOperable(lua_State* L)
{
    const bool on = flagArg(L, 1);
    if (MyPlayer* me = player())
        me->setOperable(on);
    return 0;
}

int ScriptMgr::LStopPlayerAction(lua_State*)
{
    MyPlayer* me = player();
    if (me && me->getBehaviorChain())
        me->getBehaviorChain()->cancelAllBehaviors();
    return 0;
}

int ScriptMgr::LCloseWindowViews(lua_State*)
{
    // If no view is registered as "tower", or it is of another type, the cast gives null and the
    // call does nothing.
    if (auto* tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower")))
        tower->closeWindows();
    return 0;
}

int ScriptMgr::LAddItemToPackage(lua_State* L)
{
    const unsigned itemID = checkID(L, 1);
    const bool hasLevel = hasNumber(L, 2);
    const double level = hasLevel ? clampNumber(lua_tonumber(L, 2), MONSTER_MAX_LEVEL) : 0;
    const double count = hasNumber(L, 3) ? clampNumber(lua_tonumber(L, 3), kMaxScriptItemCount) : 1;
    MyPlayer* me = player();
    if (!me)
        return 0;
    auto* data = engine::Dictionary::create();
    data->setString("id", StringWithFormat("%u", itemID));
    // A given level is cut to a whole number and raised to at least 1, so 0.5 and -3 both become
    // 1. Without one the item gets the player's own level. Both values are passed as strings, the
    // form in which the item data is built here.
    data->setString("lv", StringWithFormat("%d", hasLevel ? std::max(1, int(level)) : me->getLevel()));
    Item* item = Item::createWithIDAndData(itemID, data);
    if (!item) {
        refuse("AddItemToPackage", "no such item");
        return 0;
    }
    // The count is set for non-equipment items only; for equipment the script's third argument has
    // no effect. Other items get at least 1, and the clamp above has already held the upper end.
    if (!isEquipmentItemType(item->getItemType()))
        item->setCount(std::max(1, int(count)));
    // The item is checked before it is added, and just two results are acted on: 0 adds it, and
    // 200 hands it to cleanPackageForItem. Any other code leaves the package alone. The script
    // gets no return value in any of these cases.
    const int code = me->checkObtainItem(item);
    if (code == 0) {
        // The returned item can be null, so the congratulation view is given the one created above
        // in that case. The package notice goes out after the addition, so receivers find the item
        // in place.
        Item* held = me->addNewItemToPackage(ASSET_OP_SCRIPT, item);
        controller()->notifyPackageChange();
        if (CongratulationView* shown = CongratulationView::singleton())
            shown->showWithItem(held ? held : item);
    } else if (code == 200) {
        me->cleanPackageForItem(ASSET_OP_SCRIPT, item);
    }
    return 0;
}

int ScriptMgr::LRemoveItemFromPackage(lua_State* L)
{
    const unsigned itemID = checkID(L, 1);
    const int count = checkIntIn(L, 2, 0, std::numeric_limits<int>::max(), "RemoveItemFromPackage");
    MyPlayer* me = player();
    // A negative count has already been logged and clamped to 0, and it ends here together with a
    // plain 0, before any notice or floating message.
    if (!me || count < 1)
        return 0;
    me->removeItemFromPackage(ASSET_OP_SCRIPT, itemID, count, nullptr);
    controller()->notifyPackageChange();
    const std::string format = NewLocalStringMgr::singleton()->getString("useful_074");
    const std::string asset = ResMgr::getAssetString(GameAsset(ASSET_ITEM, itemID, count), 0.7f);
    FloatMessage::singleton()->add(FormatFirstValue(format, asset), kFloatMessageSeconds);
    return 0;
}

int ScriptMgr::LGetItemCount(lua_State* L)
{
    const unsigned itemID = checkID(L, 1);
    MyPlayer* me = player();
    lua_pushinteger(L, me ? me->findItemCountWithID(itemID) : 0);
    return 1;
}

int ScriptMgr::LAddGold(lua_State* L)
{
    // The lower end is 0, so a script cannot take gold away with this: -50 is logged and becomes
    // 0. The call still goes on and announces an amount of 0.
    const int amount = checkIntIn(L, 1, 0, PLAYER_ASSET_CAP, "AddGold");
    MyPlayer* me = player();
    if (!me)
        return 0;
    me->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_GOLD, 0, amount), true);
    // Gold goes in the second place here and diamonds in the third place in LAddDiamond; the
    // unused places stay 0.
    controller()->notifyObtainBaseAsset(0, amount, 0);
    return 0;
}

int ScriptMgr::LAddDiamond(lua_State* L)
{
    const int amount = checkIntIn(L, 1, 0, PLAYER_ASSET_CAP, "AddDiamond");
    MyPlayer* me = player();
    if (!me)
        return 0;
    me->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_DIAMOND, 0, amount), true);
    controller()->notifyObtainBaseAsset(0, 0, amount);
    return 0;
}

int ScriptMgr::LLeaveTower(lua_State*)
{
    postMessage("C_FORCE_RETURN_CITY");
    return 0;
}

int ScriptMgr::LTeleportTower(lua_State* L)
{
    const unsigned mapID = checkID(L, 1);
    const bool first = flagArg(L, 2);
    // The floor must have a template before the message is posted, so an unknown id is logged here
    // and does not reach the receivers. The move itself is left to whoever handles the message.
    if (!EntityMgr::singleton()->getTemplate<MapTemplate>(mapID)) {
        refuse("TeleportTower", "no such floor");
        return 0;
    }
    auto* payload = engine::Dictionary::create();
    payload->setString("map", StringWithFormat("%u", mapID));
    payload->setString("first", StringWithFormat("%d", first ? 1 : 0));
    postMessage("C_TELEPORT_TOWER", payload);
    return 0;
}

int ScriptMgr::LAddMapObject(lua_State* L)
{
    const int type = checkIntIn(L, 1, 0, std::numeric_limits<int>::max(), "AddMapObject");
    const char* name = optionalTextOr(L, 2, nullptr);
    const int param = hasInteger(L, 3) ? int(std::clamp<lua_Integer>(
                          lua_tointeger(L, 3), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
                                       : 0;
    TileCoord tile;
    // The tile counts only when both coordinates are numbers; with one missing, the default
    // TileCoord is passed on. The conversion cuts towards zero, so 3.9 gives 3, and NaN has
    // already become 0.
    if (hasNumber(L, 4) && hasNumber(L, 5))
        tile = TileCoord(
            int(clampNumber(lua_tonumber(L, 4), MAP_GRID_SIZE)), int(clampNumber(lua_tonumber(L, 5), MAP_GRID_SIZE)));
    GameMap* map = floorMap();
    // Outside the tower the function returns no value, while a failed placement below returns an
    // explicit nil. An assignment in the script sees nil in both cases.
    if (!controller()->isInTower() || !map)
        return 0;
    MapObject* object = map->addRandomObject(type, param, tile);
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    if (name)
        object->setKeyName(name);
    // The name is set before this notice, so a receiver that looks the object up by its key
    // already finds it under the script's name.
    controller()->notifyAddMapObject(object->getIndexKey());
    lua_createtable(L, 0, 4);
    setNumber(L, "x", object->getMapPosition().x);
    setNumber(L, "y", object->getMapPosition().y);
    setInteger(L, "col", object->getTilePosition().col);
    setInteger(L, "row", object->getTilePosition().row);
    return 1;
}

int ScriptMgr::LFindMapObject(lua_State* L)
{
    const char* name = checkText(L, 1, "FindMapObject");
    GameMap* map = floorMap();
    if (!controller()->isInTower() || !map)
        return 0;
    // A name that was refused as too long is not searched for and ends in the same nil as one that
    // matches nothing.
    MapObject* object = name ? map->findMapObjectWithName(name) : nullptr;
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, 0, 2);
    setInteger(L, "col", object->getTilePosition().col);
    setInteger(L, "row", object->getTilePosition().row);
    return 1;
}

int ScriptMgr::LAddMonster(lua_State* L)
{
    const unsigned monsterID = checkID(L, 1);
    const int rank = checkIntIn(L, 2, 0, std::numeric_limits<int>::max(), "AddMonster");
    const bool hasLevel = hasInteger(L, 3);
    // The level is held to 0 at the low end and MONSTER_MAX_LEVEL at the high end without a logged
    // line. If it was not given, the 0 here is unused, because the call below takes the level of
    // the map instead.
    const int level = hasLevel ? int(std::clamp<lua_Integer>(lua_tointeger(L, 3), 0, MONSTER_MAX_LEVEL)) : 0;
    TileCoord tile;
    if (hasNumber(L, 4) && hasNumber(L, 5))
        tile = TileCoord(
            int(clampNumber(lua_tonumber(L, 4), MAP_GRID_SIZE)), int(clampNumber(lua_tonumber(L, 5), MAP_GRID_SIZE)));
    GameMap* map = floorMap();
    if (!controller()->isInTower() || !map)
        return 0;
    Monster* monster = map->addRandomMonster(monsterID, rank, hasLevel ? level : map->getMapLevel(), tile);
    if (!monster) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // The message follows the successful placement and carries just the key as text, so the
    // receiver has to look the monster up itself. The script gets true or false, or no value
    // outside the tower.
    auto* payload = engine::Dictionary::create();
    payload->setString("ik", StringWithFormat("%u", monster->getIndexKey()));
    postMessage("C_ADD_MAP_MONSTER", payload);
    lua_pushboolean(L, 1);
    return 1;
}

int ScriptMgr::LSetStoryTask(lua_State* L)
{
    const lua_Integer type = luaL_checkinteger(L, 1);
    const char* icon = optionalTextOr(L, 2, "");
    const char* title = checkText(L, 3, "SetStoryTask");
    const char* description = checkText(L, 4, "SetStoryTask");
    const char* goal = optionalTextOr(L, 5, "");
    const char* reward = optionalTextOr(L, 6, "");
    MyPlayer* me = player();
    if (!title || !description || !me)
        return 0;
    // The type is tested as a lua_Integer before the cast, since a larger value would be narrowed
    // to some other type and overwrite that task.
    if (type < std::numeric_limits<int>::min() || type > std::numeric_limits<int>::max()) {
        refuse("SetStoryTask", "no such task type");
        return 0;
    }
    // The bound counts for a type the record does not hold yet. Setting a type that exists goes
    // through even when the record is full.
    if (!me->isStoryTaskExist(StoryTaskType(type)) && std::size_t(me->getStoryTaskCount()) >= PLAYER_STORY_TASK_BOUND) {
        refuse("SetStoryTask", "the record holds no more story tasks");
        return 0;
    }
    me->setStoryTask(StoryTaskType(type), icon, title, description, goal, reward);
    return 0;
}

int ScriptMgr::LResetStoryTask(lua_State* L)
{
    const lua_Integer type = luaL_checkinteger(L, 1);
    MyPlayer* me = player();
    if (me && type >= std::numeric_limits<int>::min() && type <= std::numeric_limits<int>::max())
        me->resetStoryTask(StoryTaskType(type));
    return 0;
}

int ScriptMgr::LIsStoryTaskExist(lua_State* L)
{
    const lua_Integer type = luaL_checkinteger(L, 1);
    MyPlayer* me = player();
    // The order of the conditions matters: the player is tested before use and the range before
    // the cast, so a type outside int answers false.
    lua_pushboolean(L,
        me && type >= std::numeric_limits<int>::min() && type <= std::numeric_limits<int>::max()
            && me->isStoryTaskExist(StoryTaskType(type)));
    return 1;
}

int ScriptMgr::LMoveCamera(lua_State* L)
{
    const double bx = checkNumberIn(L, 1, kMaxScriptCoordinate);
    const double by = checkNumberIn(L, 2, kMaxScriptCoordinate);
    const double ex = checkNumberIn(L, 3, kMaxScriptCoordinate);
    const double ey = checkNumberIn(L, 4, kMaxScriptCoordinate);
    // The duration ends up between 0 and 3600 seconds: -2 and NaN give 0, and 5000 gives 3600. The
    // five leading arguments are required and raise when missing, while fade and rate have
    // defaults.
    const double t = std::max(0.0, checkNumberIn(L, 5, kMaxScriptSeconds));
    const char* fade = optionalTextOr(L, 6, "");
    const double rate = hasNumber(L, 7) ? clampNumber(lua_tonumber(L, 7), kMaxScriptCoordinate) : 2;
    auto* payload = engine::Dictionary::create();
    // The numbers are sent as text with six decimals under the keys the receiver reads, so a key
    // renamed here must be renamed there too.
    payload->setString("bx", StringWithFormat("%f", bx));
    payload->setString("by", StringWithFormat("%f", by));
    payload->setString("ex", StringWithFormat("%f", ex));
    payload->setString("ey", StringWithFormat("%f", ey));
    payload->setString("t", StringWithFormat("%f", t));
    payload->setString("rate", StringWithFormat("%f", rate));
    payload->setString("fade", fade);
    postMessage("C_MOVE_CAMERA", payload);
    return 0;
}

int ScriptMgr::LNodeAnimate(lua_State* L)
{
    const char* nodeName = checkText(L, 1, "NodeAnimate");
    const char* animation = checkText(L, 2, "NodeAnimate");
    // The cast turns away managed nodes that are not a ViewNode and so cannot run a named
    // animation. A missing view or a refused text ends the call quietly.
    auto* view = dynamic_cast<ViewNode*>(managedNode(nodeName));
    if (view && animation)
        view->runAnimation(animation);
    return 0;
}

int ScriptMgr::LUnitAnimate(lua_State* L)
{
    const char* nodeName = checkText(L, 1, "UnitAnimate");
    const char* animation = checkText(L, 2, "UnitAnimate");
    auto* unit = dynamic_cast<UnitNode*>(managedNode(nodeName));
    if (!unit || !animation)
        return 0;
    const std::string word(animation);
    // Two words are known; any other is ignored without a logged line.
    if (word == "idle")
        unit->idleAnimate();
    else if (word == "die")
        unit->dieAnimate();
    return 0;
}

int ScriptMgr::LPopDialog(lua_State* L)
{
    unsigned ik = 0;
    const char* name = nullptr;
    // An unfit speaker does not raise and is only remembered here, so the text is still read and a
    // missing one raises before the function gives up.
    const bool speaker = readSpeaker(L, 1, &ik, &name);
    const char* text = checkText(L, 2, "PopDialog");
    const double seconds = hasNumber(L, 3) ? clampNumber(lua_tonumber(L, 3), kMaxScriptSeconds) : 5;
    if (!speaker || !text)
        return 0;
    // The name is null when the speaker was a table. It has to be replaced by an empty text, since
    // a std::string must not be built from a null pointer.
    postMessage("C_POPUP_DIALOG", popupPayload(ik, name ? name : "", text, float(seconds)));
    return 0;
}

int ScriptMgr::LPopDialogInQueue(lua_State* L)
{
    unsigned ik = 0;
    const char* name = nullptr;
    const bool speaker = readSpeaker(L, 1, &ik, &name);
    const char* text = checkText(L, 2, "PopDialogInQueue");
    const double seconds = hasNumber(L, 3) ? clampNumber(lua_tonumber(L, 3), kMaxScriptSeconds) : 5;
    const double gap = hasNumber(L, 4) ? clampNumber(lua_tonumber(L, 4), kMaxScriptSeconds) : 0;
    if (!speaker || !text)
        return 0;
    ScriptMgr* self = singleton();
    // The bound keeps a script that queues in a loop from growing the list without end. A script
    // can ask GetQueuedPopDialogCount first to see how much is waiting.
    if (self->getPopDialogCount() >= kMaxQueuedPopDialogs) {
        refuse("PopDialogInQueue", "the speech queue is full");
        return 0;
    }
    // The entry holds copies of the texts where its fields are strings, and both times are raised
    // to at least 0. Unlike PopDialog, this posts no message but stores the line with the manager,
    // along with the gap given for it.
    PopDialogInfo info;
    info.ik = ik;
    info.name = name ? name : "";
    info.cont = text;
    info.time = float(std::max(0.0, seconds));
    info.gap = float(std::max(0.0, gap));
    self->queuePopDialog(info);
    return 0;
}

int ScriptMgr::LGetQueuedPopDialogCount(lua_State* L)
{
    lua_pushinteger(L, lua_Integer(singleton()->getPopDialogCount()));
    return 1;
}

int ScriptMgr::LGetMonsterCount(lua_State* L)
{
    // Index 0 stays unused so that a rank can be its own index. Monsters outside ranks 1 to 3 are
    // left out of the total too: ranks 1, 1, 3 and 5 return 3, 2, 0 and 1. Without a map the
    // script gets four zeros.
    int ranks[4] = { 0, 0, 0, 0 };
    if (GameMap* map = floorMap()) {
        map->forEachMonster([&ranks](Monster* monster) {
            const int rank = monster->getRank();
            if (rank >= 1 && rank <= 3)
                ++ranks[rank];
            return true;
        });
    }
    lua_pushinteger(L, ranks[1] + ranks[2] + ranks[3]);
    lua_pushinteger(L, ranks[1]);
    lua_pushinteger(L, ranks[2]);
    lua_pushinteger(L, ranks[3]);
    return 4;
}

int ScriptMgr::LAddOwnPet(lua_State* L)
{
    const unsigned petID = checkID(L, 1);
    MyPlayer* me = player();
    if (!me)
        return 0;
    // The bound holds back new pets alone. A pet that is already owned goes on to addOwnPet even
    // when the record is full, and a false result there is logged.
    if (!me->getOwnPetWithID(petID) && me->getOwnPetCount() >= PLAYER_PET_BOUND) {
        refuse("AddOwnPet", "the record holds no more pets");
        return 0;
    }
    if (!me->addOwnPet(petID))
        refuse("AddOwnPet", "no such pet");
    return 0;
}

int ScriptMgr::LRefreshShop(lua_State* L)
{
    const lua_Integer st = luaL_checkinteger(L, 1);
    // The range is tested in the wide type before the cast to int, so a large number cannot be
    // narrowed into 1 to 4. The refresh itself is based on the highest level the player has
    // reached, not the present one.
    MYLIB_CHECK_RETURN(st >= 1 && st <= 4, 0);
    MyPlayer* me = player();
    Shop* shop = controller()->getShop();
    if (me && shop)
        shop->refreshShop(int(st), me->getMaxLevel());
    return 0;
}

int ScriptMgr::LGetItemTemplate(lua_State* L)
{
    const unsigned itemID = checkID(L, 1);
    ItemTemplate* temp = EntityMgr::singleton()->getTemplate<ItemTemplate>(itemID);
    lua_createtable(L, 0, 2);
    // The asked id is written back even when no template exists for it, so an empty name is the
    // sign of an unknown item.
    setInteger(L, "id", itemID);
    setText(L, "name", temp ? temp->getBasicName() : std::string());
    return 1;
}

int ScriptMgr::LGetMapTemplate(lua_State* L)
{
    const unsigned mapID = checkID(L, 1);
    MapTemplate* temp = EntityMgr::singleton()->getTemplate<MapTemplate>(mapID);
    lua_createtable(L, 0, 4);
    setInteger(L, "id", mapID);
    setText(L, "name", temp ? temp->getName() : std::string());
    setText(L, "floor_name", temp ? temp->getFloorName() : std::string());
    // An unknown map reports level 1 with empty names, while GetCurMap leaves the level out when
    // there is no map. A script should test the name, not the level, to find out whether the map
    // exists.
    setInteger(L, "lv", temp ? temp->getLevel() : 1);
    return 1;
}
