// The list of the saves of other user ids kept in the writable folder ("<user id>_game.sav", in
// the main save's format): each row shows a save's name and level and has a delete button.
// Choosing a row shows the save's summary and, once confirmed, makes it the save the next start
// uses (the user setting "my_uuid") and ends the app; the main save is kept aside first.
#pragma once

#include <string>
#include <vector>

#include "mylib/component/MyScrollView.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

// One listed save.
struct SaveRecord {
    std::string path;
    std::string uid;
    int64_t time = 0;
    std::string name;
    int level = 1;
    int gold = 0;
    int diamond = 0;
    int floor = 1;
};

class SaveItem : public ViewNode
{
public:
    static SaveItem* createFromCCB(const std::string& file, engine::Ref* owner);

    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void updateWithData(const SaveRecord& record);
    const std::string& getPath() const { return _path; }
    RichLabel* getContentLabel() const { return _content_label; }

private:
    std::string _path;
    RichLabel* _content_label = nullptr;
    RichButton* _del_button = nullptr;
};

class SaveView : public ViewNode, public MyScrollDataSource, public MyScrollDelegate
{
public:
    void onEnter() override;
    void onExit() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    int numberOfItems(MyScrollLayer* list) override;
    engine::Size itemSize(MyScrollLayer* list) override;
    engine::Node* itemAtIndex(MyScrollLayer* list, int index) override;
    void onItemClicked(MyScrollLayer* list, int index) override;
    void onScrollTouchDown(MyScrollLayer* list, int index, const engine::Vec2& point) override;
    void onScrollTouchMove(MyScrollLayer* list, const engine::Vec2& point) override;
    void onScrollTouchUp(MyScrollLayer* list, int index, const engine::Vec2& point) override;
    virtual void msg_C_DELETE_SAVE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    // Rebuilds the rows from the writable folder; true when at least one save is listed.
    bool updateContent();
    const std::vector<SaveRecord>& getSaves() const { return _saves; }
    MyScrollLayer* getScroll() const { return _scroll; }

    // The record of a save file of the user id, when it reads whole as one of that user.
    static bool readRecord(const std::string& path, const std::string& uid, SaveRecord* record);

private:
    void choose(const SaveRecord& record);
    void playRow(const char* timeline);

    MyScrollLayer* _scroll = nullptr;
    std::vector<SaveRecord> _saves;
};
