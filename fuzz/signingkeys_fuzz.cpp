// Fuzz target of the update's signing pair that the main job keeps in its writable folder
// ("update-signing.keys"): the input is the file. A pair that reads signs a text that its public
// key verifies, and its text reads back to the same pair; a refused file leaves the keys as they were.
#include <cstdint>
#include <string>

#include "engine/signature.h"
#include "fuzz/FuzzSupport.h"
#include "linux/SigningKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string privateKey = "before";
    std::string publicKey = "before";
    if (!signing_keys::readPair(text, &privateKey, &publicKey)) {
        FUZZ_CHECK(privateKey == "before" && publicKey == "before");
        return 0;
    }
    const std::string manifest = "a manifest to sign";
    FUZZ_CHECK(engine::verifyWithPublicKey(publicKey, manifest, engine::signWithPrivateKey(privateKey, manifest)));
    std::string again;
    std::string againPublic;
    FUZZ_CHECK(signing_keys::readPair(signing_keys::pairText(privateKey, publicKey), &again, &againPublic));
    FUZZ_CHECK(again == privateKey && againPublic == publicKey);
    return 0;
}
