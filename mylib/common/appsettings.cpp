/*
 * Keeps one table of section, key and text value, filled from a settings file when the shared
 * instance is first asked for, and answers lookups from it with the caller's default. Standing
 * values live outside that table, and load() lays them over it, so they outlast the instance. One
 * mutex guards the making and deleting of the instance, the other the standing values; the table
 * has no lock of its own, so fill it before threads share it.
 */
#include "mylib/common/appsettings.h"

#include <cstdlib>
#include <mutex>

#include "engine/fileutils.h"
#include "mylib/common/configfile.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"

namespace
{

AppSettings* s_settings = nullptr;
// Check codes are computed on worker threads too (the server's handlers, test clients), and the
// first of them may make the settings.
std::mutex s_settings_mutex;
std::mutex s_standing_mutex;
std::map<std::string, std::map<std::string, std::string>> s_standing;

// Every line is empty, a comment ("#" or ";"), a section "[name]" or a key=value.
bool IsSettingsText(const std::string& content)
{
    // ConfigFile ends a line at a NUL and reads on behind it, so "a=1", NUL, "b=2" would become
    // two entries.
    if (content.find('\0') != std::string::npos)
        return false;
    std::size_t start = ByteOrderMarkLength(content.data(), content.size());
    while (start < content.size()) {
        std::size_t end = content.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = content.size();
        // On a blank line this finds the line end or npos, neither of which is below end, so the
        // line passes. The line feed of "\r\n" passes the same way, as an empty line.
        const std::size_t first = content.find_first_not_of(" \t", start);
        if (first < end) {
            const char c = content[first];
            const std::size_t last = content.find_last_not_of(" \t", end - 1);
            const bool section = c == '[' && content[last] == ']';
            // A line that begins with '=' has no key and fails; "a=" passes with an empty value.
            const bool entry = c != '=' && content.find('=', first) < end;
            if (c != '#' && c != ';' && !section && !entry)
                return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

AppSettings* AppSettings::singleton()
{
    // Held while load() takes s_standing_mutex, so the order is settings first, then standing.
    // Code that holds the standing lock must not call singleton().
    std::lock_guard<std::mutex> lock(s_settings_mutex);
    if (!s_settings) {
        s_settings = new AppSettings();
        s_settings->load();
    }
    return s_settings;
}

void AppSettings::setStandingValue(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(s_standing_mutex);
    if (value.empty())
        s_standing[section].erase(key);
    else
        s_standing[section][key] = value;
}

// Pointers got from singleton() dangle after this; the next call makes and loads a new instance.
void AppSettings::destroySingleton()
{
    std::lock_guard<std::mutex> lock(s_settings_mutex);
    delete s_settings;
    s_settings = nullptr;
}

bool AppSettings::load(const std::string& file)
{
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(file);
    ConfigFile config;
    const bool read = !path.empty() && config.Load(path.c_str());
    if (read)
        _values = config.GetSections();
    // Runs even when the read failed, so standing values apply without a file although the answer
    // is false. With port=1 in the file and a standing port=2, the table holds 2.
    std::lock_guard<std::mutex> lock(s_standing_mutex);
    for (const auto& section : s_standing)
        for (const auto& value : section.second)
            _values[section.first][value.first] = value.second;
    return read;
}

AppSettings::FileState AppSettings::loadChecked(const std::string& file)
{
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty())
        return FileState::Missing;
    std::string content;
    if (ReadWholeFile(path.c_str(), content) != ReadFileResult::Read)
        return FileState::Unreadable;
    if (!IsSettingsText(content))
        return FileState::Malformed;
    ConfigFile config;
    // The file is read a second time here, so this can still fail; _values is replaced only after
    // it succeeds.
    if (!config.Load(path.c_str()))
        return FileState::Unreadable;
    _values = config.GetSections();
    return FileState::Loaded;
}

bool AppSettings::getWholeNumber(
    const std::string& section, const std::string& key, int64_t low, int64_t high, int64_t* value) const
{
    auto s = _values.find(section);
    if (s == _values.end())
        return true;
    auto k = s->second.find(key);
    if (k == s->second.end())
        return true;
    return ParseWholeNumber(k->second, low, high, value);
}

std::string AppSettings::getString(
    const std::string& section, const std::string& key, const std::string& defaultValue) const
{
    auto s = _values.find(section);
    if (s == _values.end())
        return defaultValue;
    auto k = s->second.find(key);
    return k == s->second.end() ? defaultValue : k->second;
}

int AppSettings::getInt(const std::string& section, const std::string& key, int defaultValue) const
{
    auto s = _values.find(section);
    if (s == _values.end())
        return defaultValue;
    auto k = s->second.find(key);
    // A key that is present never gives the default: "12ab" reads as 12 and "ab" as 0.
    return k == s->second.end() ? defaultValue : int(std::strtol(k->second.c_str(), nullptr, 10));
}

void AppSettings::setString(const std::string& section, const std::string& key, const std::string& value)
{
    // Lasts until the next successful load, which replaces the whole table.
    _values[section][key] = value;
}
