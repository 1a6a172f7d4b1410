// Fuzz target of the session cookie file "session.cookies" that the HTTP client keeps in the
// writable folder: the input is the file, read by a fresh client before its first transfer to a
// server on a loopback port. Whatever the file holds, the transfer is answered; the cookies the
// client sends are those the file it writes back gives another fresh client, so a session read
// from the file survives being kept again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/httpclient.h"
#include "fuzz/FuzzSupport.h"
#include "tests/server/LoopbackServer.h"

namespace
{

class Receiver : public engine::Ref
{
public:
    void onResponse(engine::HttpClient*, engine::HttpResponse* response) { succeed = response->isSucceed(); }

    bool succeed = false;
};

testing_support::LoopbackServer& server()
{
    static testing_support::LoopbackServer* loopback = new testing_support::LoopbackServer();
    return *loopback;
}

// The "name=value" pairs of a Cookie header, in order of their text.
std::vector<std::string> pairsOf(const std::string& header)
{
    std::vector<std::string> pairs;
    std::size_t start = 0;
    while (start <= header.size()) {
        std::size_t end = header.find("; ", start);
        if (end == std::string::npos)
            end = header.size();
        if (end > start)
            pairs.push_back(header.substr(start, end - start));
        start = end + 2;
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// One transfer of a fresh client that keeps its cookies in the file; the Cookie header it sent.
std::string sendWithCookies(const std::string& file)
{
    testing_support::LoopbackServer& loopback = server();
    const std::size_t before = loopback.requests().size();
    engine::HttpClient* client = engine::HttpClient::getInstance();
    client->enableCookies(file);
    auto* receiver = new Receiver();
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::POST);
    request->setUrl(loopback.url("/fuzz"));
    request->setRequestData("x", 1);
    request->setResponseCallback(receiver, httpresponse_selector(Receiver::onResponse));
    client->send(request);
    request->release();
    FUZZ_CHECK(testing_support::PumpUntilAnswered());
    FUZZ_CHECK(receiver->succeed);
    receiver->release();
    // The next client starts with no cookies in memory and reads the file again.
    engine::HttpClient::destroyInstance();
    const std::vector<testing_support::RecordedRequest> requests = loopback.requests();
    FUZZ_CHECK(requests.size() == before + 1);
    return requests.back().cookie;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    const std::string file = fuzz::writeScratchFile("session.cookies", data, size);
    const std::string sent = sendWithCookies(file);
    const std::string again = sendWithCookies(file);
    if (pairsOf(again) != pairsOf(sent))
        std::fprintf(
            stderr, "sent from the file read: '%s'\nsent from the file kept: '%s'\n", sent.c_str(), again.c_str());
    FUZZ_CHECK(pairsOf(again) == pairsOf(sent));
    std::remove(file.c_str());
    return 0;
}
