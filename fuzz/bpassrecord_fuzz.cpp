// Fuzz target of the battle pass: the input's first byte picks the "bpass" record of a save (even)
// or the server's task list "S_BP_TASK_INFO" (odd), the rest is its JSON text, read over the shipped
// task rows; then play advances the pass by amounts taken from the input. Every queue kept holds
// tasks with their rows, a task from a list never passes its goal, the score only grows, and the
// record the pass packs reads back to the same record.
#include <climits>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/RecordText.h"
#include "src/model/player/BPTaskTemplate.h"
#include "src/model/player/BattlePass.h"

namespace
{

void checkQueues(const BattlePass& pass, bool fromList)
{
    for (int q = 0; q < pass.getTaskCount(); ++q) {
        FUZZ_CHECK(!pass.getTasksWithIndex(q).empty());
        for (BPDailyTask* task : pass.getTasksWithIndex(q)) {
            FUZZ_CHECK(task->getTemplate() != nullptr);
            FUZZ_CHECK(!fromList || (task->getValue() >= 0 && task->getValue() <= task->getTemplate()->_require_num));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    fuzz::worldFloor();
    fuzz::Parts parts(data, size);
    const bool fromList = (parts.byte() & 1) != 0;
    const int amount = parts.byte();
    engine::Ref* value = fuzz::readRecord(parts.rest());
    auto* pass = new BattlePass();
    if (fromList)
        pass->msg_S_BP_TASK_INFO(0, value);
    else
        pass->unpack(value);
    checkQueues(*pass, fromList);
    for (int kind = 0; kind < 9; ++kind) {
        pass->onEnterMap();
        pass->onBattleGold(amount * 97);
        pass->onPower(amount);
        pass->onKillMonster(kind % 3 + 1);
        pass->onObtainEquipment(kind % 4 + 1);
        pass->onOpenBucket();
    }
    checkQueues(*pass, fromList);
    pass->forEachCurrentTask([pass](BPDailyTask* task) {
        pass->finishTask(task->getTemplate()->getID());
        return true;
    });
    checkQueues(*pass, fromList);
    const int score = pass->getTotalScore();
    pass->addScore(amount);
    pass->hasNewFinTask();
    FUZZ_CHECK(pass->getTotalScore() >= score);
    const std::string once = fuzz::printed(pass->pack());
    auto* loaded = new BattlePass();
    FUZZ_CHECK(loaded->unpack(fuzz::readRecord(once)));
    FUZZ_CHECK(fuzz::printed(loaded->pack()) == once);
    loaded->release();
    pass->release();
    return 0;
}
