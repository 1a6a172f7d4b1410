/*
 * Runs the hero's live side in the tower: frame updates, final attributes, arrival on tiles,
 * teleport and dash sequences, picking up, and the rewards of a kill. Attribute getters add the
 * following pet or the floor's modifier to the Hero value, and calAttribWithBuffs folds the buffs
 * in. Actions are not carried out at once but put as behaviours on the chain, which later calls
 * such as a new dash or teleport cancel and replace. onArriveTile is the meeting point of
 * movement: it wakes map triggers, skill buffs and scripts, and may stop the chain. onKillUnit
 * settles experience, gold, drop and counters in a fixed order, because several steps read what a
 * later one changes.
 */
#include "src/model/player/MyPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include "engine/seams.h"
#include "mylib/common/behavior.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/MyPlayerParts.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/AttackBehavior.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/MoveBehavior.h"
#include "src/model/world/Pet.h"
#include "src/model/world/PickupBehavior.h"
#include "src/model/world/PlayerAI.h"

using myplayer_parts::postMessage;
using myplayer_parts::saturate;

namespace
{

// These three ids stand for bottles, not items: giveKillDrop catches them before it tries to make
// an item from the id.
constexpr unsigned kDropRedBottle = 999997;
constexpr unsigned kDropBlueBottle = 999998;
constexpr unsigned kDropBothBottles = 999999;

// Rank 1 and any rank not listed count 1 point. onKillUnit uses the points as return power, or
// times five as endless score, so a rank 3 monster gives 6 or 30.
int killPoints(int rank)
{
    switch (rank) {
    case 2:
        return 3;
    case 3:
        return 6;
    case 4:
        return 10;
    default:
        return 1;
    }
}

// Cuts toward zero (-2.9 gives -2) and clamps first, because converting a NaN or an out-of-range
// float to int is undefined in C++. As a float the upper bound is 2147483648, hence >= and not >.
int truncFloat(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int manhattan(TileCoord a, TileCoord b)
{
    return std::abs(a.col - b.col) + std::abs(a.row - b.row);
}

} // namespace

// The four objects made here start with the one reference that the destructor gives back, so these
// pointers are never null during the player's life.
MyPlayer::MyPlayer()
    : _revival_grace(new Cooldown())
    , _package(new Package())
    , _warehouse(new Package())
    , _map_record(new MapRecord())
{
}

MyPlayer::~MyPlayer()
{
    OutputString(OUTPUT_INFO, 4, "~MyPlayer");
    clearAllFashions();
    _map_record->release();
    _warehouse->release();
    _package->release();
    _revival_grace->release();
    // The map holds plain pointers, so its references are given back by hand; the RefVector lists
    // look after their own.
    for (auto& entry : _own_skills)
        entry.second->release();
    engine::safeRelease(_following_pet);
    engine::safeRelease(_ai);
}

std::string MyPlayer::realType() const
{
    return "MyPlayer";
}

bool MyPlayer::isTypeOf(const std::string& name) const
{
    return name == "MyPlayer" || Hero::isTypeOf(name);
}

void MyPlayer::onEnter()
{
    Hero::onEnter();
    MsgCenter::singleton()->addReceiver(
        MsgMap::singleton()->getMsgNumber("C_UNIT_TRIGGER"), this, msg_selector(MyPlayer::msg_C_UNIT_TRIGGER));
}

// Undoes onEnter in reverse order, so the player stops listening before it leaves the schedule.
void MyPlayer::onLeave()
{
    MsgCenter::singleton()->removeReceiver(this);
    Hero::onLeave();
}

void MyPlayer::msg_C_UNIT_TRIGGER(unsigned, engine::Ref* payload)
{
    // A payload that is not a dictionary, or is null, makes the cast null and the message is
    // dropped.
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    std::string key = dict->valueForKey("ek");
    // Returning true keeps the walk going, so an effect that reacts to the key does not hide it
    // from those after it. The walk covers the item buffs too, through the override of
    // forEachEffect.
    forEachEffect([this, &key](Effect* effect) {
        effect->onTriggerEffect(this, key);
        return true;
    });
}

void MyPlayer::update(float dt)
{
    Hero::update(dt);
    for (float& left : _bottle_cd)
        left = std::max(0.0f, left - dt);
    _revival_grace->update(dt);
    for (HeroSkill* skill : _fight_skills)
        skill->getCooldown()->update(dt);
    if (HeroSkill* explore = getExploreSkill())
        explore->getCooldown()->update(dt);
    GameController* controller = GameController::singleton();
    if (controller->isInTower() && controller->getSaveEnabled()) {
        // Any state other than standing starts the count again. Outside the tower, or with saving
        // disabled, the time is neither advanced nor reset.
        if (getState() != UnitState::STAND) {
            _stand_time = 0;
        } else {
            // The script is told only when the whole second changes: from 2.8 a step of 0.4 gives
            // 3.2 and reports 3, the next step to 3.6 reports nothing. A long frame from 2.8 to
            // 5.1 reports 5 alone.
            const int before = int(_stand_time);
            _stand_time += dt;
            if (int(_stand_time) != before)
                ScriptMgr::singleton()->tirggerStand(int(_stand_time));
        }
    }
    if (_ai)
        _ai->update(dt);
}

void MyPlayer::enableAI()
{
    if (!_ai)
        _ai = new PlayerAI();
}

void MyPlayer::disableAI()
{
    engine::safeRelease(_ai);
}

// Final attributes

int MyPlayer::petValue(int (Unit::*getter)())
{
    // The getter is called through the pet's virtual function, so the pet's own final value
    // counts. Without a follower the share is 0.
    return _following_pet ? (_following_pet->*getter)() : 0;
}

// One amount serves all four resistances. It is 0 outside the tower or while the map or its
// template is missing; the sum is made in 64 bits so that it clamps instead of overflowing.
int MyPlayer::floorResistBonus() const
{
    GameController* controller = GameController::singleton();
    GameMap* map = controller->getGameMap();
    if (!controller->isInTower() || !map || !map->getTemplate())
        return 0;
    return saturate(int64_t(map->getTemplate()->getResInc()) + map->getResistModification());
}

int MyPlayer::getFinMaxHP()
{
    return saturate(int64_t(Hero::getFinMaxHP()) + petValue(&Unit::getFinMaxHP));
}

int MyPlayer::getFinMaxMP()
{
    return saturate(int64_t(Hero::getFinMaxMP()) + petValue(&Unit::getFinMaxMP));
}

int MyPlayer::getFinMinAttack()
{
    // With one of the two statuses both values are the other one, the pet's share included.
    if (isAbnormal(AbnormalStatus::UPPER_ATTACK) && !isAbnormal(AbnormalStatus::LOWER_ATTACK))
        return getFinMaxAttack();
    return saturate(int64_t(Hero::getFinMinAttack()) + petValue(&Unit::getFinMinAttack));
}

int MyPlayer::getFinMaxAttack()
{
    // Mirror of getFinMinAttack. The two tests exclude each other, which keeps the pair from
    // calling each other without end: with LOWER_ATTACK alone this goes to the minimum, whose own
    // test then fails. With both statuses neither redirects.
    if (isAbnormal(AbnormalStatus::LOWER_ATTACK) && !isAbnormal(AbnormalStatus::UPPER_ATTACK))
        return getFinMinAttack();
    return saturate(int64_t(Hero::getFinMaxAttack()) + petValue(&Unit::getFinMaxAttack));
}

int MyPlayer::getFinFireAttack()
{
    return saturate(int64_t(Hero::getFinFireAttack()) + petValue(&Unit::getFinFireAttack));
}

int MyPlayer::getFinColdAttack()
{
    return saturate(int64_t(Hero::getFinColdAttack()) + petValue(&Unit::getFinColdAttack));
}

int MyPlayer::getFinLightAttack()
{
    return saturate(int64_t(Hero::getFinLightAttack()) + petValue(&Unit::getFinLightAttack));
}

int MyPlayer::getFinPoisonAttack()
{
    return saturate(int64_t(Hero::getFinPoisonAttack()) + petValue(&Unit::getFinPoisonAttack));
}

int MyPlayer::getFinDefense()
{
    return saturate(int64_t(Hero::getFinDefense()) + petValue(&Unit::getFinDefense));
}

int MyPlayer::getFinFireResist()
{
    return saturate(int64_t(Hero::getFinFireResist()) + floorResistBonus());
}

int MyPlayer::getFinColdResist()
{
    return saturate(int64_t(Hero::getFinColdResist()) + floorResistBonus());
}

int MyPlayer::getFinLightResist()
{
    return saturate(int64_t(Hero::getFinLightResist()) + floorResistBonus());
}

int MyPlayer::getFinPoisonResist()
{
    return saturate(int64_t(Hero::getFinPoisonResist()) + floorResistBonus());
}

// Collects flat benefits and percentage gains first and applies them once, so the order of the
// buffs does not matter for the rule: the gains add up and the flat part is not multiplied. With
// value 200, gains of 10 and 5 and a flat 30 the result is 115 * 200 / 100 + 30 = 260.
int MyPlayer::calAttribWithBuffs(UnitAttrib attribute, int value)
{
    Unit* enemy = getEnemy();
    // A buff on plain attack raises the minimum and the maximum alike, so for these two attributes
    // every effect is asked a second time with ATTRIB_ATTACK.
    bool countsAttack = attribute == ATTRIB_MIN_ATTACK || attribute == ATTRIB_MAX_ATTACK;
    int64_t flat = 0;
    float gain = 0;
    forEachSkillBuff([&](SkillEffect* effect) {
        flat += effect->askAttribBenefit(this, enemy, attribute);
        gain += effect->askAttribGain(this, enemy, attribute);
        if (countsAttack) {
            flat += effect->askAttribBenefit(this, enemy, ATTRIB_ATTACK);
            gain += effect->askAttribGain(this, enemy, ATTRIB_ATTACK);
        }
        return true;
    });
    for (const engine::RefVector<EquipEffect>* list : { &_floor_buffs, &_tower_buffs }) {
        // The walk goes over a copy, which holds its own references, so an effect that changes the
        // list while being asked breaks neither the loop nor the remaining pointers.
        engine::RefVector<EquipEffect> snapshot = *list;
        for (EquipEffect* effect : snapshot) {
            flat += effect->askAttribBenefit(this, attribute);
            gain += effect->askAttribGain(this, attribute);
            if (countsAttack) {
                flat += effect->askAttribBenefit(this, ATTRIB_ATTACK);
                gain += effect->askAttribGain(this, ATTRIB_ATTACK);
            }
        }
    }
    return truncFloat((gain + 100.0f) * float(value) / 100.0f + float(saturate(flat)));
}

void MyPlayer::forEachEffect(const std::function<bool(Effect*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    Hero::forEachEffect(callback);
    forEachItemBuff([&callback](EquipEffect* effect) { return callback(effect); });
}

// Lowers the bottles when a changed attribute has lowered their limits: 12 red with a limit of 10
// become 10. It never fills them up, and setBottle is called only when something was cut.
void MyPlayer::adjustAttrib()
{
    Hero::adjustAttrib();
    int limits[2];
    getBottleLimit(limits);
    bool cut = false;
    int bottles[2] = { _bottles[0], _bottles[1] };
    for (int i = 0; i < 2; ++i) {
        if (bottles[i] > limits[i]) {
            bottles[i] = limits[i];
            cut = true;
        }
    }
    if (cut)
        setBottle(bottles);
}

// The script trigger comes after the damage has been dealt with by Hero, so the scripts see the
// state that follows the hit.
void MyPlayer::beHurt(DamageMode mode, int damage)
{
    Hero::beHurt(mode, damage);
    ScriptMgr::singleton()->triggerBeDamage();
}

// Movement hooks

void MyPlayer::onStartMove(TileCoord from, TileCoord)
{
    // The pet is sent to the tile the hero is leaving, which keeps it one step behind.
    if (_following_pet)
        _following_pet->moveTo(from, false);
}

void MyPlayer::onArriveTile(TileCoord from, TileCoord to)
{
    // While hidden in a teleport the hero triggers nothing on arrival. teleportTo calls this again
    // once the hero stands, so the state must be changed before that call.
    if (getState() == UnitState::HIDE)
        return;
    // The work below uses the tile the hero is really on; the parameter to serves only to tell the
    // last tile of a walk from those before it.
    TileCoord tile = getTilePos();
    OutputString(OUTPUT_INFO, 4, "move: (%d, %d) -> (%d, %d)", from.col, from.row, tile.col, tile.row);
    GameController* controller = GameController::singleton();
    GameMap* map = controller->getGameMap();
    if (map) {
        map->updateTriggers(GameMap::calCenterWithTile(tile));
        TileCoord pass = map->getPassTile();
        if (tile == pass) {
            getBehaviorChain()->cancelAllBehaviors();
            postMessage("C_NEXT_TOWER");
        } else {
            int distance = manhattan(tile, pass);
            // The pass reacts within two tiles, counted without diagonals. With the pass at (5,
            // 5), arriving at (5, 3) reports true; stepping on from there to (5, 2) has distance 3
            // from a tile at distance 2 and reports false. The near-pass script is asked at
            // distance 1 and can stop the walk.
            if (distance <= 2) {
                controller->notifyPassTrans(true);
                if (distance == 1 && ScriptMgr::singleton()->triggerNearPass())
                    getBehaviorChain()->cancelAllBehaviors();
            } else if (manhattan(from, pass) == 2) {
                controller->notifyPassTrans(false);
            }
        }
    }
    forEachSkillBuff([this, tile](SkillEffect* effect) {
        effect->onArriveTile(this, tile);
        return true;
    });
    // On the last tile tile equals to and the pet gets no order here; onArriveDestination gives it
    // one.
    if (tile != to && _following_pet)
        _following_pet->moveTo(tile, false);
    if (ScriptMgr::singleton()->triggerArriveTile(tile))
        getBehaviorChain()->cancelAllBehaviors();
}

void MyPlayer::onArriveDestination(TileCoord from, TileCoord)
{
    if (_following_pet)
        _following_pet->moveTo(from, true);
}

namespace
{

// A call step of the teleport: passed over once cancelled, and its finish hook runs when the
// sequence is cancelled before its own end, so that the hero is never left hidden and the veil on.
class TeleportStep : public Behavior
{
public:
    TeleportStep(std::function<void()> step, std::function<void()> onCancel)
        : _step(std::move(step))
        , _on_cancel(std::move(onCancel))
    {
    }

    bool init() override
    {
        // The flag is set before the step runs. The step may itself cancel the chain, as the
        // arrival in the last step of a teleport can, and cancel must then see the step as begun
        // and leave the cancel hook alone.
        _flags |= FLAG_INITIALIZED;
        if (!isCanceled() && _step)
            _step();
        return false;
    }

    void cancel() override
    {
        // Read before the base class marks the step as cancelled, so that a second cancel does not
        // run the hook again.
        const bool first = !isCanceled();
        Behavior::cancel();
        if (first && !isInitialized() && _on_cancel)
            _on_cancel();
    }

private:
    std::function<void()> _step;
    std::function<void()> _on_cancel;
};

// Hands the step over to the chain: the reference from new is given up here, and the chain's own
// keeps the step alive.
void appendStep(BehaviorChain* chain, Behavior* step)
{
    chain->append(step);
    step->release();
}

} // namespace

// Builds a sequence of hide and veil, wait, jump, show, wait, and arrival. The lambdas run long
// after this call has returned, so they hold copies of the start, the target and the shared flags.
// Only the last step carries the abandon hook: it is still waiting whenever the sequence is cut
// short, so one hook is enough.
bool MyPlayer::teleportTo(const TileCoord& tile)
{
    if (!canPassTile(tile))
        return false;
    const TileCoord from = getTilePos();
    BehaviorChain* chain = getBehaviorChain();
    // Cancelling comes before the new steps are appended, otherwise they would be cancelled with
    // the old ones. An earlier teleport cleans up after itself at this point through its own
    // abandon hook.
    chain->cancelAllBehaviors();
    // What the sequence has done so far, shared by its steps.
    auto begun = std::make_shared<bool>(false);
    auto shown = std::make_shared<bool>(false);
    auto show = [shown] {
        *shown = true;
        GameController::singleton()->notifyHeroVisible(true, true);
    };
    auto finish = [this] {
        setState(UnitState::STAND);
        Veil::singleton()->setEnabled(false, 256, 60, false);
        GameController::singleton()->notifyUnitChangeState(getIndexKey(), true, -1.0f);
    };
    auto abandon = [this, begun, shown, show, finish, from] {
        // Nothing to undo when the sequence was cancelled before its first step hid the hero, or
        // when the last step has already taken over.
        if (!*begun)
            return;
        *begun = false;
        if (!*shown)
            show();
        // The hero must be standing again before the arrival below, since onArriveTile ignores a
        // hidden one.
        finish();
        // The jump, once running, may have carried the hero already.
        if (getTilePos() != from)
            onArriveTile(from, getTilePos());
    };
    appendStep(chain,
        new TeleportStep(
            [this, begun] {
                *begun = true;
                setState(UnitState::HIDE);
                GameController::singleton()->notifyHeroVisible(false, true);
                Veil::singleton()->setEnabled(true, 256, 60, false);
            },
            nullptr));
    chain->append(BehaviorSleep::create(0.6f));
    appendStep(chain, new TeleportBehavior(this, tile, 0.4f));
    appendStep(chain, new TeleportStep(show, nullptr));
    chain->append(BehaviorSleep::create(0.6f));
    appendStep(chain,
        new TeleportStep(
            [this, begun, finish, from, tile] {
                *begun = false;
                // finish sets the same state, but only after the arrival; without this line
                // onArriveTile would see HIDE and return, and the target tile would wake no
                // trigger.
                setState(UnitState::STAND);
                onArriveTile(from, tile);
                finish();
            },
            abandon));
    return true;
}

// Both refusals are tested before the chain is touched, so a dash that cannot start leaves the
// current behaviours running.
void MyPlayer::rush(Direction direction)
{
    if (int(direction) == 0 || checkMove() != 0)
        return;
    BehaviorChain* chain = getBehaviorChain();
    chain->cancelAllBehaviors();
    auto* dash = new RushBehavior(this, direction);
    queueBehavior(dash, new StandBehavior(this));
    chain->doNext(dash);
    dash->release();
}

void MyPlayer::cancelRush()
{
    for (Behavior* b = getBehaviorChain()->getCurrentBehavior(); b; b = b->getNextBehavior())
        if (dynamic_cast<RushBehavior*>(b))
            b->cancel();
}

void MyPlayer::pickupItem(MapObject* obj, bool telekinesis)
{
    MYLIB_CHECK_RETURN_VOID(obj);
    const TileCoord own = getTilePosition();
    const TileCoord at = obj->getTilePosition();
    // Object type 20 is the portal, and the telekinesis flag does not change how one is reached.
    // From distance 1 it is picked without a walk; at any other distance, 0 included, the hero
    // gets a walk and no pick-up.
    const bool portal = obj->getObjectType() == 20;
    // A portal is taken only from a neighbouring tile: from farther away the hero only walks to it.
    const bool takes = !portal || manhattan(own, at) == 1;
    // The order is still recorded for the callers that read the last order given.
    UnitOrder order;
    order.kind = UnitOrder::PICKUP;
    order.tile = at;
    order.standAfter = true;
    order.telekinesis = telekinesis;
    order.targetIK = obj->getIndexKey();
    giveOrder(order);
    BehaviorChain* chain = getBehaviorChain();
    // Another object needs the walk unless telekinesis is used, and the pick-up is queued behind
    // it in both cases.
    if (portal ? !takes : !telekinesis) {
        auto* walk = new MoveBehavior(this, at);
        chain->append(walk);
        walk->release();
    }
    if (takes) {
        auto* pick = new PickupBehavior(this, obj->getIndexKey());
        if (!portal)
            pick->setTelekinesis(telekinesis);
        chain->append(pick);
        pick->release();
    }
    auto* stand = new StandBehavior(this);
    chain->append(stand);
    stand->release();
}

void MyPlayer::askPickObject(MapObject* obj)
{
    MYLIB_CHECK_RETURN_VOID(obj);
    BehaviorChain* chain = getBehaviorChain();
    chain->cancelAllBehaviors();
    auto* ask = new AskPickBehavior(this, obj);
    chain->append(ask);
    ask->release();
}

void MyPlayer::cleanPackageForItem(AssetOpType reason, Item* item)
{
    MYLIB_CHECK_RETURN_VOID(item);
    BehaviorChain* chain = getBehaviorChain();
    chain->cancelAllBehaviors();
    auto* clean = new CleanBehavior(this, reason, item);
    chain->append(clean);
    clean->release();
}

// Kills

void MyPlayer::onKillUnit(Unit* victim, KillMode mode)
{
    // Victims that are not monsters end here with the Hero handling alone.
    Hero::onKillUnit(victim, mode);
    auto* monster = dynamic_cast<Monster*>(victim);
    if (!monster)
        return;
    GameController* controller = GameController::singleton();
    // The extra values are percentages and the product stays scaled by 100 until the division: 45
    // experience with 20 extra gives 5400, thus 54. The tests for 100 below skip an amount that
    // would round down to 0.
    int64_t exp = int64_t(monster->getExp()) * (100 + int64_t(getFinExtraExp()));
    int64_t gold = int64_t(monster->getGold()) * (100 + int64_t(getFinExtraGold()));
    int expGain = saturate(exp / 100);
    int goldGain = saturate(gold / 100);
    int oldLevel = _level;
    // Both levels start equal, so no level-up is reported when addExp is skipped.
    int newLevel = _level;
    if (exp >= 100)
        addExp(ASSET_OP_KILL_MONSTER, expGain, &oldLevel, &newLevel);
    if (gold >= 100)
        addGold(ASSET_OP_KILL_MONSTER, goldGain);
    controller->notifyObtainBaseAsset(expGain, goldGain, 0);

    GameMap* map = controller->getGameMap();
    MapTemplate* mapTemp = map ? map->getTemplate() : nullptr;
    bool endless = mapTemp && mapTemp->isEndlessMap();
    int rank = monster->getRank();
    unsigned drop = 0;
    if (mapTemp)
        drop = controller->calItemIDWithDropSet(mapTemp->getMonsterDropWithQuality(rank), mapTemp->getLevel());
    MonsterTemplate* kind = monster->getTemplate();
    if (!endless) {
        if (kind && rank < 2) {
            // Ten of the hundred remainders, 0 to 9, pass: a 10 percent chance for the quest drop
            // to replace the map's drop. Rank 2 takes neither this branch nor the next and keeps
            // the map's drop.
            if (engine::arc4random() % 100 <= 9 && kind->questDrops.getTotalProbability() >= 1)
                drop = kind->questDrops.drawValue();
        } else if (kind && rank > 2) {
            // This must run before addKillCount below; once the kill is counted, the first-kill
            // drop could not be drawn.
            if (getKillCount(kind->getID()) == 0 && kind->firstDrops.getTotalProbability() >= 1)
                drop = kind->firstDrops.drawValue();
        }
        forEachDailyTask([monster, &drop](Task* task) {
            // The drop is passed by address, so a task can replace it before it is handed out.
            // Tasks are called a second time at the end, after the counters have moved.
            task->onKillingMonster(monster, &drop);
            return true;
        });
        if (BattlePass* pass = controller->getBattlePass())
            pass->onKillMonster(rank);
    }
    giveKillDrop(drop, monster, mode);
    controller->notifyPlayerAttribChange();
    if (oldLevel != newLevel)
        controller->notifyLevelUp(oldLevel, newLevel);

    int points = killPoints(rank);
    if (endless) {
        _endless_score = saturate(int64_t(_endless_score) + 5 * points);
        _kill_score = saturate(int64_t(_kill_score) + 5 * points);
        controller->notifyAddEndlessScore(5 * points, monster->getIndexKey());
        _map_record->addKillMonster(rank, 1);
        // An endless run ends here: it earns score instead of return power, and the kill is
        // neither counted for the monster's kind nor shown to the daily tasks.
        return;
    }
    // Only the amount really added is announced; at the cap the rise is 0 and nothing is shown.
    int rise = addReturnPower(points);
    if (rise > 0)
        controller->notifyAddReturnPower(rise, monster->getIndexKey());
    if (kind)
        addKillCount(kind->getID());
    _map_record->addKillMonster(rank, 1);
    forEachDailyTask([monster](Task* task) {
        task->onKilledMonster(monster);
        return true;
    });
}

void MyPlayer::giveKillDrop(unsigned itemID, Unit* monster, KillMode mode)
{
    if (itemID == 0)
        return;
    GameController* controller = GameController::singleton();
    if (itemID == kDropRedBottle || itemID == kDropBlueBottle || itemID == kDropBothBottles) {
        // A hero without fight skills gets no blue bottles: a blue drop turns into a red one,
        // while a drop of both gives one red and not two.
        bool skills = getFightSkillCount() > 0;
        bool red = itemID == kDropRedBottle || itemID == kDropBothBottles || (itemID == kDropBlueBottle && !skills);
        bool blue = (itemID == kDropBlueBottle || itemID == kDropBothBottles) && skills;
        int limits[2];
        getBottleLimit(limits);
        if (red && _bottles[0] < limits[0]) {
            int bottles[2] = { _bottles[0] + 1, _bottles[1] };
            setBottle(bottles);
            controller->notifyObtainBottle(BOTTLE_RED, 0);
        }
        if (blue && _bottles[1] < limits[1]) {
            // Reads the counts again after the red bottle was stored; a copy made before that
            // would take it away again. A bottle already at its limit is passed over without a
            // notice.
            int bottles[2] = { _bottles[0], _bottles[1] + 1 };
            setBottle(bottles);
            controller->notifyObtainBottle(BOTTLE_BLUE, 0);
        }
        return;
    }
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", StringWithFormat("%u", itemID));
    data->setString("lv", StringWithFormat("%d", controller->getItemDropLevel()));
    Item* item = Item::createWithIDAndData(itemID, data);
    if (!item)
        return;
    int code = checkObtainItem(item, _package);
    if (code == 0) {
        // The bag may pour the item into an entry it already has, so the notice uses the returned
        // entry and not the item made here.
        Item* stored = addNewItemToPackage(ASSET_OP_KILL_MONSTER, item);
        controller->notifyObtainItem(stored, monster);
        controller->notifyPackageChange();
    } else if (code == 200 && mode == KillMode::BATTLE) {
        cleanPackageForItem(ASSET_OP_KILL_MONSTER, item);
    }
}

void MyPlayer::attack(Unit* target)
{
    // A target that is null or no monster makes the cast null and goes the ordinary way through
    // Hero.
    auto* monster = dynamic_cast<Monster*>(target);
    if (!monster || monster->getRank() != MONSTER_BOSS_RANK) {
        Hero::attack(target);
        return;
    }
    auto* walk = new MoveBehavior(this, monster->getTilePos());
    queueBehavior(walk, new FightBehavior(this, monster));
    replaceBehaviors(walk);
    walk->release();
}
