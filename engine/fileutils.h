// Files as the engine offers them: relative names resolve through the search paths (first match
// wins; a name found nowhere has no full path), absolute names stand as they are; the writable
// folder holds saves and settings. Reads are whole-file; writes replace the file atomically
// (a temporary file renamed over the old one), so a crash mid-write leaves the previous file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return _search_paths; }

    // The writable folder, always ending in "/"; created on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    bool isAbsolutePath(const std::string& path) const;
    // The full path of an existing file or folder; empty when it is found nowhere.
    std::string fullPathForFilename(const std::string& name) const;

    // Whole-file reads through fullPathForFilename; empty when missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // Writes to a full path (or a name relative to the current folder); false on any failure, with
    // errno telling why.
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    bool writeBytesToFile(const void* data, std::size_t size, const std::string& fullPath) const;

    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& name) const;
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;
    // The names of the entries of a folder (no "." and ".."), sorted; empty when it cannot be read.
    std::vector<std::string> listFiles(const std::string& folder) const;

private:
    FileUtils();

    std::vector<std::string> _search_paths;
    std::string _writable_path;
};

}  // namespace engine
