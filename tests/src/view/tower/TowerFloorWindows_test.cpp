// The windows and panels that the tower floor opens by itself, by the model's messages and by the
// player's taps on the HUD: the character panel, the quick bar, the settings, the floor's map
// window, the battle enemy panel, the bottles' animations, the full-bag clean-up, the wish, shop,
// sending and diary windows of the map objects, the ad bird, the death window's life and the pad.
#include <gtest/gtest.h>

#include <string>

#include "engine/director.h"
#include "mylib/common/behavior.h"
#include "mylib/component/RichButton.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/MoveBehavior.h"
#include "src/view/frame/GameView.h"
#include "src/view/items/ItemView.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/items/SendItemView.h"
#include "src/view/items/ShopView.h"
#include "src/view/items/ShortcutView.h"
#include "src/view/tower/DeathView.h"
#include "src/view/tower/EnemyInfoView.h"
#include "src/view/tower/JoystickView.h"
#include "src/view/tower/MapObjectNode.h"
#include "src/view/tower/MedBottleNode.h"
#include "src/view/tower/MiniMapView.h"
#include "src/view/tower/MonsterNode.h"
#include "src/view/tower/TowerSideFixture.h"
#include "src/view/tower/TrapNode.h"
#include "src/view/tower/WishView.h"
#include "src/view/town/DiaryView.h"
#include "support/adplugin.h"

namespace
{

// Fixture for tests that stand on an entered floor. Each test calls enterFloor first, since the
// helpers that look into the scene go through tower, which is null until then. The pointer is not
// renewed when the floor changes: a test that takes the stairs looks the new scene up by its
// managed name.
class TowerFloorWindowsTest : public testing_support::TowerSideFixture
{
protected:
    TowerView* tower = nullptr;

    bool enterFloor(unsigned map = 1003)
    {
        // A failed entry leaves tower null and returns false, so the caller's ASSERT_TRUE ends the
        // test before the pointer is used.
        tower = enter(map);
        return tower != nullptr;
    }
    // A map object of the kind added beside the hero as the scripts add one.
    MapObject* addObject(MapObjType type, int param)
    {
        MapObject* object = floor()->addRandomObject(type, param, freeTileNear(hero()->getTilePosition()));
        if (!object)
            return nullptr;
        // The object is put into the floor first and then announced by its index key; the frame
        // after it gives the scene time to take it up.
        GameController::singleton()->notifyAddMapObject(object->getIndexKey());
        frames(1);
        return object;
    }
    template <class T> T* onLayer(EGameLayer layer) const
    {
        // Looks at the layer's direct children only and returns the first of the type, or null.
        // Visibility is not asked, so a window that is merely hidden still counts as present.
        for (engine::Node* child : root->getLayer(layer)->getChildren())
            if (auto* view = dynamic_cast<T*>(child))
                return view;
        return nullptr;
    }
    template <class T> T* childOf(engine::Node* parent) const
    {
        // A null parent gives null, so a look-up may be chained on a node that was not found.
        if (!parent)
            return nullptr;
        for (engine::Node* child : parent->getChildren())
            if (auto* view = dynamic_cast<T*>(child))
                return view;
        return nullptr;
    }
    engine::Node* windowParent() const
    {
        // The shop and the sending window are looked for under the window root, or under the tower
        // itself when it has none.
        return tower->getWindowRoot() ? tower->getWindowRoot() : static_cast<engine::Node*>(tower);
    }
    // Puts the hero beside a monster of the floor and lets him attack it until the fight is on.
    Monster* startFight()
    {
        Monster* found = putHeroBesideMonster();
        if (!found)
            return nullptr;
        seconds(1.0f);
        // The monster gets its full life back just before the attack, so whatever happened in the
        // second before does not shorten the fight. The hero then has up to 300 frames to reach
        // it; null means that no fight began.
        found->setCurHP(found->getFinMaxHP());
        hero()->attack(found);
        for (int i = 0; i < 300 && !hero()->isInFighting(); ++i)
            frames(1);
        return hero()->isInFighting() ? found : nullptr;
    }
    bool posted(const std::string& line) const
    {
        // The whole line must match, name and listed values together, at any place among the
        // messages; other messages before or after it do no harm.
        for (const std::string& m : messages())
            if (m == line)
                return true;
        return false;
    }
    // A map object of the kind beside the hero, opened as its use opens it.
    MapObject* openObject(MapObjType type)
    {
        MapObject* object = addObject(type, 0);
        if (object) {
            GameController::singleton()->notifyOpenMapBox(object->getIndexKey(), 0, 1);
            frames(2);
        }
        return object;
    }
    // The hero takes a chest's find with no room left in the bag: the clean-up notice, or null.
    CleanNoticeView* pickUpIntoAFullBag()
    {
        // With no pack page the bag has no room. The count stays at 0 after the call, so a test
        // that wants the hero to carry on must set it again.
        hero()->setPackPage(0);
        MapObject* box = addObject(1, 0);
        if (!box)
            return nullptr;
        hero()->pickupItem(box, false);
        CleanNoticeView* notice = nullptr;
        // The assignment in the condition ends the wait on the first frame that shows the notice;
        // after 240 frames without one, null is returned.
        for (int i = 0; i < 240 && !(notice = onLayer<CleanNoticeView>(GAME_LAYER_PANEL)); ++i)
            frames(1);
        return notice;
    }
    Item* bagAdd(unsigned templateId)
    {
        engine::Dictionary* data = engine::Dictionary::create();
        // Both values are handed over as text, the id being the same as the template's. Null is
        // returned, and nothing added, when no item can be made from them.
        data->setString("id", std::to_string(templateId));
        data->setString("lv", "1");
        Item* item = Item::createWithIDAndData(templateId, data);
        if (item)
            hero()->addNewItemToPackage(ASSET_OP_NONE, item);
        return item;
    }
};

TEST_F(TowerFloorWindowsTest, TheInfoButtonOpensTheCharacterPanelOnTheBagPageButNotInAFight)
{
    ASSERT_TRUE(enterFloor());
    ASSERT_TRUE(tap("info", tower));
    seconds(0.5f);
    MainInfoView* info = tower->getMainInfo();
    ASSERT_NE(info, nullptr);
    // The panel hangs under info-root, the same node that takes the quick bar.
    EXPECT_EQ(info->getParent(), member("info-root", tower));
    ASSERT_NE(info->getCurrentSubView(), nullptr);
    EXPECT_EQ(info->getCurrentSubView(), info->getSubView("pack"));
    EXPECT_TRUE(info->isVisible() && info->getCurrentSubView()->isVisible());

    // A fight closes it, and the button does nothing while it lasts.
    ASSERT_NE(startFight(), nullptr);
    seconds(0.5f);
    // The page is asked, not the panel. The pointers from before the fight are used again here, so
    // closing has to hide the panel and leave it alive.
    EXPECT_FALSE(info->getCurrentSubView()->isVisible());
    ASSERT_TRUE(tap("info", tower));
    seconds(0.5f);
    EXPECT_FALSE(info->getCurrentSubView()->isVisible());
}

TEST_F(TowerFloorWindowsTest, TheQuickBarButtonOpensTheBarAndADropPutsTheItemOnASlot)
{
    ASSERT_TRUE(enterFloor());
    // All three slots are emptied first, so an id found on one afterwards can only come from the
    // drop.
    for (int slot = 0; slot < 3; ++slot)
        hero()->setShortcutItemID(slot, 0);
    // The item is in the bag before the bar opens, which gives cell 0 something to drag.
    ASSERT_NE(bagAdd(400001), nullptr);
    ASSERT_TRUE(tap("quick-bar", tower));
    seconds(0.5f);
    ShortcutView* bar = tower->getShortcutBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), member("info-root", tower));
    EXPECT_TRUE(bar->isVisible());
    ASSERT_NE(bar->getCell(0), nullptr);
    // The drop lands on the HUD's own button 1, and the button's index is the slot's index: slot 1
    // then holds 400001.
    dragTo(bar->getCell(0), testing_support::centreOf(tower->getItemButton(1)));
    EXPECT_EQ(hero()->getShortcutItemID(1), 400001u);
    EXPECT_TRUE(tower->getItemButton(1)->isVisible());
}

TEST_F(TowerFloorWindowsTest, AFightClosesTheSettingsUnchecksEscapeAndShowsTheEnemy)
{
    ASSERT_TRUE(enterFloor());
    ASSERT_TRUE(tap("settings", tower));
    seconds(0.5f);
    ViewNode* settings = tower->getSettingView();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    auto* escape = dynamic_cast<CheckButton*>(member("escape", tower));
    ASSERT_NE(escape, nullptr);
    // Checked by hand, so that finding it unchecked later is the fight's doing.
    escape->setChecked(true);

    Monster* enemy = startFight();
    ASSERT_NE(enemy, nullptr);
    seconds(0.5f);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_FALSE(escape->getChecked());
    EnemyInfoView* panel = tower->getBattleEnemyView();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    auto* name = dynamic_cast<engine::Label*>(member("em_name_label", panel));
    ASSERT_NE(name, nullptr);
    // Which monster is fought is left to the fixture, so the expected name is read from that
    // monster's scene node, found by its index key, and not written down here.
    auto* enemyNode = dynamic_cast<MonsterNode*>(tower->getSceneNode(enemy->getIndexKey()));
    ASSERT_NE(enemyNode, nullptr);
    EXPECT_EQ(name->getString(), enemyNode->getUnitName());

    // The enemy-detail switch shows or hides the panel's details.
    engine::Node* details = member("em_detail_root", panel);
    ASSERT_NE(details, nullptr);
    // The state at the start is the hero's own setting and may be either, so the tap is tested for
    // turning it over. The hero must hold the new value too, or the next panel would disagree with
    // the switch.
    const bool before = details->isVisible();
    ASSERT_TRUE(tap("enemy-detail", tower));
    EXPECT_NE(details->isVisible(), before);
    EXPECT_EQ(hero()->getMonsterDetail(), details->isVisible());
}

TEST_F(TowerFloorWindowsTest, TheCornerMapOpensTheMapWindowOnceTheFloorIsOpenAndADoubleTapWalks)
{
    ASSERT_TRUE(enterFloor());
    // The floor is closed by hand first. The tap still lands, but the window must not even be
    // created, hence the null.
    floor()->setOpened(false);
    ASSERT_TRUE(tap("mini-map-button", tower));
    EXPECT_EQ(tower->getMiniMap(), nullptr) << "a floor whose map is closed";
    floor()->setOpened(true);
    ASSERT_TRUE(tap("mini-map-button", tower));
    seconds(0.5f);
    MiniMapView* map = tower->getMiniMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->getCCBFileName(), "ccb/ui/window-3-1");

    // An object added later gets its icon in the window.
    MapObject* added = addObject(1, 0);
    ASSERT_NE(added, nullptr);
    bool iconShown = false;
    // Icons carry the index key of their object as tag, which is how the view and this check find
    // them again.
    for (engine::Node* child : map->getDragLayer()->getContainer()->getChildren())
        iconShown |= child->getTag() == int(added->getIndexKey());
    EXPECT_TRUE(iconShown);

    // A double tap on the hero's own place walks him to the nearest free tile there.
    const TileCoord goal = freeTileNear(hero()->getTilePosition());
    ASSERT_GE(goal.col, 0);
    // The tile's centre is turned into a place on the small map, and that into a screen point, so
    // the tap holds wherever the container has been dragged.
    const engine::Vec2 point = map->getDragLayer()->getContainer()->convertToWorldSpace(
        map->calMiniPosWithMapPos(GameMap::calCenterWithTile(goal)));
    // Two taps with no frame between them make the double tap. The target is compared with what
    // findSpaceWithTile gives for the tile, not with the tile itself.
    tapAt(point);
    tapAt(point);
    EXPECT_EQ(walkTarget(), floor()->findSpaceWithTile(goal));
}

TEST_F(TowerFloorWindowsTest, BottlesSweepAfterADrinkAndOpenTheirCorkWhileAFindFlies)
{
    ASSERT_TRUE(enterFloor());
    // Index 0 is the red bottle and 1 the blue one, as in getBottle below.
    const int bottles[2] = { 3, 3 };
    hero()->setBottle(bottles);
    // A quarter of full life leaves the drink something to restore.
    hero()->setCurHP(hero()->getFinMaxHP() / 4);
    MedBottleNode* red = tower->getBottle(0);
    ASSERT_NE(red, nullptr);
    ASSERT_TRUE(tap("red-bottle", tower));
    frames(2);
    EXPECT_TRUE(red->isCooling());

    MedBottleNode* blue = tower->getBottle(1);
    ASSERT_NE(blue, nullptr);
    GameController::singleton()->notifyObtainBottle(BOTTLE_BLUE, 0);
    frames(2);
    // The count is up while the find is on its way and must come back to 0 by itself, or the cork
    // would stay open.
    EXPECT_EQ(blue->getCorkCount(), 1);
    seconds(1.5f);
    EXPECT_EQ(blue->getCorkCount(), 0);
}

TEST_F(TowerFloorWindowsTest, AFullBagAsksForACleanUpAndTheHeroWalksAgainAfterIt)
{
    ASSERT_TRUE(enterFloor());
    listen("C_END_CLEAN_PACK", { "get" });
    CleanNoticeView* notice = pickUpIntoAFullBag();
    ASSERT_NE(notice, nullptr) << "the clean-up notice";
    // Confirming leads to the character panel on its bag page, the same page that the info button
    // opens.
    ASSERT_TRUE(tap("confirm_button", notice));
    seconds(0.5f);
    MainInfoView* info = tower->getMainInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getCurrentSubView(), info->getSubView("pack"));
    EXPECT_TRUE(info->getCurrentSubView()->isVisible());

    // Room made, the bag closes and the hero takes orders again.
    hero()->setPackPage(1);
    // The page is given back before the panel closes, and the message that follows then carries
    // get=1. Closing is also what ends the clean-up, so the order to walk comes after it.
    info->close();
    seconds(0.5f);
    EXPECT_TRUE(posted("C_END_CLEAN_PACK get=1"));
    const TileCoord goal = freeTileNear(hero()->getTilePosition());
    ASSERT_GE(goal.col, 0);
    tapAt(screenOf(tower, goal));
    seconds(2.0f);
    // The position itself is checked after two seconds, so an order that is taken but not carried
    // out fails too.
    EXPECT_EQ(hero()->getTilePosition(), goal);
}

TEST_F(TowerFloorWindowsTest, MapObjectsOpenTheirWindows)
{
    ASSERT_TRUE(enterFloor());
    // The floor shop, with the shop's storage of a tower floor.
    MapObject* shop = addObject(27, 0);
    ASSERT_NE(shop, nullptr);
    GameController::singleton()->notifyOpenMapBox(shop->getIndexKey(), 0, 1);
    frames(2);
    auto* shopView = childOf<ShopView>(windowParent());
    ASSERT_NE(shopView, nullptr) << "the floor shop";
    EXPECT_TRUE(shopView->isVisible());
    // Each window is taken off before the next object is opened, so the next look-up starts
    // without it.
    shopView->removeFromParent();

    // The wishing object: its pop-up, and the object used when the wish is made.
    MapObject* wish = addObject(33, 0);
    ASSERT_NE(wish, nullptr);
    GameController::singleton()->notifyOpenMapBox(wish->getIndexKey(), 0, 1);
    frames(2);
    auto* wishView = onLayer<WishView>(GAME_LAYER_PANEL);
    ASSERT_NE(wishView, nullptr) << "the wish pop-up";
    // The window knows its object by index key, and the end of the wish has to reach this very
    // object.
    EXPECT_EQ(wishView->getObjectIK(), wish->getIndexKey());
    ASSERT_TRUE(wishView->getSelEndCallback());
    // The callback is called directly in place of going through a choice. It must both mark the
    // object as used in the model and play its animation in the scene.
    wishView->getSelEndCallback()();
    EXPECT_TRUE(wish->isBroken());
    EXPECT_EQ(tower->getSceneNode(wish->getIndexKey())->getRunningAnimation(), "use-1");
    wishView->removeFromParent();

    // The sending object.
    MapObject* send = addObject(34, 0);
    ASSERT_NE(send, nullptr);
    GameController::singleton()->notifyOpenMapBox(send->getIndexKey(), 0, 1);
    frames(2);
    // The sending window is a child of the tower's window root like the shop, while the wish and
    // the diary page lie on the panel layer.
    auto* sendView = childOf<SendItemView>(windowParent());
    ASSERT_NE(sendView, nullptr) << "the sending window";
    EXPECT_EQ(sendView->getObjectIK(), send->getIndexKey());
    sendView->removeFromParent();

    // A diary page.
    MapObject* page = addObject(28, 1);
    ASSERT_NE(page, nullptr);
    GameController::singleton()->notifyOpenMapBox(page->getIndexKey(), 0, 1);
    frames(2);
    EXPECT_NE(onLayer<DiaryContent>(GAME_LAYER_PANEL), nullptr) << "the diary page";
}

TEST_F(TowerFloorWindowsTest, TheRunsEndClosesTheWishAndTheCleanUpNotice)
{
    ASSERT_TRUE(enterFloor());
    // Both windows are open at the same time when the run ends, so closing one must not leave the
    // other behind.
    ASSERT_NE(openObject(33), nullptr);
    ASSERT_NE(onLayer<WishView>(GAME_LAYER_PANEL), nullptr) << "the wish pop-up";
    ASSERT_NE(pickUpIntoAFullBag(), nullptr) << "the clean-up notice";

    // The scripts send the hero home: nothing of the run is offered any more.
    post("C_FORCE_RETURN_CITY");
    frames(2);
    // The save is asked for twice: right after the return, and again once the windows have gone,
    // because a wish carried out while its window closes would write the save back.
    ASSERT_FALSE(GameController::singleton()->haveTowerSave());
    seconds(4.0f);
    EXPECT_EQ(onLayer<WishView>(GAME_LAYER_PANEL), nullptr);
    EXPECT_EQ(onLayer<CleanNoticeView>(GAME_LAYER_PANEL), nullptr);
    EXPECT_FALSE(GameController::singleton()->haveTowerSave()) << "no wish wrote a save of the finished run";
}

TEST_F(TowerFloorWindowsTest, InfoTapsRightAfterTheStairsLeaveTheFloorChangeAlone)
{
    ASSERT_TRUE(enterFloor());
    // Read before the message, since floor() stands for the new floor afterwards; 0 means that no
    // floor follows.
    const unsigned next = floor()->getNextMapID();
    ASSERT_NE(next, 0u);
    post("C_NEXT_TOWER");
    frames(1);
    // The results of these taps are left unchecked: during the change the button may or may not
    // take them. What counts is that the change still ends on the right floor.
    tap("info", tower);
    frames(5);
    tap("info", tower);
    seconds(3.0f);
    ASSERT_NE(floor()->getTemplate(), nullptr);
    EXPECT_EQ(floor()->getTemplate()->getID(), next);
    // The new scene is found under its managed name. The old pointer serves only for comparing
    // addresses from here on, as its scene may be gone.
    auto* now = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, tower) << "the next floor's scene";
    // A panel never created and one created but hidden are both accepted.
    EXPECT_FALSE(now->getMainInfo() && now->getMainInfo()->isVisible());
}

TEST_F(TowerFloorWindowsTest, AFreshFloorsCornerMapShowsTheHeroAndTheMonsters)
{
    ASSERT_TRUE(enterFloor());
    engine::Node* corner = tower->getThumbnailRoot();
    ASSERT_NE(corner, nullptr);
    // Icons on the corner map are tagged with the index key of their unit, for the hero and the
    // monsters alike.
    EXPECT_NE(corner->getChildByTag(int(hero()->getIndexKey())), nullptr) << "the hero's icon";
    int shown = 0;
    floor()->forEachMonster([&](Monster* monster) {
        shown += corner->getChildByTag(int(monster->getIndexKey())) ? 1 : 0;
        return true;
    });
    // Without this guard a floor with no monsters would pass with 0 equal to 0.
    ASSERT_GT(floor()->getMonsterCount(), 0);
    EXPECT_EQ(shown, floor()->getMonsterCount()) << "every monster's icon";
}

TEST_F(TowerFloorWindowsTest, TheReturnPowerRingAndNumberFollowAGain)
{
    ASSERT_TRUE(enterFloor());
    // Adding the negative of the present value brings the power to 0, so the 40 added next is the
    // whole of it. The gain passed on is the one the hero reports, not the one asked for.
    hero()->addReturnPower(-hero()->getReturnPower());
    const int gain = hero()->addReturnPower(40);
    GameController::singleton()->notifyAddReturnPower(gain, 0);
    frames(1);
    EXPECT_EQ(tower->getPowerLabel()->getString(), "40");
    // 40 of 100 parts of a full turn: 360 * 40 / 100 = 144 degrees.
    EXPECT_FLOAT_EQ(tower->getPowerFan()->getFillAngle(), 144.0f);
}

TEST_F(TowerFloorWindowsTest, TheAdBirdLandsOnTheFloorWhenAnAdIsReady)
{
    testing_support::AdPlugin* ads = testing_support::AdPlugin::install();
    // Set before the floor is entered, so an ad is at hand from its first frame.
    ads->ready = true;
    ASSERT_TRUE(enterFloor());
    post("C_ADD_AD_BIRD");
    frames(1);
    engine::Node* bird = testing_support::findNode(tower->getLayer(3), "ad_bird");
    // A draw may land on the exit, where no bird sits; the next one does not.
    for (int i = 0; i < 5 && !bird; ++i) {
        post("C_ADD_AD_BIRD");
        frames(1);
        bird = testing_support::findNode(tower->getLayer(3), "ad_bird");
    }
    ASSERT_NE(bird, nullptr);
    EXPECT_EQ(dynamic_cast<RichButton*>(bird)->getCCBFileName(), "ccb/object/button-45-1");
}

TEST_F(TowerFloorWindowsTest, DeathStopsTheHeroAndItsWindowLeavesWithTheRun)
{
    ASSERT_TRUE(enterFloor(1));
    seconds(0.5f);
    const TileCoord goal = freeTileNear(hero()->getTilePosition());
    // The hero is under way when he dies, so there is a walk to stop. Life and state are both set
    // by hand, and the scene is told by showHeroDead.
    hero()->moveTo(goal, true);
    hero()->setCurHP(0);
    hero()->setState(UnitState::DEAD);
    tower->showHeroDead();
    frames(1);
    EXPECT_NE(walkTarget(), goal) << "the walk was stopped";
    JoystickView* pad = tower->getJoystick();
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->isVisible());
    // A direction left on the pad would go on steering the hero, so hiding it must also bring it
    // back to 0.
    EXPECT_EQ(pad->getCurrentDirection(), 0);
    seconds(0.5f);
    ASSERT_NE(onLayer<DeathView>(GAME_LAYER_PANEL), nullptr);

    // A script sends the hero home: the window goes with the run.
    GameController::singleton()->dealReturnCity(RETURN_WAY_DEATH);
    seconds(3.0f);
    EXPECT_EQ(onLayer<DeathView>(GAME_LAYER_PANEL), nullptr);
}

TEST_F(TowerFloorWindowsTest, AnEndlessFloorBuiltWithTheHeroDeadReturnsToTownAfterFiveSeconds)
{
    ASSERT_TRUE(enterFloor(10001));
    listen("C_LEAVE_TOWER", { "way" });
    hero()->setCurHP(0);
    hero()->setState(UnitState::DEAD);
    // The scene is built anew with the hero already dead, as when a run is resumed in that state;
    // no blow or death message comes before it.
    tower->rebuild();
    // The two waits close in on the five seconds: nothing at 4.5, the message by 5.5.
    seconds(4.5f);
    EXPECT_FALSE(posted("C_LEAVE_TOWER way=2"));
    seconds(1.0f);
    EXPECT_TRUE(posted("C_LEAVE_TOWER way=2"));
    EXPECT_EQ(onLayer<DeathView>(GAME_LAYER_PANEL), nullptr) << "no death window on an endless floor";
}

TEST_F(TowerFloorWindowsTest, ATouchEndingOutsideTheShownPadResetsItsDirection)
{
    ASSERT_TRUE(enterFloor());
    JoystickView* pad = tower->getJoystick();
    ASSERT_NE(pad, nullptr);
    // Both the pad and the node around it are made visible, as a child of a hidden node is not
    // drawn.
    member("joystick", tower)->setVisible(true);
    pad->setVisible(true);
    pad->setCurrentDirection(3);
    // The point lies 400 above a tile near the hero, away from the pad. The direction 3 set before
    // must be gone with it.
    tapAt(screenOf(tower, freeTileNear(hero()->getTilePosition())) + engine::Vec2(0, 400));
    EXPECT_FALSE(pad->isVisible());
    EXPECT_EQ(pad->getCurrentDirection(), 0);
}

TEST_F(TowerFloorWindowsTest, AFingerOnTheHiddenPadShowsItAndTheHeroDashes)
{
    ASSERT_TRUE(enterFloor());
    seconds(0.5f);
    JoystickView* pad = tower->getJoystick();
    ASSERT_NE(pad, nullptr);
    ASSERT_FALSE(pad->isVisible()) << "the pad waits hidden";
    // A direction with a free floor tile ahead of the hero.
    struct Way {
        // Number the pad reports: 4 is right, 3 left, 1 up and 2 down.
        int direction;
        TileCoord step;
        // Finger's distance from the pad's centre, pointing the same way as step. Rows grow
        // upwards, so a step of one row goes with +80 in y.
        engine::Vec2 offset;
    } const ways[] = { { 4, { 1, 0 }, { 80, 0 } }, { 3, { -1, 0 }, { -80, 0 } }, { 1, { 0, 1 }, { 0, 80 } },
        { 2, { 0, -1 }, { 0, -80 } } };
    const TileCoord from = hero()->getTilePosition();
    const Way* way = nullptr;
    for (const Way& w : ways) {
        // The first direction whose next tile can be passed wins, so the order of the table
        // decides when several are free. The pointer refers into the table, which lives as long as
        // the test.
        const TileCoord ahead(from.col + w.step.col, from.row + w.step.row);
        if (!way && hero()->canPassTile(ahead))
            way = &w;
    }
    ASSERT_NE(way, nullptr);
    engine::EventDispatcher* touches = director->getEventDispatcher();
    const engine::Vec2 point = testing_support::centreOf(pad) + way->offset;
    // The touch is begun and ended by separate calls with the same id, because the finger must
    // stay down while time passes; tapAt would lift it at once.
    touches->touchBegan(1, point);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->getCurrentDirection(), way->direction);
    seconds(0.5f);
    EXPECT_NE(hero()->getTilePosition(), from) << "the hero dashes while the finger stays";
    touches->touchEnded(1, point);
    // Lifting the finger on the pad clears the direction but keeps the pad, unlike a touch that
    // ends away from it.
    EXPECT_EQ(pad->getCurrentDirection(), 0);
    EXPECT_TRUE(pad->isVisible()) << "the pad stays for the next finger";

    // A finger on the shown pad dashes again; one that ends away from it hides it.
    touches->touchBegan(1, point);
    EXPECT_EQ(pad->getCurrentDirection(), way->direction);
    touches->touchEnded(1, point);
    tapAt(screenOf(tower, from) + engine::Vec2(0, 400));
    EXPECT_FALSE(pad->isVisible());
}

TEST_F(TowerFloorWindowsTest, ATrapStoppedOutOfViewShowsStoppedWhenItComesIntoView)
{
    ASSERT_TRUE(enterFloor());
    // A trap the view has not reached, with a free floor tile near it.
    TrapNode* hidden = nullptr;
    // A column of -1 means that no tile has been found. It also ends both search loops as soon as
    // it changes.
    TileCoord near(-1, -1);
    for (auto& entry : tower->getSceneNodes()) {
        auto* trap = dynamic_cast<TrapNode*>(entry.second);
        // A trap without a parent is known to the tower but not yet placed in the scene. Once one
        // has been chosen, the remaining entries are skipped.
        if (!trap || trap->getParent() || hidden)
            continue;
        const TileCoord at = trap->getTilePosition();
        // Searches the square of 9 by 9 tiles around the trap for one that can be passed and has
        // no occupant. If there is none, near stays at -1 and the next trap is tried.
        for (int dr = -4; dr <= 4 && near.col < 0; ++dr)
            for (int dc = -4; dc <= 4 && near.col < 0; ++dc)
                if (floor()->canPass(at.col + dc, at.row + dr) && floor()->getTile(at.col + dc, at.row + dr).occupant == 0)
                    near = TileCoord(at.col + dc, at.row + dr);
        if (near.col >= 0)
            hidden = trap;
    }
    ASSERT_NE(hidden, nullptr);
    // The message comes while the trap is outside the scene, so the stop has to be remembered and
    // shown when the trap is placed.
    post("C_ALL_MONSTER_KILLED");
    frames(1);
    // The camera goes to the trap.
    hero()->getBehaviorChain()->cancelAllBehaviors();
    // The hero is set down directly, after his behaviours were cancelled, so that no walk still
    // running takes him away again.
    hero()->setTilePosition(near, true);
    // Waits up to 180 frames for the trap to be placed; the assertion after the loop tells a
    // timeout from success.
    for (int i = 0; i < 180 && !hidden->getParent(); ++i)
        frames(1);
    ASSERT_NE(hidden->getParent(), nullptr);
    EXPECT_EQ(hidden->getRunningAnimation(), "stop");
    // It never arms again.
    seconds(2.0f);
    // Searching backwards from position 0 can match only at the very start, so npos means that the
    // name does not begin with "show-".
    EXPECT_EQ(hidden->getRunningAnimation().rfind("show-", 0), std::string::npos);
    EXPECT_FALSE(hidden->getActive());
}

} // namespace
