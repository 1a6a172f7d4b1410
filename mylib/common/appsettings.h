// The product's settings: the values that tune secrets and addresses (check-code mixing values,
// script key, server address...), read from one sectioned key=value file, "settings.ini", found
// through the search paths. A missing file or key gives the caller's built-in default, which is
// the value the game ships with. Values are never logged.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class AppSettings
{
public:
    static AppSettings* singleton();
    static void destroySingleton();

    // Reads the file (replacing what was loaded); false when it is missing or unreadable.
    bool load(const std::string& file = "settings.ini");

    enum class FileState {
        Loaded,
        Missing, // not found through the search paths
        Unreadable, // found, but it cannot be read
        Malformed, // a NUL byte, or a line that is no section, no key=value and no comment
    };
    // As load(), for a program that must not run on settings it did not mean: only a file that
    // reads whole replaces what was loaded.
    FileState loadChecked(const std::string& file);
    // The value as a whole decimal number from low to high; false (value untouched) when the key is
    // set to anything else. An absent key leaves the value as it is and answers true.
    bool getWholeNumber(
        const std::string& section, const std::string& key, int64_t low, int64_t high, int64_t* value) const;

    std::string getString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    int getInt(const std::string& section, const std::string& key, int defaultValue) const;
    // Overrides one value in memory (tests and the host's command line).
    void setString(const std::string& section, const std::string& key, const std::string& value);
    // A value that holds over the file's in every settings made from now on, for the rest of the
    // process (a test program points the game at an address of its own); an empty value drops it.
    static void setStandingValue(const std::string& section, const std::string& key, const std::string& value);

private:
    AppSettings() = default;

    std::map<std::string, std::map<std::string, std::string>> _values;
};
