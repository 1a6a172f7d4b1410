#include "server/GameServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/seams.h"
#include "mylib/common/output.h"
#include "server/ServerCodes.h"
#include "server/Sessions.h"
#include "server/UpdateFiles.h"

namespace
{

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using ErrorCode = beast::error_code;

constexpr const char* kReplyType = "text/plain; charset=utf-8";
// The wait for the next request on a kept-alive connection.
constexpr int kKeepAliveSeconds = 5;
// Threads of the event loop: reading, parsing and writing are light next to the requests' work.
constexpr int kLoopThreads = 2;
// What a refused client may still send after its answer before the connection closes, so that it
// reads the answer instead of a reset.
constexpr std::size_t kDrainBytes = 1024 * 1024;
constexpr int kDrainSeconds = 2;
// After a request body of at least this many bytes the freed memory is handed back to the system.
constexpr std::size_t kLargeBody = 512 * 1024;
// A full descriptor table (or another failing accept) is tried again after this pause.
constexpr int kAcceptPauseMs = 50;

// The session token of a cookie header, or empty.
std::string SessionToken(beast::string_view cookies)
{
    const std::string key = std::string(Sessions::kCookieName) + "=";
    std::size_t at = 0;
    while ((at = cookies.find(key, at)) != beast::string_view::npos) {
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            const std::size_t start = at + key.size();
            const std::size_t end = cookies.find(';', start);
            return std::string(
                cookies.substr(start, end == beast::string_view::npos ? beast::string_view::npos : end - start));
        }
        at += key.size();
    }
    return std::string();
}

// A fixed number of threads working off one queue. Its jobs are bounded by the connections: each
// has at most one request in work.
class WorkPool
{
public:
    // started() tells whether every thread could be made; those made are stopped when one was not.
    explicit WorkPool(int threads)
    {
        try {
            for (int i = 0; i < std::max(1, threads); ++i)
                _threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            stop();
            _threads.clear();
            return;
        }
        _started = true;
    }
    ~WorkPool() { stop(); }

    bool started() const { return _started; }

    void post(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping)
                return;
            _jobs.push_back(std::move(job));
        }
        _queued.notify_one();
    }

    // Finishes the jobs in work, drops the queued ones and joins the threads.
    void stop()
    {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
            dropped.swap(_jobs);
        }
        _queued.notify_all();
        for (std::thread& thread : _threads) {
            if (thread.joinable())
                thread.join();
        }
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _queued.wait(lock, [this] { return _stopping || !_jobs.empty(); });
                if (_stopping)
                    return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            job();
        }
    }

    std::mutex _mutex;
    std::condition_variable _queued;
    std::deque<std::function<void()>> _jobs;
    std::vector<std::thread> _threads;
    bool _stopping = false;
    bool _started = false;
};

} // namespace

struct GameServer::Impl {
    Impl(GameService& service, Options options)
        : service(service)
        , options(std::move(options))
        , loop(kLoopThreads)
        , acceptor(net::make_strand(loop))
        , pauseTimer(acceptor.get_executor())
    {
    }
    ~Impl()
    {
        pool.reset();
        loop.stop();
    }

    void accept();

    GameService& service;
    const Options options;
    // Declared before the loop, whose pending work holds TLS streams of it.
    std::unique_ptr<ssl::context> tls;
    net::io_context loop;
    tcp::acceptor acceptor;
    net::steady_timer pauseTimer;
    // Made by serve() and stopped before the loop goes, since its jobs hold connections.
    std::unique_ptr<WorkPool> pool;
};

namespace
{

// One client connection over a plain or a TLS stream: one request at a time, read, worked on in
// the pool and answered, then the next on the same connection while the client keeps it alive.
template <class Stream> class Connection : public std::enable_shared_from_this<Connection<Stream>>
{
public:
    template <class... Args>
    Connection(GameServer::Impl& server, Args&&... streamArgs)
        : _server(server)
        , _stream(std::forward<Args>(streamArgs)...)
    {
    }

    void start()
    {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            readHeader(_server.options.headerSeconds);
        } else {
            lowest().expires_after(std::chrono::seconds(_server.options.headerSeconds));
            _stream.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](ErrorCode error) {
                if (!error)
                    self->readHeader(self->_server.options.headerSeconds);
            });
        }
    }

private:
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(_stream); }

    void readHeader(int seconds)
    {
        _parser.emplace();
        _parser->body_limit(_server.options.maxBody);
        lowest().expires_after(std::chrono::seconds(seconds));
        http::async_read_header(_stream, _buffer, *_parser,
            [self = this->shared_from_this()](ErrorCode error, std::size_t) { self->onHeader(error); });
    }

    void onHeader(ErrorCode error)
    {
        // A length above the limit is refused already with the headers.
        if (error == http::error::body_limit)
            return tooLarge();
        if (error)
            return;
        const auto& request = _parser->get();
        if (request.method() == http::verb::get && _server.options.updates) {
            std::string bytes;
            const int status = _server.options.updates->answer(std::string(request.target()), &bytes);
            return answer(http::status(status), status == 200 ? bytes : std::string("unknown"), std::string(),
                request.keep_alive());
        }
        if (request.target() != GameServer::kPath || request.method() != http::verb::post)
            return answer(http::status::not_found, "unknown", std::string(), false);
        const auto length = _parser->content_length();
        if (length && *length > _server.options.maxBody)
            return tooLarge();
        lowest().expires_after(std::chrono::seconds(_server.options.bodySeconds));
        // A client that waits for leave to send its body gets it at once.
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            auto goOn = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(_stream, *goOn, [self = this->shared_from_this(), goOn](ErrorCode error, std::size_t) {
                if (!error)
                    self->readBody();
            });
            return;
        }
        readBody();
    }

    void readBody()
    {
        http::async_read(_stream, _buffer, *_parser,
            [self = this->shared_from_this()](ErrorCode error, std::size_t) { self->onBody(error); });
    }

    void onBody(ErrorCode error)
    {
        if (error == http::error::body_limit)
            return tooLarge();
        if (error)
            return;
        lowest().expires_never();
        http::request<http::string_body> request = _parser->release();
        _parser.reset();
        const bool keepAlive = request.keep_alive();
        std::string token = SessionToken(request[http::field::cookie]);
        auto self = this->shared_from_this();
        _server.pool->post([self, body = std::move(request.body()), token = std::move(token), keepAlive]() mutable {
            GameService::Response response;
            try {
                response = self->_server.service.handle(body, token, int64_t(engine::wallClockSeconds()));
            } catch (const std::exception&) {
                OutputString(OUTPUT_ERROR, 12, "game server: a request failed outside its handler.");
                response = GameService::Response();
                response.body = GameService::refusalBody(kCodeServerError);
            }
            const bool large = body.size() >= kLargeBody;
            std::string().swap(body);
            net::post(self->_stream.get_executor(), [self, response = std::move(response), keepAlive] {
                self->answer(http::status(response.status), response.body, response.sessionToken, keepAlive);
            });
            // What a large request took goes back to the system rather than staying in the pools of
            // this thread's arena.
            if (large)
                malloc_trim(0);
        });
    }

    void tooLarge()
    {
        OutputString(OUTPUT_WARNING, 12, "game server: request refused: the body is larger than %zu bytes.",
            _server.options.maxBody);
        answer(http::status::ok, GameService::refusalBody(kCodeTooLarge), std::string(), false);
    }

    void answer(http::status status, const std::string& body, const std::string& sessionToken, bool keepAlive)
    {
        _response = {};
        _response.result(status);
        _response.version(11);
        _response.set(http::field::content_type, kReplyType);
        if (!sessionToken.empty()) {
            _response.set(http::field::set_cookie,
                std::string(Sessions::kCookieName) + "=" + sessionToken
                    + "; Path=/; Max-Age=" + std::to_string(Sessions::kLifetime) + "; HttpOnly");
        }
        _response.body() = body;
        _response.keep_alive(keepAlive);
        _response.prepare_payload();
        lowest().expires_after(std::chrono::seconds(_server.options.bodySeconds));
        http::async_write(
            _stream, _response, [self = this->shared_from_this(), keepAlive](ErrorCode error, std::size_t) {
                if (error)
                    return;
                if (keepAlive)
                    return self->readHeader(kKeepAliveSeconds);
                self->finish();
            });
    }

    // Ends the connection; what the client still sends is read and dropped for a moment.
    void finish()
    {
        _response = {};
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            ErrorCode ignored;
            _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            _drained = 0;
            lowest().expires_after(std::chrono::seconds(kDrainSeconds));
            drain();
        } else {
            lowest().expires_after(std::chrono::seconds(kDrainSeconds));
            _stream.async_shutdown([self = this->shared_from_this()](ErrorCode) { self->lowest().close(); });
        }
    }

    void drain()
    {
        _stream.async_read_some(
            net::buffer(_scratch), [self = this->shared_from_this()](ErrorCode error, std::size_t n) {
                self->_drained += n;
                if (error || self->_drained >= kDrainBytes)
                    return self->lowest().close();
                self->drain();
            });
    }

    GameServer::Impl& _server;
    Stream _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    http::response<http::string_body> _response;
    char _scratch[4096];
    std::size_t _drained = 0;
};

} // namespace

void GameServer::Impl::accept()
{
    acceptor.async_accept(net::make_strand(loop), [this](ErrorCode error, tcp::socket socket) {
        if (error == net::error::operation_aborted || !acceptor.is_open())
            return;
        if (error) {
            pauseTimer.expires_after(std::chrono::milliseconds(kAcceptPauseMs));
            pauseTimer.async_wait([this](ErrorCode waited) {
                if (!waited)
                    accept();
            });
            return;
        }
        ErrorCode ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        if (tls)
            std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(*this, std::move(socket), *tls)->start();
        else
            std::make_shared<Connection<beast::tcp_stream>>(*this, std::move(socket))->start();
        accept();
    });
}

GameServer::GameServer(GameService& service, Options options)
    : _impl(std::make_unique<Impl>(service, std::move(options)))
{
}

GameServer::~GameServer()
{
    stop();
}

int GameServer::bind()
{
    const Options& options = _impl->options;
    const auto refuse = [&options](const char* what) {
        OutputString(OUTPUT_ERROR, 12, "game server: cannot listen on %s port %d: %s.", options.host.c_str(),
            options.port, what);
        return -1;
    };
    if (!options.certificate.empty() || !options.key.empty()) {
        if (options.certificate.empty() || options.key.empty())
            return refuse("HTTPS needs both a certificate and its key");
        auto tls = std::make_unique<ssl::context>(ssl::context::tls_server);
        ErrorCode error;
        tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3
                | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
            error);
        tls->use_certificate_chain_file(options.certificate, error);
        if (error)
            return refuse("the certificate cannot be read");
        tls->use_private_key_file(options.key, ssl::context::pem, error);
        if (error)
            return refuse("the key cannot be read or is not the certificate's");
        _impl->tls = std::move(tls);
    }
    ErrorCode error;
    tcp::resolver resolver(_impl->loop);
    const auto found = resolver.resolve(options.host, std::to_string(std::max(0, options.port)), error);
    if (error || found.empty())
        return refuse("the host is unknown");
    const tcp::endpoint endpoint = found.begin()->endpoint();
    tcp::acceptor& acceptor = _impl->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(std::max(1, options.backlog), error);
    if (error) {
        ErrorCode ignored;
        acceptor.close(ignored);
        return refuse(error.message().c_str());
    }
    // The request threads are made before the server says it listens: a system that cannot make
    // them refuses the start.
    _impl->pool = std::make_unique<WorkPool>(options.threads);
    if (!_impl->pool->started()) {
        _impl->pool.reset();
        ErrorCode ignored;
        acceptor.close(ignored);
        return refuse(("the " + std::to_string(options.threads) + " request threads cannot be made").c_str());
    }
    return acceptor.local_endpoint().port();
}

bool GameServer::serve()
{
    Impl& impl = *_impl;
    if (!impl.acceptor.is_open() || !impl.pool)
        return false;
    net::post(impl.acceptor.get_executor(), [&impl] { impl.accept(); });
    std::vector<std::thread> helpers;
    for (int i = 1; i < kLoopThreads; ++i)
        helpers.emplace_back([&impl] { impl.loop.run(); });
    impl.loop.run();
    for (std::thread& helper : helpers)
        helper.join();
    impl.pool->stop();
    return true;
}

void GameServer::stop()
{
    _impl->loop.stop();
}
