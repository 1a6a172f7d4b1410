// Save files: the JSON text of one object followed directly by the 32-character check code of that
// text, written so that a crash or a kill at any moment leaves either the old file or the new one,
// whole. A file that must not be overwritten is first copied aside under a new name beside it.
// Every failing step is logged with the path and the system's reason, never with the content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t SAVE_CODE_LENGTH = 32;

// The text followed by its check code.
std::string SealSaveText(const std::string& json);

enum class SaveTextState {
    Empty, // no text at all
    Damaged, // shorter than a code, or the last 32 characters are not the code of the rest
    Sealed, // the code matches; the JSON text is the rest
};
// Splits a file's text into its JSON text and its code; `json` and `code` may be null.
SaveTextState OpenSaveText(const std::string& content, std::string* json, std::string* code);

// Writes a temporary file beside the target, flushes and syncs it, renames it over the target and
// syncs the folder. False, logged, when any step fails; the previous file then stays as it was.
bool WriteFileDurably(const std::string& fullPath, const std::string& content);

// Copies the file durably to "<name>.<why>-<n>" beside it (n from 1, the first name not taken) and
// logs the new name; returns it, or empty (logged) when no copy could be made. The file stays. When
// the last copy kept under that kind ("-<n-1>") holds the same content, no new copy is made and
// that copy's name is returned.
std::string CopyFileAside(const std::string& fullPath, const char* why);

// Removes the temporary files of save writes that a kill left behind in the folder
// ("<name>.sav.tmp-XXXXXX", and the cookie file's "<40 hexadecimal digits>.tmp"); answers how many
// were removed.
int RemoveStaleSaveTemporaries(const std::string& folder);

// What tells one version of a file from another without reading it: its device, inode, size and
// the times of its last change, in nanoseconds. Equal stamps mean the file was neither replaced nor
// written in between.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified = 0;
    int64_t changed = 0;

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modified == other.modified
            && changed == other.changed;
    }
};
// False when the file cannot be looked at (for example when there is none).
bool ReadFileStamp(const std::string& fullPath, FileStamp* stamp);
