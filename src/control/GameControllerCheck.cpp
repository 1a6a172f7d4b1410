// The queue of operations done on the device that the server must confirm. Entries go out with the
// role id and its own number whenever the queue is sent; a reply settles the entry it names (a reply
// naming none, the oldest sent entry of its own message), so that the answers of an entry sent
// twice never settle another one; a
// refused entry stays, unsent, until the server has judged the pending list, so that a save made
// meanwhile still holds it.
#include "src/control/GameController.h"

#include <algorithm>
#include <limits>

#include "engine/director.h"
#include "engine/messagebox.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "src/control/GameSession.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"

namespace
{

// The scheduler's target of the timer that ends the game after a refused pending list.
char s_check_list_end = 0;
constexpr float kCheckListEndDelay = 5.0f;

} // namespace

int64_t GameController::nextCheckID()
{
    constexpr int64_t kPerSecond = 1000;
    const int64_t seconds = std::clamp<int64_t>(int64_t(engine::wallClockSeconds()), 0, 1LL << 40);
    _next_check_id = std::max(_next_check_id, seconds * kPerSecond);
    return _next_check_id < std::numeric_limits<int64_t>::max() ? _next_check_id++ : _next_check_id;
}

CheckMessage& GameController::addCheckMessage(int msg, JsonObject* json)
{
    CheckMessage entry;
    entry.id = nextCheckID();
    entry.msg = msg;
    entry.json = json;
    engine::safeRetain(json);
    _check_messages.push_back(entry);
    return _check_messages.back();
}

void GameController::sendCheckMessages()
{
    if (PlatformMgr::singleton()->getNetState() == 0 || !_my_player || _my_player->getRoleID() == 0)
        return;
    GameSession* session = GameSession::singleton();
    for (CheckMessage& entry : _check_messages) {
        if (entry.refused)
            continue;
        // A report saved without a document still goes out, so that the server's answer settles it.
        if (!entry.json)
            entry.json = new JsonObject();
        entry.json->setDictInt64("rid", int64_t(_my_player->getRoleID()));
        entry.json->setDictInt64("cid", entry.id);
        session->sendMsgWithVeil(unsigned(entry.msg), entry.json, 0);
        if (entry.send_count < std::numeric_limits<int>::max())
            ++entry.send_count;
    }
}

void GameController::dealCheckMessage(unsigned msg, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const int r = dict->intForKey("r");
    // The entry the reply names; without a name, the oldest entry of this message that went out
    // and was not refused.
    const bool named = dict->objectForKey("cid") != nullptr;
    const int64_t id = dict->int64ForKey("cid");
    auto answered = std::find_if(_check_messages.begin(), _check_messages.end(), [&](const CheckMessage& entry) {
        return unsigned(entry.msg) == msg && entry.send_count > 0 && !entry.refused && (!named || entry.id == id);
    });
    if (answered == _check_messages.end())
        OutputString(OUTPUT_WARNING, 12, "reply %u answers no report in flight", msg);
    if (r == 0) {
        if (answered != _check_messages.end()) {
            engine::safeRelease(answered->json);
            _check_messages.erase(answered);
        }
        return;
    }
    // A refusal is judged even when the report it answers was settled by an earlier reply.
    if (answered != _check_messages.end())
        answered->refused = true;
    if (!isInTower())
        saveGame();
    GameSession::singleton()->sendCheckList();
}

void GameController::msg_S_UNLOCK_PACKAGE(unsigned msg, engine::Ref* payload)
{
    dealCheckMessage(msg, payload);
}

void GameController::msg_S_INTENSIFY_EQUIP(unsigned msg, engine::Ref* payload)
{
    dealCheckMessage(msg, payload);
}

void GameController::msg_S_REMOULD_EQUIP(unsigned msg, engine::Ref* payload)
{
    dealCheckMessage(msg, payload);
}

void GameController::msg_S_CHECK_LIST(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const int r = dict->intForKey("r");
    if (r == 0) {
        // The server found nothing against the list: the refused reports are settled.
        auto settled = [](const CheckMessage& entry) { return entry.refused; };
        for (CheckMessage& entry : _check_messages)
            if (settled(entry))
                engine::safeRelease(entry.json);
        _check_messages.erase(
            std::remove_if(_check_messages.begin(), _check_messages.end(), settled), _check_messages.end());
        return;
    }
    if (_no_save)
        return;
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    const std::string& key = dict->valueForKey("msg");
    const std::string text
        = key.empty() ? strings->getStringWithCode(r) : FormatString(strings->getString(key.c_str()));
    setNoSave(true);
    engine::Director::getInstance()->getScheduler()->scheduleOnce([](float) { GamePlugin::singleton()->exitApp(); },
        &s_check_list_end, kCheckListEndDelay, StringWithFormat("check list %u", newIncID()));
    engine::messageBox(text, strings->getString("warning"));
}
