/*
 * Runs AES-256-CBC through mbedtls and builds and reads enciphered script files with it. Both
 * directions go through Crypt, which checks the sizes and wipes its copy of the key.
 * encipherScript joins header, length and cipher blocks; decipherScript steps over the header and
 * leaves the rest to decipherScriptBody, which checks the layout before it deciphers. Nothing is
 * kept between calls.
 */
#include "mylib/wrap/aescrypt.h"

#include <cstring>
#include <mbedtls/aes.h>
#include <mbedtls/platform_util.h>

#include "mylib/common/appsettings.h"

namespace
{

// 31 characters and the terminating zero make the 32-byte key of the shipped script files.
const char kDefaultScriptKey[] = "wobmvtlepqrkzyax7318/]unfhebtrp";

bool Crypt(int mode, const std::string& key, const uint8_t* data, std::size_t size, std::vector<uint8_t>& out)
{
    // Cleared before `data` is read, so `data` must not point into `out`. It also makes each
    // refusal below leave an empty result.
    out.clear();
    if (key.size() > AESCrypt::kKeySize || size % AESCrypt::kBlockSize != 0 || (size > 0 && !data))
        return false;
    if (size == 0)
        return true;

    // The zero fill is what extends a key shorter than 32 bytes.
    unsigned char keyBytes[AESCrypt::kKeySize] = {};
    std::memcpy(keyBytes, key.data(), key.size());
    unsigned char iv[AESCrypt::kBlockSize] = {};

    mbedtls_aes_context context;
    mbedtls_aes_init(&context);
    // AES deciphers with a different key schedule than it enciphers with, so the mode decides
    // which one is set up.
    int rc = mode == MBEDTLS_AES_DECRYPT ? mbedtls_aes_setkey_dec(&context, keyBytes, AESCrypt::kKeySize * 8)
                                         : mbedtls_aes_setkey_enc(&context, keyBytes, AESCrypt::kKeySize * 8);
    // The context holds the schedule by now, so the raw key goes at once, whether or not the setup
    // succeeded.
    mbedtls_platform_zeroize(keyBytes, sizeof keyBytes);
    if (rc == 0) {
        out.resize(size);
        // The call rewrites `iv` while it chains the blocks, which is why each run starts from its
        // own zero block.
        rc = mbedtls_aes_crypt_cbc(&context, mode, size, iv, data, out.data());
    }
    mbedtls_aes_free(&context);
    if (rc != 0)
        out.clear();
    return rc == 0;
}

} // namespace

std::string AESCrypt::scriptKey()
{
    return AppSettings::singleton()->getString("script", "key", std::string(kDefaultScriptKey));
}

bool AESCrypt::encrypt(const std::string& key, const uint8_t* data, std::size_t size, std::vector<uint8_t>& out)
{
    return Crypt(MBEDTLS_AES_ENCRYPT, key, data, size, out);
}

bool AESCrypt::decrypt(const std::string& key, const uint8_t* data, std::size_t size, std::vector<uint8_t>& out)
{
    return Crypt(MBEDTLS_AES_DECRYPT, key, data, size, out);
}

bool AESCrypt::isEncipheredScript(const uint8_t* data, std::size_t size)
{
    return data && size >= kScriptHeaderSize && std::memcmp(data, kScriptHeader, kScriptHeaderSize) == 0;
}

std::vector<uint8_t> AESCrypt::encipherScript(const std::string& key, const std::string& plain)
{
    if (key.size() > kKeySize || plain.size() > 0xffffffffu)
        return {};
    std::vector<uint8_t> padded(plain.begin(), plain.end());
    // Rounds up to whole blocks: 20 bytes become (20 + 15) / 16 * 16 = 32, 32 stay 32, and an
    // empty text stays empty.
    padded.resize((plain.size() + kBlockSize - 1) / kBlockSize * kBlockSize, 0);
    std::vector<uint8_t> cipher;
    if (!encrypt(key, padded.data(), padded.size(), cipher))
        return {};

    // Records the size without the fill, so that reading can cut the added zeros off again.
    const uint32_t n = uint32_t(plain.size());
    std::vector<uint8_t> file(kScriptHeader, kScriptHeader + kScriptHeaderSize);
    file.push_back(uint8_t(n >> 24));
    file.push_back(uint8_t(n >> 16));
    file.push_back(uint8_t(n >> 8));
    file.push_back(uint8_t(n));
    file.insert(file.end(), cipher.begin(), cipher.end());
    return file;
}

AESCrypt::ScriptError AESCrypt::decipherScriptBody(
    const std::string& key, const uint8_t* body, std::size_t size, std::string& plain)
{
    plain.clear();
    if (key.size() > kKeySize)
        return ScriptError::BadKey;
    if (!body || size < kScriptPrefixSize - kScriptHeaderSize)
        return ScriptError::TooShort;
    const std::size_t cipherSize = size - 4;
    if (cipherSize % kBlockSize != 0)
        return ScriptError::PartialBlock;
    const uint32_t n = uint32_t(body[0]) << 24 | uint32_t(body[1]) << 16 | uint32_t(body[2]) << 8 | uint32_t(body[3]);
    // The cipher part bounds the length: with 32 cipher bytes it may be 0 to 32, so the assign
    // below stays inside `deciphered`.
    if (n > cipherSize)
        return ScriptError::LengthTooLarge;

    std::vector<uint8_t> deciphered;
    if (!decrypt(key, body + 4, cipherSize, deciphered))
        return ScriptError::BadKey;
    if (n > 0)
        plain.assign(reinterpret_cast<const char*>(deciphered.data()), n);
    return ScriptError::None;
}

AESCrypt::ScriptError AESCrypt::decipherScript(
    const std::string& key, const uint8_t* data, std::size_t size, std::string& plain)
{
    plain.clear();
    if (!data || size < kScriptPrefixSize)
        return ScriptError::TooShort;
    return decipherScriptBody(key, data + kScriptHeaderSize, size - kScriptHeaderSize, plain);
}

const char* AESCrypt::describe(ScriptError error)
{
    switch (error) {
    case ScriptError::None:
        return "no error";
    case ScriptError::TooShort:
        return "shorter than its 15-byte prefix";
    case ScriptError::PartialBlock:
        return "cipher part is not a whole number of 16-byte blocks";
    case ScriptError::LengthTooLarge:
        return "plain length runs past the deciphered data";
    case ScriptError::BadKey:
        return "script key longer than 32 bytes";
    }
    return "unknown error";
}
