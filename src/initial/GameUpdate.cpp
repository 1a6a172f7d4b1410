#include "src/initial/GameUpdate.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/director.h"
#include "engine/event.h"
#include "engine/fileutils.h"
#include "engine/userdefault.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/output.h"

namespace
{

GameUpdate* g_update = nullptr;
constexpr int kListenerPriority = 1;

bool exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string withSlash(const std::string& path)
{
    return !path.empty() && path.back() != '/' ? path + "/" : path;
}

} // namespace

GameUpdate* GameUpdate::singleton()
{
    if (!g_update)
        g_update = new GameUpdate();
    return g_update;
}

void GameUpdate::destroySingleton()
{
    delete g_update;
    g_update = nullptr;
}

GameUpdate::GameUpdate()
{
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    _storage_path = writable + "HotUpdateCache/";
    _temp_path = writable + "HotUpdateCache_temp";
    // A swap that a kill cut short puts back the update that was in use.
    engine::HotUpdateManager::recoverStorage(_storage_path);
    if (exists(_storage_path + "project.manifest.temp"))
        dropStorage(_storage_path);
    if (exists(_temp_path))
        dropStorage(_temp_path);
}

GameUpdate::~GameUpdate()
{
    removeListeners();
    engine::safeRelease(_manager);
}

void GameUpdate::dropStorage(const std::string& folder)
{
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    engine::Director::getInstance()->setNextDeltaTimeZero(true);
}

void GameUpdate::initHotUpdatePath()
{
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    if (!settings->getBoolForKey("isOneOpen", true))
        return;
    if (exists(_storage_path))
        dropStorage(_storage_path);
    settings->setBoolForKey("isOneOpen", false);
    settings->flush();
}

std::string GameUpdate::changeManifestPath(const std::string& path)
{
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(0, at + 1);
}

void GameUpdate::removeSearchPath(const std::string& path)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    files->setSearchPaths(paths);
}

bool GameUpdate::shippedManifestExists() const
{
    for (const std::string& folder : engine::FileUtils::getInstance()->getSearchPaths()) {
        if (withSlash(folder) != _storage_path && exists(withSlash(folder) + _manifest_name))
            return true;
    }
    return false;
}

// The storage folder leaves the search paths until the first scene puts it back in front. The
// shipped data's folder is a search path of its own here, not an implicit root, so it stays.
void GameUpdate::removeSearchPaths()
{
    removeSearchPath(_storage_path);
}

void GameUpdate::removeListeners()
{
    engine::Director* director = engine::Director::instanceIfAny();
    for (engine::EventListenerCustom** listener : { &_update_listener, &_check_listener }) {
        if (*listener && director)
            director->getEventDispatcher()->removeEventListener(*listener);
        engine::safeRelease(*listener);
    }
}

void GameUpdate::ensureManager()
{
    if (_manager)
        return;
    if (exists(_storage_path + "project.manifest.temp"))
        dropStorage(_storage_path);
    engine::HotUpdateManager::setPublicKey(AppSettings::singleton()->getString("update", "public_key", ""));
    _manager = engine::HotUpdateManager::create(_manifest_name, _storage_path);
    _manager->retain();
}

engine::EventListenerCustom* GameUpdate::listen(void (GameUpdate::*handler)(const engine::EventHotUpdate&))
{
    engine::EventListenerCustom* listener
        = engine::EventListenerCustom::create(_manager->getEventName(), [this, handler](engine::EventCustom* event) {
              (this->*handler)(*static_cast<engine::EventHotUpdate*>(event->getUserData()));
          });
    listener->retain();
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        listener, kListenerPriority);
    return listener;
}

void GameUpdate::checkUpdate()
{
    if (_checking)
        return;
    _state = 0;
    _check_done = false;
    _check_failed = false;
    _checking = true;
    _newest = false;
    if (!shippedManifestExists()) {
        _checking = false;
        _newest = true;
        return;
    }
    removeListeners();
    ensureManager();
    if (!_manager->isLocalManifestLoaded())
        return;
    _check_listener = listen(&GameUpdate::onCheckEvent);
    _manager->checkUpdate();
}

void GameUpdate::onCheckEvent(const engine::EventHotUpdate& event)
{
    switch (event.code) {
    case engine::EventHotUpdate::ERROR_NO_LOCAL_MANIFEST:
    case engine::EventHotUpdate::ERROR_DOWNLOAD_MANIFEST:
    case engine::EventHotUpdate::ERROR_PARSE_MANIFEST:
        _checking = false;
        _check_done = true;
        _check_failed = true;
        removeSearchPaths();
        break;
    case engine::EventHotUpdate::NEW_VERSION_FOUND:
    case engine::EventHotUpdate::DOWNLOAD_INFO_READY:
        _checking = false;
        _newest = false;
        _check_done = true;
        _state = 1;
        _manager->prepareUpdate();
        _total_size = _manager->getTotalSize();
        _to_download = _manager->getTotalToDownload();
        removeSearchPaths();
        break;
    case engine::EventHotUpdate::ALREADY_UP_TO_DATE:
        _checking = false;
        _newest = true;
        _check_done = true;
        removeSearchPaths();
        break;
    default:
        break;
    }
}

void GameUpdate::startUpdate()
{
    if (_updating)
        return;
    _total_size = 0;
    _percent = 0;
    _state = 2;
    _updating = true;
    _update_failed = false;
    if (!shippedManifestExists()) {
        _newest = true;
        return;
    }
    removeListeners();
    ensureManager();
    _update_listener = listen(&GameUpdate::onUpdateEvent);
    _manager->update();
    OutputString(OUTPUT_INFO, 6, ">>>>>>>>>>>>>>>");
}

void GameUpdate::onUpdateEvent(const engine::EventHotUpdate& event)
{
    if (!_updating)
        return;
    switch (event.code) {
    case engine::EventHotUpdate::ERROR_NO_LOCAL_MANIFEST:
    case engine::EventHotUpdate::ERROR_DOWNLOAD_MANIFEST:
    case engine::EventHotUpdate::ERROR_PARSE_MANIFEST:
        _update_failed = true;
        _updating = false;
        removeSearchPaths();
        OutputString(OUTPUT_WARNING, 12, "更新失败>>>>>>>>>>>>>manifest加载失败");
        break;
    case engine::EventHotUpdate::ALREADY_UP_TO_DATE:
    case engine::EventHotUpdate::UPDATE_FINISHED:
        removeSearchPaths();
        _newest = true;
        _update_suc = true;
        _updating = false;
        // A download that went through starts the count of failures again.
        _failure_count = 0;
        OutputString(OUTPUT_INFO, 6, "更新完成>>>>>>>>>>>>>");
        break;
    case engine::EventHotUpdate::UPDATE_PROGRESSION:
        if (_total_size == 0) {
            _total_size = _manager->getTotalSize();
            _to_download = _manager->getTotalToDownload();
        }
        _downloaded = _manager->getTotalToDownload() - _manager->getTotalWaitToDownload();
        _percent = event.percentByFile;
        break;
    case engine::EventHotUpdate::UPDATE_FAILED: {
        const int before = _failure_count;
        _failure_count = std::min(_failure_count + 1, kAutoRetries + 1);
        if (before < kAutoRetries) {
            OutputString(OUTPUT_WARNING, 10, "更新失败>>>>>>>>>>>>>自动重试");
            _manager->downloadFailedAssets();
        } else {
            OutputString(OUTPUT_WARNING, 12, "更新失败>>>>>>>>>>>>>");
            _update_failed = true;
            _updating = false;
            // A retry that the player asks for has its automatic retries again, with a new manager.
            _failure_count = 0;
            removeSearchPaths();
            engine::safeRelease(_manager);
        }
        break;
    }
    default:
        break;
    }
}
