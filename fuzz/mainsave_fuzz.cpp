// Fuzz target of the main save "game.sav" as the controller loads it. The first byte chooses
// whether the rest is given a matching check code (so that the JSON reaches the readers) or is
// stored as it came. A save that loads is saved again, and that save loads.
#include <cstdint>
#include <string>

#include "fuzz/SaveFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    GameController* controller = fuzz::saveWorld();
    if (!fuzz::writeSaveInput("game.sav", data, size))
        return 0;
    if (controller->loadGame()) {
        FUZZ_CHECK(controller->getSaveContent() != "");
        controller->getMyPlayer()->setName("Fuzz");
        controller->setSaveCount(controller->getSaveCount() < 0 ? 0 : controller->getSaveCount());
        if (controller->saveGame())
            FUZZ_CHECK(controller->loadGame());
    }
    FUZZ_CHECK(controller->getSaveCode().size() <= 32);
    fuzz::endSaveInput();
    return 0;
}
