/*
 * Takes a fresh snapshot of the player's state and hands it to the side panel hook. Both message
 * handlers ignore their arguments and go through updateIPhoneXView(), which rebuilds the whole
 * IPXGameInfo each time, so no player data is kept between refreshes. The only shared state is the
 * singleton pointer, filled on first use.
 */
#include "src/platform/GamePlatform.h"

#include <algorithm>
#include <limits>

#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapTemplate.h"

namespace
{

GamePlatform* g_platform = nullptr;

// Floors of the main tower's story have template ids up to this.
constexpr unsigned kLastStoryFloorID = 499;

std::string floorNameOf(int floor)
{
    std::string name;
    EntityMgr::singleton()->forEachTemplateWithType<MapTemplate>([floor, &name](MapTemplate* map) {
        // Floor numbers alone do not decide: a template for floor 10 with id 500, or of another
        // map type, is passed over.
        if (map->getFloor() != floor || map->getMapConType() != MAP_CON_NORMAL || map->getID() > kLastStoryFloorID)
            return true;
        name = map->getFloorName();
        return false;
    });
    return name;
}

} // namespace

GamePlatform* GamePlatform::singleton()
{
    if (!g_platform)
        g_platform = new GamePlatform();
    return g_platform;
}

void GamePlatform::destroySingleton()
{
    engine::safeRelease(g_platform);
}

void GamePlatform::msg_C_PLAYER_ATTRIB_CHANGE(unsigned, engine::Ref*)
{
    updateIPhoneXView();
}

void GamePlatform::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    updateIPhoneXView();
}

void GamePlatform::updateIPhoneXView()
{
    updateIPhoneXViewImpl(gatherGameInfo());
}

IPXGameInfo GamePlatform::gatherGameInfo()
{
    IPXGameInfo info;
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    // The default record is still passed on, so a refresh without a player is harmless here.
    if (!player)
        return info;
    info.role_id = player->getRoleID();
    info.floor_name = floorNameOf(player->getMaxFloor());
    info.free_bag_slots = player->getPackageSpace();
    // Widened before multiplying so the product cannot overflow int; the clamp then turns a
    // negative count into 0 and 3000000000 into 2147483647.
    const int64_t capacity = int64_t(player->getPackPage()) * PACKAGE_PAGE_SIZE;
    info.bag_capacity = int(std::clamp<int64_t>(capacity, 0, std::numeric_limits<int>::max()));
    info.equipment_score = player->getEquipmentsScoreSum();
    info.skill_points = player->getAvailableSkillPoint();
    // From here on the final attributes are read, not the stored base values.
    info.min_attack = player->getFinMinAttack();
    info.max_attack = player->getFinMaxAttack();
    info.defense = player->getFinDefense();
    info.fire_attack = player->getFinFireAttack();
    info.cold_attack = player->getFinColdAttack();
    info.light_attack = player->getFinLightAttack();
    info.poison_attack = player->getFinPoisonAttack();
    info.fire_resist = player->getFinFireResist();
    info.cold_resist = player->getFinColdResist();
    info.light_resist = player->getFinLightResist();
    info.poison_resist = player->getFinPoisonResist();
    return info;
}
