// encipher_script [--key-file settings.ini] in.lua out.lua
// Writes the enciphered script file of a plain script: the header, the plain length and the
// AES-256-CBC blocks under the script key ([script] key) of the given settings file; without one,
// of the settings.ini found through the default search paths, else the built-in key. The key is
// never printed.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/fileutils.h"
#include "mylib/common/appsettings.h"
#include "mylib/wrap/aescrypt.h"

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: encipher_script [--key-file settings.ini] in.lua out.lua\n");
    return 2;
}

std::string AbsolutePath(const char* path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string(path) : absolute.string();
}

} // namespace

int main(int argc, char** argv)
{
    const char* keyFile = nullptr;
    int next = 1;
    if (argc > next && std::strcmp(argv[next], "--key-file") == 0) {
        if (argc <= next + 1)
            return Usage();
        keyFile = argv[next + 1];
        next += 2;
    }
    if (argc != next + 2)
        return Usage();
    const std::string input = AbsolutePath(argv[next]);
    const std::string output = AbsolutePath(argv[next + 1]);

    if (keyFile && !AppSettings::singleton()->load(AbsolutePath(keyFile))) {
        std::fprintf(stderr, "encipher_script: cannot read settings '%s'\n", keyFile);
        return 1;
    }
    const std::string key = AESCrypt::scriptKey();
    if (key.size() > AESCrypt::kKeySize) {
        std::fprintf(stderr, "encipher_script: the script key is longer than %zu bytes\n", AESCrypt::kKeySize);
        return 1;
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(input)) {
        std::fprintf(stderr, "encipher_script: cannot read '%s'\n", input.c_str());
        return 1;
    }
    const std::string plain = files->getStringFromFile(input);
    if (AESCrypt::isEncipheredScript(reinterpret_cast<const uint8_t*>(plain.data()), plain.size())) {
        std::fprintf(stderr, "encipher_script: '%s' is already enciphered\n", input.c_str());
        return 1;
    }
    const std::vector<uint8_t> file = AESCrypt::encipherScript(key, plain);
    if (file.empty() || !files->writeDataToFile(file, output)) {
        std::fprintf(stderr, "encipher_script: cannot write '%s'\n", output.c_str());
        return 1;
    }
    AppSettings::destroySingleton();
    return 0;
}
