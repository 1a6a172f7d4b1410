/*
 * Calls static Java methods and hands back their answers as JniValue, from one of two sources.
 * With a VM set, a call gets the thread's JNIEnv, opens a local reference frame, parses the
 * signature, converts the arguments, calls by the result letter and turns a Java exception into an
 * empty answer. Without one, the call runs a function from a map that g_mutex guards. The typed
 * calls go through callStatic and then check the type held. Text crosses as UTF-16, converted here
 * in both directions.
 */
#include "engine/jni.h"

#include <jni.h>

#include <atomic>
#include <limits>
#include <mutex>

#include "engine/log.h"

namespace engine
{

namespace
{

using MethodKey = std::tuple<std::string, std::string, std::string>;

// Guards the map from registry(). It is not recursive, so no registered function may be run or
// destroyed by code that must reach the bridge while this is held.
std::mutex g_mutex;

// The map is built on first use, so a registration made while other static objects are being set
// up finds it ready. Callers hold g_mutex for as long as they use the reference or an iterator
// into it.
std::map<MethodKey, JniMethod>& registry()
{
    static std::map<MethodKey, JniMethod> methods;
    return methods;
}

// The method is copied out while the lock is held, so the copy stays callable even if another
// thread removes the entry a moment later.
std::optional<JniMethod> findMethod(const std::string& className, const std::string& name, const std::string& signature)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = registry().find(MethodKey(className, name, signature));
    if (it == registry().end())
        return std::nullopt;
    return it->second;
}

// The answer must hold exactly T; nothing is converted. A Java long arrives as int64_t, so
// callStaticInt gives nullopt for it, and a null Java text arrives as monostate, so
// callStaticString does too.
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

std::atomic<JavaVM*> g_vm { nullptr };

// Detaches, at its end, a thread that a call attached.
struct AttachedThread {
    // Stays null on a thread that was already attached when the bridge first met it; such a thread
    // is left for its owner to detach.
    JavaVM* vm = nullptr;
    ~AttachedThread()
    {
        if (vm)
            vm->DetachCurrentThread();
    }
};

// One per thread: its destructor runs when that thread ends, which is when a thread attached here
// has to be detached.
thread_local AttachedThread t_attached;

// The JNIEnv belongs to the calling thread, so it is asked for on each call and not stored. A
// thread attached by an earlier call gets JNI_OK here and is not attached twice.
JNIEnv* threadEnv(JavaVM* vm)
{
    void* env = nullptr;
    const jint state = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK)
        return static_cast<JNIEnv*>(env);
    // Only a detached thread can be helped by attaching it. Another state, such as a JNI version
    // the VM does not support, gives null.
    if (state != JNI_EDETACHED || vm->AttachCurrentThread(&env, nullptr) != JNI_OK)
        return nullptr;
    // Recorded only after the attach succeeded, so that the thread's end detaches exactly what was
    // attached here.
    t_attached.vm = vm;
    return static_cast<JNIEnv*>(env);
}

constexpr const char* kStringType = "Ljava/lang/String;";

// One parameter or the result of a signature: its type letter ('T' for a text).
bool readType(const std::string& signature, std::size_t* pos, char* type)
{
    // On success the position moves past the type, ready for the next one; on failure it stays
    // put. Arrays and classes other than String are refused.
    if (*pos >= signature.size())
        return false;
    const char letter = signature[*pos];
    if (letter == 'L') {
        if (signature.compare(*pos, std::char_traits<char>::length(kStringType), kStringType) != 0)
            return false;
        *pos += std::char_traits<char>::length(kStringType);
        *type = 'T';
        return true;
    }
    // V passes here because a result may be void; parseSignature refuses it among the parameters.
    if (letter != 'Z' && letter != 'I' && letter != 'J' && letter != 'F' && letter != 'D' && letter != 'V')
        return false;
    ++*pos;
    *type = letter;
    return true;
}

// "(...)R" with the parameter types this bridge converts; false for any other form.
bool parseSignature(const std::string& signature, std::string* params, char* result)
{
    // For "(Ljava/lang/String;I)V" the parameters become "TI" and the result 'V': one letter per
    // argument, which callInVM matches by index.
    if (signature.empty() || signature[0] != '(')
        return false;
    std::size_t pos = 1;
    while (pos < signature.size() && signature[pos] != ')') {
        char type = 0;
        if (!readType(signature, &pos, &type) || type == 'V')
            return false;
        params->push_back(type);
    }
    // The text ended before the closing bracket, as in "(I".
    if (pos >= signature.size())
        return false;
    ++pos;
    return readType(signature, &pos, result) && pos == signature.size();
}

jstring newJavaString(JNIEnv* env, const std::string& text)
{
    // Goes through UTF-16 because NewStringUTF expects Java's modified UTF-8, which encodes
    // characters above U+FFFF and the zero character differently. NewString takes a length, so a
    // zero character inside the text survives.
    const std::u16string wide = JniBridge::utf8ToUtf16(text);
    if (wide.size() > std::size_t(std::numeric_limits<jsize>::max()))
        return nullptr;
    return env->NewString(reinterpret_cast<const jchar*>(wide.data()), jsize(wide.size()));
}

// The held type must match the letter exactly: an int is refused for 'J' and a double for 'F'. A
// text creates a local reference, which the frame opened in callVM releases.
bool toJava(JNIEnv* env, char type, const JniValue& value, jvalue* out)
{
    switch (type) {
    case 'Z':
        if (!std::holds_alternative<bool>(value))
            return false;
        out->z = std::get<bool>(value) ? JNI_TRUE : JNI_FALSE;
        return true;
    case 'I':
        if (!std::holds_alternative<int>(value))
            return false;
        out->i = std::get<int>(value);
        return true;
    case 'J':
        if (!std::holds_alternative<int64_t>(value))
            return false;
        out->j = std::get<int64_t>(value);
        return true;
    case 'F':
        if (!std::holds_alternative<float>(value))
            return false;
        out->f = std::get<float>(value);
        return true;
    case 'D':
        if (!std::holds_alternative<double>(value))
            return false;
        out->d = std::get<double>(value);
        return true;
    case 'T':
        if (!std::holds_alternative<std::string>(value))
            return false;
        out->l = newJavaString(env, std::get<std::string>(value));
        return out->l != nullptr;
    default:
        return false;
    }
}

// Clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env)
{
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionClear();
    return true;
}

// Runs inside the local frame of callVM. A Java exception has to be cleared before most other JNI
// calls may be made, hence the check after each lookup and after the call itself.
std::optional<JniValue> callInVM(JNIEnv* env, const std::string& className, const std::string& name,
    const std::string& signature, const std::vector<JniValue>& args)
{
    std::string params;
    char result = 0;
    // The count must agree: the loop below indexes params by argument, and the VM reads as many
    // values from the array as the signature names.
    if (!parseSignature(signature, &params, &result) || params.size() != args.size())
        return std::nullopt;
    jclass type = env->FindClass(className.c_str());
    if (clearException(env) || !type)
        return std::nullopt;
    jmethodID method = env->GetStaticMethodID(type, name.c_str(), signature.c_str());
    if (clearException(env) || !method)
        return std::nullopt;
    std::vector<jvalue> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!toJava(env, params[i], args[i], &values[i])) {
            // Creating a Java text can fail with an exception pending, which must not leak into
            // the thread's next JNI call.
            clearException(env);
            return std::nullopt;
        }
    const jvalue* argv = values.empty() ? nullptr : values.data();
    // Stays monostate for a void method or a null text. The caller still gets a filled optional,
    // which tells "called, no value" from "failed".
    JniValue answer;
    switch (result) {
    case 'V':
        env->CallStaticVoidMethodA(type, method, argv);
        break;
    case 'Z':
        answer = env->CallStaticBooleanMethodA(type, method, argv) != JNI_FALSE;
        break;
    case 'I':
        answer = int(env->CallStaticIntMethodA(type, method, argv));
        break;
    case 'J':
        answer = int64_t(env->CallStaticLongMethodA(type, method, argv));
        break;
    case 'F':
        answer = float(env->CallStaticFloatMethodA(type, method, argv));
        break;
    case 'D':
        answer = double(env->CallStaticDoubleMethodA(type, method, argv));
        break;
    default: {
        auto text = static_cast<jstring>(env->CallStaticObjectMethodA(type, method, argv));
        // Checked before the text is read, because reading it makes further JNI calls and those
        // are not allowed while an exception is pending.
        if (!env->ExceptionCheck() && text)
            answer = JniBridge::textFromJava(env, text);
        break;
    }
    }
    // After an exception the value returned by the call means nothing, so it is dropped with it.
    if (clearException(env))
        return std::nullopt;
    return answer;
}

// Wraps callInVM in a local reference frame with room for one reference per argument plus the
// class, a returned text and two spare.
std::optional<JniValue> callVM(JavaVM* vm, const std::string& className, const std::string& name,
    const std::string& signature, const std::vector<JniValue>& args)
{
    JNIEnv* env = threadEnv(vm);
    if (!env)
        return std::nullopt;
    // The call's local references go with their frame: a native thread has no Java frame to free them.
    if (env->PushLocalFrame(jint(args.size() + 4)) != JNI_OK) {
        clearException(env);
        return std::nullopt;
    }
    std::optional<JniValue> answer = callInVM(env, className, name, signature, args);
    // Frees the frame's references on success and failure alike. A text answer has already been
    // copied into a std::string, so nothing returned still points into the frame.
    env->PopLocalFrame(nullptr);
    return answer;
}

// Expects a valid code point: utf16ToUtf8 has replaced lone surrogates before calling. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string* out, char32_t code)
{
    if (code < 0x80) {
        out->push_back(char(code));
    } else if (code < 0x800) {
        out->push_back(char(0xC0 | (code >> 6)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(char(0xE0 | (code >> 12)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (code >> 18)));
        out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

void JniBridge::setJavaVM(JavaVM_* vm)
{
    // A call that has already loaded the earlier pointer finishes with it; only later calls see
    // the new one.
    g_vm.store(vm);
}

JavaVM_* JniBridge::getJavaVM()
{
    return g_vm.load();
}

std::u16string JniBridge::utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    // Enough for any input: a unit written uses up at least one byte, and a four-byte character
    // gives two units.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        char32_t code = 0;
        // The smallest code point that needs this many bytes; a lower result is an overlong form,
        // such as E0 80 80 for zero.
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        }
        // Counts the lead byte and the continuation bytes accepted so far. It starts at 1, so even
        // a byte that can start nothing moves the loop on.
        std::size_t taken = 1;
        bool valid = length != 0;
        while (valid && taken < length) {
            if (i + taken >= size || (bytes[i + taken] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (bytes[i + taken] & 0x3F);
            ++taken;
        }
        if (valid && (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid)
            code = kReplacement;
        // The byte that broke a sequence is not skipped but read again as a lead: E2 82 41 gives
        // one U+FFFD and then 'A'.
        i += taken;
        if (code >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
            // give D83D and lower ten bits DE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

std::string JniBridge::utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins a high and a low surrogate: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600. The extra step of i skips the low half, which would otherwise be read as a
            // lone surrogate.
            code = 0x10000 + ((code - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;
        }
        appendUtf8(&out, code);
    }
    return out;
}

std::string JniBridge::textFromJava(JNIEnv_* env, _jstring* text)
{
    if (!env || !text)
        return std::string();
    const jsize length = env->GetStringLength(text);
    std::u16string wide(std::size_t(length > 0 ? length : 0), u'\0');
    // Copies the units into our own buffer, so there is no pinned text to release afterwards.
    if (length > 0)
        env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&wide[0]));
    if (clearException(env))
        return std::string();
    return utf16ToUtf8(wide);
}

void JniBridge::registerStaticMethod(
    const std::string& className, const std::string& name, const std::string& signature, JniMethod method)
{
    // An empty function would throw when called, so it is ignored, and an entry already under this
    // key stays as it was.
    if (!method)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    registry()[MethodKey(className, name, signature)] = std::move(method);
}

void JniBridge::unregisterStaticMethod(
    const std::string& className, const std::string& name, const std::string& signature)
{
    // Declared before the lock and so destroyed after it is released: whatever the function
    // captured may call the bridge from its destructor without deadlock.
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
    // Outlives the lock for the same reason as in unregisterStaticMethod; the swap leaves the
    // registry empty at once.
    std::map<MethodKey, JniMethod> dropped;
    std::lock_guard<std::mutex> lock(g_mutex);
    dropped.swap(registry());
}

// Looks only at the registry, even while a VM is set; it says nothing about the methods the VM
// knows.
bool JniBridge::hasStaticMethod(const std::string& className, const std::string& name, const std::string& signature)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return registry().count(MethodKey(className, name, signature)) != 0;
}

std::optional<JniValue> JniBridge::callStatic(const std::string& className, const std::string& name,
    const std::string& signature, const std::vector<JniValue>& args)
{
    // The pointer is loaded once, so the whole call uses one VM. While a VM is set the registry is
    // not a fallback: a failed Java call ends here.
    if (JavaVM* vm = g_vm.load()) {
        std::optional<JniValue> answer = callVM(vm, className, name, signature, args);
        if (!answer)
            log(LOG_WARNING, LOG_LOAD_FAILED, "JniBridge: static method not found: %s.%s %s", className.c_str(),
                name.c_str(), signature.c_str());
        return answer;
    }
    // Called through a copy, outside the lock: a method may register or remove methods.
    std::optional<JniMethod> method = findMethod(className, name, signature);
    if (!method) {
        debugLog("JniBridge: static method not found: %s.%s %s", className.c_str(), name.c_str(), signature.c_str());
        return std::nullopt;
    }
    // Wrapped in an optional, so a function that answers monostate still counts as found.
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
    // An answer of another type is discarded and still counts as success.
    return callStatic(className, name, signature, args).has_value();
}

} // namespace engine
