// The player's "player" save record: a new player's data, pack and unpack. Unpack reads every key
// through the tables below and replaces what the player held: the pieces, the bag's and the
// warehouse's items and the pets it reads are registered, and what the record cannot make is
// passed over.
#include "src/model/player/MyPlayer.h"

#include <cstdlib>
#include <utility>

#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/ScriptMgr.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// The "player" record's own keys (the hero part reads its own). Counters and scores run over the whole
// signed range the game counts in; amounts stop at their caps; ids are unsigned.
// Entries of a map keyed by template ids (recipes, diaries, kills, drops, roulettes).
constexpr double kIdMapBound = 10000;
// Caps how many reward indexes unpack takes for one roulette. It limits the length of the list,
// not the index values, which may run up to INT32_MAX.
constexpr std::size_t kRouletteIndexBound = 256;
// A longer story text is dropped whole by unpack, not cut to this length.
constexpr std::size_t kStoryTextBound = PLAYER_STORY_TEXT_BOUND;
// A number's row gives its lowest and highest value and then its default, as "packn" with 1,
// PACKAGE_MAX_PAGES and 1; for an array or object the upper figure limits the entries. Two of
// these limits also guard memory: unpack writes _bottles[i] and _shortcuts[i] for every i below
// the bounded count with no check of its own, so the 2 of "bottle" and the 3 of "short" must not
// exceed those arrays. A key renamed here has to be renamed in pack too.
const RecordKey kPlayerKeys[] = {
    { "rid", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "mondetail", RecordKind::BOOL, 0, 1, 0 },
    { "taskpan", RecordKind::BOOL, 0, 1, 1 },
    { "gold", RecordKind::INT, 0, PLAYER_ASSET_CAP, 0 },
    { "diam", RecordKind::INT, 0, PLAYER_ASSET_CAP, 0 },
    { "packn", RecordKind::INT, 1, PACKAGE_MAX_PAGES, 1 },
    { "whsn", RecordKind::INT, 1, WAREHOUSE_MAX_PAGES, 1 },
    { "fashn", RecordKind::INT, 1, PLAYER_FASHION_PAGES, 3 },
    { "maxfl", RecordKind::INT, 1, MAP_MAX_FLOOR, 1 },
    { "maxlv", RecordKind::INT, 1, MONSTER_MAX_LEVEL, 1 },
    { "eskpt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "uskpt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "power", RecordKind::INT, 0, PLAYER_RETURN_POWER_CAP, 0 },
    { "roule", RecordKind::INT, 0, 1, 0 },
    { "rouid", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "els", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elki", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elfl", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elbo", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elwi", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elbu", RecordKind::INT, 0, INT32_MAX, 0 },
    { "else", RecordKind::INT, 0, INT32_MAX, 0 },
    { "curfa", RecordKind::INT, 0, PLAYER_FASHION_PAGES - 1, 0 },
    { "showf", RecordKind::BOOL, 0, 1, 1 },
    { "reshopcnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "repoolcnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "recastcnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "intencnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "openboxcnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "elflr", RecordKind::INT, 0, INT32_MAX, 0 },
    { "chp", RecordKind::INT, 0, INT32_MAX, 0 },
    { "cmp", RecordKind::INT, 0, INT32_MAX, 0 },
    { "drop", RecordKind::OBJECT, 0, kIdMapBound, 0 },
    { "roulo", RecordKind::OBJECT, 0, kIdMapBound, 0 },
    { "bottle", RecordKind::ARRAY, 0, 2, 0 },
    { "equ", RecordKind::ARRAY, 0, HERO_EQUIP_PAGES, 0 },
    { "fashion", RecordKind::ARRAY, 0, PLAYER_FASHION_PAGES, 0 },
    // The bag and the warehouse may hold more entries than their pages (rewards put in when full).
    { "pack", RecordKind::ARRAY, 0, 1000, 0 },
    { "whs", RecordKind::ARRAY, 0, 1000, 0 },
    { "skills", RecordKind::ARRAY, 0, 512, 0 },
    { "dtask", RecordKind::ARRAY, 0, PLAYER_DAILY_TASKS, 0 },
    { "fstory", RecordKind::ARRAY, 0, double(PLAYER_STORY_ENTRY_BOUND), 0 },
    { "stdata", RecordKind::OBJECT, 0, double(PLAYER_STORY_ENTRY_BOUND), 0 },
    { "sttask", RecordKind::ARRAY, 0, double(PLAYER_STORY_TASK_BOUND), 0 },
    { "kill", RecordKind::OBJECT, 0, kIdMapBound, 0 },
    { "fbuf", RecordKind::ARRAY, 0, 256, 0 },
    { "tbuf", RecordKind::ARRAY, 0, 256, 0 },
    { "short", RecordKind::ARRAY, 0, 3, 0 },
    { "reci", RecordKind::OBJECT, 0, kIdMapBound, 0 },
    { "diary", RecordKind::OBJECT, 0, kIdMapBound, 0 },
    { "pet", RecordKind::ARRAY, 0, PLAYER_PET_BOUND, 0 },
    { "fpet", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "elr", RecordKind::ARRAY, 0, 1000, 0 },
    { "mygb", RecordKind::OBJECT, 0, 256, 0 },
};
// "equ" of an old record: one page as an object.
const RecordKey kPlayerSinglePage[] = { { "equ", RecordKind::OBJECT, 0, EQUIP_SLOT_COUNT, 0 } };
// The type has to be known before a task object can be made, so unpack reads this one key by
// itself and then gives the same entry to the new task.
const RecordKey kTaskTypeKey[] = { { "tp", RecordKind::INT, 0, 255, 0 } };

// A map of counts by template id ("drop", "kill"); keys that are no id and values that are no
// number are passed over.
void readCountMap(const RecordReader& reader, const char* key, std::map<unsigned, int>& counts)
{
    // Built once and captured by reference, so it must outlive the walk. It labels the values that
    // are read, for example "player: drop".
    const std::string what = std::string("player: ") + key;
    reader.forEachEntry(key, [&counts, &what](const std::string& name, engine::Ref* value) {
        const unsigned id = RecordIdKey(name);
        // The fallback -1 lies outside the accepted range, which tells an unreadable value from a
        // stored 0. A count of 0 is therefore kept, while -1 makes the entry drop out.
        const int64_t count = RecordElementInt(value, what, 0, INT32_MAX, -1);
        if (id != 0 && count >= 0)
            counts[id] = int(count);
        return true;
    });
}

// A roulette's key: its id in decimal, "0" included.
bool rouletteKey(const std::string& key, unsigned& id)
{
    // RecordIdKey gives 0 for a key that is no id, so a real "0" can be told apart only by its
    // text. "12" gives 12 and true, "0" gives 0 and true, "abc" gives 0 and false.
    id = key == "0" ? 0 : RecordIdKey(key);
    return id != 0 || key == "0";
}

// An empty document of that JSON text ("[]" or "{}"), for keys that are written even when empty.
JsonObject* emptyDocument(const char* text)
{
    // The document is autoreleased, so callers pass it on without a release, unlike the documents
    // that pack makes with new and releases by hand. Releasing this one as well would free it too
    // early.
    auto* document = new JsonObject();
    document->autorelease();
    document->parseJson(text, -1);
    return document;
}

void writeBuffs(JsonObject* record, const char* key, const engine::RefVector<EquipEffect>& list)
{
    // An empty list writes no key at all. That loads correctly because unpack clears both buff
    // lists before it reads them.
    if (list.empty())
        return;
    auto* array = new JsonObject();
    for (EquipEffect* effect : list)
        array->addArrayString(FormatItemBuffRecord(effect).c_str());
    // The record takes its own reference here, so the one that came from new is given up right
    // after. The same pairing of new and release recurs throughout pack.
    record->setDictObject(key, array);
    array->release();
}

// "%u,%d,%d,%u,%u": the effect's id, its two parameters, the buff id and the number the tower's buff
// shrine keys it by (older records end after the buff id); a text whose effect cannot be made is
// passed over.
void readBuffs(const RecordReader& reader, const char* key, engine::RefVector<EquipEffect>& list)
{
    engine::Array* array = reader.arrayValue(key);
    if (!array)
        return;
    // The loop runs to the bounded count and not to the array's own size, so a list longer than
    // the key's limit is read only up to that limit.
    const std::size_t count = reader.boundedCount(key);
    for (std::size_t i = 0; i < count; ++i) {
        if (EquipEffect* effect = CreateItemBuffFromRecord(array->stringAtIndex(i)))
            list.pushBack(effect);
    }
}

// Expects EQUIP_SLOT_COUNT consecutive pointers, null where a slot is empty. The result is
// autoreleased.
JsonObject* packEquipmentPage(Equipment* const* slots, bool emptyAsPlaceholder)
{
    auto* page = emptyDocument("{}");
    bool any = false;
    for (int slot = 0; slot < EQUIP_SLOT_COUNT; ++slot) {
        if (!slots[slot])
            continue;
        // The slot number serves only to keep the keys distinct: unpack ignores it and lets
        // addEquipment or addFashion find the place for the piece. With pieces in slots 0 and 3,
        // the page has the keys "0" and "3".
        page->setDictObject(StringWithFormat("%d", slot).c_str(), slots[slot]->pack());
        any = true;
    }
    // With the flag set, an empty page becomes {"0":0} instead of {}. The 0 is no dictionary, so
    // unpack skips it and the page loads empty.
    if (!any && emptyAsPlaceholder)
        page->setDictInt32("0", 0);
    return page;
}

// A piece that another took the place of is no longer the player's: it leaves the registry.
void dropFromRegistry(unsigned replacedIK)
{
    // Takes the result of addEquipment or addFashion, where 0 means that nothing was replaced.
    if (replacedIK != 0)
        EntityMgr::singleton()->removeEntity(EntityMgr::singleton()->findEntity(replacedIK));
}

// A new registered piece read from the record; null when the record names no equipment.
Equipment* createRegisteredEquipment(engine::Dictionary* record)
{
    auto* piece = new Equipment();
    piece->autorelease();
    // The index key is set before the piece is added, because the registry finds entities by that
    // key.
    piece->setIndexKey(newIncID());
    EntityMgr::singleton()->addEntity(piece);
    // A piece that cannot be used must leave the registry again, or a lookup could still find it.
    // After that only the autorelease pool holds it, and it goes when the pool is drained.
    if (!piece->unpack(record) || !piece->getTemplate()) {
        EntityMgr::singleton()->removeEntity(piece);
        return nullptr;
    }
    return piece;
}

} // namespace

// The record

void MyPlayer::initNewData()
{
    // Assigns the role id, gold, diamonds and bottles, and adds equipment and recipes, without
    // clearing any collection first.
    engine::Dictionary* data = ScriptMgr::singleton()->getNewPlayerData();
    _role_id = 0;
    _gold = data->intForKey("gold");
    _diamond = data->intForKey("diamond");
    const int bottles[2] = { data->intForKey("red_bottle"), data->intForKey("blue_bottle") };
    setBottle(bottles);
    if (engine::Array* ids = data->arrayForKey("equip_ids")) {
        for (std::size_t i = 0; i < ids->count(); ++i) {
            const std::string& id = ids->stringAtIndex(i);
            // Builds the smallest item data a starting piece needs, its id and level 1, both as
            // text.
            engine::Dictionary* itemData = engine::Dictionary::create();
            itemData->setString("id", id);
            itemData->setString("lv", "1");
            // The cast yields null both when no item could be made and when the id belongs to an
            // item that is not equipment. Either way that id is passed over and the rest still
            // load.
            auto* piece = dynamic_cast<Equipment*>(
                Item::createWithIDAndData(unsigned(std::strtoul(id.c_str(), nullptr, 10)), itemData));
            if (!piece)
                continue;
            piece->setNew(false);
            // If two starting ids go to the same slot, the later piece stays and the earlier one
            // is taken out of the registry.
            dropFromRegistry(addEquipment(piece, true));
            EntityMgr::singleton()->addEntity(piece);
        }
    }
    for (int id : ScriptMgr::singleton()->getInitRecipes())
        addRecipe(unsigned(id), true);
}

JsonObject* MyPlayer::pack()
{
    // The player's keys go into the same object that the hero part has filled, so a new key here
    // must not reuse one of the hero's names.
    JsonObject* record = Hero::pack();
    record->setDictInt64("rid", int64_t(_role_id));
    record->setDictBoolean("mondetail", _monster_detail);
    record->setDictBoolean("taskpan", _task_panel);
    // The values are held as 64-bit integers because the list mixes signed numbers with an
    // unsigned id: a roulette id above INT32_MAX would turn negative in a 32-bit int.
    const std::pair<const char*, int64_t> scalars[] = { { "gold", _gold }, { "diam", _diamond },
        { "packn", _pack_page }, { "fashn", _fashion_page }, { "maxfl", _max_floor }, { "maxlv", _max_level },
        { "eskpt", _extra_skill_point }, { "uskpt", _used_skill_point }, { "power", _return_power },
        { "roule", _free_spin_used }, { "rouid", int64_t(_roulette_id) }, { "els", _endless_score },
        { "elki", _kill_score }, { "elfl", _floor_score }, { "elbo", _box_score }, { "elwi", _wish_score },
        { "elbu", _buy_score }, { "else", _sell_score }, { "curfa", _cur_fashion_page } };
    for (const auto& entry : scalars)
        record->setDictInt64(entry.first, entry.second);
    record->setDictBoolean("showf", _show_fashion);
    const std::pair<const char*, int> counters[]
        = { { "reshopcnt", _refresh_shop_count }, { "repoolcnt", _refresh_pool_count }, { "recastcnt", _recast_count },
              { "intencnt", _intensify_count }, { "openboxcnt", _open_box_count }, { "elflr", _endless_floor } };
    for (const auto& entry : counters)
        record->setDictInt32(entry.first, entry.second);
    // Collections that may be left out, such as this one, are written only when they hold
    // something; unpack clears them first, so an absent key loads as empty.
    if (!_item_drops.empty()) {
        auto* drops = new JsonObject();
        for (const auto& entry : _item_drops)
            drops->setDictInt32(StringWithFormat("%u", entry.first).c_str(), entry.second);
        record->setDictObject("drop", drops);
        drops->release();
    }
    JsonObject* roulettes = emptyDocument("{}");
    for (const auto& entry : _roulette_rewards) {
        // A roulette without indexes is left out. With 3 holding {1, 4} and 5 holding nothing, the
        // result is {"3":[1,4]}.
        if (entry.second.empty())
            continue;
        auto* taken = new JsonObject();
        for (int index : entry.second)
            taken->addArrayInt32(index);
        roulettes->setDictObject(StringWithFormat("%u", entry.first).c_str(), taken);
        taken->release();
    }
    record->setDictObject("roulo", roulettes);
    auto* bottles = new JsonObject();
    bottles->addArrayInt32(_bottles[0]);
    bottles->addArrayInt32(_bottles[1]);
    record->setDictObject("bottle", bottles);
    bottles->release();
    // Every page is written, empty ones included, because a page's position in the array is its
    // number. Leaving out an empty page 0 would make page 1 load as page 0. The slots of all pages
    // lie in one array, so page 1 starts at index EQUIP_SLOT_COUNT.
    auto* pages = new JsonObject();
    for (int page = 0; page < HERO_EQUIP_PAGES; ++page)
        pages->addArrayObject(packEquipmentPage(&_equipments[page * EQUIP_SLOT_COUNT], false));
    record->setDictObject("equ", pages);
    pages->release();
    auto* fashions = new JsonObject();
    for (int page = 0; page < PLAYER_FASHION_PAGES; ++page)
        fashions->addArrayObject(packEquipmentPage(&_fashions[page * EQUIP_SLOT_COUNT], true));
    record->setDictObject("fashion", fashions);
    fashions->release();
    record->setDictObject("pack", _package->getItemCount() > 0 ? _package->pack() : emptyDocument("[]"));
    if (!_own_skills.empty()) {
        auto* skills = new JsonObject();
        // The map's key is not saved; unpack adds each skill through addOwnSkill, which works from
        // the skill itself.
        for (const auto& entry : _own_skills)
            skills->addArrayObject(entry.second->pack());
        record->setDictObject("skills", skills);
        skills->release();
    }
    JsonObject* tasks = emptyDocument("[]");
    for (Task* task : _daily_tasks)
        tasks->addArrayObject(task->pack());
    record->setDictObject("dtask", tasks);
    if (!_finished_stories.empty()) {
        auto* stories = new JsonObject();
        // Ids are unsigned and go out as 64-bit numbers, so that those above INT32_MAX stay
        // positive.
        for (unsigned id : _finished_stories)
            stories->addArrayInt64(int64_t(id));
        record->setDictObject("fstory", stories);
        stories->release();
    }
    if (!_story_data.empty()) {
        auto* data = new JsonObject();
        for (const auto& entry : _story_data)
            data->setDictString(entry.first.c_str(), entry.second.c_str());
        record->setDictObject("stdata", data);
        data->release();
    }
    if (!_story_tasks.empty()) {
        auto* stories = new JsonObject();
        for (StoryTask* task : _story_tasks)
            stories->addArrayObject(task->pack());
        record->setDictObject("sttask", stories);
        stories->release();
    }
    if (!_kill_counts.empty()) {
        auto* kills = new JsonObject();
        for (const auto& entry : _kill_counts)
            kills->setDictInt32(StringWithFormat("%u", entry.first).c_str(), entry.second);
        record->setDictObject("kill", kills);
        kills->release();
    }
    record->setDictInt32("whsn", _warehouse_page);
    record->setDictObject("whs", _warehouse->getItemCount() > 0 ? _warehouse->pack() : emptyDocument("[]"));
    writeBuffs(record, "fbuf", _floor_buffs);
    writeBuffs(record, "tbuf", _tower_buffs);
    auto* shortcuts = new JsonObject();
    // All shortcuts are written, zeros too, since the position in the array tells the slot.
    for (unsigned id : _shortcuts)
        shortcuts->addArrayInt64(int64_t(id));
    record->setDictObject("short", shortcuts);
    shortcuts->release();
    // Recipes and diaries have the same shape, an id mapped to a flag, so one loop writes both.
    // Entries whose flag is false are written as well, giving for example {"12":true,"15":false}.
    for (const auto& list : { std::make_pair("reci", &_recipes), std::make_pair("diary", &_diaries) }) {
        JsonObject* owned = emptyDocument("{}");
        for (const auto& entry : *list.second)
            owned->setDictBoolean(StringWithFormat("%u", entry.first).c_str(), entry.second);
        record->setDictObject(list.first, owned);
    }
    if (!_own_pets.empty()) {
        auto* pets = new JsonObject();
        for (Pet* pet : _own_pets)
            pets->addArrayObject(pet->pack());
        record->setDictObject("pet", pets);
        pets->release();
        // The followed pet is saved by its template id and not by its index key, because unpack
        // gives each pet a new index key and an old one would match nothing after loading.
        if (_following_pet && _following_pet->getTemplate())
            record->setDictInt64("fpet", int64_t(_following_pet->getTemplate()->getID()));
    }
    if (!_endless_rewards.empty()) {
        auto* rewards = new JsonObject();
        for (Item* item : _endless_rewards)
            rewards->addArrayObject(item->pack());
        record->setDictObject("elr", rewards);
        rewards->release();
    }
    if (!_gift_bags.empty()) {
        auto* bags = new JsonObject();
        // Expirations are 64-bit throughout; unpack accepts them up to INT64_MAX.
        for (const auto& entry : _gift_bags)
            bags->setDictInt64(entry.first.c_str(), entry.second);
        record->setDictObject("mygb", bags);
        bags->release();
    }
    return record;
}

// Returns false only when the hero part fails. Bad entries in the player's own keys are skipped or
// get a fallback, and the result is still true.
bool MyPlayer::unpack(engine::Dictionary* record)
{
    // The hero part runs first, so on failure the function leaves before assigning any of the
    // fields below.
    if (!Hero::unpack(record))
        return false;
    const RecordReader reader(record, "player", kPlayerKeys);
    _role_id = reader.uintValue("rid");
    _monster_detail = reader.boolValue("mondetail");
    _task_panel = reader.boolValue("taskpan");
    _gold = reader.intValue("gold");
    _diamond = reader.intValue("diam");
    _pack_page = reader.intValue("packn");
    _warehouse_page = reader.intValue("whsn");
    _fashion_page = reader.intValue("fashn");
    _max_floor = reader.intValue("maxfl");
    _max_level = reader.intValue("maxlv");
    _extra_skill_point = reader.intValue("eskpt");
    _used_skill_point = reader.intValue("uskpt");
    _return_power = reader.intValue("power");
    _free_spin_used = reader.intValue("roule");
    _roulette_id = reader.uintValue("rouid");
    _endless_score = reader.intValue("els");
    _kill_score = reader.intValue("elki");
    _floor_score = reader.intValue("elfl");
    _box_score = reader.intValue("elbo");
    _wish_score = reader.intValue("elwi");
    _buy_score = reader.intValue("elbu");
    _sell_score = reader.intValue("else");
    _show_fashion = reader.boolValue("showf");
    _refresh_shop_count = reader.intValue("reshopcnt");
    _refresh_pool_count = reader.intValue("repoolcnt");
    _recast_count = reader.intValue("recastcnt");
    _intensify_count = reader.intValue("intencnt");
    _open_box_count = reader.intValue("openboxcnt");
    _endless_floor = reader.intValue("elflr");
    // This is a page index and ends at PLAYER_FASHION_PAGES - 1, while "fashn" is a count that
    // runs from 1 to PLAYER_FASHION_PAGES.
    _cur_fashion_page = reader.intValue("curfa");

    // Clearing must come before the read: readCountMap only adds or overwrites, so entries held
    // before the load would otherwise mix with those of the record.
    _item_drops.clear();
    readCountMap(reader, "drop", _item_drops);
    _roulette_rewards.clear();
    reader.forEachEntry("roulo", [this](const std::string& key, engine::Ref* value) {
        unsigned id = 0;
        auto* taken = dynamic_cast<engine::Array*>(value);
        // The id is valid only once rouletteKey has returned true, so nothing may use it before
        // this test.
        if (!taken || !rouletteKey(key, id))
            return true;
        // This creates the set even if none of its indexes turns out readable. Such an empty set
        // does no lasting harm to the record, as pack leaves it out.
        std::set<int>& set = _roulette_rewards[id];
        const std::size_t count = RecordBoundedCount(taken, "player: roulo " + key, kRouletteIndexBound);
        for (std::size_t i = 0; i < count; ++i) {
            const int64_t index = RecordElementInt(taken->objectAtIndex(i), "player: roulo", 0, INT32_MAX, -1);
            // The set drops duplicates, so [2,2,5] loads as 2 and 5.
            if (index >= 0)
                set.insert(int(index));
        }
        return true;
    });

    _bottles[0] = _bottles[1] = 0;
    // The player's keys carry no bottle cooldown, so both restart at zero with each load.
    _bottle_cd[0] = _bottle_cd[1] = 0;
    if (engine::Array* bottles = reader.arrayValue("bottle")) {
        // At most two elements are read. An array with one element fills the first bottle and
        // leaves the second at the 0 set above.
        const std::size_t count = reader.boundedCount("bottle");
        for (std::size_t i = 0; i < count; ++i)
            _bottles[i] = int(RecordElementInt(bottles->objectAtIndex(i), "player: bottle", 0, INT32_MAX, 0));
    }

    clearAllEquipments(true);
    auto wearPage = [this](engine::Dictionary* page) {
        RecordForEachEntry(page, "player: equ page", EQUIP_SLOT_COUNT, [this](const std::string&, engine::Ref* value) {
            // When two entries of a page claim the same slot, the later one wins, and the piece it
            // displaces is removed from the registry at once.
            if (Equipment* piece = createRegisteredEquipment(dynamic_cast<engine::Dictionary*>(value)))
                dropFromRegistry(addEquipment(piece, false));
            return true;
        });
    };
    if (engine::Array* pages = reader.arrayValue("equ")) {
        // addEquipment takes no page and works on _cur_equip_page, so the loop moves that field
        // along and puts it back afterwards. With two pages and 0 remembered it goes 0, 1 and back
        // to 0; without the restore the player would end up on the last page read.
        const int remembered = _cur_equip_page;
        const std::size_t count = reader.boundedCount("equ");
        for (std::size_t page = 0; page < count; ++page) {
            _cur_equip_page = int(page);
            wearPage(pages->dictAtIndex(page));
        }
        _cur_equip_page = remembered;
    } else {
        // Reached when "equ" is no array. The single page is worn on whatever page _cur_equip_page
        // names at that moment.
        wearPage(RecordReader(record, "player", kPlayerSinglePage).objectValue("equ"));
    }

    clearAllFashions();
    if (engine::Array* pages = reader.arrayValue("fashion")) {
        const std::size_t count = reader.boundedCount("fashion");
        for (std::size_t page = 0; page < count; ++page) {
            // addFashion is told its page, so unlike the equipment above this needs no change of
            // the current page.
            RecordForEachEntry(pages->dictAtIndex(page), "player: fashion page", EQUIP_SLOT_COUNT,
                [this, page](const std::string&, engine::Ref* value) {
                    auto* pieceRecord = dynamic_cast<engine::Dictionary*>(value);
                    // This check also passes over the 0 that pack puts into an empty fashion page,
                    // before any piece is created or registered for it.
                    if (!pieceRecord)
                        return true;
                    if (Equipment* piece = createRegisteredEquipment(pieceRecord))
                        dropFromRegistry(addFashion(int(page), piece));
                    return true;
                });
        }
    }

    // Skill buffs are removed while the old skills still exist; the loop below may free those
    // skills.
    removeAllSkillBuffs(true, true);
    // The map holds plain pointers with a reference each, so clearing it alone would leak the
    // skills.
    for (auto& entry : _own_skills)
        entry.second->release();
    _own_skills.clear();
    if (engine::Array* skills = reader.arrayValue("skills")) {
        const std::size_t count = reader.boundedCount("skills");
        for (std::size_t i = 0; i < count; ++i) {
            // The skill starts blank with id 0 and gets its real id from unpack. If the id is
            // still 0 afterwards, the entry named no skill and is not added.
            HeroSkill* skill = HeroSkill::createWithSkillID(0);
            if (skill->unpack(skills->objectAtIndex(i)) && skill->getSkillID() != 0)
                addOwnSkill(skill);
        }
    }
    // Passive effects and fight skills are worked out once, after the whole list is in, rather
    // than for each added skill.
    resetPassiveSkillEffect();
    updateFightSkills();

    _cur_hp = reader.intValue("chp");
    _cur_mp = reader.intValue("cmp");
    // Runs after equipment, fashions and skills are all in place, so that it works from the loaded
    // set and not from half of it.
    adjustAttrib();

    // Both containers are replaced: their old items leave the registry first.
    for (Package* container : { _package, _warehouse }) {
        // The walk needs the items still in the container: once clearAllItems has run, there is
        // nothing left to tell the registry which entities to remove.
        container->forEachItem([](Item* item) {
            EntityMgr::singleton()->removeEntity(item);
            return true;
        });
        container->clearAllItems();
    }
    _package->unpack(reader.boundedArray("pack"));
    _warehouse->unpack(reader.boundedArray("whs"));
    // Registers what the two unpack calls have just put in. An item added to either container
    // before this walk would be registered here too.
    for (Package* container : { _package, _warehouse }) {
        container->forEachItem([](Item* item) {
            EntityMgr::singleton()->addEntity(item);
            return true;
        });
    }

    _daily_tasks.clear();
    if (engine::Array* tasks = reader.arrayValue("dtask")) {
        const std::size_t count = reader.boundedCount("dtask");
        for (std::size_t i = 0; i < count; ++i) {
            engine::Dictionary* entry = tasks->dictAtIndex(i);
            // A null entry, from an element that is no dictionary, is caught here so that the
            // reader and task->unpack get a real one.
            Task* task = entry ? Task::createWithType(RecordReader(entry, "daily task", kTaskTypeKey).uintValue("tp"))
                               : nullptr;
            if (!task)
                continue;
            task->unpack(entry);
            // A task that has no description even after unpack is dropped, and counts as absent in
            // the size check below.
            if (!task->getDescription().empty())
                _daily_tasks.pushBack(task);
        }
    }
    if (_daily_tasks.size() < std::size_t(PLAYER_DAILY_TASKS))
        updateDailyTasks();

    _finished_stories.clear();
    if (engine::Array* stories = reader.arrayValue("fstory")) {
        const std::size_t count = reader.boundedCount("fstory");
        for (std::size_t i = 0; i < count; ++i) {
            // Here 0 is accepted as an id, so the fallback is -1. The 64-bit result is needed to
            // carry both -1 and ids up to UINT32_MAX.
            const int64_t id = RecordElementInt(stories->objectAtIndex(i), "player: fstory", 0, UINT32_MAX, -1);
            if (id < 0)
                continue;
            _finished_stories.insert(unsigned(id));
            OutputString(OUTPUT_INFO, 12, "story[%u] finished.", unsigned(id));
        }
    }
    _story_data.clear();
    reader.forEachEntry("stdata", [this](const std::string& key, engine::Ref* value) {
        auto* text = dynamic_cast<engine::String*>(value);
        // Texts that are empty or over the bound leave no entry, so a lookup of that key finds
        // nothing rather than an empty text.
        if (text && !text->str().empty() && text->length() <= kStoryTextBound)
            _story_data[key] = text->str();
        return true;
    });
    _story_tasks.clear();
    if (engine::Array* stories = reader.arrayValue("sttask")) {
        const std::size_t count = reader.boundedCount("sttask");
        for (std::size_t i = 0; i < count; ++i) {
            auto* task = new StoryTask();
            if (task->unpack(stories->objectAtIndex(i)))
                _story_tasks.pushBack(task);
            // Balances the new above in both cases: a task that was stored lives on through the
            // list's reference, and one that failed to unpack is freed here.
            task->release();
        }
    }
    // Unlike the call above, this one does not depend on the number of tasks read, and it comes
    // after the finished stories and story tasks have been replaced.
    updateDailyTasks();

    _kill_counts.clear();
    readCountMap(reader, "kill", _kill_counts);
    _floor_buffs.clear();
    _tower_buffs.clear();
    readBuffs(reader, "fbuf", _floor_buffs);
    readBuffs(reader, "tbuf", _tower_buffs);
    // Slots that the record does not reach stay 0. An unreadable element also gives 0 and keeps
    // its place, so the shortcuts after it do not shift.
    for (unsigned& slot : _shortcuts)
        slot = 0;
    if (engine::Array* shortcuts = reader.arrayValue("short")) {
        const std::size_t count = reader.boundedCount("short");
        for (std::size_t i = 0; i < count; ++i)
            _shortcuts[i] = unsigned(RecordElementInt(shortcuts->objectAtIndex(i), "player: short", 0, UINT32_MAX, 0));
    }
    _recipes.clear();
    reader.forEachEntry("reci", [this](const std::string& key, engine::Ref* value) {
        // Zero means that the key is no id, so such an entry never reaches addRecipe.
        if (const unsigned id = RecordIdKey(key))
            addRecipe(id, RecordElementBool(value, false));
        return true;
    });
    // The starting recipes are added after the record's own, so a player whose record lacks one of
    // them still gets it on loading.
    for (int id : ScriptMgr::singleton()->getInitRecipes())
        addRecipe(unsigned(id), true);
    _diaries.clear();
    reader.forEachEntry("diary", [this](const std::string& key, engine::Ref* value) {
        if (const unsigned id = RecordIdKey(key))
            addDiary(id, RecordElementBool(value, false));
        return true;
    });

    clearAllOwnPets();
    if (engine::Array* pets = reader.arrayValue("pet")) {
        const std::size_t count = reader.boundedCount("pet");
        for (std::size_t i = 0; i < count; ++i) {
            auto* pet = new Pet();
            pet->autorelease();
            // The pet gets a fresh index key and is registered before it unpacks, so the failing
            // branch below has to take it out of the registry again.
            pet->setIndexKey(newIncID());
            EntityMgr::singleton()->addEntity(pet);
            if (pet->unpack(pets->dictAtIndex(i)))
                _own_pets.pushBack(pet);
            else
                EntityMgr::singleton()->removeEntity(pet);
        }
        // Called once all pets are in the list, since the id names one of them by template. When
        // no pet was followed the key is absent and the id is 0.
        setFollowingPet(reader.uintValue("fpet"));
    }

    _endless_rewards.clear();
    if (engine::Array* rewards = reader.arrayValue("elr")) {
        const std::size_t count = reader.boundedCount("elr");
        // Reward items are kept in the list only; unlike those of the bag and the warehouse, this
        // loop does not add them to the registry.
        for (std::size_t i = 0; i < count; ++i)
            if (Item* item = Item::createWithSaveData(rewards->dictAtIndex(i)))
                _endless_rewards.pushBack(item);
    }
    _gift_bags.clear();
    reader.forEachEntry("mygb", [this](const std::string& key, engine::Ref* value) {
        // The time is only read here and not compared with the present, so a gift bag that has
        // already expired is loaded like the others. Only a value that is unreadable or out of
        // range is passed over.
        const int64_t expiration = RecordElementInt(value, "player: mygb " + key, 0, INT64_MAX, -1);
        if (expiration >= 0)
            _gift_bags[key] = expiration;
        return true;
    });
    return true;
}
