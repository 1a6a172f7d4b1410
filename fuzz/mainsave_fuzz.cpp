// Fuzz target of the main save "game.sav" as the controller loads it. The first byte chooses
// whether the rest is given a matching check code (so that the JSON reaches the readers) or is
// stored as it came. A save that loads is used as play uses it (the player's items described and
// priced, its costs and the adds of a run, the shop's offers and recast pool), then saved again,
// and that save is written and loads; a save that is refused leaves the player as it was.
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
    if (!fuzz::writeSaveInput("game.sav", data, size))
        return 0;
    const std::string before = fuzz::printed(controller->getMyPlayer()->pack());
    if (!controller->loadGame()) {
        // A refused save changes nothing.
        FUZZ_CHECK(fuzz::printed(controller->getMyPlayer()->pack()) == before);
    } else {
        FUZZ_CHECK(controller->getSaveContent() != "");
        fuzz::usePlayer(controller->getMyPlayer());
        fuzz::useShop(controller->getShop(), controller->getMyPlayer());
        controller->getMyPlayer()->setName("Fuzz");
        controller->setSaveCount(controller->getSaveCount() < 0 ? 0 : controller->getSaveCount());
        FUZZ_CHECK(controller->saveGame());
        FUZZ_CHECK(controller->loadGame());
    }
    FUZZ_CHECK(controller->getSaveCode().size() <= 32);
    fuzz::endSaveInput();
    return 0;
}
