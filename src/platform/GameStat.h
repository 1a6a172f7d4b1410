// Analytics events and the asset-change log. Every gain or loss of diamonds, and the changes of
// gold, experience and items that the log's filter selects, become fixed-size records kept oldest
// first and sent to the game server in batches; the instance owns the log. Analytics calls go to
// the shell's wrapper class and do nothing where the shell does not have it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ref.h"
#include "src/model/player/GameAsset.h"

// The shell's analytics wrapper.
constexpr const char* kAnalyticsWrapperClass = "com/game/zib/TDWrap";

// One change of the asset-change log, 32 bytes in this order.
struct AssetOpRecord {
    int64_t time = 0; // Unix seconds of the device clock
    int32_t reason = 0; // AssetOpType
    int32_t type = 0; // AssetType
    uint32_t id = 0; // the item template id, 0 for the other types
    int32_t change = 0; // negative for a loss
    int32_t balance = 0; // held after the change
    int32_t reserved = 0;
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

    // The role summary of the player (name, age, level, gold, diamonds) to the wrapper.
    virtual void onUpdateRole();
    // A finished floor: the role id and the floor template id.
    virtual void onPassMap(unsigned mapID);
    // Logs the change when the filter selects it; a change of 0 is never logged.
    virtual void changeAsset(AssetOpType reason, AssetType type, unsigned id, int change, int balance);

    // Sends a batch of the oldest records (they stay until the server confirms them); false when it
    // cannot (no player, no role id, no network), true otherwise, also for an empty log.
    bool sendAssetOpList();
    const std::vector<AssetOpRecord>& getOpList() const { return _records; }

private:
    std::vector<AssetOpRecord> _records;
};
