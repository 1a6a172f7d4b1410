/*
 * Fills a strip of labels with the player's figures and a clock. While the view is in the scene,
 * update() rewrites only the clock, and the attribute and bag messages call updateContent to
 * refresh the rest. onAssignMember binds the labels by name when the layout is read, and the code
 * that writes to them skips any that are absent.
 */
#include "src/view/tower/IPhoneXView.h"

#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Task.h"
#include "src/view/frame/ViewMessages.h"

namespace
{
// The order must match RichIndex, since onAssignMember uses one index for both: "def_value" is
// entry 5, as is DEF. A swapped pair would show values under the wrong label, and a missing name
// would let the loop up to RICH_COUNT read past the end.
const char* const kRichNames[] = { "atk_value", "fire_atk_value", "cold_atk_value", "poison_atk_value",
    "light_atk_value", "def_value", "fire_def_value", "cold_def_value", "poison_def_value", "light_def_value" };

std::string clockText()
{
    LocalTime* clock = LocalTime::singleton();
    // Hours and minutes with leading zeros, such as 09:05.
    return clock->formatTimeString(clock->getCurrentTimestamp(), "%H:%M");
}
} // namespace

IPhoneXView* IPhoneXView::create()
{
    return engine::createWithInit<IPhoneXView>();
}

IPhoneXView* IPhoneXView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<IPhoneXView>(file, owner, "IPhoneXView");
}

void IPhoneXView::onEnter()
{
    ViewNode::onEnter();
    // Without this, update() would not be called and the clock would change only when a message
    // arrives. onExit takes it back.
    scheduleUpdate();
    static const ViewMessage kHandlers[]
        = { { "C_PLAYER_ATTRIB_CHANGE", msg_selector(IPhoneXView::msg_C_PLAYER_ATTRIB_CHANGE) },
              { "C_PACKAGE_CHANGE", msg_selector(IPhoneXView::msg_C_PACKAGE_CHANGE) } };
    addViewMessages(this, kHandlers);
}

void IPhoneXView::onExit()
{
    unscheduleUpdate();
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void IPhoneXView::update(float dt)
{
    ViewNode::update(dt);
    if (_time_label)
        _time_label->setString(clockText());
}

void IPhoneXView::layout()
{
    ViewNode::layout();
    // The messages only report changes, so the first values have to be filled in here.
    updateContent();
}

bool IPhoneXView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        for (int i = 0; i < RICH_COUNT; ++i) {
            if (name == kRichNames[i]) {
                // A node of another type makes the cast give null, and the assertion then names
                // the member at fault.
                _values[i] = dynamic_cast<RichLabel*>(node);
                ENGINE_ASSERT(_values[i], kRichNames[i]);
                return true;
            }
        }
        // The table holds the addresses of the member pointers, so a match writes straight into
        // the member. A new plain label needs only one more entry here.
        const std::pair<const char*, engine::Label**> labels[]
            = { { "id_value", &_id_value }, { "pack_space_label", &_pack_space_label },
                  { "score_label", &_score_label }, { "time_label", &_time_label } };
        for (const auto& l : labels) {
            if (name == l.first) {
                *l.second = dynamic_cast<engine::Label*>(node);
                ENGINE_ASSERT(*l.second, l.first);
                return true;
            }
        }
        if (name == "info_root") {
            VIEW_BIND_MEMBER(_info_root, node, "info_root");
            return true;
        }
        if (name == "fire_root") {
            VIEW_BIND_MEMBER(_fire_root, node, "fire_root");
            return true;
        }
    }
    // Names not matched above, and members meant for another target, are left to the base class.
    return ViewNode::onAssignMember(target, name, node);
}

void IPhoneXView::msg_C_PLAYER_ATTRIB_CHANGE(unsigned, engine::Ref*)
{
    updateContent();
}

void IPhoneXView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    updateContent();
}

void IPhoneXView::setRich(int index, const std::string& text)
{
    // Only a missing label is tolerated; the index itself is not checked and must be below
    // RICH_COUNT.
    if (_values[index])
        _values[index]->setString(text);
}

void IPhoneXView::updateContent()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player) {
        // Without a player the whole block is hidden and the label texts stay as they were. The
        // next call that finds a player shows the block again and rewrites them.
        if (_info_root)
            _info_root->setVisible(false);
        return;
    }
    const int points = player->getAvailableSkillPoint();
    const std::string time = clockText();
    const unsigned rid = player->getRoleID();
    // Role id 0 stands for no id and is shown as a dash.
    const std::string id = rid != 0 ? StringWithFormat("%u", rid) : std::string("-");
    if (_info_root)
        _info_root->setVisible(true);
    if (_id_value)
        _id_value->setString(Task::formatText("useful_068", { id }));
    if (_score_label)
        _score_label->setString(StringWithFormat("%d", player->getEquipmentsScoreSum()));
    if (_fire_root)
        _fire_root->setVisible(points > 0);
    if (_time_label)
        _time_label->setString(time);
    // Attack is a range, so 12 and 18 appear as "12 ~ 18", while the numbers below are single
    // values.
    setRich(ATK, StringWithFormat("%d ~ %d", player->getFinMinAttack(), player->getFinMaxAttack()));
    const std::pair<int, int> numbers[] = { { FIRE_ATK, player->getFinFireAttack() },
        { COLD_ATK, player->getFinColdAttack() }, { POISON_ATK, player->getFinPoisonAttack() },
        { LIGHT_ATK, player->getFinLightAttack() }, { DEF, player->getFinDefense() } };
    for (const auto& n : numbers)
        setRich(n.first, StringWithFormat("%d", n.second));
    // Kept apart from the plain numbers because of the format: "%d%%" prints one percent sign, so
    // 25 becomes "25%".
    const std::pair<int, int> resists[]
        = { { FIRE_DEF, player->getFinFireResist() }, { COLD_DEF, player->getFinColdResist() },
              { POISON_DEF, player->getFinPoisonResist() }, { LIGHT_DEF, player->getFinLightResist() } };
    for (const auto& r : resists)
        setRich(r.first, StringWithFormat("%d%%", r.second));
}
