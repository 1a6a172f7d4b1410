// The engine's actions. Interval actions: sequence, spawn, repeat, delay, move, scale, rotate, fade,
// tint, Bézier, blink, progress and the eases; instant actions: call, show, hide, place, toggle and
// remove-self; repeat-forever never ends. Every create returns an autoreleased action, or null for
// missing inner actions. A sequence or spawn of nothing is an action of no duration. Eases change
// the progress handed to their inner action: in t^rate, out t^(1/rate), in-out both halves, back
// overshoots (1.70158) and sine follows a quarter wave.
#pragma once

#include <functional>
#include <vector>

#include "engine/action.h"
#include "engine/geometry.h"

namespace engine
{

class ProgressTimer;

// Keeps its inner actions as raw pointers and has its own destructor, so the class manages their
// ownership by hand; a change to _actions must keep the reference counts in step.
class Sequence : public ActionInterval
{
public:
    // The list ends with a null entry.
    static Sequence* create(FiniteTimeAction* first, ...);
    // Takes the number of actions from the vector, so no null entry is needed at the end; use it
    // where the list is built at run time.
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> _actions;
    // Index into _actions. -1 is no valid index, so it must be tested before it is used as one.
    int _current = -1;
};

class Spawn : public ActionInterval
{
public:
    // The compiler checks neither the type nor the number of arguments after the first, so pass
    // FiniteTimeAction pointers alone and close the list with a null one, as for Sequence.
    static Spawn* create(FiniteTimeAction* first, ...);
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> _actions;
    std::vector<bool> _finished;
};

// Accepts any FiniteTimeAction, instant ones included, whereas RepeatForever takes an
// ActionInterval.
class Repeat : public ActionInterval
{
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeAction* _inner = nullptr;
    unsigned _times = 0;
    unsigned _done_count = 0;
};

// Works through step, which receives elapsed seconds, where its neighbours override update and
// receive progress. It has no end to measure progress against.
class RepeatForever : public ActionInterval
{
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    // Never reports itself done, so it runs until something outside stops it; code that waits for
    // isDone before going on would wait for good.
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Hands out the stored pointer without retaining it; a caller that wants the inner action to
    // outlive this one must retain it.
    ActionInterval* getInnerAction() const { return _inner; }

private:
    ActionInterval* _inner = nullptr;
};

// Overrides no update, since waiting changes nothing on the target. A wait is the same in both
// directions, so reverse makes the same delay as clone.
class DelayTime : public ActionInterval
{
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override { return create(_duration); }
    DelayTime* reverse() const override { return create(_duration); }
};

class CallFunc : public ActionInstant
{
public:
    static CallFunc* create(const std::function<void()>& function);
    // Copies the std::function with whatever it captured by value. Things captured by pointer or
    // reference are shared by the copies and must outlive them all.
    CallFunc* clone() const override { return create(_function); }
    // A call cannot be undone, so the reverse calls the same function again.
    CallFunc* reverse() const override { return create(_function); }
    void update(float t) override;

private:
    std::function<void()> _function;
};

class CallFuncN : public ActionInstant
{
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);
    CallFuncN* clone() const override { return create(_function); }
    CallFuncN* reverse() const override { return create(_function); }
    void update(float t) override;

private:
    std::function<void(Node*)> _function;
};

class Show : public ActionInstant
{
public:
    static Show* create();
    Show* clone() const override { return create(); }
    // Returns the common base instead of Show, which leaves room for an action of another class;
    // callers cannot count on getting a Show back. Hide does the same.
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant
{
public:
    static Hide* create();
    Hide* clone() const override { return create(); }
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant
{
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override { return create(); }
    // A toggle is its own opposite: two in a row restore the visibility, so the reverse is simply
    // another toggle.
    ToggleVisibility* reverse() const override { return create(); }
    void update(float t) override;
};

class Place : public ActionInstant
{
public:
    static Place* create(const Vec2& position);
    Place* clone() const override { return create(_position); }
    // The action stores no earlier position, so there is nothing to go back to and the reverse
    // places the target at the same point.
    Place* reverse() const override { return create(_position); }
    void update(float t) override;

private:
    Vec2 _position;
};

// Removes the target from its parent, stopping its actions (the sequence it ends is not resumed).
class RemoveSelf : public ActionInstant
{
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override { return create(_cleanup); }
    // Keeps the cleanup flag and removes the target as well; the reverse does not put a removed
    // node back.
    RemoveSelf* reverse() const override { return create(_cleanup); }
    void update(float t) override;

private:
    bool _cleanup = true;
};

class MoveBy : public ActionInterval
{
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override { return create(_duration, _delta); }
    // Negates both axes: a move by (30, -10) reverses to one by (-30, 10) over the same duration.
    MoveBy* reverse() const override { return create(_duration, Vec2(-_delta.x, -_delta.y)); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // _delta is what defines the action and is what clone and reverse pass on. _start belongs to
    // one run and is left out of copies, so a clone can run on a node standing elsewhere.
    Vec2 _delta;
    Vec2 _start;
};

class MoveTo : public MoveBy
{
public:
    static MoveTo* create(float duration, const Vec2& position);
    // Copies the absolute goal, not the inherited _delta, because the distance to the goal depends
    // on where the target stands when the copy starts.
    MoveTo* clone() const override { return create(_duration, _end); }
    void startWithTarget(Node* target) override;

private:
    Vec2 _end;
};

class ScaleTo : public ActionInterval
{
public:
    // Uniform scaling is the two-axis form with equal factors, so that overload is the single
    // place where the fields are set up.
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override { return create(_duration, _end_x, _end_y); }
    // The goal is absolute and says nothing of the scale the target came from, so the reverse
    // heads for the same goal. RotateTo, FadeTo and TintTo follow the same rule.
    ScaleTo* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Shared with ScaleBy, where _end_x and _end_y have another meaning: the factors, not the
    // final scale. ScaleBy's clone and reverse read them back as factors, so starting an action
    // must not overwrite them with a computed scale.
    float _start_x = 1, _start_y = 1, _end_x = 1, _end_y = 1, _delta_x = 0, _delta_y = 0;
};

class ScaleBy : public ScaleTo
{
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override { return create(_duration, _end_x, _end_y); }
    // Inverts each factor: 2 and 0.5 become 0.5 and 2, so running both brings the scale back.
    // Factors must not be 0, which has no inverse.
    ScaleBy* reverse() const override { return create(_duration, 1 / _end_x, 1 / _end_y); }
    void startWithTarget(Node* target) override;
};

class RotateTo : public ActionInterval
{
public:
    // Turns the shorter way round to the angle.
    static RotateTo* create(float duration, float degrees);
    // Passes the goal angle only; _start and _delta depend on the target's angle at the start and
    // are of no use to a copy.
    RotateTo* clone() const override { return create(_duration, _end); }
    RotateTo* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _start = 0, _end = 0, _delta = 0;
};

class RotateBy : public ActionInterval
{
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override { return create(_duration, _delta); }
    // Turning by 90 degrees reverses to turning by -90. Unlike RotateTo, the sign gives the
    // direction, and a turn of more than 360 keeps its full length.
    RotateBy* reverse() const override { return create(_duration, -_delta); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _start = 0, _delta = 0;
};

class FadeTo : public ActionInterval
{
public:
    // Opacity runs from 0 to 255. A wider integer is narrowed on the way in, modulo 256, so 256
    // would arrive as 0; clamp computed values before the call.
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override { return create(_duration, _to); }
    FadeTo* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _from = 255, _to = 255;
};

// The goal is fixed by the class, so the duration alone is enough to make a copy.
class FadeIn : public FadeTo
{
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override { return create(_duration); }
    // The FadeTo return type allows another kind of fade to be returned. The body cannot stand
    // here if it needs FadeOut, which is declared only further down.
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo
{
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override { return create(_duration); }
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval
{
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override { return create(_duration, _to.r, _to.g, _to.b); }
    TintTo* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B _from, _to;
};

// Changes are signed 16-bit numbers because a colour channel can go down as well as up, by as much
// as 255, which uint8_t cannot express.
class TintBy : public ActionInterval
{
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override { return create(_duration, _dr, _dg, _db); }
    // Unary minus promotes int16_t to int, so the casts bring the result back to the parameter
    // type. A change of (-50, 0, 20) reverses to (50, 0, -20).
    TintBy* reverse() const override { return create(_duration, int16_t(-_dr), int16_t(-_dg), int16_t(-_db)); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int16_t _dr = 0, _dg = 0, _db = 0;
    int16_t _fr = 0, _fg = 0, _fb = 0;
};

// One axis of a cubic Bézier curve from a through the controls b and c to d.
float bezierat(float a, float b, float c, float d, float t);

// Holds three of the four points of a cubic curve; the first is the target's own position. The end
// comes before the controls, so a brace initialiser must list it first.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// The curve relative to the start (by) or through absolute points (to).
class BezierBy : public ActionInterval
{
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    BezierBy* clone() const override { return create(_duration, _config); }
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig _config;
    Vec2 _start;
};

// Reuses BezierBy's update by giving it offsets, so the absolute points have to be turned into
// relative ones when the action starts.
class BezierTo : public BezierBy
{
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override { return create(_duration, _to); }
    void startWithTarget(Node* target) override;

private:
    // The absolute points as given, kept apart from the inherited _config so that clone can still
    // pass them on after a run has begun.
    BezierConfig _to;
};

// Hides and shows the target `blinks` times; the target gets its visibility back at the end.
class Blink : public ActionInterval
{
public:
    static Blink* create(float duration, int blinks);
    Blink* clone() const override { return create(_duration, _blinks); }
    Blink* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int _blinks = 1;
    // Belongs to the target of one run, so clone passes only the duration and the number of
    // blinks.
    bool _original = true;
};

// Changes the percentage of a progress timer.
class ProgressFromTo : public ActionInterval
{
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    ProgressFromTo* clone() const override { return create(_duration, _from, _to); }
    // Swaps the two ends: from 20 to 80 becomes from 80 to 20.
    ProgressFromTo* reverse() const override { return create(_duration, _to, _from); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _from = 0, _to = 100;
    bool _from_current = false;
};

// Is given a goal but no starting percentage, and its clone likewise passes on only the goal.
class ProgressTo : public ProgressFromTo
{
public:
    static ProgressTo* create(float duration, float percentage);
    ProgressTo* clone() const override { return create(_duration, _to); }
};

// Has no curve of its own: a subclass supplies ease, and the rest of the handling of the inner
// action is shared here.
class ActionEase : public ActionInterval
{
public:
    ~ActionEase() override;
    ActionInterval* getInnerAction() const { return _inner; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // Must depend on t and the fixed settings alone. The result may leave the range 0 to 1, as
    // with the back eases, so an inner action has to cope with progress outside it.
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* action);
    ActionInterval* _inner = nullptr;
};

// The clone copies the inner action too: two eases sharing one inner action would overwrite each
// other's running state. reverse returns ActionEase because the opposite curve may be another
// class. Put no // comment inside the macro: the backslashes join the lines, and it would swallow
// the rest.
#define ENGINE_RATE_EASE(Name)                                                                                         \
    class Name : public ActionEase                                                                                     \
    {                                                                                                                  \
    public:                                                                                                            \
        static Name* create(ActionInterval* action, float rate);                                                       \
        Name* clone() const override { return _inner ? create(_inner->clone(), _rate) : nullptr; }                     \
        ActionEase* reverse() const override;                                                                          \
        float ease(float t) const override;                                                                            \
        float getRate() const { return _rate; }                                                                        \
                                                                                                                       \
    private:                                                                                                           \
        float _rate = 1;                                                                                               \
    };
// No semicolon follows, as the macro text ends with one. With rate 2, progress 0.5 becomes 0.25 in
// EaseIn and about 0.71 in EaseOut; rate 1 leaves it unchanged.
ENGINE_RATE_EASE(EaseIn)
ENGINE_RATE_EASE(EaseOut)
ENGINE_RATE_EASE(EaseInOut)
#undef ENGINE_RATE_EASE

#define ENGINE_PLAIN_EASE(Name)                                                                                        \
    class Name : public ActionEase                                                                                     \
    {                                                                                                                  \
    public:                                                                                                            \
        static Name* create(ActionInterval* action);                                                                   \
        Name* clone() const override { return _inner ? create(_inner->clone()) : nullptr; }                            \
        ActionEase* reverse() const override;                                                                          \
        float ease(float t) const override;                                                                            \
    };
ENGINE_PLAIN_EASE(EaseBackIn)
ENGINE_PLAIN_EASE(EaseBackOut)
ENGINE_PLAIN_EASE(EaseBackInOut)
ENGINE_PLAIN_EASE(EaseSineIn)
ENGINE_PLAIN_EASE(EaseSineOut)
ENGINE_PLAIN_EASE(EaseSineInOut)
#undef ENGINE_PLAIN_EASE

} // namespace engine
