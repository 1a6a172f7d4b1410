#include "mylib/component/CustomAction.h"

#include <climits>
#include <cmath>

#include "mylib/common/tools.h"

CustomAction* CustomAction::create(float duration, const Step& step)
{
    auto* action = new CustomAction();
    if (!action->initWithDuration(duration, step)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool CustomAction::initWithDuration(float duration, const Step& step)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _step = step;
    return true;
}

CustomAction* CustomAction::clone() const
{
    return create(_duration, _step);
}

CustomAction* CustomAction::reverse() const
{
    return create(_duration, _step);
}

void CustomAction::update(float progress)
{
    if (_target && _step)
        _step(_target, progress);
}

ScrollNumber* ScrollNumber::create(float duration, engine::Label* label, int from, int to)
{
    auto* action = new ScrollNumber();
    if (!action->initWithDuration(duration, label, from, to)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

ScrollNumber::~ScrollNumber()
{
    engine::safeRelease(_label);
}

bool ScrollNumber::initWithDuration(float duration, engine::Label* label, int from, int to)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    engine::assignRef(_label, label);
    _from = from;
    _to = to;
    return true;
}

ScrollNumber* ScrollNumber::clone() const
{
    return create(_duration, _label, _from, _to);
}

ScrollNumber* ScrollNumber::reverse() const
{
    return create(_duration, _label, _to, _from);
}

void ScrollNumber::update(float progress)
{
    // Worked out wide: the span of two ints need not fit one, and an eased progress may overshoot.
    const double wide = double(_from) + (double(_to) - double(_from)) * double(progress);
    int value = _from;
    if (_from != _to && !std::isnan(wide))
        value = wide >= double(INT_MAX) ? INT_MAX : wide <= double(INT_MIN) ? INT_MIN : int(wide);
    if (_label)
        _label->setString(StringWithFormat("%d", value));
}
