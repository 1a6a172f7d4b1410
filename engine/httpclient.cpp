#include "engine/httpclient.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

#include "engine/director.h"
#include "engine/log.h"

namespace engine
{

namespace
{

HttpClient* g_client = nullptr;
std::once_flag g_curl_init;
std::atomic<bool> g_lockstep { false };
// Main thread only.
std::function<void(HttpResponse*)> g_response_watcher;

// Answering fewer bytes than were given makes libcurl stop the transfer with a write error.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* response = static_cast<HttpResponse*>(user);
    std::string& body = response->responseData();
    const std::size_t most = response->getHttpRequest()->getMaxResponseSize();
    if (most != 0 && size * count > most - body.size())
        return 0;
    body.append(data, size * count);
    return size * count;
}

// A non-zero answer makes libcurl stop the transfer.
int StopWhenAsked(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// A cookie line as libcurl writes it: seven tab-separated fields (domain, subdomains flag, path,
// secure flag, expiry, name, value), with a named domain and no control characters. Anything else,
// such as a "Set-Cookie:" header or one of libcurl's cookie-list commands, is not a cookie of the file.
bool IsCookieFileLine(const std::string& line)
{
    std::size_t tabs = 0;
    for (char c : line) {
        if (c == '\t')
            ++tabs;
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    if (tabs != 6)
        return false;
    std::size_t at = line.compare(0, 10, "#HttpOnly_") == 0 ? 10 : 0;
    const std::size_t domainEnd = line.find('\t', at);
    if (domainEnd == at || line[at] == '#')
        return false;
    const std::size_t flagEnd = line.find('\t', domainEnd + 1);
    const std::string flag = line.substr(domainEnd + 1, flagEnd - domainEnd - 1);
    const std::size_t pathEnd = line.find('\t', flagEnd + 1);
    const std::size_t secureEnd = line.find('\t', pathEnd + 1);
    const std::string secure = line.substr(pathEnd + 1, secureEnd - pathEnd - 1);
    return (flag == "TRUE" || flag == "FALSE") && (secure == "TRUE" || secure == "FALSE");
}

// The cookies of a file as libcurl writes it ("#HttpOnly_" lines are cookies, other "#" lines comments).
void LoadCookies(CURL* curl, const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || (line[0] == '#' && line.compare(0, 10, "#HttpOnly_") != 0))
            continue;
        if (!IsCookieFileLine(line)) {
            engine::log(
                LOG_WARNING, LOG_LOAD_FAILED, "cookie file %s: a line that is no cookie is left out", file.c_str());
            continue;
        }
        curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.c_str());
    }
}

} // namespace

HttpRequest::~HttpRequest()
{
    safeRelease(_target);
}

void HttpRequest::setRequestData(const char* data, std::size_t size)
{
    _data.assign(data ? data : "", data ? size : 0);
}

void HttpRequest::setResponseCallback(Ref* target, HttpResponseHandler handler)
{
    assignRef(_target, target);
    _handler = handler;
}

HttpResponse::HttpResponse(HttpRequest* request)
    : _request(request)
{
    safeRetain(_request);
}

HttpResponse::~HttpResponse()
{
    safeRelease(_request);
}

HttpClient* HttpClient::getInstance()
{
    if (!g_client) {
        g_client = new HttpClient();
        // A process that ends with the client alive stops its worker before the libraries that
        // the HTTP library started (and that end at exit) go; hence after the first client.
        static const bool stopAtExit = std::atexit([] { destroyInstance(); }) == 0;
        (void)stopAtExit;
    }
    return g_client;
}

void HttpClient::destroyInstance()
{
    HttpClient* client = g_client;
    g_client = nullptr;
    delete client;
}

HttpClient::HttpClient()
{
    std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    _listener_id = Director::getInstance()->addBeforeUpdateListener([this] { dispatchResponses(); });
    _worker = std::thread([this] { workerLoop(); });
}

HttpClient::~HttpClient()
{
    Director::getInstance()->removeBeforeUpdateListener(_listener_id);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping.store(true);
    }
    _wake.notify_all();
    _worker.join();
    for (HttpRequest* request : _requests)
        request->release();
    for (HttpRequest* request : _held)
        request->release();
    for (HttpResponse* response : _responses)
        response->release();
}

void HttpClient::send(HttpRequest* request)
{
    if (!request)
        return;
    request->retain();
    ++_pending;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (g_lockstep.load()) {
            _held.push_back(request);
            return;
        }
        _requests.push_back(request);
    }
    _wake.notify_one();
}

void HttpClient::enableCookies(const std::string& cookieFile)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _cookie_file = cookieFile;
    _cookie_file_changed = true;
}

void HttpClient::setSSLVerification(const std::string& caFile)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _ca_file = caFile;
}

void HttpClient::setLockstep(bool on)
{
    g_lockstep.store(on);
}

void HttpClient::setResponseWatcher(std::function<void(HttpResponse*)> watcher)
{
    g_response_watcher = std::move(watcher);
}

bool HttpClient::isLockstep()
{
    return g_lockstep.load();
}

void HttpClient::dispatchResponses()
{
    std::deque<HttpResponse*> arrived;
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (!_held.empty()) {
            _requests.insert(_requests.end(), _held.begin(), _held.end());
            _held.clear();
            _wake.notify_one();
        }
        if (g_lockstep.load()) {
            // Each transfer ends within its own limits; the wait gives up a little after them, so
            // that a worker that cannot end does not hold the frame for ever.
            const auto bound = std::chrono::seconds(_connect_timeout.load() + _read_timeout.load() + 10);
            std::size_t seen = _responses.size();
            while (_responses.size() < _pending.load()) {
                if (!_arrived.wait_for(lock, bound, [this, seen] { return _responses.size() > seen; }))
                    break;
                seen = _responses.size();
            }
        }
        arrived.swap(_responses);
    }
    for (HttpResponse* response : arrived) {
        HttpRequest* request = response->getHttpRequest();
        Ref* target = request->getTarget();
        HttpResponseHandler handler = request->getHandler();
        if (g_response_watcher)
            g_response_watcher(response);
        if (target && handler)
            (target->*handler)(this, response);
        response->release();
        --_pending;
    }
}

void HttpClient::workerLoop()
{
    // Each transfer has a handle of its own; the share keeps the cookies and the live connections
    // from one to the next.
    CURLSH* share = curl_share_init();
    if (share) {
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }
    _share = share;
    for (;;) {
        HttpRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stopping.load() || !_requests.empty(); });
            if (_stopping.load())
                break;
            request = _requests.front();
            _requests.pop_front();
        }
        auto* response = new HttpResponse(request);
        request->release();
        CURL* curl = share ? curl_easy_init() : nullptr;
        if (curl) {
            perform(curl, response);
            curl_easy_cleanup(curl);
        } else {
            response->setErrorBuffer("the HTTP library could not start");
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _responses.push_back(response);
        }
        _arrived.notify_all();
    }
    _share = nullptr;
    if (share)
        curl_share_cleanup(share);
}

void HttpClient::perform(void* handle, HttpResponse* response)
{
    CURL* curl = static_cast<CURL*>(handle);
    HttpRequest* request = response->getHttpRequest();
    std::string cookieFile;
    std::string caFile;
    bool loadCookies = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        cookieFile = _cookie_file;
        caFile = _ca_file;
        loadCookies = _cookie_file_changed;
        _cookie_file_changed = false;
    }

    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_URL, request->getUrl().c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.empty() ? nullptr : caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(_connect_timeout.load()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(_connect_timeout.load() + _read_timeout.load()));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopWhenAsked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &_stopping);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, response);
    // An empty name starts the cookie engine without reading a file; a file named for the cookies
    // is read once, line by line, and written after every transfer.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_SHARE, _share);
    if (loadCookies)
        LoadCookies(curl, cookieFile);
    if (!cookieFile.empty())
        curl_easy_setopt(curl, CURLOPT_COOKIEJAR, cookieFile.c_str());
    curl_slist* headers = nullptr;
    if (request->getRequestType() == HttpRequest::Type::POST) {
        const std::string& data = request->getRequestData();
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, data.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(data.size()));
        // No wait for a "100 Continue" before large bodies.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }

    CURLcode result = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    response->setResponseCode(code);
    if (result == CURLE_WRITE_ERROR && request->getMaxResponseSize() != 0) {
        response->setErrorBuffer(
            "the response is longer than the " + std::to_string(request->getMaxResponseSize()) + " bytes expected");
    } else if (result != CURLE_OK) {
        response->setErrorBuffer(error[0] ? error : curl_easy_strerror(result));
    } else if (code < 200 || code > 299) {
        response->setErrorBuffer("HTTP status " + std::to_string(code));
    } else {
        response->setSucceed(true);
    }
    if (!cookieFile.empty())
        curl_easy_setopt(curl, CURLOPT_COOKIELIST, "FLUSH");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
}

} // namespace engine
