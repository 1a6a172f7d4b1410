// The entrance of the extra map the server gave the player at login: the hero, the character
// panel's button, the way back to the camp and the enter button captioned with the area's name.
// Entering asks the server; its answer, and then the scripts, choose the map the run starts on, and
// the end of the view's close sends the player there.
#pragma once

#include <string>

#include "engine/value.h"
#include "mylib/component/RichButton.h"
#include "src/view/frame/BackView.h"

class HeroNode;
class MainInfoView;

class DLCView : public BackView
{
public:
    static DLCView* createFromCCB(const std::string& file, engine::Ref* owner);

    DLCView() = default;
    ~DLCView() override;

    void onEnter() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    engine::Node* findEntityWithIK(unsigned ik) override;

    virtual void msg_S_REQUEST_DLC(unsigned msg, engine::Ref* payload);

    HeroNode* getHeroNode() const { return _hero_node; }
    RichButton* getEnterButton() const { return _enter_button; }
    MainInfoView* getInfoView() const { return _info_view; }

private:
    // Closes the view; the end of the close posts the message.
    void leaveWith(const char* message, engine::Dictionary* payload);

    RichButton* _back_button = nullptr;
    engine::Node* _hero_root = nullptr;
    HeroNode* _hero_node = nullptr;
    RichButton* _info_button = nullptr;
    RichButton* _enter_button = nullptr;
    // Created on the first tap of the info button; held by the window root.
    MainInfoView* _info_view = nullptr;
    // The view is closing toward the camp or a tower: the first way taken holds.
    bool _leaving = false;
};
