/*
 * Loads the tower scene, binds its joystick root by name and shuts whatever lies over the floor.
 */
#include "src/view/TowerView.h"

TowerView* TowerView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<TowerView>(file, owner, "TowerView");
}

bool TowerView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "joy_root") {
        _joy_root = node;
        return true;
    }
    return BackView::onAssignMember(target, name, node);
}

// Tests each member on its own, so it works at any stage of building the scene. The first group is
// hidden and keeps its place in the tree, while the three windows get close().
void TowerView::closeWindows()
{
    if (_touch_marker)
        _touch_marker->setVisible(false);
    if (_action_node)
        _action_node->stopAllActions();
    if (_joystick) {
        _joystick->setTouchEnabled(false);
        _joystick->setVisible(false);
    }
    if (_enemy_popup)
        _enemy_popup->setVisible(false);
    if (_joy_root)
        _joy_root->setVisible(false);
    ViewNode* windows[3] = { _main_info, _setting_view, _mini_map };
    for (ViewNode* window : windows) {
        if (window)
            window->close();
    }
}
