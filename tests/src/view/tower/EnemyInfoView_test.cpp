/*
 * Checks the monster info card and the side strip against the model on floor 1003. The fixture
 * enters the floor, takes a monster that has a view node and shows a card of its own; the tests
 * then change the node or the player, trigger a refresh and compare labels, found by name, with
 * the model's values. The card is refreshed by calling updateEnemyInfo(), the strip also by posted
 * messages, which are given a frame to arrive.
 */
#include <gtest/gtest.h>

#include "TowerSideFixture.h"
#include "engine/label.h"
#include "mylib/common/tools.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/view/tower/EnemyInfoView.h"
#include "src/view/tower/IPhoneXView.h"
#include "src/view/tower/MonsterNode.h"

using testing_support::TowerSideFixture;

namespace
{

class EnemyInfoViewTest : public TowerSideFixture
{
protected:
    TowerView* tower = nullptr;
    EnemyInfoView* card = nullptr;
    MonsterNode* node = nullptr;

    void SetUp() override
    {
        TowerSideFixture::SetUp();
        tower = enter(1003);
        ASSERT_TRUE(tower);
        // The walk goes on while the callback returns true, so it stops at the first monster for
        // which the tower has a MonsterNode. If there is none, the assertion below fails and
        // GoogleTest skips the test body, so the tests can use node and card unchecked.
        floor()->forEachMonster([&](Monster* m) {
            node = dynamic_cast<MonsterNode*>(tower->getSceneNode(m->getIndexKey()));
            return node == nullptr;
        });
        ASSERT_TRUE(node);
        card = show(EnemyInfoView::createFromCCB("ccb/ui/towerenemy", nullptr));
        ASSERT_TRUE(card);
    }
    std::string text(const std::string& name, engine::Node* under) const
    {
        auto* label = dynamic_cast<engine::Label*>(member(name, under));
        return label ? label->getString() : "<none>";
    }
};

TEST_F(EnemyInfoViewTest, ShowsTheValuesOfAShippedMonster)
{
    card->updateEnemyInfo(node);
    auto* temp = EntityMgr::singleton()->getTemplate<MonsterTemplate>(node->getTemplateID());
    ASSERT_TRUE(temp);
    std::string categories;
    for (unsigned c : temp->getCategroies()) {
        const std::string t = NewLocalStringMgr::singleton()->getString(StringWithFormat("category_%u", c).c_str());
        categories += categories.empty() ? t : " / " + t;
    }
    EXPECT_FALSE(node->getUnitName().empty());
    EXPECT_EQ(text("em_name_label", card), node->getUnitName());
    EXPECT_EQ(text("em_category_label", card), categories);
    EXPECT_EQ(text("em_lv_label", card), std::to_string(node->getLevel()));
    EXPECT_EQ(text("em_attack_label", card),
        std::to_string(node->getMinAttack()) + " ~ " + std::to_string(node->getMaxAttack()));
    EXPECT_EQ(text("em_defense_label", card), std::to_string(node->getDefense()));
    EXPECT_EQ(text("em_fire_res_label", card), std::to_string(node->getFireResist()) + "%");
    EXPECT_EQ(text("em_hit_label", card), std::to_string(node->getHit()));
    EXPECT_EQ(text("em_hp_label", card), StringWithFormat("%d/%d (100%%)", node->getMaxHP(), node->getMaxHP()));
    EXPECT_FLOAT_EQ(member("em_hp_node", card)->getScaleX(), 1.0f);
}

TEST_F(EnemyInfoViewTest, HitPointsShareAndDodgeEdges)
{
    // The share has one decimal in the label and three in the bar's scale: 1 of 3 gives 33.3% and
    // 0.333, where an unrounded 0.33333 would fail EXPECT_FLOAT_EQ. 2 of 4 is written without
    // ".0", and a maximum of 0 must give 0 although it cannot be divided by.
    struct Case {
        int current, maximum;
        const char* label;
        float scale;
    } const cases[] = { { 1, 3, "1/3 (33.3%)", 0.333f }, { 0, 0, "0/0 (0%)", 0.0f }, { 2, 4, "2/4 (50%)", 0.5f } };
    for (const Case& c : cases) {
        node->setCurHP(c.current);
        node->setMaxHP(c.maximum);
        card->updateEnemyInfo(node);
        EXPECT_EQ(text("em_hp_label", card), c.label);
        EXPECT_FLOAT_EQ(member("em_hp_node", card)->getScaleX(), c.scale);
    }
    node->setDodge(-5);
    card->updateEnemyInfo(node);
    EXPECT_EQ(text("em_dodge_label", card), "0");
}

TEST_F(EnemyInfoViewTest, LookUpPopUpHidesAtTheNextTouch)
{
    card->setTouchEnabled(true);
    card->updateEnemyInfo(node);
    card->open();
    tapAt(engine::Vec2(20, 20));
    EXPECT_FALSE(card->isVisible());
    card->setDetailVisible(false);
    EXPECT_FALSE(member("em_detail_root", card)->isVisible());
}

TEST_F(EnemyInfoViewTest, LongPressOnAMonsterOpensItsCardOverTheFloor)
{
    auto* monster = dynamic_cast<Monster*>(EntityMgr::singleton()->findEntity(node->getIndexKey()));
    ASSERT_TRUE(monster);
    const TileCoord at = monster->getTilePosition();
    // The hero goes to the first adjoining tile that is passable and has no occupant, tried in the
    // order row - 1, column - 1, column + 1, row + 1. If none is free he stays where he was.
    for (const TileCoord& d : { TileCoord(0, -1), TileCoord(-1, 0), TileCoord(1, 0), TileCoord(0, 1) }) {
        const TileCoord c(at.col + d.col, at.row + d.row);
        if (floor()->canPass(c.col, c.row) && floor()->getTile(c.col, c.row).occupant == 0) {
            hero()->setTilePosition(c, true);
            break;
        }
    }
    seconds(1.5f);
    // Worked out after the wait, since the monster's place on the screen may shift while the
    // hero's move plays out.
    const engine::Vec2 point = screenOf(tower, monster->getTilePosition());
    director->getEventDispatcher()->touchBegan(3, point);
    seconds(0.4f);
    director->getEventDispatcher()->touchEnded(3, point);
    frames(1);
    // Looked up under the tower, not in the card made by SetUp. The checks include the ancestors
    // because hiding a card as a whole need not change the label's own flag.
    engine::Node* name = member("em_name_label", tower);
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->isVisibleWithAncestors());
    EXPECT_EQ(text("em_name_label", tower), node->getUnitName());
    tapAt(engine::Vec2(30, 30));
    EXPECT_FALSE(name->isVisibleWithAncestors()) << "the next touch hides it";
}

TEST_F(EnemyInfoViewTest, SideInfoStripFollowsThePlayer)
{
    // The root view makes the strip: at its centre, on its layer 3.
    IPhoneXView* strip = root->setupIPhoneXView();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->getParent(), root->getLayer(GAME_LAYER_OVERLAY));
    EXPECT_EQ(strip->getPosition(), root->getCenter());
    hero()->setRoleID(0);
    strip->updateContent();
    EXPECT_NE(text("id_value", strip).find('-'), std::string::npos) << text("id_value", strip);
    hero()->setRoleID(4321);
    post("C_PACKAGE_CHANGE");
    frames(1);
    EXPECT_NE(text("id_value", strip).find("4321"), std::string::npos);
    EXPECT_EQ(text("score_label", strip), std::to_string(hero()->getEquipmentsScoreSum()));
    engine::Node* mark = member("fire_root", strip);
    // With the whole total spent no point is available, so the mark goes. With 0 spent the
    // expected value comes from the model, so the check also holds for a player without points.
    hero()->setUsedSkillPoint(hero()->getTotalSkillPoint());
    post("C_PLAYER_ATTRIB_CHANGE");
    frames(1);
    EXPECT_FALSE(mark->isVisible());
    hero()->setUsedSkillPoint(0);
    post("C_PLAYER_ATTRIB_CHANGE");
    frames(1);
    EXPECT_EQ(mark->isVisible(), hero()->getAvailableSkillPoint() > 0);
    auto* attack = dynamic_cast<RichLabel*>(member("atk_value", strip));
    ASSERT_TRUE(attack);
    EXPECT_EQ(attack->getString(),
        std::to_string(hero()->getFinMinAttack()) + " ~ " + std::to_string(hero()->getFinMaxAttack()));
}

} // namespace
