/*
 * Runs a real game server on a loopback port and checks what its clients get over HTTP: replies,
 * refusals, a session cookie and signed update files. A test calls serve(), which binds the server
 * and runs it on a second thread, then talks to the returned port through httplib or, where the
 * exact bytes and timing matter, through a raw socket. Server and thread live in the fixture, so
 * TearDown can end them even after a failed assertion. Refused bodies are told apart by the reply
 * text, since an oversized request is still answered with status 200.
 */
#include "server/GameServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "engine/hotupdate.h"
#include "engine/signature.h"
#include "server/ServerCodes.h"
#include "server/ServerFixture.h"
#include "server/UpdateFiles.h"
#include "support/outputmask.h"

namespace
{

using testing_support::ServerFixture;

// A bare client connection for what a well-behaved client library does not do: bodies in chunks,
// headers a byte at a time, connections left idle.
class RawConnection
{
public:
    // A failed connect does not throw; it only leaves connected() false, so a test that depends on
    // the connection asserts it. The receive timeout is set after connecting and bounds each later
    // recv, not the connect itself.
    explicit RawConnection(int port)
        : _fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // Nothing here waits long: a test that would hang fails instead.
        timeval wait { 15, 0 };
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawConnection() { ::close(_fd); }
    // The destructor closes the descriptor, so a copy would close it a second time, perhaps after
    // the number had been reused.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return _connected; }
    bool send(const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error
        // return instead of a SIGPIPE that would end the test process. A partial send counts as
        // failure too.
        return ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Everything until the server closes the connection (or the wait runs out).
    std::string readAll()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        // recv gives 0 on an orderly close and -1 on a timeout or reset. Both end the loop, and
        // the text received so far is returned, so a cut answer looks shorter rather than raising
        // an error.
        while ((n = ::recv(_fd, buffer, sizeof buffer, 0)) > 0)
            text.append(buffer, std::size_t(n));
        return text;
    }
    // True when the server closed the connection before the wait ran out.
    bool closedByServer()
    {
        char byte;
        // Only an orderly close with nothing sent before it yields 0. A received byte gives 1 and
        // a timeout or reset gives -1, and both count as not closed.
        return ::recv(_fd, &byte, 1, 0) == 0;
    }

private:
    int _fd;
    bool _connected = false;
};

// Writes the body in HTTP chunked form with no Content-Length, so the receiver learns the size
// only as it reads. A body of 2500 bytes in chunks of 1000 goes out as sizes 3e8, 3e8 and 1f4,
// then the closing 0. The chunk size must be above zero, or the loop would not advance.
std::string ChunkedRequest(const std::string& body, std::size_t chunk)
{
    // Connection: close makes the server end the connection after its answer, which lets readAll()
    // return without waiting out its timeout.
    std::string text = std::string("POST ") + GameServer::kPath
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
          "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        const std::string part = body.substr(at, chunk);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        text += size + part + "\r\n";
    }
    return text + "0\r\n\r\n";
}

// The reply body of a raw HTTP answer.
std::string ReplyBody(const std::string& answer)
{
    // The first blank line ends the headers. An answer without one gives an empty string, on which
    // a caller's substr(32) throws, so a missing reply cannot pass as a valid one.
    const std::size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

class GameServerTest : public ServerFixture
{
protected:
    void TearDown() override
    {
        // The order matters: stop() lets the serving thread return from serve(), join() waits
        // until it no longer uses the server, and only then is the server destroyed. The base
        // fixture comes last because the server was built on its service. The checks cover a test
        // that ended before calling serve().
        if (server)
            server->stop();
        if (serving.joinable())
            serving.join();
        server.reset();
        ServerFixture::TearDown();
    }

    // Starts the server and returns the port it got. Port 0 lets the system pick a free one, so
    // runs do not collide, and binding before the thread starts means the port is known on return.
    int serve(std::size_t maxBody, int headerSeconds = 10, const UpdateFiles* updates = nullptr)
    {
        GameServer::Options options;
        options.updates = updates;
        options.port = 0;
        // With only two threads, a few connections that each held one would block everybody else,
        // which the slow connection test relies on.
        options.threads = 2;
        options.maxBody = maxBody;
        options.headerSeconds = headerSeconds;
        server = std::make_unique<GameServer>(*service, options);
        const int port = server->bind();
        serving = std::thread([this] { server->serve(); });
        return port;
    }

    std::unique_ptr<GameServer> server;
    // Must be joined before the fixture is destroyed, since destroying a joinable std::thread
    // terminates the process.
    std::thread serving;
};

TEST_P(GameServerTest, OnlyTheEndpointAnswersAndABodyOverTheLimitIsRefused)
{
    testing_support::OutputMaskGuard mask(0);
    const int port = serve(4096);
    ASSERT_GT(port, 0);
    httplib::Client http("127.0.0.1", port);
    const std::string words = testing_support::RequestBody(2032, "");
    auto ok = http.Post(GameServer::kPath, words, "application/x-www-form-urlencoded");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    // The JSON of a reply begins after its first 32 characters, so they are skipped before
    // parsing.
    EXPECT_EQ(JsonValue::parse(ok->body.substr(32))["ws"].size(), data.words.size());

    const std::string big = "{\"rid\":1,\"content\":\"" + std::string(5000, 'a') + "\"}";
    auto large
        = http.Post(GameServer::kPath, testing_support::RequestBody(2054, big), "application/x-www-form-urlencoded");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 200);
    // The status was 200 here as well, so only the body shows that the request was refused.
    EXPECT_EQ(large->body, GameService::refusalBody(kCodeTooLarge));

    // The same body that was served above goes to another path, so the path alone explains the
    // 404.
    auto other = http.Post("/index.php", words, "application/x-www-form-urlencoded");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
    auto get = http.Get(GameServer::kPath);
    ASSERT_TRUE(get);
    EXPECT_NE(get->status, 200);
}

// The limit holds for every body: form bodies far above a few kilobytes are served, and a chunked
// body is read only up to the limit.
TEST_P(GameServerTest, EveryBodyIsServedUpToTheLimitAndRefusedPastIt)
{
    testing_support::OutputMaskGuard mask(0);
    const int port = serve(64 * 1024);
    ASSERT_GT(port, 0);
    const std::string padded = "{\"ver\":\"1.0.0\",\"pad\":\"" + std::string(40000, 'p') + "\"}";
    const std::string body = testing_support::RequestBody(60000, padded);
    // Checks the size after RequestBody has built the body, so the test really sends more than
    // 40000 bytes while staying under the limit of 65536.
    ASSERT_GT(body.size(), 40000u);
    httplib::Client http("127.0.0.1", port);
    auto form = http.Post(GameServer::kPath, body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);
    EXPECT_EQ(JsonValue::parse(form->body.substr(32))["update"].asInt(-1), 0) << form->body;

    RawConnection chunked(port);
    ASSERT_TRUE(chunked.connected());
    ASSERT_TRUE(chunked.send(ChunkedRequest(body, 1000)));
    EXPECT_EQ(JsonValue::parse(ReplyBody(chunked.readAll()).substr(32))["update"].asInt(-1), 0);

    // Far more than the limit in chunks: refused once the limit is passed, however much follows.
    const std::string huge = testing_support::RequestBody(60000, "{\"pad\":\"" + std::string(200000, 'h') + "\"}");
    RawConnection flood(port);
    // Only the first 100000 bytes are sent: past the limit of 65536, but without the closing
    // chunk. The refusal must therefore come before the body ends; a server waiting for the rest
    // would leave readAll() to time out.
    ASSERT_TRUE(flood.send(ChunkedRequest(huge, 4096).substr(0, 100000)));
    EXPECT_EQ(ReplyBody(flood.readAll()), GameService::refusalBody(kCodeTooLarge));
}

// Connections that send nothing, or their headers a byte at a time, hold up no other client, and
// one that takes longer than the header limit is dropped.
TEST_P(GameServerTest, SlowAndIdleConnectionsHoldUpNoOneAndSlowHeadersAreCut)
{
    testing_support::OutputMaskGuard mask(0);
    const int port = serve(4096, 1);
    ASSERT_GT(port, 0);
    std::vector<std::unique_ptr<RawConnection>> idle, slow;
    for (int i = 0; i < 300; ++i)
        idle.push_back(std::make_unique<RawConnection>(port));
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(slow.back()->send("P"));
    }
    // Results are not checked, because the server may already have cut a connection when its next
    // byte is sent.
    for (const char* byte : { "O", "S", "T" }) {
        for (auto& connection : slow)
            connection->send(byte);
    }
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(10);
    for (int i = 0; i < 4; ++i) {
        auto answer
            = http.Post(GameServer::kPath, testing_support::RequestBody(2032, ""), "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer) << "request " << i;
        EXPECT_EQ(answer->status, 200);
    }
    // The header limit is 1 second and the socket waits up to 15, so a close by the server is seen
    // well before the timeout.
    EXPECT_TRUE(slow.front()->closedByServer()) << "a header that never ends is cut";
    EXPECT_TRUE(idle.front()->closedByServer()) << "so is a connection that never sends one";
}

// Requests sent one after another on one connection before any answer are answered in order; an
// HTTP/1.0 request is answered and its connection closed; a flood of headers is refused without
// holding up the next client.
TEST_P(GameServerTest, PipelinedOldAndFloodedRequestsAreServedOrRefusedAndHoldUpNoOne)
{
    testing_support::OutputMaskGuard mask(0);
    const int port = serve(4096);
    ASSERT_GT(port, 0);
    // Each extra header must bring its own line end, since the line end added after them forms the
    // blank line that closes the headers. Content-Length is taken from the finished body, so the
    // server can tell where one pipelined request stops and the next starts.
    const auto post = [](const char* version, const std::string& headers, const std::string& json) {
        const std::string body = testing_support::RequestBody(60000, json);
        return std::string("POST ") + GameServer::kPath + " " + version
            + "\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
    };
    const auto statuses = [](const std::string& answers) {
        std::vector<std::string> found;
        // The status starts nine characters into a line such as "HTTP/1.1 200 OK", so three
        // characters from there give "200".
        for (std::size_t at = answers.find("HTTP/1."); at != std::string::npos; at = answers.find("HTTP/1.", at + 1))
            found.push_back(answers.substr(at + 9, 3));
        return found;
    };

    RawConnection pipelined(port);
    ASSERT_TRUE(pipelined.connected());
    // Three requests leave in a single send. Only the last asks for a close, so readAll() collects
    // all the answers before it ends.
    ASSERT_TRUE(pipelined.send(post("HTTP/1.1", "", "{\"ver\":\"0.1.0\"}") + post("HTTP/1.1", "", "{\"ver\":\"0.2.0\"}")
        + post("HTTP/1.1", "Connection: close\r\n", "{\"ver\":\"0.3.0\"}")));
    const std::string answers = pipelined.readAll();
    EXPECT_EQ(statuses(answers), (std::vector<std::string> { "200", "200", "200" })) << answers;

    RawConnection old(port);
    ASSERT_TRUE(old.send(post("HTTP/1.0", "", "{\"ver\":\"0.1.0\"}")));
    const std::string oldAnswer = old.readAll();
    EXPECT_EQ(statuses(oldAnswer), (std::vector<std::string> { "200" })) << oldAnswer;
    EXPECT_TRUE(JsonValue::parse(ReplyBody(oldAnswer).substr(32)).has("update")) << oldAnswer;

    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "X-Flood-" + std::to_string(i) + ": " + std::string(16, 'f') + "\r\n";
    // Two shapes of flood: 5000 short headers, about 159 KB together, and one single header of
    // over 1 MiB.
    const std::string floods[] = { many, "X-Long: " + std::string(1 << 20, 'l') + "\r\n" };
    for (const std::string& flood : floods) {
        RawConnection flooded(port);
        flooded.send(post("HTTP/1.1", flood, "{\"ver\":\"0.1.0\"}"));
        const std::vector<std::string> refused = statuses(flooded.readAll());
        // A connection dropped without any answer counts as refused, as does any status other than
        // 200. The send result is ignored for the same reason: the server may close midway.
        EXPECT_TRUE(refused.empty() || refused.front() != "200") << "a flood of headers is not served";
    }
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(10);
    auto after
        = http.Post(GameServer::kPath, testing_support::RequestBody(2032, ""), "application/x-www-form-urlencoded");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

TEST_P(GameServerTest, TheAccountCheckHandsOutASessionCookie)
{
    const int port = serve(4096);
    httplib::Client http("127.0.0.1", port);
    auto result = http.Post(GameServer::kPath, testing_support::RequestBody(2001, testing_support::AccountCheck("u")),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    const std::string cookie = result->get_header_value("Set-Cookie");
    // Searching backwards from position 0 can match only there, so this tests that the cookie
    // starts with the name.
    EXPECT_EQ(cookie.rfind("vzsession=", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
}

TEST_P(GameServerTest, TheShippedUpdateIsServedSignedAndOfferedByTheVersionCheck)
{
    testing_support::OutputMaskGuard mask(0);
    std::string privateKey;
    std::string publicKey;
    // A fresh key pair for each run lets the manifest be signed and verified without a stored key.
    ASSERT_TRUE(engine::generateSigningKeys(&privateKey, &publicKey));
    UpdateFiles updates;
    EXPECT_FALSE(updates.load(std::string(VARIZERI_SOURCE_DIR) + "server/data/update", "")) << "no key, no update";
    ASSERT_TRUE(updates.load(std::string(VARIZERI_SOURCE_DIR) + "server/data/update", privateKey));
    // The offer is written into the data before the serving thread starts, so the two do not
    // overlap.
    updates.offerIn(data);
    const int port = serve(4096, 10, &updates);
    ASSERT_GT(port, 0);
    httplib::Client http("127.0.0.1", port);

    auto manifest = http.Get("/update/project.manifest");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->status, 200);
    engine::Manifest read;
    std::string why;
    ASSERT_TRUE(read.parse(manifest->body, true, publicKey, &why)) << why;
    EXPECT_EQ(read.getVersion(), updates.getVersion());
    // Without this an empty manifest would pass, as the loop below would check nothing.
    ASSERT_FALSE(read.getAssets().empty());
    for (const engine::ManifestAsset& asset : read.getAssets()) {
        auto file = http.Get("/update/files/" + asset.path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->status, 200) << asset.path;
        // The expected hash comes from the manifest whose signature was just checked, which ties
        // each served file to the signing key.
        EXPECT_EQ(engine::sha256Hex(file->body), asset.sha256) << asset.path;
    }
    for (const char* outside : { "/update/files/../update.json", "/update/files/", "/update/", "/other" }) {
        auto refused = http.Get(outside);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 404) << outside;
    }

    // A client older than the update is sent to it; one at its version is not.
    auto check = [this](const std::string& version) {
        return client().call("60000", "{\"ver\":\"" + version + "\",\"chan\":\"x\"}").json;
    };
    EXPECT_EQ(check("1.0.0")["update"].asInt(-1), 1);
    EXPECT_EQ(check("1.0.0")["hot_url"].asText(), UpdateFiles::kPrefix);
    EXPECT_EQ(check(updates.getVersion())["update"].asInt(-1), 0);
    // 0.11.0 is older than 1.0.0 because its first part decides. Summed with weights 100, 10 and 1
    // it would come to 110 against 100 and look newer.
    EXPECT_EQ(check("0.11.0")["update"].asInt(-1), 1) << "versions compare part by part, not as one sum";
}

// TEST_P bodies run only through an instantiation; with the single value false, each runs once.
INSTANTIATE_TEST_SUITE_P(Backends, GameServerTest, ::testing::Values(false), testing_support::BackendName);

} // namespace
