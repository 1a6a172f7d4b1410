/*
 * Brings up the game scene, moves it to the hub by message and then opens the settings, language,
 * feedback and real-name panels one after another. Each goes through showAndClose, which lets it
 * settle, pictures it and closes it before the next one opens. Failures gather in one flag, so a
 * panel that fails does not keep the later ones from being shown, and the scene is taken down at
 * the end either way.
 */
#include "linux/AccountScreens.h"

#include <cstdio>

#include "engine/director.h"
#include "engine/value.h"
#include "linux/GameScreens.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/FeedbackView.h"
#include "src/view/GameView.h"
#include "src/view/RealNameView.h"
#include "src/view/ScreenPictures.h"
#include "src/view/SettingView.h"

namespace account_screens
{

namespace
{

bool picture(const char* name)
{
    // Without a picture folder this counts as success, so the walk can pass with pictures turned
    // off.
    return ScreenPictures::getFolder().empty() || ScreenPictures::takePicture(name);
}

// Shows the panel for a moment, pictures it and closes it again.
bool showAndClose(ViewNode* view, const char* name)
{
    engine::Director* director = engine::Director::getInstance();
    if (!view)
        return false;
    // The frames before the check give the panel time to open; those after close() let it go
    // before the next panel comes.
    director->runFrames(30);
    const bool ok = view->isVisible() && picture(name);
    std::printf("account: %s shown\n", name);
    view->close();
    director->runFrames(30);
    return ok;
}

} // namespace

bool walkAccountScreens()
{
    engine::Director* director = engine::Director::getInstance();
    GameController* controller = GameController::singleton();
    // A game view that has a parent is still on stage. It is torn down first, singleton included,
    // so that createScene starts from a new one.
    if (GameView::singleton()->getParent())
        game_screens::leaveGameScene();
    director->replaceScene(GameView::createScene());
    if (controller->hasGameSave())
        controller->loadGame();
    director->runFrames(75);
    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("from", "launch");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_MAIN"), go);
    director->runFrames(2);
    game_screens::runUntilAnswered(600);
    // Ends as soon as the wait veil is hidden; the bound of 600 frames keeps a veil that stays
    // from hanging the walk.
    for (int i = 0; i < 600 && Veil::singleton()->isVisible(); ++i)
        director->runFrames(1);
    director->runFrames(30);

    GameView* root = GameView::singleton();
    bool ok = true;
    // The cast gives null both for a layout that did not load and for one whose root is another
    // class; either counts as a failure.
    if (auto* settings = dynamic_cast<SettingView*>(ViewNode::createFromCCB("ccb/ui/setting", nullptr))) {
        settings->setAutoRemove(true);
        settings->setPosition(root->getCenter());
        settings->open();
        root->addSubView(settings, GAME_LAYER_PANEL, 20);
        // The call stands left of the && on purpose: with ok first, an earlier failure would skip
        // showing this panel.
        ok = showAndClose(settings, "ui/setting") && ok;
    } else {
        ok = false;
    }
    ok = showAndClose(SettingView::openLangView(), "ui/setting-1") && ok;
    ok = showAndClose(FeedbackView::show(), "ui/window-2-7") && ok;
    MyPlayer* player = controller->getMyPlayer();
    ok = showAndClose(RealNameView::show(player ? player->getRoleID() : 0), "ui/realname") && ok;
    game_screens::leaveGameScene();
    return ok;
}

} // namespace account_screens
