/*
 * Takes the player from login to the first scene. Laying out the screen asks the plugin for a
 * login; the C_LOGIN message brings the answer, and its handler loads the save and puts the hero
 * in place. The start control then leaves by posting C_GOTO_MAIN or C_GOTO_CREATE, depending on
 * the save. Two flags keep the order: _logged_in lets one accepted reply through and holds the
 * start back until then, _started allows one departure.
 */
#include "src/view/town/LaunchView.h"

#include "engine/sprite.h"
#include "engine/value.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// Names the login's veil: askLogin puts it up and the C_LOGIN handler takes it down with the same
// number, so the two must agree.
constexpr unsigned kLoginVeil = 4;

void post(const char* name, engine::Ref* payload)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
}

} // namespace

LaunchView* LaunchView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<LaunchView>(file, owner, "LaunchView");
}

void LaunchView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_LOGIN", msg_selector(LaunchView::msg_C_LOGIN) } };
    addViewMessages(this, kHandlers);
}

void LaunchView::onExit()
{
    unscheduleUpdate();
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool LaunchView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        // The three roots are plain nodes, so they share one branch without a cast; the layout's
        // inland_root lands in _notice_root.
        if (name == "inland_root" || name == "logo_root" || name == "hero_root") {
            engine::Node** field = name == "inland_root" ? &_notice_root
                : name == "logo_root"                    ? &_logo_root
                                                         : &_hero_root;
            *field = node;
            ENGINE_ASSERT(*field, name.c_str());
            return true;
        }
        if (name == "version_label") {
            VIEW_BIND_MEMBER(_version_label, node, "version_label");
            return true;
        }
        if (name == "govBtn_icp") {
            VIEW_BIND_MEMBER(_filing_button, node, "govBtn_icp");
            return true;
        }
        if (name == "page12Btn") {
            VIEW_BIND_MEMBER(_age_button, node, "page12Btn");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler LaunchView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onStartEvent")
        return [this](engine::Ref* sender, engine::Control::EventType event) { onStartEvent(sender, int(event)); };
    return ViewNode::onResolveControlSelector(target, name);
}

void LaunchView::layout()
{
    ViewNode::layout();
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    if (_notice_root)
        _notice_root->setVisible(true);
    if (_version_label) {
        const std::string text = FormatFirstValue(strings->getString("launch_002"),
            PlatformMgr::singleton()->getDisplayVersion());
        _version_label->setString(FormatString(text));
    }
    if (_logo_root) {
        if (engine::Sprite* logo = engine::Sprite::create(strings->getResourceWithSuffix("image/ui/gamelogo.png")))
            _logo_root->addChild(logo);
    }
    askLogin();
    if (_filing_button) {
        _filing_button->setClickHandler([](RichButton*) {
            // Read at the tap and not during layout; an empty address opens nothing.
            const std::string url = AppSettings::singleton()->getString("links", "filing", "");
            if (!url.empty())
                GamePlugin::singleton()->openWebUrl(url);
        });
    }
    if (_age_button) {
        _age_button->setClickHandler([](RichButton*) {
            NewLocalStringMgr* texts = NewLocalStringMgr::singleton();
            MessageView::showWithClose(texts->getString("govtips_age"), texts->getString("warning"), nullptr, "", true);
        });
    }
}

void LaunchView::askLogin()
{
    Veil::singleton()->setEnabled(true, kLoginVeil, -1, true);
    GamePlugin::singleton()->login();
}

void LaunchView::msg_C_LOGIN(unsigned, engine::Ref* payload)
{
    // Comes down before any check, so a refused or malformed reply does not leave the veil up and
    // the player can try again with the start control.
    Veil::singleton()->setEnabled(false, kLoginVeil, 60, false);
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // A second accepted reply stops here; otherwise it would load the save again and add another
    // hero.
    if (dict->intForKey("r") != 0 || _logged_in)
        return;
    _logged_in = true;
    GameController* controller = GameController::singleton();
    // The save is read before the player is used, and the result decides both the skin below and
    // where onStartEvent goes.
    _has_save = controller->loadGame();
    if (!_has_save)
        controller->initNamePool();
    controller->beginFangChenMiTimer();
    MyPlayer* player = controller->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(player);
    player->setDirection(Direction::UP);
    player->setState(UnitState::STAND);
    _hero_node = HeroNode::createWithHero(player);
    if (_hero_node && _hero_root)
        _hero_root->addChild(_hero_node);
    if (!_has_save) {
        player->initNewData();
        // Seven entries of 1, the same length of list that the leaderboard's detail window passes
        // for a body.
        if (_hero_node)
            _hero_node->updateBaseSkin(std::vector<int>(7, 1));
    }
    if (_hero_node)
        _hero_node->animateWithState(true, 1.0f);
}

void LaunchView::onStartEvent(engine::Ref*, int)
{
    // A tap before login asks again instead of being lost, and leaves _started false so that a
    // later tap can still depart.
    if (!_logged_in) {
        askLogin();
        return;
    }
    if (_started)
        return;
    _started = true;
    engine::Dictionary* go = engine::Dictionary::create();
    if (_has_save) {
        // Only this branch closes the view and names where the player came from. The delay travels
        // as text: %f turns 0.7 into 0.700000.
        close();
        go->setString("delay", StringWithFormat("%f", 0.7));
        go->setString("from", "launch");
        post("C_GOTO_MAIN", go);
    } else {
        runAnimationCover("creat");
        go->setString("delay", StringWithFormat("%f", 0.5));
        post("C_GOTO_CREATE", go);
    }
}
