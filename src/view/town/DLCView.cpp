#include "src/view/town/DLCView.h"

#include <memory>

#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapTemplate.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/town/HubParts.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// Script answers from this id on name a map of their own.
constexpr int kFirstScriptMap = 2000;
// A bad argument: the server accepted without a map.
constexpr int kCodeBadArgument = 2;

} // namespace

DLCView* DLCView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<DLCView>(file, owner, "DLCView");
}

DLCView::~DLCView() = default;

bool DLCView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return BackView::onAssignMember(target, name, node);
    if (name == "back_button") {
        VIEW_BIND_MEMBER(_back_button, node, "back_button");
        return true;
    }
    if (name == "info_button") {
        VIEW_BIND_MEMBER(_info_button, node, "info_button");
        return true;
    }
    if (name == "enter_button") {
        VIEW_BIND_MEMBER(_enter_button, node, "enter_button");
        return true;
    }
    if (name == "hero_root") {
        _hero_root = node;
        ENGINE_ASSERT(node, "hero_root");
        return true;
    }
    return BackView::onAssignMember(target, name, node);
}

void DLCView::layout()
{
    BackView::layout();
    _hero_node = hub_parts::standHero(_hero_root, Direction::DOWN);
    if (_back_button) {
        _back_button->setClickHandler([this](RichButton*) {
            engine::Dictionary* from = engine::Dictionary::create();
            from->setString("from", "dlc");
            leaveWith("C_GOTO_CAMP", from);
        });
    }
    if (_info_button) {
        _info_button->setNewsVisible(hub_parts::hasUnspentSkillPoints());
        _info_button->setClickHandler([this](RichButton*) {
            hub_parts::openInfoPanel(_info_view, _window_root ? _window_root : this, nullptr);
        });
    }
    if (_enter_button) {
        const unsigned map = GameController::singleton()->getDLCMapID();
        _enter_button->setText(NewLocalStringMgr::singleton()->getString(StringWithFormat("map_%u", map).c_str()));
        _enter_button->setClickHandler([this](RichButton*) {
            if (!checkNetwork())
                return;
            MyPlayer* player = GameController::singleton()->getMyPlayer();
            GameSession::singleton()->sendRequestDLC(
                GameController::singleton()->getDLCMapID(), player ? player->getLevel() : 0);
        });
    }
}

void DLCView::onEnter()
{
    BackView::onEnter();
    static const ViewMessage kHandlers[] = { { "S_REQUEST_DLC", msg_selector(DLCView::msg_S_REQUEST_DLC) } };
    addViewMessages(this, kHandlers);
}

engine::Node* DLCView::findEntityWithIK(unsigned ik)
{
    return _hero_node && ik != 0 && _hero_node->getIndexKey() == ik ? _hero_node : nullptr;
}

void DLCView::leaveWith(const char* message, engine::Dictionary* payload)
{
    if (_leaving)
        return;
    _leaving = true;
    payload->retain();
    std::shared_ptr<engine::Dictionary> held(payload, [](engine::Dictionary* d) { d->release(); });
    const std::string name = message;
    setCloseEndFunction([name, held] { hub_parts::post(name.c_str(), held.get()); });
    close();
}

void DLCView::msg_S_REQUEST_DLC(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!hub_parts::replyAccepted(dict))
        return;
    unsigned map = dict->uintForKey("mid");
    if (map == 0) {
        hub_parts::showCode(kCodeBadArgument);
        return;
    }
    const int chosen = ScriptMgr::singleton()->triggerEnteringTower(map);
    if (chosen >= kFirstScriptMap) {
        map = unsigned(chosen);
    } else if (!EntityMgr::singleton()->getTemplate<MapTemplate>(map)) {
        // The server's map stands when the scripts keep it: one the game has no floor for is no way in.
        hub_parts::showCode(kCodeBadArgument);
        return;
    }
    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("map", StringWithFormat("%u", map));
    go->setString("first", "1");
    leaveWith("C_GOTO_TOWER", go);
}
