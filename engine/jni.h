// The JNI bridge as a registry of static Java methods by class, name and signature. The Linux host
// registers what the Android shell would answer; a method nobody registered is "not found" and the
// caller falls back to its default.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace engine {

using JniValue = std::variant<std::monostate, bool, int, int64_t, float, double, std::string>;
using JniMethod = std::function<JniValue(const std::vector<JniValue>& args)>;

class JniBridge {
public:
    static void registerStaticMethod(const std::string& className, const std::string& name,
                                     const std::string& signature, JniMethod method);
    static void unregisterStaticMethod(const std::string& className, const std::string& name,
                                       const std::string& signature);
    static void clear();
    static bool hasStaticMethod(const std::string& className, const std::string& name, const std::string& signature);

    // Calls a registered method; nullopt (and a log line) when it is not found.
    static std::optional<JniValue> callStatic(const std::string& className, const std::string& name,
                                              const std::string& signature, const std::vector<JniValue>& args = {});

    // Typed forms: nullopt when the method is missing or answers another type.
    static std::optional<std::string> callStaticString(const std::string& className, const std::string& name,
                                                       const std::string& signature,
                                                       const std::vector<JniValue>& args = {});
    static std::optional<int> callStaticInt(const std::string& className, const std::string& name,
                                            const std::string& signature, const std::vector<JniValue>& args = {});
    static std::optional<bool> callStaticBool(const std::string& className, const std::string& name,
                                              const std::string& signature, const std::vector<JniValue>& args = {});
    // True when the method was found and called.
    static bool callStaticVoid(const std::string& className, const std::string& name, const std::string& signature,
                               const std::vector<JniValue>& args = {});
};

}  // namespace engine
