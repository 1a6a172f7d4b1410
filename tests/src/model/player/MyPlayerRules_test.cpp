#include "src/model/player/MyPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mylib/common/localtime.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/PlayerFixture.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/platform/GameStat.h"

namespace
{

using player_fixture::PlayerFixture;

// 1: a potion from two ores and three gems; 2: a helm from four potions, for diamonds; 3: an item
// that cannot be made; 4: made of nothing.
const char* const kRecipes = "Recipes\n"
                             "ID,RecipeName,Category,Currency,Cost,Output,Input1,Input2\n"
                             "1,r1,1,1,100,500,502;2,501;3\n"
                             "2,r2,1,2,5,20,500;4,\n"
                             "3,r3,1,1,0,4242,501;1,\n"
                             "4,r4,1,1,0,500,,\n";

// Cost formulas that a test can break by setting the global broken.
const char* const kCostScripts = R"(
broken = false
local function check() if broken then error('broken formula') end end
function CalEquipmentIntensify(e) check() return { gold = 100, diamond = 10, success = 0.5 } end
function CalEquipmentRemould(e, locks) check() return { gold = 50 * locks } end
function CalEquipmentRecast(e, pool, index, count) check() return { diamond = 20 * index } end
function CalEquipmentInlay(e, current, gems) check() local n = 0 for _ in pairs(gems) do n = n + 1 end
    return { gold = 30 * n } end
function CalUnlockPackageCost(pages) check() if pages < 5 then return 1, 100 * pages end return 2, 10 * pages end
)";

// An item buff whose gain and flat benefit for maximum hit points are given.
class HitPointBuff : public EquipEffect
{
public:
    HitPointBuff(float gain, int flat)
        : _gain(gain)
        , _flat(flat)
    {
    }
    float getAttribGain(Unit*, UnitAttrib attribute) override { return attribute == ATTRIB_MAX_HP ? _gain : 0.0f; }
    int getAttribBenefit(Unit*, UnitAttrib attribute) override { return attribute == ATTRIB_MAX_HP ? _flat : 0; }

private:
    float _gain;
    int _flat;
};

class MyPlayerRulesTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        _folder.write("data/recipe.csv", kRecipes);
        ASSERT_TRUE(EntityMgr::singleton()->initTemplatesWithFile<RecipeTemplate>("data/recipe.csv", {}));
        startScripts(kCostScripts);
        _player = holdPlayer();
        ASSERT_NE(_player, nullptr);
    }

    Equipment* wear(unsigned templateId)
    {
        Equipment* piece = makePiece(templateId);
        EntityMgr::singleton()->addEntity(piece);
        _player->addEquipment(piece, true);
        return piece;
    }

    Item* stash(Item* item) { return _player->addNewItemToPackage(ASSET_OP_NONE, item); }

    // Fills the bag to its capacity with ore, which never stacks.
    void fillBag()
    {
        while (_player->getPackageSpace() > 0)
            stash(makeStack(502, 1));
    }

    std::vector<AssetOpRecord> takeLog()
    {
        std::vector<AssetOpRecord> records = GameStat::singleton()->getOpList();
        GameStat::destroySingleton();
        return records;
    }

    MyPlayer* _player = nullptr;
};

TEST_F(MyPlayerRulesTest, CurrenciesReportOnlyWhatReallyChanged)
{
    struct Case {
        const char* name;
        int start;
        int add;
        int stored;
        int logged; // 0: nothing logged
    };
    const Case cases[] = {
        { "plain gain", 10, 5, 15, 5 },
        { "cut by the cap", 999999995, 10, 999999999, 4 },
        { "at the cap", 999999999, 2147483647, 999999999, 0 },
        { "a cost", 100, -40, 60, -40 },
        { "above the cap stays", 2000000000, 7, 2000000000, 0 },
        { "a cost without 32-bit overflow", -2147483647, -10, -2147483648, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _player->setGold(c.start);
        _player->addGold(ASSET_OP_BUY_ITEM, c.add);
        EXPECT_EQ(_player->getGold(), c.stored);
        _player->setDiamond(c.start);
        _player->addDiamond(ASSET_OP_TASK_REWARD, c.add);
        EXPECT_EQ(_player->getDiamond(), c.stored);
        const std::vector<AssetOpRecord> log = takeLog();
        ASSERT_EQ(log.size(), c.logged == 0 ? 0u : 2u);
        for (const AssetOpRecord& record : log) {
            EXPECT_EQ(record.change, c.logged);
            EXPECT_EQ(record.balance, c.stored);
        }
    }
    _player->addExp(ASSET_OP_BUY_ITEM, 150, nullptr, nullptr);
    const std::vector<AssetOpRecord> log = takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].type, ASSET_EXP);
    EXPECT_EQ(log[0].change, 150);
    EXPECT_EQ(log[0].balance, 50);
}

TEST_F(MyPlayerRulesTest, ItemsLeavingTheBagAreLoggedAsTheyLeft)
{
    stash(makeStack(500, 3));
    takeLog();
    _player->removeItemFromPackage(ASSET_OP_BUY_ITEM, 500, 10, nullptr);
    _player->removeItemFromPackage(ASSET_OP_BUY_ITEM, 500, 0, nullptr);
    _player->removeItemFromPackage(ASSET_OP_BUY_ITEM, 500, 4, nullptr);
    std::vector<AssetOpRecord> log = takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].change, -3);
    EXPECT_EQ(log[0].balance, 0);

    Equipment* helm = wear(20);
    stash(makePiece(20));
    takeLog();
    _player->removeItemFromBodyAndPackage(ASSET_OP_BUY_ITEM, helm->getIndexKey(), true, false);
    log = takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].id, 20u);
    EXPECT_EQ(log[0].change, -1);
    EXPECT_EQ(log[0].balance, 1);
}

TEST_F(MyPlayerRulesTest, ABagFullOfStacksTakesOnlyWhatItsStacksHold)
{
    _player->setPackPage(1);
    Item* stack = stash(makeStack(500, 7));
    fillBag();
    EXPECT_EQ(_player->checkObtainItem(makeStack(500, 3)), 0);
    EXPECT_EQ(_player->checkObtainItem(makeStack(500, 4)), 200);
    auto* endless = makeStack(500, 1);
    endless->setOnlyEndless(true);
    EXPECT_EQ(_player->checkObtainItem(endless), 200);
    stash(makeStack(500, 3));
    EXPECT_EQ(stack->getCount(), 10);
    EXPECT_EQ(_player->getPackageSpace(), 0);

    // The asset check tries the same stacks as the asset itself.
    _player->clearAllItemsInPackage();
    EXPECT_EQ(_player->getPackage()->getItemCount(), 0);
    for (int i = 0; i < 19; ++i)
        stash(makeStack(502, 1));
    const std::vector<GameAsset> rewards = { GameAsset(ASSET_GOLD, 0, 5), GameAsset(ASSET_ITEM, 500, 11) };
    EXPECT_EQ(_player->checkObtainAssets(rewards), 200);
    EXPECT_EQ(_player->checkObtainAssets({ GameAsset(ASSET_ITEM, 500, 10), GameAsset(ASSET_ITEM, 4242, 3) }), 0);
    EXPECT_EQ(_player->checkObtainAssets(
                  { GameAsset(ASSET_GOLD, 0, 5), GameAsset(ASSET_DIAMOND, 0, 5), GameAsset(ASSET_EXP, 0, 5) }),
        0);
    EXPECT_EQ(_player->getPackage()->getItemCount(), 19);
    EXPECT_EQ(_player->addAsset(ASSET_OP_NONE, rewards[1], false), 200);
    EXPECT_EQ(_player->getPackage()->getItemCount(), 20);
}

TEST_F(MyPlayerRulesTest, TheWarehouseTakesAStackOnlyWhenOneEntryHoldsAllOfIt)
{
    _player->setWarehousePage(1);
    _player->getWarehouse()->addItem(makeStack(500, 9), true, nullptr);
    for (int i = 0; i < 11; ++i)
        _player->getWarehouse()->addItem(makeStack(502, 1), true, nullptr);
    EXPECT_EQ(_player->checkPutItemInWarehouse(makeStack(500, 1)), 0);
    EXPECT_EQ(_player->checkPutItemInWarehouse(makeStack(500, 5)), 214);
    EXPECT_EQ(_player->checkPutItemInWarehouse(makePiece(20)), 214);
    _player->setWarehousePage(2);
    EXPECT_EQ(_player->checkPutItemInWarehouse(makePiece(20)), 0);
}

TEST_F(MyPlayerRulesTest, EnoughItemsLooksAtTheKindOfEachCost)
{
    stash(makeStack(500, 4));
    stash(makeStack(500, 10));
    wear(20);
    _player->setGold(50);
    struct Case {
        const char* name;
        std::vector<GameAsset> costs;
        bool enough;
    };
    const Case cases[] = {
        { "nothing", {}, true },
        { "across stacks", { GameAsset(ASSET_ITEM, 500, 14) }, true },
        { "one too many", { GameAsset(ASSET_ITEM, 500, 15) }, false },
        { "worn pieces do not count", { GameAsset(ASSET_ITEM, 20, 1) }, false },
        { "gold the purse holds", { GameAsset(ASSET_GOLD, 0, 50), GameAsset(ASSET_ITEM, 500, 1) }, true },
        { "gold beyond the purse", { GameAsset(ASSET_ITEM, 500, 1), GameAsset(ASSET_GOLD, 0, 51) }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(_player->haveEnoughItems(c.costs), c.enough) << c.name;
}

TEST_F(MyPlayerRulesTest, SmithyChecksAnswerTheFirstFailedTest)
{
    Equipment* sword = makePiece(10);
    sword->addAffix(EquipEffect::create(1, 4, 0));
    sword->addAffix(EquipEffect::create(5, 10, 0));
    Equipment* hat = makePiece(40);
    hat->setQuality(4);
    Item* gemItem = makeStack(501, 1);
    EntityMgr::singleton()->addEntity(gemItem);
    const unsigned gem = gemItem->getIndexKey();
    const unsigned none[3] = { 0, 0, 0 };
    const unsigned first[3] = { gem, 0, 0 };
    const unsigned second[3] = { 0, gem, 0 };
    const unsigned third[3] = { 0, 0, gem };

    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<int()> check;
        int expected;
    };
    auto money = [this](int gold, int diamonds) {
        return [this, gold, diamonds] {
            _player->setGold(gold);
            _player->setDiamond(diamonds);
            runLua("broken = false");
        };
    };
    auto strengthen = [&](Equipment* e) { return [this, e] { return _player->checkIntensifyCondition(e); }; };
    auto remould = [&](Equipment* e, int locks) {
        return [this, e, locks] { return _player->checkRemouldCondition(e, locks); };
    };
    auto recast
        = [&](Equipment* e, int affix) { return [this, e, affix] { return _player->checkRecastCondition(e, affix); }; };
    auto inlay = [&](Equipment* e, const unsigned* gems) {
        return [this, e, gems] { return _player->checkInlayCondition(e, gems); };
    };
    auto level = [sword](int n) { return [sword, n] { sword->setIntensifyLevel(n); }; };
    auto then = [](std::function<void()> a, std::function<void()> b) {
        return [a, b] {
            a();
            b();
        };
    };
    auto broken = [] { runLua("broken = true"); };
    const std::vector<Case> cases = {
        { "intensify: no piece", money(1000, 1000), strengthen(nullptr), 2 },
        { "intensify: a costume", money(1000, 1000), strengthen(hat), 288 },
        { "intensify: level 6", then(money(1000, 1000), level(6)), strengthen(sword), 206 },
        { "intensify: level 5 passes", then(money(1000, 1000), level(5)), strengthen(sword), 0 },
        { "intensify: gold", money(99, 1000), strengthen(sword), 101 },
        { "intensify: diamonds", money(100, 9), strengthen(sword), 103 },
        { "intensify: a failed formula", then(money(1000, 1000), broken), strengthen(sword), 6 },
        { "remould: no lock", money(1000, 1000), remould(sword, 0), 2 },
        { "remould: a costume", money(1000, 1000), remould(hat, 1), 288 },
        { "remould: gold", money(99, 0), remould(sword, 2), 101 },
        { "remould: paid", money(100, 0), remould(sword, 2), 0 },
        { "remould: a failed formula", then(money(1000, 1000), broken), remould(sword, 1), 6 },
        { "recast: a costume", money(1000, 1000), recast(hat, 0), 288 },
        { "recast: no affix", money(1000, 1000), recast(makePiece(20), 0), 210 },
        { "recast: the piece as such, without asking", then(money(0, 0), broken), recast(sword, -1), 0 },
        { "recast: beyond the affixes", money(1000, 1000), recast(sword, 2), 2 },
        { "recast: diamonds", money(1000, 39), recast(sword, 1), 103 },
        { "recast: another affix recast", [&] { sword->getAffixWithIndex(0)->setRecastCount(1); }, recast(sword, 1),
            211 },
        { "recast: the recast affix again", money(1000, 20), recast(sword, 0), 0 },
        { "recast: a failed formula", then(money(1000, 1000), broken), recast(sword, 0), 6 },
        { "inlay: no socket", then(money(1000, 1000), level(2)), inlay(sword, first), 216 },
        { "inlay: without gems", then(money(0, 0), level(3)), inlay(sword, nullptr), 0 },
        { "inlay: gold", money(29, 0), inlay(sword, first), 101 },
        { "inlay: one socket, the first gem", money(30, 0), inlay(sword, first), 0 },
        { "inlay: one socket, the second gem", money(1000, 0), inlay(sword, second), 3 },
        { "inlay: one socket, the third gem", money(1000, 0), inlay(sword, third), 3 },
        { "inlay: two sockets, the third gem", then(money(1000, 0), level(6)), inlay(sword, third), 3 },
        { "inlay: two sockets, the second gem", money(1000, 0), inlay(sword, second), 0 },
        { "inlay: nothing to pay", money(0, 0), inlay(sword, none), 0 },
        { "inlay: a costume's sockets", money(1000, 0), inlay(hat, second), 0 },
        { "inlay: a failed formula", then(money(1000, 0), broken), inlay(sword, first), 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        EXPECT_EQ(c.check(), c.expected);
    }
    sword->setQuality(1);
    EXPECT_EQ(_player->checkRecastCondition(sword, 0), 210);
}

TEST_F(MyPlayerRulesTest, DecomposingNeedsAnOwnedFreePieceOfMiddleQuality)
{
    Equipment* worn = wear(20);
    Equipment* carried = static_cast<Equipment*>(stash(makePiece(10)));
    Equipment* elsewhere = makePiece(30);
    struct Case {
        const char* name;
        Item* item;
        std::function<void()> setup;
        int expected;
    };
    const std::vector<Case> cases = {
        { "nothing", nullptr, [] {}, 2 },
        { "not equipment", stash(makeStack(500, 1)), [] {}, 2 },
        { "quality 1", carried, [carried] { carried->setQuality(1); }, 263 },
        { "quality 5 before any search", elsewhere, [elsewhere] { elsewhere->setQuality(5); }, 292 },
        { "not owned", elsewhere, [elsewhere] { elsewhere->setQuality(3); }, 252 },
        { "locked and worn", worn, [worn] { worn->setLocked(true); }, 266 },
        { "worn", worn, [worn] { worn->setLocked(false); }, 264 },
        { "in the bag", carried, [carried] { carried->setQuality(4); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        EXPECT_EQ(_player->checkBreakupCondition(c.item), c.expected);
    }
}

TEST_F(MyPlayerRulesTest, ForgingChecksTheRecipeThePriceTheMaterialsAndTheRoom)
{
    _player->setPackPage(1);
    struct Case {
        const char* name;
        std::function<void()> setup;
        unsigned recipe;
        int expected;
    };
    const std::vector<Case> cases = {
        { "not owned", [] {}, 1, 260 },
        { "no template", [this] { _player->addRecipe(99, false); }, 99, 2 },
        { "diamonds", [this] { _player->addRecipe(2, true); }, 2, 103 },
        { "gold", [this] { _player->addRecipe(1, true); }, 1, 101 },
        { "a material missing",
            [this] {
                _player->setGold(100);
                stash(makeStack(502, 1));
                stash(makeStack(502, 1));
                stash(makeStack(501, 2));
            },
            1, 261 },
        { "everything there", [this] { stash(makeStack(501, 1)); }, 1, 0 },
        { "an output that cannot be made",
            [this] {
                _player->addRecipe(3, true);
                stash(makeStack(501, 1));
            },
            3, 6 },
        { "a full bag with a whole entry used up", [this] { fillBag(); }, 1, 0 },
        { "a full bag with stacks only shrunk",
            [this] {
                _player->setDiamond(5);
                _player->removeItemFromPackage(ASSET_OP_NONE, 502, 1, nullptr);
                stash(makeStack(500, 9));
            },
            2, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        const int gold = _player->getGold();
        const int entries = _player->getPackage()->getItemCount();
        EXPECT_EQ(_player->checkForge(c.recipe), c.expected);
        EXPECT_EQ(_player->getGold(), gold);
        EXPECT_EQ(_player->getPackage()->getItemCount(), entries);
    }
}

TEST_F(MyPlayerRulesTest, ForgeCountsFollowTheScarcestMaterial)
{
    EXPECT_EQ(_player->calForgeCountWithRecipe(99), 0);
    EXPECT_EQ(_player->calForgeCountWithRecipe(4), 2147483647);
    EXPECT_EQ(_player->calForgeCountWithRecipe(1), 0);
    for (int i = 0; i < 5; ++i)
        stash(makeStack(502, 1));
    stash(makeStack(501, 7));
    EXPECT_EQ(_player->calForgeCountWithRecipe(1), 2);
}

TEST_F(MyPlayerRulesTest, BuyingChecksThePriceTheRecipeAndTheRoom)
{
    engine::Dictionary* row = engine::Dictionary::create();
    row->setString("ID", "505");
    row->setString("ItemName", "it_recipe");
    row->setString("Type", "46");
    row->setString("Quality", "2");
    row->setString("UseEffect", "8");
    row->setString("CanStack", "1");
    row->setString("Param", "1");
    auto* scrollTemp = new ConsumableTemplate();
    ASSERT_TRUE(scrollTemp->initWithDataLine(row));
    EntityMgr::singleton()->addTemplate("ConsumableTemplate", scrollTemp);
    EntityMgr::singleton()->addTemplate("ItemTemplate", scrollTemp);
    scrollTemp->release();

    auto offer = [](const GameAsset& cost, Item* item) {
        auto* temp = new GoodsTemplate();
        temp->autorelease();
        temp->_cost = cost;
        auto* goods = new Goods();
        goods->autorelease();
        goods->setTemplate(temp);
        goods->setItem(item);
        return goods;
    };
    _player->setPackPage(1);
    stash(makeStack(501, 1));
    _player->setGold(100);
    _player->setDiamond(10);
    struct Case {
        const char* name;
        std::function<void()> setup;
        Goods* goods;
        int expected;
    };
    const std::vector<Case> cases = {
        { "nothing", [] {}, nullptr, 2 },
        { "items short", [] {}, offer(GameAsset(ASSET_ITEM, 501, 2), makePiece(20)), 104 },
        { "diamonds short", [] {}, offer(GameAsset(ASSET_DIAMOND, 0, 11), makePiece(20)), 103 },
        { "gold short", [] {}, offer(GameAsset(ASSET_GOLD, 0, 101), makePiece(20)), 101 },
        { "paid", [] {}, offer(GameAsset(ASSET_ITEM, 501, 1), makePiece(20)), 0 },
        { "an unknown recipe", [] {}, offer(GameAsset(ASSET_GOLD, 0, 1), makeStack(505, 1)), 0 },
        { "a known recipe even with a full bag",
            [this] {
                _player->addRecipe(1, false);
                fillBag();
            },
            offer(GameAsset(ASSET_GOLD, 0, 1), makeStack(505, 1)), 262 },
        { "no room", [] {}, offer(GameAsset(ASSET_GOLD, 0, 1), makePiece(20)), 200 },
        { "an offer without item", [] {}, offer(GameAsset(ASSET_GOLD, 0, 1), nullptr), 2 },
        { "an offer of gold, even with a full bag", [] {}, offer(GameAsset(ASSET_DIAMOND, 0, 1), nullptr), 0 },
    };
    // The last offer sells 500 gold: it holds no item.
    cases.back().goods->getTemplate()->_asset_type = ASSET_GOLD;
    cases.back().goods->getTemplate()->_stack = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        EXPECT_EQ(_player->checkBuyGoods(c.goods), c.expected);
    }
}

TEST_F(MyPlayerRulesTest, PagesAreBoughtUntilTheirLimit)
{
    struct Case {
        const char* name;
        int bagPages;
        int warehousePages;
        int gold;
        int diamonds;
        bool broken;
        int bag;
        int warehouse;
    };
    const Case cases[] = {
        { "gold short for both", 3, 4, 299, 0, false, 101, 101 },
        { "gold enough for the bag only", 3, 4, 300, 0, false, 0, 101 },
        { "diamonds", 19, 5, 0, 50, false, 103, 0 },
        { "at the limits", 20, 9, 100000, 100000, false, 218, 218 },
        { "a failed formula", 3, 4, 100000, 100000, true, 6, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _player->setPackPage(c.bagPages);
        _player->setWarehousePage(c.warehousePages);
        _player->setGold(c.gold);
        _player->setDiamond(c.diamonds);
        runLua(c.broken ? "broken = true" : "broken = false");
        EXPECT_EQ(_player->checkUnlockPackage(), c.bag);
        EXPECT_EQ(_player->checkUnlockWarehouse(), c.warehouse);
    }
}

TEST_F(MyPlayerRulesTest, WornPiecesAndCostumes)
{
    Equipment* helm = wear(20);
    Equipment* second = makePiece(20);
    EntityMgr::singleton()->addEntity(second);
    EXPECT_EQ(_player->addEquipment(second, true), helm->getIndexKey());
    EXPECT_EQ(_player->addEquipment(nullptr, true), 0u);
    Equipment* sword = wear(10);
    _player->setCurEquipPage(1);
    Equipment* ring = wear(30);
    _player->setCurEquipPage(0);
    EquipType slot = EquipType(0);
    EXPECT_TRUE(_player->isBodyEquipmentWithIK(ring->getIndexKey(), &slot));
    EXPECT_EQ(slot, EquipType(6));
    EXPECT_FALSE(_player->isBodyEquipment(helm));
    EXPECT_TRUE(_player->isBodyEquipment(sword));
    EXPECT_FALSE(_player->isBodyEquipmentWithIK(0, nullptr));

    Equipment* hat = makePiece(40);
    EntityMgr::singleton()->addEntity(hat);
    EXPECT_EQ(_player->addFashion(1, hat), 0u);
    Equipment* otherHat = makePiece(40);
    EntityMgr::singleton()->addEntity(otherHat);
    EXPECT_EQ(_player->addFashion(1, otherHat), hat->getIndexKey());
    EXPECT_EQ(_player->addFashion(-1, hat), 0u);
    EXPECT_EQ(_player->getCurFashionCount(), 0);
    _player->setCurFashionPage(1);
    EXPECT_EQ(_player->getCurFashionCount(), 1);

    std::vector<unsigned> visited;
    auto record = [&](Equipment* piece) {
        visited.push_back(piece->getTemplateID());
        return true;
    };
    _player->forEachEquipment(record, true);
    EXPECT_EQ(visited, (std::vector<unsigned> { 10, 20, 40 }));
    visited.clear();
    _player->forEachEquipment(record, false);
    EXPECT_EQ(visited, (std::vector<unsigned> { 10, 20 }));
    visited.clear();
    _player->forEachPageEquipment(record);
    EXPECT_EQ(visited, (std::vector<unsigned> { 10, 20, 30 }));
    visited.clear();
    _player->forEachEquipment(
        [&](Equipment* piece) {
            visited.push_back(piece->getTemplateID());
            return false;
        },
        true);
    EXPECT_EQ(visited, (std::vector<unsigned> { 10 }));

    EXPECT_EQ(_player->removeEquipment(EquipType(0)), sword->getIndexKey());
    EXPECT_EQ(_player->removeEquipment(EquipType(0)), 0u);
    EXPECT_EQ(_player->removeFashion(otherHat->getIndexKey()), 1);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(otherHat->getIndexKey()), otherHat);
    _player->addFashion(11, otherHat);
    const unsigned key = otherHat->getIndexKey();
    _player->clearAllFashions();
    EXPECT_EQ(_player->getFashion(11, EquipType(1)), nullptr);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(key), nullptr);
}

TEST_F(MyPlayerRulesTest, TheEffectWalkGoesOnAfterAPieceStops)
{
    for (unsigned id : { 10u, 20u }) {
        Equipment* piece = wear(id);
        piece->addAffix(EquipEffect::create(1, 1, 0));
        piece->addAffix(EquipEffect::create(9, 1, 0));
    }
    _player->addItemBuff(EquipEffect::create(2, 1, 0), true);
    _player->addItemBuff(EquipEffect::create(5, 1, 0), false);
    int visits = 0;
    _player->forEachEffect([&](Effect*) {
        ++visits;
        return false;
    });
    // The first affix of each piece, then the first item buff, which ends the buff walk.
    EXPECT_EQ(visits, 3);
}

TEST_F(MyPlayerRulesTest, CountsOfTheBodyAndTheDay)
{
    _player->setCurEquipPage(1);
    wear(20);
    _player->setCurEquipPage(0);
    wear(20);
    stash(makePiece(20));
    stash(makePiece(20));
    stash(makeStack(500, 3));
    EXPECT_EQ(_player->findItemCountWithID(20), 3);
    EXPECT_EQ(_player->findItemCountWithID(500), 3);
    EXPECT_EQ(_player->getItemDropCount(610006), 0);
    _player->addItemDropCount(610006, 5);
    EXPECT_EQ(_player->getItemDropCount(610006), 1);
}

TEST_F(MyPlayerRulesTest, TheBuffSumRunsInSinglePrecision)
{
    struct Case {
        const char* name;
        int extraHP; // the hero's 200 hit points plus this
        std::vector<std::pair<float, int>> buffs; // gain, flat
        int expected;
    };
    const Case cases[] = {
        { "no buff", 0, {}, 200 },
        { "truncated once after the flat sum", -99, { { 0.5f, 0 } }, 101 },
        // 1006 when the sum runs in double precision.
        { "single precision rounds the product up", 800, { { 0.7f, 0 } }, 1007 },
        { "gains of several buffs add up first", 800, { { 0.3f, 0 }, { 0.4f, 0 } }, 1007 },
        { "flat benefit after the gain", 0, { { 50.0f, 7 } }, 307 },
        { "a loss", 0, { { -25.0f, -1 } }, 149 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _player->removeAllItemBuffs(true, true);
        _player->setExtraHP(c.extraHP);
        for (const auto& buff : c.buffs) {
            auto* effect = new HitPointBuff(buff.first, buff.second);
            _player->addItemBuff(effect, true);
            effect->release();
        }
        EXPECT_EQ(_player->getFinMaxHP(), c.expected);
    }
}

TEST_F(MyPlayerRulesTest, TheDailyListRefillsTheSlotsWithoutATaskInProgress)
{
    _player->resetDailyTasks();
    ASSERT_EQ(_player->getDailyTaskCount(), 3);
    // A fresh list gets three different kinds.
    std::set<unsigned> kinds;
    for (int i = 0; i < 3; ++i)
        kinds.insert(_player->getDailyTaskWithIndex(i)->getType());
    EXPECT_EQ(kinds.size(), 3u);

    // A list without a task in state 0 in slots 1 and 2 refills those two.
    const std::vector<int> states = { TASK_IN_PROGRESS, TASK_REWARDED, TASK_ABANDONED };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Task* kept = _player->getDailyTaskWithIndex(0);
        for (int i = 0; i < 3; ++i)
            _player->getDailyTaskWithIndex(i)->setState(states[std::size_t(i)]);
        const TaskType first = kept->getType();
        EXPECT_EQ(_player->updateDailyTasks(), (std::vector<int> { 1, 2 }));
        EXPECT_EQ(_player->getDailyTaskWithIndex(0), kept);
        const TaskType a = _player->getDailyTaskWithIndex(1)->getType();
        const TaskType b = _player->getDailyTaskWithIndex(2)->getType();
        EXPECT_NE(a, first);
        EXPECT_NE(b, first);
        EXPECT_NE(a, b);
        EXPECT_LE(unsigned(a), 7u);
        EXPECT_LE(unsigned(b), 7u);
        EXPECT_TRUE(_player->updateDailyTasks().empty());
    }
}

TEST_F(MyPlayerRulesTest, StoryRouletteAndGiftBags)
{
    for (unsigned id : { 12u, 4999u, 5001u })
        _player->setStoryFinished(id, true);
    EXPECT_EQ(_player->findLastStoryID(), 4999u);
    _player->setStoryFinished(4999, false);
    _player->setStoryFinished(12, false);
    _player->setStoryFinished(5000, true);
    EXPECT_EQ(_player->findLastStoryID(), 0u);

    _player->setStoryTask(3, "7", "story_a", "story_b", "", "");
    _player->setStoryTask(1, "icon", "t\\n1", "", "", "");
    ASSERT_EQ(_player->getStoryTaskCount(), 2);
    EXPECT_EQ(_player->getStoryTaskWithIndex(0)->getType(), 1);
    EXPECT_EQ(_player->getStoryTaskWithIndex(0)->getTitle(), "t\n1");
    EXPECT_EQ(_player->getStoryTaskWithIndex(1)->getType(), 3);
    _player->setStoryTask(1, "again", "t2", "", "", "");
    EXPECT_EQ(_player->getStoryTaskCount(), 2);
    EXPECT_EQ(_player->getStoryTaskWithIndex(0)->getIcon(), "again");
    EXPECT_TRUE(_player->isStoryTaskExist(3));
    _player->resetStoryTask(3);
    _player->resetStoryTask(3);
    EXPECT_FALSE(_player->isStoryTaskExist(3));
    EXPECT_EQ(_player->getStoryTaskWithIndex(1), nullptr);

    _player->updateRouletteID(4);
    _player->setRouletteRewardLock(2);
    _player->setRouletteRewardLock(2);
    EXPECT_EQ(_player->getRouletteRewardCount(), 1);
    EXPECT_TRUE(_player->isGetRouletteReward(2));
    _player->updateRouletteID(5);
    EXPECT_EQ(_player->getRouletteRewardCount(), 0);
    EXPECT_FALSE(_player->isGetRouletteReward(2));
    _player->updateRouletteID(4);
    EXPECT_EQ(_player->getRouletteRewardCount(), 1);

    EXPECT_EQ(_player->getGiftBagExpiration("week"), 0);
    EXPECT_TRUE(_player->activateGiftBag("week", 600));
    const int64_t expiry = _player->getGiftBagExpiration("week");
    EXPECT_EQ(expiry, LocalTime::singleton()->getCurrentTimestamp() + 600);
    EXPECT_FALSE(_player->activateGiftBag("week", 9000));
    EXPECT_EQ(_player->getGiftBagExpiration("week"), expiry);
}

TEST_F(MyPlayerRulesTest, EndlessRewardsAndDisplayCounts)
{
    Item* potion = makeStack(500, 2);
    _player->addEndlessReward(potion);
    _player->addEndlessReward(nullptr);
    _player->addEndlessReward(makeStack(501, 1));
    EXPECT_EQ(_player->getEndlessRewards().size(), 2u);
    _player->removeEndlessReward(makeStack(500, 2));
    _player->removeEndlessReward(potion);
    EXPECT_EQ(_player->getEndlessRewards().size(), 1u);
    _player->clearEndlessRewards();
    EXPECT_TRUE(_player->getEndlessRewards().empty());

    Item* stack = stash(makeStack(500, 6));
    stack->setDisplayCount(2);
    stash(makeStack(501, 1));
    EXPECT_EQ(stack->getDisplayCount(), 2);
    _player->resetAllItemsDisplayCount();
    EXPECT_EQ(stack->getDisplayCount(), 6);
    engine::RefVector<Item> gems
        = _player->findItemsWithFilter([](Item* item) { return item->getTemplateID() == 501; });
    ASSERT_EQ(gems.size(), 1u);
    EXPECT_EQ(gems.at(0)->getTemplateID(), 501u);
}

} // namespace
