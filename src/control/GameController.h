// The one owner of the game state: the current player (held by the entity registry, the controller
// keeps the pointer) and the current floor (owned here). The model reports events through the
// deal operations, the screens send commands through the feedback operations (0 or a result code),
// and every visible change leaves as one client message of a notify operation. Nothing here draws
// or waits: messages are queued on the message centre and delivered at the start of the next frame.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "mylib/common/numeric.h"
#include "mylib/common/savefile.h"
#include "mylib/common/stringfilter.h"
#include "src/model/player/GameAsset.h"
#include "src/model/world/GameDefine.h"

class BattlePass;
class Equipment;
class Entity;
class JsonObject;
class GameMap;
class Item;
class MyPlayer;
class MyTimer;
class Pet;
class Shop;
class Unit;
struct GameAsset;
enum EquipType : int;

namespace engine
{
class Dictionary;
}

// The two potion bottles; also the index of their counts and cooldowns.
enum BottleType : int {
    BOTTLE_RED = 0, // hit points
    BOTTLE_BLUE = 1, // mana
};

// How the hero leaves the tower.
enum ReturnWay : int {
    RETURN_WAY_PLAYER = 0, // the player's return; needs full return power
    RETURN_WAY_SETTINGS = 1, // leaving from the settings screen
    RETURN_WAY_DEATH = 2, // the hero died
    RETURN_WAY_FORCED = 3, // the scripts order the return
    RETURN_WAY_NEXT_TOWER = 4, // the tower is done: on to the next one
};

// One leading player as the top-roles reply gives it; an empty name means no player at that rank.
struct TopRole {
    std::string name;
    int body[7] = {};
    unsigned equip[9] = {};
};

// The player's use counters of the smithy and the shop stop here.
constexpr int PLAYER_USE_COUNTER_CAP = 99999999;

// The operations awaiting the server's confirmation stop at this many: an operation that would queue
// one more is refused with CHECK_QUEUE_FULL_CODE until the server has confirmed some.
constexpr std::size_t CHECK_QUEUE_BOUND = 1024;
constexpr int CHECK_QUEUE_FULL_CODE = 614;

// One operation awaiting the server's confirmation; the entry holds one reference on its document.
struct CheckMessage {
    // Told apart from every other entry, of this run and of earlier ones: goes out as "cid", the
    // server tells reports apart by it, and its answer names it again. An entry saved after it went
    // out keeps its number.
    int64_t id = 0;
    int send_count = 0;
    int msg = 0;
    JsonObject* json = nullptr;
    // Refused by the server and waiting for its judgment of the pending list; not sent again.
    bool refused = false;
};

// A reward of a server reply that the bag had no room for: it waits, kept in the main save, and is
// given under its own reason as soon as the bag has room.
struct WaitingReward {
    AssetOpType reason = ASSET_OP_NONE;
    GameAsset asset;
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

    // Server replies and the scripts' forced return; each takes the message number and the payload.
    virtual void msg_S_FANGCHENMI(unsigned msg, engine::Ref* payload);
    virtual void msg_S_ENTER_GAME(unsigned msg, engine::Ref* payload);
    virtual void msg_S_RETURN_GAME(unsigned msg, engine::Ref* payload);
    virtual void msg_S_GET_MAIL_GIFT(unsigned msg, engine::Ref* payload);
    virtual void msg_S_UPDATE_GIFT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_FORCE_RETURN_CITY(unsigned msg, engine::Ref* payload);
    virtual void msg_S_CHECK_LIST(unsigned msg, engine::Ref* payload);
    virtual void msg_S_SEVEN_SIGN(unsigned msg, engine::Ref* payload);
    virtual void msg_S_BUFF_LIST(unsigned msg, engine::Ref* payload);
    virtual void msg_S_TOP_ROLES(unsigned msg, engine::Ref* payload);
    virtual void msg_S_ILLEGAL_WORDS(unsigned msg, engine::Ref* payload);
    virtual void msg_S_ROLE_SAVE_DOWN(unsigned msg, engine::Ref* payload);
    virtual void msg_S_EL_REWARD_GET(unsigned msg, engine::Ref* payload);
    virtual void msg_S_FINISH_ENDLESS(unsigned msg, engine::Ref* payload);
    virtual void msg_S_UNLOCK_PACKAGE(unsigned msg, engine::Ref* payload);
    virtual void msg_S_INTENSIFY_EQUIP(unsigned msg, engine::Ref* payload);
    virtual void msg_S_REMOULD_EQUIP(unsigned msg, engine::Ref* payload);
    virtual void msg_S_BP_REWARD_GET(unsigned msg, engine::Ref* payload);
    virtual void msg_S_BP_REWARD_BATCH_GET(unsigned msg, engine::Ref* payload);
    virtual void msg_S_POWER_FULL(unsigned msg, engine::Ref* payload);
    virtual void msg_S_EXCHANGE_CODE(unsigned msg, engine::Ref* payload);
    virtual void msg_S_EXCHANGE_INFO(unsigned msg, engine::Ref* payload);
    // Whenever the bag changed outside the tower, the rewards waiting for room are given again.
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);

    // Offers the day's seven-day gift again for watching an ad.
    void adSignReward(int day);
    // Gives the rewards of a server reply under the reason, each with its reward notice; what of an
    // item the bag has no room for waits (with the notice of a full bag). True when something waits.
    bool giveRewards(AssetOpType reason, const std::vector<GameAsset>& assets, bool notify);
    // Gives what waits as far as the bag has room now; true when something was given.
    bool giveWaitingRewards();
    const std::vector<WaitingReward>& getWaitingRewards() const { return _waiting_rewards; }
    // A new player starts without them.
    void clearWaitingRewards() { _waiting_rewards.clear(); }

    std::string getDownCode() const { return _down_code; }
    int getResponseBack() const { return _response_back; }
    void setResponseBack(int n) { _response_back = n; }
    // A mail gift request went out; its reply alone may grant what it names (a repeated reply
    // grants nothing).
    void addMailGiftRequest()
    {
        if (_mail_gift_requests < kMailGiftRequestBound)
            ++_mail_gift_requests;
    }
    int getMailGiftRequests() const { return _mail_gift_requests; }
    bool getOpenExchangeCode() const { return _open_exchange_code; }
    void setOpenExchangeCode(bool on) { _open_exchange_code = on; }
    unsigned getDLCMapID() const { return _dlc_map_id; }
    void setDLCMapID(unsigned id) { _dlc_map_id = id; }
    int64_t getFeedbackTime() const { return _feedback_time; }
    void setFeedbackTime(int64_t t) { _feedback_time = t; }
    void setExpBuffPrice(const int prices[2]) { copyPair(_exp_buff_price, prices); }
    void setExpBuffHours(const int hours[2]) { copyPair(_exp_buff_hours, hours); }
    void setGoldBuffPrice(const int prices[2]) { copyPair(_gold_buff_price, prices); }
    void setGoldBuffHours(const int hours[2]) { copyPair(_gold_buff_hours, hours); }
    void setLuckBuffPrice(const int prices[2]) { copyPair(_luck_buff_price, prices); }
    void setLuckBuffHours(const int hours[2]) { copyPair(_luck_buff_hours, hours); }
    const int* getExpBuffPrice() const { return _exp_buff_price; }
    const int* getExpBuffHours() const { return _exp_buff_hours; }
    int getExpBuffP1() const { return _exp_buff_p1; }
    const int* getGoldBuffPrice() const { return _gold_buff_price; }
    const int* getGoldBuffHours() const { return _gold_buff_hours; }
    int getGoldBuffP1() const { return _gold_buff_p1; }
    const int* getLuckBuffPrice() const { return _luck_buff_price; }
    const int* getLuckBuffHours() const { return _luck_buff_hours; }
    int getLuckBuffP1() const { return _luck_buff_p1; }
    const int* getGoldAmounts() const { return _gold_amounts; }
    const int* getGoldPrices() const { return _gold_prices; }
    // Rank 0 to 2; null for another rank or a rank without a player.
    const TopRole* getTopRole(int rank) const;
    StringFilter& getNameFilter() { return _name_filter; }
    MyTimer* getFangChenMiTimer() const { return _fang_chen_mi_timer; }

    // New game and names (GameControllerNewGame.cpp). Starts the player over: a fresh nameless
    // player, no main save on disk, no function unlocked, fresh shop goods and name pools.
    void resetGame();
    // Reloads both halves of random names; a table that cannot be loaded leaves them as they were.
    void initNamePool();
    // A title followed by a name; a pool that is empty gives no half, and both empty an empty text.
    std::string genRandomName() const;
    // 11 when the name holds a banned word, else 0.
    int checkNameString(const std::string& name) const;
    // "<rolename>" and "<petname>" filled in; any other placeholder stays as it is.
    std::string parseGameWord(const std::string& text) const;
    // (Re)arms the play-time report: 60 s of running time after the call, then every 60 s.
    void beginFangChenMiTimer();
    // The allowed play time is used up: saves, warns, and ends the game when the warning is closed.
    void fangChenMi();
    const std::vector<std::string>& getTitlePool() const { return _title_pool; }
    const std::vector<std::string>& getNamePool() const { return _name_pool; }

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
    // 0, or 229 while the hero fights, 132 for the player's return without full return power.
    int dealReturnCity(ReturnWay way);

    // Commands of the screens.
    int feedbackUseBottle(BottleType bottle);
    // 0, 1 (nothing done) for a hero who is not dead, or 103 when the player cannot pay the revival.
    int feedbackResurgeHero();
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

    // Smithy, gem inlay, forge and decomposition (GameControllerEquip.cpp). A counter at its cap
    // shows its notice and answers 0 with nothing done.
    // stones: up to three index keys (0 none), or null.
    int feedbackIntensify(unsigned equipIK, const unsigned stones[3], bool free);
    // Queues the strengthening for the server's confirmation and sends the queue.
    void sendIntensifyEquip(int quality, int attribLevel, int levelBefore, int diamond, int gold);
    // out receives, per changed line ("base_0", "affix_1"), the change, its percent flag, the old
    // first value and the upper bound.
    int feedbackRemould(unsigned equipIK, const bool bases[2], const std::vector<bool>& affixes,
        std::map<std::string, std::string>* out, bool free);
    int feedbackRecast(unsigned equipIK, int affix, int* poolIndex);
    int feedbackRecastPool();
    int feedbackInlay(unsigned equipIK, const unsigned gems[3], bool free);
    int feedbackTransmute(const unsigned items[3], Item** out);
    // "r" the result code; "comp_ik" the product's index key on success.
    std::map<std::string, int> feedbackForge(unsigned recipeID);
    // "r" the result code, absent on success.
    std::map<std::string, int> feedbackBreakup(const std::vector<unsigned>& itemIKs);

    // Bag, warehouse and shop (GameControllerItem.cpp).
    int feedbackUnlockPackage();
    int feedbackUnlockWarehouse();
    // Queues the page unlock for the server's confirmation and sends the queue.
    void sendUnlockPackage(int pagesBefore, int diamond);
    GameAsset getUnlockFashionCost() const;
    int feedbackUnlockFashion();
    // gold (may be null) receives what the sale brought.
    int feedbackSellItems(const std::vector<unsigned>& itemIKs, int* gold);
    void feedbackLockItem(unsigned itemIK, bool locked);
    int feedbackPutItemInWarehouse(unsigned itemIK);
    int feedbackGetItemToPackage(unsigned itemIK);
    int feedbackRefreshShop(int storage);
    // price (may be null) receives what was paid, as a negative count.
    int feedbackBuyShopGoods(unsigned goodsIK, GameAsset* price);
    // The piece of that slot of the current equipment page goes into the bag.
    int feedbackRemoveEquipment(EquipType slot);
    // A costume of the bag onto a costume page (0 to 11); the one it replaces goes into the bag.
    int feedbackChangeFashion(unsigned equipIK, int page);
    int feedbackRemoveFashion(unsigned equipIK);
    int feedbackSetCurFashion(int page);
    int feedbackSetCurEquipment(int page);
    // An item of the bag: equipment is put on (changed: the body look changes), a costume answers
    // 287, anything else goes to the item effects (8: the use ends later).
    int feedbackUseItem(unsigned itemIK, bool* changed);

    // Skills, pets, the endless mode's entry and the events (GameControllerSkill.cpp).
    int feedbackLearnSkill(unsigned skillID);
    int feedbackUpgradeSkill(unsigned skillID);
    // 259 in the tower, 257 without a reset item in the bag, 258 with no point spent.
    int feedbackResetSkill();
    // out (may be null) receives the pet.
    int feedbackSummonPet(unsigned itemID, Pet** out);
    // foods: index keys of bag items; each out value may be null.
    int feedbackPetUpgrade(unsigned petID, const std::set<unsigned>& foods, int* levels, int* expBefore, int* expAfter);
    int feedbackPetEvolve(unsigned petID);
    // 0 with a ticket in the bag, else 285.
    int checkEndlessMapCondition() const;
    static bool isEndlessMapItem(unsigned templateID);
    // Enters an endless run with the chosen bag items (index keys): 285 without a ticket, 294 for a
    // chosen item that is neither equipment nor an endless-mode item, with nothing changed. The main
    // save keeps the player of this moment; the run's player is a fresh hero of the same role, name
    // and look, with the starting weapon, the chosen items (endless-only, equipment worn) and the
    // current costume.
    int startEndlessMap(const std::vector<unsigned>& chosen);
    // Empty for a day outside 1 to 7.
    static std::vector<GameAsset> getSevenSignGift(int day);
    static int getRouletteDiamond(int value);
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
    // Nothing for an empty list.
    void notifyObtainAssets(const std::vector<GameAsset>& assets);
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
    // save it replaces is kept beside it. roleID (may be null) receives the saved player's role id.
    bool writeSaveContent(const std::string& text, unsigned* roleID = nullptr);
    // The save text's root (autoreleased) when it is sealed, reads whole and is a save of the user
    // id named inside it with a "global" object; null otherwise.
    engine::Dictionary* readSaveOfUser(const std::string& content, const std::string& userID) const;
    // Copies the main save aside before another save takes its place; true when there is none.
    bool keepMainSaveAside(const char* why) const;
    void popupSaveMessage();
    bool saveTower();
    // The save files (main, tower, downloaded) this controller set out to write since it was made,
    // and those written whole; a save refused before its write is neither.
    struct SaveWrites {
        int tried = 0;
        int written = 0;
    };
    SaveWrites getSaveWrites() const { return _save_writes; }
    // A tower save whose code matches exists.
    bool haveTowerSave() const;
    bool loadTower();
    void deleteTower();
    // A new array of the queue as the main save keeps it, owned by the caller.
    JsonObject* packCheckMessages() const;
    void unpackCheckMessages(engine::Ref* value);
    // Whether the confirmation queue has no room for one more report.
    bool checkQueueFull() const { return _check_messages.size() >= CHECK_QUEUE_BOUND; }
    // Queues a report for the server's confirmation (the entry holds the document).
    CheckMessage& addCheckMessage(int msg, JsonObject* json);
    // Sends every entry not waiting for a judgment, with the role id, while online with a role.
    void sendCheckMessages();
    // A reply to a queued report: settles the entry whose "cid" it names (a reply naming none, the
    // oldest sent entry of that message); a refusal keeps it for the judgment, saves outside the
    // tower and asks for the judgment.
    void dealCheckMessage(unsigned msg, engine::Ref* payload);
    // With true drops every entry, with false the entries sent at least once.
    void cleanupCheckMessages(bool all);
    const std::vector<CheckMessage>& getCheckMessages() const { return _check_messages; }

    std::string getSaveCode() const { return _save_code; }
    bool getSaveEnabled() const { return _save_enabled; }
    void setSaveEnabled(bool on) { _save_enabled = on; }
    bool getAutoIntensity() const { return _auto_intensity; }
    void setAutoIntensity(bool on) { _auto_intensity = on; }

    // A tower or extra-area floor entered raises the highest floor and monster level the hero reached.
    void notePlayerEnteredFloor(unsigned map);
private:
    GameController();
    ~GameController() override;

    // Posts a message by name; a null payload posts none.
    static void post(const char* name, engine::Ref* payload = nullptr);
    static void copyPair(int to[2], const int from[2])
    {
        to[0] = from[0];
        to[1] = from[1];
    }
    void registerHandlers();
    void finishAreaKill();
    void createPlayer();
    void onNewDay();
    Unit* playerUnit() const;
    unsigned playerIndexKey() const;
    int playerMaxLevel() const;
    void raisePlayerMaxFloor(int floor);
    // False when the key names no monster.
    bool monsterRank(unsigned ik, int* rank) const;

    // Command helpers (GameControllerEquip.cpp).
    static bool counterAtCap(int count, int code);
    static int nextUseCount(int count);
    // Takes the "gold" and "diamond" prices of a formula's answer, or answers 101 or 103 with
    // nothing taken; gold and diamond (may be null) receive what was taken.
    int payCommandPrices(engine::Dictionary* answer, AssetOpType reason, int* gold, int* diamond);
    Equipment* findOwnEquipment(unsigned ik) const;
    int unlockPage(int condition, int pages, AssetOpType reason, bool warehouse);
    int moveItem(unsigned itemIK, bool intoWarehouse);
    void onPageSwitched();
    void finishUseItem(unsigned templateID, int type);

    // Reply helpers (GameControllerReply.cpp).
    void dealEnterGame(engine::Ref* payload);
    // Gives one asset as far as the bag has room; what is left of it, or a zero count.
    GameAsset giveAsset(AssetOpType reason, const GameAsset& asset, bool notify);
    // The main save outside the tower.
    void saveOutsideTower();
    JsonObject* packWaitingRewards() const;
    // Takes the queue read from a save in place of the present one; an entry that never went out
    // (or whose number another entry holds) is numbered anew.
    void adoptCheckMessages(std::vector<CheckMessage>& queue);
    // A number for a new entry: after every number given, and from the clock on, so that a later
    // run does not give an earlier run's numbers again.
    int64_t nextCheckID();
    void unpackWaitingRewards(engine::Dictionary* root);

    // Save helpers (GameControllerSave.cpp).
    JsonObject* packGlobal() const;
    int64_t applyGlobal(engine::Dictionary* root);
    bool canSave() const;
    // count < 0: a file without a save count (the tower save).
    bool keepPresentSave(const std::string& path, int64_t count);
    // Writes a save file, counts the write and notes what it left on disk.
    bool writeSave(const std::string& path, const std::string& content, int64_t count);
    // Counts a save write that was tried; answers whether it was written.
    bool countSaveWrite(bool written);

    int _gold_amounts[6] = { 2000, 5000, 20000, 50000, 200000, 500000 };
    int _gold_prices[6] = { 100, 225, 800, 1750, 6000, 12500 };
    int _exp_buff_price[2] = { 0, 0 };
    int _gold_buff_price[2] = { 0, 0 };
    int _luck_buff_price[2] = { 0, 0 };
    int _gold_buff_hours[2] = { 0, 0 };
    int _exp_buff_hours[2] = { 0, 0 };
    int _luck_buff_hours[2] = { 0, 0 };
    int _exp_buff_p1 = 0;
    int _gold_buff_p1 = 0;
    int _luck_buff_p1 = 0;
    bool _no_save = false;
    int64_t _save_count = 0;
    std::string _down_code;
    int64_t _last_new_time = 0;
    int _response_back = 0;
    static constexpr int kMailGiftRequestBound = 16;
    int _mail_gift_requests = 0;
    bool _open_exchange_code = false;
    int _ad_request_count = 0;
    unsigned _dlc_map_id = 0;
    int64_t _feedback_time = 0;
    std::string _save_code;
    // The code of the newer save last copied aside, so that repeated refusals keep it once.
    std::string _kept_newer_code;
    // What the last write of each save file left on disk, so that the next write reads the file
    // again only when it may have changed since.
    struct WrittenSave {
        FileStamp stamp;
        int64_t count = -1;
        std::string user;
    };
    std::map<std::string, WrittenSave> _written_saves;
    SaveWrites _save_writes;
    bool _save_enabled = true;
    bool _auto_intensity = true;
    std::vector<CheckMessage> _check_messages;
    int64_t _next_check_id = 1;
    std::vector<WaitingReward> _waiting_rewards;
    uint64_t _function_unlocks = 0;
    std::vector<std::string> _title_pool;
    std::vector<std::string> _name_pool;
    MyPlayer* _my_player = nullptr;
    GameMap* _game_map = nullptr;
    BattlePass* _battle_pass = nullptr;
    Shop* _shop = nullptr;
    StringFilter _name_filter;
    TopRole _top_roles[3];
    int64_t _last_update_time = 0;
    MyTimer* _fang_chen_mi_timer;
};
