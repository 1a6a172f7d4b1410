// A fresh folder for one test, removed with everything in it when the test ends. By default it is
// the only search path and the writable folder; a test may instead ask for any of these uses, or
// none, and may have the search paths it found put back at the end. The folder never touches the
// file utilities for a use it was not given, and never leaves them pointing at the removed folder.
#pragma once

#include <string>
#include <vector>

namespace testing_support
{

class TempFolder
{
public:
    enum Use : unsigned {
        kNoUse = 0,
        // The only search path while the folder lives; the search paths are emptied at the end.
        kSearchPath = 1u << 0,
        // The writable folder while the folder lives; the writable folder found at the start applies
        // again at the end.
        kWritablePath = 1u << 1,
        // The search paths found at the start are put back at the end (instead of emptied).
        kKeepSearchPaths = 1u << 2,
    };

    TempFolder();
    explicit TempFolder(unsigned uses);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False when no folder could be made; the path is empty then and nothing is set or removed.
    bool ok() const { return !_path.empty(); }
    // The folder's path, ending in "/".
    const std::string& path() const { return _path; }
    // Writes a file below the folder (creating its folders) and returns its full path.
    std::string write(const std::string& relativePath, const std::string& content) const;

private:
    unsigned _uses = kNoUse;
    std::string _path;
    std::vector<std::string> _saved_search_paths;
    std::string _saved_writable_path;
};

} // namespace testing_support
