/*
 * Drives a ShopView with simulated touches and checks the result in three places: the shop's
 * storage, the player's money and bag, and what the screen shows. The fixture sets a known
 * balance, and openShop refreshes one storage, puts a new view on the panel layer and keeps a
 * reference to it for later checks. Buying is a drag from an offer's cell onto the bag area,
 * selling is a drag from the item grid onto the shop area. Messages and colours that follow a
 * model change are read only after a few frames have run.
 */
#include "src/view/items/ShopView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Shop.h"
#include "support/itemscreen.h"

namespace
{

using testing_support::ItemScreenFixture;

// How often a sound whose path begins with the name was played.
int soundsPlayed(const std::string& name)
{
    // The comparison covers only the first name.size() characters, so a short name counts a whole
    // family: "media/sound/ui-03" matches ui-031, ui-032 and ui-033 alike. The count runs over the
    // commands recorded since the last clearCommands.
    int n = 0;
    for (auto& c : engine::AudioEngine::getInstance()->commands())
        n += c.op == "playEffect" && c.path.compare(0, name.size(), name) == 0;
    return n;
}

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Holds at most one open shop at a time. The view is kept by a retained reference, while grid and
// shop are plain pointers; grid is taken from the view and is replaced by the next openShop.
class ShopScreenTest : public ItemScreenFixture
{
protected:
    void SetUp() override
    {
        ItemScreenFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked about here before the shop is used.
        if (HasFatalFailure())
            return;
        shop = GameController::singleton()->getShop();
        ASSERT_NE(shop, nullptr);
        setMoney(100000, 1000);
    }
    void TearDown() override
    {
        // The test's own reference goes before the base fixture takes its surroundings down.
        engine::safeRelease(view);
        ItemScreenFixture::TearDown();
    }
    void setMoney(int gold, int diamonds)
    {
        // The model only offers adding, so the difference to the wanted balance is added: going
        // from 100000 gold to 0 adds -100000. The arguments are therefore final balances, not
        // amounts.
        player->addGold(ASSET_OP_NONE, gold - player->getGold());
        player->addDiamond(ASSET_OP_NONE, diamonds - player->getDiamond());
    }
    ShopView* openShop(int storage)
    {
        // The storage is refreshed before the view that displays it is created.
        shop->refreshShop(storage, 5);
        // Drops the reference to the view of an earlier call, as in the loop over five storages.
        // On the first call view is still null.
        engine::safeRelease(view);
        // Held by the test, so that a closed screen can still be asked.
        view = ShopView::createWithStorage(storage);
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        view->retain();
        // With this set the tests expect a closed view to leave its parent by itself, which they
        // check half a second after closing.
        view->setAutoRemove(true);
        view->setPosition(root->getCenter());
        root->addSubView(view, GAME_LAYER_PANEL, 20);
        view->open();
        // Gives the opening time to run before a test touches anything.
        seconds(0.3f);
        grid = view->getItemView();
        EXPECT_NE(grid, nullptr);
        return view;
    }
    // The slot of the first offer that sells an item (or, with assetOnly, one that sells gold).
    int offerSlot(bool assetOnly = false) const
    {
        // Comparing "has no item" with assetOnly lets one loop serve both searches: with false the
        // first offer that has an item matches, with true the first without one. The result is -1
        // when none matches, so callers check it before using it as an index.
        SubShop* goods = shop->getStorage(view->getStorage());
        for (int i = 0; i < goods->getGoodsCount(); ++i)
            if ((goods->getGoodsWithIndex(i)->getItem() == nullptr) == assetOnly)
                return i;
        return -1;
    }
    // The same index serves the storage list and the view's cells. It holds only until the next
    // purchase, because the list then gets shorter and the slots are refilled.
    Goods* offerIn(int slot) const { return shop->getStorage(view->getStorage())->getGoodsWithIndex(slot); }
    engine::Vec2 centreOfMember(const char* name) { return testing_support::centreOf(member(name, view)); }
    bool dragging() const { return DragView::singleton()->getDragItem() != nullptr; }

    Shop* shop = nullptr;
    ShopView* view = nullptr;
    ItemView* grid = nullptr;
};

// Runs the full trade for storages 1 to 5: buy an item by drag, find it in the grid, sell it back,
// close. The purchase is checked in the bag, the offers, the money and the messages.
TEST_F(ShopScreenTest, EachStorageSellsByDragOntoTheBagAndBuysBackByDragOntoTheShop)
{
    for (int storage = 1; storage <= 5; ++storage) {
        SCOPED_TRACE(storage);
        // Each round needs an empty bag, since the counts by item id and the final look at grid
        // cell 0 would otherwise include items from before.
        player->clearAllItemsInPackage();
        ASSERT_NE(openShop(storage), nullptr);
        listen("C_PACKAGE_CHANGE");
        // Forgets what opening the screen posted, so that a C_PACKAGE_CHANGE found below comes
        // from the purchase.
        clearMessages();
        // The refresh button is expected for storages 1 and 2 and hidden for 3 to 5.
        EXPECT_EQ(member("refresh_button", view)->isVisible(), storage <= 2);
        const int slot = offerSlot();
        ASSERT_GE(slot, 0);
        Goods* goods = offerIn(slot);
        // Id, price and balances are copied before the drag, because the purchase takes the offer
        // out of the list and goods is not used after it.
        const unsigned itemID = goods->getItem()->getTemplateID();
        const int offers = shop->getStorage(storage)->getGoodsCount();
        const GameAsset price = goods->getCost();
        const int gold = player->getGold();
        const int diamonds = player->getDiamond();
        // Empty slots are hidden.
        for (int i = offers; i < 12; ++i)
            EXPECT_EQ(view->getGoodsCell(i), nullptr) << i;

        dragTo(view->getGoodsCell(slot), centreOfMember("drop_pack_root"));
        // At least one, not exactly one, since an offer may hand over a stack.
        EXPECT_GE(player->getPackage()->findItemNumberWithID(itemID), 1);
        EXPECT_EQ(shop->getStorage(storage)->getGoodsCount(), offers - 1);
        // Only the currency of the price may move. A price of 300 gold, for example, lowers the
        // gold by 300 and the diamonds by 0.
        EXPECT_EQ(player->getGold(), gold - (price.type == ASSET_GOLD ? price.count : 0));
        EXPECT_EQ(player->getDiamond(), diamonds - (price.type == ASSET_DIAMOND ? price.count : 0));
        // The bag area is shown only while something is dragged, so after the drop it must be
        // hidden again and no drag item may be left.
        EXPECT_FALSE(member("drop_pack_root", view)->isVisible());
        EXPECT_FALSE(dragging());
        // The slots are refilled from the shorter list.
        EXPECT_EQ(view->getGoodsCell(offers - 1), nullptr);
        // The change is announced later than the purchase itself, so frames must pass before the
        // message and the new grid cell are looked for.
        frames(2);
        EXPECT_TRUE(contains(messages(), "C_PACKAGE_CHANGE"));
        Item* bought = player->getPackage()->findItemWithID(itemID);
        ASSERT_NE(bought, nullptr);
        ASSERT_NE(grid->findCellWithIK(bought->getIndexKey()), nullptr);

        // Sold back by a drag onto the shop area: the gold comes in and the grid lets it go.
        const int before = player->getGold();
        // The whole stack is sold in one drag, so a unit price of 20 and a count of 3 would bring
        // in 60. It is worked out first because the item leaves the bag with the sale.
        const int worth = bought->getSellGold() * bought->getCount();
        clearMessages();
        dragTo(grid->findCellWithIK(bought->getIndexKey()), centreOfMember("drop_shop_root"));
        EXPECT_EQ(player->getPackage()->findItemNumberWithID(itemID), 0);
        EXPECT_EQ(player->getGold(), before + worth);
        EXPECT_FALSE(member("drop_shop_root", view)->isVisible());
        frames(2);
        EXPECT_TRUE(contains(messages(), "C_PACKAGE_CHANGE"));
        // The bag was emptied at the start of the round and held only the purchase, so the first
        // cell must now be empty.
        EXPECT_EQ(grid->getCell(0), nullptr);
        view->close();
        seconds(0.5f);
        EXPECT_EQ(view->getParent(), nullptr);
    }
}

// Takes the player's money away, tries to buy, then gives the money back. The refused offer must
// stay in its slot, and its price label must follow the balance in both directions.
TEST_F(ShopScreenTest, APriceThePlayerCannotPayIsRedRefusedAndTurnsWhiteWhenTheMoneyComes)
{
    ASSERT_NE(openShop(1), nullptr);
    const int slot = offerSlot();
    ASSERT_GE(slot, 0);
    Goods* goods = offerIn(slot);
    const GameAsset price = goods->getCost();
    // The refusal expected below depends on the currency, 101 for gold and 103 for diamonds, so
    // another kind of price would make that check meaningless.
    ASSERT_TRUE(price.type == ASSET_GOLD || price.type == ASSET_DIAMOND);
    setMoney(0, 0);
    // Asks the view directly to redraw its prices. Further down the same effect has to come from
    // the asset notification instead.
    view->updateGoodsInfo();
    // The labels are numbered from 1 and the slots from 0, so slot 0 has cost_label_1.
    auto* label = dynamic_cast<engine::Label*>(member("cost_label_" + std::to_string(slot + 1), view));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), std::to_string(price.count));
    EXPECT_EQ(label->getTextColor(), engine::Color4B(230, 65, 5, 255));
    notices();
    const int offers = shop->getStorage(1)->getGoodsCount();
    dragTo(view->getGoodsCell(slot), centreOfMember("drop_pack_root"));
    EXPECT_EQ(shop->getStorage(1)->getGoodsCount(), offers);
    EXPECT_EQ(bagSize(), 0u);
    const std::vector<std::string> shown = notices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], codeText(price.type == ASSET_GOLD ? 101 : 103));
    ASSERT_NE(view->getGoodsCell(slot), nullptr);

    setMoney(100000, 1000);
    // The label fetched earlier is checked again, so the notification has to recolour the existing
    // label.
    GameController::singleton()->notifyPlayerAssetChange();
    frames(2);
    EXPECT_EQ(label->getTextColor(), engine::Color4B(255, 255, 255, 255));
}

// Covers the offers whose getItem() is null, where the purchase adds gold to the balance and
// nothing to the bag.
TEST_F(ShopScreenTest, AnOfferOfGoldWithoutAnItemCanBeBought)
{
    ASSERT_NE(openShop(2), nullptr);
    const int slot = offerSlot(true);
    ASSERT_GE(slot, 0) << "the camp market offers gold";
    Goods* goods = offerIn(slot);
    const GameAsset price = goods->getCost();
    // For such an offer the template's _stack is the amount of gold handed over. It is read before
    // the purchase, like the price.
    const int amount = goods->getTemplate()->_stack;
    EXPECT_EQ(player->checkBuyGoods(goods), 0);
    const int gold = player->getGold();
    const int diamonds = player->getDiamond();
    // Touched, it is highlighted; dragged onto the bag area, it is bought.
    tapNode(view->getGoodsCell(slot));
    // The highlight carries the index key of the touched offer as its tag. The tag is signed and
    // the key is not, hence the cast.
    EXPECT_EQ(unsigned(view->getHighlight()->getTag()), goods->getIndexKey());
    dragTo(view->getGoodsCell(slot), centreOfMember("drop_pack_root"));
    EXPECT_EQ(player->getGold(), gold + amount);
    // The price is checked against the diamonds, so this test relies on the gold being sold for
    // diamonds.
    EXPECT_EQ(player->getDiamond(), diamonds - price.count);
    // A tag of 0 stands for no highlight; the purchase has to clear the mark of the offer that is
    // gone.
    EXPECT_EQ(view->getHighlight()->getTag(), 0);
    // Also requires that the storage had just one such offer.
    EXPECT_EQ(offerSlot(true), -1);
}

// A drop outside both areas must end the drag without a trade, for an offer as well as for an item
// of the bag.
TEST_F(ShopScreenTest, OffersAndItemsDroppedOutsideEveryAreaStayWhereTheyWere)
{
    Item* flask = give(400001, 2);
    ASSERT_NE(flask, nullptr);
    ASSERT_NE(openShop(1), nullptr);
    const int slot = offerSlot();
    const int offers = shop->getStorage(1)->getGoodsCount();
    const engine::Vec2 between = view->convertToWorldSpace(engine::Vec2(375, 840));
    // Proves that the chosen point misses both areas. If the layout moved under it, the drops
    // below would test something else.
    ASSERT_FALSE(nodeContainsWorldPoint(member("drop_pack_root", view), between));
    ASSERT_FALSE(nodeContainsWorldPoint(member("drop_shop_root", view), between));
    dragTo(view->getGoodsCell(slot), between);
    EXPECT_EQ(shop->getStorage(1)->getGoodsCount(), offers);
    ASSERT_NE(view->getGoodsCell(slot), nullptr);
    EXPECT_FALSE(dragging());
    dragTo(grid->findCellWithIK(flask->getIndexKey()), between);
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(400001), 2);
    ASSERT_NE(grid->findCellWithIK(flask->getIndexKey()), nullptr);
    EXPECT_FALSE(dragging());
}

// A locked item can be picked up, but the shop area must neither light up for it nor take it, and
// the drop shows one notice.
TEST_F(ShopScreenTest, ALockedItemIsNotOfferedForSale)
{
    Item* flask = give(400001, 2);
    ASSERT_NE(flask, nullptr);
    flask->setLocked(true);
    ASSERT_NE(openShop(1), nullptr);
    notices();
    PropItem* cell = grid->findCellWithIK(flask->getIndexKey());
    ASSERT_NE(cell, nullptr);
    // Over the shop area the area stays dark for it.
    const engine::Vec2 from = testing_support::centreOf(cell);
    const engine::Vec2 to = centreOfMember("drop_shop_root");
    engine::EventDispatcher* touches = director->getEventDispatcher();
    // The touch is sent by hand, because the state has to be checked while the finger is still
    // down over the shop area.
    touches->touchBegan(1, from);
    frames(1);
    for (int i = 1; i <= 6; ++i) {
        // Moves in six equal steps with a frame after each. From x 100 to x 400 the points are
        // 150, 200, 250, 300, 350 and 400, so the last step lands exactly on the target.
        touches->touchMoved(1, engine::Vec2(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
        frames(1);
    }
    EXPECT_TRUE(dragging());
    EXPECT_FALSE(member("drop_shop_root", view)->isVisible());
    touches->touchEnded(1, to);
    frames(2);
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(400001), 2);
    ASSERT_NE(grid->findCellWithIK(flask->getIndexKey()), nullptr);
    const std::vector<std::string> shown = notices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], codeText(266));
}

// Taps 0.1 seconds apart must cost one refresh, while a tap a second later counts again. The total
// paid after three taps is therefore two refreshes.
TEST_F(ShopScreenTest, ADoubleTapOnRefreshPaysOnce)
{
    ASSERT_NE(openShop(1), nullptr);
    const int diamonds = player->getDiamond();
    ASSERT_TRUE(tap("refresh_button", view));
    later(0.1);
    ASSERT_TRUE(tap("refresh_button", view));
    EXPECT_EQ(player->getDiamond(), diamonds - shop->getRefreshGoodsDiamond());
    later(1);
    ASSERT_TRUE(tap("refresh_button", view));
    EXPECT_EQ(player->getDiamond(), diamonds - 2 * shop->getRefreshGoodsDiamond());
    // Without the diamonds the refusal is shown.
    setMoney(player->getGold(), 10);
    later(1);
    notices();
    ASSERT_TRUE(tap("refresh_button", view));
    // The balance must stay at 10, which requires a refresh to cost more than that.
    EXPECT_EQ(player->getDiamond(), 10);
    const std::vector<std::string> shown = notices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], codeText(103));
}

// The closing sound depends on what was done while the screen was open. The first case buys and
// sells, which shows that a purchase decides the sound even when something was sold too.
TEST_F(ShopScreenTest, TheCampMarketSoundsItsClosingByWhatWasDoneAndClosesOnce)
{
    struct Case {
        bool buy, sell;
        const char* sound;
    };
    const Case cases[] = { { true, true, "media/sound/ui-033" }, { false, true, "media/sound/ui-032" },
        { false, false, "media/sound/ui-031" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        player->clearAllItemsInPackage();
        Item* flask = give(400002, 1);
        ASSERT_NE(flask, nullptr);
        ASSERT_NE(openShop(2), nullptr);
        if (c.buy)
            dragTo(view->getGoodsCell(offerSlot()), centreOfMember("drop_pack_root"));
        if (c.sell)
            dragTo(grid->findCellWithIK(flask->getIndexKey()), centreOfMember("drop_shop_root"));
        // Trading may play sounds of its own, so the record is cleared after the drags and just
        // before the close.
        engine::AudioEngine::getInstance()->clearCommands();
        ASSERT_TRUE(tap(view->getCloseButton()));
        // The second tap falls into the closing and must not start it, or its sound, again.
        ASSERT_TRUE(tap(view->getCloseButton()));
        seconds(0.5f);
        EXPECT_EQ(view->getParent(), nullptr);
        EXPECT_EQ(soundsPlayed(c.sound), 1);
        // The shorter name matches all three closing sounds, so this proves that neither of the
        // other two was played as well.
        EXPECT_EQ(soundsPlayed("media/sound/ui-03"), 1);
    }
}

// Closes the screen with the finger still down over the bag area. The drag must be dropped with
// the view, and lifting the finger afterwards must buy nothing.
TEST_F(ShopScreenTest, ClosedByTheBackKeyMidDragTheOfferStaysAndNothingIsCaptured)
{
    ASSERT_NE(openShop(1), nullptr);
    const int slot = offerSlot();
    const int offers = shop->getStorage(1)->getGoodsCount();
    PropItem* cell = view->getGoodsCell(slot);
    const engine::Vec2 from = testing_support::centreOf(cell);
    const engine::Vec2 to = centreOfMember("drop_pack_root");
    engine::EventDispatcher* touches = director->getEventDispatcher();
    touches->touchBegan(1, from);
    frames(1);
    for (int i = 1; i <= 6; ++i) {
        touches->touchMoved(1, engine::Vec2(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
        frames(1);
    }
    ASSERT_TRUE(dragging());
    EXPECT_TRUE(member("drop_pack_root", view)->isVisible());
    // Set to 0 first, so that the value found after the call must have been written while the view
    // handled the back key.
    GameController::singleton()->setResponseBack(0);
    view->msg_C_COMMON_BACK(0, nullptr);
    EXPECT_EQ(GameController::singleton()->getResponseBack(), 10);
    seconds(0.5f);
    EXPECT_EQ(view->getParent(), nullptr);
    EXPECT_FALSE(dragging());
    // The finger lifts where a purchase would have happened, but the view has already left its
    // parent.
    touches->touchEnded(1, to);
    frames(2);
    EXPECT_EQ(shop->getStorage(1)->getGoodsCount(), offers);
    EXPECT_EQ(bagSize(), 0u);
}

} // namespace
