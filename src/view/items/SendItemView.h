// The sending window of the tower: the player drops one item of the bag or the body on it and sends
// it through the sending map object into the endless-mode reward list, from which the endless mode
// later gives it back. The window embeds the inventory grid and one cell for the chosen item; the
// tower scene opens it (openInLayer) and hears through the send callback whether anything left.
// It holds the selection highlight; its members and the grid belong to its layout's tree.
#pragma once

#include <functional>
#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/ItemView.h"

class SendItemView : public ViewNode, public ItemViewDelegate
{
public:
    using SendCallback = std::function<void(bool sent)>;

    static SendItemView* createFromCCB(const std::string& file, engine::Ref* owner);
    // The tower's way in: the window named "sendbird" under the layer, or a new one from
    // "ccb/ui/sendbird" that removes itself when closed; given the object and the callback, opened.
    static SendItemView* openInLayer(engine::Node* layer, unsigned objectIK, const SendCallback& callback);
    ~SendItemView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void open() override;

    void onTouchDownItem(ItemView* view, Item* item, PropItem* cell) override;
    void onDraggingItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    bool onDropItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);
    virtual SendCallback getSendCallback() const { return _send_callback; }
    virtual void setSendCallback(const SendCallback& f) { _send_callback = f; }
    virtual unsigned getObjectIK() const { return _object_ik; }
    virtual void setObjectIK(unsigned ik) { _object_ik = ik; }

    ItemView* getItemView() const { return _item_view; }
    PropItem* getSendItem() const { return _send_item; }

private:
    int onSendItemEvent(RichButton* button, int event);
    void send();
    // Closes once, whatever taps or back presses follow; the callback hears false unless sent.
    void closeWindow(bool sent, bool tellCallback);
    void takeHighlightAway();

    SendCallback _send_callback;
    unsigned _object_ik = 0;
    bool _closing = false;
    ItemView* _item_view = nullptr;
    ViewNode* _highlight = nullptr;
    RichButton* _close_button = nullptr;
    RichButton* _send_button = nullptr;
    engine::Node* _item_root = nullptr;
    engine::Node* _drop_item_root = nullptr;
    engine::Node* _drop_pack_root = nullptr;
    PropItem* _send_item = nullptr;
};
