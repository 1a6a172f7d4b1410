// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the object dies. The path always ends in "/".
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "engine_test_XXXXXX").string();
        if (::mkdtemp(&pattern[0]))
            _path = pattern + "/";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !_path.empty(); }
    const std::string& path() const { return _path; }

    // Writes a file below the folder, making its parent folders.
    std::string write(const std::string& name, const std::string& text) const
    {
        std::filesystem::path full = _path + name;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
        return full.string();
    }

private:
    std::string _path;
};
