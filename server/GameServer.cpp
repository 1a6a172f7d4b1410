#include "server/GameServer.h"

#include <httplib.h>

#include "engine/seams.h"
#include "mylib/common/output.h"
#include "server/ServerCodes.h"
#include "server/Sessions.h"

namespace
{

constexpr const char* kReplyType = "text/plain; charset=utf-8";
// Also the longest that stopping waits for an idle kept-alive connection.
constexpr int kKeepAliveSeconds = 5;
constexpr std::size_t kKeepAliveRequests = 100000;

// The session token of the request's cookie header, or empty.
std::string SessionToken(const httplib::Request& request)
{
    const std::string cookies = request.get_header_value("Cookie");
    const std::string key = std::string(Sessions::kCookieName) + "=";
    std::size_t at = 0;
    while ((at = cookies.find(key, at)) != std::string::npos) {
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            const std::size_t start = at + key.size();
            const std::size_t end = cookies.find(';', start);
            return cookies.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
        at += key.size();
    }
    return std::string();
}

} // namespace

GameServer::GameServer(GameService& service, Options options)
    : _service(service)
    , _options(std::move(options))
    , _http(std::make_unique<httplib::Server>())
{
    const int threads = _options.threads < 1 ? 1 : _options.threads;
    _http->new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    _http->set_payload_max_length(_options.maxBody);
    _http->set_keep_alive_timeout(kKeepAliveSeconds);
    _http->set_keep_alive_max_count(kKeepAliveRequests);
    _http->set_tcp_nodelay(true);
    _http->Post(kPath, [this](const httplib::Request& request, httplib::Response& response) {
        GameService::Response answer
            = _service.handle(request.body, SessionToken(request), int64_t(engine::wallClockSeconds()));
        response.status = answer.status;
        if (!answer.sessionToken.empty()) {
            response.set_header("Set-Cookie",
                std::string(Sessions::kCookieName) + "=" + answer.sessionToken
                    + "; Path=/; Max-Age=" + std::to_string(Sessions::kLifetime) + "; HttpOnly");
        }
        response.set_content(answer.body, kReplyType);
    });
    _http->set_error_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (response.status == 413) {
            OutputString(OUTPUT_WARNING, 12, "game server: request refused: the body is larger than %zu bytes.",
                _options.maxBody);
            response.status = 200;
            response.set_content(GameService::refusalBody(kCodeTooLarge), kReplyType);
        } else if (request.path != kPath) {
            response.set_content("unknown", kReplyType);
        }
    });
    _http->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        OutputString(OUTPUT_ERROR, 12, "game server: a request failed inside the HTTP library.");
        response.status = 200;
        response.set_content(GameService::refusalBody(kCodeServerError), kReplyType);
    });
}

GameServer::~GameServer()
{
    stop();
}

int GameServer::bind()
{
    const int port = _options.port == 0 ? _http->bind_to_any_port(_options.host)
                                        : (_http->bind_to_port(_options.host, _options.port) ? _options.port : -1);
    if (port < 0)
        OutputString(
            OUTPUT_ERROR, 12, "game server: cannot listen on %s port %d.", _options.host.c_str(), _options.port);
    return port;
}

bool GameServer::serve()
{
    return _http->listen_after_bind();
}

void GameServer::stop()
{
    if (_http)
        _http->stop();
}
