// Fuzz target of the battle-pass screen's readers of the server's replies: the input's first byte
// picks the reader (the reward list, a claim, the batch claim), the rest is the reply's JSON text,
// handed over as the session hands it (an object, or nothing). A claim and a batch follow the list,
// as they follow it on screen. Whatever the replies hold, the ladder holds no more rows than its
// bound, every reward read is an asset of a known type with a count above 0 (or none), a row past
// a claim-state text reads as claimed, and the level never passes the ladder's last row. What was
// read is then used: the rows of both lists drawn, the level and the header computed.
#include <cstdint>
#include <string>

#include "engine/value.h"
#include "fuzz/SaveFuzz.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/BattlePass.h"
#include "src/view/events/BattlePassView.h"
#include "src/view/frame/GameView.h"

namespace
{

bool validReward(const GameAsset& asset)
{
    if (asset.type == ASSET_NONE)
        return asset.count == 0;
    return asset.type >= ASSET_GOLD && asset.type <= ASSET_ITEM && asset.count > 0
        && (asset.type == ASSET_ITEM) == (asset.id != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > std::size_t(INT_MAX))
        return 0;
    GameController* controller = fuzz::screenWorld();
    BattlePass* pass = controller->getBattlePass();
    FUZZ_CHECK(pass);
    const int score = pass->getTotalScore();
    pass->setTotalScore(int(data[0]) * 3);

    JsonObject parser;
    engine::Ref* payload = parser.parseJsonAsObject(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    if (!dynamic_cast<engine::Dictionary*>(payload))
        engine::safeRelease(payload);
    BattlePassView* view = BattlePassView::createFromCCB("ccb/ui/dc", nullptr);
    FUZZ_CHECK(view);
    // The screen outlives the frame that follows the reply, as a screen on show does.
    view->retain();
    view->updateWithData(payload);
    switch (data[0] % 3) {
    case 1: view->msg_S_BP_REWARD_GET(0, payload); break;
    case 2: view->msg_S_BP_REWARD_BATCH_GET(0, payload); break;
    default: break;
    }
    engine::safeRelease(payload);
    engine::Director::getInstance()->mainLoop(1.0f / 60);

    const std::vector<BPRewardInfo>& rows = view->getRewards();
    FUZZ_CHECK(rows.size() <= std::size_t(BattlePassView::kMaxLevels));
    for (const BPRewardInfo& row : rows)
        FUZZ_CHECK(validReward(row.pass) && validReward(row.ad) && validReward(row.free) && row.score >= 0);
    for (int kind : { BP_REWARD_PASS, BP_REWARD_AD, BP_REWARD_FREE })
        FUZZ_CHECK(view->isClaimed(kind, std::size_t(BattlePassView::kMaxLevels)));
    int next = 0;
    const int level = view->calScoreLevel(pass->getTotalScore(), &next);
    FUZZ_CHECK(level == 0 || (!rows.empty() && next >= pass->getTotalScore()));
    view->updateBattlePass();
    (void)view->hasReward();
    for (MyScrollLayer* list : { view->getRewardList(), view->getTaskList() }) {
        if (!list)
            continue;
        const int count = view->numberOfItems(list);
        for (int i = 0; i < count && i < 8; ++i)
            FUZZ_CHECK(view->itemAtIndex(list, i) != nullptr);
    }

    view->release();
    pass->setTotalScore(score);
    GameView::singleton()->removeAllSubViews(GAME_LAYER_MESSAGE);
    fuzz::endSaveInput();
    return 0;
}
