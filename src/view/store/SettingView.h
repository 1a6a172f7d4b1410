// The settings panel: music, sound and screen-effect switches, the cloud save up and down, role
// deletion, gift codes, leaving the tower early, the feedback form, the store review, forum, mini
// games and the two web pages, the version and the contact text. Its language panel (LangView)
// restarts the game state in one of five languages. Both panels only read the model and hand the
// player's commands to the controller, the plugin and the server session.
#pragma once

#include <string>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class SettingView : public ViewNode
{
public:
    SettingView();
    ~SettingView() override;

    void onEnter() override;
    void onExit() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    // The code dialog's input: a code, trimmed of spaces and cut to the longest code the server
    // takes, is sent; an empty one shows code 140. Answers false: the dialog stays open until the
    // gift has been granted.
    static bool sendGiftCode(const std::string& text);
    // Opens the language panel on the panel layer.
    static ViewNode* openLangView();

    RichButton* getButton(const std::string& member) const;

private:
    void onCloudSave(RichButton* button);
    void onDeleteRole();
    void onEscape();
    void openCodeDialog();

    RichButton* _lang_button = nullptr;
    RichButton* _up_save_button = nullptr;
    RichButton* _down_save_button = nullptr;
    RichButton* _del_save_button = nullptr;
    RichButton* _escape_button = nullptr;
    RichButton* _feedback_button = nullptr;
    CheckButton* _bgm_button = nullptr;
    CheckButton* _sound_button = nullptr;
    CheckButton* _effect_button = nullptr;
    CheckButton* _helmet_button = nullptr;
    RichButton* _review_button = nullptr;
    RichButton* _forum_button = nullptr;
    RichButton* _games_button = nullptr;
    RichButton* _top_tips_button = nullptr;
    RichButton* _code_button = nullptr;
    RichButton* _ystk_button = nullptr;
    RichButton* _yxfw_button = nullptr;
    RadioButton* _left_hand_button = nullptr;
    RadioButton* _right_hand_button = nullptr;
    engine::Label* _version_label = nullptr;
    engine::Label* _contact_label = nullptr;
    engine::Label* _save_label = nullptr;
    engine::Label* _down_tips_label = nullptr;
    engine::Label* _btn_tips_label = nullptr;
    engine::Node* _logo_root = nullptr;
    RadioGroup* _hand_group = nullptr;
};

class LangView : public ViewNode
{
public:
    static LangView* createFromCCB(const std::string& file, engine::Ref* owner);
    // The language suffix of a button's number ("-en" for every number but 2 to 5).
    static const char* suffixOfNumber(int number);

    void onEnter() override;
    void onExit() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);

    RichButton* getLangButton(int index) const { return index >= 0 && index < kButtons ? _lang_buttons[index] : nullptr; }

private:
    static constexpr int kButtons = 5;
    void choose(RichButton* button);

    RichButton* _lang_buttons[kButtons] = {};
    bool _chosen = false;
};
