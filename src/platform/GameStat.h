// Analytics events and the asset-change log. Every gain or loss of diamonds, and the changes of
// gold, experience and items that the log's filter selects, become fixed-size records kept oldest
// first and sent to the game server in batches; the instance owns the log. A record leaves the log
// only when the server's confirmation names it among the records it stored, so that nothing is
// lost and nothing counted twice; the log's file "bill.sav" keeps what is unconfirmed across a
// kill and is written whole or not at all. Analytics calls go to the shell's wrapper class and do
// nothing where the shell does not have it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "src/model/player/GameAsset.h"

namespace engine
{
class Dictionary;
}

// The shell's analytics wrapper.
constexpr const char* kAnalyticsWrapperClass = "com/game/zib/TDWrap";
// The log's file in the writable folder.
constexpr const char* kAssetLogFile = "bill.sav";

// One change of the asset-change log, 32 bytes in this order, little-endian in the file.
struct AssetOpRecord {
    int64_t time = 0; // Unix seconds of the device clock
    int32_t reason = 0; // AssetOpType
    int32_t type = 0; // AssetType
    uint32_t id = 0; // the item template id, 0 for the other types
    int32_t change = 0; // negative for a loss
    int32_t balance = 0; // held after the change
    // Tells the records of one second apart: the microsecond of the change, raised above the tag
    // of the record before it in the same second. The server keeps a record once per tag.
    int32_t tag = 0;

    bool operator==(const AssetOpRecord& o) const
    {
        return time == o.time && reason == o.reason && type == o.type && id == o.id && change == o.change
            && balance == o.balance && tag == o.tag;
    }
    bool operator<(const AssetOpRecord& o) const;
};
static_assert(sizeof(AssetOpRecord) == 32, "asset-change records are 32 bytes");

class GameStat : public engine::Ref
{
public:
    // A plain GameStat on first use, unless registerStat installed another before.
    static GameStat* singleton();
    // Retains and installs the instance only when none exists yet.
    static void registerStat(GameStat* stat);
    static void destroySingleton();

    GameStat() = default;
    ~GameStat() override = default;

    // Listens for the server's confirmations and loads the log's file.
    virtual void onEnter();
    // Stops listening.
    virtual void onLeave();
    // Starts the analytics wrapper with the application key of the settings; true.
    virtual bool init();
    virtual void onEnterView(const std::string& name);
    virtual void onExitView(const std::string& name);
    virtual void onRegister();
    virtual void onLogin();
    virtual void onCreateRole();
    // The role summary of the player (name, age, level, gold, diamonds) to the wrapper.
    virtual void onUpdateRole();
    // A finished floor: the role id and the floor template id.
    virtual void onPassMap(unsigned mapID);
    // params (may be null) go as a JSON object of texts; an empty text without them.
    virtual void onCustomEvent(const std::string& name, double value, engine::Dictionary* params);
    // Logs the change when the filter selects it; a change of 0 is never logged.
    virtual void changeAsset(AssetOpType reason, AssetType type, unsigned id, int change, int balance);
    // The server's confirmation: the records it names as stored leave the log.
    virtual void msg_S_ASSET_OP(unsigned msg, engine::Ref* payload);

    // Sends a batch of the oldest records (they stay until the server confirms them, and the log's
    // file holds them meanwhile); false when it cannot (no player, no role id, no network), true
    // otherwise, also for an empty log.
    bool sendAssetOpList();
    // Writes the log to its file, or removes the file when the log is empty; false when the write
    // failed (the previous file then stays whole).
    bool saveOpList();
    // Replaces the log by the records of the file; a damaged file loads nothing, stays and is
    // copied aside ("bill.sav.damaged-N"), as is a file with records of a time beyond 2^53 seconds,
    // which are dropped.
    void loadOpList();
    // The records of a log file's bytes; false, nothing read, when the size or the code is wrong.
    static bool readOpRecords(const std::string& bytes, std::vector<AssetOpRecord>* records);
    static std::string packOpRecords(const std::vector<AssetOpRecord>& records);

    // "gold" and "diamond" as text bands and "level" as an integer; autoreleased.
    static engine::Dictionary* packCommonGameParams();
    // "name" and "num" of an asset change's reason; autoreleased.
    static engine::Dictionary* transToAsset(AssetOpType reason, unsigned id);

    const std::vector<AssetOpRecord>& getOpList() const { return _records; }

private:
    void append(const AssetOpRecord& record);

    std::vector<AssetOpRecord> _records;
    bool _entered = false;
};
