// Who may do what: the protocol refusals, and that knowing a role id (the leaderboards list them)
// is not enough to read, overwrite or delete a role's saves or to claim its rewards.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "mylib/common/encode.h"
#include "server/ServerCodes.h"
#include "server/ServerFixture.h"
#include "support/outputmask.h"

namespace
{

using testing_support::Answer;
using testing_support::RequestBody;
using testing_support::ServerFixture;

// Returns a one-line JSON document with its check code appended; the code is computed over exactly
// the JSON's bytes. The tests call it again with the same arguments to compare against a download,
// so equal arguments have to give equal text. `marker` is pasted in unescaped and must hold no
// quote or backslash.
std::string SaveText(int64_t saveCount, const std::string& marker)
{
    const std::string json = "{\"scnt\":" + std::to_string(saveCount) + ",\"mark\":\"" + marker + "\"}";
    return json + Encode::generateCheckCode(json.data(), int(json.size()));
}

// `more` goes in unchanged before the closing brace, so it has to start with a comma: Rid(5,
// ",\"lv\":99") gives {"rid":5,"lv":99}.
std::string Rid(int64_t rid, const std::string& more = "")
{
    return "{\"rid\":" + std::to_string(rid) + more + "}";
}

// Adds nothing to the fixture. It gives these tests a suite name of their own, which the
// instantiation at the end of the file needs.
class GameServiceAccessTest : public ServerFixture
{
};

// Bodies are sent raw, because a normal call would build a correct form and sign. These refusals
// arrive as HTTP 200 with the reason in `r`, unlike the 403 that the session checks below expect.
TEST_P(GameServiceAccessTest, MalformedUnsignedAndUnknownRequestsAreRefusedWithAReason)
{
    testing_support::OutputMaskGuard mask;
    engine::LogCapture log;
    auto client = this->client();
    const std::string json = "{\"rid\":1}";
    struct Case {
        const char* name;
        std::string body;
        int64_t r;
        const char* logged;
    };
    // The first three bodies are written by hand to break the form or the sign; %7B%7D is "{}" in
    // URL encoding. The third carries a real check code, but of the three bytes "{}x". The
    // RequestBody rows must get past those checks to fail on the message number or on the data.
    const Case cases[] = {
        { "not a form", "hello", kCodeMalformed, "refused" },
        { "unsigned data", "msg=2008&data=%7B%7D&sign=", kCodeBadSign, "check code" },
        { "a sign of other data", "msg=2008&data=%7B%7D&sign=" + Encode::generateCheckCodeForURL("{}x", 3),
            kCodeBadSign, "check code" },
        { "an unknown message", RequestBody(59999, json), kCodeUnknownMessage, "no such message" },
        { "data that is no object", RequestBody(2008, "[1,2]"), kCodeMalformed, "not a JSON object" },
        { "data that is no JSON", RequestBody(2008, "{\"rid\":"), kCodeMalformed, "not a JSON object" },
    };
    for (const Case& c : cases) {
        // Several rows expect the same log text, so a line left by the row before would let the
        // next one pass without logging anything.
        log.clear();
        Answer answer = client.raw(c.body);
        EXPECT_EQ(answer.status, 200) << c.name;
        EXPECT_EQ(answer.r(), c.r) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
}

// Sends the same requests from a session of another role and from a client without a session, then
// repeats some of them as the owner to show that the refused ones changed nothing.
TEST_P(GameServiceAccessTest, ARoleIsOnlyReachedThroughTheSessionThatEnteredAsIt)
{
    testing_support::OutputMaskGuard mask(0);
    auto owner = client();
    const int64_t rid = owner.enter("owner");
    ASSERT_GT(rid, 0);
    // Stored before the refused tries, so that there is a save to read or overwrite. Its count 9
    // and mark "mine" are what the last line looks for.
    ASSERT_EQ(
        owner.call("S_ROLE_SAVE_UP", Rid(rid, ",\"save\":" + testing_support::Quote(SaveText(9, "mine")))).r(), 0);

    auto thief = client();
    const int64_t own = thief.enter("thief", "device-2");
    ASSERT_GT(own, 0);
    // With one shared role the 403 checks below would be testing the owner against itself.
    ASSERT_NE(own, rid);
    auto stranger = client();
    struct Case {
        const char* name;
        std::string message;
        std::string json;
    };
    // The mail and battle-pass rows carry the same values with which the owner succeeds further
    // down, so their refusal cannot come from a bad argument. The delete row even names the
    // owner's matching user id, and the bind row pairs the sender's own user id with the foreign
    // role.
    const Case cases[] = {
        { "download the save", "S_ROLE_SAVE_DOWN", Rid(rid) },
        { "overwrite the save", "S_ROLE_SAVE_UP",
            Rid(rid, ",\"save\":" + testing_support::Quote(SaveText(99, "stolen"))) },
        { "upload a cloud save", "S_UPLOAD_SAVE", "{\"aid\":1,\"rid\":" + std::to_string(rid) + ",\"save\":\"x\"}" },
        { "delete the role", "S_DELETE_ROLE", "{\"uuid\":\"owner\",\"rid\":" + std::to_string(rid) + "}" },
        { "take a mail gift", "S_GET_MAIL_GIFT", Rid(rid, ",\"mt\":1,\"mid\":1") },
        { "claim a battle-pass reward", "S_BP_REWARD_GET", Rid(rid, ",\"scr\":100,\"tp\":3,\"id\":1") },
        { "claim the level fund", "S_LEVEL_FUND_BATCH_GET", Rid(rid, ",\"lv\":99") },
        { "redeem a gift code", "S_EXCHANGE_CODE", Rid(rid, ",\"code\":\"VARIZERI\"") },
        { "bind the role", "S_BIND_ID", "{\"uuid\":\"thief\",\"rid\":" + std::to_string(rid) + "}" },
        { "ask for its pending list", "S_CHECK_LIST", Rid(rid) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thief.call(c.message, c.json).status, 403) << "a session of another role: " << c.name;
        EXPECT_EQ(stranger.call(c.message, c.json).status, 403) << "no session: " << c.name;
    }
    // The owner still has everything.
    EXPECT_EQ(owner.call("S_GET_MAIL_GIFT", Rid(rid, ",\"mt\":1,\"mid\":1")).r(), 0);
    // Mail gifts and battle-pass rewards can be taken once, so a 0 here also proves that the
    // refused claims did not use them up.
    EXPECT_EQ(owner.call("S_BP_REWARD_GET", Rid(rid, ",\"scr\":100,\"tp\":3,\"id\":1")).r(), 0);
    // The stored save is handed out only if its count is above the one reported on entering.
    // Reporting 1 against the stored 9 makes the download return it; reporting 9 would give an
    // empty text.
    ASSERT_EQ(owner.call("S_RETURN_GAME", "{\"uuid\":\"owner\",\"andid\":\"device-1\",\"scnt\":1}").status, 200);
    Answer save = owner.call("S_ROLE_SAVE_DOWN", Rid(rid));
    // Comparing the whole text, check code included, shows that the upload with count 99 replaced
    // nothing.
    EXPECT_EQ(save.json["save"].asText(), SaveText(9, "mine"));
}

// The reverse of the test before: the session belongs to the role, and another id in the request
// (user, account or device) is the one that does not match.
TEST_P(GameServiceAccessTest, IdsThatAreNotTheSessionsAreRefused)
{
    testing_support::OutputMaskGuard mask(0);
    auto owner = client();
    const int64_t rid = owner.enter("owner");
    auto other = client();
    // Makes "other" an existing user, so the refusals cannot be put down to an unknown id.
    other.enter("other", "device-2");
    struct Case {
        const char* name;
        std::string message;
        std::string json;
    };
    // The upload row carries a save with a correct check code, which leaves the account id as its
    // fault. The download row's code was never given out, yet the expected answer is the 403 for
    // the account and not the reply for a missing cloud save.
    const Case cases[] = {
        { "deleting with another user id", "S_DELETE_ROLE",
            "{\"uuid\":\"other\",\"rid\":" + std::to_string(rid) + "}" },
        { "binding another user id", "S_BIND_ID", "{\"uuid\":\"other\",\"rid\":" + std::to_string(rid) + "}" },
        { "leaving as another user id", "S_LEAVE_GAME", "{\"uuid\":\"other\",\"name\":\"x\",\"gold\":1,\"diam\":1}" },
        { "uploading under another account id", "S_UPLOAD_SAVE",
            "{\"aid\":999,\"rid\":" + std::to_string(rid) + ",\"save\":" + testing_support::Quote(SaveText(1, "a"))
                + "}" },
        { "downloading into another account id", "S_DOWNLOAD_SAVE", "{\"aid\":999,\"code\":\"ABC\"}" },
        { "entering from another device", "S_ENTER_GAME", "{\"uuid\":\"owner\",\"andid\":\"device-9\"}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(owner.call(c.message, c.json).status, 403) << c.name << ": " << c.json;
    // Runs after the delete and leave rows: a claim that succeeds needs both the role and the
    // owner's session to have survived them.
    EXPECT_EQ(owner.call("S_FIRST_IAP_GIFT", Rid(rid)).r(), 0) << "the role is still there";
}

TEST_P(GameServiceAccessTest, PublicReadsNeedNoSessionAndShowNoSecrets)
{
    auto owner = client();
    // The extra fields are reported on entering and come back under shorter keys: `body` as `bo`,
    // `mfl` as `fl` and `gold` as `g`.
    const int64_t rid = owner.enter("owner", "device-1", ",\"body\":\"[1,2,3]\",\"mfl\":12,\"gold\":345");
    auto stranger = client();
    Answer detail = stranger.call("S_LEADER_DETAIL", Rid(rid));
    ASSERT_EQ(detail.r(), 0);
    EXPECT_EQ(detail.json["name"].asText(), "owner");
    EXPECT_EQ(detail.json["fl"].asInt(), 12);
    EXPECT_EQ(detail.json["bo"].asText(), "[1,2,3]");
    EXPECT_EQ(detail.json["g"].asInt(), 345);
    // Searching the whole reply as text finds the device id under whatever key it might appear.
    const std::string text = detail.json.toJson();
    EXPECT_EQ(text.find("device-1"), std::string::npos);
    EXPECT_FALSE(detail.json.has("dcode"));
    // Compared with the fixture's own data, so the word list can grow without a change here.
    EXPECT_EQ(stranger.call("S_ILLEGAL_WORDS").json["ws"].size(), data.words.size());
    // Role id 0 names no role, which is why this message passes without a session here and gets a
    // 403 when it names the owner's role.
    EXPECT_EQ(stranger.call("S_CHECK_LIST", "{\"rid\":0,\"ver\":\"1.0.0\"}").r(), 0);
    // The message is given by its number instead of a name. The -1 is the value for a missing key,
    // so a reply without `update` cannot pass for 0.
    EXPECT_EQ(stranger.call("60000", "{\"ver\":\"1.0.0\",\"chan\":\"x\"}").json["update"].asInt(-1), 0);
}

// Knowing a user id is not enough to sign in as it: the account keeps the token it was made with,
// and checks with another token (or none) are refused without ending the owner's sessions, so
// that no cloud download can move a role into the owner's account.
TEST_P(GameServiceAccessTest, AnAccountCheckWithAnotherTokenIsRefusedAndEvictsNothing)
{
    testing_support::OutputMaskGuard mask(0);
    auto owner = client();
    const int64_t rid = owner.enter("owner");
    ASSERT_GT(rid, 0);
    // The account id is kept for the download attempt below, which names the owner's account from
    // the other session.
    const int64_t ownerAccount
        = owner.call("S_CHECK_ACCOUNT", testing_support::AccountCheck("owner")).json["account_id"].asInt();
    ASSERT_GT(ownerAccount, 0);

    auto thief = client();
    const int64_t own = thief.enter("thief", "device-2");
    // Uploads the thief's own role to the cloud, so that a real, unused download code exists. The
    // refusal of the download below is then about the target account and not about the code.
    ASSERT_EQ(thief
                  .call("S_UPLOAD_SAVE",
                      "{\"aid\":"
                          + std::to_string(thief.call("S_CHECK_ACCOUNT", testing_support::AccountCheck("thief"))
                                               .json["account_id"]
                                               .asInt())
                          + ",\"rid\":" + std::to_string(own)
                          + ",\"save\":" + testing_support::Quote(SaveText(1, "bait")) + "}")
                  .r(),
        0);
    const std::string code
        = thief.call("S_RETURN_GAME", "{\"uuid\":\"thief\",\"andid\":\"device-2\"}").json["dcode"].asText();
    ASSERT_EQ(code.size(), 10u);

    // Each round uses a new client and a different guess, so the test also covers repeated
    // failures: the owner's session has to outlive all twelve rounds.
    for (int i = 0; i < 12; ++i) {
        auto attempt = client();
        EXPECT_EQ(attempt.call("S_CHECK_ACCOUNT", "{\"uuid\":\"owner\",\"token\":\"guess-" + std::to_string(i) + "\"}")
                      .status,
            403);
        EXPECT_TRUE(attempt.token.empty()) << "no session for a wrong token";
        // A missing token is a faulty request and gets a reply code, while a wrong token gets the
        // 403.
        EXPECT_EQ(attempt.call("S_CHECK_ACCOUNT", "{\"uuid\":\"owner\"}").r(), kCodeBadArgument) << "no token";
        // The user id and device are the right ones here; what this client lacks is a session from
        // an accepted account check.
        EXPECT_EQ(attempt.call("S_ENTER_GAME", "{\"uuid\":\"owner\",\"andid\":\"device-1\"}").status, 403)
            << "entering needs the account's check";
    }
    // The same refusal from a client that already has a session, offering its own account's token
    // for the owner's user id.
    EXPECT_EQ(thief.call("S_CHECK_ACCOUNT", "{\"uuid\":\"owner\",\"token\":\"token-of-thief\"}").status, 403);
    EXPECT_EQ(thief.call("S_DOWNLOAD_SAVE", "{\"aid\":" + std::to_string(ownerAccount) + ",\"code\":\"" + code + "\"}")
                  .status,
        403)
        << "a download moves a role only into the session's own account";

    // These checks have to stay after the refused attempts, since they show that the owner's
    // session and role came through them.
    EXPECT_EQ(owner.call("S_FIRST_IAP_GIFT", Rid(rid)).r(), 0) << "the owner's session lives";
    EXPECT_EQ(owner.call("S_RETURN_GAME", "{\"uuid\":\"owner\",\"andid\":\"device-1\"}").json["rid"].asInt(), rid);
    // Getting the same account id back shows that the check found the existing account and did not
    // make a second one.
    auto secondDevice = client();
    EXPECT_EQ(secondDevice.call("S_CHECK_ACCOUNT", testing_support::AccountCheck("owner")).json["account_id"].asInt(),
        ownerAccount)
        << "the account's own token still signs in";
}

// The download code moves a role to the account that downloads its cloud save; the old client
// loses it, and the new device enters as it.
TEST_P(GameServiceAccessTest, ACloudDownloadMovesTheRoleToTheDownloadingAccount)
{
    auto oldPhone = client();
    const int64_t rid = oldPhone.enter("old-user", "old-phone");
    Answer account = oldPhone.call("S_CHECK_ACCOUNT", testing_support::AccountCheck("old-user"));
    const int64_t oldAccount = account.json["account_id"].asInt();
    // The role must have a cloud save before its code is used, because the download returns that
    // save.
    ASSERT_EQ(oldPhone
                  .call("S_UPLOAD_SAVE",
                      "{\"aid\":" + std::to_string(oldAccount) + ",\"rid\":" + std::to_string(rid)
                          + ",\"save\":" + testing_support::Quote(SaveText(5, "cloud")) + "}")
                  .r(),
        0);
    const std::string code
        = oldPhone.call("S_RETURN_GAME", "{\"uuid\":\"old-user\",\"andid\":\"old-phone\"}").json["dcode"].asText();
    ASSERT_EQ(code.size(), 10u);

    auto newPhone = client();
    // This client checks its account but does not enter before the download, so it has no role of
    // its own when the old one arrives.
    Answer checked = newPhone.call("S_CHECK_ACCOUNT", testing_support::AccountCheck("new-user"));
    const std::string aid = std::to_string(checked.json["account_id"].asInt());
    // Tried before the real code and of the same length, 10 characters, so it fails as unknown and
    // not as malformed. The success after it shows that a failed try does not spend the real code.
    EXPECT_EQ(newPhone.call("S_DOWNLOAD_SAVE", "{\"aid\":" + aid + ",\"code\":\"WRONGCODE1\"}").r(), kCodeNoCloudSave);
    Answer downloaded = newPhone.call("S_DOWNLOAD_SAVE", "{\"aid\":" + aid + ",\"code\":\"" + code + "\"}");
    ASSERT_EQ(downloaded.r(), 0);
    EXPECT_EQ(downloaded.json["save"].asText(), SaveText(5, "cloud"));
    EXPECT_EQ(newPhone.call("S_DOWNLOAD_SAVE", "{\"aid\":" + aid + ",\"code\":\"" + code + "\"}").r(), kCodeNoCloudSave)
        << "a code serves once";

    // The old phone still holds its session, but the role has moved to another account, so the
    // role id no longer matches it.
    EXPECT_EQ(oldPhone.call("S_ROLE_SAVE_DOWN", Rid(rid)).status, 403);
    Answer entered = newPhone.call("S_ENTER_GAME", "{\"uuid\":\"new-user\",\"andid\":\"new-phone\"}");
    EXPECT_EQ(entered.json["rid"].asInt(), rid);
    // The role gets a new download code with the move; the spent one is not shown again.
    EXPECT_NE(entered.json["dcode"].asText(), code);
}

// Bool() runs each test of the suite twice, with false and with true, and BackendName turns the
// value into the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, GameServiceAccessTest, ::testing::Bool(), testing_support::BackendName);

} // namespace
