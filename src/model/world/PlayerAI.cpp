/*
 * Turns a repeating timer into orders for the hero, by preference: bag clean-up first, then the
 * monsters, and the plain walk to the exit when neither had work. A kill round leaves a queue of
 * delayed visits closed by one exit walk, which update() counts down and runDelayed() carries out.
 * Hero and floor are fetched from GameController at each use, so an order meets the current ones
 * or does nothing. The queue holds one reference per waiting object, given back after its action
 * or in the destructor.
 */
#include "src/model/world/PlayerAI.h"

#include <algorithm>

#include "mylib/common/behavior.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"

namespace
{

constexpr int kCleanupItemTypes[] = { 10, 11, 12, 20, 21, 22, 23, 24, 30, 31, 40, 41, 42, 43, 44, 45, 46, 47, 50 };

constexpr float kFirstVisitDelay = 1.0f;
constexpr float kVisitInterval = 0.2f;
constexpr float kExitWalkDelay = 1.5f;

// The floor's map objects live in the registry; one that left it is no longer on the floor.
bool isStillRegistered(MapObject* object)
{
    // Comparing the pointers covers both a key that finds nothing and a key that now finds another
    // object. The queue's reference keeps the old object readable for this test.
    return EntityMgr::singleton()->getEntity<MapObject>(object->getIndexKey()) == object;
}

} // namespace

PlayerAI::PlayerAI()
    : _timer(new MyTimer(true))
{
    _timer->initWithPeriodForever(DECISION_PERIOD, [this] { decide(); });
}

PlayerAI::~PlayerAI()
{
    _timer->release();
    // Visits that never came due still hold their references here; the entry for the exit walk has
    // no object.
    for (Delayed& entry : _delayed)
        engine::safeRelease(entry.object);
}

bool PlayerAI::isCleanupItemType(int type)
{
    return std::find(std::begin(kCleanupItemTypes), std::end(kCleanupItemTypes), type) != std::end(kCleanupItemTypes);
}

// The openable kinds. A diary page (28) may stand on a corridor tile like the kinds 23 and 25 and
// blocks until it is opened, so it is opened too: left alone it can cut the way to the exit.
bool PlayerAI::isVisitObjectType(int type)
{
    return type == 1 || type == 2 || (type >= 4 && type <= 15) || (type >= 23 && type <= 26) || type == 28
        || type == 29;
}

void PlayerAI::update(float dt)
{
    // Actions due in this step run after the decision; those the decision adds wait for the next
    // step.
    std::vector<Delayed> pending;
    pending.swap(_delayed);
    _timer->update(dt);
    std::vector<Delayed> due;
    // Each reference moves along with its entry, so nothing is retained here. With steps of 0.5,
    // visits at 1.0, 1.2 and 1.4 run as one in the second step and two in the third, in queue
    // order.
    for (Delayed& entry : pending)
        (entry.left - dt <= 0 ? due : _delayed).push_back({ entry.left - dt, entry.object });
    // An action may make the owner let go of this AI; the extra reference keeps it alive until the
    // loop is done.
    retain();
    for (Delayed& entry : due) {
        runDelayed(entry.object);
        engine::safeRelease(entry.object);
    }
    release();
}

void PlayerAI::runDelayed(MapObject* object)
{
    // The player is looked up again: the one of the order time may be gone.
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return;
    // An object that left the floor while waiting is skipped silently; the later visits and the
    // exit walk still run.
    if (!object)
        walkToExit(player);
    else if (isStillRegistered(object))
        openObject(player, object);
}

void PlayerAI::decide()
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    GameMap* floor = controller->getGameMap();
    if (!player || !floor)
        return;
    // A hero who is walking or busy gets no new orders; the next try comes a full period later.
    if (!dynamic_cast<BehaviorIdle*>(player->getBehaviorChain()->getCurrentBehavior()))
        return;
    if (cleanup())
        return;
    // After a kill round the exit walk is already queued behind the visits, so walking now would
    // skip them.
    if (kill())
        return;
    walkToExit(player);
}

bool PlayerAI::cleanup()
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    MYLIB_CHECK_RETURN(player, false);
    // Keys are gathered first and removed afterwards, so the bag is not changed while it is being
    // walked through.
    std::vector<unsigned> keys;
    player->getPackage()->forEachItem([&](Item* item) {
        if (isCleanupItemType(item->getItemType()))
            keys.push_back(item->getIndexKey());
        return true;
    });
    if (keys.empty())
        return false;
    controller->feedbackRemoveItems(keys);
    return true;
}

bool PlayerAI::kill()
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    GameMap* floor = controller->getGameMap();
    MYLIB_CHECK_RETURN(player && floor, false);

    std::vector<std::pair<int, unsigned>> monsters;
    floor->forEachMonster([&](Monster* monster) {
        monsters.emplace_back(monster->getRank(), monster->getIndexKey());
        return true;
    });
    // Highest rank first; equal ranks keep the floor's order. Keys are stored rather than
    // pointers, so a monster that vanishes during the kills leaves nothing dangling here.
    std::stable_sort(monsters.begin(), monsters.end(),
        [](const std::pair<int, unsigned>& a, const std::pair<int, unsigned>& b) { return a.first > b.first; });
    const unsigned playerIK = player->getIndexKey();
    for (const auto& entry : monsters)
        controller->dealKillUnit(playerIK, entry.second, KillMode::DIRECT);

    // The exit is opened and the map revealed even on a floor without monsters; false then lets
    // decide() walk straight to the exit.
    controller->notifyPassTrans(true);
    floor->setOpened(true);
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_OPEN_MAP"), nullptr);
    if (monsters.empty())
        return false;

    engine::RefVector<MapObject> objects;
    floor->forEachMapObject([&](MapObject* object) {
        if (isVisitObjectType(object->getObjectType()))
            objects.pushBack(object);
        return true;
    });
    // Three objects get 1.0, 1.2 and 1.4 seconds, and the exit walk 3 * 0.2 + 1.5 = 2.1. Each
    // entry takes its own reference, because the local list gives up its own on return.
    int index = 0;
    for (MapObject* object : objects) {
        object->retain();
        _delayed.push_back({ index * kVisitInterval + kFirstVisitDelay, object });
        ++index;
    }
    _delayed.push_back({ index * kVisitInterval + kExitWalkDelay, nullptr });
    return true;
}

void PlayerAI::openObject(MyPlayer* player, MapObject* object)
{
    player->pickupItem(object, true);
}

void PlayerAI::walkToExit(MyPlayer* player)
{
    GameMap* floor = GameController::singleton()->getGameMap();
    MYLIB_CHECK_RETURN_VOID(floor);
    player->moveTo(floor->getPassTile(), true);
}
