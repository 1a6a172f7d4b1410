// The character panel: the container through which the hub and tower screens show the hero. It
// holds the bag screen ("pack", made at once) and the skill screen ("skill", made on the first switch
// to it), shows one at a time and switches on "C_MAIN_INFO_SWITCH". It tells the story scripts and
// its owner when a sub-view opens or starts closing. The owner keeps the panel; the panel holds
// its sub-views as children.
#pragma once

#include <functional>
#include <string>

#include "mylib/component/ViewNode.h"

class PackageView;

class MainInfoView : public ViewNode
{
public:
    using ViewCall = std::function<void(ViewNode* view)>;

    static MainInfoView* create();
    MainInfoView();

    void onEnter() override;
    void onExit() override;
    bool init() override;
    void layout() override {}
    void open() override;
    void close() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_C_MAIN_INFO_SWITCH(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);
    virtual const ViewCall& getOpenCall() const { return _open_call; }
    virtual void setOpenCall(const ViewCall& f) { _open_call = f; }
    virtual const ViewCall& getCloseCall() const { return _close_call; }
    virtual void setCloseCall(const ViewCall& f) { _close_call = f; }

    // "pack" or "skill"; null for any other name and for the skill screen before it is made.
    ViewNode* getSubView(const std::string& name) const;
    void setCurrentSubView(const std::string& name);
    void setSubButtonEnabled(const std::string& name, bool on);
    ViewNode* getCurrentSubView() const { return _current; }
    PackageView* getPackageView() const { return _pack_view; }

private:
    void reportOpened();

    PackageView* _pack_view = nullptr;
    ViewNode* _skill_view = nullptr;
    ViewNode* _current = nullptr;
    ViewCall _open_call;
    ViewCall _close_call;
    std::function<void()> _sub_close_function;
    std::function<void()> _sub_close_end_function;
};
