// The engine's HTTP client: requests go out one after another on one worker thread (libcurl) and
// every response is handed to its callback on the main thread at the start of a frame. A request
// keeps its callback target retained until its response has been handed over. Only http and https
// addresses are fetched and redirects are not followed; cookies that a server sets are kept (in
// memory, and in a file once enableCookies names one) and sent back to it, as a browser does.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ref.h"

namespace engine
{

class HttpClient;
class HttpResponse;

typedef void (Ref::*HttpResponseHandler)(HttpClient*, HttpResponse*);

// A target's own member function as a response callback: httpresponse_selector(MyClass::onResponse).
#define httpresponse_selector(_SELECTOR) static_cast<::engine::HttpResponseHandler>(&_SELECTOR)

class HttpRequest : public Ref
{
public:
    enum class Type {
        GET,
        POST,
    };

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }
    void setRequestData(const char* data, std::size_t size);
    const std::string& getRequestData() const { return _data; }
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }
    // A response body longer than this many bytes stops the transfer and fails it; 0 sets no bound.
    void setMaxResponseSize(std::size_t bytes) { _max_response = bytes; }
    std::size_t getMaxResponseSize() const { return _max_response; }
    // The target is retained until the request is destroyed.
    void setResponseCallback(Ref* target, HttpResponseHandler handler);
    Ref* getTarget() const { return _target; }
    HttpResponseHandler getHandler() const { return _handler; }

private:
    Type _type = Type::GET;
    std::string _url;
    std::string _data;
    std::string _tag;
    std::size_t _max_response = 0;
    Ref* _target = nullptr;
    HttpResponseHandler _handler = nullptr;
};

class HttpResponse : public Ref
{
public:
    // Retains the request.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }
    // The transfer worked and the server answered with a status from 200 to 299.
    bool isSucceed() const { return _succeed; }
    long getResponseCode() const { return _response_code; }
    const std::string& getErrorBuffer() const { return _error; }
    const std::string& getResponseData() const { return _data; }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseCode(long code) { _response_code = code; }
    void setErrorBuffer(const std::string& error) { _error = error; }
    std::string& responseData() { return _data; }

private:
    HttpRequest* _request;
    bool _succeed = false;
    long _response_code = 0;
    std::string _error;
    std::string _data;
};

class HttpClient
{
public:
    static HttpClient* getInstance();
    // Stops the worker (a transfer under way is cut short) and drops what was not handed over.
    // Destroy the client before the director it listens to.
    static void destroyInstance();

    // Main thread. Retains the request until its response has been handed to the callback.
    void send(HttpRequest* request);

    void setTimeoutForConnect(int seconds) { _connect_timeout.store(seconds); }
    int getTimeoutForConnect() const { return _connect_timeout.load(); }
    // The longest a whole transfer may take once connected.
    void setTimeoutForRead(int seconds) { _read_timeout.store(seconds); }
    int getTimeoutForRead() const { return _read_timeout.load(); }
    // Keeps the cookies in this file from now on (read before and written after every transfer).
    void enableCookies(const std::string& cookieFile);
    // HTTPS servers must show a certificate issued by an authority of this PEM file; empty trusts
    // the system's authorities.
    void setSSLVerification(const std::string& caFile);

    // Requests sent whose responses have not been handed over yet.
    std::size_t getPendingCount() const { return _pending.load(); }
    // In lockstep (for every client of the process) the requests sent during a frame go out when
    // the next frame begins, and that frame waits for their responses, each within its transfer's
    // own time limits, and hands them over: what a frame sees, and what the server sees, does not
    // depend on how fast either side runs. Off by default.
    static void setLockstep(bool on);
    static bool isLockstep();
    // Shown every response on the main thread right before its callback gets it, for a tool that
    // watches the exchange: it may keep the response (retained) and changes nothing. Empty: none.
    static void setResponseWatcher(std::function<void(HttpResponse*)> watcher);
    // Hands every arrived response to its callback; the frame's before-update event calls it.
    void dispatchResponses();

private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void workerLoop();
    void perform(void* curl, HttpResponse* response);

    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _wake;
    // Told by the worker whenever a response has arrived.
    std::condition_variable _arrived;
    std::deque<HttpRequest*> _requests;
    // In lockstep, the requests sent since the last frame began: the worker takes them up when the
    // next frame waits for them, so that the server sees each at a point of the game's time that
    // does not depend on the threads' speed.
    std::deque<HttpRequest*> _held;
    std::deque<HttpResponse*> _responses;
    std::string _cookie_file;
    std::string _ca_file;
    bool _cookie_file_changed = false;
    // The libcurl share of the cookies and connections; worker thread only.
    void* _share = nullptr;
    std::atomic<bool> _stopping { false };
    std::atomic<int> _connect_timeout { 30 };
    std::atomic<int> _read_timeout { 60 };
    std::atomic<std::size_t> _pending { 0 };
    int _listener_id = 0;
};

} // namespace engine
