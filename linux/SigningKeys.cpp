/*
 * Reads and writes the two-line text of a signing pair. Reading accepts a pair only after a trial
 * signature made with the first key verifies under the second, so two well-formed keys that do not
 * belong together are refused.
 */
#include "linux/SigningKeys.h"

#include <cstddef>

#include "engine/signature.h"

namespace signing_keys
{

namespace
{

// Far longer than the hexadecimal DER of a P-256 key.
constexpr std::size_t kLongestKey = 1024;

bool isKeyText(const std::string& text)
{
    return !text.empty() && text.size() <= kLongestKey
        && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

} // namespace

bool readPair(const std::string& text, std::string* privateKey, std::string* publicKey)
{
    // The longest acceptable text is two keys of 1024 digits and two line ends, 2050 characters.
    if (text.size() > 2 * kLongestKey + 2)
        return false;
    const std::size_t end = text.find('\n');
    if (end == std::string::npos)
        return false;
    const std::string first = text.substr(0, end);
    std::string second = text.substr(end + 1);
    // Just one final line end is dropped; a further one, or a carriage return, fails the digit
    // check.
    if (!second.empty() && second.back() == '\n')
        second.pop_back();
    if (!isKeyText(first) || !isKeyText(second))
        return false;
    const std::string probe = "update signing key";
    if (!engine::verifyWithPublicKey(second, probe, engine::signWithPrivateKey(first, probe)))
        return false;
    *privateKey = first;
    *publicKey = second;
    return true;
}

std::string pairText(const std::string& privateKey, const std::string& publicKey)
{
    return privateKey + "\n" + publicKey + "\n";
}

} // namespace signing_keys
