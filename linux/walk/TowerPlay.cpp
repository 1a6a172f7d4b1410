#include "linux/walk/TowerPlay.h"

#include <algorithm>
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
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            director->runFrames(1);
            if (relay)
                relay->step(kFrame * director->getScheduler()->getTimeScale());
        }
    }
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

    // A used object (a wish made) keeps its tile and takes no more taps: the hero cannot step there.
    bool usedObjectAt(int col, int row) const
    {
        const unsigned ik = floor()->getTile(col, row).occupant;
        auto* object = ik ? dynamic_cast<MapObject*>(EntityMgr::singleton()->findEntity(ik)) : nullptr;
        return object && object->isBroken();
    }
    // Steps from each floor tile to the goal, walking around walls, used objects and the `blocked`
    // tile (none when off the floor); -1 where it cannot be walked.
    std::vector<int> stepsTo(TileCoord goal, TileCoord blocked = TileCoord(-1, -1)) const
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
                    || !floor()->canPass(c, r) || (c == blocked.col && r == blocked.row) || usedObjectAt(c, r))
                    continue;
                steps[at(c, r)] = here + 1;
                queue.push_back(r * MAP_GRID_SIZE + c);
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
        const std::vector<int> steps = stepsTo(goal);
        auto stepsAt = [&](TileCoord c) { return steps[std::size_t(c.row) * MAP_GRID_SIZE + c.col]; };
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
    void drinkWhenLow()
    {
        if (hero->isDead() || hero->getBottle(BOTTLE_RED) == 0 || hero->getCurHP() * 5 >= hero->getFinMaxHP() * 2)
            return;
        const int hp = hero->getCurHP();
        const int bottles = hero->getBottle(BOTTLE_RED);
        if (!tapMember("red-bottle"))
            return;
        std::printf("tower play: tapped the red bottle on the way: hit points %d -> %d, red bottles %d -> %d\n", hp,
            hero->getCurHP(), bottles, hero->getBottle(BOTTLE_RED));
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
                 ++i) {
                frames(1);
                drinkWhenLow();
            }
            frames(30);
            closeDiaryPage();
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
    if (play.hero->getTilePosition() == tile)
        return;
    play.tapTile(tile);
    for (int i = 0; i < 60 * 5 && play.hero->getTilePosition() != tile; ++i)
        play.frames(1);
    play.frames(10);
}

template <class View> View* tapNewObject(Play& play, MapObjType type, engine::Node* where, bool* offered)
{
    GameMap* floor = play.floor();
    const TileCoord at = play.hero->getTilePosition();
    // Where it leaves the hero a way to the exit, so that the object shuts nobody in.
    const TileCoord exit = floor->getPassTile();
    auto shutsIn = [&](TileCoord c) { return play.stepsTo(exit, c)[std::size_t(at.row) * MAP_GRID_SIZE + at.col] < 0; };
    // The nearest tile on foot, first among those in the middle of the screen, where a tap reaches
    // it; else the nearest in view, which the hero walks up to before it is tapped.
    const std::vector<int> toHero = play.stepsTo(at);
    const TowerWindow w = play.tower->getViewWindow();
    std::vector<std::pair<int, TileCoord>> near;
    for (int row = std::max(0, w.firstRow); row <= std::min(MAP_GRID_SIZE - 1, w.lastRow); ++row)
        for (int col = std::max(0, w.firstCol); col <= std::min(MAP_GRID_SIZE - 1, w.lastCol); ++col) {
            const TileCoord c(col, row);
            const int steps = toHero[std::size_t(row) * MAP_GRID_SIZE + col];
            if (steps > 0 && floor->getTile(col, row).occupant == 0 && !(c == exit) && floor->canReach(at, c))
                near.emplace_back(play.inMiddle(c) ? steps : steps + MAP_GRID_SIZE * MAP_GRID_SIZE, c);
        }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TileCoord free(-1, -1);
    for (const auto& candidate : near)
        if (!shutsIn(candidate.second)) {
            free = candidate.second;
            break;
        }
    if (free.col >= 0 && !play.inMiddle(free)) {
        // The hero stops on the tile before it on its way there.
        TileCoord before = at;
        int fewest = 1 << 30;
        for (const TileCoord& d : { TileCoord(1, 0), TileCoord(-1, 0), TileCoord(0, 1), TileCoord(0, -1) }) {
            const TileCoord c(free.col + d.col, free.row + d.row);
            const int steps = c.col < 0 || c.row < 0 || c.col >= MAP_GRID_SIZE || c.row >= MAP_GRID_SIZE
                ? -1
                : toHero[std::size_t(c.row) * MAP_GRID_SIZE + c.col];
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
    MapObject* object = free.col >= 0 ? floor->addRandomObject(type, 0, free) : nullptr;
    *offered = object != nullptr;
    if (!object) {
        // Put on the way, it would shut the hero in: this floor offers no such object here.
        std::printf(
            "tower play: the floor leaves no free tile off the hero's way for a map object of kind %d\n", int(type));
        return nullptr;
    }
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
    play.tapMember("mini-map-button");
    play.frames(30);
    MiniMapView* map = tower->getMiniMap();
    if (report(map && map->isVisible(), "the corner map's map window")) {
        ok = picture("tower-play-minimap", "the floor's map window") && ok;
        const TileCoord from = hero->getTilePosition();
        TileCoord goal = from;
        // Three tiles away in a straight line, else two or four.
        for (int far : { 3, 2, 4 })
            for (const TileCoord& d : { TileCoord(far, 0), TileCoord(-far, 0), TileCoord(0, far), TileCoord(0, -far) })
                if (goal == from && play.floor()->canPass(from.col + d.col, from.row + d.row)
                    && play.floor()->canReach(from, TileCoord(from.col + d.col, from.row + d.row)))
                    goal = TileCoord(from.col + d.col, from.row + d.row);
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
    std::printf("tower play: floor %u, the hero at (%d, %d) with %d/%d hit points, %d red and %d blue bottles\n", mapID,
        hero->getTilePosition().col, hero->getTilePosition().row, hero->getCurHP(), hero->getFinMaxHP(),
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
    const bool windows = hero->isDead() || openFloorWindows(play);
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
        for (int i = 0;
             i < 60 * 5 && play.floor() && play.floor()->getTemplate() && play.floor()->getTemplate()->getID() == mapID;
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
    return out && pictured && windows;
}

} // namespace tower_play
