// The player's hooks of the tower (back in the main scene, entering, each floor, leaving, a new day)
// and what it keeps of its progress: daily tasks, story tasks and story data, diary pages, recipes,
// roulettes, gift bags and kill counts.
#include "src/model/player/MyPlayer.h"

#include <algorithm>

#include "engine/seams.h"
#include "mylib/common/localtime.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/model/player/DiaryTemplate.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/MyPlayerParts.h"
#include "src/model/player/Shop.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Pet.h"

using myplayer_parts::postMessage;
using myplayer_parts::saturate;

// The tower

void MyPlayer::refreshFloorShop(GameMap* map)
{
    // Picks the shop's storage by the kind of map: 4 for endless, 5 for special, 3 for the rest.
    // Endless is tested first, so it wins. Without a template or a shop the stock stays as it was.
    MapTemplate* temp = map ? map->getTemplate() : nullptr;
    Shop* shop = GameController::singleton()->getShop();
    if (!temp || !shop)
        return;
    int storage = 3;
    if (temp->isEndlessMap())
        storage = 4;
    else if (temp->getMapConType() == MAP_CON_NORMAL_SPECIAL)
        storage = 5;
    shop->refreshShop(storage, temp->getLevel());
}

// Starts a run from zero, both on entering the tower and on returning to the main scene. It also
// clears the map record, whose death count sets the price of a revival.
void MyPlayer::resetRunScores()
{
    _return_power = 0;
    _endless_score = 0;
    _kill_score = 0;
    _floor_score = 0;
    _box_score = 0;
    _wish_score = 0;
    _buy_score = 0;
    _sell_score = 0;
    _map_record->clear();
}

// Puts the player back to a resting state: no bottles, full health and mana, default position,
// standing. The maxima are read at this moment, so health reflects the current equipment and
// effects.
void MyPlayer::onEnterMain()
{
    const int bottles[2] = { 0, 0 };
    setBottle(bottles);
    setCurHP(getFinMaxHP());
    setCurMP(getFinMaxMP());
    setTilePos(TileCoord());
    setMapPos(engine::Vec2());
    setState(UnitState::STAND);
    resetRunScores();
}

void MyPlayer::onEnterTower()
{
    // Set directly rather than through addBottle, so a run starts with 10 of each whatever the
    // limits are.
    const int bottles[2] = { 10, 10 };
    setBottle(bottles);
    setCurHP(getFinMaxHP());
    setCurMP(getFinMaxMP());
    resetRunScores();
    GameController* controller = GameController::singleton();
    controller->notifyHeroVisible(false, false);
    controller->notifyHeroVisible(true, true);
    GameMap* map = controller->getGameMap();
    refreshFloorShop(map);
    if (map) {
        // Both values build up floor by floor in onArriveFloor, so a new run has to start them at
        // 0.
        map->setUpRate(0);
        map->setResistModification(0);
        // The base from which onArriveFloor counts on.
        if (map->getTemplate() && map->getTemplate()->isEndlessMap())
            _endless_floor = map->getMapFloor();
    }
    if (_following_pet)
        _following_pet->setTilePosition(getTilePos(), true);
    postMessage("C_ADD_AD_BIRD");
}

void MyPlayer::onArriveFloor(unsigned, GameMap* map)
{
    MapTemplate* temp = map ? map->getTemplate() : nullptr;
    unsigned templateId = temp ? temp->getID() : 0;
    int floorNumber = temp ? temp->getFloor() : 0;
    // Effects hear of the arrival even without a map template; they then get 0 for both the id and
    // the floor.
    forEachEffect([&](Effect* effect) {
        effect->onArriveFloor(this, templateId, floorNumber);
        return true;
    });
    if (temp) {
        MapConType content = temp->getMapConType();
        // Floor buffs last until the player arrives on one of these kinds of map; arriving on
        // another kind keeps them.
        if (content == 0 || content == 1 || content == MAP_CON_NORMAL_SPECIAL)
            _floor_buffs.clear();
    }
    refreshFloorShop(map);
    if (_following_pet)
        _following_pet->setTilePosition(getTilePos(), true);
    if (temp && temp->isEndlessMap()) {
        _endless_score = SaturatingAdd<int>(_endless_score, 10);
        _floor_score = SaturatingAdd<int>(_floor_score, 10);
        GameController::singleton()->notifyAddEndlessScore(10, getIndexKey());
        int number = map->getMapFloor();
        // The count moves up on each arrival even if the map's number does not: from 5, a map
        // floor of 8 gives 8, while a map floor of 5 gives 6.
        if (_endless_floor < number)
            _endless_floor = number;
        else
            _endless_floor = SaturatingAdd<int>(_endless_floor, 1);
        // From map level 100 on, each arrival adds 0.035 to the rate, so four of them add 0.14.
        if (map->getMapLevel() >= 100) {
            map->setUpRate(map->getUpRate() + 0.035f);
            // Uses the count just updated above. Past 120, each arrival takes another 10 off the
            // resistance, 0 to -10 to -20, and the message shows the running total, not the step.
            if (_endless_floor > 120) {
                map->setResistModification(map->getResistModification() - 10);
                FloatMessage::singleton()->add(FormatFirstValue(NewLocalStringMgr::singleton()->getString("useful_188"),
                                                   std::to_string(map->getResistModification())),
                    3.0f);
            }
        }
    }
    // A chance of 20 in 100 on each arrival.
    if (engine::arc4random() % 100 < 20)
        postMessage("C_ADD_AD_BIRD");
    TileCoord tile = getTilePos();
    OutputString(OUTPUT_INFO, 12, "in floor: %d, %d", tile.col, tile.row);
}

void MyPlayer::onLeaveTower(ReturnWay way, bool)
{
    removeAllItemBuffs(true, true);
    // Item buffs go on every way out, but the free spins come back just for these three.
    if (way == RETURN_WAY_PLAYER || way == RETURN_WAY_FORCED || way == RETURN_WAY_NEXT_TOWER)
        _free_spin_used = 0;
}

// Resets the daily counts; daily tasks are not touched here.
void MyPlayer::onNewDay()
{
    _item_drops.clear();
    _refresh_shop_count = 0;
    _refresh_pool_count = 0;
    _recast_count = 0;
    _intensify_count = 0;
    _open_box_count = 0;
}

// Returns what was really added, which is less than n near the cap: 5 below it, adding 20 returns
// 5. The sum is made in 64 bits, so a large n cannot overflow before the cap applies.
int MyPlayer::addReturnPower(int n)
{
    int before = _return_power;
    int64_t power = int64_t(_return_power) + n;
    _return_power = saturate(std::min<int64_t>(PLAYER_RETURN_POWER_CAP, power));
    return _return_power - before;
}

// Daily tasks

namespace
{

// The kinds drawn for the daily list; transmuting and avoiding traps are never drawn.
const std::vector<unsigned> kDailyTaskKinds
    = { TASK_GATHER, TASK_KILL, TASK_VISIT, TASK_OPEN_BOX, TASK_EQUIPMENT, TASK_HUNT, TASK_INTENSIFY };

void removeKind(std::vector<unsigned>& kinds, unsigned kind)
{
    kinds.erase(std::remove(kinds.begin(), kinds.end(), kind), kinds.end());
}

} // namespace

// Draws kinds at random until one yields a task that can be generated. Each kind tried leaves the
// caller's list, whether it worked or not, so the loop must end and a later slot cannot repeat the
// kind. Null means that the list ran out.
Task* MyPlayer::drawDailyTask(std::vector<unsigned>& kinds)
{
    while (!kinds.empty()) {
        const unsigned kind = kinds[engine::arc4random() % unsigned(kinds.size())];
        Task* task = Task::createWithType(kind);
        if (task) {
            // The task is set up before it is asked whether it can be generated.
            task->initTask();
            if (task->canBeGenerated()) {
                removeKind(kinds, kind);
                return task;
            }
        }
        removeKind(kinds, kind);
    }
    return nullptr;
}

// Keeps the tasks in progress, refills the other slots and returns the indexes refilled. With 3
// slots, the first in progress, the second finished and the third empty, it returns 1 and 2 if
// both draws succeed.
std::vector<int> MyPlayer::updateDailyTasks()
{
    std::vector<unsigned> kinds = kDailyTaskKinds;
    // A kind still in progress is not drawn again; the kind of a finished task stays available.
    for (Task* task : _daily_tasks)
        if (task->getState() == TASK_IN_PROGRESS)
            removeKind(kinds, task->getType());
    std::vector<int> refilled;
    for (int slot = 0; slot < PLAYER_DAILY_TASKS; ++slot) {
        Task* held = _daily_tasks.at(std::size_t(slot));
        if (held && held->getState() == TASK_IN_PROGRESS)
            continue;
        Task* task = drawDailyTask(kinds);
        // A failed draw means no kinds are left, so later slots would fail too. A finished task in
        // this slot stays where it is.
        if (!task)
            break;
        if (held) {
            // Replaced at the same index, so the other tasks keep their places.
            _daily_tasks.erase(std::size_t(slot));
            _daily_tasks.insert(std::size_t(slot), task);
        } else {
            _daily_tasks.pushBack(task);
        }
        refilled.push_back(slot);
    }
    return refilled;
}

void MyPlayer::resetDailyTasks()
{
    // Emptied first, so tasks in progress neither keep their slots nor hold back their kinds.
    _daily_tasks.clear();
    updateDailyTasks();
}

void MyPlayer::forEachDailyTask(const std::function<bool(Task*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    // Walks a copy, so a callback may change the daily list; returning false stops the walk.
    const engine::RefVector<Task> tasks = _daily_tasks;
    for (Task* task : tasks)
        if (!callback(task))
            return;
}

Task* MyPlayer::getDailyTaskWithIndex(int index) const
{
    return index >= 0 ? _daily_tasks.at(std::size_t(index)) : nullptr;
}

// Story tasks

unsigned MyPlayer::findLastStoryID() const
{
    // Ids from 5000 up do not count: with 120, 340 and 5001 finished the answer is 340. With none
    // below that bound it is 0.
    constexpr unsigned kFirstSideStory = 5000;
    unsigned last = 0;
    for (unsigned id : _finished_stories)
        if (id < kFirstSideStory && id > last)
            last = id;
    return last;
}

// Keeps one task per type: a held one gets new texts in place, a missing one is created and the
// list is put back in order of type.
void MyPlayer::setStoryTask(StoryTaskType type, const std::string& icon, const std::string& titleKey,
    const std::string& descriptionKey, const std::string& goalKey, const std::string& rewardKey)
{
    StoryTask* task = nullptr;
    for (StoryTask* held : _story_tasks) {
        if (held->getType() == type) {
            task = held;
            break;
        }
    }
    if (!task) {
        task = StoryTask::createWithType(type);
        _story_tasks.pushBack(task);
        std::vector<StoryTask*> sorted(_story_tasks.begin(), _story_tasks.end());
        std::stable_sort(
            sorted.begin(), sorted.end(), [](StoryTask* a, StoryTask* b) { return a->getType() < b->getType(); });
        // Built in full before it replaces _story_tasks, so the old list still holds the tasks
        // behind the raw pointers in sorted.
        engine::RefVector<StoryTask> ordered;
        for (StoryTask* held : sorted)
            ordered.pushBack(held);
        _story_tasks = ordered;
    }
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    task->setIcon(icon);
    // The keys are turned into text now and the task stores the result, so a later change of
    // language needs another call.
    task->setTitle(FormatString(strings->getString(titleKey.c_str())));
    task->setDescription(FormatString(strings->getString(descriptionKey.c_str())));
    task->setGoal(FormatString(strings->getString(goalKey.c_str())));
    task->setReward(FormatString(strings->getString(rewardKey.c_str())));
}

void MyPlayer::resetStoryTask(StoryTaskType type)
{
    for (StoryTask* held : _story_tasks) {
        if (held->getType() == type) {
            _story_tasks.eraseObject(held);
            // Returns at once, because the erase has invalidated the loop's iterator.
            return;
        }
    }
}

bool MyPlayer::isStoryTaskExist(StoryTaskType type) const
{
    return std::any_of(
        _story_tasks.begin(), _story_tasks.end(), [type](StoryTask* task) { return task->getType() == type; });
}

StoryTask* MyPlayer::getStoryTaskWithIndex(int index) const
{
    return index >= 0 ? _story_tasks.at(std::size_t(index)) : nullptr;
}

// Story, diary and recipes

void MyPlayer::setStoryFinished(unsigned storyID, bool finished)
{
    if (finished)
        _finished_stories.insert(storyID);
    else
        _finished_stories.erase(storyID);
}

std::string MyPlayer::getStoryData(const std::string& key) const
{
    auto it = _story_data.find(key);
    return it == _story_data.end() ? std::string() : it->second;
}

void MyPlayer::setStoryData(const std::string& key, const std::string& value)
{
    // An empty value removes the key. getStoryData gives an empty string for a missing key, so
    // readers see no difference.
    if (value.empty())
        _story_data.erase(key);
    else
        _story_data[key] = value;
}

// Adding an owned page as new changes nothing, so a page already marked as not new does not become
// new again. Passing false records it as not new, owned or not.
void MyPlayer::addDiary(unsigned id, bool isNew)
{
    if (isNew && _diaries.count(id))
        return;
    _diaries[id] = isNew;
}

// isNew is written when the page is owned; otherwise the caller's value stays untouched.
bool MyPlayer::isOwnDiary(unsigned id, bool* isNew) const
{
    auto it = _diaries.find(id);
    if (it == _diaries.end())
        return false;
    if (isNew)
        *isNew = it->second;
    return true;
}

// The page must exist, not be owned yet, and either have no predecessor (0) or follow one that is
// owned.
bool MyPlayer::canOwnDiary(unsigned id) const
{
    DiaryTemplate* page = EntityMgr::singleton()->getTemplate<DiaryTemplate>(id);
    if (!page || _diaries.count(id))
        return false;
    return page->getPreDiary() == 0 || _diaries.count(page->getPreDiary()) != 0;
}

// The same rule as addDiary: an owned recipe is not marked new a second time.
void MyPlayer::addRecipe(unsigned id, bool isNew)
{
    if (isNew && _recipes.count(id))
        return;
    _recipes[id] = isNew;
}

bool MyPlayer::isOwnRecipe(unsigned id, bool* isNew) const
{
    auto it = _recipes.find(id);
    if (it == _recipes.end())
        return false;
    if (isNew)
        *isNew = it->second;
    return true;
}

void MyPlayer::updateRouletteID(unsigned id)
{
    // The reward locks are kept per roulette id, so a change of id shows that roulette's own locks
    // and leaves the earlier ones stored.
    _roulette_id = id;
}

bool MyPlayer::isGetRouletteReward(int index) const
{
    auto it = _roulette_rewards.find(_roulette_id);
    return it != _roulette_rewards.end() && it->second.count(index) != 0;
}

void MyPlayer::setRouletteRewardLock(int index)
{
    // Creates the roulette's entry on first use. Being a set, it counts an index locked twice just
    // once in getRouletteRewardCount.
    _roulette_rewards[_roulette_id].insert(index);
}

int MyPlayer::getRouletteRewardCount() const
{
    auto it = _roulette_rewards.find(_roulette_id);
    return it == _roulette_rewards.end() ? 0 : int(it->second.size());
}

// Works once per name: the stored entry alone decides, so a bag whose time has run out is still
// refused.
bool MyPlayer::activateGiftBag(const std::string& name, unsigned seconds)
{
    if (_gift_bags.count(name))
        return false;
    _gift_bags[name] = LocalTime::singleton()->getCurrentTimestamp() + int64_t(seconds);
    return true;
}

// An expiry timestamp, not the time left; 0 means that the bag was not activated.
int64_t MyPlayer::getGiftBagExpiration(const std::string& name) const
{
    auto it = _gift_bags.find(name);
    return it == _gift_bags.end() ? 0 : it->second;
}

int MyPlayer::getKillCount(unsigned monsterID) const
{
    // Looked up with find, so asking about a monster without an entry gives 0 and adds none.
    auto it = _kill_counts.find(monsterID);
    return it == _kill_counts.end() ? 0 : it->second;
}
