// The camp: the second full screen between runs, a scene of stations each kept by a character (the
// smithy, the alchemist, the black market, the breakup and inlay benches) beside the warehouse, the
// diary, the mail, the two roulettes and the character's package. A station opens with its camera
// timeline and its panel and closes with the opposite timeline; a station whose game function is
// still locked hides its character and only tells the scripts that it was touched. The characters
// chatter in speech bubbles and play what the scripts ask; the news reply may put an activity button
// into the camp. The exits lead back to the hub, to the extra area (through the gate timeline
// "c4-open") and to the pet hall.
#pragma once

#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/Spine.h"
#include "src/view/frame/BackView.h"

class HeroNode;
class MainInfoView;
class PopupDialog;

class CampView : public BackView
{
public:
    // The stations, in the order of the station table.
    enum Station : int {
        STATION_SMITHY,
        STATION_INLAY,
        STATION_MARKET,
        STATION_ALCHEMY,
        STATION_BREAKUP,
        STATION_WAREHOUSE,
        STATION_DIARY,
        STATION_PACKAGE,
        STATION_TICKET_ROULETTE,
        STATION_DIAMOND_ROULETTE,
        STATION_COUNT,
    };
    // The stations kept by a character (smithy to breakup).
    static constexpr int kCharacterCount = 5;

    static CampView* createFromCCB(const std::string& file, engine::Ref* owner);

    CampView() = default;
    ~CampView() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void onCloseEnd(const std::string& name) override;
    engine::Node* findEntityWithIK(unsigned ik) override;

    void msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload) override;
    void msg_S_CHECK_NEWS(unsigned msg, engine::Ref* payload) override;
    void msg_C_FUNCTION_UNLOCK(unsigned msg, engine::Ref* payload) override;
    virtual void msg_C_CAMP_NPC_ANIM(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_DIALOG(unsigned msg, engine::Ref* payload);
    virtual void msg_S_UPDATE_DAILY(unsigned msg, engine::Ref* payload);
    virtual void msg_S_ROULETTE_INFO(unsigned msg, engine::Ref* payload);
    virtual void msg_S_NEW_ROULETTE_INFO(unsigned msg, engine::Ref* payload);

    void updateContent();
    void onCloseRouletteButton();
    void onOpenSub4();

    HeroNode* getHeroNode() const { return _hero_node; }
    RichButton* getStationButton(Station station) const { return _station_buttons[station]; }
    MainInfoView* getInfoView() const { return _info_view; }
    SpineNode* getCharacter(int station) const;
    PopupDialog* getBubble(int station) const;
    PopupDialog* getRouletteBubble() const { return _roulette_bubble; }
    engine::Node* getRouletteChoice() const { return _roulette_sel_root; }
    RichButton* getActivityButton() const { return _activity_button; }

private:
    void onStation(Station station);
    void closeStation(Station station);
    // A panel made for a station, auto-removed, with the station's close function.
    ViewNode* stationPanel(Station station, const char* file);
    void openInfoView();

    RichButton* _go_button = nullptr;
    engine::Node* _hero_root = nullptr;
    HeroNode* _hero_node = nullptr;
    RichButton* _station_buttons[STATION_COUNT] = {};
    RichButton* _dlc_button = nullptr;
    RichButton* _roulette_sel_button = nullptr;
    engine::Node* _roulette_sel_root = nullptr;
    engine::Node* _roulette_root = nullptr;
    RichButton* _pet_button = nullptr;
    engine::Node* _station_root = nullptr;
    engine::Node* _side_root = nullptr;
    SpineNode* _characters[kCharacterCount] = {};
    PopupDialog* _bubbles[kCharacterCount] = {};
    PopupDialog* _roulette_bubble = nullptr;
    RichButton* _mail_button = nullptr;
    engine::Node* _activity_root = nullptr;
    RichButton* _activity_button = nullptr;
    RichButton* _daily_button = nullptr;
    MainInfoView* _info_view = nullptr;
};
