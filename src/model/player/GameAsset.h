// One reward or cost of the game as a plain value, with the kinds of asset and the reasons that
// every change of gold, diamonds, experience or items carries into the asset-change log. Nothing
// here owns an object; the player's asset operations apply these values.
#pragma once

enum AssetType : int {
    ASSET_NONE = 0,
    ASSET_GOLD = 1,
    ASSET_DIAMOND = 2,
    ASSET_EXP = 3,
    ASSET_ITEM = 4,
};

// The reason of a change; the numbers are stored in the asset-change log and never change.
enum AssetOpType : int {
    ASSET_OP_NONE = 0,
    ASSET_OP_TASK_REWARD = 4,
    ASSET_OP_TASK_COST = 5,
    ASSET_OP_BUY_ITEM = 6,
    ASSET_OP_UNLOCK_PACKAGE = 7,
    ASSET_OP_UNLOCK_WAREHOUSE = 8,
    ASSET_OP_REVIVAL = 9,
    ASSET_OP_KILL_MONSTER = 15,
    ASSET_OP_USE_ITEM = 16,
    ASSET_OP_DISCARD_ITEM = 22,
    ASSET_OP_OPEN_BOX = 24,
    ASSET_OP_SKILL_EFFECT = 28,
    ASSET_OP_SCRIPT = 32,
};

struct GameAsset {
    int type = ASSET_NONE;
    unsigned id = 0; // the item template id for an item, 0 for the others
    int count = 0; // negative removes

    GameAsset() = default;
    GameAsset(int t, unsigned i, int n)
        : type(t)
        , id(i)
        , count(n)
    {
    }
    bool operator==(const GameAsset& o) const { return type == o.type && id == o.id && count == o.count; }
};
