// Fuzz target of the user settings file "UserDefault.json" of the writable folder: the input is
// the file, read as the program reads it at start (the language, then the string table in that
// language) and by every typed getter. A setting written afterwards keeps every value read, and
// lasts into the next read of the file; a file that is not a settings table is first kept beside
// it, byte for byte, as "UserDefault.json.corrupt".
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/fileutils.h"
#include "engine/userdefault.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"

namespace
{

// The keys read: the program's language, and one of each kind a settings file may hold.
const char* const kKeys[] = { "lang", "n", "on", "f", "s", "" };

struct Read {
    std::string texts[sizeof(kKeys) / sizeof(kKeys[0])];
};

Read readAll(engine::UserDefault* settings)
{
    Read read;
    for (std::size_t i = 0; i < sizeof(kKeys) / sizeof(kKeys[0]); ++i) {
        read.texts[i] = settings->getStringForKey(kKeys[i], "-");
        settings->getIntegerForKey(kKeys[i], -1);
        settings->getBoolForKey(kKeys[i], true);
        settings->getFloatForKey(kKeys[i], 0.5f);
        settings->getDoubleForKey(kKeys[i], 0.25);
    }
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The shipped string table stands behind the scratch folder.
    static const bool shipped = (files->addSearchPath(VARIZERI_RES_DIR), true);
    (void)shipped;
    const std::string path = fuzz::writeScratchFile("UserDefault.json", data, size);
    const std::string corrupt = path + ".corrupt";
    std::remove(corrupt.c_str());
    engine::UserDefault::destroyInstance();
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    FUZZ_CHECK(settings->getFilePath() == path);

    const std::string language = settings->getStringForKey("lang", "-zhs");
    NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", language);
    NewLocalStringMgr::singleton()->getString("app_name");
    NewLocalStringMgr::singleton()->getStringWithCode(200);
    const Read before = readAll(settings);
    if (files->isFileExist(corrupt)) {
        std::string kept;
        FUZZ_CHECK(ReadWholeFile(corrupt.c_str(), kept) == ReadFileResult::Read);
        FUZZ_CHECK(kept == std::string(reinterpret_cast<const char*>(data), size));
    }

    settings->setIntegerForKey("fuzz.count", 7);
    engine::UserDefault::destroyInstance();
    settings = engine::UserDefault::getInstance();
    FUZZ_CHECK(settings->getIntegerForKey("fuzz.count") == 7);
    const Read after = readAll(settings);
    for (std::size_t i = 0; i < sizeof(kKeys) / sizeof(kKeys[0]); ++i)
        FUZZ_CHECK(after.texts[i] == before.texts[i]);

    engine::UserDefault::destroyInstance();
    std::remove(path.c_str());
    std::remove(corrupt.c_str());
    return 0;
}
