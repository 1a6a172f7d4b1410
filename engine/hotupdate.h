// The engine's hot-update manager: it fetches a signed manifest from the update server, compares
// its version with the local one, downloads the files that differ through the HTTP client, checks
// each against its digest and puts the new folder in use only once every file is whole.
//
// The manifest, our own format: a first line "sig HEX" (the signature, see engine/signature.h, of
// every byte after that line's line break), then a JSON object:
//   {"version": "1.0.1",                      dotted numbers, at most 32 bytes
//    "remoteManifestUrl": "project.manifest", where the newest manifest is
//    "remoteVersionUrl": "project.manifest",  (kept for the tools; the manager reads the manifest)
//    "packageUrl": "files/",                  the files' folder: packageUrl + path
//    "assets": [{"path": "update/data/update.csv", "size": 1234, "sha256": "64 hex digits"}]}
// The addresses are relative to the process-wide base address (setBaseUrl) unless they are absolute
// http or https addresses. A path is relative, of plain segments (no "..", ".", empty segment or
// backslash), at most 256 bytes; at most 4096 assets of at most 64 MiB each. The manifest shipped
// with the app may lack the signature line; a downloaded one, and the one kept in the storage
// folder, must carry a signature of the public key given with setPublicKey, or they are refused.
//
// The storage folder holds the files of the update in use with its manifest ("project.manifest").
// A download is built in the staging folder (the storage path with "_temp" instead of its last
// "/"); when every file is whole the files of the update in use that did not change are copied
// over, the manifest is written last, and the staging folder takes the storage folder's place by two
// renames (the old one kept aside as "_old" until the new one stands). recoverStorage, at the next
// start, puts back an old folder that a kill between the renames left aside. So a failed or killed
// update leaves the old files in use, or the complete new ones.
//
// Events go to custom-event listeners by the manager's event name (getEventName), with an
// EventHotUpdate as user data; their codes are those of EventHotUpdate::Code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/ref.h"

namespace engine
{

class HttpClient;
class HttpResponse;

// Compares two dotted versions part by part as numbers (missing parts count 0, each part read
// from its leading digits and saturated): -1, 0 or 1 as a is older, the same or newer.
int compareVersionText(const std::string& a, const std::string& b);

struct ManifestAsset {
    std::string path;
    int64_t size = 0;
    std::string sha256;
};

class Manifest
{
public:
    static constexpr std::size_t kMostAssets = 4096;
    static constexpr int64_t kLargestAsset = 64ll * 1024 * 1024;
    static constexpr std::size_t kLongestPath = 256;

    // Reads a manifest text. requireSignature: the signature line must be there and hold for the key.
    // False (with why, never the key) for anything that breaks the form above.
    bool parse(const std::string& text, bool requireSignature, const std::string& publicKeyHex, std::string* why);

    const std::string& getVersion() const { return _version; }
    const std::string& getRemoteManifestUrl() const { return _remote_manifest_url; }
    const std::string& getRemoteVersionUrl() const { return _remote_version_url; }
    const std::string& getPackageUrl() const { return _package_url; }
    const std::vector<ManifestAsset>& getAssets() const { return _assets; }
    const ManifestAsset* findAsset(const std::string& path) const;
    // The sum of the sizes (they are bounded, so it cannot overflow).
    int64_t getTotalSize() const;
    // The whole text as read, signature line included.
    const std::string& getText() const { return _text; }

    // Whether a path is one a manifest may name.
    static bool isSafePath(const std::string& path);
    // The address of a relative one under the base; absolute http(s) addresses stand.
    static std::string resolve(const std::string& base, const std::string& url);

private:
    std::string _version;
    std::string _remote_manifest_url;
    std::string _remote_version_url;
    std::string _package_url;
    std::vector<ManifestAsset> _assets;
    std::map<std::string, std::size_t> _index;
    std::string _text;
};

struct EventHotUpdate {
    enum Code {
        ERROR_NO_LOCAL_MANIFEST = 0,
        ERROR_DOWNLOAD_MANIFEST = 1,
        ERROR_PARSE_MANIFEST = 2,
        NEW_VERSION_FOUND = 3,
        ALREADY_UP_TO_DATE = 4,
        UPDATE_PROGRESSION = 5,
        ASSET_UPDATED = 6,
        ERROR_UPDATING = 7,
        UPDATE_FINISHED = 8,
        UPDATE_FAILED = 9,
        ERROR_DECOMPRESS = 10,
        DOWNLOAD_INFO_READY = 11,
    };
    int code = 0;
    // Files done of the files to download, 0 to 100.
    float percentByFile = 0;
    std::string assetId;
    std::string message;
};

class HotUpdateManager : public Ref
{
public:
    // The local manifest: the one in the storage folder when it is valid and not older, else the
    // named one through the search paths. Autoreleased.
    static HotUpdateManager* create(const std::string& manifestName, const std::string& storagePath);

    // Put in front of the relative addresses of every manifest read from now on.
    static void setBaseUrl(const std::string& url);
    static std::string getBaseUrl();
    // The key that downloaded manifests must be signed with (hex DER); empty refuses them all.
    static void setPublicKey(const std::string& publicKeyHex);
    // Puts back a storage folder that an interrupted swap left aside; drops a leftover "_old".
    static void recoverStorage(const std::string& storagePath);
    static std::string stagingPath(const std::string& storagePath);
    static std::string asidePath(const std::string& storagePath);

    ~HotUpdateManager() override;

    bool isLocalManifestLoaded() const { return _local_loaded; }
    const Manifest& getLocalManifest() const { return _local; }
    const std::string& getEventName() const { return _event_name; }
    const std::string& getStoragePath() const { return _storage; }

    // Fetches the remote manifest: 3 when it is newer, 4 when not, 1 or 2 when it fails.
    void checkUpdate();
    // Downloads what the newer remote manifest needs (fetching it first when no check did).
    void update();
    // Downloads again the files that failed.
    void downloadFailedAssets();
    // The files to download and their size, from the remote manifest.
    void prepareUpdate();

    int getTotalToDownload() const { return _total_to_download; }
    int getTotalWaitToDownload() const { return _waiting; }
    double getTotalSize() const { return _total_size; }

    void onManifestResponse(HttpClient* client, HttpResponse* response);
    void onAssetResponse(HttpClient* client, HttpResponse* response);

private:
    HotUpdateManager() = default;
    bool loadLocal(const std::string& manifestName);
    void fetchManifest();
    void startDownloads(const std::vector<std::string>& paths);
    void finishDownloads();
    bool apply();
    void send(int code, float percent = 0, const std::string& asset = std::string(),
        const std::string& message = std::string());
    float percentDone() const;

    std::string _storage;
    std::string _event_name;
    Manifest _local;
    Manifest _remote;
    bool _local_loaded = false;
    bool _local_from_storage = false;
    bool _remote_loaded = false;
    bool _fetching = false;
    bool _update_after_fetch = false;
    bool _downloading = false;
    bool _prepared = false;
    std::vector<std::string> _to_download;
    std::vector<std::string> _to_carry;
    std::vector<std::string> _failed;
    int _total_to_download = 0;
    int _waiting = 0;
    int _outstanding = 0;
    double _total_size = 0;
    // Responses of an earlier round that arrive late are ignored.
    unsigned _round = 0;
};

} // namespace engine
