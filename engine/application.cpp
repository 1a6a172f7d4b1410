/*
 * Tracks the current application and keeps one set of version and language values that every
 * object reads and writes. getInstance falls back to a plain object while none is registered.
 */
#include "engine/application.h"

namespace engine
{

namespace
{

Application* g_application = nullptr;

struct AppFacts {
    std::string version = "1.0.0";
    std::string languageCode = "en";
    LanguageType language = LanguageType::ENGLISH;
};

AppFacts& facts()
{
    static AppFacts values;
    return values;
}

} // namespace

Application::Application()
{
    if (!g_application)
        g_application = this;
}

Application::~Application()
{
    if (g_application == this)
        g_application = nullptr;
}

Application* Application::getInstance()
{
    if (g_application)
        return g_application;
    // The Plain constructor does not register itself, so an application made later still becomes
    // the instance.
    static Application plain { Plain() };
    return &plain;
}

bool Application::run()
{
    // Must come first: the launch may create the view, which needs these attributes.
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

const std::string& Application::getVersion() const
{
    return facts().version;
}

void Application::setVersion(const std::string& version)
{
    facts().version = version;
}

const std::string& Application::getCurrentLanguageCode() const
{
    return facts().languageCode;
}

LanguageType Application::getCurrentLanguage() const
{
    return facts().language;
}

void Application::setCurrentLanguage(const std::string& code, LanguageType language)
{
    facts().languageCode = code;
    facts().language = language;
}

} // namespace engine
