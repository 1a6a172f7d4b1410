/*
 * Gives each fuzz input the same surroundings and keeps process-wide state, the scratch folder and
 * the refusing port, in globals that are set up once. An Input starts that set-up if needed and
 * then resets the seams. The helpers cut raw bytes into parts, write files for path-based readers
 * and compare value trees, and a failed check ends in an abort.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/appsettings.h"
#include "tests/support/refusingport.h"

namespace fuzz
{

namespace
{

constexpr uint64_t kRandomSeed = 7;
// 2024-01-02 03:04:05 UTC: a fixed moment, away from any day or year boundary.
constexpr double kWallClock = 1704164645.0;

std::string g_scratch;
// Held for the whole process: a target that sends a request has it refused at once.
testing_support::RefusingPort* g_refusing = nullptr;

void removeScratch()
{
    // The error_code overload reports a failure without throwing, which matters in an exit
    // handler.
    std::error_code ignored;
    if (!g_scratch.empty())
        std::filesystem::remove_all(g_scratch, ignored);
}

void setUpProcess()
{
    if (!std::getenv("VARIZERI_FUZZ_LOG"))
        engine::setLogSink([](const std::string&) {});
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/varizeri-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("fuzz: no scratch folder");
        std::abort();
    }
    g_scratch = std::string(pattern) + "/";
    std::atexit(removeScratch);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(g_scratch);
    files->setSearchPaths({ g_scratch });
    g_refusing = new testing_support::RefusingPort();
    AppSettings::setStandingValue("server", "address", testing_support::RefusingServerAddress(*g_refusing));
}

} // namespace

void setUpProcessOnce()
{
    // The comma expression runs the set-up as part of initialising a static, so the language makes
    // it happen once; later calls find it done.
    static const bool ready = (setUpProcess(), true);
    (void)ready;
}

Input::Input()
{
    setUpProcessOnce();
    // Set anew for each input, as the one before has drawn numbers from its source and may have
    // changed the clock.
    engine::setRandomSource(engine::makeSeededRandom(kRandomSeed));
    engine::setWallClock([] { return kWallClock; });
    engine::setTimeZoneOffset(0);
}

Input::~Input()
{
    // Objects held only by the pool die here, so a target should create its Input first and use no
    // such pointer after it ends. Without this they would pile up from input to input.
    engine::AutoreleasePool::getInstance()->clear();
}

std::string serverAddress()
{
    // The port object exists only after the set-up, so a call before any Input has to start it.
    setUpProcessOnce();
    return testing_support::RefusingServerAddress(*g_refusing);
}

const std::string& scratchFolder()
{
    // Empty until the set-up has run; this call does not start it.
    return g_scratch;
}

std::string writeScratchFile(const std::string& relativePath, const void* data, std::size_t size)
{
    // The path must be relative: joining an absolute one would drop the scratch folder. The set-up
    // must have run before.
    const std::filesystem::path full = std::filesystem::path(g_scratch) / relativePath;
    std::error_code ignored;
    // The error can be ignored because a missing folder makes the open below fail, which the
    // stream check catches.
    std::filesystem::create_directories(full.parent_path(), ignored);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", full.c_str());
        std::abort();
    }
    return full.string();
}

std::string writeScratchFile(const std::string& relativePath, const std::string& content)
{
    return writeScratchFile(relativePath, content.data(), content.size());
}

// Only borrows the bytes; the buffer must outlive this object.
Parts::Parts(const uint8_t* data, std::size_t size)
    : _data(data)
    , _size(size)
{
}

std::string Parts::next()
{
    // The bytes a b 0 0 c come out as "ab", "" and "c". A zero at the very end closes the last
    // part and starts no further one: after a b 0, one call gives "ab" and empty() is true. At the
    // end it returns an empty text.
    const std::size_t start = _pos;
    while (_pos < _size && _data[_pos] != 0)
        ++_pos;
    std::string part(reinterpret_cast<const char*>(_data) + start, _pos - start);
    if (_pos < _size)
        ++_pos;
    return part;
}

std::string Parts::rest()
{
    std::string part(reinterpret_cast<const char*>(_data) + _pos, _size - _pos);
    _pos = _size;
    return part;
}

uint8_t Parts::byte()
{
    // Takes a zero byte like any other, so 0 may be data or the end; empty() tells them apart
    // beforehand.
    return _pos < _size ? _data[_pos++] : 0;
}

// Recurses through both trees, with the kind of the first value choosing the comparison. Objects
// that are neither texts, arrays nor dictionaries count as different, even from themselves.
bool sameValue(const engine::Ref* a, const engine::Ref* b, const TextComparison& sameText)
{
    if (!a || !b)
        return a == b;
    if (auto* text = dynamic_cast<const engine::String*>(a)) {
        auto* other = dynamic_cast<const engine::String*>(b);
        return other && (sameText ? sameText(text->str(), other->str()) : text->str() == other->str());
    }
    if (auto* list = dynamic_cast<const engine::Array*>(a)) {
        auto* other = dynamic_cast<const engine::Array*>(b);
        if (!other || other->count() != list->count())
            return false;
        for (std::size_t i = 0; i < list->count(); ++i)
            if (!sameValue(list->objectAtIndex(i), other->objectAtIndex(i), sameText))
                return false;
        return true;
    }
    auto* dict = dynamic_cast<const engine::Dictionary*>(a);
    auto* other = dynamic_cast<const engine::Dictionary*>(b);
    // Keys are unique within a dictionary, so equal counts and every key of one found in the other
    // mean equal key sets.
    if (!dict || !other || dict->count() != other->count())
        return false;
    bool same = true;
    dict->forEach([&](const std::string& key, engine::Ref* value) {
        same = other->hasKey(key) && sameValue(value, other->objectForKey(key), sameText);
        // Returning the result ends the walk at the first difference, so a later match cannot
        // overwrite it.
        return same;
    });
    return same;
}

void failed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s\nfile: '%s', line: %d\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
