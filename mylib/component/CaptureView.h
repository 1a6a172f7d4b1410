// The touch-capture view: while enabled it sits over the screens and hands every touch that begins
// to one function (with the touch's world position); the touch is taken, and kept from the views
// below, exactly when the function answers true, or always when there is no function. Disabled,
// it is hidden and takes nothing. It keeps its own reference from singleton() to destroySingleton().
#pragma once

#include <functional>

#include "mylib/component/ViewNode.h"

class CaptureView : public ViewNode
{
public:
    using CaptureFunction = std::function<bool(const engine::Vec2& worldPosition)>;

    static CaptureView* singleton();
    static void destroySingleton();
    ~CaptureView() override;

    void enable(const CaptureFunction& function);
    void disable();
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

private:
    CaptureFunction _capture_function;
};
