// The JNI bridge: static Java methods by class, name and signature. While a Java VM is set (the game's
// library loaded by a running VM), every call goes to the VM: the calling thread is attached on its
// first call, arguments are converted as the signature says, and a class or method the VM does not
// know, a Java exception or an argument of another type is "not found". Without a VM the bridge is a
// registry: the Linux host registers what the Android shell would answer. Either way a method that is
// not found leaves the caller at its default.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

struct JavaVM_;
struct JNIEnv_;
class _jstring;

namespace engine
{

using JniValue = std::variant<std::monostate, bool, int, int64_t, float, double, std::string>;
using JniMethod = std::function<JniValue(const std::vector<JniValue>& args)>;

class JniBridge
{
public:
    static void registerStaticMethod(
        const std::string& className, const std::string& name, const std::string& signature, JniMethod method);
    static void unregisterStaticMethod(
        const std::string& className, const std::string& name, const std::string& signature);
    static void clear();
    static bool hasStaticMethod(const std::string& className, const std::string& name, const std::string& signature);

    // Calls a registered method; nullopt (and a log line) when it is not found.
    static std::optional<JniValue> callStatic(const std::string& className, const std::string& name,
        const std::string& signature, const std::vector<JniValue>& args = {});

    // Typed forms: nullopt when the method is missing or answers another type.
    static std::optional<std::string> callStaticString(const std::string& className, const std::string& name,
        const std::string& signature, const std::vector<JniValue>& args = {});
    static std::optional<int> callStaticInt(const std::string& className, const std::string& name,
        const std::string& signature, const std::vector<JniValue>& args = {});
    static std::optional<bool> callStaticBool(const std::string& className, const std::string& name,
        const std::string& signature, const std::vector<JniValue>& args = {});
    // True when the method was found and called.
    static bool callStaticVoid(const std::string& className, const std::string& name, const std::string& signature,
        const std::vector<JniValue>& args = {});

    // The running VM the calls go to; nullptr returns them to the registry. Any thread.
    static void setJavaVM(JavaVM_* vm);
    static JavaVM_* getJavaVM();

    // Text conversion between the game's UTF-8 and Java's UTF-16. Malformed input (a stray or
    // truncated UTF-8 sequence, an encoded surrogate or overlong form, an unpaired UTF-16 surrogate)
    // becomes U+FFFD; the result is always well-formed.
    static std::u16string utf8ToUtf16(const std::string& text);
    static std::string utf16ToUtf8(const std::u16string& text);
    // A Java text as UTF-8; a null text, or one the VM cannot read, is empty.
    static std::string textFromJava(JNIEnv_* env, _jstring* text);
};

} // namespace engine
