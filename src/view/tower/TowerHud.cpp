// The tower scene's head-up display: the bars, bottles, skill and item buttons, the return and
// escape controls, and their taps.
#include <algorithm>
#include <cstdint>

#include "engine/director.h"
#include "engine/seams.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/behavior.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/GameMap.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/items/ShortcutView.h"
#include "src/view/tower/EnemyInfoView.h"
#include "src/view/tower/MiniMapView.h"
#include "src/view/tower/TowerView.h"

namespace
{

// Fetched anew at each use and not stored. The result can be null, so the callers here test it
// before they touch it.
MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

void playSound(const char* path)
{
    AudioMgr::singleton()->playSound(path, false, 0, AUDIO_REPEAT_NONE, AUDIO_PLAY_NONE, 1.0f, 0.0f, 1.0f);
}

void showCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

// Codes that show nothing when a command answers them.
bool quietCode(int code)
{
    return code == 0 || code == 1 || code == 8;
}

// current / maximum in thousandths, the division on integers first, within 0 to 1; a living value
// never reads as 0.
float rateOf(int current, int maximum)
{
    // The product is widened to 64 bits because current * 1000 would overflow a 32-bit int above
    // about 2.1 million. The division drops the remainder: 1 of 3 gives 333, so 0.333. A zero
    // maximum gives 0 instead of dividing by it.
    const int64_t q = maximum != 0 ? int64_t(current) * 1000 / int64_t(maximum) : 0;
    // A value above its maximum reads as 1 and a negative one as 0, so a bar scaled by the rate
    // neither outgrows its frame nor flips over.
    float rate = std::max(0.0f, std::min(float(q) / 1000.0f, 1.0f));
    // With 1 of 5000 the quotient is 1000 / 5000 = 0; this lifts it to 0.001, so a unit that is
    // still alive keeps a sliver of bar.
    if (rate == 0.0f && current > 0)
        rate = 0.001f;
    return rate;
}

void setLabel(engine::Label* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

void showRate(engine::Label* label, float rate)
{
    if (!label)
        return;
    // The percentage is hidden at a full rate and shown for anything below it.
    label->setVisible(rate < 1.0f);
    // %g drops trailing zeros, so 0.5 reads "50%", 0.333 reads "33.3%" and the smallest living
    // rate, 0.001, reads "0.1%".
    label->setString(StringWithFormat("%g%%", double(rate) * 100.0));
}

constexpr unsigned kCrystalItemID = 610008;
const char* const kDefaultCredit = "VARizeri: made by its developers, with thanks to every player.";

} // namespace

// Binds one named node of the layout to its member. True means the name belongs to the display and
// is dealt with, even when the node was null or of another type; false tells the caller that the
// name is none of these.
bool TowerView::assignHudMember(const std::string& name, engine::Node* node)
{
    // The tables pair a layout name with the address of the member it fills, so a plain new node,
    // label or button needs only one more entry here.
    const std::pair<const char*, engine::Node**> nodes[] = { { "hp_node", &_hp_node }, { "mp_node", &_mp_node },
        { "my_hp_node", &_my_hp_node }, { "my_mp_node", &_my_mp_node }, { "power_node", &_power_node },
        { "info_root", &_info_root }, { "qte_fx_root", &_qte_fx_root } };
    for (auto& n : nodes) {
        if (name == n.first) {
            *n.second = node;
            ENGINE_ASSERT(node, n.first);
            return true;
        }
    }
    const std::pair<const char*, engine::Label**> labels[] = { { "hp_label", &_hp_label }, { "mp_label", &_mp_label },
        { "red_label", &_red_label }, { "blue_label", &_blue_label }, { "my_hp_label", &_my_hp_label },
        { "my_mp_label", &_my_mp_label }, { "power_label", &_power_label }, { "crystal_label", &_crystal_label } };
    for (auto& l : labels) {
        // The cast leaves the member null when the node is of another type. The assert reports
        // that, and the rest of the display tests its members for null before use.
        if (name == l.first) {
            *l.second = dynamic_cast<engine::Label*>(node);
            ENGINE_ASSERT(*l.second, l.first);
            return true;
        }
    }
    const std::pair<const char*, RichButton**> buttons[] = { { "info_button", &_info_button },
        { "quick_equip_button", &_quick_equip_button }, { "shortcut_button", &_shortcut_button } };
    for (auto& b : buttons) {
        if (name == b.first) {
            *b.second = dynamic_cast<RichButton*>(node);
            ENGINE_ASSERT(*b.second, b.first);
            return true;
        }
    }
    const std::pair<const char*, CheckButton**> checks[]
        = { { "em_detail_button", &_em_detail_button }, { "escape_button", &_escape_button } };
    for (auto& c : checks) {
        if (name == c.first) {
            *c.second = dynamic_cast<CheckButton*>(node);
            ENGINE_ASSERT(*c.second, c.first);
            return true;
        }
    }
    if (name == "escape_node") {
        VIEW_BIND_MEMBER(_escape_node, node, "escape_node");
        return true;
    }
    // Layout names count bottles from 1 while the array counts from 0: "bottle_1" fills
    // _bottles[0], the slot that later gets tag 0 and is paired with the red label.
    for (int i = 1; i <= 2; ++i) {
        if (name == StringWithFormat("bottle_%d", i)) {
            VIEW_BIND_MEMBER(_bottles[i - 1], node, "bottle_%d");
            return true;
        }
    }
    if (name == "explore_button") {
        VIEW_BIND_MEMBER(_explore_button, node, "explore_button");
        return true;
    }
    // Skill buttons count from 0 in both the layout and the array, unlike the bottles.
    for (int i = 0; i < TOWER_SKILL_BUTTON_COUNT; ++i) {
        if (name == StringWithFormat("skill_button_%d", i)) {
            VIEW_BIND_MEMBER(_skill_buttons[i], node, "skill_button_%d");
            return true;
        }
        // The parts of a skill button that the scene's layout holds beside it.
        if (name == StringWithFormat("skill_lock_%d", i) || name == StringWithFormat("mp_cost_root_%d", i)) {
            ENGINE_ASSERT(node, "skill part");
            // Two names share this branch, and the first letter tells them apart: 's' is the lock,
            // otherwise it is the cost root. The button with the same index has to be bound before
            // its parts, since a part is handed straight to it and not kept here.
            if (_skill_buttons[i] && name[0] == 's')
                _skill_buttons[i]->setLockNode(node);
            else if (_skill_buttons[i])
                _skill_buttons[i]->setCostRoot(node);
            return true;
        }
        if (name == StringWithFormat("mp_cost_label_%d", i)) {
            auto* label = dynamic_cast<engine::Label*>(node);
            ENGINE_ASSERT(label, "mp_cost_label_%d");
            if (_skill_buttons[i] && label)
                _skill_buttons[i]->setCostLabel(label);
            return true;
        }
    }
    for (int i = 0; i < TOWER_ITEM_BUTTON_COUNT; ++i) {
        if (name == StringWithFormat("item_button_%d", i)) {
            VIEW_BIND_MEMBER(_item_buttons[i], node, "item_button_%d");
            return true;
        }
    }
    return false;
}

// Builds the power fan, sets every tap handler and fills in the first values. The members must be
// bound by then; a control that the layout lacks is skipped.
void TowerView::layoutHud()
{
    if (_power_node) {
        _power_fan = FanNode::createWithSegment(51);
        if (_power_fan) {
            const engine::Size& size = _power_node->getContentSize();
            // Centred in the power node with half its width as radius, so the fan spans the node
            // from side to side.
            _power_fan->setPosition(size.width * 0.5f, size.height * 0.5f);
            _power_fan->setClockwise(true);
            _power_fan->setFanColor(engine::Color4B(0, 0, 255, 255));
            _power_fan->setStartAngle(-45);
            _power_fan->setRadius(size.width * 0.5f);
            _power_node->addChild(_power_fan);
        }
    }
    // Has to come after the fan is created, as it sets the fill angle only on a fan that exists.
    updateReturnPower();
    if (_goto_button) {
        // Player and map are looked up at the tap and not captured, so the handler holds no
        // pointer that could outlive them.
        _goto_button->setClickHandler([](RichButton*) {
            MyPlayer* p = player();
            GameMap* map = GameController::singleton()->getGameMap();
            if (p && map && p->isOperable())
                p->moveTo(map->getPassTile(), true);
        });
    }
    if (_return_button)
        _return_button->setClickHandler([this](RichButton*) { onReturnTap(); });
    if (_escape_node)
        _escape_node->setVisible(false);
    if (_escape_button) {
        _escape_button->setClickHandler([this](RichButton*) {
            if (_escape_node)
                _escape_node->open();
            GameController::singleton()->feedbackEscape();
        });
    }
    if (_em_detail_button) {
        MyPlayer* p = player();
        // The starting state comes from the flag kept on the player, unchecked without one, and is
        // passed on at once to the enemy view so that button and view agree.
        _em_detail_button->setChecked(p && p->getMonsterDetail());
        if (_battle_em_view)
            _battle_em_view->setDetailVisible(_em_detail_button->getChecked());
        _em_detail_button->setClickHandler([this](RichButton*) {
            // The button's own state is the source. It goes to the view for now and to the player
            // so that the next layout starts with the same choice.
            const bool on = _em_detail_button->getChecked();
            if (_battle_em_view)
                _battle_em_view->setDetailVisible(on);
            if (MyPlayer* p = player())
                p->setMonsterDetail(on);
        });
    }
    for (int tag = 0; tag < 2; ++tag) {
        if (!_bottles[tag])
            continue;
        // The tag serves as array index and as BottleType; onBottleTap reads it back to learn
        // which bottle was tapped.
        _bottles[tag]->setTag(tag);
        _bottles[tag]->setClickHandler([this](RichButton* button) { onBottleTap(button); });
    }
    if (_info_button)
        _info_button->setClickHandler([this](RichButton*) { onInfoTap(); });
    // The scene keeps its settings window, so that a fight or a death can close it.
    if (_setting_button)
        _setting_button->setClickHandler([this](RichButton*) { onSettingTap(); });
    // This sets the skill buttons' handlers and the explore button's visibility; updatePlayerInfo
    // only refreshes what they show.
    updateUsingSkills();
    updatePlayerInfo();
    for (PropItem* item : _item_buttons)
        if (item)
            item->setClickHandler([this](RichButton* button) { onItemTap(button); });
    updateShortcutItems();
    if (_shortcut_button)
        _shortcut_button->setClickHandler([this](RichButton*) { openShortcutBar(); });
    if (_quick_equip_button) {
        _quick_equip_button->setClickHandler([](RichButton*) {
            MyPlayer* p = player();
            if (!p)
                return;
            // There are two equipment pages, numbered 0 and 1, and the tap asks for the other one:
            // (0 + 1) % 2 = 1 and (1 + 1) % 2 = 0.
            const int result = GameController::singleton()->feedbackSetCurEquipment((p->getCurEquipPage() + 1) % 2);
            if (!quietCode(result))
                showCode(result);
        });
    }
}

// Copies the player's current state into the display, one way only. Without a player it returns
// early and the last values stay on screen.
void TowerView::updatePlayerInfo()
{
    MyPlayer* p = player();
    if (!p)
        return;
    BackView::updateInfo();
    const float hpRate = rateOf(p->getCurHP(), p->getFinMaxHP());
    const float mpRate = rateOf(p->getCurMP(), p->getFinMaxMP());
    if (_hp_node)
        _hp_node->setScaleX(hpRate);
    if (_mp_node)
        _mp_node->setScaleX(mpRate);
    showRate(_hp_label, hpRate);
    showRate(_mp_label, mpRate);
    // Both arrays are indexed by bottle tag, in the same order as the red and blue labels below.
    int limits[2] = { 0, 0 };
    p->getBottleLimit(limits);
    engine::Label* counts[2] = { _red_label, _blue_label };
    for (int tag = 0; tag < 2; ++tag) {
        const int held = p->getBottle(BottleType(tag));
        if (_bottles[tag]) {
            _bottles[tag]->setMaxCount(limits[tag]);
            _bottles[tag]->changeCount(held);
        }
        if (counts[tag]) {
            counts[tag]->setString(StringWithFormat("%d", held));
            // White while there is room for more, green once the limit is reached or passed: with
            // a limit of 5, 4 held is white and 5 is green.
            counts[tag]->setColor(held < limits[tag] ? engine::Color3B(255, 255, 255) : engine::Color3B(0, 255, 0));
        }
    }
    setLabel(_my_hp_label, StringWithFormat("%d/%d", p->getCurHP(), p->getFinMaxHP()));
    setLabel(_my_mp_label, StringWithFormat("%d/%d", p->getCurMP(), p->getFinMaxMP()));
    if (_my_hp_node)
        _my_hp_node->setScaleX(hpRate);
    if (_my_mp_node)
        _my_mp_node->setScaleX(mpRate);
    for (int i = 0; i < TOWER_SKILL_BUTTON_COUNT; ++i)
        if (_skill_buttons[i])
            _skill_buttons[i]->updateWithUnitSkill(p->getFightSkillWithIndex(i));
    if (_explore_button)
        _explore_button->updateWithUnitSkill(p->getExploreSkill());
    // The mark stays on as long as some skill points are unspent.
    if (_info_button)
        _info_button->setNewsVisible(p->getUsedSkillPoint() < p->getTotalSkillPoint());
    // Pages are stored from 0 but shown from 1, so page 0 reads "1".
    if (_quick_equip_button)
        _quick_equip_button->setText(StringWithFormat("%d", p->getCurEquipPage() + 1));
    updateLowHPEffect();
}

// Ties the buttons to the player's chosen skills. It also runs without a player: the buttons then
// get a null skill, and their handlers stay harmless because onSkillTap looks for the player
// again.
void TowerView::updateUsingSkills()
{
    MyPlayer* p = player();
    for (int i = 0; i < TOWER_SKILL_BUTTON_COUNT; ++i) {
        if (!_skill_buttons[i])
            continue;
        _skill_buttons[i]->updateWithUnitSkill(p ? p->getFightSkillWithIndex(i) : nullptr);
        _skill_buttons[i]->setClickHandler([this](RichButton* button) { onSkillTap(button); });
    }
    if (_explore_button) {
        HeroSkill* explore = p ? p->getExploreSkill() : nullptr;
        // Only the explore button disappears when it has no skill. updatePlayerInfo leaves
        // visibility alone, so this method has to run when the explore skill is gained or lost.
        _explore_button->setVisible(explore != nullptr);
        _explore_button->updateWithUnitSkill(explore);
        _explore_button->setClickHandler([this](RichButton* button) { onSkillTap(button); });
    }
}

void TowerView::updateSkillCooldowns()
{
    MyPlayer* p = player();
    if (!p)
        return;
    for (SkillButton* button : _skill_buttons) {
        // A skill ID of 0 marks a button with no skill, which has no cooldown to show.
        if (!button || button->getSkillID() == 0)
            continue;
        HeroSkill* skill = p->getOwnSkill(button->getSkillID());
        // A skill the player does not own, or one without a cooldown, counts as fully recovered:
        // progress 1.
        button->setCooldownProgress(skill && skill->getCooldown() ? skill->getCooldown()->getProgress() : 1.0f);
    }
}

// Shared by the fight buttons and the explore button; the skill to use is read from the tapped
// button itself.
void TowerView::onSkillTap(RichButton* button)
{
    auto* skillButton = dynamic_cast<SkillButton*>(button);
    MyPlayer* p = player();
    if (!skillButton || !p)
        return;
    const int result = p->useSkill(skillButton->getSkillID(), p->getEnemy());
    // Only 0 gets the success sound. The codes left without a message below still play the other
    // one, so the tap is answered either way.
    playSound(result == 0 ? "media/sound/ui-038" : "media/sound/ui-039");
    // The codes of quietCode plus 2, which is silent for skills only; an item or equipment command
    // answered with 2 does show its text.
    if (result != 0 && result != 1 && result != 2 && result != 8)
        showCode(result);
}

void TowerView::updateShortcutItems()
{
    MyPlayer* p = player();
    if (!p)
        return;
    Package* bag = p->getPackage();
    for (int slot = 0; slot < TOWER_ITEM_BUTTON_COUNT; ++slot) {
        PropItem* button = _item_buttons[slot];
        if (!button)
            continue;
        const unsigned id = p->getShortcutItemID(slot);
        // An empty slot (ID 0) or a missing package counts as none held.
        const int count = id && bag ? bag->findItemNumberWithID(id) : 0;
        button->updateWithAsset(GameAsset(ASSET_ITEM, id, count));
        // A slot whose item has run out stays visible but gray, so the assignment is not lost from
        // sight; a slot with no item is hidden by the next line.
        button->setGray(id != 0 && count == 0);
        button->setVisible(id != 0);
    }
    setLabel(_crystal_label, StringWithFormat("%d", p->findItemCountWithID(kCrystalItemID)));
}

void TowerView::onItemTap(RichButton* button)
{
    auto* item = dynamic_cast<PropItem*>(button);
    MyPlayer* p = player();
    if (!item || !p || item->getAsset().id == 0)
        return;
    // Looked up again at the tap, because the count on the button dates from the last
    // updateShortcutItems and the item may be gone since.
    Item* held = p->getPackage() ? p->getPackage()->findItemWithID(item->getAsset().id) : nullptr;
    if (!held || held->getCount() < 1) {
        showCode(252);
        return;
    }
    // The command takes the index key of the held item, not the item ID that the shortcut stores.
    const int result = GameController::singleton()->feedbackUseItem(held->getIndexKey(), nullptr);
    if (!quietCode(result))
        showCode(result);
}

// Assigns the item to the first slot whose button lies under the point, and returns false when
// there is none. The shortcut bar uses this as its drop call.
bool TowerView::dropShortcutItem(unsigned itemID, const engine::Vec2& worldPoint)
{
    MyPlayer* p = player();
    if (!p)
        return false;
    for (int slot = 0; slot < TOWER_ITEM_BUTTON_COUNT; ++slot) {
        PropItem* button = _item_buttons[slot];
        // Visibility is deliberately not part of this test: updateShortcutItems hides the buttons
        // of empty slots, and they must still take a drop or they could never be filled this way.
        if (!button || !button->getParent())
            continue;
        // In the button's own space its area runs from 0,0 to its content size, whatever the
        // position or scale of its parents. Points on the edge count as inside.
        const engine::Vec2 local = button->convertToNodeSpace(worldPoint);
        const engine::Size& size = button->getContentSize();
        if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height)
            continue;
        p->setShortcutItemID(slot, itemID);
        updateShortcutItems();
        return true;
    }
    return false;
}

void TowerView::openShortcutBar()
{
    if (isClosing())
        return;
    if (!_shortcut_bar) {
        // The root is tested first so that no bar is created without a parent to hold it. If
        // creation fails the member stays null, and the next tap tries again.
        if (!_info_root || !(_shortcut_bar = ShortcutView::createFromCCB("ccb/ui/quickpropsbar", nullptr)))
            return;
        // The bar is kept in _shortcut_bar and opened again by later taps, so it must not be
        // removed when it closes.
        _shortcut_bar->setAutoRemove(false);
        _shortcut_bar->setDraggingCall([](unsigned, const engine::Vec2&) {});
        _shortcut_bar->setDropCall(
            [this](unsigned itemID, const engine::Vec2& point) { return dropShortcutItem(itemID, point); });
        _info_root->addChild(_shortcut_bar);
    }
    _shortcut_bar->open();
}

void TowerView::onInfoTap()
{
    // A scene on its way to the next floor opens nothing: a window's timeline would end the close.
    MyPlayer* p = player();
    if (isClosing() || (p && p->isInFighting()))
        return;
    createMainInfo();
    // Creating the window can fail, and setMainInfoCalls uses _main_info without a test, so this
    // check has to come before it.
    if (!_main_info)
        return;
    _main_info->setSubButtonEnabled("skill", true);
    // Set at every opening, since the window is kept between openings: an ordinary one must not
    // report the end of a package cleaning when it closes.
    setMainInfoCalls(false);
    _main_info->open();
}

// Replaces the window's open and close calls. The scene zooms in when the pack page opens and out
// when it closes; other pages leave it as it is. _main_info must not be null.
void TowerView::setMainInfoCalls(bool cleaning)
{
    MainInfoView* info = _main_info;
    _main_info->setOpenCall([this, info](ViewNode* view) {
        if (view && view == info->getSubView("pack"))
            runAnimation("zoomin");
    });
    _main_info->setCloseCall([this, info, cleaning](ViewNode* view) {
        if (view && view == info->getSubView("pack"))
            runAnimation("zoomout");
        // Stands outside the pack test, so with cleaning on it runs for whichever view the close
        // call reports.
        if (cleaning)
            GameController::singleton()->feedbackCleanPackageEnd(true);
    });
}

void TowerView::onSettingTap()
{
    if (isClosing())
        return;
    runAnimation("trackin");
    if (!_setting_view) {
        if (!(_setting_view = ViewNode::createFromCCB("ccb/ui/setting", nullptr)))
            return;
        // Set once, when the window is created. It undoes what opening does: "trackout" answers
        // "trackin", and the close trigger answers the open trigger sent below.
        _setting_view->setCloseFunction([this] {
            runAnimation("trackout");
            ScriptMgr::singleton()->triggerCloseSetting();
        });
        addWindow(_setting_view);
    }
    _setting_view->open();
    ScriptMgr::singleton()->triggerOpenSetting();
}

engine::Node* TowerView::windowParent()
{
    return _window_root ? _window_root : this;
}

void TowerView::addWindow(engine::Node* window)
{
    // Without a window root of its own the scene holds its windows at the middle of the screen.
    if (!_window_root)
        window->setPosition(_view_size.width / 2, _view_size.height / 2);
    windowParent()->addChild(window);
}

void TowerView::openMiniMap()
{
    MyPlayer* p = player();
    GameMap* map = GameController::singleton()->getGameMap();
    // Refused while the scene closes, during a fight, or before the map is opened. A missing
    // player does not block it, but a missing map does.
    if (isClosing() || !map || !map->isOpened() || (p && p->isInFighting()))
        return;
    if (!_mini_map) {
        if (!(_mini_map = MiniMapView::createFromCCB("ccb/ui/window-3-1", nullptr)))
            return;
        _mini_map->rebuild();
        addWindow(_mini_map);
    }
    _mini_map->open();
}

void TowerView::updateReturnPower()
{
    MyPlayer* p = player();
    const int power = p ? p->getReturnPower() : 0;
    // 3.6 degrees for each point: a power of 25 fills 90 degrees, and 100, the amount onReturnTap
    // asks for, closes the full circle.
    if (_power_fan)
        _power_fan->setFillAngle(float(power) * 3.6f);
    setLabel(_power_label, StringWithFormat("%d", power));
}

void TowerView::onReturnTap()
{
    MyPlayer* p = player();
    if (!p || p->isInFighting())
        return;
    // Comes before the power check, so a tap stops what the player was doing even if the power
    // then turns out too low.
    if (p->getBehaviorChain())
        p->getBehaviorChain()->cancelAllBehaviors();
    if (p->getReturnPower() < 100) {
        showCode(132);
        return;
    }
    ScriptMgr::singleton()->triggerPerpareReturnCity();
    // Nothing is spent or left behind yet: the return is dealt with only in the confirm call,
    // whose result code is shown unless it is a quiet one.
    MessageView::showWithConfirmCancel(NewLocalStringMgr::singleton()->getString("tower_017"), "",
        [] {
            const int result = GameController::singleton()->dealReturnCity(RETURN_WAY_PLAYER);
            if (!quietCode(result))
                showCode(result);
        },
        nullptr, "", "", false);
}

void TowerView::onBottleTap(RichButton* button)
{
    const int tag = button->getTag();
    // The tag is cast to BottleType and used as an array index below, so any other value has to
    // stop here.
    if (tag != BOTTLE_RED && tag != BOTTLE_BLUE)
        return;
    const int result = GameController::singleton()->feedbackUseBottle(BottleType(tag));
    // All the quiet codes count as a successful use here, not just 0.
    if (quietCode(result)) {
        // An even chance between two sounds: 0 to 49 plays the first, 50 to 99 the second.
        playSound(engine::arc4random() % 100 < 50 ? "media/sound/ui-020" : "media/sound/ui-021");
        if (_bottles[tag])
            _bottles[tag]->hit(1);
        return;
    }
    showCode(result);
    if (result == 202) {
        playSound("media/sound/ui-018");
    } else if (result == 203) {
        playSound("media/sound/ui-019");
        // Only taps answered with 203 are counted. Taps with other results neither advance nor
        // reset the sequence.
        countCreditTap(tag);
        return;
    } else if (result == 204) {
        playSound("media/sound/ui-017");
    }
}

// Watches for a hidden pattern of taps: five red then five blue make a round, and three rounds in
// a row show the credit text. Red takes the count from 0 to 5, four blue take it to 9, and the
// fifth blue ends the round.
void TowerView::countCreditTap(int tag)
{
    if (tag == BOTTLE_RED && _credit_taps <= 4) {
        ++_credit_taps;
    } else if (tag == BOTTLE_BLUE && _credit_taps >= 5 && _credit_taps <= 8) {
        ++_credit_taps;
    } else if (tag == BOTTLE_BLUE && _credit_taps == 9) {
        _credit_taps = 0;
        // The count is already back at 0 for the next round; the third round also clears the
        // rounds, so the whole pattern can be played again.
        if (++_credit_rounds >= 3) {
            _credit_rounds = 0;
            MessageView::showWithClose(AppSettings::singleton()->getString("game", "credit", kDefaultCredit),
                NewLocalStringMgr::singleton()->getString("title"), nullptr, "", false);
        }
    } else {
        // A tap out of order, such as a sixth red or a blue after three reds, discards the
        // finished rounds too and is not itself counted as a new start.
        _credit_taps = 0;
        _credit_rounds = 0;
    }
}
