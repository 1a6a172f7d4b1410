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
    ASSET_OP_INTENSIFY = 10,
    ASSET_OP_REMOULD = 11,
    ASSET_OP_RECAST = 12,
    ASSET_OP_REFRESH_RECAST_POOL = 13,
    ASSET_OP_INLAY = 14,
    ASSET_OP_KILL_MONSTER = 15,
    ASSET_OP_USE_ITEM = 16,
    ASSET_OP_RESET_SKILL = 17,
    ASSET_OP_FORGE_OLD = 18,
    ASSET_OP_FORGE = 19,
    ASSET_OP_DECOMPOSE = 20,
    ASSET_OP_SELL_ITEM = 21,
    ASSET_OP_DISCARD_ITEM = 22,
    ASSET_OP_WAREHOUSE = 23,
    ASSET_OP_OPEN_BOX = 24,
    ASSET_OP_REFILL_RED = 25,
    ASSET_OP_REFILL_BLUE = 26,
    ASSET_OP_MAIL_ITEM = 27,
    ASSET_OP_SKILL_EFFECT = 28,
    ASSET_OP_REFRESH_SHOP = 29,
    ASSET_OP_RETURN_TOWN = 30,
    ASSET_OP_AD_REWARD = 31,
    ASSET_OP_SCRIPT = 32,
    ASSET_OP_FIRST_GIFT = 33,
    ASSET_OP_BUFF_ALTAR = 34,
    ASSET_OP_GOLD_FOR_DIAMOND = 35,
    ASSET_OP_UPDATE_GIFT = 36,
    ASSET_OP_SUMMON_PET = 37,
    ASSET_OP_PET_UPGRADE = 38,
    ASSET_OP_PET_EVOLVE = 39,
    ASSET_OP_SEVEN_DAY = 40,
    ASSET_OP_BUY_BUFF = 41,
    ASSET_OP_NEW_ROULETTE = 42,
    ASSET_OP_AD_WALL = 43,
    ASSET_OP_ENDLESS = 44,
    ASSET_OP_WISHING_WELL = 45,
    ASSET_OP_ENDLESS_REDEEM = 46,
    ASSET_OP_CHANGE_OUTFIT = 47,
    ASSET_OP_GIFT_CODE = 48,
    ASSET_OP_INTENSIFY_1 = 49,
    ASSET_OP_INTENSIFY_2 = 50,
    ASSET_OP_INTENSIFY_3 = 51,
    ASSET_OP_INTENSIFY_4 = 52,
    ASSET_OP_INTENSIFY_5 = 53,
    ASSET_OP_INTENSIFY_6 = 54,
    ASSET_OP_FAILED_RUN = 55,
    ASSET_OP_OLD_ROULETTE = 56,
    ASSET_OP_OLD_ROULETTE_REWARD = 57,
    ASSET_OP_NEW_ROULETTE_REWARD = 58,
    ASSET_OP_ENDLESS_PREPARE = 59,
    ASSET_OP_ENDLESS_RANK_REWARD = 60,
    ASSET_OP_UNLOCK_FASHION_PAGE = 61,
    ASSET_OP_OPEN_LOTTERY_BOX = 62,
    ASSET_OP_UPLOAD_SAVE_REQUEST = 63,
    ASSET_OP_UPLOAD_SAVE = 64,
    ASSET_OP_DOWNLOAD_SAVE_REQUEST = 65,
    ASSET_OP_DOWNLOAD_SAVE = 66,
    ASSET_OP_FIVE_BLESSINGS = 67,
    ASSET_OP_LEVEL_FUND = 68,
    ASSET_OP_SEASON_REWARD = 69,
    ASSET_OP_RETURN_REWARD = 70,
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
