// A small HTTP server on a loopback port for one test: it records every request it gets and
// answers with the test's function (200 and an empty body by default); it stops when destroyed.
// The frame pump that waits until the engine's HTTP client has handed back every response comes
// with it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/httpclient.h"
#include "tests/support/httpserverthread.h"
#include "tests/support/pump.h"

namespace testing_support
{

struct RecordedRequest {
    std::string path;
    std::string body;
    std::string cookie;
};

class LoopbackServer
{
public:
    using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit LoopbackServer(Answer answer = nullptr)
        : _answer(std::move(answer))
    {
        _http.Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _requests.push_back({ request.path, request.body, request.get_header_value("Cookie") });
            }
            if (_answer)
                _answer(request, response);
        });
        _port = _serving.start(_http);
    }
    ~LoopbackServer() { _serving.stop(); }

    std::string url(const std::string& path = "/ZIVodivo/index.php") const
    {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    std::vector<RecordedRequest> requests() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requests;
    }

private:
    Answer _answer;
    httplib::Server _http;
    HttpServerThread _serving;
    int _port = 0;
    mutable std::mutex _mutex;
    std::vector<RecordedRequest> _requests;
};

} // namespace testing_support
