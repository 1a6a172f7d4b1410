/*
 * Two probes that count their deaths show that clearing the pool drops one reference each: the
 * extra retain takes kept from 2 to 1, while dropped dies.
 */
#include <gtest/gtest.h>

#include "engine/ref.h"
#include "support/deathprobe.h"

namespace
{

using Probe = testing_support::DeathProbe;

TEST(AutoreleasePool, ReleasesAtClearUnlessRetained)
{
    int deaths = 0;
    auto* kept = new Probe(&deaths);
    auto* dropped = new Probe(&deaths);
    kept->autorelease();
    dropped->autorelease();
    kept->retain();
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

} // namespace
