#include "src/model/player/MyPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include "engine/seams.h"
#include "mylib/common/behavior.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/DiaryTemplate.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/player/Shop.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/AttackBehavior.h"
#include "src/model/world/ExploreOpBehavior.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/MoveBehavior.h"
#include "src/model/world/Pet.h"
#include "src/model/world/PickupBehavior.h"
#include "src/model/world/PlayerAI.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GameStat.h"

namespace
{

constexpr unsigned kSkillPickup = 108000;
constexpr unsigned kSkillTeleport = 108001;
constexpr unsigned kSkillOpenMap = 108002;
constexpr float kOtherSkillCooldown = 2.0f;
constexpr unsigned kDropRedBottle = 999997;
constexpr unsigned kDropBlueBottle = 999998;
constexpr unsigned kDropBothBottles = 999999;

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

int saturate(int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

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

// The sum in 64 bits, held at the cap when it grows (an amount already above the cap is kept).
int capAsset(int current, int n)
{
    const int64_t value = int64_t(current) + n;
    if (n > 0)
        return saturate(std::max<int64_t>(current, std::min<int64_t>(value, PLAYER_ASSET_CAP)));
    return saturate(value);
}

// The "player" record's own keys (the hero part reads its own). Counters and scores run over the whole
// signed range the game counts in; amounts stop at their caps; ids are unsigned.
// Entries of a map keyed by template ids (recipes, diaries, kills, drops, roulettes).
constexpr double kIdMapBound = 10000;
constexpr std::size_t kRouletteIndexBound = 256;
constexpr std::size_t kStoryTextBound = PLAYER_STORY_TEXT_BOUND;
const RecordKey kPlayerKeys[] = {
    { "rid", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "mondetail", RecordKind::BOOL, 0, 1, 0 },
    { "taskpan", RecordKind::BOOL, 0, 1, 1 },
    { "gold", RecordKind::INT, 0, PLAYER_ASSET_CAP, 0 },
    { "diam", RecordKind::INT, 0, PLAYER_ASSET_CAP, 0 },
    { "packn", RecordKind::INT, 1, PACKAGE_MAX_PAGES, 1 },
    { "whsn", RecordKind::INT, 1, WAREHOUSE_MAX_PAGES, 1 },
    { "fashn", RecordKind::INT, 1, PLAYER_FASHION_PAGES, 3 },
    { "maxfl", RecordKind::INT, 1, MAP_MAX_FLOOR, 1 },
    { "maxlv", RecordKind::INT, 1, MONSTER_MAX_LEVEL, 1 },
    { "eskpt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "uskpt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "power", RecordKind::INT, 0, PLAYER_RETURN_POWER_CAP, 0 },
    { "roule", RecordKind::INT, 0, 1, 0 },
    { "rouid", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "els", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elki", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elfl", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elbo", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elwi", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elbu", RecordKind::INT, 0, INT32_MAX, 0 },
    { "else", RecordKind::INT, 0, INT32_MAX, 0 },
    { "curfa", RecordKind::INT, 0, PLAYER_FASHION_PAGES - 1, 0 },
    { "showf", RecordKind::BOOL, 0, 1, 1 },
    { "reshopcnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "repoolcnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "recastcnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "intencnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "openboxcnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elflr", RecordKind::INT, 0, INT32_MAX, 0 },
    { "chp", RecordKind::INT, 0, INT32_MAX, 0 },
    { "cmp", RecordKind::INT, 0, INT32_MAX, 0 },
    { "drop", RecordKind::OBJECT, 0, kIdMapBound, 0 },
    { "roulo", RecordKind::OBJECT, 0, kIdMapBound, 0 },
    { "bottle", RecordKind::ARRAY, 0, 2, 0 },
    { "equ", RecordKind::ARRAY, 0, HERO_EQUIP_PAGES, 0 },
    { "fashion", RecordKind::ARRAY, 0, PLAYER_FASHION_PAGES, 0 },
    // The bag and the warehouse may hold more entries than their pages (rewards put in when full).
    { "pack", RecordKind::ARRAY, 0, 1000, 0 },
    { "whs", RecordKind::ARRAY, 0, 1000, 0 },
    { "skills", RecordKind::ARRAY, 0, 512, 0 },
    { "dtask", RecordKind::ARRAY, 0, PLAYER_DAILY_TASKS, 0 },
    { "fstory", RecordKind::ARRAY, 0, double(PLAYER_STORY_ENTRY_BOUND), 0 },
    { "stdata", RecordKind::OBJECT, 0, double(PLAYER_STORY_ENTRY_BOUND), 0 },
    { "sttask", RecordKind::ARRAY, 0, double(PLAYER_STORY_TASK_BOUND), 0 },
    { "kill", RecordKind::OBJECT, 0, kIdMapBound, 0 },
    { "fbuf", RecordKind::ARRAY, 0, 256, 0 },
    { "tbuf", RecordKind::ARRAY, 0, 256, 0 },
    { "short", RecordKind::ARRAY, 0, 3, 0 },
    { "reci", RecordKind::OBJECT, 0, kIdMapBound, 0 },
    { "diary", RecordKind::OBJECT, 0, kIdMapBound, 0 },
    { "pet", RecordKind::ARRAY, 0, PLAYER_PET_BOUND, 0 },
    { "fpet", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "elr", RecordKind::ARRAY, 0, 1000, 0 },
    { "mygb", RecordKind::OBJECT, 0, 256, 0 },
};
// "equ" of an old record: one page as an object.
const RecordKey kPlayerSinglePage[] = { { "equ", RecordKind::OBJECT, 0, EQUIP_SLOT_COUNT, 0 } };
const RecordKey kTaskTypeKey[] = { { "tp", RecordKind::INT, 0, 255, 0 } };

// A map of counts by template id ("drop", "kill"); keys that are no id and values that are no
// number are passed over.
void readCountMap(const RecordReader& reader, const char* key, std::map<unsigned, int>& counts)
{
    const std::string what = std::string("player: ") + key;
    reader.forEachEntry(key, [&counts, &what](const std::string& name, engine::Ref* value) {
        const unsigned id = RecordIdKey(name);
        const int64_t count = RecordElementInt(value, what, 0, INT32_MAX, -1);
        if (id != 0 && count >= 0)
            counts[id] = int(count);
        return true;
    });
}

// A roulette's key: its id in decimal, "0" included.
bool rouletteKey(const std::string& key, unsigned& id)
{
    id = key == "0" ? 0 : RecordIdKey(key);
    return id != 0 || key == "0";
}

// An empty document of that JSON text ("[]" or "{}"), for keys that are written even when empty.
JsonObject* emptyDocument(const char* text)
{
    auto* document = new JsonObject();
    document->autorelease();
    document->parseJson(text, -1);
    return document;
}

void postMessage(const char* name)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), nullptr);
}

int manhattan(TileCoord a, TileCoord b)
{
    return std::abs(a.col - b.col) + std::abs(a.row - b.row);
}

void writeBuffs(JsonObject* record, const char* key, const engine::RefVector<EquipEffect>& list)
{
    if (list.empty())
        return;
    auto* array = new JsonObject();
    for (EquipEffect* effect : list)
        array->addArrayString(FormatItemBuffRecord(effect).c_str());
    record->setDictObject(key, array);
    array->release();
}

// "%u,%d,%d,%u,%u": the effect's id, its two parameters, the buff id and the number the tower's buff
// shrine keys it by (older records end after the buff id); a text whose effect cannot be made is
// passed over.
void readBuffs(const RecordReader& reader, const char* key, engine::RefVector<EquipEffect>& list)
{
    engine::Array* array = reader.arrayValue(key);
    if (!array)
        return;
    const std::size_t count = reader.boundedCount(key);
    for (std::size_t i = 0; i < count; ++i) {
        if (EquipEffect* effect = CreateItemBuffFromRecord(array->stringAtIndex(i)))
            list.pushBack(effect);
    }
}

JsonObject* packEquipmentPage(Equipment* const* slots, bool emptyAsPlaceholder)
{
    auto* page = emptyDocument("{}");
    bool any = false;
    for (int slot = 0; slot < EQUIP_SLOT_COUNT; ++slot) {
        if (!slots[slot])
            continue;
        page->setDictObject(StringWithFormat("%d", slot).c_str(), slots[slot]->pack());
        any = true;
    }
    if (!any && emptyAsPlaceholder)
        page->setDictInt32("0", 0);
    return page;
}

// A piece that another took the place of is no longer the player's: it leaves the registry.
void dropFromRegistry(unsigned replacedIK)
{
    if (replacedIK != 0)
        EntityMgr::singleton()->removeEntity(EntityMgr::singleton()->findEntity(replacedIK));
}

// A new registered piece read from the record; null when the record names no equipment.
Equipment* createRegisteredEquipment(engine::Dictionary* record)
{
    auto* piece = new Equipment();
    piece->autorelease();
    piece->setIndexKey(newIncID());
    EntityMgr::singleton()->addEntity(piece);
    if (!piece->unpack(record) || !piece->getTemplate()) {
        EntityMgr::singleton()->removeEntity(piece);
        return nullptr;
    }
    return piece;
}

} // namespace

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

void MyPlayer::onLeave()
{
    MsgCenter::singleton()->removeReceiver(this);
    Hero::onLeave();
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
        if (getState() != UnitState::STAND) {
            _stand_time = 0;
        } else {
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
    return _following_pet ? (_following_pet->*getter)() : 0;
}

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

int MyPlayer::calAttribWithBuffs(UnitAttrib attribute, int value)
{
    Unit* enemy = getEnemy();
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

void MyPlayer::beHurt(DamageMode mode, int damage)
{
    Hero::beHurt(mode, damage);
    ScriptMgr::singleton()->triggerBeDamage();
}

// Movement hooks

void MyPlayer::onStartMove(TileCoord from, TileCoord)
{
    if (_following_pet)
        _following_pet->moveTo(from, false);
}

void MyPlayer::onArriveTile(TileCoord from, TileCoord to)
{
    if (getState() == UnitState::HIDE)
        return;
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
        _flags |= FLAG_INITIALIZED;
        if (!isCanceled() && _step)
            _step();
        return false;
    }

    void cancel() override
    {
        const bool first = !isCanceled();
        Behavior::cancel();
        if (first && !isInitialized() && _on_cancel)
            _on_cancel();
    }

private:
    std::function<void()> _step;
    std::function<void()> _on_cancel;
};

void appendStep(BehaviorChain* chain, Behavior* step)
{
    chain->append(step);
    step->release();
}

} // namespace

bool MyPlayer::teleportTo(const TileCoord& tile)
{
    if (!canPassTile(tile))
        return false;
    const TileCoord from = getTilePos();
    BehaviorChain* chain = getBehaviorChain();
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
        if (!*begun)
            return;
        *begun = false;
        if (!*shown)
            show();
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
                setState(UnitState::STAND);
                onArriveTile(from, tile);
                finish();
            },
            abandon));
    return true;
}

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
    Hero::onKillUnit(victim, mode);
    auto* monster = dynamic_cast<Monster*>(victim);
    if (!monster)
        return;
    GameController* controller = GameController::singleton();
    int64_t exp = int64_t(monster->getExp()) * (100 + int64_t(getFinExtraExp()));
    int64_t gold = int64_t(monster->getGold()) * (100 + int64_t(getFinExtraGold()));
    int expGain = saturate(exp / 100);
    int goldGain = saturate(gold / 100);
    int oldLevel = _level;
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
            if (engine::arc4random() % 100 <= 9 && kind->questDrops.getTotalProbability() >= 1)
                drop = kind->questDrops.drawValue();
        } else if (kind && rank > 2) {
            if (getKillCount(kind->getID()) == 0 && kind->firstDrops.getTotalProbability() >= 1)
                drop = kind->firstDrops.drawValue();
        }
        forEachDailyTask([monster, &drop](Task* task) {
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
        return;
    }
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
        Item* stored = addNewItemToPackage(ASSET_OP_KILL_MONSTER, item);
        controller->notifyObtainItem(stored, monster);
        controller->notifyPackageChange();
    } else if (code == 200 && mode == KillMode::BATTLE) {
        cleanPackageForItem(ASSET_OP_KILL_MONSTER, item);
    }
}

// Worn equipment and costumes

unsigned MyPlayer::addEquipment(Equipment* equip, bool adjust)
{
    unsigned replaced = Hero::addEquipment(equip, adjust);
    resetPassiveSkillEffect();
    if (adjust)
        adjustAttrib();
    return replaced;
}

unsigned MyPlayer::removeEquipment(EquipType slot)
{
    unsigned removed = Hero::removeEquipment(slot);
    resetPassiveSkillEffect();
    adjustAttrib();
    return removed;
}

void MyPlayer::forEachEquipment(const std::function<bool(Equipment*)>& callback, bool withCostumes)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    bool stopped = false;
    Hero::forEachEquipment(
        [&](Equipment* piece) {
            stopped = !callback(piece);
            return !stopped;
        },
        withCostumes);
    if (stopped || !withCostumes || _cur_fashion_page < 0 || _cur_fashion_page >= PLAYER_FASHION_PAGES)
        return;
    for (int slot = 0; slot < EQUIP_SLOT_COUNT; ++slot) {
        Equipment* piece = _fashions[_cur_fashion_page * EQUIP_SLOT_COUNT + slot];
        if (!piece)
            continue;
        piece->retain();
        bool goOn = callback(piece);
        piece->release();
        if (!goOn)
            return;
    }
}

void MyPlayer::forEachPageEquipment(const std::function<bool(Equipment*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    for (int i = 0; i < HERO_EQUIP_PAGES * EQUIP_SLOT_COUNT; ++i) {
        Equipment* piece = _equipments[i];
        if (!piece)
            continue;
        piece->retain();
        bool goOn = callback(piece);
        piece->release();
        if (!goOn)
            return;
    }
}

bool MyPlayer::isBodyEquipmentWithIK(unsigned ik, EquipType* slot, int* page) const
{
    if (ik == 0)
        return false;
    for (int i = 0; i < HERO_EQUIP_PAGES * EQUIP_SLOT_COUNT; ++i) {
        if (_equipments[i] && _equipments[i]->getIndexKey() == ik) {
            if (slot)
                *slot = EquipType(i % EQUIP_SLOT_COUNT);
            if (page)
                *page = i / EQUIP_SLOT_COUNT;
            return true;
        }
    }
    return false;
}

Equipment* MyPlayer::getPageEquipment(int page, EquipType slot) const
{
    if (page < 0 || page >= HERO_EQUIP_PAGES || !isValidSlot(slot))
        return nullptr;
    return _equipments[page * EQUIP_SLOT_COUNT + slot];
}

unsigned MyPlayer::addFashion(int page, Equipment* equip)
{
    if (page < 0 || page >= PLAYER_FASHION_PAGES || !equip || !equip->getTemplate())
        return 0;
    Equipment*& place = _fashions[page * EQUIP_SLOT_COUNT + equip->getTemplate()->getEquipType()];
    unsigned replaced = place ? place->getIndexKey() : 0;
    equip->retain();
    engine::safeRelease(place);
    place = equip;
    return replaced;
}

int MyPlayer::removeFashion(unsigned ik)
{
    for (int i = 0; i < PLAYER_FASHION_PAGES * EQUIP_SLOT_COUNT; ++i) {
        if (!_fashions[i] || _fashions[i]->getIndexKey() != ik)
            continue;
        engine::safeRelease(_fashions[i]);
        resetPassiveSkillEffect();
        adjustAttrib();
        return i / EQUIP_SLOT_COUNT;
    }
    return -1;
}

Equipment* MyPlayer::getFashion(int page, EquipType slot) const
{
    if (page < 0 || page >= PLAYER_FASHION_PAGES || slot < 0 || slot >= EQUIP_SLOT_COUNT)
        return nullptr;
    return _fashions[page * EQUIP_SLOT_COUNT + slot];
}

void MyPlayer::clearAllFashions()
{
    for (Equipment*& piece : _fashions) {
        if (!piece)
            continue;
        Equipment* held = piece;
        piece = nullptr;
        EntityMgr::singleton()->removeEntity(held);
        held->release();
    }
}

bool MyPlayer::isBodyEquipment(Equipment* equip) const
{
    return equip && isBodyEquipmentWithIK(equip->getIndexKey(), nullptr);
}

void MyPlayer::forEachFashionWithPage(int page, const std::function<bool(Equipment*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    if (page < 0 || page >= PLAYER_FASHION_PAGES)
        return;
    for (int slot = 0; slot < EQUIP_SLOT_COUNT; ++slot) {
        Equipment* piece = _fashions[page * EQUIP_SLOT_COUNT + slot];
        if (piece && !callback(piece))
            return;
    }
}

int MyPlayer::getCurFashionCount() const
{
    if (_cur_fashion_page < 0 || _cur_fashion_page >= PLAYER_FASHION_PAGES)
        return 0;
    const auto first = std::begin(_fashions) + _cur_fashion_page * EQUIP_SLOT_COUNT;
    return int(std::count_if(first, first + EQUIP_SLOT_COUNT, [](Equipment* piece) { return piece != nullptr; }));
}

// Smithy, forge and shop checks

int MyPlayer::checkCosts(engine::Dictionary* costs) const
{
    if (costs->intForKey("gold") > _gold)
        return 101;
    if (costs->intForKey("diamond") > _diamond)
        return 103;
    return 0;
}

namespace
{

// The code of a cost that the scripts could not compute: the operation is refused, not made free.
constexpr int kNoCost = 6;

bool isFashionPiece(Equipment* equip)
{
    return equip->getTemplate() && equip->getTemplate()->isFashion();
}

} // namespace

int MyPlayer::checkIntensifyCondition(Equipment* equip)
{
    MYLIB_CHECK_RETURN(equip, 2);
    if (isFashionPiece(equip))
        return 288;
    if (equip->getIntensifyLevel() > 5)
        return 206;
    bool ok = false;
    engine::Dictionary* costs = ScriptMgr::singleton()->calEquipmentIntensify(equip, &ok);
    return ok ? checkCosts(costs) : kNoCost;
}

int MyPlayer::checkRemouldCondition(Equipment* equip, int lockCount)
{
    MYLIB_CHECK_RETURN(equip && lockCount > 0, 2);
    if (isFashionPiece(equip))
        return 288;
    bool ok = false;
    engine::Dictionary* costs = ScriptMgr::singleton()->calEquipmentRemould(equip, lockCount, &ok);
    return ok ? checkCosts(costs) : kNoCost;
}

int MyPlayer::checkRecastCondition(Equipment* equip, int affix)
{
    MYLIB_CHECK_RETURN(equip, 2);
    if (isFashionPiece(equip))
        return 288;
    if (equip->getQuality() < 2 || equip->getAffixCount() == 0)
        return 210;
    if (affix < 0)
        return 0;
    if (affix >= equip->getAffixCount())
        return 2;
    for (int i = 0; i < equip->getAffixCount(); ++i)
        if (i != affix && equip->getAffixWithIndex(i)->getRecastCount() > 0)
            return 211;
    bool ok = false;
    engine::Dictionary* costs = ScriptMgr::singleton()->calEquipmentRecast(equip, affix, &ok);
    return ok ? checkCosts(costs) : kNoCost;
}

int MyPlayer::checkInlayCondition(Equipment* equip, const unsigned* gems)
{
    MYLIB_CHECK_RETURN(equip, 2);
    const int sockets = equip->getInlaySpace();
    if (sockets < 1)
        return 216;
    if (!gems)
        return 0;
    if ((gems[1] != 0 && sockets <= 1) || (gems[2] != 0 && sockets <= 2))
        return 3;
    bool ok = false;
    engine::Dictionary* costs = ScriptMgr::singleton()->calEquipmentInlay(equip, gems, &ok);
    return ok ? checkCosts(costs) : kNoCost;
}

int MyPlayer::checkBreakupCondition(Item* item)
{
    auto* piece = dynamic_cast<Equipment*>(item);
    if (!piece)
        return 2;
    if (piece->getQuality() < 2)
        return 263;
    if (piece->getQuality() > 4)
        return 292;
    bool worn = false;
    if (!findItemWithIK(piece->getIndexKey(), &worn))
        return 252;
    if (piece->isLocked())
        return 266;
    if (worn)
        return 264;
    return 0;
}

int MyPlayer::checkForge(unsigned recipeID)
{
    if (!isOwnRecipe(recipeID, nullptr))
        return 260;
    RecipeTemplate* recipe = EntityMgr::singleton()->getTemplate<RecipeTemplate>(recipeID);
    if (!recipe)
        return 2;
    if (recipe->_cost.type == ASSET_DIAMOND && _diamond < recipe->_cost.count)
        return 103;
    if (recipe->_cost.type == ASSET_GOLD && _gold < recipe->_cost.count)
        return 101;
    auto* scratch = new Package();
    scratch->copyFromOther(_package);
    int result = 0;
    for (const GameAsset& material : recipe->getMaterailVector()) {
        if (scratch->findItemNumberWithID(material.id) < material.count) {
            result = 261;
            break;
        }
        scratch->removeItemWithIDAndNumber(material.id, material.count);
    }
    if (result == 0) {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("lv", "1");
        data->setString("id", StringWithFormat("%u", recipe->_output.id));
        Item* output = Item::createWithIDAndData(recipe->_output.id, data);
        if (!output) {
            result = 6;
        } else {
            output->setCount(recipe->_output.count);
            result = checkObtainItem(output, scratch);
        }
    }
    scratch->release();
    return result;
}

int MyPlayer::calForgeCountWithRecipe(unsigned recipeID) const
{
    RecipeTemplate* recipe = EntityMgr::singleton()->getTemplate<RecipeTemplate>(recipeID);
    if (!recipe)
        return 0;
    int count = std::numeric_limits<int>::max();
    for (const GameAsset& material : recipe->getMaterailVector()) {
        const int held = _package->findItemNumberWithID(material.id);
        count = std::min(count, material.count <= 0 ? 0 : held / material.count);
        if (count == 0)
            break;
    }
    return count;
}

int MyPlayer::checkBuyGoods(Goods* goods)
{
    MYLIB_CHECK_RETURN(goods, 2);
    const GameAsset cost = goods->getCost();
    if (cost.type == ASSET_ITEM && _package->findItemNumberWithID(cost.id) < cost.count)
        return 104;
    if (cost.type == ASSET_DIAMOND && _diamond < cost.count)
        return 103;
    if (cost.type == ASSET_GOLD && _gold < cost.count)
        return 101;
    Item* item = goods->getItem();
    auto* scroll = item ? dynamic_cast<ConsumableTemplate*>(item->getTemplate()) : nullptr;
    if (scroll && scroll->getUsage() == ITEM_USAGE_RECIPE && isOwnRecipe(unsigned(scroll->getParam()), nullptr))
        return 262;
    // An offer of gold, diamonds or experience has no item and takes no room in the bag; an offer
    // of an item that has none gives nothing.
    if (!item) {
        GoodsTemplate* temp = goods->getTemplate();
        MYLIB_CHECK_RETURN(temp && temp->_asset_type != ASSET_ITEM, 2);
        return 0;
    }
    return checkObtainItem(item, _package);
}

// Assets

void MyPlayer::addGold(AssetOpType reason, int amount)
{
    if (amount == 0)
        return;
    const int before = _gold;
    _gold = capAsset(_gold, amount);
    // What the cap cut off was never gained: only the change really made is told on.
    const int change = saturate(int64_t(_gold) - before);
    _map_record->addGainGold(change);
    GameStat::singleton()->changeAsset(reason, ASSET_GOLD, 0, change, _gold);
    BattlePass* pass = GameController::singleton()->getBattlePass();
    if (pass && change >= 1)
        pass->onBattleGold(change);
}

void MyPlayer::addDiamond(AssetOpType reason, int amount)
{
    if (amount == 0)
        return;
    const int before = _diamond;
    _diamond = capAsset(_diamond, amount);
    GameStat::singleton()->changeAsset(reason, ASSET_DIAMOND, 0, saturate(int64_t(_diamond) - before), _diamond);
}

void MyPlayer::addExp(AssetOpType reason, int amount, int* oldLevel, int* newLevel)
{
    if (amount == 0)
        return;
    int before = _level;
    int64_t exp = int64_t(_exp) + amount;
    int level = _level;
    int need = getLevelUpExp(level);
    while (need >= 1 && exp >= need) {
        exp -= need;
        ++level;
        need = getLevelUpExp(level);
    }
    _exp = need == 0 ? 0 : saturate(exp);
    if (level != before) {
        _level = level;
        copyFromTemplate(EntityMgr::singleton()->getTemplate<HeroTemplate>(unsigned(level)));
        _cur_hp = getFinMaxHP();
        _cur_mp = getFinMaxMP();
        ScriptMgr::singleton()->triggerLevelUp();
        GameStat::singleton()->onUpdateRole();
    }
    if (oldLevel)
        *oldLevel = before;
    if (newLevel)
        *newLevel = _level;
    _map_record->addGainExp(amount);
    GameStat::singleton()->changeAsset(reason, ASSET_EXP, 0, amount, _exp);
}

int MyPlayer::forEachAssetStack(
    const GameAsset& asset, int level, Package* package, const std::function<void(Item*)>& place, int* added) const
{
    ItemTemplate* temp = EntityMgr::singleton()->getTemplate<ItemTemplate>(asset.id);
    const int stack = std::max(1, temp ? temp->getOverlap() : 9999);
    int left = asset.count;
    while (left > 0) {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", StringWithFormat("%u", asset.id));
        data->setString("lv", StringWithFormat("%d", level));
        Item* item = Item::createWithIDAndData(asset.id, data);
        MYLIB_CHECK_RETURN(item, 2);
        const int count = std::min(stack, left);
        item->setCount(count);
        const int code = checkObtainItem(item, package);
        if (code != 0)
            return code;
        place(item);
        left -= count;
        if (added)
            *added = SaturatingAdd<int>(*added, count);
    }
    return 0;
}

int MyPlayer::addAsset(AssetOpType reason, const GameAsset& asset, bool notify)
{
    GameController* controller = GameController::singleton();
    switch (asset.type) {
    case ASSET_GOLD:
        addGold(reason, asset.count);
        if (notify)
            controller->notifyPlayerAssetChange();
        return 0;
    case ASSET_DIAMOND:
        addDiamond(reason, asset.count);
        if (notify)
            controller->notifyPlayerAssetChange();
        return 0;
    case ASSET_EXP: {
        int before = 0;
        int after = 0;
        addExp(reason, asset.count, &before, &after);
        if (notify) {
            controller->notifyPlayerAttribChange();
            if (before != after)
                controller->notifyLevelUp(before, after);
        }
        return 0;
    }
    case ASSET_ITEM:
        break;
    default:
        return 0;
    }
    if (asset.count < 0) {
        removeItemFromPackage(reason, asset.id,
            -int64_t(asset.count) > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : -asset.count,
            nullptr);
        if (notify)
            controller->notifyPackageChange();
        return 0;
    }
    int added = 0;
    const int result = forEachAssetStack(
        asset, controller->getItemDropLevel(), _package,
        [this, reason](Item* item) { addNewItemToPackage(reason, item); }, &added);
    if (added > 0 && notify) {
        controller->notifyObtainAsset(GameAsset(ASSET_ITEM, asset.id, added));
        controller->notifyPackageChange();
    }
    return result;
}

int MyPlayer::subAsset(AssetOpType reason, const GameAsset& asset, bool notify)
{
    GameAsset negated = asset;
    negated.count = asset.count == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -asset.count;
    return addAsset(reason, negated, notify);
}

int MyPlayer::checkObtainAssets(const std::vector<GameAsset>& assets) const
{
    auto* scratch = new Package();
    scratch->copyFromOther(_package);
    int result = 0;
    for (const GameAsset& asset : assets) {
        // An id that makes no item has no place to take; the same stacks as addAsset are tried.
        if (asset.type != ASSET_ITEM || !EntityMgr::singleton()->getTemplate<ItemTemplate>(asset.id))
            continue;
        result = forEachAssetStack(
            asset, 1, scratch, [scratch](Item* item) { scratch->addItem(item, true, nullptr); }, nullptr);
        if (result != 0)
            break;
    }
    scratch->release();
    return result;
}

bool MyPlayer::haveEnoughAssets(const GameAsset& asset) const
{
    switch (asset.type) {
    case ASSET_GOLD:
        return _gold >= asset.count;
    case ASSET_DIAMOND:
        return _diamond >= asset.count;
    case ASSET_ITEM:
        return _package->findItemNumberWithID(asset.id) >= asset.count;
    default:
        return false;
    }
}

// Bag

int MyPlayer::checkObtainItem(Item* item, Package* package) const
{
    MYLIB_CHECK_RETURN(item, 2);
    if (!package)
        package = _package;
    int capacity = saturate(int64_t(_pack_page) * PACKAGE_PAGE_SIZE);
    if (package->getItemCount() < capacity)
        return 0;
    ItemTemplate* temp = item->getTemplate();
    int stack = temp ? temp->getOverlap() : 1;
    if (stack <= 1)
        return 200;
    // A full bag takes the item only when its stacks of the same kind can hold every unit of it;
    // a remainder would become one entry beyond the capacity.
    int64_t room = 0;
    package->forEachItem([&](Item* entry) {
        if (entry->getTemplateID() == item->getTemplateID() && entry->getOnlyEndless() == item->getOnlyEndless())
            room += std::max(0, stack - entry->getCount());
        return true;
    });
    return room >= 1 && room >= item->getCount() ? 0 : 200;
}

int MyPlayer::checkPutItemInWarehouse(Item* item) const
{
    MYLIB_CHECK_RETURN(item, 2);
    int capacity = saturate(int64_t(_warehouse_page) * WAREHOUSE_PAGE_SIZE);
    if (_warehouse->getItemCount() < capacity)
        return 0;
    ItemTemplate* temp = item->getTemplate();
    int stack = temp ? temp->getOverlap() : 1;
    if (stack <= 1)
        return 214;
    bool room = false;
    _warehouse->forEachItem([&](Item* entry) {
        room
            = entry->getTemplateID() == item->getTemplateID() && int64_t(entry->getCount()) + item->getCount() <= stack;
        return !room;
    });
    return room ? 0 : 214;
}

Item* MyPlayer::addNewItemToPackage(AssetOpType reason, Item* item)
{
    MYLIB_CHECK_RETURN(item, nullptr);
    // Held so that a fully poured item lives to the end of this call.
    item->retain();
    const int count = item->getCount();
    const unsigned id = item->getTemplateID();
    Item* entry = _package->addItem(item, true, nullptr);
    entry->setNew(true);
    if (item->getCount() > 0)
        EntityMgr::singleton()->addEntity(item);
    forEachDailyTask([entry](Task* task) {
        task->onObtainItem(entry);
        return true;
    });
    _map_record->addGainItem(item->getIndexKey());
    ItemTemplate* temp = entry->getTemplate();
    const unsigned entryID = entry->getTemplateID();
    if (temp && temp->canUseInTower() && entryID != 0
        && std::find(std::begin(_shortcuts), std::end(_shortcuts), entryID) == std::end(_shortcuts)) {
        for (unsigned& slot : _shortcuts) {
            if (slot == 0) {
                slot = entryID;
                break;
            }
        }
    }
    GameStat::singleton()->changeAsset(reason, ASSET_ITEM, id, count, findItemCountWithID(id));
    BattlePass* pass = GameController::singleton()->getBattlePass();
    if (pass && temp && temp->isEquipment())
        pass->onObtainEquipment(entry->getQuality());
    item->release();
    return entry;
}

void MyPlayer::removeItemFromPackage(
    AssetOpType reason, unsigned templateId, int count, engine::RefVector<Item>* removed)
{
    if (templateId == 0 || count < 1)
        return;
    const int before = _package->findItemNumberWithID(templateId);
    for (unsigned ik : _package->removeItemWithIDAndNumber(templateId, count)) {
        if (ik == 0)
            continue;
        Item* item = EntityMgr::singleton()->getEntity<Item>(ik);
        if (!item)
            continue;
        if (removed)
            removed->pushBack(item);
        EntityMgr::singleton()->removeEntity(item);
    }
    // The log gets what really left the bag, which may be less than was asked.
    const int taken = before - _package->findItemNumberWithID(templateId);
    GameStat::singleton()->changeAsset(reason, ASSET_ITEM, templateId, -taken, findItemCountWithID(templateId));
}

void MyPlayer::removeItemFromBodyAndPackage(AssetOpType reason, unsigned ik, bool fromBody, bool fromBag)
{
    Item* found = nullptr;
    if (fromBody) {
        for (Equipment*& piece : _equipments) {
            if (piece && piece->getIndexKey() == ik) {
                found = piece; // the slot's reference moves here
                piece = nullptr;
                break;
            }
        }
        if (found)
            adjustAttrib();
    }
    if (!found && fromBag)
        _package->removeItemWithIK(ik, true, &found);
    if (!found)
        return;
    const unsigned id = found->getTemplateID();
    const int count = found->getCount();
    EntityMgr::singleton()->removeEntity(found);
    GameStat::singleton()->changeAsset(reason, ASSET_ITEM, id, -count, findItemCountWithID(id));
    found->release();
}

void MyPlayer::clearAllItemsInPackage()
{
    _package->forEachItem([](Item* item) {
        EntityMgr::singleton()->removeEntity(item);
        return true;
    });
    _package->clearAllItems();
}

bool MyPlayer::haveEnoughItems(const std::vector<GameAsset>& costs) const
{
    std::map<unsigned, int64_t> held;
    _package->forEachItem([&held](Item* item) {
        held[item->getTemplateID()] += item->getCount();
        return true;
    });
    for (const GameAsset& cost : costs) {
        // A cost in gold or diamonds is not a number of items: it is the player's purse that pays.
        if (cost.type != ASSET_ITEM) {
            if (!haveEnoughAssets(cost))
                return false;
            continue;
        }
        auto it = held.find(cost.id);
        if ((it == held.end() ? 0 : it->second) < cost.count)
            return false;
    }
    return true;
}

int MyPlayer::checkUnlockPage(int pages, int maxPages) const
{
    if (pages >= maxPages)
        return 218;
    bool ok = false;
    const GameAsset cost = ScriptMgr::singleton()->calUnlockPackageCost(pages, &ok);
    // A price that cannot be computed must not make the page free.
    if (!ok)
        return 6;
    if (cost.type == ASSET_DIAMOND && _diamond < cost.count)
        return 103;
    if (cost.type == ASSET_GOLD && _gold < cost.count)
        return 101;
    return 0;
}

int MyPlayer::checkUnlockPackage() const
{
    return checkUnlockPage(_pack_page, PACKAGE_MAX_PAGES);
}

int MyPlayer::checkUnlockWarehouse() const
{
    return checkUnlockPage(_warehouse_page, WAREHOUSE_MAX_PAGES);
}

Item* MyPlayer::findItemWithIK(unsigned ik, bool* worn) const
{
    if (worn)
        *worn = false;
    for (Equipment* piece : _equipments) {
        if (piece && piece->getIndexKey() == ik) {
            if (worn)
                *worn = true;
            return piece;
        }
    }
    return _package->findItemWithIK(ik);
}

engine::RefVector<Item> MyPlayer::findItemsWithFilter(const std::function<bool(Item*)>& filter) const
{
    engine::RefVector<Item> found;
    MYLIB_CHECK_RETURN(filter, found);
    _package->forEachItem([&](Item* item) {
        if (filter(item))
            found.pushBack(item);
        return true;
    });
    return found;
}

void MyPlayer::resetAllItemsDisplayCount()
{
    _package->forEachItem([](Item* item) {
        item->setDisplayCount(-1);
        return true;
    });
}

int MyPlayer::findItemCountWithID(unsigned templateId) const
{
    int count = _package->findItemNumberWithID(templateId);
    for (Equipment* piece : _equipments)
        if (piece && piece->getTemplateID() == templateId)
            return saturate(int64_t(count) + 1);
    return count;
}

bool MyPlayer::isPackageFull() const
{
    return getPackageSpace() <= 0;
}

int MyPlayer::getPackageSpace() const
{
    return saturate(int64_t(_pack_page) * PACKAGE_PAGE_SIZE - _package->getItemCount());
}

int MyPlayer::getItemDropCount(unsigned templateId) const
{
    auto it = _item_drops.find(templateId);
    return it == _item_drops.end() ? 0 : it->second;
}

void MyPlayer::addItemDropCount(unsigned templateId, int)
{
    _item_drops[templateId] = SaturatingAdd<int>(_item_drops[templateId], 1);
}

void MyPlayer::setShortcutItemID(int slot, unsigned templateId)
{
    if (slot < 0 || slot > 2)
        return;
    for (int i = 0; i < 3; ++i)
        if (i != slot && _shortcuts[i] == templateId)
            _shortcuts[i] = 0;
    _shortcuts[slot] = templateId;
}

unsigned MyPlayer::getShortcutItemID(int slot) const
{
    return slot >= 0 && slot <= 2 ? _shortcuts[slot] : 0;
}

void MyPlayer::addEndlessReward(Item* item)
{
    MYLIB_CHECK_RETURN_VOID(item);
    _endless_rewards.pushBack(item);
}

void MyPlayer::removeEndlessReward(Item* item)
{
    _endless_rewards.eraseObject(item);
}

void MyPlayer::clearEndlessRewards()
{
    _endless_rewards.clear();
}

// Item buffs

void MyPlayer::addItemBuff(EquipEffect* effect, bool toFloorList)
{
    if (!effect)
        return;
    (toFloorList ? _floor_buffs : _tower_buffs).pushBack(effect);
}

void MyPlayer::addTowerBuff(EquipEffect* effect, bool toFloorList)
{
    if (!effect)
        return;
    engine::RefVector<EquipEffect>& list = toFloorList ? _floor_buffs : _tower_buffs;
    for (EquipEffect* held : list)
        if (held->getEffectID() == effect->getEffectID())
            return;
    list.pushBack(effect);
}

void MyPlayer::removeItemBuff(EquipEffect* effect)
{
    if (!_floor_buffs.eraseObject(effect))
        _tower_buffs.eraseObject(effect);
}

void MyPlayer::removeAllItemBuffs(bool floorList, bool towerList)
{
    if (floorList)
        _floor_buffs.clear();
    if (towerList)
        _tower_buffs.clear();
}

void MyPlayer::forEachItemBuff(const std::function<bool(EquipEffect*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    for (const engine::RefVector<EquipEffect>* list : { &_floor_buffs, &_tower_buffs }) {
        engine::RefVector<EquipEffect> snapshot = *list;
        for (EquipEffect* effect : snapshot)
            if (!callback(effect))
                return;
    }
}

bool MyPlayer::hasEffectWithBuffID(unsigned buffID)
{
    bool found = false;
    forEachItemBuff([&](EquipEffect* effect) {
        found = effect->getBuffID() == buffID;
        return !found;
    });
    return found;
}

void MyPlayer::msg_C_UNIT_TRIGGER(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    std::string key = dict->valueForKey("ek");
    forEachEffect([this, &key](Effect* effect) {
        effect->onTriggerEffect(this, key);
        return true;
    });
}

// Skills

HeroSkill* MyPlayer::getOwnSkill(unsigned skillID) const
{
    auto it = _own_skills.find(skillID);
    return it == _own_skills.end() ? nullptr : it->second;
}

unsigned MyPlayer::getOwnSkillIDWithGroup(int group) const
{
    for (const auto& entry : _own_skills) {
        SkillTemplate* temp = entry.second->getTemplate();
        if (entry.first != 0 && temp && temp->_group == group)
            return entry.first;
    }
    return 0;
}

int MyPlayer::checkLearnSkill(unsigned skillID)
{
    if (getOwnSkill(skillID))
        return 227;
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    MYLIB_CHECK_RETURN(temp, 2);
    if (getOwnSkillIDWithGroup(temp->_group) != 0)
        return 228;
    if (_used_skill_point >= getTotalSkillPoint())
        return 225;
    if (!temp->_condition.empty()) {
        const bool opened = std::any_of(temp->_condition.begin(), temp->_condition.end(),
            [this](int group) { return getOwnSkillIDWithGroup(group) != 0; });
        if (!opened)
            return 226;
    }
    if (_used_skill_point < temp->_point_requirement)
        return 248;
    if (GameController::singleton()->isInEndlessMap() && skillID == kSkillOpenMap)
        return 286;
    return 0;
}

int MyPlayer::learnSkill(unsigned skillID)
{
    const int code = checkLearnSkill(skillID);
    if (code != 0)
        return code;
    HeroSkill* skill = HeroSkill::createWithSkillID(skillID);
    MYLIB_CHECK_RETURN(skill, 6);
    _used_skill_point = SaturatingAdd<int>(_used_skill_point, 1);
    addOwnSkill(skill);
    resetPassiveSkillEffect();
    updateFightSkills();
    ScriptMgr::singleton()->triggerLearnSkill(skillID);
    if (skill->getTemplate()->getType() == SKILL_TYPE_PASSIVE)
        resetPassiveSkillEffect();
    return 0;
}

void MyPlayer::addOwnSkill(HeroSkill* skill)
{
    if (!skill || skill->getSkillID() == 0)
        return;
    skill->retain();
    HeroSkill*& place = _own_skills[skill->getSkillID()];
    engine::safeRelease(place);
    place = skill;
}

int MyPlayer::checkUpgradeSkill(unsigned skillID)
{
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    MYLIB_CHECK_RETURN(temp, 2);
    HeroSkill* skill = getOwnSkill(skillID);
    if (!skill)
        return 246;
    if (skill->getLevel() >= temp->_max_level)
        return 247;
    if (_used_skill_point >= getTotalSkillPoint())
        return 225;
    return 0;
}

int MyPlayer::upgradeSkill(unsigned skillID)
{
    const int code = checkUpgradeSkill(skillID);
    if (code != 0)
        return code;
    HeroSkill* skill = getOwnSkill(skillID);
    skill->addLevel(1);
    _used_skill_point = SaturatingAdd<int>(_used_skill_point, 1);
    if (skill->getTemplate()->getType() == SKILL_TYPE_PASSIVE)
        resetPassiveSkillEffect();
    return 0;
}

int MyPlayer::resetSkillPoint()
{
    if (_used_skill_point < 1)
        return 258;
    for (auto& entry : _own_skills)
        entry.second->release();
    _own_skills.clear();
    resetPassiveSkillEffect();
    updateFightSkills();
    _used_skill_point = 0;
    return 0;
}

void MyPlayer::forEachUsingSkill(const std::function<void(HeroSkill*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    engine::RefVector<HeroSkill> bar = _fight_skills;
    for (HeroSkill* skill : bar)
        callback(skill);
    if (HeroSkill* explore = getExploreSkill())
        callback(explore);
}

HeroSkill* MyPlayer::getExploreSkill() const
{
    for (unsigned id : { kSkillPickup, kSkillTeleport, kSkillOpenMap })
        if (HeroSkill* skill = getOwnSkill(id))
            return skill;
    return nullptr;
}

HeroSkill* MyPlayer::getFightSkillWithIndex(int index) const
{
    return index >= 0 ? _fight_skills.at(std::size_t(index)) : nullptr;
}

void MyPlayer::updateFightSkills()
{
    // The owned map is ordered by id, so the bar comes out ascending.
    _fight_skills.clear();
    for (auto& entry : _own_skills) {
        SkillTemplate* temp = entry.second->getTemplate();
        if (temp && temp->getType() == SKILL_TYPE_FIGHT)
            _fight_skills.pushBack(entry.second);
    }
}

int MyPlayer::getFinSkillLevel(unsigned skillID, int* learned)
{
    HeroSkill* skill = getOwnSkill(skillID);
    if (!skill) {
        if (learned)
            *learned = 0;
        return 0;
    }
    int64_t level = skill->getLevel();
    if (learned)
        *learned = skill->getLevel();
    forEachEquipment(
        [&](Equipment* piece) {
            level += piece->getSkillBenefit(this, skillID);
            return true;
        },
        true);
    return level < 0 ? 0 : saturate(level);
}

void MyPlayer::resetPassiveSkillEffect()
{
    removeAllSkillBuffs(false, true);
    std::vector<unsigned> passives;
    for (auto& entry : _own_skills) {
        SkillTemplate* temp = entry.second->getTemplate();
        if (temp && temp->getType() == SKILL_TYPE_PASSIVE)
            passives.push_back(entry.first);
    }
    // The skill chain may be busy with a use that lasts: each passive takes its first step on a
    // chain of its own, so that its effects are attached before this returns, and whatever of it
    // lasts beyond that step joins the skill chain.
    for (unsigned id : passives) {
        Behavior* use = SkillMgr::singleton()->parseSkillUse(id, getFinSkillLevel(id), this, nullptr);
        if (!use)
            continue;
        auto* own = new BehaviorChain();
        own->append(use);
        own->update(0);
        Behavior* rest = own->getCurrentBehavior();
        if (!dynamic_cast<BehaviorIdle*>(rest))
            getSkillChain()->append(rest);
        own->release();
    }
}

int MyPlayer::checkUseSkill(unsigned skillID)
{
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    MYLIB_CHECK_RETURN(temp, 2);
    HeroSkill* skill = getOwnSkill(skillID);
    if (!skill)
        return 245;
    if (getCurMP() < getFinMPCost(skillID))
        return 221;
    SkillType type = temp->getType();
    if (type == SKILL_TYPE_PASSIVE)
        return 222;
    if (skill->getCooldown()->isCooling())
        return 224;
    GameController* controller = GameController::singleton();
    if (!controller->isInTower())
        return 223;
    GameMap* map = controller->getGameMap();
    MapTemplate* mapTemp = map ? map->getTemplate() : nullptr;
    if (type == SKILL_TYPE_EXPLORE && !(mapTemp && mapTemp->isNormalMap()))
        return 223;
    if (skillID == kSkillTeleport && mapTemp && mapTemp->getMapConType() == MAP_CON_NORMAL_SPECIAL)
        return 223;
    if (isControlled())
        return 223;
    UnitState state = getState();
    if (type == SKILL_TYPE_FIGHT)
        return state == UnitState::ATTACK ? 0 : 223;
    if (type == SKILL_TYPE_EXPLORE)
        return state == UnitState::STAND || state == UnitState::MOVE ? 0 : 223;
    return 223;
}

int MyPlayer::useSkill(unsigned skillID, Unit* target)
{
    int code = checkUseSkill(skillID);
    if (code != 0)
        return code;
    code = SkillMgr::singleton()->checkUseSkill(skillID, this, target);
    if (code != 0)
        return code;
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    int level = getFinSkillLevel(skillID);
    int cost = getFinMPCost(skillID);
    GameController* controller = GameController::singleton();
    if (temp->getType() == SKILL_TYPE_FIGHT) {
        drainMP(cost);
        controller->notifyPlayerAttribChange();
        SkillMgr::singleton()->use(skillID, level, this, target);
        afterUseSkill(skillID, target, cost, true);
        return 0;
    }
    if (skillID == kSkillPickup || skillID == kSkillTeleport) {
        // Paid only when the operation is carried out.
        auto* explore = new ExploreOpBehavior(this, skillID == kSkillPickup ? EXPLORE_OP_PICKUP : EXPLORE_OP_TELEPORT);
        explore->setEndCall([this, skillID, target, cost](bool done) { afterUseSkill(skillID, target, cost, done); });
        getBehaviorChain()->cancelAllBehaviors();
        getBehaviorChain()->append(explore);
        explore->release();
    } else if (skillID == kSkillOpenMap) {
        GameMap* map = controller->getGameMap();
        if (!map || map->isOpened())
            return 249;
        map->setOpened(true);
        postMessage("C_OPEN_MAP");
        controller->notifyPassTrans(true);
        afterUseSkill(skillID, target, cost, true);
    }
    return 0;
}

void MyPlayer::afterUseSkill(unsigned skillID, Unit* target, int cost, bool success)
{
    if (!success)
        return;
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    if (!temp)
        return;
    if (temp->getType() != SKILL_TYPE_FIGHT) {
        drainMP(cost);
        GameController::singleton()->notifyPlayerAttribChange();
    }
    forEachUsingSkill([&](HeroSkill* skill) {
        Cooldown* cooldown = skill->getCooldown();
        if (skill->getSkillID() == skillID)
            cooldown->beginCooldown(getFinSkillCooldown(skillID));
        else if (cooldown->getRestTime() < kOtherSkillCooldown)
            cooldown->beginCooldown(kOtherSkillCooldown);
    });
    if (temp->getType() == SKILL_TYPE_FIGHT || temp->getType() == SKILL_TYPE_EXPLORE)
        onUsedSkill(target, skillID, cost);
}

// Pets

Pet* MyPlayer::addOwnPet(unsigned templateId)
{
    if (templateId != 0) {
        if (Pet* owned = getOwnPetWithID(templateId)) {
            owned->addGeneCount(1);
            if (!_following_pet)
                setFollowingPet(templateId);
            return owned;
        }
    }
    Pet* pet = EntityMgr::singleton()->createEntity<Pet>(templateId);
    if (!pet)
        return nullptr;
    EntityMgr::singleton()->addEntity(pet);
    _own_pets.pushBack(pet);
    if (!_following_pet)
        setFollowingPet(templateId);
    return pet;
}

Pet* MyPlayer::getOwnPetWithID(unsigned templateId) const
{
    if (templateId == 0)
        return nullptr;
    for (Pet* pet : _own_pets)
        if (pet->getTemplate() && pet->getTemplate()->getID() == templateId)
            return pet;
    return nullptr;
}

void MyPlayer::setFollowingPet(unsigned templateId)
{
    Pet* pet = getOwnPetWithID(templateId);
    engine::safeRetain(pet);
    engine::safeRelease(_following_pet);
    _following_pet = pet;
}

Pet* MyPlayer::getOwnPetWithIndex(int index) const
{
    return index >= 0 ? _own_pets.at(std::size_t(index)) : nullptr;
}

void MyPlayer::clearAllOwnPets()
{
    engine::safeRelease(_following_pet);
    for (Pet* pet : _own_pets)
        EntityMgr::singleton()->removeEntity(pet);
    _own_pets.clear();
}

namespace
{

constexpr std::size_t kMaxPetMaterials = 10;
constexpr unsigned kRevivalStone = 610008;
constexpr int kRevivalDiamonds = 600;

} // namespace

int MyPlayer::checkUpgradePet(unsigned templateId, const std::set<unsigned>& materials, int* exp, int* gold)
{
    Pet* pet = getOwnPetWithID(templateId);
    if (!pet)
        return 2;
    if (pet->getLevel() >= pet->getLevelLimit())
        return pet->getStar() < 5 ? 283 : 277;
    if (pet->getLevel() > _level)
        return 278;
    if (materials.empty())
        return 275;
    if (materials.size() > kMaxPetMaterials)
        return 276;
    int64_t total = 0;
    for (unsigned ik : materials) {
        // Only what the bag holds may be eaten: a worn piece, a costume or an item kept elsewhere
        // gives nothing here, and a worn piece refuses the meal.
        bool worn = false;
        Item* item = findItemWithIK(ik, &worn);
        if (item && item->isLocked())
            return 266;
        if (worn)
            return 264;
        total += ScriptMgr::singleton()->calPetExpFromItem(item);
    }
    const int64_t cost = int64_t(materials.size()) * pet->getLevelUpGold(pet->getLevel());
    if (exp)
        *exp = saturate(total);
    if (gold)
        *gold = saturate(cost);
    return cost > _gold ? 101 : 0;
}

int MyPlayer::checkEvolvePet(unsigned templateId, int* gold, int* genes)
{
    Pet* pet = getOwnPetWithID(templateId);
    if (!pet || !pet->getTemplate())
        return 2;
    if (pet->getStar() > 4)
        return 281;
    if (pet->getLevel() != pet->getLevelLimit())
        return 280;
    auto* row = EntityMgr::singleton()->getTemplate<PetStatTemplate>(
        PetStatTemplate::getIDWithStarLevel(pet->getStar(), pet->getLevel()));
    if (!row)
        return 6;
    const int needed = pet->getNextEvolveCount();
    if (pet->getGeneCount() < needed)
        return 282;
    if (gold)
        *gold = row->getNextGold();
    if (genes)
        *genes = needed;
    return row->getNextGold() > _gold ? 101 : 0;
}

GameAsset MyPlayer::getResurgeCost() const
{
    const int deaths = _map_record->getDeadCount();
    if (findItemCountWithID(kRevivalStone) > deaths)
        return GameAsset(ASSET_ITEM, kRevivalStone, saturate(int64_t(deaths) + 1));
    return GameAsset(ASSET_DIAMOND, 0, getResurgeDiamond());
}

int MyPlayer::getResurgeDiamond() const
{
    return saturate(int64_t(kRevivalDiamonds) * _map_record->getDeadCount() + kRevivalDiamonds);
}

// Bottles

void MyPlayer::getBottleLimit(int limits[2])
{
    limits[0] = saturate(20 + int64_t(getFinExtraRed()));
    limits[1] = saturate(20 + int64_t(getFinExtraBlue()));
}

void MyPlayer::addBottle(BottleType kind, int n)
{
    int index = kind == BOTTLE_BLUE ? 1 : 0;
    int limits[2];
    getBottleLimit(limits);
    int64_t count = int64_t(_bottles[index]) + n;
    count = std::max<int64_t>(0, std::min<int64_t>(count, limits[index]));
    int bottles[2] = { _bottles[0], _bottles[1] };
    bottles[index] = int(count);
    setBottle(bottles);
}

int MyPlayer::checkObtainBottle(BottleType kind)
{
    int limits[2];
    getBottleLimit(limits);
    int index = kind == BOTTLE_BLUE ? 1 : 0;
    return _bottles[index] < limits[index] ? 0 : 208;
}

void MyPlayer::setBottle(const int bottles[2])
{
    _bottles[0] = bottles[0];
    _bottles[1] = bottles[1];
}

void MyPlayer::beginBottleCD(BottleType kind)
{
    _bottle_cd[kind == BOTTLE_BLUE ? 1 : 0] = PLAYER_BOTTLE_CD;
}

bool MyPlayer::isBottleCDing(BottleType kind) const
{
    return _bottle_cd[kind == BOTTLE_BLUE ? 1 : 0] > 0;
}

float MyPlayer::getBottleCDProgress(BottleType kind) const
{
    return (PLAYER_BOTTLE_CD - _bottle_cd[kind == BOTTLE_BLUE ? 1 : 0]) * 0.5f;
}

// The tower

void MyPlayer::refreshFloorShop(GameMap* map)
{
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
        map->setUpRate(0);
        map->setResistModification(0);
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
    forEachEffect([&](Effect* effect) {
        effect->onArriveFloor(this, templateId, floorNumber);
        return true;
    });
    if (temp) {
        MapConType content = temp->getMapConType();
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
        if (_endless_floor < number)
            _endless_floor = number;
        else
            _endless_floor = SaturatingAdd<int>(_endless_floor, 1);
        if (map->getMapLevel() >= 100) {
            map->setUpRate(map->getUpRate() + 0.035f);
            if (_endless_floor > 120) {
                map->setResistModification(map->getResistModification() - 10);
                FloatMessage::singleton()->add(FormatFirstValue(NewLocalStringMgr::singleton()->getString("useful_188"),
                                                   std::to_string(map->getResistModification())),
                    3.0f);
            }
        }
    }
    if (engine::arc4random() % 100 < 20)
        postMessage("C_ADD_AD_BIRD");
    TileCoord tile = getTilePos();
    OutputString(OUTPUT_INFO, 12, "in floor: %d, %d", tile.col, tile.row);
}

void MyPlayer::onLeaveTower(ReturnWay way, bool)
{
    removeAllItemBuffs(true, true);
    if (way == RETURN_WAY_PLAYER || way == RETURN_WAY_FORCED || way == RETURN_WAY_NEXT_TOWER)
        _free_spin_used = 0;
}

void MyPlayer::onNewDay()
{
    _item_drops.clear();
    _refresh_shop_count = 0;
    _refresh_pool_count = 0;
    _recast_count = 0;
    _intensify_count = 0;
    _open_box_count = 0;
}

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

Task* MyPlayer::drawDailyTask(std::vector<unsigned>& kinds)
{
    while (!kinds.empty()) {
        const unsigned kind = kinds[engine::arc4random() % unsigned(kinds.size())];
        Task* task = Task::createWithType(kind);
        if (task) {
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

std::vector<int> MyPlayer::updateDailyTasks()
{
    std::vector<unsigned> kinds = kDailyTaskKinds;
    for (Task* task : _daily_tasks)
        if (task->getState() == TASK_IN_PROGRESS)
            removeKind(kinds, task->getType());
    std::vector<int> refilled;
    for (int slot = 0; slot < PLAYER_DAILY_TASKS; ++slot) {
        Task* held = _daily_tasks.at(std::size_t(slot));
        if (held && held->getState() == TASK_IN_PROGRESS)
            continue;
        Task* task = drawDailyTask(kinds);
        if (!task)
            break;
        if (held) {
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
    _daily_tasks.clear();
    updateDailyTasks();
}

void MyPlayer::forEachDailyTask(const std::function<bool(Task*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    const engine::RefVector<Task> tasks = _daily_tasks;
    for (Task* task : tasks)
        if (!callback(task))
            return;
}

Task* MyPlayer::getDailyTaskWithIndex(int index) const
{
    return index >= 0 ? _daily_tasks.at(std::size_t(index)) : nullptr;
}

// Story, diary and recipes

unsigned MyPlayer::findLastStoryID() const
{
    constexpr unsigned kFirstSideStory = 5000;
    unsigned last = 0;
    for (unsigned id : _finished_stories)
        if (id < kFirstSideStory && id > last)
            last = id;
    return last;
}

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
        engine::RefVector<StoryTask> ordered;
        for (StoryTask* held : sorted)
            ordered.pushBack(held);
        _story_tasks = ordered;
    }
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    task->setIcon(icon);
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
    if (value.empty())
        _story_data.erase(key);
    else
        _story_data[key] = value;
}

void MyPlayer::addDiary(unsigned id, bool isNew)
{
    if (isNew && _diaries.count(id))
        return;
    _diaries[id] = isNew;
}

bool MyPlayer::isOwnDiary(unsigned id, bool* isNew) const
{
    auto it = _diaries.find(id);
    if (it == _diaries.end())
        return false;
    if (isNew)
        *isNew = it->second;
    return true;
}

bool MyPlayer::canOwnDiary(unsigned id) const
{
    DiaryTemplate* page = EntityMgr::singleton()->getTemplate<DiaryTemplate>(id);
    if (!page || _diaries.count(id))
        return false;
    return page->getPreDiary() == 0 || _diaries.count(page->getPreDiary()) != 0;
}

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
    _roulette_id = id;
}

bool MyPlayer::isGetRouletteReward(int index) const
{
    auto it = _roulette_rewards.find(_roulette_id);
    return it != _roulette_rewards.end() && it->second.count(index) != 0;
}

void MyPlayer::setRouletteRewardLock(int index)
{
    _roulette_rewards[_roulette_id].insert(index);
}

int MyPlayer::getRouletteRewardCount() const
{
    auto it = _roulette_rewards.find(_roulette_id);
    return it == _roulette_rewards.end() ? 0 : int(it->second.size());
}

bool MyPlayer::activateGiftBag(const std::string& name, unsigned seconds)
{
    if (_gift_bags.count(name))
        return false;
    _gift_bags[name] = LocalTime::singleton()->getCurrentTimestamp() + int64_t(seconds);
    return true;
}

int64_t MyPlayer::getGiftBagExpiration(const std::string& name) const
{
    auto it = _gift_bags.find(name);
    return it == _gift_bags.end() ? 0 : it->second;
}

int MyPlayer::getKillCount(unsigned monsterID) const
{
    auto it = _kill_counts.find(monsterID);
    return it == _kill_counts.end() ? 0 : it->second;
}

// The record

void MyPlayer::initNewData()
{
    engine::Dictionary* data = ScriptMgr::singleton()->getNewPlayerData();
    _role_id = 0;
    _gold = data->intForKey("gold");
    _diamond = data->intForKey("diamond");
    const int bottles[2] = { data->intForKey("red_bottle"), data->intForKey("blue_bottle") };
    setBottle(bottles);
    if (engine::Array* ids = data->arrayForKey("equip_ids")) {
        for (std::size_t i = 0; i < ids->count(); ++i) {
            const std::string& id = ids->stringAtIndex(i);
            engine::Dictionary* itemData = engine::Dictionary::create();
            itemData->setString("id", id);
            itemData->setString("lv", "1");
            auto* piece = dynamic_cast<Equipment*>(
                Item::createWithIDAndData(unsigned(std::strtoul(id.c_str(), nullptr, 10)), itemData));
            if (!piece)
                continue;
            piece->setNew(false);
            dropFromRegistry(addEquipment(piece, true));
            EntityMgr::singleton()->addEntity(piece);
        }
    }
    for (int id : ScriptMgr::singleton()->getInitRecipes())
        addRecipe(unsigned(id), true);
}

JsonObject* MyPlayer::pack()
{
    JsonObject* record = Hero::pack();
    record->setDictInt64("rid", int64_t(_role_id));
    record->setDictBoolean("mondetail", _monster_detail);
    record->setDictBoolean("taskpan", _task_panel);
    const std::pair<const char*, int64_t> scalars[] = { { "gold", _gold }, { "diam", _diamond },
        { "packn", _pack_page }, { "fashn", _fashion_page }, { "maxfl", _max_floor }, { "maxlv", _max_level },
        { "eskpt", _extra_skill_point }, { "uskpt", _used_skill_point }, { "power", _return_power },
        { "roule", _free_spin_used }, { "rouid", int64_t(_roulette_id) }, { "els", _endless_score },
        { "elki", _kill_score }, { "elfl", _floor_score }, { "elbo", _box_score }, { "elwi", _wish_score },
        { "elbu", _buy_score }, { "else", _sell_score }, { "curfa", _cur_fashion_page } };
    for (const auto& entry : scalars)
        record->setDictInt64(entry.first, entry.second);
    record->setDictBoolean("showf", _show_fashion);
    const std::pair<const char*, int> counters[]
        = { { "reshopcnt", _refresh_shop_count }, { "repoolcnt", _refresh_pool_count }, { "recastcnt", _recast_count },
              { "intencnt", _intensify_count }, { "openboxcnt", _open_box_count }, { "elflr", _endless_floor } };
    for (const auto& entry : counters)
        record->setDictInt32(entry.first, entry.second);
    if (!_item_drops.empty()) {
        auto* drops = new JsonObject();
        for (const auto& entry : _item_drops)
            drops->setDictInt32(StringWithFormat("%u", entry.first).c_str(), entry.second);
        record->setDictObject("drop", drops);
        drops->release();
    }
    JsonObject* roulettes = emptyDocument("{}");
    for (const auto& entry : _roulette_rewards) {
        if (entry.second.empty())
            continue;
        auto* taken = new JsonObject();
        for (int index : entry.second)
            taken->addArrayInt32(index);
        roulettes->setDictObject(StringWithFormat("%u", entry.first).c_str(), taken);
        taken->release();
    }
    record->setDictObject("roulo", roulettes);
    auto* bottles = new JsonObject();
    bottles->addArrayInt32(_bottles[0]);
    bottles->addArrayInt32(_bottles[1]);
    record->setDictObject("bottle", bottles);
    bottles->release();
    auto* pages = new JsonObject();
    for (int page = 0; page < HERO_EQUIP_PAGES; ++page)
        pages->addArrayObject(packEquipmentPage(&_equipments[page * EQUIP_SLOT_COUNT], false));
    record->setDictObject("equ", pages);
    pages->release();
    auto* fashions = new JsonObject();
    for (int page = 0; page < PLAYER_FASHION_PAGES; ++page)
        fashions->addArrayObject(packEquipmentPage(&_fashions[page * EQUIP_SLOT_COUNT], true));
    record->setDictObject("fashion", fashions);
    fashions->release();
    record->setDictObject("pack", _package->getItemCount() > 0 ? _package->pack() : emptyDocument("[]"));
    if (!_own_skills.empty()) {
        auto* skills = new JsonObject();
        for (const auto& entry : _own_skills)
            skills->addArrayObject(entry.second->pack());
        record->setDictObject("skills", skills);
        skills->release();
    }
    JsonObject* tasks = emptyDocument("[]");
    for (Task* task : _daily_tasks)
        tasks->addArrayObject(task->pack());
    record->setDictObject("dtask", tasks);
    if (!_finished_stories.empty()) {
        auto* stories = new JsonObject();
        for (unsigned id : _finished_stories)
            stories->addArrayInt64(int64_t(id));
        record->setDictObject("fstory", stories);
        stories->release();
    }
    if (!_story_data.empty()) {
        auto* data = new JsonObject();
        for (const auto& entry : _story_data)
            data->setDictString(entry.first.c_str(), entry.second.c_str());
        record->setDictObject("stdata", data);
        data->release();
    }
    if (!_story_tasks.empty()) {
        auto* stories = new JsonObject();
        for (StoryTask* task : _story_tasks)
            stories->addArrayObject(task->pack());
        record->setDictObject("sttask", stories);
        stories->release();
    }
    if (!_kill_counts.empty()) {
        auto* kills = new JsonObject();
        for (const auto& entry : _kill_counts)
            kills->setDictInt32(StringWithFormat("%u", entry.first).c_str(), entry.second);
        record->setDictObject("kill", kills);
        kills->release();
    }
    record->setDictInt32("whsn", _warehouse_page);
    record->setDictObject("whs", _warehouse->getItemCount() > 0 ? _warehouse->pack() : emptyDocument("[]"));
    writeBuffs(record, "fbuf", _floor_buffs);
    writeBuffs(record, "tbuf", _tower_buffs);
    auto* shortcuts = new JsonObject();
    for (unsigned id : _shortcuts)
        shortcuts->addArrayInt64(int64_t(id));
    record->setDictObject("short", shortcuts);
    shortcuts->release();
    for (const auto& list : { std::make_pair("reci", &_recipes), std::make_pair("diary", &_diaries) }) {
        JsonObject* owned = emptyDocument("{}");
        for (const auto& entry : *list.second)
            owned->setDictBoolean(StringWithFormat("%u", entry.first).c_str(), entry.second);
        record->setDictObject(list.first, owned);
    }
    if (!_own_pets.empty()) {
        auto* pets = new JsonObject();
        for (Pet* pet : _own_pets)
            pets->addArrayObject(pet->pack());
        record->setDictObject("pet", pets);
        pets->release();
        if (_following_pet && _following_pet->getTemplate())
            record->setDictInt64("fpet", int64_t(_following_pet->getTemplate()->getID()));
    }
    if (!_endless_rewards.empty()) {
        auto* rewards = new JsonObject();
        for (Item* item : _endless_rewards)
            rewards->addArrayObject(item->pack());
        record->setDictObject("elr", rewards);
        rewards->release();
    }
    if (!_gift_bags.empty()) {
        auto* bags = new JsonObject();
        for (const auto& entry : _gift_bags)
            bags->setDictInt64(entry.first.c_str(), entry.second);
        record->setDictObject("mygb", bags);
        bags->release();
    }
    return record;
}

bool MyPlayer::unpack(engine::Dictionary* record)
{
    if (!Hero::unpack(record))
        return false;
    const RecordReader reader(record, "player", kPlayerKeys);
    _role_id = reader.uintValue("rid");
    _monster_detail = reader.boolValue("mondetail");
    _task_panel = reader.boolValue("taskpan");
    _gold = reader.intValue("gold");
    _diamond = reader.intValue("diam");
    _pack_page = reader.intValue("packn");
    _warehouse_page = reader.intValue("whsn");
    _fashion_page = reader.intValue("fashn");
    _max_floor = reader.intValue("maxfl");
    _max_level = reader.intValue("maxlv");
    _extra_skill_point = reader.intValue("eskpt");
    _used_skill_point = reader.intValue("uskpt");
    _return_power = reader.intValue("power");
    _free_spin_used = reader.intValue("roule");
    _roulette_id = reader.uintValue("rouid");
    _endless_score = reader.intValue("els");
    _kill_score = reader.intValue("elki");
    _floor_score = reader.intValue("elfl");
    _box_score = reader.intValue("elbo");
    _wish_score = reader.intValue("elwi");
    _buy_score = reader.intValue("elbu");
    _sell_score = reader.intValue("else");
    _show_fashion = reader.boolValue("showf");
    _refresh_shop_count = reader.intValue("reshopcnt");
    _refresh_pool_count = reader.intValue("repoolcnt");
    _recast_count = reader.intValue("recastcnt");
    _intensify_count = reader.intValue("intencnt");
    _open_box_count = reader.intValue("openboxcnt");
    _endless_floor = reader.intValue("elflr");
    _cur_fashion_page = reader.intValue("curfa");

    _item_drops.clear();
    readCountMap(reader, "drop", _item_drops);
    _roulette_rewards.clear();
    reader.forEachEntry("roulo", [this](const std::string& key, engine::Ref* value) {
        unsigned id = 0;
        auto* taken = dynamic_cast<engine::Array*>(value);
        if (!taken || !rouletteKey(key, id))
            return true;
        std::set<int>& set = _roulette_rewards[id];
        const std::size_t count = RecordBoundedCount(taken, "player: roulo " + key, kRouletteIndexBound);
        for (std::size_t i = 0; i < count; ++i) {
            const int64_t index = RecordElementInt(taken->objectAtIndex(i), "player: roulo", 0, INT32_MAX, -1);
            if (index >= 0)
                set.insert(int(index));
        }
        return true;
    });

    _bottles[0] = _bottles[1] = 0;
    _bottle_cd[0] = _bottle_cd[1] = 0;
    if (engine::Array* bottles = reader.arrayValue("bottle")) {
        const std::size_t count = reader.boundedCount("bottle");
        for (std::size_t i = 0; i < count; ++i)
            _bottles[i] = int(RecordElementInt(bottles->objectAtIndex(i), "player: bottle", 0, INT32_MAX, 0));
    }

    clearAllEquipments(true);
    auto wearPage = [this](engine::Dictionary* page) {
        RecordForEachEntry(page, "player: equ page", EQUIP_SLOT_COUNT, [this](const std::string&, engine::Ref* value) {
            if (Equipment* piece = createRegisteredEquipment(dynamic_cast<engine::Dictionary*>(value)))
                dropFromRegistry(addEquipment(piece, false));
            return true;
        });
    };
    if (engine::Array* pages = reader.arrayValue("equ")) {
        const int remembered = _cur_equip_page;
        const std::size_t count = reader.boundedCount("equ");
        for (std::size_t page = 0; page < count; ++page) {
            _cur_equip_page = int(page);
            wearPage(pages->dictAtIndex(page));
        }
        _cur_equip_page = remembered;
    } else {
        wearPage(RecordReader(record, "player", kPlayerSinglePage).objectValue("equ"));
    }

    clearAllFashions();
    if (engine::Array* pages = reader.arrayValue("fashion")) {
        const std::size_t count = reader.boundedCount("fashion");
        for (std::size_t page = 0; page < count; ++page) {
            RecordForEachEntry(pages->dictAtIndex(page), "player: fashion page", EQUIP_SLOT_COUNT,
                [this, page](const std::string&, engine::Ref* value) {
                    auto* pieceRecord = dynamic_cast<engine::Dictionary*>(value);
                    if (!pieceRecord)
                        return true;
                    if (Equipment* piece = createRegisteredEquipment(pieceRecord))
                        dropFromRegistry(addFashion(int(page), piece));
                    return true;
                });
        }
    }

    removeAllSkillBuffs(true, true);
    for (auto& entry : _own_skills)
        entry.second->release();
    _own_skills.clear();
    if (engine::Array* skills = reader.arrayValue("skills")) {
        const std::size_t count = reader.boundedCount("skills");
        for (std::size_t i = 0; i < count; ++i) {
            HeroSkill* skill = HeroSkill::createWithSkillID(0);
            if (skill->unpack(skills->objectAtIndex(i)) && skill->getSkillID() != 0)
                addOwnSkill(skill);
        }
    }
    resetPassiveSkillEffect();
    updateFightSkills();

    _cur_hp = reader.intValue("chp");
    _cur_mp = reader.intValue("cmp");
    adjustAttrib();

    // Both containers are replaced: their old items leave the registry first.
    for (Package* container : { _package, _warehouse }) {
        container->forEachItem([](Item* item) {
            EntityMgr::singleton()->removeEntity(item);
            return true;
        });
        container->clearAllItems();
    }
    _package->unpack(reader.boundedArray("pack"));
    _warehouse->unpack(reader.boundedArray("whs"));
    for (Package* container : { _package, _warehouse }) {
        container->forEachItem([](Item* item) {
            EntityMgr::singleton()->addEntity(item);
            return true;
        });
    }

    _daily_tasks.clear();
    if (engine::Array* tasks = reader.arrayValue("dtask")) {
        const std::size_t count = reader.boundedCount("dtask");
        for (std::size_t i = 0; i < count; ++i) {
            engine::Dictionary* entry = tasks->dictAtIndex(i);
            Task* task = entry ? Task::createWithType(RecordReader(entry, "daily task", kTaskTypeKey).uintValue("tp"))
                               : nullptr;
            if (!task)
                continue;
            task->unpack(entry);
            if (!task->getDescription().empty())
                _daily_tasks.pushBack(task);
        }
    }
    if (_daily_tasks.size() < std::size_t(PLAYER_DAILY_TASKS))
        updateDailyTasks();

    _finished_stories.clear();
    if (engine::Array* stories = reader.arrayValue("fstory")) {
        const std::size_t count = reader.boundedCount("fstory");
        for (std::size_t i = 0; i < count; ++i) {
            const int64_t id = RecordElementInt(stories->objectAtIndex(i), "player: fstory", 0, UINT32_MAX, -1);
            if (id < 0)
                continue;
            _finished_stories.insert(unsigned(id));
            OutputString(OUTPUT_INFO, 12, "story[%u] finished.", unsigned(id));
        }
    }
    _story_data.clear();
    reader.forEachEntry("stdata", [this](const std::string& key, engine::Ref* value) {
        auto* text = dynamic_cast<engine::String*>(value);
        if (text && !text->str().empty() && text->length() <= kStoryTextBound)
            _story_data[key] = text->str();
        return true;
    });
    _story_tasks.clear();
    if (engine::Array* stories = reader.arrayValue("sttask")) {
        const std::size_t count = reader.boundedCount("sttask");
        for (std::size_t i = 0; i < count; ++i) {
            auto* task = new StoryTask();
            if (task->unpack(stories->objectAtIndex(i)))
                _story_tasks.pushBack(task);
            task->release();
        }
    }
    updateDailyTasks();

    _kill_counts.clear();
    readCountMap(reader, "kill", _kill_counts);
    _floor_buffs.clear();
    _tower_buffs.clear();
    readBuffs(reader, "fbuf", _floor_buffs);
    readBuffs(reader, "tbuf", _tower_buffs);
    for (unsigned& slot : _shortcuts)
        slot = 0;
    if (engine::Array* shortcuts = reader.arrayValue("short")) {
        const std::size_t count = reader.boundedCount("short");
        for (std::size_t i = 0; i < count; ++i)
            _shortcuts[i] = unsigned(RecordElementInt(shortcuts->objectAtIndex(i), "player: short", 0, UINT32_MAX, 0));
    }
    _recipes.clear();
    reader.forEachEntry("reci", [this](const std::string& key, engine::Ref* value) {
        if (const unsigned id = RecordIdKey(key))
            addRecipe(id, RecordElementBool(value, false));
        return true;
    });
    for (int id : ScriptMgr::singleton()->getInitRecipes())
        addRecipe(unsigned(id), true);
    _diaries.clear();
    reader.forEachEntry("diary", [this](const std::string& key, engine::Ref* value) {
        if (const unsigned id = RecordIdKey(key))
            addDiary(id, RecordElementBool(value, false));
        return true;
    });

    clearAllOwnPets();
    if (engine::Array* pets = reader.arrayValue("pet")) {
        const std::size_t count = reader.boundedCount("pet");
        for (std::size_t i = 0; i < count; ++i) {
            auto* pet = new Pet();
            pet->autorelease();
            pet->setIndexKey(newIncID());
            EntityMgr::singleton()->addEntity(pet);
            if (pet->unpack(pets->dictAtIndex(i)))
                _own_pets.pushBack(pet);
            else
                EntityMgr::singleton()->removeEntity(pet);
        }
        setFollowingPet(reader.uintValue("fpet"));
    }

    _endless_rewards.clear();
    if (engine::Array* rewards = reader.arrayValue("elr")) {
        const std::size_t count = reader.boundedCount("elr");
        for (std::size_t i = 0; i < count; ++i)
            if (Item* item = Item::createWithSaveData(rewards->dictAtIndex(i)))
                _endless_rewards.pushBack(item);
    }
    _gift_bags.clear();
    reader.forEachEntry("mygb", [this](const std::string& key, engine::Ref* value) {
        const int64_t expiration = RecordElementInt(value, "player: mygb " + key, 0, INT64_MAX, -1);
        if (expiration >= 0)
            _gift_bags[key] = expiration;
        return true;
    });
    return true;
}

void MyPlayer::attack(Unit* target)
{
    auto* monster = dynamic_cast<Monster*>(target);
    if (!monster || monster->getRank() != MONSTER_BOSS_RANK) {
        Hero::attack(target);
        return;
    }
    getBehaviorChain()->cancelAllBehaviors();
    auto* walk = new MoveBehavior(this, monster->getTilePos());
    queueBehavior(walk, new FightBehavior(this, monster));
    getBehaviorChain()->append(walk);
    walk->release();
}
