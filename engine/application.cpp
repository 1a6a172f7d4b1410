#include "engine/application.h"

namespace engine
{

Application* Application::getInstance()
{
    static Application application;
    return &application;
}

} // namespace engine
