/*
 * Shows a form that sends the player's text to the server and closes when the server accepts it.
 * show() builds and opens the form over the main view, layout() wires its two buttons, and send()
 * checks the waiting time and the text before handing it to the session. The answer comes back
 * through msg_S_FEEDBACK, registered in onEnter. While open, the form holds a blur on the screen
 * layer, and _blurred records that it still has to be ended.
 */
#include "src/view/store/FeedbackView.h"

#include <climits>

#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/world/RecordKeys.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr float kNoticeSeconds = 3;
// One feedback per this many seconds of server time.
constexpr int64_t kFeedbackSpacing = 180;
constexpr int kCodeEmptyText = 322;
// Above the main screen and the panels under it, below the message boxes.
constexpr int kFormZ = -100;

// A reply without its "r" is no success.
const RecordKey kReplyKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, -1 },
};

void notice(const std::string& text)
{
    FloatMessage::singleton()->add(text, kNoticeSeconds);
}

} // namespace

FeedbackView* FeedbackView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<FeedbackView>(file, owner, "FeedbackView");
}

FeedbackView* FeedbackView::show()
{
    GameView* root = GameView::singleton();
    if (!root)
        return nullptr;
    FeedbackView* view = createFromCCB("ccb/ui/window-2-7", nullptr);
    if (!view)
        return nullptr;
    view->setName("feedback");
    view->setAutoRemove(true);
    // open() is what starts the blur; adding the view to the main view alone would not.
    view->open();
    view->setPosition(root->getCenter());
    root->addSubView(view, GAME_LAYER_PANEL, kFormZ);
    return view;
}

void FeedbackView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "S_FEEDBACK", msg_selector(FeedbackView::msg_S_FEEDBACK) } };
    addViewMessages(this, kHandlers);
}

void FeedbackView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    // Catches a form that leaves the scene without close() having ended the blur. After a normal
    // close the flag is already false, so the blur is not ended twice.
    if (_blurred) {
        _blurred = false;
        GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
    }
    ViewNode::onExit();
}

bool FeedbackView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "close_button") {
            VIEW_BIND_MEMBER(_close_button, node, "close_button");
            return true;
        }
        if (name == "ok_button") {
            VIEW_BIND_MEMBER(_ok_button, node, "ok_button");
            return true;
        }
        if (name == "input_edit") {
            VIEW_BIND_MEMBER(_input_edit, node, "input_edit");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void FeedbackView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    if (_ok_button)
        _ok_button->setClickHandler([this](RichButton*) { send(); });
}

void FeedbackView::open()
{
    ViewNode::open();
    // A second open() on an open form must not begin another blur, since only one end will follow.
    if (!_blurred) {
        _blurred = true;
        GameView::singleton()->beginBlurLayer(GAME_LAYER_SCREEN);
    }
}

void FeedbackView::close()
{
    // A hidden form skips this and keeps the flag set; onExit then ends the blur.
    if (isVisible() && _blurred) {
        _blurred = false;
        GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
    }
    ViewNode::close();
}

void FeedbackView::send()
{
    GameController* controller = GameController::singleton();
    const int64_t now = LocalTime::singleton()->getServerTimestamp();
    // After a feedback at second 1000, one at 1179 is refused and one at 1180 goes through. The
    // time lives in the controller, so reopening the form does not shorten the wait.
    if (now - controller->getFeedbackTime() < kFeedbackSpacing) {
        notice(NewLocalStringMgr::singleton()->getString("useful_017"));
        return;
    }
    // A missing edit box counts as empty text. Neither case reaches setFeedbackTime, so the player
    // can try again at once.
    const std::string text = _input_edit ? _input_edit->getText() : std::string();
    if (text.empty()) {
        notice(NewLocalStringMgr::singleton()->getStringWithCode(kCodeEmptyText));
        return;
    }
    // The edit box hands over what was typed or pasted: only well-formed text goes to the server.
    GameSession::singleton()->sendFeedback(ValidUTF8(text));
    // The wait starts on sending, not on the reply: a feedback that the server turns down uses up
    // the 180 seconds too.
    controller->setFeedbackTime(now);
}

void FeedbackView::msg_S_FEEDBACK(unsigned, engine::Ref* payload)
{
    auto* reply = dynamic_cast<engine::Dictionary*>(payload);
    // A lost or unreadable reply says nothing about the feedback: the form stays open.
    if (!reply) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    // A reply without "r" reads as -1 and so takes the failure branch: the code's text is shown
    // and the form stays open with what was typed.
    const int result = RecordReader(reply, "feedback reply", kReplyKeys).intValue("r");
    if (result != 0) {
        notice(NewLocalStringMgr::singleton()->getStringWithCode(result));
        return;
    }
    close();
    notice(NewLocalStringMgr::singleton()->getString("useful_251"));
}
