// The player's worn equipment and costume pages, the checks of the smithy, the forge and the shop,
// the bag with the warehouse, the quick bar and the endless rewards, and the item buffs of the floor
// and of the tower.
#include "src/model/player/MyPlayer.h"

#include <algorithm>
#include <limits>

#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/MyPlayerParts.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/EquipEffect.h"
#include "src/platform/GameStat.h"

using myplayer_parts::saturate;

// Worn equipment and costumes

unsigned MyPlayer::addEquipment(Equipment* equip, bool adjust)
{
    unsigned replaced = Hero::addEquipment(equip, adjust);
    // Passive skill effects are reset before the attributes are adjusted. With adjust false that
    // last step is left to the caller, which suits putting on several pieces in a row.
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

// Walks the worn pieces through Hero, then the costumes of the current page. The callback returns
// false to stop the whole walk.
void MyPlayer::forEachEquipment(const std::function<bool(Equipment*)>& callback, bool withCostumes)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    bool stopped = false;
    Hero::forEachEquipment(
        [&](Equipment* piece) {
            // The stop is noted in a local variable because the walk in Hero has no result used
            // here; without it the costumes would still be visited after a stop.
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
        // The callback may take the piece off, so a reference is held until it returns.
        piece->retain();
        bool goOn = callback(piece);
        piece->release();
        if (!goOn)
            return;
    }
}

// Unlike forEachEquipment, this visits the equipment of every page, and no costumes.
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

// Searches all equipment pages. The out parameters are optional and written only on a match, so
// they keep their old values when the result is false.
bool MyPlayer::isBodyEquipmentWithIK(unsigned ik, EquipType* slot, int* page) const
{
    if (ik == 0)
        return false;
    for (int i = 0; i < HERO_EQUIP_PAGES * EQUIP_SLOT_COUNT; ++i) {
        if (_equipments[i] && _equipments[i]->getIndexKey() == ik) {
            // The array holds the pages one after another. With 10 slots a page, index 13 would be
            // slot 3 of page 1.
            if (slot)
                *slot = EquipType(i % EQUIP_SLOT_COUNT);
            if (page)
                *page = i / EQUIP_SLOT_COUNT;
            return true;
        }
    }
    return false;
}

// Null stands both for a page or slot out of range and for an empty place.
Equipment* MyPlayer::getPageEquipment(int page, EquipType slot) const
{
    if (page < 0 || page >= HERO_EQUIP_PAGES || !isValidSlot(slot))
        return nullptr;
    return _equipments[page * EQUIP_SLOT_COUNT + slot];
}

unsigned MyPlayer::addFashion(int page, Equipment* equip)
{
    // The result 0 means either that nothing was put on or that the place was empty before.
    if (page < 0 || page >= PLAYER_FASHION_PAGES || !equip || !equip->getTemplate())
        return 0;
    Equipment*& place = _fashions[page * EQUIP_SLOT_COUNT + equip->getTemplate()->getEquipType()];
    unsigned replaced = place ? place->getIndexKey() : 0;
    // The new piece is retained before the old one is released: if both are the same object, the
    // other order could destroy it.
    equip->retain();
    engine::safeRelease(place);
    place = equip;
    return replaced;
}

// Returns the page the costume was on, or -1 when no page has it.
int MyPlayer::removeFashion(unsigned ik)
{
    for (int i = 0; i < PLAYER_FASHION_PAGES * EQUIP_SLOT_COUNT; ++i) {
        if (!_fashions[i] || _fashions[i]->getIndexKey() != ik)
            continue;
        // The costume is let go before the effects and attributes are worked out again, so that
        // they no longer count it.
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
        // The place is emptied first, so nothing called by removeEntity can find the piece there,
        // and the held reference keeps it alive until that call is done.
        Equipment* held = piece;
        piece = nullptr;
        EntityMgr::singleton()->removeEntity(held);
        held->release();
    }
}

// A piece on any equipment page counts as worn, not just one on the page in use.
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
        // The page is read anew at each slot and a piece is not touched after its callback, so the
        // callback may take it off.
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
    // Gold is tested first, so a player short of both gets 101 and not 103.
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

// A piece without a template counts as no costume, and the checks that use this go on with it.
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
    // Levels up to 5 may be intensified; from 6 on the answer is 206.
    if (equip->getIntensifyLevel() > 5)
        return 206;
    bool ok = false;
    engine::Dictionary* costs = ScriptMgr::singleton()->calEquipmentIntensify(equip, &ok);
    // The costs are read only when the script succeeded, otherwise the operation is refused with
    // kNoCost.
    return ok ? checkCosts(costs) : kNoCost;
}

int MyPlayer::checkRemouldCondition(Equipment* equip, int lockCount)
{
    // At least one lock must be asked for; a count of 0 is refused with 2 like a missing piece.
    MYLIB_CHECK_RETURN(equip && lockCount > 0, 2);
    if (isFashionPiece(equip))
        return 288;
    bool ok = false;
    engine::Dictionary* costs = ScriptMgr::singleton()->calEquipmentRemould(equip, lockCount, &ok);
    return ok ? checkCosts(costs) : kNoCost;
}

// Answers two questions: a negative affix asks whether the piece can be recast at all, an index
// from 0 asks whether that affix can be recast and paid for.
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
    // Only one affix of a piece may be recast. Once affix 1 has been, asking for 0 or 2 gives 211,
    // while 1 may be recast again.
    for (int i = 0; i < equip->getAffixCount(); ++i)
        if (i != affix && equip->getAffixWithIndex(i)->getRecastCount() > 0)
            return 211;
    bool ok = false;
    engine::Dictionary* costs = ScriptMgr::singleton()->calEquipmentRecast(equip, affix, &ok);
    return ok ? checkCosts(costs) : kNoCost;
}

// Without gems this only tells whether the piece has a socket. Otherwise gems must point to at
// least three ids, where 0 means no gem for that place.
int MyPlayer::checkInlayCondition(Equipment* equip, const unsigned* gems)
{
    MYLIB_CHECK_RETURN(equip, 2);
    const int sockets = equip->getInlaySpace();
    if (sockets < 1)
        return 216;
    if (!gems)
        return 0;
    // The second gem needs two sockets and the third needs three: with two sockets, a third id
    // other than 0 gives 3. The first gem is covered by the test for one socket above.
    if ((gems[1] != 0 && sockets <= 1) || (gems[2] != 0 && sockets <= 2))
        return 3;
    bool ok = false;
    engine::Dictionary* costs = ScriptMgr::singleton()->calEquipmentInlay(equip, gems, &ok);
    return ok ? checkCosts(costs) : kNoCost;
}

// Only equipment of quality 2 to 4 can be broken up, and it must be in the bag, unlocked. The
// order of the tests decides the code: a piece both locked and worn gives 266.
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
    // The same search proves that the player has the piece and tells whether it is worn.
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
    // The forging is played through on a scratch bag, so that materials are taken in turn. If two
    // entries ask for 3 of the same id and 5 are held, the first leaves 2 and the second gives
    // 261.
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
    // The output is tried after the materials are out, so an entry they emptied can take it even
    // when the bag was full.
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

// The scarcest material decides: holding 10 and 5 with needs of 3 and 2 gives 3 and 2, so the
// result is 2. The price and the room in the bag are left to checkForge. A recipe without
// materials gives the highest int.
int MyPlayer::calForgeCountWithRecipe(unsigned recipeID) const
{
    RecipeTemplate* recipe = EntityMgr::singleton()->getTemplate<RecipeTemplate>(recipeID);
    if (!recipe)
        return 0;
    int count = std::numeric_limits<int>::max();
    for (const GameAsset& material : recipe->getMaterailVector()) {
        const int held = _package->findItemNumberWithID(material.id);
        // A need of 0 or less makes the count 0, which also keeps the division from a zero
        // divisor.
        count = std::min(count, material.count <= 0 ? 0 : held / material.count);
        if (count == 0)
            break;
    }
    return count;
}

// Tests the price first, then a recipe the player already owns, then the room in the bag; the
// first failure gives the code.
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
    // For a recipe scroll the parameter is the id of the recipe it teaches, and a known recipe is
    // not sold again.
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

// Bag

int MyPlayer::checkObtainItem(Item* item, Package* package) const
{
    MYLIB_CHECK_RETURN(item, 2);
    if (!package)
        package = _package;
    // Capacity is counted in entries, not units, and comes from the player's pages even when a
    // scratch bag is passed in.
    int capacity = saturate(int64_t(_pack_page) * PACKAGE_PAGE_SIZE);
    // One free entry is enough here whatever the item's count, which is why forEachAssetStack
    // first cuts large amounts into stacks.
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
        // Stacks with a different getOnlyEndless value do not count as room. An entry already
        // above the stack size adds 0 and does not reduce the room of the others.
        if (entry->getTemplateID() == item->getTemplateID() && entry->getOnlyEndless() == item->getOnlyEndless())
            room += std::max(0, stack - entry->getCount());
        return true;
    });
    // With stacks of 99 and entries of 90 and 80, the room is 9 plus 19, so 28 units fit and 30
    // give 200.
    return room >= 1 && room >= item->getCount() ? 0 : 200;
}

// Stricter than checkObtainItem: in a full warehouse a single entry must take the whole item. With
// stacks of 99 and entries of 80 and 75, 30 units give 214, though the room of both together would
// do.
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
        // Stops at the first entry that fits, so that a later one cannot set room back to false.
        return !room;
    });
    return room ? 0 : 214;
}

// Returns the entry that now holds the units, which may be an older stack and not the item passed
// in. Room is not checked here; callers use checkObtainItem first.
Item* MyPlayer::addNewItemToPackage(AssetOpType reason, Item* item)
{
    MYLIB_CHECK_RETURN(item, nullptr);
    // Held so that a fully poured item lives to the end of this call.
    item->retain();
    // Read before the item is added, since pouring it into other stacks lowers its count and the
    // log needs the full amount.
    const int count = item->getCount();
    const unsigned id = item->getTemplateID();
    Item* entry = _package->addItem(item, true, nullptr);
    entry->setNew(true);
    // Units left in the item mean that it became an entry of its own and needs registering; a
    // fully poured one does not.
    if (item->getCount() > 0)
        EntityMgr::singleton()->addEntity(item);
    forEachDailyTask([entry](Task* task) {
        task->onObtainItem(entry);
        return true;
    });
    _map_record->addGainItem(item->getIndexKey());
    ItemTemplate* temp = entry->getTemplate();
    const unsigned entryID = entry->getTemplateID();
    // An item usable in the tower takes the first empty quick slot, unless its id is already on
    // the bar. An id of 0 is left out because 0 marks an empty slot.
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

// Takes units from the bag alone and removes the entities of the entries reported back. With
// removed given, those items are collected there for the caller.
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
        // Collected before the entity is removed, so that the list's reference keeps the item
        // alive.
        if (removed)
            removed->pushBack(item);
        EntityMgr::singleton()->removeEntity(item);
    }
    // The log gets what really left the bag, which may be less than was asked.
    const int taken = before - _package->findItemNumberWithID(templateId);
    // Asking for 5 when 3 are held logs -3. The total logged beside it also counts a worn piece.
    GameStat::singleton()->changeAsset(reason, ASSET_ITEM, templateId, -taken, findItemCountWithID(templateId));
}

// Removes one item by its key, looking at the worn pieces first and at the bag only when none
// matched. Whichever place had it, this method ends up with the reference and releases it last.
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
        // The slot is already empty here, so the attributes no longer include the piece.
        if (found)
            adjustAttrib();
    }
    if (!found && fromBag)
        _package->removeItemWithIK(ik, true, &found);
    if (!found)
        return;
    // The id and count are taken while the item is still registered, because the log is written
    // after its removal.
    const unsigned id = found->getTemplateID();
    const int count = found->getCount();
    EntityMgr::singleton()->removeEntity(found);
    GameStat::singleton()->changeAsset(reason, ASSET_ITEM, id, -count, findItemCountWithID(id));
    found->release();
}

void MyPlayer::clearAllItemsInPackage()
{
    // The entities go first, while the bag can still list them; after clearAllItems there would be
    // nothing to walk.
    _package->forEachItem([](Item* item) {
        EntityMgr::singleton()->removeEntity(item);
        return true;
    });
    _package->clearAllItems();
}

bool MyPlayer::haveEnoughItems(const std::vector<GameAsset>& costs) const
{
    // The bag is walked once and summed per id in 64 bits, so many stacks of one id cannot
    // overflow the total.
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
        // An id that is not in the bag counts as 0 held.
        if ((it == held.end() ? 0 : it->second) < cost.count)
            return false;
    }
    return true;
}

// Shared by the bag and the warehouse: pages is the number already open, and the price is worked
// out from it. At maxPages the answer is 218 before a price is asked for.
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

// Searches all worn pages, then the bag; costumes and the warehouse are not searched. The flag is
// cleared first, so it is valid even when nothing is found.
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
    // The list holds its own references, so the items found outlive a later change of the bag.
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

// The bag's units plus one if the id is worn: 3 in the bag and one on the body give 4. The loop
// ends at the first worn match.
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
    // The space is negative when the bag holds more entries than its pages allow, and that counts
    // as full too.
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

// Each call counts one drop, whatever the second argument is, and the count stops at the highest
// int.
void MyPlayer::addItemDropCount(unsigned templateId, int)
{
    _item_drops[templateId] = SaturatingAdd<int>(_item_drops[templateId], 1);
}

void MyPlayer::setShortcutItemID(int slot, unsigned templateId)
{
    if (slot < 0 || slot > 2)
        return;
    // An id stays in one slot at most: with 5, 7 and 0 on the bar, setting slot 2 to 5 gives 0, 7
    // and 5.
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
    // The same effect may be added here more than once; addTowerBuff is the one that refuses a
    // repeated effect id.
    if (!effect)
        return;
    (toFloorList ? _floor_buffs : _tower_buffs).pushBack(effect);
}

void MyPlayer::addTowerBuff(EquipEffect* effect, bool toFloorList)
{
    if (!effect)
        return;
    engine::RefVector<EquipEffect>& list = toFloorList ? _floor_buffs : _tower_buffs;
    // Only the chosen list is searched, so the same effect id may be in the other one.
    for (EquipEffect* held : list)
        if (held->getEffectID() == effect->getEffectID())
            return;
    list.pushBack(effect);
}

void MyPlayer::removeItemBuff(EquipEffect* effect)
{
    // The tower list is tried only when the floor list did not have the effect.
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
        // The walk runs over a copy, so a callback may add or remove buffs. A buff removed
        // meanwhile is still visited, and the tower list is copied only after the floor list is
        // done.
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
        // Returning false on a match ends the walk, so that a later buff cannot overwrite found.
        return !found;
    });
    return found;
}
