// The first screen after the launch logos: a loading bar and a status line, the version check with
// the game server, the hot update when the server asks for one, a retry box when the check or the
// download fails, then the languages and the hand-over to the game scene through the platform
// plugin. Its texts come from its own small table, "update/data/update.csv", since the game's
// strings are not loaded yet. The address of the update files is taken only from the hosts of the
// game server in the settings (an address that starts with "/" is on the game server itself).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/label.h"
#include "engine/value.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

// What the version check's reply says, read by kind and range (see kVersionReplyKeys).
struct VersionReply {
    int result = 0;
    bool update = false;
    std::string hotUrl;
};

class GameInitial : public ViewNode
{
public:
    static VersionReply readVersionReply(engine::Dictionary* reply);
    static constexpr unsigned kVersionCheck = 60000;

    static GameInitial* create();
    static engine::Scene* createScene();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    void onCheckUpdate();
    void msg_60000(unsigned msg, engine::Ref* payload);
    std::string getTips(const char* key) const;
    void showBox(const std::string& title, const std::string& text, const std::function<void()>& onConfirm,
        const std::function<void()>& onCancel);
    void onEnterGame();
    void onTouchEvent(engine::Ref* sender, engine::Control::EventType event);
    void onExitGame();
    static int compareVersion(const std::string& a, const std::string& b);
    // The update files' base address of a reply, or empty when it is of no allowed host.
    static std::string updateAddress(const std::string& hotUrl);

    bool isCheckPassed() const { return _check_passed; }
    bool isUpdating() const { return _updating; }
    engine::Node* getLoadingBar() const { return _loading_bar; }
    engine::Label* getGameTips() const { return _game_tips; }
    engine::Label* getDownTips() const { return _down_tips; }
    ViewNode* getMessageBox() const { return _message_box; }
    RichButton* getButton(const std::string& name) const;

private:
    void loadTips();
    void closeBox();

    engine::Node* _loading_bar = nullptr;
    engine::Label* _game_tips = nullptr;
    engine::Label* _down_tips = nullptr;
    engine::Label* _rate_tips = nullptr;
    ViewNode* _message_box = nullptr;
    engine::Label* _box_title = nullptr;
    RichLabel* _box_text = nullptr;
    RichButton* _confirm_button = nullptr;
    RichButton* _close_button = nullptr;
    RichButton* _cancel_button = nullptr;
    bool _updating = false;
    bool _check_passed = false;
    bool _entering = false;
    std::map<std::string, std::string> _tips;
};
