/*
 * Seals JSON text with a check code, tells whole sealed text from damaged text, and puts files on
 * disk so that a finished write survives a crash. WriteFileDurably is the one path to disk: it
 * hands the content to the file utilities, then syncs the folder, and CopyFileAside goes through
 * it too after choosing a numbered name. Files are treated as plain content here, so callers seal
 * before they write and open after they read. Nothing is kept between calls; what is on disk is
 * the only state.
 */
#include "mylib/common/savefile.h"

#include <cctype>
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
    // "saves/a.sav" gives "saves", "/a.sav" gives "/", and a bare "a.sav" gives ".", so the result
    // can be opened as a folder in each case.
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
    // lstat does not follow links, so a dangling link still counts as a taken name.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string asideName(const std::string& fullPath, const char* why, unsigned n)
{
    return fullPath + "." + why + "-" + std::to_string(n);
}

// The first free number of a copy aside; 0 when all are taken.
unsigned freeAsideNumber(const std::string& fullPath, const char* why)
{
    // Stops at the first gap, so when the answer is above 1 the copy numbered one lower is known
    // to exist; CopyFileAside relies on that.
    for (unsigned n = 1; n < 100000; ++n) {
        if (!exists(asideName(fullPath, why, n)))
            return n;
    }
    return 0;
}

// A name the write of a file utilities' temporary file gives: the target, ".tmp-" and six characters.
bool isSaveTemporary(const std::string& name)
{
    constexpr std::size_t kSuffix = 5 + 6; // ".tmp-" and the six characters of mkstemp
    const std::size_t at = name.size() >= kSuffix ? name.size() - kSuffix : std::string::npos;
    if (at == std::string::npos || name.compare(at, 5, ".tmp-") != 0)
        return false;
    for (std::size_t i = at + 5; i < name.size(); ++i) {
        const char c = name[i];
        // The cast matters: isalnum is undefined for a negative char, which a byte of a non-ASCII
        // name may be.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    // For "hero.sav.tmp-Ab12Cd" the size is 19 and `at` is 8, so the four characters from 4 must
    // be ".sav". Temporary files of other targets are left alone.
    return at >= 4 && name.compare(at - 4, 4, ".sav") == 0;
}

// The name the HTTP library gives the temporary file of a cookie file's write: 40 lower-case
// hexadecimal digits and ".tmp".
bool isCookieTemporary(const std::string& name)
{
    constexpr std::size_t kDigits = 40;
    if (name.size() != kDigits + 4 || name.compare(kDigits, 4, ".tmp") != 0)
        return false;
    for (std::size_t i = 0; i < kDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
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
    // The first test keeps the subtraction from wrapping below zero, and the second keeps the
    // length within the int that the check takes. Exactly 32 characters pass as an empty text with
    // its code.
    if (content.size() < SAVE_CODE_LENGTH || content.size() - SAVE_CODE_LENGTH > std::size_t(INT32_MAX))
        return SaveTextState::Damaged;
    const std::size_t length = content.size() - SAVE_CODE_LENGTH;
    const std::string tail = content.substr(length);
    // Handed out before the check, so a caller sees the code found even in a damaged text; `json`
    // is set only once the code has matched.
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
        logFailure("writing", fullPath, errno);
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
    const unsigned n = freeAsideNumber(fullPath, why);
    // With "-1" and "-2" taken, n is 3 and "-2" is compared, so repeated calls on an unchanged
    // file do not pile up copies. At 1 there is no earlier copy, and 0 means the numbers have run
    // out.
    if (n > 1) {
        const std::string last = asideName(fullPath, why, n - 1);
        std::string kept;
        if (ReadWholeFile(last.c_str(), kept) == ReadFileResult::Read && kept == content)
            return last;
    }
    const std::string aside = n > 0 ? asideName(fullPath, why, n) : std::string();
    if (aside.empty() || !WriteFileDurably(aside, content)) {
        // When no number was free, no system call has failed, so EEXIST stands in for errno.
        logFailure("copying aside", fullPath, aside.empty() ? EEXIST : errno);
        return std::string();
    }
    OutputString(OUTPUT_WARNING, 12, "save file: '%s' copied to '%s'", fullPath.c_str(), aside.c_str());
    return aside;
}

int RemoveStaleSaveTemporaries(const std::string& folder)
{
    // An empty folder stays empty: adding a slash would turn it into the root folder.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    for (const std::string& name : engine::FileUtils::getInstance()->listFiles(base)) {
        // The name alone decides, and the temporary file of a write still in progress matches as
        // well, so call this when no such write is running.
        if (!isSaveTemporary(name) && !isCookieTemporary(name))
            continue;
        const std::string path = base + name;
        if (::unlink(path.c_str()) != 0) {
            logFailure("removing the stale temporary file", path, errno);
            continue;
        }
        OutputString(OUTPUT_WARNING, 12, "save file: stale temporary file '%s' removed", path.c_str());
        ++removed;
    }
    return removed;
}

bool ReadFileStamp(const std::string& fullPath, FileStamp* stamp)
{
    struct stat st;
    // On failure the stamp is left untouched. stat follows links, so the stamp describes the file
    // a link points to.
    if (!stamp || ::stat(fullPath.c_str(), &st) != 0)
        return false;
    stamp->device = uint64_t(st.st_dev);
    stamp->inode = uint64_t(st.st_ino);
    stamp->size = uint64_t(st.st_size);
    // The cast comes before the multiplication so that it is done in 64 bits; 2 seconds and 5
    // nanoseconds become 2000000005.
    stamp->modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp->changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}
