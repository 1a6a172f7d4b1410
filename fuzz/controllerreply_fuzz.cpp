// Fuzz target of the controller's reply handlers: the input's first byte picks the handler, the
// rest is the reply's JSON text, posted as the session posts it (an object, or nothing when it is
// none). Whatever the reply holds, the purse never goes below 0, every reward waiting for room has
// a positive count, and the main save written afterwards reads back with the same waiting rewards.
// What was read is then used: the player and the shop as play uses them, the waiting rewards given
// once the bag is emptied.
#include <cstdint>
#include <string>

#include "engine/value.h"
#include "fuzz/GameUse.h"
#include "fuzz/SaveFuzz.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/GameView.h"

namespace
{

using Handler = void (GameController::*)(unsigned, engine::Ref*);
const Handler kHandlers[] = { &GameController::msg_S_FANGCHENMI, &GameController::msg_S_ENTER_GAME,
    &GameController::msg_S_RETURN_GAME, &GameController::msg_S_GET_MAIL_GIFT, &GameController::msg_S_UPDATE_GIFT,
    &GameController::msg_S_SEVEN_SIGN, &GameController::msg_S_BUFF_LIST, &GameController::msg_S_TOP_ROLES,
    &GameController::msg_S_ILLEGAL_WORDS, &GameController::msg_S_ROLE_SAVE_DOWN, &GameController::msg_S_EL_REWARD_GET,
    &GameController::msg_S_FINISH_ENDLESS, &GameController::msg_S_BP_REWARD_GET,
    &GameController::msg_S_BP_REWARD_BATCH_GET, &GameController::msg_S_POWER_FULL, &GameController::msg_S_EXCHANGE_CODE,
    &GameController::msg_S_EXCHANGE_INFO };

std::string waitingText(GameController* controller)
{
    std::string text;
    for (const WaitingReward& entry : controller->getWaitingRewards())
        text += std::to_string(entry.reason) + ":" + std::to_string(entry.asset.type) + ":"
            + std::to_string(entry.asset.id) + ":" + std::to_string(entry.asset.count) + ";";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size < 1 || size > std::size_t(INT_MAX))
        return 0;
    GameController* controller = fuzz::saveWorld();
    fuzz::KeptPlayer kept;
    MyPlayer* player = controller->getMyPlayer();
    // The shop's rows and the banned words of one input are not the next input's.
    EntityMgr::TemplateMap goods = EntityMgr::singleton()->getTemplates("GoodsTemplate");
    const StringFilter words = controller->getNameFilter();
    controller->clearWaitingRewards();

    JsonObject parser;
    engine::Ref* payload = parser.parseJsonAsObject(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    if (!dynamic_cast<engine::Dictionary*>(payload))
        engine::safeRelease(payload);
    const Handler handler = kHandlers[data[0] % (sizeof(kHandlers) / sizeof(kHandlers[0]))];
    // A gift reply grants only for a request sent.
    if (handler == &GameController::msg_S_GET_MAIL_GIFT && (data[0] & 0x80) == 0)
        controller->addMailGiftRequest();
    (controller->*handler)(0, payload);
    engine::safeRelease(payload);
    engine::Director::getInstance()->mainLoop(1.0f / 60);

    FUZZ_CHECK(player->getGold() >= 0 && player->getDiamond() >= 0);
    for (const WaitingReward& entry : controller->getWaitingRewards())
        FUZZ_CHECK(entry.asset.count > 0 && entry.asset.type != ASSET_NONE);
    const std::string waiting = waitingText(controller);
    if (controller->saveGame()) {
        FUZZ_CHECK(controller->loadGame());
        FUZZ_CHECK(waitingText(controller) == waiting);
    }
    fuzz::usePlayer(player);
    fuzz::useShop(controller->getShop(), player);
    player->clearAllItemsInPackage();
    controller->giveWaitingRewards();

    controller->clearWaitingRewards();
    controller->getNameFilter() = words;
    EntityMgr::singleton()->getTemplates("GoodsTemplate") = goods;
    GameView::singleton()->removeAllSubViews(GAME_LAYER_MESSAGE);
    fuzz::endSaveInput();
    return 0;
}
