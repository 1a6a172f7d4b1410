// The game server's own data, read once at start from the files of its data folder: "game.json"
// (rules, buffs, battle pass, roulettes, level fund, endless-mode tiers, update gifts, version),
// "mails.json" (mails to every role), "codes.json" (gift codes) and "words.txt" (banned words).
// A file that is missing or malformed is logged and its part stays empty; values out of range are
// clamped. Plain data, read-only once loaded, shared by every request thread.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// An asset as the client reads it: {"t" type, "id" item template id, "n" count}.
struct Asset {
    int t = 0;
    unsigned id = 0;
    int n = 0;
};

using Assets = std::vector<Asset>;
// Texts by language ("en", "zhs", ...).
using LocalText = std::map<std::string, std::string>;

struct BuffOffer {
    int p1 = 0;
    int price1 = 0;
    int price2 = 0;
    int hour1 = 0;
    int hour2 = 0;
    // The ad buff: its duration and the ads it takes.
    int sec = 0;
    int req = 1;
};

struct BattlePassLevel {
    int id = 0;
    int scr = 0;
    Asset pass;
    Asset ad;
    Asset free;
};

struct RoulettePrize {
    Asset asset;
    int weight = 0;
};

struct FundRow {
    int lv = 0;
    int diam = 0;
};

struct EndlessTier {
    int minRank = 0;
    int maxRank = 0;
    Assets rewards;
};

// The largest values a client may report: what the game's data lets a player reach.
struct ReportLimits {
    // The hero's top level (the rows of the experience table).
    int level = 40;
    // Gold, diamonds and the equipment score a role holds.
    int64_t amount = 2000000000;
    // The deepest tower floor.
    int floor = 1000;
    // The saves a role has written.
    int64_t saves = 100000000;
    // The battle pass's score.
    int passScore = 100000;
    // One endless run: its score and its counts (kills, floors, bosses...).
    int64_t endlessScore = 100000000;
    int64_t endlessCount = 1000000;
};

struct UpdateGift {
    std::string version;
    Assets gift;
};

struct DataMail {
    unsigned type = 0;
    unsigned id = 0;
    LocalText title;
    LocalText sender;
    LocalText content;
    Assets gift;
    int64_t created = 0;
    // 0: never.
    int64_t expires = 0;
};

struct DataCode {
    std::string code;
    Assets gift;
    // Redemptions over all roles; 0: no limit.
    int64_t cap = 0;
    int64_t expires = 0;
};

class GameData
{
public:
    // Reads the four files of the folder; false when any of them is missing or malformed (the
    // others still load).
    bool load(const std::string& folder);
    bool loadGame(const std::string& text);
    bool loadMails(const std::string& text);
    bool loadCodes(const std::string& text);
    void loadWords(const std::string& text);

    // Every language the client may ask for.
    static constexpr const char* kLanguages[] = { "zhs", "zht", "jp", "kr", "en" };
    // The text of a language, else English, else the first one.
    static std::string localText(const LocalText& text, const std::string& language);
    static std::string assetsJson(const Assets& assets);

    // Rules.
    bool realnameRequired = false;
    int minorMinutesPerDay = 90;
    int adsPerDay = 10;
    int rouletteDrawsPerDay = 20;
    int endlessEntriesPerDay = 5;
    int powerFullDiamonds = 5;
    int feedbackMaxChars = 1000;
    int maxPackagePages = 9;
    int maxIntensifyLevel = 30;
    bool giftCodesOpen = true;
    unsigned dlcMapID = 0;
    std::set<unsigned> difficultMaps;
    ReportLimits limits;

    // Version check.
    std::string newestVersion;
    std::string hotUrl;
    std::string updateUrl;

    // The three kinds, "exp", "gold" and "luck", always.
    std::map<std::string, BuffOffer> buffs = { { "exp", {} }, { "gold", {} }, { "luck", {} } };

    int64_t battlePassSeason = 0;
    std::vector<std::vector<unsigned>> battlePassTasks;
    std::vector<BattlePassLevel> battlePassLevels;

    std::vector<RoulettePrize> roulette;
    unsigned newRouletteID = 0;
    std::vector<RoulettePrize> newRoulette;
    std::vector<int> newRouletteCosts;
    int64_t newRouletteEnd = 0;

    std::vector<FundRow> fund;

    int64_t endlessSeason = 0;
    LocalText endlessDescription;
    std::vector<EndlessTier> endlessTiers;

    std::vector<UpdateGift> updateGifts;

    std::vector<DataMail> mails;
    std::vector<DataCode> codes;
    std::vector<std::string> words;
};
