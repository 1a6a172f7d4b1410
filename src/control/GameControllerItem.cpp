// The bag's, the warehouse's and the shop's commands: page unlocks (reported to the server for
// confirmation), selling, locking, moving items between bag and warehouse and refreshing a shop.
#include "src/control/GameController.h"

#include <algorithm>
#include <limits>

#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/ItemEffectMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/player/Shop.h"
#include "src/model/world/Entity.h"
#include "src/platform/GameStat.h"

namespace
{

constexpr float kNoticeSeconds = 3.0f;

// The costume page costs by the pages already unlocked.
constexpr int kFashionGoldPages = 3;
// Indexed by pages minus kFashionGoldPages: with 3 pages open the next costs 200000, with 4 it
// costs 400000 and with 5 it costs 600000.
constexpr int kFashionGoldCosts[3] = { 200000, 400000, 600000 };
constexpr int kFashionDiamondCost = 3000;
// The price for page counts outside 3 to 11. It acts as the upper limit, because
// feedbackUnlockFashion asks only whether the player can pay.
constexpr int kFashionUnreachableCost = 99999999;

// Clamps a 64-bit sum into the range of int instead of letting the conversion wrap: 3000000000
// becomes 2147483647.
int saturated(int64_t value)
{
    return int(
        std::max<int64_t>(std::numeric_limits<int>::min(), std::min<int64_t>(value, std::numeric_limits<int>::max())));
}

} // namespace

// ---- page unlocks ---------------------------------------------------------------------------------

int GameController::unlockPage(int condition, int pages, AssetOpType reason, bool warehouse)
{
    // The caller has already run its own check and passes the answer in; a non-zero code goes back
    // unchanged with nothing charged.
    if (condition != 0)
        return condition;
    bool ok = false;
    GameAsset cost = ScriptMgr::singleton()->calUnlockPackageCost(pages, &ok);
    // Only gold and diamonds buy pages; a negative price is no price.
    if (!ok || (cost.type != ASSET_GOLD && cost.type != ASSET_DIAMOND))
        return 6;
    // Asked before anything is charged, so a full queue refuses the unlock while the assets and
    // the page count are still untouched.
    if (checkQueueFull())
        return CHECK_QUEUE_FULL_CODE;
    // A count of -50 becomes 0 and the page is free; subtracting a negative price would raise the
    // balance instead.
    cost.count = std::max(0, cost.count);
    if (!_my_player->haveEnoughAssets(cost))
        return cost.type == ASSET_GOLD ? 101 : 103;
    if (cost.count > 0)
        _my_player->subAsset(reason, cost, true);
    if (warehouse)
        _my_player->setWarehousePage(pages + 1);
    else
        _my_player->setPackPage(pages + 1);
    // The report carries the page count before the purchase and the diamonds spent, 0 for a gold
    // price. With 2 pages and a price of 300 diamonds the count is now 3, and the report says page
    // 2, diam 300.
    sendUnlockPackage(pages, cost.type == ASSET_DIAMOND ? cost.count : 0);
    return 0;
}

int GameController::feedbackUnlockPackage()
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    return unlockPage(_my_player->checkUnlockPackage(), _my_player->getPackPage(), ASSET_OP_UNLOCK_PACKAGE, false);
}

int GameController::feedbackUnlockWarehouse()
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    return unlockPage(
        _my_player->checkUnlockWarehouse(), _my_player->getWarehousePage(), ASSET_OP_UNLOCK_WAREHOUSE, true);
}

// Bag and warehouse unlocks share this report. It is queued first and the queue is sent
// afterwards; release() gives up the reference that new created here.
void GameController::sendUnlockPackage(int pagesBefore, int diamond)
{
    auto* json = new JsonObject();
    json->setDictInt32("page", pagesBefore);
    json->setDictInt32("diam", diamond);
    addCheckMessage(int(MsgMap::singleton()->getMsgNumber("S_UNLOCK_PACKAGE")), json);
    json->release();
    sendCheckMessages();
}

// Prices the next costume page without changing anything. Without a player the count is taken as
// 0, which falls through to the unreachable price.
GameAsset GameController::getUnlockFashionCost() const
{
    const int pages = _my_player ? _my_player->getFashionPage() : 0;
    if (pages >= kFashionGoldPages && pages < kFashionGoldPages + 3)
        return GameAsset(ASSET_GOLD, 0, kFashionGoldCosts[pages - kFashionGoldPages]);
    if (pages >= 6 && pages <= 11)
        return GameAsset(ASSET_DIAMOND, 0, kFashionDiamondCost);
    return GameAsset(ASSET_DIAMOND, 0, kFashionUnreachableCost);
}

int GameController::feedbackUnlockFashion()
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    const GameAsset cost = getUnlockFashionCost();
    if (!_my_player->haveEnoughAssets(cost))
        return cost.type == ASSET_GOLD ? 101 : cost.type == ASSET_DIAMOND ? 103 : 104;
    // Unlike unlockPage, this queues no report for the server and so needs no check of the queue.
    _my_player->subAsset(ASSET_OP_UNLOCK_FASHION_PAGE, cost, true);
    _my_player->setFashionPage(_my_player->getFashionPage() + 1);
    notifyPlayerAssetChange();
    return 0;
}

// ---- selling and locking --------------------------------------------------------------------------

int GameController::feedbackSellItems(const std::vector<unsigned>& itemIKs, int* gold)
{
    // Cleared before the first return, so a refused sale leaves the caller with 0 and not with an
    // old figure.
    if (gold)
        *gold = 0;
    MYLIB_CHECK_RETURN(_my_player, 2);
    // A first pass over the whole list before anything is sold: one locked item refuses the sale
    // with 266 while every item is still in place.
    for (unsigned ik : itemIKs) {
        Item* item = _my_player->findItemWithIK(ik, nullptr);
        if (item && item->isLocked())
            return 266;
    }
    int64_t earned = 0;
    for (unsigned ik : itemIKs) {
        // Worn pieces are not sold: only what lies in the bag.
        Item* item = _my_player->getPackage()->findItemWithIK(ik);
        // An identity not found in the bag is skipped. That also covers one listed twice: the
        // first round removed it, so it is paid for once.
        if (!item)
            continue;
        // Reckoned in 64 bits and before the removal, while the item can still be read. A price of
        // 50000 for 99999 pieces is 4999950000, more than an int holds. Negative prices or counts
        // add 0.
        earned += int64_t(std::max(0, item->getSellGold())) * std::max(0, item->getCount());
        _my_player->removeItemFromBodyAndPackage(ASSET_OP_SELL_ITEM, ik, false, true);
    }
    // The gold is added once for the whole sale, cut to what an int holds; the same figure goes to
    // the caller.
    const int received = saturated(earned);
    if (received > 0) {
        _my_player->addGold(ASSET_OP_SELL_ITEM, received);
        notifyPlayerAssetChange();
    }
    notifyPackageChange();
    if (gold)
        *gold = received;
    if (isInEndlessMap()) {
        // One point for each entry of the list, not for each piece of a stack: a list of 5 entries
        // adds 5 to both scores.
        const int listed = saturated(int64_t(itemIKs.size()));
        _my_player->addEndlessScore(listed);
        _my_player->addSellScore(listed);
        notifyAddEndlessScore(listed, _my_player->getIndexKey());
    }
    return 0;
}

void GameController::feedbackLockItem(unsigned itemIK, bool locked)
{
    // Identity 0 stands for no item. The lookup goes through the entity manager and not the bag,
    // so a worn piece can be locked too; hence both notifications below.
    Item* item = itemIK ? EntityMgr::singleton()->getEntity<Item>(itemIK) : nullptr;
    if (!item)
        return;
    item->setLocked(locked);
    notifyPackageChange();
    notifyEquipmentChange(false);
}

// ---- bag and warehouse ----------------------------------------------------------------------------

int GameController::moveItem(unsigned itemIK, bool intoWarehouse)
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    Package* from = intoWarehouse ? _my_player->getPackage() : _my_player->getWarehouse();
    Package* to = intoWarehouse ? _my_player->getWarehouse() : _my_player->getPackage();
    Item* item = from->findItemWithIK(itemIK);
    // The item may be null here. The lines below use it without another test, so they rely on the
    // check answering non-zero for null.
    const int ret = intoWarehouse ? _my_player->checkPutItemInWarehouse(item) : _my_player->checkObtainItem(item);
    MYLIB_CHECK_RETURN(ret == 0, ret);
    // Template and count are noted before the move, because pouring the item into a stack on the
    // other side can bring its own count down to 0.
    const unsigned id = item->getTemplateID();
    const int count = item->getCount();
    item = nullptr;
    // The removed item comes back through the out parameter and has to stay alive until addItem
    // and the count test are done; the release() below ends that hold.
    from->removeItemWithIK(itemIK, true, &item);
    to->addItem(item, true, nullptr);
    // Poured whole into a stack there: the entry itself is gone.
    if (item->getCount() <= 0)
        EntityMgr::singleton()->removeEntity(item);
    item->release();
    notifyPackageChange();
    // Booked from the bag's side: 20 pieces put into the warehouse count as -20, the same 20 taken
    // back as 20. The last value is the count after the move.
    GameStat::singleton()->changeAsset(
        ASSET_OP_WAREHOUSE, ASSET_ITEM, id, intoWarehouse ? -count : count, _my_player->findItemCountWithID(id));
    return 0;
}

int GameController::feedbackPutItemInWarehouse(unsigned itemIK)
{
    return moveItem(itemIK, true);
}

int GameController::feedbackGetItemToPackage(unsigned itemIK)
{
    return moveItem(itemIK, false);
}

// ---- shop -----------------------------------------------------------------------------------------

int GameController::feedbackRefreshShop(int storage)
{
    MYLIB_CHECK_RETURN(_my_player && _shop, 2);
    // A counter at its cap ends the call with 0 before any diamond is taken or the shop is
    // changed.
    if (counterAtCap(_my_player->getRefreshShopCount(), 326))
        return 0;
    MYLIB_CHECK_RETURN(storage >= 0 && storage < SHOP_STORAGE_COUNT, 2);
    // Floored at 0, since the price is negated for the charge below and a negative one would add
    // diamonds.
    const int price = std::max(0, _shop->getRefreshGoodsDiamond());
    if (_my_player->getDiamond() < price)
        return 103;
    if (price > 0)
        _my_player->addDiamond(ASSET_OP_REFRESH_SHOP, -price);
    _my_player->setRefreshShopCount(nextUseCount(_my_player->getRefreshShopCount()));
    // The save comes last, so that the charge, the counter and the new goods are all in place when
    // it is made.
    _shop->refreshShop(storage, getItemDropLevel());
    notifyPlayerAssetChange();
    save();
    return 0;
}

int GameController::feedbackBuyShopGoods(unsigned goodsIK, GameAsset* price)
{
    MYLIB_CHECK_RETURN(_my_player && _shop, 2);
    Goods* goods = goodsIK ? EntityMgr::singleton()->getEntity<Goods>(goodsIK) : nullptr;
    const int ret = _my_player->checkBuyGoods(goods);
    MYLIB_CHECK_RETURN(ret == 0, ret);
    GameAsset cost = goods->getCost();
    // The price is turned into a change of the balance: 500 becomes -500. The caller's price
    // receives this negative figure as well.
    cost.count = saturated(-int64_t(std::max(0, cost.count)));
    if (cost.count != 0)
        _my_player->addAsset(ASSET_OP_BUY_ITEM, cost, true);
    if (price)
        *price = cost;
    // The goods leaves the shop below: hold it and its item until the end.
    goods->retain();
    // Goods that carry an item hand over that very item; otherwise the template says which asset
    // to add and how many.
    if (Item* item = goods->getItem()) {
        _my_player->addNewItemToPackage(ASSET_OP_BUY_ITEM, item);
        notifyPackageChange();
    } else if (GoodsTemplate* temp = goods->getTemplate()) {
        _my_player->addAsset(ASSET_OP_BUY_ITEM, GameAsset(temp->_asset_type, temp->_item_id, temp->_stack), true);
    }
    _shop->removeGoodsWithIK(goodsIK);
    goods->release();
    if (isInEndlessMap()) {
        _my_player->addEndlessScore(3);
        _my_player->addBuyScore(3);
        notifyAddEndlessScore(3, _my_player->getIndexKey());
    }
    return 0;
}

// ---- equipment and costumes -----------------------------------------------------------------------

int GameController::feedbackRemoveEquipment(EquipType slot)
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    Equipment* piece = _my_player->getEquipmentWithType(slot);
    if (!piece)
        return 2;
    // Asked while the piece is still worn, so a bag without room leaves the equipment as it was.
    const int ret = _my_player->checkObtainItem(piece);
    if (ret != 0)
        return ret;
    const bool body = piece->needChangeBody();
    // Into the bag first, out of the slot second: the piece has a holder at every moment of the
    // move.
    _my_player->getPackage()->addItem(piece, true, nullptr);
    _my_player->removeEquipment(slot);
    notifyPackageChange();
    notifyEquipmentChange(body);
    return 0;
}

int GameController::feedbackChangeFashion(unsigned equipIK, int page)
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    // Only a costume of the bag is put on: the bag gives it up for the one it replaces.
    auto* piece = dynamic_cast<Equipment*>(_my_player->getPackage()->findItemWithIK(equipIK));
    if (!piece || page < 0 || page >= PLAYER_FASHION_PAGES || !piece->getTemplate()
        || !piece->getTemplate()->isFashion())
        return 2;
    // Held because the bag gives the piece up below, while needChangeBody() is still asked of it
    // afterwards.
    piece->retain();
    const unsigned replacedIK = _my_player->addFashion(page, piece);
    Item* replaced = replacedIK ? EntityMgr::singleton()->getEntity<Item>(replacedIK) : nullptr;
    // The new costume leaves the bag before the replaced one enters, so the exchange also works
    // with a full bag.
    _my_player->getPackage()->removeItemWithIK(equipIK, true, nullptr);
    if (replaced)
        _my_player->getPackage()->addItem(replaced, true, nullptr);
    notifyPackageChange();
    // The body changes only when the page in use was altered: a costume put on page 2 while page 0
    // is shown passes false.
    notifyEquipmentChange(page == _my_player->getCurFashionPage() && piece->needChangeBody());
    piece->release();
    return 0;
}

int GameController::feedbackRemoveFashion(unsigned equipIK)
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    if (_my_player->isPackageFull())
        return 200;
    auto* piece = equipIK ? EntityMgr::singleton()->getEntity<Equipment>(equipIK) : nullptr;
    if (!piece)
        return 2;
    // Held across the change, since the costume page lets go of the piece before the bag takes it.
    piece->retain();
    const int page = _my_player->removeFashion(equipIK);
    // A piece that no costume page holds is not taken off into the bag a second time.
    if (page < 0) {
        piece->release();
        return 2;
    }
    _my_player->getPackage()->addItem(piece, true, nullptr);
    notifyPackageChange();
    notifyEquipmentChange(piece->needChangeBody() && page == _my_player->getCurFashionPage());
    piece->release();
    return 0;
}

int GameController::feedbackSetCurFashion(int page)
{
    // Choosing the page already in use resets nothing and still answers 0; feedbackSetCurEquipment
    // works the same way.
    if (_my_player && page != _my_player->getCurFashionPage()) {
        _my_player->setCurFashionPage(page);
        onPageSwitched();
    }
    return 0;
}

int GameController::feedbackSetCurEquipment(int page)
{
    if (_my_player && page != _my_player->getCurEquipPage()) {
        _my_player->setCurEquipPage(page);
        onPageSwitched();
    }
    return 0;
}

// Shared by the costume and the equipment page switch: the passive skill effects are reset first,
// so the notification goes out with the new state in place.
void GameController::onPageSwitched()
{
    _my_player->resetPassiveSkillEffect();
    notifyEquipmentChange(true);
}

// ---- using items ----------------------------------------------------------------------------------

int GameController::feedbackUseItem(unsigned itemIK, bool* changed)
{
    if (changed)
        *changed = false;
    // Only what lies in the bag is used or put on.
    Item* item = _my_player ? _my_player->getPackage()->findItemWithIK(itemIK) : nullptr;
    MYLIB_CHECK_RETURN(item, 252);
    if (auto* piece = dynamic_cast<Equipment*>(item)) {
        // A costume needs a page to go to, which this call does not have; feedbackChangeFashion
        // takes one.
        if (piece->getTemplate() && piece->getTemplate()->isFashion())
            return 287;
        piece->retain();
        const unsigned replacedIK = _my_player->addEquipment(piece, true);
        auto* replaced = replacedIK ? EntityMgr::singleton()->getEntity<Equipment>(replacedIK) : nullptr;
        // The replaced piece may be null, when the slot was free, so the helpers that accept null
        // hold and release it.
        engine::safeRetain(replaced);
        // A replaced piece decides whether the body changes; the new piece is asked only when the
        // slot was empty.
        const bool body = replaced ? replaced->needChangeBody() : piece->needChangeBody();
        // Removed first, so that the replaced piece finds a free place even in a full bag.
        _my_player->getPackage()->removeItemWithIK(itemIK, true, nullptr);
        if (replaced)
            _my_player->getPackage()->addItem(replaced, true, nullptr);
        if (changed)
            *changed = body;
        notifyPackageChange();
        notifyEquipmentChange(body);
        engine::safeRelease(replaced);
        piece->release();
        return 0;
    }
    // Template and type are copied out because the callback below can run later, when the item may
    // be gone; it captures these values and not the item.
    const unsigned id = item->getTemplateID();
    auto* temp = dynamic_cast<ConsumableTemplate*>(item->getTemplate());
    const int type = temp ? int(temp->getType()) : 0;
    const int code = ItemEffectMgr::singleton()->use(id, changed, [this, id, type](bool done, int result) {
        // A use that was not completed consumes nothing. Of the completed ones, result 0 consumes
        // the item, 1 and 8 stay silent and other codes are shown.
        if (!done)
            return;
        if (result == 0)
            finishUseItem(id, type);
        else if (result != 1 && result != 8)
            FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(result), kNoticeSeconds);
    });
    // A non-zero code goes back with the item still in the bag.
    if (code != 0)
        return code;
    finishUseItem(id, type);
    return 0;
}

void GameController::finishUseItem(unsigned templateID, int type)
{
    // This item stays in the bag after its use.
    constexpr unsigned kKeptAfterUse = 400052;
    if (!_my_player || templateID == kKeptAfterUse)
        return;
    // The skill reset takes its item from the bag itself.
    auto* temp = EntityMgr::singleton()->getTemplate<ConsumableTemplate>(templateID);
    // Removing one here as well would cost two items for a single use.
    if (temp && temp->getUsage() == ITEM_USAGE_RESET_SKILL)
        return;
    // Taken by template and not by identity, one piece for each use: of 5 in the bag 4 stay.
    _my_player->removeItemFromPackage(ASSET_OP_USE_ITEM, templateID, 1, nullptr);
    notifyPackageChange();
    if (type == 44 && templateID != 400040 && templateID != 400041)
        save();
}
