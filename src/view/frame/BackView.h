// The common base of the full screens on the screen layer (hub, camp, extra area, pet lobby, tower
// scene): the top bar with the player's gold, diamonds, level and experience ring, the bar's
// buttons (settings, gold, the rewarded ad, story tasks, costumes, battle pass, level fund, first
// gift) and their news badges, the sounds, shakes and pop-ups of what the player obtains, the
// level-up sound, the rewarded ad with its reward, the mail content window, and the background
// blur other screens ask for. A subclass adds
// its members and handlers after the base's and refines the virtual hooks. Members are optional
// and belong to the layout's tree; the view registers its handlers while it is in the scene.
#pragma once

#include <functional>
#include <string>

#include "engine/label.h"
#include "mylib/common/mytimer.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/FanNode.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/GameAsset.h"

class RewardEffect;
class SpecialEffect;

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
    virtual void updateFunctionContent();
    virtual engine::Node* findEntityWithIK(unsigned ik);

    virtual void msg_C_BEGIN_BG_BLUR(unsigned msg, engine::Ref* payload);
    virtual void msg_C_END_BG_BLUR(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PLAYER_ASSET_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PLAYER_LEVEL_UP(unsigned msg, engine::Ref* payload);
    virtual void msg_C_OBTAIN_BASE_ASSET(unsigned msg, engine::Ref* payload);
    virtual void msg_C_OBTAIN_ASSETS(unsigned msg, engine::Ref* payload);
    virtual void msg_C_OBTAIN_ITEM(unsigned msg, engine::Ref* payload);
    virtual void msg_C_OBTAIN_ASSET(unsigned msg, engine::Ref* payload);
    virtual void msg_S_CHECK_NEWS(unsigned msg, engine::Ref* payload);
    virtual void msg_S_GET_MAIL_CONTENT(unsigned msg, engine::Ref* payload);
    virtual void msg_S_AD_INFO(unsigned msg, engine::Ref* payload);
    virtual void msg_S_BP_REWARD_INFO(unsigned msg, engine::Ref* payload);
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
    ViewNode* getFashionView() const { return _fashion_view; }
    engine::Node* getWindowRoot() const { return _window_root; }

    // The reward of a watched ad (the root view gives it, whichever screen is shown): mode 1 gives an item of template 400065 in an endless-mode map and
    // 40 diamonds elsewhere, any other mode 30 diamonds.
    static GameAsset adReward(int mode);

    // Opens the no-network box and answers false when the network is down.
    static bool checkNetwork();

protected:
    // A panel of the bar: removed when closed, added to the window root (this view without one).
    ViewNode* openInWindowRoot(const char* file, bool orSelf);
    // A panel of the bar on the panel layer, at the root view's centre, opened.
    ViewNode* openOnPanelLayer(const char* file);
    // The shake of an important find: its sound and the "shake-1" timeline from its start.
    void shake();
    // The pop-up of an item or asset obtained, the sound and shake first and 0.3 s later for an
    // important one.
    void showObtained(bool important, const std::function<void()>& show);
    // Places an obtain effect (on the floor while in a tower, over the hero otherwise) with the
    // call time; the effect is not started.
    static void setupObtainEffect(SpecialEffect* effect, unsigned sourceIK, unsigned targetIK, float callTime);
    // Starts the flying reward of one obtained item or asset, towards the node of targetIK when
    // this screen shows it, else towards the hero.
    void flyReward(RewardEffect* effect, unsigned targetIK);

    EffectNode* _eff_root = nullptr;
    RichButton* _setting_button = nullptr;
    RichButton* _buygold_button = nullptr;
    RichButton* _ad_button = nullptr;
    RichButton* _mission_button = nullptr;
    RichButton* _fashion_button = nullptr;
    RichButton* _mowang_button = nullptr;
    RichButton* _level_button = nullptr;
    RichButton* _first_button = nullptr;
    ViewNode* _fashion_view = nullptr;
    engine::Label* _gold_label = nullptr;
    engine::Label* _diamond_label = nullptr;
    engine::Label* _level_label = nullptr;
    engine::Node* _exp_bar_root = nullptr;
    FanNode* _exp_ring = nullptr;
    engine::Node* _window_root = nullptr;
    engine::Node* _crystal_root = nullptr;
    MyTimer* _timer = nullptr;
};
