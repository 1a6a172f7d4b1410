// The one player: the hero the user controls with what it owns between tower runs (gold,
// diamonds, bag and warehouse, worn equipment and costumes, learned skills, pets, bottles, quick
// bar, item buffs, story progress, recipes, diary pages, counters) and its "player" save record.
// The player holds one reference on every element of its lists and registers every item, piece
// and pet it owns with the entity registry; the controller owns the player itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/containers.h"
#include "mylib/common/numeric.h"
#include "src/control/GameController.h"
#include "src/model/player/GameAsset.h"
#include "src/model/player/Package.h"
#include "src/model/player/StoryTask.h"
#include "src/model/player/Task.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Hero.h"

class EquipEffect;
class Goods;
class MapObject;
class MapRecord;
class Pet;
class PlayerAI;

constexpr int PLAYER_FASHION_PAGES = 12;
constexpr int PACKAGE_PAGE_SIZE = 20;
constexpr int WAREHOUSE_PAGE_SIZE = 12;
constexpr int PLAYER_ASSET_CAP = 999999999;
constexpr int PLAYER_RETURN_POWER_CAP = 100;
constexpr float PLAYER_BOTTLE_CD = 2.0f;
constexpr int PLAYER_DAILY_TASKS = 3;
constexpr int PACKAGE_MAX_PAGES = 20;
constexpr int WAREHOUSE_MAX_PAGES = 9;
// What the player record holds at most of the story progress: finished stories, story data entries
// (each text at most PLAYER_STORY_TEXT_BOUND bytes) and story tasks.
constexpr std::size_t PLAYER_STORY_ENTRY_BOUND = 10000;
constexpr std::size_t PLAYER_STORY_TEXT_BOUND = 65536;
constexpr std::size_t PLAYER_STORY_TASK_BOUND = 64;
// Pets the player record holds at most.
constexpr int PLAYER_PET_BOUND = 256;

class MyPlayer : public Hero
{
public:
    MyPlayer();
    ~MyPlayer() override;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // Joins the schedule, then listens for "C_UNIT_TRIGGER".
    void onEnter() override;
    void onLeave() override;
    // The starting state of a new player from the scripts' new-player data.
    void initNewData();
    JsonObject* pack() override;
    // Replaces the state by the record; false (nothing changed) only without a record.
    bool unpack(engine::Dictionary* record) override;
    void update(float dt) override;
    // The automatic player: made once, stepped by update, released by disableAI or with the player.
    void enableAI();
    void disableAI();
    PlayerAI* getAI() const { return _ai; }

    // The hero's values plus the following pet's; resistances add the floor's modifiers in the tower.
    int getFinMaxHP() override;
    int getFinMaxMP() override;
    int getFinMinAttack() override;
    int getFinMaxAttack() override;
    int getFinFireAttack() override;
    int getFinColdAttack() override;
    int getFinLightAttack() override;
    int getFinPoisonAttack() override;
    int getFinDefense() override;
    int getFinFireResist() override;
    int getFinColdResist() override;
    int getFinLightResist() override;
    int getFinPoisonResist() override;
    // The skill buffs, then the floor and tower item buffs.
    int calAttribWithBuffs(UnitAttrib attribute, int value) override;
    // The hero's walk, then the item buffs whatever the hero's walk answered.
    void forEachEffect(const std::function<bool(Effect*)>& callback) override;
    // The unit's limits, then the bottle limits.
    void adjustAttrib() override;
    void beHurt(DamageMode mode, int damage) override;
    // A boss (rank 4) is fought through a FightBehavior after the walk; others as any unit attacks.
    void attack(Unit* target) override;
    void onStartMove(TileCoord from, TileCoord to) override;
    void onArriveTile(TileCoord from, TileCoord to) override;
    void onArriveDestination(TileCoord from, TileCoord to) override;
    // False, doing nothing, when the hero cannot enter the tile; otherwise the chain is replaced by
    // the hidden teleport sequence. Cancelled before its end, the sequence still leaves the hero
    // standing, shown and the veil off.
    bool teleportTo(const TileCoord& tile);
    // Direction 0 or a refused move changes nothing; otherwise the chain becomes the dash and a stand.
    void rush(Direction direction);
    // Cancels the dashes from the running behaviour on.
    void cancelRush();
    // The input lock of the scripts: the joystick and the tower screen ask before they act.
    void setOperable(bool operable) { _operable = operable; }
    bool isOperable() const { return _operable; }
    // Whether the enemy panel shows the details (saved "mondetail").
    bool getMonsterDetail() const { return _monster_detail; }
    void setMonsterDetail(bool on) { _monster_detail = on; }
    // Replaces the chain by a walk next to the object (none with telekinesis), the pick-up and a
    // stand; a portal is taken only from a neighbouring tile.
    void pickupItem(MapObject* object, bool telekinesis);
    // Replaces the chain's behaviours by the question whether to pay for the object.
    void askPickObject(MapObject* object);
    // Replaces the chain's behaviours by the bag clean-up that holds the item until it is decided.
    void cleanPackageForItem(AssetOpType reason, Item* item);
    // Experience, gold, the drop, kill points and the kill count of a killed monster.
    void onKillUnit(Unit* victim, KillMode mode) override;
    int checkUseSkill(unsigned skillID) override;
    int useSkill(unsigned skillID, Unit* target) override;

    // Worn equipment: the passive skills are applied again after every change.
    unsigned addEquipment(Equipment* equip, bool adjust) override;
    unsigned removeEquipment(EquipType slot) override;
    // The current page, then with withCostumes the current costume page.
    void forEachEquipment(const std::function<bool(Equipment*)>& callback, bool withCostumes) override;
    void forEachPageEquipment(const std::function<bool(Equipment*)>& callback);
    // Either page; the slot and the page of the piece are written when given.
    bool isBodyEquipmentWithIK(unsigned ik, EquipType* slot, int* page = nullptr) const;
    // The piece worn in the slot of that page, or null.
    Equipment* getPageEquipment(int page, EquipType slot) const;
    bool isBodyEquipment(Equipment* equip) const;
    unsigned addFashion(int page, Equipment* equip);
    // The page it was on, -1 when no costume page holds it.
    int removeFashion(unsigned ik);
    void forEachFashionWithPage(int page, const std::function<bool(Equipment*)>& callback);
    Equipment* getFashion(int page, EquipType slot) const;
    int getCurFashionCount() const;
    void clearAllFashions();

    // Smithy, forge and shop checks: 0 allowed, else the code of the first failed test. A cost that
    // the scripts cannot compute refuses with 6.
    int checkIntensifyCondition(Equipment* equip);
    int checkRemouldCondition(Equipment* equip, int lockCount);
    // An affix below 0 asks whether the piece as such may be recast.
    int checkRecastCondition(Equipment* equip, int affix);
    // gems: the index keys for sockets 0 to 2 (0 none), or null.
    int checkInlayCondition(Equipment* equip, const unsigned* gems);
    int checkBreakupCondition(Item* item);
    int checkForge(unsigned recipeID);
    int checkBuyGoods(Goods* goods);
    // How often the bag's materials make the recipe; 0 without a recipe.
    int calForgeCountWithRecipe(unsigned recipeID) const;

    // Gold, diamonds, experience and assets.
    void addGold(AssetOpType reason, int amount);
    void addDiamond(AssetOpType reason, int amount);
    void addExp(AssetOpType reason, int amount, int* oldLevel, int* newLevel);
    // 0, or the refusal code of the bag (200) or 2 for an item that cannot be made.
    int addAsset(AssetOpType reason, const GameAsset& asset, bool notify);
    int subAsset(AssetOpType reason, const GameAsset& asset, bool notify);
    // 0 when every item of the list would fit into the bag, else the first refusal; the bag stays.
    int checkObtainAssets(const std::vector<GameAsset>& assets) const;
    bool haveEnoughAssets(const GameAsset& asset) const;

    // Bag.
    // 0 room, 200 full, 2 null item; a null package means the bag, whose capacity always counts.
    int checkObtainItem(Item* item, Package* package = nullptr) const;
    // 0 room, 214 full, 2 null item.
    int checkPutItemInWarehouse(Item* item) const;
    // The bag entry that now holds the item; a poured-away item is not registered.
    Item* addNewItemToPackage(AssetOpType reason, Item* item);
    void removeItemFromPackage(AssetOpType reason, unsigned templateId, int count, engine::RefVector<Item>* removed);
    void removeItemFromBodyAndPackage(AssetOpType reason, unsigned ik, bool fromBody, bool fromBag);
    void clearAllItemsInPackage();
    // Item costs against the bag's counts (worn pieces do not count), other kinds as haveEnoughAssets.
    bool haveEnoughItems(const std::vector<GameAsset>& costs) const;
    // 0, 101, 103 or 218 (no more pages); 6 when the price cannot be computed.
    int checkUnlockPackage() const;
    int checkUnlockWarehouse() const;
    Item* findItemWithIK(unsigned ik, bool* worn) const;
    engine::RefVector<Item> findItemsWithFilter(const std::function<bool(Item*)>& filter) const;
    // The bag count, plus one when a worn piece of either page has that id.
    int findItemCountWithID(unsigned templateId) const;
    void resetAllItemsDisplayCount();
    bool isPackageFull() const;
    // Pages x 20 - entries; may be negative.
    int getPackageSpace() const;
    Package* getPackage() const { return _package; }
    Package* getWarehouse() const { return _warehouse; }
    int getItemDropCount(unsigned templateId) const;
    void addItemDropCount(unsigned templateId, int n);
    void setShortcutItemID(int slot, unsigned templateId);
    unsigned getShortcutItemID(int slot) const;
    void addEndlessReward(Item* item);
    void removeEndlessReward(Item* item);
    void clearEndlessRewards();
    const engine::RefVector<Item>& getEndlessRewards() const { return _endless_rewards; }

    // Item buffs: the floor list or the tower list.
    void addItemBuff(EquipEffect* effect, bool toFloorList);
    // Refuses an effect whose effect id is already in the chosen list.
    void addTowerBuff(EquipEffect* effect, bool toFloorList);
    void removeItemBuff(EquipEffect* effect);
    void removeAllItemBuffs(bool floorList, bool towerList);
    // The floor list, then the tower list, over copies; a false answer ends the whole walk.
    void forEachItemBuff(const std::function<bool(EquipEffect*)>& callback);
    bool hasEffectWithBuffID(unsigned buffID);
    void msg_C_UNIT_TRIGGER(unsigned msg, engine::Ref* payload);

    // Skills.
    HeroSkill* getOwnSkill(unsigned skillID) const;
    // The owned skill of the group; 0 when none.
    unsigned getOwnSkillIDWithGroup(int group) const;
    void addOwnSkill(HeroSkill* skill);
    // 0, or the code that refuses learning the skill (227, 2, 228, 225, 226, 248, 286).
    int checkLearnSkill(unsigned skillID);
    // The check's code, or 6 when the skill cannot be made; 0 once learned.
    int learnSkill(unsigned skillID);
    // 0, or 2 (no template), 246 (not learned), 247 (highest level) or 225 (no free point).
    int checkUpgradeSkill(unsigned skillID);
    int upgradeSkill(unsigned skillID);
    // Forgets every skill, the explore skills too, and gives the points back; 258 with none spent.
    int resetSkillPoint();
    HeroSkill* getExploreSkill() const;
    // The skill bar in order, then the explore skill.
    void forEachUsingSkill(const std::function<void(HeroSkill*)>& callback);
    int getFightSkillCount() const { return int(_fight_skills.size()); }
    HeroSkill* getFightSkillWithIndex(int index) const;
    void updateFightSkills();
    // Learned level plus the worn pieces' bonuses, at least 0; 0 for a skill not learned.
    virtual int getFinSkillLevel(unsigned skillID, int* learned = nullptr);
    void resetPassiveSkillEffect();
    int getTotalSkillPoint() const { return SaturatingAdd<int>(getLevel(), int64_t(_extra_skill_point) - 1); }
    int getAvailableSkillPoint() const { return SaturatingAdd<int>(getTotalSkillPoint(), -int64_t(_used_skill_point)); }
    int getUsedSkillPoint() const { return _used_skill_point; }
    void setUsedSkillPoint(int n) { _used_skill_point = n; }
    int getExtraSkillPoint() const { return _extra_skill_point; }
    // Never below 0.
    void addExtraSkillPoint(int n) { _extra_skill_point = std::max(0, SaturatingAdd<int>(_extra_skill_point, n)); }

    // Pets.
    Pet* addOwnPet(unsigned templateId);
    Pet* getOwnPetWithID(unsigned templateId) const;
    int getOwnPetCount() const { return int(_own_pets.size()); }
    Pet* getOwnPetWithIndex(int index) const;
    Pet* getFollowingPet() const { return _following_pet; }
    // 0 or an id not owned leaves no follower.
    void setFollowingPet(unsigned templateId);
    void clearAllOwnPets();
    // materials: index keys of bag items to be eaten; the experience and gold are written when given.
    int checkUpgradePet(unsigned templateId, const std::set<unsigned>& materials, int* exp, int* gold);
    int checkEvolvePet(unsigned templateId, int* gold, int* genes);
    // What reviving costs now: the revival stones when enough are held, else diamonds.
    GameAsset getResurgeCost() const;
    int getResurgeDiamond() const;

    // Bottles.
    void getBottleLimit(int limits[2]);
    void addBottle(BottleType kind, int n);
    // 0, or 208 when that bottle is full.
    int checkObtainBottle(BottleType kind);
    int getBottle(BottleType kind) const { return _bottles[kind == BOTTLE_BLUE ? 1 : 0]; }
    void setBottle(const int bottles[2]);
    float getBottleCDTime() const { return PLAYER_BOTTLE_CD; }
    void beginBottleCD(BottleType kind);
    bool isBottleCDing(BottleType kind) const;
    float getBottleCDProgress(BottleType kind) const;

    // The tower.
    // Back on the main screen: no bottles, full hit points and mana at the origin, scores and the
    // run record cleared.
    void onEnterMain();
    // Entering a tower from outside: ten bottles of each, full hit points and mana, a new run.
    void onEnterTower();
    void onArriveFloor(unsigned, GameMap* map);
    // The item buffs end with the run; a successful return (ways 0, 3 and 4) gives the free spin back.
    void onLeaveTower(ReturnWay way, bool endless);
    void onNewDay();
    // Runs after a revival; while it runs traps leave the hero alone.
    Cooldown* getRevivalGrace() const { return _revival_grace; }
    // The amount really added.
    int addReturnPower(int n);
    int getReturnPower() const { return _return_power; }
    void setReturnPower(int n) { _return_power = n; }
    void addEndlessScore(int n) { _endless_score = SaturatingAdd<int>(_endless_score, n); }
    void addKillScore(int n) { _kill_score = SaturatingAdd<int>(_kill_score, n); }
    void addFloorScore(int n) { _floor_score = SaturatingAdd<int>(_floor_score, n); }
    void addBoxScore(int n) { _box_score = SaturatingAdd<int>(_box_score, n); }
    void addWishScore(int n) { _wish_score = SaturatingAdd<int>(_wish_score, n); }
    void addBuyScore(int n) { _buy_score = SaturatingAdd<int>(_buy_score, n); }
    void addSellScore(int n) { _sell_score = SaturatingAdd<int>(_sell_score, n); }
    void setEndlessScore(int n) { _endless_score = n; }
    void setKillScore(int n) { _kill_score = n; }
    void setFloorScore(int n) { _floor_score = n; }
    void setBoxScore(int n) { _box_score = n; }
    void setWishScore(int n) { _wish_score = n; }
    void setBuyScore(int n) { _buy_score = n; }
    void setSellScore(int n) { _sell_score = n; }
    int getEndlessScore() const { return _endless_score; }
    int getKillScore() const { return _kill_score; }
    int getFloorScore() const { return _floor_score; }
    int getBoxScore() const { return _box_score; }
    int getWishScore() const { return _wish_score; }
    int getBuyScore() const { return _buy_score; }
    int getSellScore() const { return _sell_score; }
    int getFreeSpinUsed() const { return _free_spin_used; }
    void setFreeSpinUsed(int n) { _free_spin_used = n; }
    float getStandTime() const { return _stand_time; }
    int getEndlessFloor() const { return _endless_floor; }
    // The tally of the current tower run.
    MapRecord* getMapRecord() const { return _map_record; }
    void setEndlessFloor(int n) { _endless_floor = n; }

    // Daily tasks.
    // Refills the slots without a task in progress; answers the refilled slots, ascending.
    std::vector<int> updateDailyTasks();
    void resetDailyTasks();
    void forEachDailyTask(const std::function<bool(Task*)>& callback);
    int getDailyTaskCount() const { return int(_daily_tasks.size()); }
    Task* getDailyTaskWithIndex(int index) const;

    // Story, diary, recipes, roulette and gift bags.
    bool isStoryFinished(unsigned storyID) const { return _finished_stories.count(storyID) != 0; }
    std::size_t getFinishedStoryCount() const { return _finished_stories.size(); }
    std::size_t getStoryDataCount() const { return _story_data.size(); }
    void setStoryFinished(unsigned storyID, bool finished);
    // The highest finished story id below 5000; 0 when none.
    unsigned findLastStoryID() const;
    void setStoryTask(StoryTaskType type, const std::string& icon, const std::string& titleKey,
        const std::string& descriptionKey, const std::string& goalKey, const std::string& rewardKey);
    void resetStoryTask(StoryTaskType type);
    bool isStoryTaskExist(StoryTaskType type) const;
    int getStoryTaskCount() const { return int(_story_tasks.size()); }
    StoryTask* getStoryTaskWithIndex(int index) const;
    std::string getStoryData(const std::string& key) const;
    // An empty value removes the key.
    void setStoryData(const std::string& key, const std::string& value);
    void addDiary(unsigned id, bool isNew);
    bool isOwnDiary(unsigned id, bool* isNew) const;
    bool canOwnDiary(unsigned id) const;
    void addRecipe(unsigned id, bool isNew);
    bool isOwnRecipe(unsigned id, bool* isNew) const;
    int getKillCount(unsigned monsterID) const;
    void addKillCount(unsigned monsterID) { _kill_counts[monsterID] = SaturatingAdd<int>(_kill_counts[monsterID], 1); }
    unsigned getRouletteID() const { return _roulette_id; }
    void updateRouletteID(unsigned id);
    bool isGetRouletteReward(int index) const;
    void setRouletteRewardLock(int index);
    int getRouletteRewardCount() const;
    // False, changing nothing, when the bag was activated before.
    bool activateGiftBag(const std::string& name, unsigned seconds);
    int64_t getGiftBagExpiration(const std::string& name) const;

    int getGold() const { return _gold; }
    void setGold(int n) { _gold = n; }
    int getDiamond() const { return _diamond; }
    void setDiamond(int n) { _diamond = n; }
    unsigned getRoleID() const { return _role_id; }
    void setRoleID(unsigned id) { _role_id = id; }
    int getPackPage() const { return _pack_page; }
    void setPackPage(int n) { _pack_page = n; }
    int getWarehousePage() const { return _warehouse_page; }
    void setWarehousePage(int n) { _warehouse_page = n; }
    bool getShowTask() const { return _task_panel; }
    void setShowTask(bool show) { _task_panel = show; }
    bool getFirstGiftTaken() const { return _first_gift_taken; }
    void setFirstGiftTaken(bool taken) { _first_gift_taken = taken; }
    int getFashionPage() const { return _fashion_page; }
    void setFashionPage(int n) { _fashion_page = n; }
    int getMaxFloor() const { return _max_floor; }
    void setMaxFloor(int n) { _max_floor = n; }
    int getMaxLevel() const { return _max_level; }
    void setMaxLevel(int n) { _max_level = n; }
    virtual int getCurFashionPage() const { return _cur_fashion_page; }
    virtual void setCurFashionPage(int page) { _cur_fashion_page = page; }
    virtual int getEndlessHigh() const { return _endless_high; }
    virtual void setEndlessHigh(int score) { _endless_high = score; }
    virtual bool getShowFashion() const { return _show_fashion; }
    virtual void setShowFashion(bool show) { _show_fashion = show; }
    virtual int getRefreshShopCount() const { return _refresh_shop_count; }
    virtual void setRefreshShopCount(int n) { _refresh_shop_count = n; }
    virtual int getRefreshPoolCount() const { return _refresh_pool_count; }
    virtual void setRefreshPoolCount(int n) { _refresh_pool_count = n; }
    virtual int getRecastCount() const { return _recast_count; }
    virtual void setRecastCount(int n) { _recast_count = n; }
    virtual int getIntensifyCount() const { return _intensify_count; }
    virtual void setIntensifyCount(int n) { _intensify_count = n; }
    virtual int getOpenBoxCount() const { return _open_box_count; }
    virtual void setOpenBoxCount(int n) { _open_box_count = n; }

private:
    // Runs for a type-1 skill at once and for the others when their use is carried out.
    void afterUseSkill(unsigned skillID, Unit* target, int cost, bool success);
    void giveKillDrop(unsigned itemID, Unit* monster, KillMode mode);
    int petValue(int (Unit::*getter)());
    // The shop's storage of the floor (endless, content type 5 or ordinary) refilled at its level.
    void refreshFloorShop(GameMap* map);
    // The seven endless scores and the return power start over; the run record is cleared.
    void resetRunScores();
    int floorResistBonus() const;
    // Makes the item asset's stacks in turn (the template's stack size, 9999 without a template),
    // each checked against the package and handed to place; 0, the first refusal, or 2 for an item
    // that cannot be made. added (when given) grows by the units placed.
    int forEachAssetStack(
        const GameAsset& asset, int level, Package* package, const std::function<void(Item*)>& place, int* added) const;
    // The cost map's gold and diamonds against the player's: 101, 103 or 0.
    int checkCosts(engine::Dictionary* costs) const;
    int checkUnlockPage(int pages, int maxPages) const;
    // A new task of one of the kinds that its player may get; null when none is left.
    Task* drawDailyTask(std::vector<unsigned>& kinds);

    unsigned _role_id = 0;
    bool _monster_detail = false;
    bool _task_panel = true;
    int _gold = 0;
    int _diamond = 0;
    int _pack_page = 1;
    int _warehouse_page = 1;
    int _fashion_page = 3;
    int _max_floor = 1;
    int _max_level = 1;
    int _extra_skill_point = 0;
    int _used_skill_point = 0;
    int _return_power = 0;
    int _free_spin_used = 0;
    int _endless_score = 0;
    int _kill_score = 0;
    int _floor_score = 0;
    int _box_score = 0;
    int _wish_score = 0;
    int _buy_score = 0;
    int _sell_score = 0;
    int _endless_floor = 0;
    unsigned _roulette_id = 0;
    int _bottles[2] = { 5, 2 };
    int _cur_fashion_page = 0;
    int _endless_high = 0;
    bool _show_fashion = true;
    int _refresh_shop_count = 0;
    int _refresh_pool_count = 0;
    int _recast_count = 0;
    int _intensify_count = 0;
    int _open_box_count = 0;
    bool _first_gift_taken = true;
    float _stand_time = 0;
    bool _operable = true;
    float _bottle_cd[2] = { 0, 0 };
    Cooldown* _revival_grace;
    Package* _package;
    Package* _warehouse;
    MapRecord* _map_record;
    Pet* _following_pet = nullptr;
    PlayerAI* _ai = nullptr;
    unsigned _shortcuts[3] = { 0, 0, 0 };
    engine::RefVector<Task> _daily_tasks;
    std::map<unsigned, HeroSkill*> _own_skills;
    engine::RefVector<HeroSkill> _fight_skills;
    engine::RefVector<Pet> _own_pets;
    std::set<unsigned> _finished_stories;
    engine::RefVector<StoryTask> _story_tasks;
    std::map<std::string, std::string> _story_data;
    std::map<unsigned, bool> _recipes;
    std::map<unsigned, bool> _diaries;
    std::map<unsigned, int> _kill_counts;
    engine::RefVector<EquipEffect> _floor_buffs;
    engine::RefVector<EquipEffect> _tower_buffs;
    engine::RefVector<Item> _endless_rewards;
    std::map<std::string, int64_t> _gift_bags;
    std::map<unsigned, std::set<int>> _roulette_rewards;
    std::map<unsigned, int> _item_drops;
    Equipment* _fashions[PLAYER_FASHION_PAGES * EQUIP_SLOT_COUNT] = {};
};
