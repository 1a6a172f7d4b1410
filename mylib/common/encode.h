// Check codes: 32-digit lower-case hexadecimal texts from the MD5 digest of a byte block, mixed between two digest
// passes, proving that saves, data files and server messages were written by the game and are unchanged. The two mixing
// values are settings shared with the game server and every stored file; they are read on each call and never logged.
// Integrity checks, not authentication. Keeps no state of its own.
#pragma once

#include <string>

class Encode
{
public:
    static Encode* singleton();
    static void destroySingleton();

    // An empty text for a null block with a nonzero size or a negative size.
    static std::string generateCheckCode(const void* data, int size);
    // The variant that signs server requests.
    static std::string generateCheckCodeForURL(const void* data, int size);
    // Exact, case-sensitive comparison with generateCheckCode of the block.
    static bool checkDataCode(const void* data, int size, const std::string& code);

private:
    Encode() = default;
};
