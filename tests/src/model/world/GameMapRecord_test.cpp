/*
 * Saves a floor with pack, turns the record into JSON text and back, and loads it with unpack,
 * checking that the same floor returns. Most tests start from one ring-shaped floor with two
 * monsters and two objects, whose packed text serves as the measure of equality. Further tests
 * spoil a record before loading it: a refused one must leave floor, player and registry untouched,
 * while an accepted one has its values clamped. The registry is watched throughout, because each
 * load replaces the floor's entities with new ones under new keys.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameDefine.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "support/outputmask.h"
#include "support/records.h"

#include "src/model/world/FloorFixture.h"

namespace
{

using floor_fixture::describe;

// Errors of level 8 and above reach the log; everything else stays quiet.
constexpr uint32_t kErrorsOnly = 0xff0008ffu;

// The record as the controller reads a save back: the JSON text turned into text values.
engine::Dictionary* readBack(JsonObject* record)
{
    // A missing record passes through as null, so callers can hand over the result of pack
    // directly and assert once on what comes back.
    if (!record)
        return nullptr;
    const std::string text = record->generateJsonString();
    JsonObject parser;
    // The autorelease gives up the reference that the parser hands over, so callers do not release
    // the result. The cast turns a root that is not an object, or a failed parse, into null.
    engine::Ref* root = parser.parseJsonAsObject(text.c_str(), int(text.size()));
    if (root)
        root->autorelease();
    return dynamic_cast<engine::Dictionary*>(root);
}

// An empty string stands for a missing record, which is why a saved text is first checked for
// being non-empty before it is compared with anything.
std::string textOf(JsonObject* record)
{
    return record ? record->generateJsonString() : std::string();
}

// Removing first and inserting at the same index keeps the count and the place of all other
// entries. A spoiled tile list therefore still has 10,000 entries, and a refusal is due to the
// value and not to the length.
void replaceAt(engine::Array* array, std::size_t index, engine::Ref* value)
{
    array->removeObjectAtIndex(index);
    array->insertObject(value, index);
}

// A ring of floor around a wall block, drawn with its lower-left corner on (20, 20).
const std::vector<std::string> kRing = {
    "#######",
    "#.....#",
    "#.###.#",
    "#.....#",
    "#######",
};

// Supplies the ring, a way to draw it back as text and the set of keys in use. Tests that need the
// full state call buildRing first and then change single values.
class GameMapRecordTest : public floor_fixture::FloorWorld
{
protected:
    // The kinds of the window of the ring, drawn as paint takes them.
    std::vector<std::string> drawKinds() const
    {
        std::vector<std::string> lines;
        // Rows run from 24 down to 20, so the first line is the top one and the result compares
        // directly with kRing. A kind other than wall or floor becomes a blank, which shows up as
        // a difference.
        for (int row = 24; row >= 20; --row) {
            std::string line;
            for (int col = 20; col <= 26; ++col) {
                const int kind = floor->getTile(col, row).kind;
                line += kind == MAP_TILE_WALL ? '#' : kind == MAP_TILE_FLOOR ? '.' : ' ';
            }
            lines.push_back(line);
        }
        return lines;
    }

    // The ring with two monsters and two objects, every kept value set, the player on (21, 22).
    void buildRing()
    {
        // Painting comes first, because the monsters and objects below are asked for on particular
        // tiles and need floor there. The values set in between differ from one another, so that a
        // field restored from the wrong key is noticed.
        paint(TileCoord(20, 20), kRing);
        floor->setTemplate(EntityMgr::singleton()->getTemplate<MapTemplate>(1001));
        ASSERT_NE(floor->getTemplate(), nullptr);
        floor->setOpened(true);
        floor->setBornTile(TileCoord(21, 21));
        floor->setPassTile(TileCoord(25, 23));
        floor->updateValidField(floor->getMinTile(), floor->getMaxTile());
        floor->setBossID(4001);
        floor->setBossPosition(TileCoord(23, 21));
        floor->setUpRate(1.25f);
        floor->setResistModification(-3);
        ASSERT_NE(floor->addRandomMonster(1001, 2, 5, TileCoord(22, 21)), nullptr);
        ASSERT_NE(floor->addRandomMonster(1002, 1, 6, TileCoord(25, 22)), nullptr);
        ASSERT_NE(floor->addRandomObject(1, 3, TileCoord(21, 23)), nullptr);
        MapObject* door = floor->addRandomObject(21, 0, TileCoord(23, 23));
        ASSERT_NE(door, nullptr);
        // A broken object differs from a freshly added one, so the flag can be seen to survive the
        // save.
        door->setBroken(true);
        player->setTilePosition(TileCoord(21, 22), true);
    }

    // Collects the keys of monsters and objects in one set. An insert reports whether the key was
    // new, and a key used twice would make the set smaller than the four entities of the ring.
    std::set<unsigned> floorKeys() const
    {
        std::set<unsigned> keys;
        floor->forEachMonster([&keys](Monster* monster) { return keys.insert(monster->getIndexKey()).second; });
        floor->forEachMapObject([&keys](MapObject* object) { return keys.insert(object->getIndexKey()).second; });
        return keys;
    }
};

// The order is pack, clear, move the player, unpack. Without the clearing and the move, values
// left from buildRing would satisfy the checks even if unpack restored nothing.
TEST_F(GameMapRecordTest, AFloorComesBackFromItsRecord)
{
    buildRing();
    const std::set<unsigned> before = floorKeys();
    const std::string saved = textOf(floor->pack());
    ASSERT_FALSE(saved.empty());
    engine::Dictionary* record = readBack(floor->pack());
    ASSERT_NE(record, nullptr);

    floor->clearDungeon();
    player->setTilePosition(TileCoord(0, 0), true);
    ASSERT_TRUE(floor->unpack(record));

    EXPECT_EQ(drawKinds(), kRing);
    EXPECT_EQ(floor->getTemplate()->getID(), 1001u);
    EXPECT_TRUE(floor->isOpened());
    EXPECT_FALSE(floor->isPassed());
    // buildRing sets no next floor, so this number comes from the template of map 1001.
    EXPECT_EQ(floor->getNextID(), 1002u);
    EXPECT_EQ(floor->getBornTile(), TileCoord(21, 21));
    EXPECT_EQ(floor->getPassTile(), TileCoord(25, 23));
    EXPECT_EQ(floor->getMinTile(), TileCoord(21, 21));
    EXPECT_EQ(floor->getMaxTile(), TileCoord(25, 23));
    EXPECT_FLOAT_EQ(floor->getRealRield().origin.x, 1750);
    EXPECT_FLOAT_EQ(floor->getRealRield().size.height, 1000);
    EXPECT_EQ(floor->getBossID(), 4001u);
    EXPECT_EQ(floor->getBossPosition(), TileCoord(23, 21));
    EXPECT_FLOAT_EQ(floor->getUpRate(), 1.25f);
    EXPECT_EQ(floor->getResistModification(), -3);
    // The player was sent to (0, 0) before the load, so this tile can only come from the record.
    // The map position has to follow it.
    EXPECT_EQ(player->getTilePosition(), TileCoord(21, 22));
    EXPECT_EQ(player->getMapPosition(), GameMap::calPositionWithTile(21, 22));

    struct Expected {
        TileCoord tile;
        unsigned monsterID;
        int rank;
    };
    const Expected monsters[] = { { TileCoord(22, 21), 1001, 2 }, { TileCoord(25, 22), 1002, 1 } };
    // This must stop the test on a wrong count, because the callback below indexes the two
    // expected entries without a bound of its own.
    ASSERT_EQ(floor->getMonsterCount(), 2);
    int i = 0;
    // The monsters are expected in the order in which buildRing added them, so the order of the
    // list is part of what a record keeps.
    floor->forEachMonster([&](Monster* monster) {
        SCOPED_TRACE("monster at " + describe(monsters[i].tile));
        EXPECT_EQ(monster->getTilePosition(), monsters[i].tile);
        EXPECT_EQ(monster->getTemplate()->getID(), monsters[i].monsterID);
        EXPECT_EQ(monster->getRank(), monsters[i].rank);
        ++i;
        return true;
    });
    // Goes from the tile's occupant through the registry to the object, which proves that the
    // restored tile carries the new key and not the one from before the save.
    MapObject* door = EntityMgr::singleton()->getEntity<MapObject>(floor->getTile(23, 23).occupant);
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->isBroken());
    expectConsistentBookkeeping();

    // Keys are handed out afresh; the record itself does not change.
    for (unsigned key : floorKeys())
        EXPECT_EQ(before.count(key), 0u) << key;
    EXPECT_EQ(textOf(floor->pack()), saved);
}

// The same dictionary is loaded twice, so unpack may neither use it up nor change it. The second
// load starts from a floor that is already filled and has to clear it by itself.
TEST_F(GameMapRecordTest, ASecondLoadReplacesTheFirstEverywhere)
{
    buildRing();
    engine::Dictionary* record = readBack(floor->pack());
    floor->clearDungeon();
    ASSERT_TRUE(floor->unpack(record));
    const std::set<unsigned> first = floorKeys();

    ASSERT_TRUE(floor->unpack(record));
    // The first load's entities left the registry with the lists: nothing is held twice.
    expectConsistentBookkeeping();
    for (unsigned key : first) {
        SCOPED_TRACE(key);
        EXPECT_EQ(EntityMgr::singleton()->findEntity(key), nullptr);
    }
    const std::set<unsigned> second = floorKeys();
    // Two monsters and two objects, with no leftovers from the first load.
    EXPECT_EQ(second.size(), 4u);
    for (unsigned key : second)
        EXPECT_EQ(first.count(key), 0u) << key;
    EXPECT_NE(floor->getTile(22, 21).occupant, 0u);
    EXPECT_NE(floor->getTile(21, 23).occupant, 0u);
}

TEST_F(GameMapRecordTest, TheRecordsShape)
{
    buildRing();
    MapTile wall;
    wall.kind = MAP_TILE_WALL;
    // This tile lies far outside the ring. Finding it in the record shows that the whole grid is
    // written and not only the area in use.
    floor->setTile(50, 50, wall);
    floor->setNextID(0);
    engine::Dictionary* record = readBack(floor->pack());
    ASSERT_NE(record, nullptr);

    engine::Array* tiles = record->arrayForKey("tiles");
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->count(), 10000u);
    // Tiles are stored row by row, 100 to a row, at row * 100 + col. The wall at (50, 50) is entry
    // 5050, and the floor tile (21, 22) is entry 2221.
    EXPECT_EQ(tiles->stringAtIndex(5050), "1");
    EXPECT_EQ(tiles->stringAtIndex(22 * 100 + 21), "2");
    // Without a kept next floor the template's first one is written.
    EXPECT_EQ(record->valueForKey("next"), "1002");
    EXPECT_EQ(record->valueForKey("open"), "1");
    EXPECT_EQ(record->arrayForKey("mons")->count(), 2u);
    EXPECT_EQ(record->arrayForKey("objs")->count(), 2u);
    // A floor without triggers leaves the key out altogether instead of writing an empty list, so
    // readers have to cope with its absence.
    EXPECT_FALSE(record->hasKey("trigs"));
}

// A player standing on the exit is saved on a free neighbour. The left tile wins over the right
// one when both are free, walls and monsters block a tile, and with no free neighbour the exit
// itself is saved.
TEST_F(GameMapRecordTest, APlayerOnTheExitIsSavedBesideIt)
{
    struct Case {
        const char* name;
        std::vector<std::string> picture; // 'X' the exit with the player, 'M' a monster on floor
        TileCoord saved; // relative to the exit
    };
    const Case cases[] = {
        { "left free", { ".X." }, TileCoord(-1, 0) },
        { "wall on the left", { "#X." }, TileCoord(1, 0) },
        { "monster on the left", { "MX." }, TileCoord(1, 0) },
        { "only below", { "#X#", " . " }, TileCoord(0, -1) },
        { "only above", { " . ", "#X#", " # " }, TileCoord(0, 1) },
        { "walled in", { " # ", "#X#", " # " }, TileCoord(0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the picture with the letters replaced by floor, since 'X' and 'M' serve this
        // test only and are not meant for paint.
        std::vector<std::string> floorOnly = c.picture;
        TileCoord exit;
        std::vector<TileCoord> monsters;
        const int height = int(c.picture.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < int(c.picture[size_t(y)].size()); ++x) {
                char& ch = floorOnly[size_t(y)][size_t(x)];
                // The picture is read from the top while rows count upwards, hence the reversal.
                // In "only above" the height is 3 and 'X' is at x = 1, y = 1, which gives column
                // 31 and row 30 + 3 - 1 - 1 = 31.
                const TileCoord tile(30 + x, 30 + height - 1 - y);
                if (ch == 'X')
                    exit = tile;
                if (ch == 'M')
                    monsters.push_back(tile);
                if (ch == 'X' || ch == 'M')
                    ch = '.';
            }
        }
        paint(TileCoord(30, 30), floorOnly);
        floor->setTemplate(EntityMgr::singleton()->getTemplate<MapTemplate>(1001));
        floor->setPassTile(exit);
        for (const TileCoord& tile : monsters)
            ASSERT_NE(floor->addRandomMonster(1001, 1, 1, tile), nullptr);
        // The player steps onto the exit last, when tiles, exit and monsters are all in place for
        // pack to judge the neighbours.
        player->setTilePosition(exit, true);

        engine::Dictionary* record = readBack(floor->pack());
        ASSERT_NE(record, nullptr);
        // The expected offset is added to the exit. For "left free" the exit is (31, 30) and the
        // saved tile is (30, 30).
        EXPECT_EQ(TileCoord(record->intForKey("mycol"), record->intForKey("myrow")),
            TileCoord(exit.col + c.saved.col, exit.row + c.saved.row));
    }
}

TEST_F(GameMapRecordTest, TriggersAreSavedOnlyWhenThereAreAny)
{
    buildRing();
    engine::Dictionary* record = readBack(floor->pack());
    ASSERT_NE(record, nullptr);
    auto* triggers = engine::Array::create();
    const char* const names[] = { "hall", "gate" };
    for (const char* name : names) {
        // These triggers are made only to be packed. They are never registered, and the release
        // below pairs with this new, so the record holds nothing but their values.
        auto* trigger = new MapTrigger();
        trigger->setKeyName(name);
        // Makes "hall" repeatable and "gate" not, so both settings pass through the record.
        trigger->setRepeatable(name[0] == 'h');
        trigger->setMapPosition(engine::Vec2(2100, 2100));
        trigger->setSize(engine::Size(300, 100));
        // Each packed trigger goes through JSON text as well, so the list holds text values like
        // the rest of the record.
        triggers->addObject(readBack(trigger->pack()));
        trigger->release();
    }
    record->setObject(triggers, "trigs");

    ASSERT_TRUE(floor->unpack(record));
    MapTrigger* hall = floor->findTriggerWithName("hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(hall->getIndexKey()), hall);
    EXPECT_TRUE(hall->isRepeatable());
    EXPECT_FLOAT_EQ(hall->getSize().width, 300);
    ASSERT_NE(floor->findTriggerWithName("gate"), nullptr);
    // The two triggers are registered in addition to the monsters and objects, and the check is
    // told to expect them.
    expectConsistentBookkeeping(2);
    EXPECT_EQ(readBack(floor->pack())->arrayForKey("trigs")->count(), 2u);

    // A record without lists leaves the floor without entities, and none of the old ones registered.
    record->removeObjectForKey("trigs");
    record->removeObjectForKey("mons");
    record->removeObjectForKey("objs");
    // The entities of the load above are still on the floor here, so missing lists must count as
    // empty ones and not as a reason to keep what is there.
    ASSERT_TRUE(floor->unpack(record));
    EXPECT_EQ(floor->getMonsterCount(), 0);
    EXPECT_EQ(floor->findTriggerWithName("hall"), nullptr);
    EXPECT_EQ(floor->getTile(22, 21).occupant, 0u);
    expectConsistentBookkeeping();
}

// The state of a loaded monster depends on the content of its floor's template: content 3 brings
// it back hidden, content 2 standing. The record is the same kind in both cases.
TEST_F(GameMapRecordTest, MonstersOfAHiddenBossFloorComeBackOutOfPlay)
{
    struct Case {
        const char* id;
        const char* content;
        UnitState state;
    };
    const Case cases[] = { { "1098", "3", UnitState::HIDE }, { "1099", "2", UnitState::STAND } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("content ") + c.content);
        // The template is added under its own ID before packing, because unpack looks the map up
        // by the ID in the record and refuses one it does not know.
        MapTemplate* temp = addMapTemplate({ { "ID", c.id }, { "Generate", "2" }, { "Content", c.content },
            { "Level", "5" }, { "Width", "1" }, { "NextMap", "1001" } });
        paint(TileCoord(20, 20), kRing);
        floor->setTemplate(temp);
        ASSERT_NE(floor->addRandomMonster(1001, 4, 5, TileCoord(22, 21)), nullptr);
        engine::Dictionary* record = readBack(floor->pack());
        ASSERT_TRUE(floor->unpack(record));
        // Without a monster the callback below would never run and the state would go unchecked.
        ASSERT_EQ(floor->getMonsterCount(), 1);
        floor->forEachMonster([&c](Monster* monster) {
            EXPECT_EQ(monster->getState(), c.state);
            return true;
        });
    }
}

// Each case breaks the map ID or the tile list, and the tile list has to hold exactly 10,000
// entries: one more or one fewer is refused.
TEST_F(GameMapRecordTest, ABadRecordIsRefusedWhole)
{
    buildRing();
    const std::string saved = textOf(floor->pack());
    const size_t registered = EntityMgr::singleton()->getEntityCount();

    struct Case {
        const char* name;
        void (*spoil)(engine::Dictionary*);
    };
    const Case cases[] = {
        { "unknown map", [](engine::Dictionary* d) { d->setString("mid", "4242"); } },
        { "no map id", [](engine::Dictionary* d) { d->removeObjectForKey("mid"); } },
        { "no tiles", [](engine::Dictionary* d) { d->removeObjectForKey("tiles"); } },
        { "tiles not a list", [](engine::Dictionary* d) { d->setString("tiles", "2"); } },
        { "10,001 tiles", [](engine::Dictionary* d) { d->arrayForKey("tiles")->addString("2"); } },
        { "9,999 tiles", [](engine::Dictionary* d) { d->arrayForKey("tiles")->removeObjectAtIndex(0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Dictionary* record = readBack(floor->pack());
        ASSERT_NE(record, nullptr);
        // A different floor would show if anything were taken from the record.
        record->setInt("boss", 7);
        record->setInt("mycol", 25);
        // Every tile becomes a wall, so that even a single tile taken over before the refusal
        // would change the packed text.
        record->arrayForKey("tiles")->removeAllObjects();
        for (int i = 0; i < 10000; ++i)
            record->arrayForKey("tiles")->addString("1");
        // Spoiling comes after the refill. The other way round, the refill would repair a tile
        // list that is one entry too long or too short.
        c.spoil(record);

        testing_support::OutputMaskGuard loud(kErrorsOnly);
        // A fresh capture for each case, so that an error logged by an earlier one cannot pass for
        // this one's.
        engine::LogCapture log;
        EXPECT_FALSE(floor->unpack(record));
        EXPECT_TRUE(log.contains("(ERROR)")) << "the refusal is not logged";
        EXPECT_EQ(textOf(floor->pack()), saved);
        // Entities made while reading a record that is then refused would raise this count.
        EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), registered);
        EXPECT_EQ(player->getTilePosition(), TileCoord(21, 22));
    }

    testing_support::OutputMaskGuard loud(kErrorsOnly);
    engine::LogCapture log;
    // A null record is refused in the same way, with the failed check named in the log and the
    // floor unchanged.
    EXPECT_FALSE(floor->unpack(nullptr));
    EXPECT_TRUE(log.contains("check failed: dict"));
    EXPECT_EQ(textOf(floor->pack()), saved);
}

// Faults in the map ID, the tiles, the number of entries or an entry's kind refuse the whole
// record. Numbers out of range are clamped instead, and wrongly typed optional values read as
// absent.
TEST_F(GameMapRecordTest, HostileValuesAreClampedOrTheRecordIsRefused)
{
    buildRing();
    const std::string saved = textOf(floor->pack());
    const size_t registered = EntityMgr::singleton()->getEntityCount();

    // A list of n copies of the record's first entry of that list.
    auto copies = [](engine::Dictionary* d, const char* key, int n) {
        // The list refers to one dictionary n times instead of copying it, which keeps a list of
        // 50,000 entries cheap to build.
        engine::Dictionary* first = d->arrayForKey(key)->dictAtIndex(0);
        auto* list = engine::Array::create();
        for (int i = 0; i < n; ++i)
            list->addObject(first);
        d->setObject(list, key);
    };
    // Refused cases leave expect empty, and calling an empty std::function throws, so the loop
    // must not reach that call for them. The members are std::function and not plain pointers
    // because some of the lambdas capture.
    struct Case {
        const char* name;
        std::function<void(engine::Dictionary*)> spoil;
        bool taken;
        std::function<void()> expect;
    };
    const Case cases[] = {
        { "map id of the wrong kind", [](engine::Dictionary* d) { d->setObject(engine::Array::create(), "mid"); },
            false, {} },
        { "a tile of no kind",
            [](engine::Dictionary* d) { replaceAt(d->arrayForKey("tiles"), 7, engine::String::create("7")); }, false,
            {} },
        { "a tile that is no number",
            [](engine::Dictionary* d) { replaceAt(d->arrayForKey("tiles"), 7, engine::Dictionary::create()); }, false,
            {} },
        { "50,000 map objects", [&copies](engine::Dictionary* d) { copies(d, "objs", 50000); }, false, {} },
        { "10,001 monsters", [&copies](engine::Dictionary* d) { copies(d, "mons", 10001); }, false, {} },
        { "a monster of no kind",
            [](engine::Dictionary* d) { d->arrayForKey("mons")->dictAtIndex(1)->setString("id", "4242"); }, false, {} },
        { "a monster that is no object",
            [](engine::Dictionary* d) { replaceAt(d->arrayForKey("mons"), 1, engine::String::create("1")); }, false,
            {} },
        { "a map object of no kind",
            [](engine::Dictionary* d) { d->arrayForKey("objs")->dictAtIndex(0)->setString("t", "38"); }, false, {} },
        { "tiles outside the grid",
            [](engine::Dictionary* d) {
                // Coordinates are clamped one by one to 0 to 99. The player's column becomes 99,
                // the boss column 0 and the exit column 99, while the first monster keeps row 21
                // and lands on (0, 21).
                d->setString("mycol", "2147483647");
                d->setString("bossx", "-1");
                d->setString("pcol", "100");
                d->arrayForKey("mons")->dictAtIndex(0)->setString("x", "-2147483648");
            },
            true,
            [this] {
                EXPECT_EQ(player->getTilePosition().col, 99);
                EXPECT_EQ(floor->getBossPosition().col, 0);
                EXPECT_EQ(floor->getPassTile().col, 99);
                EXPECT_NE(floor->getTile(0, 21).occupant, 0u);
            } },
        { "rates and fields beyond their range",
            [](engine::Dictionary* d) {
                // The two rates are cut to 10,000, the resistance change to -10,000,000 and the
                // negative width to 0.
                d->setString("uprate", "1e30");
                d->setString("resmod", "-2147483648");
                d->setString("fieldw", "-5");
                d->arrayForKey("mons")->dictAtIndex(0)->setString("rate", "1e38");
            },
            true,
            [this] {
                EXPECT_FLOAT_EQ(floor->getUpRate(), 10000);
                EXPECT_EQ(floor->getResistModification(), -10000000);
                EXPECT_FLOAT_EQ(floor->getRealRield().size.width, 0);
                Monster* first = EntityMgr::singleton()->getEntity<Monster>(floor->getTile(22, 21).occupant);
                ASSERT_NE(first, nullptr);
                EXPECT_FLOAT_EQ(first->getRate(), 10000);
                // Guards against a huge rate driving the derived health to zero or below.
                EXPECT_GT(first->getMaxHP(), 0);
                expectConsistentBookkeeping();
            } },
        { "a second monster on a tile that the first holds stands on the nearest free one",
            [](engine::Dictionary* d) {
                engine::Dictionary* first = d->arrayForKey("mons")->dictAtIndex(0);
                engine::Dictionary* second = d->arrayForKey("mons")->dictAtIndex(1);
                // Both monsters now claim (22, 21). The square around it starts with row 20, which
                // is all wall, and continues with (21, 21), which is floor and free, so the second
                // monster goes there.
                second->setString("x", first->valueForKey("x"));
                second->setString("y", first->valueForKey("y"));
            },
            true,
            [this, &saved] {
                // Neither monster may be dropped because of the clash, so the count is held
                // against the undamaged record.
                EXPECT_EQ(std::size_t(floor->getMonsterCount()),
                    testing_support::recordOfText(saved)->arrayForKey("mons")->count());
                // (22, 21) is taken; the first free floor tile of the square around it, rows first.
                EXPECT_NE(EntityMgr::singleton()->getEntity<Monster>(floor->getTile(22, 21).occupant), nullptr);
                EXPECT_NE(EntityMgr::singleton()->getEntity<Monster>(floor->getTile(21, 21).occupant), nullptr);
                expectConsistentBookkeeping();
            } },
        { "values of the wrong kind read as absent",
            [](engine::Dictionary* d) {
                // An optional value of the wrong type falls back to its empty state, whereas the
                // same mistake in the map ID refuses the record.
                d->setObject(engine::Dictionary::create(), "open");
                d->setObject(engine::Array::create(), "boss");
                d->setObject(engine::Array::create(), "mons");
            },
            true,
            [this] {
                EXPECT_FALSE(floor->isOpened());
                EXPECT_EQ(floor->getBossID(), 0u);
                EXPECT_EQ(floor->getMonsterCount(), 0);
                expectConsistentBookkeeping();
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor->clearDungeon();
        player->setTilePosition(TileCoord(21, 22), true);
        // Each case spoils its own dictionary, parsed anew from the saved text, so that no damage
        // carries over to the next case.
        engine::Dictionary* source = testing_support::recordOfText(saved);
        ASSERT_NE(source, nullptr);
        c.spoil(source);
        testing_support::OutputMaskGuard quiet(0);
        if (!c.taken) {
            // The floor as it was before, held elsewhere: a refused record changes none of it.
            ASSERT_TRUE(floor->unpack(testing_support::recordOfText(saved)));
            // Moves the player off the tile kept in the record. If a refused record still placed
            // the player, the check on (23, 22) would fail.
            player->setTilePosition(TileCoord(23, 22), true);
            const size_t before = EntityMgr::singleton()->getEntityCount();
            const std::string held = textOf(floor->pack());
            EXPECT_FALSE(floor->unpack(source));
            EXPECT_EQ(textOf(floor->pack()), held);
            EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), before);
            EXPECT_EQ(player->getTilePosition(), TileCoord(23, 22));
            continue;
        }
        ASSERT_TRUE(floor->unpack(source));
        // Runs before the second load, so it sees the result of the spoiled record itself.
        c.expect();
        // What was read packs into a record that reads back the same.
        const std::string once = textOf(floor->pack());
        // Loading the clamped floor's own record must give the same text again, so clamping has
        // settled after one pass and repeated saving does not shift any value.
        ASSERT_TRUE(floor->unpack(readBack(floor->pack())));
        EXPECT_EQ(textOf(floor->pack()), once);
    }
    floor->clearDungeon();
    // With the floor cleared, no more entities may be registered than the ring had at the start. A
    // higher number would mean that one of the loads left some behind.
    EXPECT_LE(EntityMgr::singleton()->getEntityCount(), registered);
}

// A record names its map through the template, so pack gives null and logs the failed check when
// there is none, even though the tiles are in place.
TEST_F(GameMapRecordTest, AFloorWithoutTemplateWritesNoRecord)
{
    paint(TileCoord(20, 20), kRing);
    floor->setTemplate(nullptr);
    testing_support::OutputMaskGuard loud(kErrorsOnly);
    engine::LogCapture log;
    EXPECT_EQ(floor->pack(), nullptr);
    EXPECT_TRUE(log.contains("check failed: _temp"));
}

} // namespace
