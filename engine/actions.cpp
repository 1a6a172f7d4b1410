/*
 * Builds and runs the concrete actions: composites that drive child actions, instants that act on
 * the node at once, interval actions that animate a property, and eases that bend progress before
 * passing it on. The create functions fill in a new object and hand it to the autorelease pool,
 * while composites and eases retain what they wrap and release it on destruction. startWithTarget
 * has to come first, because it captures the node's values or resets a composite's position;
 * update(t) then works from that state, and stop closes the run. Sequence, Spawn, Repeat and the
 * eases call update on their children directly, whereas RepeatForever forwards step. A child can
 * cause the running action to be dropped, so composites check for that before going on.
 */
#include "engine/actions.h"

#include <cmath>
#include <cstdarg>

#include "engine/node.h"
#include "engine/sprite.h"

namespace engine
{

namespace
{

// Lets the sine eases turn progress into an angle: EaseSineIn at t = 0.5 gives 1 - cos(kPi / 4),
// about 0.29, and EaseSineOut gives about 0.71.
constexpr float kPi = 3.14159265358979323846f;

// Leaves the reference from new to the autorelease pool and returns the pointer with its own type.
// Whoever keeps the action past the pool's next drain must retain it, as the composites do with
// their children.
template <class T> T* autoreleased(T* action)
{
    action->autorelease();
    return action;
}

// Reads the arguments until the first null pointer, so a variadic create call must end with
// nullptr; without it va_arg reads past the arguments, which is undefined. A null first argument
// gives an empty list.
std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, va_list args)
{
    std::vector<FiniteTimeAction*> actions;
    for (FiniteTimeAction* a = first; a; a = va_arg(args, FiniteTimeAction*))
        actions.push_back(a);
    return actions;
}

// Adds the durations for a Sequence or takes the longest for a Spawn: children of 1 and 2 seconds
// give 3 or 2. An empty list gives 0.
float totalDuration(const std::vector<FiniteTimeAction*>& actions, bool sum)
{
    float d = 0;
    for (FiniteTimeAction* a : actions)
        d = sum ? d + a->getDuration() : std::fmax(d, a->getDuration());
    return d;
}

} // namespace

// Sequence

Sequence* Sequence::create(FiniteTimeAction* first, ...)
{
    va_list args;
    va_start(args, first);
    std::vector<FiniteTimeAction*> actions = collect(first, args);
    va_end(args);
    return createWithVector(actions);
}

// Null entries are skipped, and one reference is taken for each place in the list. The total
// duration is worked out once here, so changing a child's duration later does not change it.
Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions)
{
    auto* sequence = new Sequence();
    for (FiniteTimeAction* a : actions)
        if (a) {
            a->retain();
            sequence->_actions.push_back(a);
        }
    sequence->initWithDuration(totalDuration(sequence->_actions, true));
    return autoreleased(sequence);
}

Sequence::~Sequence()
{
    for (FiniteTimeAction* a : _actions)
        a->release();
}

// Deep copy: the children are cloned too, because run state such as a start position lives in the
// child and two sequences must not share it. The clones are autoreleased, and createWithVector
// takes the references that keep them.
Sequence* Sequence::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : _actions)
        copies.push_back(a->clone());
    return createWithVector(copies);
}

// Reverses both the order and each child, so that the last movement is undone first. A child whose
// reverse gives null is left out by createWithVector.
Sequence* Sequence::reverse() const
{
    std::vector<FiniteTimeAction*> copies;
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it)
        copies.push_back((*it)->reverse());
    return createWithVector(copies);
}

// No child starts here; -1 means that none has. update starts each child when its turn comes, so
// that it captures the node as the previous child left it.
void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _current = -1;
}

// Ends the child reached so far and leaves the later ones alone, since they were never started in
// this run.
void Sequence::stop()
{
    if (_current >= 0 && _current < int(_actions.size()))
        _actions[_current]->stop();
    _current = -1;
    ActionInterval::stop();
}

// Turns t into seconds and walks the children, finishing those whose time has passed and updating
// the one in progress. With children of 1 and 2 seconds, t = 0.5 is 1.5 seconds: the first gets
// update(1) and stop, then the second starts and gets update(0.25). One long frame can thus run
// several children, still in order and each to its end.
void Sequence::update(float t)
{
    double elapsed = double(t) * _duration;
    if (_current >= 0) {
        // Running backwards (an ease that overshoots): start again from the first action.
        double begin = 0;
        for (int i = 0; i < _current; ++i)
            begin += _actions[i]->getDuration();
        // Time before the current child's begin means that progress went back. The child is
        // stopped first, so that the restart below does not leave it open.
        if (elapsed < begin) {
            _actions[_current]->stop();
            _current = -1;
        }
    }
    double begin = 0;
    for (int i = 0; i < int(_actions.size()); ++i) {
        FiniteTimeAction* action = _actions[i];
        double d = action->getDuration();
        // Children before the current one have already ended; only their durations count, to find
        // where the current one begins.
        if (i < _current) {
            begin += d;
            continue;
        }
        // The index is set before the start, so that stop knows which child is open. A child still
        // in progress from the last frame has i == _current and is not started again, which would
        // capture new start values in mid-movement.
        if (i > _current) {
            _current = i;
            action->startWithTarget(_target);
        }
        // At the end every action ends, whatever rounding the summed durations carry.
        bool ends = t >= 1 || (elapsed >= begin + d && i + 1 < int(_actions.size()));
        if (!ends) {
            // A last child of no duration would divide by zero here, so it gets full progress at
            // once. Being last, it is stopped only when t reaches 1.
            action->update(d > 0 ? float((elapsed - begin) / d) : 1.0f);
            return;
        }
        action->update(1);
        action->stop();
        // The child just run may have had this action dropped or its target cleared, for example
        // through a callback. Starting the next child would then act on a node the action no
        // longer runs on.
        if (isDiscarded() || !_target)
            return;
        begin += d;
    }
}

// Spawn

Spawn* Spawn::create(FiniteTimeAction* first, ...)
{
    va_list args;
    va_start(args, first);
    std::vector<FiniteTimeAction*> actions = collect(first, args);
    va_end(args);
    return createWithVector(actions);
}

// Takes references as Sequence does, but lasts as long as its longest child.
Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions)
{
    auto* spawn = new Spawn();
    for (FiniteTimeAction* a : actions)
        if (a) {
            a->retain();
            spawn->_actions.push_back(a);
        }
    spawn->initWithDuration(totalDuration(spawn->_actions, false));
    return autoreleased(spawn);
}

Spawn::~Spawn()
{
    for (FiniteTimeAction* a : _actions)
        a->release();
}

// The children are cloned as well, so that the copy has its own start values and can run beside
// this one.
Spawn* Spawn::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : _actions)
        copies.push_back(a->clone());
    return createWithVector(copies);
}

Spawn* Spawn::reverse() const
{
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : _actions)
        copies.push_back(a->reverse());
    return createWithVector(copies);
}

// All children start together, so they capture the same node state before any of them changes it.
// The finished flags are sized here, and update indexes them without a check, so it must not run
// before this.
void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _finished.assign(_actions.size(), false);
    for (FiniteTimeAction* a : _actions)
        a->startWithTarget(target);
}

// Children that reached their end were stopped in update, so only the others are stopped here. The
// size check covers a spawn that was never started, whose flags are still empty.
void Spawn::stop()
{
    for (std::size_t i = 0; i < _actions.size(); ++i)
        if (i < _finished.size() && !_finished[i])
            _actions[i]->stop();
    ActionInterval::stop();
}

// Each child gets progress by its own duration, held at 1 when it is shorter than the whole. With
// children of 1 and 2 seconds, t = 0.5 is 1 second: the first gets 1 and is stopped, the second
// gets 0.5. Children of no duration finish in the first update.
void Spawn::update(float t)
{
    double elapsed = double(t) * _duration;
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i])
            continue;
        double d = _actions[i]->getDuration();
        float local = d > 0 ? float(std::fmin(1.0, elapsed / d)) : 1.0f;
        // At the end every remaining child gets exactly 1, even if rounding left its quotient just
        // below.
        if (t >= 1)
            local = 1;
        _actions[i]->update(local);
        // If the child's update ended this spawn, neither the flags nor the other children are
        // touched any more.
        if (isDiscarded() || !_target)
            return;
        if (local >= 1) {
            _finished[i] = true;
            _actions[i]->stop();
        }
    }
}

// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    if (!action)
        return nullptr;
    auto* repeat = new Repeat();
    action->retain();
    repeat->_inner = action;
    repeat->_times = times;
    repeat->initWithDuration(action->getDuration() * float(times));
    return autoreleased(repeat);
}

Repeat::~Repeat()
{
    safeRelease(_inner);
}

Repeat* Repeat::clone() const
{
    return create(_inner->clone(), _times);
}

Repeat* Repeat::reverse() const
{
    return create(_inner->reverse(), _times);
}

// Opens the first round; update opens the later ones. _done_count counts the finished rounds, and
// while it is below _times the inner action is running.
void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _done_count = 0;
    if (_times > 0)
        _inner->startWithTarget(target);
}

// After the last round the inner action has already been stopped, so it is stopped here only when
// a round is still open.
void Repeat::stop()
{
    if (_done_count < _times)
        _inner->stop();
    ActionInterval::stop();
}

// Progress is measured in rounds, not seconds, so an inner action of no duration still runs the
// right number of times. With 3 rounds, t = 0.5 gives 1.5: one round is completed, the next is
// started and gets update(0.5). Each new round captures the node afresh, so a MoveBy goes on from
// where the last one ended.
void Repeat::update(float t)
{
    if (_times == 0)
        return;
    double total = double(t) * _times;
    // At the end the count is taken from _times and not from the product, so that rounding cannot
    // lose the last round.
    unsigned whole = t >= 1 ? _times : unsigned(std::floor(total));
    while (_done_count < whole) {
        _inner->update(1);
        _inner->stop();
        // Checked before the next round is counted or started, since the inner action may have
        // ended this one.
        if (isDiscarded() || !_target)
            return;
        ++_done_count;
        if (_done_count < _times)
            _inner->startWithTarget(_target);
    }
    if (_done_count < _times)
        _inner->update(float(total - _done_count));
}

// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (!action)
        return nullptr;
    auto* repeat = new RepeatForever();
    action->retain();
    repeat->_inner = action;
    repeat->initWithDuration(action->getDuration());
    return autoreleased(repeat);
}

RepeatForever::~RepeatForever()
{
    safeRelease(_inner);
}

RepeatForever* RepeatForever::clone() const
{
    return create(_inner->clone());
}

RepeatForever* RepeatForever::reverse() const
{
    return create(_inner->reverse());
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

// Hands the frame time to the inner action, whose own elapsed time decides when a round is over.
// With a round of 1 second at 0.9, a frame of 0.3 ends it 0.2 late; the action restarts and steps
// 0.2 at once, so the loop does not drift behind the clock.
void RepeatForever::step(float dt)
{
    _inner->step(dt);
    // When the inner step had this action dropped, a restart would bring the inner action back to
    // life on the target.
    if (isDiscarded() || !_inner->isDone())
        return;
    // The time past the end carries into the next round (once: an inner action of no duration
    // runs once a frame).
    double over = _inner->getElapsed() - _inner->getDuration();
    // The excess is read above, before the restart begins a new count of elapsed time.
    _inner->stop();
    _inner->startWithTarget(_target);
    if (over > 0 && _inner->getDuration() > 0)
        _inner->step(float(over));
}

// Instants and delays

DelayTime* DelayTime::create(float duration)
{
    auto* delay = new DelayTime();
    delay->initWithDuration(duration);
    return autoreleased(delay);
}

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    auto* call = new CallFunc();
    call->_function = function;
    return autoreleased(call);
}

// Calls a copy of the function, because the callback may release this action and destroy _function
// while it is still running. The copy keeps the captured values alive until the call returns.
void CallFunc::update(float)
{
    if (_function) {
        std::function<void()> f = _function;
        f();
    }
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function)
{
    auto* call = new CallFuncN();
    call->_function = function;
    return autoreleased(call);
}

// Copied before the call for the same reason as in CallFunc. The callback receives the target as
// it stands, which is null if none is set.
void CallFuncN::update(float)
{
    if (_function) {
        std::function<void(Node*)> f = _function;
        f(_target);
    }
}

Show* Show::create()
{
    return autoreleased(new Show());
}

ActionInstant* Show::reverse() const
{
    return Hide::create();
}

void Show::update(float)
{
    if (_target)
        _target->setVisible(true);
}

Hide* Hide::create()
{
    return autoreleased(new Hide());
}

ActionInstant* Hide::reverse() const
{
    return Show::create();
}

void Hide::update(float)
{
    if (_target)
        _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create()
{
    return autoreleased(new ToggleVisibility());
}

void ToggleVisibility::update(float)
{
    if (_target)
        _target->setVisible(!_target->isVisible());
}

Place* Place::create(const Vec2& position)
{
    auto* place = new Place();
    place->_position = position;
    return autoreleased(place);
}

void Place::update(float)
{
    if (_target)
        _target->setPosition(_position);
}

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    auto* remove = new RemoveSelf();
    remove->_cleanup = cleanup;
    return autoreleased(remove);
}

// The removal is the last thing done here, so nothing of the action is used afterwards if it ends
// the action too.
void RemoveSelf::update(float)
{
    if (_target)
        _target->removeFromParentAndCleanup(_cleanup);
}

// Motion

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    auto* move = new MoveBy();
    move->initWithDuration(duration);
    move->_delta = delta;
    return autoreleased(move);
}

// The start position is read when the action starts, not when it is created, so one placed later
// in a Sequence moves on from where the node is by then.
void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _start = target ? target->getPosition() : Vec2();
}

// Sets start plus a share of the delta instead of adding a step per frame, so rounding does not
// build up and an ease can send t back or past 1. Other changes to the position during the move
// are overwritten.
void MoveBy::update(float t)
{
    if (_target)
        _target->setPosition(_start + _delta * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* move = new MoveTo();
    move->initWithDuration(duration);
    move->_end = position;
    return autoreleased(move);
}

// Turns the absolute end into a delta and leaves the rest to MoveBy::update. The base call comes
// first because it sets _start: from (10, 0) to (110, 0) the delta is (100, 0), and t = 0.25 gives
// (35, 0).
void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    _delta = _end - _start;
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    auto* scale = new ScaleTo();
    scale->initWithDuration(duration);
    scale->_end_x = scaleX;
    scale->_end_y = scaleY;
    return autoreleased(scale);
}

// Each axis keeps its own start and delta. A new start measures again from the current scale, so a
// second round that begins at the end scale changes nothing.
void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _start_x = target ? target->getScaleX() : 1;
    _start_y = target ? target->getScaleY() : 1;
    _delta_x = _end_x - _start_x;
    _delta_y = _end_y - _start_y;
}

void ScaleTo::update(float t)
{
    if (_target)
        _target->setScale(_start_x + _delta_x * t, _start_y + _delta_y * t);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY)
{
    auto* scale = new ScaleBy();
    scale->initWithDuration(duration);
    scale->_end_x = scaleX;
    scale->_end_y = scaleY;
    return autoreleased(scale);
}

// Here _end_x and _end_y are factors, so the deltas that ScaleTo has just computed are replaced. A
// scale of 2 with factor 1.5 gets delta 2 * 1.5 - 2 = 1 and ends at 3.
void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    _delta_x = _start_x * _end_x - _start_x;
    _delta_y = _start_y * _end_y - _start_y;
}

RotateTo* RotateTo::create(float duration, float degrees)
{
    auto* rotate = new RotateTo();
    rotate->initWithDuration(duration);
    rotate->_end = degrees;
    return autoreleased(rotate);
}

// Picks the shorter way round. From 350 to 10 the difference is -340, which becomes 20, so the
// node turns forward and ends at 370, the same direction as 10. A difference of exactly 180 or
// -180 keeps its sign.
void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _start = target ? std::fmod(target->getRotation(), 360.0f) : 0;
    _delta = std::fmod(_end - _start, 360.0f);
    if (_delta > 180)
        _delta -= 360;
    if (_delta < -180)
        _delta += 360;
}

void RotateTo::update(float t)
{
    if (_target)
        _target->setRotation(_start + _delta * t);
}

RotateBy* RotateBy::create(float duration, float degrees)
{
    auto* rotate = new RotateBy();
    rotate->initWithDuration(duration);
    rotate->_delta = degrees;
    return autoreleased(rotate);
}

// The angle is not reduced to one turn, unlike in RotateTo, so 720 degrees makes two full turns.
void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _start = target ? target->getRotation() : 0;
}

void RotateBy::update(float t)
{
    if (_target)
        _target->setRotation(_start + _delta * t);
}

// Opacity and colour

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    auto* fade = new FadeTo();
    fade->initWithDuration(duration);
    fade->_to = opacity;
    return autoreleased(fade);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _from = target ? target->getOpacity() : 255;
}

// Rounds to the nearest step, since a plain cast would cut off the fraction: from 0 to 255, t =
// 0.5 gives 127.5 and so 128.
void FadeTo::update(float t)
{
    if (_target)
        _target->setOpacity(uint8_t(std::lround(_from + (float(_to) - _from) * t)));
}

// Sets only the end opacity. The fade begins from whatever opacity the node has when the action
// starts, which need not be 0.
FadeIn* FadeIn::create(float duration)
{
    auto* fade = new FadeIn();
    fade->initWithDuration(duration);
    fade->_to = 255;
    return autoreleased(fade);
}

FadeTo* FadeIn::reverse() const
{
    return FadeOut::create(_duration);
}

FadeOut* FadeOut::create(float duration)
{
    auto* fade = new FadeOut();
    fade->initWithDuration(duration);
    fade->_to = 0;
    return autoreleased(fade);
}

FadeTo* FadeOut::reverse() const
{
    return FadeIn::create(_duration);
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b)
{
    auto* tint = new TintTo();
    tint->initWithDuration(duration);
    tint->_to = Color3B(r, g, b);
    return autoreleased(tint);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _from = target ? target->getColor() : Color3B::WHITE;
}

// Mixes the channels separately. The difference is taken in float, so it can be negative when a
// channel gets darker: from 200 to 100, t = 0.25 gives 175.
void TintTo::update(float t)
{
    if (!_target)
        return;
    auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (float(b) - a) * t)); };
    _target->setColor(Color3B(mix(_from.r, _to.r), mix(_from.g, _to.g), mix(_from.b, _to.b)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db)
{
    auto* tint = new TintBy();
    tint->initWithDuration(duration);
    tint->_dr = dr;
    tint->_dg = dg;
    tint->_db = db;
    return autoreleased(tint);
}

// The start colour is copied into separate channel values, to which the signed deltas are added in
// update.
void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    Color3B c = target ? target->getColor() : Color3B::WHITE;
    _fr = c.r;
    _fg = c.g;
    _fb = c.b;
}

// The sum can leave the range of a byte, so it is held between 0 and 255 before the cast, which
// would otherwise wrap: 200 plus a delta of 100 ends at 255, not 44.
void TintBy::update(float t)
{
    if (!_target)
        return;
    auto mix = [t](int16_t from, int16_t delta) {
        long v = std::lround(from + delta * t);
        return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    _target->setColor(Color3B(mix(_fr, _dr), mix(_fg, _dg), mix(_fb, _db)));
}

// Curves

float bezierat(float a, float b, float c, float d, float t)
{
    return std::pow(1 - t, 3) * a + 3 * t * std::pow(1 - t, 2) * b + 3 * std::pow(t, 2) * (1 - t) * c
        + std::pow(t, 3) * d;
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config)
{
    auto* bezier = new BezierBy();
    bezier->initWithDuration(duration);
    bezier->_config = config;
    return autoreleased(bezier);
}

// Runs the same path backwards. The points are offsets from the start, so they are measured anew
// from the old end, and the control points change places. End (100, 0) with controls (20, 50) and
// (80, 50) becomes end (-100, 0) with controls (-20, 50) and (-80, 50).
BezierBy* BezierBy::reverse() const
{
    BezierConfig r;
    r.endPosition = Vec2(-_config.endPosition.x, -_config.endPosition.y);
    r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _start = target ? target->getPosition() : Vec2();
}

// The curve is computed from an origin of 0 and then shifted by the captured start position.
void BezierBy::update(float t)
{
    if (!_target)
        return;
    float x = bezierat(0, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t);
    float y = bezierat(0, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t);
    _target->setPosition(_start + Vec2(x, y));
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    auto* bezier = new BezierTo();
    bezier->initWithDuration(duration);
    bezier->_to = config;
    return autoreleased(bezier);
}

// Keeps the absolute points in _to and derives the offsets anew at each start, so a restart from
// another position still ends at the same point. The base call must come first, as it sets _start.
void BezierTo::startWithTarget(Node* target)
{
    BezierBy::startWithTarget(target);
    _config.endPosition = _to.endPosition - _start;
    _config.controlPoint_1 = _to.controlPoint_1 - _start;
    _config.controlPoint_2 = _to.controlPoint_2 - _start;
}

Blink* Blink::create(float duration, int blinks)
{
    auto* blink = new Blink();
    blink->initWithDuration(duration);
    // At least one blink, because update divides by this count.
    blink->_blinks = blinks < 1 ? 1 : blinks;
    return autoreleased(blink);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _original = target ? target->isVisible() : true;
}

// Restores the visibility captured at the start, also when the blink is cut short halfway. This
// comes before the base stop, while the target is still at hand.
void Blink::stop()
{
    if (_target)
        _target->setVisible(_original);
    ActionInterval::stop();
}

// Splits progress into one slice per blink, hidden in the first half and visible in the second.
// With 2 blinks a slice is 0.5: t = 0.1 hides the node, 0.3 shows it and 0.6 hides it again. Once
// its own time is up nothing is set, and stop restores the visibility.
void Blink::update(float t)
{
    if (!_target || isDone())
        return;
    float slice = 1.0f / float(_blinks);
    float m = std::fmod(t, slice);
    _target->setVisible(m > slice / 2);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage)
{
    auto* progress = new ProgressFromTo();
    progress->initWithDuration(duration);
    progress->_from = fromPercentage;
    progress->_to = toPercentage;
    return autoreleased(progress);
}

// With _from_current set, as ProgressTo does, the start value is read from the target at each
// start. A target that is not a ProgressTimer leaves _from unchanged, and update then does
// nothing.
void ProgressFromTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (_from_current)
        if (auto* timer = dynamic_cast<ProgressTimer*>(target))
            _from = timer->getPercentage();
}

void ProgressFromTo::update(float t)
{
    if (auto* timer = dynamic_cast<ProgressTimer*>(_target))
        timer->setPercentage(_from + (_to - _from) * t);
}

ProgressTo* ProgressTo::create(float duration, float percentage)
{
    auto* progress = new ProgressTo();
    progress->initWithDuration(duration);
    progress->_to = percentage;
    progress->_from_current = true;
    return autoreleased(progress);
}

// Eases

ActionEase::~ActionEase()
{
    safeRelease(_inner);
}

// Retains the inner action and takes over its duration, so both cover the same time. On null it
// returns false and _inner is not set, so the action must not be started after that.
bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action)
        return false;
    action->retain();
    _inner = action;
    initWithDuration(action->getDuration());
    return true;
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop()
{
    _inner->stop();
    ActionInterval::stop();
}

// Only the bent progress reaches the inner action, whose step is not called. The value may lie
// outside 0 to 1 with the back eases, so the inner update has to cope with that.
void ActionEase::update(float t)
{
    _inner->update(ease(t));
}

namespace
{

// Dips below 0 before it rises to 1: t = 0.5 gives about -0.088, so a move first draws back. A
// larger o makes the dip deeper.
float backIn(float t)
{
    const float o = 1.70158f;
    return t * t * ((o + 1) * t - o);
}

// The mirror image of backIn, equal to 1 - backIn(1 - t): it passes 1 and settles back, with about
// 1.088 at t = 0.5.
float backOut(float t)
{
    const float o = 1.70158f;
    t -= 1;
    return t * t * ((o + 1) * t + o) + 1;
}

// Joins a half-size backIn and a half-size backOut, with t doubled so that each half runs over its
// own 0 to 1. Both halves give 0.5 in the middle, so there is no jump.
float backInOut(float t)
{
    const float o = 1.70158f * 1.525f;
    t *= 2;
    if (t < 1)
        return (t * t * ((o + 1) * t - o)) / 2;
    t -= 2;
    return (t * t * ((o + 1) * t + o)) / 2 + 1;
}

} // namespace

// Generates create, reverse and ease for one class. The formula becomes the body of ease, where t
// and _rate are in scope, and it must not hold a comma outside parentheses, which would split the
// macro argument. Reversing also swaps the curve for its partner with the same rate, so a slow
// start becomes a slow end.
#define ENGINE_RATE_EASE_BODY(Name, Reverse, formula)                                                                  \
    Name* Name::create(ActionInterval* action, float rate)                                                             \
    {                                                                                                                  \
        if (!action)                                                                                                   \
            return nullptr;                                                                                            \
        auto* ease = new Name();                                                                                       \
        ease->initWithAction(action);                                                                                  \
        ease->_rate = rate;                                                                                            \
        return autoreleased(ease);                                                                                     \
    }                                                                                                                  \
    ActionEase* Name::reverse() const                                                                                  \
    {                                                                                                                  \
        return Reverse::create(_inner->reverse(), _rate);                                                              \
    }                                                                                                                  \
    float Name::ease(float t) const                                                                                    \
    {                                                                                                                  \
        formula                                                                                                        \
    }

ENGINE_RATE_EASE_BODY(EaseIn, EaseOut, return std::pow(t, _rate);)
ENGINE_RATE_EASE_BODY(EaseOut, EaseIn, return _rate == 0 ? t : std::pow(t, 1 / _rate);)
ENGINE_RATE_EASE_BODY(EaseInOut, EaseInOut, t *= 2; if (t < 1) return 0.5f * std::pow(t, _rate);
                      return 1.0f - 0.5f * std::pow(2 - t, _rate);)
#undef ENGINE_RATE_EASE_BODY

#define ENGINE_PLAIN_EASE_BODY(Name, Reverse, formula)                                                                 \
    Name* Name::create(ActionInterval* action)                                                                         \
    {                                                                                                                  \
        if (!action)                                                                                                   \
            return nullptr;                                                                                            \
        auto* ease = new Name();                                                                                       \
        ease->initWithAction(action);                                                                                  \
        return autoreleased(ease);                                                                                     \
    }                                                                                                                  \
    ActionEase* Name::reverse() const                                                                                  \
    {                                                                                                                  \
        return Reverse::create(_inner->reverse());                                                                     \
    }                                                                                                                  \
    float Name::ease(float t) const                                                                                    \
    {                                                                                                                  \
        formula                                                                                                        \
    }

ENGINE_PLAIN_EASE_BODY(EaseBackIn, EaseBackOut, return backIn(t);)
ENGINE_PLAIN_EASE_BODY(EaseBackOut, EaseBackIn, return backOut(t);)
ENGINE_PLAIN_EASE_BODY(EaseBackInOut, EaseBackInOut, return backInOut(t);)
ENGINE_PLAIN_EASE_BODY(EaseSineIn, EaseSineOut, return 1 - std::cos(t * kPi / 2);)
ENGINE_PLAIN_EASE_BODY(EaseSineOut, EaseSineIn, return std::sin(t * kPi / 2);)
ENGINE_PLAIN_EASE_BODY(EaseSineInOut, EaseSineInOut, return -0.5f * (std::cos(kPi * t) - 1);)
#undef ENGINE_PLAIN_EASE_BODY

} // namespace engine
