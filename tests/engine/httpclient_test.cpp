/*
 * Drives the engine's HTTP client against a server on the loopback interface and checks what
 * reaches the response callback, and when. A test starts the server with serve(), sends requests
 * whose target is a Receiver, and then runs frames, because answers are handed over within a frame
 * and not when the transfer ends. The Receiver keeps what the callback saw, so the checks read it
 * afterwards. The client and the director are singletons that TearDown destroys after each test,
 * while the lockstep switch is static and is turned off by the tests that turn it on.
 */
#include "engine/httpclient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/director.h"
#include "server/LoopbackServer.h"
#include "support/refusingport.h"
#include "support/tempfolder.h"

namespace
{

using testing_support::LoopbackServer;

// Reference counted like the requests that point at it: a test makes one with new, holds that
// first reference itself and gives it up with release() at its end. A request takes a second
// reference for as long as it needs its target.
class Receiver : public engine::Ref
{
public:
    // Copies each value out of the response, so the checks after the frame do not depend on how
    // long the response or its request lives. The tag is read through the request, which shows
    // that the response still leads back to the request it answers.
    void onResponse(engine::HttpClient*, engine::HttpResponse* response)
    {
        ++calls;
        onMainThread = std::this_thread::get_id() == _main;
        succeed = response->isSucceed();
        code = response->getResponseCode();
        error = response->getErrorBuffer();
        body = response->getResponseData();
        tag = response->getHttpRequest()->getTag();
    }

    // Counts the calls rather than noting that one came, so that an answer delivered twice fails a
    // test as surely as one that never arrives.
    int calls = 0;
    bool onMainThread = false;
    bool succeed = false;
    long code = 0;
    std::string error;
    std::string body;
    std::string tag;

private:
    // Taken when the Receiver is constructed, so it has to be constructed on the thread that runs
    // the frames; onMainThread compares the callback's thread with this one.
    std::thread::id _main = std::this_thread::get_id();
};

class HttpClientTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The client first: closing its kept-alive connection lets the server stop at once.
        engine::HttpClient::destroyInstance();
        server.reset();
        engine::Director::destroyInstance();
    }

    // The reference returned is good until TearDown or another serve(), since either destroys the
    // server it refers to.
    LoopbackServer& serve(LoopbackServer::Answer answer)
    {
        server = std::make_unique<LoopbackServer>(std::move(answer));
        return *server;
    }

    std::unique_ptr<LoopbackServer> server;

    // Sends a POST and returns without waiting for the answer. The data is passed with its length,
    // so the body does not depend on a closing zero byte.
    void post(Receiver* receiver, const std::string& url, const std::string& body, const std::string& tag = "t")
    {
        auto* request = new engine::HttpRequest();
        request->setRequestType(engine::HttpRequest::Type::POST);
        request->setUrl(url);
        request->setRequestData(body.data(), body.size());
        request->setTag(tag);
        request->setResponseCallback(receiver, httpresponse_selector(Receiver::onResponse));
        engine::HttpClient::getInstance()->send(request);
        // Gives up the reference that new created. The client still has the request at this point:
        // the first test finds the receiver held by it after post() has returned.
        request->release();
    }
};

TEST_F(HttpClientTest, AResponseReachesItsCallbackOnTheMainThreadAtAFrame)
{
    LoopbackServer& server = serve([](const httplib::Request& request, httplib::Response& response) {
        response.set_content("got " + request.body, "text/plain");
    });
    auto* receiver = new Receiver();
    post(receiver, server.url("/echo"), "a=1&b=2", "7,60");
    // One reference is the test's own, the other the request's.
    EXPECT_EQ(receiver->getReferenceCount(), 2u) << "the request holds its target";
    // Whenever the transfer ends, nothing is handed over between frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Lockstep is off, so the transfer is free to finish during the sleep; the count must still be
    // 0 because no frame has run.
    EXPECT_EQ(receiver->calls, 0);
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_TRUE(receiver->onMainThread);
    EXPECT_TRUE(receiver->succeed);
    EXPECT_EQ(receiver->code, 200);
    EXPECT_EQ(receiver->body, "got a=1&b=2");
    EXPECT_EQ(receiver->tag, "7,60");
    // Back from 2 to 1: once the answer is handed over, the request no longer holds its target. A
    // request that was kept would leave the count at 2.
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    EXPECT_EQ(server.requests().at(0).path, "/echo");
    receiver->release();
}

// In lockstep the frame after a send hands over every response, however slowly the server answers.
TEST_F(HttpClientTest, InLockstepTheNextFrameHandsOverEveryResponse)
{
    LoopbackServer& server = serve([](const httplib::Request& request, httplib::Response& response) {
        if (request.path == "/slow")
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.set_content(request.path, "text/plain");
    });
    // Switched on before the requests are sent, so that both are sent under the lockstep rules.
    engine::HttpClient::setLockstep(true);
    auto* slow = new Receiver();
    auto* quick = new Receiver();
    post(slow, server.url("/slow"), "");
    post(quick, server.url("/quick"), "");
    // A single frame has to deliver both answers, so this call cannot return before the slow one
    // has come, at least 300 ms after the server received it.
    engine::Director::getInstance()->mainLoop(0);
    engine::HttpClient::setLockstep(false);
    EXPECT_EQ(slow->calls, 1);
    EXPECT_EQ(slow->body, "/slow");
    EXPECT_EQ(quick->calls, 1);
    EXPECT_EQ(quick->body, "/quick");
    // Both requests have left the client's count as well, not just reached their callbacks.
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    slow->release();
    quick->release();
}

// In lockstep a request goes out when the next frame begins, not while the frame that sent it
// still runs: the server sees it at the same point of the game's time however the threads run.
TEST_F(HttpClientTest, InLockstepARequestGoesOutWithTheNextFrame)
{
    LoopbackServer& server = serve([](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.path, "text/plain");
    });
    engine::HttpClient::setLockstep(true);
    auto* receiver = new Receiver();
    post(receiver, server.url("/held"), "");
    // Time enough for a worker that took it up at once to have sent it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The request is accepted and counted as pending, yet the server has seen nothing after 200
    // ms, since no frame has begun.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 1u);
    // This one frame both sends the request and hands over its answer, so the receiver has been
    // called by the time it returns.
    engine::Director::getInstance()->mainLoop(0);
    // Turned off before the next ASSERT, which could leave the test early with the mode still on.
    engine::HttpClient::setLockstep(false);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(receiver->body, "/held");
    receiver->release();
}

// A failure takes the same way as a success: one call of the callback, with isSucceed() false and
// a text in the error buffer.
TEST_F(HttpClientTest, FailuresComeBackWithTheirErrorText)
{
    LoopbackServer& server = serve([](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("broken", "text/plain");
    });
    const testing_support::RefusingPort refusing;
    struct Case {
        const char* name;
        std::string url;
        const char* error;
    };
    const Case cases[] = {
        { "an error status", server.url("/x"), "HTTP status 500" },
        { "a closed port", refusing.url("/x"), "" },
        { "an address that is not http", "file:///etc/hostname", "" },
    };
    // A fresh receiver for each case makes a call count of 1 mean this case alone. If no answer
    // comes, the ASSERT ends the whole test, so a request still under way cannot mix with the next
    // case.
    for (const Case& c : cases) {
        auto* receiver = new Receiver();
        post(receiver, c.url, "x");
        ASSERT_TRUE(testing_support::PumpUntilAnswered()) << c.name;
        EXPECT_EQ(receiver->calls, 1) << c.name;
        EXPECT_FALSE(receiver->succeed) << c.name;
        EXPECT_FALSE(receiver->error.empty()) << c.name;
        // Looks for the expected text anywhere in the message, so wording around "HTTP status 500"
        // may change freely.
        EXPECT_NE(receiver->error.find(c.error), std::string::npos) << c.name << ": " << receiver->error;
        receiver->release();
    }
}

// A bound on the response stops the transfer as soon as the body passes it, never after it was
// kept whole.
TEST_F(HttpClientTest, AResponseLongerThanItsBoundStopsTheTransfer)
{
    LoopbackServer& server = serve([](const httplib::Request& request, httplib::Response& response) {
        // 8u << 20 is 8388608 bytes, far beyond the bound of 14 that "/big" is given; other paths
        // answer with 14 bytes.
        response.set_content(std::string(request.path == "/big" ? 8u << 20 : 14u, 'x'), "text/plain");
    });
    struct Case {
        const char* path;
        std::size_t bound;
        bool succeed;
    };
    // The bound is inclusive: 14 bytes pass a bound of 14 and fail one of 13. A bound of 0 means
    // no bound, as the same 14 bytes pass it.
    const Case cases[] = { { "/big", 14, false }, { "/small", 14, true }, { "/small", 13, false },
        { "/small", 0, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " within " + std::to_string(c.bound));
        auto* receiver = new Receiver();
        // Built by hand because post() has no parameter for the bound, which must be set before
        // send().
        auto* request = new engine::HttpRequest();
        request->setRequestType(engine::HttpRequest::Type::POST);
        request->setUrl(server.url(c.path));
        request->setRequestData("x", 1);
        request->setMaxResponseSize(c.bound);
        request->setResponseCallback(receiver, httpresponse_selector(Receiver::onResponse));
        engine::HttpClient::getInstance()->send(request);
        request->release();
        ASSERT_TRUE(testing_support::PumpUntilAnswered());
        EXPECT_EQ(receiver->succeed, c.succeed) << receiver->error;
        if (!c.succeed) {
            // A refused response may still carry the part that had arrived, but no more of it than
            // the bound allows.
            EXPECT_LE(receiver->body.size(), c.bound);
            EXPECT_NE(receiver->error.find("longer than the " + std::to_string(c.bound) + " bytes"), std::string::npos)
                << receiver->error;
        }
        receiver->release();
    }
}

TEST_F(HttpClientTest, CookiesThatTheServerSetsAreSentBack)
{
    LoopbackServer& server = serve([](const httplib::Request& request, httplib::Response& response) {
        if (request.path == "/login")
            response.set_header("Set-Cookie", "session=abc123; Path=/; HttpOnly");
    });
    auto* receiver = new Receiver();
    post(receiver, server.url("/login"), "x");
    // Sent without a frame in between, so the client itself has to finish the login and take in
    // its cookie before it starts this request.
    post(receiver, server.url("/next"), "y");
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].cookie, "");
    // Just the name and value go back; Path and HttpOnly are instructions to the client and are
    // not part of the Cookie header.
    EXPECT_EQ(server.requests()[1].cookie, "session=abc123");
    receiver->release();
}

TEST_F(HttpClientTest, CookiesKeptInAFileOutliveTheClient)
{
    testing_support::TempFolder folder(testing_support::TempFolder::kNoUse);
    LoopbackServer& server = serve([](const httplib::Request& request, httplib::Response& response) {
        // Max-Age gives the cookie a lifetime of an hour instead of one that ends with the
        // session.
        if (request.path == "/login")
            response.set_header("Set-Cookie", "session=kept; Path=/; Max-Age=3600; HttpOnly");
    });
    auto* receiver = new Receiver();
    engine::HttpClient::getInstance()->enableCookies(folder.path() + "cookies");
    post(receiver, server.url("/login"), "x");
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    // Destroying the client drops what it holds in memory, so the cookie can reach the next client
    // through the file alone.
    engine::HttpClient::destroyInstance();

    // The new instance knows nothing of the old one's settings and must be pointed at the same
    // file before its first request.
    engine::HttpClient::getInstance()->enableCookies(folder.path() + "cookies");
    post(receiver, server.url("/next"), "y");
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].cookie, "session=kept");
    receiver->release();
}

} // namespace
