// Fuzz target of the version readers: the input is a version text ("1.2.3") and the resource
// version file "version" (a JSON object whose "res" holds the version). A version inside the
// encoding's digit ranges prints and reads back to itself.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int version = ParseVersion(text);
    const std::string printed = FormatVersion(version);
    if (version >= 0)
        FUZZ_CHECK(ParseVersion(printed) == version);

    fuzz::writeScratchFile("version", text);
    PlatformMgr* platform = PlatformMgr::singleton();
    ParseVersion(platform->getResVersion());
    platform->getResVersionInt();
    PlatformMgr::destroySingleton();
    return 0;
}
