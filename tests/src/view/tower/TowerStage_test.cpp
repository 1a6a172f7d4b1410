#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/seams.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "mylib/common/behavior.h"
#include "src/view/town/DialogView.h"
#include "src/view/tower/ExploreOpView.h"
#include "mylib/common/tools.h"
#include "src/view/tower/QTEView.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/UnitNode.h"
#include "support/outputmask.h"
#include "support/screendriver.h"

using testing_support::GameScreenFixture;

namespace
{

constexpr uint32_t kErrorsOnly = 0xff000888u;
constexpr unsigned kTowerQuake = 210023;
constexpr int kTough = 1 << 30;

class TowerStageTest : public GameScreenFixture
{
protected:
    void TearDown() override
    {
        engine::setWallClock(nullptr);
        engine::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
        GameScreenFixture::TearDown();
    }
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
    float timeScale() const { return engine::Director::getInstance()->getScheduler()->getTimeScale(); }
    void script(const std::string& code)
    {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
    }
    Monster* firstMonster() const
    {
        Monster* found = nullptr;
        floor()->forEachMonster([&](Monster* m) {
            found = m;
            return false;
        });
        return found;
    }

    // The boss floor with the hero fighting the boss and the boss's quake opening the quick-time
    // event; the wall clock is the test's.
    TowerView* openQuickTime()
    {
        engine::setWallClock([this] { return _now; });
        TowerView* tower = enter(1010);
        if (!tower)
            return nullptr;
        listen("C_QTE_START");
        listen("C_QTE_END", { "r" });
        Monster* boss = firstMonster();
        if (!boss)
            return nullptr;
        hero()->attack(boss);
        for (int i = 0; i < 60 * 30 && hero()->getState() != UnitState::ATTACK; ++i)
            frames(1);
        if (hero()->getState() != UnitState::ATTACK)
            return nullptr;
        // The boss opens every fight with its quake; it is used here at once.
        if (!tower->isQTEOpen()) {
            boss->useSkill(kTowerQuake, hero());
            frames(1);
        }
        return tower;
    }
    // Steps real seconds while the game runs at its quick-time speed; the wall clock follows. The
    // boss would kill the first-level hero before the event's time is out, and a death closes the
    // event, so the hero's life is filled up again after every frame.
    void wait(float realSeconds)
    {
        const int n = int(realSeconds * 60.0f + 0.5f);
        for (int i = 0; i < n; ++i) {
            _now += 1.0 / 60.0;
            frames(1);
            if (MyPlayer* p = hero(); p && !p->isDead())
                p->setCurHP(kTough);
        }
    }
    // Waits for the icon to be shown, then taps the button of the icon (or another one).
    bool answer(TowerView* tower, bool right)
    {
        QTEView* qte = tower->getQTEView();
        for (int i = 0; i < 120 && qte->getAnswer() == 0; ++i)
            wait(1.0f / 60.0f);
        const int ans = qte->getAnswer();
        if (ans < 1)
            return false;
        const int pick = right ? ans : ans % 6 + 1;
        return tap("qte-button-" + std::to_string(pick - 1));
    }
    std::string tipText(TowerView* tower) const
    {
        auto* label = dynamic_cast<engine::Label*>(testing_support::findNode(tower->getQTEView()->getTip(), "tip"));
        return label ? label->getString() : std::string();
    }
    std::string str(const char* key) const { return NewLocalStringMgr::singleton()->getString(key); }

    double _now = 1000.0;
};

// The model's camera, bubble and quick-time messages and what the scene did with each.
TEST_F(TowerStageTest, TheScriptsCameraAndBubblesReachTheScene)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    engine::Node* camera = member("camera");
    ASSERT_TRUE(camera);
    struct Move {
        const char* fade;
        float quarter; // share of the way done after a quarter of the time (rate 2)
    };
    const Move moves[] = { { "easeinout", 0.125f }, { "easeout", 0.5f }, { "easein", 0.0625f }, { "", 0.25f },
        { "EaseInOut", 0.25f }, { "bounce", 0.25f } };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.fade);
        script(std::string("sw.MoveCamera(100, 200, 500, 600, 1, '") + m.fade + "')");
        frames(16);
        EXPECT_NEAR(camera->getPositionX(), 100.0f + 400.0f * m.quarter, 400.0f * 0.03f);
        seconds(1.0f);
        EXPECT_FLOAT_EQ(camera->getPositionX(), 500.0f);
        EXPECT_FLOAT_EQ(camera->getPositionY(), 600.0f);
    }
    // A script's move without "rate" eases at 2; one out of range is clamped, not taken.
    post("C_MOVE_CAMERA", payload({ { "bx", "0" }, { "by", "0" }, { "ex", "1e30" }, { "ey", "nan" }, { "t", "-5" },
                              { "fade", "easeinout" } }));
    frames(2);
    EXPECT_FLOAT_EQ(camera->getPositionX(), 20000.0f);
    EXPECT_FLOAT_EQ(camera->getPositionY(), 0.0f);

    // Bubbles: a monster by its key, the hero by name; no pet, an empty text or an unknown name show nothing.
    Monster* monster = firstMonster();
    ASSERT_TRUE(monster);
    auto* monsterNode = dynamic_cast<UnitNode*>(tower->findUnitWithIK(monster->getIndexKey()));
    auto* heroNode = dynamic_cast<UnitNode*>(tower->getHeroNode());
    ASSERT_TRUE(monsterNode && heroNode);
    script("sw.PopDialog({ik = " + std::to_string(monster->getIndexKey()) + "}, 'grr', 3)");
    script("sw.PopDialog('player', '')");
    frames(2);
    ASSERT_TRUE(monsterNode->getPopupDialog());
    EXPECT_TRUE(monsterNode->getPopupDialog()->isVisible());
    EXPECT_FALSE(heroNode->getPopupDialog());
    script("sw.PopDialog('player', 'onwards')");
    script("sw.PopDialog('nobody', 'who')");
    frames(2);
    ASSERT_TRUE(heroNode->getPopupDialog());
    if (!tower->getPetNode()) {
        script("sw.PopDialog('pet', 'woof')");
        frames(2);
    }

    // Without a payload: the check failure, nothing else; a speaker gone from the floor is logged.
    testing_support::OutputMaskGuard loud(kErrorsOnly);
    engine::LogCapture log;
    script("sw.PopDialog({ik = 987654}, 'gone')");
    frames(1);
    EXPECT_EQ(log.count("(key 987654): no such unit in the scene"), 1u);
    post("C_MOVE_CAMERA");
    post("C_POPUP_DIALOG");
    frames(1);
    EXPECT_EQ(log.count("check failed: dict"), 2u);
    EXPECT_FLOAT_EQ(camera->getPositionX(), 20000.0f);

    // A quick-time start on a floor without a panel, or while the hero walks, opens nothing.
    post("C_QTE_START");
    frames(1);
    EXPECT_FALSE(tower->isQTEOpen());
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

// A bubble side other than left or right speaks from the left instead of reading past its table.
TEST_F(TowerStageTest, ABubbleOfAnUnknownSideSpeaksFromTheLeft)
{
    startGame();
    testing_support::OutputMaskGuard loud(kErrorsOnly);
    engine::LogCapture log;
    for (int side : { 2, -1, 1000 }) {
        PopupDialog* bubble = PopupDialog::createWithContent(side, "hello", 1.0f);
        ASSERT_TRUE(bubble) << side;
        EXPECT_EQ(bubble->getCCBFileName(), "ccb/ui/tips-2-1") << side;
    }
    EXPECT_EQ(log.count("neither left nor right"), 3u);
}

TEST_F(TowerStageTest, AQuickTimeEventAnsweredInTime)
{
    TowerView* tower = openQuickTime();
    ASSERT_TRUE(tower);
    ASSERT_TRUE(tower->isQTEOpen());
    EXPECT_FLOAT_EQ(timeScale(), 0.1f);
    QTEView* qte = tower->getQTEView();
    EXPECT_TRUE(qte->isVisible());
    // A second start while it is open changes nothing.
    post("C_QTE_START");
    frames(1);
    EXPECT_EQ(qte->getHits(), 0);

    // The first answer exactly 0.8 s after its icon counts as fast, the second 0.81 s after as slow.
    for (int i = 0; i < 120 && qte->getAnswer() == 0; ++i)
        wait(1.0f / 60.0f);
    ASSERT_GT(qte->getAnswer(), 0);
    _now += 0.8;
    ASSERT_TRUE(answer(tower, true));
    EXPECT_EQ(qte->getHits(), 1);
    EXPECT_EQ(tipText(tower), str("tower_022"));
    wait(0.4f); // the icon's "ok", then the next icon
    EXPECT_EQ(qte->getHits(), 1);
    _now += 0.81;
    ASSERT_TRUE(answer(tower, true));
    EXPECT_EQ(qte->getHits(), 2);
    EXPECT_EQ(tipText(tower), str("tower_021"));
    wait(0.4f);
    ASSERT_TRUE(answer(tower, true));
    EXPECT_EQ(qte->getHits(), 3);
    // Done: the buttons are off, further taps change nothing.
    EXPECT_FALSE(qte->getButton(0)->isEnabled());
    tap("qte-button-0");
    EXPECT_EQ(qte->getHits(), 3);
    wait(0.5f);
    // The second start is the test's own, ignored.
    EXPECT_EQ(messages(), (std::vector<std::string> { "C_QTE_START", "C_QTE_START", "C_QTE_END r=1" }));
    EXPECT_FALSE(tower->isQTEOpen());
    EXPECT_FALSE(qte->isVisible());
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

TEST_F(TowerStageTest, AQuickTimeEventAnsweredLate)
{
    TowerView* tower = openQuickTime();
    ASSERT_TRUE(tower);
    ASSERT_TRUE(tower->isQTEOpen());
    QTEView* qte = tower->getQTEView();
    wait(4.2f); // past the allowed time (0.4 s of game time), before its end
    EXPECT_FALSE(qte->getButton(0)->isEnabled());
    EXPECT_EQ(tipText(tower), str("tower_019"));
    ASSERT_TRUE(answer(tower, true));
    EXPECT_EQ(qte->getHits(), 0);
    wait(1.0f);
    EXPECT_EQ(messages(), (std::vector<std::string> { "C_QTE_START", "C_QTE_END r=0" }));
    EXPECT_FALSE(tower->isQTEOpen());
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

TEST_F(TowerStageTest, AQuickTimeEventLeftAloneOrAnsweredWrong)
{
    TowerView* tower = openQuickTime();
    ASSERT_TRUE(tower);
    ASSERT_TRUE(tower->isQTEOpen());
    ASSERT_TRUE(answer(tower, false));
    EXPECT_EQ(tipText(tower), str("tower_020"));
    wait(0.5f);
    EXPECT_EQ(messages(), (std::vector<std::string> { "C_QTE_START", "C_QTE_END r=-1" }));
    EXPECT_FALSE(tower->isQTEOpen());
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    // Opened again, it starts from no hits and, left alone, times out.
    clearMessages();
    post("C_QTE_START");
    frames(1);
    ASSERT_TRUE(tower->isQTEOpen());
    EXPECT_EQ(tower->getQTEView()->getHits(), 0);
    wait(5.0f);
    ASSERT_GE(messages().size(), 2u);
    EXPECT_EQ(messages()[1], "C_QTE_END r=0");
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

// However the scene goes while an event is open, the game gets its speed back.
TEST_F(TowerStageTest, LeavingTheSceneDuringAQuickTimeEventRestoresTheSpeed)
{
    TowerView* tower = openQuickTime();
    ASSERT_TRUE(tower);
    ASSERT_TRUE(tower->isQTEOpen());
    tower->rebuild();
    EXPECT_FALSE(tower->isQTEOpen());
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    hero()->attack(firstMonster());
    for (int i = 0; i < 60 * 30 && hero()->getState() != UnitState::ATTACK; ++i)
        frames(1);
    post("C_QTE_START");
    frames(1);
    ASSERT_TRUE(tower->isQTEOpen());
    tower->removeFromParent();
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

// The scene's chatter: a monster near the hero speaks in its bubble, and the search's references
// to the monsters around go back (they kept every monster of the floor alive).
TEST_F(TowerStageTest, TheChatterTimerLetsANearMonsterSpeakAndKeepsNoMonster)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    Monster* monster = nullptr;
    floor()->forEachMonster([&](Monster* m) {
        if (m->getTemplate() && m->getTemplate()->getPopupWordsCount() > 0)
            monster = m;
        return monster == nullptr;
    });
    ASSERT_TRUE(monster);
    const TileCoord at = monster->getTilePosition();
    for (const TileCoord& d : { TileCoord(1, 0), TileCoord(-1, 0), TileCoord(0, 1), TileCoord(0, -1) })
        if (floor()->canPass(at.col + d.col, at.row + d.row)
            && floor()->getTile(at.col + d.col, at.row + d.row).occupant == 0) {
            hero()->setTilePosition(TileCoord(at.col + d.col, at.row + d.row), true);
            break;
        }
    hero()->getBehaviorChain()->cancelAllBehaviors();
    frames(2);
    std::vector<std::pair<Monster*, unsigned>> counts;
    floor()->forEachMonster([&](Monster* m) {
        counts.emplace_back(m, 0);
        return true;
    });
    for (auto& c : counts)
        c.second = c.first->getReferenceCount();
    listen("C_POPUP_DIALOG", { "ik" });
    engine::setRandomSource([] { return 0u; });
    tower->onChatterTimer();
    engine::setRandomSource(nullptr);
    for (auto& c : counts)
        EXPECT_EQ(c.first->getReferenceCount(), c.second) << c.first->getKeyName();
    frames(2);
    ASSERT_EQ(messages().size(), 1u);
    const unsigned speaker = unsigned(std::stoul(messages()[0].substr(messages()[0].find("ik=") + 3)));
    auto* node = dynamic_cast<UnitNode*>(tower->findUnitWithIK(speaker));
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->getPopupDialog());
}

// The explore behaviour's request opens one overlay at the hero's tile; its marker judges the
// tiles and a release posts the tile whatever it is.
TEST_F(TowerStageTest, TheExploreOverlayOpensAtTheHeroAndPostsTheTile)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    listen("C_EXPLORE_OP", { "x", "y" });
    post("C_OPEN_EXPLORE_OP", payload({ { "op", "2" } }));
    frames(2);
    ExploreOpView* view = tower->getExploreOpView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->getCurOperation(), 2);
    EXPECT_EQ(view->getPosition(), GameMap::calCenterWithTile(hero()->getTilePosition()));

    // A free floor tile two away is valid (yellow); four away is out of reach but still posted.
    const TileCoord h = hero()->getTilePosition();
    auto screen = [&](TileCoord t) { return tower->getLayer(3)->convertToWorldSpace(GameMap::calCenterWithTile(t)); };
    TileCoord free(-1, -1);
    ExploreOpView::forTilesNearPlayer([&](TileCoord t, const MapTile&) {
        if (free.col < 0 && hero()->canPassTile(t) && std::abs(t.col - h.col) + std::abs(t.row - h.row) >= 2)
            free = t;
    });
    ASSERT_GE(free.col, 0);
    EXPECT_EQ(view->updateTouchNode(screen(free)), 1);
    EXPECT_TRUE(view->getMarker()->isVisible());
    EXPECT_EQ(view->updateTouchNode(screen(TileCoord(h.col + 4, h.row))), 0);
    EXPECT_FALSE(view->getMarker()->isVisible());
    tapAt(screen(TileCoord(h.col + 4, h.row)));
    EXPECT_EQ(messages(), std::vector<std::string> { StringWithFormat("C_EXPLORE_OP x=%d y=%d", h.col + 4, h.row) });

    // A second request reuses the overlay and moves it to the hero's tile now.
    post("C_CLOSE_EXPLORE_OP");
    frames(2);
    EXPECT_FALSE(view->isVisible());
    hero()->setTilePosition(free, true);
    post("C_OPEN_EXPLORE_OP", payload({ { "op", "1" } }));
    frames(2);
    EXPECT_EQ(tower->getExploreOpView(), view);
    EXPECT_EQ(view->getPosition(), GameMap::calCenterWithTile(free));
    EXPECT_EQ(view->getCurOperation(), 1);
    int count = 0;
    ExploreOpView::forTilesNearPlayer([&](TileCoord, const MapTile&) { ++count; });
    EXPECT_EQ(count, 48);
    for (int type : { 20, 21, 22, 27, 31, 32, 0, 36 })
        EXPECT_FALSE(ExploreOpView::isTargetType(type)) << type;
    for (int type : { 1, 19, 23, 35 })
        EXPECT_TRUE(ExploreOpView::isTargetType(type)) << type;
}

} // namespace
