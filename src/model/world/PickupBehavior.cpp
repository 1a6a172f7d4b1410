/*
 * Carries out what happens when the player touches an object on a tower floor: opening it, asking
 * for payment first, or waiting for room in the bag. PickupBehavior does all its work inside init,
 * where doAction picks the effect by object type and the shared ending then handles score,
 * removal, daily tasks, saving and the script. Objects that need a yes or no go to the player's
 * askPickObject instead; AskPickBehavior puts such a question, stays alive until the answer
 * message arrives, and charges only after checking again. CleanBehavior likewise waits for a
 * message, holding an item that did not fit until the player makes room or gives it up. The two
 * waiting behaviours keep their own reference to the object or item and end by themselves when the
 * floor is left.
 */
#include "src/model/world/PickupBehavior.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "engine/messagebox.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"

namespace
{

constexpr AssetOpType kReason = ASSET_OP_OPEN_BOX;
constexpr float kNoticeSeconds = 3.0f;
constexpr int kOpenBoxLimit = 99999999;
constexpr int kCodeShortfall = 103;
// The map object that the battle pass counts when it is opened.
constexpr MapObjType kBucketObject = 5;
constexpr int kCodeNoExchangePiece = 295;
// These ids stand for bottles instead of bag items. doDrop tests them as one range, so they must
// stay consecutive with the red one lowest and the one for both highest.
constexpr unsigned kRedBottleItem = 999997;
constexpr unsigned kBlueBottleItem = 999998;
constexpr unsigned kBothBottlesItem = 999999;
// The answer of checkObtainItem that is not treated as a refusal: the item goes to
// cleanPackageForItem and the object still opens.
constexpr int kBagFull = 200;

// The shrine's buffs: text key number, effect id, attribute, value.
constexpr int kTowerBuffCount = 15;
// The four tables are read with one shared index and must keep the same order and length. Index 8,
// for example, is text attribute_031, effect id 26, attribute 11 and value 10.
const int m_vbuffTipsID[kTowerBuffCount] = { 2, 6, 8, 10, 11, 12, 13, 14, 31, 32, 33, 34, 56, 57, 58 };
const int m_vClassID[kTowerBuffCount] = { 2, 6, 8, 10, 11, 12, 13, 14, 26, 27, 28, 29, 56, 57, 58 };
const int m_vbuffTypeID[kTowerBuffCount] = { 3, 5, 6, 4, 7, 8, 9, 10, 11, 12, 13, 14, 21, 22, 20 };
const int m_vbuffValue[kTowerBuffCount] = { 10, 10, 10, 5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 20, 10 };

// Indexed by object type: type 19 scores 5 and type 29 scores 8. Types from 30 on have no entry,
// and getEndlessScore answers 0 for them.
const int kEndlessScores[30]
    = { 0, 2, 6, 0, 1, 1, 4, 4, 4, 1, 1, 3, 1, 1, 3, 0, 0, 0, 0, 5, 5, 0, 0, 1, 2, 3, 2, 0, 0, 8 };

unsigned msgNumber(const char* name)
{
    return MsgMap::singleton()->getMsgNumber(name);
}

void post(const char* name, engine::Ref* payload)
{
    MsgCenter::singleton()->postMsg(msgNumber(name), payload);
}

std::string text(const char* key)
{
    return NewLocalStringMgr::singleton()->getString(key);
}

void floatCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), kNoticeSeconds);
}

std::string assetText(const GameAsset& asset)
{
    return std::to_string(asset.count);
}

// May be null, so users of the floor test it or go through the helpers below, which fall back to
// null, false or 0.
GameMap* currentFloor()
{
    return GameController::singleton()->getGameMap();
}

MapTemplate* floorTemplate()
{
    GameMap* floor = currentFloor();
    return floor ? floor->getTemplate() : nullptr;
}

bool isEndlessFloor()
{
    MapTemplate* temp = floorTemplate();
    return temp && temp->isEndlessMap();
}

int floorLevel()
{
    GameMap* floor = currentFloor();
    return floor ? floor->getMapLevel() : 0;
}

unsigned drawItemID(MapObjType type)
{
    MapTemplate* temp = floorTemplate();
    // Stands in for the drop set when there is no floor template, so the draw needs no case of its
    // own. Callers take an id of 0 as nothing drawn.
    static const ProbabilitySet<unsigned> none;
    return GameController::singleton()->calItemIDWithDropSet(
        temp ? temp->getDropWithObjType(type) : none, floorLevel());
}

// Builds a new item at the controller's current drop level. Callers must expect null, which they
// log as an id without data.
Item* makeItem(unsigned id)
{
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", std::to_string(id));
    data->setString("lv", std::to_string(GameController::singleton()->getItemDropLevel()));
    return Item::createWithIDAndData(id, data);
}

// A tie of the axes faces vertically; no offset at all faces -y.
Direction facingOf(const engine::Vec2& from, const engine::Vec2& to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // Only a strictly larger horizontal offset faces sideways: (3, -2) faces right, while (-1, 1)
    // is a tie and faces up.
    if (std::fabs(dx) > std::fabs(dy))
        return dx > 0 ? Direction::RIGHT : Direction::LEFT;
    return dy > 0 ? Direction::UP : Direction::DOWN;
}

void addBottleKind(MyPlayer* player, BottleType kind, unsigned objIk)
{
    // The bottle is added only if the player can take it, but the notice goes out either way. A
    // drop of both kinds can therefore be used while one kind is full.
    if (player->checkObtainBottle(kind) == 0)
        player->addBottle(kind, 1);
    GameController::singleton()->notifyObtainBottle(kind, objIk);
}

int randomBetween(int lo, int hi)
{
    if (hi < lo)
        std::swap(lo, hi);
    // Both ends can come up: for 90 to 110 the span is 21, and a remainder of 0 to 20 is added to
    // 90. The difference is taken in 64 bits because the ends may lie further apart than an int
    // can hold.
    const unsigned span = unsigned(int64_t(hi) - lo + 1);
    return int(int64_t(lo) + engine::arc4random() % span);
}

// Takes plain values instead of the object, so it can be called after the object has been
// released.
void triggerObject(bool touched, MapObjType type, const std::string& name, int param, TileCoord tile)
{
    if (touched)
        ScriptMgr::singleton()->triggerTouchMapObject(type, name, param, tile);
    else
        ScriptMgr::singleton()->triggerGiveUpMapObject(type, name, param, tile);
}

// The plugin that shows advertisements is not part of this build: no advertisement is ever ready,
// so the shrine's reward is never granted from here.
bool showInterstitial(const std::function<void()>&)
{
    return false;
}

} // namespace

// PickupBehavior

PickupBehavior::PickupBehavior(MyPlayer* player, unsigned objIk)
    : _player(player)
    , _obj_ik(objIk)
{
}

int PickupBehavior::getEndlessScore(MapObjType type)
{
    return type >= 0 && type < 30 ? kEndlessScores[type] : 0;
}

// The whole pickup runs in this call. True means the object was opened and the behaviour has
// already ended; false means the shared ending was skipped, which is also the result for objects
// that first ask the player.
bool PickupBehavior::init()
{
    if (isCanceled())
        return false;
    MYLIB_CHECK_RETURN(Super::init(), false);
    MYLIB_CHECK_RETURN(_player && _obj_ik != 0, false);
    MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(_obj_ik);
    if (!object)
        return false;
    const TileCoord own = _player->getTilePosition();
    const TileCoord at = object->getTilePosition();
    // Steps along columns and rows are added, so only the four direct neighbours have distance 1;
    // a diagonal tile has 2 and is refused unless telekinesis is set.
    const int dist = std::abs(own.col - at.col) + std::abs(own.row - at.row);
    MYLIB_CHECK_RETURN(dist == 1 || _telekinesis, false);
    // The player turns before the object's state is tested, so touching an already broken object
    // still makes the player face it.
    _player->setDirection(facingOf(_player->getMapPosition(), object->getMapPosition()));
    _player->notifyChangeState(true, -1.0f);
    if (object->isBroken())
        return false;
    const MapObjType type = object->getObjectType();
    // Only types 1 to 37 without 21 and 32 reach doAction; its default branch relies on this, as
    // it treats whatever it gets as a drop.
    if (type < 1 || type > 37 || type == 21 || type == 32)
        return false;
    // Held through the ending: removal from the floor may drop the registry's and the floor's hold.
    object->retain();
    bool broken = false;
    bool save = false;
    // A refusal must give back the hold taken just above, or the object would never be freed.
    if (!doAction(object, &broken, &save)) {
        object->release();
        return false;
    }
    // Scored only after the action succeeded, so a refused object cannot be touched repeatedly for
    // points.
    if (isEndlessFloor()) {
        const int w = getEndlessScore(type);
        _player->addEndlessScore(w);
        _player->addBoxScore(w);
        GameController::singleton()->notifyAddEndlessScore(w, _obj_ik);
    }
    // Read out now because the script call at the end comes after the object has been released.
    const std::string name = object->getKeyName();
    const int param = object->getParam();
    const TileCoord tile = object->getTilePosition();
    // Types 22, 27, 31, 33, 34 and 37 succeed without setting this flag. For 37 the object is
    // marked in finishTowerBuff, when the buff is granted.
    if (broken)
        object->setBroken(true);
    object->onOpened();
    GameMap* floor = currentFloor();
    // An obstacle keeps its place on the floor after opening, so its tile stays occupied.
    if (floor && !object->isObstacle())
        floor->removeMapObject(object);
    _player->forEachDailyTask([floor, type](Task* task) {
        task->onOpenBox(floor, type);
        return true;
    });
    object->release();
    // The behaviour ends before the tower is saved and the script is triggered, so whatever the
    // script starts does not meet a pickup still in progress.
    end();
    if (save)
        GameController::singleton()->saveTower();
    triggerObject(true, type, name, param, tile);
    return true;
}

// Returns whether the object counts as opened. The two flags may be set even when the result is
// false, so init looks at them only after a true result.
bool PickupBehavior::doAction(MapObject* object, bool* broken, bool* save)
{
    GameController* controller = GameController::singleton();
    const MapObjType type = object->getObjectType();
    switch (type) {
    case 3:
        if (_player->getOpenBoxCount() >= kOpenBoxLimit) {
            FloatMessage::singleton()->add("今天开宝箱次数过多，请明天再试", kNoticeSeconds);
            return false;
        }
        // Only the question is started here. False keeps init from opening the object;
        // AskPickBehavior::payBox opens it once the price is paid.
        _player->askPickObject(object);
        return false;
    case 9:
    case 10:
    case 11:
        *broken = true;
        return doHealing(object);
    case 12:
    case 13:
    case 14:
        *broken = true;
        return doBottles(object);
    case 15: {
        const int gain = _player->addReturnPower(30);
        controller->notifyOpenMapBox(_obj_ik, 0, 1);
        // The gain may be 0, in which case only its notice is left out; the object is used up all
        // the same.
        if (gain > 0)
            controller->notifyAddReturnPower(gain, _obj_ik);
        *broken = true;
        return true;
    }
    case 16:
        if (GameMap* floor = currentFloor())
            floor->setOpened(true);
        controller->notifyOpenMapBox(_obj_ik, 0, 1);
        post("C_OPEN_MAP", nullptr);
        *broken = true;
        return true;
    // Objects paid for with diamonds. As with type 3, false leaves them closed until the player
    // agrees.
    case 17:
    case 18:
    case 30:
    case 36:
        _player->askPickObject(object);
        return false;
    case 19:
        controller->notifyOpenMapBox(_obj_ik, 0, 1);
        controller->dealAreaKill();
        *broken = true;
        *save = true;
        return true;
    case 20:
        *broken = true;
        return doPortal(object);
    // No effect of their own: these types go straight to the shared ending, which calls onOpened
    // and triggers the script.
    case 22:
    case 31:
        return true;
    case 23:
    case 26:
        *broken = true;
        return doGold(object);
    case 24:
        *broken = true;
        return doExp(object);
    case 27:
    // Reported as opened but not marked broken here; the rest is left to onOpened and the script.
    case 33:
    case 34:
        controller->notifyOpenMapBox(_obj_ik, 0, 1);
        return true;
    case 28:
        _player->addDiary(unsigned(object->getParam()), true);
        controller->notifyOpenMapBox(_obj_ik, 0, 1);
        *broken = true;
        return true;
    case 35:
        *broken = true;
        return doExchange(object, save);
    case 37:
        return doTowerBuff(object);
    // Reached by types 1, 2, 4 to 8, 25 and 29, which give a drawn item.
    default:
        *broken = true;
        return doDrop(object, save);
    }
}

bool PickupBehavior::doDrop(MapObject* object, bool* save)
{
    GameController* controller = GameController::singleton();
    const MapObjType type = object->getObjectType();
    unsigned itemID = drawItemID(type);
    // Without a drawn item the object stays closed, since init then skips the ending.
    MYLIB_CHECK_RETURN(itemID != 0, false);
    BattlePass* pass = controller->getBattlePass();
    if (pass && type == kBucketObject)
        pass->onOpenBucket();
    if (itemID >= kRedBottleItem && itemID <= kBothBottlesItem) {
        controller->notifyOpenMapBox(_obj_ik, 0, 1);
        // A player without fight skills gets the red bottle whichever of the three was drawn, so a
        // draw of both also shrinks to red.
        if (_player->getFightSkillCount() == 0)
            itemID = kRedBottleItem;
        // The two tests together cover the three ids: 999997 gives red, 999998 gives blue, and
        // 999999 passes both.
        if (itemID != kBlueBottleItem)
            addBottleKind(_player, BOTTLE_RED, _obj_ik);
        if (itemID != kRedBottleItem)
            addBottleKind(_player, BOTTLE_BLUE, _obj_ik);
        controller->notifyPlayerAssetChange();
        return true;
    }
    Item* item = makeItem(itemID);
    // An id without data still returns true, so the object opens empty instead of blocking the
    // player.
    if (!item) {
        OutputString(OUTPUT_ERROR, 10, "pickup obj[%d] item[%u] no data!", type, itemID);
        return true;
    }
    // The save flag is set only after the item was accepted; on a refusal the object stays closed.
    if (!placeItem(object, item))
        return false;
    *save = true;
    return true;
}

// Has three outcomes: a full bag passes the item on for cleaning and counts as success, any other
// refusal returns false, and otherwise the item enters the bag. The object itself is not used.
bool PickupBehavior::placeItem(MapObject*, Item* item)
{
    GameController* controller = GameController::singleton();
    const int code = _player->checkObtainItem(item);
    if (code == kBagFull) {
        // The item's own key is sent because no bag entry exists yet. Returning true lets the
        // object open while the item waits for room.
        controller->notifyOpenMapBox(_obj_ik, item->getIndexKey(), 1);
        _player->cleanPackageForItem(kReason, item);
        return true;
    }
    if (code != 0)
        return false;
    // The entry that comes back is the one reported, with key 0 when there is none, so it should
    // not be assumed to be the item passed in.
    Item* entry = _player->addNewItemToPackage(kReason, item);
    controller->notifyOpenMapBox(_obj_ik, entry ? entry->getIndexKey() : 0, 1);
    controller->notifyPackageChange();
    return true;
}

bool PickupBehavior::doHealing(MapObject* object)
{
    const MapObjType type = object->getObjectType();
    // Taken before the recovery, because the notice carries the old values beside the gains.
    const int hpBefore = _player->getCurHP();
    const int mpBefore = _player->getCurMP();
    int hpGained = 0;
    int mpGained = 0;
    // Type 9 restores health, 10 mana and 11 both. The full maximum is requested and the returned
    // gain is what gets reported. The object is used up even if nothing was missing.
    if (type == 9 || type == 11)
        hpGained = _player->recoverHP(_player->getFinMaxHP());
    if (type == 10 || type == 11)
        mpGained = _player->recoverMP(_player->getFinMaxMP());
    GameController* controller = GameController::singleton();
    controller->notifyOpenMapBox(_obj_ik, 0, 1);
    controller->notifyRecover(_player->getIndexKey(), DamageMode::PICKUP, hpGained, hpBefore, mpGained, mpBefore);
    return true;
}

bool PickupBehavior::doBottles(MapObject* object)
{
    const MapObjType type = object->getObjectType();
    int code = 0;
    if (type == 12)
        code = _player->checkObtainBottle(BOTTLE_RED);
    else if (type == 13)
        code = _player->checkObtainBottle(BOTTLE_BLUE);
    else {
        // The object with both kinds opens if either fits: blue is asked only when red is refused,
        // and its answer then decides.
        code = _player->checkObtainBottle(BOTTLE_RED);
        if (code != 0)
            code = _player->checkObtainBottle(BOTTLE_BLUE);
    }
    // These two codes refuse without a message; other refusals show the text of their code.
    if (code == 1 || code == 8)
        return false;
    if (code != 0) {
        floatCode(code);
        return false;
    }
    GameController* controller = GameController::singleton();
    controller->notifyOpenMapBox(_obj_ik, 0, 1);
    // Type 14 passes both tests. addBottleKind checks each kind again, so the one that is full is
    // not added.
    if (type != 13)
        addBottleKind(_player, BOTTLE_RED, _obj_ik);
    if (type != 12)
        addBottleKind(_player, BOTTLE_BLUE, _obj_ik);
    controller->notifyPlayerAssetChange();
    return true;
}

bool PickupBehavior::doPortal(MapObject* object)
{
    unsigned target = unsigned(object->getParam());
    // A parameter of 0 stands for a random target from the floor's rainbow list; any other value
    // is the map to go to.
    if (target == 0) {
        MapTemplate* temp = floorTemplate();
        const int count = temp ? temp->getRainbowCount() : 0;
        if (count > 0)
            target = temp->getRainbowIDWithIndex(int(engine::arc4random() % unsigned(count)));
    }
    // With neither a parameter nor a list there is nowhere to go: no message is posted, yet the
    // object still counts as opened.
    if (target != 0) {
        engine::Dictionary* payload = engine::Dictionary::create();
        payload->setString("map", std::to_string(target));
        post("C_TELEPORT_TOWER", payload);
        GameController::singleton()->notifyOpenMapBox(_obj_ik, 0, 1);
    }
    return true;
}

// At level 25 on floor level 16 the base is 5 + 10 x 4 = 45, so the draw lies between 405 and 495.
// A draw of 450 with 50 percent extra gold gives 675, and 2025 on an endless floor.
bool PickupBehavior::doGold(MapObject* object)
{
    const float level = float(_player->getFinLevel());
    const float floorLv = float(floorLevel());
    float a = std::sqrt(level) + 10.0f * std::sqrt(floorLv);
    // The factor applies before the draw, so it widens the range too: a base of 45 becomes 225 and
    // draws 2025 to 2475.
    if (object->getObjectType() == 26)
        a *= 5.0f;
    const int r = randomBetween(int(9.0f * a), int(11.0f * a));
    float amount = (1.0f + float(_player->getFinExtraGold()) / 100.0f) * float(r);
    if (isEndlessFloor())
        amount *= 3.0f;
    const int gold = int(amount);
    _player->addGold(kReason, gold);
    GameController* controller = GameController::singleton();
    controller->notifyOpenMapBox(_obj_ik, 0, 1);
    controller->notifyObtainBaseAsset(0, gold, 0);
    controller->notifyPlayerAssetChange();
    return true;
}

// At level 10 on floor level 5 the base is 30 + 35 = 65, and the draw lies between 585 and 715.
bool PickupBehavior::doExp(MapObject*)
{
    const int v = 3 * _player->getFinLevel() + 7 * floorLevel();
    const int r = randomBetween(9 * v, 11 * v);
    // The fraction is dropped before the endless factor: 601 with 50 percent extra is 901.5, which
    // becomes 901 and then 2703.
    int exp = int((1.0f + float(_player->getFinExtraExp()) / 100.0f) * float(r));
    if (isEndlessFloor())
        exp *= 3;
    _player->addAsset(kReason, GameAsset(ASSET_EXP, 0, exp), true);
    GameController* controller = GameController::singleton();
    controller->notifyOpenMapBox(_obj_ik, 0, 1);
    controller->notifyObtainBaseAsset(exp, 0, 0);
    return true;
}

// Gives an item chosen by the piece worn in equipment type 8. The piece is only read and stays on
// the player.
bool PickupBehavior::doExchange(MapObject* object, bool*)
{
    Equipment* worn = _player->getEquipmentWithType(EquipType(8));
    if (!worn) {
        floatCode(kCodeNoExchangePiece);
        return false;
    }
    const unsigned t = worn->getTemplateID();
    // Splits the id into a group and a last part: 321003 is group 321 with 3, which leads to item
    // 400194. With the last part limited to 0 to 4, the items are 400191 to 400195.
    const unsigned group = t / 1000;
    const unsigned d = t % 1000;
    if ((group != 321 && group != 322 && group != 323 && group != 325) || d > 4)
        return false;
    const unsigned itemID = 400191 + d;
    Item* item = makeItem(itemID);
    if (!item) {
        OutputString(OUTPUT_ERROR, 10, "pickup obj[%d] item[%u] no data!", 35, itemID);
        return true;
    }
    item->setCount(1);
    return placeItem(object, item);
}

// Only draws the buff and shows the text; nothing is granted and the object is not broken. The
// index is kept in _shrine_index, as confirmTowerBuff needs it passed in.
bool PickupBehavior::doTowerBuff(MapObject*)
{
    const int index = int(engine::arc4random() % unsigned(kTowerBuffCount));
    _shrine_index = index;
    engine::messageBox(text("useful_050"), text("useful_210"));
    return true;
}

bool PickupBehavior::confirmTowerBuff(unsigned objIk, int index)
{
    // The key and index are captured by value and the final step is static, so the callback does
    // not depend on a behaviour that has long ended.
    return showInterstitial([objIk, index] { PickupBehavior::finishTowerBuff(objIk, index); });
}

void PickupBehavior::finishTowerBuff(unsigned objIk, int index)
{
    if (index < 0 || index >= kTowerBuffCount)
        return;
    // Looked up again by key, since the object or the player may be gone by the time this runs;
    // then nothing is changed.
    MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(objIk);
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!object || !player)
        return;
    object->setBroken(true);
    object->onOpened();
    char key[32];
    // The number is padded to three digits: index 0 gives "attribute_002".
    snprintf(key, sizeof key, "attribute_%03d", m_vbuffTipsID[index]);
    const std::string value = std::to_string(m_vbuffValue[index]);
    const std::string description = ParseString(text(key), [&value](const std::string& name, std::string& out) {
        // Only p1 is replaced by the buff's value. Other names get their brackets back, so they
        // remain in the text as they were.
        out = name == "p1" ? value : "<" + name + ">";
        return true;
    });
    FloatMessage::singleton()->add(description, kNoticeSeconds);
    if (EquipEffect* effect
        = EquipEffect::create(unsigned(m_vClassID[index]), m_vbuffTypeID[index], m_vbuffValue[index])) {
        effect->setEffectID(unsigned(m_vbuffTypeID[index]));
        player->addTowerBuff(effect, false);
    }
    GameController::singleton()->notifyOpenMapBox(objIk, 0, 1);
}

// AskPickBehavior

AskPickBehavior::AskPickBehavior(MyPlayer* player, MapObject* object)
    : _player(player)
    , _object(object)
    , _obj_ik(object ? object->getIndexKey() : 0)
{
    // Held until destruction, because the answer may come after the floor has dropped the object,
    // and its type and name are still read then.
    engine::safeRetain(_object);
}

AskPickBehavior::~AskPickBehavior()
{
    // Needed when the behaviour is destroyed without end having run; otherwise the message centre
    // would keep a receiver that no longer exists.
    if (_listening)
        MsgCenter::singleton()->removeReceiverImpl(this);
    engine::safeRelease(_object);
}

// Tests what could make the purchase pointless before asking, so the player is not offered bottles
// that cannot be taken. The price in the question comes from the floor at this moment.
bool AskPickBehavior::init()
{
    MYLIB_CHECK_RETURN(Super::init(), false);
    MYLIB_CHECK_RETURN(_player && _object, false);
    GameMap* floor = currentFloor();
    if (!floor)
        return false;
    std::string question;
    switch (_object->getObjectType()) {
    case 3:
        question = FormatFirstValue(text("tower_027"), assetText(floor->getBoxCost()));
        break;
    case 17:
    case 18: {
        const bool red = _object->getObjectType() == 17;
        const int code = _player->checkObtainBottle(red ? BOTTLE_RED : BOTTLE_BLUE);
        if (code != 0) {
            if (code != 1 && code != 8)
                floatCode(code);
            return false;
        }
        const int price = red ? floor->getRedAltarDiamond() : floor->getBlueAltarDiamond();
        question = FormatFirstValue(text(red ? "tower_023" : "tower_024"), std::to_string(price));
        break;
    }
    case 30:
        // The parameter chooses between two sets of buffs, and pay uses it as an index, so other
        // values are turned away before the question.
        if (_object->getParam() != 1 && _object->getParam() != 2)
            return false;
        question = FormatFirstValue(
            text(_object->getParam() == 2 ? "tower_037" : "tower_036"), std::to_string(floor->getBuffAltarDiamond()));
        break;
    case 36: {
        // One kind with room is enough for the offer of both, although the price is the sum of the
        // two.
        int code = _player->checkObtainBottle(BOTTLE_RED);
        if (code != 0)
            code = _player->checkObtainBottle(BOTTLE_BLUE);
        if (code != 0) {
            if (code != 1 && code != 8)
                floatCode(code);
            return false;
        }
        // Added in 64 bits, as two int prices can exceed an int together.
        const int64_t sum = int64_t(floor->getRedAltarDiamond()) + floor->getBlueAltarDiamond();
        question = FormatFirstValue(text("tower_051"), std::to_string(sum));
        break;
    }
    default:
        return false;
    }
    // Registered only once the question is really asked, so that a behaviour passed over leaves no
    // handler behind.
    MsgCenter::singleton()->addReceiver(
        msgNumber("C_ANSWER_PICK_OBJECT"), this, msg_selector(AskPickBehavior::msg_C_ANSWER_PICK_OBJECT));
    _listening = true;
    engine::messageBox("", question);
    _box_open = true;
    return true;
}

void AskPickBehavior::update(float)
{
    // Leaving or clearing the floor takes the object out of the registry: nobody can answer then.
    if (EntityMgr::singleton()->getEntity<MapObject>(_obj_ik) != _object)
        end();
}

void AskPickBehavior::end()
{
    Super::end();
    // May be called again after the answer was handled; the flag makes sure the receiver is
    // removed once only.
    if (_listening) {
        MsgCenter::singleton()->removeReceiver(this);
        _listening = false;
    }
    _box_open = false;
}

void AskPickBehavior::msg_C_ANSWER_PICK_OBJECT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // The message reaches any open question, so the key decides whose answer it is. A late answer
    // after the end is ignored.
    if (isEnded() || dict->uintForKey("ik") != _obj_ik)
        return;
    _box_open = false;
    if (!dict->boolForKey("pick")) {
        const MapObjType type = _object->getObjectType();
        const std::string name = _object->getKeyName();
        const int param = _object->getParam();
        const TileCoord tile = _object->getTilePosition();
        // Ended before the script runs, so the script can start a new question without this one
        // still listening.
        end();
        triggerObject(false, type, name, param, tile);
        return;
    }
    // The result is not used: after a failed payment the question closes as well, and the player
    // has to touch the object again.
    pay();
    end();
}

bool AskPickBehavior::pay()
{
    GameController* controller = GameController::singleton();
    GameMap* floor = currentFloor();
    if (!floor)
        return false;
    const MapObjType type = _object->getObjectType();
    if (type == 3)
        return payBox();
    // The price is read from the floor anew, not taken from the question. For type 36 the sum is
    // capped at INT32_MAX so that it fits an int.
    int price = 0;
    if (type == 17)
        price = floor->getRedAltarDiamond();
    else if (type == 18)
        price = floor->getBlueAltarDiamond();
    else if (type == 30)
        price = floor->getBuffAltarDiamond();
    else if (type == 36)
        price = int(std::min<int64_t>(int64_t(floor->getRedAltarDiamond()) + floor->getBlueAltarDiamond(), INT32_MAX));
    else
        return false;
    // Comes before the first change, so a player short of diamonds loses nothing and the object
    // stays closed.
    if (_player->getDiamond() < price) {
        floatCode(kCodeShortfall);
        return false;
    }
    if (type == 30) {
        // The first index is the parameter minus 1, and each row holds the three arguments of
        // EquipEffect::create in order. Parameter 1 takes the first block, parameter 2 the second.
        static const int kBuffs[2][3][3] = {
            { { 2, 20, 0 }, { 22, 25, 0 }, { 23, 20, 0 } },
            { { 10, 20, 0 }, { 21, 20, 0 }, { 15, 25, 0 } },
        };
        const int param = _object->getParam();
        // Checked before the table is indexed and before diamonds are taken.
        if (param != 1 && param != 2)
            return false;
        for (const auto& buff : kBuffs[param - 1])
            _player->addItemBuff(EquipEffect::create(unsigned(buff[0]), buff[1], buff[2]), true);
        _player->addDiamond(AssetOpType(34), -price);
        _object->setBroken(true);
        _object->onOpened();
        controller->notifyPlayerAssetChange();
        controller->notifyOpenMapBox(_obj_ik, 0, 1);
        controller->notifyBodyEffect("pe-3-6-4", _player->getIndexKey(), "", "");
        controller->notifyPlayerAttribChange();
        return true;
    }
    _object->setBroken(true);
    _object->onOpened();
    // Type 17 is booked under 25; types 18 and 36 share 26.
    const AssetOpType reason = AssetOpType(type == 17 ? 25 : 26);
    _player->addDiamond(reason, -price);
    // The exclusions read as: 17 gives red, 18 gives blue, and 36 passes both tests and gives
    // both. The notices below follow the same pattern.
    if (type != 18)
        _player->addBottle(BOTTLE_RED, 9999);
    if (type != 17)
        _player->addBottle(BOTTLE_BLUE, 9999);
    controller->notifyOpenMapBox(_obj_ik, 0, 1);
    if (type != 18)
        controller->notifyObtainBottle(BOTTLE_RED, _obj_ik);
    if (type != 17)
        controller->notifyObtainBottle(BOTTLE_BLUE, _obj_ik);
    controller->notifyPlayerAssetChange();
    return true;
}

// Relies on pay having found a floor, as the pointer is used here without a test. The price may be
// any kind of asset, which is why it does not go through the diamond check.
bool AskPickBehavior::payBox()
{
    GameController* controller = GameController::singleton();
    GameMap* floor = currentFloor();
    const GameAsset cost = floor->getBoxCost();
    if (!_player->haveEnoughAssets(cost)) {
        floatCode(kCodeShortfall);
        return false;
    }
    unsigned itemID = drawItemID(3);
    // Up to floor 40 the draw is repeated at most twice while it yields equipment for a place
    // where the worn piece already has quality 4 or more. The third draw is kept whatever it is.
    if (floor->getMapFloor() <= 40) {
        for (int again = 0; again < 2; ++again) {
            auto* temp = dynamic_cast<EquipmentTemplate*>(EntityMgr::singleton()->getTemplate<ItemTemplate>(itemID));
            // Drawn items that are not equipment, and ids without a template, are kept without
            // another draw.
            if (!temp)
                break;
            Equipment* worn = _player->getEquipmentWithType(temp->getEquipType());
            if (!worn || worn->getQuality() < 4)
                break;
            itemID = drawItemID(3);
        }
    }
    // An id of 0 and an id without data end the same way, before the price is taken and with the
    // box still closed.
    Item* item = itemID ? makeItem(itemID) : nullptr;
    if (!item) {
        OutputString(OUTPUT_ERROR, 10, "pickup obj[%d] item[%u] no data!", 3, itemID);
        return false;
    }
    // The bag's answer comes before the payment: a refusal must leave the player and the box as they were.
    const int code = _player->checkObtainItem(item);
    if (code != 0 && code != kBagFull)
        return false;
    _object->setBroken(true);
    _object->onOpened();
    // The price is taken by adding the same asset with a negative count.
    _player->addAsset(kReason, GameAsset(cost.type, cost.id, -cost.count), true);
    // Follows the two ways of placeItem, but with the bag's answer obtained before paying, so it
    // must not be replaced by a plain call of that method after the payment.
    if (code == kBagFull) {
        controller->notifyOpenMapBox(_obj_ik, item->getIndexKey(), 1);
        _player->cleanPackageForItem(kReason, item);
    } else {
        Item* entry = _player->addNewItemToPackage(kReason, item);
        controller->notifyOpenMapBox(_obj_ik, entry ? entry->getIndexKey() : 0, 1);
        controller->notifyPackageChange();
    }
    controller->saveTower();
    // This is the count that doAction compares with kOpenBoxLimit. The addition stops at the
    // largest int instead of wrapping.
    _player->setOpenBoxCount(SaturatingAdd<int>(_player->getOpenBoxCount(), 1));
    return true;
}

// CleanBehavior

CleanBehavior::CleanBehavior(MyPlayer* player, AssetOpType reason, Item* item)
    : _player(player)
    , _reason(reason)
    , _item(item)
{
    // Keeps the item alive while the player decides, as it is not in the bag yet.
    engine::safeRetain(_item);
}

CleanBehavior::~CleanBehavior()
{
    if (_listening)
        MsgCenter::singleton()->removeReceiverImpl(this);
    engine::safeRelease(_item);
}

bool CleanBehavior::init()
{
    MYLIB_CHECK_RETURN(Super::init(), false);
    MYLIB_CHECK_RETURN(_player && _item, false);
    // Registered before the request is posted, so an answer that arrives during the post is not
    // missed.
    MsgCenter::singleton()->addReceiver(
        msgNumber("C_END_CLEAN_PACK"), this, msg_selector(CleanBehavior::msg_C_END_CLEAN_PACK));
    _listening = true;
    // The request names the item only by its key, so it must be in the registry for the key to
    // lead to it. An item already there is not added twice.
    if (!EntityMgr::singleton()->getEntity<Item>(_item->getIndexKey()))
        EntityMgr::singleton()->addEntity(_item);
    // Remembered so that update can tell when the player has moved to a different floor.
    _floor_template = floorTemplate();
    askForRoom();
    return true;
}

// Called at the start and again whenever the player confirms without having made enough room.
void CleanBehavior::askForRoom()
{
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setString("ik", std::to_string(_item->getIndexKey()));
    post("C_NEED_CLEAN_PACK", payload);
}

void CleanBehavior::update(float)
{
    // The bag screen belongs to the floor: once the player is on another floor (or none), nobody
    // can answer, and the item is left as a "leave" answer would.
    if (!currentFloor() || floorTemplate() != _floor_template) {
        // The item must leave the registry before the behaviour ends, or it would stay registered
        // with nobody to claim it.
        dropItem();
        end();
    }
}

void CleanBehavior::end()
{
    Super::end();
    if (_listening) {
        MsgCenter::singleton()->removeReceiver(this);
        _listening = false;
    }
}

void CleanBehavior::dropItem()
{
    // Removes the entry only if it is this very item, so a different one under the same key is
    // left alone. The item stays valid here through the behaviour's own hold.
    if (EntityMgr::singleton()->getEntity<Item>(_item->getIndexKey()) == _item)
        EntityMgr::singleton()->removeEntity(_item);
}

void CleanBehavior::msg_C_END_CLEAN_PACK(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (isEnded())
        return;
    if (dict->boolForKey("get")) {
        // The player's word is not enough: the bag is asked again, and on a refusal the request is
        // repeated while the behaviour keeps listening.
        if (_player->checkObtainItem(_item) != 0) {
            askForRoom();
            return;
        }
        Item* entry = _player->addNewItemToPackage(_reason, _item);
        GameController* controller = GameController::singleton();
        controller->notifyPackageChange();
        controller->notifyObtainItem(entry, nullptr);
        // A count below 1 means nothing of this item remains after the adding, so its registration
        // goes as well; otherwise it stays registered.
        if (_item->getCount() < 1)
            dropItem();
    } else {
        dropItem();
    }
    end();
}
