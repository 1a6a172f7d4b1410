/*
 * Checks how equipment and consumables are built, drawn, described, saved and read back, with a
 * text table and template rows set up afresh for each test. Items come from a bare type, from a
 * template id with a small dictionary, or from a saved record, and the record tests send them
 * through pack, reread and createWithSaveData before comparing. Templates, registered gems,
 * strings and the random source live in process-wide objects, so a test that adds rows or counts
 * entities works on shared state. Later tests feed spoiled records and extreme numbers through the
 * same path and expect either a clamped item or null.
 */
#include "src/model/player/Item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/PlayerFixture.h"
#include "support/records.h"

namespace
{

using testing_support::reread;

using player_fixture::PlayerFixture;

// The description carries printf directives of its own: they must come out as written.
const char* const kStrings = "Strings\n"
                             "ID\tContent-en\n"
                             "it_potion_desc\tHeals <p1>, then <p1> again %s 100%%\n"
                             "effect_5\tLife +<p1>\n"
                             "effect_23\tCritical +<p1>\n"
                             "effect_1000\tStrike +<p1>\n"
                             "attr_name_3\tAttack\n"
                             "attr_name_19\tSpeed\n"
                             "package_027\tEmpty socket\n";

// Adds the string table and one drawing helper to PlayerFixture. makePiece, makeStack,
// makeDrawnPiece and addEquipmentTemplate are used here without being defined here, as inherited
// helpers.
class ItemTest : public PlayerFixture
{
protected:
    // The string table is in place before PlayerFixture::SetUp runs. ASSERT_TRUE returns from this
    // function when it fails, so an unreadable table also leaves the base set-up undone.
    void SetUp() override
    {
        _folder.write("data/string.csv", kStrings);
        // The suffix "-en" matches the end of the "Content-en" column heading, which holds the
        // texts that the description tests expect.
        ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
        PlayerFixture::SetUp();
    }

    // Builds a piece of template 50 the way a new drop is made, with its level and effects settled
    // during creation. The result is null when creation fails or yields another class, so callers
    // check it before use.
    static Equipment* makeDrawn(int level)
    {
        engine::Dictionary* data = engine::Dictionary::create();
        // The id goes in twice, as an argument and in the dictionary. Creation reads the
        // dictionary's one too: a test further down passes 20 with a dictionary that says 500 and
        // gets null.
        data->setString("id", "50");
        data->setString("lv", std::to_string(level));
        return dynamic_cast<Equipment*>(Item::createWithIDAndData(50, data));
    }
};

// A type number alone decides the class. An item made this way has no template yet, so nothing
// that reads its row may be called on it.
TEST_F(ItemTest, KindsMakeTheirClass)
{
    struct Case {
        ItemType type;
        const char* expected; // null: no item
    };
    // The refused types sit right beside accepted ones: 25 follows 24, 48 lies between 47 and 50,
    // and 51 follows 50. Widening a range by one shows up here.
    const Case cases[] = { { 10, "Equipment" }, { 12, "Equipment" }, { 24, "Equipment" }, { 32, "Equipment" },
        { 40, "Consumable" }, { 47, "Consumable" }, { 50, "Consumable" }, { 48, nullptr }, { 51, nullptr },
        { 25, nullptr }, { -10, nullptr } };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        Item* item = Item::createWithType(c.type);
        if (!c.expected) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->realType(), c.expected);
        EXPECT_EQ(item->getTemplate(), nullptr);
    }
    Item* first = Item::createWithType(40);
    Item* second = Item::createWithType(40);
    // Keys grow with each item made. The registry finds entities by this key, so two live items
    // must not share one.
    EXPECT_LT(first->getIndexKey(), second->getIndexKey());
}

TEST_F(ItemTest, UsagesThatWorkInTheTower)
{
    ConsumableTemplate temp;
    // The loop runs past both ends of the accepted usages. 0, 6, 8, 12 and 14 to 16 must be
    // refused, and the gaps mean that a simple range check would not do.
    for (int usage = 0; usage <= 16; ++usage) {
        temp.setUsage(usage);
        bool expected = (usage >= 1 && usage <= 5) || usage == 7 || (usage >= 9 && usage <= 11) || usage == 13;
        EXPECT_EQ(temp.canUseInTower(), expected) << "usage " << usage;
    }
}

TEST_F(ItemTest, TemplatesAreFiledForBothLookups)
{
    EntityMgr* mgr = EntityMgr::singleton();
    // A row can be found under its own class and under ItemTemplate. Asking for 500, a consumable,
    // as an EquipmentTemplate gives null and not a wrongly cast row.
    ASSERT_NE(mgr->getTemplate<ItemTemplate>(10), nullptr);
    ASSERT_NE(mgr->getTemplate<ItemTemplate>(500), nullptr);
    EXPECT_EQ(mgr->getTemplate<EquipmentTemplate>(500), nullptr);
    EquipmentTemplate* helm = mgr->getTemplate<EquipmentTemplate>(20);
    ASSERT_NE(helm, nullptr);
    EXPECT_TRUE(helm->isTypeOf("ItemTemplate"));
    // The equip type is derived from the row's item type and not from its id: templates 20, 30 and
    // 11 give 1, 6 and 0.
    EXPECT_EQ(helm->getEquipType(), 1);
    EXPECT_EQ(mgr->getTemplate<EquipmentTemplate>(30)->getEquipType(), 6);
    EXPECT_EQ(mgr->getTemplate<EquipmentTemplate>(11)->getEquipType(), 0);
    // An empty cell is 0, not the default of 100.
    EXPECT_EQ(helm->getAttackSpeedMult(), 0);
    // A consumable takes its stack limit from its row, here 10, while a piece of equipment has a
    // limit of 1.
    EXPECT_EQ(mgr->getTemplate<ConsumableTemplate>(500)->getOverlap(), 10);
    EXPECT_EQ(helm->getOverlap(), 1);
}

// addCount returns the units it really moved, not the units asked for, so a caller can tell what
// is left over. The sign of the result follows the request.
TEST_F(ItemTest, ConsumableCountsStayWithinTheirStack)
{
    struct Case {
        unsigned templateId;
        int start;
        int add;
        int taken;
        int after;
    };
    // With a limit of 10, a stack of 8 offered 5 takes 2 and ends at 10. A stack of 12 has no
    // room: the result is 0, not the -2 that limit minus count would give.
    const Case cases[] = {
        { 502, 1, 3, 0, 1 }, // never stacks
        { 500, 8, 5, 2, 10 }, // fills up
        { 500, 8, -3, -3, 5 }, // removes
        { 500, 12, 5, 0, 12 }, // an oversized entry keeps its units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.templateId) + " " + std::to_string(c.start) + std::to_string(c.add));
        Consumable* stack = makeStack(c.templateId, c.start);
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->addCount(c.add), c.taken);
        EXPECT_EQ(stack->getCount(), c.after);
    }
    Item* piece = makePiece(20);
    // Equipment answers as if it had taken all 5 units, yet its count stays 1. The return value of
    // addCount therefore says nothing about the count of a piece.
    EXPECT_EQ(piece->addCount(5), 5);
    EXPECT_EQ(piece->getCount(), 1);

    Consumable* stack = makeStack(500, 7);
    stack->setDisplayCount(2);
    EXPECT_EQ(stack->getDisplayCount(), 2);
    // A negative display count cancels the override, and the getter goes back to the real count of
    // 7.
    stack->setDisplayCount(-1);
    EXPECT_EQ(stack->getDisplayCount(), 7);
}

TEST_F(ItemTest, ConsumableDescriptionShowsDataAsWritten)
{
    Consumable* potion = makeStack(500, 1);
    // Both <p1> marks are replaced by the same parameter. The %s and the doubled percent sign come
    // out unchanged, which would fail if the text were ever used as a printf format.
    EXPECT_EQ(potion->getAdvancedDescription(), "Heals 3, then 3 again %s 100%%");
    Consumable* gem = makeStack(501, 1);
    // Gem 501 starts with one affix, effect 5, whose parameter is 0. Other tests rely on this when
    // they expect "Life +0" or count the effects of a gem.
    ASSERT_EQ(gem->getAffixCount(), 1);
    EXPECT_EQ(gem->getAdvancedDescription(), "Life +0");
}

TEST_F(ItemTest, ConsumableRecordRoundTripsWithItsOwnEffects)
{
    Consumable* gem = makeStack(501, 4);
    gem->setLocked(true);
    // The packed record is read back before use, so the item is rebuilt from what a save would
    // hold and not from the live dictionary.
    engine::Dictionary* record = reread(gem->pack());
    // The flag is written even when it is false, so its presence and its value are checked apart.
    EXPECT_TRUE(record->hasKey("onlyel"));
    EXPECT_FALSE(record->boolForKey("onlyel"));
    EXPECT_TRUE(record->boolForKey("new"));
    Item* copy = Item::createWithSaveData(record);
    ASSERT_NE(copy, nullptr);
    // A loaded item gets a key of its own. The key is not part of the comparison below, or the two
    // JSON texts could not be equal.
    EXPECT_NE(copy->getIndexKey(), gem->getIndexKey());
    EXPECT_EQ(copy->getCount(), 4);
    EXPECT_TRUE(copy->isLocked());
    // Comparing the packed texts covers each field that pack writes, including ones that this test
    // does not name.
    EXPECT_EQ(copy->pack()->generateJsonString(), gem->pack()->generateJsonString());

    // Records without these keys must still load: no affix list means no affixes, and an absent
    // flag reads as false.
    record->removeObjectForKey("affix");
    record->removeObjectForKey("new");
    record->removeObjectForKey("lock");
    auto* bare = dynamic_cast<Consumable*>(Item::createWithSaveData(record));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getAffixCount(), 0);
    EXPECT_FALSE(bare->isNew());
    EXPECT_FALSE(bare->isLocked());

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    // The record keeps its kind, so loading gets as far as the consumable lookup and fails there,
    // with the id in the message. A null record is stopped earlier by the dictionary check.
    record->setString("id", "4242");
    EXPECT_EQ(Item::createWithSaveData(record), nullptr);
    EXPECT_EQ(Item::createWithSaveData(nullptr), nullptr);
    EXPECT_TRUE(log.contains("item record: no consumable 4242"));
    EXPECT_TRUE(log.contains("check failed: dict"));
}

// Returning false from the callback ends the walk over the affixes but not the visit to the
// special effect. Code that searches with this walk must expect one more call after its false.
TEST_F(ItemTest, AffixWalkGoesOnToTheSpecialEffect)
{
    Consumable* gem = makeStack(501, 1);
    engine::Dictionary* record = reread(gem->pack());
    auto* affixes = engine::Array::create();
    // An affix is saved as effect id, first parameter and second parameter, parted by commas. The
    // special effect uses the same form under its own key.
    affixes->addString("5,10,0");
    affixes->addString("9,3,0");
    record->setObject(affixes, "affix");
    record->setString("spec", "23,2,0");
    auto* copy = dynamic_cast<Consumable*>(Item::createWithSaveData(record));
    ASSERT_NE(copy, nullptr);
    std::vector<std::pair<unsigned, bool>> visited;
    copy->forEachAffix([&](EquipEffect* effect, bool special) {
        visited.emplace_back(EffectIDOf(effect), special);
        return false;
    });
    // Two visits: affix 5, whose false skips affix 9, and then special effect 23 with the flag
    // set.
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[0], std::make_pair(5u, false));
    EXPECT_EQ(visited[1], std::make_pair(23u, true));
    // The string table has no text for effect 9, so its key is shown in place of a description.
    // The special effect comes last, in its own colour.
    EXPECT_EQ(copy->getAdvancedDescription(), "Life +10\neffect_9\n<cr=200,0,255>Critical +2<cr=def>");
}

// The requested level is brought into the range that template 50 allows, 5 to 30. A request of 1
// becomes 5, 12 stays, and 40 becomes 30.
TEST_F(ItemTest, NewPiecesClampTheirLevelAndDrawTheirBaseEffects)
{
    struct Case {
        int requested;
        int level;
    };
    for (const Case& c : { Case { 1, 5 }, Case { 12, 12 }, Case { 40, 30 } }) {
        SCOPED_TRACE(c.requested);
        Equipment* piece = makeDrawn(c.requested);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->getAttribLevel(), c.level);
        EXPECT_EQ(piece->getQuality(), 2);
        EXPECT_TRUE(piece->isNew());
        ASSERT_EQ(piece->getBaseCount(), 1);
        EXPECT_EQ(EffectIDOf(piece->getBaseWithIndex(0)), 9u);
    }
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    // Calling initWithData directly shows the failure at its source: it returns false, which the
    // create functions turn into null.
    EXPECT_FALSE(Equipment().initWithData(nullptr));
    EXPECT_TRUE(log.contains("check failed: dict"));
}

// A row whose level requirement lies above its attribute level limit: a new piece stays at the
// limit, and keeps that level across a save.
TEST_F(ItemTest, ANewPieceNeverPassesItsAttributeLevelLimit)
{
    // The requirement of 30 lies above the limit of 20, so the two bounds contradict each other
    // and the order of clamping matters. The limit has to be applied last: a request of 1 must not
    // end at 30.
    addEquipmentTemplate({ { "ID", "60" }, { "ItemName", "eq_odd" }, { "Type", "20" }, { "Quality", "2" },
        { "LevelReq", "30" }, { "AttrLvUpLmt", "20" } });
    for (int requested : { 1, 25, 40 }) {
        SCOPED_TRACE(requested);
        engine::LogCapture log;
        Equipment* piece = makeDrawnPiece(60, requested);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->getAttribLevel(), 20);
        auto* copy = dynamic_cast<Equipment*>(Item::createWithSaveData(reread(piece->pack())));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getAttribLevel(), 20);
        // The saved level is exactly the limit, so loading has nothing to cut and must not report
        // it.
        EXPECT_FALSE(log.contains("above the limit"));
    }
}

// Gives the piece one of each thing a record can hold: a base effect, a recast affix, a special
// effect, two levels and a gem. Distinct numbers let the checks tell them apart after loading.
TEST_F(ItemTest, EquipmentRecordRoundTripsWithAffixesAndGems)
{
    Equipment* piece = makePiece(10);
    piece->addBaseEffect(EquipEffect::create(1, 12, 0));
    EquipEffect* affix = EquipEffect::create(5, 30, 0);
    affix->setRecastCount(2);
    piece->addAffix(affix);
    piece->addSpecial(EquipEffect::create(23, 4, 0));
    piece->setIntensifyLevel(6);
    piece->setAttribLevel(10);
    // The gem goes into socket 1 and leaves socket 0 empty. A loader that packed gems together
    // from the front would lose the position.
    piece->inlayGemWithIndex(makeStack(501, 1), 1);
    engine::Dictionary* record = reread(piece->pack());
    auto* copy = dynamic_cast<Equipment*>(Item::createWithSaveData(record));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAffixWithIndex(0)->getRecastCount(), 2);
    ASSERT_NE(copy->getGemWithIndex(1), nullptr);
    // Loading a piece also registers its gems, so they can be found by key although nobody added
    // them by hand.
    EXPECT_EQ(EntityMgr::singleton()->findEntity(copy->getGemWithIndex(1)->getIndexKey()), copy->getGemWithIndex(1));
    // The first flag counts base effects, the second counts affixes and the special effect. Effect
    // 1 gives 12 attack under the first flag alone; the 30 of affix 5 and the 4 of special effect
    // 23 appear under the second.
    EXPECT_EQ(copy->getAttribBenefit(nullptr, ATTRIB_ATTACK, true, false), 12);
    EXPECT_EQ(copy->getAttribBenefit(nullptr, ATTRIB_MAX_HP, true, false), 0);
    EXPECT_EQ(copy->getAttribBenefit(nullptr, ATTRIB_MAX_HP, false, true), 30);
    EXPECT_EQ(copy->getAttribBenefit(nullptr, ATTRIB_CRITICAL, false, true), 4);
    EXPECT_EQ(copy->pack()->generateJsonString(), piece->pack()->generateJsonString());

    // Saved above a limit lowered since: the level comes down to it, the saved effects stay.
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    // Template 10 has an attribute level limit of 20, so a saved 25 is cut to 20 and reported. The
    // effects are taken from the record and not drawn again for the new level.
    record->setString("atlv", "25");
    auto* clamped = dynamic_cast<Equipment*>(Item::createWithSaveData(record));
    ASSERT_NE(clamped, nullptr);
    EXPECT_EQ(clamped->getAttribLevel(), 20);
    ASSERT_EQ(clamped->getAffixCount(), 1);
    EXPECT_EQ(clamped->getAffixWithIndex(0)->getParam1(), 30);
    EXPECT_EQ(clamped->getAffixWithIndex(0)->getRecastCount(), 2);
    EXPECT_EQ(clamped->getBaseCount(), 1);
    EXPECT_EQ(clamped->getSpecialCount(), 1);
    EXPECT_TRUE(log.contains("equip[10]: saved attribute level 25 above the limit 20, kept at the limit"));
}

// The usable sockets come from one of two values. Ordinary piece 10 gains them at intensify levels
// 3 and 6; costume 40 ignores that level and gains them at qualities 3 and 4.
TEST_F(ItemTest, SocketsFollowTheIntensifyLevelOrTheCostumeQuality)
{
    struct Case {
        unsigned templateId;
        int intensify;
        int quality;
        int sockets;
    };
    // The rows sit on both sides of each step: 2 and 3, then 5 and 6. Costume 40 at intensify
    // level 6 but quality 2 still has none, and quality 5 adds nothing over 4.
    const Case cases[] = { { 10, 2, 2, 0 }, { 10, 3, 2, 1 }, { 10, 5, 2, 1 }, { 10, 6, 2, 2 }, { 10, 9, 2, 2 },
        { 40, 6, 2, 0 }, { 40, 0, 3, 1 }, { 40, 0, 4, 2 }, { 40, 0, 5, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.templateId) + "/" + std::to_string(c.intensify) + "/" + std::to_string(c.quality));
        Equipment* piece = makePiece(c.templateId);
        piece->setIntensifyLevel(c.intensify);
        piece->setQuality(c.quality);
        EXPECT_EQ(piece->getInlaySpace(), c.sockets);
    }
    Equipment* piece = makePiece(10);
    Consumable* gem = makeStack(501, 1);
    // Null has two meanings here. Index 3 is no socket and the gem is refused, while socket 0
    // accepts it and had nothing to give back. Only the gem count tells the two apart.
    EXPECT_EQ(piece->inlayGemWithIndex(gem, 3), nullptr);
    EXPECT_EQ(piece->getGemCount(), 0);
    EXPECT_EQ(piece->inlayGemWithIndex(gem, 0), nullptr);
    // Putting a gem into a taken socket returns the one it replaces, so the caller can put it back
    // in the bag.
    EXPECT_EQ(piece->inlayGemWithIndex(makeStack(501, 1), 0), gem);
}

TEST_F(ItemTest, CopiesHaveGemsOfTheirOwnAndWalksStopAtTheFirstFalse)
{
    Equipment* piece = makePiece(10);
    piece->addBaseEffect(EquipEffect::create(1, 1, 0));
    piece->addAffix(EquipEffect::create(5, 2, 0));
    piece->setRemouldCount(4);
    Consumable* gem = makeStack(501, 1);
    piece->inlayGemWithIndex(gem, 0);
    // The copy gets its own effect objects and its own gems, so changing it cannot reach the
    // original. The remould count is not carried over and starts at 0.
    Equipment* copy = Equipment::createWithOther(piece);
    ASSERT_NE(copy, nullptr);
    // A preview that takes a gem out of its copy leaves the original's gem where it was.
    Consumable* copiedGem = copy->getGemWithIndex(0);
    ASSERT_NE(copiedGem, nullptr);
    EXPECT_NE(copiedGem, gem);
    EXPECT_EQ(copiedGem->getTemplateID(), gem->getTemplateID());
    EXPECT_EQ(copiedGem->getAffixCount(), gem->getAffixCount());
    // Replaces the gem in the copy only. The original must still point to the very same gem object
    // afterwards.
    copy->inlayGemWithIndex(makeStack(500, 1), 0);
    EXPECT_EQ(piece->getGemWithIndex(0), gem);
    EXPECT_EQ(copy->getRemouldCount(), 0);
    EXPECT_NE(copy->getAffixWithIndex(0), piece->getAffixWithIndex(0));
    EXPECT_EQ(copy->getAffixWithIndex(0)->getParam1(), 2);

    int visits = 0;
    piece->forEachProperty([&](EquipEffect*) {
        ++visits;
        return false;
    });
    // The first false ends this walk completely, unlike the consumable's affix walk, which still
    // goes on to the special effect.
    EXPECT_EQ(visits, 1);
    visits = 0;
    piece->forEachProperty([&](EquipEffect*) {
        ++visits;
        return true;
    });
    // A full walk also enters the gems: one base effect, one affix and the gem's single affix make
    // 3.
    EXPECT_EQ(visits, 3);
}

// An item shows the icon of its template's picture, or the picture of its ten-thousand group when
// that file is missing; the gem's line of a piece shows the same icon.
TEST_F(ItemTest, IconsFallBackToTheGroupPictureWhenTheirOwnIsMissing)
{
    // This is the one icon file that the test creates. The other rows must therefore fall back to
    // a group picture.
    _folder.write("image/icon/item-400001.png", "png");
    struct Case {
        unsigned id;
        const char* iconID;
        const char* expected;
    };
    // Row 701 shows the fallback: 700001 divided by 10000 is group 70, and 70 + 1999 gives picture
    // 2069.
    const Case cases[] = {
        { 700, "400001", "image/icon/item-400001.png" },
        { 701, "700001", "image/icon/item-002069.png" },
        { 702, "", "image/icon/item-001999.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        engine::Dictionary* row = engine::Dictionary::create();
        row->setString("ID", std::to_string(c.id));
        row->setString("Type", "43");
        row->setString("IconID", c.iconID);
        row->setString("Affix1", "5");
        auto* temp = new ConsumableTemplate();
        temp->autorelease();
        ASSERT_TRUE(temp->initWithDataLine(row));
        // The template is filed under both names because the lookups by class and by ItemTemplate
        // are separate. Filing it once would leave one of them empty.
        EntityMgr::singleton()->addTemplate("ConsumableTemplate", temp);
        EntityMgr::singleton()->addTemplate("ItemTemplate", temp);
        Consumable* gem = makeStack(c.id, 1);
        ASSERT_NE(gem, nullptr);
        EXPECT_EQ(gem->getIconName(), c.expected);
        Equipment* sword = makePiece(10);
        // Level 3 opens the first socket. Without a usable socket the description would have no
        // line for the gem.
        sword->setIntensifyLevel(3);
        sword->inlayGemWithIndex(gem, 0);
        // The 5 is the length of "<img=". Comparing just this prefix leaves the scale and the
        // effect text out of the check.
        EXPECT_EQ(sword->getAdvancedDescription().substr(0, 5 + std::string(c.expected).size()),
            std::string("<img=") + c.expected);
    }
}

TEST_F(ItemTest, DescriptionsOfAPiece)
{
    Equipment* helm = makePiece(20);
    // A helmet without base effects has nothing to show, while the sword further down always has
    // its attack and speed lines.
    EXPECT_EQ(helm->getBasicDescription(), "");
    helm->addBaseEffect(EquipEffect::create(5, 40, 0));
    helm->addBaseEffect(EquipEffect::create(23, 2, 0));
    EXPECT_EQ(helm->getBasicDescription(), "Life +40\nCritical +2");
    Equipment* weaker = makePiece(20);
    weaker->addBaseEffect(EquipEffect::create(5, 50, 0));
    // The highlight marks a line where this piece is ahead. The other has no critical effect, so
    // that line is coloured; Life 40 against 50 is not ahead and gets the default colour.
    EXPECT_EQ(helm->getBasicCompareDescription(weaker), "<cr=def>Life +40\n<cr=90,190,0>Critical +2");

    Equipment* sword = makePiece(10);
    EXPECT_EQ(sword->getBasicDescription(), "Attack: 0 ~ 0\nSpeed: 65");
    // Effect 4 raises the upper end of the attack range, so 0 ~ 0 becomes 0 ~ 9. The speed is
    // equal on both swords and stays in the default colour.
    sword->addBaseEffect(EquipEffect::create(4, 9, 0));
    EXPECT_EQ(sword->getBasicCompareDescription(makePiece(10)), "<cr=90,190,0>Attack: 0 ~ 9\n<cr=def>Speed: 65");

    sword->setIntensifyLevel(3);
    EquipEffect* recast = EquipEffect::create(5, 7, 0);
    // A recast count gives the affix an icon in the description. The affixes and special effects
    // without one, on the rings below, show none.
    recast->setRecastCount(1);
    sword->addAffix(recast);
    // Level 3 opens one socket, and an open socket without a gem gets a line of its own. Once the
    // gem is in, that line is replaced by the gem's icon and effect.
    EXPECT_EQ(sword->getAdvancedDescription(),
        "<img=image/icon/item-000001.png#sl=0.3>Life +7\n<img=image/icon/item-000000.png#sl=0.3>Empty socket");
    sword->inlayGemWithIndex(makeStack(501, 1), 0);
    EXPECT_EQ(sword->getAdvancedDescription(),
        "<img=image/icon/item-000001.png#sl=0.3>Life +7\n<img=image/icon/item-001999.png#sl=0.3>Life +0");

    // Nobody has learned the skill, so its affix does not count.
    Equipment* ring = makePiece(30);
    ring->addAffix(EquipEffect::create(1000, 1, 0));
    EXPECT_EQ(ring->getAdvancedDescription(), "<cr=215,188,123>Strike +1<cr=def>");
    Equipment* plain = makePiece(30);
    plain->addSpecial(EquipEffect::create(23, 3, 0));
    // The special effect brings its own line break, so with no affixes before it the text starts
    // with an empty line.
    EXPECT_EQ(plain->getAdvancedDescription(), "\n<cr=200,0,255>Critical +3<cr=def>");
}

} // namespace

namespace
{

// The controller drops the template store while items may still be held (by the player, by the
// frame's pool): an item must keep reading its own row.
TEST_F(ItemTest, AnItemOutlivesTheTemplateStore)
{
    Equipment* piece = makeDrawn(3);
    ASSERT_NE(piece, nullptr);
    // This reference keeps the piece alive on its own and is given back at the end. The template
    // gets no such help: the piece itself must hold it once the store is emptied.
    piece->retain();
    const unsigned id = piece->getTemplateID();
    EntityMgr::singleton()->clearAllTemplates();
    EXPECT_EQ(piece->getTemplateID(), id);
    // A name that can still be read shows that the row itself is alive, not just an id that the
    // piece has stored.
    EXPECT_FALSE(piece->getTemplate()->getBasicName().empty());
    piece->release();
}

} // namespace

namespace
{

// The draws report what the scripts saw: a base value counts the base effects made before it, an
// affix's second parameter the affixes drawn before it.
const char* const kDrawScript = R"(
function CalEquipmentAttrib(e, id) return id * 100 + e.attr_lv + #e.base end
function CalEquipmentAffix(e, id) return id, #e.affix end
function CalEquipmentSpecial(t, id) return t, id end
)";

using Effects = std::vector<std::vector<int>>;

// Lists effects as id, first and second parameter, in the order the piece holds them. The count
// and the getter are passed as member pointers, so one loop serves base effects, affixes and
// special effects.
Effects effectsOf(const Equipment* piece, int (Equipment::*count)() const, EquipEffect* (Equipment::*at)(int) const)
{
    Effects list;
    for (int i = 0; i < (piece->*count)(); ++i) {
        EquipEffect* effect = (piece->*at)(i);
        list.push_back({ int(EffectIDOf(effect)), effect->getParam1(), effect->getParam2() });
    }
    return list;
}

TEST_F(ItemTest, PiecesDrawTheirEffectsFromTheTemplateAndTheScripts)
{
    // The scripts must be running before a piece is made, since creation calls them for the
    // parameters of each effect.
    startScripts(kDrawScript);
    struct Case {
        const char* name;
        std::map<std::string, std::string> cells;
        std::vector<uint32_t> draws;
        Effects bases;
        Effects affixes;
        Effects specials;
    };
    // Semicolons part the options of a list, commas the ids in one option. In the first case draw
    // 0 takes 5 from "5;9". "5,23;22" then loses its first option, because 5 is drawn, and gives
    // 22. "23;5" gives 23, and "22,4" has nothing left. The second parameters 0, 1, 2 count the
    // affixes made before.
    const Case cases[] = {
        { "an option whose first id was drawn is left out; a list left empty gives nothing",
            { { "Affix1", "5;9" }, { "Affix2", "5,23;22" }, { "Affix3", "23;5" }, { "Affix4", "22,4" },
                { "Specialization", "23,1000" } },
            { 0 }, { { 1, 107, 0 }, { 9, 908, 0 } }, { { 5, 5, 0 }, { 22, 22, 1 }, { 23, 23, 2 } },
            { { 23, 60, 23 }, { 1000, 60, 1000 } } },
        { "both ids of an option join the drawn set; an id further on in an option does not count",
            { { "Affix1", "9;22" }, { "Affix2", "5,23;22,4" }, { "Affix3", "23;4,5" }, { "Affix4", "5" } }, { 1 },
            { { 1, 107, 0 }, { 9, 908, 0 } }, { { 22, 22, 0 }, { 5, 5, 1 }, { 23, 23, 2 }, { 4, 4, 3 }, { 5, 5, 4 } },
            {} },
        { "no option lists and no base ids: nothing at all", { { "Base1", "" }, { "Base2", "" } }, { 0 }, {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> cells = { { "ID", "60" }, { "ItemName", "eq_test" }, { "Type", "10" },
            { "Quality", "3" }, { "LevelReq", "1" }, { "AttrLvUpLmt", "30" }, { "Base1", "1" }, { "Base2", "9" } };
        // The case's cells overwrite the common ones, which is how the last case blanks both base
        // columns.
        for (const auto& cell : c.cells)
            cells[cell.first] = cell.second;
        // Each case files a different row under the same id 60, so the row of the case before has
        // to go first.
        EntityMgr::singleton()->clearTemplatesWithType("EquipmentTemplate");
        addEquipmentTemplate(cells);
        std::size_t next = 0;
        // The list of draws starts over when it is used up, so a single value answers every draw
        // of the piece.
        engine::setRandomSource([&c, &next] { return c.draws[next++ % c.draws.size()]; });
        Equipment* piece = makeDrawnPiece(60, 7);
        ASSERT_NE(piece, nullptr);
        // With level 7, effect 1 gets 1 * 100 + 7 + 0 = 107. Effect 9 gets 900 + 7 + 1 = 908,
        // because the script already sees effect 1 on the piece.
        EXPECT_EQ(effectsOf(piece, &Equipment::getBaseCount, &Equipment::getBaseWithIndex), c.bases);
        // In the second case draw 1 takes 22 from "9;22". "22,4" is then left out, so 5 and 23 are
        // made. "23" is left out next, and "4,5" gives both its ids, so effect 5 appears twice:
        // only the first id of an option is checked against the drawn ones.
        EXPECT_EQ(effectsOf(piece, &Equipment::getAffixCount, &Equipment::getAffixWithIndex), c.affixes);
        // The special effects are not picked by chance: both ids of the column are made. Their
        // script gets the template id, so effect 23 reads 60 and 23.
        EXPECT_EQ(effectsOf(piece, &Equipment::getSpecialCount, &Equipment::getSpecialWithIndex), c.specials);
    }
}

TEST_F(ItemTest, AnItemWhoseSetUpFailsIsNeverHandedOut)
{
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    engine::Dictionary* wrongRow = engine::Dictionary::create();
    wrongRow->setString("id", "500");
    // Creation fails in three ways: without a dictionary, with a dictionary that names a
    // consumable for a piece of equipment, and with an id that has no template. The caller gets
    // null each time and never a half-built item.
    EXPECT_EQ(Item::createWithIDAndData(20, nullptr), nullptr);
    EXPECT_EQ(Item::createWithIDAndData(20, wrongRow), nullptr);
    EXPECT_EQ(Item::createWithIDAndData(4242, nullptr), nullptr);
    EXPECT_TRUE(log.contains("check failed: dict"));
    EXPECT_TRUE(log.contains("check failed: temp"));
}

TEST_F(ItemTest, GemsLeaveTheRegistryWithTheirPiece)
{
    Equipment* piece = makePiece(10);
    // Level 6 opens both sockets, and both are filled, so the registry counts below move in twos.
    piece->setIntensifyLevel(6);
    piece->inlayGemWithIndex(makeStack(501, 1), 0);
    piece->inlayGemWithIndex(makeStack(501, 1), 1);
    engine::Dictionary* record = reread(piece->pack());
    auto* loaded = dynamic_cast<Equipment*>(Item::createWithSaveData(record));
    ASSERT_NE(loaded, nullptr);
    EntityMgr* entities = EntityMgr::singleton();
    // The keys are read anew on each call, since unpack replaces the gem objects and old pointers
    // must not be kept.
    auto gemKeys = [loaded] {
        return std::vector<unsigned> { loaded->getGemWithIndex(0)->getIndexKey(),
            loaded->getGemWithIndex(1)->getIndexKey() };
    };
    const std::vector<unsigned> first = gemKeys();
    // Only the two gems made by loading are registered. The gems set in by hand and the loaded
    // piece itself are not in the count.
    EXPECT_EQ(entities->getEntityCount(), 2u);

    // Reading the record again: the gems it replaces leave the registry.
    ASSERT_TRUE(loaded->unpack(record));
    const std::vector<unsigned> second = gemKeys();
    EXPECT_EQ(entities->getEntityCount(), 2u);
    // The total stays at 2, so a count alone could not show whether the gems were exchanged.
    // Looking up an old and a new key does.
    EXPECT_EQ(entities->findEntity(first[0]), nullptr);
    EXPECT_NE(entities->findEntity(second[0]), nullptr);

    // The piece leaves play: its gems go with it.
    ASSERT_TRUE(entities->addEntity(loaded));
    // Loading does not register the piece, so it has to be added before it can be removed. The
    // count goes from 2 to 3 and then to 0, because the gems leave along with the piece.
    ASSERT_TRUE(entities->removeEntity(loaded));
    EXPECT_EQ(entities->getEntityCount(), 0u);

    // A gem record that names no consumable is passed over.
    record->dictForKey("gem")->dictForKey("1")->setString("id", "4242");
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    auto* partly = dynamic_cast<Equipment*>(Item::createWithSaveData(record));
    ASSERT_NE(partly, nullptr);
    // One unreadable gem does not cost the player the piece: socket 0 keeps its gem, socket 1
    // stays empty, and the registry holds just the one gem.
    EXPECT_EQ(partly->getGemCount(), 1);
    EXPECT_EQ(partly->getGemWithIndex(1), nullptr);
    EXPECT_EQ(entities->getEntityCount(), 1u);
}

} // namespace

namespace
{

TEST_F(ItemTest, TemplatesReadTheSkinAndModelColumns)
{
    // Covers the columns that pack several values into one cell. Semicolons part the entries, and
    // commas part the colour channels or an id from its weight.
    EquipmentTemplate* temp = addEquipmentTemplate({ { "ID", "61" }, { "Type", "21" }, { "Quality", "4" },
        { "HideSlot", "3;7" }, { "Rgb", "255,0,51" }, { "ModelColor", "2;4" }, { "Slot1", "5" }, { "Attach1", "10;11" },
        { "Slot2", "0" }, { "Attach2", "12" }, { "Slot3", "6" }, { "Attach3", "13" }, { "ESlot1", "hand" },
        { "EFile1", "fx/a;fx/b" }, { "ESlot2", "hand" }, { "EFile2", "fx/c" }, { "ESlot3", "foot" }, { "EFile3", "" },
        { "ReforgeAffic", "5,10;9,0;22" } });
    EXPECT_EQ(temp->getHiddenSlots(), (std::vector<int> { 3, 7 }));
    EXPECT_EQ(temp->getDyeSlots(), (std::vector<int> { 2, 4 }));
    // Colour channels are scaled from 0..255 to 0..1, so 255 becomes 1.0 and 51 becomes 0.2. The
    // alpha of 1 marks a colour that was read in full.
    EXPECT_FLOAT_EQ(temp->getDyeColor().r, 1.0f);
    EXPECT_FLOAT_EQ(temp->getDyeColor().b, 0.2f);
    EXPECT_FLOAT_EQ(temp->getDyeColor().a, 1.0f);
    // A slot of 0 puts on nothing; every attachment of a slot is one part.
    ASSERT_EQ(temp->getEquipParts().size(), 3u);
    // Slot 5 gives two parts, with attachments 10 and 11, and slot 6 gives the third. Attachment
    // 12 falls away with its slot of 0.
    EXPECT_EQ(temp->getEquipParts()[1].slot, 5u);
    EXPECT_EQ(temp->getEquipParts()[1].attachment, 11);
    EXPECT_EQ(temp->getEquipParts()[2].slot, 6u);
    // A later entry of the same slot replaces the earlier; an empty file cell gives none.
    ASSERT_EQ(temp->getEffectParts().size(), 1u);
    EXPECT_EQ(temp->getEffectParts().at("hand"), (std::vector<std::string> { "fx/c" }));
    // The weight of 0 is refused; a missing weight is 1.
    EXPECT_EQ(temp->getRecastAffixSet().getTotalProbability(), 11);
    EXPECT_EQ(temp->getRecastAffixSet().size(), 2u);

    EquipmentTemplate* dull
        = addEquipmentTemplate({ { "ID", "62" }, { "Type", "21" }, { "Quality", "4" }, { "Rgb", "1,2" } });
    // Two channels do not make a colour, so the dye stays unset, which an alpha of 0 shows.
    EXPECT_FLOAT_EQ(dull->getDyeColor().a, 0.0f);
    EXPECT_TRUE(makeDrawnPiece(61, 1)->needChangeBody());
    EXPECT_FALSE(makeDrawnPiece(62, 1)->needChangeBody());
    std::vector<EquipmentTemplate*> fourth = EquipmentTemplate::getTemplatesWithQuality(4);
    // Comparing whole vectors fixes the order as well: 61 comes before 62, and no other loaded row
    // may have quality 4.
    EXPECT_EQ(fourth, (std::vector<EquipmentTemplate*> { temp, dull }));
}

TEST_F(ItemTest, SmithyChangesReplaceOneEffectInPlace)
{
    Equipment* piece = makePiece(10);
    piece->addBaseEffect(EquipEffect::create(1, 5, 0));
    piece->addAffix(EquipEffect::create(5, 10, 0));
    piece->addAffix(EquipEffect::create(9, 3, 0));
    piece->replaceAffix(0, EquipEffect::create(23, 2, 0));
    // Index 2 lies past the two affixes. The call is ignored; it neither appends the effect nor
    // touches a neighbour, and the base effect call with index 1 behaves the same.
    piece->replaceAffix(2, EquipEffect::create(22, 2, 0));
    piece->setBaseAttribParam(0, 8, 1);
    piece->setBaseAttribParam(1, 9, 9);
    ASSERT_EQ(piece->getAffixCount(), 2);
    EXPECT_EQ(EffectIDOf(piece->getAffixWithIndex(0)), 23u);
    EXPECT_EQ(EffectIDOf(piece->getAffixWithIndex(1)), 9u);
    ASSERT_EQ(piece->getBaseCount(), 1);
    EXPECT_EQ(piece->getBaseWithIndex(0)->getParam1(), 8);
    EXPECT_EQ(piece->getBaseWithIndex(0)->getParam2(), 1);
    // The benefit is computed from the changed parameter, 8 in place of 5, so no older sum may be
    // kept.
    EXPECT_EQ(piece->getAttribBenefit(nullptr, ATTRIB_ATTACK, true, false), 8);
}

TEST_F(ItemTest, GemsShowEachEffectUnderTheirIconWithinTheUsableSockets)
{
    Equipment* hat = makePiece(40); // a costume of quality 3: one socket
    // Building the record by hand gives the gem two affixes and a special effect, more than
    // template 501 provides. The kind in "tp" is needed for the loader to choose a class.
    engine::Dictionary* gemRecord = engine::Dictionary::create();
    gemRecord->setString("id", "501");
    gemRecord->setString("tp", "43");
    gemRecord->setString("num", "1");
    auto* affixes = engine::Array::create();
    affixes->addString("5,10,0");
    affixes->addString("23,1,0");
    gemRecord->setObject(affixes, "affix");
    gemRecord->setString("spec", "1000,1,0");
    auto* gem = dynamic_cast<Consumable*>(Item::createWithSaveData(gemRecord));
    ASSERT_NE(gem, nullptr);
    hat->inlayGemWithIndex(gem, 0);
    // The second socket holds a gem too, but a quality-3 costume uses only one.
    hat->inlayGemWithIndex(makeStack(501, 1), 1);
    // The gem's icon stands on its first line only; its further effects get an empty picture in
    // that place. The gem in socket 1 adds nothing, since the description goes by the usable
    // sockets and not by the filled ones.
    EXPECT_EQ(hat->getAdvancedDescription(),
        "<img=image/icon/item-001999.png#sl=0.3>Life +10\n<img=image/empty.png#sl=30>Critical +1\n"
        "<img=image/empty.png#sl=30><cr=200,0,255>Strike +1<cr=def>");
    // A costume weapon shows its attack without the speed line.
    EquipmentTemplate* staff = addEquipmentTemplate(
        { { "ID", "63" }, { "ItemName", "eq_staff" }, { "Type", "11" }, { "Fashion", "1" }, { "AtkSpdMult", "100" } });
    ASSERT_NE(staff, nullptr);
    // The row does give an attack speed, so it is the Fashion cell that removes the line and not
    // an absent value.
    EXPECT_EQ(makeDrawnPiece(63, 1)->getBasicDescription(), "Attack: 0 ~ 0");
}

} // namespace

namespace
{

// A record's array of texts.
engine::Array* textsOf(std::initializer_list<std::string> texts)
{
    auto* array = engine::Array::create();
    for (const std::string& text : texts)
        array->addString(text);
    return array;
}

// Makes lists of a chosen length, which the record tests use to go past the number of effects an
// item may have.
engine::Array* repeated(const std::string& text, int times)
{
    auto* array = engine::Array::create();
    for (int i = 0; i < times; ++i)
        array->addString(text);
    return array;
}

} // namespace

// Bad values are treated in two ways. A number out of range or unreadable is clamped or read as 0
// and the item still loads; a record without a kind or with too many affixes gives null.
TEST_F(ItemTest, HostileConsumableRecordsAreClampedOrRefused)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one changes
        // a single thing in an otherwise good record.
        void (*spoil)(engine::Dictionary*);
        bool taken;
        int count;
        int affixes; // of the record's one affix, when taken
        int param1; // of the first affix
    };
    // A count of 25 is kept although it exceeds the stack, so loading applies only the larger
    // ITEM_MAX_ENTRY_COUNT. The effect id 4294967301 is 2^32 + 5: cut down to 32 bits it would
    // pass for effect 5, so the affix has to be dropped.
    const Case cases[] = {
        { "as written", [](engine::Dictionary*) {}, true, 4, 1, 0 },
        { "count at 2^31 - 1 stops at the most one entry holds",
            [](engine::Dictionary* d) { d->setString("num", "2147483647"); }, true, ITEM_MAX_ENTRY_COUNT, 1, 0 },
        { "count above the stack, as a script's gift makes one", [](engine::Dictionary* d) { d->setString("num", "25"); },
            true, 25, 1, 0 },
        { "negative count", [](engine::Dictionary* d) { d->setString("num", "-5"); }, true, 0, 1, 0 },
        { "count of the wrong kind", [](engine::Dictionary* d) { d->setObject(engine::Dictionary::create(), "num"); },
            true, 0, 1, 0 },
        { "count with a tail", [](engine::Dictionary* d) { d->setString("num", "7x"); }, true, 0, 1, 0 },
        { "no kind", [](engine::Dictionary* d) { d->setObject(engine::Array::create(), "tp"); }, false, 0, 0, 0 },
        { "too many affixes", [](engine::Dictionary* d) { d->setObject(repeated("5,1,0", 17), "affix"); }, false, 0, 0,
            0 },
        { "parameter beyond the int range",
            [](engine::Dictionary* d) { d->setObject(textsOf({ "5,99999999999999,0" }), "affix"); }, true, 4, 1,
            100000000 },
        { "parameters that are no whole numbers",
            [](engine::Dictionary* d) {
                // Three of the four texts are dropped: an exponent is not a whole number, two
                // fields are too few, and "x" is no effect. The last one is left, with parameter
                // 2.
                d->setObject(textsOf({ "5,1e3,0", "5,1", "x", "5,2,0" }), "affix");
            },
            true, 4, 1, 2 },
        { "an effect id beyond 32 bits",
            [](engine::Dictionary* d) { d->setObject(textsOf({ "4294967301,1,0" }), "affix"); }, true, 4, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh gem and record, so the damage of one case cannot carry
        // over into the next.
        Consumable* gem = makeStack(501, 4);
        engine::Dictionary* record = reread(gem->pack());
        c.spoil(record);
        auto* copy = dynamic_cast<Consumable*>(Item::createWithSaveData(record));
        ASSERT_EQ(copy != nullptr, c.taken);
        if (!copy)
            continue;
        EXPECT_EQ(copy->getCount(), c.count);
        ASSERT_EQ(copy->getAffixCount(), c.affixes);
        if (c.affixes > 0)
            EXPECT_EQ(copy->getAffixWithIndex(0)->getParam1(), c.param1);
    }

    // A special effect beyond the int range and a quality beyond the grades are clamped.
    engine::Dictionary* record = reread(makeStack(501, 1)->pack());
    // This is one below the smallest 32-bit value. It stops at -100000000, the mirror of the upper
    // bound for parameters, and does not wrap round to a positive number.
    record->setString("spec", "23,-2147483649,0");
    record->setString("qual", "2147483647");
    auto* copy = dynamic_cast<Consumable*>(Item::createWithSaveData(record));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getSpecial(), nullptr);
    EXPECT_EQ(copy->getSpecial()->getParam1(), -100000000);
    EXPECT_EQ(copy->getQuality(), 9);
}

// The same two treatments for equipment: levels and counts are clamped, while too many base
// effects, affixes or sockets refuse the whole record. A refusal must also leave the entity
// registry as it was.
TEST_F(ItemTest, HostileEquipmentRecordsAreClampedOrRefused)
{
    struct Case {
        const char* name;
        void (*spoil)(engine::Dictionary*);
        bool taken;
        int intensify;
        int recast; // of the first affix
        int gemCount; // units of the gem in socket 1
    };
    // Intensify levels are held within 0 and 6, so 99 becomes 6 and a negative level 0. A recast
    // count stops at 1000, and a gem in a socket always counts as one unit.
    const Case cases[] = {
        { "as written", [](engine::Dictionary*) {}, true, 6, 2, 1 },
        { "intensify level beyond 6", [](engine::Dictionary* d) { d->setString("intelv", "99"); }, true, 6, 2, 1 },
        { "negative intensify level", [](engine::Dictionary* d) { d->setString("intelv", "-2147483648"); }, true, 0, 2,
            1 },
        { "recast count at 2^31 - 1",
            [](engine::Dictionary* d) { d->setObject(textsOf({ "5,30,0,2147483647" }), "affix"); }, true, 6, 1000, 1 },
        { "three base effects", [](engine::Dictionary* d) { d->setObject(repeated("1,12,0", 3), "base"); }, false, 0, 0,
            0 },
        { "forty affixes", [](engine::Dictionary* d) { d->setObject(repeated("5,30,0,0", 40), "affix"); }, false, 0, 0,
            0 },
        { "four gem sockets",
            [](engine::Dictionary* d) {
                engine::Dictionary* gems = d->dictForKey("gem");
                // The record has a gem in socket 1 only. Adding 0, 2 and 3 makes four entries,
                // each a good gem, so it is the number of sockets that gets the record refused.
                for (const char* socket : { "0", "2", "3" })
                    gems->setObject(gems->dictForKey("1"), socket);
            },
            false, 0, 0, 0 },
        { "a gem of 2^31 - 1 units is one in its socket",
            [](engine::Dictionary* d) { d->dictForKey("gem")->dictForKey("1")->setString("num", "2147483647"); }, true,
            6, 2, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Equipment* piece = makePiece(10);
        EquipEffect* affix = EquipEffect::create(5, 30, 0);
        affix->setRecastCount(2);
        piece->addAffix(affix);
        piece->addBaseEffect(EquipEffect::create(1, 12, 0));
        piece->setIntensifyLevel(6);
        piece->inlayGemWithIndex(makeStack(501, 1), 1);
        engine::Dictionary* record = reread(piece->pack());
        c.spoil(record);
        // Taken after the piece is packed and before the record is loaded, so any difference comes
        // from the loading alone.
        const std::size_t registered = EntityMgr::singleton()->getEntityCount();
        auto* copy = dynamic_cast<Equipment*>(Item::createWithSaveData(record));
        ASSERT_EQ(copy != nullptr, c.taken);
        if (!copy) {
            // A refused record registers no gem.
            EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), registered);
            continue;
        }
        EXPECT_EQ(copy->getIntensifyLevel(), c.intensify);
        ASSERT_EQ(copy->getAffixCount(), 1);
        EXPECT_EQ(copy->getAffixWithIndex(0)->getRecastCount(), c.recast);
        ASSERT_NE(copy->getGemWithIndex(1), nullptr);
        EXPECT_EQ(copy->getGemWithIndex(1)->getCount(), c.gemCount);
    }
}

TEST_F(ItemTest, CountsAndSumsSaturate)
{
    // A stack at 2^31 - 1 takes nothing more and loses nothing.
    Consumable* stack = makeStack(500, 1);
    stack->setCount(INT32_MAX);
    // With the count already at the largest int, adding 1 must neither wrap to a negative number
    // nor claim to have taken a unit.
    EXPECT_EQ(stack->addCount(1), 0);
    EXPECT_EQ(stack->getCount(), INT32_MAX);
    stack->setCount(-5);
    // -5 plus the smallest int would overflow, so the sum stops at INT32_MIN. addCount has no
    // floor at 0 of its own.
    stack->addCount(INT32_MIN);
    EXPECT_EQ(stack->getCount(), INT32_MIN);

    // Effects of 2^31 - 1 each add up to 2^31 - 1.
    Equipment* sword = makePiece(10);
    // Effects made in code take parameters up to the largest int, while those read from records
    // stop at 100000000. The sums therefore have to saturate by themselves.
    sword->addBaseEffect(EquipEffect::create(3, INT32_MAX, 0));
    sword->addBaseEffect(EquipEffect::create(3, INT32_MAX, 0));
    sword->addAffix(EquipEffect::create(5, INT32_MAX, 0));
    sword->addAffix(EquipEffect::create(5, INT32_MAX, 0));
    sword->addAffix(EquipEffect::create(1000, INT32_MAX, 0));
    sword->addAffix(EquipEffect::create(1000, INT32_MAX, 0));
    EXPECT_EQ(sword->getAttribBenefit(nullptr, ATTRIB_MAX_HP, false, true), INT32_MAX);
    // The two effects of id 1000 add to the benefit of skill 100000, and this sum is capped in the
    // same way as the attribute sums.
    EXPECT_EQ(sword->getSkillBenefit(nullptr, 100000), INT32_MAX);
    // Effect 3 raises the lower end of the attack range, so the text must show the capped sum and
    // not a wrapped negative number.
    EXPECT_NE(sword->getBasicDescription().find("Attack: 2147483647 ~"), std::string::npos)
        << sword->getBasicDescription();
}

TEST_F(ItemTest, ItemBuffRecordsKeepTheTowerBuffsEffectID)
{
    EquipEffect* buff = EquipEffect::create(23, 10, 0);
    buff->setBuffID(4);
    buff->setEffectID(11);
    // The record holds id, both parameters, the buff id and the effect id. An effect id of 0 is
    // left out, which gives the shorter four-field form.
    EXPECT_EQ(FormatItemBuffRecord(buff), "23,10,0,4,11");
    buff->setEffectID(0);
    EXPECT_EQ(FormatItemBuffRecord(buff), "23,10,0,4");

    struct Case {
        const char* text;
        bool made;
        int param1;
        unsigned buffID;
        unsigned effectID;
    };
    // One to five fields are accepted, and the ones left out read as 0. 4294967296 is 2^32 and is
    // clamped to 100000000, not cut to 0. A buff id of -1 becomes 0. A sixth field, a word for a
    // number, no text or an unknown effect gives null.
    const Case cases[] = {
        { "23,10,0,4,11", true, 10, 4, 11 },
        { "23,10,0,4", true, 10, 4, 0 },
        { "23", true, 0, 0, 0 },
        { "23,4294967296,0,4", true, 100000000, 4, 0 },
        { "23,10,0,-1,11", true, 10, 0, 11 },
        { "23,10,0,4,11,7", false, 0, 0, 0 },
        { "23,ten", false, 0, 0, 0 },
        { "", false, 0, 0, 0 },
        { "4242,1", false, 0, 0, 0 },
    };
    testing_support::OutputMaskGuard quiet(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EquipEffect* effect = CreateItemBuffFromRecord(c.text);
        ASSERT_EQ(effect != nullptr, c.made);
        if (!effect)
            continue;
        EXPECT_EQ(effect->getParam1(), c.param1);
        EXPECT_EQ(effect->getBuffID(), c.buffID);
        EXPECT_EQ(effect->getEffectID(), c.effectID);
    }

    // The player's tower buffs refuse a second buff of one kind also after a reload.
    MyPlayer* player = holdPlayer();
    EquipEffect* first = EquipEffect::create(23, 10, 0);
    first->setEffectID(11);
    player->addTowerBuff(first, false);
    engine::Dictionary* record = reread(player->pack());
    MyPlayer* loaded = holdPlayer();
    ASSERT_TRUE(loaded->unpack(record));
    EquipEffect* second = EquipEffect::create(23, 10, 0);
    second->setEffectID(11);
    loaded->addTowerBuff(second, false);
    int held = 0;
    // Returning true keeps the walk going, so a second buff would be counted and not passed over.
    loaded->forEachItemBuff([&held](EquipEffect* effect) {
        EXPECT_EQ(effect->getEffectID(), 11u);
        ++held;
        return true;
    });
    EXPECT_EQ(held, 1);
}
