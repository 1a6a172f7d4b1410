/*
 * Brings up the hub, sends the sign-in request and then searches the node tree for the panel that
 * the reply should have opened. The panel's own marks and buttons supply the printed day counts,
 * so the report reflects what is on screen. Both outcomes meet at the same exit, which leaves the
 * game scene.
 */
#include "linux/walk/SignScreens.h"

#include <cstdio>

#include "engine/director.h"
#include "linux/walk/GameScreens.h"
#include "src/control/GameSession.h"
#include "src/view/frame/BackView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/events/SevenView.h"

namespace sign_screens
{

namespace
{

void run(int frames)
{
    engine::Director::getInstance()->runFrames(frames);
}

// The sign-in panel the hub opened under its window root, null when none.
SevenView* openedPanel(BackView* hub)
{
    engine::Node* parent = hub->getWindowRoot() ? hub->getWindowRoot() : hub;
    for (engine::Node* child : parent->getChildren())
        if (auto* view = dynamic_cast<SevenView*>(child))
            return view;
    return nullptr;
}

} // namespace

bool showSignIn()
{
    game_screens::enterHub();
    auto* hub = dynamic_cast<BackView*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
    SevenView* sign = nullptr;
    if (hub) {
        GameSession::singleton()->sendSevenInfo();
        run(2);
        game_screens::runUntilAnswered();
        run(30);
        game_screens::answerNotices("sign-in");
        sign = openedPanel(hub);
    }
    bool ok = sign != nullptr;
    if (ok) {
        int signedDays = 0;
        int next = 0;
        // Days are numbered from 1. If several sign buttons were visible, the last such day would
        // win; 0 means none was.
        for (int d = 1; d <= SevenView::kDays; ++d) {
            signedDays += sign->getSignedMark(d) && sign->getSignedMark(d)->isVisible() ? 1 : 0;
            next = sign->getSignButton(d) && sign->getSignButton(d)->isVisible() ? d : next;
        }
        std::printf("sign-in: %d of %d days signed, %s\n", signedDays, SevenView::kDays,
            next ? "today's day can be signed" : "nothing to sign today");
        // With no picture folder the left side is true, so no picture is taken and the step still
        // passes.
        ok = ScreenPictures::getFolder().empty() || game_screens::takePicture("ui/sign");
        sign->close();
        run(30);
    } else {
        std::printf("sign-in: the hub opened no sign-in panel\n");
    }
    game_screens::leaveGameScene();
    return ok;
}

} // namespace sign_screens
