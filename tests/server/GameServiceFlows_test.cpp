// The game's server messages answered with the keys the client reads, one behaviour a test.
#include <gtest/gtest.h>

#include "mylib/common/encode.h"
#include "mylib/common/stringutil.h"
#include "server/ServerCodes.h"
#include "server/ServerFixture.h"
#include "support/outputmask.h"

namespace
{

using testing_support::Answer;
using testing_support::TestClient;

// Adds nothing to RoleFixture. Its tests start from the entered role "player-1" and a server clock
// that stands still until a test calls setNow, which is why times can be compared exactly.
class GameServiceFlowTest : public testing_support::RoleFixture
{
};

// Returning must find the role that the fixture entered with. `fget` is followed from 0 before the
// first purchase gift to 1 after it, which shows that a later entry reads the claim back.
TEST_P(GameServiceFlowTest, EnteringGivesTheRoleItsIdAndCodeAndKeepsIt)
{
    Answer again = player->call("S_RETURN_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\",\"mode\":1}");
    EXPECT_EQ(again.json["rid"].asInt(), rid);
    EXPECT_EQ(again.json["mode"].asInt(), 1);
    // The -1 is the value for a missing key; with a default of 0 an absent `fget` would pass
    // unnoticed.
    EXPECT_EQ(again.json["fget"].asInt(-1), 0);
    EXPECT_EQ(again.json["dlcmid"].asInt(), int64_t(data.dlcMapID));
    EXPECT_TRUE(again.json["shop"].isArray());
    EXPECT_EQ(again.json["dcode"].asText().size(), 10u);
    EXPECT_EQ(call("S_FIRST_IAP_GIFT").r(), 0);
    EXPECT_EQ(call("S_FIRST_IAP_GIFT").r(), kCodeAlreadyTaken);
    EXPECT_EQ(player->call("S_ENTER_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\"}").json["fget"].asInt(), 1);
}

// A name that is not UTF-8 text never reaches the store, on either backend: the rankings that serve
// names again stay JSON text.
TEST_P(GameServiceFlowTest, ANameThatIsNotUtf8IsRefusedAtTheRequest)
{
    testing_support::OutputMaskGuard mask(0);
    // Four ways to break UTF-8: bytes that never occur in it, an overlong form of "/", an encoded
    // surrogate (U+D800), and a code point past the last one (U+110000).
    const char* const names[] = { "\xff\xfe", "a\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80" };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // A new client for each name, so no attempt builds on the session of the one before.
        auto other = client();
        other.call("S_CHECK_ACCOUNT", testing_support::AccountCheck("other"));
        const Answer entered
            = other.call("S_ENTER_GAME", std::string("{\"uuid\":\"other\",\"andid\":\"d\",\"name\":\"") + name + "\"}");
        EXPECT_EQ(entered.r(), kCodeBadArgument);
        // Leaving also reports a name, so it is a second way in and has to refuse the same bytes.
        EXPECT_EQ(call("S_LEAVE_GAME", std::string(",\"name\":\"") + name + "\"").r(), kCodeBadArgument);
    }
    // A valid two-byte character is accepted, which shows that the rule is about UTF-8 and not
    // about plain ASCII.
    EXPECT_EQ(player->call("S_ENTER_GAME", "{\"uuid\":\"player-1\",\"andid\":\"device-1\",\"name\":\"Ayla\u00e9\"}").r(), 0);
    const Answer top = player->call("S_TOP_ROLES", "{\"tab\":0}");
    ASSERT_TRUE(top.json["lst"].isArray());
    for (std::size_t i = 0; i < top.json["lst"].size(); ++i) {
        const std::string shown = top.json["lst"].at(i)["name"].asText();
        // ValidUTF8 gives valid text back unchanged, so equality means that the served name needed
        // no repair.
        EXPECT_EQ(ValidUTF8(shown), shown);
    }
}

TEST_P(GameServiceFlowTest, AMailGiftIsTakenOnceAndTheMailLeavesTheList)
{
    // Newest first puts mail 2 at index 0 and mail 1 at index 1; the lines below follow mail 1
    // through unread, read and taken.
    Answer list = call("S_GET_MAIL_LIST", ",\"de\":1,\"lo\":\"en\"");
    ASSERT_EQ(list.json["m"].size(), 2u);
    EXPECT_EQ(list.json["m"].at(0)["id"].asInt(), 2) << "newest first";
    EXPECT_EQ(list.json["m"].at(1)["ti"].asText(), "Welcome to the towers");
    EXPECT_EQ(list.json["m"].at(1)["st"].asInt(-1), 0);

    Answer content = call("S_GET_MAIL_CONTENT", ",\"mt\":1,\"mid\":1,\"lo\":\"zhs\"");
    EXPECT_EQ(content.json["mc"]["ti"].asText(), "欢迎来到高塔");
    // Gold, red flasks and a pet contract.
    EXPECT_EQ(JsonValue::parse(content.json["mc"]["gi"].asText()).size(), 3u);
    // Fetching the content is what marked the mail as read: its `st` was 0 in the first list and
    // is 1 now.
    EXPECT_EQ(call("S_GET_MAIL_LIST", ",\"lo\":\"en\"").json["m"].at(1)["st"].asInt(), 1) << "read";

    Answer gift = call("S_GET_MAIL_GIFT", ",\"mt\":1,\"mid\":1");
    ASSERT_EQ(gift.r(), 0);
    // `gi` is a string that itself holds JSON, so it has to be parsed a second time before its
    // entries can be read.
    EXPECT_EQ(JsonValue::parse(gift.json["gi"].asText()).at(0)["n"].asInt(), 1000);
    EXPECT_EQ(call("S_GET_MAIL_GIFT", ",\"mt\":1,\"mid\":1").r(), kCodeAlreadyTaken);
    EXPECT_EQ(call("S_GET_MAIL_LIST").json["m"].size(), 1u);
    // A taken mail is gone for direct requests too, not just from the list.
    EXPECT_EQ(call("S_GET_MAIL_CONTENT", ",\"mt\":1,\"mid\":1").r(), kCodeBadArgument);
}

// Each text comes in the language the request names; the rank rewards' request names none and
// gets the language that the session's client last named.
TEST_P(GameServiceFlowTest, MailsAndTheRankRewardsComeInThePlayersLanguage)
{
    // Points into data.mails, so the vector must not change while the pointer is in use. The
    // ASSERT after the loop stops the test before a missing mail is dereferenced.
    const DataMail* welcome = nullptr;
    for (const DataMail& mail : data.mails) {
        if (mail.id == 1)
            welcome = &mail;
    }
    ASSERT_NE(welcome, nullptr);
    // Has to come before any request that names a language; after one, the default "en" could no
    // longer be seen.
    EXPECT_EQ(call("S_EL_REWARD_INFO").json["desc"].asText(), GameData::localText(data.endlessDescription, "en"))
        << "before the client named a language";
    // No language follows itself, so an answer left over from the round before shows up. The list
    // ends on "kr", which is not the default, so the check after the loop can tell "kept" from
    // "reset to English".
    for (const char* language : { "jp", "zhs", "kr", "zht", "en", "kr" }) {
        SCOPED_TRACE(language);
        const Answer list = call("S_GET_MAIL_LIST", std::string(",\"de\":1,\"lo\":\"") + language + "\"");
        ASSERT_EQ(list.json["m"].size(), 2u);
        EXPECT_EQ(list.json["m"].at(1)["ti"].asText(), GameData::localText(welcome->title, language));
        EXPECT_EQ(list.json["m"].at(1)["se"].asText(), GameData::localText(welcome->sender, language));
        const Answer content = call("S_GET_MAIL_CONTENT", std::string(",\"mt\":1,\"mid\":1,\"lo\":\"") + language + "\"");
        EXPECT_EQ(content.json["mc"]["co"].asText(), GameData::localText(welcome->content, language));
        // This request carries no language, so the answer shows what the session remembered from
        // the two mail requests before it.
        EXPECT_EQ(call("S_EL_REWARD_INFO").json["desc"].asText(), GameData::localText(data.endlessDescription, language));
    }
    // A language the data does not hold is no language: the session keeps the one it had.
    call("S_GET_MAIL_LIST", ",\"lo\":\"xx\"");
    EXPECT_EQ(call("S_EL_REWARD_INFO").json["desc"].asText(), GameData::localText(data.endlessDescription, "kr"));
}

TEST_P(GameServiceFlowTest, AGiftCodeServesEachRoleOnceAndStopsAtItsCap)
{
    // Adds a code that a single claim uses up; its gift's 7 is the `n` read back below.
    data.codes.push_back({ "ONCE", { { 2, 0, 7 } }, 1, 0 });
    // Seeding runs after the push, so that the added code is known when it is claimed.
    ASSERT_TRUE(service->seed());
    Answer info = player->call("S_EXCHANGE_INFO", "{\"code\":\"VARIZERI\"}");
    ASSERT_EQ(info.r(), 0);
    EXPECT_EQ(info.json["code"].asText(), "VARIZERI");
    EXPECT_EQ(call("S_EXCHANGE_CODE", ",\"code\":\"VARIZERI\"").r(), 0);
    EXPECT_EQ(call("S_EXCHANGE_CODE", ",\"code\":\"VARIZERI\"").r(), kCodeAlreadyTaken);
    // This request names no role, yet it answers for the one that the session entered as: the same
    // question got 0 before the claim.
    EXPECT_EQ(player->call("S_EXCHANGE_INFO", "{\"code\":\"VARIZERI\"}").r(), kCodeAlreadyTaken);
    EXPECT_EQ(call("S_EXCHANGE_CODE", ",\"code\":\"NOSUCHCODE\"").r(), kCodeUnknownGiftCode);

    EXPECT_EQ(
        JsonValue::parse(call("S_EXCHANGE_CODE", ",\"code\":\"ONCE\"").json["gift"].asText()).at(0)["n"].asInt(), 7);
    // A second role that never took this code, so its refusal must come from the cap and not from
    // the once-per-role rule.
    auto second = client();
    const int64_t other = second.enter("player-2", "device-2");
    EXPECT_EQ(second.call("S_EXCHANGE_CODE", "{\"rid\":" + std::to_string(other) + ",\"code\":\"ONCE\"}").r(),
        kCodeGiftCodeUsedUp);
}

TEST_P(GameServiceFlowTest, TheRoleSaveIsOfferedOnlyWhenNewerThanTheClients)
{
    // Builds the smallest save with a count and its check code, so that the tests can store one
    // and compare it later.
    const auto save = [](int count) {
        const std::string json = "{\"scnt\":" + std::to_string(count) + "}";
        return json + Encode::generateCheckCode(json.data(), int(json.size()));
    };
    // {"scnt":4} is exactly 10 characters long, so the cut leaves complete JSON without any check
    // code. The refusal is therefore about the missing code and not about broken JSON.
    EXPECT_EQ(
        call("S_ROLE_SAVE_UP", ",\"save\":" + testing_support::Quote(save(4).substr(0, 10))).r(), kCodeBadArgument);
    std::string forged = save(4);
    // Index 2 is the "s" of "scnt", after the brace and the quote. The text keeps its length and
    // its old code, which no longer fits the changed bytes.
    forged[2] = 'X';
    EXPECT_EQ(call("S_ROLE_SAVE_UP", ",\"save\":" + testing_support::Quote(forged)).r(), kCodeBadArgument)
        << "fails its code";
    ASSERT_EQ(call("S_ROLE_SAVE_UP", ",\"save\":" + testing_support::Quote(save(4))).r(), 0);

    struct Case {
        int entered;
        bool offered;
    };
    // With 4 stored, entering with 3 or 0 gets the save, and entering with 4 or 5 gets an empty
    // text. The false row comes first, so a later true also shows that each entry decides anew.
    for (const Case& c : { Case { 4, false }, Case { 3, true }, Case { 0, true }, Case { 5, false } }) {
        // The count is reported here and not in the download request, so the server has to keep it
        // for the session in between.
        player->call("S_RETURN_GAME",
            "{\"uuid\":\"player-1\",\"andid\":\"device-1\",\"scnt\":" + std::to_string(c.entered) + "}");
        EXPECT_EQ(call("S_ROLE_SAVE_DOWN").json["save"].asText(), c.offered ? save(4) : "")
            << "entered with " << c.entered;
    }
}

// The state strings have one digit for each of the three levels, 1 meaning taken. `pst`, `fst` and
// `ast` are separate tracks, and a claim marks its digit in one of them.
TEST_P(GameServiceFlowTest, BattlePassRewardsAreClaimedOncePerKindAndLevel)
{
    Answer info = call("S_BP_REWARD_INFO");
    ASSERT_EQ(info.json["lst"].size(), 3u);
    EXPECT_EQ(JsonValue::parse(info.json["lst"].at(0)["pr"].asText())["n"].asInt(), 2000);
    EXPECT_EQ(info.json["pst"].asText(), "000");

    Answer pass = call("S_BP_REWARD_GET", ",\"scr\":10,\"tp\":1,\"id\":1");
    ASSERT_EQ(pass.r(), 0);
    EXPECT_EQ(pass.json["step"].asText(), "100");
    EXPECT_EQ(pass.json["gift"]["n"].asInt(), 2000);
    EXPECT_EQ(call("S_BP_REWARD_GET", ",\"scr\":10,\"tp\":1,\"id\":1").r(), kCodeAlreadyTaken);
    // Level 1 is reached with score 10 and level 2 is not, which has a code of its own; a kind
    // outside the known ones, such as 4, is a bad argument.
    EXPECT_EQ(call("S_BP_REWARD_GET", ",\"scr\":10,\"tp\":1,\"id\":2").r(), kCodeNotReached);
    EXPECT_EQ(call("S_BP_REWARD_GET", ",\"scr\":10,\"tp\":4,\"id\":1").r(), kCodeBadArgument);

    // Score 30 reaches levels 1 and 2 but not 3. Pass level 1 was taken above, so three of the
    // four reachable rewards are left, and both tracks end at "110".
    Answer batch = call("S_BP_REWARD_BATCH_GET", ",\"scr\":30");
    ASSERT_EQ(batch.r(), 0);
    EXPECT_EQ(batch.json["pst"].asText(), "110");
    EXPECT_EQ(batch.json["fst"].asText(), "110");
    EXPECT_EQ(batch.json["gifts"].size(), 3u) << "free 1, free 2 and pass 2";
    // A batch with nothing left answers with an empty list and no error code, unlike the single
    // claim.
    EXPECT_EQ(call("S_BP_REWARD_BATCH_GET", ",\"scr\":30").json["gifts"].size(), 0u);
    // The batch leaves the third track untouched, although two levels are reached.
    EXPECT_EQ(call("S_BP_REWARD_INFO").json["ast"].asText(), "000");

    // `lts` is the time stamp of the task list the client holds. With 0 the tasks are sent;
    // sending back the `ts` of that reply gives `update` 0.
    Answer tasks = call("S_BP_TASK_INFO", ",\"lts\":0,\"mode\":1");
    EXPECT_EQ(tasks.json["update"].asInt(), 1);
    EXPECT_EQ(tasks.json["tasks"].size(), 2u);
    EXPECT_EQ(tasks.json["mode"].asInt(), 1);
    EXPECT_EQ(
        call("S_BP_TASK_INFO", ",\"lts\":" + std::to_string(tasks.json["ts"].asInt())).json["update"].asInt(-1), 0);
}

TEST_P(GameServiceFlowTest, TheLevelFundPaysEachReachedRowOnce)
{
    Answer info = call("S_LEVEL_FUND_INFO");
    ASSERT_EQ(info.json["gs"].size(), 4u);
    EXPECT_EQ(info.json["step"].asText(), "0000");
    // Row 0 needs level 5: 4 is refused as not reached, and 5 pays.
    EXPECT_EQ(call("S_LEVEL_FUND_GET", ",\"lv\":4,\"idx\":0").r(), kCodeNotReached);
    Answer one = call("S_LEVEL_FUND_GET", ",\"lv\":5,\"idx\":0");
    EXPECT_EQ(one.json["diam"].asInt(), 50);
    EXPECT_EQ(one.json["idx"].asInt(), 0);
    EXPECT_EQ(call("S_LEVEL_FUND_GET", ",\"lv\":5,\"idx\":0").r(), kCodeAlreadyTaken);
    // The fund has four rows, so index 9 lies past the end and is a bad argument instead of a row
    // not reached.
    EXPECT_EQ(call("S_LEVEL_FUND_GET", ",\"lv\":5,\"idx\":9").r(), kCodeBadArgument);
    // Level 20 reaches rows 0 to 2. Row 0 was paid above, so the 200 diamonds are those of rows 1
    // and 2. The `step` of this reply marks just what the batch paid, "0110", while the info
    // afterwards shows the total, "1110".
    Answer all = call("S_LEVEL_FUND_BATCH_GET", ",\"lv\":20");
    EXPECT_EQ(all.json["diam"].asInt(), 200);
    EXPECT_EQ(all.json["step"].asText(), "0110");
    EXPECT_EQ(call("S_LEVEL_FUND_INFO").json["step"].asText(), "1110");
}

// `cg` tells whether today's sign-in is still open: 1 before signing and 0 after it. `day` counts
// the days signed so far.
TEST_P(GameServiceFlowTest, TheSevenDaySignInTakesOneDayADay)
{
    Answer info = call("S_SEVEN_INFO");
    EXPECT_EQ(info.json["day"].asInt(-1), 0);
    EXPECT_EQ(info.json["cg"].asInt(), 1);
    EXPECT_EQ(call("S_SEVEN_SIGN").json["day"].asInt(), 1);
    EXPECT_EQ(call("S_SEVEN_SIGN").r(), kCodeDailyLimit);
    EXPECT_EQ(call("S_SEVEN_INFO").json["cg"].asInt(-1), 0);
    for (int day = 2; day <= 7; ++day) {
        // Moves the clock to `day` - 1 whole days after the start, so day 2 is 86400 seconds on.
        // Without the move the next sign-in would hit the daily limit.
        player->setNow(testing_support::kServerNow + (day - 1) * 86400);
        EXPECT_EQ(call("S_SEVEN_SIGN").json["day"].asInt(), day);
    }
    // On the eighth day the daily limit no longer applies, so the refusal is the one for a
    // finished series.
    player->setNow(testing_support::kServerNow + 7 * 86400);
    EXPECT_EQ(call("S_SEVEN_SIGN").r(), kCodeAlreadyTaken);
}

TEST_P(GameServiceFlowTest, RoulettesCountTheirDraws)
{
    EXPECT_EQ(call("S_ROULETTE_INFO").json["lst"].size(), 8u);
    // The reply gives the number of draws made before this one, hence 0 for the first. The loop
    // takes its length from the data and uses up the whole day's allowance, so the draw after it
    // must be refused.
    for (int i = 0; i < data.rouletteDrawsPerDay; ++i)
        EXPECT_EQ(call("S_ROULETTE_REWARD").json["cnt"].asInt(-1), i);
    EXPECT_EQ(call("S_ROULETTE_REWARD").r(), kCodeDailyLimit);
    EXPECT_EQ(call("S_ROULETTE_INFO").json["cnt"].asInt(), data.rouletteDrawsPerDay);

    Answer ticket = call("S_NEW_ROULETTE_INFO");
    EXPECT_EQ(ticket.json["id"].asInt(), 1);
    EXPECT_EQ(JsonValue::parse(ticket.json["rs"].asText()).size(), 8u);
    EXPECT_EQ(ticket.json["cs"].size(), 8u);
    // `cnt` must match the number of prizes already won: 0, 1 and 2 are accepted in turn. Sending
    // 0 a second time is refused, so a repeated request does not draw again.
    EXPECT_EQ(call("S_NEW_ROULETTE_REWARD", ",\"rouid\":1,\"cnt\":0").json["c"].asInt(), 1);
    EXPECT_EQ(call("S_NEW_ROULETTE_REWARD", ",\"rouid\":1,\"cnt\":0").r(), kCodeBadArgument) << "already won one";
    EXPECT_EQ(call("S_NEW_ROULETTE_REWARD", ",\"rouid\":1,\"cnt\":1").json["c"].asInt(), 1);
    EXPECT_EQ(call("S_NEW_ROULETTE_REWARD", ",\"rouid\":1,\"cnt\":2").json["c"].asInt(), 2);
    // 3 would be the right count for the next draw, so the refusal comes from the roulette id,
    // which is not the current one.
    EXPECT_EQ(call("S_NEW_ROULETTE_REWARD", ",\"rouid\":2,\"cnt\":3").r(), kCodeBadArgument);
}

TEST_P(GameServiceFlowTest, BuffsRunFromTheirPurchaseAndAdsAddUp)
{
    // The second offer lasts 3 hours and not 2, which is why buying 2 hours is refused below.
    // "fame" is refused as a type without a buff.
    EXPECT_EQ(player->call("S_BUFF_LIST").json["exp"]["hour2"].asInt(), 3);
    EXPECT_EQ(call("S_CHECK_BUFF").json["exp"].asInt(-1), 0);
    EXPECT_EQ(call("S_BUY_BUFF", ",\"type\":\"exp\",\"hour\":2").r(), kCodeBadArgument);
    EXPECT_EQ(call("S_BUY_BUFF", ",\"type\":\"fame\",\"hour\":1").r(), kCodeBadArgument);
    ASSERT_EQ(call("S_BUY_BUFF", ",\"type\":\"exp\",\"hour\":1").r(), 0);
    // Bought while the first hour still runs, so the times add up: 1 + 3 hours put the end 4 *
    // 3600 seconds after the fixed clock. Counting from the second purchase alone would give 3
    // hours.
    ASSERT_EQ(call("S_BUY_BUFF", ",\"type\":\"exp\",\"hour\":3").r(), 0);
    Answer check = call("S_CHECK_BUFF");
    EXPECT_EQ(check.json["exp"].asInt(), testing_support::kServerNow + 4 * 3600);
    EXPECT_EQ(check.json["ep1"].asInt(), 50);

    // The first two ads just raise the progress, to 1 and 2. The third, after the loop, starts a
    // buff of 1800 seconds and puts the progress back to 0.
    for (int ad = 1; ad < 3; ++ad) {
        call("S_BUY_AD_BUFF", ",\"type\":\"gold\"");
        EXPECT_EQ(call("S_AD_BUFF_LIST").json["gold"]["prog"].asInt(), ad);
    }
    call("S_BUY_AD_BUFF", ",\"type\":\"gold\"");
    check = call("S_CHECK_BUFF");
    EXPECT_EQ(check.json["gold"].asInt(), testing_support::kServerNow + 1800);
    EXPECT_EQ(check.json["goldpr"].asInt(-1), 0);
    EXPECT_EQ(check.json["goldre"].asInt(), 3);
}

TEST_P(GameServiceFlowTest, AnEndlessRunThatTheServerLetStartEntersTheRankingAndItsReward)
{
    EXPECT_EQ(call("S_FINISH_ENDLESS", ",\"sc\":900").r(), kCodeBadArgument) << "no run was started";
    // Without a result there is no reward to show, and this is answered with the silent code;
    // after a finished run the same request gives 0.
    EXPECT_EQ(call("S_EL_REWARD_INFO").r(), kCodeSilent);
    ASSERT_EQ(call("S_REQUEST_ENDLESS").r(), 0);
    EXPECT_EQ(call("S_FINISH_ENDLESS", ",\"sc\":500,\"ki\":3,\"pafl\":4").json["els"].asInt(), 500);
    // The second run is started like the first, since a result without a started run is refused.
    // Its 200 stays below the 500 already held, so the reply still gives 500.
    ASSERT_EQ(call("S_REQUEST_ENDLESS").r(), 0);
    EXPECT_EQ(call("S_FINISH_ENDLESS", ",\"sc\":200").json["els"].asInt(), 500) << "the best stays";

    // Ranks count from 1, so `start` 1 asks for the top. The scores in the list come as text,
    // unlike the number in the finish reply.
    Answer board = call("S_LEADERBOARD", ",\"tab\":0,\"start\":1,\"num\":10");
    EXPECT_EQ(board.json["total"].asInt(), 1);
    ASSERT_EQ(board.json["lst"].size(), 1u);
    EXPECT_EQ(board.json["lst"].at(0)["id"].asInt(), rid);
    EXPECT_EQ(board.json["lst"].at(0)["s"].asText(), "500");
    EXPECT_EQ(call("S_LEADERBOARD", ",\"tab\":7").r(), kCodeBadArgument);
    // The name is the user id "player-1", as this test never reported another one.
    EXPECT_EQ(player->call("S_TOP_ROLES", "{\"tab\":0}").json["lst"].at(0)["name"].asText(), "player-1");

    Answer info = call("S_EL_REWARD_INFO");
    EXPECT_EQ(info.r(), 0);
    EXPECT_EQ(info.json["myr"].asText(), "1");
    EXPECT_EQ(info.json["lst"].size(), 3u);
    // The reward of the top rank, whose first entry is 300. It can be taken once, as the next line
    // checks.
    EXPECT_EQ(JsonValue::parse(call("S_EL_REWARD_GET").json["rs"].asText()).at(0)["n"].asInt(), 300);
    EXPECT_EQ(call("S_EL_REWARD_GET").r(), kCodeAlreadyTaken);
}

TEST_P(GameServiceFlowTest, TheAssetLogKeepsABatchOnceHoweverOftenItIsSent)
{
    // Four entries: two that are identical, one other, and one with two fields instead of six.
    const std::string ops = ",\"ops\":[[100,6,2,0,-5,20],[100,6,2,0,-5,20],[101,27,1,0,50,70],[1,2]]";
    {
        testing_support::OutputMaskGuard mask(0);
        // `t` is the latest time among the usable entries, 101. Sending the batch again gets the
        // same answer, so a client that lost the first reply can repeat it.
        EXPECT_EQ(call("S_ASSET_OP", ops).json["t"].asInt(), 101);
        EXPECT_EQ(call("S_ASSET_OP", ops).json["t"].asInt(), 101);
    }
    int64_t kept = 0;
    store->get()->read([&](SqlConnection& sql) {
        bool ok = false;
        kept = sql.queryInteger("SELECT COUNT(*) FROM asset_ops WHERE role_id = ?", { rid }, 0, &ok);
        return ok;
    });
    // Both identical entries of the batch are kept, the short one is dropped and the second
    // sending adds nothing: 2 + 1 + 0 = 3.
    EXPECT_EQ(kept, 3);
}

// Counts the role's rows directly in the store, as the replies do not tell a new report from a
// repeated one. It returns -1 if the read fails, so a failed query cannot pass for "no reports".
int64_t Reports(ServerStore& store, int64_t roleID)
{
    int64_t count = -1;
    store.read([&](SqlConnection& sql) {
        bool ok = false;
        count = sql.queryInteger("SELECT COUNT(*) FROM reports WHERE role_id = ?", { roleID }, -1, &ok);
        return ok;
    });
    return count;
}

// A report is answered alike however often it comes (the client sends every unanswered report with
// each new one, and again after a restart) and recorded once; a refused one sent again after the
// judgment is refused and judged again.
TEST_P(GameServiceFlowTest, AReportIsJudgedOnceAndAnsweredAsBeforeWhenSentAgain)
{
    testing_support::OutputMaskGuard mask(0);
    struct Step {
        const char* name;
        const char* msg;
        const char* values;
        int64_t r;
    };
    const std::string strengthening = ",\"cnt\":3,\"qual\":2,\"lv\":5,\"gold\":100,\"diam\":0";
    // The steps build on each other and must stay in this order. A judgment settles what is
    // pending, so the refused page makes the first one fail and the next one pass; sending that
    // page again makes it pending again. The keys in another order still make the same report. The
    // row "without its level" is the one that lacks `cnt`.
    const Step steps[] = {
        { "a strengthening", "S_INTENSIFY_EQUIP", ",\"cnt\":3,\"qual\":2,\"lv\":5,\"gold\":100,\"diam\":0", 0 },
        { "sent again", "S_INTENSIFY_EQUIP", ",\"cnt\":3,\"qual\":2,\"lv\":5,\"gold\":100,\"diam\":0", 0 },
        { "its keys in another order", "S_INTENSIFY_EQUIP", ",\"diam\":0,\"gold\":100,\"lv\":5,\"qual\":2,\"cnt\":3",
            0 },
        { "a page unlock", "S_UNLOCK_PACKAGE", ",\"page\":2,\"diam\":50", 0 },
        { "an impossible page", "S_UNLOCK_PACKAGE", ",\"page\":40,\"diam\":50", kCodeOperationRefused },
        { "the impossible page again", "S_UNLOCK_PACKAGE", ",\"page\":40,\"diam\":50", kCodeOperationRefused },
        { "the judgment", "S_CHECK_LIST", ",\"ver\":\"1.0.0\"", kCodeOperationRefused },
        { "the judgment once more", "S_CHECK_LIST", ",\"ver\":\"1.0.0\"", 0 },
        { "the strengthening after a restart", "S_INTENSIFY_EQUIP",
            ",\"cnt\":3,\"qual\":2,\"lv\":5,\"gold\":100,\"diam\":0", 0 },
        { "the judgment of it", "S_CHECK_LIST", ",\"ver\":\"1.0.0\"", 0 },
        { "the refused page after a restart", "S_UNLOCK_PACKAGE", ",\"page\":40,\"diam\":50", kCodeOperationRefused },
        { "its judgment", "S_CHECK_LIST", ",\"ver\":\"1.0.0\"", kCodeOperationRefused },
        { "a strengthening with negative gold", "S_INTENSIFY_EQUIP",
            ",\"cnt\":3,\"qual\":2,\"lv\":5,\"gold\":-1,\"diam\":0", kCodeOperationRefused },
        { "a strengthening without its level", "S_INTENSIFY_EQUIP", ",\"qual\":2,\"lv\":5,\"gold\":1,\"diam\":0",
            kCodeOperationRefused },
        { "a remoulding", "S_REMOULD_EQUIP", ",\"id\":7", 0 },
        { "the remoulding again", "S_REMOULD_EQUIP", ",\"id\":7", 0 },
        { "the last judgment", "S_CHECK_LIST", ",\"ver\":\"1.0.0\"", kCodeOperationRefused },
        { "the list is empty", "S_CHECK_LIST", ",\"ver\":\"1.0.0\"", 0 },
    };
    for (const Step& step : steps) {
        const Answer answer = call(step.msg, step.values);
        EXPECT_EQ(answer.status, 200) << step.name;
        EXPECT_EQ(answer.r(), step.r) << step.name;
        // A judgment that refuses must also bring a text for the player.
        if (std::string(step.msg) == "S_CHECK_LIST" && step.r != 0) {
            EXPECT_TRUE(answer.json.has("msg")) << step.name;
        }
    }
    // The strengthening, the page, the impossible page, the two faulty strengthenings, the remoulding.
    EXPECT_EQ(Reports(*store->get(), rid), 6);
    // Twelve of the steps above send reports and six rows remain, as repeated ones are not
    // recorded again. This last request names role 0, which has no list.
    EXPECT_EQ(player->call("S_CHECK_LIST", "{\"rid\":0}").r(), 0) << "no role, nothing pending";
}

// A report or a judgment is taken only from the session of the role it names: another role's
// session is refused without a reply the client reads, and the role's own list stays as it was.
TEST_P(GameServiceFlowTest, AnotherRolesSessionCannotReportOrHaveTheListJudged)
{
    testing_support::OutputMaskGuard mask(0);
    TestClient intruder = client();
    const int64_t other = intruder.enter("player-2");
    ASSERT_GT(other, 0);
    // Leaves one refusal pending for the role itself. If another session's judgment were carried
    // out, it would settle this one and the last check would find an empty list.
    ASSERT_EQ(call("S_UNLOCK_PACKAGE", ",\"page\":40,\"diam\":50").r(), kCodeOperationRefused);
    TestClient stranger = client();
    // Left without its closing brace, so that each row can add its own fields and close the
    // object.
    const std::string victim = "{\"rid\":" + std::to_string(rid);
    struct Case {
        const char* name;
        // Points to one of the two clients above, so the loop can send as either of them while
        // each keeps its own session.
        TestClient* caller;
        const char* msg;
        std::string document;
    };
    const Case cases[] = {
        { "a strengthening for another role", &intruder, "S_INTENSIFY_EQUIP",
            victim + ",\"cnt\":3,\"qual\":2,\"lv\":5,\"gold\":100,\"diam\":0}" },
        { "a page unlock for another role", &intruder, "S_UNLOCK_PACKAGE", victim + ",\"page\":2,\"diam\":0}" },
        { "a remoulding for another role", &intruder, "S_REMOULD_EQUIP", victim + ",\"id\":1}" },
        { "the judgment of another role's list", &intruder, "S_CHECK_LIST", victim + ",\"ver\":\"1.0.0\"}" },
        { "a report without a session", &stranger, "S_UNLOCK_PACKAGE", victim + ",\"page\":2,\"diam\":0}" },
        { "a judgment without a session", &stranger, "S_CHECK_LIST", victim + "}" },
        { "a report naming no role", &intruder, "S_UNLOCK_PACKAGE", "{\"page\":2,\"diam\":0}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.caller->call(c.msg, c.document).status, 403) << c.name;
    // The one row is the role's own impossible page. Nothing from the table was recorded, neither
    // for the role named nor for the one that sent it.
    EXPECT_EQ(Reports(*store->get(), rid), 1);
    EXPECT_EQ(Reports(*store->get(), other), 0);
    EXPECT_EQ(call("S_CHECK_LIST").r(), kCodeOperationRefused) << "the role's own refusal is still pending";
}

// The judgment weighs the whole pending list, each report and the list together; what an earlier
// judgment settled is not judged again.
TEST_P(GameServiceFlowTest, TheJudgmentWeighsEveryPendingReportAndTheListAsAWhole)
{
    testing_support::OutputMaskGuard mask(0);
    using List = std::vector<std::pair<const char*, std::string>>;
    struct Case {
        const char* name;
        // Reports, each answered on its own, then a judgment between the lists.
        std::vector<List> lists;
        std::vector<int64_t> judgments;
    };
    const std::pair<const char*, std::string> good { "S_INTENSIFY_EQUIP",
        ",\"cnt\":1,\"qual\":1,\"lv\":1,\"gold\":10,\"diam\":0" };
    const std::pair<const char*, std::string> bad { "S_UNLOCK_PACKAGE", ",\"page\":99,\"diam\":0" };
    const auto page = [](int page, int diam) {
        return std::pair<const char*, std::string>(
            "S_UNLOCK_PACKAGE", ",\"page\":" + std::to_string(page) + ",\"diam\":" + std::to_string(diam));
    };
    // One such report passes and two in one list, 3000000000 diamonds together, are refused. `cnt`
    // differs between them because reports with equal values and no number of their own would
    // count as one sent twice.
    const auto costly = [](int cnt) {
        return std::pair<const char*, std::string>("S_INTENSIFY_EQUIP",
            ",\"cnt\":" + std::to_string(cnt) + ",\"qual\":1,\"lv\":1,\"gold\":0,\"diam\":1500000000");
    };
    // The rows show two different spans. Page counts are remembered across judgments, so the third
    // use of page 3 is refused even in a later list. Diamonds are added up within one list, so the
    // same two costly reports pass when a judgment lies between them.
    const Case cases[] = {
        { "nothing pending", { {} }, { 0 } },
        { "confirmed reports", { { good, page(2, 0) } }, { 0 } },
        { "one refused among confirmed ones", { { good, bad, page(2, 0) } }, { kCodeOperationRefused } },
        { "one page count left twice (bag and warehouse)", { { page(3, 0), page(3, 20) } }, { 0 } },
        { "one page count left three times", { { page(3, 0), page(3, 20), page(3, 40) } }, { kCodeOperationRefused } },
        { "the third time in a later list", { { page(3, 0), page(3, 20) }, { page(3, 40) } },
            { 0, kCodeOperationRefused } },
        { "more diamonds than a role can hold", { { costly(1), costly(2) } }, { kCodeOperationRefused } },
        { "the same diamonds over two lists", { { costly(1) }, { costly(2) } }, { 0, 0 } },
        { "a refusal settled by its judgment", { { bad }, { good } }, { kCodeOperationRefused, 0 } },
    };
    int n = 0;
    for (const Case& c : cases) {
        TestClient caller = client();
        // A new user and role for each case; otherwise the page counts of one row would add to
        // those of the next.
        const int64_t roleID = caller.enter("judged-" + std::to_string(++n));
        ASSERT_GT(roleID, 0) << c.name;
        const std::string role = "{\"rid\":" + std::to_string(roleID);
        for (std::size_t i = 0; i < c.lists.size(); ++i) {
            // The replies are not checked here: a refused report stays pending as well, and the
            // judgment is what this test is about.
            for (const auto& report : c.lists[i])
                caller.call(report.first, role + report.second + "}");
            EXPECT_EQ(caller.call("S_CHECK_LIST", role + ",\"ver\":\"1.0.0\"}").r(), c.judgments[i])
                << c.name << ", judgment " << i + 1;
        }
    }
}

// Every text of a report is short UTF-8 before the report is kept; one that is not is refused
// alike on every store and leaves nothing behind. The same for the news' version.
TEST_P(GameServiceFlowTest, ReportTextsThatAreNotShortUtf8AreRefusedBeforeAnythingIsKept)
{
    testing_support::OutputMaskGuard mask(0);
    const std::string values = ",\"cnt\":3,\"qual\":2,\"lv\":5,\"gold\":100,\"diam\":0";
    // "强" with its last byte cut off.
    const std::string cut = "\xE5\xBC";
    struct Case {
        const char* name;
        const char* msg;
        std::string more;
        int64_t r;
    };
    // The refused rows answer with the bad-argument code and leave no row, whereas an impossible
    // report gets the operation-refused code and is recorded. Both the values and the keys are
    // checked. The sizes go from 4096 bytes to 3 << 20, which is 3145728, and the last two rows
    // show that complete multi-byte characters are accepted.
    const Case cases[] = {
        { "a field cut inside a character", "S_INTENSIFY_EQUIP", values + ",\"note\":\"a" + cut + "\"",
            kCodeBadArgument },
        { "a key cut inside a character", "S_UNLOCK_PACKAGE", ",\"page\":2,\"diam\":0,\"" + cut + "\":1",
            kCodeBadArgument },
        { "a remoulding cut inside a character", "S_REMOULD_EQUIP", ",\"id\":7,\"n\":\"" + cut + "\"",
            kCodeBadArgument },
        { "a field of 4 KB", "S_INTENSIFY_EQUIP", values + ",\"note\":\"" + std::string(4096, 'x') + "\"",
            kCodeBadArgument },
        { "a remoulding of 4 KB", "S_REMOULD_EQUIP", ",\"id\":7,\"n\":\"" + std::string(4096, 'x') + "\"",
            kCodeBadArgument },
        { "a field of 3 MB", "S_REMOULD_EQUIP", ",\"id\":7,\"n\":\"" + std::string(3 << 20, 'x') + "\"",
            kCodeBadArgument },
        { "a field of whole characters", "S_INTENSIFY_EQUIP", values + ",\"note\":\"\xE5\xBC\xBA\xE5\x8C\x96\"", 0 },
        { "a remoulding of whole characters", "S_REMOULD_EQUIP", ",\"id\":8,\"n\":\"\xE5\xBC\xBA\"", 0 },
    };
    int64_t kept = 0;
    for (const Case& c : cases) {
        const Answer answer = call(c.msg, c.more);
        EXPECT_EQ(answer.status, 200) << c.name;
        EXPECT_EQ(answer.r(), c.r) << c.name;
        // Grows just for rows that are expected to succeed. Comparing after every row names the
        // case that left something behind.
        kept += c.r == 0 ? 1 : 0;
        EXPECT_EQ(Reports(*store->get(), rid), kept) << c.name;
    }
    EXPECT_EQ(call("S_CHECK_LIST", ",\"ver\":\"1.0.0\"").r(), 0) << "the kept reports read back whole";
    // The cut character is followed directly by the closing quote, so the version ends in the
    // middle of it. The third version below has the complete character and is accepted.
    EXPECT_EQ(call("S_CHECK_NEWS", ",\"ver\":\"1.0." + cut + "\",\"lv\":5").r(), kCodeBadArgument);
    EXPECT_EQ(call("S_CHECK_NEWS", ",\"ver\":\"" + std::string(4096, '1') + "\",\"lv\":5").r(), kCodeBadArgument);
    EXPECT_EQ(call("S_CHECK_NEWS", ",\"ver\":\"1.0.\xE5\xBC\xBA\",\"lv\":5").r(), 0);
}

// Reports are told apart by the number the client gave each: two operations of equal values are
// two reports, both weighed by the judgment; the same report sent again is still one.
TEST_P(GameServiceFlowTest, TwoOperationsOfEqualValuesAreTwoReportsAndBothCount)
{
    testing_support::OutputMaskGuard mask(0);
    // Half of a sum that is too much: one report of 1500000000 diamonds passes its judgment, two
    // in one list do not.
    const std::string costly = ",\"cnt\":1,\"qual\":1,\"lv\":1,\"gold\":0,\"diam\":1500000000";
    EXPECT_EQ(call("S_INTENSIFY_EQUIP", costly + ",\"cid\":1").json["cid"].asInt(), 1);
    // Same number and same values, so it is the first report again. The count of 2 further down
    // includes it once, along with the report numbered 2.
    EXPECT_EQ(call("S_INTENSIFY_EQUIP", costly + ",\"cid\":1").r(), 0) << "sent again";
    EXPECT_EQ(call("S_INTENSIFY_EQUIP", costly + ",\"cid\":2").json["cid"].asInt(), 2);
    EXPECT_EQ(Reports(*store->get(), rid), 2);
    // If the two numbers had been taken for one report, just 1500000000 diamonds would be weighed
    // and the answer would be 0.
    EXPECT_EQ(call("S_CHECK_LIST", ",\"ver\":\"1.0.0\"").r(), kCodeOperationRefused)
        << "both operations' diamonds are more than a role can hold";

    // The same rule for remoulding: numbers 3 and 4 with equal values are two reports, and the
    // repeated 4 adds none, so the total goes from 2 to 4.
    EXPECT_EQ(call("S_REMOULD_EQUIP", ",\"id\":7,\"cid\":3").r(), 0);
    EXPECT_EQ(call("S_REMOULD_EQUIP", ",\"id\":7,\"cid\":4").r(), 0);
    EXPECT_EQ(call("S_REMOULD_EQUIP", ",\"id\":7,\"cid\":4").r(), 0);
    EXPECT_EQ(Reports(*store->get(), rid), 4);
}

// A map id is checked in its full width: one whose low 32 bits name a hard map is no hard map.
TEST_P(GameServiceFlowTest, AHardMapIdIsCheckedInItsFullWidth)
{
    testing_support::OutputMaskGuard mask(0);
    // Taken from the loaded data, so the test follows whatever hard maps it lists.
    const int64_t known = data.difficultMaps.empty() ? 2001 : int64_t(*data.difficultMaps.begin());
    struct Case {
        const char* name;
        int64_t mid;
        int64_t r;
    };
    // Adding or subtracting a multiple of 2^32 leaves the low 32 bits alone. For id 2001 the
    // second row sends 4294969297, which becomes 2001 again if it is narrowed to 32 bits before
    // the lookup.
    const Case cases[] = {
        { "a hard map of the data", known, 0 },
        { "the same low bits past 32 bits", known + (int64_t(1) << 32), kCodeBadArgument },
        { "the same low bits far past 32 bits", known + (int64_t(5) << 40), kCodeBadArgument },
        { "the same low bits below 0", known - (int64_t(1) << 32), kCodeBadArgument },
        { "no map", 0, kCodeBadArgument },
    };
    for (const Case& c : cases) {
        const Answer answer = call("S_REQUEST_DIFFICULT", ",\"mid\":" + std::to_string(c.mid));
        EXPECT_EQ(answer.r(), c.r) << c.name;
        // The reply repeats the map id just when the request is accepted, so a refused one must
        // not carry it.
        EXPECT_EQ(answer.json.has("mid"), c.r == 0) << c.name;
        if (c.r == 0) {
            EXPECT_EQ(answer.json["mid"].asInt(), c.mid) << c.name;
        }
    }
}

// An identity number with its check character, for a birth date.
std::string IdentityNumber(const std::string& birth)
{
    // 6 + 8 + 3 digits make the 17 that the loop below reads, so `birth` must be exactly 8 digits,
    // as in 20160501.
    std::string number = "110101" + birth + "123";
    static const int kWeights[] = { 7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2 };
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (number[std::size_t(i)] - '0') * kWeights[i];
    // The weighted sum modulo 11 picks the check character, with X for the value that one digit
    // cannot show. For 20160501 the sum is 125, 125 % 11 is 4, and index 4 of the table is '8'.
    return number + "10X98765432"[sum % 11];
}

// The form's encoding: Base64, then each letter turned 13 places on with its case swapped.
std::string RealNameInfo(const std::string& text)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        // Packs up to three bytes into 24 bits, the first one on top. The casts to unsigned char
        // keep bytes above 127 from being sign-extended into the other bits.
        unsigned n = unsigned(static_cast<unsigned char>(text[i])) << 16;
        if (i + 1 < text.size())
            n |= unsigned(static_cast<unsigned char>(text[i + 1])) << 8;
        if (i + 2 < text.size())
            n |= unsigned(static_cast<unsigned char>(text[i + 2]));
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        // Where the last group has one or two bytes, '=' takes the place of the missing
        // characters, which keeps the output a multiple of four long.
        out += i + 1 < text.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kAlphabet[n & 63] : '=';
    }
    for (char& c : out) {
        // Digits, '+', '/' and '=' stay as they are; just letters are changed.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            const char base = std::islower(static_cast<unsigned char>(c)) ? 'a' : 'A';
            // Wraps around within the alphabet: 'z' is 25, (25 + 13) % 26 is 12, which is 'm', and
            // the swapped case makes it 'M'.
            const char turned = char(base + (c - base + 13) % 26);
            c = char(std::islower(static_cast<unsigned char>(turned)) ? std::toupper(turned) : std::tolower(turned));
        }
    }
    return out;
}

TEST_P(GameServiceFlowTest, AMinorsPlayTimeStopsAtTheDailyLimit)
{
    // Dropping the first digit leaves 17 characters, so the number is invalid although the form's
    // encoding is correct.
    EXPECT_EQ(
        call("S_REAL_NAME", ",\"info\":\"" + RealNameInfo("Li_" + IdentityNumber("20160501").substr(1)) + "\"").r(),
        kCodeRealNameInvalid);
    // The text is a name, an underscore and the number. The age of 9 follows from the birth date
    // and the fixture's clock, so moving that clock can change the expected value.
    Answer checked = call("S_REAL_NAME", ",\"info\":\"" + RealNameInfo("Li_" + IdentityNumber("20160501")) + "\"");
    ASSERT_EQ(checked.r(), 0);
    EXPECT_EQ(checked.json["age"].asInt(), 9);
    EXPECT_EQ(checked.json["real_rank"].asInt(), 2);
    // Asked again through the account check, which shows that the rank was kept with the account
    // and not just returned once.
    EXPECT_EQ(player->call("S_CHECK_ACCOUNT", testing_support::AccountCheck("player-1")).json["real_rank"].asInt(), 2);
    // Each accepted call uses up one minute of the day's allowance. ASSERT ends the test at the
    // first early refusal and prints which minute it was.
    for (int minute = 1; minute <= data.minorMinutesPerDay; ++minute)
        ASSERT_EQ(player->call("S_FANGCHENMI", "{\"rank\":2}").r(), 0) << minute;
    EXPECT_EQ(player->call("S_FANGCHENMI", "{\"rank\":2}").r(), kCodePlayTimeOver);
    player->setNow(testing_support::kServerNow + 86400);
    EXPECT_EQ(player->call("S_FANGCHENMI", "{\"rank\":2}").r(), 0) << "a new day";
}

// The order matters: the update gift is taken first, and the news near the end must then no longer
// offer it.
TEST_P(GameServiceFlowTest, DailyOffersAndUpdateGiftsAnswerWhatTheClientReads)
{
    EXPECT_EQ(JsonValue::parse(call("S_UPDATE_GIFT", ",\"ver\":\"1.0.0\"").json["gift"].asText()).size(), 2u);
    EXPECT_EQ(call("S_UPDATE_GIFT", ",\"ver\":\"1.0.0\"").r(), kCodeSilent);
    EXPECT_EQ(call("S_UPDATE_DAILY").json["ts"].asInt(), testing_support::kServerNow);
    EXPECT_EQ(call("S_POWER_FULL").json["diam"].asInt(), data.powerFullDiamonds);
    EXPECT_EQ(call("S_POWER_FULL").r(), kCodeSilent);
    // The count that the client sends comes back unchanged as long as the day's ads are not used
    // up.
    EXPECT_EQ(call("S_AD_INFO", ",\"mode\":1,\"cnt\":4").json["cnt"].asInt(), 4);
    // Finishes the whole daily allowance, read from the data, so the next request for an ad must
    // hit the limit.
    for (int i = 0; i < data.adsPerDay; ++i)
        call("S_AD_FINISH", ",\"mode\":1");
    EXPECT_EQ(call("S_AD_INFO", ",\"mode\":1,\"cnt\":5").r(), kCodeDailyLimit);
    EXPECT_EQ(call("S_REQUEST_DLC", ",\"mid\":3001,\"lv\":9").json["mid"].asInt(), 3001);
    EXPECT_EQ(call("S_REQUEST_DIFFICULT", ",\"mid\":1").r(), kCodeBadArgument);

    // `nmid` is 2, the id of the newest mail, and `nmt` is 1 as no mail has been taken in this
    // test.
    Answer news = call("S_CHECK_NEWS", ",\"ver\":\"1.0.0\",\"bpscr\":10,\"lv\":5");
    EXPECT_EQ(news.json["nbp"].asInt(), 1);
    EXPECT_EQ(news.json["lvf"].asInt(), 1);
    EXPECT_EQ(news.json["isf"].asInt(), 1);
    EXPECT_EQ(news.json["nmt"].asInt(), 1);
    EXPECT_EQ(news.json["nmid"].asInt(), 2);
    EXPECT_FALSE(news.json.has("up")) << "the update gift was taken";
    EXPECT_EQ(call("S_FEEDBACK", ",\"content\":\"hello\"").r(), 0);
    EXPECT_EQ(call("S_FEEDBACK", ",\"content\":\"\"").r(), kCodeBadArgument);
}

// Runs these tests once for each bool value, so a behaviour has to be the same on both backends.
INSTANTIATE_TEST_SUITE_P(Backends, GameServiceFlowTest, ::testing::Bool(), testing_support::BackendName);

} // namespace
