// The start screen, the first content of the screen layer: the game logo, the version, the hero
// and the two legal-notice buttons. It starts the plugin's login; the first accepted login reply
// loads the save (or prepares a new player), starts the play-time report and shows the hero. A tap
// on the start control then leaves once, for the hub with a save and for role creation without.
// Its members belong to its layout's tree; the hero node is added under the hero root.
#pragma once

#include <string>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class HeroNode;

class LaunchView : public ViewNode
{
public:
    static LaunchView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_C_LOGIN(unsigned msg, engine::Ref* payload);
    void onStartEvent(engine::Ref* sender, int event);

    HeroNode* getHeroNode() const { return _hero_node; }
    bool getHasSave() const { return _has_save; }
    bool isLoggedIn() const { return _logged_in; }
    bool isStarted() const { return _started; }

private:
    void askLogin();

    engine::Node* _notice_root = nullptr;
    engine::Label* _version_label = nullptr;
    engine::Node* _logo_root = nullptr;
    engine::Node* _hero_root = nullptr;
    HeroNode* _hero_node = nullptr;
    bool _has_save = false;
    bool _logged_in = false;
    bool _started = false;
    RichButton* _filing_button = nullptr;
    RichButton* _age_button = nullptr;
};
