/*
 * Shows the values of a monster's node as text, a scaled bar and a rank frame. onAssignMember
 * first binds the layout's nodes by name; updateEnemyInfo then reads the monster and writes
 * through those pointers, skipping optional ones that are null. The label table and the LabelIndex
 * enum share one order, which ties a layout name to the value written into it. Nothing is
 * refreshed by itself, so the caller must call updateEnemyInfo again after a change.
 */
#include "src/view/tower/EnemyInfoView.h"

#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/view/tower/MonsterNode.h"

namespace
{
// Entry i names the label stored in _labels[i], so the order must be that of LabelIndex. The
// binding loop runs up to LABEL_COUNT; a new label needs its enum value and its name at the same
// place.
const char* const kLabelNames[] = { "em_name_label", "em_category_label", "em_lv_label", "em_attack_label",
    "em_fire_atk_label", "em_cold_atk_label", "em_light_atk_label", "em_poison_atk_label", "em_defense_label",
    "em_fire_res_label", "em_cold_res_label", "em_light_res_label", "em_poison_res_label", "em_hp_label",
    "em_hit_label", "em_dodge_label" };
}

EnemyInfoView* EnemyInfoView::create()
{
    return engine::createWithInit<EnemyInfoView>();
}

EnemyInfoView* EnemyInfoView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<EnemyInfoView>(file, owner, "EnemyInfoView");
}

void EnemyInfoView::onEnter()
{
    ViewNode::onEnter();
}

void EnemyInfoView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

// The base layout is deliberately not run; the card's contents are set by updateEnemyInfo.
void EnemyInfoView::layout() { }

bool EnemyInfoView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        for (int i = 0; i < LABEL_COUNT; ++i) {
            if (name == kLabelNames[i]) {
                // A node of another type turns into null here and trips the assertion.
                _labels[i] = dynamic_cast<engine::Label*>(node);
                ENGINE_ASSERT(_labels[i], kLabelNames[i]);
                return true;
            }
        }
        if (name == "em_detail_root") {
            VIEW_BIND_MEMBER(_detail_root, node, "em_detail_root");
            return true;
        }
        if (name == "em_hp_node") {
            VIEW_BIND_MEMBER(_hp_node, node, "em_hp_node");
            return true;
        }
        if (name == "em_frame") {
            VIEW_BIND_MEMBER(_frame, node, "em_frame");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

bool EnemyInfoView::onTouchBegan(engine::Touch*, engine::Event*)
{
    // A hidden card lets the touch pass; a visible one hides itself and answers true for that
    // touch.
    if (!isVisible())
        return false;
    setVisible(false);
    return true;
}

void EnemyInfoView::setDetailVisible(bool visible)
{
    if (_detail_root)
        _detail_root->setVisible(visible);
}

// Cuts to whole thousandths: 1 of 3 gives 333 and so 0.333, and 1999 of 2000 gives 0.999, so a
// hurt monster never shows as full. The result is not clamped: 150 of 100 gives 1.5.
double EnemyInfoView::hpRatio(int current, int maximum)
{
    if (maximum <= 0)
        return 0.0;
    // Widened to 64 bits because current * 1000 would overflow an int from 2147484 hit points on.
    return double(int64_t(current) * 1000 / maximum) / 1000.0;
}

// The index must be a LabelIndex below LABEL_COUNT, as it is not checked; a label that was not
// bound is skipped.
void EnemyInfoView::setLabel(int index, const std::string& text)
{
    if (_labels[index])
        _labels[index]->setString(text);
}

void EnemyInfoView::updateEnemyInfo(MonsterNode* node)
{
    if (!node)
        return;
    GameController* controller = GameController::singleton();
    const int current = node->getCurHP();
    const int maximum = node->getMaxHP();
    std::string categories;
    if (auto* temp = EntityMgr::singleton()->getTemplate<MonsterTemplate>(node->getTemplateID())) {
        NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
        for (unsigned c : temp->getCategroies()) {
            const std::string text = strings->getString(StringWithFormat("category_%u", c).c_str());
            // The separator goes before later entries alone, so two categories read "A / B".
            // Without a template the text stays empty.
            categories += categories.empty() ? text : StringWithFormat(" / %s", text.c_str());
        }
    }
    int level = node->getLevel();
    MyPlayer* player = controller->getMyPlayer();
    // In the endless map the player's floor is shown in place of the monster's own level.
    if (controller->isInEndlessMap() && player)
        level = player->getEndlessFloor();
    setLabel(NAME, node->getUnitName());
    setLabel(CATEGORY, categories);
    setLabel(LEVEL, StringWithFormat("%d", level));
    setLabel(ATTACK, StringWithFormat("%d ~ %d", node->getMinAttack(), node->getMaxAttack()));
    // Pairs a label with its value so that one loop can format them all. Dodge alone is raised to
    // 0 when negative: -5 shows as 0.
    const std::pair<int, int> numbers[] = { { FIRE_ATK, node->getFireAttack() }, { COLD_ATK, node->getColdAttack() },
        { LIGHT_ATK, node->getLightAttack() }, { POISON_ATK, node->getPoisonAttack() }, { DEFENSE, node->getDefense() },
        { HIT, node->getHit() }, { DODGE, std::max(node->getDodge(), 0) } };
    for (const auto& n : numbers)
        setLabel(n.first, StringWithFormat("%d", n.second));
    const std::pair<int, int> resists[] = { { FIRE_RES, node->getFireResist() }, { COLD_RES, node->getColdResist() },
        { LIGHT_RES, node->getLightResist() }, { POISON_RES, node->getPoisonResist() } };
    for (const auto& r : resists)
        setLabel(r.first, StringWithFormat("%d%%", r.second));
    const double ratio = hpRatio(current, maximum);
    // Text and bar use the same ratio, so they agree: 1 of 3 reads "1/3 (33.3%)" and scales the
    // bar to 0.333. %g leaves out trailing zeros, so a half reads 50%.
    setLabel(HP, StringWithFormat("%d/%d (%g%%)", current, maximum, ratio * 100.0));
    if (_hp_node)
        _hp_node->setScaleX(float(ratio));
    // The rank is part of the image name: rank 2 loads enemyinfo-0-2.png, so a rank in use needs
    // its own image.
    if (_frame)
        _frame->setTexture(StringWithFormat("image/ui/enemyinfo-0-%d.png", node->getRank()));
}
