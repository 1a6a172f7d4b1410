/*
 * Brings the app's files up to a newer signed manifest. The remote manifest is fetched and
 * compared with the local one, the files that differ are downloaded into a staging folder and
 * checked against size and digest, and the finished folder is then swapped with the one in use by
 * renaming. Control runs through HTTP callbacks: a manifest reply may start the update, and the
 * last file's reply finishes it. Progress and failures go out as custom events under a name of the
 * manager's own. A round number in the request tags separates current replies from late ones.
 */
#include "engine/hotupdate.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/jsonread.h"
#include "engine/log.h"
#include "engine/signature.h"

namespace engine
{

namespace
{

// Guards the base address and the public key; their getters return copies, so no reference to the
// shared strings leaves the lock.
std::mutex g_settings_mutex;
std::string g_base_url;
std::string g_public_key;
unsigned g_next_manager = 1;

constexpr const char* kSignaturePrefix = "sig ";
constexpr const char* kStoredManifest = "project.manifest";
constexpr std::size_t kLongestUrl = 512;
constexpr std::size_t kLongestVersion = 32;
constexpr std::size_t kLongestText = 1024 * 1024;
constexpr std::size_t kMostVersionParts = 8;

// The manifest's keys with their kind and their bounds.
enum class Kind { Text, Count, Digest };
// One row of a manifest table. For a Count, most is the largest value allowed; for the other kinds
// it is the longest text in bytes.
struct ManifestKey {
    const char* name;
    Kind kind;
    bool required;
    int64_t most;
};
// Manifest::parse pairs these rows by index with its array of fields, so both must keep the same
// order and length.
const ManifestKey kTopKeys[] = {
    { "version", Kind::Text, true, kLongestVersion },
    { "remoteManifestUrl", Kind::Text, false, kLongestUrl },
    { "remoteVersionUrl", Kind::Text, false, kLongestUrl },
    { "packageUrl", Kind::Text, false, kLongestUrl },
};
// Read by fixed index in Manifest::parse: path, size, digest.
const ManifestKey kAssetKeys[] = {
    { "path", Kind::Text, true, int64_t(Manifest::kLongestPath) },
    { "size", Kind::Count, true, Manifest::kLargestAsset },
    { "sha256", Kind::Digest, true, 64 },
};

// A key's value by its table row: a wrong kind counts as absent, a value out of bounds refuses.
bool readKey(json_object* object, const ManifestKey& key, std::string* text, int64_t* number, std::string* why)
{
    json_object* value = nullptr;
    const bool present = json_object_object_get_ex(object, key.name, &value);
    const json_type want = key.kind == Kind::Count ? json_type_int : json_type_string;
    // An optional key that is missing or of the wrong kind still succeeds and leaves the output as
    // it was; a required one fails with a reason.
    if (!present || !json_object_is_type(value, want)) {
        if (key.required)
            *why = std::string("no ") + key.name;
        return !key.required;
    }
    if (key.kind == Kind::Count) {
        const int64_t n = json_object_get_int64(value);
        if (n < 0 || n > key.most) {
            *why = std::string(key.name) + " out of range";
            return false;
        }
        *number = n;
        return true;
    }
    // Takes the length from the JSON library instead of stopping at a zero byte, so the bounds
    // below see the whole string.
    const std::string s(json_object_get_string(value), std::size_t(json_object_get_string_len(value)));
    if (int64_t(s.size()) > key.most) {
        *why = std::string(key.name) + " too long";
        return false;
    }
    if (key.kind == Kind::Digest) {
        std::string bytes;
        if (s.size() != 64 || !fromHex(s, &bytes)) {
            *why = std::string(key.name) + " is no digest";
            return false;
        }
    }
    *text = s;
    return true;
}

bool isHttpAddress(const std::string& url)
{
    return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
}

bool removeTree(const std::string& path)
{
    // The error_code form does not throw, and a path that does not exist is no error, so callers
    // may remove folders that were never made.
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error;
}

bool exists(const std::string& path)
{
    // A path that cannot be examined counts as absent.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string withSlash(const std::string& path)
{
    return !path.empty() && path.back() != '/' ? path + "/" : path;
}

std::string withoutSlash(const std::string& path)
{
    std::string text = path;
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// Writes a file below a folder, making the folders between.
bool writeBelow(const std::string& folder, const std::string& path, const std::string& bytes)
{
    // Plain joining: the folder must already end in a slash.
    const std::string full = folder + path;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), error);
    if (error)
        return false;
    return FileUtils::getInstance()->writeStringToFile(bytes, full);
}

std::string readWhole(const std::string& path)
{
    return FileUtils::getInstance()->getStringFromFile(path);
}

} // namespace

// Compares numbers part by part, not as text, so 1.10 is newer than 1.9. Missing parts count as 0,
// which makes 1.2 equal to 1.2.0. Parts beyond the eighth are ignored.
int compareVersionText(const std::string& a, const std::string& b)
{
    auto parts = [](const std::string& text) {
        std::vector<int64_t> out;
        std::size_t i = 0;
        while (out.size() < kMostVersionParts) {
            int64_t value = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                // Stops at INT64_MAX instead of overflowing on a long run of digits.
                value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (text[i] - '0');
                ++i;
            }
            out.push_back(value);
            // Whatever follows the digits of a part is skipped up to the next dot: 1.2b.3 reads as
            // 1, 2, 3.
            while (i < text.size() && text[i] != '.')
                ++i;
            if (i >= text.size())
                break;
            ++i;
        }
        return out;
    };
    const std::vector<int64_t> left = parts(a);
    const std::vector<int64_t> right = parts(b);
    for (std::size_t i = 0; i < kMostVersionParts; ++i) {
        const int64_t x = i < left.size() ? left[i] : 0;
        const int64_t y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Accepts only relative paths whose segments are real names, since the path is later joined to the
// staging and storage folders. "a/b.png" passes; "/a", "a/", "a//b" and "a/../b" do not.
bool Manifest::isSafePath(const std::string& path)
{
    if (path.empty() || path.size() > kLongestPath || path.front() == '/' || path.back() == '/')
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        for (char c : segment) {
            // The cast matters where char is signed: without it the bytes of UTF-8 text would be
            // negative and be refused as control characters. Backslashes and colons are refused
            // because Windows reads them as separators and drive marks.
            if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
                return false;
        }
        start = end + 1;
    }
    return true;
}

std::string Manifest::resolve(const std::string& base, const std::string& url)
{
    if (isHttpAddress(url))
        return url;
    // Joined without adding a slash, so the base must bring its own: "files" with "a.png" would
    // give "filesa.png".
    return base + url;
}

// Replaces the whole object: it is emptied first and emptied again on a later failure, so a
// refused manifest leaves no half-read fields behind. A signed text is a first line with the
// prefix and the signature, then the JSON body.
bool Manifest::parse(const std::string& text, bool requireSignature, const std::string& publicKeyHex, std::string* why)
{
    std::string reason;
    if (!why)
        why = &reason;
    *this = Manifest();
    if (text.size() > kLongestText) {
        *why = "too long";
        return false;
    }
    std::string body = text;
    if (text.compare(0, 4, kSignaturePrefix) == 0) {
        const std::size_t end = text.find('\n');
        if (end == std::string::npos) {
            *why = "no body";
            return false;
        }
        std::string signature = text.substr(4, end - 4);
        if (!signature.empty() && signature.back() == '\r')
            signature.pop_back();
        // The signature covers exactly the bytes after the first line break, so even a changed
        // space in the body breaks it. Without requireSignature the line is cut off and not
        // checked.
        body = text.substr(end + 1);
        if (requireSignature && !verifyWithPublicKey(publicKeyHex, body, signature)) {
            *why = "the signature does not hold";
            return false;
        }
    } else if (requireSignature) {
        *why = "no signature";
        return false;
    }
    json_object* root = parseJsonText(body, "manifest", 8);
    if (!root || !json_object_is_type(root, json_type_object)) {
        if (root)
            json_object_put(root);
        *why = "no JSON object";
        return false;
    }
    bool good = true;
    std::string* fields[] = { &_version, &_remote_manifest_url, &_remote_version_url, &_package_url };
    for (std::size_t i = 0; good && i < sizeof kTopKeys / sizeof kTopKeys[0]; ++i) {
        int64_t unused = 0;
        good = readKey(root, kTopKeys[i], fields[i], &unused, why);
    }
    json_object* assets = nullptr;
    // The array is optional: without it the manifest is read as one with no assets.
    if (good && json_object_object_get_ex(root, "assets", &assets) && json_object_is_type(assets, json_type_array)) {
        const std::size_t count = json_object_array_length(assets);
        if (count > kMostAssets) {
            *why = "too many assets";
            good = false;
        }
        for (std::size_t i = 0; good && i < count; ++i) {
            json_object* entry = json_object_array_get_idx(assets, i);
            if (!json_object_is_type(entry, json_type_object)) {
                *why = "an asset is no object";
                good = false;
                break;
            }
            ManifestAsset asset;
            std::string unusedText;
            int64_t unusedNumber = 0;
            good = readKey(entry, kAssetKeys[0], &asset.path, &unusedNumber, why)
                && readKey(entry, kAssetKeys[1], &unusedText, &asset.size, why)
                && readKey(entry, kAssetKeys[2], &asset.sha256, &unusedNumber, why);
            if (good && !isSafePath(asset.path)) {
                *why = "an asset's path is not safe";
                good = false;
            }
            // Each path may appear once, because the index maps it to a single position in the
            // list.
            if (good && _index.count(asset.path)) {
                *why = "an asset is named twice";
                good = false;
            }
            if (good) {
                _index[asset.path] = _assets.size();
                _assets.push_back(asset);
            }
        }
    }
    // Releases the root with everything below it; the values read above are borrowed from it, so
    // this must come after the last use.
    json_object_put(root);
    if (good && _version.empty()) {
        *why = "no version";
        good = false;
    }
    if (!good) {
        *this = Manifest();
        return false;
    }
    // Keeps the signature line too: this text is stored with the update and has to verify again at
    // the next start.
    _text = text;
    return true;
}

const ManifestAsset* Manifest::findAsset(const std::string& path) const
{
    auto found = _index.find(path);
    // Points into the manifest's own list, so it is valid only until that manifest is parsed
    // again, assigned or destroyed.
    return found == _index.end() ? nullptr : &_assets[found->second];
}

int64_t Manifest::getTotalSize() const
{
    int64_t total = 0;
    for (const ManifestAsset& asset : _assets)
        total += asset.size;
    return total;
}

void HotUpdateManager::setBaseUrl(const std::string& url)
{
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    g_base_url = url;
}

std::string HotUpdateManager::getBaseUrl()
{
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    return g_base_url;
}

void HotUpdateManager::setPublicKey(const std::string& publicKeyHex)
{
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    g_public_key = publicKeyHex;
}

namespace
{
std::string publicKey()
{
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    return g_public_key;
}
} // namespace

std::string HotUpdateManager::stagingPath(const std::string& storagePath)
{
    // A sibling of the storage folder, which lets apply() swap the two by renaming: "data/" gives
    // "data_temp/".
    return withoutSlash(storagePath) + "_temp/";
}

std::string HotUpdateManager::asidePath(const std::string& storagePath)
{
    return withoutSlash(storagePath) + "_old/";
}

// Repairs a swap that apply() could not finish. loadLocal does not call this, so it has to run
// before create() for the manager to see the recovered files.
void HotUpdateManager::recoverStorage(const std::string& storagePath)
{
    const std::string storage = withoutSlash(storagePath);
    const std::string aside = withoutSlash(asidePath(storagePath));
    if (!exists(aside))
        return;
    std::error_code error;
    // Storage gone with the aside folder present means the stop came between the two renames in
    // apply(). If both are there, the new files were already in place and the old ones are only
    // left over.
    if (!exists(storage)) {
        std::filesystem::rename(aside, storage, error);
        log(LOG_WARNING, LOG_MUST_SHOW, "hot update: the files in use before an interrupted update are back");
        return;
    }
    removeTree(aside);
}

HotUpdateManager* HotUpdateManager::create(const std::string& manifestName, const std::string& storagePath)
{
    auto* manager = new HotUpdateManager();
    manager->_storage = withSlash(storagePath);
    manager->_event_name = "hot_update_" + std::to_string(g_next_manager++);
    // A failure is kept here and not reported at once, since listeners learn the event name only
    // from the finished manager; checkUpdate() and update() send the error later.
    manager->_local_loaded = manager->loadLocal(manifestName);
    manager->autorelease();
    return manager;
}

HotUpdateManager::~HotUpdateManager() = default;

bool HotUpdateManager::loadLocal(const std::string& manifestName)
{
    const std::string key = publicKey();
    const std::string base = getBaseUrl();
    Manifest shipped;
    std::string why;
    // The shipped one: through the search paths, but never the copy of the storage folder.
    std::string shippedText;
    for (const std::string& folder : FileUtils::getInstance()->getSearchPaths()) {
        // Skipped because the storage folder may itself be a search path, and its manifest is read
        // separately below with its signature required.
        if (withSlash(folder) == _storage)
            continue;
        const std::string path = withSlash(folder) + manifestName;
        if (exists(path)) {
            shippedText = readWhole(path);
            break;
        }
    }
    const bool haveShipped = !shippedText.empty() && shipped.parse(shippedText, false, key, &why);
    if (!shippedText.empty() && !haveShipped)
        log(LOG_ERROR, LOG_MUST_SHOW, "hot update: the shipped manifest is refused: %s", why.c_str());
    Manifest stored;
    const std::string storedText = readWhole(_storage + kStoredManifest);
    bool haveStored = !storedText.empty() && stored.parse(storedText, true, key, &why);
    if (!storedText.empty() && !haveStored)
        log(LOG_ERROR, LOG_MUST_SHOW, "hot update: the manifest of the update in use is refused: %s", why.c_str());
    // An app newer than the last update wins: with 1.2 stored and 1.3 shipped, the shipped
    // manifest is used. At equal versions the stored one stays.
    if (haveStored && haveShipped && compareVersionText(stored.getVersion(), shipped.getVersion()) < 0)
        haveStored = false;
    if (haveStored) {
        _local = stored;
        _local_from_storage = true;
    } else if (haveShipped) {
        _local = shipped;
    } else {
        return false;
    }
    (void)base;
    return true;
}

void HotUpdateManager::send(int code, float percent, const std::string& asset, const std::string& message)
{
    // The event lives on the stack and listeners get its address, so they must copy what they want
    // to keep after the call.
    EventHotUpdate event;
    event.code = code;
    event.percentByFile = percent;
    event.assetId = asset;
    event.message = message;
    // A listener may release the manager.
    retain();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(_event_name, &event);
    release();
}

void HotUpdateManager::fetchManifest()
{
    // One fetch serves both callers. An update() during a check only sets _update_after_fetch, and
    // the reply on its way then goes on to the download.
    if (_fetching)
        return;
    _fetching = true;
    const std::string relative
        = _local.getRemoteManifestUrl().empty() ? std::string(kStoredManifest) : _local.getRemoteManifestUrl();
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(Manifest::resolve(getBaseUrl(), relative));
    // A longer manifest is refused anyway: the download stops one byte past the bound.
    request->setMaxResponseSize(kLongestText + 1);
    request->setTag(std::to_string(_round));
    request->setResponseCallback(this, httpresponse_selector(HotUpdateManager::onManifestResponse));
    HttpClient::getInstance()->send(request);
    request->release();
}

void HotUpdateManager::checkUpdate()
{
    if (!_local_loaded) {
        send(EventHotUpdate::ERROR_NO_LOCAL_MANIFEST);
        return;
    }
    _update_after_fetch = false;
    // Forgets the earlier manifest, so the answer comes from a fresh fetch.
    _remote_loaded = false;
    fetchManifest();
}

// Works in two passes when no remote manifest is at hand: the first only fetches, and
// onManifestResponse calls it again once the manifest has been accepted.
void HotUpdateManager::update()
{
    if (!_local_loaded) {
        send(EventHotUpdate::ERROR_NO_LOCAL_MANIFEST);
        return;
    }
    if (_downloading)
        return;
    if (!_remote_loaded) {
        _update_after_fetch = true;
        fetchManifest();
        return;
    }
    if (compareVersionText(_remote.getVersion(), _local.getVersion()) <= 0) {
        send(EventHotUpdate::ALREADY_UP_TO_DATE);
        return;
    }
    prepareUpdate();
    // The staging folder must start empty, because apply() checks the downloaded files there only
    // for presence; leftovers of an earlier attempt would pass as new ones.
    removeTree(stagingPath(_storage));
    std::error_code error;
    std::filesystem::create_directories(stagingPath(_storage), error);
    if (error) {
        send(EventHotUpdate::UPDATE_FAILED, 0, std::string(), "the staging folder cannot be made");
        return;
    }
    _failed.clear();
    startDownloads(_to_download);
}

void HotUpdateManager::onManifestResponse(HttpClient*, HttpResponse* response)
{
    // Asset downloads raise _round, so a manifest reply asked for before them no longer matches.
    if (response->getHttpRequest()->getTag() != std::to_string(_round))
        return;
    _fetching = false;
    if (!response->isSucceed()) {
        _update_after_fetch = false;
        send(EventHotUpdate::ERROR_DOWNLOAD_MANIFEST, 0, std::string(), response->getErrorBuffer());
        return;
    }
    std::string why;
    Manifest remote;
    if (!remote.parse(response->getResponseData(), true, publicKey(), &why)) {
        log(LOG_ERROR, LOG_MUST_SHOW, "hot update: the downloaded manifest is refused: %s", why.c_str());
        _update_after_fetch = false;
        send(EventHotUpdate::ERROR_PARSE_MANIFEST, 0, std::string(), why);
        return;
    }
    _remote = remote;
    _remote_loaded = true;
    _prepared = false;
    if (_update_after_fetch) {
        // Cleared before the call, so the request to update is used up once; with _remote_loaded
        // set, update() does not fetch again.
        _update_after_fetch = false;
        update();
        return;
    }
    send(compareVersionText(_remote.getVersion(), _local.getVersion()) > 0 ? EventHotUpdate::NEW_VERSION_FOUND
                                                                           : EventHotUpdate::ALREADY_UP_TO_DATE);
}

// Sorts the remote files into three groups: unchanged files of the shipped app are skipped,
// unchanged files of the update in use are carried over, and the rest are downloaded.
void HotUpdateManager::prepareUpdate()
{
    if (!_remote_loaded)
        return;
    _to_download.clear();
    _to_carry.clear();
    _total_size = 0;
    for (const ManifestAsset& asset : _remote.getAssets()) {
        const ManifestAsset* mine = _local.findAsset(asset.path);
        bool carry = false;
        if (mine && mine->sha256 == asset.sha256) {
            // The same file: the update in use has it whole, or the app shipped it.
            if (!_local_from_storage)
                continue;
            const std::string kept = readWhole(_storage + asset.path);
            // The digest is taken from the file on disk, not trusted from the manifest. The
            // presence test tells a missing file from an empty one. A file that an earlier update
            // skipped as shipped is not in the storage folder, so it is downloaded now.
            carry = exists(_storage + asset.path) && sha256Hex(kept) == asset.sha256;
        }
        if (carry) {
            _to_carry.push_back(asset.path);
        } else {
            _to_download.push_back(asset.path);
            _total_size += double(asset.size);
        }
    }
    _total_to_download = int(_to_download.size());
    _waiting = _total_to_download;
    _prepared = true;
}

void HotUpdateManager::startDownloads(const std::vector<std::string>& paths)
{
    // Starts a new round, so replies still due from the previous one are ignored. _outstanding
    // counts replies still to come, _waiting files not yet whole; a failed file lowers only the
    // first.
    ++_round;
    _downloading = true;
    _outstanding = int(paths.size());
    _waiting = int(paths.size());
    // With nothing to fetch no reply would ever come to end the round, so it ends here, for
    // example when every file is carried over.
    if (paths.empty()) {
        finishDownloads();
        return;
    }
    const std::string package = Manifest::resolve(getBaseUrl(), _remote.getPackageUrl());
    for (const std::string& path : paths) {
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(package + path);
        // A file longer than the manifest says is not the file: the download stops at its size.
        if (const ManifestAsset* asset = _remote.findAsset(path))
            request->setMaxResponseSize(std::size_t(std::max<int64_t>(asset->size, 1)));
        request->setTag(std::to_string(_round) + ":" + path);
        request->setResponseCallback(this, httpresponse_selector(HotUpdateManager::onAssetResponse));
        HttpClient::getInstance()->send(request);
        request->release();
    }
}

float HotUpdateManager::percentDone() const
{
    if (_total_to_download <= 0)
        return 100;
    // Measured against the whole update even in a retry: with 10 files of which 2 failed, the
    // retry starts at 80 percent.
    return 100.0f * float(_total_to_download - _waiting) / float(_total_to_download);
}

void HotUpdateManager::onAssetResponse(HttpClient*, HttpResponse* response)
{
    const std::string tag = response->getHttpRequest()->getTag();
    // The colon belongs to the comparison: without it round 1 would also accept the tag
    // "12:a.png".
    const std::string round = std::to_string(_round) + ":";
    if (!_downloading || tag.compare(0, round.size(), round) != 0)
        return;
    const std::string path = tag.substr(round.size());
    const ManifestAsset* asset = _remote.findAsset(path);
    --_outstanding;
    // Size and digest are checked before anything is written, and a file that cannot be written
    // counts as failed too.
    bool whole = asset && response->isSucceed() && int64_t(response->getResponseData().size()) == asset->size
        && sha256Hex(response->getResponseData()) == asset->sha256;
    if (whole)
        whole = writeBelow(stagingPath(_storage), path, response->getResponseData());
    if (whole) {
        --_waiting;
        send(EventHotUpdate::ASSET_UPDATED, percentDone(), path);
    } else {
        _failed.push_back(path);
        log(LOG_ERROR, LOG_MUST_SHOW, "hot update: '%s' did not arrive whole", path.c_str());
        send(EventHotUpdate::ERROR_UPDATING, percentDone(), path, "the file is not whole");
    }
    if (!_downloading)
        return;
    send(EventHotUpdate::UPDATE_PROGRESSION, percentDone(), path);
    // Waits for the last reply, good or bad, so one failure does not stop the other files and
    // _failed is complete.
    if (_outstanding == 0 && _downloading)
        finishDownloads();
}

void HotUpdateManager::downloadFailedAssets()
{
    if (_downloading || !_remote_loaded)
        return;
    std::vector<std::string> again;
    // Empties _failed before the new round, which collects its own failures there. If nothing had
    // failed, the empty round goes straight to finishDownloads(), so a swap that did not succeed
    // can be tried again.
    again.swap(_failed);
    startDownloads(again);
}

void HotUpdateManager::finishDownloads()
{
    // Cleared before any event goes out, so a listener to UPDATE_FAILED may call
    // downloadFailedAssets() at once. The remote manifest stays loaded for that retry.
    _downloading = false;
    if (!_failed.empty()) {
        send(EventHotUpdate::UPDATE_FAILED, percentDone(), std::string(), "some files are not whole");
        return;
    }
    if (!apply()) {
        send(EventHotUpdate::UPDATE_FAILED, percentDone(), std::string(), "the update could not be put in place");
        return;
    }
    _local = _remote;
    _local_from_storage = true;
    // The remote manifest has become the local one; the next update() has to fetch again.
    _remote_loaded = false;
    send(EventHotUpdate::UPDATE_FINISHED, 100);
}

// Completes the staging folder and swaps it in. Until the first rename the storage folder is only
// read, so an earlier failure leaves the update in use as it was.
bool HotUpdateManager::apply()
{
    const std::string staging = stagingPath(_storage);
    for (const std::string& path : _to_carry) {
        const std::string bytes = readWhole(_storage + path);
        const ManifestAsset* asset = _remote.findAsset(path);
        // Carried files are copied, not moved, and hashed again, since they may have changed on
        // disk while the downloads ran.
        if (!asset || sha256Hex(bytes) != asset->sha256 || !writeBelow(staging, path, bytes))
            return false;
    }
    // Every file of the new update is there and whole: the manifest goes last.
    for (const ManifestAsset& asset : _remote.getAssets()) {
        // A file may be missing from staging only if the local manifest is the shipped one and
        // names it: that is the file prepareUpdate() skipped.
        if (!exists(staging + asset.path) && !(_local.findAsset(asset.path) && !_local_from_storage))
            return false;
    }
    if (!writeBelow(staging, kStoredManifest, _remote.getText()))
        return false;
    const std::string storage = withoutSlash(_storage);
    const std::string aside = withoutSlash(asidePath(_storage));
    // Clears the target name, because a folder cannot be renamed onto one that still holds files.
    removeTree(aside);
    std::error_code error;
    // The first update finds no storage folder and has nothing to set aside.
    if (exists(storage)) {
        std::filesystem::rename(storage, aside, error);
        if (error)
            return false;
    }
    std::filesystem::rename(withoutSlash(staging), storage, error);
    if (error) {
        std::error_code back;
        // Puts the previous files back under their old name; if the process ends before this,
        // recoverStorage() does the same from the aside folder.
        std::filesystem::rename(aside, storage, back);
        return false;
    }
    removeTree(aside);
    return true;
}

} // namespace engine
