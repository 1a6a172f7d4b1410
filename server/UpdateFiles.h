// The hot update that the game server hands out: the files below "files/" of an update folder (in
// the server's data folder, "update/"), with the version in "update.json" ({"version": "1.0.1"}).
// At load the server makes the manifest of those files (its format: engine/hotupdate.h), each with
// its size and SHA-256 digest, and signs it with the private key of its settings
// (gameserver.update_key: the hex DER of a P-256 key); the game holds the public key. Served with
// GET: "/update/project.manifest" and "/update/files/PATH". Without a key, or without an update
// folder, nothing is served.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class GameData;

class UpdateFiles
{
public:
    static constexpr const char* kPrefix = "/update/";
    static constexpr std::size_t kMostFiles = 4096;

    // False (logged) when the folder or the key do not give a signed manifest; nothing is served then.
    bool load(const std::string& folder, const std::string& privateKeyHex);
    bool isLoaded() const { return !_manifest.empty(); }
    const std::string& getManifest() const { return _manifest; }
    const std::string& getVersion() const { return _version; }

    // The version check offers this update: its version when it is newer than the data's newest,
    // and its address on this server when the data name none.
    void offerIn(GameData& data) const;

    // The answer to a GET of the target: 200 with the bytes, or 404.
    int answer(const std::string& target, std::string* body) const;

private:
    std::string _version;
    std::string _manifest;
    std::map<std::string, std::string> _files;
};
