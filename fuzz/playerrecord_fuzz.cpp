// Fuzz target of the "player" record of a save: the input is JSON text read into a player of the
// shipped world as a loaded save is. A record that reads packs a record that reads back the same,
// all but the daily tasks, which reading refills at random; the daily list is never short. Then the
// player is used as play uses it (its items described and priced, its costs, the adds of a run)
// and what it packs after that still reads; everything the players registered leaves the
// registry with them.
#include <climits>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/GameUse.h"
#include "fuzz/RecordText.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"

namespace
{

// The JSON text without the top-level "dtask" array (written by the player, so compact and
// with every quote inside a text escaped).
std::string withoutDailyTasks(const std::string& json)
{
    const std::string key = "\"dtask\":[";
    const std::size_t start = json.find(key);
    if (start == std::string::npos)
        return json;
    int depth = 0;
    bool inText = false;
    for (std::size_t i = start + key.size() - 1; i < json.size(); ++i) {
        const char c = json[i];
        if (inText) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
            continue;
        }
        if (c == '"')
            inText = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if ((c == ']' || c == '}') && --depth == 0)
            return json.substr(0, start) + json.substr(i + 1);
    }
    return json;
}

MyPlayer* newPlayer()
{
    MyPlayer* player = EntityMgr::singleton()->createEntity<MyPlayer>(1);
    EntityMgr::singleton()->addEntity(player);
    return player;
}

// Takes everything the player registered out of the registry, then the player itself.
void dropPlayer(MyPlayer* player)
{
    player->unpack(engine::Dictionary::create());
    EntityMgr::singleton()->removeEntity(player);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    fuzz::worldFloor();
    EntityMgr* entities = EntityMgr::singleton();
    const std::size_t before = entities->getEntityCount();
    MyPlayer* player = newPlayer();
    auto* record
        = dynamic_cast<engine::Dictionary*>(fuzz::readRecord(std::string(reinterpret_cast<const char*>(data), size)));
    if (player->unpack(record)) {
        FUZZ_CHECK(player->getDailyTaskCount() >= PLAYER_DAILY_TASKS);
        FUZZ_CHECK(player->getCurFashionPage() >= 0 && player->getCurFashionPage() < PLAYER_FASHION_PAGES);
        int limits[2];
        player->getBottleLimit(limits);
        player->getFinMaxHP();
        player->getFinPoisonResist();
        player->findLastStoryID();
        const std::string once = fuzz::printed(player->pack());
        MyPlayer* again = newPlayer();
        FUZZ_CHECK(again->unpack(dynamic_cast<engine::Dictionary*>(fuzz::readRecord(once))));
        FUZZ_CHECK(withoutDailyTasks(fuzz::printed(again->pack())) == withoutDailyTasks(once));
        dropPlayer(again);
        fuzz::usePlayer(player);
        MyPlayer* played = newPlayer();
        FUZZ_CHECK(played->unpack(dynamic_cast<engine::Dictionary*>(fuzz::readRecord(fuzz::printed(player->pack())))));
        dropPlayer(played);
    }
    dropPlayer(player);
    FUZZ_CHECK(entities->getEntityCount() == before);
    return 0;
}
