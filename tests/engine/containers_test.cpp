/*
 * Counts references to show that the containers take one for each slot and give it back when the
 * slot or the container goes. The probes add to a counter on death. Each starts with the one
 * reference of the test, so a count is 1 plus the slots that hold it, and after the final release
 * the deaths must equal the probes made.
 */
#include <gtest/gtest.h>

#include "engine/containers.h"
#include "engine/value.h"
#include "support/deathprobe.h"

namespace
{

using Probe = testing_support::DeathProbe;

TEST(RefVector, HoldsOneReferencePerSlot)
{
    int deaths = 0;
    auto* a = new Probe(&deaths);
    auto* b = new Probe(&deaths);
    {
        // Kept in an inner block so that all lists are destroyed before the final counts are read.
        engine::RefVector<Probe> list;
        list.pushBack(a);
        list.pushBack(a);
        list.insert(0, b);
        list.insert(9, b); // out of range: not taken
        // 1 of the test plus two slots; the refused insert at 9 must not have touched b.
        EXPECT_EQ(a->getReferenceCount(), 3u);
        EXPECT_EQ(b->getReferenceCount(), 2u);

        engine::RefVector<Probe> copy(list);
        // Copying adds 2 references to a, moving hands them over unchanged, and assigning swaps 2
        // old ones for 2 new, so the count stays at 5.
        EXPECT_EQ(a->getReferenceCount(), 5u);
        engine::RefVector<Probe> moved(std::move(copy));
        EXPECT_EQ(a->getReferenceCount(), 5u);
        EXPECT_TRUE(copy.empty());
        moved = list;
        EXPECT_EQ(a->getReferenceCount(), 5u);

        // Takes out one occurrence only: b, a, a becomes b, a.
        EXPECT_TRUE(list.eraseObject(a));
        EXPECT_EQ(list.at(1), a);
        list.erase(0);
        EXPECT_EQ(b->getReferenceCount(), 2u);
        EXPECT_EQ(a->getReferenceCount(), 4u);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(deaths, 2);
}

TEST(RefMap, ReplacingReleasesTheOldValue)
{
    int deaths = 0;
    auto* a = new Probe(&deaths);
    auto* b = new Probe(&deaths);
    {
        engine::RefMap<int, Probe> map;
        map.insert(1, a);
        map.insert(1, a); // the same object again keeps one reference for the slot
        EXPECT_EQ(a->getReferenceCount(), 2u);
        map.insert(1, b);
        // Replacing a in slot 1 gives back the reference of that slot at once.
        EXPECT_EQ(a->getReferenceCount(), 1u);
        map.insert(2, b);
        EXPECT_EQ(b->getReferenceCount(), 3u);
        engine::RefMap<int, Probe> copy(map);
        // 1 of the test and two slots in each of the two maps.
        EXPECT_EQ(b->getReferenceCount(), 5u);
        EXPECT_TRUE(copy.erase(1));
        EXPECT_FALSE(copy.erase(1));
        EXPECT_EQ(map.keys(), (std::vector<int> { 1, 2 }));
    }
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(deaths, 2);
}

TEST(ValueContainers, RetainWhatTheyHoldAndReleaseOnDeath)
{
    int deaths = 0;
    auto* probe = new Probe(&deaths);
    auto* dict = new engine::Dictionary();
    auto* array = new engine::Array();

    dict->setObject(probe, "p");
    dict->setObject(probe, "p");
    array->addObject(probe);
    array->addObject(probe);
    // The dictionary holds one for its single key, the array two for its two slots.
    EXPECT_EQ(probe->getReferenceCount(), 4u);

    dict->setObject(engine::String::create("x"), "p");
    EXPECT_EQ(probe->getReferenceCount(), 3u);
    array->removeObjectAtIndex(0);
    EXPECT_EQ(probe->getReferenceCount(), 2u);

    dict->setObject(probe, "q");
    dict->release();
    array->release();
    // Drops the string, which was left to the pool on creation.
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->release();
    EXPECT_EQ(deaths, 1);
}

} // namespace
