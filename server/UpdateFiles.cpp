/*
 * Keeps a signed game update in memory and answers the requests for it. load() reads the version
 * and every file under "files", lists them with size and digest in a manifest, signs that text and
 * only then stores the result. offerIn() announces the update through the game data, and answer()
 * serves the manifest and files from memory without touching the disk again.
 */
#include "server/UpdateFiles.h"

#include <json-c/json.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/hotupdate.h"
#include "engine/jsonread.h"
#include "engine/signature.h"
#include "mylib/common/output.h"
#include "server/GameData.h"

namespace
{

// 64 MiB, or 67108864 bytes; a file of exactly that size is still accepted.
constexpr std::size_t kLargestFile = 64 * 1024 * 1024;

bool readFile(const std::filesystem::path& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    // An empty file sets the fail bit of `text`, not of `in`, so it counts as read and gives an
    // empty text.
    text << in.rdbuf();
    *bytes = text.str();
    return bool(in) || in.eof();
}

} // namespace

bool UpdateFiles::load(const std::string& folder, const std::string& privateKeyHex)
{
    // Whatever was loaded before is dropped first, so a load that fails leaves no update to serve.
    _version.clear();
    _manifest.clear();
    _files.clear();
    std::error_code error;
    const std::filesystem::path root(folder);
    // A folder without "files" simply has no update, so this is not logged.
    if (!std::filesystem::is_directory(root / "files", error))
        return false;
    if (privateKeyHex.empty()) {
        OutputString(OUTPUT_WARNING, 12, "game server: no key to sign the update with; no update is served.");
        return false;
    }
    std::string described;
    json_object* info
        = readFile(root / "update.json", &described) ? engine::parseJsonText(described, "update.json", 4) : nullptr;
    const std::string version = info ? engine::jsonString(info, "version") : std::string();
    if (info)
        json_object_put(info);
    if (version.empty() || version.size() > 32) {
        OutputString(OUTPUT_ERROR, 12, "game server: the update has no version.");
        return false;
    }
    // A map keeps the paths sorted, so the manifest lists them in the same order whatever order
    // the directory is walked in.
    std::map<std::string, std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root / "files", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        // Always with forward slashes and relative to "files": root/files/a/b.png becomes
        // "a/b.png", the key that answer() looks up.
        const std::string path = std::filesystem::relative(it->path(), root / "files", error).generic_string();
        std::string bytes;
        // One file that breaks a rule refuses the whole update rather than being left out of it.
        if (!engine::Manifest::isSafePath(path) || files.size() >= kMostFiles || !readFile(it->path(), &bytes)
            || bytes.size() > kLargestFile) {
            OutputString(OUTPUT_ERROR, 12, "game server: an update file cannot be served: %s", path.c_str());
            return false;
        }
        files[path] = std::move(bytes);
    }
    json_object* manifest = json_object_new_object();
    json_object_object_add(manifest, "version", json_object_new_string(version.c_str()));
    json_object_object_add(manifest, "remoteManifestUrl", json_object_new_string("project.manifest"));
    json_object_object_add(manifest, "remoteVersionUrl", json_object_new_string("project.manifest"));
    // The same "files/" that answer() expects in front of a path; change both together.
    json_object_object_add(manifest, "packageUrl", json_object_new_string("files/"));
    json_object* assets = json_object_new_array();
    for (const auto& file : files) {
        json_object* asset = json_object_new_object();
        json_object_object_add(asset, "path", json_object_new_string(file.first.c_str()));
        json_object_object_add(asset, "size", json_object_new_int64(int64_t(file.second.size())));
        json_object_object_add(asset, "sha256", json_object_new_string(engine::sha256Hex(file.second).c_str()));
        // The array takes over the asset and the manifest takes over the array, so the one
        // json_object_put() below frees them all.
        json_object_array_add(assets, asset);
    }
    json_object_object_add(manifest, "assets", assets);
    // The text belongs to the manifest object and is copied before that is freed. These exact
    // bytes are signed and served; building the text a second time could break the signature.
    const std::string body = json_object_to_json_string_ext(manifest, JSON_C_TO_STRING_PLAIN);
    json_object_put(manifest);
    const std::string signature = engine::signWithPrivateKey(privateKeyHex, body);
    if (signature.empty()) {
        OutputString(OUTPUT_ERROR, 12, "game server: the update's key cannot sign; no update is served.");
        return false;
    }
    _version = version;
    _manifest = "sig " + signature + "\n" + body;
    _files = std::move(files);
    return true;
}

void UpdateFiles::offerIn(GameData& data) const
{
    if (!isLoaded())
        return;
    // Only ever raises the version: a newer one already in the data stays, and so does an address
    // that is already set.
    if (engine::compareVersionText(_version, data.newestVersion) > 0)
        data.newestVersion = _version;
    if (data.hotUrl.empty())
        data.hotUrl = kPrefix;
}

int UpdateFiles::answer(const std::string& target, std::string* body) const
{
    const std::string prefix = kPrefix;
    if (!isLoaded() || target.compare(0, prefix.size(), prefix) != 0)
        return 404;
    const std::string rest = target.substr(prefix.size());
    if (rest == "project.manifest") {
        *body = _manifest;
        return 200;
    }
    const std::string files = "files/";
    if (rest.compare(0, files.size(), files) != 0)
        return 404;
    // The path is only a key into the loaded files, so one that was not listed, such as
    // "../update.json", finds nothing.
    auto found = _files.find(rest.substr(files.size()));
    if (found == _files.end())
        return 404;
    *body = found->second;
    return 200;
}
