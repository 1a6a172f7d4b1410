// Frames run until the HTTP client has handed back what is in flight, for tests whose replies
// come from a server on another thread.
#pragma once

#include <chrono>
#include <thread>

#include "engine/director.h"
#include "engine/httpclient.h"

namespace testing_support
{

// Runs frames until the HTTP client has handed back every response (at most 20 s of wall time);
// false when some are still out. The game's time stands still while it waits, so that what a test
// sees next does not depend on how long the server took.
inline bool PumpUntilAnswered()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine::HttpClient::getInstance()->getPendingCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine::Director::getInstance()->mainLoop(0);
    }
    // The message centre delivers what the responses posted at the start of the next frame.
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    return true;
}

} // namespace testing_support
