// make_checkcodes RES_DIR
// Writes the four check-code files of a resource folder ("data/code", "script/code",
// "data/mapcode", "avatar/npc/code") from the files of their groups, as the game checks them at
// start-up, under the mixing values of the folder's settings.ini (the built-in ones without it).
// A code file that is already right keeps its content and only gets a new time. No code is printed.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/fileutils.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/encode.h"
#include "src/control/DataCheck.h"

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: make_checkcodes RES_DIR\n");
    return 2;
}

bool WriteCode(const std::string& path, const std::string& code)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (files->isFileExist(path) && files->getStringFromFile(path) == code) {
        std::error_code error;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), error);
        return !error;
    }
    return files->writeStringToFile(code, path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Usage();
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(argv[1], error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "make_checkcodes: no resource folder at '%s'\n", argv[1]);
        return 1;
    }
    std::string res = folder.string();
    if (res.back() != '/')
        res += '/';
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The mixing values come from the settings.ini found there, as in the game.
    files->setSearchPaths({ res });

    int status = 0;
    for (const DataFileGroup& group : shippedDataGroups()) {
        std::size_t missing = 0;
        for (const std::string& file : group.files)
            missing += files->isFileExist(file) ? 0 : 1;
        const std::string data = joinDataFiles(group.files);
        const std::string code = Encode::generateCheckCode(data.data(), int(data.size()));
        if (code.empty() || !WriteCode(res + group.codeFile, code)) {
            std::fprintf(stderr, "make_checkcodes: cannot write '%s%s'\n", res.c_str(), group.codeFile);
            status = 1;
            continue;
        }
        std::printf("%s: %zu files, %zu of them missing, %zu bytes\n", group.codeFile, group.files.size(), missing,
            data.size());
    }
    AppSettings::destroySingleton();
    return status;
}
