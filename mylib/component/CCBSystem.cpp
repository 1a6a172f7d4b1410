#include "mylib/component/CCBSystem.h"

#include <algorithm>
#include <cstdlib>

#include "engine/seams.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"

namespace
{

// The most copies one start makes; a layout that asks for more gets this many.
constexpr int kMostCopies = 256;

float randomFraction()
{
    return float(engine::arc4random() % 100001) * 0.00001f;
}

// The first and, when present, the second number of a text split at ",".
void readRange(const std::string& text, float& low, float& high)
{
    std::vector<std::string> parts = SplitString(text.c_str(), ',');
    if (!parts.empty())
        low = float(std::atof(parts[0].c_str()));
    if (parts.size() > 1)
        high = float(std::atof(parts[1].c_str()));
}

} // namespace

CCBSystem* CCBSystem::create()
{
    return engine::createWithInit<CCBSystem>();
}

void CCBSystem::update(float) { }

bool CCBSystem::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler CCBSystem::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::ControlHandler CCBSystem::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

engine::TimelineCallback CCBSystem::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onStart")
        return [this](const std::string& n) { onStart(n); };
    return ViewNode::onResolveTimelineCallback(target, name);
}

bool CCBSystem::onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value)
{
    if (target != this)
        return false;
    if (name == "ccb")
        _ccb_name = value.asString();
    else if (name == "total") {
        _total_number = std::clamp(value.asInt(), 0, kMostCopies);
        if (_total_number != value.asInt())
            OutputString(OUTPUT_ERROR, 10, "CCBSystem: total %d is out of 0..%d, %d copies are made", value.asInt(),
                kMostCopies, _total_number);
    }
    else if (name == "ccb scale")
        readRange(value.asString(), _min_scale, _max_scale);
    else if (name == "ccb rotation")
        readRange(value.asString(), _min_rotation, _max_rotation);
    return ViewNode::onAssignCustomProperty(target, name, value);
}

void CCBSystem::onStart(const std::string&)
{
    start();
}

void CCBSystem::start()
{
    MYLIB_CHECK_RETURN_VOID(!_ccb_name.empty());
    float lowScale = std::min(_min_scale, _max_scale), highScale = std::max(_min_scale, _max_scale);
    float lowTurn = std::min(_min_rotation, _max_rotation), highTurn = std::max(_min_rotation, _max_rotation);
    for (int i = 0; i < _total_number; ++i) {
        ViewNode* copy = ViewNode::createFromCCB(_ccb_name, this);
        if (!copy)
            return;
        float x = getContentSize().width * randomFraction();
        float y = getContentSize().height * randomFraction();
        float scale = lowScale + (highScale - lowScale) * randomFraction();
        float rotation = lowTurn + (highTurn - lowTurn) * randomFraction();
        copy->setAutoRemove(true);
        copy->setPosition(x, y);
        copy->setScale(scale);
        copy->setRotation(rotation);
        int n = copy->getAnimationCount();
        copy->runAnimationByIndex(int(engine::arc4random() % unsigned(n + 1)));
        addChild(copy);
    }
}
