#include <gtest/gtest.h>

#include <set>

#include "engine/fileutils.h"
#include "engine/glprogram.h"
#include "engine/ref.h"
#include "mylib/component/CustomShaders.h"

namespace {

class CustomShadersTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FileUtils::getInstance()->setSearchPaths({VARIZERI_RES_DIR}); }
    void TearDown() override
    {
        engine::AutoreleasePool::getInstance()->clear();
        engine::GLProgramCache::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths({});
    }
};

TEST_F(CustomShadersTest, EveryNameIsCachedFromItsShippedSource)
{
    LoadCustomShaders();
    auto* cache = engine::GLProgramCache::getInstance();
    EXPECT_EQ(cache->size(), 19u);
    for (const CustomShaderInfo& info : CustomShaderTable()) {
        SCOPED_TRACE(info.name);
        engine::GLProgram* program = cache->getGLProgram(info.name);
        ASSERT_NE(program, nullptr);
        EXPECT_FALSE(program->getFragmentSource().empty());
        EXPECT_EQ(program->getAttribLocations().at(engine::ATTRIBUTE_NAME_TEX_COORD), 2);
        EXPECT_EQ(program->getReferenceCount(), 1u);  // the cache holds the only reference
        EXPECT_EQ(program->getVertexSource(), info.preTransformed ? engine::SHADER_POSITION_TEXTURE_COLOR_NOMVP_VERT
                                                                  : engine::SHADER_POSITION_TEXTURE_COLOR_VERT);
    }
    EXPECT_NE(cache->getGLProgram("ms_gray"), cache->getGLProgram("ms_gray_nomvp"));
    EXPECT_EQ(cache->getGLProgram("ms_gray")->getFragmentSource(),
              cache->getGLProgram("ms_gray_nomvp")->getFragmentSource());
}

TEST_F(CustomShadersTest, ReloadKeepsTheProgramsThatStatesPointTo)
{
    LoadCustomShaders();
    engine::GLProgram* before = engine::GLProgramCache::getInstance()->getGLProgram("ms_bloom_nomvp");
    engine::GLProgramState* state = engine::GLProgramState::create(before);
    ReloadCustomShaders();
    EXPECT_EQ(engine::GLProgramCache::getInstance()->getGLProgram("ms_bloom_nomvp"), before);
    EXPECT_EQ(state->getGLProgram(), before);
    EXPECT_EQ(before->getBuildCount(), 2);
    EXPECT_TRUE(before->isLinked());
}

}  // namespace
