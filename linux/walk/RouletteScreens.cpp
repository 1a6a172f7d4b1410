#include "linux/walk/RouletteScreens.h"

#include <cstdio>
#include <functional>

#include "engine/director.h"
#include "linux/walk/GameScreens.h"
#include "src/control/GameSession.h"
#include "src/view/town/CampView.h"
#include "src/view/town/DialogView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/items/PropItem.h"
#include "src/view/events/RouletteView.h"
#include "src/view/frame/ScreenPictures.h"

namespace roulette_screens
{

namespace
{

bool picture(const char* name)
{
    return ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
}

void run(int frames)
{
    engine::Director::getInstance()->runFrames(frames);
}

RouletteWheel* openWheel()
{
    for (engine::Node* child : GameView::singleton()->getLayer(GAME_LAYER_PANEL)->getChildren())
        if (auto* wheel = dynamic_cast<RouletteWheel*>(child))
            return wheel;
    return nullptr;
}

// Asks the server for a wheel's content as the camp's station does; the camp opens the wheel with
// the reply. The wheel is printed, pictured (with `extra` run before a second picture) and closed.
bool showWheel(const std::function<void()>& ask, const char* picturePath, const char* extraPath,
    const std::function<void(RouletteWheel*)>& extra)
{
    ask();
    run(2);
    game_screens::runUntilAnswered();
    run(30);
    game_screens::answerNotices("roulette");
    RouletteWheel* wheel = openWheel();
    if (!wheel) {
        std::printf("roulette: %s did not open\n", picturePath);
        return false;
    }
    std::printf("roulette: %s shown with %zu prizes, the draw %s: %s\n", wheel->getCCBFileName().c_str(),
        wheel->getPrizes().size(), wheel->getOkButton() && wheel->getOkButton()->isEnabled() ? "open" : "closed",
        wheel->getCostLabel() ? wheel->getCostLabel()->getString().c_str() : "");
    bool ok = picture(picturePath);
    if (extra) {
        extra(wheel);
        run(2);
        ok = picture(extraPath) && ok;
    }
    wheel = openWheel();
    if (wheel)
        wheel->close();
    run(30);
    return ok && !openWheel();
}

// Holds a touch on the first item prize of the wheel: its name shows in the bubble above it.
void holdItemPrize(RouletteWheel* wheel)
{
    for (int i = 0; i < RouletteWheel::kSectors; ++i) {
        PropItem* cell = wheel->getItemCell(i);
        if (!cell || i >= int(wheel->getPrizes().size()) || wheel->getPrizes()[i].asset.type != ASSET_ITEM)
            continue;
        const engine::Size& size = cell->getContentSize();
        const engine::Vec2 at = cell->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        engine::EventDispatcher* touches = engine::Director::getInstance()->getEventDispatcher();
        touches->touchBegan(1, at);
        run(1);
        PopupDialog* bubble = wheel->getBubble();
        // The bubble has risen to its size (its opening takes 0.2 s) before it is pictured.
        run(15);
        std::printf("roulette: prize %d held, its bubble %s\n", i,
            bubble && bubble->isVisible() ? bubble->getContent()->getString().c_str() : "(hidden)");
        // The picture is taken while the touch is held; it ends after it.
        wheel->runSequence(engine::DelayTime::create(0.1f), engine::CallFunc::create([touches, at] {
            touches->touchEnded(1, at);
        }), nullptr);
        return;
    }
}

} // namespace

bool showRoulettes()
{
    if (!game_screens::enterCampFromHub()) {
        std::printf("roulette: the camp did not open\n");
        game_screens::leaveGameScene();
        return false;
    }
    bool ok = showWheel([] { GameSession::singleton()->sendRouletteInfo(); }, "ui/reward-backup",
        "ui/reward-backup-prize", holdItemPrize);
    ok = showWheel([] { GameSession::singleton()->sendNewRouletteInfo(); }, "ui/reward", nullptr, nullptr) && ok;
    game_screens::leaveGameScene();
    return ok;
}

} // namespace roulette_screens
