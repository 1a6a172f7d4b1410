/*
 * Builds one game world for the whole process and checks that its floor, its entities and the
 * entity registry agree. The first call of worldFloor() does the building; later calls return the
 * same floor, with whatever earlier inputs changed on it.
 */
#include "fuzz/FuzzWorld.h"

#include "engine/fileutils.h"
#include "fuzz/FuzzSupport.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"

namespace fuzz
{

namespace
{

GameMap* makeWorld()
{
    // Must come before the controller's init, whose requests need the refusing address already in
    // place.
    setUpProcessOnce();
    engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
    GameController* controller = GameController::singleton();
    controller->init();
    // The requests of the start went to the process's own port.
    FUZZ_CHECK(GameSession::singleton()->getServerURL() == serverAddress());
    FUZZ_CHECK(controller->getMyPlayer() != nullptr);
    FUZZ_CHECK(controller->getGameMap() != nullptr);
    return controller->getGameMap();
}

template <class T> bool standsOnItsTile(const GameMap& floor, const T* entity)
{
    const TileCoord tile = entity->getTilePosition();
    // The bounds test comes first so that getTile is asked only for tiles inside the map. The tile
    // must name this entity's key, and the registry must give back this very object for it.
    return GameMap::isInside(tile.col, tile.row) && floor.getTile(tile.col, tile.row).occupant == entity->getIndexKey()
        && EntityMgr::singleton()->findEntity(entity->getIndexKey()) == entity;
}

} // namespace

GameMap* worldFloor()
{
    static GameMap* floor = makeWorld();
    return floor;
}

// Goes from entities to tiles: two monsters with different keys on one tile cannot both pass, as
// it names one occupant. A tile naming an entity that neither walk visits is not noticed.
void checkFloorBookkeeping(const GameMap& floor)
{
    floor.forEachMonster([&floor](Monster* monster) {
        FUZZ_CHECK(standsOnItsTile(floor, monster));
        return true;
    });
    floor.forEachMapObject([&floor](MapObject* object) {
        FUZZ_CHECK(standsOnItsTile(floor, object));
        return true;
    });
}

} // namespace fuzz
