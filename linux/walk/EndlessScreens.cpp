/*
 * Shows three endless-mode panels one after another over the hub, each reached its own way: the
 * entry by a tap on the hub's button, the preparation by creating it directly, and the rank
 * rewards by a request whose reply opens them. All three end in `picture`, which also closes the
 * panel and turns a null one into a failure. A panel that does not come up therefore costs its own
 * step and the walk goes on.
 */
#include "linux/walk/EndlessScreens.h"

#include <cstdio>

#include "engine/director.h"
#include "linux/walk/GameScreens.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/view/events/EndlessView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/store/StorePanel.h"

namespace endless_screens
{

namespace
{

void run(int frames)
{
    engine::Director::getInstance()->runFrames(frames);
}

// Pictures the panel once its opening has played, then closes it.
bool picture(ViewNode* panel, const char* name)
{
    if (!panel)
        return false;
    run(30);
    // The file name is read and the picture taken before `close`; the panel is not touched after
    // it.
    std::printf("endless: %s shown\n", panel->getCCBFileName().c_str());
    const bool ok = ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
    panel->close();
    run(30);
    return ok;
}

// Opens the rank rewards with the server's reply as the leaderboards do.
class RewardOpener : public engine::Ref
{
public:
    // `panel` stays null until a reply arrives, which is how the walk tells that none came.
    void receive(unsigned, engine::Ref* payload) { panel = EndlessRewardView::openWithReply(payload); }
    EndlessRewardView* panel = nullptr;
};

// The item id whose count in the bag is printed as the number of endless keys.
constexpr unsigned kKey = 610001;

} // namespace

bool walkEndlessScreens()
{
    game_screens::enterHub();
    GameView* root = GameView::singleton();
    bool ok = true;

    // The entry as the hub's endless button opens it.
    EndlessEntryView* entry = nullptr;
    // Without a successful tap `entry` stays null, and `picture` below then fails the step.
    if (game_screens::tapScreenButton("endless", "endless_button"))
        entry = game_screens::findView<EndlessEntryView>(root);
    std::printf("endless: %d endless keys in the bag\n",
        GameController::singleton()->getMyPlayer()->getPackage()->findItemNumberWithID(kKey));
    ok = picture(entry, "ui/albus-entry") && ok;

    // Opened as the entry opens it; its grid shows the bag's endless-mode items.
    EndlessReadyView* ready = EndlessReadyView::createFromCCB("ccb/ui/albus-ready", nullptr);
    if (ready) {
        ready->setAutoRemove(true);
        ready->setPosition(root->getCenter());
        ready->open();
        root->addSubView(ready, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        run(2);
        std::printf("endless: the preparation grid lists %zu endless-mode items\n",
            ready->getItemView() ? ready->getItemView()->getItemIKs().size() : std::size_t(0));
    }
    ok = picture(ready, "ui/albus-ready") && ok;

    // Created with `new`, so the walk holds a reference of its own and gives it up with `release`
    // once the panel pointer has been read. The receiver is registered before the request goes
    // out, so that the reply finds it.
    auto* opener = new RewardOpener();
    MsgCenter::singleton()->addReceiver(
        MsgMap::singleton()->getMsgNumber("S_EL_REWARD_INFO"), opener, msg_selector(RewardOpener::receive));
    GameSession::singleton()->sendEndlessRewardInfo();
    run(2);
    game_screens::runUntilAnswered();
    run(2);
    // Taken off the message centre before the release below, so that no later message is sent to a
    // freed object.
    MsgCenter::singleton()->removeReceiver(opener);
    if (opener->panel)
        std::printf("endless: the rank rewards list %zu rewards to claim\n", opener->panel->getClaimList().size());
    ok = picture(opener->panel, "ui/window-8-1") && opener->panel && ok;
    opener->release();
    game_screens::leaveGameScene();
    return ok;
}

} // namespace endless_screens
