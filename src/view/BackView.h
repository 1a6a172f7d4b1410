// The common base of the full screens on the screen layer (hub, camp, extra area, pet lobby, tower
// scene): the top bar with the player's gold, diamonds, level and experience ring, the bar's
// buttons and their news badges, and the background blur other screens ask for. A subclass adds
// its members and handlers after the base's and refines the virtual hooks. Members are optional
// and belong to the layout's tree; the view registers its handlers while it is in the scene.
#pragma once

#include <string>

#include "engine/label.h"
#include "mylib/common/mytimer.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/FanNode.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class BackView : public ViewNode
{
public:
    BackView();
    ~BackView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;

    virtual void updateInfo();
    virtual void updateFunctionContent() { }
    virtual engine::Node* findEntityWithIK(unsigned ik);

    virtual void msg_C_BEGIN_BG_BLUR(unsigned msg, engine::Ref* payload);
    virtual void msg_C_END_BG_BLUR(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PLAYER_ASSET_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_S_CHECK_NEWS(unsigned msg, engine::Ref* payload);
    virtual void msg_C_AD_OPEN(unsigned msg, engine::Ref* payload) { (void)msg, (void)payload; }
    virtual void msg_C_AD_CLOSE(unsigned msg, engine::Ref* payload) { (void)msg, (void)payload; }
    virtual void msg_C_FUNCTION_UNLOCK(unsigned msg, engine::Ref* payload);
    virtual void msg_S_ENTER_GAME(unsigned msg, engine::Ref* payload);
    virtual void msg_S_FIRST_IAP_GIFT(unsigned msg, engine::Ref* payload);

    engine::Label* getGoldLabel() const { return _gold_label; }
    engine::Label* getDiamondLabel() const { return _diamond_label; }
    engine::Label* getLevelLabel() const { return _level_label; }
    FanNode* getExpRing() const { return _exp_ring; }
    RichButton* getButton(const std::string& member) const;

protected:
    // Opens the no-network box and answers false when the network is down.
    bool checkNetwork() const;

    EffectNode* _eff_root = nullptr;
    RichButton* _setting_button = nullptr;
    RichButton* _buygold_button = nullptr;
    RichButton* _ad_button = nullptr;
    RichButton* _mission_button = nullptr;
    RichButton* _fashion_button = nullptr;
    RichButton* _mowang_button = nullptr;
    RichButton* _level_button = nullptr;
    RichButton* _first_button = nullptr;
    engine::Label* _gold_label = nullptr;
    engine::Label* _diamond_label = nullptr;
    engine::Label* _level_label = nullptr;
    engine::Node* _exp_bar_root = nullptr;
    FanNode* _exp_ring = nullptr;
    engine::Node* _window_root = nullptr;
    engine::Node* _crystal_root = nullptr;
    MyTimer* _timer = nullptr;
};
