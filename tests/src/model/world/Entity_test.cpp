/*
 * Exercises the entity registry: creating, keying, replacing, removing and ticking entities, and
 * carrying their scripts through JSON. The tests register probe entities that write their
 * life-cycle calls to a journal, count their ticks and flag their own destruction. Being
 * registered and being scheduled are separate: the registry holds a reference under the index key,
 * while the schedule holds none and is joined by the probe in its enter call. Many tests therefore
 * give up their own reference after registering, so that leaving the registry frees the probe and
 * the flag shows when.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/model/world/Entity.h"
#include "support/outputmask.h"

namespace
{

// Records what happens to it in a shared journal; behaves like an actor (joins the schedule on
// enter, leaves it on leave) so that the tick can be exercised without the unit classes.
class ProbeEntity : public Entity
{
public:
    // Where new probes write, so that set-up calls made while creating are recorded too.
    static std::shared_ptr<std::vector<std::string>>& defaultJournal()
    {
        // One pointer shared by all probes, set by the fixture before a test and reset after it.
        // While it is empty, probes record nothing.
        static std::shared_ptr<std::vector<std::string>> journal;
        return journal;
    }

    // The pointer is copied at construction, so a test can later give one probe a journal of its
    // own without affecting the others.
    ProbeEntity()
        : journal(defaultJournal())
    {
    }
    std::string realType() const override { return "ProbeEntity"; }
    // Falling back to the base makes a probe answer to "Entity" too, which lookups by the base
    // class depend on. Names are compared exactly, including case.
    bool isTypeOf(const std::string& name) const override { return name == "ProbeEntity" || Entity::isTypeOf(name); }
    // Template 9 is the one that fails. The call is noted before the result is known, so a failed
    // set-up also shows in the journal.
    bool initWithID(unsigned templateId) override
    {
        note("init " + std::to_string(templateId));
        return templateId != 9;
    }
    // A record can bring its own key, and a true "bad" makes the set-up fail after that key has
    // been taken over.
    bool initWithData(engine::Dictionary* record) override
    {
        note("data");
        if (record->hasKey("ik"))
            setIndexKey(record->uintForKey("ik"));
        return !record->boolForKey("bad");
    }
    void onEnter() override
    {
        note("enter");
        EntityMgr::singleton()->scheduleEntity(this);
    }
    // Leaves the schedule before anything else, then writes the note, and runs the callback last,
    // so a callback sees a probe that will get no further ticks.
    void onLeave() override
    {
        EntityMgr::singleton()->unscheduleEntity(this);
        note("leave");
        if (onLeaving)
            onLeaving(this);
    }
    // The tick is counted before the callback, so it counts even when the callback removes the
    // probe.
    void update(float) override
    {
        ++ticks;
        if (onTick)
            onTick(this);
    }
    // The flag lives outside the object, which lets a test read it after the probe is gone.
    ~ProbeEntity() override
    {
        if (freed)
            *freed = true;
    }

    void note(const std::string& event)
    {
        if (journal)
            journal->push_back(event);
    }

    std::shared_ptr<std::vector<std::string>> journal;
    std::shared_ptr<bool> freed;
    std::function<void(ProbeEntity*)> onTick;
    std::function<void(ProbeEntity*)> onLeaving;
    int ticks = 0;
};

class OtherEntity : public Entity
{
public:
    std::string realType() const override { return "OtherEntity"; }
    bool isTypeOf(const std::string& name) const override { return name == "OtherEntity" || Entity::isTypeOf(name); }
};

class EntityMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _saved_mask = GetOutputMask();
        SetOutputMask(0xff000000u);
        _log = std::make_unique<engine::LogCapture>();
        ProbeEntity::defaultJournal() = _journal;
    }

    // Destroying the manager gives the next test an empty registry and a new key sequence holder.
    // The pool is emptied while the journal and the log capture still exist, because objects freed
    // there may write to them.
    void TearDown() override
    {
        EntityMgr::destroySingleton();
        engine::AutoreleasePool::getInstance()->clear();
        ProbeEntity::defaultJournal().reset();
        _log.reset();
        SetOutputMask(_saved_mask);
    }

    // A probe held only by the caller's one reference (not autoreleased).
    ProbeEntity* makeProbe(unsigned ik)
    {
        auto* probe = new ProbeEntity();
        probe->setIndexKey(ik);
        probe->freed = std::make_shared<bool>(false);
        return probe;
    }

    EntityMgr* mgr() { return EntityMgr::singleton(); }

    std::shared_ptr<std::vector<std::string>> _journal = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<engine::LogCapture> _log;
    uint32_t _saved_mask = 0;
};

using Journal = std::vector<std::string>;

TEST_F(EntityMgrTest, CreateEntityRunsTheRightSetUpAndKeysTheObject)
{
    // With template 0 and no record neither set-up call runs, hence the empty journal. The new
    // object belongs to the autorelease pool until someone registers it.
    ProbeEntity* plain = mgr()->createEntity<ProbeEntity>(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->getIndexKey(), 0u);
    EXPECT_TRUE(_journal->empty());
    EXPECT_TRUE(engine::AutoreleasePool::getInstance()->contains(plain));
    EXPECT_EQ(mgr()->findEntity(plain->getIndexKey()), nullptr) << "creating does not register";

    unsigned before = plain->getIndexKey();
    // The failed set-up must not use up a key: if the first probe got key k, the next successful
    // one gets k + 1.
    EXPECT_EQ(mgr()->createEntity<ProbeEntity>(9), nullptr);
    EXPECT_TRUE(_log->contains("EntityMgr::createEntity 'ProbeEntity' failed, temp[9]."));
    ProbeEntity* next = mgr()->createEntity<ProbeEntity>(4);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getIndexKey(), before + 1) << "a failed creation takes no key";

    engine::Dictionary* keyed = engine::Dictionary::create();
    keyed->setUInt("ik", 777);
    ProbeEntity* restored = mgr()->createEntity<ProbeEntity>(4, keyed);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getIndexKey(), 777u) << "a key from the record is kept";

    engine::Dictionary* bad = engine::Dictionary::create();
    bad->setBool("bad", true);
    EXPECT_EQ(mgr()->createEntity<ProbeEntity>(4, bad), nullptr);
}

TEST_F(EntityMgrTest, AddEntityRefusesNullAndKeyZero)
{
    ProbeEntity* unkeyed = makeProbe(0);
    EXPECT_FALSE(mgr()->addEntity(nullptr));
    EXPECT_FALSE(mgr()->addEntity(unkeyed));
    EXPECT_EQ(_log->count("EntityMgr::addEntity: invaild param"), 2u);
    EXPECT_EQ(mgr()->getEntityCount(), 0u);
    // A refused entity gains no reference, so the caller's single release below frees it.
    EXPECT_EQ(unkeyed->getReferenceCount(), 1u);
    unkeyed->release();
}

TEST_F(EntityMgrTest, ADuplicateKeyReplacesTheOldEntityAfterItsLeave)
{
    ProbeEntity* first = makeProbe(50);
    ProbeEntity* second = makeProbe(50);
    // Copied out now because the probe is gone by the time the flag is read; the same goes for its
    // journal, which is kept apart so that its calls cannot be mixed up with those of the second
    // probe.
    auto firstFreed = first->freed;
    auto firstJournal = std::make_shared<Journal>();
    first->journal = firstJournal;
    ASSERT_TRUE(mgr()->addEntity(first));
    first->release(); // the registry holds the only reference now
    ASSERT_TRUE(mgr()->addEntity(second));

    EXPECT_TRUE(_log->contains("EntityMgr::addEntity: duplicate index key(50)"));
    EXPECT_TRUE(*firstFreed);
    EXPECT_EQ(*firstJournal, (Journal { "enter", "leave" }));
    EXPECT_EQ(*_journal, (Journal { "enter" }));
    EXPECT_EQ(mgr()->getEntity<ProbeEntity>(50), second);
    EXPECT_EQ(mgr()->getEntityCount(), 1u);
    second->release();
}

// The same object registered again while the registry holds its only reference: it must be told it
// left and entered again, stay registered once, and never be freed in between.
TEST_F(EntityMgrTest, RegisteringTheSameEntityAgainKeepsItAlive)
{
    ProbeEntity* probe = makeProbe(51);
    auto freed = probe->freed;
    ASSERT_TRUE(mgr()->addEntity(probe));
    probe->release();
    // Drops the "enter" of the first registration, leaving just what the second one causes.
    _journal->clear();

    ASSERT_TRUE(mgr()->addEntity(probe));
    EXPECT_FALSE(*freed);
    EXPECT_TRUE(_log->contains("EntityMgr::addEntity: duplicate index key(51)"));
    EXPECT_EQ(*_journal, (Journal { "leave", "enter" }));
    EXPECT_EQ(mgr()->getEntityCount(), 1u);
    // One reference although the probe is both registered and scheduled, which shows that the
    // schedule does not hold one.
    EXPECT_EQ(probe->getReferenceCount(), 1u) << "registered once";
    EXPECT_TRUE(mgr()->isScheduled(probe));

    EXPECT_TRUE(mgr()->removeEntity(probe));
    EXPECT_TRUE(*freed);
}

TEST_F(EntityMgrTest, RemoveEntityChecksIdentityAndReleases)
{
    ProbeEntity* registered = makeProbe(60);
    ProbeEntity* impostor = makeProbe(60);
    ASSERT_TRUE(mgr()->addEntity(registered));

    EXPECT_FALSE(mgr()->removeEntity(nullptr));
    EXPECT_FALSE(mgr()->removeEntityWithIK(61));
    // The key 60 matches but the object does not. Removal compares the object as well, so the
    // registered probe stays.
    EXPECT_FALSE(mgr()->removeEntity(impostor));
    EXPECT_TRUE(_log->contains("EntityMgr::removeEntity: entity mismatch."));
    EXPECT_EQ(mgr()->findEntity(60), registered);

    _journal->clear();
    EXPECT_TRUE(mgr()->removeEntity(registered));
    EXPECT_EQ(*_journal, (Journal { "leave" }));
    // The registry has given back its reference and the test's own remains, so the probe can still
    // be used for the second, refused removal.
    EXPECT_EQ(registered->getReferenceCount(), 1u);
    EXPECT_FALSE(mgr()->removeEntity(registered));

    // Removal has freed the key, so another object can now be registered under it.
    ASSERT_TRUE(mgr()->addEntity(impostor));
    impostor->release();
    auto freed = impostor->freed;
    EXPECT_TRUE(mgr()->removeEntityWithIK(60));
    EXPECT_TRUE(*freed);
    registered->release();
}

// onLeave comes first: the entity can still be found under its key while it is told, whichever way
// it leaves, and removing it again from inside its own leave is refused.
TEST_F(EntityMgrTest, AnEntityIsStillRegisteredDuringItsLeave)
{
    struct Case {
        const char* name;
        std::function<void(EntityMgr*, ProbeEntity*)> remove;
    };
    const Case cases[] = {
        { "removeEntity", [](EntityMgr* m, ProbeEntity* p) { EXPECT_TRUE(m->removeEntity(p)); } },
        { "removeEntityWithIK",
            [](EntityMgr* m, ProbeEntity* p) { EXPECT_TRUE(m->removeEntityWithIK(p->getIndexKey())); } },
        { "a duplicate key",
            [](EntityMgr* m, ProbeEntity* p) {
                // Registering a second probe under the same key pushes the first one out, which is
                // the third way to leave.
                ProbeEntity* other = new ProbeEntity();
                other->setIndexKey(p->getIndexKey());
                EXPECT_TRUE(m->addEntity(other));
                other->release();
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeEntity* probe = makeProbe(70);
        auto freed = probe->freed;
        ASSERT_TRUE(mgr()->addEntity(probe));
        probe->release();
        int leaves = 0;
        bool foundDuringLeave = false;
        // The nested removal has to be refused, or the probe would be told to leave again from
        // inside its own leave. A count of exactly one shows that this does not happen.
        probe->onLeaving = [&](ProbeEntity* self) {
            ++leaves;
            foundDuringLeave = mgr()->findEntity(self->getIndexKey()) == self;
            EXPECT_FALSE(mgr()->removeEntity(self));
        };
        c.remove(mgr(), probe);
        EXPECT_EQ(leaves, 1);
        EXPECT_TRUE(foundDuringLeave);
        EXPECT_TRUE(*freed);
        // After the duplicate case the key belongs to the replacing probe, so the check is for
        // "not this one" and not for null. Clearing then empties key 70 for the next case.
        EXPECT_NE(mgr()->findEntity(70), static_cast<Entity*>(probe));
        mgr()->clearAllEntities();
    }
}

TEST_F(EntityMgrTest, GetEntityFiltersByClass)
{
    ProbeEntity* probe = makeProbe(70);
    auto* other = new OtherEntity();
    other->setIndexKey(71);
    mgr()->addEntity(probe);
    mgr()->addEntity(other);

    EXPECT_EQ(mgr()->getEntity<ProbeEntity>(70), probe);
    // Asking for the base class finds any registered kind, while asking for a class the object is
    // not, below, gives null just as a missing key does.
    EXPECT_EQ(mgr()->getEntity<Entity>(71), other);
    EXPECT_EQ(mgr()->getEntity<ProbeEntity>(71), nullptr);
    EXPECT_EQ(mgr()->getEntity<OtherEntity>(72), nullptr);
    EXPECT_EQ(mgr()->getEntity<Entity>(0), nullptr);
    EXPECT_TRUE(probe->isTypeOf("Entity"));
    EXPECT_FALSE(probe->isTypeOf("entity"));
    probe->release();
    other->release();
}

TEST_F(EntityMgrTest, ClearAllEntitiesReleasesWithoutLeaveAndStopsTicks)
{
    ProbeEntity* probe = makeProbe(80);
    mgr()->addEntity(probe);
    mgr()->update(0.1f);
    EXPECT_EQ(probe->ticks, 1);
    _journal->clear();

    // Probes unschedule themselves in their leave call, which clearing skips. The manager must
    // therefore empty the schedule itself, or the second update would still tick the probe.
    mgr()->clearAllEntities();
    mgr()->update(0.1f);
    EXPECT_EQ(probe->ticks, 1);
    EXPECT_TRUE(_journal->empty());
    EXPECT_EQ(mgr()->findEntity(80), nullptr);
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->release();
}

TEST_F(EntityMgrTest, ScheduleIsASetAndNullIsAFailedCheck)
{
    ProbeEntity* probe = makeProbe(90);
    // Scheduling needs no registration, and doing it twice still gives one tick per update.
    // Removing it twice has no further effect.
    mgr()->scheduleEntity(probe);
    mgr()->scheduleEntity(probe);
    mgr()->update(0.1f);
    EXPECT_EQ(probe->ticks, 1);
    mgr()->unscheduleEntity(probe);
    mgr()->unscheduleEntity(probe);
    mgr()->update(0.1f);
    EXPECT_EQ(probe->ticks, 1);

    mgr()->scheduleEntity(nullptr);
    mgr()->unscheduleEntity(nullptr);
    // One failed check comes from each of the two null calls.
    EXPECT_EQ(_log->count("check failed: entity"), 2u);
    EXPECT_TRUE(_log->contains("file: 'src/model/Entity'"));
    probe->release();
}

// Rule of the tick: only entities scheduled when it starts and still scheduled at their turn are
// updated; whatever is freed during the tick is freed once the walk is over.
TEST_F(EntityMgrTest, TickSurvivesActorsLeavingJoiningAndBeingFreed)
{
    // Two rivals, each removing the other at its tick: whichever runs first wins, the other is
    // skipped and freed after the walk, in any storage order.
    ProbeEntity* a = makeProbe(100);
    ProbeEntity* b = makeProbe(101);
    auto aFreed = a->freed;
    auto bFreed = b->freed;
    // Keys 100 and 101 name each other's rival. The registry holds the only references, so the
    // removed one has nobody else to keep it alive.
    auto removeRival = [this](ProbeEntity* self) {
        unsigned rival = self->getIndexKey() == 100 ? 101 : 100;
        mgr()->removeEntityWithIK(rival);
    };
    a->onTick = removeRival;
    b->onTick = removeRival;
    mgr()->addEntity(a);
    mgr()->addEntity(b);
    a->release();
    b->release();
    mgr()->update(0.1f);
    // Exactly one flag may be set: both would mean that the skipped probe still had its turn, and
    // neither that the removal did not take effect.
    EXPECT_NE(*aFreed, *bFreed);
    EXPECT_EQ(mgr()->getEntityCount(), 1u);
    ProbeEntity* survivor = mgr()->getEntity<ProbeEntity>(*aFreed ? 101 : 100);
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(survivor->ticks, 1);

    // An actor that removes itself outlives its own update.
    auto survivorFreed = survivor->freed;
    // The note is written after the registry has dropped its reference, so the tick itself must
    // keep the probe alive until the walk ends. By the time update returns it is freed.
    survivor->onTick = [this](ProbeEntity* self) {
        mgr()->removeEntity(self);
        self->note("after remove");
    };
    mgr()->update(0.1f);
    EXPECT_TRUE(*survivorFreed);
    EXPECT_EQ(_journal->back(), "after remove");

    // A newcomer registered during the tick waits for the next frame.
    ProbeEntity* host = makeProbe(102);
    ProbeEntity* guest = makeProbe(103);
    // Clearing the callback comes last because it destroys the running lambda with its captures;
    // nothing captured may be read after it.
    host->onTick = [this, guest](ProbeEntity* self) {
        mgr()->addEntity(guest);
        self->onTick = nullptr;
    };
    mgr()->addEntity(host);
    mgr()->update(0.1f);
    EXPECT_EQ(guest->ticks, 0);
    EXPECT_TRUE(mgr()->isScheduled(guest));
    // The first update ticks the host alone and the second ticks both, giving 2 for the host and 1
    // for the guest.
    mgr()->update(0.1f);
    EXPECT_EQ(guest->ticks, 1);
    EXPECT_EQ(host->ticks, 2);
    host->release();
    guest->release();
}

TEST_F(EntityMgrTest, AFreedEntityNeverStaysInTheSchedule)
{
    ProbeEntity* probe = makeProbe(110);
    // The probe is scheduled without being registered, so no leave call will ever take it out. Its
    // destruction has to do that.
    mgr()->scheduleEntity(probe);
    probe->release();
    mgr()->update(0.1f); // would touch freed memory if the schedule kept the pointer
    SUCCEED();
}

TEST_F(EntityMgrTest, ScriptsRoundTripThroughTheRecord)
{
    auto* entity = new Entity();
    JsonObject* empty = entity->pack();
    // Without scripts the "scr" entry is left out of the record altogether.
    EXPECT_EQ(empty->generateJsonString().find("scr"), std::string::npos);

    // Quotes and percent signs must come through JSON unchanged. The second text given for
    // "OnOpened" replaces the first, so "b()" is what gets packed.
    entity->addScript("OnDead", "Say(\"%s%n\")");
    entity->addScript("OnOpened", "a()");
    entity->addScript("OnOpened", "b()");
    std::string text = entity->pack()->generateJsonString();

    JsonObject parser;
    ASSERT_EQ(parser.parseJson(text.c_str(), -1), 0);
    auto* record = dynamic_cast<engine::Dictionary*>(parser.generateObject());
    ASSERT_NE(record, nullptr);

    auto* restored = new Entity();
    // Unpacking replaces the whole set and does not merge into it, so this script has to vanish. A
    // record with no scripts likewise empties the set and still succeeds, whereas null is refused.
    restored->addScript("Stale", "x()");
    EXPECT_TRUE(restored->unpack(record));
    EXPECT_EQ(restored->getScripts(),
        (std::map<std::string, std::string> { { "OnDead", "Say(\"%s%n\")" }, { "OnOpened", "b()" } }));
    EXPECT_EQ(restored->getScript("Stale"), "");

    engine::Dictionary* bare = engine::Dictionary::create();
    EXPECT_TRUE(restored->unpack(bare));
    EXPECT_TRUE(restored->getScripts().empty());
    EXPECT_FALSE(restored->unpack(nullptr));

    record->release();
    entity->release();
    restored->release();
}

TEST_F(EntityMgrTest, RecordScriptsAreBoundedInCountAndLength)
{
    struct Case {
        const char* name;
        int scripts;
        std::size_t nameLength;
        std::size_t textLength;
        std::size_t kept;
    };
    // The pairs sit on either side of the limits: 32 scripts are kept and of 40 just 32, a text of
    // 16384 characters is kept and one of 16385 is not. Excess entries are dropped without
    // refusing the record, so unpack answers true in every case.
    const Case cases[] = {
        { "a few", 3, 6, 10, 3 },
        { "as many as an entity carries", 32, 6, 10, 32 },
        { "more than that", 40, 6, 10, 32 },
        { "a name too long", 1, 65, 10, 0 },
        { "a script of 16 KiB", 1, 6, 16384, 1 },
        { "a script longer than that", 1, 6, 16385, 0 },
    };
    testing_support::OutputMaskGuard quiet(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Dictionary* scripts = engine::Dictionary::create();
        for (int i = 0; i < c.scripts; ++i) {
            // The four digits differ for each script and come first, so padding to the wanted
            // length, as in "1000xx", keeps the names distinct.
            std::string name = std::to_string(1000 + i);
            name.resize(c.nameLength, 'x');
            scripts->setString(name, std::string(c.textLength, 'a'));
        }
        engine::Dictionary* record = engine::Dictionary::create();
        record->setObject(scripts, "scr");
        auto* entity = new Entity();
        EXPECT_TRUE(entity->unpack(record));
        EXPECT_EQ(entity->getScripts().size(), c.kept);
        entity->release();
    }
}

} // namespace
