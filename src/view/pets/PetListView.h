// The list of owned pets in the pet hall, one row per pet in the order the player got them; a tap
// on a row opens that pet's detail. The rows are asked of the player each time, never kept; they
// are redrawn in place when a pet's attributes change.
#pragma once

#include <string>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/MyScrollView.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class Pet;

class PetListCell : public RichButton
{
public:
    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override {}

    // The pet's new mark, head, name, level, follower mark and stars; null changes nothing.
    void updateWithPet(Pet* pet);

private:
    engine::Node* _new_root = nullptr;
    engine::Sprite* _icon = nullptr;
    engine::Label* _name = nullptr;
    engine::Label* _level = nullptr;
    engine::Node* _out_node = nullptr;
    engine::Sprite* _stars[5] = {};
};

class PetListView : public ViewNode, public MyScrollDataSource, public MyScrollDelegate
{
public:
    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    int numberOfItems(MyScrollLayer* list) override;
    engine::Size itemSize(MyScrollLayer* list) override;
    engine::Node* itemAtIndex(MyScrollLayer* list, int index) override;
    void onItemClicked(MyScrollLayer* list, int index) override;
    void onScrollTouchDown(MyScrollLayer* list, int index, const engine::Vec2& point) override;
    void onScrollTouchMove(MyScrollLayer* list, const engine::Vec2& point) override;
    void onScrollTouchUp(MyScrollLayer* list, int index, const engine::Vec2& point) override;
    virtual void msg_C_PET_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    MyScrollLayer* getScroll() const { return _scroll; }

private:
    void playRow(MyScrollLayer* list, const char* timeline);

    MyScrollLayer* _scroll = nullptr;
};
