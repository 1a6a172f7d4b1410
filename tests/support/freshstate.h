// Starts every test of the test program from one process-wide state and puts that state back when
// the test ends: the seeded random source, the fixed wall clock and time zone, the log filter and
// sink, the engine's instances and the managers of the library and the game, none of them made yet.
// Each test writes (saves, cookies, settings, logs) into a writable folder of its own, empty at its
// start and removed at its end, so that neither a later test nor another test program running beside
// it finds what it wrote.
// A test may change any of it (set its own draws, clock or zone); nothing it leaves reaches the next.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/application.h"
#include "support/refusingport.h"
#include "support/tempfolder.h"

namespace testing_support
{

// What every test starts from: draws of engine::makeSeededRandom(kTestRandomSeed), a wall clock
// standing at kTestWallClock (2025-03-14 12:00:00.25 UTC) and the time zone UTC.
constexpr uint64_t kTestRandomSeed = 20250314;
constexpr double kTestWallClock = 1741953600.25;
constexpr int kTestTimeZoneOffset = 0;

// Frees every manager and engine instance a test may have made, also those that a late destructor
// made again while the others went: none of them is left.
void FreeProcessState();

class FreshStateListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override;
    void OnTestStart(const ::testing::TestInfo&) override;
    void OnTestEnd(const ::testing::TestInfo&) override;
    void OnTestProgramEnd(const ::testing::UnitTest&) override;

private:
    // Frees what tests made and restores what they changed, to the state found at program start.
    void restore();

    // The port of the game's configured server address, refusing a test without a server of its own.
    std::unique_ptr<RefusingPort> _refusing;
    uint32_t _output_mask = 0;
    float _transition_time = 0;
    std::string _app_version;
    std::string _app_language_code;
    std::unique_ptr<TempFolder> _writable;
    engine::LanguageType _app_language = engine::LanguageType::ENGLISH;
};

} // namespace testing_support
