// Fuzz target of the tower scene's node layouts and their custom properties. The input is cut at
// zero bytes: a trap layout (its sounds, element, size and tile sets, its show/hide timelines and
// set callbacks), a map-object layout (its box and members) and an effect layout (its members and
// callbacks), each written as a file of its folder and read by its class. Each node read is then
// used as the floor uses it: the trap placed on a tile, entered and run for a few frames, its
// dangerous tiles asked for around it; the object shown and its generate node asked for; the effect
// given amounts and its timelines played until it ends. The first part is also read as a tile list.
#include <cstdint>
#include <string>

#include "engine/director.h"
#include "engine/scene.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/component/ViewNode.h"
#include "src/view/tower/BattleEffect.h"
#include "src/view/tower/MapObjectNode.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/TrapNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    static bool registered = false;
    if (!registered) {
        LoadCCBLorderExt();
        registerTowerNodeLoaders(engine::NodeLoaderLibrary::getInstance());
        registered = true;
    }
    fuzz::Parts parts(data, size);
    const std::string trapText = parts.next();
    fuzz::writeScratchFile("ccb/tower/fuzz.json", trapText);
    fuzz::writeScratchFile("ccb/object/fuzz-object.json", parts.next());
    fuzz::writeScratchFile("ccb/object/fuzz-effect.json", parts.next());
    (void)readTrapTiles(trapText).size();

    engine::Director* director = engine::Director::getInstance();
    if (!director->getRunningScene()) {
        director->runWithScene(engine::Scene::create());
        director->mainLoop(0);
    }
    engine::Scene* scene = director->getRunningScene();
    if (TrapNode* trap = TrapNode::createFromCCB("ccb/tower/fuzz", nullptr)) {
        trap->setTilePosition(TileCoord(50, 50));
        scene->addChild(trap);
        trap->onPlayerEnter();
        director->runFrames(4);
        for (int d = -9; d <= 9; ++d)
            (void)trap->inTrapActiveArea(TileCoord(50 + d, 50 - d));
        trap->onPlayerLeave();
        trap->stopTrap();
        trap->removeFromParent();
    }
    if (MapObjectNode* object = MapObjectNode::createFromCCB("ccb/object/fuzz-object", nullptr)) {
        scene->addChild(object);
        object->setTrapVisible(false);
        (void)object->getGenerateNode();
        object->runAnimation("show");
        director->runFrames(2);
        object->removeFromParent();
    }
    if (RewardEffect* effect = RewardEffect::createWithCCB("ccb/object/fuzz-effect")) {
        effect->setValues(10, -5, 0);
        scene->addChild(effect);
        effect->animate("open");
        director->runFrames(3);
        effect->removeFromParent();
    }
    director->mainLoop(0);
    return 0;
}
