// A running scene with the toolkit's node kinds registered and the audio manager recording into a
// fresh audio engine; layouts a test writes go to a temporary folder searched before the shipped
// data. Everything the toolkit keeps process-wide is dropped again at the end.
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/fileutils.h"
#include "engine/seams.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "mylib/component/ViewNode.h"
#include "support/audiolog.h"
#include "support/outputmask.h"
#include "support/scenefixture.h"
#include "support/tempfolder.h"

namespace testing_support
{

class ViewFixture : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(_temp.path(), true);
        engine::AudioEngine::destroyInstance();
        AudioMgr::singleton()->init();
        LoadCCBLorderExt();
    }
    void TearDown() override
    {
        Veil::destroySingleton();
        CaptureView::destroySingleton();
        FloatMessage::destroySingleton();
        SceneFixture::TearDown();
        AudioMgr::destroySingleton();
        engine::AudioEngine::destroyInstance();
        engine::setRandomSource(nullptr);
        ViewNode::setSwitchEffect(true);
    }
    void writeLayout(const std::string& name, const std::string& text) { _temp.write(name + ".json", text); }
    // Effects played so far, by path.
    int played(const std::string& path) const { return effectsPlayed(path); }

    TempFolder _temp { TempFolder::kNoUse };
    // Every level of every type is written, so the tests can read the toolkit's warnings.
    OutputMaskGuard _mask { 0xff000000u };
};

} // namespace testing_support
