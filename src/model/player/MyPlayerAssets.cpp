// The player's gold, diamonds and experience, and assets of any kind given or taken: gold and
// diamonds stop at PLAYER_ASSET_CAP, items go into the bag in stacks while it has room, and every
// change is logged with its reason.
#include "src/model/player/MyPlayer.h"

#include <algorithm>
#include <limits>

#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/MyPlayerParts.h"
#include "src/platform/GameStat.h"

using myplayer_parts::saturate;

namespace
{

// The sum in 64 bits, held at the cap when it grows (an amount already above the cap is kept).
int capAsset(int current, int n)
{
    // Adding in 64 bits keeps two large ints from overflowing before the limit is applied.
    const int64_t value = int64_t(current) + n;
    // With a cap of 1000, 990 plus 50 gives 1000 and 1200 plus 50 stays 1200: a gain neither
    // passes the cap nor cuts what was already above it.
    if (n > 0)
        return saturate(std::max<int64_t>(current, std::min<int64_t>(value, PLAYER_ASSET_CAP)));
    return saturate(value);
}

} // namespace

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
    // The change is negative for spent gold and 0 for a gain at the cap, so the battle pass hears
    // of real gains only.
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

// The out pointers may be null. An amount of 0 returns before they are written, so a caller sets
// its variables first, as addAsset does.
void MyPlayer::addExp(AssetOpType reason, int amount, int* oldLevel, int* newLevel)
{
    if (amount == 0)
        return;
    int before = _level;
    int64_t exp = int64_t(_exp) + amount;
    int level = _level;
    int need = getLevelUpExp(level);
    // If two levels need 100 and 150, 80 held plus 200 gives 280, then 180, then 30, with two
    // levels gained. A need below 1 ends the loop, which would otherwise not finish.
    while (need >= 1 && exp >= need) {
        exp -= need;
        ++level;
        need = getLevelUpExp(level);
    }
    _exp = need == 0 ? 0 : saturate(exp);
    if (level != before) {
        _level = level;
        // The template of the new level goes in before the maxima are read, because _cur_hp and
        // _cur_mp are refilled from them.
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
    // The record and the log get the amount as given: _exp can fall when a level is paid for, so
    // its difference would not show the gain.
    _map_record->addGainExp(amount);
    GameStat::singleton()->changeAsset(reason, ASSET_EXP, 0, amount, _exp);
}

// Cuts the count into stacks, so 250 units with an overlap of 99 become 99, 99 and 52. Each stack
// is checked and placed before the next, so the next check sees the room already used. On an error
// the earlier stacks stay placed, and added tells how many units they hold.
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
        // The lowest int has no positive counterpart, so the test is made in 64 bits and that
        // count becomes the highest int.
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
    // When the bag fills midway, result is an error but some stacks are in; the player is told of
    // just those units.
    if (added > 0 && notify) {
        controller->notifyObtainAsset(GameAsset(ASSET_ITEM, asset.id, added));
        controller->notifyPackageChange();
    }
    return result;
}

// Taking is giving a negative count, so both share one path. The holdings are not checked here;
// haveEnoughAssets answers that beforehand.
int MyPlayer::subAsset(AssetOpType reason, const GameAsset& asset, bool notify)
{
    GameAsset negated = asset;
    negated.count = asset.count == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -asset.count;
    return addAsset(reason, negated, notify);
}

// The assets are tried together on one scratch bag, so they compete for room: with one free entry
// and two items that do not stack, the second gives 200. The first error ends the test.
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

// Items are counted in the bag alone, without worn pieces. Experience and unknown types cannot be
// paid with, so they give false.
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
