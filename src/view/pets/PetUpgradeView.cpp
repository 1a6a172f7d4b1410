/*
 * Lets the player feed a pet with bag items and raise its star, in two panels that share the
 * helpers at the top and the binding macro. In the feeding panel, taps, page turns and automatic
 * picks change the food keys, the selection, the page or the focused key, and updateContent draws
 * the panel from that state; it needs layout to have run. The evolution panel is filled for one
 * pet id and keeps it for its button. Both ask the player object for a code and the costs while
 * drawing, and GameController to do the work when the button is pressed.
 */
#include "src/view/pets/PetUpgradeView.h"

#include <algorithm>
#include <cstdio>

#include "mylib/common/msgcenter.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/UIColors.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Pet.h"
#include "src/view/tower/MonsterNode.h"
#include "src/view/pets/PetDetailView.h"
#include "src/view/pets/PetSkillFrame.h"
#include "src/view/items/PropItem.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// With this code a panel is still filled, but the cost turns red and the action button is greyed;
// code 0 enables the button.
constexpr int kGoldShort = 101;

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

void showCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

// The panel stores index keys, so each use looks the item up again and has to cope with null. Key
// 0 stands for no item and is answered without a lookup.
Item* liveItem(unsigned ik)
{
    return ik ? EntityMgr::singleton()->getEntity<Item>(ik) : nullptr;
}

// The gold of a feeding or an evolution, red while the player cannot pay it.
std::string goldCost(int gold, bool short_)
{
    return short_ ? StringWithFormat("<sp=icon-6-1-1.png#sl=0.5><cr=230,65,5>%d<cr=def>", gold)
                  : StringWithFormat("<sp=icon-6-1-1.png#sl=0.5>%d", gold);
}

void setLabel(engine::Label* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

// a takes the first placeholder and b the second, because the inner call has already used up the
// first one.
std::string twoNumbers(const std::string& format, int a, int b)
{
    // The table's texts are never handed to printf: the placeholders are filled one after another.
    return FormatFirstValue(FormatFirstValue(format, StringWithFormat("%d", a)), StringWithFormat("%d", b));
}

} // namespace

// ---- feeding --------------------------------------------------------------------------------------

PetUpgradeView::~PetUpgradeView()
{
    // Gives back the reference that layout took with retain.
    engine::safeRelease(_highlight);
}

void PetUpgradeView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_POPUP_BACK", msg_selector(PetUpgradeView::msg_C_POPUP_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void PetUpgradeView::onExit()
{
    // Undoes the registration made in onEnter, so that the message centre holds no receiver that
    // has left the scene.
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void PetUpgradeView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    if (takePetBackKey(this, 20))
        close();
}

// Returns from the enclosing function on a match, so each use works like one row of a table. It
// expects the parameters name and node under exactly those names; both panels use it.
#define PET_PANEL_BIND(member, field)                                                                                  \
    if (name == member) {                                                                                              \
        VIEW_BIND_MEMBER(field, node, member);                                                                         \
        return true;                                                                                                   \
    }

bool PetUpgradeView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    PET_PANEL_BIND("close_button", _close_button)
    PET_PANEL_BIND("upgrade_button", _upgrade_button)
    PET_PANEL_BIND("left_button", _left_button)
    PET_PANEL_BIND("right_button", _right_button)
    PET_PANEL_BIND("page_label", _page_label)
    PET_PANEL_BIND("item_name", _item_name)
    PET_PANEL_BIND("item_exp", _item_exp)
    PET_PANEL_BIND("total_label", _total_label)
    PET_PANEL_BIND("cost_label", _cost_label)
    for (int i = 0; i < kCells; ++i) {
        // The longest name, item_node_9, has 11 characters and fits with its terminator. The
        // buffer is reused because the macro compares it at once.
        char member[16];
        std::snprintf(member, sizeof member, "item_node_%d", i);
        PET_PANEL_BIND(member, _cells[i])
    }
    return ViewNode::onAssignMember(target, name, node);
}

// The buttons get their handlers in layout, so this panel resolves no names of its own here or in
// the two methods below.
engine::MenuHandler PetUpgradeView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback PetUpgradeView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler PetUpgradeView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

void PetUpgradeView::layout()
{
    ViewNode::layout();
    // An empty node stands in when the layout file gives none, because updateContent uses
    // _highlight without a null test.
    ViewNode* highlight = ViewNode::createFromCCB("ccb/object/uieffect-1-2", nullptr);
    _highlight = highlight ? highlight : ViewNode::create();
    // updateContent takes the highlight off its cell and may leave it without a parent, for
    // example when the focused food is on another page. This reference keeps it alive until the
    // destructor.
    _highlight->retain();
    for (int i = 0; i < kCells; ++i)
        if (_cells[i]) {
            _cells[i]->setCanBeCheck(true);
            // The handler captures the cell's place on the page, not a food; onCellTap adds the
            // page at the time of the tap, so the handlers stay right after a page turn.
            _cells[i]->setClickHandler([this, i](RichButton*) { onCellTap(i); });
        }
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    if (_left_button)
        _left_button->setClickHandler([this](RichButton*) { turnPage(-1); });
    if (_right_button)
        _right_button->setClickHandler([this](RichButton*) { turnPage(1); });
    if (_upgrade_button)
        _upgrade_button->setClickHandler([this](RichButton*) { onFeed(); });
}

void PetUpgradeView::close()
{
    // An experience of 0 withdraws the preview that updateContent sent last. The call is copied
    // first, so the function object outlives its own run even if the receiver sets another one.
    if (_exp_change_call) {
        ExpChangeCall call = _exp_change_call;
        call(0);
    }
    ViewNode::close();
}

// Both lists are emptied before the player is looked up, so without a player the panel has no
// foods. Locked items and items worth less than 1 experience are left out. Nothing is redrawn
// here; updateContent has to follow.
void PetUpgradeView::resetFoods()
{
    _selection.clear();
    _foods.clear();
    MyPlayer* p = player();
    if (!p)
        return;
    p->getPackage()->forEachItem([this](Item* item) {
        if (!item->isLocked() && ScriptMgr::singleton()->calPetExpFromItem(item) >= 1)
            _foods.push_back(item->getIndexKey());
        return true;
    });
}

// Adds up the experience of the levels still ahead, up to the first level whose step is 0 or less,
// and subtracts what the pet already has. With steps of 100 and 200 and 50 experience the need is
// 250; foods worth 120 each bring it to 130, 10 and -110, so three are picked. Like resetFoods it
// does not redraw.
void PetUpgradeView::autoFill()
{
    MyPlayer* p = player();
    Pet* pet = p ? p->getOwnPetWithID(_pet_id) : nullptr;
    MYLIB_CHECK_RETURN_VOID(pet);
    // 64 bits, since the sum over many levels may not fit an int.
    int64_t need = 0;
    for (int level = pet->getLevel();; ++level) {
        const int step = pet->getLevelUpExp(level);
        if (step <= 0)
            break;
        need += step;
    }
    need -= pet->getExp();
    // A pet that needs nothing more leaves the present selection as it is, because the clearing
    // comes after this test.
    if (need <= 0)
        return;
    _selection.clear();
    // The index is bounded by kMaxSelection as well, so just the first ten entries are looked at
    // and the selection cannot grow past the limit that onCellTap keeps.
    for (std::size_t i = 0; i < _foods.size() && i < kMaxSelection && need >= 1; ++i) {
        Item* item = liveItem(_foods[i]);
        if (!item)
            continue;
        _selection.insert(_foods[i]);
        need -= ScriptMgr::singleton()->calPetExpFromItem(item);
    }
}

// Rounds up: 21 foods give (21 + 9) / 10 = 3 pages, 20 give 2 and an empty list gives 0.
int PetUpgradeView::getPageCount() const
{
    return int((_foods.size() + kCells - 1) / kCells);
}

void PetUpgradeView::updateContent()
{
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    Item* focused = liveItem(_focused);
    if (focused) {
        setLabel(_item_name, focused->getDisplayName());
        if (_item_name)
            _item_name->setColor(ResMgr::getColorWithQuality(focused->getQuality()));
        setLabel(_item_exp, FormatFirstValue(strings->getString("useful_091"),
                               StringWithFormat("%d", ScriptMgr::singleton()->calPetExpFromItem(focused))));
    } else {
        setLabel(_item_name, std::string());
        setLabel(_item_exp, std::string());
    }
    int exp = 0;
    int gold = 0;
    MyPlayer* p = player();
    // The check fills in the experience and gold of the selection. Without a player both stay 0
    // and code 2 greys the button.
    const int code = p ? p->checkUpgradePet(_pet_id, _selection, &exp, &gold) : 2;
    if (_cost_label)
        _cost_label->setString(goldCost(gold, code == kGoldShort));
    setLabel(_total_label, twoNumbers(strings->getString("useful_092"), int(_selection.size()), exp));
    const int pages = getPageCount();
    setLabel(_page_label, StringWithFormat("%d / %d", _page + 1, pages));

    // A node has one parent at a time, so the highlight must leave its former cell before
    // addHintNode can put it into another.
    if (_highlight->getParent())
        _highlight->removeFromParent();
    for (int i = 0; i < kCells; ++i) {
        if (!_cells[i])
            continue;
        // Page 2, cell 3 is entry 23. Past the end of the list, or when the item is no longer
        // found, the cell is hidden.
        const std::size_t at = std::size_t(_page) * kCells + std::size_t(i);
        Item* item = at < _foods.size() ? liveItem(_foods[at]) : nullptr;
        _cells[i]->setVisible(item != nullptr);
        if (!item)
            continue;
        _cells[i]->updateWithItem(item);
        _cells[i]->setNewVisible(false);
        // The tick is set from the selection on each redraw, so it also comes out right when the
        // cell shows another food after a page turn.
        _cells[i]->setNodeChecked(_selection.count(_foods[at]) > 0);
        if (_foods[at] == _focused && _focused != 0) {
            _cells[i]->addHintNode(_highlight);
            _highlight->runAnimationCover("hint");
        }
    }
    if (_left_button)
        _left_button->setVisible(_page > 0);
    // With an empty list pages - 1 is -1, so this button is hidden too.
    if (_right_button)
        _right_button->setVisible(_page < pages - 1);
    if (_upgrade_button)
        _upgrade_button->setEnabledAutoGray(code == 0);
    if (_exp_change_call) {
        ExpChangeCall call = _exp_change_call;
        call(exp);
    }
}

void PetUpgradeView::onCellTap(int i)
{
    const std::size_t at = std::size_t(_page) * kCells + std::size_t(i);
    if (at >= _foods.size() || !_cells[i])
        return;
    const unsigned ik = _foods[at];
    // The test for a picked food comes before the one for a full selection, so that a food can
    // still be dropped when ten are picked.
    if (_selection.count(ik)) {
        _selection.erase(ik);
    } else if (_selection.size() >= kMaxSelection) {
        // This path returns without a redraw, so the cell's tick has to be taken off here. The
        // focus stays on the former food.
        _cells[i]->setNodeChecked(false);
        showCode(276);
        return;
    } else {
        _selection.insert(ik);
    }
    _focused = ik;
    updateContent();
}

// For an empty list getPageCount() - 1 is -1, and the outer max brings the page back to 0, so the
// index computed from it is not negative.
void PetUpgradeView::turnPage(int step)
{
    // The last page is pages - 1: one past it would show ten empty cells.
    _page = std::max(0, std::min(_page + step, getPageCount() - 1));
    updateContent();
}

void PetUpgradeView::onFeed()
{
    int gained = 0;
    int before = 0;
    int after = 0;
    const int code = GameController::singleton()->feedbackPetUpgrade(_pet_id, _selection, &gained, &before, &after);
    // These two codes end the attempt without a message; the panel stays open with its selection,
    // as it does after the codes shown below.
    if (code == 1 || code == 8)
        return;
    if (code != 0) {
        showCode(code);
        return;
    }
    // The result goes out before close, whose own call then sets the experience preview to 0.
    if (_upgrade_call) {
        UpgradeCall call = _upgrade_call;
        call(gained, before, after);
    }
    close();
}

// ---- evolution ------------------------------------------------------------------------------------

namespace
{

// The order is fixed by updateContent: row 0 is the level cap, and row i shows entry i - 1 of the
// pet's stats. The names also build the layout's member names.
const char* const kEvolveRows[PetEvolveView::kRows]
    = { "lvmax", "hp", "mp", "def", "minatk", "maxatk", "fire", "cold", "light", "poison" };

} // namespace

void PetEvolveView::onEnter()
{
    RichButton::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_POPUP_BACK", msg_selector(PetEvolveView::msg_C_POPUP_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void PetEvolveView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    RichButton::onExit();
}

void PetEvolveView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    // An evolution under way ends by itself.
    if (Veil::singleton()->getMask() & kEvolveVeilBit)
        return;
    if (takePetBackKey(this, 20))
        close();
}

bool PetEvolveView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return RichButton::onAssignMember(target, name, node);
    PET_PANEL_BIND("close_button", _close_button)
    PET_PANEL_BIND("ok_button", _ok_button)
    PET_PANEL_BIND("pet_root", _pet_root)
    PET_PANEL_BIND("name", _name)
    PET_PANEL_BIND("cost_label", _cost_label)
    char member[24];
    for (int i = 0; i < 5; ++i) {
        std::snprintf(member, sizeof member, "star_%d", i);
        PET_PANEL_BIND(member, _stars[i])
        std::snprintf(member, sizeof member, "next_star_%d", i);
        PET_PANEL_BIND(member, _next_stars[i])
        std::snprintf(member, sizeof member, "skill_root_%d", i);
        PET_PANEL_BIND(member, _skill_roots[i])
        std::snprintf(member, sizeof member, "skill_button_%d", i);
        PET_PANEL_BIND(member, _skill_buttons[i])
        std::snprintf(member, sizeof member, "skill_new_%d", i);
        PET_PANEL_BIND(member, _skill_new[i])
        std::snprintf(member, sizeof member, "skill_up_%d", i);
        PET_PANEL_BIND(member, _skill_up[i])
    }
    for (int i = 0; i < kRows; ++i) {
        // Row 1 looks for hp_value, next_hp_value and hp_arrow. The longest name,
        // next_minatk_value, has 17 characters and fits the buffer.
        std::snprintf(member, sizeof member, "%s_value", kEvolveRows[i]);
        PET_PANEL_BIND(member, _values[i])
        std::snprintf(member, sizeof member, "next_%s_value", kEvolveRows[i]);
        PET_PANEL_BIND(member, _next_values[i])
        std::snprintf(member, sizeof member, "%s_arrow", kEvolveRows[i]);
        PET_PANEL_BIND(member, _arrows[i])
    }
    return RichButton::onAssignMember(target, name, node);
}

engine::MenuHandler PetEvolveView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return RichButton::onResolveMenuSelector(target, name);
}

engine::TimelineCallback PetEvolveView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return RichButton::onResolveTimelineCallback(target, name);
}

engine::ControlHandler PetEvolveView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return RichButton::onResolveControlSelector(target, name);
}

void PetEvolveView::layout()
{
    RichButton::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    if (_ok_button)
        _ok_button->setClickHandler([this](RichButton*) { onEvolve(); });
}

void PetEvolveView::updateContent(unsigned petID)
{
    MyPlayer* p = player();
    Pet* pet = p ? p->getOwnPetWithID(petID) : nullptr;
    int gold = 0;
    int genes = 0;
    const int code = p ? p->checkEvolvePet(petID, &gold, &genes) : 2;
    // Returns before anything is changed, _pet_id included, so a refused pet leaves the panel with
    // its former content.
    if ((code != 0 && code != kGoldShort) || !pet || !pet->getTemplate())
        return;
    PetTemplate* temp = pet->getTemplate();
    const int star = pet->getStar();
    const int next = star + 1;
    const int level = pet->getLevel();
    _pet_id = petID;
    if (_pet_root)
        if (PetNode* model = PetNode::createWithModelIDs(temp->getModelIDs(next), temp->getAtlasIDs(next), 1.0f)) {
            // The tag marks the model so that the next update can find and remove it. The old one
            // goes only once a new one exists; if creation fails it stays.
            model->setTag(1);
            model->spineAnimate(0, "stand-1-3", true, 0.0f);
            _pet_root->removeChildByTag(1);
            _pet_root->addChild(model);
        }
    setLabel(_name, temp->getName());
    // At star 2 the first row shows two stars and the second row three.
    for (int i = 0; i < 5; ++i) {
        if (_stars[i])
            _stars[i]->setVisible(star > i);
        if (_next_stars[i])
            _next_stars[i]->setVisible(next > i);
    }
    const PetStats now = petStatsOf(pet);
    // The level is the same as now, so the differences come from the star alone.
    const PetStats then = petStatsAt(pet, next, level);
    for (int i = 0; i < kRows; ++i) {
        const int a = i == 0 ? PetTemplate::getLevelLimitWithStar(star) : now.values[i - 1];
        const int b = i == 0 ? PetTemplate::getLevelLimitWithStar(next) : then.values[i - 1];
        setLabel(_values[i], StringWithFormat("%d", a));
        if (_arrows[i])
            _arrows[i]->setVisible(a != b);
        if (!_next_values[i])
            continue;
        if (a == b) {
            _next_values[i]->setString(StringWithFormat("%d", b));
            _next_values[i]->setColor(engine::Color3B::WHITE);
        } else {
            // The sign is printed with the difference: 100 rising to 120 gives "120 (+20)".
            _next_values[i]->setString(StringWithFormat("%d (%+d)", b, b - a));
            _next_values[i]->setColor(COLOR3B_GREEN);
        }
    }
    // At star 2 slots 0 to 2 are visible: 0 and 1 are marked as improved and 2 as new. The
    // contents are those of the next star.
    for (int i = 0; i < 5; ++i) {
        if (_skill_roots[i])
            _skill_roots[i]->setVisible(star >= i);
        if (_skill_buttons[i])
            _skill_buttons[i]->showSkillContent(next, temp->getSkillID(i));
        if (_skill_up[i])
            _skill_up[i]->setVisible(i < star);
        if (_skill_new[i])
            _skill_new[i]->setVisible(i == star);
    }
    if (_cost_label)
        _cost_label->setString(goldCost(gold, code == kGoldShort));
    if (_ok_button)
        _ok_button->setEnabledAutoGray(code == 0);
}

void PetEvolveView::onEvolve()
{
    const int code = GameController::singleton()->feedbackPetEvolve(_pet_id);
    if (code == 1 || code == 8)
        return;
    if (code != 0) {
        showCode(code);
        return;
    }
    // The bit also makes msg_C_POPUP_BACK ignore the back key until the delayed step clears it.
    Veil::singleton()->setEnabled(true, kEvolveVeilBit, 60.0f, false);
    // The evolution itself has already succeeded; the delay holds back just the closing and the
    // report.
    delayAction(3.0f, [this] {
        Veil::singleton()->setEnabled(false, kEvolveVeilBit, 60.0f, false);
        // Copied to a local before close, so that the report needs no member of the panel
        // afterwards.
        std::function<void()> call = _evolve_call;
        close();
        if (call)
            call();
    });
}
