// A 64-bit FNV-1a digest of a text, for tests that compare a large generated result (a floor, a
// table, a converted document) with the digest recorded for it.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support
{

inline uint64_t digestOf(const std::string& text)
{
    uint64_t digest = 14695981039346656037ull;
    for (unsigned char c : text)
        digest = (digest ^ c) * 1099511628211ull;
    return digest;
}

} // namespace testing_support
