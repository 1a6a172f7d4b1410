// Fuzz target of the tower save as the controller reads it: the first byte chooses a matching
// check code for the rest and whether it lies in "tower.sav" or in the user-id copy. A save that
// loads is played a few frames (its objects opened, its monsters killed, the player's items
// described and priced and the adds of a run given), then saved again, and that save loads; a
// save that is refused leaves the player as it was.
#include <cstdint>
#include <string>

#include "fuzz/GameUse.h"
#include "fuzz/RecordText.h"
#include "fuzz/SaveFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    GameController* controller = fuzz::saveWorld();
    fuzz::KeptPlayer kept;
    if (!fuzz::writeSaveInput(size > 0 && (data[0] & 2) ? "_tower.sav" : "tower.sav", data, size))
        return 0;
    const bool present = controller->haveTowerSave();
    const std::string before = fuzz::printed(controller->getMyPlayer()->pack());
    if (!controller->loadTower()) {
        // A refused save changes nothing.
        FUZZ_CHECK(fuzz::printed(controller->getMyPlayer()->pack()) == before);
    } else {
        FUZZ_CHECK(present);
        fuzz::checkFloorBookkeeping(*controller->getGameMap());
        fuzz::playFloor(controller);
        fuzz::usePlayer(controller->getMyPlayer());
        controller->getMyPlayer()->setName("Fuzz");
        FUZZ_CHECK(controller->saveTower());
        FUZZ_CHECK(controller->loadTower());
    }
    controller->deleteTower();
    FUZZ_CHECK(!controller->haveTowerSave());
    fuzz::endSaveInput();
    return 0;
}
