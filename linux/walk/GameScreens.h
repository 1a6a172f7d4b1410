// The main job's walk through the game scene: the root view started as the game starts it, the
// start screen, the hub with its bar, and a message box over it, each printed and, with
// `--pictures DIR`, pictured. It needs the controller started and leaves the controller's state
// as it found it (the save is read again after the root view's own start).
#pragma once

#include <string>

#include "engine/node.h"

namespace game_screens
{

// False when a screen did not show or its picture was not written.
bool walkGameScreens();

// A frame, the replies in flight waited for by the clock (at most 20 s) with the game's time
// standing still, then one more frame for what they posted.
void runUntilAnswered();
// The notice boxes that came on their own (a late login's real-name notice, the question whether
// to take up an unfinished run or a cloud save) answered from the top one down, as a player does:
// cancel where there is a choice, else close or confirm; each answer is printed after `who`.
void answerNotices(const char* who, const std::string& keep = std::string());
// Before the walk taps or plays: the replies in flight waited for, and the notice boxes they brought
// answered. A box that holds the node about to be tapped is the walk's own and stays.
void settle(const char* who, engine::Node* target = nullptr);
// The picture of the frame (ScreenPictures::takePicture) once the replies in flight are in and the
// notice boxes they brought are answered; a box of the pictured layout ("ui/window-1-1") is what the
// picture shows and stays. False when it was not written.
bool takePicture(const std::string& name);
// The start screen's login answered (a real wait: the replies come from a thread), a frame for what
// its reply posts, and the notice boxes it brought (the play-time notice) answered after `who`.
void answerLogin(const char* who);
// A finger's tap on the node's centre through the touch dispatcher, the walk settled first; no frame
// is run.
void tapCentre(const char* who, engine::Node* node);
// The layout file of the full screen shown, "none" without one.
std::string currentScreen();
// Whether the node and every node above it are visible.
bool shownInTree(engine::Node* node);
// The first node of the subtree (the root included) of the class, depth first; null when none.
template <class T> T* findView(engine::Node* under)
{
    if (!under)
        return nullptr;
    if (auto* view = dynamic_cast<T*>(under))
        return view;
    for (engine::Node* child : under->getChildren())
        if (T* found = findView<T>(child))
            return found;
    return nullptr;
}
// The first node of the subtree (the root included) with the name, depth first; null when none.
engine::Node* findNamed(engine::Node* under, const std::string& name);
// A fresh game scene in place of the one shown, with the save read again after the root view's own
// start, and its first frames run.
void startGameScene();
// A fresh game scene with the save read, switched to the hub once its veil is gone and the replies
// are in, with the notice boxes they brought answered.
void enterHub();
// The same with the full screen the message switches to ("C_GOTO_CAMP", coming from "main").
void enterScreen(const char* message, const char* from);
// In the full screen shown, a tap on its button of that name, as a player gives it, and the frames
// that the switch or the panel it starts takes; false (with a line saying so) when the screen shows
// no such button, as the hub does before the scripts open what the button leads to.
bool tapScreenButton(const char* who, const char* button);
// The hub entered, then the camp through the hub's camp button; false when the camp is not open.
bool enterCampFromHub();
// Puts an empty scene in place of the game scene and lets the root view go.
void leaveGameScene();

} // namespace game_screens
