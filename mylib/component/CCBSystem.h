// A spawner that a layout places to scatter copies of another layout over its own box: when its
// timeline calls "onStart" it makes the configured number of copies, each at a random point with
// a random scale and rotation from its ranges, and starts a random timeline of each (or none).
// Copies remove themselves when they close; nothing else removes them.
#pragma once

#include <string>

#include "mylib/component/ViewNode.h"

class CCBSystem : public ViewNode
{
public:
    static CCBSystem* create();

    void update(float dt) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value) override;

    virtual const std::string& getCCBName() const { return _ccb_name; }
    virtual void setCCBName(const std::string& name) { _ccb_name = name; }
    virtual int getTotalNumber() const { return _total_number; }
    virtual void setTotalNumber(int n) { _total_number = n; }
    virtual float getMinScale() const { return _min_scale; }
    virtual void setMinScale(float s) { _min_scale = s; }
    virtual float getMaxScale() const { return _max_scale; }
    virtual void setMaxScale(float s) { _max_scale = s; }
    virtual float getMinRotation() const { return _min_rotation; }
    virtual void setMinRotation(float r) { _min_rotation = r; }
    virtual float getMaxRotation() const { return _max_rotation; }
    virtual void setMaxRotation(float r) { _max_rotation = r; }

    void start();
    void onStart(const std::string& name);

private:
    std::string _ccb_name;
    int _total_number = 0;
    float _min_scale = 1, _max_scale = 1;
    float _min_rotation = 0, _max_rotation = 0;
};

class CCBSystemLoader : public NodeLoaderOf<CCBSystem>
{
public:
    static CCBSystemLoader* create() { return createLoader<CCBSystemLoader>(); }
};
