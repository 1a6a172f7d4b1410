#include "engine/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "mylib/common/stringutil.h"
#include "support/tempfolder.h"

namespace
{

// The debug lines stay off the console until they are shown; a capture takes them either way.
TEST(EngineLog, DebugLinesReachTheConsoleOnlyWhenShown)
{
    testing_support::TempFolder folder(testing_support::TempFolder::kNoUse);
    const std::string console = folder.path() + "stderr";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    engine::log("plain %d", 1);
    engine::debugLog("hidden %d", 2);
    engine::setDebugLogShown(true);
    engine::debugLog("shown %d", 3);
    engine::setDebugLogShown(false);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    std::string written;
    ReadWholeFile(console.c_str(), written);
    EXPECT_EQ(written, "plain 1\nshown 3\n");
    EXPECT_FALSE(engine::isDebugLogShown());

    engine::LogCapture capture;
    engine::debugLog("captured %s", "anyway");
    EXPECT_EQ(capture.lines(), (std::vector<std::string> { "captured anyway" }));
}

} // namespace
