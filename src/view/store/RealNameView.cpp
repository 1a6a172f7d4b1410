/*
 * Takes a name and a card number from two fields, packs them into one encoded text and sends it
 * with the role id. show() builds the form and gives it the role id before opening it; send()
 * checks the input and builds the request, and the reply handler closes the form on success. The
 * blur behind the form is guarded by _blurred: open() takes it once, and whichever of close() and
 * onExit() comes first with the form visible or leaving gives it back.
 */
#include "src/view/store/RealNameView.h"

#include <mbedtls/base64.h>

#include <climits>
#include <map>
#include <vector>

#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameSession.h"
#include "src/model/world/RecordKeys.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr float kNoticeSeconds = 3;
constexpr int kCodeBadForm = 131;
constexpr std::size_t kNumberBytes = 18;
// The longest name sent; a longer one is cut at a character.
constexpr std::size_t kNameBytes = 60;
constexpr int kVeilSeconds = 15;
// The negative order places the form behind the panel layer's other children that have a higher
// order.
constexpr int kFormZ = -100;

// A reply without its "r" is no success.
const RecordKey kReplyKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, -1 },
};

// The letter table shared with the game server: each letter turned 13 places on in its alphabet
// and its case swapped (the table is its own inverse).
std::map<char, char> letterTable()
{
    std::map<char, char> table;
    for (int i = 0; i < 26; ++i) {
        // For example 'a' becomes 'N' and 'N' becomes 'a' again, while 'A' becomes 'n'. The
        // remainder wraps the second half of the alphabet: 'z' is 25, and (25 + 13) % 26 = 12
        // gives 'M'.
        table[char('a' + i)] = char('A' + (i + 13) % 26);
        table[char('A' + i)] = char('a' + (i + 13) % 26);
    }
    return table;
}

// Empties the field without leaving the text in the box.
void clearField(engine::EditBox* box)
{
    if (box)
        box->setText(std::string());
}

} // namespace

RealNameView* RealNameView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<RealNameView>(file, owner, "RealNameView");
}

// Returns null when there is no root view or the form cannot be built; in both cases nothing has
// been opened or blurred.
RealNameView* RealNameView::show(unsigned roleID)
{
    GameView* root = GameView::singleton();
    if (!root)
        return nullptr;
    RealNameView* view = createFromCCB("ccb/ui/realname", nullptr);
    if (!view)
        return nullptr;
    view->setName("realname");
    view->setRoleID(roleID);
    view->setAutoRemove(true);
    view->setPosition(root->getCenter());
    view->open();
    root->addSubView(view, GAME_LAYER_PANEL, kFormZ);
    return view;
}

std::string RealNameView::encodeInfo(const std::string& name, const std::string& number)
{
    const std::string joined = name + "_" + number;
    std::size_t length = 0;
    // The call without a buffer only measures: it writes the needed size, including the closing
    // zero, to length, and its error result is expected. A 3-byte name gives 3 + 1 + 18 = 22 bytes
    // joined, which need 32 characters plus the zero, so length is 33.
    mbedtls_base64_encode(nullptr, 0, &length, reinterpret_cast<const unsigned char*>(joined.data()), joined.size());
    std::vector<unsigned char> out(length + 1, 0);
    // On success length becomes the text's length without the zero, here 32. A failure yields an
    // empty string.
    if (mbedtls_base64_encode(out.data(), out.size(), &length, reinterpret_cast<const unsigned char*>(joined.data()),
            joined.size())
        != 0)
        return std::string();
    std::string text(reinterpret_cast<const char*>(out.data()), length);
    const std::map<char, char> table = letterTable();
    // Base64 also uses digits, '+', '/' and '=', which are not in the table and pass unchanged.
    // "QWI=" becomes "djv=".
    for (char& c : text) {
        auto found = table.find(c);
        if (found != table.end())
            c = found->second;
    }
    return text;
}

void RealNameView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "S_REAL_NAME", msg_selector(RealNameView::msg_S_REAL_NAME) } };
    addViewMessages(this, kHandlers);
}

void RealNameView::onExit()
{
    // Covers a form that is removed without a close(), which would otherwise leave the screen
    // layer blurred.
    endBlur();
    MsgCenter::singleton()->removeReceiver(this);
    clearField(_name_edit);
    clearField(_id_edit);
    ViewNode::onExit();
}

bool RealNameView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "close_button") {
            VIEW_BIND_MEMBER(_close_button, node, "close_button");
            return true;
        }
        if (name == "confirm_button") {
            VIEW_BIND_MEMBER(_confirm_button, node, "confirm_button");
            return true;
        }
        if (name == "name_edit") {
            VIEW_BIND_MEMBER(_name_edit, node, "name_edit");
            return true;
        }
        if (name == "id_edit") {
            VIEW_BIND_MEMBER(_id_edit, node, "id_edit");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void RealNameView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    if (_confirm_button)
        _confirm_button->setClickHandler([this](RichButton*) { send(); });
}

void RealNameView::open()
{
    ViewNode::open();
    // A second open() must not begin another blur, because endBlur() ends just one.
    if (!_blurred) {
        _blurred = true;
        GameView::singleton()->beginBlurLayer(GAME_LAYER_SCREEN);
    }
}

void RealNameView::close()
{
    if (isVisible())
        endBlur();
    ViewNode::close();
}

void RealNameView::endBlur()
{
    if (!_blurred)
        return;
    // The flag drops first, so later calls do nothing. The root view is checked because it may
    // already be gone when the form exits.
    _blurred = false;
    if (GameView* root = GameView::singleton())
        root->endBlurLayer(GAME_LAYER_SCREEN);
}

void RealNameView::send()
{
    const std::string name = CutUTF8Bytes(_name_edit ? _name_edit->getText() : std::string(), kNameBytes);
    const std::string number = _id_edit ? _id_edit->getText() : std::string();
    // Lengths are in bytes and only the length of the number is tested. Eighteen full-width digits
    // take 54 bytes in UTF-8 and are turned down.
    if (name.empty() || number.size() != kNumberBytes) {
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(kCodeBadForm), kNoticeSeconds);
        return;
    }
    JsonObject json;
    json.setDictInt64("rid", _role_id);
    json.setDictString("info", encodeInfo(name, number).c_str());
    // The form keeps no copy of what was sent.
    clearField(_name_edit);
    // Both fields are cleared after the JSON has been filled, since encodeInfo() works on the
    // copies taken above. A failed check returns earlier and leaves the typed text for correction.
    clearField(_id_edit);
    GameSession::singleton()->sendMsgWithVeil(MsgMap::singleton()->getMsgNumber("S_REAL_NAME"), &json, kVeilSeconds);
}

void RealNameView::msg_S_REAL_NAME(unsigned, engine::Ref* payload)
{
    auto* reply = dynamic_cast<engine::Dictionary*>(payload);
    if (!reply) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    // Another code, or a missing "r" read as -1, leaves the form open with its fields already
    // empty.
    if (RecordReader(reply, "real-name reply", kReplyKeys).intValue("r") == 0)
        close();
}
