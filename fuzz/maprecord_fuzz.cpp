// Fuzz target of the floor save record: the input is the "map" record of a tower save as JSON text,
// read into the engine's dictionary form (as the controller reads saves) and unpacked into the
// floor. A record the floor takes keeps every monster and object on its own tile and packs again,
// and that record reads back to the same record. The floor is then played a few frames (its
// objects opened, its monsters killed by the hero) and what it packs after that reads again; the
// player gets back what it was before the input.
#include <climits>
#include <cstdint>
#include <string>

#include "engine/value.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/GameUse.h"
#include "fuzz/RecordText.h"
#include "mylib/common/jsonobject.h"
#include "src/control/GameController.h"
#include "src/model/world/GameMap.h"

namespace
{

// The record's text once unpacked into the floor and packed again; empty when the floor refuses it.
std::string repack(GameMap* floor, const char* text, std::size_t size)
{
    JsonObject reader;
    engine::Ref* root = reader.parseJsonAsObject(text, int(size));
    auto* record = dynamic_cast<engine::Dictionary*>(root);
    const bool taken = record && floor->unpack(record);
    engine::safeRelease(root);
    if (!taken)
        return std::string();
    fuzz::checkFloorBookkeeping(*floor);
    JsonObject* packed = floor->pack();
    FUZZ_CHECK(packed != nullptr);
    return packed->generateJsonString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    GameMap* floor = fuzz::worldFloor();
    fuzz::KeptPlayer kept;
    floor->clearDungeon();
    const std::string once = repack(floor, reinterpret_cast<const char*>(data), size);
    if (!once.empty()) {
        floor->clearDungeon();
        const std::string twice = repack(floor, once.c_str(), once.size());
        FUZZ_CHECK(twice == once);
        fuzz::playFloor(GameController::singleton());
        const std::string played = fuzz::printed(floor->pack());
        floor->clearDungeon();
        FUZZ_CHECK(!repack(floor, played.c_str(), played.size()).empty());
    }
    floor->clearDungeon();
    return 0;
}
