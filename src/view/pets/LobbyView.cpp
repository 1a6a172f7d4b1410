/*
 * Finds the first contract item in the bag, shows it in the slot and turns a tap on the slot into
 * a summon whose show lasts three seconds. GameController decides the outcome; on success the slot
 * holds the pet until a delayed action restores the contract. _summon_end is both the handle of
 * that action and the flag that blocks a second summon. Package changes refresh the slot by
 * message, and leaving the scene drops the pending action.
 */
#include "src/view/pets/LobbyView.h"

#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/GameDefine.h"
#include "src/model/world/Pet.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/tower/MonsterNode.h"
#include "src/view/pets/PetListView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// An item counts as a contract by its template's usage value, not by its own id.
constexpr int kContractUsage = 12;
constexpr float kSummonSeconds = 3.0f;

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

} // namespace

// ---- the contract slot ----------------------------------------------------------------------------

SummonButton::~SummonButton() = default;

void SummonButton::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    RichButton::onExit();
}

bool SummonButton::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "pet_root") {
        _pet_root = node;
        ENGINE_ASSERT(_pet_root, "pet_root");
        return true;
    }
    return RichButton::onAssignMember(target, name, node);
}

void SummonButton::updateWithContract(Item* item)
{
    if (item) {
        // onSummon sends this id, so it has to match the item shown. The empty slot sets it to 0
        // and disables the button.
        _contract_id = item->getTemplateID();
        // Without a template the name is left empty, while the icon still comes from the id.
        ItemTemplate* temp = item->getTemplate();
        setText(temp ? temp->getBasicName() : std::string());
        setImage(ResMgr::getAssetIconName(GameAsset(ASSET_ITEM, _contract_id, 1)));
        setEnabled(true);
    } else {
        _contract_id = 0;
        setText(NewLocalStringMgr::singleton()->getString("useful_075"));
        setImage("image/icon/item-999951.png");
        setEnabled(false);
    }
}

void SummonButton::updatePet(Pet* pet)
{
    if (!_pet_root)
        return;
    if (!pet) {
        _pet_root->removeAllChildren();
        return;
    }
    // A model is added without removing an earlier one, so the root must be emptied with a null
    // pet before the next summon. The end of the show does that.
    if (PetNode* model = PetNode::createWithPet(pet, 1.0f)) {
        model->animateWithState(true, 1.0f);
        _pet_root->addChild(model);
    }
}

// ---- the hall -------------------------------------------------------------------------------------

void LobbyView::onEnter()
{
    BackView::onEnter();
    // Needed for update to run each frame and move the timer on; onExit stops it again.
    scheduleUpdate();
    static const ViewMessage kHandlers[] = {
        { "C_PACKAGE_CHANGE", msg_selector(LobbyView::msg_C_PACKAGE_CHANGE) },
    };
    addViewMessages(this, kHandlers);
}

void LobbyView::onExit()
{
    unscheduleUpdate();
    MsgCenter::singleton()->removeReceiver(this);
    // A summon still playing ends with the hall; the veil's own countdown lets go of the touches.
    if (_summon_end) {
        // Stopping the action keeps its closing steps from running on a hall that has left the
        // scene. The null afterwards lets onSummon work again if the hall is entered once more.
        _summon_end->stopAllActions();
        _summon_end->removeFromParent();
        _summon_end = nullptr;
    }
    BackView::onExit();
}

void LobbyView::update(float dt)
{
    BackView::update(dt);
    if (_timer)
        _timer->update(dt);
}

// Expands to an if that returns from the function around it, so it fits only where name and node
// are in scope and the result is a bool.
#define LOBBY_BIND(member, field)                                                                                      \
    if (name == member) {                                                                                              \
        VIEW_BIND_MEMBER(field, node, member);                                                                         \
        return true;                                                                                                   \
    }

bool LobbyView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        LOBBY_BIND("back_button", _back_button)
        LOBBY_BIND("info_button", _info_button)
        LOBBY_BIND("list_button", _list_button)
        LOBBY_BIND("summon_button", _summon_button)
        if (name == "hero_root") {
            _hero_root = node;
            ENGINE_ASSERT(_hero_root, "hero_root");
            return true;
        }
    }
    return BackView::onAssignMember(target, name, node);
}

engine::MenuHandler LobbyView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return BackView::onResolveMenuSelector(target, name);
}

engine::TimelineCallback LobbyView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return BackView::onResolveTimelineCallback(target, name);
}

engine::ControlHandler LobbyView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return BackView::onResolveControlSelector(target, name);
}

void LobbyView::layout()
{
    BackView::layout();
    MyPlayer* p = player();
    if (_hero_root && p) {
        // This turns the player object itself, not just its picture; turnHero later changes the
        // same direction.
        p->setDirection(Direction::UP);
        _hero = HeroNode::createWithHero(p);
        if (_hero) {
            _hero->setName("myplayer");
            _hero_root->addChild(_hero);
        }
    }
    if (_back_button)
        _back_button->setClickHandler([this](RichButton*) { close(); });
    if (_info_button) {
        // The mark for unspent skill points is worked out once, when the layout is built.
        _info_button->setNewsVisible(p && p->getAvailableSkillPoint() > 0);
        _info_button->setClickHandler([this](RichButton*) { onInfo(); });
    }
    if (_summon_button)
        _summon_button->setClickHandler([this](RichButton*) { onSummon(); });
    if (_list_button)
        _list_button->setClickHandler([this](RichButton*) { onList(); });
    updateSummonContent();
}

void LobbyView::onCloseEnd(const std::string& name)
{
    BackView::onCloseEnd(name);
    // The change of scene waits for the end of the close timeline, so the animation is seen in
    // full. The timeline's name is not looked at.
    GameController::singleton()->gotoCamp("lobby");
}

engine::Node* LobbyView::findEntityWithIK(unsigned ik)
{
    MyPlayer* p = player();
    // The hero is the one entity this screen can find, so any other key gives null.
    return _hero && p && p->getIndexKey() == ik ? _hero : nullptr;
}

void LobbyView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    updateSummonContent();
}

void LobbyView::updateSummonContent()
{
    MyPlayer* p = player();
    if (!_summon_button || !p)
        return;
    // Items without a template are passed over. With several contracts in the bag the first one
    // found fills the slot, and with none the slot gets null and shows as empty.
    engine::RefVector<Item> contracts = p->findItemsWithFilter([](Item* item) {
        ItemTemplate* temp = item->getTemplate();
        return temp && temp->getUsage() == kContractUsage;
    });
    _summon_button->updateWithContract(contracts.empty() ? nullptr : contracts.at(0));
}

void LobbyView::turnHero(int direction)
{
    if (MyPlayer* p = player())
        p->setDirection(Direction(direction));
    // The direction is set on the player first; the animation is then started again so the hero is
    // redrawn with it.
    if (_hero)
        _hero->animateWithState(true, 1.0f);
}

void LobbyView::onInfo()
{
    // The panel is made at the first tap and reused, so its callbacks are set just once. The hero
    // turns down shortly after it opens and back up after it closes.
    if (!_info_view) {
        _info_view = MainInfoView::create();
        if (!_info_view)
            return;
        (_window_root ? _window_root : this)->addChild(_info_view);
        _info_view->setOpenCall([this](ViewNode*) { delayAction(0.1f, [this] { turnHero(int(Direction::DOWN)); }); });
        _info_view->setCloseCall([this](ViewNode*) { delayAction(0.1f, [this] { turnHero(int(Direction::UP)); }); });
    }
    // The sub view is chosen before opening, so every tap starts on the same one, whatever was
    // shown last.
    _info_view->setCurrentSubView("pack");
    _info_view->open();
}

void LobbyView::onSummon()
{
    // While a show is playing, further taps are dropped.
    if (!_summon_button || _summon_end)
        return;
    Pet* pet = nullptr;
    const int code = GameController::singleton()->feedbackSummonPet(_summon_button->getContractID(), &pet);
    // These two results end the tap without a message; other failures are floated as text.
    if (code == 1 || code == 8)
        return;
    if (code != 0) {
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
        return;
    }
    _summon_button->updatePet(pet);
    _summon_button->runAnimationCover("show");
    // The delayed action below switches the same veil bit off, so both calls must use the same
    // constant.
    Veil::singleton()->setEnabled(true, kSummonVeilBit, 60.0f, false);
    _summon_end = delayAction(kSummonSeconds, [this] {
        // Cleared first, since the action has done its work and the handle must not outlive it.
        _summon_end = nullptr;
        GameController::singleton()->notifyPackageChange();
        Veil::singleton()->setEnabled(false, kSummonVeilBit, 60.0f, false);
        // The contract just used may have been the last one, so the slot is filled again from the
        // bag.
        updateSummonContent();
        _summon_button->updatePet(nullptr);
        _summon_button->runAnimation("open");
    });
}

void LobbyView::onList()
{
    MyPlayer* p = player();
    // With no owned pet a message takes the place of an empty list.
    if (!p || p->getOwnPetCount() <= 0) {
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(273), 3.0f);
        return;
    }
    ViewNode* list = ViewNode::createFromCCB("ccb/ui/pet-list", nullptr);
    if (!list)
        return;
    // The list removes itself when it closes, so no pointer to it is kept and each tap builds a
    // new one.
    list->setAutoRemove(true);
    (_window_root ? _window_root : this)->addChild(list);
}
