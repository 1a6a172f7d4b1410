/*
 * Works out the check codes a second time, step by step, and compares them with those of Encode. A
 * code is the MD5 of the data, mixed byte by byte with itself and a number, and then hashed again;
 * the URL variant hashes the mixed bytes as hex text instead of raw. Both mixing numbers come from
 * the AppSettings singleton, so a test sets them before it asks for a code. Fixed codes are
 * compared too, as the two calculations could otherwise drift together.
 */
#include <gtest/gtest.h>
#include <mbedtls/md5.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/encode.h"
#include "support/outputmask.h"

namespace
{

using Digest = std::array<uint8_t, 16>;

Digest md5(const void* data, std::size_t size)
{
    // EXPECT rather than ASSERT: a fatal assertion returns without a value and does not compile in
    // a function that returns one.
    Digest d {};
    EXPECT_EQ(mbedtls_md5_ret(static_cast<const unsigned char*>(data), size, d.data()), 0);
    return d;
}

// Two lower-case digits for each byte, so the text has 32 characters.
std::string hex(const Digest& d)
{
    std::string text;
    char two[3];
    for (uint8_t byte : d) {
        std::snprintf(two, sizeof two, "%02x", unsigned(byte));
        text += two;
    }
    return text;
}

Digest mixed(const std::string& data, int distance, int mix)
{
    const Digest d = md5(data.data(), data.size());
    Digest m {};
    // Each byte meets the one distance places further on, wrapping round: with 5, byte 12 is
    // paired with byte 1. The result goes to a second array because later bytes still need the
    // unmixed ones. A distance of 0 or 16 would pair a byte with itself and cancel the data out.
    for (int i = 0; i < 16; ++i)
        m[i] = uint8_t(d[i] ^ d[(i + distance) % 16] ^ mix);
    return m;
}

std::string expectedCode(const std::string& data, int distance, int mix)
{
    const Digest m = mixed(data, distance, mix);
    return hex(md5(m.data(), m.size()));
}

// The default format writes a byte below 16 with one digit, so the hashed text may be shorter than
// 32 characters.
std::string expectedUrlCode(const std::string& data, int distance, int mix, const char* byteFormat = "%x")
{
    std::string text;
    char digits[4];
    for (uint8_t byte : mixed(data, distance, mix)) {
        std::snprintf(digits, sizeof digits, byteFormat, unsigned(byte));
        text += digits;
    }
    return hex(md5(text.data(), text.size()));
}

std::string code(const std::string& data)
{
    return Encode::singleton()->generateCheckCode(data.data(), int(data.size()));
}

std::string urlCode(const std::string& data)
{
    return Encode::singleton()->generateCheckCodeForURL(data.data(), int(data.size()));
}

class EncodeTest : public ::testing::Test
{
protected:
    // Starts from new settings and writes both numbers itself, so the tests do not depend on which
    // settings file is found.
    void SetUp() override
    {
        AppSettings::destroySingleton();
        setMixing("5", "90");
    }
    void TearDown() override
    {
        AppSettings::destroySingleton();
        Encode::destroySingleton();
    }
    static void setMixing(const std::string& distance, const std::string& mix)
    {
        AppSettings::singleton()->setString("checkcode", "distance", distance);
        AppSettings::singleton()->setString("checkcode", "mix", mix);
    }
};

// Stored saves and the game server depend on these exact codes for the shipped settings.
TEST_F(EncodeTest, ShippedSettingsGiveFixedCodes)
{
    struct Case {
        const char* data;
        const char* code;
        const char* urlCode;
    };
    const Case cases[] = {
        { "", "3347c1d7726411396d090a30fabb5857", "f4af7ee86fb6e3314605e604def9e6cd" },
        { "abc", "e7045b862e7dca68aed6dc34ada7ba83", "4dc67dee2bd0190779bed056a592bdaa" },
        { "{\"lv\":3}", "7abc64bdc57476259e3a13820b4ff3c1", "b4e9da820c97837a8d0cc56cd1593d14" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(code(c.data), c.code);
        EXPECT_EQ(urlCode(c.data), c.urlCode);
    }
    // A null pointer is accepted as long as the size is 0, and gives the code of the empty text.
    EXPECT_EQ(Encode::generateCheckCode(nullptr, 0), "3347c1d7726411396d090a30fabb5857");
}

TEST_F(EncodeTest, CodesFollowTheMixingSettings)
{
    struct Case {
        const char* distance;
        const char* mix;
        int usedDistance;
        int usedMix;
    };
    // Numbers out of range are moved to the nearest limit, 1 to 15 for the distance and 0 to 255
    // for the mix: 99 and 300 act as 15 and 255, 0 and -1 as 1 and 0.
    const Case cases[] = {
        { "5", "90", 5, 90 },
        { "1", "0", 1, 0 },
        { "15", "255", 15, 255 },
        { "0", "-1", 1, 0 },
        { "99", "300", 15, 255 },
        { "-3", "7", 1, 7 },
    };
    const std::string data = "The quick brown fox jumps over the lazy dog";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("distance ") + c.distance + ", mix " + c.mix);
        setMixing(c.distance, c.mix);
        EXPECT_EQ(code(data), expectedCode(data, c.usedDistance, c.usedMix));
        EXPECT_EQ(urlCode(data), expectedUrlCode(data, c.usedDistance, c.usedMix));
        EXPECT_NE(code(data), urlCode(data));
    }
}

TEST_F(EncodeTest, RequestVariantWritesSmallBytesWithOneDigit)
{
    const std::string data = "msg=1001&data={}";
    const Digest d = md5(data.data(), data.size());
    // Mixing bytes chosen so that the first mixed byte is 0, then 7.
    for (int first : { 0, 7 }) {
        SCOPED_TRACE(first);
        // The first mixed byte is d[0] ^ d[5] ^ mix. With this mix both digest bytes cancel out
        // and first remains. The value fits in a byte, so it is used without being limited.
        const int mix = d[0] ^ d[5] ^ first;
        setMixing("5", std::to_string(mix));
        ASSERT_EQ(mixed(data, 5, mix)[0], first);
        EXPECT_EQ(urlCode(data), expectedUrlCode(data, 5, mix, "%x"));
        // Padding to two digits would hash 00 or 07 in place of 0 or 7 and give another code.
        EXPECT_NE(urlCode(data), expectedUrlCode(data, 5, mix, "%02x"));
    }
}

TEST_F(EncodeTest, CheckDataCodeIsExact)
{
    const std::string data = "{\"gold\":100}";
    const std::string good = code(data);
    ASSERT_EQ(good.size(), 32u);
    std::string upper = good;
    for (char& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    // Makes sure that the code holds a letter; with digits alone the upper-case check below would
    // prove nothing.
    ASSERT_NE(upper, good);

    EXPECT_TRUE(Encode::checkDataCode(data.data(), int(data.size()), good));
    EXPECT_FALSE(Encode::checkDataCode(data.data(), int(data.size()), upper));
    EXPECT_FALSE(Encode::checkDataCode(data.data(), int(data.size()), good.substr(0, 31)));
    EXPECT_FALSE(Encode::checkDataCode(data.data(), int(data.size()), good + "0"));
    EXPECT_FALSE(Encode::checkDataCode(data.data(), int(data.size()), ""));

    std::string changed = data;
    // Position 9 is the first zero of 100, so the gold becomes 120.
    changed[9] = '2';
    EXPECT_NE(code(changed), good);
    EXPECT_EQ(code(std::string(data)), good);
}

TEST_F(EncodeTest, BadBlocksGiveNoCodeAndSettingsAreNeverLogged)
{
    testing_support::OutputMaskGuard quiet(0xff000000u);
    engine::LogCapture log;
    const std::string data = "abc";
    EXPECT_EQ(code(data).size(), 32u);
    EXPECT_EQ(urlCode(data).size(), 32u);
    // Good blocks leave no line at all, so neither the data nor the mixing numbers can show up in
    // the log.
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(Encode::generateCheckCode(nullptr, 4), "");
    EXPECT_EQ(Encode::generateCheckCodeForURL(data.data(), -1), "");
    // The bad block yields an empty code and the code passed in is empty as well; the answer must
    // still be false, so comparing the two is not enough.
    EXPECT_FALSE(Encode::checkDataCode(nullptr, 4, ""));
    // One line for each of the three bad calls, so checkDataCode reports its block once.
    EXPECT_EQ(log.count("check failed: "), 3u);
}

} // namespace
