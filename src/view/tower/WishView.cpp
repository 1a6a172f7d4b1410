/*
 * Grants one random blessing when a button of the wish pop-up is pressed. layout() tags the
 * buttons 1 to 3, and onWish() turns the tag into one of the takeEffect functions. Each of these
 * asks its candidates function which blessings can work now, draws a number from that list and
 * applies the matching case to the hero, the gear or the floor's monsters. Both steps read the
 * live game state through GameController, so they must run back to back: the cases rely on what
 * the candidate check has just proved. The pop-up itself keeps just the object's key, the buttons
 * and the end callback.
 */
#include "src/view/tower/WishView.h"

#include <algorithm>

#include "engine/seams.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/numeric.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/player/Task.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/GameView.h"

namespace
{
constexpr ItemType kGemItemType = 42;
// Upper bound, inclusive, of the gem template ids that the inlay blessing may use up; gems with a
// higher id stay in the bag.
constexpr unsigned kLastWishGem = 420039;
constexpr unsigned kWishItem = 400053;

MyPlayer* hero()
{
    return GameController::singleton()->getMyPlayer();
}
GameMap* floorMap()
{
    return GameController::singleton()->getGameMap();
}

void say(const char* key, const std::vector<TaskTextArg>& args = {})
{
    FloatMessage::singleton()->add(Task::formatText(key, args), 3.0f);
}

// Repeated entries act as weights: in { 3, 3, 5 } the number 3 comes up two times in three. An
// empty list gives 0, a number that no blessing has, so the switch of the caller falls to its
// default and nothing is applied.
int pick(const std::vector<int>& list)
{
    return list.empty() ? 0 : list[engine::arc4random() % list.size()];
}

// Null for an empty list. The callers use the result unchecked, which holds because a blessing is
// listed only when the list behind it has an entry.
template <class T> T* pickOf(const std::vector<T*>& list)
{
    return list.empty() ? nullptr : list[engine::arc4random() % list.size()];
}

// The extra attributes grow with each wish that hits them, so the sum saturates at the int range
// instead of wrapping to a negative value.
int add(int value, int64_t delta)
{
    return SaturatingAdd<int>(value, delta);
}

// Whether the scripts' remould table leaves room above one of the piece's bases or affixes.
bool canRemould(Equipment* piece)
{
    const int lines = piece->getBaseCount() + piece->getAffixCount();
    // The script gets the piece and its total line count and answers with one text of four numbers
    // per line, under the keys "base_0", "base_1", ... and "affix_0", "affix_1", ...
    engine::Dictionary* table = ScriptMgr::singleton()->calEquipmentRemould(piece, lines);
    if (!table)
        return false;
    auto roomIn = [table](const std::string& key, EquipEffect* effect) {
        if (!effect)
            return false;
        int min1 = 0, max1 = 0, min2 = 0, max2 = 0;
        // All four numbers must parse; a missing or malformed entry counts as no room. The
        // minimums are read just to reach the maximums behind them.
        if (std::sscanf(table->valueForKey(key).c_str(), "%d,%d,%d,%d", &min1, &max1, &min2, &max2) != 4)
            return false;
        // One parameter below its maximum is enough. With "3,10,0,0" and a first parameter of 7
        // there is room, since 7 < 10; at 10 there is none, as a second parameter of 0 is not
        // below 0.
        return effect->getParam1() < max1 || effect->getParam2() < max2;
    };
    for (int i = 0; i < piece->getBaseCount(); ++i)
        if (roomIn(StringWithFormat("base_%d", i), piece->getBaseWithIndex(i)))
            return true;
    for (int i = 0; i < piece->getAffixCount(); ++i)
        if (roomIn(StringWithFormat("affix_%d", i), piece->getAffixWithIndex(i)))
            return true;
    return false;
}

// What the gear blessings could improve now.
struct GearScan {
    std::vector<Equipment*> strengthen;
    std::vector<Equipment*> inlay;
    std::vector<Equipment*> remould;
    std::vector<Consumable*> gems;
};

// Collects raw pointers into the hero's gear and bag, so a scan is valid only until those change.
// Use it at once and scan again later rather than keeping it. One piece may stand in several
// lists.
GearScan scanGear(MyPlayer* player)
{
    GearScan scan;
    player->forEachEquipment(
        [&scan](Equipment* piece) {
            // Fashion pieces take no gear blessing. A piece without a template can't be told to be
            // fashion and is scanned like the others.
            if (!piece || (piece->getTemplate() && piece->getTemplate()->isFashion()))
                return true;
            // The same limit of 3 ends the strengthening loop in takeEffect1(); change both
            // together, or a piece may be drawn that the loop leaves as it is.
            if (piece->getIntensifyLevel() < 3)
                scan.strengthen.push_back(piece);
            if (piece->getGemCount() < piece->getInlaySpace())
                scan.inlay.push_back(piece);
            if (canRemould(piece))
                scan.remould.push_back(piece);
            return true;
        },
        false);
    if (Package* bag = player->getPackage())
        bag->forEachItem([&scan](Item* item) {
            auto* gem = dynamic_cast<Consumable*>(item);
            if (gem && item->getItemType() == kGemItemType && item->getTemplateID() <= kLastWishGem)
                scan.gems.push_back(gem);
            return true;
        });
    return scan;
}

// Applies a change to the floor's monsters and announces each one by its key afterwards, so that
// listeners read the new values. Without a map it does nothing.
void forEachFloorMonster(const std::function<void(Monster*)>& change)
{
    GameMap* map = floorMap();
    if (!map)
        return;
    // The monsters are gathered first, so that neither the change nor the listeners run while the
    // map is still walking its own container.
    std::vector<Monster*> monsters;
    map->forEachMonster([&monsters](Monster* monster) {
        monsters.push_back(monster);
        return true;
    });
    for (Monster* monster : monsters) {
        change(monster);
        GameController::singleton()->notifyUnitChangeAttrib(monster->getIndexKey());
    }
}

bool floorHasMonsters()
{
    GameMap* map = floorMap();
    return map && map->getMonsterCount() > 0;
}
} // namespace

WishView* WishView::create()
{
    return engine::createWithInit<WishView>();
}

WishView* WishView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<WishView>(file, owner, "WishView");
}

bool WishView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        for (int i = 0; i < 3; ++i) {
            // The layout file names the buttons wish_button_0 to wish_button_2; the index in the
            // name decides the family of blessings.
            if (name == StringWithFormat("wish_button_%d", i)) {
                VIEW_BIND_MEMBER(_buttons[i], node, "wish_button_%d");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler WishView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onShakeEvent")
        return [this](engine::Ref*, engine::Control::EventType) { runAnimation("shake"); };
    return ViewNode::onResolveControlSelector(target, name);
}

void WishView::layout()
{
    ViewNode::layout();
    for (int i = 0; i < 3; ++i) {
        if (!_buttons[i])
            continue;
        // Tags start at 1, so button 0 leads to takeEffect1(). The handler reads the tag at the
        // press, so nothing else may retag these buttons.
        _buttons[i]->setTag(i + 1);
        _buttons[i]->setClickHandler([this](RichButton* button) { onWish(button->getTag()); });
    }
}

void WishView::open()
{
    ViewNode::open();
    // Blurs the screen layer behind the pop-up; close() ends the blur on the same layer, so the
    // two calls must stay paired.
    GameView::singleton()->beginBlurLayer(GAME_LAYER_SCREEN);
}

void WishView::close()
{
    ViewNode::close();
    GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
}

// Runs the whole wish: checks, blessing, statistics, callback, close, save. A broken object closes
// the pop-up with no blessing, callback or save. Without a hero the press is ignored and the
// pop-up stays open.
void WishView::onWish(int tag)
{
    // A pop-up on its way out takes no choice.
    if (isClosing())
        return;
    auto* object = EntityMgr::singleton()->getEntity<MapObject>(_object_ik);
    // An object that is no longer found does not stop the wish; only one that is found and broken
    // does.
    if (object && object->isBroken()) {
        close();
        return;
    }
    MyPlayer* player = hero();
    GameMap* map = floorMap();
    if (!player)
        return;
    // Filled before the blessing, because an experience blessing can raise the level; the
    // statistics thus show the level at which the wish was made.
    engine::Dictionary* values = engine::Dictionary::create();
    values->setInt("map_lv", map ? map->getMapLevel() : 0);
    values->setInt("role_lv", player->getLevel());
    if (tag == 1)
        takeEffect1();
    else if (tag == 2)
        takeEffect2();
    else if (tag == 3)
        takeEffect3();
    GameStat::singleton()->onCustomEvent("Wish", tag, values);
    // Runs after the blessing and before saveTower(), so what the callback changes on the floor is
    // part of the save.
    if (_sel_end)
        _sel_end();
    close();
    GameController::singleton()->saveTower();
}

// Numbers are the cases of takeEffect1(). With everything possible the list has 11 entries, and
// blessings 3 and 4 each have 2 chances in 11. Blessings 5 to 9 need no condition, so with a hero
// the list is never empty.
std::vector<int> WishView::candidates1()
{
    std::vector<int> list;
    MyPlayer* player = hero();
    if (!player)
        return list;
    const GearScan scan = scanGear(player);
    // The gift exists only where the item tables have it; without it the blessing would add nothing.
    if (!player->isPackageFull() && EntityMgr::singleton()->getTemplate<ItemTemplate>(kWishItem))
        list.push_back(1);
    if (!scan.strengthen.empty())
        list.push_back(2);
    // Inlaying needs both a piece with a free socket and a gem to put in it; the case reads both
    // lists without checking.
    if (!scan.inlay.empty() && !scan.gems.empty())
        list.insert(list.end(), { 3, 3 });
    if (!scan.remould.empty())
        list.insert(list.end(), { 4, 4 });
    list.insert(list.end(), { 5, 6, 7, 8, 9 });
    return list;
}

int WishView::takeEffect1()
{
    MyPlayer* player = hero();
    if (!player)
        return 0;
    GameController* controller = GameController::singleton();
    const int blessing = pick(candidates1());
    // A second scan, as candidates1() keeps its own to itself. Nothing changes between the two, so
    // the list needed by the drawn case is filled here too.
    const GearScan scan = scanGear(player);
    switch (blessing) {
    case 1:
        player->addAsset(ASSET_OP_WISHING_WELL, GameAsset(ASSET_ITEM, kWishItem, 1), true);
        say("useful_148", { 1 });
        break;
    case 2: {
        Equipment* piece = pickOf(scan.strengthen);
        const unsigned none[3] = { 0, 0, 0 };
        // Strengthens step by step up to level 3: a piece at level 1 needs two rounds if each adds
        // one. The cap of three rounds ends the loop even when a call does not raise the level.
        for (int i = 0; i < 3 && piece->getIntensifyLevel() < 3; ++i)
            controller->feedbackIntensify(piece->getIndexKey(), none, true);
        say("useful_139", { piece->getDisplayName() });
        break;
    }
    case 3: {
        Equipment* piece = pickOf(scan.inlay);
        std::vector<Consumable*> gems = scan.gems;
        // Dearest gem first, a missing template counting as price 0. The stable sort keeps the bag
        // order among equal prices, so the gem used is predictable.
        std::stable_sort(gems.begin(), gems.end(), [](Consumable* a, Consumable* b) {
            const int pa = a->getTemplate() ? a->getTemplate()->getPrice() : 0;
            const int pb = b->getTemplate() ? b->getTemplate()->getPrice() : 0;
            return pa > pb;
        });
        // One entry per socket, 0 meaning no gem for it. Only the first free socket gets a key:
        // with socket 0 taken and 1 free, the array is { 0, key, 0 }.
        unsigned sockets[3] = { 0, 0, 0 };
        const int space = std::min(piece->getInlaySpace(), 3);
        for (int i = 0; i < space; ++i) {
            if (!piece->getGemWithIndex(i)) {
                sockets[i] = gems.front()->getIndexKey();
                break;
            }
        }
        // Copied before the inlay, so that the message does not depend on the gem still being in
        // the bag afterwards.
        const std::string gemName = gems.front()->getDisplayName();
        controller->feedbackInlay(piece->getIndexKey(), sockets, true);
        controller->notifyPackageChange();
        say("useful_140", { gemName, piece->getDisplayName() });
        break;
    }
    case 4: {
        Equipment* piece = pickOf(scan.remould);
        const bool bases[2] = { true, true };
        // One flag per affix, all set, and both base flags as well, so the whole piece is put up
        // for remoulding. The result map is required by the call but not read here.
        std::vector<bool> affixes(std::size_t(piece->getAffixCount()), true);
        std::map<std::string, std::string> result;
        controller->feedbackRemould(piece->getIndexKey(), bases, affixes, &result, true);
        say("useful_141", { piece->getDisplayName() });
        break;
    }
    case 5:
        player->addItemBuff(EquipEffect::create(2, 300, 0), true);
        say("useful_142", { 300 });
        break;
    case 6:
        player->addExtraSkillPoint(1);
        controller->notifyPlayerAttribChange();
        say("useful_177", { 1 });
        break;
    case 7:
        player->setExtraAttack(add(player->getExtraAttack(), player->getFinAverageAttack() / 40));
        controller->notifyPlayerAttribChange();
        say("useful_178", { std::string("5%") });
        break;
    case 8:
        player->setExtraCritical(add(player->getExtraCritical(), 5));
        controller->notifyPlayerAttribChange();
        say("useful_179", { std::string("5%") });
        break;
    case 9:
        player->setExtraCriticalDamage(add(player->getExtraCriticalDamage(), 10));
        controller->notifyPlayerAttribChange();
        say("useful_180", { std::string("10%") });
        break;
    default:
        break;
    }
    return blessing;
}

// Numbers are the cases of takeEffect2(); 4 and 5 are not in use. With everything possible there
// are 9 entries, so the bottles and the halved attack have 2 chances in 9 each.
std::vector<int> WishView::candidates2()
{
    std::vector<int> list;
    MyPlayer* player = hero();
    if (!player)
        return list;
    int limits[2] = { 0, 0 };
    player->getBottleLimit(limits);
    // Room for one kind of bottle is enough, although the blessing then adds both kinds.
    if (player->getBottle(BOTTLE_RED) < limits[0] || player->getBottle(BOTTLE_BLUE) < limits[1])
        list.insert(list.end(), { 1, 1 });
    if (floorHasMonsters())
        list.insert(list.end(), { 2, 2, 3 });
    list.insert(list.end(), { 6, 7, 8, 9 });
    return list;
}

int WishView::takeEffect2()
{
    MyPlayer* player = hero();
    if (!player)
        return 0;
    GameController* controller = GameController::singleton();
    const int blessing = pick(candidates2());
    switch (blessing) {
    case 1:
        player->addBottle(BOTTLE_RED, 5);
        player->addBottle(BOTTLE_BLUE, 5);
        controller->notifyObtainBottle(BOTTLE_RED, 0);
        controller->notifyObtainBottle(BOTTLE_BLUE, 0);
        say("useful_143", { 5 });
        break;
    case 2:
        // Whole-number halving rounds down, 15 becoming 7. The values are written to the monsters
        // themselves, so a second such wish on the same floor halves them again.
        forEachFloorMonster([](Monster* monster) {
            monster->setMinAttack(monster->getMinAttack() / 2);
            monster->setMaxAttack(monster->getMaxAttack() / 2);
        });
        say("useful_144");
        break;
    case 3:
        forEachFloorMonster([](Monster* monster) { monster->setHit(monster->getHit() / 2); });
        say("useful_145");
        break;
    case 6:
        // A tenth of the final defense at this moment is stored as a fixed extra: 250 adds 25, and
        // this amount does not follow later changes of the gear.
        player->setExtraDefense(add(player->getExtraDefense(), player->getFinDefense() / 10));
        controller->notifyPlayerAttribChange();
        say("useful_181", { std::string("10%") });
        break;
    case 7:
        player->setExtraResist(add(player->getExtraResist(), 2));
        controller->notifyPlayerAttribChange();
        say("useful_182", { std::string("2%") });
        break;
    case 8:
        // One fiftieth is the 2% of the message, rounded down: a maximum of 1234 adds 24.
        player->setExtraHP(add(player->getExtraHP(), player->getFinMaxHP() / 50));
        player->setExtraMP(add(player->getExtraMP(), player->getFinMaxMP() / 50));
        controller->notifyPlayerAttribChange();
        say("useful_185", { std::string("2%") });
        break;
    case 9:
        player->setExtraDodge(add(player->getExtraDodge(), 5));
        controller->notifyPlayerAttribChange();
        say("useful_186", { std::string("5") });
        break;
    default:
        break;
    }
    return blessing;
}

// Numbers are the cases of takeEffect3(); 4 is not in use. With everything possible there are 12
// entries, of which experience has 3. A hero with no next level to reach is not offered it.
std::vector<int> WishView::candidates3()
{
    std::vector<int> list;
    MyPlayer* player = hero();
    if (!player)
        return list;
    if (player->getNextLevelExp() > 0)
        list.insert(list.end(), { 1, 1, 1 });
    list.insert(list.end(), { 2, 2 });
    if (floorHasMonsters())
        list.insert(list.end(), { 3, 3 });
    // The way on exists only below the tower's top floor: a last floor has no next map, and a
    // teleport there would lead to the floor numbered 0.
    GameMap* map = floorMap();
    if (map && map->getNextMapID() != 0)
        list.push_back(5);
    list.insert(list.end(), { 6, 6, 7, 7 });
    return list;
}

int WishView::takeEffect3()
{
    MyPlayer* player = hero();
    if (!player)
        return 0;
    GameController* controller = GameController::singleton();
    const int blessing = pick(candidates3());
    switch (blessing) {
    case 1:
        // Grants up to three levels by paying just the experience still missing, read afresh each
        // round: 500 needed and 420 owned gives 80. The minimum of 1 keeps the grant positive, and
        // the loop stops early once no next level is left.
        for (int i = 0; i < 3 && player->getNextLevelExp() > 0; ++i)
            player->addAsset(ASSET_OP_WISHING_WELL,
                GameAsset(ASSET_EXP, 0, std::max(1, player->getNextLevelExp() - player->getExp())), true);
        say("useful_138");
        break;
    case 2:
        player->setLuck(add(player->getLuck(), 10));
        controller->notifyPlayerAttribChange();
        say("useful_149", { 10 });
        break;
    case 3:
        forEachFloorMonster([](Monster* monster) {
            // The maximum goes first because the current value is then read back from it: a
            // monster with a maximum of 100 ends at 50 of 50.
            monster->setMaxHP(monster->getMaxHP() / 2);
            monster->setCurHP(monster->getMaxHP());
        });
        say("useful_150");
        break;
    case 5: {
        engine::Dictionary* d = engine::Dictionary::create();
        // The map is not checked again, since blessing 5 is listed only when a map with a next
        // floor exists. The teleport is requested by message, with the floor id sent as decimal
        // text.
        d->setString("map", StringWithFormat("%u", floorMap()->getNextMapID()));
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_TELEPORT_TOWER"), d);
        say("useful_152");
        break;
    }
    case 6:
        player->setExtraGold(add(player->getExtraGold(), 10));
        controller->notifyPlayerAttribChange();
        say("useful_184", { std::string("10%") });
        break;
    case 7:
        player->setExtraExp(add(player->getExtraExp(), 10));
        controller->notifyPlayerAttribChange();
        say("useful_183", { std::string("10%") });
        break;
    default:
        break;
    }
    return blessing;
}
