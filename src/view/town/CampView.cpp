/*
 * Binds the camp's layout nodes to members, turns taps into panels, camera timelines, requests and
 * script events, and handles the messages that come back. The table kStations drives the stations:
 * a station's number is its row there, its slot in _station_buttons and, for the first five, its
 * slot in _characters and _bubbles. onAssignMember must have bound the nodes before layout wires
 * them. A tap goes to onStation, which makes the panel and plays the opening timeline; the panel's
 * close function leads to closeStation, which plays the opposite one. The roulettes differ: their
 * tap only sends a request, and the reply opens the view.
 */
#include "src/view/town/CampView.h"

#include <vector>

#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/view/town/DialogView.h"
#include "src/view/frame/GameView.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/town/HubParts.h"
#include "src/view/events/RouletteView.h"
#include "src/view/items/ShopView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// One row holds all that sets a station apart. A null timeline or script event means that step is
// skipped, since onStation and closeStation test for it. The character columns are null together
// for stations that no character keeps.
struct StationInfo {
    const char* button;
    // The character's name for the scripts and the speech, its layout members; null for none.
    const char* npc;
    const char* spine;
    const char* bubble;
    int function; // 0: always open
    const char* opening;
    const char* closing;
    const char* panel; // null: no panel of a layout file
    bool sidePanel;
    // Methods of ScriptMgr, called on its singleton when the panel opens and closes; null where
    // the scripts are not told.
    int (ScriptMgr::*openEvent)();
    int (ScriptMgr::*closeEvent)();
};

// Rows must stand in the order of CampView::Station, because they are indexed by its values. The
// first kCharacterCount rows must name an npc: the message handlers compare a string with it
// without testing for null.
const StationInfo kStations[CampView::STATION_COUNT] = {
    { "smithy_button", "smithy", "smithy_spine", "smithy_dialog", 2, "c2-open", "c2-close", "ccb/ui/smithy", false,
        &ScriptMgr::triggerOpenSmithy, &ScriptMgr::triggerCloseSmithy },
    { "inlay_button", "inlay", "inlay_spine", "inlay_dialog", 3, "c6-open", "c6-close", "ccb/ui/inset", false,
        &ScriptMgr::triggerOpenInlay, &ScriptMgr::triggerCloseInlay },
    { "black_market_btn", "market", "market_spine", "market_dialog", 5, "c3-open", "c3-close", nullptr, false,
        nullptr, nullptr },
    { "alchemy_btn", "alchemy", "alchemy_spine", "alchemy_dialog", 6, "c1-open", "c1-close", "ccb/ui/alchemy", false,
        &ScriptMgr::triggerOpenForge, &ScriptMgr::triggerCloseForge },
    { "breakup_button", "breakup", "breakup_spine", "breakup_dialog", 7, "c5-open", "c5-close", "ccb/ui/decompose",
        false, &ScriptMgr::triggerOpenBreakup, &ScriptMgr::triggerCloseBreakup },
    { "ware_house_btn", nullptr, nullptr, nullptr, 0, "zoomin-2", "zoomout-2", "ccb/ui/warehouse", true, nullptr,
        nullptr },
    { "diary_button", nullptr, nullptr, nullptr, 0, nullptr, nullptr, "ccb/ui/window-7-1", true, nullptr, nullptr },
    { "pack_button", nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, true, nullptr, nullptr },
    { "roulette_button_1", nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, false, nullptr, nullptr },
    { "roulette_button_2", nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, false, nullptr, nullptr },
};

// The characters who chatter, in the order of the draw.
const std::vector<std::string> kChatterers = { "smithy", "alchemy", "inlay", "market", "breakup" };
constexpr unsigned kChatterChance = 25;
constexpr float kBubbleSeconds = 7.0f;
// The most animations one request of the scripts plays.
constexpr int kMaxCharacterAnims = 10;
// The scripts refused the activity's tap, or the daily reward.
constexpr int kCodeActivityRefused = 268;
constexpr int kCodeDailyRefused = 271;

// Sent for the market's character both when its panel opens and when it closes; the final null
// ends the list.
const char* const kMarketAnims[] = { "ing1", "stand", nullptr };

} // namespace

CampView* CampView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<CampView>(file, owner, "CampView");
}

CampView::~CampView() = default;

// Takes a plain int and answers null outside 0 to 4, so a station without a character may be asked
// for: STATION_WAREHOUSE is 5 and gives null. The result is also null if the layout bound no such
// node.
SpineNode* CampView::getCharacter(int station) const
{
    return station >= 0 && station < kCharacterCount ? _characters[station] : nullptr;
}

PopupDialog* CampView::getBubble(int station) const
{
    return station >= 0 && station < kCharacterCount ? _bubbles[station] : nullptr;
}

// Claims a node by its layout name and returns true; a name that is not found here goes on to
// BackView. The names are tried in the order stations, single buttons, root nodes. A node of the
// wrong type becomes null through the cast, and the assertion then reports its name.
bool CampView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    // The same member name may be used for another object, so only nodes meant for this view may
    // fill its fields.
    if (target != this)
        return BackView::onAssignMember(target, name, node);
    for (int i = 0; i < STATION_COUNT; ++i) {
        const StationInfo& s = kStations[i];
        if (name == s.button) {
            _station_buttons[i] = dynamic_cast<RichButton*>(node);
            ENGINE_ASSERT(_station_buttons[i], s.button);
            return true;
        }
        // The null test does more than guard the comparison: the loop runs over 10 stations while
        // _characters has 5 slots, and only the first five rows have a spine name. The bubbles
        // below rely on the same rule.
        if (s.spine && name == s.spine) {
            _characters[i] = dynamic_cast<SpineNode*>(node);
            ENGINE_ASSERT(_characters[i], s.spine);
            return true;
        }
        if (s.bubble && name == s.bubble) {
            _bubbles[i] = dynamic_cast<PopupDialog*>(node);
            ENGINE_ASSERT(_bubbles[i], s.bubble);
            return true;
        }
    }
    // Pairs a layout name with the address of the field it fills, so that a further plain button
    // needs only one more entry. The list holds addresses inside this view and is therefore built
    // anew on each call, not kept static.
    struct Button {
        const char* name;
        RichButton** field;
    };
    const Button buttons[] = { { "go_button", &_go_button }, { "dlc_button", &_dlc_button },
        { "roulette_sel_button", &_roulette_sel_button }, { "pet_button", &_pet_button },
        { "mail_btn", &_mail_button }, { "daily_button", &_daily_button } };
    for (const Button& b : buttons) {
        if (name == b.name) {
            *b.field = dynamic_cast<RichButton*>(node);
            ENGINE_ASSERT(*b.field, b.name);
            return true;
        }
    }
    struct Root {
        const char* name;
        engine::Node** field;
    };
    // These are plain parents for other nodes, so the node is stored without a cast.
    const Root roots[] = { { "hero_root", &_hero_root }, { "roulette_sel_root", &_roulette_sel_root },
        { "roulette_root", &_roulette_root }, { "func_root_0", &_station_root }, { "func_root_1", &_side_root },
        { "activity_root", &_activity_root } };
    for (const Root& r : roots) {
        if (name == r.name) {
            *r.field = node;
            ENGINE_ASSERT(node, r.name);
            return true;
        }
    }
    return BackView::onAssignMember(target, name, node);
}

// The layout refers to the handler by this string, so the name has to change in both places or in
// neither.
engine::ControlHandler CampView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseRouletteButton")
        return [this](engine::Ref*, engine::Control::EventType) { onCloseRouletteButton(); };
    return BackView::onResolveControlSelector(target, name);
}

// A timeline reaches onOpenSub4 by this name, so the move to the extra area is posted from within
// the animation and not from the tap on the button.
engine::TimelineCallback CampView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onOpenSub4")
        return [this](const std::string&) { onOpenSub4(); };
    return BackView::onResolveTimelineCallback(target, name);
}

void CampView::layout()
{
    BackView::layout();
    // The roulette object is read with this view as its owner, so its named members can arrive
    // through onAssignMember. That has to come before the buttons are wired below, or those it
    // brings would get no handler.
    if (_roulette_root) {
        engine::LayoutReader reader(engine::NodeLoaderLibrary::getInstance());
        if (engine::Node* roulette = reader.readNodeGraphFromFile("ccb/object/object-11-3", this))
            _roulette_root->addChild(roulette);
    }
    RichButton* ticket = _station_buttons[STATION_TICKET_ROULETTE];
    if (ticket && ticket->getParent()) {
        _roulette_bubble = PopupDialog::createFromCCB("ccb/ui/tips-2-1", nullptr);
        if (_roulette_bubble) {
            // The bubble is added to the button's parent, so this position is measured in the
            // parent and not from the button.
            _roulette_bubble->setPosition(0, 80);
            _roulette_bubble->setVisible(false);
            ticket->getParent()->addChild(_roulette_bubble);
        }
    }
    // This tap only shows the choice. The buttons of the two roulettes are ordinary stations, and
    // onStation hides the choice again after sending the request.
    if (_roulette_sel_button) {
        _roulette_sel_button->setClickHandler([this](RichButton*) {
            if (_roulette_sel_root)
                _roulette_sel_root->setVisible(true);
        });
    }
    _hero_node = hub_parts::standHero(_hero_root, Direction::DOWN);
    if (_go_button)
        _go_button->setClickHandler([this](RichButton*) { close(); });
    if (_daily_button)
        _daily_button->setVisible(false);
    if (RichButton* pack = _station_buttons[STATION_PACKAGE])
        pack->setNewsVisible(hub_parts::hasUnspentSkillPoints());
    // The index is captured by value, so each handler keeps its own station after the loop has
    // ended.
    for (int i = 0; i < STATION_COUNT; ++i) {
        if (_station_buttons[i])
            _station_buttons[i]->setClickHandler([this, i](RichButton*) { onStation(Station(i)); });
    }
    // Bubbles stay hidden until msg_C_POPUP_DIALOG gives them something to say.
    for (PopupDialog* bubble : _bubbles) {
        if (bubble)
            bubble->setVisible(false);
    }
    if (_mail_button) {
        // The mark starts cleared and is set by msg_S_CHECK_NEWS when the reply reports mail.
        _mail_button->setNewsVisible(false);
        _mail_button->setClickHandler([this](RichButton*) { openInWindowRoot("ccb/ui/mail", false); });
    }
    if (_pet_button) {
        _pet_button->setClickHandler([this](RichButton*) {
            runAnimation("c4-close");
            // The wait of 0.5 gives the timeline a moment to play before the view is left. The
            // delayed call captures nothing, so it does not depend on this view.
            delayAction(0.5f, [] { GameController::singleton()->gotoLobby("camp"); });
        });
    }
    if (_dlc_button)
        _dlc_button->setClickHandler([this](RichButton*) { runAnimation("c4-open"); });
    updateContent();
}

// Shows each character only if its function is unlocked; the breakup character, for example,
// depends on function 7. The station's button is left alone, so a tap on a locked station still
// reaches onStation and the scripts hear of it. It runs from layout and again at every unlock.
void CampView::updateContent()
{
    GameController* controller = GameController::singleton();
    for (int i = 0; i < kCharacterCount; ++i) {
        if (_characters[i])
            _characters[i]->setVisible(controller->isFunctionUnlocked(kStations[i].function));
    }
    // The pet hall has no other way in.
    if (_pet_button)
        _pet_button->setVisible(true);
}

// The parent is the side root or the station root according to the table, then the window root,
// then the view itself. A null answer means that the panel could not be made, and the caller must
// then leave the camera where it is.
ViewNode* CampView::stationPanel(Station station, const char* file)
{
    engine::Node* parent = kStations[station].sidePanel ? _side_root : _station_root;
    if (!parent)
        parent = _window_root ? _window_root : this;
    // Without a file the panel is the shop with storage 2. Only the market gets here that way,
    // because the package and the roulettes, which have no file either, return earlier in
    // onStation.
    ViewNode* panel = file ? ViewNode::createFromCCB(file, nullptr) : ShopView::createWithStorage(2);
    if (!panel)
        return nullptr;
    panel->setAutoRemove(true);
    // This is the link from a closing panel back to the camp. The station is captured by value
    // because the panel outlives this call.
    panel->setCloseFunction([this, station] { closeStation(station); });
    parent->addChild(panel);
    return panel;
}

// The tests go from the lock to the stations without a table panel, and only then is a panel made.
// Each early return leaves before any timeline starts, so the camera stays put for a locked,
// refused or failed station.
void CampView::onStation(Station station)
{
    const StationInfo& s = kStations[station];
    GameController* controller = GameController::singleton();
    // Function 0 skips the lock test. Every row with another function also has an npc, so the
    // scripts get a name here.
    if (s.function != 0 && !controller->isFunctionUnlocked(s.function)) {
        ScriptMgr::singleton()->triggerLockedNPC(s.npc);
        return;
    }
    // Nothing opens yet: msg_S_NEW_ROULETTE_INFO shows the ticket roulette and msg_S_ROULETTE_INFO
    // the diamond one. If the network check fails, the choice stays on screen for another try.
    if (station == STATION_TICKET_ROULETTE || station == STATION_DIAMOND_ROULETTE) {
        if (!checkNetwork())
            return;
        if (station == STATION_TICKET_ROULETTE)
            GameSession::singleton()->sendNewRouletteInfo();
        else
            GameSession::singleton()->sendRouletteInfo();
        if (_roulette_sel_root)
            _roulette_sel_root->setVisible(false);
        return;
    }
    if (station == STATION_PACKAGE) {
        openInfoView();
        return;
    }
    // The camera moves for a panel that is there to take it back.
    ViewNode* panel = stationPanel(station, s.panel);
    if (!panel)
        return;
    // What the keepers were saying belongs to the camp, not to the panel coming over it.
    for (PopupDialog* bubble : _bubbles)
        if (bubble)
            bubble->setVisible(false);
    if (_roulette_bubble)
        _roulette_bubble->setVisible(false);
    if (s.opening)
        runAnimation(s.opening);
    // The market's row has no script events, so its character is animated from here, and again
    // from closeStation.
    if (station == STATION_MARKET) {
        GameController::singleton()->notifyCampNpcAnimations("market", kMarketAnims);
        panel->open();
    }
    if (station == STATION_DIARY) {
        // The diary's row has neither a closing timeline nor a close event, so closeStation would
        // have nothing to do for it.
        panel->setCloseFunction(nullptr);
        panel->open();
    }
    if (s.openEvent)
        (ScriptMgr::singleton()->*s.openEvent)();
}

void CampView::openInfoView()
{
    // Prefers the side root, then the window root, then the view itself. The callback pairs the
    // camera moves: "zoomin" when the panel opens, "zoomout" when it closes.
    engine::Node* parent = _side_root ? _side_root : (_window_root ? _window_root : this);
    hub_parts::openInfoPanel(_info_view, parent, [this](bool opened) { runAnimation(opened ? "zoomin" : "zoomout"); });
}

// Undoes what onStation started and is reached through the panel's close function. For the smithy
// that means "c2-close" and then triggerCloseSmithy; for the warehouse only the timeline
// "zoomout-2".
void CampView::closeStation(Station station)
{
    const StationInfo& s = kStations[station];
    if (s.closing)
        runAnimation(s.closing);
    if (s.closeEvent)
        (ScriptMgr::singleton()->*s.closeEvent)();
    if (station == STATION_MARKET)
        GameController::singleton()->notifyCampNpcAnimations("market", kMarketAnims);
}

void CampView::onCloseRouletteButton()
{
    if (_roulette_sel_root)
        _roulette_sel_root->setVisible(false);
}

void CampView::onOpenSub4()
{
    hub_parts::post("C_GOTO_DLC", nullptr);
}

void CampView::onEnter()
{
    BackView::onEnter();
    // Built once and shared by all instances. The handlers that override those of BackView are not
    // listed here.
    static const ViewMessage kHandlers[] = {
        { "C_CAMP_NPC_ANIM", msg_selector(CampView::msg_C_CAMP_NPC_ANIM) },
        { "C_POPUP_DIALOG", msg_selector(CampView::msg_C_POPUP_DIALOG) },
        { "S_UPDATE_DAILY", msg_selector(CampView::msg_S_UPDATE_DAILY) },
        { "S_ROULETTE_INFO", msg_selector(CampView::msg_S_ROULETTE_INFO) },
        { "S_NEW_ROULETTE_INFO", msg_selector(CampView::msg_S_NEW_ROULETTE_INFO) },
    };
    addViewMessages(this, kHandlers);
    // News is requested only with a network state other than 0. Without a battle pass the score
    // sent is 0.
    if (PlatformMgr::singleton()->getNetState() != 0) {
        BattlePass* pass = GameController::singleton()->getBattlePass();
        GameSession::singleton()->sendCheckNews(true, false, true, true, pass ? pass->getTotalScore() : 0);
    }
    // The timer advances only when update passes it the frame time, so the chatter depends on that
    // call.
    _timer->initWithDelay(5.0f, 15.0f, 0, [] { hub_parts::chatter(kChatterChance, kChatterers); });
}

// Takes back the registrations of onEnter, so that no message is delivered to a view that has left
// the scene.
void CampView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    BackView::onExit();
}

void CampView::update(float dt)
{
    BackView::update(dt);
    _timer->update(dt);
}

// The go button only calls close; the move to the hub is posted here, once the closing has ended,
// and names the camp as its origin.
void CampView::onCloseEnd(const std::string&)
{
    engine::Dictionary* from = engine::Dictionary::create();
    from->setString("from", "camp");
    hub_parts::post("C_GOTO_MAIN", from);
}

engine::Node* CampView::findEntityWithIK(unsigned ik)
{
    // The hero is the only entity of the camp. Key 0 finds nothing, even if the hero's own key
    // were 0.
    return _hero_node && ik != 0 && _hero_node->getIndexKey() == ik ? _hero_node : nullptr;
}

// Changed attributes may bring or use up skill points, so the mark on the package button is worked
// out again.
void CampView::msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload)
{
    BackView::msg_C_PLAYER_ATTRIB_CHANGE(msg, payload);
    if (RichButton* pack = _station_buttons[STATION_PACKAGE])
        pack->setNewsVisible(hub_parts::hasUnspentSkillPoints());
}

void CampView::msg_C_FUNCTION_UNLOCK(unsigned msg, engine::Ref* payload)
{
    BackView::msg_C_FUNCTION_UNLOCK(msg, payload);
    updateContent();
}

// The payload names the character in "npc" and its animations in "anim0", "anim1" and so on. With
// "ing1", "stand" and then an empty value, two are played. An unknown character or an empty list
// leaves everything as it is.
void CampView::msg_C_CAMP_NPC_ANIM(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const std::string& npc = dict->valueForKey("npc");
    SpineNode* character = nullptr;
    // The bound matters: rows beyond the characters have a null npc, and comparing a string with a
    // null pointer is undefined.
    for (int i = 0; i < kCharacterCount; ++i)
        if (npc == kStations[i].npc)
            character = _characters[i];
    if (!character)
        return;
    std::vector<std::string> anims;
    for (int i = 0; i < kMaxCharacterAnims; ++i) {
        const std::string& anim = dict->valueForKey(StringWithFormat("anim%d", i));
        if (anim.empty())
            break;
        anims.push_back(anim);
    }
    if (!anims.empty())
        character->spineAnimates(0, anims, true, -1);
}

// Looks up the bubble by the character's name in "name" and shows the text from "cont". The name
// "roulette" is not in the table and stands for the bubble at the ticket roulette. An unknown name
// shows nothing.
void CampView::msg_C_POPUP_DIALOG(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const std::string& name = dict->valueForKey("name");
    PopupDialog* bubble = name == "roulette" ? _roulette_bubble : nullptr;
    for (int i = 0; i < kCharacterCount; ++i)
        if (name == kStations[i].npc)
            bubble = _bubbles[i];
    if (bubble)
        bubble->show(dict->valueForKey("cont"), kBubbleSeconds);
}

// A value other than 0 in "nmt" sets the mail mark; 0 does not clear it. The activity part is
// optional, and a reply without "at" ends after the mail.
void CampView::msg_S_CHECK_NEWS(unsigned msg, engine::Ref* payload)
{
    BackView::msg_S_CHECK_NEWS(msg, payload);
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (_mail_button && dict->uintForKey("nmt") != 0)
        _mail_button->setNewsVisible(true);
    engine::Dictionary* activity = dict->dictForKey("at");
    if (!activity || !_activity_root)
        return;
    const int id = activity->intForKey("id");
    // The scripts are asked before the present button is touched, so a refused activity leaves the
    // earlier one in place.
    if (!ScriptMgr::singleton()->triggerCheckActivity(id))
        return;
    // A later reply puts its activity in place of the one shown.
    if (_activity_button) {
        _activity_button->removeFromParent();
        _activity_button = nullptr;
    }
    // The reply gives only the last part of the path. If that file cannot be read, the field stays
    // null and the camp shows no activity.
    _activity_button
        = RichButton::createFromCCB(StringWithFormat("ccb/object/%s", activity->valueForKey("ccb").c_str()), nullptr);
    if (!_activity_button)
        return;
    _activity_root->addChild(_activity_button);
    // The handler copies the id, so a later tap needs neither the payload nor this view.
    _activity_button->setClickHandler([id](RichButton*) {
        if (!ScriptMgr::singleton()->triggerClickActivity(id))
            hub_parts::showCode(kCodeActivityRefused);
    });
}

// Only an accepted reply passes its "ts" on to the scripts. If they refuse it, the player is shown
// code 271.
void CampView::msg_S_UPDATE_DAILY(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!hub_parts::replyAccepted(dict))
        return;
    if (!ScriptMgr::singleton()->triggerClickDaily(dict->int64ForKey("ts")))
        hub_parts::showCode(kCodeDailyRefused);
}

void CampView::msg_S_ROULETTE_INFO(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!hub_parts::replyAccepted(dict))
        return;
    // The cast covers two cases at once: no view was opened, or the file gave a view of another
    // type. In both the data is dropped.
    if (auto* roulette = dynamic_cast<RouletteView*>(openOnPanelLayer("ccb/ui/reward-backup")))
        roulette->updateWithData(dict);
}

// The ticket roulette's counterpart of msg_S_ROULETTE_INFO, with its own layout file and view
// type.
void CampView::msg_S_NEW_ROULETTE_INFO(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!hub_parts::replyAccepted(dict))
        return;
    if (auto* roulette = dynamic_cast<NewRouletteView*>(openOnPanelLayer("ccb/ui/reward")))
        roulette->updateWithData(dict);
}
