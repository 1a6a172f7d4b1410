// The engine's application object: the app's version name and the system language, which the
// platform layer reports. The host sets them; the defaults are those of a fresh install.
#pragma once

#include <string>

namespace engine {

enum class LanguageType { ENGLISH = 0, CHINESE = 1, FRENCH, ITALIAN, GERMAN, SPANISH, DUTCH, RUSSIAN, KOREAN, JAPANESE };

class Application {
public:
    static Application* getInstance();

    const std::string& getVersion() const { return _version; }
    void setVersion(const std::string& version) { _version = version; }

    const std::string& getCurrentLanguageCode() const { return _language_code; }
    LanguageType getCurrentLanguage() const { return _language; }
    void setCurrentLanguage(const std::string& code, LanguageType language)
    {
        _language_code = code;
        _language = language;
    }

private:
    std::string _version = "1.0.0";
    std::string _language_code = "en";
    LanguageType _language = LanguageType::ENGLISH;
};

}  // namespace engine
