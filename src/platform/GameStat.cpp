#include "src/platform/GameStat.h"

#include <string>

#include "engine/jni.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/platform/GamePlugin.h"

namespace
{

GameStat* s_stat = nullptr;

constexpr std::size_t kSendThreshold = 50;
constexpr std::size_t kBatchSize = 200;

bool inRange(unsigned value, unsigned low, unsigned high)
{
    return value >= low && value <= high;
}

// Reasons whose changes are logged for every asset type.
bool isLoggedReason(int reason)
{
    return inRange(unsigned(reason), 6, 8) || inRange(unsigned(reason), 10, 14) || reason == 17 || reason == 27
        || reason == 29 || reason == 31 || reason == 33 || reason == 35 || reason == 40 || reason == 42 || reason == 44
        || reason == 46 || inRange(unsigned(reason), 48, 58) || inRange(unsigned(reason), 60, 69);
}

// Items whose every change is worth a record.
bool isMarkedItem(const ItemTemplate* temp, unsigned id)
{
    const ItemType type = temp->getType();
    if (type == 32 || type == 44 || type == 46)
        return true;
    return inRange(id, 400072, 400076) || inRange(id, 400170, 400175) || inRange(id, 400180, 400183)
        || inRange(id, 400190, 400196) || id == 401000 || id == 401001 || id == 610000 || id == 610001 || id == 610006
        || id == 610007 || id == 610009 || inRange(id, 610015, 610024);
}

bool isSelected(int reason, int type, unsigned id)
{
    if (type == ASSET_DIAMOND)
        return true;
    if (reason == ASSET_OP_WAREHOUSE || reason == ASSET_OP_CHANGE_OUTFIT)
        return false;
    const ItemTemplate* temp = type == ASSET_ITEM ? EntityMgr::singleton()->getTemplate<ItemTemplate>(id) : nullptr;
    if (temp && temp->getQuality() > 3)
        return true;
    if (isLoggedReason(reason))
        return true;
    return temp && isMarkedItem(temp, id);
}

// The player's name, age, level, gold and diamonds in this order.
std::string roleSummary(MyPlayer* player)
{
    JsonObject summary;
    summary.setDictString("name", player->getName().c_str());
    summary.setDictInt32("age", GamePlugin::singleton()->getAge());
    summary.setDictInt32("level", player->getLevel());
    summary.setDictInt32("gold", player->getGold());
    summary.setDictInt32("diamond", player->getDiamond());
    return summary.generateJsonString();
}

} // namespace

GameStat* GameStat::singleton()
{
    if (!s_stat)
        s_stat = new GameStat();
    return s_stat;
}

void GameStat::registerStat(GameStat* stat)
{
    if (s_stat || !stat)
        return;
    stat->retain();
    s_stat = stat;
}

void GameStat::destroySingleton()
{
    GameStat* stat = s_stat;
    s_stat = nullptr;
    engine::safeRelease(stat);
}

void GameStat::onUpdateRole()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return;
    engine::JniBridge::callStaticVoid(
        kAnalyticsWrapperClass, "onUpdateRole", "(Ljava/lang/String;)V", { roleSummary(player) });
}

void GameStat::onPassMap(unsigned mapID)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    const unsigned roleID = player ? player->getRoleID() : 0;
    engine::JniBridge::callStaticVoid(kAnalyticsWrapperClass, "onPassMap", "(Ljava/lang/String;Ljava/lang/String;)V",
        { StringWithFormat("%u", roleID), StringWithFormat("%u", mapID) });
}

void GameStat::changeAsset(AssetOpType reason, AssetType type, unsigned id, int change, int balance)
{
    if (change == 0)
        return;
    int logged = reason;
    if (reason == ASSET_OP_OPEN_LOTTERY_BOX && inRange(id, 610010, 610022))
        logged = ASSET_OP_FIVE_BLESSINGS;
    if (!isSelected(logged, type, id))
        return;
    const int64_t now = LocalTime::singleton()->getCurrentTimestamp();
    if (_records.size() >= kSendThreshold && _records.back().time < now)
        sendAssetOpList();
    AssetOpRecord record;
    record.time = now;
    record.reason = logged;
    record.type = type;
    record.id = id;
    record.change = change;
    record.balance = balance;
    _records.push_back(record);
}

bool GameStat::sendAssetOpList()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player || player->getRoleID() == 0 || PlatformMgr::singleton()->getNetState() == 0)
        return false;
    if (_records.empty())
        return true;
    auto* ops = new JsonObject();
    for (std::size_t i = 0; i < _records.size(); ++i) {
        const AssetOpRecord& record = _records[i];
        // A second is never split between two batches.
        if (i >= kBatchSize && record.time != _records[i - 1].time)
            break;
        auto* op = new JsonObject();
        op->addArrayInt64(record.time);
        op->addArrayInt32(record.reason);
        op->addArrayInt32(record.type);
        op->addArrayInt64(int64_t(record.id));
        op->addArrayInt32(record.change);
        op->addArrayInt32(record.balance);
        ops->addArrayObject(op);
        op->release();
    }
    auto* request = new JsonObject();
    request->setDictInt64("rid", int64_t(player->getRoleID()));
    request->setDictObject("ops", ops);
    ops->release();
    GameSession::singleton()->sendMsgWithVeil(MsgMap::singleton()->getMsgNumber("S_ASSET_OP"), request, 0);
    request->release();
    return true;
}
