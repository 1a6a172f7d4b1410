#include "engine/framepicture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/mat4.h"
#include "support/tempfolder.h"

namespace
{

using namespace engine;

const int kWidth = 240;
const int kHeight = 48;

class FramePictureTest : public ::testing::Test
{
protected:
    // The RGB pixels of a picture of one white label filling the window.
    std::vector<uint8_t> labelPixels(const std::string& text)
    {
        RenderRecord label;
        label.type = "Label";
        label.detail = text;
        label.size = Size(kWidth, kHeight);
        label.font_size = 32;
        const std::string path = folder.path() + "label.png";
        EXPECT_TRUE(writeFramePicture({ label }, Size(kWidth, kHeight), path));
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        std::vector<uint8_t> pixels;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            ADD_FAILURE() << path << ": " << image.message;
            return pixels;
        }
        image.format = PNG_FORMAT_RGB;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            ADD_FAILURE() << path << ": " << image.message;
        return pixels;
    }
    // The RGB pixels of a picture of the draws.
    std::vector<uint8_t> pixelsOf(const std::vector<RenderRecord>& record, const std::string& name)
    {
        const std::string path = folder.path() + name;
        EXPECT_TRUE(writeFramePicture(record, Size(kWidth, kHeight), path));
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        std::vector<uint8_t> pixels;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return pixels;
        image.format = PNG_FORMAT_RGB;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            pixels.clear();
        return pixels;
    }
    // A one-line label at x with the width the engine measures (half the text size a Latin letter).
    static RenderRecord run(const std::string& text, float x)
    {
        RenderRecord label;
        label.type = "Label";
        label.detail = text;
        label.font_size = 24;
        label.size = Size(float(text.size()) * 12.0f, 30);
        label.transform = Mat4::translation(x, 8);
        return label;
    }
    // The pixels lighter than the picture's dark background.
    static int ink(const std::vector<uint8_t>& pixels)
    {
        int count = 0;
        for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
            count += pixels[i] > 100 && pixels[i + 1] > 100 && pixels[i + 2] > 100;
        return count;
    }

    testing_support::TempFolder folder { testing_support::TempFolder::kNoUse };
};

// The main font draws every character it lacks as the same empty box, so two different texts of
// the same length come out alike; the fallback font's glyphs tell them apart.
TEST_F(FramePictureTest, CharactersTheMainFontLacksAreDrawnFromTheFallbackFont)
{
    if (!std::ifstream(kFramePictureFallbackFont))
        GTEST_SKIP() << "no fallback font at " << kFramePictureFallbackFont;
    ASSERT_TRUE(folder.ok());
    struct Case {
        const char* script;
        const char* one;
        const char* other;
    };
    const Case cases[] = {
        { "Chinese", "开始游戏", "继续冒险" },
        { "Chinese with Latin", "Lv 等级", "Lv 经验" },
        { "Japanese", "ゲーム", "はじめ" },
        { "Korean", "시작", "계속" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::vector<uint8_t> one = labelPixels(c.one);
        const std::vector<uint8_t> other = labelPixels(c.other);
        EXPECT_GT(ink(one), 100);
        EXPECT_GT(ink(other), 100);
        EXPECT_NE(one, other);
    }
}

// Characters the main font has stay in the main font: a Latin text's picture is the same whether
// Chinese follows it or not, up to where the Chinese begins.
TEST_F(FramePictureTest, TheMainFontKeepsTheCharactersItHas)
{
    ASSERT_TRUE(folder.ok());
    const std::vector<uint8_t> latin = labelPixels("Gold");
    EXPECT_GT(ink(latin), 50);
    const std::vector<uint8_t> mixed = labelPixels("Gold 金币");
    EXPECT_GT(ink(mixed), ink(latin));
    int end = 0; // the column after the Latin text's last ink
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (latin[std::size_t(y * kWidth + x) * 3] > 100)
                end = std::max(end, x + 1);
    ASSERT_GT(end, 0);
    ASSERT_EQ(mixed.size(), latin.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < end; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(mixed[std::size_t(y * kWidth + x) * 3 + std::size_t(k)],
                    latin[std::size_t(y * kWidth + x) * 3 + std::size_t(k)])
                    << "at " << x << "," << y;
}

// Rich text lays a line out as one label a word, side by side: the line's words are drawn at one
// size, one after the other, as the same line drawn as one label.
TEST_F(FramePictureTest, TheWordsOfALineOfRichTextShareOneSize)
{
    ASSERT_TRUE(folder.ok());
    const std::vector<uint8_t> whole = pixelsOf({ run("Attack speed: 42", 4) }, "whole.png");
    const std::vector<uint8_t> runs
        = pixelsOf({ run("Attack", 4), run(" ", 76), run("speed:", 88), run(" ", 160), run("42", 172) }, "runs.png");
    EXPECT_GT(ink(whole), 100);
    EXPECT_EQ(runs, whole);
}

// A label's text takes its node's scale: drawn at half the size with half the scale, and not at
// all when the node is scaled to nothing (a pop-up before its timeline grows it).
TEST_F(FramePictureTest, ALabelIsDrawnAtTheScaleOfItsNode)
{
    ASSERT_TRUE(folder.ok());
    auto scaled = [](const std::string& text, float scale, float fontSize) {
        RenderRecord label = run(text, 4);
        label.font_size = fontSize;
        label.size = Size(float(text.size()) * fontSize / 2, fontSize * 1.25f);
        label.transform = Mat4::translation(4, 8) * Mat4::affine(scale, 0, 0, scale, 0, 0);
        return label;
    };
    const std::vector<uint8_t> half = pixelsOf({ scaled("Iron ore", 0.5f, 24) }, "half.png");
    const std::vector<uint8_t> small = pixelsOf({ scaled("Iron ore", 1, 12) }, "small.png");
    EXPECT_GT(ink(small), 20);
    EXPECT_EQ(half, small);
    EXPECT_EQ(ink(pixelsOf({ scaled("Iron ore", 0, 24) }, "none.png")), 0);
}

// A label drawn on the lines the engine broke it into: a text kept on one line in a box two lines
// high stays on one line, made smaller where the picture's font is wider; a broken one breaks
// where the engine broke it.
TEST_F(FramePictureTest, ALabelKeepsTheLinesTheEngineGaveIt)
{
    ASSERT_TRUE(folder.ok());
    RenderRecord label = run("Iron ore and copper ore", 4);
    label.font_size = 20;
    label.size = Size(120, 48);
    label.transform = Mat4::translation(4, 0);
    label.text_lines = { label.detail };
    const std::vector<uint8_t> pixels = pixelsOf({ label }, "one-line.png");
    ASSERT_EQ(pixels.size(), std::size_t(kWidth * kHeight * 3));
    EXPECT_GT(ink(pixels), 20);
    const std::vector<uint8_t> below(pixels.begin() + 28 * kWidth * 3, pixels.end());
    EXPECT_EQ(ink(below), 0) << "drawn on a second line";
    // Where the engine broke the text, there and only there.
    label.text_lines = { "Iron ore", "and copper ore" };
    const std::vector<uint8_t> two = pixelsOf({ label }, "two-lines.png");
    EXPECT_GT(ink(std::vector<uint8_t>(two.begin() + 28 * kWidth * 3, two.end())), 20) << "no second line";
}

// A stand-in image is as opaque as the node drawing it: what lies under it does not show through.
TEST_F(FramePictureTest, AStandInCoversWhatLiesUnderIt)
{
    ASSERT_TRUE(folder.ok());
    RenderRecord under;
    under.type = "LayerColor";
    under.detail = "rect";
    under.size = Size(kWidth, kHeight);
    RenderRecord image;
    image.type = "Sprite";
    image.detail = "image/ui/panel.png";
    image.size = Size(kWidth, kHeight);
    const std::vector<uint8_t> alone = pixelsOf({ image }, "alone.png");
    const std::vector<uint8_t> over = pixelsOf({ under, image }, "over.png");
    ASSERT_EQ(alone.size(), over.size());
    ASSERT_FALSE(alone.empty());
    // A pixel inside the box, clear of its outline and its name.
    const std::size_t at = (std::size_t(kHeight - 10) * kWidth + kWidth / 2) * 3;
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(over[at + k], alone[at + k]);
}

} // namespace
