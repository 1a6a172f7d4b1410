// The server program run as a process of its own for a test or a benchmark, on a port that the
// system chooses, and a client of it that speaks the game's wire form and keeps the session cookie
// it is handed. The process is killed (SIGKILL) when asked or when the helper is destroyed.
#pragma once

#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mylib/common/encode.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgmap.h"
#include "server/JsonValue.h"
#include "src/control/GameSession.h"

namespace testing_support
{

// A text as a JSON string literal.
inline std::string Quote(const std::string& text)
{
    JsonObject array;
    array.addArrayString(text.c_str());
    const std::string printed = array.generateJsonString();
    return printed.substr(1, printed.size() - 2);
}

// The login token the test clients sign in with: one for each user id.
inline std::string LoginToken(const std::string& uuid)
{
    return "token-of-" + uuid;
}

// The document of an account check of the user with its login token.
inline std::string AccountCheck(const std::string& uuid)
{
    return "{\"uuid\":\"" + uuid + "\",\"token\":\"" + LoginToken(uuid) + "\"}";
}

// The signed form body of a request, as the game sends it.
inline std::string RequestBody(unsigned msg, const std::string& json)
{
    const std::string code = json.empty() ? "" : Encode::generateCheckCodeForURL(json.data(), int(json.size()));
    return "msg=" + std::to_string(msg) + "&data=" + GameSession::transURLCharacter(json) + "&sign=" + code;
}

class ServerProcess
{
public:
    // Extra arguments after the program's; false (and nothing running) when it did not start.
    bool start(const std::vector<std::string>& arguments)
    {
        int out[2];
        if (::pipe(out) != 0)
            return false;
        std::vector<std::string> all { VARIZERI_SERVER_BIN, "--res", VARIZERI_RES_DIR, "--data",
            std::string(VARIZERI_SOURCE_DIR) + "server/data", "--port", "0" };
        all.insert(all.end(), arguments.begin(), arguments.end());
        // Everything the child needs is made before the fork: it only redirects and runs the program.
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(quiet, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(quiet);
        _port = readPort(out[0]);
        ::close(out[0]);
        if (_port <= 0)
            kill();
        return _port > 0;
    }

    void kill()
    {
        if (_pid <= 0)
            return;
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        _pid = 0;
    }

    ~ServerProcess() { kill(); }

    int port() const { return _port; }
    pid_t pid() const { return _pid; }

private:
    // The port of the line "varizeri-server: listening on http://127.0.0.1:PORT/..." (20 s at most).
    static int readPort(int fd)
    {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd wait { fd, POLLIN, 0 };
            if (::poll(&wait, 1, 100) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, std::size_t(n));
        }
        const std::size_t at = text.find("127.0.0.1:");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 10);
    }

    pid_t _pid = 0;
    int _port = 0;
};

// A client of one or more server processes (one kept-alive connection each); its session cookie
// goes with it from one to another. One thread at a time.
class WireClient
{
public:
    struct Reply {
        int status = 0;
        JsonValue json;
        int64_t r() const { return json["r"].asInt(-1); }
    };

    Reply call(int port, const std::string& name, const std::string& json = std::string())
    {
        std::unique_ptr<httplib::Client>& kept = _connections[port];
        if (!kept) {
            kept = std::make_unique<httplib::Client>("127.0.0.1", port);
            kept->set_connection_timeout(5);
            kept->set_read_timeout(10);
            kept->set_keep_alive(true);
            kept->set_tcp_nodelay(true);
        }
        httplib::Client& http = *kept;
        httplib::Headers headers;
        if (!_cookie.empty())
            headers.emplace("Cookie", _cookie);
        auto result = http.Post("/ZIVodivo/index.php", headers,
            RequestBody(name == "60000" ? 60000u : MsgMap::singleton()->getMsgNumber(name), json),
            "application/x-www-form-urlencoded");
        Reply reply;
        if (!result)
            return reply;
        reply.status = result->status;
        const std::string cookie = result->get_header_value("Set-Cookie");
        if (!cookie.empty())
            _cookie = cookie.substr(0, cookie.find(';'));
        const std::string& body = result->body;
        if (result->status == 200 && body.size() > 32
            && body.compare(0, 32, Encode::generateCheckCodeForURL(body.data() + 32, int(body.size() - 32))) == 0)
            reply.json = JsonValue::parse(body.substr(32));
        return reply;
    }

    // Signs in and enters as the user; the role id, or 0.
    int64_t enter(int port, const std::string& uuid)
    {
        call(port, "S_CHECK_ACCOUNT", AccountCheck(uuid));
        return call(port, "S_ENTER_GAME", "{\"uuid\":\"" + uuid + "\",\"andid\":\"device\",\"name\":\"" + uuid + "\"}")
            .json["rid"]
            .asInt();
    }

private:
    std::string _cookie;
    // One kept-alive connection a port.
    std::map<int, std::unique_ptr<httplib::Client>> _connections;
};

} // namespace testing_support
