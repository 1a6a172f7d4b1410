/*
 * Turns the text files of a data folder into the public fields of GameData, and offers two static
 * helpers that turn such data back into text. load() reads one file at a time and passes its text
 * to the matching loader, which can also be called directly with text. The JSON loaders share the
 * small readers at the top, which bound numbers and list lengths, so a bad value is cut to its
 * range instead of failing the file. Loaders write straight into the fields without a lock, so
 * loading has to finish before other threads read them.
 */
#include "server/GameData.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "server/JsonValue.h"

namespace
{

constexpr std::size_t kRouletteSlots = 8;
// Longer JSON lists are cut at this length without a log line; the lines of words.txt are not
// counted against it.
constexpr std::size_t kMaxListLength = 256;
constexpr std::size_t kMaxCodeLength = 64;
// Fits a 32-bit int, so Number can narrow its clamped result without loss.
constexpr int64_t kMaxCount = 1000000000;

// Sets text only on success. An empty file counts as read and yields an empty string, leaving the
// verdict to the loader.
bool ReadFile(const std::string& path, std::string* text)
{
    // Binary mode keeps the bytes as they are, which is why loadWords has to deal with carriage
    // returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    *text = out.str();
    return true;
}

int64_t Clamp(int64_t v, int64_t low, int64_t high)
{
    return std::min(std::max(v, low), high);
}

// The default goes through the same clamp as a value from the file, so it must lie within low and
// high to survive. With the standard range, -5 becomes 0 and 5000000000 becomes 1000000000.
int Number(const JsonValue& value, const char* key, int defaultValue, int low = 0, int high = int(kMaxCount))
{
    return int(Clamp(value[key].asInt(defaultValue), low, high));
}

Asset AssetOf(const JsonValue& value)
{
    Asset asset;
    asset.t = Number(value, "t", 0, 0, 100);
    // Clamped directly because an id may use the full unsigned range: 3000000000 is kept here,
    // while Number would cut it to 1000000000.
    asset.id = unsigned(Clamp(value["id"].asInt(), 0, 0xffffffffLL));
    asset.n = Number(value, "n", 0);
    return asset;
}

Assets AssetsOf(const JsonValue& list)
{
    Assets assets;
    for (std::size_t i = 0; i < list.size() && i < kMaxListLength; ++i)
        assets.push_back(AssetOf(list.at(i)));
    return assets;
}

// Accepts either a plain string, stored as English, or an object keyed by language. Since
// localText falls back to English, a plain string serves every language. Keys outside kLanguages
// are ignored, and any other kind of value gives an empty map.
LocalText LocalTextOf(const JsonValue& value)
{
    LocalText text;
    if (value.isString()) {
        text["en"] = value.asText();
        return text;
    }
    if (!value.isObject())
        return text;
    for (const char* language : GameData::kLanguages) {
        if (value.has(language))
            text[language] = value[language].asText();
    }
    return text;
}

// The two roulettes name their weight differently, so the caller passes the key. Entries are never
// skipped, so a prize keeps its position from the file.
std::vector<RoulettePrize> PrizesOf(const JsonValue& list, const char* weightKey)
{
    std::vector<RoulettePrize> prizes;
    for (std::size_t i = 0; i < list.size() && i < kRouletteSlots; ++i)
        prizes.push_back({ AssetOf(list.at(i)), Number(list.at(i), weightKey, 0) });
    return prizes;
}

// Returns false so that a loader can log and fail in one statement.
bool Malformed(const char* file)
{
    OutputString(OUTPUT_ERROR, 15, "game server data '%s' is not a JSON document of the expected form.", file);
    return false;
}

} // namespace

bool GameData::load(const std::string& folder)
{
    // An empty folder stays empty, which makes the paths relative to the working directory; "data"
    // becomes "data/" and "data/" is left alone.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    bool ok = true;
    std::string text;
    struct Part {
        const char* file;
        bool (GameData::*load)(const std::string&);
    };
    const Part parts[] = { { "game.json", &GameData::loadGame }, { "mails.json", &GameData::loadMails },
        { "codes.json", &GameData::loadCodes } };
    for (const Part& part : parts) {
        if (!ReadFile(base + part.file, &text)) {
            OutputString(OUTPUT_ERROR, 15, "game server data '%s' cannot be read.", part.file);
            ok = false;
            continue;
        }
        // The loader is called before ok is tested; with the operands swapped, an earlier failure
        // would short-circuit and skip the remaining loaders.
        ok = (this->*part.load)(text) && ok;
    }
    if (ReadFile(base + "words.txt", &text)) {
        loadWords(text);
    } else {
        OutputString(OUTPUT_ERROR, 15, "game server data '%s' cannot be read.", "words.txt");
        ok = false;
    }
    return ok;
}

bool GameData::loadGame(const std::string& text)
{
    const JsonValue root = JsonValue::parse(text);
    // Checked before any field is written, so a malformed document leaves the previous values or
    // the defaults in place.
    if (!root.isObject())
        return Malformed("game.json");

    const JsonValue rules = root["rules"];
    realnameRequired = rules["realname_required"].asBool();
    // Passing the current value as the default keeps the header's figure when the key is absent.
    // On a repeated load it keeps the last loaded figure instead.
    minorMinutesPerDay = Number(rules, "minor_minutes_per_day", minorMinutesPerDay);
    adsPerDay = Number(rules, "ads_per_day", adsPerDay);
    rouletteDrawsPerDay = Number(rules, "roulette_draws_per_day", rouletteDrawsPerDay);
    endlessEntriesPerDay = Number(rules, "endless_entries_per_day", endlessEntriesPerDay);
    powerFullDiamonds = Number(rules, "power_full_diamonds", powerFullDiamonds);
    feedbackMaxChars = Number(rules, "feedback_max_chars", feedbackMaxChars, 1, 100000);
    maxPackagePages = Number(rules, "max_package_pages", maxPackagePages);
    maxIntensifyLevel = Number(rules, "max_intensify_level", maxIntensifyLevel);
    giftCodesOpen = rules.has("gift_codes_open") ? rules["gift_codes_open"].asBool() : giftCodesOpen;
    dlcMapID = unsigned(Number(rules, "dlc_map_id", 0));
    difficultMaps.clear();
    const JsonValue difficult = rules["difficult_maps"];
    for (std::size_t i = 0; i < difficult.size() && i < kMaxListLength; ++i)
        difficultMaps.insert(unsigned(Clamp(difficult.at(i).asInt(), 0, 0xffffffffLL)));

    const JsonValue reported = root["limits"];
    // A fresh object supplies the defaults, so a limit missing from the file returns to its
    // built-in value even on a repeated load.
    const ReportLimits defaults;
    limits.level = Number(reported, "level", defaults.level, 1, 100000);
    // At least 1, unlike the other limits, which may be 0.
    limits.amount = Clamp(reported["amount"].asInt(defaults.amount), 0, INT64_MAX);
    limits.floor = Number(reported, "floor", defaults.floor);
    // The 64-bit limits bypass Number, whose ceiling would cut them: the default amount of
    // 2000000000 would come out as 1000000000.
    limits.saves = Clamp(reported["saves"].asInt(defaults.saves), 0, INT64_MAX);
    limits.passScore = Number(reported, "pass_score", defaults.passScore);
    limits.endlessScore = Clamp(reported["endless_score"].asInt(defaults.endlessScore), 0, INT64_MAX);
    limits.endlessCount = Clamp(reported["endless_count"].asInt(defaults.endlessCount), 0, INT64_MAX);

    const JsonValue version = root["version"];
    newestVersion = version["newest"].asText();
    hotUrl = version["hot_url"].asText();
    updateUrl = version["update_url"].asText();

    for (const char* kind : { "exp", "gold", "luck" }) {
        const JsonValue offer = root["buffs"][kind];
        // A kind missing from the file still has its entry rewritten, with zeros and a req of 1.
        BuffOffer& buff = buffs[kind];
        buff.p1 = Number(offer, "p1", 0);
        buff.price1 = Number(offer, "price1", 0);
        buff.price2 = Number(offer, "price2", 0);
        buff.hour1 = Number(offer, "hour1", 0, 0, 24 * 365);
        buff.hour2 = Number(offer, "hour2", 0, 0, 24 * 365);
        buff.sec = Number(offer, "sec", 0);
        buff.req = Number(offer, "req", 1, 1, 1000);
    }

    const JsonValue pass = root["battle_pass"];
    battlePassSeason = pass["season"].asInt();
    battlePassTasks.clear();
    const JsonValue tasks = pass["tasks"];
    for (std::size_t i = 0; i < tasks.size() && i < kMaxListLength; ++i) {
        std::vector<unsigned> queue;
        for (std::size_t k = 0; k < tasks.at(i).size() && k < kMaxListLength; ++k)
            queue.push_back(unsigned(Clamp(tasks.at(i).at(k).asInt(), 0, 0xffffffffLL)));
        // An empty queue is added too, so the outer index keeps matching the file.
        battlePassTasks.push_back(queue);
    }
    battlePassLevels.clear();
    const JsonValue levels = pass["levels"];
    for (std::size_t i = 0; i < levels.size() && i < kMaxListLength; ++i) {
        const JsonValue level = levels.at(i);
        // Filled by position: "pr", "ar" and "fr" land in pass, ad and free, so reordering the
        // struct's members would silently swap the rewards.
        battlePassLevels.push_back({ Number(level, "id", 0), Number(level, "scr", 0), AssetOf(level["pr"]),
            AssetOf(level["ar"]), AssetOf(level["fr"]) });
    }

    roulette = PrizesOf(root["roulette"]["lst"], "prob");
    const JsonValue ticket = root["new_roulette"];
    newRouletteID = unsigned(Number(ticket, "id", 0));
    newRoulette = PrizesOf(ticket["rs"], "p");
    newRouletteCosts.clear();
    for (std::size_t i = 0; i < ticket["cs"].size() && i < kRouletteSlots; ++i)
        newRouletteCosts.push_back(int(Clamp(ticket["cs"].at(i).asInt(), 0, kMaxCount)));
    newRouletteEnd = ticket["et"].asInt();

    fund.clear();
    const JsonValue rows = root["level_fund"];
    for (std::size_t i = 0; i < rows.size() && i < kMaxListLength; ++i)
        fund.push_back({ Number(rows.at(i), "lv", 0), Number(rows.at(i), "diam", 0) });

    const JsonValue endless = root["endless"];
    endlessSeason = endless["season"].asInt();
    endlessDescription = LocalTextOf(endless["desc"]);
    endlessTiers.clear();
    const JsonValue tiers = endless["tiers"];
    for (std::size_t i = 0; i < tiers.size() && i < kMaxListLength; ++i) {
        const JsonValue tier = tiers.at(i);
        endlessTiers.push_back({ Number(tier, "min_rank", 0), Number(tier, "max_rank", 0), AssetsOf(tier["rewards"]) });
    }

    updateGifts.clear();
    const JsonValue updates = root["update_gifts"];
    for (std::size_t i = 0; i < updates.size() && i < kMaxListLength; ++i)
        updateGifts.push_back({ updates.at(i)["ver"].asText(), AssetsOf(updates.at(i)["gift"]) });
    return true;
}

bool GameData::loadMails(const std::string& text)
{
    const JsonValue root = JsonValue::parse(text);
    // Cleared before the check, so unlike loadGame a malformed document leaves the list empty.
    mails.clear();
    if (!root.isArray())
        return Malformed("mails.json");
    for (std::size_t i = 0; i < root.size() && i < kMaxListLength; ++i) {
        const JsonValue entry = root.at(i);
        DataMail mail;
        mail.type = unsigned(Number(entry, "mt", 0));
        mail.id = unsigned(Number(entry, "id", 0));
        // Zero marks an unusable entry: a missing or negative type or id also ends up as 0 and is
        // skipped. Skipped entries still count towards the length limit, so 10 bad ones among the
        // first 256 leave 246 mails.
        if (mail.type == 0 || mail.id == 0)
            continue;
        mail.title = LocalTextOf(entry["title"]);
        mail.sender = LocalTextOf(entry["sender"]);
        mail.content = LocalTextOf(entry["content"]);
        mail.gift = AssetsOf(entry["gift"]);
        mail.created = entry["ts"].asInt();
        mail.expires = entry["expires"].asInt();
        mails.push_back(mail);
    }
    return true;
}

bool GameData::loadCodes(const std::string& text)
{
    const JsonValue root = JsonValue::parse(text);
    codes.clear();
    if (!root.isArray())
        return Malformed("codes.json");
    for (std::size_t i = 0; i < root.size() && i < kMaxListLength; ++i) {
        const JsonValue entry = root.at(i);
        DataCode code;
        code.code = entry["code"].asText();
        // The length is counted in bytes. An entry that is skipped is not logged, and a repeated
        // code is kept as a second entry.
        if (code.code.empty() || code.code.size() > kMaxCodeLength)
            continue;
        code.gift = AssetsOf(entry["gift"]);
        code.cap = Clamp(entry["cap"].asInt(), 0, kMaxCount);
        code.expires = entry["expires"].asInt();
        codes.push_back(code);
    }
    return true;
}

void GameData::loadWords(const std::string& text)
{
    words.clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Stripped before the tests below, so that a blank line with a Windows ending counts as
        // empty rather than becoming a word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a # in the first column marks a comment; spaces are not trimmed and stay part of
        // the word.
        if (!line.empty() && line[0] != '#')
            words.push_back(line);
    }
}

std::string GameData::localText(const LocalText& text, const std::string& language)
{
    auto found = text.find(language);
    if (found == text.end())
        found = text.find("en");
    // The first entry is the lowest key, as the map is sorted: with only "jp" and "zhs" present, a
    // request for "kr" gets "jp". An empty map ends in an empty string.
    if (found == text.end())
        found = text.begin();
    return found == text.end() ? std::string() : found->second;
}

std::string GameData::assetsJson(const Assets& assets)
{
    JsonObject list;
    for (const Asset& asset : assets) {
        auto* item = new JsonObject();
        item->setDictInt32("t", asset.t);
        // Written as 64 bits because an unsigned id above 2147483647 would not fit a signed 32-bit
        // field.
        item->setDictInt64("id", asset.id);
        item->setDictInt32("n", asset.n);
        list.addArrayObject(item);
        item->release();
    }
    // An empty list prints as an empty document.
    const std::string text = list.generateJsonString();
    return text.empty() ? "[]" : text;
}
