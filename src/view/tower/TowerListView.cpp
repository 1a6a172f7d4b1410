/*
 * Fills the tower buttons from the map templates and turns a tap into a request to enter a map.
 * onEnter subscribes to the messages and tells the scripts that the list is shown; layout then
 * gives each bound button its map, visibility and handler. A normal tap runs straight into
 * enterTower, while a hard tap goes to the server and reaches enterTower through
 * msg_S_REQUEST_DIFFICULT. Both paths share _chosen, which enterTower sets and nothing here
 * clears, so a window that has entered a map is spent.
 */
#include "src/view/tower/TowerListView.h"

#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/RecordKeys.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr int kHardTowers = 11;
constexpr int kCodeNoTower = 99;
constexpr int kCodeNoNetwork = 7;
constexpr int kCodeNoMap = 2;
// Script answers from this id on name a map of their own.
constexpr int kScriptMapBase = 2000;

// The server's answer to a hard tower.
const RecordKey kDifficultKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "mid", RecordKind::INT, 0, UINT32_MAX, 0 },
};

void showCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

} // namespace

TowerListView* TowerListView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<TowerListView>(file, owner, "TowerListView");
}

// Binds layout nodes to slots by name: "hard_button_3" goes to _hard_buttons[3]. Slots end at 9,
// so "tower_button_10" matches nothing and falls through to the base class, as do names meant for
// another target. Returning true tells the reader that the name was taken.
bool TowerListView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        for (int i = 0; i < kSlots; ++i) {
            if (name == StringWithFormat("tower_button_%d", i)) {
                // The cast gives null if the layout uses another node class under this name, which
                // the assertion reports.
                _tower_buttons[i] = dynamic_cast<RichButton*>(node);
                ENGINE_ASSERT(_tower_buttons[i], name.c_str());
                return true;
            }
            if (name == StringWithFormat("hard_button_%d", i)) {
                _hard_buttons[i] = dynamic_cast<RichButton*>(node);
                ENGINE_ASSERT(_hard_buttons[i], name.c_str());
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler TowerListView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void TowerListView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_REQUEST_DIFFICULT", msg_selector(TowerListView::msg_S_REQUEST_DIFFICULT) },
        { "C_COMMON_BACK", msg_selector(TowerListView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
    ScriptMgr::singleton()->triggerTowerList();
}

void TowerListView::onExit()
{
    // Undoes the subscription of onEnter, so that no message is delivered to a window that has
    // left the scene.
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void TowerListView::fillButton(RichButton* button, unsigned mapID, int maxFloor)
{
    if (!button)
        return;
    MapTemplate* tmpl = EntityMgr::singleton()->getTemplate<MapTemplate>(mapID);
    if (!tmpl) {
        // With no template the button is hidden and its tag is 0, the value that chooseNormal and
        // chooseHard refuse.
        button->setTag(0);
        button->setVisible(false);
        return;
    }
    button->setTag(int(mapID));
    // A tower on floor 20 stays hidden while the player's highest floor is 19 and appears at 20.
    button->setVisible(tmpl->getFloor() <= maxFloor);
    button->setText(StringWithFormat("%s  %s", tmpl->getFloorName().c_str(), tmpl->getName().c_str()));
}

// Map ids step by ten: slot 0 is map 1 and slot 9 is map 91, with hard towers at 101 to 191. Slots
// that the layout did not bind are skipped. Running it again refreshes the buttons from the
// player's current state.
void TowerListView::layout()
{
    ViewNode::layout();
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    const int maxFloor = player ? player->getMaxFloor() : 0;
    const bool hard = controller->isFunctionUnlocked(kHardTowers);
    for (int i = 0; i < kSlots; ++i) {
        if (RichButton* button = _tower_buttons[i]) {
            fillButton(button, unsigned(1 + 10 * i), maxFloor);
            button->setClickHandler([this](RichButton* b) { chooseNormal(b); });
        }
        if (RichButton* button = _hard_buttons[i]) {
            if (hard) {
                fillButton(button, unsigned(101 + 10 * i), maxFloor);
                button->setClickHandler([this](RichButton* b) { chooseHard(b); });
            } else {
                button->setVisible(false);
            }
        }
    }
}

void TowerListView::enterTower(unsigned mapID)
{
    // One tower per window: a second tap while it closes enters nothing more.
    if (_chosen)
        return;
    // Set before the scripts run, so a call that comes back here meanwhile returns at once.
    _chosen = true;
    const int answer = ScriptMgr::singleton()->triggerEnteringTower(mapID);
    // An answer of 2005 replaces the map with 2005; 1999 or less keeps mapID.
    const unsigned map = answer >= kScriptMapBase ? unsigned(answer) : mapID;
    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("map", StringWithFormat("%u", map));
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_ENTER_TOWER"), go);
    close();
}

void TowerListView::chooseNormal(RichButton* button)
{
    if (!button || button->getTag() <= 0) {
        showCode(kCodeNoTower);
        return;
    }
    enterTower(unsigned(button->getTag()));
}

void TowerListView::chooseHard(RichButton* button)
{
    // Stops a tap before the server is asked again once a map has been entered.
    if (_chosen)
        return;
    if (!button || button->getTag() <= 0) {
        showCode(kCodeNoTower);
        return;
    }
    if (PlatformMgr::singleton()->getNetState() == 0) {
        NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
        MessageView::showWithClose(
            strings->getStringWithCode(kCodeNoNetwork), strings->getString("prompt"), nullptr, "", true);
        return;
    }
    // The window stays open until the reply. If several replies arrive, only the first gets past
    // the _chosen test in enterTower.
    GameSession::singleton()->sendRequestDifficult(unsigned(button->getTag()));
}

void TowerListView::msg_S_REQUEST_DIFFICULT(unsigned, engine::Ref* reply)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(reply);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader record(dict, "hard tower", kDifficultKeys);
    const int code = record.intValue("r");
    // A refusal shows its message and leaves _chosen unset, so the player can still pick another
    // tower.
    if (code != 0) {
        showCode(code);
        return;
    }
    const unsigned map = record.uintValue("mid");
    // The answer must name a map this game has.
    if (map == 0 || !EntityMgr::singleton()->getTemplate<MapTemplate>(map)) {
        showCode(kCodeNoMap);
        return;
    }
    enterTower(map);
}

void TowerListView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    // The value 10 fails the test above, so another handler with the same test ignores this key
    // press.
    controller->setResponseBack(10);
    close();
}
