#include "mylib/common/appsettings.h"

#include <cstdlib>

#include "engine/fileutils.h"
#include "mylib/common/configfile.h"

namespace
{

AppSettings* s_settings = nullptr;

} // namespace

AppSettings* AppSettings::singleton()
{
    if (!s_settings) {
        s_settings = new AppSettings();
        s_settings->load();
    }
    return s_settings;
}

void AppSettings::destroySingleton()
{
    delete s_settings;
    s_settings = nullptr;
}

bool AppSettings::load(const std::string& file)
{
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty())
        return false;
    ConfigFile config;
    if (!config.Load(path.c_str()))
        return false;
    _values = config.GetSections();
    return true;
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
    return k == s->second.end() ? defaultValue : int(std::strtol(k->second.c_str(), nullptr, 10));
}

void AppSettings::setString(const std::string& section, const std::string& key, const std::string& value)
{
    _values[section][key] = value;
}
