/*
 * Keeps settings as text in a map backed by one JSON file in the writable folder. The first access
 * loads the file; getters convert the stored text, and the typed setters end in setStringForKey,
 * which saves the whole table at once. Values are written as JSON strings, but bare numbers and
 * booleans are accepted when reading.
 */
#include "engine/userdefault.h"

#include <json-c/json.h>

#include <charconv>
#include <cstdlib>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/value.h"

namespace engine
{

namespace
{

UserDefault* g_instance = nullptr;

const char* const kFileName = "UserDefault.json";

// to_chars gives the shortest text that reads back as the same value, so T matters: 0.1f becomes
// "0.1", but widened to double it would become "0.10000000149011612". It writes no terminator,
// hence the end taken from result.ptr.
template <class T> std::string shortestText(T value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool onlySpaceFrom(const std::string& text, std::size_t offset)
{
    return text.find_first_not_of(" \t\r\n", offset) == std::string::npos;
}

// Reads a JSON object of scalar values; false when the text is not one.
bool parseTable(const std::string& text, std::map<std::string, std::string>& out)
{
    json_tokener* tokener = json_tokener_new();
    if (!tokener)
        return false;
    json_object* root = json_tokener_parse_ex(tokener, text.c_str(), int(text.size()));
    // The tokener stops after the first complete value, so trailing text, as in "{} x", needs its
    // own check.
    bool ok = json_tokener_get_error(tokener) == json_tokener_success && root
        && json_object_is_type(root, json_type_object) && onlySpaceFrom(text, json_tokener_get_parse_end(tokener));
    if (ok) {
        // Nulls, arrays and nested objects are skipped and so vanish from the file at the next
        // save. The texts belong to root and are copied before it is released.
        json_object_object_foreach(root, key, value)
        {
            json_type type = json_object_get_type(value);
            if (type == json_type_string)
                out[key] = std::string(json_object_get_string(value), std::size_t(json_object_get_string_len(value)));
            else if (type == json_type_int || type == json_type_double || type == json_type_boolean)
                out[key] = json_object_get_string(value);
        }
    }
    json_object_put(root);
    json_tokener_free(tokener);
    return ok;
}

} // namespace

UserDefault* UserDefault::getInstance()
{
    if (!g_instance)
        g_instance = new UserDefault();
    return g_instance;
}

// Pointers from getInstance dangle after this; the next call creates a new object that reads the
// file again.
void UserDefault::destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

void UserDefault::load()
{
    if (_loaded)
        return;
    // Set before the file is looked at, so a missing or unreadable one is not tried again by this
    // object.
    _loaded = true;
    _values.clear();
    FileUtils* files = FileUtils::getInstance();
    std::string path = getFilePath();
    if (!files->isFileExist(path))
        return;
    std::string text = files->getStringFromFile(path);
    std::map<std::string, std::string> values;
    if (parseTable(text, values)) {
        _values.swap(values);
        return;
    }
    // The unreadable file is kept beside the new one rather than lost on the next write.
    std::string kept = path + ".corrupt";
    log(LOG_WARNING, LOG_MUST_SHOW,
        "UserDefault: %s is not a settings file; starting with empty settings (old file kept as %s)", path.c_str(),
        kept.c_str());
    files->writeStringToFile(text, kept);
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue)
{
    load();
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second;
}

// The default stands in for an absent key only; stored text that is no number is left to
// String::intValue. The other typed getters work alike.
int UserDefault::getIntegerForKey(const std::string& key, int defaultValue)
{
    load();
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : String(it->second).intValue();
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue)
{
    load();
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : String(it->second).boolValue();
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue)
{
    load();
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : String(it->second).floatValue();
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue)
{
    load();
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : String(it->second).doubleValue();
}

// Rewrites the whole file on each call. If saving fails, flush logs it and the new value stays in
// memory.
void UserDefault::setStringForKey(const std::string& key, const std::string& value)
{
    load();
    _values[key] = value;
    flush();
}

void UserDefault::setIntegerForKey(const std::string& key, int value)
{
    setStringForKey(key, std::to_string(value));
}

void UserDefault::setBoolForKey(const std::string& key, bool value)
{
    setStringForKey(key, value ? "true" : "false");
}

void UserDefault::setFloatForKey(const std::string& key, float value)
{
    setStringForKey(key, shortestText(value));
}

void UserDefault::setDoubleForKey(const std::string& key, double value)
{
    setStringForKey(key, shortestText(value));
}

void UserDefault::deleteValueForKey(const std::string& key)
{
    load();
    if (_values.erase(key) > 0)
        flush();
}

bool UserDefault::flush()
{
    // Without this, a flush before any other access would overwrite the existing file with an
    // empty table.
    load();
    json_object* root = json_object_new_object();
    if (!root)
        return false;
    for (auto& entry : _values)
        json_object_object_add(
            root, entry.first.c_str(), json_object_new_string_len(entry.second.data(), int(entry.second.size())));
    // The returned text belongs to root, so it is copied before root is released, which also frees
    // the added strings.
    std::string text = json_object_to_json_string_ext(root, JSON_C_TO_STRING_PRETTY | JSON_C_TO_STRING_NOSLASHESCAPE);
    json_object_put(root);
    bool ok = FileUtils::getInstance()->writeStringToFile(text, getFilePath());
    if (!ok)
        log(LOG_ERROR, LOG_MUST_SHOW, "UserDefault: cannot save the settings to %s", getFilePath().c_str());
    return ok;
}

// The name is appended without a separator, so the writable path has to end in one.
std::string UserDefault::getFilePath() const
{
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

} // namespace engine
