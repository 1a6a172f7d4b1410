/*
 * Opens the wish panel on a tower floor and checks which blessings it offers and what they change
 * on the hero, the monsters and the way onward. The blessings come in three families, each a list
 * of candidates from which a random draw picks one entry; an entry listed more than once is picked
 * more often. Tests fix the draw first, then either tap a button, which goes through the whole
 * press with its notice and end callback, or call takeEffect1, 2 or 3 directly, which lets one
 * panel grant several blessings in a row.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TowerSideFixture.h"
#include "engine/seams.h"
#include "mylib/component/FloatMessage.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "src/view/tower/WishView.h"

using testing_support::TowerSideFixture;

namespace
{

class WishViewTest : public TowerSideFixture
{
protected:
    WishView* wish = nullptr;
    // The map object the wish belongs to. Its broken flag records that the wish has been used.
    MapObject* well = nullptr;
    // Counts the calls of the end callback, which tells a granted press from an ignored one.
    int ended = 0;

    // Enters the floor and leaves an opened panel bound to a map object there. The object has to
    // be found first, because the panel is given its index key.
    void open(unsigned map)
    {
        ASSERT_TRUE(enter(map));
        // Returning false stops the walk, so this takes the first object of the floor, whatever
        // its kind.
        floor()->forEachMapObject([&](MapObject* object) {
            well = object;
            return false;
        });
        ASSERT_TRUE(well);
        wish = show(WishView::createFromCCB("ccb/ui/albus-event", nullptr));
        ASSERT_TRUE(wish);
        wish->setAutoRemove(true);
        wish->setObjectIK(well->getIndexKey());
        // Marks the object as used when a wish ends, the same flag that the panel checks before it
        // grants one.
        wish->setSelEndCallback([this] {
            ++ended;
            well->setBroken(true);
        });
        wish->open();
        frames(20);
        // Drops whatever was announced on the way in, so that a test counts its own notices only.
        FloatMessage::singleton()->clearNotices();
    }
    void TearDown() override
    {
        engine::setRandomSource(nullptr);
        TowerSideFixture::TearDown();
    }
    // The next draws pick the entry of the blessing in the list (its first place).
    void drawNext(const std::vector<int>& list, int blessing)
    {
        // Turns a blessing into its position in the list. In {5, 6, 8}, for example, blessing 8
        // needs a draw of 2. The source then returns that number for every draw until it is
        // replaced.
        auto at = std::find(list.begin(), list.end(), blessing);
        ASSERT_NE(at, list.end()) << blessing;
        const uint32_t index = uint32_t(at - list.begin());
        engine::setRandomSource([index] { return index; });
    }
    static bool has(const std::vector<int>& list, int blessing)
    {
        return std::find(list.begin(), list.end(), blessing) != list.end();
    }
    std::vector<std::string> notices() const { return FloatMessage::singleton()->getNotices(); }
    // Null when the floor has no monster, so callers assert on it.
    Monster* firstMonster() const
    {
        Monster* found = nullptr;
        floor()->forEachMonster([&](Monster* m) {
            found = m;
            return false;
        });
        return found;
    }
};

TEST_F(WishViewTest, PressGrantsOneBlessingAndCloses)
{
    open(1003);
    listen("C_PLAYER_ATTRIB_CHANGE");
    // Button 0 draws from the first family and button 2 from the third, so the list given here
    // must match the button tapped.
    drawNext(WishView::candidates1(), 8);
    const int critical = hero()->getExtraCritical();
    ASSERT_TRUE(tap("wish_button_0", wish));
    EXPECT_EQ(hero()->getExtraCritical(), critical + 5);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices().back(), "Critical +5%");
    // Leaves time for the closing animation, after which the panel is removed from the tree.
    frames(30);
    EXPECT_FALSE(member("wish_button_0")) << "closed and removed";
}

TEST_F(WishViewTest, AWishIsGrantedOnce)
{
    open(1003);
    // Used up before the press: the tap still lands, but it brings no luck, no notice and no
    // callback.
    well->setBroken(true);
    const int luck = hero()->getLuck();
    drawNext(WishView::candidates3(), 2);
    ASSERT_TRUE(tap("wish_button_2", wish));
    EXPECT_EQ(hero()->getLuck(), luck);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(notices().empty());
}

TEST_F(WishViewTest, GearFamily)
{
    open(1003);
    const std::vector<int> list = WishView::candidates1();
    for (int b : { 5, 6, 7, 8, 9 })
        EXPECT_TRUE(has(list, b)) << b;
    EXPECT_TRUE(has(list, 1)) << "the shipped items hold the wish's gift";
    // The expected rises are worked out while the table is built, before any blessing is applied.
    // The attack gains a fortieth of the average in whole numbers, so an average of 100 gives 2.
    struct Case {
        int blessing;
        std::function<int()> value;
        int rise;
    } const cases[] = {
        { 6, [this] { return hero()->getExtraSkillPoint(); }, 1 },
        { 7, [this] { return hero()->getExtraAttack(); }, hero()->getFinAverageAttack() / 40 },
        { 8, [this] { return hero()->getExtraCritical(); }, 5 },
        { 9, [this] { return hero()->getExtraCriticalDamage(); }, 10 },
    };
    for (const Case& c : cases) {
        // Read just before the grant, so the changes made by earlier rows do not matter.
        const int before = c.value();
        drawNext(list, c.blessing);
        EXPECT_EQ(wish->takeEffect1(), c.blessing);
        EXPECT_EQ(c.value(), before + c.rise) << c.blessing;
    }
    // The gift: a blessed flask into the bag.
    const int flasks = hero()->getPackage()->findItemNumberWithID(400053);
    drawNext(list, 1);
    EXPECT_EQ(wish->takeEffect1(), 1);
    EXPECT_EQ(hero()->getPackage()->findItemNumberWithID(400053), flasks + 1);
    // This blessing is not bound to be on offer, so it is tried only when listed. Afterwards no
    // piece may be intensified above level 3.
    if (has(list, 2)) {
        drawNext(list, 2);
        EXPECT_EQ(wish->takeEffect1(), 2);
        hero()->forEachEquipment(
            [](Equipment* piece) {
                EXPECT_LE(piece->getIntensifyLevel(), 3);
                return true;
            },
            false);
    }
}

TEST_F(WishViewTest, SuppliesFamilyHalvesTheMonstersWithIntegerHalves)
{
    open(1003);
    Monster* monster = firstMonster();
    ASSERT_TRUE(monster);
    const std::vector<int> list = WishView::candidates2();
    // Blessing 2 fills two places and blessing 3 one, so the first is twice as likely.
    EXPECT_EQ(std::count(list.begin(), list.end(), 2), 2);
    EXPECT_EQ(std::count(list.begin(), list.end(), 3), 1);
    // Odd values show the rounding: 7 becomes 3 and 9 becomes 4, the halves being cut off.
    monster->setMinAttack(7);
    monster->setMaxAttack(9);
    drawNext(list, 2);
    EXPECT_EQ(wish->takeEffect2(), 2);
    EXPECT_EQ(monster->getMinAttack(), 3);
    EXPECT_EQ(monster->getMaxAttack(), 4);
    const int hit = monster->getHit();
    drawNext(list, 3);
    EXPECT_EQ(wish->takeEffect2(), 3);
    EXPECT_EQ(monster->getHit(), hit / 2);
    const int dodge = hero()->getExtraDodge();
    drawNext(list, 9);
    EXPECT_EQ(wish->takeEffect2(), 9);
    EXPECT_EQ(hero()->getExtraDodge(), dodge + 5);
    // Also a blessing that may be absent. The red bottle must end up filled, but not beyond its
    // limit, the first number that getBottleLimit writes.
    if (has(list, 1)) {
        int limits[2] = { 0, 0 };
        hero()->getBottleLimit(limits);
        drawNext(list, 1);
        EXPECT_EQ(wish->takeEffect2(), 1);
        EXPECT_LE(hero()->getBottle(BOTTLE_RED), limits[0]);
        EXPECT_GT(hero()->getBottle(BOTTLE_RED), 0);
    }
}

TEST_F(WishViewTest, GrowthFamilyLeadsOnToTheNextFloor)
{
    open(1003);
    listen("C_TELEPORT_TOWER", { "map" });
    const std::vector<int> list = WishView::candidates3();
    EXPECT_EQ(std::count(list.begin(), list.end(), 1), 3);
    drawNext(list, 5);
    EXPECT_EQ(wish->takeEffect3(), 5);
    frames(1);
    // The wish only asks for the move by message, here from floor 1003 to 1004.
    EXPECT_EQ(messages(), std::vector<std::string> { "C_TELEPORT_TOWER map=1004" });
    Monster* monster = firstMonster();
    ASSERT_TRUE(monster);
    const int maximum = monster->getMaxHP();
    drawNext(list, 3);
    EXPECT_EQ(wish->takeEffect3(), 3);
    EXPECT_EQ(monster->getMaxHP(), maximum / 2);
    // Current health has to come down with the maximum, or the monster would hold more than it can
    // have.
    EXPECT_EQ(monster->getCurHP(), maximum / 2);
    const int level = hero()->getLevel();
    drawNext(list, 1);
    EXPECT_EQ(wish->takeEffect3(), 1);
    // The gain may be one, two or three levels.
    EXPECT_GT(hero()->getLevel(), level);
    EXPECT_LE(hero()->getLevel(), level + 3);
}

TEST_F(WishViewTest, TopFloorOffersNoWayOnToFloorZero)
{
    open(1012);
    ASSERT_EQ(floor()->getNextMapID(), 0u);
    listen("C_TELEPORT_TOWER", { "map" });
    const std::vector<int> list = WishView::candidates3();
    EXPECT_FALSE(has(list, 5));
    // Runs through every position of the list, so that no entry can send the hero to floor 0, the
    // value that marks the lack of a next floor.
    for (uint32_t i = 0; i < list.size(); ++i) {
        engine::setRandomSource([i] { return i; });
        wish->takeEffect3();
    }
    frames(1);
    EXPECT_TRUE(messages().empty());
}

} // namespace
