#include "linux/walk/TowerPlay.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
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
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/items/ShopView.h"
#include "src/view/items/ShortcutView.h"
#include "src/view/town/DiaryView.h"
#include "src/view/tower/MiniMapView.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/WishView.h"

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
        MsgCenter::singleton()->addReceiver(
            MsgMap::singleton()->getMsgNumber("C_UNIT_ANIM_START"), this, msg_selector(AnimationProbe::onStart));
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
    // Whether the floor's scene is still the one shown. The walk holds the scene, so that a switch
    // to another screen (a delayed one among them) leaves it to be looked at, not freed under it.
    bool sceneShown() const { return tower && tower->getParent() && ViewNode::getManagedNode("tower") == tower; }
    // The exit of the last floor of a tower leads to the town, where the tower's scene goes.
    bool leftFloor(unsigned mapID, unsigned nextFloor) const
    {
        return nextFloor == 0 ? !GameController::singleton()->isInTower() : nextFloorShown(mapID);
    }
    // Whether the floor the hero left by its exit shows in a scene of its own (the same floor again
    // when it leads to itself, the hero off its exit).
    bool nextFloorShown(unsigned mapID) const
    {
        auto* shown = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
        const MapTemplate* now = floor() ? floor()->getTemplate() : nullptr;
        return shown && shown != tower && now
            && (now->getID() != mapID || hero->getTilePosition() != floor()->getPassTile());
    }
    // Set once the scene went while the hero was still on the floor; nothing is tapped after that.
    bool sceneLost = false;
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            director->runFrames(1);
            if (relay)
                relay->step(kFrame * director->getScheduler()->getTimeScale());
        }
        if (watching && !sceneLost && !sceneShown()) {
            sceneLost = true;
            std::printf("tower play: the floor's scene went away; the screen now is %s\n",
                game_screens::currentScreen().c_str());
        }
    }
    // Until the hero taps the exit, which brings the next floor's scene.
    bool watching = true;
    // The floor's notices and the item pop-up end before a window opens over the floor, as a player
    // lets them fade: they belong to what happened on the floor, not to the window.
    void letNoticesEnd()
    {
        auto popUpShown = [] {
            engine::Node* panel = CongratulationView::singleton()->getChildByName("panel");
            return CongratulationView::singleton()->isVisible() && panel && panel->isVisible();
        };
        for (int i = 0; i < 60 * 5 && (!FloatMessage::singleton()->getNotices().empty() || popUpShown()); ++i)
            frames(1);
    }
    engine::Vec2 screenOf(TileCoord tile) const
    {
        return tower->getLayer(3)->convertToWorldSpace(GameMap::calCenterWithTile(tile));
    }
    void tapTile(TileCoord tile)
    {
        if (sceneLost)
            return;
        game_screens::settle("tower play");
        director->getEventDispatcher()->tap(1, screenOf(tile));
        frames(1);
    }
    // A tap on a member of the scene by name; false when it is not there.
    bool tapMember(const std::string& name)
    {
        engine::Node* node = sceneLost ? nullptr : game_screens::findNamed(tower, name);
        if (!node || !node->isVisible())
            return false;
        game_screens::tapCentre("tower play", node);
        frames(1);
        return true;
    }
    static int distance(TileCoord a, TileCoord b) { return std::abs(a.col - b.col) + std::abs(a.row - b.row); }

    bool standsInTheWay(TileCoord c) const
    {
        const MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(floor()->getTile(c.col, c.row).occupant);
        return object && object->isObstacle();
    }
    // The steps to the goal going round the objects in the way where a way round is open to the
    // hero, else through them.
    std::vector<int> wayTo(TileCoord goal, const std::vector<TileCoord>& avoid = {}) const
    {
        std::vector<int> steps = stepsTo(goal, avoid, true);
        if (steps[indexOf(hero->getTilePosition())] < 0)
            steps = stepsTo(goal, avoid);
        return steps;
    }
    // The objects the walk put on the floor: once used they stay where they are and take no tap, so
    // every way goes round them.
    std::vector<TileCoord> placed;
    static bool among(const std::vector<TileCoord>& tiles, TileCoord c)
    {
        return std::find(tiles.begin(), tiles.end(), c) != tiles.end();
    }
    static std::size_t indexOf(TileCoord c) { return std::size_t(c.row) * MAP_GRID_SIZE + c.col; }
    static bool inside(TileCoord c)
    {
        return c.col >= 0 && c.row >= 0 && c.col < MAP_GRID_SIZE && c.row < MAP_GRID_SIZE;
    }

    // Steps from each floor tile to the goal, walking around walls, the exit (a step on it ends the
    // floor), the objects the walk put down and the `avoid` tiles; -1 where it cannot be walked.
    // Monsters are walked through (a tap fights them); so are the other objects unless `round` asks
    // to go round those that stand in the way (most stay where they are once opened).
    std::vector<int> stepsTo(TileCoord goal, const std::vector<TileCoord>& avoid = {}, bool round = false) const
    {
        std::vector<int> steps(std::size_t(MAP_GRID_SIZE) * MAP_GRID_SIZE, -1);
        if (!inside(goal))
            return steps;
        const TileCoord exit = floor()->getPassTile();
        std::vector<TileCoord> queue { goal };
        steps[indexOf(goal)] = 0;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const TileCoord from = queue[head];
            for (const TileCoord& d : { TileCoord(1, 0), TileCoord(-1, 0), TileCoord(0, 1), TileCoord(0, -1) }) {
                const TileCoord c(from.col + d.col, from.row + d.row);
                if (!inside(c) || steps[indexOf(c)] >= 0 || !floor()->canPass(c.col, c.row) || c == exit
                    || among(placed, c) || among(avoid, c) || (round && standsInTheWay(c)))
                    continue;
                steps[indexOf(c)] = steps[indexOf(from)] + 1;
                queue.push_back(c);
            }
        }
        return steps;
    }
    // Whether the tile is drawn in the middle of the screen, away from the controls at its edges and
    // from the strip under the top bar where the notices of what was picked up show.
    bool inMiddle(TileCoord tile) const
    {
        const engine::Vec2 at = screenOf(tile);
        return at.x >= 130 && at.x <= 620 && at.y >= 430 && at.y <= 900;
    }
    // The tile the hero can reach that lies nearest the goal on foot, among those in the middle.
    TileCoord stepToward(TileCoord goal) const
    {
        // A tile whose tap was refused is walked round, as a wall.
        const std::vector<int> steps = wayTo(goal, refusedTiles);
        auto stepsAt = [&](TileCoord c) { return steps[indexOf(c)]; };
        const TowerWindow w = tower->getViewWindow();
        const TileCoord from = hero->getTilePosition();
        TileCoord best = from;
        int bestSteps = stepsAt(from) < 0 ? 1 << 30 : stepsAt(from);
        for (int row = std::max(0, w.firstRow); row <= std::min(MAP_GRID_SIZE - 1, w.lastRow); ++row)
            for (int col = std::max(0, w.firstCol); col <= std::min(MAP_GRID_SIZE - 1, w.lastCol); ++col) {
                const TileCoord c(col, row);
                if (!inMiddle(c))
                    continue;
                const int d = stepsAt(c);
                // A tap on an object walks there and takes it, one on a monster in the way fights it.
                if (d >= 0 && d < bestSteps && floor()->canReach(from, c)) {
                    best = c;
                    bestSteps = d;
                }
            }
        return best;
    }
    // A free tile a few steps from the hero on foot, where a double tap on the map window sends him:
    // the one whose walk is nearest three steps, one step in a narrow pocket (the hero's own tile
    // when there is none). The window sends the hero to the free floor tile nearest the tap, which
    // a free tile is itself.
    TileCoord mapWalkGoal() const
    {
        const TileCoord from = hero->getTilePosition();
        const std::vector<int> steps = stepsTo(from);
        TileCoord goal = from;
        int best = 1 << 30;
        for (int row = std::max(0, from.row - 6); row <= std::min(MAP_GRID_SIZE - 1, from.row + 6); ++row)
            for (int col = std::max(0, from.col - 6); col <= std::min(MAP_GRID_SIZE - 1, from.col + 6); ++col) {
                const TileCoord c(col, row);
                const int d = steps[indexOf(c)];
                const int miss = std::abs(d - 3) * 16 + distance(from, c);
                if (d >= 1 && d <= 6 && miss < best && floor()->getTile(col, row).occupant == 0
                    && floor()->canReach(from, c)) {
                    goal = c;
                    best = miss;
                }
            }
        return goal;
    }
    // Tiles whose tap left the hero where it stood (something there that it cannot take or pass):
    // the way goes round them.
    std::vector<TileCoord> refusedTiles;
    // What a player sees to between taps on the way: a window that something on the way opened (a
    // diary page) is closed by its close button, a hurt hero drinks, and a monster at his side is
    // fought until it falls.
    void closeWindowsOnTheWay()
    {
        // A fallen hero's window is the floor's end, not one on the way.
        if (hero->isDead())
            return;
        std::vector<engine::Node*> windows;
        for (engine::Node* node : GameView::singleton()->getLayer(GAME_LAYER_PANEL)->getChildren())
            windows.push_back(node);
        if (tower->getWindowRoot())
            for (engine::Node* node : tower->getWindowRoot()->getChildren())
                windows.push_back(node);
        for (engine::Node* node : windows) {
            auto* view = dynamic_cast<ViewNode*>(node);
            if (!view || !view->isVisible())
                continue;
            std::printf("tower play: %s opened on the way; the hero closes it\n", view->getCCBFileName().c_str());
            engine::Node* close = game_screens::findNamed(view, "close");
            if (close && close->isVisible()) {
                game_screens::tapCentre("tower play", close);
                frames(30);
            }
            if (view->getParent() && view->isVisible())
                view->close();
            frames(30);
        }
    }
    // A hurt hero drinks a red bottle once it is ready again.
    void drinkWhenHurt()
    {
        if (hero->isDead() || hero->getCurHP() >= hero->getFinMaxHP() / 2 || hero->getBottle(BOTTLE_RED) <= 0
            || hero->isBottleCDing(BOTTLE_RED))
            return;
        const int hp = hero->getCurHP();
        tapMember("red-bottle");
        frames(2);
        std::printf("tower play: hurt, the hero drinks: hit points %d -> %d\n", hp, hero->getCurHP());
    }
    void seeToTheWay()
    {
        closeWindowsOnTheWay();
        drinkWhenHurt();
        for (int fights = 0; fights < 4 && !hero->isDead(); ++fights) {
            unsigned target = 0;
            TileCoord at;
            floor()->forEachMonster([&](Monster* m) {
                if (distance(m->getTilePosition(), hero->getTilePosition()) > 1)
                    return true;
                target = m->getIndexKey();
                at = m->getTilePosition();
                return false;
            });
            if (target == 0)
                return;
            tapTile(at);
            for (int i = 0; i < 60 * 20 && EntityMgr::singleton()->getEntity<Monster>(target) && !hero->isDead(); ++i) {
                frames(1);
                drinkWhenHurt();
            }
            frames(30);
            std::printf("tower play: the monster %u at the hero's side is %s\n", target,
                EntityMgr::singleton()->getEntity<Monster>(target) ? "still standing" : "killed");
            closeWindowsOnTheWay();
        }
    }
    // A diary page that an object on the way opened is read and closed by a tap on it, as a player
    // does; false when none is shown.
    bool closeDiaryPage()
    {
        for (engine::Node* node : GameView::singleton()->getLayer(GAME_LAYER_PANEL)->getChildren()) {
            auto* page = dynamic_cast<DiaryContent*>(node);
            if (!page || !page->isVisible())
                continue;
            // Read, then closed by the page's close mark.
            frames(60);
            if (engine::Node* closer = game_screens::findNamed(page, "close_control"))
                game_screens::tapCentre("tower play", closer);
            frames(60);
            std::printf("tower play: a diary page on the way read and %s\n", page->getParent() ? "left open" : "closed");
            return true;
        }
        return false;
    }
    // On the way (traps bite) the hero drinks a red bottle when his hit points fall below two
    // fifths, as a player taps it.
    // Taps the way until the hero stands within `near` tiles of the goal; false when it gets stuck.
    bool walkTo(TileCoord goal, int near, int* taps)
    {
        refusedTiles.clear();
        bool retried = false;
        // A leg is a few tiles (a tap in the middle of the screen): a long floor takes many.
        for (int leg = 0; leg < 120; ++leg) {
            if (sceneLost)
                return false;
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
            // A monster met on the way is fought as the hero walks: he drinks when hurt meanwhile.
            for (int i = 0; i < 60 * 15 && !hero->isDead()
                 && (hero->getState() == UnitState::MOVE || hero->getState() == UnitState::ATTACK);
                 ++i) {
                frames(1);
                drinkWhenHurt();
            }
            frames(30);
            seeToTheWay();
            if (hero->isDead())
                return false;
            if (hero->getTilePosition() == before)
                refusedTiles.push_back(next);
        }
        return distance(hero->getTilePosition(), goal) <= near;
    }
};

// The monster the hero reaches in the fewest steps, else the nearest one.
Monster* monsterToFight(const Play& play)
{
    GameMap* floor = play.floor();
    const TileCoord from = play.hero->getTilePosition();
    const std::vector<int> steps = play.stepsTo(from);
    Monster* nearest = nullptr;
    int best = INT_MAX;
    floor->forEachMonster([&](Monster* m) {
        const TileCoord at = m->getTilePosition();
        const int walk = Play::inside(at) ? steps[Play::indexOf(at)] : -1;
        const int d = walk >= 0 && floor->canReach(from, at) ? walk : (1 << 20) + Play::distance(at, from);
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
    for (int i = 0;
         i < 60 * 10 && hero->getState() != UnitState::ATTACK && EntityMgr::singleton()->getEntity<Monster>(target);
         ++i)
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
    std::printf("tower play: tapped the monster %u at (%d, %d); the hero is %s\n", target, tile.col, tile.row,
        hero->getState() == UnitState::ATTACK                    ? "attacking"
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
        // A fight that goes on wants more: the skill again every two seconds, a bottle when hurt.
        if (i % 120 == 119)
            play.tapMember("skill-0");
        play.drinkWhenHurt();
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

// A drag through the touch dispatcher from one world point to another, a frame a move.
void dragAcross(Play& play, const engine::Vec2& from, const engine::Vec2& to)
{
    engine::EventDispatcher* touches = play.director->getEventDispatcher();
    touches->touchBegan(2, from);
    play.frames(1);
    for (int i = 1; i <= 6; ++i) {
        touches->touchMoved(2, from + (to - from) * (float(i) / 6.0f));
        play.frames(1);
    }
    touches->touchEnded(2, to);
    play.frames(1);
}

engine::Vec2 centreOf(engine::Node* node)
{
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

// A map object put next to the hero as the floor's scripts add one, then tapped; the window it
// opens, looked for where the scene puts it.
// The hero walks back by a tap to where he stood, so that the objects he visited stay off his way.
void walkBack(Play& play, TileCoord tile)
{
    int taps = 0;
    play.walkTo(tile, 0, &taps);
}

template <class View> View* tapNewObject(Play& play, MapObjType type, engine::Node* where, bool* offered)
{
    GameMap* floor = play.floor();
    const TileCoord at = play.hero->getTilePosition();
    // Where it leaves the hero a way to the exit from where he stands, so that the object (with
    // those put down before it) shuts nobody in.
    const TileCoord exit = floor->getPassTile();
    // No way that was open may close: neither the way round the objects in the way nor the one
    // through them.
    const std::vector<int> round = play.stepsTo(exit, {}, true);
    auto shutsIn = [&](TileCoord c, TileCoord from) {
        const std::size_t i = Play::indexOf(from);
        return play.stepsTo(exit, { c })[i] < 0 || (round[i] >= 0 && play.stepsTo(exit, { c }, true)[i] < 0);
    };
    // The nearest tile on foot, first among those in the middle of the screen, where a tap reaches
    // it; else the nearest in view, which the hero walks up to before it is tapped.
    const std::vector<int> toHero = play.stepsTo(at);
    const TowerWindow w = play.tower->getViewWindow();
    std::vector<std::pair<int, TileCoord>> near;
    for (int row = std::max(0, w.firstRow); row <= std::min(MAP_GRID_SIZE - 1, w.lastRow); ++row)
        for (int col = std::max(0, w.firstCol); col <= std::min(MAP_GRID_SIZE - 1, w.lastCol); ++col) {
            const TileCoord c(col, row);
            const int steps = toHero[Play::indexOf(c)];
            if (steps > 0 && floor->getTile(col, row).occupant == 0 && !(c == exit) && floor->canReach(at, c))
                near.emplace_back(play.inMiddle(c) ? steps : steps + MAP_GRID_SIZE * MAP_GRID_SIZE, c);
        }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TileCoord free(-1, -1);
    for (const auto& candidate : near)
        if (!shutsIn(candidate.second, at)) {
            free = candidate.second;
            break;
        }
    if (free.col >= 0 && !play.inMiddle(free)) {
        // The hero stops on the tile before it on its way there.
        TileCoord before = at;
        int fewest = 1 << 30;
        for (const TileCoord& d : { TileCoord(1, 0), TileCoord(-1, 0), TileCoord(0, 1), TileCoord(0, -1) }) {
            const TileCoord c(free.col + d.col, free.row + d.row);
            const int steps = Play::inside(c) ? toHero[Play::indexOf(c)] : -1;
            if (steps >= 0 && steps < fewest) {
                before = c;
                fewest = steps;
            }
        }
        int taps = 0;
        play.walkTo(before, 0, &taps);
        std::printf("tower play: %d taps walked the hero to (%d, %d), beside (%d, %d) for a map object of kind %d\n",
            taps, play.hero->getTilePosition().col, play.hero->getTilePosition().row, free.col, free.row, int(type));
        if (!play.inMiddle(free) || play.hero->getTilePosition() == free
            || floor->getTile(free.col, free.row).occupant != 0)
            free = TileCoord(-1, -1);
    }
    // The way from where he stops, and from where he goes back to, stays open too.
    if (free.col >= 0 && (shutsIn(free, play.hero->getTilePosition()) || shutsIn(free, at)))
        free = TileCoord(-1, -1);
    MapObject* object = free.col >= 0 ? floor->addRandomObject(type, 0, free) : nullptr;
    *offered = object != nullptr;
    if (!object) {
        // Put on the way, it would shut the hero in: this floor offers no such object here.
        std::printf(
            "tower play: the floor leaves no free tile off the hero's way for a map object of kind %d\n", int(type));
        return nullptr;
    }
    play.placed.push_back(free);
    std::printf(
        "tower play: a map object of kind %d stands at (%d, %d); the hero taps it\n", int(type), free.col, free.row);
    GameController::singleton()->notifyAddMapObject(object->getIndexKey());
    play.frames(2);
    play.letNoticesEnd();
    // A tap that something else took (the end of an earlier pop-up) is given again, as a player taps
    // again when the hero does not set off.
    for (int attempt = 0; attempt < 2; ++attempt) {
        play.tapTile(free);
        for (int i = 0; i < 60 * 5; ++i) {
            play.frames(1);
            for (engine::Node* child : where->getChildren())
                if (auto* view = dynamic_cast<View*>(child); view && view->isVisible()) {
                    play.frames(20);
                    return view;
                }
        }
    }
    return nullptr;
}

// The windows the floor opens by taps: the character panel, the quick bar with an item dropped on a
// slot, the floor's map window with a double tap on it, and a wishing object and a floor shop that
// the floor offers. True when each opened (and, when asked for, was pictured).
bool openFloorWindows(Play& play)
{
    TowerView* tower = play.tower;
    MyPlayer* hero = play.hero;
    bool ok = true;
    auto report = [&ok](bool shown, const char* what) {
        std::printf("tower play: %s %s\n", what, shown ? "shown" : "NOT shown");
        ok = ok && shown;
        return shown;
    };

    play.letNoticesEnd();
    play.tapMember("info");
    play.frames(20);
    MainInfoView* info = tower->getMainInfo();
    if (report(info && info->getCurrentSubView() && info->getCurrentSubView()->isVisible(),
            "the info button's character panel"))
        ok = picture("tower-play-info", "the character panel over the floor") && ok;
    if (info)
        info->close();
    play.frames(30);

    play.tapMember("quick-bar");
    play.frames(20);
    ShortcutView* bar = tower->getShortcutBar();
    if (report(bar && bar->isVisible(), "the quick bar")) {
        ok = picture("tower-play-quickbar", "the quick bar over the floor") && ok;
        if (PropItem* cell = bar->getCell(0); cell && cell->getAsset().id != 0 && tower->getItemButton(1)) {
            const unsigned id = cell->getAsset().id;
            dragAcross(play, centreOf(cell), centreOf(tower->getItemButton(1)));
            report(hero->getShortcutItemID(1) == id, "an item dropped on the second slot");
        } else {
            std::printf("tower play: the bag holds nothing for the quick bar\n");
        }
        bar->close();
        play.frames(30);
    }

    // The floor's map opens as its map object opens it; then the corner map opens the window.
    play.floor()->setOpened(true);
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_OPEN_MAP"), nullptr);
    play.frames(2);
    // An endless floor shows no corner map.
    engine::Node* corner = game_screens::findNamed(tower, "mini-map-button");
    const bool cornerShown = corner && game_screens::shownInTree(corner);
    if (!cornerShown)
        std::printf("tower play: the floor shows no corner map\n");
    else
        play.tapMember("mini-map-button");
    play.frames(30);
    MiniMapView* map = tower->getMiniMap();
    if (cornerShown && report(map && map->isVisible(), "the corner map's map window")) {
        ok = picture("tower-play-minimap", "the floor's map window") && ok;
        const TileCoord from = hero->getTilePosition();
        const TileCoord goal = play.mapWalkGoal();
        const engine::Vec2 point = map->getDragLayer()->getContainer()->convertToWorldSpace(
            map->calMiniPosWithMapPos(GameMap::calCenterWithTile(goal)));
        play.director->getEventDispatcher()->tap(1, point);
        play.frames(1);
        play.director->getEventDispatcher()->tap(1, point);
        play.frames(1);
        map->close();
        for (int i = 0; i < 60 * 5 && hero->getState() == UnitState::MOVE; ++i)
            play.frames(1);
        play.frames(30);
        report(hero->getTilePosition() != from, "a walk by a double tap on the map window");
        std::printf("tower play: the double tap on (%d, %d) walked the hero to (%d, %d)\n", goal.col, goal.row,
            hero->getTilePosition().col, hero->getTilePosition().row);
    }

    bool offered = false;
    const TileCoord stand = hero->getTilePosition();
    WishView* wish = tapNewObject<WishView>(play, 33, GameView::singleton()->getLayer(GAME_LAYER_PANEL), &offered);
    if (offered && report(wish != nullptr, "a wishing object's pop-up")) {
        ok = picture("tower-play-wish", "the wish pop-up of a wishing object") && ok;
        // The wish is made, as a player makes it: the object is used and takes no more taps. The
        // pop-up removes itself once closed.
        wish->retain();
        if (RichButton* first = wish->getWishButton(0))
            play.director->getEventDispatcher()->tap(1, centreOf(first));
        play.frames(90);
        std::printf("tower play: a wish made; the pop-up is %s\n", wish->getParent() ? "still open" : "closed");
        if (wish->getParent())
            wish->close();
        wish->release();
        play.frames(30);
    }
    if (offered)
        walkBack(play, stand);
    engine::Node* windows = tower->getWindowRoot() ? tower->getWindowRoot() : static_cast<engine::Node*>(tower);
    ShopView* shop = tapNewObject<ShopView>(play, 27, windows, &offered);
    if (offered && report(shop != nullptr, "a floor shop")) {
        ok = picture("tower-play-shop", "the floor shop") && ok;
        shop->close();
        play.frames(30);
    }
    if (offered)
        walkBack(play, stand);
    return ok;
}

// A floor whose monsters stand above the hero's level is no match for a fresh hero: the walk stages
// him for it with the experience that lifts him to the floor's level, granted as the game grants
// experience, and says so.
void stageHeroFor(unsigned mapID)
{
    MyPlayer* hero = GameController::singleton()->getMyPlayer();
    const MapTemplate* temp = EntityMgr::singleton()->getTemplate<MapTemplate>(mapID);
    if (!hero || !temp || hero->getLevel() >= temp->getLevel())
        return;
    const int level = hero->getLevel();
    long long granted = 0;
    for (int guard = 0; guard < 1000 && hero->getLevel() < temp->getLevel(); ++guard) {
        const int lacking = hero->getLevelUpExp(hero->getLevel()) - hero->getExp();
        if (lacking <= 0)
            break;
        hero->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_EXP, 0, lacking), false);
        granted += lacking;
    }
    std::printf("tower play: floor %u has monsters of level %d; the walk stages the hero for it: %lld experience "
                "lift him from level %d to %d\n",
        mapID, temp->getLevel(), granted, level, hero->getLevel());
    // And with a piece for each kind of equipment, of the best quality a drop brings (the fourth)
    // and the highest level he may wear, put on from the bag as the player puts it on.
    std::map<int, EquipmentTemplate*> best;
    for (int quality = 2; quality <= 4; ++quality)
        for (EquipmentTemplate* piece : EquipmentTemplate::getTemplatesWithQuality(quality)) {
            const int kind = int(piece->getEquipType());
            if (piece->isFashion() || piece->getLevelRequirement() > hero->getLevel())
                continue;
            if (!best.count(kind) || best[kind]->getQuality() < quality
                || best[kind]->getLevelRequirement() < piece->getLevelRequirement())
                best[kind] = piece;
        }
    for (const auto& [kind, piece] : best) {
        std::set<unsigned> held;
        hero->getPackage()->forEachItem([&held](Item* item) {
            held.insert(item->getIndexKey());
            return true;
        });
        hero->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_ITEM, piece->getID(), 1), false);
        unsigned given = 0;
        hero->getPackage()->forEachItem([&held, &given, piece](Item* item) {
            if (!held.count(item->getIndexKey()) && item->getTemplateID() == piece->getID())
                given = item->getIndexKey();
            return given == 0;
        });
        bool changed = false;
        const int answer = given ? GameController::singleton()->feedbackUseItem(given, &changed) : -1;
        std::printf("tower play: the walk stages the hero with piece %u of level %d for kind %d: put on, answer %d\n",
            piece->getID(), piece->getLevelRequirement(), kind, answer);
    }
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
    game_screens::answerLogin("tower play");
    stageHeroFor(mapID);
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
    play.tower->retain();
    MyPlayer* hero = play.hero;
    // The hero comes in hurt, so that the bottles have work.
    hero->setCurHP(std::max(1, hero->getFinMaxHP() / 2));
    play.tower->updatePlayerInfo();
    // A picture is of the last frame drawn.
    play.frames(1);
    bool pictured = picture("tower-play-start", "the floor as the hero comes in");
    std::printf("tower play: floor %u, the hero at (%d, %d) with %d/%d hit points, %d red and %d blue bottles\n", mapID,
        hero->getTilePosition().col, hero->getTilePosition().row, hero->getCurHP(), hero->getFinMaxHP(),
        hero->getBottle(BOTTLE_RED), hero->getBottle(BOTTLE_BLUE));

    int taps = 0;
    bool won = false;
    const unsigned nextFloor = floor->getNextMapID();
    if (Monster* monster = monsterToFight(play)) {
        const unsigned target = monster->getIndexKey();
        const TileCoord tile = monster->getTilePosition();
        play.walkTo(tile, 3, &taps);
        std::printf("tower play: %d taps walked the hero to (%d, %d), near the monster\n", taps,
            hero->getTilePosition().col, hero->getTilePosition().row);
        won = fight(play, target, tile, &pictured);
    }
    const bool windows = hero->isDead() || (!play.sceneLost && openFloorWindows(play));
    if (!hero->isDead() && !play.sceneLost) {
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
        if (!play.sceneLost) {
            play.watching = false;
            play.tapTile(pass);
        }
        for (int i = 0; i < 60 * 5 && hero->getTilePosition() != pass; ++i)
            play.frames(1);
        // The next floor comes with the end of the scene's close timeline, in a scene of its own (a
        // floor whose next floor is itself, as the endless floors are, comes again so).
        for (int i = 0; i < 60 * 5 && !play.leftFloor(mapID, nextFloor); ++i)
            play.frames(1);
        play.frames(30);
    }
    GameMap* now = play.floor();
    const unsigned left = now && now->getTemplate() ? now->getTemplate()->getID() : 0;
    const bool out = play.leftFloor(mapID, nextFloor) && !play.sceneLost;
    std::printf("tower play: the fight was %s; the hero %s by the exit (now %s %u)\n", won ? "won" : "not won",
        out ? "left the floor" : "did NOT leave the floor", nextFloor == 0 ? "back in town from floor" : "on floor",
        left);
    // The hero stops before the scene goes, so that no fight is left half done.
    if (!hero->isDead())
        hero->getBehaviorChain()->cancelAllBehaviors();
    play.frames(30);
    if (play.relay) {
        play.relay->detach();
        play.relay->release();
        play.relay = nullptr;
    }
    play.tower->release();
    tearDown();
    if (!hadTowerSave && GameController::singleton()->haveTowerSave())
        GameController::singleton()->deleteTower();
    return out && pictured && windows;
}

} // namespace tower_play
