// Two interval actions the screens use everywhere: CustomAction calls a function with the target
// node and the progress (0 to 1) at every step, so any value can be faded, filled or stretched
// over time; ScrollNumber rolls the number a text label shows from one integer to another. Both
// can be eased, sequenced and repeated like any interval action.
#pragma once

#include <functional>

#include "engine/action.h"
#include "engine/label.h"

class CustomAction : public engine::ActionInterval
{
public:
    using Step = std::function<void(engine::Node* target, float progress)>;

    static CustomAction* create(float duration, const Step& step);
    bool initWithDuration(float duration, const Step& step);
    // Both give a new action of the same duration and function; the reverse does not run backwards.
    CustomAction* clone() const override;
    CustomAction* reverse() const override;
    void update(float progress) override;

private:
    Step _step;
};

class ScrollNumber : public engine::ActionInterval
{
public:
    // The label is the one given, not the action's target; the action holds it.
    static ScrollNumber* create(float duration, engine::Label* label, int from, int to);
    ~ScrollNumber() override;
    bool initWithDuration(float duration, engine::Label* label, int from, int to);
    ScrollNumber* clone() const override;
    ScrollNumber* reverse() const override;
    void update(float progress) override;

private:
    engine::Label* _label = nullptr;
    int _from = 0;
    int _to = 0;
};
