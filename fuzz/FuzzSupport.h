// What every fuzz target shares: the start and end of one input (the seams at fixed values, a
// silent log, the autorelease pool drained), a scratch folder for readers that take a file, the
// splitting of an input into parts, and the check that stops a run on a plainly wrong result.
// It owns the scratch folder and removes it when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine
{
class Ref;
}

namespace fuzz
{

// One input's span: the random source seeded alike, the wall clock and time zone fixed, so that a
// finding replays alone; the pool of autoreleased objects is emptied at the end. The first one also
// sets up the process (the log goes nowhere unless VARIZERI_FUZZ_LOG is set; the scratch folder is
// the writable folder and the first search path; the game's server address names a loopback port of
// the process that refuses every request).
class Input
{
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
};

// The process's set-up of the first input, for what is made before any input (a shared world).
void setUpProcessOnce();
// The game server's address of the process: a loopback port of its own that refuses every request.
std::string serverAddress();

// The scratch folder, ending in "/".
const std::string& scratchFolder();
// Writes the bytes to a file below the scratch folder (making its folders) and returns its full path.
std::string writeScratchFile(const std::string& relativePath, const void* data, std::size_t size);
std::string writeScratchFile(const std::string& relativePath, const std::string& content);

// Hands out an input part by part: `next` gives the bytes up to the next zero byte (or the end) and
// steps past it, so that zero-terminated texts come out whole; `rest` gives everything left.
class Parts
{
public:
    Parts(const uint8_t* data, std::size_t size);

    std::string next();
    std::string rest();
    // The next byte, 0 at the end.
    uint8_t byte();
    bool empty() const { return _pos >= _size; }

private:
    const uint8_t* _data;
    std::size_t _size;
    std::size_t _pos = 0;
};

// Whether two engine values (texts, arrays and dictionaries, nested) hold the same texts in the
// same places, texts compared by `sameText` (equality when empty); two nulls are the same.
using TextComparison = std::function<bool(const std::string&, const std::string&)>;
bool sameValue(const engine::Ref* a, const engine::Ref* b, const TextComparison& sameText = {});

// Prints the failed expectation and aborts, so that the fuzzer keeps the input and the replay fails.
[[noreturn]] void failed(const char* condition, const char* file, int line);

} // namespace fuzz

#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::fuzz::failed(#cond, __FILE__, __LINE__);                                                                 \
    } while (0)
