// Fuzz target of a save text downloaded from the server, stored by writeSaveContent: a text that
// is stored replaces the main save only once it reads as a save, keeps the old one beside it and
// loads, and the save loaded is used as play uses it and saved again; a text that is refused leaves
// the main save as it was.
#include <climits>
#include <cstdint>
#include <string>

#include "fuzz/GameUse.h"
#include "fuzz/SaveFuzz.h"
#include "mylib/common/stringutil.h"

namespace
{

std::string mainSave()
{
    std::string content;
    ReadWholeFile((engine::FileUtils::getInstance()->getWritablePath() + "game.sav").c_str(), content);
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    GameController* controller = fuzz::saveWorld();
    fuzz::KeptPlayer kept;
    FUZZ_CHECK(controller->saveGame());
    const std::string before = mainSave();
    if (controller->writeSaveContent(std::string(reinterpret_cast<const char*>(data), size))) {
        FUZZ_CHECK(engine::FileUtils::getInstance()->isFileExist(
            engine::FileUtils::getInstance()->getWritablePath() + "game.sav.replaced-1"));
        FUZZ_CHECK(controller->loadGame());
        fuzz::usePlayer(controller->getMyPlayer());
        fuzz::useShop(controller->getShop(), controller->getMyPlayer());
        controller->getMyPlayer()->setName("Fuzz");
        if (controller->saveGame())
            FUZZ_CHECK(controller->loadGame());
    } else {
        FUZZ_CHECK(mainSave() == before);
    }
    fuzz::endSaveInput();
    return 0;
}
