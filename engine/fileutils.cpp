/*
 * Wraps POSIX file calls behind one object made on first use. Lookups go through
 * fullPathForFilename, which yields a path that stat accepts or an empty string; the read, exist
 * and list methods hand that result to helpers that treat an empty path as a failure. Writes,
 * removals and renames skip the lookup and use the given path as it is. The search paths and the
 * writable folder are stored ending in a slash unless empty, so names are simply appended.
 */
#include "engine/fileutils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/log.h"

namespace engine
{

namespace
{

FileUtils* g_instance = nullptr;

// An empty path stays empty: a slash added to it would name the root folder.
std::string withSlash(const std::string& path)
{
    if (path.empty() || path.back() == '/')
        return path;
    return path + "/";
}

std::string currentFolder()
{
    std::vector<char> buffer(4096);
    // ERANGE means the path did not fit, so the buffer doubles and the call repeats; any other
    // failure falls back to a relative "./".
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return "./";
        buffer.resize(buffer.size() * 2);
    }
    return withSlash(buffer.data());
}

// Fills info only when it returns true.
bool statPath(const std::string& path, struct stat& info)
{
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return statPath(path, info) && S_ISREG(info.st_mode);
}

bool isFolder(const std::string& path)
{
    struct stat info;
    return statPath(path, info) && S_ISDIR(info.st_mode);
}

bool readWholeFile(const std::string& path, std::string& out)
{
    // Opening a folder read-only succeeds and opening a pipe can block, so anything but a regular
    // file is turned away first.
    if (!isRegularFile(path))
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Bytes gather here and reach out only after a complete read, so a failed read leaves out as
    // it was.
    std::string data;
    // Made room for once at the file's size; a file that grows meanwhile is still read to its end.
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        data.reserve(std::size_t(info.st_size));
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, std::size_t(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "FileUtils: read failed: %s (%s)", path.c_str(), std::strerror(errno));
        return false;
    }
    out.swap(data);
    return true;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    // write may take fewer bytes than asked: if 4 of 10 go out, the pointer moves by 4 and 6
    // remain. With size 0 data is never touched and may be null.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

FileUtils* FileUtils::getInstance()
{
    if (!g_instance)
        g_instance = new FileUtils();
    return g_instance;
}

void FileUtils::destroyInstance()
{
    delete g_instance;
    // Cleared so that the next getInstance builds a fresh object with no paths set; pointers
    // handed out earlier are dead by now.
    g_instance = nullptr;
}

FileUtils::FileUtils() = default;

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    _search_paths.clear();
    // A repeated path keeps its last place: "a", "b", "a" ends as "b/", "a/".
    for (const std::string& path : paths)
        addSearchPath(path);
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
    std::string folder = withSlash(path);
    // Compared with the slash added, so "res" and "res/" are one entry; adding it again moves it
    // to the chosen end.
    auto it = std::find(_search_paths.begin(), _search_paths.end(), folder);
    if (it != _search_paths.end())
        _search_paths.erase(it);
    if (front)
        _search_paths.insert(_search_paths.begin(), folder);
    else
        _search_paths.push_back(folder);
}

std::string FileUtils::getWritablePath() const
{
    // While no folder is set, the default follows the process's current folder at each call.
    std::string folder = _writable_path.empty() ? currentFolder() + "writable/" : _writable_path;
    // A failure is only logged; the path is returned all the same.
    if (!isFolder(folder) && !createDirectory(folder))
        log(LOG_ERROR, LOG_MUST_SHOW, "FileUtils: cannot create the writable folder %s", folder.c_str());
    return folder;
}

void FileUtils::setWritablePath(const std::string& path)
{
    _writable_path = withSlash(path);
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

std::string FileUtils::fullPathForFilename(const std::string& name) const
{
    struct stat info;
    if (name.empty())
        return std::string();
    if (isAbsolutePath(name))
        return statPath(name, info) ? name : std::string();
    // The current folder itself is searched only while the list is empty, or through an entry that
    // is an empty string.
    if (_search_paths.empty()) {
        std::string path = currentFolder() + name;
        return statPath(path, info) ? path : std::string();
    }
    for (const std::string& folder : _search_paths) {
        // With current folder "/app/", entry "res/" and name "a.png", this tries "/app/res/a.png".
        std::string path = isAbsolutePath(folder) ? folder + name : currentFolder() + folder + name;
        if (statPath(path, info))
            return path;
    }
    return std::string();
}

std::string FileUtils::getStringFromFile(const std::string& name) const
{
    std::string text;
    readWholeFile(fullPathForFilename(name), text);
    return text;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const
{
    std::string bytes;
    // An empty result can also mean a file of zero bytes.
    if (!readWholeFile(fullPathForFilename(name), bytes))
        return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const
{
    return writeBytesToFile(text.data(), text.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const
{
    return writeBytesToFile(data.data(), data.size(), fullPath);
}

bool FileUtils::writeBytesToFile(const void* data, std::size_t size, const std::string& fullPath) const
{
    if (fullPath.empty() || fullPath.back() == '/' || (size > 0 && !data)) {
        log(LOG_ERROR, LOG_MUST_SHOW, "FileUtils: invalid write to \"%s\"", fullPath.c_str());
        errno = EINVAL;
        return false;
    }
    // The temporary file lies in the target's folder so that the rename never crosses file systems.
    std::string temp = fullPath + ".tmp-XXXXXX";
    // mkstemp writes the chosen name over the X characters in temp, which the rename and the
    // unlink below rely on.
    int fd = ::mkstemp(&temp[0]);
    if (fd < 0) {
        const int error = errno;
        log(LOG_ERROR, LOG_MUST_SHOW, "FileUtils: cannot write %s (%s)", fullPath.c_str(), std::strerror(error));
        errno = error;
        return false;
    }
    struct stat old;
    // mkstemp creates the file readable by its owner alone, so the old file's permission bits are
    // carried over, or 0644 set for a new one.
    mode_t mode = statPath(fullPath, old) ? (old.st_mode & 07777) : 0644;
    // The data is synced before the rename, so the final name does not point at contents still
    // unwritten.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    // Kept at once, because close, unlink and logging can change errno; a close error counts only
    // if nothing failed earlier.
    int error = errno;
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), fullPath.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        log(LOG_ERROR, LOG_MUST_SHOW, "FileUtils: cannot write %s (%s)", fullPath.c_str(), std::strerror(error));
        // The caller may name the reason too.
        errno = error;
    }
    return ok;
}

bool FileUtils::isFileExist(const std::string& name) const
{
    return isRegularFile(fullPathForFilename(name));
}

bool FileUtils::isDirectoryExist(const std::string& name) const
{
    return isFolder(fullPathForFilename(name));
}

bool FileUtils::createDirectory(const std::string& path) const
{
    if (path.empty())
        return false;
    if (isFolder(path))
        return true;
    std::string prefix;
    std::size_t start = 0;
    // Builds each level in turn: "a/b/c" tries "a", "a/b", "a/b/c". A leading slash gives an empty
    // prefix, which is skipped.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        prefix = path.substr(0, slash);
        start = slash + 1;
        if (prefix.empty() || isFolder(prefix))
            continue;
        // EEXIST is let through since another process may have just made the folder; if a plain
        // file holds the name, the final isFolder check still returns false.
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            log(LOG_ERROR, LOG_MUST_SHOW, "FileUtils: cannot create folder %s (%s)", prefix.c_str(),
                std::strerror(errno));
            return false;
        }
    }
    return isFolder(path);
}

bool FileUtils::removeFile(const std::string& fullPath) const
{
    return !fullPath.empty() && ::unlink(fullPath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const
{
    if (oldFullPath.empty() || newFullPath.empty())
        return false;
    // An existing target file is replaced; a move to another file system fails.
    return std::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0;
}

std::vector<std::string> FileUtils::listFiles(const std::string& folder) const
{
    std::vector<std::string> names;
    std::string path = fullPathForFilename(folder);
    if (!isFolder(path))
        return names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order, so sorting by byte value makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace engine
