/*
 * Checks how a hero's final attributes are put together from its level row, extra values, worn
 * equipment and abnormal statuses, and how the hero is packed into a record and read back. The
 * expected numbers rest on the data tables and the pieces of equipment that PlayerFixture
 * provides. Effects are added to a piece before it is worn, and the final values are then read
 * from the hero. The last tests feed records with odd values to unpack and look at what it keeps.
 */
#include "src/model/world/Hero.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/PlayerFixture.h"
#include "support/records.h"

namespace
{

using player_fixture::PlayerFixture;

// The hero is created without a level, so its base attributes are not those of any row. Tests that
// need them call initWithID first; others rely on seeing the equipment's contribution alone.
class HeroTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        _hero = new Hero();
    }

    void TearDown() override
    {
        // The hero is released before the base fixture takes down the data it was built on.
        _hero->release();
        PlayerFixture::TearDown();
    }

    // In these tests id 5 adds hit points and 6 a percentage of them, 1 raises both attack values,
    // 3 the minimum, 4 the maximum, and 9 the defense.
    static EquipEffect* effect(unsigned id, int p1) { return EquipEffect::create(id, p1, 0); }

    Hero* _hero = nullptr;
};

// Setting the level also fills the current hit and mana points to their maximum. A row has a
// single attack value, so minimum, maximum and average agree. Level 4 is the last one in the table
// and therefore has no experience left to reach.
TEST_F(HeroTest, TakesTheAttributesOfItsLevelRow)
{
    struct Case {
        unsigned level;
        int hp, mp, attack, defense, fire, poison, hit, dodge, critical, critDam, nextExp;
    };
    const Case cases[] = {
        { 1, 200, 50, 20, 10, 1, 4, 80, 5, 6, 150, 100 },
        { 2, 240, 60, 24, 12, 2, 5, 82, 6, 7, 151, 150 },
        { 4, 320, 80, 32, 16, 4, 7, 86, 8, 9, 153, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Hero* hero = new Hero();
        ASSERT_TRUE(hero->initWithID(c.level));
        EXPECT_EQ(hero->getFinLevel(), int(c.level));
        EXPECT_EQ(hero->getFinMaxHP(), c.hp);
        EXPECT_EQ(hero->getCurHP(), c.hp);
        EXPECT_EQ(hero->getFinMaxMP(), c.mp);
        EXPECT_EQ(hero->getCurMP(), c.mp);
        EXPECT_EQ(hero->getFinMinAttack(), c.attack);
        EXPECT_EQ(hero->getFinMaxAttack(), c.attack);
        EXPECT_EQ(hero->getFinAverageAttack(), c.attack);
        EXPECT_EQ(hero->getFinDefense(), c.defense);
        EXPECT_EQ(hero->getFinFireResist(), c.fire);
        EXPECT_EQ(hero->getFinPoisonResist(), c.poison);
        EXPECT_EQ(hero->getFinHit(), c.hit);
        EXPECT_EQ(hero->getFinDodge(), c.dodge);
        EXPECT_EQ(hero->getFinCritical(), c.critical);
        EXPECT_EQ(hero->getFinCriticalDamage(), c.critDam);
        EXPECT_EQ(hero->getNextLevelExp(), c.nextExp);
        hero->release();
    }
}

// Each extra is added on top of the row of level 2, for example 240 + 30 hit points. The one
// resist extra reaches the cold and the light resist alike: 3 + 10 and 4 + 10.
TEST_F(HeroTest, ExtraValuesAddToTheirAttributesAndALevelWithoutRowChangesNothing)
{
    ASSERT_TRUE(_hero->initWithID(2));
    _hero->setExtraHP(30);
    _hero->setExtraAttack(6);
    _hero->setExtraResist(10);
    _hero->setExtraDodge(4);
    EXPECT_EQ(_hero->getFinMaxHP(), 270);
    EXPECT_EQ(_hero->getFinMinAttack(), 30);
    EXPECT_EQ(_hero->getFinColdResist(), 13);
    EXPECT_EQ(_hero->getFinLightResist(), 14);
    EXPECT_EQ(_hero->getFinDodge(), 10);

    // The call succeeds even though the table has no level 9; the hero simply stays at level 2,
    // and the experience asked for that level is 0.
    EXPECT_TRUE(_hero->initWithID(9));
    EXPECT_EQ(_hero->getLevel(), 2);
    EXPECT_EQ(_hero->getLevelUpExp(9), 0);
}

// The same effect counts differently by where it sits. As a base effect its 10 joins the base, 50
// + 10 = 60, and is scaled by the percentages; as an affix its 5 is added after the scaling.
TEST_F(HeroTest, EquipmentLayerScalesTheBaseWithItsBasePartAndAddsTheFlatPart)
{
    ASSERT_TRUE(_hero->initWithID(1));
    _hero->setMaxHP(50);
    Equipment* helm = makePiece(20);
    ASSERT_NE(helm, nullptr);
    helm->addBaseEffect(effect(5, 10));
    helm->addAffix(effect(5, 5));
    helm->addAffix(effect(6, 20));
    EXPECT_EQ(_hero->addEquipment(helm, true), 0u);
    // 5 + trunc(120 x 60 / 100)
    EXPECT_EQ(_hero->getFinMaxHP(), 77);

    Equipment* mail = makePiece(21);
    mail->addAffix(effect(6, -140));
    _hero->addEquipment(mail, true);
    // The gains sum to -120: the scaled part is negative and the flat part stays.
    EXPECT_EQ(_hero->getFinMaxHP(), 5 + int(-20.0f * 60.0f / 100.0f));
}

// UPPER_ATTACK makes the minimum read as the maximum, and LOWER_ATTACK the maximum as the minimum.
// With both active they cancel out, and each value is its own again: 27 and 32.
TEST_F(HeroTest, MinimumAndMaximumAttackEachCountTheirOwnAffixesAndPlainAttack)
{
    ASSERT_TRUE(_hero->initWithID(1));
    Equipment* sword = makePiece(10);
    sword->addAffix(effect(1, 5));
    sword->addAffix(effect(3, 2));
    sword->addAffix(effect(4, 7));
    _hero->addEquipment(sword, true);
    EXPECT_EQ(_hero->getFinMinAttack(), 20 + 5 + 2);
    EXPECT_EQ(_hero->getFinMaxAttack(), 20 + 5 + 7);

    _hero->addAbnormalStatus(AbnormalStatus::UPPER_ATTACK);
    EXPECT_EQ(_hero->getFinMinAttack(), 32);
    _hero->addAbnormalStatus(AbnormalStatus::LOWER_ATTACK);
    EXPECT_EQ(_hero->getFinMinAttack(), 27);
    EXPECT_EQ(_hero->getFinMaxAttack(), 32);
    _hero->removeAbnormalStatus(AbnormalStatus::UPPER_ATTACK);
    EXPECT_EQ(_hero->getFinMaxAttack(), 27);
}

// Without a weapon the speed is 100. Removing a piece returns its index key, or 0 when the slot
// was already empty.
TEST_F(HeroTest, RawAttackSpeedComesFromTheWornWeapon)
{
    EXPECT_EQ(_hero->getRawAttackSpeed(), 100);
    EXPECT_EQ(_hero->getFinAttackSpeed(), 100);
    Equipment* sword = makePiece(10);
    _hero->addEquipment(sword, true);
    EXPECT_EQ(_hero->getFinAttackSpeed(), 130);
    EXPECT_EQ(_hero->removeEquipment(EQUIP_WEAPON), sword->getIndexKey());
    EXPECT_EQ(_hero->getRawAttackSpeed(), 100);
    EXPECT_EQ(_hero->removeEquipment(EQUIP_WEAPON), 0u);
}

// Skill 100001 simply has no cooldown, whereas an unknown skill yields 0 and logs a failed check
// for each of the two calls.
TEST_F(HeroTest, SkillCostAndCooldownGoThroughTheirAttributes)
{
    EXPECT_EQ(_hero->getFinMPCost(100000), 10);
    EXPECT_FLOAT_EQ(_hero->getFinSkillCooldown(100000), 1.5f);
    EXPECT_EQ(_hero->getFinSkillCooldown(100001), 0.0f);

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    EXPECT_EQ(_hero->getFinMPCost(424242), 0);
    EXPECT_EQ(_hero->getFinSkillCooldown(424242), 0.0f);
    EXPECT_EQ(log.count("check failed: temp"), 2u);
}

// Each page has its own slots, and only the current page counts towards the attributes. One piece
// may be worn on both pages at once, as the first helm shows. The returned key is that of the
// piece replaced, or 0 if there was none.
TEST_F(HeroTest, WearingReplacesTheSlotOfTheCurrentPageOnly)
{
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    EXPECT_EQ(_hero->addEquipment(nullptr, true), 0u);
    EXPECT_TRUE(log.contains("check failed: equip && equip->getTemplate()"));

    Equipment* first = makePiece(20);
    first->addBaseEffect(effect(9, 4));
    Equipment* second = makePiece(20);
    second->addBaseEffect(effect(9, 9));
    _hero->addEquipment(first, true);
    EXPECT_EQ(_hero->addEquipment(second, true), first->getIndexKey());
    EXPECT_EQ(_hero->getEquipmentWithType(EquipType(1)), second);
    // Equals the second piece's effect alone: the replaced one no longer counts, and this hero has
    // no level row to add defense.
    EXPECT_EQ(_hero->getFinDefense(), 9);

    _hero->setCurEquipPage(1);
    EXPECT_EQ(_hero->getFinDefense(), 0);
    EXPECT_EQ(_hero->getEquipmentWithType(EquipType(1)), nullptr);
    _hero->addEquipment(first, true);
    EXPECT_EQ(_hero->getFinDefense(), 4);
    _hero->setCurEquipPage(0);
    EXPECT_EQ(_hero->getFinDefense(), 9);

    // A page outside 0 and 1 names no slot.
    _hero->setCurEquipPage(5);
    EXPECT_EQ(_hero->addEquipment(first, true), 0u);
    EXPECT_EQ(_hero->getFinDefense(), 0);
}

// Answering false skips the rest of that piece and goes on with the next: one visit for the sword,
// one for the helm. Stopping the whole walk would give 1, ignoring the answer 3.
TEST_F(HeroTest, EffectWalkEndsOnlyThePieceThatAnsweredFalse)
{
    Equipment* sword = makePiece(10);
    sword->addAffix(effect(1, 1));
    sword->addAffix(effect(3, 1));
    Equipment* helm = makePiece(20);
    helm->addAffix(effect(9, 1));
    _hero->addEquipment(sword, true);
    _hero->addEquipment(helm, true);
    int visits = 0;
    _hero->forEachEffect([&](Effect*) {
        ++visits;
        return false;
    });
    EXPECT_EQ(visits, 2);
}

// The comparison has to leave the hero as it was. The values are those with the candidate worn, 10
// + 8 = 18, and the differences are taken against the worn piece, 18 - 13 = 5.
TEST_F(HeroTest, EquipmentDifferenceRestoresTheSlot)
{
    ASSERT_TRUE(_hero->initWithID(1));
    Equipment* worn = makePiece(20);
    worn->addBaseEffect(effect(9, 3));
    _hero->addEquipment(worn, true);
    Equipment* candidate = makePiece(20);
    candidate->addBaseEffect(effect(9, 8));
    int values[UNIT_ATTRIB_COUNT] = {};
    int differences[UNIT_ATTRIB_COUNT] = {};
    _hero->calEquipmentDifference(candidate, values, differences);
    EXPECT_EQ(values[ATTRIB_DEFENSE], 18);
    EXPECT_EQ(differences[ATTRIB_DEFENSE], 5);
    EXPECT_EQ(differences[ATTRIB_MAX_HP], 0);
    EXPECT_EQ(_hero->getEquipmentWithType(EquipType(1)), worn);
    EXPECT_EQ(_hero->getFinDefense(), 13);
}

// Each field gets a different value so that two swapped in the record would show. The percent
// signs in the name must come through as plain text.
TEST_F(HeroTest, RecordRoundTripsAndClampsThePage)
{
    ASSERT_TRUE(_hero->initWithID(3));
    _hero->setName("Varis %s%n");
    _hero->setExp(42);
    _hero->setLuck(3);
    _hero->setExtraGold(4);
    _hero->setExtraExp(5);
    _hero->setExtraAttack(6);
    _hero->setExtraCritical(7);
    _hero->setExtraCriticalDamage(8);
    _hero->setExtraDefense(9);
    _hero->setExtraResist(10);
    _hero->setExtraHP(11);
    _hero->setExtraMP(12);
    _hero->setExtraDodge(13);
    _hero->setCurEquipPage(1);
    const int skins[HERO_BODY_SKINS] = { 1, 2, 3, 4, 5, 6, 7 };
    _hero->setBodySkins(skins);
    _hero->setCurHP(99);

    std::string text = _hero->pack()->generateJsonString();
    JsonObject json;
    // The parser hands over a reference, which the deleter gives back even if an assertion leaves
    // the test early.
    std::unique_ptr<engine::Ref, void (*)(engine::Ref*)> parsed(
        json.parseJsonAsObject(text.c_str(), -1), [](engine::Ref* r) { r->release(); });
    auto* record = dynamic_cast<engine::Dictionary*>(parsed.get());
    ASSERT_NE(record, nullptr);
    Hero* copy = new Hero();
    ASSERT_TRUE(copy->unpack(record));
    // Packing the copy again compares the whole record at once, including fields without a check
    // of their own below.
    EXPECT_EQ(copy->pack()->generateJsonString(), text);
    EXPECT_EQ(copy->getName(), "Varis %s%n");
    EXPECT_EQ(copy->getLevel(), 3);
    // The stored hit points are kept, not refilled to the maximum of 291 that the level and the
    // extra give.
    EXPECT_EQ(copy->getCurHP(), 99);
    EXPECT_EQ(copy->getFinMaxHP(), 280 + 11);
    EXPECT_EQ(copy->getCurEquipPage(), 1);

    // Reuses the filled copy: page 5 is brought down to 1, surplus skins are dropped, and a
    // missing level reads as 1 and does not keep the earlier 3. Skins may be given as text.
    record->setInt("cureq", 5);
    auto* body = engine::Array::create();
    for (int i = 10; i < 19; ++i)
        body->addString(std::to_string(i));
    record->setObject(body, "body");
    record->removeObjectForKey("lv");
    ASSERT_TRUE(copy->unpack(record));
    EXPECT_EQ(copy->getCurEquipPage(), 1);
    EXPECT_EQ(copy->getLevel(), 1);
    EXPECT_EQ(copy->getBodySkins()[0], 10);
    EXPECT_EQ(copy->getBodySkins()[6], 16);
    EXPECT_FALSE(copy->unpack(nullptr));
    copy->release();
}

// Wrong types fall back to the default, 1 for the level and 0 elsewhere, while numbers out of
// range are moved to the nearest limit: a level of 2147483647 becomes 4 and an experience of 9e99
// the largest int. Text holding a number is read as one, so "1e3" gives 1000.
TEST_F(HeroTest, HostileRecordValuesAreClamped)
{
    struct Case {
        const char* record;
        int level;
        int exp;
        int page;
        int firstSkin;
        const char* name;
    };
    const Case cases[] = {
        { "{\"lv\":3,\"exp\":42,\"cureq\":1,\"body\":[5],\"name\":\"Varis\"}", 3, 42, 1, 5, "Varis" },
        // Levels lie within the experience table, of four levels here.
        { "{\"lv\":2147483647}", 4, 0, 0, 0, "" },
        { "{\"lv\":-5,\"exp\":-1}", 1, 0, 0, 0, "" },
        { "{\"lv\":{},\"exp\":\"1e3\",\"cureq\":[]}", 1, 1000, 0, 0, "" },
        { "{\"exp\":9e99,\"body\":[\"x\",2]}", 1, INT32_MAX, 0, 0, "" },
        { "{\"body\":[-7,2]}", 1, 0, 0, 0, "" },
    };
    testing_support::OutputMaskGuard quiet(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        engine::Dictionary* record = testing_support::recordOfText(c.record);
        ASSERT_NE(record, nullptr);
        // A new hero for each record, so that a value left by the previous case cannot pass for a
        // default.
        Hero* hero = new Hero();
        ASSERT_TRUE(hero->unpack(record));
        EXPECT_EQ(hero->getLevel(), c.level);
        EXPECT_EQ(hero->getExp(), c.exp);
        EXPECT_EQ(hero->getCurEquipPage(), c.page);
        EXPECT_EQ(hero->getBodySkins()[0], c.firstSkin);
        EXPECT_EQ(hero->getName(), c.name);
        hero->release();
    }
    // A name longer than a name is read as empty.
    engine::Dictionary* record = engine::Dictionary::create();
    // A name that is too long is dropped as a whole and not cut to fit, and the rest of the record
    // is still accepted.
    record->setString("name", std::string(300, 'n'));
    Hero* hero = new Hero();
    ASSERT_TRUE(hero->unpack(record));
    EXPECT_EQ(hero->getName(), "");
    hero->release();
}

} // namespace
