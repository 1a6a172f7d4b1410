/*
 * Runs the town hub. Layout stands the hero and ties each button to a panel, a request or an
 * animation; entering subscribes to messages, asks for news and arms the chatter timer. Replies
 * then set the badges, show the bird or open the window they belong to, and task, attribute and
 * unlock messages all lead to one refresh of badges and visibility. Leaving for the tower takes
 * two steps: the chosen map is stored and the hub closes, and the end of the closing posts the
 * move.
 */
#include "src/view/town/MainView.h"

#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Task.h"
#include "src/platform/GamePlugin.h"
#include "src/view/store/BuffShopView.h"
#include "src/view/town/DialogView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/town/HubParts.h"
#include "src/view/town/MailView.h"
#include "src/view/events/SevenView.h"
#include "src/view/items/ShopView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// The item template of the crystals.
constexpr unsigned kCrystalItem = 610008;
constexpr unsigned kChatterChance = 20;
constexpr float kBubbleSeconds = 7.0f;

// Fetched anew on each call and not kept; callers test it for null before use.
MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

// Any state but 0 counts as online.
bool online()
{
    return PlatformMgr::singleton()->getNetState() != 0;
}

} // namespace

MainView* MainView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<MainView>(file, owner, "MainView");
}

MainView::~MainView() = default;

bool MainView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return BackView::onAssignMember(target, name, node);
    // Each entry holds the address of a member pointer, so one loop can fill them all. The table
    // in getHubButton uses the same names, and a new button needs an entry in both.
    struct Button {
        const char* name;
        RichButton** field;
    };
    const Button buttons[] = { { "ok_button", &_tower_button }, { "shop_button", &_shop_button },
        { "task_button", &_task_button }, { "camp_button", &_camp_button }, { "upgift_button", &_upgift_button },
        { "seven_button", &_seven_button }, { "leader_button", &_leader_button }, { "buff_button", &_buff_button },
        { "adwall_button", &_adwall_button }, { "endless_button", &_endless_button },
        { "info_button", &_info_button }, { "ware_house_btn", &_warehouse_button }, { "mail_btn", &_mail_button },
        { "crystal_button", &_crystal_button } };
    for (const Button& b : buttons) {
        if (name == b.name) {
            *b.field = dynamic_cast<RichButton*>(node);
            // A node of another type casts to null and trips the assertion. Users of these fields
            // test them for null, so an unbound button is left without a handler.
            ENGINE_ASSERT(*b.field, b.name);
            return true;
        }
    }
    if (name == "bird_button") {
        VIEW_BIND_MEMBER(_bird_button, node, "bird_button");
        return true;
    }
    if (name == "hero_root") {
        _hero_root = node;
        ENGINE_ASSERT(node, "hero_root");
        return true;
    }
    if (name == "info_root") {
        _info_root = node;
        ENGINE_ASSERT(node, "info_root");
        return true;
    }
    if (name == "equ_shop_dialog") {
        VIEW_BIND_MEMBER(_equ_shop_dialog, node, "equ_shop_dialog");
        return true;
    }
    if (name == "crystal_label") {
        VIEW_BIND_MEMBER(_crystal_label, node, "crystal_label");
        return true;
    }
    // Names count from 1, indices from 0: "top_name_3" goes to _top_names[2].
    for (int i = 0; i < 3; ++i) {
        if (name == StringWithFormat("top_root_%d", i + 1)) {
            _top_roots[i] = node;
            ENGINE_ASSERT(node, "top_root");
            return true;
        }
        if (name == StringWithFormat("top_name_%d", i + 1)) {
            _top_names[i] = dynamic_cast<engine::Label*>(node);
            ENGINE_ASSERT(_top_names[i], "top_name");
            return true;
        }
    }
    return BackView::onAssignMember(target, name, node);
}

engine::TimelineCallback MainView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    // The camp button only starts "tocamp"; the switch to the camp waits until a timeline calls
    // this name.
    if (target == this && name == "onGotoCampEnd")
        return [this](const std::string& n) { onGotoCampEnd(n); };
    return BackView::onResolveTimelineCallback(target, name);
}

RichButton* MainView::getHubButton(const std::string& member) const
{
    const std::pair<const char*, RichButton*> buttons[] = { { "ok_button", _tower_button },
        { "shop_button", _shop_button }, { "task_button", _task_button }, { "camp_button", _camp_button },
        { "upgift_button", _upgift_button }, { "seven_button", _seven_button }, { "leader_button", _leader_button },
        { "buff_button", _buff_button }, { "adwall_button", _adwall_button }, { "endless_button", _endless_button },
        { "info_button", _info_button }, { "ware_house_btn", _warehouse_button }, { "mail_btn", _mail_button },
        { "crystal_button", _crystal_button } };
    // A known name returns its field even while that is null; only names outside the table are
    // looked up in the base class.
    for (auto& b : buttons)
        if (member == b.first)
            return b.second;
    return getButton(member);
}

void MainView::layout()
{
    BackView::layout();
    // Facing up is the hero's rest pose here; zoomIn turns him down to the camera and zoomOut
    // turns him back.
    _hero_node = hub_parts::standHero(_hero_root, Direction::UP);
    if (_fashion_button) {
        // The costume panel zooms the camera on the hero.
        _fashion_button->setClickHandler([this](RichButton*) {
            // The costume panel is made at the first tap and kept for later ones. If it cannot be
            // made, the pointer stays null and the next tap tries again.
            if (!_fashion_view) {
                engine::Node* parent = _window_root ? _window_root : this;
                _fashion_view = ViewNode::createFromCCB("ccb/ui/cos", nullptr);
                if (!_fashion_view)
                    return;
                // Both functions are set before the first open, so that open already moves the
                // camera; they stay for each later use of the panel.
                _fashion_view->setOpenFunction([this] { zoomIn(1); });
                _fashion_view->setCloseFunction([this] { zoomOut(1); });
                parent->addChild(_fashion_view);
            }
            _fashion_view->open();
        });
    }
    if (_task_button)
        _task_button->setClickHandler([this](RichButton*) { openInWindowRoot("ccb/ui/taskbar", false); });
    if (_camp_button)
        _camp_button->setClickHandler([this](RichButton*) { runAnimation("tocamp"); });
    if (_tower_button)
        _tower_button->setClickHandler([this](RichButton*) { openInWindowRoot("ccb/ui/towerlist", false); });
    if (_mail_button) {
        // No badge until a news reply reports a mail; msg_S_CHECK_NEWS sets it.
        _mail_button->setNewsVisible(false);
        _mail_button->setClickHandler([this](RichButton*) { openInWindowRoot("ccb/ui/mail", false); });
    }
    // Hidden until a news reply carries a gift, which also gives the button its handler.
    if (_upgift_button)
        _upgift_button->setVisible(false);
    // The tap only sends the request; msg_S_SEVEN_INFO opens the window when the reply is there.
    if (_seven_button)
        _seven_button->setClickHandler([](RichButton*) { GameSession::singleton()->sendSevenInfo(); });
    if (_leader_button) {
        _leader_button->setClickHandler([this](RichButton*) {
            if (ViewNode* board = openInWindowRoot("ccb/ui/leaderboard", false))
                board->open();
        });
    }
    if (_buff_button) {
        // Readiness is asked once, at layout: an ad that becomes ready later does not bring the
        // button up by itself.
        _buff_button->setVisible(GamePlugin::singleton()->isInterstitialReady());
        _buff_button->setClickHandler([this](RichButton*) {
            if (checkNetwork())
                GameSession::singleton()->sendAdBuffList();
        });
    }
    if (_adwall_button) {
        _adwall_button->setVisible(GamePlugin::singleton()->isWallAdAvailable());
        _adwall_button->setClickHandler([](RichButton*) { GamePlugin::singleton()->showWallAd(); });
    }
    if (_endless_button) {
        MyPlayer* p = player();
        // The badge is read here only, while updateContent decides whether the button shows at
        // all.
        _endless_button->setNewsVisible(p && !p->getEndlessRewards().empty());
        _endless_button->setClickHandler([this](RichButton*) {
            if (ViewNode* entry = openInWindowRoot("ccb/ui/albus-entry", false))
                entry->open();
        });
    }
    if (_crystal_button)
        _crystal_button->setClickHandler([this](RichButton*) { openOnPanelLayer("ccb/ui/buycrystal"); });
    // Calls the message handler directly to fill the crystal count at the start; it does not read
    // its payload, so null is fine.
    msg_C_PACKAGE_CHANGE(0, nullptr);
    // The three buttons share one handler, which tells them apart by comparing the tapped pointer
    // with the fields.
    for (RichButton* button : { _info_button, _shop_button, _warehouse_button }) {
        if (button)
            button->setClickHandler([this](RichButton* b) { openInfoPanel(b); });
    }
    if (_equ_shop_dialog)
        _equ_shop_dialog->setVisible(false);
    // Last, so the unlock rules have the final say on the shop, camp and endless buttons.
    updateContent();
}

void MainView::openInfoPanel(RichButton* button)
{
    engine::Node* parent = _info_root ? _info_root : this;
    if (button == _info_button) {
        // The panel field is handed over along with one function for both directions: true zooms
        // in, false zooms out.
        hub_parts::openInfoPanel(_info_view, parent, [this](bool opened) { opened ? zoomIn(1) : zoomOut(1); });
    } else if (button == _shop_button) {
        // Shop and warehouse are built anew at each tap and remove themselves after closing,
        // unlike the costume panel, so no field keeps a pointer to them.
        ShopView* shop = ShopView::createWithStorage(1);
        if (!shop)
            return;
        // The camera only moves for a panel that is there to close it again.
        zoomIn(3);
        shop->setAutoRemove(true);
        shop->setCloseFunction([this] { zoomOut(3); });
        shop->open();
        panels::placeInParent(shop, parent);
        parent->addChild(shop);
    } else if (button == _warehouse_button) {
        ViewNode* warehouse = ViewNode::createFromCCB("ccb/ui/warehouse", nullptr);
        if (!warehouse)
            return;
        // The number picks the animation pair, and the close function must pass the same one: 2
        // plays "zoomin-2" now and "zoomout-2" at the close.
        zoomIn(2);
        warehouse->setAutoRemove(true);
        warehouse->setCloseFunction([this] { zoomOut(2); });
        panels::placeInParent(warehouse, parent);
        parent->addChild(warehouse);
    }
}

void MainView::zoomIn(int n)
{
    runAnimation(StringWithFormat("zoomin-%d", n));
    // The hero turns a moment after the camera starts, not with it. The lambda reads _hero_node
    // when it fires, not when it is made.
    delayAction(0.167f, [this] { hub_parts::turnHero(_hero_node, Direction::DOWN); });
}

void MainView::zoomOut(int n)
{
    runAnimation(StringWithFormat("zoomout-%d", n));
    delayAction(0.1f, [this] { hub_parts::turnHero(_hero_node, Direction::UP); });
}

void MainView::updateContent()
{
    MyPlayer* p = player();
    if (_task_button && p) {
        bool completed = false;
        // Returning false ends the walk at the first completed task. For tasks open, done, open
        // the flag goes false, true and stops; without the stop the third task would set it back
        // to false.
        p->forEachDailyTask([&completed](Task* task) {
            completed = task && task->isCompleted();
            return !completed;
        });
        _task_button->setNewsVisible(completed);
    }
    if (_info_button)
        _info_button->setNewsVisible(hub_parts::hasUnspentSkillPoints());
    GameController* controller = GameController::singleton();
    // Visibility follows the unlock state on each refresh, so a button appears as soon as an
    // unlock message has led here.
    if (_shop_button)
        _shop_button->setVisible(controller->isFunctionUnlocked(4));
    if (_camp_button)
        _camp_button->setVisible(controller->isFunctionUnlocked(1));
    if (_endless_button)
        _endless_button->setVisible(controller->isFunctionUnlocked(9));
}

void MainView::onEnter()
{
    BackView::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_ENTER_TOWER", msg_selector(MainView::msg_C_ENTER_TOWER) },
        { "C_TASK_CHANGE", msg_selector(MainView::msg_C_TASK_CHANGE) },
        { "C_POPUP_DIALOG", msg_selector(MainView::msg_C_POPUP_DIALOG) },
        { "S_UPDATE_GIFT", msg_selector(MainView::msg_S_UPDATE_GIFT) },
        { "S_SEVEN_INFO", msg_selector(MainView::msg_S_SEVEN_INFO) },
        { "S_BUFF_LIST", msg_selector(MainView::msg_S_BUFF_LIST) },
        { "S_AD_BUFF_LIST", msg_selector(MainView::msg_S_AD_BUFF_LIST) },
        { "C_PACKAGE_CHANGE", msg_selector(MainView::msg_C_PACKAGE_CHANGE) },
    };
    // News, attribute and unlock messages have handlers here but no entry in this table; those
    // handlers call the BackView ones of the same name first.
    addViewMessages(this, kHandlers);
    // Offline, no request goes out and the mail badge and the gift button stay as layout left
    // them.
    if (online()) {
        BattlePass* pass = GameController::singleton()->getBattlePass();
        // Without a battle pass the score sent is 0.
        GameSession::singleton()->sendCheckNews(false, true, false, true, pass ? pass->getTotalScore() : 0);
    }
    // The timer is armed again at each entering and moves on only through update, which passes it
    // the frame time.
    _timer->initWithDelay(5.0f, 15.0f, 0, [this] { shopkeeperChatter(); });
}

void MainView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    BackView::onExit();
}

void MainView::update(float dt)
{
    BackView::update(dt);
    _timer->update(dt);
}

void MainView::shopkeeperChatter()
{
    hub_parts::chatter(kChatterChance, { "equ_shop" });
}

engine::Node* MainView::findEntityWithIK(unsigned ik)
{
    // The hero is the one entity the hub knows. The && chain as a whole is the condition of the
    // ?:, and key 0 matches nothing, not even a hero whose own key is 0.
    return _hero_node && ik != 0 && _hero_node->getIndexKey() == ik ? _hero_node : nullptr;
}

void MainView::onCloseEnd(const std::string& name)
{
    // Calls the ViewNode version directly instead of going through BackView.
    ViewNode::onCloseEnd(name);
    engine::Dictionary* go = engine::Dictionary::create();
    // Without a chosen map, when the hub closes by another way than C_ENTER_TOWER, the move goes
    // to map 1; a chosen 12 is sent as "12". The values travel as text.
    go->setString("map", _chosen_map ? StringWithFormat("%u", _chosen_map) : std::string("1"));
    go->setString("first", "1");
    go->setString("endless", "0");
    hub_parts::post("C_GOTO_TOWER", go);
}

void MainView::onGotoCampEnd(const std::string&)
{
    GameController::singleton()->gotoCamp("main");
}

void MainView::msg_C_ENTER_TOWER(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // Stored before the close, because onCloseEnd reads it once the closing has ended.
    _chosen_map = dict->uintForKey("map");
    close();
}

void MainView::msg_C_TASK_CHANGE(unsigned, engine::Ref*)
{
    updateContent();
}

void MainView::msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload)
{
    // The base class handles the message first, then the hub's own badges follow the new
    // attributes.
    BackView::msg_C_PLAYER_ATTRIB_CHANGE(msg, payload);
    updateContent();
}

void MainView::msg_C_FUNCTION_UNLOCK(unsigned msg, engine::Ref* payload)
{
    BackView::msg_C_FUNCTION_UNLOCK(msg, payload);
    updateContent();
}

void MainView::msg_C_POPUP_DIALOG(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // A line for any other speaker is ignored; this view owns the equipment shop's bubble only.
    if (dict->valueForKey("name") == "equ_shop" && _equ_shop_dialog)
        _equ_shop_dialog->show(dict->valueForKey("cont"), kBubbleSeconds);
}

void MainView::msg_S_CHECK_NEWS(unsigned msg, engine::Ref* payload)
{
    BackView::msg_S_CHECK_NEWS(msg, payload);
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // The new mail's type doubles as the sign that there is one: 0 clears the badge.
    const unsigned mails = dict->uintForKey("nmt");
    if (_mail_button)
        _mail_button->setNewsVisible(mails != 0);
    // Called for each news reply, also without a mail: type 0 brings the plain bird if the root is
    // empty and leaves a bird that is already there.
    if (_bird_button)
        _bird_button->openWithMail(mails, dict->uintForKey("nmid"));
    if (_upgift_button) {
        // The presence of "up" is the sign, whatever it holds. A later reply without it hides the
        // button again.
        const bool gift = dict->dictForKey("up") != nullptr;
        _upgift_button->setVisible(gift);
        if (gift) {
            _upgift_button->open();
            _upgift_button->setClickHandler([this](RichButton*) {
                // The network is tested at the tap, since it may have gone since the reply came.
                if (checkNetwork())
                    GameSession::singleton()->sendUpdateGift();
            });
        }
    }
}

void MainView::msg_S_UPDATE_GIFT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // Only an accepted request hides the gift button; after a refusal it stays and can be tapped
    // again.
    if (dict->intForKey("r") == 0 && _upgift_button)
        _upgift_button->setVisible(false);
}

void MainView::msg_S_SEVEN_INFO(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!hub_parts::replyAccepted(dict))
        return;
    const SevenView::SignState state = SevenView::readSignInfo(dict);
    // A reply that comes again redraws the window it opened instead of opening a second one.
    for (engine::Node* child : (_window_root ? _window_root : this)->getChildren()) {
        auto* shown = dynamic_cast<SevenView*>(child);
        // A window that is hidden or already closing does not count: redrawing it would leave the
        // player with nothing to see, so a new one is opened.
        if (shown && shown->isVisible() && !shown->isClosing()) {
            shown->updateContent(state.day, state.canSign);
            return;
        }
    }
    auto* sign = dynamic_cast<SevenView*>(openInWindowRoot("ccb/ui/sign", true));
    if (!sign)
        return;
    // Filled before it opens, so the opening already shows the right day.
    sign->updateContent(state.day, state.canSign);
    sign->open();
}

void MainView::msg_S_BUFF_LIST(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!hub_parts::replyAccepted(dict))
        return;
    // The cast also covers a panel that could not be opened: null skips the update and the reply
    // is dropped.
    if (auto* shop = dynamic_cast<BuffShopView*>(openOnPanelLayer("ccb/ui/buffshop")))
        shop->updateWithData(dict);
}

void MainView::msg_S_AD_BUFF_LIST(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // This answers the buff button's request. A refused reply opens no panel, so the player never
    // gets an empty one.
    if (!hub_parts::replyAccepted(dict))
        return;
    if (auto* ads = dynamic_cast<BuffAdView*>(openOnPanelLayer("ccb/ui/buffad")))
        ads->updateWithData(dict);
}

void MainView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    MyPlayer* p = player();
    // Shows 0 while there is no player, so the label never keeps its layout text.
    if (_crystal_label)
        _crystal_label->setString(StringWithFormat("%d", p ? p->findItemCountWithID(kCrystalItem) : 0));
}
