// The hot update's driver: it wraps the engine's hot-update manager, follows its events with a few
// flags and counters that the first scene polls once a frame, and keeps the folder of the
// downloaded files ("HotUpdateCache/" in the writable folder, put in front of the search paths so
// that downloaded files win over the shipped ones). Downloads are checked file by file and used only
// when whole (see engine/hotupdate.h); the manifests must carry the signature of the public key in
// the settings (update.public_key). A download retries its failed files twice by itself, then fails;
// the count of failures starts again after a download that went through.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/hotupdate.h"

namespace engine
{
class EventListenerCustom;
}

class GameUpdate
{
public:
    static GameUpdate* singleton();
    static void destroySingleton();
    virtual ~GameUpdate();

    // The first start after installation deletes the downloaded files.
    void initHotUpdatePath();
    void checkUpdate();
    void startUpdate();

    bool isCheckNewest() const { return _newest; }
    bool isUpdateSuc() const { return _update_suc; }
    bool isCheckSuc() const { return _check_done; }
    bool isCheckFailed() const { return _check_failed; }
    bool isUpdateFailed() const { return _update_failed; }
    bool isUpdateIng() const { return _updating; }
    bool isNeedUpdate() const { return _state == 1; }
    int getVersionCode() const { return _version_code; }
    int getFailureCount() const { return _failure_count; }

    static std::string changeManifestPath(const std::string& path);
    static void removeSearchPath(const std::string& path);
    void setUpdateCallFunc(const std::function<void()>& function) { _update_func = function; }
    void updateGame() { }

    const std::string& getStoragePath() const { return _storage_path; }

    // Read by the first scene.
    float _percent = 0;
    int _downloaded = 0;
    int _to_download = 0;
    double _total_size = 0;

    // The most automatic retries of a download before it fails.
    static constexpr int kAutoRetries = 2;

private:
    GameUpdate();
    void onCheckEvent(const engine::EventHotUpdate& event);
    void onUpdateEvent(const engine::EventHotUpdate& event);
    // A listener of the manager's events, retained and added with the fixed priority.
    engine::EventListenerCustom* listen(void (GameUpdate::*handler)(const engine::EventHotUpdate&));
    void removeListeners();
    void removeSearchPaths();
    void ensureManager();
    bool shippedManifestExists() const;
    void dropStorage(const std::string& folder);

    engine::HotUpdateManager* _manager = nullptr;
    engine::EventListenerCustom* _update_listener = nullptr;
    engine::EventListenerCustom* _check_listener = nullptr;
    bool _newest = false;
    int _version_code = 10000;
    bool _update_suc = false;
    bool _updating = false;
    bool _check_done = false;
    bool _check_failed = false;
    bool _checking = false;
    bool _update_failed = false;
    int _failure_count = 0;
    int _state = 0;
    std::function<void()> _update_func;
    std::string _manifest_name = "project.manifest";
    std::string _storage_path;
    std::string _temp_path;
};
