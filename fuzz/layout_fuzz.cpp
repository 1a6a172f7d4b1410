// Fuzz target of the layout reader and the asset readers a layout leads to. The input is cut at zero
// bytes: the first part is the layout, each further part k (1, 2, ...) the embedded layout file
// "fuzz/part<k>" that the layout may name in a "file" node. The layout is read (with the toolkit's
// node kinds registered), shown in a running scene for a few frames so that its timelines and
// callbacks run, then the first part is read as a skeleton file and a sprite sheet and the whole
// input as an image header. Nothing may crash or leak; a broken input only logs.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/director.h"
#include "engine/layoutreader.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/texture.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/component/ViewNode.h"

namespace
{

constexpr int kMaxParts = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    static bool registered = false;
    if (!registered) {
        LoadCCBLorderExt();
        registered = true;
    }
    fuzz::Parts parts(data, size);
    const std::string text = parts.next();
    // The embedded files of one input only: none is left from the input before.
    std::error_code ignored;
    std::filesystem::remove_all(fuzz::scratchFolder() + "fuzz", ignored);
    for (int k = 1; k <= kMaxParts && !parts.empty(); ++k)
        fuzz::writeScratchFile("fuzz/part" + std::to_string(k) + ".json", parts.next());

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
    return 0;
}
