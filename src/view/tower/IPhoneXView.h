// The information strip of screens wider than the design area: a clock, the role id, the score of
// the worn equipment, a mark while skill points wait to be spent, and the hero's attacks, defence
// and resistances, kept current from the attribute and bag messages while it is in the scene.
#pragma once

#include "engine/label.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

class IPhoneXView : public ViewNode
{
public:
    static IPhoneXView* create();
    static IPhoneXView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload);
    void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);

    void updateContent();

private:
    enum RichIndex {
        ATK,
        FIRE_ATK,
        COLD_ATK,
        POISON_ATK,
        LIGHT_ATK,
        DEF,
        FIRE_DEF,
        COLD_DEF,
        POISON_DEF,
        LIGHT_DEF,
        RICH_COUNT
    };
    void setRich(int index, const std::string& text);

    engine::Node* _info_root = nullptr;
    engine::Label* _id_value = nullptr;
    engine::Label* _pack_space_label = nullptr;
    engine::Label* _score_label = nullptr;
    engine::Label* _time_label = nullptr;
    RichLabel* _values[RICH_COUNT] = {};
    engine::Node* _fire_root = nullptr;
};

class IPhoneXViewLoader : public NodeLoaderOf<IPhoneXView>
{
};
