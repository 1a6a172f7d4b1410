// The scene of one tower floor, a full screen named "tower" so that any code finds it among the
// named views. This part holds what the scripts reach: the floor's windows and panels that
// closeWindows shuts (the touch marker, the pending long press, the enemy pop-up, the joystick and
// its root, the side info, the settings and the floor map), each optional and skipped while unset.
#pragma once

#include <string>

#include "src/view/BackView.h"

class TowerView : public BackView
{
public:
    static TowerView* createFromCCB(const std::string& file, engine::Ref* owner);

    TowerView() = default;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    // Hides the touch marker, stops a pending long press, disables and hides the joystick, hides the
    // enemy pop-up and the joystick root, and closes the side info, the settings and the floor map.
    void closeWindows();

    engine::Node* getTouchMarker() const { return _touch_marker; }
    void setTouchMarker(engine::Node* node) { _touch_marker = node; }
    engine::Node* getActionNode() const { return _action_node; }
    void setActionNode(engine::Node* node) { _action_node = node; }
    ViewNode* getJoystick() const { return _joystick; }
    void setJoystick(ViewNode* view) { _joystick = view; }
    engine::Node* getJoyRoot() const { return _joy_root; }
    ViewNode* getEnemyPopup() const { return _enemy_popup; }
    void setEnemyPopup(ViewNode* view) { _enemy_popup = view; }
    ViewNode* getMainInfo() const { return _main_info; }
    void setMainInfo(ViewNode* view) { _main_info = view; }
    ViewNode* getSettingView() const { return _setting_view; }
    void setSettingView(ViewNode* view) { _setting_view = view; }
    ViewNode* getMiniMap() const { return _mini_map; }
    void setMiniMap(ViewNode* view) { _mini_map = view; }

private:
    // Made by the scene, held by the tree they are added to.
    engine::Node* _touch_marker = nullptr;
    engine::Node* _action_node = nullptr;
    ViewNode* _joystick = nullptr;
    ViewNode* _enemy_popup = nullptr;
    ViewNode* _main_info = nullptr;
    ViewNode* _setting_view = nullptr;
    ViewNode* _mini_map = nullptr;
    // Bound from the layout ("joy_root").
    engine::Node* _joy_root = nullptr;
};
