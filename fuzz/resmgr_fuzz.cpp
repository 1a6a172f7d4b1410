// Fuzz target of the resource manager's tables: the input is the player skin file
// "avatar/player-c", the ornament table "data/ornament.csv" and the tips table "data/tips.csv"
// (zero-separated parts), read by ResMgr::init. Every ornament cell has one of the three layers,
// only the seven characters have tips, and reading the same tables again gives the same lookups.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "src/control/ResMgr.h"

namespace
{

const char* const kCharacters[] = { "equ_shop", "smithy", "inlay", "market", "alchemy", "breakup", "roulette" };

struct Lookups {
    std::vector<std::vector<int>> models;
    std::vector<std::size_t> slots;
    std::size_t base = 0;
    std::vector<std::vector<std::string>> tips;
    std::vector<std::size_t> ornaments;

    bool operator==(const Lookups& o) const
    {
        return models == o.models && slots == o.slots && base == o.base && tips == o.tips && ornaments == o.ornaments;
    }
};

// The floors that the seeds name, and a few around them.
std::vector<unsigned> floorsToLook()
{
    std::vector<unsigned> floors;
    for (unsigned id = 0; id < 8; ++id)
        floors.push_back(id);
    for (unsigned id = 1000; id < 1016; ++id)
        floors.push_back(id);
    return floors;
}

Lookups read(ResMgr* res)
{
    Lookups lookups;
    for (int group = 0; group < SKIN_GROUP_COUNT; ++group) {
        lookups.models.push_back(res->getSkinModels(group));
        lookups.slots.push_back(res->getSkinSlots(group).size());
    }
    FUZZ_CHECK(res->getSkinSlots(SKIN_GROUP_COUNT).empty());
    lookups.base = res->getSkinBaseModel().size();
    for (const char* npc : kCharacters)
        lookups.tips.push_back(res->getTipsWithNPC(npc));
    for (unsigned floor : floorsToLook()) {
        const MapOrnaments& ornaments = res->getOrnamentsWithMap(floor);
        lookups.ornaments.push_back(ornaments.size());
        for (const auto& entry : ornaments) {
            for (const OrnamentCell& cell : entry.second.cells)
                FUZZ_CHECK(cell.layer >= ORNAMENT_TILE && cell.layer <= ORNAMENT_UNIT);
        }
    }
    return lookups;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::Parts parts(data, size);
    fuzz::writeScratchFile("avatar/player-c", parts.next());
    fuzz::writeScratchFile("data/ornament.csv", parts.next());
    fuzz::writeScratchFile("data/tips.csv", parts.rest());

    ResMgr* res = ResMgr::singleton();
    const bool first = res->init();
    const Lookups once = read(res);
    FUZZ_CHECK(res->getTipsWithNPC("nobody").empty());
    FUZZ_CHECK(res->init() == first);
    FUZZ_CHECK(read(res) == once);
    ResMgr::destroySingleton();
    return 0;
}
