// Fuzz target of the game server's data files: the input's zero-separated parts are read as
// "game.json", "mails.json", "codes.json" and "words.txt". Reading never fails on content, and
// what it keeps is within its bounds (at most eight roulette prizes, codes of 1 to 64 bytes, mails
// with a type and an id, limits of reported values that are never negative).
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "server/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::Parts parts(data, size);
    GameData game;
    game.loadGame(parts.next());
    game.loadMails(parts.next());
    game.loadCodes(parts.next());
    game.loadWords(parts.rest());
    FUZZ_CHECK(game.roulette.size() <= 8 && game.newRoulette.size() <= 8 && game.newRouletteCosts.size() <= 8);
    FUZZ_CHECK(game.buffs.size() == 3);
    const ReportLimits& limits = game.limits;
    FUZZ_CHECK(limits.level >= 1 && limits.amount >= 0 && limits.floor >= 0 && limits.saves >= 0
        && limits.passScore >= 0 && limits.endlessScore >= 0 && limits.endlessCount >= 0);
    for (const DataCode& code : game.codes)
        FUZZ_CHECK(!code.code.empty() && code.code.size() <= 64);
    for (const DataMail& mail : game.mails)
        FUZZ_CHECK(mail.type != 0 && mail.id != 0);
    for (const auto& level : game.battlePassLevels)
        FUZZ_CHECK(level.pass.n >= 0 && level.ad.n >= 0 && level.free.n >= 0);
    for (const std::string& word : game.words)
        FUZZ_CHECK(!word.empty() && word.find('\n') == std::string::npos);
    return 0;
}
