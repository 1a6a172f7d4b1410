#include "mylib/common/encode.h"

#include <mbedtls/md5.h>

#include <cstdint>
#include <cstdio>

#include "engine/signature.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/output.h"

namespace
{

constexpr std::size_t kDigestSize = 16;
constexpr int kDefaultDistance = 5;
constexpr int kDefaultMix = 90;

Encode* g_encode = nullptr;

struct Mixing {
    int distance;
    uint8_t mix;
};

Mixing LoadMixing()
{
    AppSettings* settings = AppSettings::singleton();
    int distance = settings->getInt("checkcode", "distance", kDefaultDistance);
    int mix = settings->getInt("checkcode", "mix", kDefaultMix);
    distance = distance < 1 ? 1 : (distance > 15 ? 15 : distance);
    mix = mix < 0 ? 0 : (mix > 255 ? 255 : mix);
    return Mixing { distance, uint8_t(mix) };
}

bool Digest(const void* data, std::size_t size, uint8_t out[kDigestSize])
{
    return mbedtls_md5_ret(static_cast<const unsigned char*>(data), size, out) == 0;
}

// Each digest byte is combined with the byte `distance` places further on, wrapping round, and with the mixing byte.
void Mix(const uint8_t digest[kDigestSize], uint8_t out[kDigestSize])
{
    const Mixing mixing = LoadMixing();
    for (std::size_t i = 0; i < kDigestSize; ++i)
        out[i] = uint8_t(digest[i] ^ digest[(i + std::size_t(mixing.distance)) % kDigestSize] ^ mixing.mix);
}

std::string HexOf(const uint8_t digest[kDigestSize])
{
    return engine::toHex(digest, kDigestSize);
}

bool MixedDigest(const void* data, int size, uint8_t mixed[kDigestSize])
{
    MYLIB_CHECK_RETURN(size >= 0 && (data || size == 0), false);
    static const unsigned char kEmpty = 0;
    uint8_t digest[kDigestSize];
    MYLIB_CHECK_RETURN(Digest(size == 0 ? &kEmpty : data, std::size_t(size), digest), false);
    Mix(digest, mixed);
    return true;
}

} // namespace

Encode* Encode::singleton()
{
    if (!g_encode)
        g_encode = new Encode();
    return g_encode;
}

void Encode::destroySingleton()
{
    delete g_encode;
    g_encode = nullptr;
}

std::string Encode::generateCheckCode(const void* data, int size)
{
    uint8_t mixed[kDigestSize];
    if (!MixedDigest(data, size, mixed))
        return std::string();
    uint8_t code[kDigestSize];
    MYLIB_CHECK_RETURN(Digest(mixed, kDigestSize, code), std::string());
    return HexOf(code);
}

std::string Encode::generateCheckCodeForURL(const void* data, int size)
{
    uint8_t mixed[kDigestSize];
    if (!MixedDigest(data, size, mixed))
        return std::string();
    // Each byte without leading zeros, so the hashed text is 16 to 32 characters long.
    std::string text;
    char digits[4];
    for (uint8_t byte : mixed) {
        std::snprintf(digits, sizeof digits, "%x", unsigned(byte));
        text += digits;
    }
    uint8_t code[kDigestSize];
    MYLIB_CHECK_RETURN(Digest(text.data(), text.size(), code), std::string());
    return HexOf(code);
}

bool Encode::checkDataCode(const void* data, int size, const std::string& code)
{
    const std::string expected = generateCheckCode(data, size);
    return !expected.empty() && expected == code;
}
