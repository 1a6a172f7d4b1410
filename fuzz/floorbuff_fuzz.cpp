// Fuzz target of the tower scene's reading of the server's buff check: the input is the reply's JSON
// text, read as the scene reads it. Whatever the reply holds, every value stays within its range, the
// buffs it names are the player's afterwards and a second reading adds none twice. What was read is
// then used: the player's sums and a run's adds with the buffs on.
#include <climits>
#include <cstdint>

#include "engine/value.h"
#include "fuzz/GameUse.h"
#include "fuzz/SaveFuzz.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/tower/TowerView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > std::size_t(INT_MAX))
        return 0;
    GameController* controller = fuzz::saveWorld();
    fuzz::KeptPlayer kept;
    MyPlayer* player = controller->getMyPlayer();
    player->removeAllItemBuffs(true, false);

    JsonObject parser;
    engine::Ref* payload = parser.parseJsonAsObject(reinterpret_cast<const char*>(data), int(size));
    const FloorBuffReply buffs = readFloorBuffReply(dynamic_cast<engine::Dictionary*>(payload));
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK(buffs.value[i] >= 0 && buffs.value[i] <= 1000);
    const bool added = addFloorBuffs(player, buffs);
    FUZZ_CHECK(!added || buffs.on[0] || buffs.on[1] || buffs.on[2]);
    FUZZ_CHECK(!addFloorBuffs(player, readFloorBuffReply(dynamic_cast<engine::Dictionary*>(payload))));
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK(!buffs.on[i] || player->hasEffectWithBuffID(FloorBuffReply::kBuffIDs[i]));
    fuzz::usePlayer(player);

    player->removeAllItemBuffs(true, false);
    engine::safeRelease(payload);
    fuzz::endSaveInput();
    return 0;
}
