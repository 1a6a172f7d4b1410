// The story's diary: the list of every page of the diary table in id order (found pages with their
// title and a "new" mark until read, the others greyed under a placeholder), and the page view with
// the title and the scrollable text. Reading a page clears its "new" mark.
#pragma once

#include <string>
#include <vector>

#include "engine/label.h"
#include "mylib/component/DragScrollLayer.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/MyScrollView.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

// One row of the list. Its node pointers start null and are handed over by name through
// onAssignMember, so getNewNode can return null before the layout has been bound.
class DiaryCell : public ViewNode
{
public:
    static DiaryCell* createFromCCB(const std::string& file, engine::Ref* owner);

    void onExit() override { ViewNode::onExit(); }
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override { ViewNode::layout(); }
    virtual bool getOwn() const { return _own; }
    // Stores the flag and nothing more: the title, the grey root and the mark stay as they are
    // until other code redraws them.
    virtual void setOwn(bool own) { _own = own; }

    void updateWithID(unsigned id);
    unsigned getPageID() const { return _page_id; }
    engine::Node* getNewNode() const { return _new_node; }

private:
    EffectNode* _gray_root = nullptr;
    engine::Label* _title_label = nullptr;
    engine::Node* _new_node = nullptr;
    bool _own = false;
    // Starts at 0, which is what getPageID returns on a cell not yet given a page.
    unsigned _page_id = 0;
};

class DiaryContent : public ViewNode
{
public:
    static DiaryContent* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void open() override;
    void close() override;
    void layout() override;

    void updateWithID(unsigned id);
    DragScrollLayer* getScroller() const { return _scroller; }
    RichLabel* getContentLabel() const { return _content_label; }

private:
    engine::Label* _title_label = nullptr;
    engine::Node* _content_root = nullptr;
    DragScrollLayer* _scroller = nullptr;
    RichLabel* _content_label = nullptr;
    // A flag and not a count, so it can stand for one blur at a time however often the view is
    // opened.
    bool _blurred = false;
};

// Is both data source and delegate of its list: the list asks it for the number, size and node of
// the items and reports clicks and touches back to it. The move callback carries a point but no
// index.
class DiaryView : public ViewNode, public MyScrollDataSource, public MyScrollDelegate
{
public:
    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    int numberOfItems(MyScrollLayer* list) override;
    engine::Size itemSize(MyScrollLayer* list) override;
    engine::Node* itemAtIndex(MyScrollLayer* list, int index) override;
    void onItemClicked(MyScrollLayer* list, int index) override;
    void onScrollTouchDown(MyScrollLayer* list, int index, const engine::Vec2& point) override;
    void onScrollTouchMove(MyScrollLayer* list, const engine::Vec2& point) override;
    void onScrollTouchUp(MyScrollLayer* list, int index, const engine::Vec2& point) override;

    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);

    // Hands out the member itself, not a copy: the reference is valid while the view lives and
    // shows later changes to the ids.
    const std::vector<unsigned>& getPageIDs() const { return _page_ids; }
    MyScrollLayer* getList() const { return _list; }

private:
    void runOnOwnedTouchItem(const char* timeline);

    MyScrollLayer* _list = nullptr;
    // Page ids by row. The index in the list callbacks is a row position and not itself a page id.
    std::vector<unsigned> _page_ids;
};
