// The product's settings: the values that tune secrets and addresses (check-code mixing values,
// script key, server address...), read from one sectioned key=value file, "settings.ini", found
// through the search paths. A missing file or key gives the caller's built-in default, which is
// the value the game ships with. Values are never logged.
#pragma once

#include <map>
#include <string>

class AppSettings
{
public:
    static AppSettings* singleton();
    static void destroySingleton();

    // Reads the file (replacing what was loaded); false when it is missing or unreadable.
    bool load(const std::string& file = "settings.ini");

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
