/*
 * Walks the store panels one by one, each through show(), which opens a panel, lets replies come
 * in, takes the picture and closes it. The two buff panels are handed data that ask() fetched
 * beforehand through a Reply, a receiver registered for one message at a time. One flag gathers
 * the results, so a failure is remembered but the remaining panels are still visited.
 */
#include "linux/walk/StoreScreens.h"

#include <cstdio>
#include <functional>
#include <string>

#include "engine/director.h"
#include "engine/value.h"
#include "linux/walk/GameScreens.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/view/store/BuffShopView.h"
#include "src/view/store/BuyGoldView.h"
#include "src/view/store/FirstGiftView.h"
#include "src/view/frame/GameView.h"
#include "src/view/store/LevelGiftView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/store/StorePanel.h"

namespace store_screens
{

namespace
{

// Keeps the payload of the last reply it was given.
class Reply : public engine::Ref
{
public:
    ~Reply() override { engine::safeRelease(payload); }
    void receive(unsigned, engine::Ref* p)
    {
        engine::safeRelease(payload);
        // The reply takes a reference of its own, so the payload can still be read after its
        // message has been delivered.
        payload = p;
        if (payload)
            payload->retain();
    }
    engine::Ref* payload = nullptr;
};

bool picture(const char* name)
{
    return ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
}

void run(int frames)
{
    engine::Director::getInstance()->runFrames(frames);
}

// The reply of a request; null when none came.
engine::Ref* ask(Reply* reply, const char* name, const std::function<void()>& send)
{
    MsgCenter::singleton()->removeReceiver(reply);
    // Registered before the request goes out, so an answer cannot arrive unheard. The pointer
    // returned stays owned by the Reply and is good only until the next ask() or the Reply's
    // release.
    MsgCenter::singleton()->addReceiver(MsgMap::singleton()->getMsgNumber(name), reply, msg_selector(Reply::receive));
    engine::safeRelease(reply->payload);
    send();
    game_screens::runUntilAnswered();
    MsgCenter::singleton()->removeReceiver(reply);
    return reply->payload;
}

// Shows the panel as its opener does, lets the replies it asks for arrive, pictures and closes it.
bool show(ViewNode* panel, const char* picturePath, const std::function<void(ViewNode*)>& fill = nullptr,
    const std::function<void(ViewNode*)>& report = nullptr)
{
    if (!panel)
        return false;
    store_panel::showOnPanelLayer(panel);
    if (fill)
        fill(panel);
    run(2);
    game_screens::runUntilAnswered();
    run(30);
    std::printf("store: %s shown\n", panel->getCCBFileName().c_str());
    // Runs after the wait for replies and before the panel is closed, so it can count rows that
    // came from the server.
    if (report)
        report(panel);
    const bool ok = picture(picturePath);
    panel->close();
    run(30);
    return ok;
}

} // namespace

bool walkStoreScreens()
{
    game_screens::enterHub();

    auto* reply = new Reply();
    bool ok = true;
    engine::Ref* list = ask(reply, "S_BUFF_LIST", [] { GameSession::singleton()->sendBuffList(); });
    // show() stands first in the expression so that it runs even when ok is already false; a
    // missing list still fails the step.
    ok = show(BuffShopView::createFromCCB("ccb/ui/buffshop", nullptr), "ui/buffshop",
             [list](ViewNode* panel) { static_cast<BuffShopView*>(panel)->updateWithData(list); })
        && list && ok;
    engine::Ref* ads = ask(reply, "S_AD_BUFF_LIST", [] { GameSession::singleton()->sendAdBuffList(); });
    ok = show(BuffAdView::createFromCCB("ccb/ui/buffad", nullptr), "ui/buffad",
             [ads](ViewNode* panel) { static_cast<BuffAdView*>(panel)->updateWithData(ads); })
        && ads && ok;
    // Drops the last payload too; the panel that was given it has been closed by then.
    reply->release();
    ok = show(BuyGoldView::createFromCCB("ccb/ui/buygold", nullptr), "ui/buygold") && ok;
    ok = show(BuyCrystalView::createFromCCB("ccb/ui/buycrystal", nullptr), "ui/buycrystal") && ok;
    LevelGiftView* fund = LevelGiftView::createFromCCB("ccb/ui/lg", nullptr);
    ok = show(fund, "ui/lg", nullptr, [](ViewNode* panel) {
        std::printf("store: the level fund has %zu rows\n", static_cast<LevelGiftView*>(panel)->getRecords().size());
    }) && ok;
    ok = show(FirstGiftView::createFromCCB("ccb/ui/fg", nullptr), "ui/fg") && ok;
    game_screens::leaveGameScene();
    return ok;
}

} // namespace store_screens
