/*
 * Connects the settings panel and its language panel to the rest of the game. onAssignMember()
 * stores the named nodes of the ccb layout in the fields, and layout() then fills these in and
 * gives the buttons their handlers, which pass a tap on to the controller, the plugin, the audio
 * manager or the session. A field stays null when its node was never assigned, hence the null
 * checks before use. Deleting the role and leaving the tower go through a confirm box first.
 * Between onEnter() and onExit() both panels also listen for a back message, and they share a
 * response level in the controller, so a press claimed by one is declined by the other.
 */
#include "src/view/store/SettingView.h"

#include "mylib/common/behavior.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"
#include "src/view/frame/BackView.h"
#include "src/view/town/CodeView.h"
#include "src/view/store/FeedbackView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr float kNoticeSeconds = 3;
// The response level at which a back press counts as taken: takeBack() declines at 10 or above and
// raises the level to 10 when it accepts.
constexpr int kPanelLevel = 10;
// This and the next constant are codes for getStringWithCode(), not keys for getString().
constexpr int kCodeEmptyGiftCode = 140;
constexpr int kCodeFullReturnPower = 231;
constexpr int kFullReturnPower = 100;
// The longest gift code sent; the server refuses longer ones.
constexpr std::size_t kGiftCodeBytes = 32;

void notice(const std::string& text)
{
    FloatMessage::singleton()->add(text, kNoticeSeconds);
}

std::string text(const char* key)
{
    return NewLocalStringMgr::singleton()->getString(key);
}

// Does nothing for a null node, so layout() can call it for members that were never assigned.
void showIf(engine::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

void setLabel(engine::Label* label, const std::string& value)
{
    if (label)
        label->setString(value);
}

void onClick(RichButton* button, const RichButton::ClickHandler& handler)
{
    if (button)
        button->setClickHandler(handler);
}

// The back key at the panel level: true when the visible view takes it.
bool takeBack(ViewNode* view)
{
    // The level is tested before it is raised: at 9 a visible view accepts and sets 10, and the
    // next view to ask finds 10 and declines. A hidden view declines without touching the level,
    // which leaves the press to others.
    GameController* controller = GameController::singleton();
    if (controller->getResponseBack() >= kPanelLevel || !view->isVisible())
        return false;
    controller->setResponseBack(kPanelLevel);
    return true;
}

std::string trimmed(const std::string& s)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = s.find_first_not_of(blanks);
    // A string that is empty or all blanks has no first character to keep. Without this return,
    // substr() would get npos as its start and throw.
    if (first == std::string::npos)
        return std::string();
    // Both ends are inclusive, hence the + 1: for two spaces, "AB1" and a newline, first is 2 and
    // the last kept index is 4, so 4 - 2 + 1 = 3 characters remain.
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

} // namespace

// ---- settings panel -----------------------------------------------------------------------

SettingView::SettingView()
    : _hand_group(RadioGroup::create())
{
    // The group is not added to the panel as a child, so the view holds a reference of its own,
    // given back in the destructor.
    _hand_group->retain();
}

SettingView::~SettingView()
{
    engine::safeRelease(_hand_group);
}

void SettingView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_COMMON_BACK", msg_selector(SettingView::msg_C_COMMON_BACK) } };
    // Must be paired with removeReceiver() in onExit(), since the message center is given this
    // view as the receiver.
    addViewMessages(this, kHandlers);
}

void SettingView::onExit()
{
    // Ends the registration made in onEnter(), so that no back message reaches the panel after it
    // has left the scene.
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool SettingView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    // Members meant for another target are left to the base class.
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
// Each use tests one name and returns from the function on a match, so a node lands in one field
// at most. Names that match none fall through to the base class after the list.
#define SETTING_BIND(member, field)                                                                                    \
    if (name == member) {                                                                                              \
        VIEW_BIND_MEMBER(field, node, member);                                                                         \
        return true;                                                                                                   \
    }
    SETTING_BIND("lang_button", _lang_button)
    SETTING_BIND("up_save_button", _up_save_button)
    SETTING_BIND("down_save_button", _down_save_button)
    SETTING_BIND("del_save_button", _del_save_button)
    SETTING_BIND("escape_button", _escape_button)
    SETTING_BIND("feedback_button", _feedback_button)
    SETTING_BIND("bgm_button", _bgm_button)
    SETTING_BIND("sound_button", _sound_button)
    SETTING_BIND("effect_button", _effect_button)
    SETTING_BIND("helmet_button", _helmet_button)
    SETTING_BIND("review_button", _review_button)
    SETTING_BIND("forum_button", _forum_button)
    SETTING_BIND("games_button", _games_button)
    SETTING_BIND("topTips_button", _top_tips_button)
    SETTING_BIND("code_button", _code_button)
    SETTING_BIND("ystk_button", _ystk_button)
    SETTING_BIND("yxfw_button", _yxfw_button)
    SETTING_BIND("left_hand_button", _left_hand_button)
    SETTING_BIND("right_hand_button", _right_hand_button)
    SETTING_BIND("version_label", _version_label)
    SETTING_BIND("contact_label", _contact_label)
    SETTING_BIND("save_label", _save_label)
    SETTING_BIND("downTips_label", _down_tips_label)
    SETTING_BIND("btnTips_label", _btn_tips_label)
    SETTING_BIND("logo_root", _logo_root)
#undef SETTING_BIND
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler SettingView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

RichButton* SettingView::getButton(const std::string& member) const
{
    // Built anew on each call because it copies the current pointers. A known name still gives
    // null while its button is unassigned, and so does a name outside the table, such as
    // "ystk_button".
    const std::pair<const char*, RichButton*> buttons[] = { { "lang_button", _lang_button },
        { "up_save_button", _up_save_button }, { "down_save_button", _down_save_button },
        { "del_save_button", _del_save_button }, { "escape_button", _escape_button },
        { "feedback_button", _feedback_button }, { "bgm_button", _bgm_button }, { "sound_button", _sound_button },
        { "effect_button", _effect_button }, { "review_button", _review_button }, { "forum_button", _forum_button },
        { "games_button", _games_button }, { "topTips_button", _top_tips_button }, { "code_button", _code_button },
        { "right_hand_button", _right_hand_button }, { "left_hand_button", _left_hand_button } };
    for (const auto& b : buttons)
        if (member == b.first)
            return b.second;
    return nullptr;
}

void SettingView::layout()
{
    ViewNode::layout();
    // A name given by the caller is kept; "setting" is just the default.
    if (getName().empty())
        setName("setting");
    GameController* controller = GameController::singleton();
    GamePlugin* plugin = GamePlugin::singleton();
    const bool inTower = controller->isInTower();
    const bool endless = controller->isInEndlessMap();

    if (_lang_button) {
        _lang_button->setEnabled(false);
        _lang_button->setImage("nbutton-3-1-2.png");
        _lang_button->setClickHandler([](RichButton*) { openLangView(); });
    }

    AudioMgr* audio = AudioMgr::singleton();
    if (_bgm_button) {
        _bgm_button->setChecked(audio->isBgmEnabled());
        // The handler receives the base type. The downcast holds because the handler is set on a
        // CheckButton, and it must not be reused for a plain RichButton.
        _bgm_button->setClickHandler([](RichButton* b) {
            AudioMgr::singleton()->setBgmEnabled(static_cast<CheckButton*>(b)->getChecked());
        });
    }
    if (_sound_button) {
        _sound_button->setChecked(audio->isSoundEnabled());
        _sound_button->setClickHandler([](RichButton* b) {
            AudioMgr::singleton()->setSoundEnabled(static_cast<CheckButton*>(b)->getChecked());
        });
    }
    if (_effect_button) {
        // This switch is inverted: checked means the effect is off. The state shown here and the
        // value written by the handler must both keep the negation, or the box would show the
        // opposite of the setting.
        _effect_button->setChecked(!ViewNode::getSwitchEffect());
        _effect_button->setClickHandler(
            [](RichButton* b) { ViewNode::setSwitchEffect(!static_cast<CheckButton*>(b)->getChecked()); });
    }

    if (_code_button) {
        _code_button->setVisible(controller->getOpenExchangeCode() && !inTower);
        _code_button->setClickHandler([this](RichButton*) { openCodeDialog(); });
    }

    // Code 0 means the cloud save can be used. Any other code hides both cloud buttons, and so
    // does being in the tower.
    const int cloud = plugin->checkCloudSave();
    showIf(_save_label, !inTower);
    for (RichButton* button : { _up_save_button, _down_save_button }) {
        if (!button)
            continue;
        button->setVisible(!inTower && cloud == 0);
        button->setClickHandler([this](RichButton* b) { onCloudSave(b); });
    }
    // With the cloud unavailable the download button is hidden, so the delete button moves into
    // its place. In the tower with code 0 the delete button stays where the layout put it.
    if (cloud != 0 && _down_save_button && _del_save_button)
        _del_save_button->setPosition(_down_save_button->getPosition());

    if (_down_tips_label) {
        _down_tips_label->setVisible(false);
        _down_tips_label->setString(std::string());
    }
    if (_del_save_button) {
        _del_save_button->setVisible(true);
        _del_save_button->setClickHandler([this](RichButton*) { onDeleteRole(); });
    }
    if (_escape_button) {
        // Leaving early is offered in the tower but not on the endless map, so the handler is set
        // just for that case.
        const bool escape = inTower && !endless;
        _escape_button->setVisible(escape);
        if (escape)
            _escape_button->setClickHandler([this](RichButton*) { onEscape(); });
    }
    if (_feedback_button) {
        _feedback_button->setText(text("useful_015"));
        _feedback_button->setClickHandler([](RichButton*) { FeedbackView::show(); });
    }

    for (RadioButton* hand : { _left_hand_button, _right_hand_button })
        if (hand)
            _hand_group->addRadioButton(hand);
    if (_right_hand_button)
        _right_hand_button->setChecked(true);

    setLabel(_version_label, FormatFirstValue(text("launch_002"), PlatformMgr::singleton()->getDisplayVersion()));
    setLabel(_contact_label, plugin->getContact());

    struct Link {
        RichButton* button;
        const char* key;
        bool shown;
        void (GamePlugin::*go)();
    };
    // Each row pairs a button with its text key, whether the plugin supports the feature, and the
    // plugin method to call. A new link needs one more row here.
    const Link links[] = { { _review_button, "useful_158", plugin->canReview(), &GamePlugin::gotoReview },
        { _forum_button, "useful_159", plugin->haveForum(), &GamePlugin::openForum },
        { _games_button, "useful_199", plugin->haveMiniGames(), &GamePlugin::openMiniGames } };
    for (const Link& link : links) {
        if (!link.button)
            continue;
        link.button->setText(text(link.key));
        link.button->setVisible(link.shown);
        // The method pointer is copied so that the handler can capture it by value. The links
        // array is local to layout() and is gone by the time a button is tapped.
        auto go = link.go;
        link.button->setClickHandler([go](RichButton*) { (GamePlugin::singleton()->*go)(); });
    }

    setLabel(_btn_tips_label, text("useful_208"));
    showIf(_top_tips_button, false);
    onClick(_ystk_button, [](RichButton*) {
        GamePlugin* p = GamePlugin::singleton();
        p->openWebUrl(p->getYinSiUrl());
    });
    onClick(_yxfw_button, [](RichButton*) {
        GamePlugin* p = GamePlugin::singleton();
        p->openWebUrl(p->getUserUrl());
    });
}

void SettingView::onCloudSave(RichButton* button)
{
    if (!BackView::checkNetwork())
        return;
    GamePlugin* plugin = GamePlugin::singleton();
    // Asked again at the tap, because the answer may have changed since layout() showed the
    // buttons.
    const int code = plugin->checkCloudSave();
    if (code == 0) {
        // Both cloud buttons share this handler, so any button other than the upload one starts a
        // download.
        if (button == _up_save_button)
            plugin->uploadSave();
        else
            plugin->downloadSave();
        return;
    }
    // Codes 1 and 8 end without a notice; any other nonzero code shows its text.
    if (code != 1 && code != 8)
        notice(NewLocalStringMgr::singleton()->getStringWithCode(code));
}

void SettingView::onDeleteRole()
{
    // The box is modal: the panel stays until it is answered.
    MessageView::showWithConfirmCancel(
        text("setting_002"), "",
        [this] {
            // The panel closes whether or not the network check passes, but the deletion is sent
            // only when it does.
            close();
            if (BackView::checkNetwork())
                GameSession::singleton()->sendDeleteRole();
        },
        nullptr, "", "", true);
}

void SettingView::onEscape()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    // At a return power of 100 or more the request is refused with a notice and no box is shown;
    // at 99 the box opens. Without a player this check is skipped.
    if (player && player->getReturnPower() >= kFullReturnPower) {
        notice(NewLocalStringMgr::singleton()->getStringWithCode(kCodeFullReturnPower));
        return;
    }
    MessageView::showWithConfirmCancel(
        text("setting_001"), "",
        [this] {
            // The player is fetched again rather than captured, since it may have changed while
            // the box was open. Its running behaviors are stopped before the return to the city
            // begins.
            if (MyPlayer* hero = GameController::singleton()->getMyPlayer())
                if (BehaviorChain* chain = hero->getBehaviorChain())
                    chain->stopAllBehaviors();
            // Set before close(), so the function is already in place when closing ends. The
            // return to the city is thus tied to the end of the closing and does not run inside
            // this handler.
            setCloseEndFunction([] { GameController::singleton()->dealReturnCity(RETURN_WAY_SETTINGS); });
            close();
        },
        nullptr, "", "", true);
}

void SettingView::openCodeDialog()
{
    // The dialog stays open while the code is judged; the controller closes it once the gift is given.
    CodeView::showCodeView(NewLocalStringMgr::singleton()->getString("useful_162"), "",
        [](const std::string& typed) { return sendGiftCode(typed); });
}

bool SettingView::sendGiftCode(const std::string& typed)
{
    // Trimming comes before the cut so that leading blanks do not use up any of the 32 bytes. An
    // input of blanks alone becomes empty and is caught below.
    const std::string code = CutUTF8Bytes(trimmed(typed), kGiftCodeBytes);
    if (code.empty()) {
        notice(NewLocalStringMgr::singleton()->getStringWithCode(kCodeEmptyGiftCode));
        return false;
    }
    GameSession::singleton()->sendExchangeInfo(code);
    return false;
}

ViewNode* SettingView::openLangView()
{
    GameView* root = GameView::singleton();
    LangView* view = LangView::createFromCCB("ccb/ui/setting-1", nullptr);
    // Without a root view or a loaded panel nothing is shown and the caller gets null.
    if (!root || !view)
        return nullptr;
    view->setName("lang");
    view->setAutoRemove(true);
    view->setPosition(root->getCenter());
    view->open();
    root->addSubView(view, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    return view;
}

void SettingView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    if (takeBack(this))
        close();
}

// ---- language panel -----------------------------------------------------------------------

LangView* LangView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<LangView>(file, owner, "LangView");
}

// The number is the tag that layout() puts on a button, not the button's position: choose() turns
// tag 4 into "-jp" wherever that button stands.
const char* LangView::suffixOfNumber(int number)
{
    switch (number) {
    case 2:
        return "-zhs";
    case 3:
        return "-zht";
    case 4:
        return "-jp";
    case 5:
        return "-kr";
    default:
        return "-en";
    }
}

void LangView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_POPUP_BACK", msg_selector(LangView::msg_C_POPUP_BACK) } };
    addViewMessages(this, kHandlers);
}

void LangView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool LangView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    // The prefix is 12 characters long, so a size of 13 leaves exactly one digit at index 12.
    // "lang_button_3" fills slot 3, while "lang_button_7" fails the range check below and goes to
    // the base class.
    if (target == this && name.compare(0, 12, "lang_button_") == 0 && name.size() == 13) {
        const int index = name[12] - '0';
        if (index >= 0 && index < kButtons) {
            RichButton* button = nullptr;
            VIEW_BIND_MEMBER(button, node, "lang_button_%d");
            _lang_buttons[index] = button;
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler LangView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void LangView::layout()
{
    ViewNode::layout();
    const std::string lang = text("lang");
    // Each row lists language numbers by button position. With "zhs" the second row applies:
    // button 0 gets tag 2, the image nbutton-3-1-2.png and, when chosen, the suffix "-zhs".
    // Languages not tested below use the last row, which is in plain number order. A row must hold
    // each number from 1 to 5 once, or a language would be missing from the panel.
    static const int kOrders[][kButtons] = { { 4, 1, 2, 3, 5 }, { 2, 1, 4, 3, 5 }, { 3, 1, 2, 4, 5 }, { 1, 2, 3, 4, 5 } };
    const int* order = kOrders[3];
    if (lang == "jp" || lang == "kr")
        order = kOrders[0];
    else if (lang == "zhs")
        order = kOrders[1];
    else if (lang == "zht")
        order = kOrders[2];
    for (int i = 0; i < kButtons; ++i) {
        RichButton* button = _lang_buttons[i];
        ENGINE_ASSERT(button, "lang_button_%d");
        if (!button)
            continue;
        button->setTag(order[i]);
        button->setImage(StringWithFormat("nbutton-3-1-%d.png", order[i]));
        button->setClickHandler([this](RichButton* b) { choose(b); });
    }
}

void LangView::choose(RichButton* button)
{
    // One language per panel: a second tap before the restart would restart the game again.
    if (_chosen)
        return;
    _chosen = true;
    engine::Dictionary* payload = engine::Dictionary::create();
    // The receiver of C_RESET_LANG gets the suffix, not the number: tag 3 is sent as "-zht".
    payload->setString("lang", suffixOfNumber(button->getTag()));
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_RESET_LANG"), payload);
    close();
}

void LangView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // The same claim as in takeBack(), made for the popup message: a level of 10 or a hidden panel
    // declines, otherwise the level is raised before closing.
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    controller->setResponseBack(kPanelLevel);
    close();
}
