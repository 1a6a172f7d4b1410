// Save files: the JSON text of one object followed directly by the 32-character check code of that
// text, written so that a crash or a kill at any moment leaves either the old file or the new one,
// whole. A file that must not be overwritten is first copied aside under a new name beside it.
// Every failing step is logged with the path and the system's reason, never with the content.
#pragma once

#include <cstddef>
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
// logs the new name; returns it, or empty (logged) when no copy could be made. The file stays.
std::string CopyFileAside(const std::string& fullPath, const char* why);
