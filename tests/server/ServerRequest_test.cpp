/*
 * Builds the form bodies a game client sends, with the client's own escaping and check code, and
 * reads them back through ServerRequest::parse. A table of well-formed, wrongly signed and
 * malformed bodies keeps two questions apart: whether the form parses at all, and whether its sign
 * fits its data. Further tests compare the unescaped data byte for byte and the layout of a signed
 * reply with the same check code.
 */
#include "server/ServerRequest.h"

#include <gtest/gtest.h>

#include "mylib/common/encode.h"
#include "src/control/GameSession.h"

namespace
{

// The code is taken over the plain JSON, before any escaping, so the sign has to be compared with
// the data as it reads after unescaping.
std::string Sign(const std::string& json)
{
    return Encode::generateCheckCodeForURL(json.data(), int(json.size()));
}

TEST(ServerRequestTest, ReadsTheGamesFormAndRefusesEveryOtherForm)
{
    const std::string json = "{\"rid\":7,\"name\":\"a b&c\"}";
    const std::string good = "msg=2008&data=" + GameSession::transURLCharacter(json) + "&sign=" + Sign(json);
    struct Case {
        const char* name;
        std::string body;
        bool parses;
        bool isSigned;
    };
    // A wrong sign does not make a form unreadable: parse still answers true and only isSigned
    // tells. Empty data with an empty sign counts as signed, while either one alone does not.
    // 4294967296 is 2^32, one more than 32 bits hold, and would turn into message 0 if it were cut
    // down instead of refused.
    const Case cases[] = {
        { "the game's form", good, true, true },
        { "no document", "msg=2032&data=&sign=", true, true },
        { "fields in another order", "sign=&data=&msg=2032", true, true },
        { "data without a sign", "msg=2008&data=" + GameSession::transURLCharacter(json) + "&sign=", true, false },
        { "a sign without data", "msg=2032&data=&sign=" + Sign(""), true, false },
        { "the sign of other data", "msg=2008&data=%7B%7D&sign=" + Sign(json), true, false },
        { "the sign in upper case",
            "msg=2008&data=" + GameSession::transURLCharacter(json) + "&sign=" +
                [&] {
                    std::string upper = Sign(json);
                    // The sign is compared with regard to case, so the same code in capitals has
                    // to fail. The cast to unsigned char is needed because toupper is undefined
                    // for negative values.
                    for (char& c : upper)
                        c = char(std::toupper(static_cast<unsigned char>(c)));
                    return upper;
                }(),
            true, false },
        { "a sign one character short",
            "msg=2008&data=" + GameSession::transURLCharacter(json) + "&sign=" + Sign(json).substr(1), true, false },
        { "not a form", "garbage", false, false },
        { "an empty body", "", false, false },
        { "a message number with letters", "msg=20a8&data=&sign=", false, false },
        { "a message number beyond 32 bits", "msg=4294967296&data=&sign=", false, false },
        { "a broken escape", "msg=2008&data=%7&sign=", false, false },
        { "an escape that is not hexadecimal", "msg=2008&data=%G1&sign=", false, false },
        { "a field twice", "msg=2008&msg=2009&data=&sign=", false, false },
        { "an unknown field", "msg=2008&data=&sign=&x=1", false, false },
        { "a missing field", "msg=2008&data=", false, false },
    };
    for (const Case& c : cases) {
        ServerRequest request;
        std::string reason;
        EXPECT_EQ(ServerRequest::parse(c.body, &request, &reason), c.parses) << c.name;
        // isSigned is asked only after a successful parse; after a refusal the test looks at
        // nothing but the reason, which must not be empty.
        if (c.parses)
            EXPECT_EQ(request.isSigned(), c.isSigned) << c.name;
        else
            EXPECT_FALSE(reason.empty()) << c.name;
    }
}

TEST(ServerRequestTest, UnescapesTheDataTheGameEscaped)
{
    // Characters such as & = + and % have a meaning of their own in a form, so one left unescaped
    // would split or change the data field.
    const std::string json = "{\"t\":\"\\\"#%&()+,/:;<=>?@\\\\| é\"}";
    ServerRequest request;
    std::string reason;
    ASSERT_TRUE(ServerRequest::parse(
        "msg=1&data=" + GameSession::transURLCharacter(json) + "&sign=" + Sign(json), &request, &reason));
    EXPECT_EQ(request.msg, 1u);
    EXPECT_EQ(request.data, json);
    EXPECT_TRUE(request.isSigned());
}

TEST(ServerRequestTest, ARepliesCodeIsTheRequestCodeOfItsText)
{
    // The check code stands directly before the text, with no separator between them.
    const std::string reply = ServerRequest::signedReply("{\"r\":0}");
    EXPECT_EQ(reply, Sign("{\"r\":0}") + "{\"r\":0}");
}

} // namespace
