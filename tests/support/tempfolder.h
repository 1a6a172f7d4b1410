// A fresh folder for one test, set as the only search path and as the writable folder, removed
// with everything in it when the test ends.
#pragma once

#include <string>

namespace testing_support {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, ending in "/".
    const std::string& path() const { return _path; }
    // Writes a file below the folder (creating its folders) and returns its full path.
    std::string write(const std::string& relativePath, const std::string& content) const;

private:
    std::string _path;
};

}  // namespace testing_support
