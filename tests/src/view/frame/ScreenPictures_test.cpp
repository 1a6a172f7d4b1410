// One picture of every screen there is, for a reviewer to open: they are written into "pictures/"
// in the folder the tests run in. Only their being whole PNG images of the window's size is checked.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ScreenPictures.h"
#include "support/screendriver.h"

namespace
{

class ScreenPicturesTest : public testing_support::GameScreenFixture
{
protected:
    void TearDown() override
    {
        ScreenPictures::setFolder("");
        GameScreenFixture::TearDown();
    }
    static void expectPicture(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0;
        ASSERT_TRUE(engine::readImageSize(bytes.data(), bytes.size(), &w, &h)) << path;
        EXPECT_EQ(w, 750) << path;
        EXPECT_EQ(h, 1334) << path;
        EXPECT_GT(bytes.size(), 2000u) << path << " is more than a header";
    }
    // Whether the picture holds more than one colour: something was drawn.
    static bool drawn(const std::string& path)
    {
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return false;
        image.format = PNG_FORMAT_RGB;
        std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            return false;
        for (std::size_t i = 3; i < pixels.size(); ++i)
            if (pixels[i] != pixels[i % 3])
                return true;
        return false;
    }
};

TEST_F(ScreenPicturesTest, EveryScreenIsPictured)
{
    ASSERT_TRUE(ScreenPictures::setFolder("pictures"));
    startGame();
    frames(1);
    seconds(1.1f); // the start screen's picture
    // The hub's bar with something to show.
    MyPlayer* hero = GameController::singleton()->getMyPlayer();
    ASSERT_NE(hero, nullptr);
    hero->setGold(1250);
    hero->setDiamond(36);
    hero->setLevel(7);
    hero->setExp(hero->getNextLevelExp() * 2 / 3);
    GameController::singleton()->setFunctionUnlock(10, true);
    struct Step {
        const char* message;
        std::map<std::string, std::string> payload;
    };
    const Step steps[] = { { "C_GOTO_CREATE", { { "delay", "0" } } }, { "C_GOTO_MAIN", { { "from", "camp" } } },
        { "C_GOTO_CAMP", { { "from", "main" } } }, { "C_GOTO_LOBBY", {} }, { "C_GOTO_DLC", {} },
        { "C_FINISH_TOWER", { { "endless", "0" } } }, { "C_FINISH_TOWER", { { "endless", "1" } } } };
    for (const Step& s : steps) {
        post(s.message, payload(s.payload));
        seconds(1.2f);
    }
    MessageView::showWithConfirmCancel(
        "Your last climb is not over.\nGo back into the tower?", "", nullptr, nullptr, "", "", true);
    CongratulationView::singleton()->showWithAsset(GameAsset(ASSET_GOLD, 0, 120));
    seconds(0.5f);
    ASSERT_TRUE(ScreenPictures::takePicture("ui/window-2-1"));
    EXPECT_EQ(ScreenPictures::getCount(), 9);
    const char* names[] = { "001-ui-login", "002-ui-creat", "003-ui-main", "004-ui-camp", "005-ui-pet", "006-ui-dlc",
        "007-ui-done", "008-ui-done-albus", "009-ui-window-2-1" };
    for (const char* name : names)
        expectPicture(ScreenPictures::getFolder() + name + ".png");
}

// Screens left before their second is up are pictured as the next one comes.
TEST_F(ScreenPicturesTest, ScreensPassedQuicklyArePicturedToo)
{
    ASSERT_TRUE(ScreenPictures::setFolder("pictures/quick"));
    startGame();
    frames(1);
    for (const char* message : { "C_GOTO_DLC", "C_GOTO_LOBBY" }) {
        post(message);
        seconds(0.3f);
    }
    post("C_GOTO_CAMP", payload({ { "from", "lobby" } }));
    seconds(1.2f);
    EXPECT_EQ(ScreenPictures::getCount(), 4);
    for (const char* name : { "001-ui-login", "002-ui-dlc", "003-ui-pet", "004-ui-camp" })
        expectPicture(ScreenPictures::getFolder() + name + ".png");
}

// A notice that comes over a screen is answered before the screen is pictured.
TEST_F(ScreenPicturesTest, AScreenIsPicturedOnceTheNoticeOverItIsAnswered)
{
    ASSERT_TRUE(ScreenPictures::setFolder("pictures/notice"));
    startGame();
    seconds(1.1f);
    ASSERT_EQ(ScreenPictures::getCount(), 1);
    post("C_GOTO_CAMP", payload({ { "from", "main" } }));
    seconds(0.3f);
    MessageView* notice = MessageView::showWithClose("This game is for players aged 12 and over.", "", nullptr, "", true);
    ASSERT_NE(notice, nullptr);
    seconds(3.0f);
    EXPECT_EQ(ScreenPictures::getCount(), 1) << "pictured under the notice";
    notice->close();
    seconds(1.0f);
    EXPECT_EQ(ScreenPictures::getCount(), 2);
    expectPicture(ScreenPictures::getFolder() + "002-ui-camp.png");
}

// A screen whose scene goes before its second is up is pictured from the last frame of that scene,
// not from a frame of the next.
TEST_F(ScreenPicturesTest, AScreenLeftWithItsSceneIsPicturedAsItShowed)
{
    ASSERT_TRUE(ScreenPictures::setFolder("pictures/left"));
    startGame();
    seconds(0.3f);
    director->replaceScene(engine::Scene::create());
    director->mainLoop(0);
    director->mainLoop(0);
    EXPECT_EQ(ScreenPictures::getCount(), 1);
    GameView::destroySingleton();
    scene = GameView::createScene();
    root = GameView::singleton();
    director->replaceScene(scene);
    seconds(1.2f);
    EXPECT_EQ(ScreenPictures::getCount(), 2);
    for (const char* name : { "001-ui-login", "002-ui-login" }) {
        expectPicture(ScreenPictures::getFolder() + name + ".png");
        EXPECT_TRUE(drawn(ScreenPictures::getFolder() + name + ".png")) << name << " is one colour";
    }
}

} // namespace
