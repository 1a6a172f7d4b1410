#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"
#include "mylib/common/behavior.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/AttackBehavior.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/view/tower/MedBottleNode.h"
#include "src/view/frame/MessageView.h"
#include "src/view/tower/SkillButton.h"
#include "src/view/tower/TowerUnits.h"
#include "src/view/tower/TowerView.h"
#include "support/audiolog.h"
#include "support/screendriver.h"

using testing_support::effectsPlayed;
using testing_support::GameScreenFixture;

namespace
{

class TowerHudTest : public GameScreenFixture
{
protected:
    TowerView* enter(unsigned map)
    {
        startGame();
        frames(1);
        post("C_GOTO_TOWER", payload({ { "map", std::to_string(map) }, { "first", "1" }, { "seconds", "0" } }));
        seconds(0.5f);
        return dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    }
    MyPlayer* hero() const { return GameController::singleton()->getMyPlayer(); }
    GameMap* floor() const { return GameController::singleton()->getGameMap(); }
    std::string text(const std::string& member) const
    {
        auto* label = dynamic_cast<engine::Label*>(this->member(member));
        return label ? label->getString() : std::string("<none>");
    }
    engine::Node* node(const std::string& name) const { return member(name); }
    engine::Node* findNodeUnder(const std::string& parent, const std::string& name) const
    {
        return testing_support::findNode(member(parent), name);
    }
    void bagAdd(unsigned templateId, int n)
    {
        for (int i = 0; i < n; ++i) {
            engine::Dictionary* data = engine::Dictionary::create();
            data->setString("id", std::to_string(templateId));
            data->setString("lv", "1");
            Item* item = Item::createWithIDAndData(templateId, data);
            ASSERT_NE(item, nullptr) << templateId;
            hero()->addNewItemToPackage(ASSET_OP_NONE, item);
        }
    }
    std::vector<std::string> notices() const { return FloatMessage::singleton()->getNotices(); }
    // Walks the hero next to the nearest monster and lets it attack until the fight is on.
    Monster* fightNearestMonster()
    {
        Monster* target = nullptr;
        float best = 1e9f;
        floor()->forEachMonster([&](Monster* m) {
            const float d = m->getMapPosition().distance(hero()->getMapPosition());
            if (d < best) {
                best = d;
                target = m;
            }
            return true;
        });
        if (!target)
            return nullptr;
        hero()->attack(target);
        for (int i = 0; i < 60 * 30 && hero()->getState() != UnitState::ATTACK; ++i)
            frames(1);
        return hero()->getState() == UnitState::ATTACK ? target : nullptr;
    }
    float scaleOf(const std::string& name) const { return node(name) ? node(name)->getScaleX() : -1.0f; }
};

// The floor's title stands clear of the hero's bars, whatever the floor's name.
TEST_F(TowerHudTest, TheFloorTitleStandsClearOfTheBars)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    for (const char* title : { "floor-number", "floor-name" }) {
        engine::Node* label = testing_support::findNode(tower, title);
        ASSERT_TRUE(label) << title;
        EXPECT_GT(label->getContentSize().width, 0.0f) << title << " shows the floor";
        for (const char* bar : { "hp-bar", "mp-bar", "exp" }) {
            engine::Node* back = findNodeUnder(bar, bar == std::string("exp") ? "exp-back" : "back");
            ASSERT_TRUE(back) << bar;
            EXPECT_FALSE(testing_support::screenBoxesOverlap(label, back)) << title << " under " << bar;
        }
    }
}

// The battle enemy panel opens below the head-up display: the floor's title, the bars and the
// counters stay readable beside it.
TEST_F(TowerHudTest, TheBattlePanelStandsClearOfTheHeadUpDisplay)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    engine::Node* panel = testing_support::findNode(tower, "battle-enemy");
    ASSERT_TRUE(panel);
    engine::Node* frame = testing_support::findNode(panel, "em_frame");
    ASSERT_TRUE(frame);
    std::vector<std::pair<std::string, engine::Node*>> hud;
    for (const char* name : { "floor-number", "floor-name", "gold-icon", "gold", "diamond-icon", "diamonds",
             "crystal-icon", "crystals", "exp-back" })
        hud.emplace_back(name, testing_support::findNode(tower, name));
    hud.emplace_back("hp-bar", findNodeUnder("hp-bar", "back"));
    hud.emplace_back("mp-bar", findNodeUnder("mp-bar", "back"));
    for (const auto& part : hud) {
        ASSERT_TRUE(part.second) << part.first;
        EXPECT_FALSE(testing_support::screenBoxesOverlap(frame, part.second)) << "the panel over " << part.first;
    }
}

// The floor's traps draw under the head-up display: every blade of the frame comes before the
// floor's title, the bars and the counters.
TEST_F(TowerHudTest, TrapsDrawUnderTheHeadUpDisplay)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    frames(1);
    const std::vector<engine::RenderRecord> draws = engine::Director::getInstance()->getRenderer()->getDraws();
    std::size_t lastBlade = 0, blades = 0, firstHud = draws.size();
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const std::string& name = draws[i].name;
        if (draws[i].detail.find("object/spike") != std::string::npos) {
            lastBlade = i;
            ++blades;
        } else if (firstHud == draws.size()
            && (name == "floor-number" || name == "floor-name" || name == "gold" || name == "diamonds"))
            firstHud = i;
    }
    ASSERT_GT(blades, 0u) << "the floor shows its traps";
    ASSERT_LT(firstHud, draws.size());
    EXPECT_LT(lastBlade, firstHud);
}

// The quick-use cells stand apart from each other and from the quick bar's button.
TEST_F(TowerHudTest, TheQuickItemCellsStandApart)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    engine::Node* faces[3] = {};
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_TRUE(tower->getItemButton(slot)) << slot;
        faces[slot] = testing_support::findNode(tower->getItemButton(slot), "frame");
        ASSERT_TRUE(faces[slot]) << slot;
    }
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b)
            EXPECT_FALSE(testing_support::screenBoxesOverlap(faces[a], faces[b])) << a << " and " << b;
        EXPECT_FALSE(testing_support::screenBoxesOverlap(tower->getItemButton(a), testing_support::findNode(tower, "quick-bar"))) << a;
    }
}

// The bars, counts and labels follow the hero as a real fight, a drink and the bag change it.
TEST_F(TowerHudTest, TheHudFollowsTheHeroOnARealFloor)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    MyPlayer* p = hero();
    auto expectShown = [&](const char* where) {
        SCOPED_TRACE(where);
        auto* own = dynamic_cast<engine::Label*>(findNodeUnder("own-hp", "amount"));
        ASSERT_TRUE(own);
        EXPECT_EQ(own->getString(), std::to_string(p->getCurHP()) + "/" + std::to_string(p->getFinMaxHP()));
        auto* ownMp = dynamic_cast<engine::Label*>(findNodeUnder("own-mp", "amount"));
        ASSERT_TRUE(ownMp);
        EXPECT_EQ(ownMp->getString(), std::to_string(p->getCurMP()) + "/" + std::to_string(p->getFinMaxMP()));
        const float hpRate = float(int64_t(p->getCurHP()) * 1000 / p->getFinMaxHP()) / 1000.0f;
        EXPECT_FLOAT_EQ(findNodeUnder("hp-bar", "fill")->getScaleX(), hpRate);
        EXPECT_FLOAT_EQ(findNodeUnder("own-hp", "fill")->getScaleX(), hpRate);
        auto* rate = dynamic_cast<engine::Label*>(findNodeUnder("hp-bar", "rate"));
        EXPECT_EQ(rate->isVisible(), hpRate < 1.0f);
        EXPECT_EQ(text("red-count"), std::to_string(p->getBottle(BOTTLE_RED)));
        EXPECT_EQ(text("blue-count"), std::to_string(p->getBottle(BOTTLE_BLUE)));
        EXPECT_EQ(tower->getBottle(0)->getCount(), p->getBottle(BOTTLE_RED));
        EXPECT_EQ(tower->getBottle(1)->getCount(), p->getBottle(BOTTLE_BLUE));
        EXPECT_EQ(text("level"), std::to_string(p->getLevel()));
    };
    expectShown("at the start");
    EXPECT_FALSE(findNodeUnder("hp-bar", "rate")->isVisible());

    // A trap's blow; the damage message's handler redraws the display.
    const int full = p->getFinMaxHP();
    EXPECT_EQ(GameController::singleton()->feedbackTriggerTrap(DAMAGE_PHYSICAL), 1);
    ASSERT_LT(p->getCurHP(), full);
    frames(1);
    tower->updatePlayerInfo();
    expectShown("hurt by a trap");

    // A drink from the red bottle.
    p->getBehaviorChain()->cancelAllBehaviors();
    p->setCurHP(std::max(1, full / 4));
    GameController::singleton()->notifyPlayerAttribChange();
    frames(1);
    expectShown("a quarter left");
    EXPECT_TRUE(findNodeUnder("hp-bar", "rate")->isVisible());
    const int red = p->getBottle(BOTTLE_RED);
    ASSERT_TRUE(tap("red-bottle"));
    EXPECT_EQ(p->getBottle(BOTTLE_RED), red - 1);
    EXPECT_GT(p->getCurHP(), std::max(1, full / 4));
    frames(1);
    tower->updatePlayerInfo();
    expectShown("after the drink");

    // A full red bottle is counted in green.
    int limits[2] = {};
    p->getBottleLimit(limits);
    const int bottles[2] = { limits[0], limits[1] - 1 };
    p->setBottle(bottles);
    GameController::singleton()->notifyPlayerAttribChange();
    frames(1);
    EXPECT_EQ(dynamic_cast<engine::Label*>(node("red-count"))->getColor(), engine::Color3B(0, 255, 0));
    EXPECT_EQ(dynamic_cast<engine::Label*>(node("blue-count"))->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_FLOAT_EQ(tower->getBottle(0)->getFill(), 1.0f);

    // Return power: ring and number.
    p->setReturnPower(0);
    p->addReturnPower(40);
    tower->updateReturnPower();
    EXPECT_EQ(text("power-text"), std::to_string(p->getReturnPower()));
    EXPECT_FLOAT_EQ(tower->getPowerFan()->getFillAngle(), float(p->getReturnPower()) * 3.6f);
}

TEST_F(TowerHudTest, QuickItemsShowTheBagAndMoveBetweenSlots)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    MyPlayer* p = hero();
    for (int slot = 0; slot < 3; ++slot)
        p->setShortcutItemID(slot, 0);
    tower->updateShortcutItems();
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(tower->getItemButton(slot)->isVisible()) << "cleared slot " << slot;

    // Red flasks in the bag, on the first slot; a tap drinks one.
    const unsigned id = 400001;
    bagAdd(id, 3);
    ASSERT_EQ(p->getPackage()->findItemNumberWithID(id), 3);
    p->setShortcutItemID(0, id);
    tower->updateShortcutItems();
    PropItem* first = tower->getItemButton(0);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->getAsset(), GameAsset(ASSET_ITEM, id, 3));
    FloatMessage::singleton()->clearNotices();
    ASSERT_TRUE(tap("item-0"));
    EXPECT_EQ(notices(), std::vector<std::string>());
    EXPECT_EQ(p->getPackage()->findItemNumberWithID(id), 2);
    tower->updateShortcutItems();
    EXPECT_EQ(first->getAsset().count, 2);

    // Dropped on the second button it moves there: the first is cleared.
    EXPECT_TRUE(tower->dropShortcutItem(id, testing_support::centreOf(tower->getItemButton(1))));
    EXPECT_EQ(p->getShortcutItemID(0), 0u);
    EXPECT_EQ(p->getShortcutItemID(1), id);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(tower->getItemButton(1)->isVisible());
    EXPECT_FALSE(tower->dropShortcutItem(id, engine::Vec2(375, 667)));

    // Run out, the slot stays, grey.
    p->removeItemFromPackage(ASSET_OP_NONE, id, p->getPackage()->findItemNumberWithID(id), nullptr);
    tower->updateShortcutItems();
    EXPECT_TRUE(tower->getItemButton(1)->isVisible());
    EXPECT_EQ(tower->getItemButton(1)->getAsset().count, 0);
    // A tap on it says the bag has none.
    FloatMessage::singleton()->clearNotices();
    ASSERT_TRUE(tap("item-1"));
    EXPECT_EQ(notices(), std::vector<std::string> { NewLocalStringMgr::singleton()->getStringWithCode(252) });
}


// A tap on a fight-skill button uses its skill on the hero's enemy through the controller.
TEST_F(TowerHudTest, ATapOnASkillButtonUsesTheSkill)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    MyPlayer* p = hero();
    const unsigned skillID = 100000;
    if (!p->getOwnSkill(skillID)) {
        HeroSkill* skill = HeroSkill::createWithSkillID(skillID);
        ASSERT_TRUE(skill);
        p->addOwnSkill(skill);
    }
    p->updateFightSkills();
    tower->updateUsingSkills();
    SkillButton* button = tower->getSkillButton(0);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getSkillID(), skillID);
    EXPECT_EQ(tower->findEntityWithIK(p->getOwnSkill(skillID)->getIndexKey()), button);

    // In a fight the skill is used on the enemy.
    Monster* enemy = fightNearestMonster();
    ASSERT_TRUE(enemy);
    ASSERT_EQ(p->getEnemy(), enemy);
    const int mana = p->getCurMP();
    const int cost = p->getFinMPCost(skillID);
    ASSERT_GE(mana, cost);
    engine::AudioEngine::getInstance()->clearCommands();
    ASSERT_TRUE(tap("skill-0"));
    EXPECT_EQ(effectsPlayed("media/sound/ui-038.wav"), 1);
    EXPECT_EQ(p->getCurMP(), mana - cost);
    EXPECT_TRUE(p->getOwnSkill(skillID)->getCooldown()->isCooling());
    frames(2);
    // The bar shows the mana spent, and the button its cooldown.
    auto* ownMp = dynamic_cast<engine::Label*>(findNodeUnder("own-mp", "amount"));
    EXPECT_EQ(ownMp->getString(), std::to_string(p->getCurMP()) + "/" + std::to_string(p->getFinMaxMP()));
    // Tapped again while it cools down: refused with the other sound.
    engine::AudioEngine::getInstance()->clearCommands();
    ASSERT_TRUE(tap("skill-0"));
    EXPECT_EQ(p->getCurMP(), mana - cost);
    EXPECT_EQ(effectsPlayed("media/sound/ui-039.wav"), 1);
}

// Bottle taps drink; a full hero's taps count towards the maker's credit.
TEST_F(TowerHudTest, BottleTapsDrinkAndFullTapsCountTheCredit)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    MyPlayer* p = hero();
    p->setCurHP(1);
    const int red = p->getBottle(BOTTLE_RED);
    ASSERT_GT(red, 0);
    ASSERT_TRUE(tap("red-bottle"));
    EXPECT_EQ(p->getBottle(BOTTLE_RED), red - 1);
    EXPECT_GT(p->getCurHP(), 1);
    auto* hit = dynamic_cast<ViewNode*>(findNodeUnder("red-bottle", "flash")->getParent());
    ASSERT_TRUE(hit);
    // Drunk again at once: cooling, its text floats and nothing is drunk.
    FloatMessage::singleton()->clearNotices();
    ASSERT_TRUE(tap("red-bottle"));
    EXPECT_EQ(p->getBottle(BOTTLE_RED), red - 1);
    EXPECT_EQ(notices(), std::vector<std::string> { NewLocalStringMgr::singleton()->getStringWithCode(204) });

    // Full hit points and mana: every tap is answered "already full".
    seconds(float(p->getBottleCDTime()) + 0.5f);
    p->setCurHP(p->getFinMaxHP());
    p->setCurMP(p->getFinMaxMP());
    // One sequence of taps (r red, b blue), the counters read after each step.
    struct Step {
        const char* taps;
        int taps_after;
        int rounds;
    };
    const Step steps[] = {
        { "rrrrr", 5, 0 },
        { "b", 6, 0 },
        { "r", 0, 0 }, // a sixth red is out of the sequence
        { "rrrrrbbbbb", 0, 1 },
        { "rrrrrbbbbb", 0, 2 },
        { "b", 0, 0 }, // a blue first starts it over, rounds too
        { "rrrr", 4, 0 },
        { "b", 0, 0 }, // blue before the fifth red
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.taps);
        for (const char* t = step.taps; *t; ++t)
            ASSERT_TRUE(tap(*t == 'r' ? "red-bottle" : "blue-bottle"));
        EXPECT_EQ(tower->getCreditTaps(), step.taps_after);
        EXPECT_EQ(tower->getCreditRounds(), step.rounds);
    }
    // Three rounds in a row open the credit box.
    const std::size_t boxes = layerSize(GAME_LAYER_MESSAGE);
    for (int round = 0; round < 3; ++round)
        for (const char* t = "rrrrrbbbbb"; *t; ++t)
            ASSERT_TRUE(tap(*t == 'r' ? "red-bottle" : "blue-bottle"));
    EXPECT_EQ(tower->getCreditRounds(), 0);
    EXPECT_EQ(layerSize(GAME_LAYER_MESSAGE), boxes + 1);
}

// The bottle's fill, cork and flashes.
TEST_F(TowerHudTest, ABottleShowsItsFillCorkAndCooldown)
{
    startGame();
    MedBottleNode* bottle = MedBottleNode::createFromCCB("ccb/ui/button-bottle-1", nullptr);
    ASSERT_TRUE(bottle);
    scene->addChild(bottle);
    engine::Node* liquid = findNodeUnder("liquid", "fill");
    ASSERT_TRUE(liquid);
    struct Fill {
        int max;
        int count;
        float fill;
    };
    // A limit of 0 reads as full once anything is held, never as a division by 0.
    const Fill fills[] = { { 20, 10, 0.5f }, { 20, 20, 1.0f }, { 20, 25, 1.0f }, { 20, 0, 0.0f }, { 0, 0, 0.0f },
        { 0, 3, 1.0f }, { -2, 3, 1.0f }, { 20, -1, 0.0f } };
    for (const Fill& f : fills) {
        SCOPED_TRACE(std::to_string(f.max) + " " + std::to_string(f.count));
        bottle->setMaxCount(f.max);
        bottle->changeCount(f.count);
        EXPECT_FLOAT_EQ(bottle->getFill(), f.fill);
        EXPECT_FLOAT_EQ(liquid->getContentSize().height, 100.0f * f.fill);
        EXPECT_FLOAT_EQ(findNodeUnder("liquid", "surface")->getPositionY(), 100.0f * f.fill);
    }
    bottle->setMaxCount(20);
    bottle->changeCount(5);
    bottle->addCount(5);
    EXPECT_EQ(bottle->getCount(), 10);

    // Two potions in flight open the cork once; it closes with the second.
    bottle->openCork();
    bottle->openCork();
    EXPECT_EQ(bottle->getCorkCount(), 2);
    bottle->closeCork();
    EXPECT_EQ(bottle->getCorkCount(), 1);
    bottle->closeCork();
    bottle->closeCork();
    EXPECT_EQ(bottle->getCorkCount(), 0);

    bottle->coldBottle(0);
    frames(2);
    EXPECT_FALSE(bottle->isCooling());
    bottle->coldBottle(1.0f);
    EXPECT_TRUE(bottle->isCooling());
    seconds(1.2f);
    EXPECT_FALSE(bottle->isCooling());
    EXPECT_FLOAT_EQ(bottle->getCDElapsed(), 1.0f);
    bottle->removeFromParent();
}

// The cost colour of a fight-skill button and the level bar of a learning button.
TEST_F(TowerHudTest, SkillButtonsShowCostAndLevel)
{
    startGame();
    frames(1);
    MyPlayer* p = hero();
    ASSERT_TRUE(p);
    auto* button = dynamic_cast<SkillButton*>(engine::LayoutReader(engine::NodeLoaderLibrary::getInstance())
                                                  .readNodeGraphFromFile("ccb/ui/button-skill", nullptr));
    ASSERT_TRUE(button);
    const unsigned skillID = 100000;
    const int cost = p->getFinMPCost(skillID);
    p->setCurMP(cost);
    button->updateWithSkillID(skillID);
    EXPECT_EQ(button->getCostLabel()->getString(), std::to_string(cost));
    EXPECT_EQ(button->getCostLabel()->getColor(), engine::Color3B(149, 113, 69));
    p->setCurMP(cost - 1);
    button->updateWithSkillID(skillID);
    EXPECT_EQ(button->getCostLabel()->getColor(), engine::Color3B(230, 65, 5));
    button->updateWithSkillID(0);
    EXPECT_EQ(button->getCostLabel()->getString(), "");
    EXPECT_EQ(button->getSkillID(), 0u);

    LearnSkillButton* learn = LearnSkillButton::create();
    ASSERT_TRUE(learn);
    engine::Node* root = engine::Node::create();
    engine::Node* bar = engine::Node::create();
    engine::Label* level = engine::Label::create();
    learn->onAssignMember(learn, "level_root", root);
    learn->onAssignMember(learn, "level_bar", bar);
    learn->onAssignMember(learn, "level_label", level);
    learn->updateWithSkillID(skillID, 3, 5);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(level->getString(), "5");
    EXPECT_EQ(level->getColor(), engine::Color3B(90, 190, 0));
    auto* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    EXPECT_FLOAT_EQ(bar->getScaleX(), std::min(1.0f, 5.0f / float(temp->_max_level)));
    learn->updateWithSkillID(skillID, 0, 0);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(level->getString(), "");
    // A skill whose data give no maximum level draws a full bar instead of dividing by 0.
    const int kept = temp->_max_level;
    temp->_max_level = 0;
    learn->updateWithSkillID(skillID, 1, 1);
    EXPECT_FLOAT_EQ(bar->getScaleX(), 1.0f);
    temp->_max_level = kept;
}

} // namespace
