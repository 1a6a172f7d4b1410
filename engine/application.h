// The engine's application object: the app's version name and the system language, which the
// platform layer reports, and the four calls the engine makes on the app: the GL context
// attributes before the view is made, the launch, going to the background and coming back. The
// app derives its delegate from it; the first object made is the instance, and without one a
// plain application answers. The host sets the version and the language; the defaults are those
// of a fresh install, and they belong to the process, not to one object.
#pragma once

#include <string>

namespace engine
{

enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE
};

class Application
{
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    virtual void initGLContextAttrs() { }
    // False stops the app.
    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidEnterBackground() { }
    virtual void applicationWillEnterForeground() { }
    // What the engine does at the start: the GL context attributes, then the launch.
    bool run();

    const std::string& getVersion() const;
    void setVersion(const std::string& version);

    const std::string& getCurrentLanguageCode() const;
    LanguageType getCurrentLanguage() const;
    void setCurrentLanguage(const std::string& code, LanguageType language);

private:
    struct Plain {
    };
    explicit Application(Plain) { }
};

} // namespace engine
