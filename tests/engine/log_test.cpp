#include "engine/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "engine/texture.h"
#include "mylib/common/stringutil.h"
#include "support/logfixture.h"
#include "support/tempfolder.h"

namespace
{

using EngineLog = testing_support::LogFixture;

// The engine's lines pass the one filter with their level and carry their type's prefix; a debug line
// shows only at threshold 0. On the console each line of a message of several carries them.
TEST_F(EngineLog, LinesCarryTheirLevelAndObeyTheThreshold)
{
    testing_support::TempFolder folder(testing_support::TempFolder::kNoUse);
    const std::string console = folder.path() + "stderr";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    engine::log(engine::LOG_ERROR, engine::LOG_LOAD_FAILED, "hidden %d", 1);
    engine::log(engine::LOG_ERROR, engine::LOG_MUST_SHOW, "shown %d\nover two lines", 2);
    engine::debugLog("hidden %d", 3);
    engine::setLogThreshold(engine::LOG_INFO, 0);
    engine::debugLog("shown %d", 4);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    std::string written;
    ReadWholeFile(console.c_str(), written);
    EXPECT_EQ(written,
        "(ERROR)[2024. 3. 7 9:05:02] shown 2\n(ERROR)[2024. 3. 7 9:05:02] over two lines\n"
        "(DEBUG)[2024. 3. 7 9:05:02] shown 4\n");
}

// A real engine message, a missing image: filtered out at the default threshold, written with its
// level once the threshold lets failed loads through.
TEST_F(EngineLog, AMissingImageIsLoggedAtTheLevelOfAFailedLoad)
{
    engine::LogCapture capture;
    EXPECT_EQ(engine::TextureCache::getInstance()->addImage("no/such/image.png"), nullptr);
    EXPECT_TRUE(capture.lines().empty());
    engine::setLogThreshold(engine::LOG_ERROR, engine::LOG_LOAD_FAILED);
    EXPECT_EQ(engine::TextureCache::getInstance()->addImage("no/such/image.png"), nullptr);
    EXPECT_EQ(capture.lines(),
        (std::vector<std::string> { "(ERROR)[2024. 3. 7 9:05:02] image 'no/such/image.png' not found" }));
}

} // namespace
