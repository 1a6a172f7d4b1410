// User settings: a flat table of text values persisted as JSON in the writable folder
// ("UserDefault.json"). Reads fall back to the given default; every set writes the file through
// the atomic write of FileUtils. A file that is not such a table reads as empty (logged) and is
// kept beside as "UserDefault.json.corrupt" before anything overwrites it.
#pragma once

#include <map>
#include <string>

namespace engine
{

class UserDefault
{
public:
    static UserDefault* getInstance();
    // Forgets the loaded table (the next use reads the file again).
    static void destroyInstance();

    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    float getFloatForKey(const std::string& key, float defaultValue = 0);
    double getDoubleForKey(const std::string& key, double defaultValue = 0);

    void setStringForKey(const std::string& key, const std::string& value);
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void deleteValueForKey(const std::string& key);

    bool flush();
    std::string getFilePath() const;

private:
    UserDefault() = default;
    void load();

    std::map<std::string, std::string> _values;
    bool _loaded = false;
};

} // namespace engine
