/*
 * Runs the dialog in which the player picks a name. layout() fills the edit box and wires the
 * buttons; confirmName() passes the text through checkName() and, on 0, stores it in MyPlayer,
 * closes and reports through tellClosed(). A refused name shows its message and leaves the dialog
 * open for another try.
 */
#include "src/view/town/NickNameView.h"

#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"

namespace
{

constexpr int kCodeNoName = 100;
constexpr int kCodeNameTooLong = 123;
constexpr int kCodeNameRefused = 11;

void showCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

} // namespace

NickNameView* NickNameView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<NickNameView>(file, owner, "NickNameView");
}

// The tests run in this order and the first failure decides the code. A width of 16 goes on to the
// controller's check, 17 gives 123; the controller's own result is returned unchanged, with 0
// meaning accepted.
int NickNameView::checkName(const std::string& name)
{
    if (name.empty())
        return kCodeNoName;
    // A malformed byte would end the width count early and let any length through.
    if (WellFormedUTF8Prefix(name).size() != name.size())
        return kCodeNameRefused;
    if (GetUTF8WordLength(name) > kMaxWidth)
        return kCodeNameTooLong;
    return GameController::singleton()->checkNameString(name);
}

bool NickNameView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "name_edit") {
            VIEW_BIND_MEMBER(_name_edit, node, "name_edit");
            return true;
        }
        struct Binding {
            const char* name;
            RichButton** field;
        };
        const Binding buttons[] = { { "random_btn", &_random_button }, { "close_btn", &_close_button },
            { "confirm_btn", &_confirm_button } };
        for (const Binding& b : buttons) {
            if (name == b.name) {
                *b.field = dynamic_cast<RichButton*>(node);
                ENGINE_ASSERT(*b.field, b.name);
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler NickNameView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onShakeEvent")
        return [this](engine::Ref* sender, engine::Control::EventType event) { onShakeEvent(sender, int(event)); };
    return ViewNode::onResolveControlSelector(target, name);
}

void NickNameView::layout()
{
    ViewNode::layout();
    GameController* controller = GameController::singleton();
    if (_random_button) {
        _random_button->setClickHandler([this](RichButton*) {
            if (_name_edit)
                _name_edit->setText(GameController::singleton()->genRandomName());
        });
    }
    if (_name_edit) {
        // This limit is looser than the width allowed by checkName(): a text of 18 columns can fit
        // the box and still be refused on confirm.
        _name_edit->setMaxLength(kMaxLength);
        // The login's name comes from outside: only its well-formed part is offered.
        const std::string user = WellFormedUTF8Prefix(GamePlugin::singleton()->getUserName());
        // A login name that is empty, or malformed from its first byte, leaves an empty prefix,
        // and a random name is offered instead.
        _name_edit->setText(!user.empty() ? user : controller->genRandomName());
    }
    if (_close_button) {
        _close_button->setClickHandler([this](RichButton*) {
            // Shares its guard with confirmName(), so a tap on one button during the close started
            // by the other doesn't report a second result.
            if (isClosing())
                return;
            close();
            tellClosed(0);
        });
    }
    if (_confirm_button)
        _confirm_button->setClickHandler([this](RichButton*) { confirmName(); });
}

void NickNameView::onShakeEvent(engine::Ref*, int)
{
    runAnimationCover("shake");
}

void NickNameView::confirmName()
{
    // The name is taken once: taps while the dialog closes do nothing.
    if (isClosing())
        return;
    // Without an edit box the text is empty, which checkName() turns into code 100.
    const std::string text = _name_edit ? _name_edit->getText() : std::string();
    const int code = checkName(text);
    if (code != 0) {
        showCode(code);
        return;
    }
    if (MyPlayer* player = GameController::singleton()->getMyPlayer())
        player->setName(text);
    // The name is set before this point, so the callback that hears 1 can already read it from the
    // player.
    close();
    tellClosed(1);
}

void NickNameView::tellClosed(int result)
{
    if (!_close_callback)
        return;
    // Calls a local copy, because the callback may itself use setCloseCallback(); replacing the
    // stored function while it runs would destroy it under its own feet. No member is touched
    // after the call.
    std::function<void(int)> callback = _close_callback;
    callback(result);
}
