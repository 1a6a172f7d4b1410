#include "linux/walk/TowerPlay.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/event.h"
#include "engine/scheduler.h"
#include "engine/value.h"
#include "linux/walk/AnimationRelay.h"
#include "linux/walk/GameScreens.h"
#include "mylib/common/behavior.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/DragView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/tower/TowerView.h"

namespace tower_play
{

namespace
{

constexpr float kFrame = 1.0f / 60.0f;
constexpr unsigned kFirstSkill = 100000;

// Counts the unit animations the scene reports, so the run knows whether the scene plays them.
class AnimationProbe : public engine::Ref
{
public:
    void attach()
    {
        MsgCenter::singleton()->addReceiver(MsgMap::singleton()->getMsgNumber("C_UNIT_ANIM_START"), this,
            msg_selector(AnimationProbe::onStart));
    }
    void detach() { MsgCenter::singleton()->removeReceiver(this); }
    void onStart(unsigned, engine::Ref*) { ++starts; }
    int starts = 0;
};

struct Play {
    engine::Director* director = engine::Director::getInstance();
    TowerView* tower = nullptr;
    MyPlayer* hero = nullptr;
    animation_relay::AnimationRelay* relay = nullptr;

    GameMap* floor() const { return GameController::singleton()->getGameMap(); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            director->runFrames(1);
            if (relay)
                relay->step(kFrame * director->getScheduler()->getTimeScale());
        }
    }
    engine::Vec2 screenOf(TileCoord tile) const
    {
        return tower->getLayer(3)->convertToWorldSpace(GameMap::calCenterWithTile(tile));
    }
    void tapTile(TileCoord tile)
    {
        game_screens::settle("tower play");
        director->getEventDispatcher()->tap(1, screenOf(tile));
        frames(1);
    }
    // A tap on a member of the scene by name; false when it is not there.
    bool tapMember(const std::string& name)
    {
        engine::Node* node = game_screens::findNamed(tower, name);
        if (!node || !node->isVisible())
            return false;
        game_screens::tapCentre("tower play", node);
        frames(1);
        return true;
    }
    static int distance(TileCoord a, TileCoord b) { return std::abs(a.col - b.col) + std::abs(a.row - b.row); }

    // Steps from each floor tile to the goal, walking around walls; -1 where it cannot be walked.
    std::vector<int> stepsTo(TileCoord goal) const
    {
        std::vector<int> steps(std::size_t(MAP_GRID_SIZE) * MAP_GRID_SIZE, -1);
        std::vector<int> queue;
        auto at = [](int col, int row) { return std::size_t(row) * MAP_GRID_SIZE + col; };
        steps[at(goal.col, goal.row)] = 0;
        queue.push_back(goal.row * MAP_GRID_SIZE + goal.col);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int col = queue[head] % MAP_GRID_SIZE;
            const int row = queue[head] / MAP_GRID_SIZE;
            const int here = steps[at(col, row)];
            for (const TileCoord& d : { TileCoord(1, 0), TileCoord(-1, 0), TileCoord(0, 1), TileCoord(0, -1) }) {
                const int c = col + d.col;
                const int r = row + d.row;
                if (c < 0 || r < 0 || c >= MAP_GRID_SIZE || r >= MAP_GRID_SIZE || steps[at(c, r)] >= 0
                    || !floor()->canPass(c, r))
                    continue;
                steps[at(c, r)] = here + 1;
                queue.push_back(r * MAP_GRID_SIZE + c);
            }
        }
        return steps;
    }
    // The tile the hero can reach that lies nearest the goal on foot, among those drawn in the
    // middle of the screen, away from the controls at its edges and from the strip under the top bar
    // where the notices of what was picked up show.
    TileCoord stepToward(TileCoord goal) const
    {
        const std::vector<int> steps = stepsTo(goal);
        auto stepsAt = [&](TileCoord c) { return steps[std::size_t(c.row) * MAP_GRID_SIZE + c.col]; };
        const TowerWindow w = tower->getViewWindow();
        const TileCoord from = hero->getTilePosition();
        TileCoord best = from;
        int bestSteps = stepsAt(from) < 0 ? 1 << 30 : stepsAt(from);
        for (int row = std::max(0, w.firstRow); row <= std::min(MAP_GRID_SIZE - 1, w.lastRow); ++row)
            for (int col = std::max(0, w.firstCol); col <= std::min(MAP_GRID_SIZE - 1, w.lastCol); ++col) {
                const TileCoord c(col, row);
                const engine::Vec2 at = screenOf(c);
                if (at.x < 130 || at.x > 620 || at.y < 430 || at.y > 900)
                    continue;
                const int d = stepsAt(c);
                // A tap on an object walks there and takes it, one on a monster in the way fights it.
                if (d >= 0 && d < bestSteps && floor()->canReach(from, c) && !refused(c)) {
                    best = c;
                    bestSteps = d;
                }
            }
        return best;
    }
    // Tiles whose tap left the hero where it stood (something there that it cannot take or pass):
    // the way goes round them.
    std::vector<TileCoord> refusedTiles;
    bool refused(TileCoord c) const
    {
        for (const TileCoord& r : refusedTiles)
            if (r == c)
                return true;
        return false;
    }
    // Taps the way until the hero stands within `near` tiles of the goal; false when it gets stuck.
    bool walkTo(TileCoord goal, int near, int* taps)
    {
        refusedTiles.clear();
        bool retried = false;
        for (int leg = 0; leg < 30; ++leg) {
            if (distance(hero->getTilePosition(), goal) <= near)
                return true;
            const TileCoord next = stepToward(goal);
            const TileCoord before = hero->getTilePosition();
            if (next == before) {
                // What stood in the way may move on (the hero's pet follows it): after a second the
                // refused tiles are tried again, once.
                if (refusedTiles.empty() || retried)
                    return false;
                retried = true;
                refusedTiles.clear();
                frames(60);
                continue;
            }
            tapTile(next);
            ++*taps;
            std::printf("tower play: tap on (%d, %d)\n", next.col, next.row);
            for (int i = 0; i < 60 * 15 && !hero->isDead()
                 && (hero->getState() == UnitState::MOVE || hero->getState() == UnitState::ATTACK);
                 ++i)
                frames(1);
            frames(30);
            if (hero->getTilePosition() == before)
                refusedTiles.push_back(next);
            else
                refusedTiles.clear();
        }
        return distance(hero->getTilePosition(), goal) <= near;
    }
};

Monster* nearestMonster(GameMap* floor, MyPlayer* hero)
{
    Monster* nearest = nullptr;
    int best = 1 << 30;
    floor->forEachMonster([&](Monster* m) {
        const int d = Play::distance(m->getTilePosition(), hero->getTilePosition());
        if (d < best) {
            best = d;
            nearest = m;
        }
        return true;
    });
    return nearest;
}

bool picture(const char* name, const char* what)
{
    if (ScreenPictures::getFolder().empty())
        return true;
    const bool taken = game_screens::takePicture(name);
    std::printf("picture: %s %s\n", what, taken ? "written" : "NOT written");
    return taken;
}

// The start screen's login is answered (a real wait: the replies come from a thread) and its notice
// boxes, which would take the taps meant for the floor, are closed as a player closes them.
void settleLogin(Play& play)
{
    game_screens::runUntilAnswered();
    play.director->runFrames(1);
    game_screens::answerNotices("tower play");
}

void tearDown()
{
    engine::Director* director = engine::Director::getInstance();
    director->getScheduler()->unscheduleUpdate(GameController::singleton());
    director->getScheduler()->setTimeScale(1.0f);
    CongratulationView::destroySingleton();
    GameView::destroySingleton();
    CaptureView::destroySingleton();
    FloatMessage::destroySingleton();
    DragView::destroySingleton();
    Veil::destroySingleton();
    director->mainLoop(0);
}

// The fight with the monster by taps: the tap on it, a skill, a drink; true when it was won.
// The monster may die and leave the floor at any frame: only its key and its tile are kept.
bool fight(Play& play, unsigned target, TileCoord tile, bool* pictured)
{
    MyPlayer* hero = play.hero;
    bool drank = false;
    // A hero that comes in hurt drinks before the fight.
    if (hero->getCurHP() < hero->getFinMaxHP() * 7 / 10) {
        drank = true;
        const int hp = hero->getCurHP();
        const int bottles = hero->getBottle(BOTTLE_RED);
        play.tapMember("red-bottle");
        play.frames(2);
        std::printf("tower play: tapped the red bottle before the fight: hit points %d -> %d, red bottles %d -> %d\n",
            hp, hero->getCurHP(), bottles, hero->getBottle(BOTTLE_RED));
    }
    auto* probe = new AnimationProbe();
    probe->attach();
    play.tapTile(tile);
    for (int i = 0; i < 60 * 10 && hero->getState() != UnitState::ATTACK && EntityMgr::singleton()->getEntity<Monster>(target); ++i)
        play.frames(1);
    play.frames(5);
    if (probe->starts == 0 && hero->getState() == UnitState::ATTACK) {
        // The scene plays no unit animations here: the run answers them at their pace, and the
        // fight starts again with a second tap.
        std::printf("tower play: the scene reports no unit animations; the run's relay plays them\n");
        play.relay = new animation_relay::AnimationRelay();
        play.relay->attach();
        play.tapTile(tile);
    }
    probe->detach();
    probe->release();
    std::printf("tower play: tapped the monster %u at (%d, %d); the hero is %s\n", target,
        tile.col, tile.row,
        hero->getState() == UnitState::ATTACK                   ? "attacking"
            : EntityMgr::singleton()->getEntity<Monster>(target) ? "not attacking"
                                                                 : "done: the monster fell at once");

    // A hero without a fight skill learns the first one, as the skill panel would.
    if (play.tower->getSkillButton(0) && play.tower->getSkillButton(0)->getSkillID() == 0) {
        const int learned = GameController::singleton()->feedbackLearnSkill(kFirstSkill);
        hero->updateFightSkills();
        play.tower->updateUsingSkills();
        std::printf("tower play: no fight skill on the bar; learning skill %u answers %d\n", kFirstSkill, learned);
    }
    bool skillTapped = false;
    for (int i = 0; i < 60 * 60 && EntityMgr::singleton()->getEntity<Monster>(target) && !hero->isDead(); ++i) {
        play.frames(1);
        if (!skillTapped) {
            skillTapped = true;
            SkillButton* button = play.tower->getSkillButton(0);
            const int mana = hero->getCurMP();
            const unsigned skill = button ? button->getSkillID() : 0;
            play.tapMember("skill-0");
            std::printf("tower play: tapped skill button 0 (skill %u): mana %d -> %d\n", skill, mana, hero->getCurMP());
            play.frames(20);
            *pictured = picture("tower-play-fight", "the fight with the skill button tapped") && *pictured;
        }
        if (!drank && hero->getCurHP() < hero->getFinMaxHP() * 7 / 10) {
            drank = true;
            const int hp = hero->getCurHP();
            const int bottles = hero->getBottle(BOTTLE_RED);
            play.tapMember("red-bottle");
            std::printf("tower play: tapped the red bottle: hit points %d -> %d, red bottles %d -> %d\n", hp,
                hero->getCurHP(), bottles, hero->getBottle(BOTTLE_RED));
        }
    }
    if (!skillTapped)
        *pictured = picture("tower-play-fight", "the fight") && *pictured;
    if (!drank) {
        const int bottles = hero->getBottle(BOTTLE_RED);
        play.tapMember("red-bottle");
        std::printf("tower play: tapped the red bottle after the fight: red bottles %d -> %d\n", bottles,
            hero->getBottle(BOTTLE_RED));
    }
    const bool won = !EntityMgr::singleton()->getEntity<Monster>(target);
    std::printf("tower play: the monster is %s, the hero has %d of %d hit points\n", won ? "killed" : "still standing",
        hero->getCurHP(), hero->getFinMaxHP());
    return won;
}

} // namespace

bool playFloorThroughScene(unsigned mapID)
{
    Play play;
    engine::Director* director = play.director;
    // The floors entered here are a showing: a tower save they leave goes with them.
    const bool hadTowerSave = GameController::singleton()->haveTowerSave();
    engine::Scene* scene = GameView::createScene();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    // The root view starts the controller afresh: the hero of the main save plays.
    if (GameController::singleton()->hasGameSave())
        GameController::singleton()->loadGame();
    director->runFrames(2);
    settleLogin(play);
    engine::Dictionary* enter = engine::Dictionary::create();
    enter->setString("map", std::to_string(mapID));
    enter->setString("first", "1");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_TOWER"), enter);
    director->runFrames(60);
    play.tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    play.hero = GameController::singleton()->getMyPlayer();
    GameMap* floor = play.floor();
    if (!play.tower || !play.hero || !floor) {
        std::printf("tower play: floor %u NOT shown\n", mapID);
        tearDown();
        return false;
    }
    MyPlayer* hero = play.hero;
    // The hero comes in hurt, so that the bottles have work.
    hero->setCurHP(std::max(1, hero->getFinMaxHP() / 2));
    play.tower->updatePlayerInfo();
    // A picture is of the last frame drawn.
    play.frames(1);
    bool pictured = picture("tower-play-start", "the floor as the hero comes in");
    std::printf("tower play: floor %u, the hero at (%d, %d) with %d/%d hit points, %d red and %d blue bottles\n",
        mapID, hero->getTilePosition().col, hero->getTilePosition().row, hero->getCurHP(), hero->getFinMaxHP(),
        hero->getBottle(BOTTLE_RED), hero->getBottle(BOTTLE_BLUE));

    int taps = 0;
    bool won = false;
    if (Monster* monster = nearestMonster(floor, hero)) {
        const unsigned target = monster->getIndexKey();
        const TileCoord tile = monster->getTilePosition();
        play.walkTo(tile, 3, &taps);
        std::printf("tower play: %d taps walked the hero to (%d, %d), near the monster\n", taps,
            hero->getTilePosition().col, hero->getTilePosition().row);
        won = fight(play, target, tile, &pictured);
    }
    if (!hero->isDead()) {
        hero->getBehaviorChain()->cancelAllBehaviors();
        const TileCoord pass = floor->getPassTile();
        taps = 0;
        const bool near = play.walkTo(pass, 1, &taps);
        std::printf("tower play: %d taps walked the hero to (%d, %d), %s the exit at (%d, %d)\n", taps,
            hero->getTilePosition().col, hero->getTilePosition().row, near ? "beside" : "NOT beside", pass.col,
            pass.row);
        if (!near) {
            // What stands over the floor and may be taking its taps.
            for (int layer = GAME_LAYER_PANEL; layer < GAME_LAYER_COUNT; ++layer)
                for (engine::Node* node : GameView::singleton()->getLayer(EGameLayer(layer))->getChildren())
                    if (auto* view = dynamic_cast<ViewNode*>(node); view && view->isVisible())
                        std::printf("tower play: layer %d shows %s\n", layer, view->getCCBFileName().c_str());
            std::printf("tower play: the hero is in state %d, the veil's mask is %u\n", int(hero->getState()),
                Veil::singleton()->getMask());
        }
        pictured = picture("tower-play-exit", "the hero at the exit") && pictured;
        // The fights are over: the scene's own pace from here on.
        if (play.relay) {
            play.relay->detach();
            play.relay->release();
            play.relay = nullptr;
        }
        play.tapTile(pass);
        for (int i = 0; i < 60 * 5 && hero->getTilePosition() != pass; ++i)
            play.frames(1);
        // The next floor comes with the end of the scene's close timeline.
        for (int i = 0; i < 60 * 5 && play.floor() && play.floor()->getTemplate()
             && play.floor()->getTemplate()->getID() == mapID;
             ++i)
            play.frames(1);
        play.frames(30);
    }
    GameMap* now = play.floor();
    const unsigned left = now && now->getTemplate() ? now->getTemplate()->getID() : 0;
    const bool out = left != mapID;
    std::printf("tower play: the fight was %s; the hero %s by the exit (now on floor %u)\n", won ? "won" : "not won",
        out ? "left the floor" : "did NOT leave the floor", left);
    // The hero stops before the scene goes, so that no fight is left half done.
    if (!hero->isDead())
        hero->getBehaviorChain()->cancelAllBehaviors();
    play.frames(30);
    if (play.relay) {
        play.relay->detach();
        play.relay->release();
        play.relay = nullptr;
    }
    tearDown();
    if (!hadTowerSave && GameController::singleton()->haveTowerSave())
        GameController::singleton()->deleteTower();
    return out && pictured;
}

} // namespace tower_play
