// The game's one road to the Lua scripts: the script host loaded with the game's root files, the
// formulas, skill and monster callbacks asked of the scripts, the story events, and a one-second timer that
// shows queued speech bubbles. Every call leaves the script stack as it found it; a failing script
// is logged and the operation's default applies, so a bad script never stops the game. The units
// handed to the scripts are copied into tables; the scripts never hold a native pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/value.h"
#include "mylib/common/numeric.h"
#include "mylib/common/scriptexecutor.h"
#include "src/model/player/GameAsset.h"
#include "src/model/skill/SkillUseEntry.h"
#include "src/model/world/GameDefine.h"
#include "src/model/world/GameMap.h"

class DialogView;
enum DialogDirection : int;
class Equipment;
class Goods;
class Item;
class Monster;
class Task;
class MyTimer;
class Unit;

// One queued speech bubble.
struct PopDialogInfo {
    bool posted = false;
    unsigned ik = 0; // the speaking unit, 0 when the speaker is named
    std::string name; // the speaker when no unit is given
    std::string cont;
    float time = 5.0f; // seconds shown
    float gap = 0.0f; // seconds of pause before the next bubble
    float elapsed = 0.0f;
};

// One affix offered by the scripts: an effect id and its two parameters.
struct EffectRow {
    unsigned id = 0;
    int p1 = 0;
    int p2 = 0;
};

class ScriptMgr : public ScriptExecutor
{
public:
    static ScriptMgr* singleton();
    // Whether the manager exists, without making it.
    static bool hasSingleton();
    static void destroySingleton();

    bool start() override;
    void end() override;
    // Changes whenever a script state opens or closes, so that answers kept from the scripts can
    // tell that they were given by another state.
    static unsigned stateGeneration();
    // 0, without asking the scripts, while the current floor is an endless-mode floor.
    int triggerStory(const std::string& name, engine::Ref* payload) override;
    void openCustomLibs() override;
    virtual float getAddIntensifyRate() const { return _add_intensify_rate; }
    virtual void setAddIntensifyRate(float rate) { _add_intensify_rate = rate; }

    // The game functions of the script table `sw`, added to the base's by openCustomLibs in this
    // order (ScriptMgrFunctions.cpp). Each takes the calling script's state and answers how many
    // results it pushed.
    static constexpr std::size_t kGameFunctionCount = 68;
    static int LLocalString(lua_State* L);
    static int LEnableSave(lua_State* L);
    static int LIsSaveEnabled(lua_State* L);
    static int LShowMask(lua_State* L);
    static int LHideMask(lua_State* L);
    static int LShowNode(lua_State* L);
    static int LHideNode(lua_State* L);
    static int LFloatMessage(lua_State* L);
    static int LPauseRunningActions(lua_State* L);
    static int LResumeActions(lua_State* L);
    static int LMessageOkCancel(lua_State* L);
    static int LDialog(lua_State* L);
    static int LSetDialogCanTouch(lua_State* L);
    static int LHideDialog(lua_State* L);
    static int LIsStoryFinished(lua_State* L);
    static int LSetStoryFinished(lua_State* L);
    static int LGetStoryData(lua_State* L);
    static int LSetStoryData(lua_State* L);
    static int LIsFunctionUnlock(lua_State* L);
    static int LSetFunctionUnlock(lua_State* L);
    static int LOpenTower(lua_State* L);
    static int LUseSkill(lua_State* L);
    static int LIsSkillLearned(lua_State* L);
    static int LGetSkillLevel(lua_State* L);
    static int LSupplyPower(lua_State* L);
    static int LSupplyBottle(lua_State* L);
    static int LAddSkillPoint(lua_State* L);
    static int LFindRoundMonster(lua_State* L);
    static int LFindRoundMonsters(lua_State* L);
    static int LFindRoundSpace(lua_State* L);
    static int LGetMyPlayer(lua_State* L);
    static int LGetFollowingPet(lua_State* L);
    static int LHasFollowingPet(lua_State* L);
    static int LGetFollowingPetID(lua_State* L);
    static int LIsPackageFull(lua_State* L);
    static int LGetPackageSpace(lua_State* L);
    static int LGetItemsWithPage(lua_State* L);
    static int LGetCurMap(lua_State* L);
    static int LBreakMapObject(lua_State* L);
    static int LVisibleMapObject(lua_State* L);
    static int LRemoveTrigger(lua_State* L);
    static int LSetPlayerOperable(lua_State* L);
    static int LStopPlayerAction(lua_State* L);
    static int LCloseWindowViews(lua_State* L);
    static int LAddItemToPackage(lua_State* L);
    static int LRemoveItemFromPackage(lua_State* L);
    static int LGetItemCount(lua_State* L);
    static int LAddGold(lua_State* L);
    static int LAddDiamond(lua_State* L);
    static int LLeaveTower(lua_State* L);
    static int LTeleportTower(lua_State* L);
    static int LAddMapObject(lua_State* L);
    static int LFindMapObject(lua_State* L);
    static int LAddMonster(lua_State* L);
    static int LSetStoryTask(lua_State* L);
    static int LResetStoryTask(lua_State* L);
    static int LIsStoryTaskExist(lua_State* L);
    static int LMoveCamera(lua_State* L);
    static int LNodeAnimate(lua_State* L);
    static int LUnitAnimate(lua_State* L);
    static int LPopDialog(lua_State* L);
    static int LPopDialogInQueue(lua_State* L);
    static int LGetQueuedPopDialogCount(lua_State* L);
    static int LGetMonsterCount(lua_State* L);
    static int LAddOwnPet(lua_State* L);
    static int LRefreshShop(lua_State* L);
    static int LGetItemTemplate(lua_State* L);
    static int LGetMapTemplate(lua_State* L);
    // Speech bubbles the queue holds at most; PopDialogInQueue refuses more.
    static constexpr std::size_t kMaxQueuedPopDialogs = 256;
    // Characters per second a script may ask the talk dialog to type at.
    static constexpr double kMaxDialogSpeed = 1000;
    // One talk line of the scripts: a speed above 0 replaces the dialog's play speed for the line
    // and is put back when the line ends; the end calls the script function "OnDialogEnd" with the
    // outcome. Null when the side has no dialog.
    DialogView* showDialog(DialogDirection direction, const std::string& talker, const std::string& name,
        const std::string& words, float speed, const std::string& answer1, const std::string& answer2);

    void queuePopDialog(const PopDialogInfo& info);
    std::size_t getPopDialogCount() const { return _pop_dialogs.size(); }

    // Formulas. The adjustment arrays, when given, have UNIT_ATTRIB_COUNT entries.
    void calAttackDamage(Unit* attacker, Unit* defender, bool hitRequest, bool criticalRequest,
        const int* attackerAdjust, const int* defenderAdjust, DamageInfo* hit);
    int calPhysicalDamage(int attackerLevel, int attack, int defence);
    int calElementDamage(int attack, int resistance, int attackerLevel, int targetLevel);
    // The flag is written only when the script answers.
    int calCriticalDamage(bool criticalRequest, int amount, int criticalChance, int criticalDamage, bool* criticalOut);
    // The share of a physical blow that the defence takes; 0 when the script gives none.
    float calPhysicalDefense(int attackerLevel, int defence);
    std::map<std::string, int> getMapConfig(int floor, int level);
    // A drop-template id; 0 when the script gives none.
    unsigned calDropID(const ProbabilitySet<unsigned>& set, int luck, int level);

    // Skill callbacks of g_skills; the scripts see the level minus one.
    // The raw description with its "<name>" placeholders filled; empty for a skill without template.
    std::string getSkillDescription(unsigned skillID, int level);
    // 0 allows the use; 2 without g_skills; 0 when the skill has no condition or it fails.
    int skillCondition(unsigned skillID, Unit* caster, Unit* target);
    // The steps of one use, at most SKILL_USE_STEP_LIMIT; empty when the script gives none.
    SkillUseList skillUse(unsigned skillID, int level, Unit* caster, Unit* target);
    // True when the condition is missing; false when it fails.
    bool skillEffectCondition(unsigned skillID, int level, Unit* caster, Unit* target, const std::string& name);

    // Monster callbacks of g_monster_ai and the shared table _battle.
    bool monsterAIAction(Monster* monster, Unit* enemy, const DamageInfo& blow, double seconds);
    void monsterAIOnHit(Monster* monster, Unit* enemy, const DamageInfo& damage);
    void monsterAIBeDamage(Monster* monster, Unit* enemy, const DamageInfo& damage);
    void resetBattle();

    // Pushes the unit's table (nil for null), with the adjustments when given.
    void pushUnit(Unit* unit, const int* adjust = nullptr);

    // Item, equipment and shop formulas. The tables pushed describe the piece or item as it is at
    // the moment of the call.
    static void pushEquipment(lua_State* L, Equipment* equipment);
    // The item table; an equipment piece gets the equipment table, null gives nil.
    static void pushItem(lua_State* L, Item* item);
    // The item table of any item, an equipment piece's with its attribute level; null gives nil.
    static void pushItemTable(lua_State* L, Item* item);
    // The value of a base attribute; 0 when the script gives none.
    int calEquipmentAttrib(Equipment* equipment, unsigned effectID);
    // Up to two parameters written into out, each only when the script gives a number; answers how
    // many were written.
    int calEquipmentAffix(Equipment* equipment, unsigned effectID, int out[2]);
    // As calEquipmentAffix; template id 0 stands for a gem.
    int calEquipmentSpecial(unsigned templateID, unsigned specialID, int out[2]);
    // As calEquipmentAffix, for an affix that a suit grants.
    int calSuitAffix(Equipment* equipment, int count, unsigned affixID, int out[2]);
    // 1 when the script gives no number.
    int calEquipmentScore(Equipment* equipment);
    int calEquipmentSellGold(Equipment* equipment);
    // The item that salvaging the piece gives; all 0 when the script fails.
    GameAsset calBreakupMaterial(Equipment* equipment);
    // Both parameters stay as they were unless the script gives two numbers.
    void calItemAffix(unsigned templateID, int itemType, int quality, unsigned affixID, int* p1, int* p2);
    // The price of one purchase when the offer has no fixed price; all 0 when the script fails.
    GameAsset calShopGoodsPrice(Goods* goods);
    // The affixes of the recast pool of that refresh; the cost is written when asked and given.
    std::vector<EffectRow> calRecastPool(int refreshCount, int* cost = nullptr);
    // The prize of a lottery box that the scripts draw; type 0 for none.
    GameAsset getRandBoxGameAsset(int boxType, int luck, int level);
    // The result code of fusing the items of the three index keys (0 for none). The new item's
    // template id is written only with the code 0; a failed call answers 0 and writes nothing, so a
    // caller that starts the id at 0 makes nothing.
    int calTransmute(const unsigned items[3], unsigned* itemID);

    // The player's formulas. A cost map holds "gold" and "diamond" where the script gives them; ok,
    // when given, tells a failed call (an empty map) from a free operation.
    // "gold", "diamond", "red_bottle", "blue_bottle" and the array "equip_ids"; empty on a failure.
    engine::Dictionary* getNewPlayerData();
    std::vector<int> getInitRecipes();
    // The rewards the script gives the task's script table, in order; empty on a failure.
    std::vector<GameAsset> calTaskRewards(Task* task);
    // Also "success" (the chance with the manager's extra rate) and "base_%d" ("p1,p2").
    engine::Dictionary* calEquipmentIntensify(Equipment* equipment, bool* ok = nullptr);
    // Also "base_%d" and "affix_%d": "low1,high1,low2,high2", never below the current numbers.
    engine::Dictionary* calEquipmentRemould(Equipment* equipment, int lockCount, bool* ok = nullptr);
    engine::Dictionary* calEquipmentRecast(Equipment* equipment, int affix, bool* ok = nullptr);
    // gems: the index keys of the gems for sockets 0 to 2, 0 for none.
    engine::Dictionary* calEquipmentInlay(Equipment* equipment, const unsigned gems[3], bool* ok = nullptr);
    // The currency kind and the amount of one more page; {0, 0, 0} on a failure.
    GameAsset calUnlockPackageCost(int pageCount, bool* ok = nullptr);
    // 0 for null or when the script gives no number.
    int calPetExpFromItem(Item* item);

    // Story events: each tells the scripts what just happened and answers their result (0 when
    // they gave none or failed). Those answering bool give true for a nonzero result.
    int triggerEnterCreate();
    int triggerCreateRole();
    int triggerEnterMain();
    int triggerEnterCamp();
    int triggerEnterLobby();
    int triggerTowerList();
    int triggerEnteringTower(unsigned mapID);
    int triggerReadyToTower(unsigned mapID, unsigned lastID);
    int triggerEnteredTower(unsigned mapID, unsigned lastID);
    int triggerObtainItem(unsigned itemID, int itemType);
    int triggerOpenPackage();
    int triggerClosePackage();
    int triggerOpenSkill();
    int triggerCloseSkill();
    int triggerOpenLearnSkill();
    int triggerCloseLearnSkill();
    int triggerPerpareReturnCity();
    // npc: "smithy", "inlay", "market", "breakup" or "alchemy".
    int triggerLockedNPC(const std::string& npc);
    int triggerOpenSmithy();
    int triggerCloseSmithy();
    int triggerOpenInlay();
    int triggerCloseInlay();
    int triggerOpenForge();
    int triggerCloseForge();
    int triggerOpenBreakup();
    int triggerCloseBreakup();
    int triggerOpenSetting();
    int triggerCloseSetting();
    int triggerOpenShop(int storage);
    int triggerCloseShop(int storage);
    int triggerOpenFashion();
    int triggerEquipmentChanged();
    // A true answer cancels the hero's queued movement.
    bool triggerNearPass();
    bool triggerArriveTile(TileCoord tile);
    int tirggerStand(int seconds);
    int triggerLevelUp();
    // 0 without an event for a skill that has no template.
    int triggerLearnSkill(unsigned skillID);
    int triggerBeDamage();
    int triggerTrapped();
    int triggerResurge();
    int triggerBattleBegin(unsigned monsterID);
    int triggerBattleEnd(BattleResult result, unsigned monsterID, int rank, int level);
    int triggerBossAppear(unsigned monsterID);
    int triggerNeedCleanPack();
    bool triggerTouchMapObject(MapObjType type, const std::string& name, int param, TileCoord tile);
    bool triggerGiveUpMapObject(MapObjType type, const std::string& name, int param, TileCoord tile);
    int triggerCheckActivity(int activityID);
    int triggerClickActivity(int activityID);
    int triggerClickDaily(int64_t timeStamp);
    int triggerClickNPC(const std::string& npc);

private:
    ScriptMgr();
    ~ScriptMgr() override;

    enum class EntryReach : int {
        FOUND, // the entry's function is on top of the stack
        NO_TABLE, // the global is not a table
        MISSING, // no row for the key, or the row has no such function
        FAILED, // reading the global or the row raised (logged)
    };

    void stepPopDialogs();
    // Pushes table[key][name] when it is a function; what else it pushed stays for the caller's guard.
    EntryReach pushEntry(const char* table, lua_Integer key, const char* name);
    // The step table on top of the stack as named values.
    SkillUseEntry readUseStep(unsigned skillID, lua_Integer index);
    // Replaces the global _battle with a fresh table; false, logged, when the scripts refuse it.
    bool newBattle();
    bool callMonsterAI(const char* entry, Monster* monster, Unit* enemy, const DamageInfo& blow, const double* seconds);
    int triggerMapObject(const char* event, MapObjType type, const std::string& name, int param, TileCoord tile);
    // Sends the event with a payload of JSON integers (none when the list is empty).
    int triggerWithIntegers(const char* event, std::initializer_list<std::pair<const char*, int64_t>> values);
    int triggerWithText(const char* event, const char* key, const std::string& text);

    MyTimer* _timer = nullptr;
    std::deque<PopDialogInfo> _pop_dialogs;
    float _add_intensify_rate = 0.0f;
};
