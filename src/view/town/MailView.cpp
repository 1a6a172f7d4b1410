/*
 * Keeps the mailbox in step with the server. The list view asks for the mails at layout, turns
 * each reply summary into a record and lets the scroll list draw the records through reused cells;
 * a tap sends the mail's type and id to ask for the whole mail. The mail window shows a record
 * with keys of its own and sends the gift request. Both the window and the list listen for the
 * gift reply: the first closes, the second fetches the list anew. Views take messages between
 * onEnter and onExit.
 */
#include "src/view/town/MailView.h"

#include <cmath>

#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/localtime.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/RecordKeys.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/items/PropItem.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// The largest 32-bit unsigned number, which a double holds exactly, so range tests against it lose
// nothing at the edge.
constexpr double kUintMax = 4294967295.0;

// One summary of the list reply's "m".
const RecordKey kSummaryKeys[] = {
    { "mt", RecordKind::INT, 0, kUintMax, 0 },
    { "id", RecordKind::INT, 0, kUintMax, 0 },
    { "ti", RecordKind::TEXT, 0, 0, 0 },
    { "se", RecordKind::TEXT, 0, 0, 0 },
    { "st", RecordKind::INT, 0, kUintMax, 0 },
    { "ts", RecordKind::INT, 0, kUintMax, 0 },
};

// The array's bound is the header's kMailBound, converted because the table holds its ranges as
// doubles.
const RecordKey kListKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "m", RecordKind::ARRAY, 0, double(MailView::kMailBound), 0 },
};

// The most attachments a mail's gift text gives.
constexpr std::size_t kAttachmentBound = 32;

// A double holds each 32-bit unsigned number exactly, and mailNumber reads the value back with
// asDouble. An id of 4000000000 therefore survives the trip, where a signed int could not hold it.
engine::Value uintValue(unsigned n)
{
    return engine::Value(double(n));
}

// In strftime terms %F is year-month-day, so the cells and the mail window show the day and leave
// out the hour.
std::string dateOf(unsigned seconds)
{
    return LocalTime::singleton()->formatTimeString(int64_t(seconds), "%F");
}

} // namespace

unsigned mailNumber(const MailRecord& record, const char* key)
{
    auto it = record.find(key);
    if (it == record.end())
        return 0;
    // The range is tested on the double before the cast, because converting NaN, a negative or a
    // too large double to unsigned is undefined in C++. So -1 and 5000000000 both give 0, while
    // 3.7 is cut to 3.
    const double n = it->second.asDouble();
    return std::isfinite(n) && n >= 0 && n <= kUintMax ? unsigned(n) : 0;
}

// An absent key gives an empty text, so callers can put the result straight into a label. The
// lookup uses find because operator[] would insert the key and does not work on a const map.
std::string mailText(const MailRecord& record, const char* key)
{
    auto it = record.find(key);
    return it == record.end() ? std::string() : it->second.asString();
}

// MailItem

MailItem* MailItem::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<MailItem>(file, owner, "MailItem");
}

// Claims a name only when the cell itself is the target; other targets and unknown names go on to
// the base class.
bool MailItem::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "new_node") {
            _new_node = node;
            ENGINE_ASSERT(node, "new_node");
            return true;
        }
        if (name == "title") {
            VIEW_BIND_MEMBER(_title, node, "title");
            return true;
        }
        if (name == "time") {
            VIEW_BIND_MEMBER(_time, node, "time");
            return true;
        }
        if (name == "sender") {
            VIEW_BIND_MEMBER(_sender, node, "sender");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

// Cells are reused for other rows, so each bound label is written on each call: a record without a
// title writes an empty text over the former mail's title.
void MailItem::updateWithData(const MailRecord& record)
{
    _mail_type = mailNumber(record, "mail_type");
    _mail_id = mailNumber(record, "mail_id");
    if (_title)
        _title->setString(mailText(record, "title"));
    if (_sender)
        _sender->setString(mailText(record, "sender"));
    if (_time)
        _time->setString(dateOf(mailNumber(record, "create_time")));
    // State 0 shows the new marker. A record without a state also reads as 0 and shows it.
    if (_new_node)
        _new_node->setVisible(mailNumber(record, "state") == 0);
}

// MailView

void MailView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_GET_MAIL_LIST", msg_selector(MailView::msg_S_GET_MAIL_LIST) },
        { "S_GET_MAIL_GIFT", msg_selector(MailView::msg_S_GET_MAIL_GIFT) },
        { "C_COMMON_BACK", msg_selector(MailView::msg_C_COMMON_BACK) },
    };
    // Paired with removeReceiver in onExit; the table is static, so it is built once for all
    // instances.
    addViewMessages(this, kHandlers);
}

void MailView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool MailView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "scroll") {
            VIEW_BIND_MEMBER(_list, node, "scroll");
            return true;
        }
        if (name == "none_label") {
            VIEW_BIND_MEMBER(_empty_label, node, "none_label");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler MailView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void MailView::layout()
{
    // Until the list has come, the box is neither shown as empty nor full.
    if (_empty_label)
        _empty_label->setVisible(false);
    // The data source must be set before the first list reply, whose reload makes the list ask
    // this view for its cells.
    if (_list) {
        _list->setDataSource(this);
        _list->setDelegate(this);
        _list->setDisplayItems(3);
    }
    // Without a network no request goes out, and the box stays blank with the empty label hidden.
    if (panels::checkNetwork())
        GameSession::singleton()->sendGetMailList();
}

int MailView::numberOfItems(MyScrollLayer*)
{
    return int(_mails.size());
}

engine::Size MailView::itemSize(MyScrollLayer*)
{
    return engine::Size(360, 110);
}

engine::Node* MailView::itemAtIndex(MyScrollLayer* list, int index)
{
    // A dynamic_cast of null gives null, so an empty reuse pool and a pooled node of another type
    // both lead to a fresh cell.
    auto* cell = dynamic_cast<MailItem*>(list->dequeueItem());
    if (!cell)
        cell = MailItem::createFromCCB("ccb/object/button-38-2", nullptr);
    // When the layout cannot be loaded, a plain node takes the row, so the list still gets a node
    // for the index.
    if (!cell)
        return engine::Node::create();
    if (index >= 0 && std::size_t(index) < _mails.size())
        cell->updateWithData(_mails[std::size_t(index)]);
    // The row's index is its draw order, so a later row lies above the one before it.
    cell->setLocalZOrder(index);
    return cell;
}

void MailView::onItemClicked(MyScrollLayer*, int index)
{
    if (!panels::checkNetwork())
        return;
    if (index < 0 || std::size_t(index) >= _mails.size())
        return;
    const MailRecord& mail = _mails[std::size_t(index)];
    const unsigned mailType = mailNumber(mail, "mail_type");
    const unsigned mailID = mailNumber(mail, "mail_id");
    // Zero is what mailNumber gives for an absent or out-of-range number, so such a summary names
    // no mail and nothing is sent.
    if (mailType == 0 || mailID == 0) {
        // The log line is the one the game has always written.
        CheckFailed("mailType!= 0 && mailID != 0", __FILE__, __func__, __LINE__);
        return;
    }
    // The view only asks for the mail here; it neither opens the window nor marks the row as read.
    GameSession::singleton()->sendGetMailContent(mailType, mailID);
}

void MailView::runOnTouchItem(const char* timeline)
{
    if (!_list)
        return;
    // The touched item may be null or the plain node that itemAtIndex hands out when no cell could
    // be made; the cast drops both.
    if (auto* cell = dynamic_cast<ViewNode*>(_list->getTouchItem()))
        cell->runAnimation(timeline);
}

void MailView::onScrollTouchDown(MyScrollLayer*, int, const engine::Vec2&)
{
    runOnTouchItem("press");
}

void MailView::onScrollTouchMove(MyScrollLayer*, const engine::Vec2&)
{
    runOnTouchItem("normal");
}

void MailView::onScrollTouchUp(MyScrollLayer*, int, const engine::Vec2&)
{
    runOnTouchItem("tonormal");
}

void MailView::msg_S_GET_MAIL_LIST(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "mail list", kListKeys);
    // Any code but 0 is a refusal. It is tested before the clear below, so the old rows survive
    // it.
    if (const int r = reply.intValue("r")) {
        // A refused list keeps what is shown.
        panels::showCode(r);
        return;
    }
    _mails.clear();
    engine::Array* mails = reply.boundedArray("m");
    // A reply without "m" gives a null array and skips the loop, which leaves an empty box, not an
    // error.
    for (std::size_t i = 0; mails && i < mails->count(); ++i) {
        auto* element = dynamic_cast<engine::Dictionary*>(mails->objectAtIndex(i));
        // Elements that are no dictionary are skipped, so a row's index counts the kept mails, not
        // the reply's elements.
        if (!element)
            continue;
        const RecordReader summary(element, "mail summary", kSummaryKeys);
        MailRecord record;
        // The reply's short keys become the long ones that the cell and the tap read: "mt" 3 is
        // stored as "mail_type" 3. A key renamed here must be renamed in updateWithData and
        // onItemClicked too.
        record["mail_type"] = uintValue(summary.uintValue("mt"));
        record["mail_id"] = uintValue(summary.uintValue("id"));
        record["title"] = engine::Value(ValidUTF8(summary.textValue("ti")));
        record["sender"] = engine::Value(ValidUTF8(summary.textValue("se")));
        record["state"] = uintValue(summary.uintValue("st"));
        record["create_time"] = uintValue(summary.uintValue("ts"));
        _mails.push_back(record);
    }
    // The first accepted reply decides about the label that layout hid. The reload comes last,
    // since it reads the row count and the records from _mails.
    if (_empty_label)
        _empty_label->setVisible(_mails.empty());
    if (_list)
        _list->reload(true);
}

// The payload is not read: the list is fetched whole again, and its reply replaces the rows.
void MailView::msg_S_GET_MAIL_GIFT(unsigned, engine::Ref*)
{
    GameSession::singleton()->sendGetMailList();
}

void MailView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // The number tells who has already answered this back press. If the mail window took it and
    // left 20, then 20 > 9 and the list stays open; with 0 the list closes and leaves 10.
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    controller->setResponseBack(10);
    close();
}

// MailContent

MailContent* MailContent::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<MailContent>(file, owner, "MailContent");
}

void MailContent::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_GET_MAIL_GIFT", msg_selector(MailContent::msg_S_GET_MAIL_GIFT) },
        { "C_REQUEST_FAILED", msg_selector(MailContent::msg_C_REQUEST_FAILED) },
        { "C_POPUP_BACK", msg_selector(MailContent::msg_C_POPUP_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void MailContent::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool MailContent::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "title_label") {
            VIEW_BIND_MEMBER(_title_label, node, "title_label");
            return true;
        }
        if (name == "sender_time_label") {
            VIEW_BIND_MEMBER(_sender_time_label, node, "sender_time_label");
            return true;
        }
        if (name == "content_label") {
            VIEW_BIND_MEMBER(_content_label, node, "content_label");
            return true;
        }
        if (name == "get_btn") {
            VIEW_BIND_MEMBER(_get_button, node, "get_btn");
            return true;
        }
        if (name == "del_btn") {
            VIEW_BIND_MEMBER(_del_button, node, "del_btn");
            return true;
        }
        // The layout counts its slots from 1 and the arrays from 0: "item_root_1" is stored in
        // _item_roots[0].
        for (int k = 0; k < 3; ++k) {
            if (name == StringWithFormat("item_root_%d", k + 1)) {
                _item_roots[k] = node;
                ENGINE_ASSERT(node, "item_root");
                return true;
            }
            if (name == StringWithFormat("item_node_%d", k + 1)) {
                VIEW_BIND_MEMBER(_item_nodes[k], node, "item_node");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler MailContent::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void MailContent::layout()
{
    // Both buttons run the same take. For a mail without attachments the dismiss button skips the
    // asset check and sends the same request.
    for (RichButton* button : { _get_button, _del_button })
        if (button)
            button->setClickHandler([this](RichButton*) { takeAttachments(); });
    // The attachment cells only show what is inside, so their own touch control is switched off.
    for (PropItem* cell : _item_nodes)
        if (cell)
            cell->setControlEnabled(false);
}

void MailContent::open()
{
    ViewNode::open();
    // The flag pairs each beginBlurLayer with one endBlurLayer: a second open adds no blur, and a
    // close without an open ends none.
    if (!_blurred) {
        _blurred = true;
        GameView::singleton()->beginBlurLayer(GAME_LAYER_SCREEN);
    }
}

void MailContent::close()
{
    ViewNode::close();
    if (_blurred) {
        _blurred = false;
        GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
    }
}

void MailContent::updateWithData(const MailRecord& record)
{
    // A whole mail uses "type" and "id", not the list's "mail_type" and "mail_id"; a record of the
    // list passed here would give 0 for both.
    _mail_type = mailNumber(record, "type");
    _mail_id = mailNumber(record, "id");
    // A window filled with another mail must be able to send again, even if the former mail's take
    // was still waiting.
    _taking = false;
    if (_title_label)
        _title_label->setString(ValidUTF8(mailText(record, "title")));
    if (_content_label)
        _content_label->setString(ValidUTF8(mailText(record, "content")));
    if (_sender_time_label)
        _sender_time_label->setString(
            ValidUTF8(mailText(record, "sender")) + "    " + dateOf(mailNumber(record, "create_time")));

    _attachments = panels::assetsOfText(mailText(record, "gift"), "mail gift", kAttachmentBound);

    // One of the two buttons shows at a time, chosen by whether anything is attached.
    if (_del_button)
        _del_button->setVisible(_attachments.empty());
    if (_get_button)
        _get_button->setVisible(!_attachments.empty());
    // There are three slots but up to kAttachmentBound attachments. With two, slots 0 and 1 show
    // and slot 2 hides; with five, the first three show, while all five are kept for the check in
    // takeAttachments.
    for (std::size_t k = 0; k < 3; ++k) {
        const bool shown = _attachments.size() > k;
        if (_item_roots[k])
            _item_roots[k]->setVisible(shown);
        if (shown && _item_nodes[k])
            _item_nodes[k]->updateWithAsset(_attachments[k]);
    }
}

void MailContent::takeAttachments()
{
    // One request per window: the reply closes it, so a second tap would only take again.
    if (_taking)
        return;
    if (!_attachments.empty()) {
        // A nonzero code means the player cannot take the assets now. It returns before _taking is
        // set, so the same window can be tapped again later.
        const int code = GameController::singleton()->getMyPlayer()->checkObtainAssets(_attachments);
        if (code != 0) {
            panels::showCode(code);
            return;
        }
    }
    // Set before the send, so a failure reported from within the call would still find the flag
    // and clear it.
    _taking = true;
    GameSession::singleton()->sendGetMailGift(_mail_type, _mail_id);
}

void MailContent::msg_S_GET_MAIL_GIFT(unsigned, engine::Ref*)
{
    // The message goes to all its receivers, so a window that is not showing ignores it and is not
    // closed twice.
    if (!isVisible())
        return;
    close();
}

void MailContent::msg_C_REQUEST_FAILED(unsigned, engine::Ref* payload)
{
    // The failure of some other request leaves the flag alone, since the gift reply may still
    // come.
    if (panels::isFailedRequest(payload, "S_GET_MAIL_GIFT"))
        _taking = false;
}

void MailContent::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // Same rule as in the list view, one step higher: the 10 that the list leaves does not stop
    // this window, a 20 does.
    if (controller->getResponseBack() > 19 || !isVisible())
        return;
    controller->setResponseBack(20);
    close();
}

// MailBirdButton

void MailBirdButton::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    RichButton::onExit();
}

bool MailBirdButton::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "bird_root") {
        _bird_root = node;
        ENGINE_ASSERT(node, "bird_root");
        return true;
    }
    return RichButton::onAssignMember(target, name, node);
}

void MailBirdButton::openWithMail(unsigned mailType, unsigned mailID)
{
    if (!_bird_root)
        return;
    // Both numbers must be set; a type without an id counts as no mail.
    const bool withMail = mailType != 0 && mailID != 0;
    // A bird that brings a mail stays; the bird without a mail gives way to one that brings a mail.
    if (_bird_root->getChildrenCount() > 0) {
        // Traced: with a plain bird in the root, type 3 and id 7 find tag 0, so that bird is
        // removed and a mail bird comes. With a call of 0 and 0, whatever bird is there stays.
        if (!withMail || _bird_root->getChildByTag(0) == nullptr)
            return;
        _bird_root->removeAllChildren();
    }
    RichButton* bird
        = RichButton::createFromCCB(withMail ? "ccb/object/button-17-1" : "ccb/object/button-17-2", nullptr);
    if (!bird)
        return;
    if (withMail) {
        // Type and id are captured by value, because the tap comes long after this call has
        // returned.
        bird->setHandler([mailType, mailID](RichButton*, int event) {
            if (event == 1)
                GameSession::singleton()->sendGetMailContent(mailType, mailID);
            return 0;
        });
    } else {
        // Tag 0 marks the bird without a mail.
        bird->setTag(0);
    }
    _bird_root->addChild(bird);
    open();
}
