// The hot update's signing pair as the main job keeps it in its writable folder: the private key's
// line, then the public key's line, each the hexadecimal text of its DER form.
#pragma once

#include <string>

namespace signing_keys
{

// The pair of the text; false (the keys left as they were) unless both lines are hexadecimal keys of
// a bounded length and the private key's signature holds under the public key.
bool readPair(const std::string& text, std::string* privateKey, std::string* publicKey);
// The text that readPair reads back.
std::string pairText(const std::string& privateKey, const std::string& publicKey);

} // namespace signing_keys
