// Fuzz target of the 3D sprite's readers: the input is read as a 3D model, as its animation and as
// a clip file, and every clip read is then played on a sprite of the model (alone and blended),
// with frames stepped so that the cross-fades and the looping animates run. Nothing may crash or
// leak; a broken input only logs.
#include <cstdint>
#include <string>

#include "engine/animate3d.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/component/AnimSprite3D.h"

namespace
{

// A model with a 10 s timeline for the clip files that hold no model of their own.
const char* kModel = R"({"meshes": [{"name": "body"}], "animations": [{"name": "all", "duration": 10}]})";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Director* director = engine::Director::getInstance();
    if (!director->getRunningScene()) {
        director->runWithScene(engine::Scene::create());
        director->mainLoop(0);
    }
    const std::string file = fuzz::writeScratchFile("avatar/fuzz.json", text);
    const std::string model = fuzz::writeScratchFile("avatar/model.json", kModel);
    // The input as model, animation and clips at once; else as the clips of a known model.
    AnimSprite3D* sprite = AnimSprite3D::create(file, file, file);
    if (!sprite)
        sprite = AnimSprite3D::create(model, model, file);
    if (!sprite) {
        sprite = AnimSprite3D::create(model, model, "");
        if (!sprite)
            return 0;
        sprite->setClipWithText(text, "fuzz.clip");
    }
    if (engine::Animation3D* animation = engine::Animation3D::createWithText(text, "fuzz.c3b"))
        (void)animation->getBones().size();
    director->getRunningScene()->addChild(sprite);
    bool immediately = false;
    float weight = 1;
    for (const std::string& name : sprite->getAllClipNames()) {
        sprite->runAnimationTrack(name, !immediately, immediately, weight);
        immediately = !immediately;
        weight = weight > 0.3f ? weight - 0.3f : 1;
        director->runFrames(2);
    }
    director->runFrames(10);
    sprite->removeFromParent();
    director->mainLoop(0);
    return 0;
}
