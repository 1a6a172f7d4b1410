// Fuzz target of the shipped-data check: the input is a check-code file followed by the data files
// of one group (zero-separated parts). The check must warn exactly when the code file does not hold
// the check code of the files joined in order, and a warning must refuse every later save.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/messagebox.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/common/encode.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"

namespace
{

constexpr int kMaxFiles = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::Parts parts(data, size);
    const std::string code = parts.next();
    fuzz::writeScratchFile("check/code", code);
    std::vector<std::string> files;
    std::string joined;
    for (int i = 0; i < kMaxFiles && !parts.empty(); ++i) {
        files.push_back(StringWithFormat("check/file-%d", i));
        const std::string content = parts.next();
        fuzz::writeScratchFile(files.back(), content);
        joined += content;
    }

    GameController* gc = GameController::singleton();
    gc->setNoSave(false);
    engine::MessageBoxRecorder::clear();
    gc->checkDataFiles(files, "check/code");
    const bool matches = Encode::generateCheckCode(joined.data(), int(joined.size())) == code;
    FUZZ_CHECK(engine::MessageBoxRecorder::records().size() == (matches ? 0u : 1u));
    FUZZ_CHECK(gc->getNoSave() == !matches);

    // The end a mismatch armed goes with the director.
    engine::Director::destroyInstance();
    engine::MessageBoxRecorder::clear();
    return 0;
}
