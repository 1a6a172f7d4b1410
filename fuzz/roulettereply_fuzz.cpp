// Fuzz target of the roulettes' readers of the server's replies: the input's first byte picks the
// wheel and the reply (the content or the consent to a draw), the rest is the reply's JSON text,
// handed over as the session hands it (an object, or nothing). Whatever the reply holds, a wheel
// keeps at most eight prizes with weights in range, the purse and the tickets never go below 0,
// and a draw lands on a prize that weighs something. What was read is then used: a draw is made
// from the content read, and the wheel turns to its end.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/director.h"
#include "engine/value.h"
#include "fuzz/ReplyFuzz.h"
#include "mylib/common/jsonobject.h"
#include "mylib/component/Veil.h"
#include "src/view/frame/GameView.h"
#include "src/view/events/RouletteView.h"

namespace
{

void checkWheel(const RouletteWheel* wheel)
{
    FUZZ_CHECK(wheel->getPrizes().size() <= std::size_t(RouletteWheel::kSectors));
    for (const RouletteWheel::ItemInfo& prize : wheel->getPrizes()) {
        FUZZ_CHECK(prize.weight >= 0 && prize.weight <= RouletteWheel::kMaxWeight);
        FUZZ_CHECK(prize.asset.count >= 0);
    }
    const int index = wheel->getPrizeIndex();
    if (index >= 0) {
        FUZZ_CHECK(index < int(wheel->getPrizes().size()));
        FUZZ_CHECK(wheel->getPrizes()[index].weight > 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > std::size_t(INT_MAX))
        return 0;
    GameController* controller = fuzz::screenWorld();
    MyPlayer* player = controller->getMyPlayer();
    const int diamonds = player->getDiamond();
    const int freeSpin = player->getFreeSpinUsed();
    player->setDiamond(1000);

    engine::Ref* payload = fuzz::replyPayload(data, size);
    RouletteView* diamond = RouletteView::createFromCCB("ccb/ui/reward-backup", nullptr);
    NewRouletteView* ticket = NewRouletteView::createFromCCB("ccb/ui/reward", nullptr);
    FUZZ_CHECK(diamond && ticket);
    for (RouletteWheel* wheel : std::initializer_list<RouletteWheel*> { diamond, ticket })
        wheel->retain();
    const int pick = data[0] % 6;
    switch (pick) {
    case 0:
        // The content read, then the free draw made from it.
        diamond->updateWithData(payload);
        player->setFreeSpinUsed(0);
        diamond->startReward();
        break;
    case 1:
        // The content read, then a paid draw's consent for it.
        diamond->updateWithData(payload);
        diamond->msg_S_ROULETTE_REWARD(0, payload);
        break;
    case 2: diamond->msg_S_ROULETTE_REWARD(0, payload); break;
    case 3:
        ticket->updateWithData(payload);
        ticket->startReward(ticket->getPrizes());
        break;
    case 4:
        ticket->updateWithData(payload);
        ticket->msg_S_NEW_ROULETTE_REWARD(0, payload);
        break;
    default: ticket->msg_S_NEW_ROULETTE_REWARD(0, payload); break;
    }
    engine::safeRelease(payload);
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    diamond->updateCost(diamond->getDrawsDone());
    ticket->updateTips();

    checkWheel(diamond);
    checkWheel(ticket);
    FUZZ_CHECK(diamond->getDrawsDone() >= 0 && diamond->getDrawsDone() <= RouletteView::kMostDraws);
    FUZZ_CHECK(player->getDiamond() >= 0);
    FUZZ_CHECK(player->findItemCountWithID(NewRouletteView::kTicketID) >= 0);
    FUZZ_CHECK(ticket->getCosts().size() <= std::size_t(RouletteWheel::kSectors));
    for (int cost : ticket->getCosts())
        FUZZ_CHECK(cost >= 0);

    for (RouletteWheel* wheel : std::initializer_list<RouletteWheel*> { diamond, ticket })
        wheel->release();
    Veil::singleton()->setEnabled(false, RouletteWheel::kSpinVeilBit, 60, false);
    player->setDiamond(diamonds);
    player->setFreeSpinUsed(freeSpin);
    GameView::singleton()->removeAllSubViews(GAME_LAYER_MESSAGE);
    fuzz::endSaveInput();
    return 0;
}
