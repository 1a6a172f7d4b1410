#include "server/GameServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "server/ServerCodes.h"
#include "server/ServerFixture.h"
#include "support/outputmask.h"

namespace
{

using testing_support::ServerFixture;

class GameServerTest : public ServerFixture
{
protected:
    void TearDown() override
    {
        if (server)
            server->stop();
        if (serving.joinable())
            serving.join();
        server.reset();
        ServerFixture::TearDown();
    }

    int serve(std::size_t maxBody)
    {
        GameServer::Options options;
        options.port = 0;
        options.threads = 2;
        options.maxBody = maxBody;
        server = std::make_unique<GameServer>(*service, options);
        const int port = server->bind();
        serving = std::thread([this] { server->serve(); });
        return port;
    }

    std::unique_ptr<GameServer> server;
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
    EXPECT_EQ(JsonValue::parse(ok->body.substr(32))["ws"].size(), data.words.size());

    const std::string big = "{\"rid\":1,\"content\":\"" + std::string(5000, 'a') + "\"}";
    auto large
        = http.Post(GameServer::kPath, testing_support::RequestBody(2054, big), "application/x-www-form-urlencoded");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 200);
    EXPECT_EQ(large->body, GameService::refusalBody(kCodeTooLarge));

    auto other = http.Post("/index.php", words, "application/x-www-form-urlencoded");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
    auto get = http.Get(GameServer::kPath);
    ASSERT_TRUE(get);
    EXPECT_NE(get->status, 200);
}

TEST_P(GameServerTest, TheAccountCheckHandsOutASessionCookie)
{
    const int port = serve(4096);
    httplib::Client http("127.0.0.1", port);
    auto result = http.Post(GameServer::kPath, testing_support::RequestBody(2001, testing_support::AccountCheck("u")),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    const std::string cookie = result->get_header_value("Set-Cookie");
    EXPECT_EQ(cookie.rfind("vzsession=", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, GameServerTest, ::testing::Values(false), testing_support::BackendName);

} // namespace
