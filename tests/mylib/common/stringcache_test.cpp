#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/value.h"
#include "mylib/common/stringcache.h"

namespace
{

int gFormatted = 0;

std::string Format(unsigned kind, uint64_t bits)
{
    ++gFormatted;
    return std::to_string(kind) + ":" + std::to_string(bits);
}

// Holds one reference for every string the cache handed out, and checks at the end that the cache kept none.
class Received
{
public:
    ~Received()
    {
        for (auto& [string, times] : _times)
            for (int i = 0; i < times; ++i)
                string->release();
    }
    engine::String* operator()(engine::String* string)
    {
        ++_times[string];
        return string;
    }
    void expectOnlyOurs() const
    {
        for (const auto& [string, times] : _times)
            EXPECT_EQ(string->getReferenceCount(), unsigned(times)) << string->str();
    }

private:
    std::map<engine::String*, int> _times;
};

TEST(StringCacheTest, SharesEqualTextsAndNumbersOfOneKind)
{
    Received got;
    {
        StringCache cache;
        engine::String* abc = got(cache.text("abc", 3));
        EXPECT_EQ(got(cache.text(std::string("abc"))), abc);
        EXPECT_NE(got(cache.text("abd", 3)), abc);
        EXPECT_EQ(abc->str(), "abc");

        engine::String* five = got(cache.number(1, 5, Format));
        EXPECT_EQ(got(cache.number(1, 5, Format)), five);
        EXPECT_NE(got(cache.number(2, 5, Format)), five);
        EXPECT_EQ(five->str(), "1:5");

        // Texts too long to be worth a hash are never shared.
        const std::string longText(40, 'x');
        EXPECT_NE(got(cache.text(longText.data(), longText.size())), got(cache.text(longText.data(), longText.size())));
    }
    got.expectOnlyOurs();
}

TEST(StringCacheTest, LargeReadKeepsSharingItsRepeatedValues)
{
    // A read that repeats a few thousand values, as a large save repeats its item ids, must not make the cache forget
    // each value before it comes again.
    constexpr uint64_t kValues = 2000;
    Received got;
    {
        StringCache cache;
        std::map<uint64_t, engine::String*> first;
        for (uint64_t bits = 0; bits < kValues; ++bits)
            first[bits] = got(cache.number(1, bits, Format));
        gFormatted = 0;
        int shared = 0;
        for (uint64_t bits = 0; bits < kValues; ++bits) {
            engine::String* again = got(cache.number(1, bits, Format));
            EXPECT_EQ(again->str(), "1:" + std::to_string(bits));
            shared += again == first[bits] ? 1 : 0;
        }
        EXPECT_LT(gFormatted, int(kValues / 4));
        EXPECT_EQ(shared + gFormatted, int(kValues));

        // Texts and numbers keep their answers in the grown table.
        for (uint64_t bits = 0; bits < 3 * kValues; ++bits) {
            const std::string text = "t" + std::to_string(bits);
            EXPECT_EQ(got(cache.text(text.data(), text.size()))->str(), text);
        }
    }
    got.expectOnlyOurs();
}

} // namespace
