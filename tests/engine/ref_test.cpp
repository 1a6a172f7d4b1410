#include <gtest/gtest.h>

#include "engine/ref.h"

namespace
{

struct Probe : engine::Ref {
    explicit Probe(int* deaths)
        : _deaths(deaths)
    {
    }
    ~Probe() override { ++*_deaths; }
    int* _deaths;
};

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
