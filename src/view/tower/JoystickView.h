// The four-direction pad of the tower scene. A finger on the pad picks up, down, left or right from
// its offset to the pad's centre, lights that direction's button and makes the hero dash that way;
// lifting the finger ends the dash. A finger near the centre picks no direction.
#pragma once

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/model/world/GameDefine.h"

class JoystickView : public ViewNode
{
public:
    static JoystickView* create();
    static JoystickView* createFromCCB(const std::string& file, engine::Ref* owner);

    // Offsets under this on both axes are the dead zone.
    static constexpr float DEAD_ZONE = 8.0f;
    // The direction of an offset from the centre, 0 in the dead zone; the larger axis wins and a tie
    // goes to the vertical direction.
    static int directionOf(float dx, float dy);

    void onEnter() override;
    void onExit() override;
    void layout() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    virtual bool getEnabled() const { return _enabled; }
    virtual void setEnabled(bool on) { _enabled = on; }
    virtual int getCurrentDirection() const { return _current_direction; }

    void updateTouchDirection(const engine::Vec2& point, bool force);
    void setCurrentDirection(int direction);
    // Where the finger holding the pad was last seen, in world space.
    const engine::Vec2& getHeldPoint() const { return _held_point; }
    RichButton* getDirButton(int direction) const
    {
        return direction >= 1 && direction <= 4 ? _dir_buttons[direction - 1] : nullptr;
    }

private:
    void showDirection(int direction);
    // Back to idle: no direction, the buttons normal and the dash ended.
    void release();

    RichButton* _dir_buttons[4] = {};
    int _current_direction = 0;
    engine::Vec2 _held_point;
    bool _enabled = true;
};

class JoystickViewLoader : public NodeLoaderOf<JoystickView>
{
};
