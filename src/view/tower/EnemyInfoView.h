// One monster's card: name, categories, level, attacks, defence, resistances, hit, dodge and hit
// points with a bar, in a frame of the monster's rank. The tower scene shows it as its battle panel
// (the monster being fought, refreshed after every hit) and as the look-up pop-up of a long press,
// which the next touch anywhere hides. Values come from the monster's model node.
#pragma once

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/ViewNode.h"

class MonsterNode;

class EnemyInfoView : public ViewNode
{
public:
    static EnemyInfoView* create();
    static EnemyInfoView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    void layout() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    // The entry of the tower scene: fills every member from the monster's node; nothing for null.
    void updateEnemyInfo(MonsterNode* node);
    void setDetailVisible(bool visible);

    // The hit-point share shown: thousandths of the maximum, 0 for a maximum of 0.
    static double hpRatio(int current, int maximum);

private:
    enum LabelIndex {
        NAME,
        CATEGORY,
        LEVEL,
        ATTACK,
        FIRE_ATK,
        COLD_ATK,
        LIGHT_ATK,
        POISON_ATK,
        DEFENSE,
        FIRE_RES,
        COLD_RES,
        LIGHT_RES,
        POISON_RES,
        HP,
        HIT,
        DODGE,
        LABEL_COUNT
    };
    void setLabel(int index, const std::string& text);

    engine::Node* _detail_root = nullptr;
    engine::Label* _labels[LABEL_COUNT] = {};
    engine::Node* _hp_node = nullptr;
    engine::Sprite* _frame = nullptr;
};

class EnemyInfoViewLoader : public NodeLoaderOf<EnemyInfoView>
{
};
