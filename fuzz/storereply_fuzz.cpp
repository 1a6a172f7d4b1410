// Fuzz target of the store panels' readers of the server's replies: the input's first byte picks
// the panel's reader, the rest is the reply's JSON text, handed over as the session hands it (an
// object, or nothing). Whatever the reply holds, the purse never goes below 0, the level fund holds
// no more rows than its bound with each row's index its place, and a panel's rows are built for
// every record. What was read is then used: the panels laid out, the rows of the fund drawn.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/value.h"
#include "fuzz/ReplyFuzz.h"
#include "src/view/store/BuffShopView.h"
#include "src/view/store/BuyGoldView.h"
#include "src/view/store/FirstGiftView.h"
#include "src/view/frame/GameView.h"
#include "src/view/store/LevelGiftView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > std::size_t(INT_MAX))
        return 0;
    GameController* controller = fuzz::screenWorld();
    MyPlayer* player = controller->getMyPlayer();
    const int diamonds = player->getDiamond();
    const bool firstGift = player->getFirstGiftTaken();

    engine::Ref* payload = fuzz::replyPayload(data, size);
    BuffShopView* shop = BuffShopView::createFromCCB("ccb/ui/buffshop", nullptr);
    BuffAdView* ads = BuffAdView::createFromCCB("ccb/ui/buffad", nullptr);
    LevelGiftView* fund = LevelGiftView::createFromCCB("ccb/ui/lg", nullptr);
    FirstGiftView* gift = FirstGiftView::createFromCCB("ccb/ui/fg", nullptr);
    BuyGoldView* gold = BuyGoldView::createFromCCB("ccb/ui/buygold", nullptr);
    FUZZ_CHECK(shop && ads && fund && gift && gold);
    // The panels outlive the frame that follows the reply, as panels on screen do.
    for (ViewNode* panel : std::initializer_list<ViewNode*> { shop, ads, fund, gift, gold })
        panel->retain();
    switch (data[0] % 9) {
    case 0: shop->updateWithData(payload); break;
    case 1: shop->msg_S_CHECK_BUFF(0, payload); break;
    case 2: shop->msg_S_BUY_BUFF(0, payload); break;
    case 3: ads->updateWithData(payload); break;
    case 4: ads->msg_S_CHECK_BUFF(0, payload); break;
    case 5: fund->msg_S_LEVEL_FUND_INFO(0, payload); break;
    case 6: fund->msg_S_LEVEL_FUND_GET(0, payload); break;
    case 7: fund->msg_S_LEVEL_FUND_BATCH_GET(0, payload); break;
    default:
        gift->msg_S_FIRST_IAP_GIFT(0, payload);
        gold->msg_S_FIRST_IAP_GIFT(0, payload);
        break;
    }
    // A claim that follows the list: the rows read are the rows claimed.
    if (data[0] % 9 == 5)
        fund->msg_S_LEVEL_FUND_BATCH_GET(0, payload);
    engine::safeRelease(payload);
    engine::Director::getInstance()->mainLoop(1.0f / 60);

    FUZZ_CHECK(player->getDiamond() >= 0);
    const std::vector<FundRecord>& rows = fund->getRecords();
    FUZZ_CHECK(rows.size() <= std::size_t(LevelGiftView::kMaxRows));
    for (std::size_t i = 0; i < rows.size(); ++i)
        FUZZ_CHECK(rows[i].at("index").asInt() == int(i) && rows[i].at("lv").asInt() >= 0);
    if (MyScrollLayer* list = fund->getScrollLayer()) {
        for (int i = 0; i < int(rows.size()) && i < 8; ++i)
            FUZZ_CHECK(fund->itemAtIndex(list, i) != nullptr);
    }

    for (ViewNode* panel : std::initializer_list<ViewNode*> { shop, ads, fund, gift, gold })
        panel->release();
    player->setDiamond(diamonds);
    player->setFirstGiftTaken(firstGift);
    GameView::singleton()->removeAllSubViews(GAME_LAYER_MESSAGE);
    fuzz::endSaveInput();
    return 0;
}
