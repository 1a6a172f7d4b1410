/*
 * Shows the hero's sheet, worn cells and inventory grid, and turns touches on them into
 * GameController calls. The grid reports to the screen as its delegate and the worn cells through
 * the handler set when a cell is made; the result code then decides what is cleared. Sheet and
 * cells are redrawn on open and on messages received between onEnter and onExit. updatePlayerInfo
 * writes the real figures and updatePlayerReadyInfo a preview into the same labels, so the last
 * one to run decides what is seen. BodyView and worn_cells do the slot work and share the drag
 * state and the highlight.
 */
#include "src/view/items/PackageView.h"

#include <algorithm>

#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/DragView.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameDefine.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr int kCellZ = 20;

// Looked up anew at each use instead of being kept. The result may be null, so callers test it
// before reading from it.
MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}


// A member that the layout did not bind stays null, and its line is then skipped; setRich and
// scaleBar follow the same rule.
void setLabel(engine::Label* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

void setRich(RichLabel* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

// The clamp matters in the preview: 300 current health against a previewed maximum of 250 gives
// 1.2, which is drawn as a full bar and not past its frame.
void scaleBar(engine::Node* bar, float fraction)
{
    if (bar)
        bar->setScaleX(std::min(std::max(fraction, 0.0f), 1.0f));
}


// Attribute numbers of the sheet.
enum SheetAttrib {
    // These numbers index the arrays that calEquipmentDifference fills, so they must agree with
    // its numbering and stay below kAttributes. Number 3 has no name here.
    A_MIN_ATK = 1, A_MAX_ATK = 2, A_DEF = 4, A_HP = 5, A_MP = 6, A_FIRE_DEF = 7, A_COLD_DEF = 8, A_LIGHT_DEF = 9,
    A_POISON_DEF = 10, A_FIRE_ATK = 11, A_COLD_ATK = 12, A_LIGHT_ATK = 13, A_POISON_ATK = 14, A_HIT = 15,
    A_DODGE = 16, A_CRIT = 17, A_CRIT_DAMAGE = 18, A_ATK_SPEED = 19, A_LUCK = 20, A_EXTRA_EXP = 21,
    A_EXTRA_GOLD = 22, A_HP_HIT = 23, A_HP_WIN = 24, A_MP_HIT = 25, A_MP_WIN = 26,
};

// Tells which differences are written with a percent sign. Hit, dodge and luck are plain numbers
// on the sheet, so their differences are too.
bool percentDifference(int n)
{
    return n == A_FIRE_DEF || n == A_COLD_DEF || n == A_LIGHT_DEF || n == A_POISON_DEF || n == A_CRIT
        || n == A_CRIT_DAMAGE || n == A_EXTRA_EXP || n == A_EXTRA_GOLD;
}

} // namespace

PackageView* PackageView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<PackageView>(file, owner, "PackageView");
}

PackageView::PackageView() = default;

void PackageView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_PLAYER_ATTRIB_CHANGE", msg_selector(PackageView::msg_C_PLAYER_ATTRIB_CHANGE) },
        { "C_PACKAGE_CHANGE", msg_selector(PackageView::msg_C_PACKAGE_CHANGE) },
        { "C_EQUIPMENT_CHANGE", msg_selector(PackageView::msg_C_EQUIPMENT_CHANGE) },
    };
    // The receivers added here are taken off again in BodyView::onExit, so a screen that is off
    // the stage gets no redraw messages and open has to catch up.
    addViewMessages(this, kHandlers);
}

bool PackageView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        // The order fire, cold, light, poison is also that of the elemAtk and elemDef arrays in
        // both sheet writers. Changing it in one place puts figures under the wrong element.
        static const char* const kElemAtk[4] = { "fire_atk_value", "cold_atk_value", "light_atk_value", "poison_atk_value" };
        static const char* const kElemDef[4] = { "fire_def_value", "cold_def_value", "light_def_value", "poison_def_value" };
        for (int i = 0; i < 4; ++i) {
            ITEM_PANEL_BIND(kElemAtk[i], _elem_atk[i])
            ITEM_PANEL_BIND(kElemDef[i], _elem_def[i])
        }
        ITEM_PANEL_BIND("equ_page_button_1", _page_button[0])
        ITEM_PANEL_BIND("equ_page_button_2", _page_button[1])
        ITEM_PANEL_BIND("exp_bar", _exp_bar)
        ITEM_PANEL_BIND("exp_value", _exp_value)
        ITEM_PANEL_BIND("level", _level)
        ITEM_PANEL_BIND("id_value", _id_value)
        ITEM_PANEL_BIND("name", _name)
        ITEM_PANEL_BIND("score", _score)
        ITEM_PANEL_BIND("hp_bar", _hp_bar)
        ITEM_PANEL_BIND("mp_bar", _mp_bar)
        ITEM_PANEL_BIND("hp_value", _hp_value)
        ITEM_PANEL_BIND("mp_value", _mp_value)
        ITEM_PANEL_BIND("health_hp", _health_hp)
        ITEM_PANEL_BIND("health_mp", _health_mp)
        ITEM_PANEL_BIND("atk_value", _atk_value)
        ITEM_PANEL_BIND("def_value", _def_value)
        ITEM_PANEL_BIND("atk_speed_value", _atk_speed_value)
        ITEM_PANEL_BIND("crit_value", _crit_value)
        ITEM_PANEL_BIND("crit_damage_value", _crit_damage_value)
        ITEM_PANEL_BIND("hit_value", _hit_value)
        ITEM_PANEL_BIND("dodge_value", _dodge_value)
        ITEM_PANEL_BIND("fortunate_value", _fortunate_value)
        ITEM_PANEL_BIND("exp_extra_value", _exp_extra_value)
        ITEM_PANEL_BIND("gold_extra_value", _gold_extra_value)
        ITEM_PANEL_BIND("skill_button", _skill_button)
    }
    // The grid root, worn slots, drop areas and close button are bound by the base, so this call
    // has to stay for names not bound above.
    return BodyView::onAssignMember(target, name, node);
}

void PackageView::layout()
{
    // The base goes first because it makes _page_group, which the page tabs join below, and the
    // grid.
    BodyView::layout();
    _fighting = GameController::singleton()->isInTower();
    // The button does not switch screens itself. It posts the names to leave and to show, and the
    // panel that holds both sub-views listens for the message.
    if (_skill_button)
        _skill_button->setClickHandler([](RichButton*) {
            engine::Dictionary* payload = engine::Dictionary::create();
            payload->setString("from", "pack");
            payload->setString("to", "skill");
            MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_MAIN_INFO_SWITCH"), payload);
        });
    // A missing player and a role number of 0 are both shown as "-".
    MyPlayer* p = player();
    unsigned roleID = p ? p->getRoleID() : 0;
    setLabel(_id_value, FormatFirstValue(NewLocalStringMgr::singleton()->getString("useful_068"),
                            roleID == 0 ? std::string("-") : StringWithFormat("%u", roleID)));
    for (int i = 0; i < 2; ++i) {
        RadioButton* tab = _page_button[i];
        if (!tab)
            continue;
        // The tag is the page index counted from 0, which onPageTab reads back, while the text
        // counts from 1: tag 1 is labelled "2".
        tab->setTag(i);
        tab->setText(StringWithFormat("%d", i + 1));
        tab->setCanRepeat(false);
        tab->setGroup(_page_group);
        tab->setClickHandler([this](RichButton* b) { onPageTab(b); });
    }
    checkPageTabs();
}

// Brings the tabs in line with the player's current page, without a player page 0. For a page
// outside 0 and 1 both tabs are drawn unchecked and neither is set as chosen.
void PackageView::checkPageTabs()
{
    MyPlayer* p = player();
    int page = p ? p->getCurEquipPage() : 0;
    for (int i = 0; i < 2; ++i)
        if (_page_button[i])
            _page_button[i]->setNodeChecked(i == page);
    if (page >= 0 && page < 2 && _page_button[page])
        _page_button[page]->setChecked(true);
}

void PackageView::open()
{
    // Everything is drawn again here, as the player, the worn pieces or the page may have changed
    // while the screen was not receiving messages.
    ViewNode::open();
    updatePlayerInfo();
    updateEquipments();
    if (_item_view) {
        _item_view->updateItems();
        _item_view->updateUpScoreEquipments();
    }
    checkPageTabs();
}

void PackageView::setSkillButtonEnabled(bool on)
{
    // The flag is kept because updatePlayerInfo sets the button again at each redraw, where it
    // must be on and the total of skill points above 0.
    _skill_enabled = on;
    if (_skill_button)
        _skill_button->setEnabledAutoGray(on);
}

void PackageView::setItemViewState(ItemViewState state)
{
    if (_item_view)
        _item_view->updateViewState(state);
}

PropItem* PackageView::getEquipCell(int slot) const
{
    return shownSlotCell(slot);
}

// Writes the hero's real figures, which also wipes a preview left by updatePlayerReadyInfo.
// Without a player the labels keep their old text.
void PackageView::updatePlayerInfo()
{
    MyPlayer* p = player();
    if (!p)
        return;
    // A next-level need below 1 means there is no further level: the bar is full and a fixed text
    // replaces the percentage. Otherwise the share is cut to a tenth of a percent: 1234 of 5000
    // gives 1234000 / 5000 = 246, so 0.246 and "24.6%". The 64-bit product keeps large experience
    // values from overflowing.
    int next = p->getNextLevelExp();
    float fraction = next < 1 ? 1.0f : float(int64_t(p->getExp()) * 1000 / next) / 1000.0f;
    scaleBar(_exp_bar, fraction);
    setLabel(_exp_value, next < 1 ? NewLocalStringMgr::singleton()->getString("useful_076")
                                  : StringWithFormat("%g%%", double(fraction) * 100.0));
    setLabel(_level, StringWithFormat("%d", p->getLevel()));
    setLabel(_name, p->getName());
    if (_skill_button) {
        _skill_button->setEnabledAutoGray(_skill_enabled && p->getTotalSkillPoint() > 0);
        _skill_button->setNewsVisible(p->getAvailableSkillPoint() > 0);
    }
    int maxHP = p->getFinMaxHP();
    int maxMP = p->getFinMaxMP();
    // Current health and mana count only in a fight. Elsewhere the hero is shown full, with the
    // maximum on both sides of the slash.
    if (_fighting) {
        scaleBar(_hp_bar, maxHP > 0 ? float(p->getCurHP()) / float(maxHP) : 0.0f);
        scaleBar(_mp_bar, maxMP > 0 ? float(p->getCurMP()) / float(maxMP) : 0.0f);
        setRich(_hp_value, StringWithFormat("%d / %d", p->getCurHP(), maxHP));
        setRich(_mp_value, StringWithFormat("%d / %d", p->getCurMP(), maxMP));
    } else {
        scaleBar(_hp_bar, 1);
        scaleBar(_mp_bar, 1);
        setRich(_hp_value, StringWithFormat("%d / %d", maxHP, maxHP));
        setRich(_mp_value, StringWithFormat("%d / %d", maxMP, maxMP));
    }
    setRich(_health_hp, StringWithFormat("%d / %d", p->getFinHPRecoverHit(), p->getFinHPRecoverWin()));
    setRich(_health_mp, StringWithFormat("%d / %d", p->getFinMPRecoverHit(), p->getFinMPRecoverWin()));
    setRich(_atk_value, StringWithFormat("%d ~ %d", p->getFinMinAttack(), p->getFinMaxAttack()));
    const int elemAtk[4] = { p->getFinFireAttack(), p->getFinColdAttack(), p->getFinLightAttack(), p->getFinPoisonAttack() };
    const int elemDef[4] = { p->getFinFireResist(), p->getFinColdResist(), p->getFinLightResist(), p->getFinPoisonResist() };
    for (int i = 0; i < 4; ++i) {
        setRich(_elem_atk[i], StringWithFormat("%d", elemAtk[i]));
        setRich(_elem_def[i], StringWithFormat("%d%%", elemDef[i]));
    }
    setRich(_def_value, StringWithFormat("%d", p->getFinDefense()));
    // Attack speed is shown as half its stored value, rounded toward zero; the preview halves it
    // in the same way.
    setRich(_atk_speed_value, StringWithFormat("%d", p->getFinAttackSpeed() / 2));
    setRich(_crit_value, StringWithFormat("%g%%", double(p->getFinCritical())));
    setRich(_crit_damage_value, StringWithFormat("%g%%", double(p->getFinCriticalDamage())));
    setRich(_hit_value, StringWithFormat("%g", double(p->getFinHit())));
    setRich(_dodge_value, StringWithFormat("%g", double(p->getFinDodge())));
    setRich(_fortunate_value, StringWithFormat("%d", p->getFinLuck()));
    setRich(_exp_extra_value, StringWithFormat("%d%%", p->getFinExtraExp()));
    setRich(_gold_extra_value, StringWithFormat("%d%%", p->getFinExtraGold()));
    setLabel(_score, StringWithFormat("%d", p->getEquipmentsScoreSum()));
}

// Writes the sheet as it would be with the grid's picked piece worn, with coloured figures and the
// change in brackets. No pick, an item that is not equipment, or a fashion piece brings back the
// real sheet. Level, name, experience and score are not part of the preview and keep their text.
void PackageView::updatePlayerReadyInfo()
{
    MyPlayer* p = player();
    unsigned ik = _item_view ? _item_view->getSelectItemIK() : 0;
    auto* equipment = ik ? EntityMgr::singleton()->getEntity<Equipment>(ik) : nullptr;
    if (!p || !equipment || !equipment->getTemplate() || equipment->getTemplate()->isFashion()) {
        updatePlayerInfo();
        return;
    }
    // values holds the figures with the piece worn and differences the change from now, so the
    // present figure is values minus differences.
    int values[kAttributes] = {};
    int differences[kAttributes] = {};
    p->calEquipmentDifference(equipment, values, differences);
    std::string colours[kAttributes];
    std::string diffs[kAttributes];
    for (int n = 0; n < kAttributes; ++n) {
        int d = differences[n];
        // A gain is green, a loss red and no change the default colour.
        colours[n] = d == 0 ? "<cr=def>" : d > 0 ? "<cr=90,190,0>" : "<cr=230,65,5>";
        if (d == 0) {
            diffs[n].clear();
        } else if (n == A_ATK_SPEED) {
            int v = values[n];
            // The change is taken between the halved figures the player sees, not by halving the
            // difference. With v = 121 and d = 1 the old and new figures are both 60, so colour
            // and bracket are dropped; with v = 123 and d = 3 they are 60 and 61, which gives
            // "(+1)".
            int o = (v - d) / 2;
            if (v / 2 == o) {
                colours[n] = "<cr=def>";
                diffs[n].clear();
            } else {
                diffs[n] = StringWithFormat("(%+d)", v / 2 - o);
            }
        } else if (n <= 22 && percentDifference(n)) {
            diffs[n] = StringWithFormat("(%+g%%)", double(d));
        } else {
            diffs[n] = StringWithFormat("(%+d)", d);
        }
    }
    // The unit goes between the value and its bracket: 12 with a gain of 2 and "%" reads
    // "12%(+2%)", all in the gain's colour.
    auto one = [&](int n, const char* middle) {
        return colours[n] + StringWithFormat("%d", values[n]) + middle + diffs[n];
    };
    // Each half carries its own colour, and the separator switches back to the default one, so a
    // better minimum beside an unchanged maximum colours the minimum alone.
    auto pair = [&](int a, int b, const char* between) {
        return colours[a] + StringWithFormat("%d", values[a]) + diffs[a] + between + colours[b]
            + StringWithFormat("%d", values[b]) + diffs[b];
    };
    // At least 1, so that the divisions below cannot be by zero.
    int maxHP = std::max(values[A_HP], 1);
    int maxMP = std::max(values[A_MP], 1);
    if (_fighting) {
        scaleBar(_hp_bar, float(p->getCurHP()) / float(maxHP));
        scaleBar(_mp_bar, float(p->getCurMP()) / float(maxMP));
        setRich(_hp_value, StringWithFormat("%d / ", p->getCurHP()) + one(A_HP, ""));
        setRich(_mp_value, StringWithFormat("%d / ", p->getCurMP()) + one(A_MP, ""));
    } else {
        scaleBar(_hp_bar, 1);
        scaleBar(_mp_bar, 1);
        setRich(_hp_value, colours[A_HP] + StringWithFormat("%d <cr=def>/ ", values[A_HP]) + one(A_HP, ""));
        setRich(_mp_value, colours[A_MP] + StringWithFormat("%d <cr=def>/ ", values[A_MP]) + one(A_MP, ""));
    }
    setRich(_health_hp, pair(A_HP_HIT, A_HP_WIN, " <cr=def>/ "));
    setRich(_health_mp, pair(A_MP_HIT, A_MP_WIN, " <cr=def>/ "));
    setRich(_atk_value, pair(A_MIN_ATK, A_MAX_ATK, " <cr=def>~ "));
    const int elemAtk[4] = { A_FIRE_ATK, A_COLD_ATK, A_LIGHT_ATK, A_POISON_ATK };
    const int elemDef[4] = { A_FIRE_DEF, A_COLD_DEF, A_LIGHT_DEF, A_POISON_DEF };
    for (int i = 0; i < 4; ++i) {
        setRich(_elem_atk[i], one(elemAtk[i], ""));
        setRich(_elem_def[i], one(elemDef[i], "%"));
    }
    setRich(_def_value, one(A_DEF, ""));
    // Written out here because one() would print the value unhalved, which would not fit the
    // bracket worked out from the halves.
    setRich(_atk_speed_value, colours[A_ATK_SPEED] + StringWithFormat("%d", values[A_ATK_SPEED] / 2) + diffs[A_ATK_SPEED]);
    setRich(_crit_value, colours[A_CRIT] + StringWithFormat("%g%%", double(values[A_CRIT])) + diffs[A_CRIT]);
    setRich(_crit_damage_value,
        colours[A_CRIT_DAMAGE] + StringWithFormat("%g%%", double(values[A_CRIT_DAMAGE])) + diffs[A_CRIT_DAMAGE]);
    setRich(_hit_value, one(A_HIT, ""));
    setRich(_dodge_value, one(A_DODGE, ""));
    setRich(_fortunate_value, one(A_LUCK, ""));
    setRich(_exp_extra_value, one(A_EXTRA_EXP, "%"));
    setRich(_gold_extra_value, one(A_EXTRA_GOLD, "%"));
}

// Goes through the slots of the current page. Without a player each slot counts as empty and its
// cell is hidden. Passing _drag keeps the cell under the finger hidden if a redraw comes in the
// middle of a drag.
void PackageView::updateEquipments()
{
    MyPlayer* p = player();
    for (int t = 0; t < kSlots; ++t) {
        engine::Node* root = _equip_root[t];
        if (!root)
            continue;
        Equipment* worn = p ? p->getEquipmentWithType(EquipType(t)) : nullptr;
        worn_cells::updateSlotCell(root, t, worn, _drag, [this](RichButton* b, int event) { return onEquipCellEvent(b, event); });
    }
}

void PackageView::hideEquipHint()
{
    hideSlotHints();
}

int PackageView::onEquipCellEvent(RichButton* button, int event)
{
    const int slot = button->getTag();
    MyPlayer* p = player();
    // The piece is looked up by slot at each event, since a cell stays in place while the piece in
    // it changes with the page or a swap. With nothing worn there the event is dropped.
    Equipment* worn = p && slot >= 0 && slot < kSlots ? p->getEquipmentWithType(EquipType(slot)) : nullptr;
    MYLIB_CHECK_RETURN(worn, 0);
    return onWornCellEvent(
        button, event, worn, [slot] { return GameController::singleton()->feedbackRemoveEquipment(EquipType(slot)); });
}

void PackageView::onPageTab(RichButton* button)
{
    // The page is switched before the picks are cleared, because onPageSwitched also redraws the
    // grid's arrows, which must follow the new page.
    GameController::singleton()->feedbackSetCurEquipment(button->getTag());
    onPageSwitched();
}

void PackageView::onTouchDownItem(ItemView*, Item* item, PropItem*)
{
    // This hides the old hints, so it has to come before showSlotHint. The sheet is rewritten for
    // other items too, which removes the preview of a piece picked earlier.
    unselectEquip();
    updatePlayerReadyInfo();
    auto* equipment = dynamic_cast<Equipment*>(item);
    EquipmentTemplate* temp = equipment ? equipment->getTemplate() : nullptr;
    if (!temp || temp->isFashion())
        return;
    showSlotHint(temp->getEquipType());
}

// Uses a consumable on a double click; equipment is left to onDropItem. Code 0 is success, codes 1
// and 8 stay silent and other codes show their text.
void PackageView::onClickItem(ItemView* view, Item* item, PropItem*, bool doubleClick)
{
    if (!doubleClick || !item->getTemplate() || item->getTemplate()->isEquipment())
        return;
    bool closeAfter = false;
    int code = GameController::singleton()->feedbackUseItem(item->getIndexKey(), &closeAfter);
    if (code == 0) {
        view->unselectItem();
        view->updateItemDetail(nullptr);
        unselectEquip();
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getString("package_034"), 3);
        // The controller sets this flag when using the item should also close the screen. The real
        // sheet is written back before the closing starts.
        if (closeAfter) {
            view->unselectItem();
            view->updateItemDetail(nullptr);
            unselectEquip();
            updatePlayerInfo();
            closeScreen();
        }
    } else if (code != 1 && code != 8) {
        floatResultCode(code);
    }
}

void PackageView::onDraggingItem(ItemView*, Item* item, PropItem*, engine::Vec2& point)
{
    // Runs on each move of the drag, so the body area lights up while the finger is over it and
    // goes dark when it leaves. Items other than equipment do not light it.
    if (dynamic_cast<Equipment*>(item) && _drop_body_root)
        _drop_body_root->setVisible(nodeContainsWorldPoint(_drop_body_root, point));
}

bool PackageView::onDropItem(ItemView* view, Item* item, PropItem*, engine::Vec2& point)
{
    // Hidden first, so that the area does not stay lit on the paths below that refuse the drop.
    if (_drop_body_root)
        _drop_body_root->setVisible(false);
    // True is returned only for a piece that has really gone on. A drop outside the area, a
    // consumable or a refused piece gives false.
    if (!nodeContainsWorldPoint(_drop_body_root, point) || !item->getTemplate() || !item->getTemplate()->isEquipment())
        return false;
    int code = GameController::singleton()->feedbackUseItem(item->getIndexKey(), nullptr);
    if (code == 0) {
        unselectEquip();
        worn_cells::onPieceWorn(view, item);
        return true;
    }
    if (code != 1 && code != 8)
        floatResultCode(code);
    return false;
}

void PackageView::msg_C_PLAYER_ATTRIB_CHANGE(unsigned, engine::Ref*)
{
    updatePlayerInfo();
}

void PackageView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    // The sheet goes back to the real figures because the pick that a preview was based on is
    // dropped below. The arrows come last, to be drawn on the reloaded grid.
    updatePlayerInfo();
    if (_item_view) {
        _item_view->resetPackageData();
        _item_view->unselectItem();
        _item_view->updateUpScoreEquipments();
    }
}

void PackageView::msg_C_EQUIPMENT_CHANGE(unsigned, engine::Ref*)
{
    updateEquipments();
    updatePlayerInfo();
}

BodyView::~BodyView()
{
    // Gives up the two references held since layout.
    engine::safeRelease(_highlight);
    engine::safeRelease(_page_group);
}

void BodyView::onExit()
{
    // Stops the messages and ends a drag still under way before the node leaves the stage, so
    // neither reaches a screen that is gone.
    MsgCenter::singleton()->removeReceiver(this);
    worn_cells::cancelDrag(_drag, _equip_root, _drop_pack_root);
    ViewNode::onExit();
}

bool BodyView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        ITEM_PANEL_BIND_NUMBERED("equip_root_", 0, _equip_root)
        ITEM_PANEL_BIND_NUMBERED("equip_hint_", 0, _equip_hint)
        ITEM_PANEL_BIND("drop_body_root", _drop_body_root)
        ITEM_PANEL_BIND("drop_pack_root", _drop_pack_root)
        ITEM_PANEL_BIND("item_root", _item_root)
        ITEM_PANEL_BIND("close_btn", _close_btn)
    }
    return ViewNode::onAssignMember(target, name, node);
}

// Meant to run once for a screen, since each run makes a new highlight, grid and group. Derived
// layouts call it before they use any of these.
void BodyView::layout()
{
    ViewNode::layout();
    if (_close_btn)
        _close_btn->setClickHandler([this](RichButton*) {
            // The picks go first and the real sheet is written next, so a preview is not left on
            // the labels while the screen closes.
            clearGridSelection();
            unselectEquip();
            updatePlayerInfo();
            closeScreen();
        });
    _highlight = createItemHighlight();
    if (_drop_body_root)
        _drop_body_root->setVisible(false);
    if (_drop_pack_root)
        _drop_pack_root->setVisible(false);
    // A layout without an "item_root" node gets the grid on the screen itself.
    _item_view = ItemView::createForPanel(this, _item_root ? _item_root : this);
    _page_group = RadioGroup::create();
    // The screen keeps its own reference, as the group is not a child node that the tree would
    // hold; the destructor releases it.
    _page_group->retain();
}

void BodyView::onStateReset(ItemView*)
{
    unselectEquip();
}

// Clears the worn side alone. The hints also go when they belong to a piece picked in the grid,
// whose pick itself stays.
void BodyView::unselectEquip()
{
    clearItemHighlight(_highlight);
    hideSlotHints();
}

PropItem* BodyView::shownSlotCell(int slot) const
{
    return worn_cells::shownSlotCell(_equip_root, kSlots, slot);
}

void BodyView::hideSlotHints()
{
    worn_cells::hideHints(_equip_root, _equip_hint, kSlots);
}

void BodyView::showSlotHint(int slot)
{
    worn_cells::showHint(_equip_root, _equip_hint, kSlots, slot);
}

// The detail is cleared separately because it may show a worn piece while nothing is picked in the
// grid.
void BodyView::clearGridSelection()
{
    if (_item_view) {
        _item_view->unselectItem();
        _item_view->updateItemDetail(nullptr);
    }
}

void BodyView::closeScreen()
{
    // The running timeline is tested by name, so a screen still visible but already playing
    // "close" is left to finish.
    if (isVisible() && getRunningAnimation() != "close")
        close();
}

void BodyView::onPageSwitched()
{
    clearGridSelection();
    if (_item_view)
        _item_view->updateUpScoreEquipments();
    unselectEquip();
}

int BodyView::onWornCellEvent(RichButton* button, int event, Item* piece, const std::function<int()>& takeOff)
{
    // The cast holds because updateSlotCell sets this handler on PropItem cells. Touching a worn
    // piece ends a grid preview, so the hints go and the real sheet returns.
    return worn_cells::onCellEvent(_drag, static_cast<PropItem*>(button), piece, event, _item_view, _highlight,
        _drop_pack_root,
        [this] {
            hideSlotHints();
            updatePlayerInfo();
        },
        takeOff);
}

namespace worn_cells
{

PropItem* slotCell(engine::Node* root, int slot)
{
    // Cells are found by tag among the root's children and are not stored elsewhere. The checked
    // cast turns a child of another type into null.
    return root ? dynamic_cast<PropItem*>(root->getChildByTag(slot)) : nullptr;
}

PropItem* shownSlotCell(engine::Node* const* roots, int count, int slot)
{
    PropItem* cell = slot >= 0 && slot < count ? slotCell(roots[slot], slot) : nullptr;
    return cell && cell->isVisible() ? cell : nullptr;
}

void updateSlotCell(engine::Node* root, int slot, Item* piece, const CellDrag& drag, const RichButton::Handler& handler)
{
    if (!root)
        return;
    PropItem* cell = slotCell(root, slot);
    if (piece) {
        if (cell) {
            // A cell is reused for the next piece and keeps its first handler, so that handler
            // must work from the slot and not from the piece.
            cell->updateWithItem(piece);
        } else if ((cell = PropItem::createWithItem(piece))) {
            cell->setTag(slot);
            const engine::Size& size = root->getContentSize();
            cell->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            root->addChild(cell, kCellZ);
            cell->setHandler(handler);
        }
    }
    if (cell)
        cell->setVisible(piece != nullptr && !(drag.dragging && drag.slot == slot));
}

void hideHints(engine::Node* const* roots, engine::Node* const* hints, int count)
{
    for (int slot = 0; slot < count; ++slot) {
        if (hints[slot])
            hints[slot]->setVisible(false);
        if (PropItem* cell = slotCell(roots[slot], slot))
            cell->runAnimation("normal");
    }
}

void showHint(engine::Node* const* roots, engine::Node* const* hints, int count, int slot)
{
    // The slot comes from the piece's equipment type, so a type without a worn slot here shows no
    // hint.
    if (slot < 0 || slot >= count)
        return;
    if (hints[slot])
        hints[slot]->setVisible(true);
    // An empty slot may have no cell yet; then the hint node alone marks the place.
    if (PropItem* cell = slotCell(roots[slot], slot))
        if (cell->hasAnimation("hint-1"))
            cell->runAnimation("hint-1");
}

int onCellEvent(CellDrag& drag, PropItem* cell, Item* piece, int event, ItemView* grid, ViewNode* highlight,
    engine::Node* dropPackRoot, const std::function<void()>& touched, const std::function<int()>& takeOff)
{
    // The steps hold touched and takeOff by reference, so they are good only until this call
    // returns and must not be stored for later events.
    CellDragSteps steps;
    steps.touchDown = [cell, piece, grid, highlight, &touched] {
        putItemHighlight(highlight, int(piece->getIndexKey()), cell);
        if (grid) {
            // The grid's pick goes before the worn piece is put in the detail, so one piece is
            // picked between grid and worn cells and the detail ends up on the touched one.
            grid->unselectItem();
            grid->updateItemDetail(piece);
        }
        touched();
    };
    steps.icon = [piece] { return PropItem::createWithItem(piece); };
    steps.drop = [piece, grid, highlight, &takeOff](const engine::Vec2&) {
        // Taking off happens at the drop, and the cell's fate hangs on the result: true keeps it
        // hidden until the slots are redrawn, false lets it show again.
        const int code = takeOff();
        if (code == 0) {
            clearItemHighlight(highlight);
            if (grid) {
                grid->updateItemDetail(nullptr);
                grid->updateUpScoreEquipments();
            }
            playItemDragSound(piece);
            return true;
        }
        if (code != 1 && code != 8)
            floatResultCode(code);
        return false;
    };
    return onCellDragEvent(drag, cell, piece, event, dropPackRoot, steps);
}

void cancelDrag(CellDrag& drag, engine::Node* const* roots, engine::Node* dropPackRoot)
{
    // A negative slot means that no cell is being dragged, so there is none to bring back.
    // Otherwise the slot must be an index into roots.
    cancelCellDrag(drag, drag.slot >= 0 ? slotCell(roots[drag.slot], drag.slot) : nullptr, dropPackRoot);
}

void onPieceWorn(ItemView* grid, Item* piece)
{
    // The grid must not be null here. The caller passes the view that reported the drop.
    grid->unselectItem();
    grid->updateItemDetail(nullptr);
    grid->updateUpScoreEquipments();
    DragView::singleton()->cancelDrag();
    playItemDragSound(piece);
}

} // namespace worn_cells
