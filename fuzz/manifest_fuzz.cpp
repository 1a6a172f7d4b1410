// Fuzz target of the hot update's manifest reader: the input is read as the shipped manifest (no
// signature needed) and as a downloaded one (signature needed, of a key made once), then used as
// the manager uses it: every asset's path is safe and found again by its name, the sizes add up
// within the bounds, the addresses resolve under the base; a manifest kept in the storage folder
// is loaded by a manager, which takes only a signed one.
#include <cstdint>
#include <string>

#include "engine/fileutils.h"
#include "engine/hotupdate.h"
#include "engine/signature.h"
#include "fuzz/FuzzSupport.h"

namespace
{

struct Keys {
    std::string privateKey;
    std::string publicKey;
};

const Keys& keys()
{
    static const Keys made = [] {
        Keys k;
        engine::generateSigningKeys(&k.privateKey, &k.publicKey);
        return k;
    }();
    return made;
}

void use(const engine::Manifest& manifest)
{
    FUZZ_CHECK(!manifest.getVersion().empty());
    FUZZ_CHECK(manifest.getAssets().size() <= engine::Manifest::kMostAssets);
    int64_t total = 0;
    for (const engine::ManifestAsset& asset : manifest.getAssets()) {
        FUZZ_CHECK(engine::Manifest::isSafePath(asset.path));
        FUZZ_CHECK(asset.size >= 0 && asset.size <= engine::Manifest::kLargestAsset);
        FUZZ_CHECK(asset.sha256.size() == 64);
        FUZZ_CHECK(manifest.findAsset(asset.path) == &asset);
        total += asset.size;
    }
    FUZZ_CHECK(total == manifest.getTotalSize());
    const std::string url = engine::Manifest::resolve("http://127.0.0.1/update/", manifest.getPackageUrl());
    FUZZ_CHECK(url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0);
    engine::compareVersionText(manifest.getVersion(), "1.0.0");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Manifest shipped;
    if (shipped.parse(text, false, "", nullptr))
        use(shipped);
    engine::Manifest unsignedOne;
    FUZZ_CHECK(!unsignedOne.parse(text, true, keys().publicKey, nullptr) || text.rfind("sig ", 0) == 0);

    // Signed with the key: read whole, and the same as the unsigned reading of its body.
    const std::string signature = engine::signWithPrivateKey(keys().privateKey, text);
    FUZZ_CHECK(!signature.empty());
    engine::Manifest downloaded;
    const bool read = downloaded.parse("sig " + signature + "\n" + text, true, keys().publicKey, nullptr);
    engine::Manifest plain;
    FUZZ_CHECK(read == (text.rfind("sig ", 0) != 0 && plain.parse(text, false, "", nullptr)));
    if (read)
        use(downloaded);

    // As the manifest of the update in use.
    const std::string storage = fuzz::scratchFolder() + "cache/";
    fuzz::writeScratchFile("cache/project.manifest", text);
    engine::HotUpdateManager::setPublicKey(keys().publicKey);
    engine::HotUpdateManager* manager = engine::HotUpdateManager::create("project.manifest", storage);
    if (manager->isLocalManifestLoaded())
        use(manager->getLocalManifest());
    engine::HotUpdateManager::setPublicKey("");
    return 0;
}
