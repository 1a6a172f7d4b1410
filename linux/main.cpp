// The command-line program: boots the engine stand-in headless, as the app would start on a phone,
// and runs what is built of the game so far, printing what it did.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/glprogram.h"
#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/seams.h"
#include "engine/skeleton.h"
#include "engine/userdefault.h"
#include "engine/value.h"
#include "linux/walk/AnimationRelay.h"
#include "linux/walk/AccountScreens.h"
#include "linux/walk/BagScreens.h"
#include "linux/walk/CraftScreens.h"
#include "linux/walk/SignScreens.h"
#include "linux/walk/EndlessScreens.h"
#include "linux/walk/StoreScreens.h"
#include "linux/walk/PassScreens.h"
#include "linux/BillSession.h"
#include "linux/walk/CraftingPanels.h"
#include "linux/walk/GameScreens.h"
#include "linux/walk/HubPanels.h"
#include "linux/walk/ScreenRoad.h"
#include "linux/walk/LaunchDemo.h"
#include "linux/LinuxPlugin.h"
#include "linux/walk/PetScreens.h"
#include "linux/walk/PlayDemo.h"
#include "linux/walk/RouletteScreens.h"
#include "linux/ServerExchange.h"
#include "linux/walk/SkillDemo.h"
#include "linux/walk/SidePictures.h"
#include "linux/walk/TowerPicture.h"
#include "linux/walk/TowerPlay.h"
#include "linux/walk/TownSession.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/output.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/savefile.h"
#include "mylib/common/scriptexecutor.h"
#include "mylib/common/tools.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "mylib/component/ViewNode.h"
#include "src/control/DataCheck.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Hero.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/ScreenPictures.h"

namespace
{

struct Options {
    std::string res = "res";
    std::string writable = "writable";
    int frames = 180;
    unsigned map = 1001;
    uint64_t seed = 7;
    bool fresh = false;
    int log = -1;
    std::string pictures;
    std::string lang; // empty: the language of the user settings
    bool help = false;
};

// The string table's languages, as the settings name them.
const char* const kLanguages[] = { "-zhs", "-zht", "-jp", "-kr", "-en" };

const char* const kUsage = "usage: varizeri [--res DIR] [--writable DIR] [--new] [--frames N] [--map ID] [--seed N] "
                           "[--log N] [--pictures DIR] [--lang CODE] [--help]\n";

const char* const kHelp
    = "Runs the game headless on the engine stand-in, as the app runs on a phone, and prints what it does.\n"
      "It continues from the save in the writable folder when there is one.\n"
      "\n"
      "  --res DIR       the resource folder (default res)\n"
      "  --writable DIR  the folder of the saves, the session cookie and the embedded server's database\n"
      "                  (default writable; made when missing)\n"
      "  --new           start over: the saves there are copied aside (game.sav.old-N) first\n"
      "  --frames N      frames of the closing script run (default 180)\n"
      "  --map ID        the floor of data/map.csv to play first (default 1001)\n"
      "  --seed N        the seed of the random draws (default 7)\n"
      "  --log N         the log's threshold, 0 to 15 (default 12): lower shows more, 0 adds the debug lines\n"
      "  --pictures DIR  leave a picture (PNG) of each screen it shows in that folder (made when missing)\n"
      "  --lang CODE     the language of the screens: -zhs, -zht, -jp, -kr or -en (default: the one chosen\n"
      "                  last, at first -zhs); kept in the user settings as the language panel keeps it\n"
      "  --help          this text\n"
      "\n"
      "Relative folders are taken from the current folder. Exit status: 0 when every step went through,\n"
      "1 when the game data cannot be loaded or the writable folder cannot be made or written, 2 for a\n"
      "command line that names nothing, 3 when a step it announced failed (named in its last line).\n";

// Exit statuses besides 0: the game data could not be loaded, the command line names nothing, a
// step of the run failed.
constexpr int kDataFailed = 1;
// What a run that stops early says last on the error stream, after its clean-up has logged.
std::string g_failure_line;
constexpr int kBadCommandLine = 2;
constexpr int kStepFailed = 3;

// What the run did, for its closing summary, and the steps that failed.
struct RunSummary {
    int floors = 0;
    int kills = 0;
    int level = 0;
    int gold = 0;
    // Every save the game set out to write on the way, whichever step asked for it.
    GameController::SaveWrites saves;
    std::vector<std::string> failures;

    void fail(const std::string& what) { failures.push_back(what); }
};
RunSummary g_summary;

// The template tables in loading order and the bucket each one fills.
struct Table {
    const char* type;
    const char* file;
};
const Table kTables[] = {
    { "HeroTemplate", "data/exp.csv" },
    { "MonsterStatTemplate", "data/monsterstats.csv" },
    { "MonsterTemplate", "data/monster.csv" },
    { "EquipEffectTemplate", "data/properties.csv" },
    { "MapTemplate", "data/map.csv" },
    { "DropTemplate", "data/drop.csv" },
    { "GoodsTemplate", "data/shop.csv" },
    { "SkillTemplate", "data/skill.csv" },
    { "TrapTemplate", "data/trap.csv" },
    { "RecipeTemplate", "data/recipe.csv" },
    { "DiaryTemplate", "data/diary.csv" },
    { "PetTemplate", "data/henchman.csv" },
    { "PetStatTemplate", "data/henchmanstats.csv" },
    { "BPTaskTemplate", "data/bptask.csv" },
    { "EquipmentTemplate", "data/equip.csv" },
    { "ConsumableTemplate", "data/item.csv" },
};

// A whole decimal number from low to high, with nothing before or after it.
bool parseNumber(const char* text, uint64_t low, uint64_t high, uint64_t& out)
{
    const char* end = text + std::strlen(text);
    uint64_t value = 0;
    const std::from_chars_result result = std::from_chars(text, end, value);
    if (result.ec != std::errc() || result.ptr != end || text == end || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Fills the options; on a bad command line it says what is wrong and answers false.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char*& text) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%svarizeri: %s needs a value\n", kUsage, arg.c_str());
                return false;
            }
            text = argv[++i];
            return true;
        };
        auto number = [&](uint64_t low, uint64_t high, uint64_t& out) {
            const char* text = nullptr;
            if (!value(text))
                return false;
            if (parseNumber(text, low, high, out))
                return true;
            std::fprintf(stderr, "varizeri: %s wants a whole number from %llu to %llu, not '%s'\n", arg.c_str(),
                (unsigned long long)low, (unsigned long long)high, text);
            return false;
        };
        const char* text = nullptr;
        uint64_t n = 0;
        if (arg == "--res") {
            if (!value(text))
                return false;
            options.res = text;
        } else if (arg == "--writable") {
            if (!value(text))
                return false;
            options.writable = text;
        } else if (arg == "--frames") {
            if (!number(1, INT_MAX, n))
                return false;
            options.frames = int(n);
        } else if (arg == "--map") {
            if (!number(1, UINT_MAX, n))
                return false;
            options.map = unsigned(n);
        } else if (arg == "--seed") {
            if (!number(0, UINT64_MAX, n))
                return false;
            options.seed = n;
        } else if (arg == "--log") {
            if (!number(0, 15, n))
                return false;
            options.log = int(n);
        } else if (arg == "--pictures") {
            if (!value(text))
                return false;
            options.pictures = text;
        } else if (arg == "--lang") {
            if (!value(text))
                return false;
            if (std::find_if(std::begin(kLanguages), std::end(kLanguages),
                    [text](const char* code) { return std::strcmp(code, text) == 0; })
                == std::end(kLanguages)) {
                std::fprintf(stderr, "varizeri: --lang wants -zhs, -zht, -jp, -kr or -en, not '%s'\n", text);
                return false;
            }
            options.lang = text;
        } else if (arg == "--new") {
            options.fresh = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            std::fprintf(stderr, "%svarizeri: unknown option '%s'\n", kUsage, arg.c_str());
            return false;
        }
    }
    return true;
}

const char* const kMessageNumbers = "script/uni/msgnumber.lua";

// The data files, in loading order, that `lacks` names (the type is null for the message numbers),
// joined by commas; empty when it names none.
std::string listData(const std::function<bool(const char* file, const char* type)>& lacks)
{
    std::string missing;
    auto add = [&missing](const char* file) { missing += (missing.empty() ? "" : ", ") + std::string(file); };
    if (lacks(kMessageNumbers, nullptr))
        add(kMessageNumbers);
    for (const Table& table : kTables) {
        if (lacks(table.file, table.type))
            add(table.file);
    }
    return missing;
}

// Hears the ticks that the root script posts.
class TickReceiver : public engine::Ref
{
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

// A few of the resource manager's lookups over the shipped tables.
void printResources(unsigned map)
{
    ResMgr* res = ResMgr::singleton();
    std::printf("resources: skin slots by group");
    for (int group = 0; group < SKIN_GROUP_COUNT; ++group)
        std::printf(" %zu", res->getSkinSlots(group).size());
    std::printf(", %zu base pieces\n", res->getSkinBaseModel().size());
    const MapOrnaments& ornaments = res->getOrnamentsWithMap(map);
    std::printf("resources: floor %u ornaments on %zu tile patterns", map, ornaments.size());
    for (const auto& entry : ornaments)
        std::printf(" [%s] %d%%", entry.first.c_str(), entry.second.percent);
    std::printf("\n");
    for (const char* npc : { "smithy", "roulette" }) {
        for (const std::string& tip : res->getTipsWithNPC(npc))
            std::printf("resources: %s says \"%s\"\n", npc, tip.c_str());
    }
    std::printf("resources: 50 gold %s, quality 4 in %s, map object 22 %s with %s, reason 15 %s\n",
        ResMgr::getAssetString(GameAsset(ASSET_GOLD, 0, 50), 0.5f).c_str(),
        ResMgr::getColorStringWithQuality(4).c_str(), ResMgr::getMapObjectRes(22, 0, 0).c_str(),
        ResMgr::getMapObjectIcon(22).c_str(), ResMgr::getAssetOpText(ASSET_OP_KILL_MONSTER).c_str());
}

// The shell's side of the game's orderly end.
void registerShellExit()
{
    engine::JniBridge::registerStaticMethod(kAppActivityClass, "exitApp", "()V", [](const auto&) {
        std::printf("shell: the game asked to exit\n");
        return engine::JniValue();
    });
}

// Data that failed their check codes are not played: the game only runs the 2.5 s until its end,
// and saves nothing.
int waitForTheEndOfAFailedDataCheck(const std::string& res)
{
    engine::Director* director = engine::Director::getInstance();
    director->runFrames(int(2.5 / director->getAnimationInterval() + 0.5));
    std::string failed;
    for (const DataFileGroup& group : shippedDataGroups()) {
        if (!dataFilesMatchCode(group.files, group.codeFile))
            failed += (failed.empty() ? "" : ", ") + std::string(group.codeFile);
    }
    g_failure_line = "varizeri: the data in '" + res + "' do not match their check codes: " + failed;
    return kDataFailed;
}

// The template tables as the controller loaded them, and the hero, a monster and a pet at a few levels.
void printWorld()
{
    EntityMgr* entities = EntityMgr::singleton();
    std::printf("templates:");
    for (const Table& table : kTables)
        std::printf(" %s %zu;", table.type, entities->getTemplates(table.type).size());
    std::printf(" ItemTemplate %zu;\n", entities->getTemplates("ItemTemplate").size());

    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (player) {
        std::printf("hero:\n");
        for (int level : { 1, 10, 20, 40 }) {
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
    for (int rank : { 1, 2, 4 }) {
        for (int level : { 1, 20, 50 }) {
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
    for (int star : { 1, 3, 5 }) {
        for (int level : { 1, star * 10 }) {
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
            TileCoord here { col, row };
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

// Each line of the text on a line of its own below the item, indented.
void printTextLines(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            std::printf("        %s\n", text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

// An item as the bag shows it: its name, count and quality, then its descriptions in the mark-up of
// the rich-text labels.
void printItem(const char* prefix, Item* item)
{
    std::printf("%s%s x%d (quality %d, item %u)\n", prefix, item->getDisplayName().c_str(), item->getCount(),
        item->getQuality(), item->getIndexKey());
    printTextLines(item->getBasicDescription());
    printTextLines(item->getAdvancedDescription());
}

// The player's item under the key, in the bag or worn; null when it has none.
Item* playerItem(unsigned ik)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    return player && ik ? player->findItemWithIK(ik, nullptr) : nullptr;
}

void printRunRecord(MyPlayer* player);

// Tells what happens while the automatic player plays a floor.
class PlayLog : public engine::Ref
{
public:
    void listen()
    {
        auto* center = MsgCenter::singleton();
        auto* names = MsgMap::singleton();
        center->addReceiver(names->getMsgNumber("C_UNIT_DEAD"), this, msg_selector(PlayLog::msg_C_UNIT_DEAD));
        center->addReceiver(names->getMsgNumber("C_OBTAIN_ITEM"), this, msg_selector(PlayLog::msg_C_OBTAIN_ITEM));
        center->addReceiver(names->getMsgNumber("C_OBTAIN_BOTTLE"), this, msg_selector(PlayLog::msg_C_OBTAIN_BOTTLE));
        center->addReceiver(
            names->getMsgNumber("C_OBTAIN_BASE_ASSET"), this, msg_selector(PlayLog::msg_C_OBTAIN_BASE_ASSET));
        center->addReceiver(names->getMsgNumber("C_NEXT_TOWER"), this, msg_selector(PlayLog::msg_C_NEXT_TOWER));
        center->addReceiver(names->getMsgNumber("C_OPEN_MAP_BOX"), this, msg_selector(PlayLog::msg_C_OPEN_MAP_BOX));
        center->addReceiver(
            names->getMsgNumber("C_ALL_MONSTER_KILLED"), this, msg_selector(PlayLog::msg_C_ALL_MONSTER_KILLED));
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
        const unsigned ik = dict ? dict->uintForKey("ik") : 0;
        Item* item = playerItem(ik);
        if (item)
            printItem(StringWithFormat("  t=%5.2fs pick-up: ", now()).c_str(), item);
        else
            std::printf("  t=%5.2fs pick-up: item %u\n", now(), ik);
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
    void msg_C_NEXT_TOWER(unsigned, engine::Ref*)
    {
        MyPlayer* player = GameController::singleton()->getMyPlayer();
        TileCoord at = player ? player->getTilePosition() : TileCoord();
        std::printf("  t=%5.2fs arrival: the hero is on the exit (%d, %d)\n", now(), at.col, at.row);
        reachedExit = true;
    }
    void msg_C_OPEN_MAP_BOX(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        if (!dict)
            return;
        unsigned object = dict->uintForKey("obj_ik");
        unsigned item = dict->uintForKey("item_ik");
        auto type = objectTypes.find(object);
        std::string kind = type != objectTypes.end() ? StringWithFormat(" (type %d)", type->second) : std::string();
        std::string content = item ? StringWithFormat(", item %u inside", item) : std::string();
        std::printf("  t=%5.2fs open: object %u%s%s\n", now(), object, kind.c_str(), content.c_str());
        if (Item* inside = playerItem(item))
            printItem("      ", inside);
        ++openings;
    }
    void msg_C_ALL_MONSTER_KILLED(unsigned, engine::Ref*)
    {
        std::printf("  t=%5.2fs floor cleared: no monster is left\n", now());
    }

    // Called once a frame: tells when the hero sets off and where it stops.
    void watchHero(MyPlayer* player)
    {
        bool moving = player->getState() == UnitState::MOVE;
        TileCoord at = player->getTilePosition();
        if (moving && !heroMoving)
            std::printf("  t=%5.2fs walk: the hero sets off from (%d, %d)\n", now(), at.col, at.row);
        else if (!moving && heroMoving)
            std::printf("  t=%5.2fs walk: the hero stops at (%d, %d)\n", now(), at.col, at.row);
        heroMoving = moving;
    }

    float now() const { return float(engine::Director::getInstance()->getTotalFrames() - startFrame) / 60.0f; }

    uint64_t startFrame = 0;
    // The floor's objects by index key, noted before play: an opened object may be gone when its
    // message arrives.
    std::map<unsigned, int> objectTypes;
    int kills = 0;
    int pickups = 0;
    int openings = 0;
    bool heroMoving = false;
    bool reachedExit = false;
};

// Objects a tap opens at once: no portal to another floor and nothing that waits for an answer.
bool isTappedByHand(int type)
{
    return type != 17 && type != 18 && type != 20 && type != 30 && type != 36;
}

// A fresh floor played by the automatic player, the screens' animations played by the relay; true
// when the hero reached the exit. A new run starts its record from nothing; a run's later floors
// add to it. The kills of the play are added to `kills` when given.
bool autoPlayFloor(unsigned mapID, bool newRun = true, bool byHand = false, int* kills = nullptr)
{
    GameController* controller = GameController::singleton();
    GameMap* floor = controller->getGameMap();
    MyPlayer* player = controller->getMyPlayer();
    if (!floor || !player || !EntityMgr::singleton()->getTemplate<MapTemplate>(mapID))
        return false;
    engine::Director::getInstance()->mainLoop(0); // what the last walk posted
    // By hand the player taps, one after another, the objects the automatic player left on the
    // floor, and then the exit; the floor stays as it is.
    std::vector<unsigned> taps;
    if (byHand) {
        floor->forEachMapObject([&taps](MapObject* object) {
            if (isTappedByHand(object->getObjectType()))
                taps.push_back(object->getIndexKey());
            return true;
        });
        std::printf("by hand on floor %u: %zu objects to tap, then the exit\n", mapID, taps.size());
    } else {
        floor->resetWithID(mapID);
        controller->notePlayerEnteredFloor(mapID);
        if (newRun)
            player->getMapRecord()->clear();
        int monsters = 0;
        floor->forEachMonster([&monsters](Monster*) { return ++monsters, true; });
        std::printf("automatic player on floor %u (%d monsters), hero hp %d:\n", mapID, monsters, player->getCurHP());
    }

    auto* director = engine::Director::getInstance();
    auto* log = new PlayLog();
    log->startFrame = director->getTotalFrames();
    floor->forEachMapObject([log](MapObject* object) {
        log->objectTypes[object->getIndexKey()] = object->getObjectType();
        return true;
    });
    log->listen();
    auto* relay = new animation_relay::AnimationRelay();
    relay->attach();
    director->getScheduler()->scheduleUpdate(controller, 0, false, [controller](float dt) { controller->update(dt); });
    if (!byHand)
        player->enableAI();
    const float dt = float(director->getAnimationInterval());
    std::size_t tapped = 0;
    int standing = 0;
    const int frames = byHand ? 60 * 120 : 60 * 600;
    for (int frame = 0; frame < frames && !log->reachedExit && player->getCurHP() > 0; ++frame) {
        standing = player->getState() == UnitState::STAND ? standing + 1 : 0;
        if (byHand && standing == 30) {
            if (tapped < taps.size()) {
                if (MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(taps[tapped]))
                    player->pickupItem(object, false);
            } else {
                // A story may stop the walk next to the exit: the player taps it again.
                player->moveTo(floor->getPassTile(), true);
            }
            ++tapped;
            standing = 0;
        }
        director->mainLoop();
        relay->step(dt);
        log->watchHero(player);
    }
    if (!byHand)
        player->disableAI();
    director->getScheduler()->unscheduleUpdate(controller);
    relay->detach();
    relay->release();
    MsgCenter::singleton()->removeReceiver(log);
    TileCoord at = player->getTilePosition();
    std::printf("  %s after %.1f s: %d kills, %d pick-ups, %d objects opened, hero hp %d at (%d, %d)\n",
        log->reachedExit ? "reached the exit" : "stopped", log->now(), log->kills, log->pickups, log->openings,
        player->getCurHP(), at.col, at.row);
    const bool reachedExit = log->reachedExit;
    if (kills)
        *kills += log->kills;
    log->release();
    director->mainLoop(0);
    printRunRecord(player);
    return reachedExit;
}

// What the run gained so far.
void printRunRecord(MyPlayer* player)
{
    // The automatic player discards what it has no use for, so the record may name items no longer held.
    MapRecord* record = player->getMapRecord();
    int gained = 0;
    int held = 0;
    record->forEachGainItem([&gained, &held](unsigned ik) {
        ++gained;
        held += playerItem(ik) ? 1 : 0;
    });
    std::printf("run record: %d gold, %d experience, kills by rank %d/%d/%d, %d items gained, %d of them still held\n",
        record->getGainGold(), record->getGainExp(), record->getKillMonster(1), record->getKillMonster(2),
        record->getKillMonster(3), gained, held);
}

// The game starts again from the tower save, as after a restart on the floor: another floor and
// an empty purse stand in for the fresh start until the save is read. False when it cannot; the
// purse and the floor are then as they were, so that the main save written later keeps them.
bool resumeFromTowerSave()
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    GameMap* floor = controller->getGameMap();
    const unsigned mapID = floor->getTemplate() ? floor->getTemplate()->getID() : 0u;
    const int gold = player->getGold();
    const TileCoord at = player->getTilePosition();
    if (!controller->haveTowerSave()) {
        std::printf("  save: could not start again from the tower save: there is none\n");
        return false;
    }
    floor->resetWithID(mapID == 1001 ? 1002 : 1001);
    player->setGold(0);
    const bool resumed = controller->loadTower();
    if (!resumed) {
        player->setGold(gold);
        floor->resetWithID(mapID);
    }
    const TileCoord back = player->getTilePosition();
    std::printf("  save: %s from the tower save: floor %u, gold %d (was %d), hero at (%d, %d) (was (%d, %d))\n",
        resumed ? "started again" : "could not start again", floor->getTemplate() ? floor->getTemplate()->getID() : 0u,
        player->getGold(), gold, back.col, back.row, at.col, at.row);
    return resumed && floor->getTemplate() && floor->getTemplate()->getID() == mapID;
}

// Tells the way out of the tower and the revivals as the controller posts them.
class TownLog : public engine::Ref
{
public:
    void listen()
    {
        auto* center = MsgCenter::singleton();
        auto* names = MsgMap::singleton();
        center->addReceiver(names->getMsgNumber("C_LEAVE_TOWER"), this, msg_selector(TownLog::msg_C_LEAVE_TOWER));
        center->addReceiver(names->getMsgNumber("C_HERO_RESURGE"), this, msg_selector(TownLog::msg_C_HERO_RESURGE));
    }
    void msg_C_LEAVE_TOWER(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        std::printf("  the tower screen hears: leave the tower by way %d%s\n", dict ? dict->intForKey("way") : -1,
            dict && dict->intForKey("endless") ? " (endless floor)" : "");
    }
    void msg_C_HERO_RESURGE(unsigned, engine::Ref*) { std::printf("  the tower screen hears: the hero is revived\n"); }
};

// A tower run as the game scene plays it: the automatic player clears each floor to its exit,
// the exit leads to the floor's next floor, a fallen hero is revived when the player can pay, and
// the run ends through the controller's return to town: by the tower's last exit, by death, or
// given up when the hero stops short of the exit.
void playTowerRun(unsigned firstMap)
{
    constexpr int kMostFloors = 12;
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    GameMap* floor = controller->getGameMap();
    if (!player || !floor || !EntityMgr::singleton()->getTemplate<MapTemplate>(firstMap))
        return;
    // A player saves only once it has a name, which the road through the screens gives a new one.
    if (player->getName().empty())
        player->setName("Varizeri");
    auto* director = engine::Director::getInstance();
    auto* log = new TownLog();
    log->listen();
    player->setCurHP(player->getFinMaxHP());
    player->setCurMP(player->getFinMaxMP());
    player->setState(UnitState::STAND);
    // An endless floor is played once the endless mode is open, which the shipped story opens on the
    // tower's eighth floor: a player climbs there first, which the run stages.
    constexpr unsigned kEndlessModeOpensOnMap = 8;
    const MapTemplate* first = EntityMgr::singleton()->getTemplate<MapTemplate>(firstMap);
    if (first->isEndlessMap() && player->getMaxFloor() < int(kEndlessModeOpensOnMap)) {
        controller->notePlayerEnteredFloor(kEndlessModeOpensOnMap);
        std::printf("staged: an endless floor is open to a hero who climbed to tower floor %u; the run counts that "
                    "climb as made (highest floor reached %d)\n",
            kEndlessModeOpensOnMap, player->getMaxFloor());
    }
    std::printf("tower run from floor %u, highest floor reached %d:\n", firstMap, player->getMaxFloor());

    ReturnWay way = RETURN_WAY_SETTINGS;
    unsigned mapID = firstMap;
    for (int played = 0; played < kMostFloors; ++played) {
        const MapTemplate* temp = EntityMgr::singleton()->getTemplate<MapTemplate>(mapID);
        std::printf("run floor %d: map %u (floor %d, level %d)\n", played + 1, mapID, temp ? temp->getFloor() : 0,
            temp ? temp->getLevel() : 0);
        int& kills = g_summary.kills;
        bool reached = autoPlayFloor(mapID, played == 0, false, &kills);
        if (!reached && player->isDead()) {
            const int answer = controller->feedbackResurgeHero();
            director->mainLoop(0);
            std::printf("  the hero fell; revival answers %d%s\n", answer, answer == 0 ? ", the floor again" : "");
            if (answer != 0) {
                way = RETURN_WAY_DEATH;
                break;
            }
            reached = autoPlayFloor(mapID, false, false, &kills);
        }
        if (!reached && !player->isDead()) {
            std::printf("  the hero stopped short of the exit\n");
            reached = autoPlayFloor(mapID, false, true, &kills);
        }
        if (!reached) {
            std::printf("  the hero stopped short of the exit: the run is given up\n");
            printFloor(floor, player->getTilePosition());
            floor->forEachMapObject([](MapObject* object) {
                const TileCoord at = object->getTilePosition();
                std::printf("  object %u of type %d left at (%d, %d)\n", object->getIndexKey(), object->getObjectType(),
                    at.col, at.row);
                return true;
            });
            way = player->isDead() ? RETURN_WAY_DEATH : RETURN_WAY_SETTINGS;
            break;
        }
        ++g_summary.floors;
        GameStat::singleton()->onPassMap(mapID);
        const bool saved = controller->saveTower();
        std::printf("  save: tower save after map %u %s\n", mapID, saved ? "written" : "failed (see the log)");
        if (played == 0 && !resumeFromTowerSave()) {
            g_summary.fail("the tower run could not start again from its save");
            way = RETURN_WAY_SETTINGS;
            break;
        }
        const unsigned next = floor->getNextMapID();
        std::printf("  exit of map %u; highest floor reached %d; next map %u\n", mapID, player->getMaxFloor(), next);
        if (next == 0 || !EntityMgr::singleton()->getTemplate<MapTemplate>(next)) {
            way = RETURN_WAY_NEXT_TOWER;
            break;
        }
        if (played + 1 == kMostFloors)
            std::printf("  %d floors played: the run ends here\n", kMostFloors);
        mapID = next;
    }
    const int answer = controller->dealReturnCity(way);
    std::printf("return to town by way %d: answer %d, return power %d, veil %s\n", int(way), answer,
        player->getReturnPower(), Veil::singleton()->getMask() & 256u ? "up" : "down");
    director->mainLoop(0);
    const bool mainSaved = controller->saveGame();
    std::printf("save: main save %s (save count %lld); tower save %s\n", mainSaved ? "written" : "failed (see the log)",
        (long long)controller->getSaveCount(), controller->haveTowerSave() ? "still there" : "removed");
    g_summary.level = player->getLevel();
    g_summary.gold = player->getGold();
    // The tower screen lets the veil go when its closing ends.
    Veil::singleton()->setEnabled(false, 256, 60, false);
    MsgCenter::singleton()->removeReceiver(log);
    log->release();
}

// One line of the scene-tree outline per node: class, name, position, and what is hidden. A
// skeleton is named by its file (its node name is an address).
void printTree(engine::Node* node, int depth)
{
    auto* skeleton = dynamic_cast<engine::SkeletonAnimation*>(node);
    std::string name = skeleton ? skeleton->getSkeletonData()->getPath() : node->getName();
    std::printf("  %*s%s%s%s at (%.0f, %.0f)%s\n", depth * 2, "", engine::typeNameOf(node).c_str(),
        name.empty() ? "" : " ", name.c_str(), node->getPositionX(), node->getPositionY(),
        node->isVisible() ? "" : " hidden");
    node->sortAllChildren();
    for (engine::Node* child : node->getChildren())
        printTree(child, depth + 1);
}

// The wait veil over an empty screen: its display node is the view of the loading layout; it goes
// up and down by the callers' bits and by its countdown, and the scene it made is printed.
void showVeil()
{
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    director->replaceScene(scene);
    director->mainLoop(0);
    const engine::Size win = director->getWinSize();
    Veil* veil = Veil::singleton();
    ViewNode* loading = ViewNode::createFromCCB("ccb/ui/loading", nullptr);
    if (loading) {
        loading->setPosition(win.width / 2, win.height / 2);
        veil->setDisplayNode(loading);
    }
    // The game scene of the launch had them.
    for (engine::Node* node :
        { (engine::Node*)FloatMessage::singleton(), (engine::Node*)CaptureView::singleton(), (engine::Node*)veil })
        node->removeFromParent();
    scene->addChild(FloatMessage::singleton(), 80);
    scene->addChild(CaptureView::singleton(), 90);
    scene->addChild(veil, 100);
    std::printf("veil: display node %s\n", loading ? "from ccb/ui/loading" : "missing (ccb/ui/loading)");

    struct Step {
        bool on;
        unsigned bits;
        float countdown;
        bool show;
        float seconds;
        const char* who;
    };
    const Step steps[] = {
        { true, 8, 3, true, 0.5f, "a server request" },
        { true, 4, -1, false, 0.5f, "the login" },
        { false, 8, 60, false, 0, "the reply" },
        { false, 4, 60, false, 0, "the login's end" },
        { true, 32, 1, false, 1.5f, "a battle moment, 1 s countdown" },
        { false, 32, 60, false, 0, "the battle moment's end" },
    };
    for (const Step& step : steps) {
        veil->setEnabled(step.on, step.bits, step.countdown, step.show);
        director->runFrames(int(step.seconds * 60));
        if (&step == &steps[0] && !ScreenPictures::getFolder().empty()) {
            const bool taken = ScreenPictures::takePicture("wait-veil");
            std::printf("picture: the wait veil %s\n", taken ? "written" : "NOT written");
            if (!taken)
                g_summary.fail("the picture of the wait veil was not written");
        }
        std::printf("veil: %s bit %u for %s: %s, mask %u, display %s%s%s\n", step.on ? "on" : "off", step.bits,
            step.who, veil->isVisible() ? "up" : "down", veil->getMask(),
            loading && loading->isVisible() ? "shown" : "hidden", loading && loading->isVisible() ? ", timeline " : "",
            loading && loading->isVisible() ? loading->getRunningAnimation().c_str() : "");
    }
    std::printf("scene tree:\n");
    printTree(scene, 0);
    CaptureView::destroySingleton();
    Veil::destroySingleton();
    FloatMessage::destroySingleton();
    director->mainLoop(0);
}

// Requests still in flight are dropped; the HTTP client listens to the director, so it goes first.
void stopServerSession()
{
    GameSession::destroySingleton();
    engine::HttpClient::destroyInstance();
}

// The folder as an absolute path ending in '/', resolved once against the current folder; empty
// when it cannot be.
std::string absoluteFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder, error);
    if (error)
        return std::string();
    std::string text = path.lexically_normal().string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

const char* const kSaveFiles[] = { "game.sav", "tower.sav" };

// Starting over: every save is copied aside, then removed. False, with nothing removed, when a copy
// could not be made.
bool keepSavesAside(const std::string& writable)
{
    std::vector<std::string> kept;
    for (const char* name : kSaveFiles) {
        const std::string path = writable + name;
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            continue;
        const std::string aside = CopyFileAside(path, "old");
        if (aside.empty()) {
            g_failure_line = "varizeri: --new: '" + path + "' could not be copied aside (see the log); nothing is removed";
            return false;
        }
        kept.push_back(aside);
    }
    for (const char* name : kSaveFiles)
        std::remove((writable + name).c_str());
    std::string names;
    for (const std::string& aside : kept)
        names += (names.empty() ? "" : ", ") + aside.substr(writable.size());
    std::printf(
        "save: a new game; %s\n", kept.empty() ? "there was no save to keep" : ("kept aside: " + names).c_str());
    return true;
}

// Whether a file can be made in the folder (a read-only mount or a folder without the right lets
// none be made, whoever runs the game); empty when it can, else why not.
std::string whyNotWritable(const std::string& folder)
{
    std::string probe = folder + ".write-check-XXXXXX";
    const int fd = ::mkstemp(&probe[0]);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::string();
}

// The game goes on from the main save when there is one.
void continueFromSave()
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    if (!controller->hasGameSave()) {
        std::printf("save: no save yet, a new game\n");
        return;
    }
    if (!controller->loadGame()) {
        std::printf("save: game.sav could not be read (see the log); a new game, and the next save keeps it aside\n");
        g_summary.fail("the save could not be read");
        return;
    }
    engine::Director::getInstance()->mainLoop(0);
    std::printf("save: continuing from game.sav (save count %lld): '%s', level %d, %d gold, highest floor %d\n",
        (long long)controller->getSaveCount(), player->getName().c_str(), player->getLevel(), player->getGold(),
        player->getMaxFloor());
}

// The closing lines: what the run did, then "done", or the steps that failed and status 3.
int finish()
{
    std::printf("summary: floors cleared %d, kills %d, level %d, gold %d, saves written %d of %d\n", g_summary.floors,
        g_summary.kills, g_summary.level, g_summary.gold, g_summary.saves.written, g_summary.saves.tried);
    if (g_summary.saves.tried > 0 && g_summary.saves.written == 0)
        g_summary.fail("every save failed");
    if (g_summary.failures.empty()) {
        std::printf("done\n");
        return 0;
    }
    std::string failed;
    for (const std::string& what : g_summary.failures)
        failed += (failed.empty() ? "" : "; ") + what;
    std::fprintf(stderr, "varizeri: failed: %s\n", failed.c_str());
    return kStepFailed;
}

// The run's clock starts at a fixed time (2 March 2026, 09:00 UTC) and moves on with the frames,
// and every frame takes the replies of the requests sent before it: the run is a function of its
// seed and command line, whatever the machine's load and the day.
constexpr double kRunClockStart = 1772442000.0;

void runOnTheGamesClock(engine::Director* director)
{
    static std::atomic<uint64_t> frames { 0 };
    const double interval = director->getAnimationInterval();
    director->addBeforeUpdateListener([] { ++frames; });
    engine::setWallClock([interval] { return kRunClockStart + double(frames.load()) * interval; });
    engine::setTimeZoneOffset(0);
    engine::HttpClient::setLockstep(true);
}

} // namespace

int main(int argc, char** argv)
{
    // Line by line, so that the log's lines on the error stream fall between the play's lines
    // where they happened, also when both go to one pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (!parseOptions(argc, argv, options))
        return kBadCommandLine;
    if (options.help) {
        std::printf("%s%s", kUsage, kHelp);
        return 0;
    }
    // Every folder is made absolute once, here: the file utilities take relative names from the
    // search paths, so a relative writable folder would be written in one place and read in another.
    const std::string res = absoluteFolder(options.res);
    std::error_code error;
    if (res.empty() || !std::filesystem::is_directory(res, error)) {
        std::fprintf(stderr, "varizeri: no resource folder at '%s'\n", options.res.c_str());
        return kDataFailed;
    }
    const std::string writable = absoluteFolder(options.writable);
    if (writable.empty() || (!std::filesystem::create_directories(writable, error) && error)
        || !std::filesystem::is_directory(writable, error)) {
        std::fprintf(stderr, "varizeri: the writable folder '%s' cannot be made (%s)\n", options.writable.c_str(),
            error ? error.message().c_str() : "not a folder");
        return kDataFailed;
    }
    if (const std::string why = whyNotWritable(writable); !why.empty()) {
        std::fprintf(stderr, "varizeri: the writable folder '%s' cannot be written (%s)\n", options.writable.c_str(),
            why.c_str());
        return kDataFailed;
    }
    const std::string serverData = absoluteFolder(res + "../server/data");
    if (!options.pictures.empty()) {
        const std::string pictures = absoluteFolder(options.pictures);
        if (pictures.empty() || !ScreenPictures::setFolder(pictures)) {
            std::fprintf(stderr, "varizeri: the pictures folder '%s' cannot be made\n", options.pictures.c_str());
            return kStepFailed;
        }
        std::printf("pictures: %s\n", pictures.c_str());
    }

    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({ res });
    std::string missing = listData([files](const char* file, const char*) { return !files->isFileExist(file); });
    if (!missing.empty()) {
        std::fprintf(stderr, "varizeri: the resource folder '%s' lacks game data: %s\n", res.c_str(), missing.c_str());
        return kDataFailed;
    }
    if (options.log >= 0)
        for (uint32_t type : { OUTPUT_INFO, OUTPUT_WARNING, OUTPUT_ERROR })
            SetOutputLod(type, unsigned(options.log));
    files->setWritablePath(writable);
    auto* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0 / 60.0);
    runOnTheGamesClock(director);
    std::printf("engine: resources '%s', writable folder '%s', frame %.4f s\n", res.c_str(),
        files->getWritablePath().c_str(), director->getAnimationInterval());
    if (const int stale = RemoveStaleSaveTemporaries(writable))
        std::printf("save: %d temporary files of interrupted saves removed\n", stale);

    const AppSettings::FileState settings = AppSettings::singleton()->loadChecked("settings.ini");
    if (settings == AppSettings::FileState::Unreadable || settings == AppSettings::FileState::Malformed) {
        std::fprintf(stderr, "varizeri: the settings file '%s' %s\n", files->fullPathForFilename("settings.ini").c_str(),
            settings == AppSettings::FileState::Unreadable ? "cannot be read" : "is no settings file");
        return kDataFailed;
    }
    std::printf("settings: %s\n",
        settings == AppSettings::FileState::Loaded ? "loaded settings.ini" : "settings.ini missing, built-in defaults");
    LinuxPlugin::install();

    bool audio = InitMyLib();
    std::printf("core library: started (audio %s, %zu shader programs)\n", audio ? "ready" : "failed",
        engine::GLProgramCache::getInstance()->size());
    if (!options.lang.empty()) {
        engine::UserDefault::getInstance()->setStringForKey("lang", options.lang);
        engine::UserDefault::getInstance()->flush();
    }
    std::string lang = engine::UserDefault::getInstance()->getStringForKey("lang", "-zhs");
    bool numbers = InitLang(kMessageNumbers, "data/string.csv", lang);
    std::printf("language %s: app_name = %s, code 200 = %s; message numbers %s (C_SCRIPT_TICK = %u)\n", lang.c_str(),
        NewLocalStringMgr::singleton()->getString("app_name").c_str(),
        NewLocalStringMgr::singleton()->getStringWithCode(200).c_str(), numbers ? "loaded" : "missing",
        MsgMap::singleton()->getMsgNumber("C_SCRIPT_TICK"));

    // The game's first request goes out as the controller starts: the address is settled before.
    launch_demo::shareUpdateKey();
    server_exchange::Connection server;
    bool serverDataLoaded = true;
    if (!server.settle(serverData, &serverDataLoaded)) {
        CleanMyLib();
        MsgCenter::destroySingleton();
        engine::Director::destroyInstance();
        std::fprintf(stderr, "varizeri: the embedded game server could not start (see the log)\n");
        return kStepFailed;
    }
    if (!serverDataLoaded)
        g_summary.fail("the server data of '" + serverData + "' did not load");

    registerShellExit();
    // A new game puts the saves aside before the game scene's start screen logs in and reads them.
    const bool savesKeptAside = !options.fresh || keepSavesAside(writable);
    // The road through the screens draws from a source of its own: the steps after it draw what
    // they drew before it was there.
    auto draws = std::make_shared<std::function<uint32_t()>>(engine::makeSeededRandom(options.seed));
    auto mainDraws = [draws] { return (*draws)(); };
    engine::setRandomSource(mainDraws);
    // The launch hands over to the game scene, which starts the controller.
    std::string launchFailure;
    if (!launch_demo::launch(&launchFailure))
        g_summary.fail(launchFailure);
    if (!launch_demo::gameStarted())
        GameController::singleton()->init();
    int status = 0;
    missing = listData([numbers](const char*, const char* type) {
        return type ? EntityMgr::singleton()->getTemplates(type).empty() : !numbers;
    });
    for (const EntityMgr::UnreadRow& row : EntityMgr::singleton()->getUnreadRows()) {
        missing += (missing.empty() ? "" : ", ") + row.table + " line " + std::to_string(row.line);
        if (!row.column.empty())
            missing += " column '" + row.column + "'";
    }
    if (!missing.empty()) {
        g_failure_line = "varizeri: the game data in '" + res + "' could not be loaded: " + missing;
        status = kDataFailed;
    } else if (GameController::singleton()->getNoSave()) {
        status = waitForTheEndOfAFailedDataCheck(res);
    } else if (!EntityMgr::singleton()->getTemplate<MapTemplate>(options.map)) {
        g_failure_line = "varizeri: --map " + std::to_string(options.map) + " names no floor of data/map.csv";
        status = kBadCommandLine;
    } else {
        std::printf("data checks: the four groups match their check codes\n");
        printWorld();
        printResources(options.map);
        server.login();
        // Starting over when the saves cannot be kept aside would write over them.
        if (!options.fresh)
            continueFromSave();
        else if (!savesKeptAside)
            status = kStepFailed;
    }
    if (status == 0) {
        // The road through the screens names a new player's role.
        engine::setRandomSource(engine::makeSeededRandom(options.seed + 1));
        if (!screen_road::playRoad())
            g_summary.fail("the road through the screens");
        engine::setRandomSource(mainDraws);
        server.talk();
        walkFloor(options.map);
        autoPlayFloor(options.map);
        playTowerRun(options.map);
        launch_demo::backgroundAndBack();
        play_demo::clearFloorWithSkills(options.map);
        skill_demo::useFightSkills();
        for (const std::string& failure : town_session::playInTown())
            g_summary.fail(failure);
        // The town's commands are the last to change the hero before it leaves.
        g_summary.level = GameController::singleton()->getMyPlayer()->getLevel();
        g_summary.gold = GameController::singleton()->getMyPlayer()->getGold();
        if (!bill_session::uploadAssetLog())
            g_summary.fail("the asset-change log was not confirmed whole");
        if (!bill_session::reportPlayTime())
            g_summary.fail("the play-time report got no answer");
        if (!game_screens::walkGameScreens())
            g_summary.fail("the game scene's start screen, hub, message box, camp, extra area or talk dialog");
        if (!hub_panels::showHubPanels())
            g_summary.fail("the hub's panels");
        if (!bag_screens::walkBagScreens())
            g_summary.fail("the bag screen, its pick-by-quality window or the full-bag notice");
        if (!crafting_panels::showCraftingPanels())
            g_summary.fail("the camp's crafting panels");
        if (!craft_screens::walkCraftScreens())
            g_summary.fail("the forge, the costume panel or the sending window");
        if (!store_screens::walkStoreScreens())
            g_summary.fail("a store panel (buffs, gold, crystals, level fund, first gift)");
        if (!pet_screens::walkPetScreens())
            g_summary.fail("the pet hall, its list, the pet detail or its feeding and evolution panels");
        if (!sign_screens::showSignIn())
            g_summary.fail("the seven-day sign-in panel");
        if (!pass_screens::showPassScreens())
            g_summary.fail("the battle-pass screen or its information pop-up");
        if (!account_screens::walkAccountScreens())
            g_summary.fail("the settings, language, feedback or real-name panel");
        if (!roulette_screens::showRoulettes())
            g_summary.fail("the camp's roulettes");
        if (!endless_screens::walkEndlessScreens())
            g_summary.fail("the endless mode's entry, preparation or rank-reward panel");
        if (!tower_picture::showFightOnFloor(options.map))
            g_summary.fail("the tower scene of the floor was not shown");
        if (!side_pictures::showSideScreens(options.map))
            g_summary.fail("the tower's side screens were not shown");
        if (!tower_play::playFloorThroughScene(options.map))
            g_summary.fail("the floor played through the tower scene");
    }
    engine::setRandomSource(nullptr);
    g_summary.saves = GameController::singleton()->getSaveWrites();
    GameController::singleton()->cleanup();
    GameController::destroySingleton();
    ResMgr::destroySingleton();
    engine::AutoreleasePool::getInstance()->clear();
    // Nothing may call back into the session once the server is gone.
    stopServerSession();
    if (status != 0) {
        CleanMyLib();
        MsgCenter::destroySingleton();
        engine::Director::destroyInstance();
        // The failure is the last line of the error stream.
        if (!g_failure_line.empty())
            std::fprintf(stderr, "%s\n", g_failure_line.c_str());
        return status;
    }

    auto* receiver = new TickReceiver();
    auto* center = MsgCenter::singleton();
    center->addReceiver(
        MsgMap::singleton()->getMsgNumber("C_SCRIPT_TICK"), receiver, msg_selector(TickReceiver::msg_C_SCRIPT_TICK));

    auto* scripts = new ScriptExecutor();
    scripts->setRootFile({ "script/uni/msgnumber.lua", "script/main.lua" });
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
    showVeil();
    CleanMyLib();
    MsgCenter::destroySingleton();
    engine::Director::destroyInstance();
    return finish();
}
