/*
 * Walks the full screens of a game scene that is already up, and after each switch asks which view
 * stands on the screen layer. The ways are chained: the camp button leads to the camp, the camp's
 * gate animation to the extra area, and two posted messages back through the camp to the hub. A
 * screen counts as reached when its view has the expected class. A miss does not end the walk, as
 * the findings are joined only in the return value.
 */
#include "linux/walk/HubScreens.h"

#include <cstdio>
#include <string>

#include "engine/director.h"
#include "engine/value.h"
#include "linux/walk/GameScreens.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/RichLabel.h"
#include "src/control/GameController.h"
#include "src/view/town/CampView.h"
#include "src/view/town/DLCView.h"
#include "src/view/town/DialogView.h"
#include "src/view/frame/GameView.h"
#include "src/view/town/MainView.h"
#include "src/view/frame/ScreenPictures.h"

namespace hub_screens
{

namespace
{

void post(const char* name, engine::Dictionary* payload)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
}

engine::Dictionary* from(const char* where)
{
    engine::Dictionary* d = engine::Dictionary::create();
    d->setString("from", where);
    return d;
}

// Null when the layer is empty or shows a view of another class. The view is asked for anew after
// each switch, since a pointer from before it may no longer be valid.
template <class T> T* shown()
{
    return dynamic_cast<T*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
}

// The screen's own picture comes a second after it shows.
void settle()
{
    engine::Director::getInstance()->runFrames(75);
}

// With no picture folder set this is true at once, so that pictures nobody asked for do not fail
// the walk.
bool picture(const char* name)
{
    return ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
}

} // namespace

bool walkHubScreens()
{
    const int before = ScreenPictures::getCount();
    bool pictured = true;
    auto* hub = shown<MainView>();
    std::printf("hub: %s, the hero %s\n", hub ? "MainView" : "none", hub && hub->getHeroNode() ? "stands in it" : "missing");

    // The camp button's timeline ends in the switch to the camp.
    if (game_screens::tapScreenButton("hub", "camp_button")) {
        // Ends at the first frame that shows the camp and gives up after 600, ten seconds of game
        // time; a camp that did not come is then found missing by the lookup after it.
        for (int i = 0; i < 600 && !shown<CampView>(); ++i)
            engine::Director::getInstance()->runFrames(1);
    }
    settle();
    auto* camp = shown<CampView>();
    int keepers = 0;
    // The camp is part of the loop's condition, so without one the count stays 0. A keeper counts
    // only when he exists and is visible.
    for (int i = 0; camp && i < CampView::kCharacterCount; ++i)
        keepers += camp->getCharacter(i) && camp->getCharacter(i)->isVisible() ? 1 : 0;
    std::printf("camp: %s, %d of %d keepers at work\n", camp ? "CampView" : "none", keepers, CampView::kCharacterCount);
    bool said = false;
    if (camp) {
        engine::Dictionary* line = engine::Dictionary::create();
        line->setString("name", "smithy");
        line->setString("cont", NewLocalStringMgr::singleton()->getString("npc_tip_2_1"));
        post("C_POPUP_DIALOG", line);
        engine::Director::getInstance()->runFrames(30);
        // The message does not hand back the bubble, so it is looked up at the smith's station
        // after frames in which it could open.
        PopupDialog* bubble = camp->getBubble(CampView::STATION_SMITHY);
        said = bubble && bubble->isVisible();
        std::printf("camp: the smith says \"%s\"\n", said ? bubble->getContent()->getString().c_str() : "nothing");
        pictured = picture("ui/camp-bubble") && pictured;
        // Through the gate: its timeline ends in the way to the extra area.
        camp->runAnimation("c4-open");
    }
    // The gate's animation was only started above; these frames play it to its end and through the
    // switch. Without them the camp would still be the screen found.
    settle();
    auto* area = shown<DLCView>();
    std::printf("extra area: %s, its way in reads \"%s\"\n", area ? "DLCView" : "none",
        area && area->getEnterButton() ? area->getEnterButton()->getText().c_str() : "");

    DialogView* dialog = DialogView::show(DIALOG_LEFT, "image/empty.png", NewLocalStringMgr::singleton()->getString("camp_smithy"),
        NewLocalStringMgr::singleton()->getString("npc_tip_2_2"), "", "", nullptr);
    engine::Director::getInstance()->runFrames(90);
    std::printf("talk dialog: %s\n", dialog && dialog->isVisible() ? "shown on the left" : "none");
    pictured = picture("ui/dialog-1") && pictured;
    // The dialog is put away before the next switch, so that it does not lie over the screens that
    // follow.
    DialogView::hideAll();
    engine::Director::getInstance()->runFrames(30);

    post("C_GOTO_CAMP", from("dlc"));
    settle();
    post("C_GOTO_MAIN", from("camp"));
    settle();
    const bool back = shown<MainView>() != nullptr;
    std::printf("hub: back from the camp %s\n", back ? "yes" : "no");
    if (!ScreenPictures::getFolder().empty())
        std::printf("pictures: %d of the screens between runs\n", ScreenPictures::getCount() - before);
    // The views of earlier screens may be gone by now, so their pointers are only tested for null
    // here and not followed.
    return hub && camp && said && area && dialog && back && pictured;
}

} // namespace hub_screens
