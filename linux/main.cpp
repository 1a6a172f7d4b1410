// The command-line program: boots the engine stand-in headless, as the app would start on a phone,
// and runs what is built of the game so far, printing what it did.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/userdefault.h"
#include "engine/value.h"
#include "engine/glprogram.h"
#include "linux/AnimationRelay.h"
#include "mylib/common/appsettings.h"
#include "src/control/GameController.h"
#include "engine/seams.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Hero.h"
#include "src/model/world/Monster.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Pet.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/scriptexecutor.h"
#include "mylib/common/tools.h"

namespace {

struct Options {
    std::string res = "res";
    std::string writable = "writable";
    int frames = 180;
    unsigned map = 1001;
    uint64_t seed = 7;
};

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--res" && hasValue)
            options.res = argv[++i];
        else if (arg == "--writable" && hasValue)
            options.writable = argv[++i];
        else if (arg == "--frames" && hasValue)
            options.frames = std::atoi(argv[++i]);
        else if (arg == "--map" && hasValue)
            options.map = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--seed" && hasValue)
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: varizeri [--res DIR] [--writable DIR] [--frames N] [--map ID] [--seed N]\n");
            return false;
        }
    }
    if (options.frames < 1)
        options.frames = 1;
    return true;
}

// Hears the ticks that the root script posts.
class TickReceiver : public engine::Ref {
public:
    void msg_C_SCRIPT_TICK(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        ++ticks;
        std::printf("host: script tick %d at frame %llu\n", dict ? dict->intForKey("n") : 0,
                    (unsigned long long)engine::Director::getInstance()->getTotalFrames());
    }

    int ticks = 0;
};

void printUnit(const char* what, Unit* unit)
{
    std::printf("  %-26s hp %5d  mp %4d  attack %4d-%-4d  defence %4d  hit %3d  dodge %3d  crit %3d\n", what,
                unit->getFinMaxHP(), unit->getFinMaxMP(), unit->getFinMinAttack(), unit->getFinMaxAttack(),
                unit->getFinDefense(), unit->getFinHit(), unit->getFinDodge(), unit->getFinCritical());
}

// The template tables as the controller loaded them, and the hero, a monster and a pet at a few levels.
void printWorld()
{
    EntityMgr* entities = EntityMgr::singleton();
    const char* tables[] = {"HeroTemplate", "MonsterStatTemplate", "MonsterTemplate", "EquipEffectTemplate",
                            "MapTemplate", "DropTemplate", "GoodsTemplate", "SkillTemplate", "TrapTemplate",
                            "RecipeTemplate", "DiaryTemplate", "PetTemplate", "PetStatTemplate", "BPTaskTemplate",
                            "EquipmentTemplate", "ConsumableTemplate", "ItemTemplate"};
    std::printf("templates:");
    for (const char* table : tables)
        std::printf(" %s %zu;", table, entities->getTemplates(table).size());
    std::printf("\n");

    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (player) {
        std::printf("hero:\n");
        for (int level : {1, 10, 20, 40}) {
            HeroTemplate* row = entities->getTemplate<HeroTemplate>(unsigned(level));
            if (!row)
                continue;
            player->copyFromTemplate(row);
            printUnit(StringWithFormat("level %d", level).c_str(), player);
        }
        if (HeroTemplate* first = entities->getTemplate<HeroTemplate>(1))
            player->copyFromTemplate(first);
    }

    std::printf("monster 1001 by rank and level:\n");
    for (int rank : {1, 2, 4}) {
        for (int level : {1, 20, 50}) {
            auto* request = engine::Dictionary::create();
            request->setInt("id", 1001);
            request->setInt("r", rank);
            request->setInt("lv", level);
            Monster* monster = entities->createEntity<Monster>(0, request);
            if (monster)
                printUnit(StringWithFormat("rank %d level %d", rank, level).c_str(), monster);
        }
    }

    std::printf("pet 501 by star and level:\n");
    for (int star : {1, 3, 5}) {
        for (int level : {1, star * 10}) {
            Pet* pet = entities->createEntity<Pet>(501);
            if (!pet)
                break;
            pet->copyTemplateData(star, level);
            printUnit(StringWithFormat("star %d level %d", star, level).c_str(), pet);
        }
    }
    engine::AutoreleasePool::getInstance()->clear();
}

// The floor as text: '#' wall, '.' floor, '<' entry, '>' exit, 'M' monster, 'o' map object, '@' hero.
void printFloor(GameMap* floor, TileCoord hero)
{
    TileCoord low = floor->getMinTile();
    TileCoord high = floor->getMaxTile();
    for (int row = high.row; row >= low.row; --row) {
        std::string line;
        for (int col = low.col; col <= high.col; ++col) {
            TileCoord here{col, row};
            MapTile tile = floor->getTile(col, row);
            char c = tile.kind == MAP_TILE_WALL ? '#' : (tile.kind == MAP_TILE_FLOOR ? '.' : ' ');
            if (tile.occupant) {
                Entity* occupant = EntityMgr::singleton()->getEntity<Entity>(tile.occupant);
                c = occupant && occupant->isTypeOf("Monster") ? 'M' : 'o';
            }
            if (here == floor->getBornTile())
                c = '<';
            if (here == floor->getPassTile())
                c = '>';
            if (here == hero)
                c = '@';
            line += c;
        }
        std::printf("  %s\n", line.c_str());
    }
}

// Builds the chosen floor, prints it and walks the hero from the entry toward the exit.
void walkFloor(unsigned mapID)
{
    GameController* controller = GameController::singleton();
    GameMap* floor = controller->getGameMap();
    MyPlayer* player = controller->getMyPlayer();
    if (!floor || !player || !EntityMgr::singleton()->getTemplate<MapTemplate>(mapID)) {
        std::printf("floor %u: no such floor\n", mapID);
        return;
    }
    floor->resetWithID(mapID);
    int monsters = 0;
    int objects = 0;
    floor->forEachMonster([&monsters](Monster*) { return ++monsters, true; });
    floor->forEachMapObject([&objects](MapObject*) { return ++objects, true; });
    TileCoord entry = floor->getBornTile();
    TileCoord exit = floor->getPassTile();
    std::printf("floor %u: %d monsters, %d objects, entry (%d, %d), exit (%d, %d)\n", mapID, monsters, objects,
                entry.col, entry.row, exit.col, exit.row);
    printFloor(floor, player->getTilePosition());

    auto* director = engine::Director::getInstance();
    director->getScheduler()->scheduleUpdate(controller, 0, false, [controller](float dt) { controller->update(dt); });
    TileCoord last = player->getTilePosition();
    int steps = 0;
    int orders = 0;
    for (int frame = 0; frame < 60 * 120 && player->getTilePosition() != exit; ++frame) {
        if (frame % 30 == 0 && orders < 8 && player->getState() == UnitState::STAND) {
            player->moveTo(exit, true);
            ++orders;
        }
        director->mainLoop();
        TileCoord now = player->getTilePosition();
        if (now != last) {
            ++steps;
            last = now;
        }
    }
    director->getScheduler()->unscheduleUpdate(controller);
    TileCoord at = player->getTilePosition();
    std::printf("walk: %d steps in %d orders, the hero stands at (%d, %d)%s\n", steps, orders, at.col, at.row,
                at == exit ? ", on the exit" : " (the way is held by monsters until the hero can fight)");
    printFloor(floor, at);
}

// Tells what happens while the automatic player plays a floor.
class PlayLog : public engine::Ref {
public:
    void listen()
    {
        auto* center = MsgCenter::singleton();
        auto* names = MsgMap::singleton();
        center->addReceiver(names->getMsgNumber("C_UNIT_DEAD"), this, msg_selector(PlayLog::msg_C_UNIT_DEAD));
        center->addReceiver(names->getMsgNumber("C_OBTAIN_ITEM"), this, msg_selector(PlayLog::msg_C_OBTAIN_ITEM));
        center->addReceiver(names->getMsgNumber("C_OBTAIN_BOTTLE"), this, msg_selector(PlayLog::msg_C_OBTAIN_BOTTLE));
        center->addReceiver(names->getMsgNumber("C_OBTAIN_BASE_ASSET"), this,
                            msg_selector(PlayLog::msg_C_OBTAIN_BASE_ASSET));
        center->addReceiver(names->getMsgNumber("C_NEXT_TOWER"), this, msg_selector(PlayLog::msg_C_NEXT_TOWER));
    }

    void msg_C_UNIT_DEAD(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        std::printf("  t=%5.2fs kill: unit %u\n", now(), dict ? dict->uintForKey("ik") : 0);
        ++kills;
    }
    void msg_C_OBTAIN_ITEM(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        std::printf("  t=%5.2fs pick-up: item %u\n", now(), dict ? dict->uintForKey("ik") : 0);
        ++pickups;
    }
    void msg_C_OBTAIN_BOTTLE(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        std::printf("  t=%5.2fs pick-up: %s bottle\n", now(), dict && dict->intForKey("bt") == 1 ? "blue" : "red");
        ++pickups;
    }
    void msg_C_OBTAIN_BASE_ASSET(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        if (!dict)
            return;
        std::printf("  t=%5.2fs gain: %d experience, %d gold, %d diamonds\n", now(), dict->intForKey("exp"),
                    dict->intForKey("gold"), dict->intForKey("diamond"));
    }
    void msg_C_NEXT_TOWER(unsigned, engine::Ref*) { reachedExit = true; }

    float now() const { return float(engine::Director::getInstance()->getTotalFrames() - startFrame) / 60.0f; }

    uint64_t startFrame = 0;
    int kills = 0;
    int pickups = 0;
    bool reachedExit = false;
};

// A fresh floor played by the automatic player, the screens' animations played by the relay.
void autoPlayFloor(unsigned mapID)
{
    GameController* controller = GameController::singleton();
    GameMap* floor = controller->getGameMap();
    MyPlayer* player = controller->getMyPlayer();
    if (!floor || !player || !EntityMgr::singleton()->getTemplate<MapTemplate>(mapID))
        return;
    engine::Director::getInstance()->mainLoop(0);  // what the last walk posted
    floor->resetWithID(mapID);
    int monsters = 0;
    floor->forEachMonster([&monsters](Monster*) { return ++monsters, true; });
    std::printf("automatic player on floor %u (%d monsters), hero hp %d:\n", mapID, monsters, player->getCurHP());

    auto* director = engine::Director::getInstance();
    auto* log = new PlayLog();
    log->startFrame = director->getTotalFrames();
    log->listen();
    auto* relay = new animation_relay::AnimationRelay();
    relay->attach();
    director->getScheduler()->scheduleUpdate(controller, 0, false, [controller](float dt) { controller->update(dt); });
    player->enableAI();
    const float dt = float(director->getAnimationInterval());
    for (int frame = 0; frame < 60 * 600 && !log->reachedExit && player->getCurHP() > 0; ++frame) {
        director->mainLoop();
        relay->step(dt);
    }
    player->disableAI();
    director->getScheduler()->unscheduleUpdate(controller);
    relay->detach();
    relay->release();
    MsgCenter::singleton()->removeReceiver(log);
    TileCoord at = player->getTilePosition();
    std::printf("  %s after %.1f s: %d kills, %d pick-ups, hero hp %d at (%d, %d)\n",
                log->reachedExit ? "reached the exit" : "stopped", log->now(), log->kills, log->pickups,
                player->getCurHP(), at.col, at.row);
    log->release();
    director->mainLoop(0);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;

    std::string res = options.res;
    if (!res.empty() && res.back() != '/')
        res += '/';
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({res});
    files->setWritablePath(options.writable);
    auto* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0 / 60.0);
    std::printf("engine: resources '%s', writable folder '%s', frame %.4f s\n", res.c_str(),
                files->getWritablePath().c_str(), director->getAnimationInterval());

    bool settings = AppSettings::singleton()->load();
    std::printf("settings: %s\n", settings ? "loaded settings.ini" : "settings.ini missing, built-in defaults");

    bool audio = InitMyLib();
    std::printf("core library: started (audio %s, %zu shader programs)\n", audio ? "ready" : "failed",
                engine::GLProgramCache::getInstance()->size());
    std::string lang = engine::UserDefault::getInstance()->getStringForKey("lang", "-zhs");
    bool numbers = InitLang("script/uni/msgnumber.lua", "data/string.csv", lang);
    std::printf("language %s: app_name = %s, code 200 = %s; message numbers %s (C_SCRIPT_TICK = %u)\n",
                lang.c_str(), NewLocalStringMgr::singleton()->getString("app_name").c_str(),
                NewLocalStringMgr::singleton()->getStringWithCode(200).c_str(), numbers ? "loaded" : "missing",
                MsgMap::singleton()->getMsgNumber("C_SCRIPT_TICK"));

    engine::setRandomSource(engine::makeSeededRandom(options.seed));
    GameController::singleton()->init();
    printWorld();
    walkFloor(options.map);
    autoPlayFloor(options.map);
    engine::setRandomSource(nullptr);
    GameController::singleton()->cleanup();
    GameController::destroySingleton();
    engine::AutoreleasePool::getInstance()->clear();

    auto* receiver = new TickReceiver();
    auto* center = MsgCenter::singleton();
    center->addReceiver(MsgMap::singleton()->getMsgNumber("C_SCRIPT_TICK"), receiver,
                        msg_selector(TickReceiver::msg_C_SCRIPT_TICK));

    auto* scripts = new ScriptExecutor();
    scripts->setRootFile({"script/uni/msgnumber.lua", "script/main.lua"});
    bool started = scripts->start();
    std::printf("scripts: %s\n", started ? "root files loaded" : "failed to start");
    director->getScheduler()->scheduleUpdate(scripts, 0, false, [scripts](float dt) { scripts->update(dt); });

    auto* hello = new JsonObject();
    hello->setDictString("from", "host");
    center->postMsg(MsgMap::singleton()->getMsgNumber("C_HOST_HELLO"), hello);
    hello->release();
    scripts->runString("print('script: coroutine step 1')\n"
                       "coroutine.yield()\n"
                       "print('script: coroutine step 2')\n"
                       "coroutine.yield()\n"
                       "print('script: coroutine done')");

    int firings = 0;
    auto* timer = new MyTimer(false);
    timer->initWithDelay(1.0f, 1.0f, 2, [&firings] { ++firings; });

    director->runFrames(options.frames);
    std::printf("frames: %d of %.4f s; %d script ticks heard; host timer fired %d times\n", options.frames,
                director->getAnimationInterval(), receiver->ticks, firings);
    std::printf("clock: %lld ms since start\n", (long long)LocalTime::singleton()->getClock());

    director->getScheduler()->unscheduleUpdate(scripts);
    scripts->end();
    scripts->release();
    timer->cancel();
    timer->release();
    center->removeReceiver(receiver);
    receiver->release();
    director->mainLoop(0);
    CleanMyLib();
    MsgCenter::destroySingleton();
    engine::Director::destroyInstance();
    std::printf("done\n");
    return 0;
}
