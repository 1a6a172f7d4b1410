// The crowd ordered at the hero (bench/crowd_at_hero.h) on the shipped data, run for a fixed number
// of frames from a fixed seed: where every unit stands, its state and the hit points it lost must
// hash to the recorded digest, so that a change in how the crowd plans its walks or fights shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/crowd_at_hero.h"
#include "engine/fileutils.h"
#include "engine/seams.h"
#include "support/digest.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"
#include "support/towerscreen.h"
#include "support/worldteardown.h"

namespace
{

std::string describeUnit(const Unit* unit, int64_t lost)
{
    const TileCoord tile = unit->getTilePosition();
    const engine::Vec2 at = unit->getMapPosition();
    char text[160];
    std::snprintf(text, sizeof text, "%d,%d %a,%a %d %lld;", tile.col, tile.row, double(at.x), double(at.y),
        int(unit->getState()), static_cast<long long>(lost));
    return text;
}

class CrowdAtHeroTest : public ::testing::TestWithParam<std::pair<int, uint64_t>>
{
protected:
    void SetUp() override
    {
        _paths = engine::FileUtils::getInstance()->getSearchPaths();
        _folder = std::make_unique<testing_support::TempFolder>(
            testing_support::TempFolder::kSearchPath | testing_support::TempFolder::kWritablePath
            | testing_support::TempFolder::kKeepSearchPaths);
        engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
        engine::setRandomSource(engine::makeSeededRandom(2024));
        GameController::singleton()->init();
    }
    void TearDown() override
    {
        _tower.close();
        testing_support::tearDownWorld(nullptr, _paths);
        engine::setRandomSource({});
        _folder.reset();
    }

    testing_support::OutputMaskGuard _mask { 0xff000aaau };
    std::vector<std::string> _paths;
    std::unique_ptr<testing_support::TempFolder> _folder;
    testing_support::TowerScreen _tower;
};

TEST_P(CrowdAtHeroTest, TheCrowdEndsAsRecorded)
{
    const int count = GetParam().first;
    _tower.open();
    std::string text;
    {
        bench::CrowdAtHero crowd;
        ASSERT_TRUE(crowd.build(count));
        // Past three rounds of orders.
        for (int frame = 0; frame < 400; ++frame)
            crowd.frame();
        text = describeUnit(crowd.player(), crowd.heroLost());
        for (std::size_t m = 0; m < crowd.monsters().size(); ++m)
            text += describeUnit(crowd.monsters()[m], crowd.monstersLost()[m]);
    }
    const uint64_t digest = testing_support::digestOf(text);
    if (std::getenv("VARIZERI_PRINT_CROWD"))
        std::printf("crowd %d: %016llx\n%s\n", count, static_cast<unsigned long long>(digest), text.c_str());
    EXPECT_EQ(GetParam().second, digest) << text;
}

INSTANTIATE_TEST_SUITE_P(Crowds, CrowdAtHeroTest,
    ::testing::Values(std::make_pair(60, 0x4cfe9454736b50e4ull), std::make_pair(120, 0x2e5260cd29f16517ull),
        std::make_pair(240, 0x460e7ebfdff321fbull)));

} // namespace
