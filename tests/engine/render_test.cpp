/*
 * Queues draws through scene nodes or straight into a Renderer and compares the resulting record,
 * entry by entry, with the expected order. Stencil and render target changes are entries of that
 * record too, so a test sees both the order of the draws and the state each ran under. RenderTest
 * goes through the fixture's director and must run a frame before reading the record, while the
 * queue test drives a renderer of its own. The last test checks the state kept by particles,
 * nine-slices and edit boxes instead of a record.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/clipping.h"
#include "engine/drawing.h"
#include "engine/editbox.h"
#include "engine/glprogram.h"
#include "engine/particle.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "support/scenefixture.h"

namespace
{

using namespace engine;

class RenderTest : public testing_support::SceneFixture
{
protected:
    // The record of the last frame as "kind:type:detail@stencil/target" entries.
    std::vector<std::string> record() const
    {
        std::vector<std::string> out;
        for (const RenderRecord& r : director->getRenderer()->getRecord()) {
            // Indexed by the numeric value of the kind, so the names must stay in the order of the
            // enum.
            const char* kinds[]
                = { "draw", "custom", "stencil+", "stencil=", "stencil-", "target+", "target-", "clear" };
            out.push_back(std::string(kinds[int(r.kind)]) + ":" + r.type + ":" + r.detail + "@"
                + std::to_string(r.stencil_depth) + "/" + std::to_string(r.target));
        }
        return out;
    }
};

TEST_F(RenderTest, ClippingNodesDrawTheirStencilFirstAndTheirChildrenInsideIt)
{
    Sprite* mask = Sprite::create("image/ui/veil-mask.png");
    ClippingNode* clip = ClippingNode::create(mask);
    clip->setAlphaThreshold(0.5f);
    clip->setInverted(true);
    clip->addChild(Sprite::create("image/empty.png"));
    scene->addChild(clip);
    frames(1);
    // The mask is drawn between "stencil+" and "stencil=", the child between "stencil=" and
    // "stencil-". The depth is 1 throughout and is back at 0 for the closing custom command.
    EXPECT_EQ(record(),
        (std::vector<std::string> { "stencil+:stencil:@1/0", "custom:stencil:@1/0",
            "draw:Sprite:image/ui/veil-mask.png@1/0", "stencil=:stencil:@1/0", "custom:stencil:@1/0",
            "draw:Sprite:image/empty.png@1/0", "stencil-:stencil:@1/0", "custom:stencil:@0/0" }));
    // The settings of the clipping node travel with the draw record.
    EXPECT_TRUE(director->getRenderer()->getDraws()[1].stencil_inverted);
    EXPECT_FLOAT_EQ(director->getRenderer()->getDraws()[1].alpha_threshold, 0.5f);
}

TEST_F(RenderTest, RenderTexturesProgramsShapesAndGlobalZ)
{
    RenderTexture* target = RenderTexture::create(64, 32);
    ASSERT_NE(target, nullptr);
    // Neither the target nor the painted sprite is added to the scene, so the test holds its own
    // references across the frame and releases them at the end.
    target->retain();
    EXPECT_EQ(target->getSprite()->getContentSize(), Size(64, 32));
    Sprite* painted = Sprite::create("image/empty.png");
    painted->retain();
    target->beginWithClear(0, 0, 0, 1);
    // Visited by hand between begin and end, which sends the draw to the texture. It is queued
    // before the frame visits the scene, so these entries come first in the record.
    painted->visit(director->getRenderer(), Mat4::identity(), 0);
    target->end();

    auto* program = new GLProgram();
    GLProgramCache::getInstance()->addGLProgram(program, "ms_test");
    // The cache holds the program from here on, which is why the pointer can still be used below.
    program->release();
    Sprite* gray = Sprite::create("image/ui/loading-ring.png");
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformFloat("f_rate", 0.5f);
    gray->setGLProgramState(state);
    // Added to the scene before the shapes, yet drawn after them, because global z outranks the
    // order of the tree.
    gray->setGlobalZOrder(1);
    scene->addChild(gray);
    DrawNode* shapes = DrawNode::create();
    shapes->drawDot(Vec2(1, 2), 3, Color4F(1, 0, 0, 1));
    shapes->drawRect(Vec2(0, 0), Vec2(10, 10), Color4F(0, 1, 0, 1));
    scene->addChild(shapes);
    frames(1);
    std::vector<std::string> r = record();
    // The id is given out at run time, so the expected entries are built from it. The main target
    // is 0.
    int id = target->getTargetID();
    std::string into = "@0/" + std::to_string(id);
    EXPECT_EQ(r,
        (std::vector<std::string> { "target+:target:" + std::to_string(id) + into, "custom:target:" + into,
            "clear:target:0,0,0,1" + into, "custom:target:" + into, "draw:Sprite:image/empty.png" + into,
            "target-:target:" + std::to_string(id) + into, "custom:target:@0/0", "draw:DrawNode:2 shapes@0/0",
            // A positive global z draws after everything of z 0.
            "draw:Sprite:image/ui/loading-ring.png@0/0" }));
    RenderRecord last = director->getRenderer()->getRecord().back();
    EXPECT_EQ(last.program, "ms_test");
    EXPECT_EQ(last.uniforms.at("f_rate"), std::vector<float> { 0.5f });
    // The rectangle is the second shape and is stored as its four corners.
    EXPECT_EQ(shapes->getShapes()[1].points.size(), 4u);
    painted->release();
    target->release();
}

TEST(RendererTest, QueuesRunInGlobalZOrderFrameAfterFrame)
{
    // A frame as the draws are queued: a name with its global z, "[" and "]" around a group's draws
    // (the group itself at z 0).
    struct Frame {
        std::vector<std::pair<std::string, float>> queued;
        std::string expected;
    } frames[] = {
        { { { "a", 0 }, { "b", 2 }, { "c", -1 }, { "d", 0 }, { "e", 2 }, { "f", 1 }, { "[", 0 }, { "g1", 0 },
              { "g2", -5 }, { "]", 0 }, { "h", 0 } },
            "c a d g2 g1 h f b e" },
        // Already in order, and nothing left of the last frame's group.
        { { { "x", -2 }, { "y", 0 }, { "z", 3 } }, "x y z" },
        { { { "[", 0 }, { "k", 1 }, { "]", 0 }, { "m", -1 } }, "m k" },
    };
    // One renderer and one group serve all the frames, so commands left over from an earlier frame
    // would show up in a later order.
    Renderer renderer;
    GroupCommand group;
    for (const Frame& frame : frames) {
        for (const auto& entry : frame.queued) {
            if (entry.first == "[") {
                // The group goes into the current queue before it is pushed, which fixes its place
                // there; draws that follow land in the group's own queue until popGroup.
                renderer.addCommand(&group);
                renderer.pushGroup(&group);
            } else if (entry.first == "]") {
                renderer.popGroup();
            } else {
                RenderRecord draw;
                draw.name = entry.first;
                draw.global_z = entry.second;
                renderer.addDraw(draw);
            }
        }
        renderer.render();
        std::string order;
        for (const RenderRecord& r : renderer.getRecord())
            order += (order.empty() ? "" : " ") + r.name;
        // Entries of equal z keep their arrival order, and a group sorts only within itself. In
        // the first frame g2 at -5 passes g1 but not c, since the whole group stands at z 0
        // between d and h.
        EXPECT_EQ(order, frame.expected);
    }
}

TEST_F(RenderTest, ParticlesNineSlicesAndEditBoxesKeepTheirState)
{
    ParticleSystem* sparks = ParticleSystem::create();
    sparks->setDuration(0.5f);
    sparks->setPositionType(ParticleSystem::PositionType::GROUPED);
    scene->addChild(sparks);
    sparks->resetSystem();
    // 0.4 seconds is within the duration of 0.5; the next 0.2 bring the total to 0.6, past its
    // end.
    seconds(0.4f);
    EXPECT_TRUE(sparks->isActive());
    seconds(0.2f);
    EXPECT_FALSE(sparks->isActive());
    EXPECT_EQ(ParticleSystem::create("particle/none.plist"), nullptr);
    ParticleSystem3D* smoke = ParticleSystem3D::create();
    EXPECT_FALSE(smoke->initWithFilePath("particle/none.pu"));
    EXPECT_TRUE(smoke->initWithFilePath("image/empty.png"));
    smoke->startParticleSystem();
    smoke->pauseParticleSystem();
    EXPECT_EQ(smoke->getState(), ParticleSystem3D::State::PAUSE);

    Scale9Sprite* frame = Scale9Sprite::create("image/ui/loading-ring.png");
    frame->setPreferredSize(Size(300, 50));
    frame->setCapInsets(Rect(10, 10, 100, 100));
    EXPECT_EQ(frame->getContentSize(), Size(300, 50));
    EXPECT_EQ(frame->getOriginalSize(), Size(120, 120));
    // The right inset is what the cap rectangle leaves of the original width: 120 - 10 - 100 = 10.
    // The preferred width of 300 plays no part.
    EXPECT_EQ(frame->getInsetRight(), 10);

    EditBox* box = EditBox::create(Size(200, 40), Scale9Sprite::create());
    box->setMaxLength(4);
    // The literal is split because a hex escape takes in every hex digit after it, and c and d are
    // hex digits. The limit counts characters, not bytes: of five characters the first four stay,
    // six bytes in all.
    box->insertText("ab\xe4\xbd\xa0"
                    "cd");
    EXPECT_EQ(box->getText(),
        "ab\xe4\xbd\xa0"
        "c");
    int returns = 0;
    box->setReturnHandler([&](EditBox*) { ++returns; });
    box->pressReturn();
    EXPECT_EQ(returns, 1);
}

} // namespace
