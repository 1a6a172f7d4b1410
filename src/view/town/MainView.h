// The hub: the full screen the player comes back to between tower runs. Over the full-screen base
// it stands the hero in the scene and offers the tower list, the camp, the character, shop and
// warehouse panels (each with its camera zoom), the daily tasks, mail, leaderboards, the seven-day
// sign-in, the ad buffs and the wall of ads, the endless mode, the crystals and the update gift. The
// shopkeeper now and then says a line in his speech bubble. A tower chosen in the tower list
// ("C_ENTER_TOWER") closes the hub, and the end of its close sends the player into that tower.
#pragma once

#include <string>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "src/view/frame/BackView.h"

class HeroNode;
class MailBirdButton;
class MainInfoView;
class PopupDialog;

class MainView : public BackView
{
public:
    static MainView* createFromCCB(const std::string& file, engine::Ref* owner);

    MainView() = default;
    ~MainView() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void onCloseEnd(const std::string& name) override;
    engine::Node* findEntityWithIK(unsigned ik) override;

    void msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload) override;
    void msg_S_CHECK_NEWS(unsigned msg, engine::Ref* payload) override;
    void msg_C_FUNCTION_UNLOCK(unsigned msg, engine::Ref* payload) override;
    virtual void msg_C_ENTER_TOWER(unsigned msg, engine::Ref* payload);
    virtual void msg_C_TASK_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_DIALOG(unsigned msg, engine::Ref* payload);
    virtual void msg_S_UPDATE_GIFT(unsigned msg, engine::Ref* payload);
    virtual void msg_S_SEVEN_INFO(unsigned msg, engine::Ref* payload);
    virtual void msg_S_BUFF_LIST(unsigned msg, engine::Ref* payload);
    virtual void msg_S_AD_BUFF_LIST(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);

    void updateContent();
    // The camera timelines "zoomin-%d" and "zoomout-%d": 1 the character and costume panels, 2 the
    // warehouse, 3 the shop; the hero faces the camera while zoomed in.
    void zoomIn(int n);
    void zoomOut(int n);
    void onGotoCampEnd(const std::string& name);
    void enterFromView(const std::string& from) { (void)from; }
    void showTopRoles() { }

    unsigned getChosenMap() const { return _chosen_map; }
    HeroNode* getHeroNode() const { return _hero_node; }
    PopupDialog* getShopkeeperBubble() const { return _equ_shop_dialog; }
    MailBirdButton* getMailBird() const { return _bird_button; }
    MainInfoView* getInfoView() const { return _info_view; }
    RichButton* getHubButton(const std::string& member) const;

private:
    // The info, shop and warehouse buttons.
    void openInfoPanel(RichButton* button);
    void shopkeeperChatter();

    MailBirdButton* _bird_button = nullptr;
    RichButton* _tower_button = nullptr;
    RichButton* _shop_button = nullptr;
    RichButton* _task_button = nullptr;
    RichButton* _camp_button = nullptr;
    RichButton* _upgift_button = nullptr;
    RichButton* _seven_button = nullptr;
    RichButton* _leader_button = nullptr;
    RichButton* _buff_button = nullptr;
    RichButton* _adwall_button = nullptr;
    RichButton* _endless_button = nullptr;
    engine::Node* _hero_root = nullptr;
    HeroNode* _hero_node = nullptr;
    engine::Node* _info_root = nullptr;
    RichButton* _info_button = nullptr;
    MainInfoView* _info_view = nullptr;
    RichButton* _warehouse_button = nullptr;
    RichButton* _mail_button = nullptr;
    PopupDialog* _equ_shop_dialog = nullptr;
    engine::Node* _top_roots[3] = { nullptr, nullptr, nullptr };
    engine::Label* _top_names[3] = { nullptr, nullptr, nullptr };
    unsigned _chosen_map = 0;
    RichButton* _crystal_button = nullptr;
    engine::Label* _crystal_label = nullptr;
};
