// The game functions of the script table `sw`, each called from a script in the running game with
// good and with bad arguments: what it answered and what it changed (the player, the floor, the
// messages posted, the views).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/log.h"
#include "mylib/common/behavior.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/RichLabel.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "src/view/town/DialogView.h"
#include "src/view/tower/MapObjectNode.h"
#include "src/view/frame/MaskView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/UnitNode.h"
#include "support/records.h"
#include "support/screendriver.h"
#include "support/templates.h"

namespace
{

// Serialises results for the comparisons: tables with their keys sorted, "a=1 b=2".
const char* kShow = R"(
function ser(v)
  if type(v) ~= 'table' then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  local parts = {}
  for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. ser(v[k]) end
  return '{' .. table.concat(parts, ' ') .. '}'
end
function show(...)
  local out = {}
  for i = 1, select('#', ...) do out[#out + 1] = ser(select(i, ...)) end
  return table.concat(out, ',')
end
)";

// One sword takes a whole entry of the bag and ignores a requested count, which makes it the item
// of choice for filling the bag in the cases below.
constexpr unsigned kSword = 100001;
constexpr unsigned kRedFlask = 400001;
constexpr unsigned kIronOre = 400030;
// Has the same value as kRat, but goes to resetWithID as a map id while kRat goes to
// addRandomMonster as a monster id. The two must not be swapped or merged.
constexpr unsigned kFloorOne = 1001;
constexpr unsigned kRat = 1001;
constexpr unsigned kGravemaw = 3001;

// Starts a real game per test and gives the cases short helpers to lay out a floor, put views
// under the root, fill the bag and call into Lua. Each helper works on the running singletons, so
// what one arranges is what the script functions see. The messages, notices and log lines gathered
// here are how a test observes a call that answers nothing.
class ScriptFunctionFixture : public testing_support::GameScreenFixture
{
public:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        startGame();
        frames(2);
        // Defines the globals ser and show, which run() wraps around each call. They live in the
        // Lua state, so a test that restarts the scripts has to load this chunk again.
        ASSERT_EQ(luaL_dostring(L(), kShow), LUA_OK);
        hero = GameController::singleton()->getMyPlayer();
        floor = GameController::singleton()->getGameMap();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(floor, nullptr);
        // Starting from an empty bag makes the counts in the cases exact: one sword then leaves 19
        // free places, and no starting item adds to findItemCountWithID.
        hero->clearAllItemsInPackage();
        FloatMessage::singleton()->clearNotices();
        // Listened to without keys, a message is recorded as its bare name, so expected lists hold
        // just "C_PACKAGE_CHANGE" and the like.
        for (const char* name :
            { "C_FUNCTION_UNLOCK", "C_FORCE_RETURN_CITY", "C_ADD_MAP_MONSTER", "C_SWITCH_MAP_OBJECT",
                "C_ADD_RETURN_POWER", "C_OBTAIN_BOTTLE", "C_PACKAGE_CHANGE", "C_ADD_MAP_OBJECT" })
            listen(name);
        // With keys given, the recorded line carries the values too, in the order of the keys:
        // "C_TELEPORT_TOWER map=1002 first=1". Changing the keys or their order changes the lines
        // the cases compare with.
        listen("C_TELEPORT_TOWER", { "map", "first" });
        listen("C_MOVE_CAMERA", { "bx", "by", "ex", "ey", "t", "rate", "fade" });
        listen("C_POPUP_DIALOG", { "ik", "name", "cont", "time" });
        listen("C_OBTAIN_BASE_ASSET", { "gold", "diamond" });
    }

    using GameScreenFixture::frames;
    using GameScreenFixture::root;
    using GameScreenFixture::seconds;
    using GameScreenFixture::tap;

    // Asked for anew on each use instead of being kept in a member, because ending and starting
    // the ScriptMgr in the middle of a test replaces the state.
    lua_State* L() const { return ScriptMgr::singleton()->getLuaState(); }

    // The call's results through show(), or "error: " and the script error.
    std::string run(const std::string& call)
    {
        lua_State* state = L();
        const int top = lua_gettop(state);
        std::string out;
        // The call stands in an argument list, so Lua cuts all but the last expression to exactly
        // one value. A function without results therefore shows as "nil" in front and as nothing
        // at the end: two FloatMessage calls in a row give "nil", a single one gives "".
        const std::string chunk = "return show(" + call + ")";
        // Both a compile error and a runtime error leave their message on top of the stack, where
        // the one result would otherwise be, so both branches read index -1. The null test matters
        // because a std::string must not be built from a null pointer.
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
            out = std::string("error: ") + (lua_tostring(state, -1) ? lua_tostring(state, -1) : "");
        else
            out = lua_tostring(state, -1) ? lua_tostring(state, -1) : "";
        // The text was copied into out before this, since a Lua string may be collected once it is
        // off the stack.
        lua_settop(state, top);
        return out;
    }

    // A floor of free tiles from (5, 5) to (15, 15) with the hero on (10, 10).
    void paintFloor()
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
    }
    // Puts a fresh wall tile over whatever the cell held. It must follow paintFloor, which would
    // paint the cell free again.
    void wall(TileCoord tile)
    {
        MapTile wall;
        wall.kind = MAP_TILE_WALL;
        floor->setTile(tile.col, tile.row, wall);
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a pointer. Null can therefore reach the caller, and tests that go on
    // to use the monster assert it themselves.
    Monster* monster(unsigned id, int rank, TileCoord tile)
    {
        Monster* added = floor->addRandomMonster(id, rank, 1, tile);
        EXPECT_NE(added, nullptr);
        return added;
    }
    // The tower screen, as the root view shows it during a run.
    TowerView* enterTower()
    {
        auto* tower = new TowerView();
        tower->init();
        tower->autorelease();
        // After autorelease the caller holds no reference of its own. The returned pointer is good
        // for as long as the view stays under the root.
        tower->setName("tower");
        root->addSubView(tower, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        frames(1);
        return tower;
    }
    // A view of the layer under a name, so that the scripts find it.
    template <class T> T* named(const std::string& name)
    {
        auto* view = new T();
        view->init();
        view->autorelease();
        view->setName(name);
        root->addSubView(view, GAME_LAYER_OVERLAY, GAME_VIEW_OWN_Z);
        return view;
    }
    // Builds the item from a small record, with id and level as texts. The count is set only on
    // items that are not equipment, so bagged(kSword, 5) would still add a single sword.
    Item* bagged(unsigned id, int count = 1)
    {
        auto* data = engine::Dictionary::create();
        data->setString("id", std::to_string(id));
        data->setString("lv", "1");
        Item* item = Item::createWithIDAndData(id, data);
        EXPECT_NE(item, nullptr);
        if (!isEquipmentItemType(item->getItemType()))
            item->setCount(count);
        return hero->addNewItemToPackage(ASSET_OP_NONE, item);
    }
    // The client messages posted since the last look, delivered by one frame.
    std::vector<std::string> posted()
    {
        frames(1);
        std::vector<std::string> lines = messages();
        clearMessages();
        return lines;
    }
    // The open message box, or null.
    MessageView* box() const
    {
        for (engine::Node* child : root->getLayer(GAME_LAYER_MESSAGE)->getChildren()) {
            if (auto* found = dynamic_cast<MessageView*>(child))
                return found;
        }
        return nullptr;
    }
    // Puts a bar after each text, the last included, so "well done|12|" shows both the count and
    // the order of the notices. No notices give an empty string.
    std::string notices() const
    {
        std::string all;
        for (const std::string& text : FloatMessage::singleton()->getNotices())
            all += text + "|";
        return all;
    }

    // Both pointers are borrowed from the GameController in SetUp and stay null until then. The
    // tests use them but do not release them.
    MyPlayer* hero = nullptr;
    GameMap* floor = nullptr;
    // Captures log lines from the construction of the fixture on, so the start of the game is in
    // it as well. The case test clears it just before its call for that reason.
    engine::LogCapture log;
};

using Fixture = ScriptFunctionFixture;
using Step = std::function<void(Fixture&)>;

// One row of the table below: prepare the game, run the call, compare the shown text, then look at
// what changed. Both steps are called without a check, so a row with nothing to do names noStep.
// An empty std::function would throw when called.
struct SwCase {
    const char* name;
    Step arrange;
    // A call (or expression list) whose results are shown.
    const char* call;
    // The shown results; with a leading '~' a part of them (an error text, say).
    const char* expect;
    // Runs after the text was compared, and also when that comparison failed, so one run reports
    // both a wrong answer and a wrong effect.
    Step verify;
};

// gtest finds this through the namespace of SwCase and prints the row's name in its messages.
// Moved to another namespace, it would be passed over and the rows printed as raw bytes.
void PrintTo(const SwCase& c, std::ostream* os)
{
    *os << c.name;
}

void noStep(Fixture&) { }

// The refusals of calls with too few arguments are debug lines.
void showDebugLines(Fixture&)
{
    // Has to run as the arrange step, ahead of the call, for the "not enough args!" lines to be in
    // the captured log when verify searches for them.
    SetOutputLod(OUTPUT_INFO, OUTPUT_DEBUG_LEVEL);
}

// Compares the whole list, so a missing, extra, repeated or reordered message fails, and {}
// demands that nothing was posted. As posted() empties the record, a verify step should state its
// full list in one call.
void expectPosted(Fixture& f, const std::vector<std::string>& lines)
{
    EXPECT_EQ(f.posted(), lines);
}

// Each row becomes a test of its own, named by its first entry, so the names must be unique and
// made of letters and digits. Rows share nothing: the fixture starts a new game for each, and a
// verify step that needs an object from arrange has to look it up again.
const SwCase kCases[] = {
    // Texts and switches.
    { "LocalString", noStep, "sw.LocalString('close')", "Close", noStep },
    { "LocalStringWithoutKey", noStep, "sw.LocalString(), sw.LocalString({})", ",", noStep },
    { "EnableSave", noStep, "sw.EnableSave(false), sw.IsSaveEnabled()", "nil,false",
        [](Fixture&) { EXPECT_FALSE(GameController::singleton()->getSaveEnabled()); } },
    { "EnableSaveOn", [](Fixture&) { GameController::singleton()->setSaveEnabled(false); },
        "sw.EnableSave(1), sw.IsSaveEnabled()", "nil,true", noStep },

    // The guide mask.
    { "ShowMask", noStep, "sw.ShowMask(false, {x = 100, y = 200, dw = 50, dh = 40})", "",
        [](Fixture& f) {
            MaskView* mask = MaskView::singleton();
            EXPECT_TRUE(mask->isVisible());
            EXPECT_FALSE(mask->getEnableMask());
            // Here x and y fit the centre of the hole, not a corner. With dw 50 and dh 40 it
            // reaches 25 to each side and 20 up and down, so (120, 210) lies inside, while (130,
            // 200) is 30 away from the centre and outside.
            EXPECT_TRUE(mask->isInTouchHole(engine::Vec2(120, 210))) << "the touch hole is the display hole";
            EXPECT_FALSE(mask->isInTouchHole(engine::Vec2(130, 200)));
            EXPECT_EQ(f.root->getMaskTexture()->getHoles().size(), 1u);
        } },
    { "ShowMaskTooFewArguments", showDebugLines, "sw.ShowMask(true)", "",
        [](Fixture& f) {
            EXPECT_TRUE(f.log.contains("lua call C function 'LShowMask', not enough args!"));
            EXPECT_FALSE(MaskView::singleton()->isVisible());
        } },
    { "HideMask", [](Fixture& f) { f.run("sw.ShowMask(true, {x = 1, y = 1})"); }, "sw.HideMask()", "",
        [](Fixture&) { EXPECT_FALSE(MaskView::singleton()->isVisible()); } },

    // Views shown by name.
    { "ShowNodeOnTheOverlayLayer", noStep, "sw.ShowNode('ccb/ui/tips-1-1', '', 30, 40, 'nowhere', 'tip')", "",
        [](Fixture& f) {
            auto* view = dynamic_cast<ViewNode*>(ViewNode::getManagedNode("tip"));
            // A failed ASSERT returns from this lambda only. That is enough to keep the lines
            // below off a null pointer, but the test body still goes on to its check of the Lua
            // stack.
            ASSERT_NE(view, nullptr);
            // No node is called 'nowhere', and a view whose parent is not found ends up on the
            // overlay layer.
            EXPECT_EQ(view->getParent(), f.root->getLayer(GAME_LAYER_OVERLAY));
            EXPECT_EQ(view->getPosition(), engine::Vec2(30, 40));
        } },
    { "ShowNodeUnderAParent", [](Fixture& f) { f.named<ViewNode>("holder"); },
        "sw.ShowNode('ccb/ui/tips-1-1', '', 'x', 'y', 'holder')", "",
        [](Fixture&) {
            // The call gave no sixth argument, so the view is found under its layout file name
            // instead of a name of its own.
            engine::Node* view = ViewNode::getManagedNode("ccb/ui/tips-1-1");
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->getParent(), ViewNode::getManagedNode("holder"));
            EXPECT_EQ(view->getPosition(), engine::Vec2(0, 0)) << "positions that are no numbers read 0";
        } },
    { "ShowNodeRefusesAPathOutOfTheData", noStep, "sw.ShowNode('../../etc/passwd', '')", "",
        [](Fixture& f) { EXPECT_TRUE(f.log.contains("layout file name refused")); } },
    { "ShowNodeWithoutFile", noStep, "sw.ShowNode()", "~bad argument #1 to 'ShowNode'", noStep },
    { "HideNode", [](Fixture& f) { f.run("sw.ShowNode('ccb/ui/tips-1-1', '', 0, 0, nil, 'tip')"); },
        "sw.HideNode('tip'), sw.HideNode('never shown')", "nil",
        [](Fixture& f) {
            // Gives the hiding time to finish before the node is looked up. The second call in
            // this row, for a name that was not shown, passes without raising an error.
            f.seconds(1);
            EXPECT_EQ(ViewNode::getManagedNode("tip"), nullptr);
        } },
    { "FloatMessage", noStep, "sw.FloatMessage('well done'), sw.FloatMessage(12)", "nil",
        [](Fixture& f) { EXPECT_EQ(f.notices(), "well done|12|"); } },
    { "FloatMessageOfATable", noStep, "sw.FloatMessage({})", "~bad argument #1 to 'FloatMessage'",
        [](Fixture& f) { EXPECT_EQ(f.notices(), ""); } },
    { "PauseAndResume", noStep, "sw.PauseRunningActions(), sw.ResumeActions()", "nil", noStep },

    // Boxes and talk dialogs.
    { "MessageOkCancel", noStep, "sw.MessageOkCancel('Leave?')", "",
        [](Fixture& f) {
            MessageView* box = f.box();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->getTitleLabel()->getString(), "Leave?");
        } },
    { "MessageOkCancelWithoutTitle", noStep, "sw.MessageOkCancel(nil, 'text')", "~bad argument #1 to 'MessageOkCancel'",
        [](Fixture& f) { EXPECT_EQ(f.box(), nullptr); } },
    { "Dialog", noStep, "sw.Dialog('right', 'image/empty.png', 'Ann', 'Hello <rolename> <x>', 0, 'Yes', 7)", "",
        [](Fixture& f) {
            DialogView* dialog = DialogView::find(DIALOG_RIGHT);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->getNameLabel()->getString(), "Ann");
            // <rolename> is replaced by the hero's name, while a tag the dialog does not know,
            // such as <x>, stays in the text as written.
            EXPECT_EQ(dialog->getWordLabel()->getString(), "Hello " + f.hero->getName() + " <x>");
            EXPECT_TRUE(dialog->getAnswerButton(0)->isVisible());
            EXPECT_FALSE(dialog->getAnswerButton(1)->isVisible()) << "a number is no answer text";
            EXPECT_EQ(dialog->getPlaySpeed(), 50) << "a speed of 0 keeps the dialog's";
        } },
    { "DialogTooFewArguments", showDebugLines, "sw.Dialog('left', 'image/empty.png', 'Ann')", "",
        [](Fixture& f) {
            EXPECT_TRUE(f.log.contains("lua call C function 'LDialog', not enough args!"));
            EXPECT_EQ(DialogView::find(DIALOG_LEFT), nullptr);
        } },
    { "DialogOfASideWithoutDialog", noStep, "sw.Dialog('lefttop', 'image/empty.png', 'Ann', 'Hi')", "",
        [](Fixture& f) {
            // The side word is checked more strictly by Dialog than by SetDialogCanTouch:
            // 'lefttop' is refused here and creates no left dialog, whereas nil there counts as
            // left.
            EXPECT_TRUE(f.log.contains("no talk dialog for that side"));
            EXPECT_EQ(DialogView::find(DIALOG_LEFT), nullptr);
        } },
    { "DialogRefusesAPictureOutOfTheData", noStep, "sw.Dialog('left', '/etc/passwd', 'Ann', 'Hi')", "",
        [](Fixture& f) {
            EXPECT_TRUE(f.log.contains("talker picture refused"));
            ASSERT_NE(DialogView::find(DIALOG_LEFT), nullptr);
            EXPECT_TRUE(DialogView::find(DIALOG_LEFT)->isVisible()) << "the line is still shown";
        } },
    { "DialogWithWordsOfAWrongKind", noStep, "sw.Dialog('left', 'a', 'b', {})", "~bad argument #4 to 'Dialog'",
        [](Fixture&) { EXPECT_EQ(DialogView::find(DIALOG_LEFT), nullptr); } },
    { "SetDialogCanTouch", noStep, "sw.SetDialogCanTouch(nil, false)", "",
        [](Fixture&) {
            ASSERT_NE(DialogView::find(DIALOG_LEFT), nullptr) << "any other side word is the left";
            EXPECT_FALSE(DialogView::find(DIALOG_LEFT)->getCanTouch());
        } },
    { "HideDialog", [](Fixture& f) { f.run("sw.Dialog('left', 'a', 'b', 'c')"); }, "sw.HideDialog('right')", "",
        [](Fixture& f) {
            f.seconds(0.5f);
            // The wait before this line gives a wrong hide time to take effect; checked at once,
            // the left dialog might still be visible for the wrong reason.
            EXPECT_TRUE(DialogView::find(DIALOG_LEFT)->isVisible());
            // A number is no side word and counts as left, so this call closes the dialog that
            // HideDialog('right') left open.
            f.run("sw.HideDialog(3)");
            f.seconds(0.5f);
            EXPECT_FALSE(DialogView::find(DIALOG_LEFT)->isVisible());
        } },

    // Story state.
    { "StoryFinished", noStep, "sw.SetStoryFinished(7, true), sw.IsStoryFinished(7), sw.IsStoryFinished(8)",
        "nil,true,false", [](Fixture& f) { EXPECT_TRUE(f.hero->isStoryFinished(7)); } },
    { "StoryFinishedOffByZero", [](Fixture& f) { f.hero->setStoryFinished(7, true); },
        "sw.SetStoryFinished(7, 0), sw.IsStoryFinished(7)", "nil,false", noStep },
    { "StoryFinishedOfAFraction", noStep, "sw.SetStoryFinished(1.5, true)", "~number has no integer representation",
        [](Fixture& f) { EXPECT_EQ(f.hero->getFinishedStoryCount(), 0u); } },
    { "StoryFinishedOfANegativeId", noStep, "sw.IsStoryFinished(-3)", "false", noStep },
    { "StoryData", noStep, "sw.SetStoryData('door', 'open'), sw.GetStoryData('door'), sw.GetStoryData('none')",
        "nil,open,", [](Fixture& f) { EXPECT_EQ(f.hero->getStoryData("door"), "open"); } },
    { "StoryDataRemoved", [](Fixture& f) { f.hero->setStoryData("door", "open"); }, "sw.SetStoryData('door', {})", "",
        [](Fixture& f) { EXPECT_EQ(f.hero->getStoryDataCount(), 0u); } },
    { "StoryDataTooLong", noStep, "sw.SetStoryData(string.rep('k', 70000), 'v')", "",
        [](Fixture& f) {
            // The key of 70000 characters is refused outright. It is not cut to a shorter key,
            // which would have left one entry behind.
            EXPECT_EQ(f.hero->getStoryDataCount(), 0u);
            EXPECT_TRUE(f.log.contains("text argument too long"));
        } },
    { "FunctionUnlock", noStep, "sw.SetFunctionUnlock(64, true), sw.IsFunctionUnlock(0), sw.IsFunctionUnlock(5)",
        "nil,true,false",
        [](Fixture& f) {
            EXPECT_TRUE(GameController::singleton()->isFunctionUnlocked(0));
            expectPosted(f, { "C_FUNCTION_UNLOCK" });
        } },
    { "FunctionUnlockOfAText", noStep, "sw.SetFunctionUnlock('all', true)", "~bad argument #1 to 'SetFunctionUnlock'",
        [](Fixture& f) { expectPosted(f, {}); } },
    { "OpenTower",
        [](Fixture& f) {
            f.hero->setMaxLevel(80);
            f.hero->setMaxFloor(60);
        },
        "sw.OpenTower()", "",
        [](Fixture& f) {
            // Level 80 is left as it was, while the floor rises from 60 to 100.
            EXPECT_EQ(f.hero->getMaxLevel(), 80);
            EXPECT_EQ(f.hero->getMaxFloor(), 100);
        } },

    // Skills, power and bottles.
    { "UseSkillWithoutUnits", noStep, "sw.UseSkill(210012, {}, {_ik = 'x'})", "",
        [](Fixture& f) { EXPECT_TRUE(f.log.contains("check failed: src && tgt")); } },
    { "UseSkillWithoutId", noStep, "sw.UseSkill()", "~bad argument #1 to 'UseSkill'", noStep },
    { "SkillLearned", noStep, "sw.IsSkillLearned(100000), sw.GetSkillLevel(100000)", "false,-1", noStep },
    { "SupplyPower", [](Fixture& f) { f.hero->setReturnPower(30); }, "sw.SupplyPower()", "",
        [](Fixture& f) {
            EXPECT_EQ(f.hero->getReturnPower(), PLAYER_RETURN_POWER_CAP);
            // One message for the refill. The next row starts at the cap and expects none, so the
            // message stands for a real change and not for the call.
            expectPosted(f, { "C_ADD_RETURN_POWER" });
        } },
    { "SupplyPowerWhenFull", [](Fixture& f) { f.hero->setReturnPower(PLAYER_RETURN_POWER_CAP); }, "sw.SupplyPower()",
        "", [](Fixture& f) { expectPosted(f, {}); } },
    { "SupplyBottle",
        [](Fixture& f) {
            // Emptying both bottles first makes the refill visible on each, and explains the two
            // C_OBTAIN_BOTTLE messages expected below.
            const int none[2] = { 0, 0 };
            f.hero->setBottle(none);
        },
        "sw.SupplyBottle()", "",
        [](Fixture& f) {
            // getBottleLimit fills the array with red at 0 and blue at 1, the order in which the
            // two checks read it.
            int limits[2] = { 0, 0 };
            f.hero->getBottleLimit(limits);
            EXPECT_EQ(f.hero->getBottle(BOTTLE_RED), limits[0]);
            EXPECT_EQ(f.hero->getBottle(BOTTLE_BLUE), limits[1]);
            expectPosted(f, { "C_OBTAIN_BOTTLE", "C_OBTAIN_BOTTLE" });
        } },
    { "AddSkillPoint", noStep, "sw.AddSkillPoint(3)", "",
        [](Fixture& f) { EXPECT_EQ(f.hero->getExtraSkillPoint(), 3); } },
    { "AddSkillPointNeverBelowZero", noStep, "sw.AddSkillPoint(-2^40)", "",
        [](Fixture& f) { EXPECT_EQ(f.hero->getExtraSkillPoint(), 0); } },

    // The floor around the hero.
    { "FindRoundMonster",
        [](Fixture& f) {
            f.paintFloor();
            // The answer is in floor units, not tiles: column 10 gives 10 * 100 + 50 = 1050, row
            // 11 gives 11 * 100 = 1100. Only x is moved to the middle of its tile.
            f.monster(kRat, 1, TileCoord(10, 11));
        },
        "sw.FindRoundMonster().id, sw.FindRoundMonster().x, sw.FindRoundMonster().y", "1001,1050.0,1100.0", noStep },
    { "FindRoundMonsterNone", [](Fixture& f) { f.paintFloor(); }, "sw.FindRoundMonster()", "nil", noStep },
    { "FindRoundMonsters",
        [](Fixture& f) {
            f.paintFloor();
            // Unlike FindRoundMonster, the plural function answers tile coordinates, so column 11
            // and row 10 come back as plain 11 and 10.
            f.monster(kRat, 1, TileCoord(11, 10));
        },
        "#sw.FindRoundMonsters(), sw.FindRoundMonsters()[1].x, sw.FindRoundMonsters()[1].y", "1,11,10", noStep },
    { "FindRoundSpace",
        [](Fixture& f) {
            f.paintFloor();
            // Three of the direct neighbours stay free, and the expected one is (11, 10), in the
            // hero's own row.
            f.wall(TileCoord(9, 10));
        },
        "sw.FindRoundSpace()", "{col=11 row=10}", noStep },
    { "FindRoundSpaceNone",
        [](Fixture& f) {
            f.paintFloor();
            // Walls off just the four direct neighbours. The diagonal tiles remain free, so the
            // expected nil shows that they do not count as space around the hero.
            for (TileCoord t : { TileCoord(9, 10), TileCoord(11, 10), TileCoord(10, 9), TileCoord(10, 11) })
                f.wall(t);
        },
        "sw.FindRoundSpace()", "nil", noStep },
    { "GetMyPlayer",
        [](Fixture& f) {
            // Places the hero on (10, 10), which is where the expected x and y come from. The
            // level is compared with itself in the call, so the row needs the field to be readable
            // but fixes no value for it.
            f.paintFloor();
            f.hero->setReturnPower(40);
            f.hero->setMaxFloor(12);
        },
        "sw.GetMyPlayer().x, sw.GetMyPlayer().y, sw.GetMyPlayer().power, sw.GetMyPlayer().max_floor, "
        "sw.GetMyPlayer().lv == sw.GetMyPlayer().lv",
        "10,10,40,12,true", noStep },
    { "FollowingPet", [](Fixture& f) { f.hero->addOwnPet(501); },
        "sw.HasFollowingPet(), sw.GetFollowingPetID(), sw.GetFollowingPet().id, sw.GetFollowingPet().name",
        "true,501,501,Cinder Fox", noStep },
    { "NoFollowingPet", noStep, "sw.HasFollowingPet(), sw.GetFollowingPetID(), sw.GetFollowingPet()", "false,0,nil",
        noStep },
    { "AddOwnPet", noStep, "sw.AddOwnPet(502), sw.AddOwnPet(99999)", "nil",
        [](Fixture& f) {
            EXPECT_NE(f.hero->getOwnPetWithID(502), nullptr);
            // Two ids were added but one pet counts: 99999 has no template, is logged and leaves
            // the list as it was.
            EXPECT_EQ(f.hero->getOwnPetCount(), 1);
            EXPECT_TRUE(f.log.contains("no such pet"));
        } },

    // The bag.
    { "PackageSpace", [](Fixture& f) { f.bagged(kSword); }, "sw.IsPackageFull(), sw.GetPackageSpace()", "false,19",
        noStep },
    { "ItemsWithPage",
        [](Fixture& f) {
            // Three pages have to be open before 45 swords fit. At 20 to a page they leave 45 - 40
            // = 5 on page 3, and page 4 is empty, as is a page as large as 2^53. Asked for page 1,
            // the function answers all 45.
            f.hero->setPackPage(3);
            for (int i = 0; i < 45; ++i)
                f.bagged(kSword);
        },
        "#sw.GetItemsWithPage(1), #sw.GetItemsWithPage(3), #sw.GetItemsWithPage(4), #sw.GetItemsWithPage(2^53)",
        "45,5,0,0", noStep },
    { "ItemsWorn", noStep, "type(sw.GetItemsWithPage(0))", "table", noStep },
    { "AddItemToPackage", noStep, "sw.AddItemToPackage(400001, nil, 3), sw.AddItemToPackage(100001, 5, 9)", "nil",
        [](Fixture& f) {
            EXPECT_EQ(f.hero->findItemCountWithID(kRedFlask), 3);
            EXPECT_EQ(f.hero->findItemCountWithID(kSword), 1) << "equipment ignores the count";
            // One message per call, not per piece: three flasks and one sword make two lines.
            expectPosted(f, { "C_PACKAGE_CHANGE", "C_PACKAGE_CHANGE" });
        } },
    { "AddItemToPackageAboveTheStackKeepsItsCountThroughASave", noStep, "sw.AddItemToPackage(400001, 1, 32)", "",
        [](Fixture& f) {
            ASSERT_EQ(f.hero->findItemCountWithID(kRedFlask), 32) << "one entry above its stack of 20";
            // The player's record as the save keeps it, read back.
            engine::Dictionary* record = testing_support::reread(f.hero->pack());
            // The bag is emptied between packing and unpacking, so the 32 flasks found afterwards
            // can only come from the record.
            f.hero->clearAllItemsInPackage();
            ASSERT_TRUE(f.hero->unpack(record));
            EXPECT_EQ(f.hero->findItemCountWithID(kRedFlask), 32);
        } },
    { "AddItemToPackageOfAHugeCount", noStep, "sw.AddItemToPackage(400030, 1, 1e300)", "",
        [](Fixture& f) { EXPECT_EQ(f.hero->findItemCountWithID(kIronOre), 9999); } },
    { "AddItemToPackageOfNoItem", noStep, "sw.AddItemToPackage(4242)", "",
        [](Fixture& f) {
            EXPECT_TRUE(f.log.contains("no such item"));
            expectPosted(f, {});
        } },
    { "AddItemToAFullPackage",
        [](Fixture& f) {
            // Twenty swords fill the bag to its last place, in line with the 19 places that
            // PackageSpace finds free beside one sword.
            for (int i = 0; i < 20; ++i)
                f.bagged(kSword);
        },
        "sw.AddItemToPackage(100001)", "",
        [](Fixture& f) {
            EXPECT_EQ(f.hero->findItemCountWithID(kSword), 20);
            ASSERT_NE(f.hero->getBehaviorChain()->getCurrentBehavior(), nullptr);
            // What the hero is to do next hangs behind the current behaviour of his chain, so a
            // next one means that something was queued. StopPlayerAction is checked by the same
            // pointer being null again.
            EXPECT_NE(f.hero->getBehaviorChain()->getCurrentBehavior()->getNextBehavior(), nullptr)
                << "the hero is asked to make room";
        } },
    { "RemoveItemFromPackage", [](Fixture& f) { f.bagged(kRedFlask, 5); },
        "sw.RemoveItemFromPackage(400001, 2), sw.GetItemCount(400001)", "nil,3",
        [](Fixture& f) {
            // Position 0 demands that the first notice begins with "Lost ". With no such notice,
            // find returns npos and the check fails too.
            EXPECT_EQ(f.notices().find("Lost "), 0u) << f.notices();
            expectPosted(f, { "C_PACKAGE_CHANGE" });
        } },
    { "RemoveItemFromPackageOfNoCount", [](Fixture& f) { f.bagged(kRedFlask, 5); }, "sw.RemoveItemFromPackage(400001)",
        "~bad argument #2 to 'RemoveItemFromPackage'",
        [](Fixture& f) { EXPECT_EQ(f.hero->findItemCountWithID(kRedFlask), 5); } },
    { "AddGold", [](Fixture& f) { f.hero->setGold(10); }, "sw.AddGold(100)", "",
        [](Fixture& f) {
            EXPECT_EQ(f.hero->getGold(), 110);
            expectPosted(f, { "C_OBTAIN_BASE_ASSET gold=100 diamond=0" });
        } },
    { "AddGoldNegative", [](Fixture& f) { f.hero->setGold(10); }, "sw.AddGold(-100)", "",
        [](Fixture& f) {
            // A negative amount is refused as a whole. It neither takes 10 - 100 below zero nor
            // empties the purse down to 0.
            EXPECT_EQ(f.hero->getGold(), 10);
            EXPECT_TRUE(f.log.contains("out of range"));
        } },
    { "AddGoldOfAText", noStep, "sw.AddGold('lots')", "~bad argument #1 to 'AddGold'", noStep },
    { "AddDiamond", [](Fixture& f) { f.hero->setDiamond(PLAYER_ASSET_CAP - 1); }, "sw.AddDiamond(2^31 - 1)", "",
        [](Fixture& f) { EXPECT_EQ(f.hero->getDiamond(), PLAYER_ASSET_CAP); } },

    // The tower.
    { "LeaveTower", noStep, "sw.LeaveTower()", "", [](Fixture& f) { expectPosted(f, { "C_FORCE_RETURN_CITY" }); } },
    { "TeleportTower", noStep, "sw.TeleportTower(1002, true), sw.TeleportTower(777, false)", "nil",
        [](Fixture& f) { expectPosted(f, { "C_TELEPORT_TOWER map=1002 first=1" }); } },
    { "AddMapObjectOutsideATower", [](Fixture& f) { f.paintFloor(); }, "select('#', sw.AddMapObject(1, 'box'))", "0",
        noStep },
    { "AddMapObject",
        [](Fixture& f) {
            f.paintFloor();
            // The view is what makes the run count as being in a tower. With the floor painted but
            // no tower view, the row above gets no result at all from the same function.
            f.enterTower();
        },
        "sw.AddMapObject(1, 'box', 0, 12, 12), sw.FindMapObject('box'), sw.FindMapObject('nothing')",
        "{col=12 row=12 x=1250.0 y=1200.0},{col=12 row=12},nil",
        [](Fixture& f) {
            ASSERT_NE(f.floor->findMapObjectWithName("box"), nullptr);
            // A single line, because the two FindMapObject calls only look things up. They also
            // answer less than AddMapObject, which adds the position x = 12 * 100 + 50 and y = 12
            // * 100.
            expectPosted(f, { "C_ADD_MAP_OBJECT" });
        } },
    { "AddMonster",
        [](Fixture& f) {
            f.paintFloor();
            // The call adds the same monster twice on tile (12, 12). The first one occupies the
            // tile, so the second answers false, posts nothing, and the count stays at 1.
            f.enterTower();
        },
        "sw.AddMonster(1001, 1, 3, 12, 12), sw.AddMonster(1001, 1, 3, 12, 12), sw.GetMonsterCount()",
        "true,false,1,1,0,0", [](Fixture& f) { expectPosted(f, { "C_ADD_MAP_MONSTER" }); } },
    { "AddMonsterOutsideATower", [](Fixture& f) { f.paintFloor(); }, "select('#', sw.AddMonster(1001, 1))", "0",
        noStep },
    { "GetMonsterCount",
        [](Fixture& f) {
            f.paintFloor();
            f.monster(kRat, 1, TileCoord(6, 6));
            f.monster(kRat, 1, TileCoord(7, 6));
            f.monster(kGravemaw, 3, TileCoord(8, 6));
            // The rat of rank 5 appears in none of the four numbers. The expected 3,2,0,1 is made
            // up of the two rats of rank 1 and the Gravemaw of rank 3, with nothing in between.
            f.monster(kRat, 5, TileCoord(9, 6));
        },
        "sw.GetMonsterCount()", "3,2,0,1", noStep },
    { "GetCurMap", [](Fixture& f) { f.floor->resetWithID(kFloorOne); }, "sw.GetCurMap()", "{id=1001 lv=1}", noStep },
    { "GetCurMapWithoutTemplate", [](Fixture& f) { f.floor->setTemplate(nullptr); }, "sw.GetCurMap()", "{id=0}",
        noStep },
    { "BreakMapObject",
        [](Fixture& f) {
            f.paintFloor();
            MapObject* barrel = f.floor->addRandomObject(4, 0, TileCoord(12, 12));
            ASSERT_NE(barrel, nullptr);
            // The object on the floor is called "box", its view "box-node". Scripts find the one
            // through FindMapObject and break it by naming the other.
            barrel->setKeyName("box");
            // The index key ties the view to the object. BreakMapObject finds the node by name and
            // then the object by this key, and a key that matches none ends in the "check failed:
            // obj" line.
            f.named<MapObjectNode>("box-node")->setObjectIK(barrel->getIndexKey());
        },
        "sw.BreakMapObject('box-node', true)", "",
        [](Fixture& f) {
            expectPosted(f, { "C_SWITCH_MAP_OBJECT" });
            // A broken barrel no longer blocks the way and leaves the floor.
            EXPECT_EQ(f.floor->getTile(12, 12).occupant, 0u);
            EXPECT_EQ(f.floor->findMapObjectWithName("box"), nullptr);
        } },
    { "BreakMapObjectThatStillBlocks",
        [](Fixture& f) {
            // Same set-up as for the barrel but with object kind 1, which stays on the floor after
            // it is broken.
            f.paintFloor();
            MapObject* chest = f.floor->addRandomObject(1, 0, TileCoord(12, 12));
            ASSERT_NE(chest, nullptr);
            chest->setKeyName("chest");
            f.named<MapObjectNode>("chest-node")->setObjectIK(chest->getIndexKey());
        },
        "sw.BreakMapObject('chest-node', 1), sw.BreakMapObject('chest-node', true)", "nil",
        [](Fixture& f) {
            ASSERT_NE(f.floor->findMapObjectWithName("chest"), nullptr);
            EXPECT_TRUE(f.floor->findMapObjectWithName("chest")->isBroken());
            // Breaking the chest a second time raises no error and still posts its message, hence
            // two equal lines.
            expectPosted(f, { "C_SWITCH_MAP_OBJECT", "C_SWITCH_MAP_OBJECT" });
        } },
    { "BreakMapObjectWithoutNode", noStep, "sw.BreakMapObject('nothing', true)", "",
        [](Fixture& f) {
            EXPECT_TRUE(f.log.contains("check failed: node"));
            expectPosted(f, {});
        } },
    { "BreakMapObjectWithoutObject", [](Fixture& f) { f.named<MapObjectNode>("box-node")->setObjectIK(987654); },
        "sw.BreakMapObject('box-node', true)", "",
        [](Fixture& f) { EXPECT_TRUE(f.log.contains("check failed: obj")); } },
    { "VisibleMapObject", [](Fixture& f) { f.named<MapObjectNode>("box-node"); },
        "sw.VisibleMapObject('box-node', false), sw.VisibleMapObject('nothing', false)", "nil",
        [](Fixture& f) {
            EXPECT_FALSE(ViewNode::getManagedNode("box-node")->isVisible());
            EXPECT_TRUE(f.log.contains("check failed: node"));
        } },
    { "RemoveTrigger", noStep, "sw.RemoveTrigger('none')", "", noStep },
    { "SetPlayerOperable", noStep, "sw.SetPlayerOperable(false)", "",
        [](Fixture& f) { EXPECT_FALSE(f.hero->isOperable()); } },
    { "StopPlayerAction", [](Fixture& f) { f.hero->cleanPackageForItem(ASSET_OP_NONE, nullptr); },
        "sw.StopPlayerAction()", "",
        [](Fixture& f) { EXPECT_EQ(f.hero->getBehaviorChain()->getCurrentBehavior()->getNextBehavior(), nullptr); } },
    { "CloseWindowViews",
        [](Fixture& f) {
            TowerView* tower = f.enterTower();
            tower->layout();
            // The marker is asserted only after the layout above. It is then made visible, because
            // a marker that was hidden from the start would let the check pass without the call
            // doing anything.
            ASSERT_NE(tower->getTouchMarker(), nullptr);
            tower->getTouchMarker()->setVisible(true);
        },
        "sw.CloseWindowViews()", "",
        [](Fixture&) {
            auto* tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
            ASSERT_NE(tower, nullptr);
            EXPECT_FALSE(tower->getTouchMarker()->isVisible());
        } },
    { "CloseWindowViewsOutsideATower", noStep, "sw.CloseWindowViews()", "", noStep },

    // Story tasks.
    { "StoryTask", noStep,
        "sw.SetStoryTask(2, nil, 'close', 'confirm'), sw.IsStoryTaskExist(2), sw.IsStoryTaskExist(3)", "nil,true,false",
        [](Fixture& f) { EXPECT_EQ(f.hero->getStoryTaskCount(), 1); } },
    { "StoryTaskWithoutDescription", noStep, "sw.SetStoryTask(2, 'icon', 'close')",
        "~bad argument #4 to 'SetStoryTask'", [](Fixture& f) { EXPECT_EQ(f.hero->getStoryTaskCount(), 0); } },
    { "ResetStoryTask", [](Fixture& f) { f.hero->setStoryTask(2, "", "a", "b", "", ""); },
        "sw.ResetStoryTask(2), sw.IsStoryTaskExist(2), sw.ResetStoryTask(2^62)", "nil,false", noStep },

    // Camera, animations and speech bubbles.
    { "MoveCamera", noStep, "sw.MoveCamera(1, 2, 3, 4, 0.5, 'fadein')", "",
        [](Fixture& f) {
            // Six arguments were given, so the rate falls back to 2. The numbers are compared as
            // text with six decimals.
            expectPosted(f,
                { "C_MOVE_CAMERA bx=1.000000 by=2.000000 ex=3.000000 ey=4.000000 t=0.500000 "
                  "rate=2.000000 fade=fadein" });
        } },
    { "MoveCameraOfNaN", noStep, "sw.MoveCamera(0/0, 1e300, -1e300, 0, -5, {}, 'x')", "",
        [](Fixture& f) {
            // Each odd value is brought into range instead of being refused: NaN becomes 0, plus
            // and minus 1e300 become plus and minus 100000, a time of -5 becomes 0, a table as
            // rate gives the default 2, and an unknown fade word gives an empty one.
            expectPosted(f,
                { "C_MOVE_CAMERA bx=0.000000 by=100000.000000 ex=-100000.000000 ey=0.000000 "
                  "t=0.000000 rate=2.000000 fade=" });
        } },
    { "MoveCameraTooFew", noStep, "sw.MoveCamera(1, 2)", "~bad argument #3 to 'MoveCamera'",
        [](Fixture& f) { expectPosted(f, {}); } },
    { "NodeAnimate", [](Fixture& f) { f.named<ViewNode>("plain"); }, "sw.NodeAnimate('plain', 'open')", "", noStep },
    { "UnitAnimateDie", [](Fixture& f) { f.named<UnitNode>("rat"); }, "sw.UnitAnimate('rat', 'die')", "",
        [](Fixture& f) {
            // The node must still be there right after the call, since it leaves only once the
            // death has played out. Removing it at once would fail here.
            EXPECT_NE(ViewNode::getManagedNode("rat"), nullptr);
            f.seconds(1.2f);
            EXPECT_EQ(ViewNode::getManagedNode("rat"), nullptr) << "the node leaves after its death";
        } },
    { "UnitAnimateOtherWord", [](Fixture& f) { f.named<UnitNode>("rat"); },
        "sw.UnitAnimate('rat', 'dance'), sw.UnitAnimate('rat', 'idle')", "nil",
        [](Fixture& f) {
            // Waits as long as the row for 'die' does, so the node had the same time to leave and
            // its staying means something.
            f.seconds(1.2f);
            EXPECT_NE(ViewNode::getManagedNode("rat"), nullptr);
        } },
    { "PopDialog", noStep, "sw.PopDialog(5, 'hi'), sw.PopDialog({ik = 9}, 'yo', 2), sw.PopDialog(true, 'no')",
        "nil,nil",
        [](Fixture& f) {
            // A number as speaker is taken as a name, a table with ik as a unit, and a boolean
            // posts nothing, which leaves two lines for three calls. The time is 5 when left out.
            expectPosted(f,
                { "C_POPUP_DIALOG ik=0 name=5 cont=hi time=5.000000",
                    "C_POPUP_DIALOG ik=9 name= cont=yo time=2.000000" });
        } },
    { "PopDialogInQueue", noStep,
        "sw.PopDialogInQueue('Ann', 'one'), sw.PopDialogInQueue({}, 'two', 1, 2), sw.PopDialogInQueue(nil, 'x'), "
        "sw.GetQueuedPopDialogCount()",
        "nil,nil,nil,2", noStep },
    { "PopDialogInQueueBounded", noStep,
        "(function() for i = 1, 300 do sw.PopDialogInQueue('Ann', 'x') end end)(), sw.GetQueuedPopDialogCount()",
        "nil,256", [](Fixture& f) { EXPECT_TRUE(f.log.contains("the speech queue is full")); } },

    // Shops and templates.
    { "RefreshShop", noStep, "sw.RefreshShop(1), sw.RefreshShop(5)", "nil",
        [](Fixture& f) { EXPECT_TRUE(f.log.contains("check failed: st >= 1 && st <= 4")); } },
    { "GetItemTemplate", noStep, "sw.GetItemTemplate(400001), sw.GetItemTemplate(5)",
        "{id=400001 name=Red Flask},{id=5 name=}", noStep },
    { "GetMapTemplate", noStep, "sw.GetMapTemplate(1001), sw.GetMapTemplate(-1)",
        "{floor_name=Floor 1 id=1001 lv=1 name=Dusty Cellars},{floor_name= id=0 lv=1 name=}", noStep },
};

// Adds the row parameter in a class of its own, so the plain fixture stays usable by the TEST_F
// tests further down, which have no parameter.
class ScriptFunctionCaseTest : public ScriptFunctionFixture, public ::testing::WithParamInterface<SwCase>
{
};

// Runs one row of kCases. Whatever arrange posted or logged is thrown away first, so the checks
// see the effects of the call alone.
TEST_P(ScriptFunctionCaseTest, AnswersAndChanges)
{
    const SwCase& c = GetParam();
    c.arrange(*this);
    // Must come before the log is cleared: this frame delivers the messages of arrange, and lines
    // logged while doing so have to go as well.
    posted();
    log.clear();
    const std::string shown = run(c.call);
    // With '~' the rest of the text only has to occur somewhere, which suits Lua errors, as they
    // carry a chunk name and line in front. An empty expect reads '\0' here and takes the exact
    // comparison.
    if (c.expect[0] == '~')
        EXPECT_NE(shown.find(c.expect + 1), std::string::npos) << shown;
    else
        EXPECT_EQ(shown, c.expect);
    c.verify(*this);
    // run() restores the height it found, so a value left here comes from outside it, such as a
    // callback reached during a frame.
    EXPECT_EQ(lua_gettop(L()), 0);
}

// gtest accepts only unique names of letters and digits here. Without this function the tests
// would be numbered, and inserting a row would rename those after it.
INSTANTIATE_TEST_SUITE_P(Sw, ScriptFunctionCaseTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<SwCase>& info) { return std::string(info.param.name); });

using ScriptFunctionsTest = ScriptFunctionFixture;

// Every game function of the table, called with every kind of value in every place.
TEST_F(ScriptFunctionsTest, EveryFunctionTakesHostileArgumentsWithoutHarm)
{
    paintFloor();
    // There are 18 values, and index 19 reads nil again. With i from 1 to 19 and j taking 1, 4, 7,
    // 10, 13, 16 and 19, each function gets 19 * 7 = 133 calls. The pair alternates through seven
    // arguments, so both values reach several places. Functions with 'Sleep' in their name and the
    // seven names compared below are left out.
    const char* sweep = R"(
local values = { nil, true, false, 0, -1, 1.5, 2^63, -2^63, 0/0, 1/0, '', 'left', string.rep('x', 70000),
  {}, {_ik = -5, ik = 2^40}, {_ik = 1}, function() end, coroutine.create(function() end) }
local names = {}
for name, f in pairs(sw) do
  if type(f) == 'function' and not name:match('Sleep') then names[#names + 1] = name end
end
table.sort(names)
local raised, calls = 0, 0
for _, name in ipairs(names) do
  if name ~= 'SaveToFile' and name ~= 'LoadFromFile' and name ~= 'LoadText' and name ~= 'SlkToTable' and
     name ~= 'ScheduelSystemTimer' and name ~= 'ListenMessage' and name ~= 'RegisterCoroutine' then
    for i = 1, #values + 1 do
      for j = 1, #values + 1, 3 do
        calls = calls + 1
        local ok = pcall(sw[name], values[i], values[j], values[i], values[j], values[i], values[j], values[i])
        if not ok then raised = raised + 1 end
      end
    end
  end
end
return calls, raised
)";
    ASSERT_EQ(luaL_loadstring(L(), sweep), LUA_OK);
    ASSERT_EQ(lua_pcall(L(), 0, 2, 0), LUA_OK) << lua_tostring(L(), -1);
    // The chunk returns calls and then raised, so calls is at -2. Asking for more calls than
    // errors makes sure that not every call was turned away at its arguments.
    EXPECT_GT(lua_tointeger(L(), -2), lua_tointeger(L(), -1));
    // Drops the two results by hand, since this test goes past run(), which would have done it.
    lua_settop(L(), 0);
    // Lets effects, messages and views started by the sweep run, so that trouble that only shows
    // up in later frames falls within the test.
    seconds(2);
    // The state is whole: the player and the floor still answer, the scripts still run.
    EXPECT_EQ(run("sw.GetCurMap().id ~= nil, sw.IsPackageFull() ~= nil"), "true,true");
    // The sweep also passed huge and negative amounts to AddGold. The total has to come out
    // between 0 and the cap, whatever the exact number.
    EXPECT_GE(hero->getGold(), 0);
    EXPECT_LE(hero->getGold(), PLAYER_ASSET_CAP);
}

TEST_F(ScriptFunctionsTest, TheTableHoldsEveryGameFunctionAndTheGlobals)
{
    EXPECT_EQ(run("APP_DIS, INLAND_VERSION"), "true,true");
    // Kept by hand and held against kGameFunctionCount below, so adding a function to the table
    // without naming it here fails the test.
    const char* names[] = { "LocalString", "EnableSave", "IsSaveEnabled", "ShowMask", "HideMask", "ShowNode",
        "HideNode", "FloatMessage", "PauseRunningActions", "ResumeActions", "MessageOkCancel", "Dialog",
        "SetDialogCanTouch", "HideDialog", "IsStoryFinished", "SetStoryFinished", "GetStoryData", "SetStoryData",
        "IsFunctionUnlock", "SetFunctionUnlock", "OpenTower", "UseSkill", "IsSkillLearned", "GetSkillLevel",
        "SupplyPower", "SupplyBottle", "AddSkillPoint", "FindRoundMonster", "FindRoundMonsters", "FindRoundSpace",
        "GetMyPlayer", "GetFollowingPet", "HasFollowingPet", "GetFollowingPetID", "IsPackageFull", "GetPackageSpace",
        "GetItemsWithPage", "GetCurMap", "BreakMapObject", "VisibleMapObject", "RemoveTrigger", "SetPlayerOperable",
        "StopPlayerAction", "CloseWindowViews", "AddItemToPackage", "RemoveItemFromPackage", "GetItemCount", "AddGold",
        "AddDiamond", "LeaveTower", "TeleportTower", "AddMapObject", "FindMapObject", "AddMonster", "SetStoryTask",
        "ResetStoryTask", "IsStoryTaskExist", "MoveCamera", "NodeAnimate", "UnitAnimate", "PopDialog",
        "PopDialogInQueue", "GetQueuedPopDialogCount", "GetMonsterCount", "AddOwnPet", "RefreshShop", "GetItemTemplate",
        "GetMapTemplate" };
    ASSERT_EQ(sizeof names / sizeof names[0], ScriptMgr::kGameFunctionCount);
    for (const char* name : names)
        EXPECT_EQ(run(std::string("type(sw.") + name + ")"), "function") << name;
    EXPECT_EQ(run("type(sw.JsonToTable), type(sw.lang)"), "function,string") << "the base's entries stay";
}

// The end of a talk line reaches the script that started it; a speed of the line is put back.
TEST_F(ScriptFunctionsTest, ATalkLineEndsInTheScript)
{
    // Appends each result instead of storing the last one, so the text shows how often the hook
    // ran and in which order.
    ASSERT_EQ(luaL_dostring(L(), "function OnDialogEnd(r) ended = (ended or '') .. r .. ';' end"), LUA_OK);
    EXPECT_EQ(run("sw.Dialog('left', 'image/empty.png', 'Ann', 'Hi', 200)"), "");
    DialogView* dialog = DialogView::find(DIALOG_LEFT);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getPlaySpeed(), 200);
    // Gives the two letters time to be typed out, so that the touch below ends the line.
    seconds(1);
    dialog->onTouchEvent(dialog, engine::Control::EventType::TOUCH_UP_INSIDE);
    frames(1);
    EXPECT_EQ(run("ended"), "0;");
    // The 200 was for that line alone. Once it has ended, the dialog is back at the 50 it started
    // with.
    EXPECT_EQ(dialog->getPlaySpeed(), 50);

    EXPECT_EQ(run("sw.Dialog('left', 'image/empty.png', 'Ann', 'Which?', nil, 'Yes', 'No')"), "");
    seconds(1);
    // The button index counts from 0 but the script's result from 1, so button 1 arrives as 2. A
    // result of 0 is left for a line that ended without an answer.
    dialog->chooseAnswer(1);
    EXPECT_EQ(run("ended"), "0;2;");

    // A line replaced by another one drops its end.
    run("sw.Dialog('left', 'a', 'b', 'one')");
    run("sw.Dialog('right', 'a', 'b', 'two')");
    seconds(1);
    // Only the right dialog's line reports its end. The left one was replaced before it finished,
    // so a single "0;" is added and not two.
    DialogView::find(DIALOG_RIGHT)->onTouchEvent(nullptr, engine::Control::EventType::TOUCH_UP_INSIDE);
    EXPECT_EQ(run("ended"), "0;2;0;");
}

// A second line on the same side while the first one types: the first line's typing ends with its
// words, the second line types in full and ends once.
TEST_F(ScriptFunctionsTest, ASecondTalkLineWhileTheFirstTypesTypesItsOwnWords)
{
    ASSERT_EQ(luaL_dostring(L(), "function OnDialogEnd(r) ended = (ended or '') .. r .. ';' end"), LUA_OK);
    EXPECT_EQ(run("sw.Dialog('left', 'image/empty.png', 'Ann', 'one two three four five six seven eight nine ten', 10)"),
        "");
    DialogView* dialog = DialogView::find(DIALOG_LEFT);
    ASSERT_NE(dialog, nullptr);
    RichLabel* words = dialog->getWordLabel();
    ASSERT_NE(words, nullptr);
    // Bounds the wait at 120 frames, so a line that does not start typing fails the assertion
    // after the loop instead of hanging the test.
    std::size_t guard = 0;
    while (!words->isPlayingText() && guard++ < 120)
        frames(1);
    ASSERT_TRUE(words->isPlayingText());
    // Moves a few frames into the typing, so that the second line arrives with the first one
    // partly shown.
    frames(3);
    EXPECT_EQ(run("sw.Dialog('left', 'image/empty.png', 'Ann', 'later words', 10)"), "");
    seconds(3);
    EXPECT_FALSE(words->isPlayingText());
    EXPECT_EQ(words->getString(), "later words");
    // Typing reveals the cells one after another. A cell still hidden now would mean that the
    // second line stopped short, even though getString already holds its full text.
    for (RichLabelLine* line : words->getLines())
        for (const RichLabelCell& cell : line->getCells())
            EXPECT_TRUE(cell.node->isVisible());
    dialog->onTouchEvent(dialog, engine::Control::EventType::TOUCH_UP_INSIDE);
    frames(1);
    // One touch and one "0;": the interrupted first line must not report an end of its own.
    EXPECT_EQ(run("ended"), "0;");
}

// The box's buttons call the script's "OnMessageEnd"; a box answered after the scripts were started
// again reaches the new state, never the closed one.
TEST_F(ScriptFunctionsTest, AConfirmBoxEndsInTheScript)
{
    ASSERT_EQ(luaL_dostring(L(), "function OnMessageEnd(r) answer = r end"), LUA_OK);
    run("sw.MessageOkCancel('Leave?', 'Really?')");
    seconds(0.5f);
    ASSERT_TRUE(tap("confirm"));
    seconds(0.5f);
    // The confirm button arrives as 1, the cancel button further down as 0.
    EXPECT_EQ(run("answer"), "1");

    run("sw.MessageOkCancel('Again?')");
    seconds(0.5f);
    // Done while the second box is open. The new state has neither show nor OnMessageEnd, so both
    // are defined again before the button is tapped, and the word 'new' tells which state
    // answered.
    ScriptMgr::singleton()->end();
    ScriptMgr::singleton()->start();
    ASSERT_EQ(luaL_dostring(L(), kShow), LUA_OK);
    ASSERT_EQ(luaL_dostring(L(), "function OnMessageEnd(r) answer = 'new ' .. r end"), LUA_OK);
    ASSERT_TRUE(tap("cancel"));
    seconds(0.5f);
    EXPECT_EQ(run("answer"), "new 0");
}

// The monsters' hooks of the shipped scripts cast their skills through the table.
TEST_F(ScriptFunctionsTest, AMonsterHookCastsItsSkill)
{
    paintFloor();
    Monster* gravemaw = monster(kGravemaw, 3, TileCoord(10, 11));
    ASSERT_NE(gravemaw, nullptr);
    ScriptMgr* scripts = ScriptMgr::singleton();
    // Clears what the scripts keep about a battle, so that the swings counted below start from the
    // beginning.
    scripts->resetBattle();
    DamageInfo blow;
    blow.hit = true;
    // The first three swings must answer false, meaning that the hook cast nothing, and the fourth
    // is the one that casts.
    for (int swing = 1; swing <= 3; ++swing)
        EXPECT_FALSE(scripts->monsterAIAction(gravemaw, hero, blow, swing)) << swing;
    // A monster may have no skill chain yet, so that is asked before the chain is used. The
    // expression is true only if a chain exists and has something queued.
    EXPECT_FALSE(gravemaw->hasSkillChain() && gravemaw->getSkillChain()->getCurrentBehavior()->getNextBehavior());
    EXPECT_TRUE(scripts->monsterAIAction(gravemaw, hero, blow, 4));
    ASSERT_TRUE(gravemaw->hasSkillChain());
    EXPECT_NE(gravemaw->getSkillChain()->getCurrentBehavior()->getNextBehavior(), nullptr)
        << "the skill is queued on the monster";
    // UseSkill logs this line when it cannot find one of the two units. Its absence shows that the
    // hook passed tables that lead to the monster and the hero.
    EXPECT_FALSE(log.contains("check failed: src && tgt"));
}

// The skill-reset item asks first; confirmed, it resets the skills and takes one item.
TEST_F(ScriptFunctionsTest, TheSkillResetItemAsksAndResets)
{
    // Gives the id 400092 a template of its own, entered under both names so that it is found as
    // an item and as a consumable. It must come before bagged(), which creates the item from its
    // id.
    testing_support::addTemplate<ConsumableTemplate>({ "ConsumableTemplate", "ItemTemplate" },
        { { "ID", "400092" }, { "Type", "40" }, { "Quality", "1" }, { "UseEffect", "6" }, { "CanStack", "5" } });
    Item* resets = bagged(400092, 2);
    ASSERT_NE(resets, nullptr);
    listen("C_RESET_SKILL", { "r" });
    GameController* gc = GameController::singleton();

    // Cancelled: nothing happens.
    EXPECT_EQ(gc->feedbackUseItem(resets->getIndexKey(), nullptr), 8);
    seconds(0.5f);
    // Needs this-> because the new local is already in scope in its own initialiser and would hide
    // the function of the same name.
    MessageView* box = this->box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getContentLabel()->getString(), NewLocalStringMgr::singleton()->getString("package_035"));
    ASSERT_TRUE(tap("cancel"));
    seconds(0.5f);
    // Asking took nothing, and cancelling leaves both items in the bag.
    EXPECT_EQ(hero->findItemCountWithID(400092), 2);
    EXPECT_EQ(posted(), std::vector<std::string>());

    // Confirmed with no point spent: the reset refuses and the item stays.
    EXPECT_EQ(gc->feedbackUseItem(resets->getIndexKey(), nullptr), 8);
    seconds(0.5f);
    ASSERT_TRUE(tap("confirm"));
    seconds(0.5f);
    EXPECT_EQ(hero->findItemCountWithID(400092), 2);
    EXPECT_NE(notices(), "");

    // Confirmed with a skill learned: one item goes, not two.
    hero->addExtraSkillPoint(5);
    // A point has to be spent for the reset to have something to undo, which is the difference
    // from the refused attempt above. The points added before this line pay for it.
    ASSERT_EQ(hero->learnSkill(100000), 0);
    EXPECT_EQ(gc->feedbackUseItem(resets->getIndexKey(), nullptr), 8);
    seconds(0.5f);
    clearMessages();
    ASSERT_TRUE(tap("confirm"));
    seconds(0.5f);
    // Exactly one of the two is used up, although both the box and the reset take part in
    // finishing the use.
    EXPECT_EQ(hero->findItemCountWithID(400092), 1);
    EXPECT_EQ(hero->getOwnSkill(100000), nullptr);
}

} // namespace

namespace
{

// A monster that casts through the table and then leaves the floor goes whole: its skill effects
// and queued behaviours do not keep it alive.
TEST_F(ScriptFunctionsTest, AMonsterLeavingTheFloorLetsItsSkillsGo)
{
    paintFloor();
    for (bool cleared : { false, true }) {
        Monster* gravemaw = monster(kGravemaw, 3, TileCoord(10, 11));
        Monster* rat = monster(kRat, 1, TileCoord(10, 12));
        ASSERT_NE(gravemaw, nullptr);
        ASSERT_NE(rat, nullptr);
        // The test's own reference keeps the object alive past its removal, so that its count can
        // still be read. Without it, a monster that goes as it should would be destroyed before
        // the check.
        gravemaw->retain();
        for (int cast = 0; cast < 3; ++cast) {
            // Units are named to the script by their index key in a table with _ik, so the keys
            // are written into the text of the call.
            run("sw.UseSkill(210012, {_ik = " + std::to_string(gravemaw->getIndexKey())
                + "}, {_ik = " + std::to_string(rat->getIndexKey()) + "})");
            // Leaves each cast a few frames to start but not to wind down, so that effects and
            // queued behaviours still refer to the monster when it is taken away.
            frames(5);
        }
        if (cleared)
            floor->clearDungeon();
        else
            floor->removeMonster(gravemaw);
        // The one reference left is the retain above. A higher number means that an effect, a
        // behaviour or a chain still holds the monster.
        EXPECT_EQ(gravemaw->getReferenceCount(), 1u) << (cleared ? "cleared" : "removed");
        gravemaw->release();
        // Takes away the rat, which is still there when only the Gravemaw was removed, and frees
        // both tiles for the next round.
        paintFloor();
    }
}

} // namespace
