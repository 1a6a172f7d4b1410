// Fuzz target of the fixed floor files: the input is "data/m-%u.json", read by the map template of a
// fixed floor and by that of a boss floor (rows of the shipped table), and each floor is then
// built from its template. Every monster and map object of a built floor stands on its own tile.
#include <cstdint>
#include <string>

#include "engine/value.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/tools.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"

namespace
{

// A fixed floor and a boss floor of "data/map.csv", each with its own floor file.
const unsigned kFloors[] = { 1005, 1010 };

engine::Dictionary* shippedRow(unsigned id)
{
    static CSVReader table;
    static const bool loaded = table.load("data/map.csv", ',', 1);
    FUZZ_CHECK(loaded);
    engine::Dictionary* found = nullptr;
    table.forEachDataRow([&](engine::Dictionary* row) {
        if (row->uintForKey("ID") == id)
            found = row;
        return found == nullptr;
    });
    FUZZ_CHECK(found != nullptr);
    return found;
}

void buildFloor(GameMap* floor, unsigned id)
{
    auto* temp = new MapTemplate();
    FUZZ_CHECK(temp->initWithDataLine(shippedRow(id)));
    // The floor keeps a plain pointer to its template: the one it was built from lives until the
    // next one is built.
    static MapTemplate* built[2] = {};
    MapTemplate*& previous = built[id == kFloors[0] ? 0 : 1];
    EntityMgr::singleton()->addTemplate("MapTemplate", temp);
    floor->resetWithID(id);
    FUZZ_CHECK(floor->getTemplate() == temp);
    fuzz::checkFloorBookkeeping(*floor);
    floor->pack();
    floor->clearDungeon();
    engine::safeRelease(previous);
    previous = temp;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    GameMap* floor = fuzz::worldFloor();
    for (unsigned id : kFloors) {
        fuzz::writeScratchFile(StringWithFormat("data/m-%u.json", id), data, size);
        buildFloor(floor, id);
    }
    return 0;
}
