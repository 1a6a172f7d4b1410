#include "support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/fileutils.h"

namespace testing_support {

TempFolder::TempFolder()
{
    char pattern[] = "/tmp/varizeri-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    _path = std::string(made ? made : "/tmp") + "/";
    engine::FileUtils::getInstance()->setSearchPaths({_path});
    engine::FileUtils::getInstance()->setWritablePath(_path);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
    engine::FileUtils::getInstance()->setSearchPaths({});
}

std::string TempFolder::write(const std::string& relativePath, const std::string& content) const
{
    std::filesystem::path full = std::filesystem::path(_path) / relativePath;
    std::error_code ignored;
    std::filesystem::create_directories(full.parent_path(), ignored);
    std::ofstream out(full, std::ios::binary);
    out << content;
    return full.string();
}

}  // namespace testing_support
