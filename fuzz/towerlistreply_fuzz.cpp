// Fuzz target of the tower choice's reading of the server's answer to a hard tower: the input is
// the reply's JSON text, handed to an open tower list as the session hands it (an object, or
// nothing). A tower is entered only with a map the game has; what was read is then used: the map
// entered is built as the floor the hero walks.
#include <cstdint>
#include <vector>

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/value.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/SaveFuzz.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/view/frame/GameView.h"
#include "src/view/tower/TowerListView.h"

namespace
{

class EntryLog : public engine::Ref
{
public:
    void receive(unsigned, engine::Ref* payload)
    {
        if (auto* dict = dynamic_cast<engine::Dictionary*>(payload))
            maps.push_back(dict->uintForKey("map"));
    }
    std::vector<unsigned> maps;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > std::size_t(INT_MAX))
        return 0;
    GameController* controller = fuzz::saveWorld();
    engine::Director* director = engine::Director::getInstance();
    fuzz::screenScene();
    TowerListView* list = TowerListView::createFromCCB("ccb/ui/towerlist", nullptr);
    FUZZ_CHECK(list);
    director->getRunningScene()->addChild(list);
    auto* log = new EntryLog();
    const unsigned entry = MsgMap::singleton()->getMsgNumber("C_ENTER_TOWER");
    MsgCenter::singleton()->addReceiver(entry, log, static_cast<MsgHandler>(&EntryLog::receive));

    JsonObject parser;
    engine::Ref* reply = parser.parseJsonAsObject(reinterpret_cast<const char*>(data), int(size));
    if (!dynamic_cast<engine::Dictionary*>(reply))
        engine::safeRelease(reply);
    list->msg_S_REQUEST_DIFFICULT(0, reply);
    engine::safeRelease(reply);
    director->mainLoop(1.0f / 60);

    FUZZ_CHECK(log->maps.size() <= 1);
    GameMap* floor = controller->getGameMap();
    for (unsigned map : log->maps) {
        FUZZ_CHECK(EntityMgr::singleton()->getTemplate<MapTemplate>(map));
        floor->resetWithID(map);
        fuzz::checkFloorBookkeeping(*floor);
        floor->clearDungeon();
    }
    MsgCenter::singleton()->removeReceiver(log);
    log->release();
    list->removeFromParent();
    director->mainLoop(1.0f / 60);
    fuzz::endSaveInput();
    return 0;
}
