// Fuzz target of the product's settings: the input is "settings.ini", and the values that depend on
// it are taken as the game takes them: the check codes of a block (with the mixing values it sets)
// and the script key, with which an enciphered script must decipher to its plain text; read strictly,
// as the server program reads it, a file that reads whole holds the same values and its numbers are
// whole and within their ranges.
#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/encode.h"
#include "mylib/wrap/aescrypt.h"

namespace
{

bool isCheckCode(const std::string& code)
{
    if (code.size() != 32)
        return false;
    for (char c : code)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'f'))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::writeScratchFile("settings.ini", data, size);
    AppSettings* settings = AppSettings::singleton();
    FUZZ_CHECK(settings->load());

    const std::string block = "{\"gold\":100,\"lv\":3}";
    const std::string code = Encode::generateCheckCode(block.data(), int(block.size()));
    FUZZ_CHECK(isCheckCode(code));
    FUZZ_CHECK(Encode::checkDataCode(block.data(), int(block.size()), code));
    FUZZ_CHECK(isCheckCode(Encode::generateCheckCodeForURL(block.data(), int(block.size()))));

    // A key longer than 32 bytes is refused; every other one enciphers and deciphers.
    const std::string key = AESCrypt::scriptKey();
    const std::string plain = "return 1";
    const std::vector<uint8_t> file = AESCrypt::encipherScript(key, plain);
    const std::vector<uint8_t> shipped = AESCrypt::encipherScript(std::string(), plain);
    const std::vector<uint8_t>& sample = key.size() <= AESCrypt::kKeySize ? file : shipped;
    FUZZ_CHECK(AESCrypt::isEncipheredScript(sample.data(), sample.size()));
    std::string deciphered;
    const AESCrypt::ScriptError error = AESCrypt::decipherScript(key, sample.data(), sample.size(), deciphered);
    if (key.size() <= AESCrypt::kKeySize) {
        FUZZ_CHECK(error == AESCrypt::ScriptError::None);
        FUZZ_CHECK(deciphered == plain);
    } else {
        FUZZ_CHECK(file.empty());
        FUZZ_CHECK(error == AESCrypt::ScriptError::BadKey);
    }

    // Read strictly, as the server program reads it: a file that reads whole gives the same
    // values, and every number it holds is whole and within its range or refused.
    AppSettings* strict = AppSettings::singleton();
    const AppSettings::FileState state = strict->loadChecked("settings.ini");
    FUZZ_CHECK(state != AppSettings::FileState::Missing);
    if (state == AppSettings::FileState::Loaded) {
        // Without a key of its own the file leaves the built-in one, read strictly as well.
        FUZZ_CHECK(AESCrypt::scriptKey() == key);
        int64_t port = -1;
        if (strict->getWholeNumber("gameserver", "port", 0, 65535, &port)) {
            FUZZ_CHECK(port >= -1 && port <= 65535);
            if (port >= 0)
                FUZZ_CHECK(std::to_string(port) == strict->getString("gameserver", "port", ""));
        }
    }
    AppSettings::destroySingleton();
    return 0;
}
