#include "engine/jni.h"

#include <mutex>

#include "engine/log.h"

namespace engine
{

namespace
{

using MethodKey = std::tuple<std::string, std::string, std::string>;

std::mutex g_mutex;

std::map<MethodKey, JniMethod>& registry()
{
    static std::map<MethodKey, JniMethod> methods;
    return methods;
}

std::optional<JniMethod> findMethod(const std::string& className, const std::string& name, const std::string& signature)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = registry().find(MethodKey(className, name, signature));
    if (it == registry().end())
        return std::nullopt;
    return it->second;
}

template <class T>
std::optional<T> callTyped(const std::string& className, const std::string& name, const std::string& signature,
    const std::vector<JniValue>& args)
{
    std::optional<JniValue> answer = JniBridge::callStatic(className, name, signature, args);
    if (!answer)
        return std::nullopt;
    if (const T* value = std::get_if<T>(&*answer))
        return *value;
    return std::nullopt;
}

} // namespace

void JniBridge::registerStaticMethod(
    const std::string& className, const std::string& name, const std::string& signature, JniMethod method)
{
    if (!method)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    registry()[MethodKey(className, name, signature)] = std::move(method);
}

void JniBridge::unregisterStaticMethod(
    const std::string& className, const std::string& name, const std::string& signature)
{
    JniMethod dropped;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = registry().find(MethodKey(className, name, signature));
    if (it == registry().end())
        return;
    dropped = std::move(it->second);
    registry().erase(it);
}

void JniBridge::clear()
{
    std::map<MethodKey, JniMethod> dropped;
    std::lock_guard<std::mutex> lock(g_mutex);
    dropped.swap(registry());
}

bool JniBridge::hasStaticMethod(const std::string& className, const std::string& name, const std::string& signature)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return registry().count(MethodKey(className, name, signature)) != 0;
}

std::optional<JniValue> JniBridge::callStatic(const std::string& className, const std::string& name,
    const std::string& signature, const std::vector<JniValue>& args)
{
    // Called through a copy, outside the lock: a method may register or remove methods.
    std::optional<JniMethod> method = findMethod(className, name, signature);
    if (!method) {
        debugLog("JniBridge: static method not found: %s.%s %s", className.c_str(), name.c_str(), signature.c_str());
        return std::nullopt;
    }
    return (*method)(args);
}

std::optional<std::string> JniBridge::callStaticString(const std::string& className, const std::string& name,
    const std::string& signature, const std::vector<JniValue>& args)
{
    return callTyped<std::string>(className, name, signature, args);
}

std::optional<int> JniBridge::callStaticInt(const std::string& className, const std::string& name,
    const std::string& signature, const std::vector<JniValue>& args)
{
    return callTyped<int>(className, name, signature, args);
}

std::optional<bool> JniBridge::callStaticBool(const std::string& className, const std::string& name,
    const std::string& signature, const std::vector<JniValue>& args)
{
    return callTyped<bool>(className, name, signature, args);
}

bool JniBridge::callStaticVoid(const std::string& className, const std::string& name, const std::string& signature,
    const std::vector<JniValue>& args)
{
    return callStatic(className, name, signature, args).has_value();
}

} // namespace engine
