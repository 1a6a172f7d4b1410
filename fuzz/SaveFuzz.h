// What the save-file fuzz targets share: the shipped world's controller with a server address that
// no request can leave for, the requests of one input answered (as failures) before it ends, and
// the save files of the scratch folder removed so that every input starts without them; for the
// screens' readers, the view loaders registered once and a running scene to hold the views.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/scene.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/savefile.h"
#include "mylib/component/ViewNode.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/frame/GameView.h"

namespace fuzz
{

inline GameController* saveWorld()
{
    worldFloor();
    GameSession::singleton()->setServerURL("none://nowhere");
    GameController* controller = GameController::singleton();
    controller->setNoSave(false);
    controller->setSaveEnabled(true);
    controller->setSaveCount(0);
    controller->cleanupCheckMessages(true);
    controller->getMyPlayer()->setName("Fuzz");
    return controller;
}

// The toolkit's and the game's view loaders, registered once for the targets that build screens
// from their layouts.
inline void registerScreenLoaders()
{
    static const bool loaders = [] {
        LoadCCBLorderExt();
        GameView::registerCCBILoaders();
        return true;
    }();
    (void)loaders;
}

// The save world with the screens' loaders registered.
inline GameController* screenWorld()
{
    GameController* controller = saveWorld();
    registerScreenLoaders();
    return controller;
}

// Stores the input after its first byte as a save file: with a matching check code when bit 0 of
// that byte is set, as it came otherwise. False for an input too short or too long.
inline bool writeSaveInput(const std::string& name, const uint8_t* data, std::size_t size)
{
    if (size < 1 || size > std::size_t(INT_MAX))
        return false;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    writeScratchFile(name, (data[0] & 1) ? SealSaveText(text) : text);
    return true;
}

// The running scene, with the view loaders registered on the first call.
inline engine::Scene* screenScene()
{
    registerScreenLoaders();
    engine::Director* director = engine::Director::getInstance();
    if (!director->getRunningScene()) {
        director->runWithScene(engine::Scene::create());
        director->mainLoop(0);
    }
    return director->getRunningScene();
}

// Hands every request of the input its failed answer, then removes the save files.
inline void endSaveInput()
{
    engine::HttpClient* http = engine::HttpClient::getInstance();
    for (int frames = 0; http->getPendingCount() > 0 && frames < 100000; ++frames)
        engine::Director::getInstance()->mainLoop(1.0f / 60);
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    const std::string folder = engine::FileUtils::getInstance()->getWritablePath();
    for (const std::string& name : engine::FileUtils::getInstance()->listFiles(folder)) {
        if (name.find(".sav") != std::string::npos)
            std::remove((folder + name).c_str());
    }
}

// One input for screens that read a server reply: the first byte chooses the reader, the rest is
// the reply's text. `read(holder, choice, payload, text)` builds its screens under `holder` (in the
// running scene) and feeds them the parsed payload (null when the text is no JSON value); a frame
// runs after it, then the screens go and the input's requests are answered.
template <class Read> int readScreenReply(const uint8_t* data, std::size_t size, Read read)
{
    if (size < 1 || size > std::size_t(INT_MAX))
        return 0;
    saveWorld();
    engine::Director* director = engine::Director::getInstance();
    screenScene();
    engine::Node* holder = engine::Node::create();
    director->getRunningScene()->addChild(holder);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    JsonObject parser;
    engine::Ref* payload = parser.parseJsonAsObject(text.data(), int(text.size()));
    read(holder, data[0], payload, text);
    engine::safeRelease(payload);
    director->mainLoop(1.0f / 60);
    holder->removeFromParent();
    endSaveInput();
    return 0;
}

} // namespace fuzz
