// The role's mailbox on the game server: the list of mails (MailView) with one cell per mail
// (MailItem), the window of one mail with its attachments and the button that takes them
// (MailContent), and the hub's mail bird that flies in for a new mail (MailBirdButton). Taking the
// attachments sends the gift request once; the controller grants what the reply names, the window
// closes and the list asks for the mails again.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/variant.h"
#include "mylib/component/MyScrollView.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/GameAsset.h"

class PropItem;

// A mail summary or a whole mail, by key ("mail_type", "mail_id", "title", ... of the list;
// "type", "id", "title", "sender", "content", "create_time", "gift" of a whole mail).
using MailRecord = std::map<std::string, engine::Value>;

// The unsigned number of the record's key; 0 when it is absent or no number in range.
unsigned mailNumber(const MailRecord& record, const char* key);
std::string mailText(const MailRecord& record, const char* key);

class MailItem : public ViewNode
{
public:
    static MailItem* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void updateWithData(const MailRecord& record);

    unsigned getMailType() const { return _mail_type; }
    unsigned getMailID() const { return _mail_id; }

private:
    unsigned _mail_type = 0;
    unsigned _mail_id = 0;
    engine::Node* _new_node = nullptr;
    engine::Label* _title = nullptr;
    engine::Label* _time = nullptr;
    engine::Label* _sender = nullptr;
};

class MailView : public ViewNode, public MyScrollDataSource, public MyScrollDelegate
{
public:
    // The most mails one list reply shows.
    static constexpr std::size_t kMailBound = 200;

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

    virtual void msg_S_GET_MAIL_LIST(unsigned msg, engine::Ref* payload);
    virtual void msg_S_GET_MAIL_GIFT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    const std::vector<MailRecord>& getMails() const { return _mails; }
    MyScrollLayer* getList() const { return _list; }
    engine::Label* getEmptyLabel() const { return _empty_label; }

private:
    void runOnTouchItem(const char* timeline);

    MyScrollLayer* _list = nullptr;
    engine::Label* _empty_label = nullptr;
    std::vector<MailRecord> _mails;
};

class MailContent : public ViewNode
{
public:
    static MailContent* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void open() override;
    void close() override;

    virtual void msg_S_GET_MAIL_GIFT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);
    // A take whose request failed can be tapped again.
    virtual void msg_C_REQUEST_FAILED(unsigned msg, engine::Ref* payload);

    void updateWithData(const MailRecord& record);
    // The tap of the take and the dismiss button.
    void takeAttachments();

    unsigned getMailType() const { return _mail_type; }
    unsigned getMailID() const { return _mail_id; }
    const std::vector<GameAsset>& getAttachments() const { return _attachments; }
    bool isTaking() const { return _taking; }

private:
    unsigned _mail_type = 0;
    unsigned _mail_id = 0;
    engine::Label* _title_label = nullptr;
    engine::Label* _sender_time_label = nullptr;
    RichLabel* _content_label = nullptr;
    RichButton* _get_button = nullptr;
    RichButton* _del_button = nullptr;
    engine::Node* _item_roots[3] = { nullptr, nullptr, nullptr };
    PropItem* _item_nodes[3] = { nullptr, nullptr, nullptr };
    std::vector<GameAsset> _attachments;
    // A gift request of this window is on its way: further taps send nothing.
    bool _taking = false;
    bool _blurred = false;
};

class MailBirdButton : public RichButton
{
public:
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    // The bird of the news reply's new mail (both 0: the bird without a mail); nothing when the
    // root already holds one.
    void openWithMail(unsigned mailType, unsigned mailID);

    engine::Node* getBirdRoot() const { return _bird_root; }

private:
    engine::Node* _bird_root = nullptr;
};
