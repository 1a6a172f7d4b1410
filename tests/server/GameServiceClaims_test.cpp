// One-time and capped claims stay one-time when the same role sends them at once from many
// connections, and what a client reports is held to what the game's data lets a player reach.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mylib/common/encode.h"
#include "server/ServerCodes.h"
#include "server/ServerFixture.h"
#include "support/outputmask.h"

namespace
{

using testing_support::Answer;
using testing_support::TestClient;

// Adds nothing to RoleFixture, from which the tests take a role that has already entered: `player`
// is its client, `rid` its id, and `role()` and `call()` put that id into a request.
class GameServiceClaimsTest : public testing_support::RoleFixture
{
};

// For each message, 20 threads send the same claim for the same role, and the replies that granted
// it are counted. A check and a write that are not one step on the server would show up as a count
// above 1.
TEST_P(GameServiceClaimsTest, ClaimsSentAtOnceAreTakenOnce)
{
    testing_support::OutputMaskGuard mask(0);
    constexpr int kAtOnce = 20;
    struct Case {
        const char* message;
        std::string more;
        // The reply of the one claim that takes it.
        bool (*took)(const Answer&);
    };
    // The order matters for the level fund: the single claim takes row 3 first and the batch then
    // pays the rest. The other way round, the batch at level 40 would pay row 3 too and leave the
    // single claim nothing. The batch is recognised by diamonds above 0 instead of by `r`.
    const Case cases[] = {
        { "S_UPDATE_GIFT", ",\"ver\":\"1.0.0\"", [](const Answer& a) { return a.r() == 0 && a.json.has("gift"); } },
        { "S_LEVEL_FUND_GET", ",\"lv\":40,\"idx\":3", [](const Answer& a) { return a.r() == 0; } },
        { "S_LEVEL_FUND_BATCH_GET", ",\"lv\":40", [](const Answer& a) { return a.json["diam"].asInt() > 0; } },
        { "S_FIRST_IAP_GIFT", "", [](const Answer& a) { return a.r() == 0; } },
        { "S_SEVEN_SIGN", "", [](const Answer& a) { return a.r() == 0; } },
        { "S_EXCHANGE_CODE", ",\"code\":\"VARIZERI\"", [](const Answer& a) { return a.r() == 0; } },
        { "S_GET_MAIL_GIFT", ",\"mt\":1,\"mid\":1", [](const Answer& a) { return a.r() == 0; } },
        { "S_BP_REWARD_GET", ",\"scr\":100,\"tp\":3,\"id\":1", [](const Answer& a) { return a.r() == 0; } },
        { "S_POWER_FULL", "", [](const Answer& a) { return a.r() == 0; } },
    };
    for (const Case& c : cases) {
        // Atomic because the sending threads increment it at the same time.
        std::atomic<int> took { 0 };
        testing_support::SendAtOnce(kAtOnce, [&](int) {
            // Each call works on its own copy, which carries the same session, so the threads
            // share no client object.
            TestClient connection = *player;
            if (c.took(connection.call(c.message, role(c.more))))
                ++took;
        });
        EXPECT_EQ(took.load(), 1) << c.message;
    }
}

// One cloud-save download code is taken once of many accounts sending it at once; every other
// account keeps its own role.
TEST_P(GameServiceClaimsTest, ADownloadCodeSentAtOnceByManyAccountsIsTakenOnce)
{
    testing_support::OutputMaskGuard mask(0);
    constexpr int kAtOnce = 20;
    const int64_t aid = player->call("S_CHECK_ACCOUNT", testing_support::AccountCheck("player-1")).json["account_id"].asInt();
    const std::string json = "{\"scnt\":3}";
    const std::string save = json + Encode::generateCheckCode(json.data(), int(json.size()));
    // Checks that "player-1" still enters as the fixture's role; the winner below is recognised by
    // this role id.
    ASSERT_EQ(player->call("S_ENTER_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\"}").json["rid"].asInt(), rid);
    ASSERT_EQ(call("S_UPLOAD_SAVE", ",\"aid\":" + std::to_string(aid) + ",\"save\":" + testing_support::Quote(save)).r(), 0);
    const std::string code
        = player->call("S_RETURN_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\"}").json["dcode"].asText();
    ASSERT_FALSE(code.empty());

    // What an account had before the race: `aid` goes into its request, and `rid` is the role it
    // must still have if it loses.
    struct Account {
        std::unique_ptr<TestClient> client;
        int64_t aid = 0;
        int64_t rid = 0;
    };
    std::vector<Account> accounts(kAtOnce);
    for (int i = 0; i < kAtOnce; ++i) {
        const std::string uuid = "taker-" + std::to_string(i);
        accounts[i].client = std::make_unique<TestClient>(client());
        accounts[i].rid = accounts[i].client->enter(uuid);
        ASSERT_GT(accounts[i].rid, 0);
        accounts[i].aid
            = accounts[i].client->call("S_CHECK_ACCOUNT", testing_support::AccountCheck(uuid)).json["account_id"].asInt();
    }
    // Ints and not bools: threads may write neighbouring elements of a vector<int> without a lock,
    // while vector<bool> packs them into shared words and would be a data race.
    std::vector<int> took(kAtOnce, 0);
    testing_support::SendAtOnce(kAtOnce, [&](int i) {
        const Answer answer = accounts[i].client->call(
            "S_DOWNLOAD_SAVE", "{\"aid\":" + std::to_string(accounts[i].aid) + ",\"code\":\"" + code + "\"}");
        // A taker must get both the success code and the complete save, so a reply of 0 with an
        // empty or different save does not count.
        took[i] = answer.r() == 0 && answer.json["save"].asText() == save ? 1 : 0;
    });
    int takers = 0;
    for (int i = 0; i < kAtOnce; ++i) {
        takers += took[i];
        const std::string uuid = "taker-" + std::to_string(i);
        // Entering again shows whose role it really is, whatever the reply said. The taker must
        // get the moved role and the others the one they had, which would reveal a role moved for
        // a refused request.
        const int64_t entered = accounts[i].client->call("S_ENTER_GAME", "{\"uuid\":\"" + uuid + "\",\"andid\":\"device-1\"}")
                                    .json["rid"]
                                    .asInt();
        EXPECT_EQ(entered, took[i] ? rid : accounts[i].rid) << uuid;
    }
    EXPECT_EQ(takers, 1);
}

TEST_P(GameServiceClaimsTest, ReportedValuesBeyondTheGamesDataAreRefused)
{
    testing_support::OutputMaskGuard mask(0);
    // The largest signed 64-bit value. It still fits the type, so it tests the range checks and
    // not the number parsing, and any sum with it would overflow.
    const std::string huge = "9223372036854775807";
    // A run has to be open, because finishing without one is refused with the same code and the
    // S_FINISH_ENDLESS rows would pass for the wrong reason.
    ASSERT_EQ(player->call("S_REQUEST_ENDLESS", role()).r(), 0);
    struct Case {
        const char* message;
        std::string json;
    };
    // Level 41 is one past the top: 40 is accepted at the end of this test. Negative values are
    // tried as well as large ones.
    const Case cases[] = {
        { "S_ENTER_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\",\"lv\":" + huge + "}" },
        { "S_ENTER_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\",\"lv\":-7}" },
        { "S_ENTER_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\",\"lv\":41}" },
        { "S_ENTER_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\",\"gold\":" + huge + "}" },
        { "S_ENTER_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\",\"mfl\":1001}" },
        { "S_LEAVE_GAME", "{\"uuid\":\"player-1\",\"diam\":-1}" },
        { "S_LEVEL_FUND_BATCH_GET", role(",\"lv\":" + huge) },
        { "S_LEVEL_FUND_GET", role(",\"lv\":" + huge + ",\"idx\":3") },
        { "S_BP_REWARD_BATCH_GET", role(",\"scr\":" + huge) },
        { "S_FINISH_ENDLESS", role(",\"sc\":" + huge) },
        { "S_FINISH_ENDLESS", role(",\"sc\":10,\"ki\":-3") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(player->call(c.message, c.json).r(), kCodeBadArgument) << c.message << " " << c.json;

    // One digit for each row of the fund, 0 meaning unpaid; the refused level-fund claims must
    // have left all four at 0.
    EXPECT_EQ(player->call("S_LEVEL_FUND_INFO", role()).json["step"].asText(), "0000") << "nothing was paid";
    EXPECT_EQ(player->call("S_FINISH_ENDLESS", role(",\"sc\":500")).json["els"].asInt(), 500)
        << "the run stayed open for its real result";
    Answer entered = player->call("S_ENTER_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\",\"lv\":40,\"mfl\":9}");
    EXPECT_EQ(entered.json["rid"].asInt(), rid) << "the top level and a reached floor are taken";
    EXPECT_EQ(player->call("S_LEADER_DETAIL", role()).json["fl"].asInt(), 9);
}

// The top level a client may report is the last row of the game's experience table.
TEST(GameDataLimitsTest, TheLevelLimitIsTheExperienceTables)
{
    testing_support::OutputMaskGuard mask(0);
    GameData data;
    ASSERT_TRUE(data.load(std::string(VARIZERI_SOURCE_DIR) + "server/data"));
    std::ifstream table(std::string(VARIZERI_RES_DIR) + "data/exp.csv");
    std::string line;
    int levels = 0;
    // Keeps the number at the start of the last non-empty row: atoi stops at the first character
    // that is no digit, so a row starting "40," gives 40. This relies on the rows being in rising
    // order of level. A table that cannot be opened leaves `levels` at 0.
    for (int n = 0; std::getline(table, line); ++n) {
        // A description line, then the column names.
        if (n >= 2 && !line.empty())
            levels = std::atoi(line.c_str());
    }
    EXPECT_EQ(data.limits.level, levels);
}

// Covers the parameterised suite; GameDataLimitsTest stands outside it and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, GameServiceClaimsTest, ::testing::Bool(), testing_support::BackendName);

} // namespace
