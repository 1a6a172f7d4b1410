/*
 * Signs byte strings with elliptic-curve keys, verifies such signatures and makes key pairs
 * through Mbed TLS. Signing and verifying both work on the SHA-256 digest of the bytes, and keys
 * and signatures come in and go out as hex text. Small wrapper classes own the library contexts,
 * so every return path frees them. Failure shows as an empty string or false, and nothing is kept
 * between calls.
 */
#include "engine/signature.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/ecp.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/sha256.h>

#include <cstring>
#include <vector>

namespace engine
{

namespace
{

// The random source of signing and key making, seeded from the system's entropy.
class Random
{
public:
    // Seeding can fail and the constructor has no result to return, so callers must ask ready()
    // before they draw from drbg().
    Random()
    {
        mbedtls_entropy_init(&_entropy);
        mbedtls_ctr_drbg_init(&_drbg);
        static const char kPersonal[] = "varizeri-manifest";
        // The size less one leaves out the terminating zero.
        _ready = mbedtls_ctr_drbg_seed(&_drbg, mbedtls_entropy_func, &_entropy,
                     reinterpret_cast<const unsigned char*>(kPersonal), sizeof kPersonal - 1)
            == 0;
    }
    ~Random()
    {
        // Freed in reverse order, since the generator refers to the entropy context it was seeded
        // from.
        mbedtls_ctr_drbg_free(&_drbg);
        mbedtls_entropy_free(&_entropy);
    }
    bool ready() const { return _ready; }
    mbedtls_ctr_drbg_context* drbg() { return &_drbg; }

private:
    mbedtls_entropy_context _entropy;
    mbedtls_ctr_drbg_context _drbg;
    bool _ready = false;
};

// An initialised but unfilled context may be freed, so callers can return before or after a failed
// parse.
class Key
{
public:
    Key() { mbedtls_pk_init(&_pk); }
    ~Key() { mbedtls_pk_free(&_pk); }
    mbedtls_pk_context* get() { return &_pk; }

private:
    mbedtls_pk_context _pk;
};

bool digestOf(const std::string& bytes, unsigned char out[32])
{
    // The final 0 selects SHA-256; 1 would select SHA-224.
    return mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, 0) == 0;
}

// Only elliptic-curve keys are taken.
bool isEcKey(mbedtls_pk_context* pk)
{
    return mbedtls_pk_get_type(pk) == MBEDTLS_PK_ECKEY;
}

} // namespace

std::string toHex(const unsigned char* data, std::size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The high half comes first: byte 0xAF gives 10 and 15, written as "af".
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

bool fromHex(const std::string& text, std::string* bytes)
{
    // Empty text passes this test and decodes to no bytes, so the callers check for an empty
    // result themselves.
    if (text.size() % 2 != 0)
        return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Decoded into a local and swapped in at the end, so the caller's string is unchanged on
    // failure.
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // For "2f" this is 2 * 16 + 15 = 47.
        out += char(high * 16 + low);
    }
    bytes->swap(out);
    return true;
}

std::string sha256Hex(const std::string& bytes)
{
    unsigned char digest[32];
    // An empty result cannot be mistaken for a digest, which is 64 characters long.
    if (!digestOf(bytes, digest))
        return std::string();
    return toHex(digest, sizeof digest);
}

std::string signWithPrivateKey(const std::string& privateKeyHex, const std::string& bytes)
{
    std::string der;
    if (!fromHex(privateKeyHex, &der) || der.empty())
        return std::string();
    Key key;
    const int parsed
        = mbedtls_pk_parse_key(key.get(), reinterpret_cast<const unsigned char*>(der.data()), der.size(), nullptr, 0);
    // The parse result is held in a variable so that the decoded private key is wiped on the
    // failing path too. Indexing byte 0 relies on the empty check above.
    mbedtls_platform_zeroize(&der[0], der.size());
    if (parsed != 0 || !isEcKey(key.get()))
        return std::string();
    unsigned char digest[32];
    Random random;
    if (!random.ready() || !digestOf(bytes, digest))
        return std::string();
    unsigned char signature[MBEDTLS_PK_SIGNATURE_MAX_SIZE];
    std::size_t length = 0;
    if (mbedtls_pk_sign(key.get(), MBEDTLS_MD_SHA256, digest, sizeof digest, signature, &length,
            mbedtls_ctr_drbg_random, random.drbg())
        != 0)
        return std::string();
    // Only the first length bytes are the signature; the buffer has the size of the largest one
    // the library can produce.
    return toHex(signature, length);
}

bool verifyWithPublicKey(const std::string& publicKeyHex, const std::string& bytes, const std::string& signatureHex)
{
    std::string der;
    std::string signature;
    // Broken hex and empty input are refused before the library sees them.
    if (!fromHex(publicKeyHex, &der) || der.empty() || !fromHex(signatureHex, &signature) || signature.empty())
        return false;
    Key key;
    if (mbedtls_pk_parse_public_key(key.get(), reinterpret_cast<const unsigned char*>(der.data()), der.size()) != 0
        || !isEcKey(key.get()))
        return false;
    unsigned char digest[32];
    if (!digestOf(bytes, digest))
        return false;
    // Any nonzero code counts as a mismatch, so a malformed signature gives false just as a wrong
    // one does.
    return mbedtls_pk_verify(key.get(), MBEDTLS_MD_SHA256, digest, sizeof digest,
               reinterpret_cast<const unsigned char*>(signature.data()), signature.size())
        == 0;
}

bool generateSigningKeys(std::string* privateKeyHex, std::string* publicKeyHex)
{
    Random random;
    Key key;
    // The order matters: setup gives the context its elliptic-curve type, and only then does
    // mbedtls_pk_ec reach a key pair that the generator can fill.
    if (!random.ready() || mbedtls_pk_setup(key.get(), mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)) != 0
        || mbedtls_ecp_gen_key(
               MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(*key.get()), mbedtls_ctr_drbg_random, random.drbg())
            != 0)
        return false;
    // The DER forms are written at the end of the buffers.
    std::vector<unsigned char> buffer(1024);
    // Returns the number of bytes written, or a negative error. A length of 121 in the 1024-byte
    // buffer means the data starts at offset 903.
    int length = mbedtls_pk_write_key_der(key.get(), buffer.data(), buffer.size());
    if (length <= 0)
        return false;
    *privateKeyHex = toHex(buffer.data() + buffer.size() - std::size_t(length), std::size_t(length));
    // Wipes the private key before the same buffer takes the public one, and before it is freed.
    mbedtls_platform_zeroize(buffer.data(), buffer.size());
    length = mbedtls_pk_write_pubkey_der(key.get(), buffer.data(), buffer.size());
    // The private key text is already set at this point, so both outputs count only when the
    // result is true.
    if (length <= 0)
        return false;
    *publicKeyHex = toHex(buffer.data() + buffer.size() - std::size_t(length), std::size_t(length));
    return true;
}

} // namespace engine
