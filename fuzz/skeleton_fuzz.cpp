// Fuzz target of the skeleton readers: the JSON skeleton, the binary skeleton and the atlas. The
// first byte chooses the scale, the input up to the next zero byte is the atlas and the rest the
// skeleton file (binary when it begins with the binary form's mark, JSON otherwise). The model is
// made as the unit models make theirs, then used: every skin worn, every animation played and
// stepped, every slot hidden and shown, recoloured, given an image and followed by a node, and the
// model drawn; a skeleton read from either form is also written in the binary form and read back as
// written. Nothing may crash or leak; a broken input only logs.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "fuzz/FuzzSupport.h"
#include "src/view/tower/CustomSkeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    engine::SkeletonData::clearCache();
    fuzz::Parts parts(data, size);
    float scale = 0.25f + float(parts.byte() % 16) / 4.0f;
    const std::string atlas = parts.next();
    const std::string skeleton = parts.rest();
    engine::Director* director = engine::Director::getInstance();
    if (!director->getRunningScene()) {
        director->runWithScene(engine::Scene::create());
        director->mainLoop(0);
    }
    fuzz::writeScratchFile("avatar/fuzz.atlas", atlas);
    fuzz::writeScratchFile("avatar/fuzz.skel", skeleton);
    static const char kImage[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x02\x08\x06\0\0\0";
    fuzz::writeScratchFile("avatar/empty.png", kImage, sizeof kImage - 1);
    bool binary = skeleton.compare(0, 4, "VSKB") == 0;
    CustomSkeleton* model = binary
        ? CustomSkeleton::createWithBinaryFile("avatar/fuzz.skel", "avatar/fuzz.atlas", scale)
        : CustomSkeleton::createWithJsonFile("avatar/fuzz.skel", "avatar/fuzz.atlas", scale);
    if (!model) {
        director->mainLoop(0);
        return 0;
    }
    engine::SkeletonData* shared = model->getSkeletonData();
    // Whatever was read, from either form, is written in the binary form and read back as written.
    // (A text beyond the binary form's 65535 bytes could not come back whole.)
    if (binary || size <= 65535) {
        std::vector<uint8_t> bytes = shared->toBinary();
        engine::SkeletonData* again = engine::SkeletonData::parseBinary(bytes, "fuzz.skel");
        FUZZ_CHECK(again && again->toBinary() == bytes);
    }
    director->getRunningScene()->addChild(model);
    for (const std::string& skin : shared->getSkins()) {
        model->setSkin(skin);
        for (const engine::SkeletonSlot& slot : shared->getSlots())
            model->replacPart(skin.c_str(), slot.name.c_str());
    }
    int track = 0;
    for (const engine::SkeletonAnimationData& animation : shared->getAnimations()) {
        if (engine::TrackEntry* entry = model->setAnimation(track % 4, animation.name, track % 2 == 0))
            entry->setTrackTime(animation.duration / 2);
        model->addAnimation(track % 4, animation.name, false, 0);
        director->runFrames(2);
        ++track;
    }
    for (const engine::SkeletonSlot& slot : shared->getSlots()) {
        model->setSlotVisible(slot.name, false);
        model->setSlotVisible(slot.name, false);
        model->setSlotVisible(slot.name, true);
        model->setAttachmentsColorBySlotName(slot.name, engine::Color4F(0.5f, 0.25f, 1, 1));
        model->setSlotTexture(slot.name, slot.attachment, "avatar/empty.png");
        model->getNodeBySlot(slot.name, slot.index % 2 == 0);
    }
    director->runFrames(3);
    model->resetSlotsVisible();
    model->removeFromParent();
    director->mainLoop(0);
    engine::SkeletonData::clearCache();
    return 0;
}
