// Signatures of the hot update's manifest (mbed TLS): ECDSA on P-256 over the SHA-256 digest of the
// signed bytes. Keys travel as the hexadecimal text of their DER form, so that a settings line holds
// one: the public key in the game's settings, the private key with the server that signs. The
// digest of a file is the hexadecimal SHA-256 of its bytes.
#pragma once

#include <string>

namespace engine
{

// The lower-case hexadecimal SHA-256 digest of the bytes.
std::string sha256Hex(const std::string& bytes);

// The signature (hexadecimal DER) of the bytes; empty when the key cannot be read or signing fails.
std::string signWithPrivateKey(const std::string& privateKeyHex, const std::string& bytes);
// Whether the signature is the key's over these bytes; false for any key or signature that cannot
// be read.
bool verifyWithPublicKey(const std::string& publicKeyHex, const std::string& bytes, const std::string& signatureHex);

// A new key pair (for tests and for a server run without configured keys); false on failure.
bool generateSigningKeys(std::string* privateKeyHex, std::string* publicKeyHex);

// Hexadecimal text and bytes; fromHex answers false for an odd length or a non-hex character.
std::string toHex(const unsigned char* data, std::size_t size);
bool fromHex(const std::string& text, std::string* bytes);

} // namespace engine
