// The smithy's, the gem inlay's, the forge's and the decomposition's commands. Each one checks
// everything it needs before it changes anything: a refused command has taken nothing, the one
// exception being a failed strengthening roll, whose cost is spent.
#include "src/control/GameController.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/player/Shop.h"
#include "src/model/player/Task.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/Entity.h"

namespace
{

constexpr float kNoticeSeconds = 3.0f;

// Narrows a 64-bit value to int by saturating instead of wrapping: 3000000000 becomes 2147483647.
// Callers do their sums in int64_t first and narrow only the result.
int clampInt(int64_t value)
{
    return int(
        std::max<int64_t>(std::numeric_limits<int>::min(), std::min<int64_t>(value, std::numeric_limits<int>::max())));
}

// The price of a key of a formula's answer; a negative price is no price.
int priceOf(engine::Dictionary* costs, const char* key)
{
    return std::max(0, costs->intForKey(key));
}

// Takes the amounts by adding their negatives and skips zero ones. It doesn't check the purse, so
// the caller must have compared the prices with the player's gold and diamonds beforehand.
void payPrices(MyPlayer* player, AssetOpType reason, int gold, int diamond)
{
    if (gold > 0)
        player->addGold(reason, -gold);
    if (diamond > 0)
        player->addDiamond(reason, -diamond);
}

// Reads up to n integers separated by commas; false when the text holds fewer or anything else.
bool readIntegers(const std::string& text, int* out, int n)
{
    // The text must hold exactly n numbers: for n = 2, "10,20" is read, while "10", "10,20,30" and
    // an empty text are refused. On false, out may already hold the first numbers, so the caller
    // must not use it.
    const char* p = text.c_str();
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        // strtoll leaves errno alone when it succeeds, so an ERANGE left by an earlier call would
        // otherwise look like a failure of this one.
        errno = 0;
        const long long value = std::strtoll(p, &end, 10);
        if (end == p || errno == ERANGE)
            return false;
        out[i] = clampInt(value);
        p = end;
        if (i + 1 < n) {
            if (*p != ',')
                return false;
            ++p;
        }
    }
    // Anything left after the last number, even a space or a comma, makes the whole text invalid.
    return *p == '\0';
}

// A draw between the two bounds, both included, in whichever order they come.
int64_t drawBetween(int a, int b)
{
    // The bounds 5 and 2 give low = 2 and span = 4, so the remainder 0 to 3 yields 2 to 5. Equal
    // bounds give a span of 1 and that value itself.
    const int64_t low = std::min(a, b);
    // One bound is widened before the subtraction because the distance between two ints can exceed
    // an int. The added one makes the upper bound reachable and keeps the modulo below away from
    // zero.
    const uint64_t span = uint64_t(std::llabs(int64_t(b) - a)) + 1;
    return low + int64_t(engine::arc4random() % span);
}

// A count the formulas or the tables give, held to one stack of the item.
int stackCount(Item* item, int count)
{
    // An item without a template, or with an overlap below one, counts as having a stack of one.
    const int stack = std::max(1, item->getTemplate() ? item->getTemplate()->getOverlap() : 1);
    if (count > stack)
        OutputString(OUTPUT_WARNING, 12, "item %u: count %d held to its stack %d", item->getTemplateID(), count, stack);
    // The result is at least one: with a stack of 99, a count of 120 gives 99 and a count of 0
    // gives 1.
    return std::max(1, std::min(count, stack));
}

// Looks the key up among all entities, not in the player's bag, so a result doesn't prove that the
// player holds the item. Callers that spend it must check that themselves. Key 0 means an empty
// slot and gives null.
Consumable* consumableOf(unsigned ik)
{
    return ik ? EntityMgr::singleton()->getEntity<Consumable>(ik) : nullptr;
}

} // namespace

// Tells whether a use counter has reached its cap and, if so, shows the text of the given code.
// The commands that ask this return 0 in that case without changing anything, so the floating
// message is what tells the player.
bool GameController::counterAtCap(int count, int code)
{
    if (count < PLAYER_USE_COUNTER_CAP)
        return false;
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), kNoticeSeconds);
    return true;
}

// Counts one use more but stops at the cap, so the counter can't overflow. A negative count is
// treated as zero and becomes 1.
int GameController::nextUseCount(int count)
{
    return count >= PLAYER_USE_COUNTER_CAP ? PLAYER_USE_COUNTER_CAP : std::max(0, count) + 1;
}

// Either takes both prices or takes nothing: 101 means too little gold, 103 too few diamonds. Call
// it after the command's other refusals, since nothing here can give the money back. The out
// pointers may be null and are written only on success.
int GameController::payCommandPrices(engine::Dictionary* answer, AssetOpType reason, int* gold, int* diamond)
{
    // The prices are asked again when the command runs: a script that answers more than its
    // condition saw is held to the player's purse.
    const int g = priceOf(answer, "gold");
    const int d = priceOf(answer, "diamond");
    if (g > _my_player->getGold())
        return 101;
    if (d > _my_player->getDiamond())
        return 103;
    // Both prices have been compared with the purse by now, so gold can't be taken for a command
    // that then fails for lack of diamonds.
    payPrices(_my_player, reason, g, d);
    if (gold)
        *gold = g;
    if (diamond)
        *diamond = d;
    return 0;
}

// Null covers a missing player, key 0, an unknown key and an item that isn't equipment, so the
// commands need just one check on the result. Commands that call this first also rely on it as
// their check for a player.
Equipment* GameController::findOwnEquipment(unsigned ik) const
{
    if (!_my_player || ik == 0)
        return nullptr;
    return dynamic_cast<Equipment*>(_my_player->findItemWithIK(ik, nullptr));
}

// ---- strengthening --------------------------------------------------------------------------------

int GameController::feedbackIntensify(unsigned equipIK, const unsigned stones[3], bool free)
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    if (counterAtCap(_my_player->getIntensifyCount(), 324))
        return 0;
    Equipment* equip = findOwnEquipment(equipIK);
    MYLIB_CHECK_RETURN(equip, 2);
    const int condition = _my_player->checkIntensifyCondition(equip);
    // A free strengthening ignores only the two codes for missing gold and diamonds; any other
    // condition still refuses it.
    if (condition != 0 && !(free && (condition == 101 || condition == 103)))
        return condition;
    // A paid strengthening is reported to the server: without room for the report it waits.
    if (!free && checkQueueFull())
        return CHECK_QUEUE_FULL_CODE;

    // The level is kept from before the roll: it picks the operation type for levels 0 to 5, so
    // that level 3 gives ASSET_OP_INTENSIFY_1 + 3, and it is the level reported to the server even
    // after a success.
    const int level = equip->getIntensifyLevel();
    const AssetOpType reason
        = level >= 0 && level <= 5 ? AssetOpType(ASSET_OP_INTENSIFY_1 + level) : ASSET_OP_INTENSIFY;
    bool ok = false;
    engine::Dictionary* answer = ScriptMgr::singleton()->calEquipmentIntensify(equip, &ok);
    if (!ok)
        return 6;

    // Stones are grouped by template, so two stones of one kind become one entry with count 2. The
    // check below then asks for both together instead of asking twice for one.
    std::vector<GameAsset> as;
    int64_t bonus = 0;
    for (int i = 0; i < 3; ++i) {
        const unsigned ik = stones ? stones[i] : 0;
        if (ik == 0)
            continue;
        // A key that names no stone adds nothing.
        Consumable* stone = consumableOf(ik);
        if (!stone || !stone->getTemplate())
            continue;
        bonus += stone->getTemplate()->getParam();
        auto same
            = std::find_if(as.begin(), as.end(), [&](const GameAsset& a) { return a.id == stone->getTemplateID(); });
        if (same != as.end())
            same->count += 1;
        else
            as.emplace_back(ASSET_ITEM, stone->getTemplateID(), 1);
    }
    // This must come before the payment: missing stones then refuse the command while gold and
    // diamonds are still untouched.
    MYLIB_CHECK_RETURN(_my_player->haveEnoughItems(as), 2);

    int gold = 0;
    int diamond = 0;
    int64_t chance = 100;
    if (!free) {
        const int refused = payCommandPrices(answer, reason, &gold, &diamond);
        if (refused != 0)
            return refused;
        // The script gives a fraction and the stones add whole points. A success of 0.25 with
        // stones worth 5 and 10 gives a chance of 25 + 15 = 40, so the draws 0 to 39 succeed.
        double success = answer->doubleForKey("success") * 100.0;
        if (!std::isfinite(success))
            success = 0;
        // Converting a double outside the integer's range is undefined, so the value is bounded
        // before the cast; infinities and NaN have already become 0.
        success = std::max(-1e9, std::min(success, 1e9));
        chance = bonus + int64_t(success);
    }
    // The stones are used up whatever the roll gives, and in a free strengthening too.
    for (const GameAsset& stone : as)
        _my_player->removeItemFromPackage(reason, stone.id, stone.count, nullptr);

    // The draw lies between 0 and 99, so a chance of 100 or more can't fail, which is how a free
    // strengthening succeeds every time. A chance of zero or less can't succeed.
    const int result = int64_t(engine::arc4random() % 100) < chance ? 0 : 207;
    ScriptMgr* scripts = ScriptMgr::singleton();
    if (result == 0) {
        for (int i = 0; i < equip->getBaseCount(); ++i) {
            // A base line whose text is missing or malformed keeps its present values, while the
            // level still rises.
            int values[2] = { 0, 0 };
            if (readIntegers(answer->valueForKey(StringWithFormat("base_%d", i)), values, 2))
                equip->setBaseAttribParam(i, values[0], values[1]);
        }
        equip->setIntensifyLevel(level + 1);
        _my_player->forEachDailyTask([](Task* task) {
            task->onIntensify();
            return true;
        });
        scripts->setAddIntensifyRate(0);
    } else {
        // Each failure adds 0.1 to the rate kept by the script manager, and a success puts it back
        // to 0.
        scripts->setAddIntensifyRate(scripts->getAddIntensifyRate() + 0.1f);
    }
    notifyPlayerAssetChange();
    notifyPackageChange();
    notifyPlayerAttribChange();
    notifyEquipmentChange(true);
    // A failed paid roll is reported as well, since its cost is spent. The report is queued before
    // the save further down, so that the save can hold it.
    if (!free)
        sendIntensifyEquip(equip->getQuality(), equip->getAttribLevel(), level, diamond, gold);
    // The use is counted for failed and free rolls too; only a refused command leaves the counter
    // alone.
    _my_player->setIntensifyCount(nextUseCount(_my_player->getIntensifyCount()));
    if (!isInTower())
        saveGame();
    return result;
}

void GameController::sendIntensifyEquip(int quality, int attribLevel, int levelBefore, int diamond, int gold)
{
    auto* json = new JsonObject();
    json->setDictInt32("cnt", levelBefore);
    json->setDictInt32("qual", quality);
    json->setDictInt32("lv", attribLevel);
    json->setDictInt32("gold", gold);
    json->setDictInt32("diam", diamond);
    addCheckMessage(int(MsgMap::singleton()->getMsgNumber("S_INTENSIFY_EQUIP")), json);
    // The queue entry took its own reference in addCheckMessage, so the one from new is given up
    // here; without this the document would never be freed.
    json->release();
    // This sends the whole queue except refused entries, so earlier reports still waiting for an
    // answer go out again along with the new one.
    sendCheckMessages();
}

// ---- remould --------------------------------------------------------------------------------------

int GameController::feedbackRemould(unsigned equipIK, const bool bases[2], const std::vector<bool>& affixes,
    std::map<std::string, std::string>* out, bool free)
{
    Equipment* equip = findOwnEquipment(equipIK);
    MYLIB_CHECK_RETURN(equip, 2);
    // One line of the piece picked for change. The key and index form the name under which the
    // script gives its bounds and the caller finds the result, such as "base_0" or "affix_2".
    struct Line {
        const char* key;
        int index;
        bool base;
    };
    // Marks beyond the lines the piece really has are dropped here, so the count that the
    // condition and the script receive covers existing lines only.
    std::vector<Line> chosen;
    for (int i = 0; i < 2; ++i)
        if (bases && bases[i] && i < equip->getBaseCount())
            chosen.push_back({ "base", i, true });
    for (std::size_t i = 0; i < affixes.size(); ++i)
        if (affixes[i] && int(i) < equip->getAffixCount())
            chosen.push_back({ "affix", int(i), false });
    const int count = int(chosen.size());
    if (!free) {
        const int condition = _my_player->checkRemouldCondition(equip, count);
        if (condition != 0)
            return condition;
    }
    // A free remould still needs something to change; the scripts' bounds are asked once more so
    // that a failing script refuses the command before anything is taken.
    MYLIB_CHECK_RETURN(count > 0, 2);
    bool ok = false;
    engine::Dictionary* answer = ScriptMgr::singleton()->calEquipmentRemould(equip, count, &ok);
    if (!ok)
        return 6;
    // Every chosen line needs its bounds: without them the remould cannot be made as asked.
    std::vector<std::array<int, 4>> lineBounds(chosen.size());
    // All bounds are read before the payment. Each text holds four integers: the lowest and
    // highest first parameter, then the lowest and highest second one.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const std::string key = StringWithFormat("%s_%d", chosen[i].key, chosen[i].index);
        if (!readIntegers(answer->valueForKey(key), lineBounds[i].data(), 4)) {
            OutputString(OUTPUT_ERROR, 12, "call error: CalEquipmentRemould gave no bounds for %s", key.c_str());
            return 6;
        }
    }
    if (!free) {
        const int refused = payCommandPrices(answer, ASSET_OP_REMOULD, nullptr, nullptr);
        if (refused != 0)
            return refused;
    }
    // Cleared only once the payment has gone through, so a refused remould leaves the caller's map
    // as it was.
    if (out)
        out->clear();

    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Line& line = chosen[i];
        const std::string key = StringWithFormat("%s_%d", line.key, line.index);
        EquipEffect* effect = line.base ? equip->getBaseWithIndex(line.index) : equip->getAffixWithIndex(line.index);
        const int* bounds = lineBounds[i].data();
        if (!effect)
            continue;
        const int old1 = effect->getParam1();
        const int old2 = effect->getParam2();
        // A line whose two parameters both reach their upper bounds is left alone and gets no
        // entry in out. If just one of them does, both are drawn again.
        if (old1 >= bounds[1] && old2 >= bounds[3])
            continue;
        // Each parameter is the mean of four draws, which makes middle values likelier than the
        // bounds. Between 10 and 20, the draws 12, 18, 15 and 20 sum to 65 and give 16, as the
        // division drops the fraction. The new value may be lower than the old one.
        int64_t sums[2] = { 0, 0 };
        for (int draw = 0; draw < 4; ++draw) {
            sums[0] += drawBetween(bounds[0], bounds[1]);
            sums[1] += drawBetween(bounds[2], bounds[3]);
        }
        const int new1 = clampInt(sums[0] / 4);
        const int new2 = clampInt(sums[1] / 4);
        // The text holds the change of the first parameter, a percent flag, the old value and the
        // upper bound. A percent line going from 1200 to 1350 with a bound of 1500 gives
        // "1.5,1,1200,1500": only the change is divided by 100.
        if (out) {
            double change = double(int64_t(new1) - old1);
            if (effect->isPercent1())
                change /= 100.0;
            (*out)[key] = StringWithFormat("%g,%d,%d,%d", change, effect->isPercent1() ? 1 : 0, old1, bounds[1]);
        }
        if (line.base) {
            equip->setBaseAttribParam(line.index, new1, new2);
        } else {
            // An affix is replaced by a new effect with the same id, so its recast count has to be
            // carried over by hand or the remould would reset it. If no effect can be created, the
            // old affix stays.
            EquipEffect* changed = EquipEffect::create(EffectIDOf(effect), new1, new2);
            if (changed) {
                changed->setRecastCount(effect->getRecastCount());
                equip->replaceAffix(line.index, changed);
            }
        }
    }
    notifyPlayerAssetChange();
    notifyPlayerAttribChange();
    return 0;
}

// ---- recast ---------------------------------------------------------------------------------------

int GameController::feedbackRecast(unsigned equipIK, int affix, int* poolIndex)
{
    MYLIB_CHECK_RETURN(_my_player && _shop, 2);
    if (counterAtCap(_my_player->getRecastCount(), 325))
        return 0;
    Equipment* equip = findOwnEquipment(equipIK);
    MYLIB_CHECK_RETURN(equip, 2);
    // The condition lets a negative index ask about the piece as such: no affix to replace here.
    if (affix < 0)
        return 2;
    const int condition = _my_player->checkRecastCondition(equip, affix);
    if (condition != 0)
        return condition;
    bool ok = false;
    engine::Dictionary* answer = ScriptMgr::singleton()->calEquipmentRecast(equip, affix, &ok);
    if (!ok)
        return 6;
    // An empty pool has nothing to draw: refused, nothing taken.
    const int poolSize = _shop->getRecastAffixCount();
    // This also protects the draw below, where a pool size of zero would mean a division by zero.
    if (poolSize < 1)
        return 2;
    const int drawn = int(engine::arc4random() % uint32_t(poolSize));
    EquipEffect* entry = _shop->getRecastAffixWithIndex(drawn);
    MYLIB_CHECK_RETURN(entry, 2);
    // The new effect is built before the payment, which is the last step that can refuse. It is a
    // separate object, so setting its recast count leaves the pool's entry alone.
    EquipEffect* recast = EquipEffect::create(EffectIDOf(entry), entry->getParam1(), entry->getParam2());
    MYLIB_CHECK_RETURN(recast, 2);
    const int refused = payCommandPrices(answer, ASSET_OP_RECAST, nullptr, nullptr);
    if (refused != 0)
        return refused;
    if (poolIndex)
        *poolIndex = drawn;
    _my_player->setRecastCount(nextUseCount(_my_player->getRecastCount()));
    // The count goes on from the affix being replaced, so it must be read before replaceAffix: an
    // affix recast twice is followed by one with count 3.
    recast->setRecastCount(nextUseCount(equip->getAffixWithIndex(affix)->getRecastCount()));
    equip->replaceAffix(affix, recast);
    notifyPlayerAssetChange();
    notifyPlayerAttribChange();
    notifyPackageChange();
    return 0;
}

int GameController::feedbackRecastPool()
{
    MYLIB_CHECK_RETURN(_my_player && _shop, 2);
    if (counterAtCap(_my_player->getRefreshPoolCount(), 326))
        return 0;
    // A price or a pool that the scripts cannot give refuses the refresh with nothing taken.
    const int price = _shop->getRecastPoolCost();
    if (price < 0)
        return 6;
    if (_my_player->getDiamond() < price)
        return 103;
    // The pool is renewed after the purse check and before the payment, so a script failure costs
    // nothing and a player who can't pay doesn't get a new pool.
    if (!_shop->updateRecastPool(true))
        return 6;
    payPrices(_my_player, ASSET_OP_REFRESH_RECAST_POOL, 0, price);
    _my_player->setRefreshPoolCount(nextUseCount(_my_player->getRefreshPoolCount()));
    notifyPlayerAssetChange();
    return 0;
}

// ---- inlay ----------------------------------------------------------------------------------------

int GameController::feedbackInlay(unsigned equipIK, const unsigned gems[3], bool free)
{
    Equipment* equip = findOwnEquipment(equipIK);
    MYLIB_CHECK_RETURN(equip, 2);
    const unsigned none[3] = { 0, 0, 0 };
    if (!gems)
        gems = none;
    if (!free) {
        const int condition = _my_player->checkInlayCondition(equip, gems);
        if (condition != 0)
            return condition;
    }
    // Every gem given must be a consumable of the bag, held as often as it is given.
    std::map<unsigned, int> uses;
    for (int i = 0; i < 3; ++i) {
        if (gems[i] == 0)
            continue;
        Consumable* gem = consumableOf(gems[i]);
        // The flag starts as true, so a gem passes only if the lookup explicitly reports it as not
        // worn.
        bool worn = true;
        if (!gem || _my_player->findItemWithIK(gems[i], &worn) != gem || worn)
            return 2;
        // Uses are counted per key: one key given for two sockets needs a stack of at least 2,
        // otherwise the second use returns 3.
        if (++uses[gems[i]] > gem->getCount())
            return 3;
    }
    bool ok = false;
    engine::Dictionary* answer = ScriptMgr::singleton()->calEquipmentInlay(equip, gems, &ok);
    if (!ok)
        return 6;
    if (!free) {
        const int refused = payCommandPrices(answer, ASSET_OP_INLAY, nullptr, nullptr);
        if (refused != 0)
            return refused;
    }

    // Counts are read afresh for each socket because earlier sockets change them. With one stack
    // of 2 given for two sockets, the first takes a split-off copy and leaves 1, and the second
    // takes the stack itself.
    for (int socket = 0; socket < 3; ++socket) {
        Consumable* gem = consumableOf(gems[socket]);
        if (!gem)
            continue;
        if (gem->getCount() >= 2) {
            auto* copy = new Consumable();
            copy->autorelease();
            if (!copy->initWithOther(gem))
                continue;
            gem->setCount(gem->getCount() - 1);
            copy->setCount(1);
            // The copy needs a key of its own, since it now exists beside the stack it came from,
            // and it is registered so that it can be found by that key.
            copy->setIndexKey(newIncID());
            EntityMgr::singleton()->addEntity(copy);
            equip->inlayGemWithIndex(copy, socket);
        } else if (gem->getCount() == 1) {
            // The extra reference keeps the gem alive while it leaves the bag, as its key is still
            // read for the removal.
            gem->retain();
            equip->inlayGemWithIndex(gem, socket);
            _my_player->removeItemFromBodyAndPackage(ASSET_OP_INLAY, gem->getIndexKey(), false, true);
            gem->release();
        }
    }
    notifyPlayerAssetChange();
    notifyPlayerAttribChange();
    return 0;
}

// ---- transmute ------------------------------------------------------------------------------------

int GameController::feedbackTransmute(const unsigned items[3], Item** out)
{
    MYLIB_CHECK_RETURN(_my_player && items, 2);
    // The materials: items of the bag, not locked, each held as often as it is given.
    std::map<unsigned, int> uses;
    for (int i = 0; i < 3; ++i) {
        if (items[i] == 0)
            continue;
        bool worn = false;
        Item* item = _my_player->findItemWithIK(items[i], &worn);
        if (!item)
            return 2;
        if (item->isLocked())
            return 266;
        if (worn)
            return 264;
        // An item with a count below one still counts as one piece, so it can be given once.
        if (++uses[items[i]] > std::max(1, item->getCount()))
            return 3;
    }
    unsigned id = 0;
    const int code = ScriptMgr::singleton()->calTransmute(items, &id);
    if (code != 0)
        return code;
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", StringWithFormat("%u", id));
    data->setString("lv", StringWithFormat("%d", _my_player->getLevel()));
    Item* made = id ? Item::createWithIDAndData(id, data) : nullptr;
    if (!made)
        return 2;
    // The bag must take the new item once the materials are gone.
    auto* scratch = new Package();
    // The room is tested on a copy of the bag from which the materials have been removed, so a
    // full bag is no obstacle if they free enough space. The real bag stays untouched until the
    // check has passed.
    scratch->copyFromOther(_my_player->getPackage());
    for (const auto& use : uses) {
        Item* item = _my_player->findItemWithIK(use.first, nullptr);
        scratch->removeItemWithIDAndNumber(item->getTemplateID(), use.second);
    }
    const int room = _my_player->checkObtainItem(made, scratch);
    scratch->release();
    if (room != 0)
        return room;

    for (const auto& use : uses) {
        Item* item = _my_player->findItemWithIK(use.first, nullptr);
        // With 5 held and 2 used the stack drops to 3; when all of it is used, the item itself is
        // removed.
        if (item->getCount() > use.second)
            item->setCount(item->getCount() - use.second);
        else
            _my_player->removeItemFromBodyAndPackage(ASSET_OP_FORGE_OLD, use.first, false, true);
    }
    Item* entry = _my_player->addNewItemToPackage(ASSET_OP_FORGE, made);
    notifyPlayerAttribChange();
    notifyPackageChange();
    // The caller gets the entry returned by the package, or the created item if the package
    // returned none.
    if (out)
        *out = entry ? entry : made;
    _my_player->forEachDailyTask([](Task* task) {
        task->onTransmute();
        return true;
    });
    return 0;
}

// ---- forge ----------------------------------------------------------------------------------------

std::map<std::string, int> GameController::feedbackForge(unsigned recipeID)
{
    std::map<std::string, int> answer;
    if (!_my_player) {
        answer["r"] = 2;
        return answer;
    }
    answer["r"] = _my_player->checkForge(recipeID);
    if (answer["r"] != 0)
        return answer;
    RecipeTemplate* recipe = EntityMgr::singleton()->getTemplate<RecipeTemplate>(recipeID);
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("lv", StringWithFormat("%d", getItemDropLevel()));
    data->setString("id", StringWithFormat("%u", recipe->_output.id));
    Item* product = Item::createWithIDAndData(recipe->_output.id, data);
    // The product is made before anything is paid: a product that cannot be made costs nothing.
    if (!product) {
        answer["r"] = 6;
        return answer;
    }
    // A single product keeps the count it was created with; larger outputs are limited to one
    // stack.
    if (recipe->_output.count > 1)
        product->setCount(stackCount(product, recipe->_output.count));
    GameAsset cost = recipe->_cost;
    // Costs are taken by adding a negative amount: a cost of 50 becomes -50. A negative cost in
    // the recipe is treated as 0, so forging can't pay the player.
    cost.count = clampInt(-int64_t(std::max(0, cost.count)));
    if (cost.count != 0)
        _my_player->addAsset(ASSET_OP_FORGE, cost, true);
    for (const GameAsset& material : recipe->getMaterailVector())
        _my_player->removeItemFromPackage(ASSET_OP_FORGE, material.id, material.count, nullptr);
    Item* entry = _my_player->addNewItemToPackage(ASSET_OP_FORGE, product);
    answer["comp_ik"] = int(entry ? entry->getIndexKey() : product->getIndexKey());
    notifyPlayerAssetChange();
    notifyPackageChange();
    if (!isInTower())
        saveGame();
    return answer;
}

// ---- breakup --------------------------------------------------------------------------------------

std::map<std::string, int> GameController::feedbackBreakup(const std::vector<unsigned>& itemIKs)
{
    std::map<std::string, int> answer;
    MYLIB_CHECK_RETURN(_my_player, (std::map<std::string, int> { { "r", 2 } }));
    std::vector<Item*> items;
    // The whole list is checked before anything is removed, so one bad item refuses them all.
    for (std::size_t i = 0; i < itemIKs.size(); ++i) {
        const unsigned ik = itemIKs[i];
        Item* item = ik ? _my_player->findItemWithIK(ik, nullptr) : nullptr;
        if (!item) {
            answer["r"] = 2;
            return answer;
        }
        const int condition = _my_player->checkBreakupCondition(item);
        if (condition != 0) {
            answer["r"] = condition;
            return answer;
        }
        // Only the keys before the present one are searched: with 7, 9, 7 the third finds the
        // first and the command returns 3. Otherwise one item would yield its material twice.
        if (std::find(itemIKs.begin(), itemIKs.begin() + std::ptrdiff_t(i), ik)
            != itemIKs.begin() + std::ptrdiff_t(i)) {
            answer["r"] = 3;
            return answer;
        }
        items.push_back(item);
    }
    // The materials are collected while the items still exist, since the pointers in items must
    // not be used after the removal.
    std::vector<GameAsset> materials;
    for (Item* item : items)
        materials.push_back(item->getBrokenupMaterial());
    for (unsigned ik : itemIKs)
        _my_player->removeItemFromBodyAndPackage(ASSET_OP_DECOMPOSE, ik, true, true);
    for (const GameAsset& material : materials) {
        // Only item materials with a positive count are created here; entries of other types put
        // nothing in the bag.
        if (material.type != ASSET_ITEM || material.count < 1)
            continue;
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", StringWithFormat("%u", material.id));
        data->setString("lv", "1");
        Item* made = Item::createWithIDAndData(material.id, data);
        if (!made)
            continue;
        made->setCount(stackCount(made, material.count));
        _my_player->addNewItemToPackage(ASSET_OP_DECOMPOSE, made);
    }
    notifyObtainAssets(materials);
    notifyPackageChange();
    return answer;
}
