/*
 * Converts a finger's position on the pad into dash commands for the player. Touch events record
 * the point and pass it to updateTouchDirection, which acts only on a change of direction unless
 * forced. The stored direction, 0 when idle, ties the steps together: it decides whether a new
 * dash is sent and whether release() has one to cancel.
 */
#include "src/view/tower/JoystickView.h"

#include <cmath>

#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"

JoystickView* JoystickView::create()
{
    return engine::createWithInit<JoystickView>();
}

JoystickView* JoystickView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<JoystickView>(file, owner, "JoystickView");
}

int JoystickView::directionOf(float dx, float dy)
{
    // Both axes must be small, so the zone is a square: (7, 7) gives 0, but (8, 0) already gives
    // 4.
    if (std::fabs(dx) < DEAD_ZONE && std::fabs(dy) < DEAD_ZONE)
        return 0;
    // The codes are 1 up, 2 down, 3 left and 4 right, with positive dy upwards. (30, 20) gives 4,
    // (20, 20) gives 1 and (10, -30) gives 2.
    if (dx >= 0)
        return dy > 0 ? (dx > dy ? 4 : 1) : (dx > -dy ? 4 : 2);
    // dx is negative here, so comparing it with a negative dy reverses the sign: (-30, -10) gives
    // 3, as -30 is below -10, and (-20, -20) gives 2.
    return dy > 0 ? (-dx > dy ? 3 : 1) : (dx < dy ? 3 : 2);
}

void JoystickView::onEnter()
{
    ViewNode::onEnter();
}

void JoystickView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void JoystickView::layout()
{
    ViewNode::layout();
    setTouchEnabled(true);
}

bool JoystickView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        for (int i = 0; i < 4; ++i) {
            // Layout names count from 1 like the direction codes, so "dir_button_3", left, lands
            // at index 2.
            if (name == StringWithFormat("dir_button_%d", i + 1)) {
                VIEW_BIND_MEMBER(_dir_buttons[i], node, "dir_button_%d");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void JoystickView::showDirection(int direction)
{
    // Direction 0 matches no button, which returns all four to normal.
    for (int i = 0; i < 4; ++i)
        if (_dir_buttons[i])
            _dir_buttons[i]->setButtonState(i + 1 == direction ? BUTTON_PRESSED : BUTTON_NORMAL);
}

void JoystickView::setCurrentDirection(int direction)
{
    _current_direction = direction;
    showDirection(direction);
}

void JoystickView::updateTouchDirection(const engine::Vec2& point, bool force)
{
    const engine::Size& size = getContentSize();
    const engine::Vec2 centre = convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    const int direction = directionOf(point.x - centre.x, point.y - centre.y);
    // A finger back at the centre stops the dash, as lifting it does; it is no dash downwards.
    if (direction == 0) {
        release();
        return;
    }
    // Move events arrive in quick succession; without this test each would send the same dash
    // again. With force set, the command is repeated for an unchanged direction.
    if (direction == _current_direction && !force)
        return;
    // The direction is stored and lit even if the player cannot act now, in which case no dash is
    // sent.
    setCurrentDirection(direction);
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (player && player->isOperable())
        player->rush(Direction(direction));
}

void JoystickView::release()
{
    // A finger that went back to the centre has already cancelled the dash, so lifting it
    // afterwards sends no second cancel.
    if (_current_direction == 0)
        return;
    setCurrentDirection(0);
    if (MyPlayer* player = GameController::singleton()->getMyPlayer())
        player->cancelRush();
}

bool JoystickView::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    if (!_enabled || !isVisibleWithAncestors())
        return false;
    const engine::Size& size = getContentSize();
    // The hit test uses the pad's own space, whereas the direction is worked out in world space.
    // Returning false leaves the touch to others.
    if (!engine::Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(touch->getLocation())))
        return false;
    _held_point = touch->getLocation();
    updateTouchDirection(_held_point, false);
    return true;
}

void JoystickView::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    // No bounds test here: once held, the pad keeps following a finger that slides off it.
    if (_enabled && isVisibleWithAncestors()) {
        _held_point = touch->getLocation();
        updateTouchDirection(_held_point, false);
    }
}

void JoystickView::onTouchEnded(engine::Touch*, engine::Event*)
{
    // Not tied to _enabled, so a pad disabled during a touch still ends its dash when the finger
    // lifts.
    release();
}

void JoystickView::onTouchCancelled(engine::Touch* touch, engine::Event* event)
{
    onTouchEnded(touch, event);
}
