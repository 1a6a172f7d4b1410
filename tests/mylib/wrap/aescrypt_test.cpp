#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mylib/wrap/aescrypt.h"

namespace
{

std::vector<uint8_t> Hex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST(AESCrypt, MatchesTheStandardCbcVectors)
{
    // CBC-AES256 of the standard test vectors, their initialisation vector folded into the first
    // plain block since the wrapper's vector is zero.
    const std::vector<uint8_t> keyBytes = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::string key(keyBytes.begin(), keyBytes.end());
    std::vector<uint8_t> plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    for (uint8_t i = 0; i < 16; ++i)
        plain[i] ^= i;
    const std::vector<uint8_t> expected = Hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d");

    std::vector<uint8_t> cipher;
    ASSERT_TRUE(AESCrypt::encrypt(key, plain.data(), plain.size(), cipher));
    EXPECT_EQ(cipher, expected);
    std::vector<uint8_t> back;
    ASSERT_TRUE(AESCrypt::decrypt(key, cipher.data(), cipher.size(), back));
    EXPECT_EQ(back, plain);
}

TEST(AESCrypt, RefusesPartialBlocksAndLongKeys)
{
    const std::vector<uint8_t> data(17, 1);
    std::vector<uint8_t> out { 9 };
    EXPECT_FALSE(AESCrypt::decrypt("key", data.data(), data.size(), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(AESCrypt::encrypt(std::string(33, 'k'), data.data(), 16, out));
    EXPECT_TRUE(AESCrypt::encipherScript(std::string(33, 'k'), "x").empty());
}

TEST(AESCrypt, ScriptFileLayout)
{
    const std::string plain(20, 'a');
    const std::vector<uint8_t> file = AESCrypt::encipherScript("key", plain);
    ASSERT_EQ(file.size(), 15u + 32u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 11), "Talix Game!");
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 11, file.begin() + 15), (std::vector<uint8_t> { 0, 0, 0, 20 }));
    EXPECT_TRUE(AESCrypt::isEncipheredScript(file.data(), file.size()));
    EXPECT_FALSE(AESCrypt::isEncipheredScript(file.data(), 10));

    std::string back;
    EXPECT_EQ(AESCrypt::decipherScript("key", file.data(), file.size(), back), AESCrypt::ScriptError::None);
    EXPECT_EQ(back, plain);
}

} // namespace
