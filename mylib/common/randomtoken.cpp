/*
 * Fills a 32-byte buffer from getrandom, looping because one call may deliver fewer bytes than
 * asked, then spells each byte as two digits, high half first.
 */
#include "mylib/common/randomtoken.h"

#include <sys/random.h>

std::string RandomToken()
{
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0)
            return std::string();
        got += std::size_t(n);
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string token;
    token.reserve(sizeof bytes * 2);
    for (unsigned char b : bytes) {
        token += kDigits[b >> 4];
        token += kDigits[b & 0xf];
    }
    return token;
}
