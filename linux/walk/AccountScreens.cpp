/*
 * Walks through the settings, language, feedback, real-name and save-list panels one after
 * another, showing each over the hub scene, picturing it and closing it before the next opens. A
 * panel that fails to appear or be pictured turns the overall result false, but the walk still
 * goes on to the later ones and leaves the scene at the end.
 */
#include "linux/walk/AccountScreens.h"

#include <cstdio>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "linux/walk/GameScreens.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/savefile.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/store/FeedbackView.h"
#include "src/view/frame/GameView.h"
#include "src/view/store/RealNameView.h"
#include "src/view/store/SaveView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/store/SettingView.h"

namespace account_screens
{

namespace
{

// With no picture folder set this counts as success, so the walk can run just to check that the
// panels open.
bool picture(const char* name)
{
    return ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
}

// Shows the panel for a moment, pictures it and closes it again.
bool showAndClose(ViewNode* view, const char* name)
{
    engine::Director* director = engine::Director::getInstance();
    if (!view)
        return false;
    // Frames run before the visibility check so the panel can settle, and again after close() so
    // closing can progress before the next panel opens.
    director->runFrames(30);
    const bool ok = view->isVisible() && picture(name);
    std::printf("account: %s shown\n", name);
    view->close();
    director->runFrames(30);
    return ok;
}

// The save list over a copy of the main save made out to another user id, removed again after.
bool showSaveList()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string json;
    // Any state other than Sealed stops here, before a file is written, so there is nothing to
    // clean up.
    if (OpenSaveText(files->getStringFromFile(files->getWritablePath() + "game.sav"), &json, nullptr)
        != SaveTextState::Sealed)
        return false;
    JsonObject doc;
    if (doc.parseJson(json.data(), int(json.size())) != 0)
        return false;
    doc.setDictString("uuid", "sample");
    const std::string sample = files->getWritablePath() + "sample_game.sav";
    // The edited JSON is sealed again because the save was unsealed to change its uuid.
    if (!WriteFileDurably(sample, SealSaveText(doc.generateJsonString())))
        return false;
    GameView* root = GameView::singleton();
    auto* list = dynamic_cast<SaveView*>(ViewNode::createFromCCB("ccb/ui/save", nullptr));
    bool ok = list != nullptr;
    if (list) {
        list->setAutoRemove(true);
        list->setPosition(root->getCenter());
        list->open();
        root->addSubView(list, GAME_LAYER_PANEL, 20);
        ok = list->updateContent();
        // The call stands left of && so the panel is still shown and closed when updateContent()
        // failed.
        ok = showAndClose(list, "ui/save") && ok;
    }
    // Reached even when the list could not be created, so the sample copy does not stay among the
    // saves.
    files->removeFile(sample);
    return ok;
}

} // namespace

bool walkAccountScreens()
{
    GameController* controller = GameController::singleton();
    game_screens::enterHub();

    GameView* root = GameView::singleton();
    bool ok = true;
    if (auto* settings = dynamic_cast<SettingView*>(ViewNode::createFromCCB("ccb/ui/setting", nullptr))) {
        settings->setAutoRemove(true);
        settings->setPosition(root->getCenter());
        settings->open();
        root->addSubView(settings, GAME_LAYER_PANEL, 20);
        ok = showAndClose(settings, "ui/setting") && ok;
    } else {
        ok = false;
    }
    ok = showAndClose(SettingView::openLangView(), "ui/setting-1") && ok;
    ok = showAndClose(FeedbackView::show(), "ui/window-2-7") && ok;
    MyPlayer* player = controller->getMyPlayer();
    // Without a player the role id passed is 0.
    ok = showAndClose(RealNameView::show(player ? player->getRoleID() : 0), "ui/realname") && ok;
    ok = showSaveList() && ok;
    game_screens::leaveGameScene();
    return ok;
}

} // namespace account_screens
