// AES-256 in CBC mode with a zero initialisation vector over whole 16-byte blocks, and the
// enciphered script file built on it: "Talix Game!", the plain length as 4 big-endian bytes, then
// the cipher blocks. Callers own every key and buffer; key bytes are wiped after each call and
// never logged. Nothing here checks padding: the plain text is the first N deciphered bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AESCrypt
{
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kBlockSize = 16;
    static constexpr char kScriptHeader[] = "Talix Game!";
    static constexpr std::size_t kScriptHeaderSize = 11;
    // Header plus the plain length.
    static constexpr std::size_t kScriptPrefixSize = 15;

    // The script key: the setting [script] key, or the key the shipped files use.
    static std::string scriptKey();

    // A key is at most 32 bytes, filled with zero bytes behind a shorter one; the size must be a
    // whole number of blocks. False (and `out` left empty) otherwise.
    static bool encrypt(const std::string& key, const uint8_t* data, std::size_t size, std::vector<uint8_t>& out);
    static bool decrypt(const std::string& key, const uint8_t* data, std::size_t size, std::vector<uint8_t>& out);

    static bool isEncipheredScript(const uint8_t* data, std::size_t size);
    // The bytes of an enciphered script file holding `plain` (zero bytes fill the last block);
    // empty for a key longer than 32 bytes or a text longer than 4 GiB.
    static std::vector<uint8_t> encipherScript(const std::string& key, const std::string& plain);

    enum class ScriptError {
        None,
        TooShort, // less than the 15-byte prefix
        PartialBlock, // the cipher part is not a whole number of blocks
        LengthTooLarge, // the plain length runs past the deciphered bytes
        BadKey, // a key longer than 32 bytes
    };
    // Deciphers the body after the header (plain length, then cipher blocks) into `plain`, cut to
    // the plain length.
    static ScriptError decipherScriptBody(
        const std::string& key, const uint8_t* body, std::size_t size, std::string& plain);
    // The same over a whole file, header included (the caller has checked isEncipheredScript).
    static ScriptError decipherScript(
        const std::string& key, const uint8_t* data, std::size_t size, std::string& plain);
    static const char* describe(ScriptError error);
};
