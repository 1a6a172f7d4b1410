#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "mylib/common/numeric.h"
#include "mylib/component/EffectNode.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

class MyEffectTest : public testing_support::ViewFixture
{
protected:
    // An effect node of 200 by 100 at (10, 20) holding one sprite.
    EffectNode* makeNode()
    {
        EffectNode* node = EffectNode::create();
        node->setContentSize(Size(200, 100));
        node->setPosition(10, 20);
        Sprite* child = Sprite::create("image/empty.png");
        child->setName("child");
        node->addChild(child);
        scene->addChild(node);
        return node;
    }
    std::vector<RenderRecord> record() { return director->getRenderer()->getRecord(); }
    // The draws on screen (outside every render texture).
    std::vector<RenderRecord> screenDraws()
    {
        std::vector<RenderRecord> draws;
        for (const RenderRecord& r : director->getRenderer()->getDraws())
            if (r.target == 0)
                draws.push_back(r);
        return draws;
    }
    int targetPasses()
    {
        int n = 0;
        for (const RenderRecord& r : record())
            n += r.kind == RenderRecord::Kind::TARGET_BEGIN;
        return n;
    }
};

struct EffectCase {
    const char* name;
    std::function<void(EffectNode*)> set;
    const char* program;
    int passes;
    const char* uniform;
    float value;
};

// Every effect, set on a node, with the program that shows it and one of its uniforms.
const std::vector<EffectCase>& effectCases()
{
    static const std::vector<EffectCase> cases = {
        { "grey", [](EffectNode* n) { n->setGray(0.5f); }, "ms_gray_nomvp", 1, "f_rate", 0.5f },
        { "white", [](EffectNode* n) { n->setWhite(1, 0.25f); }, "ms_white_nomvp", 1, "f_alpha", 0.25f },
        { "blur", [](EffectNode* n) { n->setBlur(0.5f, 8, 0.2f, 4); }, "ms_texgraymix_nomvp", 4, "u_gray", 0.2f },
        { "bloom", [](EffectNode* n) { n->setBloom(0.75f, 4); }, "ms_bloom_nomvp", 4, "u_intensity", 0.75f },
        { "outline", [](EffectNode* n) { n->setOutline(Color4B(255, 0, 0, 255), 6, 2); }, "ms_outline_nomvp", 4,
            "u_ol_color", 1 },
        { "clock", [](EffectNode* n) { n->setClock(0.25f); }, "ms_countdown_nomvp", 1, "f_theta", 1 },
        { "motion", [](EffectNode* n) { n->setMotionBlur(Vec2(200, 0)); }, "ms_motion_blur_nomvp", 1, "i_num", 15 },
        { "circle", [](EffectNode* n) { n->setCircleBlur(Vec2(0.5f, 0.5f), 100, 32); }, "ms_circle_blur_nomvp", 1,
            "f_ins", 0.5f },
        { "warp", [](EffectNode* n) { n->setWarp(90, Vec2(0.5f, 0.5f)); }, "ms_warp_nomvp", 1, "f_dtheta", 1.5707964f },
        { "ripple", [](EffectNode* n) { n->setRipple(0.05f, 12, 0.5f, 0.01f, 0.2f); }, "ms_ripple_nomvp", 1, "f_time",
            0.5f },
        { "billboard", [](EffectNode* n) { n->setBillboard(true); }, "ms_progress_nomvp", 1, "u_rate", 0 },
        { "camera", [](EffectNode* n) { n->setRender(2); }, "", 1, nullptr, 0 },
    };
    return cases;
}

TEST_F(MyEffectTest, EachEffectDrawsItsChildrenOffScreenAndShowsThemThroughItsProgram)
{
    const std::vector<EffectCase>& cases = effectCases();
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        EffectNode* node = makeNode();
        c.set(node);
        frames(1);
        EXPECT_EQ(targetPasses(), c.passes);
        bool childOffScreen = false;
        for (const RenderRecord& r : director->getRenderer()->getDraws())
            childOffScreen |= r.name == "child" && r.target != 0;
        EXPECT_TRUE(childOffScreen);
        std::vector<RenderRecord> shown = screenDraws();
        ASSERT_EQ(shown.size(), 1u) << "only the effect's picture reaches the screen";
        EXPECT_EQ(shown[0].program, c.program);
        if (c.uniform) {
            ASSERT_TRUE(shown[0].uniforms.count(c.uniform));
            EXPECT_FLOAT_EQ(shown[0].uniforms.at(c.uniform)[0], c.value);
        }
        node->removeFromParent();
    }
}

// A node larger than a render target can be draws its children plainly, whatever its effect.
TEST_F(MyEffectTest, ANodeTooLargeForARenderTextureDrawsItsChildrenPlainly)
{
    for (const Size& size : { Size(20000, 100), Size(100, 1e30f) }) {
        for (const EffectCase& c : effectCases()) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
            EffectNode* node = makeNode();
            node->setContentSize(size);
            c.set(node);
            frames(2);
            EXPECT_EQ(targetPasses(), 0);
            std::vector<RenderRecord> shown = screenDraws();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].name, "child");
            node->removeFromParent();
        }
    }
}

TEST_F(MyEffectTest, RatesClampAndEffectsThatAreOffDrawTheChildrenPlainly)
{
    EffectNode* node = makeNode();
    node->setGray(0);
    EXPECT_EQ(node->getEffect(), nullptr) << "no effect is made for nothing";
    EXPECT_FALSE(node->isEnabled());
    node->setGray(1.5f);
    auto* grey = dynamic_cast<GrayEffect*>(node->getEffect());
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->getRate(), 1);
    node->setGray(-0.2f);
    EXPECT_EQ(node->getEffect(), grey) << "the same kind is reused";
    EXPECT_EQ(grey->getRate(), 0);
    frames(1);
    EXPECT_EQ(targetPasses(), 0);
    ASSERT_EQ(screenDraws().size(), 1u);
    EXPECT_EQ(screenDraws()[0].name, "child");

    node->setBlur(1, 40, 0, 4);
    auto* blur = dynamic_cast<BlurEffect*>(node->getEffect());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->getBlur().getRadius(), 30);
    node->setBloom(0, 4);
    EXPECT_FALSE(node->getEffect()->isEnabled());
    node->setClock(1);
    EXPECT_FALSE(node->getEffect()->isEnabled());
    node->setMotionBlur(Vec2(4, 0));
    EXPECT_TRUE(node->getEffect()->isEnabled());
    frames(1);
    ASSERT_EQ(screenDraws().size(), 1u);
    EXPECT_EQ(screenDraws()[0].uniforms.at("i_num")[0], 0);
    EXPECT_EQ(screenDraws()[0].uniforms.at("f_weight")[0], 1);
}

TEST_F(MyEffectTest, BlurWeightsMergeNeighbouringTaps)
{
    EffectNode* node = makeNode();
    node->setBlur(1, 24, 0, 4);
    frames(1);
    const GaussBlur& blur24 = static_cast<BlurEffect*>(node->getEffect())->getBlur();
    EXPECT_EQ(blur24.getTaps(), 13);
    node->setBlur(1, 5, 0, 4);
    const GaussBlur& blur = static_cast<BlurEffect*>(node->getEffect())->getBlur();
    ASSERT_EQ(blur.getTaps(), 4);
    BinomialCoefficient* bin = BinomialCoefficient::singleton();
    double sum = double(bin->get(14, 7));
    for (int k = 2; k <= 6; ++k)
        sum += 2 * double(bin->get(14, k));
    EXPECT_FLOAT_EQ(blur.getWeights()[0], float(double(bin->get(14, 7)) / sum));
    EXPECT_FLOAT_EQ(blur.getWeights()[3], float(double(bin->get(14, 2)) / sum));
    EXPECT_FLOAT_EQ(blur.getHOffsets()[3], 4.0f * 5 / 200);
    double a = double(bin->get(14, 6)), b = double(bin->get(14, 5));
    EXPECT_FLOAT_EQ(blur.getVOffsets()[1], float(4 * (a * 1 + b * 2) / (a + b) / 100));
    frames(1);
    std::vector<RenderRecord> draws = director->getRenderer()->getDraws();
    bool tapsSet = false;
    for (const RenderRecord& r : draws)
        if (r.program == "ms_blur_h_nomvp")
            tapsSet = r.uniforms.at("u_tap")[0] == 4 && r.uniforms.at("u_weight").size() == 4;
    EXPECT_TRUE(tapsSet);
}

TEST_F(MyEffectTest, RenderTexturesAreMadeOnceAtTheFirstSizeAndEveryBeginHasItsEnd)
{
    EffectNode* node = makeNode();
    node->setGray(1);
    frames(1);
    auto* grey = static_cast<GrayEffect*>(node->getEffect());
    RenderTexture* texture = grey->getSourceTexture();
    ASSERT_NE(texture, nullptr);
    node->setContentSize(Size(400, 400));
    frames(3);
    EXPECT_EQ(grey->getSourceTexture(), texture);
    EXPECT_EQ(texture->getContentSize(), Size(200, 100));
    EXPECT_EQ(texture->getBeginCount(), 4);
    EXPECT_EQ(texture->getEndCount(), texture->getBeginCount());
    node->setBlur(1, 24, 0, 4);
    frames(2);
    const GaussBlur& blur = static_cast<BlurEffect*>(node->getEffect())->getBlur();
    EXPECT_EQ(blur.getTargetRenderTexture()->getContentSize(), Size(100, 100));
    EXPECT_EQ(blur.getSourceRenderTexture()->getBeginCount(), blur.getSourceRenderTexture()->getEndCount());
}

TEST_F(MyEffectTest, TheOffScreenPassRunsWithoutTheClippingOfAncestors)
{
    ViewNode* clip = ViewNode::create();
    clip->setContentSize(Size(100, 100));
    clip->setClipChildren(true);
    scene->addChild(clip);
    EffectNode* node = EffectNode::create();
    node->setContentSize(Size(50, 50));
    Sprite* child = Sprite::create("image/empty.png");
    child->setName("child");
    node->addChild(child);
    clip->addChild(node);
    node->setGray(1);
    frames(1);
    for (const RenderRecord& r : director->getRenderer()->getDraws()) {
        if (r.name == "child")
            EXPECT_FALSE(r.scissor);
        else
            EXPECT_TRUE(r.scissor) << "the picture is clipped again on screen";
    }
}

} // namespace
