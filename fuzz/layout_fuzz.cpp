// Fuzz target of the layout reader and the asset readers a layout leads to: the input is read as a
// layout (with the toolkit's node kinds registered), shown in a running scene for a few frames so
// that its timelines and callbacks run, then read as a skeleton file, a sprite sheet and an image
// header. Nothing may crash or leak; a broken input only logs.
#include <cstdint>
#include <string>

#include "engine/director.h"
#include "engine/layoutreader.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/texture.h"
#include "mylib/component/ViewNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool registered = false;
    if (!registered) {
        engine::setLogSink([](const std::string&) {});
        LoadCCBLorderExt();
        registered = true;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Director* director = engine::Director::getInstance();
    if (!director->getRunningScene()) {
        director->runWithScene(engine::Scene::create());
        director->mainLoop(0);
    }
    engine::LayoutReader reader(engine::NodeLoaderLibrary::getInstance());
    if (engine::Node* root = reader.readNodeGraphFromText(text, "fuzz/layout", nullptr)) {
        director->getRunningScene()->addChild(root);
        director->runFrames(3);
        root->removeFromParent();
    }
    if (engine::SkeletonData* skeleton = engine::SkeletonData::parse(text, "fuzz.json"))
        (void)skeleton->getAnimations().size();
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithText(text, "fuzz.plist");
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    int width = 0, height = 0;
    engine::readImageSize(data, size, &width, &height);
    director->mainLoop(0);
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
