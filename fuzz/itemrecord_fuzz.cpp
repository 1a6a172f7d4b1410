// Fuzz target of the bag's record: the input is the "pack" array of a player record (item records
// of every kind) as JSON text, read into a package over the shipped tables. Every entry kept has
// its template, a consumable at least one unit; the entries come in package order; the record the
// package packs reads back to the same record. Then every entry is described and priced and every
// stack takes a copy of itself, as a reward of the same items pours into the bag, after which no
// consumable is empty; and the gems the records registered leave the registry with their pieces.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/GameUse.h"
#include "fuzz/RecordText.h"
#include "src/model/player/Item.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"

namespace
{

// The package's own record once read into a fresh package.
std::string repacked(Package* package, const std::string& text)
{
    package->unpack(dynamic_cast<engine::Array*>(fuzz::readRecord(text)));
    return fuzz::printed(package->pack());
}

// Registers every entry and lets it go again, as a bag that is replaced does.
void retire(Package* package)
{
    EntityMgr* entities = EntityMgr::singleton();
    package->forEachItem([entities](Item* item) {
        entities->addEntity(item);
        entities->removeEntity(item);
        return true;
    });
    package->clearAllItems();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    fuzz::worldFloor();
    EntityMgr* entities = EntityMgr::singleton();
    const std::size_t before = entities->getEntityCount();
    auto* package = new Package();
    const std::string once = repacked(package, std::string(reinterpret_cast<const char*>(data), size));
    Item* previous = nullptr;
    package->forEachItem([&previous](Item* item) {
        FUZZ_CHECK(item->getTemplate() != nullptr);
        FUZZ_CHECK(item->getTemplate()->isEquipment() || item->getCount() > 0);
        FUZZ_CHECK(item->getTemplate()->isEquipment() == (item->realType() == "Equipment"));
        FUZZ_CHECK(!previous || !Item::s_pack_compare(item, previous));
        previous = item;
        return true;
    });
    if (!once.empty()) {
        auto* played = new Package();
        played->copyFromOther(package);
        std::vector<Item*> stacks;
        played->forEachItem([&stacks](Item* item) {
            fuzz::useItem(item);
            if (!item->getTemplate()->isEquipment())
                stacks.push_back(item);
            return true;
        });
        for (Item* stack : stacks) {
            Item* more = Item::createWithOther(stack);
            FUZZ_CHECK(more != nullptr);
            played->addItem(more, true, nullptr);
        }
        played->forEachItem([](Item* item) {
            FUZZ_CHECK(item->getTemplate()->isEquipment() || item->getCount() > 0);
            return true;
        });
        fuzz::printed(played->pack());
        retire(played);
        played->release();
    }
    retire(package);
    if (!once.empty()) {
        FUZZ_CHECK(repacked(package, once) == once);
        retire(package);
    }
    package->release();
    FUZZ_CHECK(entities->getEntityCount() == before);
    return 0;
}
