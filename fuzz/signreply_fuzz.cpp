// Fuzz target of the seven-day sign-in's readers of the server's replies: the input's first byte
// picks the reply, the rest is its JSON text, handed over as the session hands it (an object, or
// nothing). Even bytes read an info reply as the hub does and fill the panel with it; odd bytes hand
// a sign-in reply to the panel and to the controller. Whatever the reply holds, the panel shows the
// days up to some count of 0 to 7 as signed and at most the next day's button, and a sign-in gives
// the gift of the day the panel shows as signed last, or none. What was read is then used: the
// panel drawn a frame on the panel layer.
#include <cstdint>
#include <string>

#include "engine/value.h"
#include "fuzz/ReplyFuzz.h"
#include "mylib/component/MyEffect.h"
#include "src/view/frame/GameView.h"
#include "src/view/events/SevenView.h"

namespace
{

// The slots are whole: signed days first (grey and marked, no button), then the days to come, of
// which only the first may show its button.
bool slotsWhole(SevenView* view)
{
    int signedDays = 0;
    int buttons = 0;
    for (int d = 1; d <= SevenView::kDays; ++d) {
        auto* gray = dynamic_cast<GrayEffect*>(view->getSlotEffect(d)->getEffect());
        const bool grey = gray && gray->getRate() > 0.0f;
        const bool marked = view->getSignedMark(d)->isVisible();
        const bool button = view->getSignButton(d)->isVisible();
        if (grey != marked || (marked && button) || (marked && d != signedDays + 1))
            return false;
        signedDays += marked ? 1 : 0;
        if (button && d != signedDays + 1)
            return false;
        buttons += button ? 1 : 0;
    }
    return buttons <= 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > std::size_t(INT_MAX))
        return 0;
    GameController* controller = fuzz::screenWorld();
    MyPlayer* player = controller->getMyPlayer();
    const int gold = player->getGold();
    const int diamonds = player->getDiamond();

    engine::Ref* payload = fuzz::replyPayload(data, size);
    SevenView* view = SevenView::createFromCCB("ccb/ui/sign", nullptr);
    FUZZ_CHECK(view);
    view->retain();
    view->updateContent(0, true);
    if (data[0] % 2 == 0) {
        const SevenView::SignState state = SevenView::readSignInfo(dynamic_cast<engine::Dictionary*>(payload));
        FUZZ_CHECK(state.day >= 0 && state.day <= SevenView::kDays);
        view->updateContent(state.day, state.canSign);
    } else {
        view->msg_S_SEVEN_SIGN(0, payload);
        controller->msg_S_SEVEN_SIGN(0, payload);
    }
    engine::safeRelease(payload);
    FUZZ_CHECK(slotsWhole(view));
    // The panel and the controller read the same day from a sign-in reply: the gift given is the
    // gift of the day the panel now shows as the last signed, and none when it shows none.
    int shown = 0;
    for (int d = 1; d <= SevenView::kDays; ++d)
        shown += view->getSignedMark(d)->isVisible() ? 1 : 0;
    int giftGold = 0;
    int giftDiamonds = 0;
    if (data[0] % 2 == 1) {
        for (const GameAsset& asset : GameController::getSevenSignGift(shown)) {
            giftGold += asset.type == ASSET_GOLD ? asset.count : 0;
            giftDiamonds += asset.type == ASSET_DIAMOND ? asset.count : 0;
        }
    }
    FUZZ_CHECK(player->getGold() - gold == giftGold && player->getDiamond() - diamonds == giftDiamonds);
    GameView::singleton()->addSubView(view, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    engine::Director::getInstance()->mainLoop(1.0f / 60);

    view->removeFromParent();
    view->release();
    player->setGold(gold);
    player->setDiamond(diamonds);
    GameView::singleton()->removeAllSubViews(GAME_LAYER_MESSAGE);
    fuzz::endSaveInput();
    return 0;
}
