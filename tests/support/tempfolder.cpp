/*
 * The constructor records the shared file utilities' settings before replacing them, and the
 * destructor reads the same use bits to undo this, so folders with overlapping lives should end in
 * reverse order of creation.
 */
#include "support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/fileutils.h"

namespace testing_support
{

TempFolder::TempFolder()
    : TempFolder(kSearchPath | kWritablePath)
{
}

TempFolder::TempFolder(unsigned uses)
    : _uses(uses)
{
    char pattern[] = "/tmp/varizeri-test-XXXXXX";
    // mkdtemp overwrites the six X's in place, hence a local array and not a pointer to a literal.
    if (!mkdtemp(pattern))
        return;
    _path = std::string(pattern) + "/";
    if (_uses == kNoUse)
        return;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (_uses & kKeepSearchPaths)
        _saved_search_paths = files->getSearchPaths();
    if (_uses & kSearchPath)
        files->setSearchPaths({ _path });
    if (_uses & kWritablePath) {
        _saved_writable_path = files->getWritablePath();
        files->setWritablePath(_path);
    }
}

TempFolder::~TempFolder()
{
    if (_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
    // Tested first because it wins over kSearchPath; given alone, it still undoes search path
    // changes the test made itself.
    if (_uses & kKeepSearchPaths)
        engine::FileUtils::getInstance()->setSearchPaths(_saved_search_paths);
    else if (_uses & kSearchPath)
        engine::FileUtils::getInstance()->setSearchPaths({});
    if (_uses & kWritablePath)
        engine::FileUtils::getInstance()->setWritablePath(_saved_writable_path);
}

std::string TempFolder::write(const std::string& relativePath, const std::string& content) const
{
    // A relativePath starting with "/" would replace _path here instead of extending it.
    std::filesystem::path full = std::filesystem::path(_path) / relativePath;
    std::error_code ignored;
    std::filesystem::create_directories(full.parent_path(), ignored);
    std::ofstream out(full, std::ios::binary);
    out << content;
    return full.string();
}

} // namespace testing_support
