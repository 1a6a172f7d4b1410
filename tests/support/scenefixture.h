// A running scene for one test: the director shows a fresh scene after the first frame, the
// shipped data is the search path, and everything the engine caches (textures, frames, skeletons,
// the loader library, the director itself) is dropped at the end so the next test starts clean.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/layoutreader.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/texture.h"

namespace testing_support
{

class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _saved_paths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
        director = engine::Director::getInstance();
        scene = engine::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0);
    }
    void TearDown() override
    {
        engine::Director::destroyInstance();
        engine::NodeLoaderLibrary::destroyInstance();
        engine::SkeletonData::clearCache();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
        engine::FileUtils::getInstance()->setSearchPaths(_saved_paths);
    }
    // Frames of 1/60 s.
    void frames(int n) { director->runFrames(n); }
    void seconds(float s) { frames(int(s * 60.0f + 0.5f)); }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;

private:
    std::vector<std::string> _saved_paths;
};

} // namespace testing_support
