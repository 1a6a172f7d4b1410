#include "mylib/common/savefile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/fileutils.h"
#include "mylib/common/encode.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"

namespace
{

void logFailure(const char* step, const std::string& path, int error)
{
    OutputString(OUTPUT_ERROR, 12, "save file: %s failed for '%s' (%s)", step, path.c_str(), std::strerror(error));
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool syncFolder(const std::string& path)
{
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        logFailure("opening the folder", folder, errno);
        return false;
    }
    bool ok = true;
    if (::fsync(fd) != 0) {
        logFailure("syncing the folder", folder, errno);
        ok = false;
    }
    ::close(fd);
    return ok;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string freeAsideName(const std::string& fullPath, const char* why)
{
    for (unsigned n = 1; n < 100000; ++n) {
        std::string name = fullPath + "." + why + "-" + std::to_string(n);
        if (!exists(name))
            return name;
    }
    return std::string();
}

} // namespace

std::string SealSaveText(const std::string& json)
{
    return json + Encode::generateCheckCode(json.data(), int(json.size()));
}

SaveTextState OpenSaveText(const std::string& content, std::string* json, std::string* code)
{
    if (content.empty())
        return SaveTextState::Empty;
    if (content.size() < SAVE_CODE_LENGTH || content.size() - SAVE_CODE_LENGTH > std::size_t(INT32_MAX))
        return SaveTextState::Damaged;
    const std::size_t length = content.size() - SAVE_CODE_LENGTH;
    const std::string tail = content.substr(length);
    if (code)
        *code = tail;
    if (!Encode::checkDataCode(content.data(), int(length), tail))
        return SaveTextState::Damaged;
    if (json)
        json->assign(content, 0, length);
    return SaveTextState::Sealed;
}

bool WriteFileDurably(const std::string& fullPath, const std::string& content)
{
    // The file utilities write a temporary file beside the target, sync it and rename it over the
    // target; the rename itself lasts only once the folder is synced too.
    if (!engine::FileUtils::getInstance()->writeStringToFile(content, fullPath)) {
        OutputString(OUTPUT_ERROR, 12, "save file: writing '%s' failed", fullPath.c_str());
        return false;
    }
    return syncFolder(fullPath);
}

std::string CopyFileAside(const std::string& fullPath, const char* why)
{
    std::string content;
    if (ReadWholeFile(fullPath.c_str(), content) != ReadFileResult::Read) {
        logFailure("reading", fullPath, errno);
        return std::string();
    }
    const std::string aside = freeAsideName(fullPath, why);
    if (aside.empty() || !WriteFileDurably(aside, content)) {
        logFailure("copying aside", fullPath, aside.empty() ? EEXIST : errno);
        return std::string();
    }
    OutputString(OUTPUT_WARNING, 12, "save file: '%s' copied to '%s'", fullPath.c_str(), aside.c_str());
    return aside;
}
