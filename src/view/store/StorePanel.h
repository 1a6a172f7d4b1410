// What the store panels (buffs, gold and crystals, level fund, first gift) share: numbers and
// label texts, the floating text of a result code, the back-key turn of a pop-up, the blur behind an open pop-up, the
// no-network box, texts of the string table filled with values in order, and a token that tells a
// late callback (a finished ad) whether its view is still there.
#pragma once

#include <initializer_list>
#include <memory>
#include <cstdint>
#include <string>

#include "engine/label.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/ViewNode.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"

namespace store_panel
{

constexpr float kNoticeSeconds = 3.0f;
constexpr int kPanelLevel = 10;
constexpr int kPopupLevel = 20;
// The wait veil's bit of the buff panels' requests.
constexpr unsigned kBuffVeilBit = 8;

inline MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

inline std::string text(const char* key)
{
    return NewLocalStringMgr::singleton()->getString(key);
}

inline std::string numberText(int64_t n)
{
    return std::to_string(n);
}

// The label's text; a missing label is passed over.
inline void setLabelText(engine::Label* label, const std::string& value)
{
    if (label)
        label->setString(value);
}

inline void showNotice(const std::string& notice)
{
    FloatMessage::singleton()->add(notice, kNoticeSeconds);
}

inline void showCode(int code)
{
    showNotice(NewLocalStringMgr::singleton()->getStringWithCode(code));
}

// The table's text with its conversions ("%d", "%s") filled in order; the text is never used as a
// format, so a text of the wrong shape only shows its extra conversions as written.
inline std::string fillText(const std::string& format, std::initializer_list<std::string> values)
{
    std::string out = format;
    for (const std::string& value : values)
        out = FormatFirstValue(out, value);
    return out;
}

// True when the network is up; otherwise the one-button box of code 7 under the "prompt" title.
inline bool checkNetwork()
{
    if (PlatformMgr::singleton()->getNetState() != 0)
        return true;
    MessageView::showWithClose(NewLocalStringMgr::singleton()->getStringWithCode(7), text("prompt"), nullptr, "", true);
    return false;
}

// The back key's turn: true (the level taken) when the visible view's level is above the level
// of whatever has answered this press.
inline bool takeBack(ViewNode* view, int level)
{
    GameController* controller = GameController::singleton();
    if (controller->getResponseBack() >= level || !view->isVisible())
        return false;
    controller->setResponseBack(level);
    return true;
}

// A pop-up on the panel layer at the root view's centre, removed when closed, without a z order.
inline void showOnPanelLayer(ViewNode* view)
{
    GameView* root = GameView::singleton();
    view->setAutoRemove(true);
    view->setPosition(root->getCenter());
    view->open();
    root->addSubView(view, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
}

// A store pop-up: opening blurs the screen layer behind it, closing ends the blur, and leaving the
// scene drops every message handler the panel registered.
class BlurredPopup : public ViewNode
{
public:
    void open() override
    {
        ViewNode::open();
        GameView::singleton()->beginBlurLayer(GAME_LAYER_SCREEN);
    }
    void close() override
    {
        ViewNode::close();
        GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
    }
    void onExit() override
    {
        MsgCenter::singleton()->removeReceiver(this);
        ViewNode::onExit();
    }
};

// Held by a view and copied weakly into callbacks that may outlive it.
using AliveToken = std::shared_ptr<bool>;
using AliveWatch = std::weak_ptr<bool>;

} // namespace store_panel
