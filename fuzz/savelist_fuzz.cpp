// Fuzz target of a save of another user id as the save list reads it: the input after its first
// byte is stored as "other_game.sav" (sealed with its check code when bit 0 of that byte is set);
// a record read from it holds a level of at least 1 and a floor of 1 to 100, and its summary is
// made as the list shows it.
#include <cstdint>
#include <string>

#include "fuzz/SaveFuzz.h"
#include "mylib/common/tools.h"
#include "src/view/store/SaveView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::saveWorld();
    if (!fuzz::writeSaveInput("other_game.sav", data, size))
        return 0;
    SaveRecord record;
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "other_game.sav";
    if (SaveView::readRecord(path, "other", &record)) {
        FUZZ_CHECK(record.uid == "other" && record.path == path);
        FUZZ_CHECK(record.level >= 1 && record.floor >= 1 && record.floor <= 100);
        FUZZ_CHECK(record.gold >= 0 && record.diamond >= 0 && record.time >= 0);
        const std::string summary = StringWithFormat("%s\n%d %d %d %d", record.name.c_str(), record.level,
            record.gold, record.diamond, record.floor);
        FUZZ_CHECK(!summary.empty());
    }
    // Another user id never reads it.
    SaveRecord other;
    FUZZ_CHECK(!SaveView::readRecord(path, "someone", &other) || record.uid.empty());
    fuzz::endSaveInput();
    return 0;
}
