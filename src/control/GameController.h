// The one owner of the game state: the current player (held by the entity registry, the controller
// keeps the pointer) and the current floor (owned here). The model reports events through the
// deal operations, the screens send commands through the feedback operations (0 or a result code),
// and every visible change leaves as one client message of a notify operation. Nothing here draws
// or waits: messages are queued on the message centre and delivered at the start of the next frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "mylib/common/numeric.h"
#include "src/model/world/GameDefine.h"

class BattlePass;
class Entity;
class JsonObject;
class GameMap;
class Item;
class MyPlayer;
class Shop;
class Unit;
struct GameAsset;

namespace engine
{
class Dictionary;
}

// The two potion bottles; also the index of their counts and cooldowns.
enum BottleType : int {
    BOTTLE_RED = 0, // hit points
    BOTTLE_BLUE = 1, // mana
};

// One operation awaiting the server's confirmation; the entry holds one reference on its document.
struct CheckMessage {
    int send_count = 0;
    int msg = 0;
    JsonObject* json = nullptr;
};

class GameController : public engine::Ref
{
public:
    static GameController* singleton();
    static void destroySingleton();

    void init();
    void initTemplates();
    void update(float dt);
    void cleanup();
    // Compares the check code of the files, joined in order, with the text of the code file. A
    // mismatch shows the warning box, refuses every later save and ends the game 2.5 s later;
    // start-up goes on meanwhile.
    void checkDataFiles(const std::vector<std::string>& files, const std::string& codeFile);
    // Once set, no save of any kind is written until the game ends.
    void setNoSave(bool on) { _no_save = on; }
    bool getNoSave() const { return _no_save; }

    MyPlayer* getMyPlayer() const { return _my_player; }
    GameMap* getGameMap() const { return _game_map; }
    Shop* getShop() const { return _shop; }
    BattlePass* getBattlePass() const { return _battle_pass; }
    bool isInEndlessMap() const;
    // While the tower screen is open.
    bool isInTower() const;
    bool isFunctionUnlocked(int function) const;
    void setFunctionUnlock(int function, bool on);
    int getItemDropLevel() const;
    // Main saves written by this game ("scnt").
    int64_t getSaveCount() const { return _save_count; }
    void setSaveCount(int64_t count) { _save_count = count; }
    // Seconds of the last news request.
    int64_t getLastNewTime() const { return _last_new_time; }
    void setLastNewTime(int64_t time) { _last_new_time = time; }
    // Ad-information requests sent since the app started.
    int getAdRequestCount() const { return _ad_request_count; }
    void setAdRequestCount(int count) { _ad_request_count = count; }
    // An item id drawn from a set of drop-template ids with the player's luck; 0 when none.
    unsigned calItemIDWithDropSet(const ProbabilitySet<unsigned>& set, int level);

    // Rules the model reports.
    void dealKillUnit(unsigned killerIK, unsigned victimIK, KillMode mode);
    void dealDamageUnit(unsigned skillID, unsigned sourceIK, unsigned targetIK, DamageMode mode, DamageType type,
        int amount, bool criticalRequest, bool thirdFlag, bool passOn);
    void dealHurtUnit(DamageMode mode, DamageType type, Unit* unit, int amount, bool critical);
    void dealRecoverUnit(Unit* unit, DamageMode mode, int hitPoints, int mana, bool passOn);
    void dealAreaKill();

    // Commands of the screens.
    int feedbackUseBottle(BottleType bottle);
    // 1 when the trap hurt the hero, else 0.
    int feedbackTriggerTrap(DamageType type);
    int feedbackRemoveItems(const std::vector<unsigned>& itemIKs);
    // Claims the rewards of the daily task at the index: 2 no task there, 212 not complete, 213
    // already claimed, or the bag's refusal; the claimed task is replaced at once.
    int feedbackObtainTaskReward(int index);
    // The hero left a trap area; hurt when the trap hit it while inside.
    void feedbackLeaveTrap(bool hurt);
    // Claims the current pass task: 2 none of that id, 212 not reached its goal, 213 already claimed.
    int feedbackBPTaskReward(unsigned taskID);
    // Claims every current pass task that reached its goal; 0.
    int feedbackBPTaskBatchRewards();
    void feedbackEscape();
    void feedbackQTEEnd(int r);
    void feedbackCleanPackageEnd(bool get);
    void feedbackUnitAnimationStart(unsigned ik, int state);
    void feedbackUnitAnimationComplete(unsigned ik, int state, int loops);
    void feedbackUnitAnimationEvent(unsigned ik, int state, const std::string& name, int intValue, float floatValue,
        const std::string& stringValue);

    // Client messages.
    void notifyPlayerAssetChange();
    void notifyPlayerAttribChange();
    void notifyPackageChange();
    void notifyEquipmentChange(bool changed);
    void notifyOwnPetChange();
    void notifyPetAttribChange(unsigned petID);
    void notifyDamage(
        unsigned ik, DamageMode mode, DamageType type, int total, int hitPoints, bool critical, bool protect);
    void notifyRecover(unsigned ik, DamageMode mode, int hitPointsGained, int hitPoints, int manaGained, int mana);
    // The parameter, when given, is carried as it is.
    void notifyGlobalEffect(int t, engine::Ref* par = nullptr);
    void gotoCamp(const std::string& from);
    void gotoLobby(const std::string& from);
    void notifyUnitChangeState(unsigned ik, bool loop, float rate);
    void notifyUnitChangeAttrib(unsigned ik);
    void notifyUnitMove(unsigned ik, const engine::Vec2& position);
    void notifyAttackHit(
        unsigned strikerIK, unsigned victimIK, Direction dir, int victimHP, const DamageInfo& blow, bool protect);
    void notifyOpenMapBox(unsigned objectIK, unsigned itemIK, int num);
    void notifySwitchMapObject(unsigned objectIK, bool broken);
    void notifyPassTrans(bool near);
    void notifyLevelUp(int oldLevel, int newLevel);
    void notifyObtainBaseAsset(int exp, int gold, int diamond);
    void notifyObtainBottle(BottleType kind, unsigned sourceIK);
    void notifyObtainItem(Item* item, Entity* source);
    void notifyObtainAsset(const GameAsset& asset);
    void notifyEnterBattle(unsigned targetIK);
    void notifyLeaveBattle(unsigned templateID, int rank, int level, BattleResult result);
    void notifyTaskChange();
    void notifyTaskReward(int index);
    void notifyAskReturn(unsigned ik);
    void notifyAddReturnPower(int n, unsigned sourceIK);
    void notifyAddEndlessScore(int n, unsigned sourceIK);
    // names ends with a null pointer.
    void notifyCampNpcAnimations(const std::string& npc, const char* const* names);
    void notifyUnitActionRate(unsigned ik);
    void notifyLearnSkill(unsigned skillID);
    void notifyUpgradeSkill(unsigned skillID);
    void notifyAbnormalStatus(unsigned ik, AbnormalStatus status, bool added, int count);
    void notifyBodyEffect(const std::string& effect, unsigned ik, const std::string& slot, const std::string& key);
    void notifySceneEffect(
        const std::string& effect, const std::string& root, unsigned positionIK, const std::string& positionSlot);
    void notifyFlyEffect(int mode, int track, int direction, const std::string& effect, unsigned sourceIK,
        const std::string& sourceSlot, unsigned targetIK, const std::string& targetSlot, float duration);
    void notifyHeroVisible(bool visible, bool ae);
    void notifyAddMapObject(unsigned ik);

    // Saves: the main save "game.sav" between runs and the tower save "tower.sav" during a run, in
    // the writable folder. A present save that is damaged, newer or not this user's is copied
    // aside before anything replaces it; a refused or failed save answers false.
    // The tower save while the tower is open, else the main save.
    bool save();
    bool saveGame();
    bool hasGameSave() const;
    bool loadGame();
    // The verified text of the main save (JSON and code), or empty.
    std::string getSaveContent() const;
    bool uploadGame();
    // Stores a save text downloaded from the server as the main save once it reads as one; the
    // save it replaces is kept beside it.
    bool writeSaveContent(const std::string& text);
    void popupSaveMessage();
    bool saveTower();
    // A tower save whose code matches exists.
    bool haveTowerSave() const;
    bool loadTower();
    void deleteTower();
    // A new array of the queue as the main save keeps it, owned by the caller.
    JsonObject* packCheckMessages() const;
    void unpackCheckMessages(engine::Ref* value);
    // With true drops every entry, with false the entries sent at least once.
    void cleanupCheckMessages(bool all);
    const std::vector<CheckMessage>& getCheckMessages() const { return _check_messages; }

    std::string getSaveCode() const { return _save_code; }
    bool getSaveEnabled() const { return _save_enabled; }
    void setSaveEnabled(bool on) { _save_enabled = on; }
    bool getAutoIntensity() const { return _auto_intensity; }
    void setAutoIntensity(bool on) { _auto_intensity = on; }

private:
    GameController();
    ~GameController() override;

    // Posts a message by name; a null payload posts none.
    static void post(const char* name, engine::Ref* payload = nullptr);
    void finishAreaKill();
    void createPlayer();
    void onNewDay();
    Unit* playerUnit() const;
    unsigned playerIndexKey() const;
    int playerMaxLevel() const;
    void raisePlayerMaxFloor(int floor);
    // False when the key names no monster.
    bool monsterRank(unsigned ik, int* rank) const;

    // Save helpers (GameControllerSave.cpp).
    JsonObject* packGlobal() const;
    int64_t applyGlobal(engine::Dictionary* root);
    bool canSave() const;
    // count < 0: a file without a save count (the tower save).
    bool keepPresentSave(const std::string& path, int64_t count);

    bool _no_save = false;
    int64_t _save_count = 0;
    int64_t _last_new_time = 0;
    int _ad_request_count = 0;
    std::string _save_code;
    // The code of the newer save last copied aside, so that repeated refusals keep it once.
    std::string _kept_newer_code;
    bool _save_enabled = true;
    bool _auto_intensity = true;
    std::vector<CheckMessage> _check_messages;
    uint64_t _function_unlocks = 0;
    MyPlayer* _my_player = nullptr;
    GameMap* _game_map = nullptr;
    Shop* _shop = nullptr;
    BattlePass* _battle_pass = nullptr;
    int64_t _last_update_time = 0;
};
