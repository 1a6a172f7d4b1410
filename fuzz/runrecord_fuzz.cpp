// Fuzz target of the player's run record "mrec" of a tower save and of a story-task record: the
// input's first zero-terminated part is the run record, the rest a story task, both JSON text read
// against the player of the shipped world. What reads packs a record that reads back the same. The
// run record then takes a run's gains and kills, and as the player's own record prices a revival,
// which always costs something; the story task is described.
#include <climits>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/RecordText.h"
#include "src/control/GameController.h"
#include "src/model/player/GameAsset.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/StoryTask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    fuzz::worldFloor();
    fuzz::Parts parts(data, size);
    if (auto* run = dynamic_cast<engine::Dictionary*>(fuzz::readRecord(parts.next()))) {
        auto* record = new MapRecord();
        record->unpack(run);
        const std::string once = fuzz::printed(record->pack());
        auto* loaded = new MapRecord();
        loaded->unpack(dynamic_cast<engine::Dictionary*>(fuzz::readRecord(once)));
        FUZZ_CHECK(fuzz::printed(loaded->pack()) == once);
        loaded->release();
        record->addGainGold(250);
        record->addGainExp(400);
        for (int rank = 1; rank <= 3; ++rank) {
            record->addKillMonster(rank, 1);
            record->getKillMonster(rank);
        }
        record->forEachGainItem([](unsigned) {});
        record->release();
        MyPlayer* player = GameController::singleton()->getMyPlayer();
        player->getMapRecord()->unpack(run);
        FUZZ_CHECK(player->getResurgeCost().count > 0);
        FUZZ_CHECK(player->getResurgeDiamond() > 0);
        player->getMapRecord()->clear();
    }
    auto* task = new StoryTask();
    if (task->unpack(fuzz::readRecord(parts.rest()))) {
        task->getTitle();
        task->getDescription();
        task->getGoal();
        task->getReward();
        const std::string once = fuzz::printed(task->pack());
        auto* loaded = new StoryTask();
        FUZZ_CHECK(loaded->unpack(fuzz::readRecord(once)));
        FUZZ_CHECK(fuzz::printed(loaded->pack()) == once);
        loaded->release();
    }
    task->release();
    return 0;
}
