/*
 * Checks how the hero's node turns the player's body values, equipment and costumes into skeleton
 * images, hidden slots, dyes and effect nodes, and which animations and sounds it plays. The
 * fixture gives the player a known, bare look, and place() builds a node from him and adds it to
 * the running scene. Later changes to the player reach that node through an equipment change
 * message, so the tests notify and then run a frame. Random choices are made predictable by
 * replacing the engine's random source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/seams.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/view/town/DialogView.h"
#include "src/view/tower/HeroNode.h"
#include "support/screendriver.h"

namespace
{

using testing_support::GameScreenFixture;

// The player's hero of the started game with body values (2, 3, 1, 1, 1, 1, 1) and nothing worn.
class HeroNodeTest : public GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        startGame();
        frames(1);
        player = GameController::singleton()->getMyPlayer();
        ASSERT_NE(player, nullptr);
        for (int slot = 0; slot < HeroNode::kEquipmentSlots; ++slot)
            player->removeEquipment(EquipType(slot));
        player->clearAllFashions();
        // The first value is the tens digit for the part groups, and the value at a group's own
        // index is the units digit: group 1 gives 2 x 10 + 3 = 23, group 2 gives 2 x 10 + 1 = 21.
        const int body[7] = { 2, 3, 1, 1, 1, 1, 1 };
        player->setBodySkins(body);
        player->setDirection(Direction::LEFT);
        player->setState(UnitState::STAND);
    }
    void TearDown() override
    {
        // The random source belongs to the engine, not to the fixture, so a draw fixed by one test
        // would otherwise carry over into the next. TearDown also runs after a failed assertion.
        engine::setRandomSource(nullptr);
        GameScreenFixture::TearDown();
    }
    Equipment* item(unsigned templateId)
    {
        engine::Dictionary* data = engine::Dictionary::create();
        // The template ID doubles as the item's own id, so two items of one template would share
        // it. The tests make at most one of each.
        data->setString("id", std::to_string(templateId));
        data->setString("lv", "1");
        auto* piece = dynamic_cast<Equipment*>(Item::createWithIDAndData(templateId, data));
        EXPECT_NE(piece, nullptr);
        EntityMgr::singleton()->addEntity(piece);
        return piece;
    }
    HeroNode* place()
    {
        HeroNode* node = HeroNode::createWithHero(player);
        EXPECT_NE(node, nullptr);
        director->getRunningScene()->addChild(node);
        return node;
    }
    // The image an attachment of the hero's model shows, "" for none.
    static std::string image(HeroNode* node, const char* slot, const char* attachment)
    {
        // An empty result means no attachment or no texture. A part that has been undressed is
        // different: it shows "image/empty.png".
        engine::SkeletonAttachment* a = node->getMainSkeleton()->getAttachment(slot, attachment);
        return a && a->getTexture() ? a->getTexture()->getPath() : std::string();
    }
    // A count and not a flag, because several pieces can hide the same slot, as the helmet and the
    // hood do with slot 12.
    static bool hidden(HeroNode* node, const char* slot) { return node->getMainSkeleton()->getSlotHideCount(slot) > 0; }

    MyPlayer* player = nullptr;
};

TEST_F(HeroNodeTest, TheBodyValuesChooseTheBodyParts)
{
    HeroNode* node = place();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getSkinFolder(), "avatar/");
    struct Case {
        const char* slot;
        const char* attachment;
        const char* shown;
    };
    // An image name is made of slot, three-digit value and attachment: slot 012 with value 23 and
    // attachment 01 shows "012-023-01.png".
    const Case cases[] = {
        { "001", "01", "avatar/001-001-01.png" }, // the base model
        { "012", "01", "avatar/012-023-01.png" }, // group 1: 2 x 10 + 3
        { "013", "01", "avatar/013-023-01.png" }, { "010", "01", "avatar/010-021-01.png" }, // groups 2 to 6: 2 x 10 + 1
        { "004", "02", "avatar/004-021-02.png" }, { "007", "01", "avatar/007-021-01.png" },
        { "006", "01", "avatar/006-021-01.png" }, // group 0, covered by no other group
    };
    for (const Case& c : cases)
        EXPECT_EQ(image(node, c.slot, c.attachment), c.shown) << c.slot;
    // The hero stands in the state the model gives him.
    EXPECT_EQ(node->getMainSkeleton()->getCurrent(0)->animation, "stand-1-3");
}

TEST_F(HeroNodeTest, EquipmentAndCostumesDressTheHero)
{
    player->addEquipment(item(100001), true); // a sword: its part, a trail on the hand
    player->addEquipment(item(120001), true); // a helmet hiding slot 12
    player->addFashion(player->getCurFashionPage(), item(140001)); // a dyed hood hiding 12 and 13
    struct Case {
        bool showFashion;
        const char* head;
        bool hairHidden;
        float dyeGreen;
    };
    // Without costumes the helmet shows in attachment 01, slot 13 stays in view and the hood's
    // attachment keeps the neutral green of 1. With costumes the hood shows in attachment 09,
    // hides slot 13 as well and is dyed to 60/255. The sword, its trail and the hidden slot 12 are
    // the same in both cases.
    const Case cases[] = {
        { false, "avatar/002-2001-01.png", false, 1.0f },
        { true, "avatar/002-3001-09.png", true, 60 / 255.0f },
    };
    for (const Case& c : cases) {
        player->setShowFashion(c.showFashion);
        HeroNode* node = place();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(image(node, "001", "01"), "avatar/001-1001-01.png");
        EXPECT_EQ(image(node, c.showFashion ? "002" : "002", c.showFashion ? "09" : "01"), c.head);
        EXPECT_TRUE(hidden(node, "012"));
        EXPECT_EQ(hidden(node, "013"), c.hairHidden);
        EXPECT_FLOAT_EQ(node->getMainSkeleton()->getAttachment("002", "09")->color.g, c.dyeGreen);
        ASSERT_EQ(node->getEffectPartNodes().size(), 1u);
        auto* trail = dynamic_cast<ViewNode*>(node->getEffectPartNodes()[0]);
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->getCCBFileName(), "ccb/object/fx/trail_white");
        EXPECT_EQ(trail->getParent(), node->getSlotNode("weapon"));
        node->removeFromParent();
    }
    // A costume on another page is not shown.
    player->setShowFashion(true);
    // Costumes stay switched on, so the page alone makes the helmet come back and slot 13
    // reappear.
    player->setCurFashionPage(player->getCurFashionPage() + 1);
    HeroNode* node = place();
    EXPECT_EQ(image(node, "002", "01"), "avatar/002-2001-01.png");
    EXPECT_FALSE(hidden(node, "013"));
}

TEST_F(HeroNodeTest, AnEquipmentChangeDressesTheHeroAgainFromScratch)
{
    player->addEquipment(item(100003), true); // an axe with two trail layouts
    player->addFashion(player->getCurFashionPage(), item(140001));
    player->setShowFashion(true);
    HeroNode* node = place();
    ASSERT_EQ(node->getEffectPartNodes().size(), 2u);
    EXPECT_TRUE(hidden(node, "013"));
    engine::Node* trail = node->getEffectPartNodes()[0];
    // Dressing again drops the old trail. The extra reference keeps the pointer valid, so that its
    // missing parent can be checked afterwards.
    trail->retain();

    // A message for another unit, or one without a change, leaves the hero as he is.
    post("C_EQUIPMENT_CHANGE", payload({ { "ik", std::to_string(player->getIndexKey() + 1) }, { "change", "1" } }));
    post("C_EQUIPMENT_CHANGE", payload({ { "ik", std::to_string(player->getIndexKey()) }, { "change", "0" } }));
    frames(1);
    EXPECT_EQ(node->getEffectPartNodes().size(), 2u);

    // Both changes come before the notification, because the node dresses from what the player has
    // when the message is handled.
    player->removeEquipment(EQUIP_WEAPON);
    player->setShowFashion(false);
    GameController::singleton()->notifyEquipmentChange(true);
    frames(1);
    EXPECT_TRUE(node->getEffectPartNodes().empty());
    EXPECT_EQ(trail->getParent(), nullptr);
    EXPECT_FALSE(hidden(node, "013"));
    EXPECT_FLOAT_EQ(node->getMainSkeleton()->getAttachment("002", "09")->color.g, 1);
    // The weapon slot shows the bare hand of the base model again, the hood's part the empty image.
    EXPECT_EQ(image(node, "001", "01"), "avatar/001-001-01.png");
    EXPECT_EQ(image(node, "001", "03"), "image/empty.png");
    EXPECT_EQ(image(node, "002", "09"), "image/empty.png");
    trail->release();

    // Off the scene the node hears nothing.
    node->retain();
    node->removeFromParent();
    player->addEquipment(item(100001), true);
    GameController::singleton()->notifyEquipmentChange(true);
    frames(1);
    EXPECT_TRUE(node->getEffectPartNodes().empty());
    node->release();
}

TEST_F(HeroNodeTest, AttacksAndRestsVaryAtRandomAndTheHeroLiesDown)
{
    HeroNode* node = place();
    player->setDirection(Direction::RIGHT);
    player->setState(UnitState::ATTACK);
    const uint32_t draws[] = { 4u, 7u };
    const char* attacks[] = { "attack-1-3", "attack-2-3" };
    for (int i = 0; i < 2; ++i) {
        uint32_t draw = draws[i];
        // The draw is captured by value because the source stays installed after this pass of the
        // loop, when the local variable is gone.
        engine::setRandomSource([draw] { return draw; });
        EXPECT_EQ(node->getAnimateWithState(), UnitAnimate(attacks[i], -1.0f));
    }
    player->setState(UnitState::STAND);
    for (uint32_t draw : { 0u, 1u, 2u }) {
        engine::setRandomSource([draw] { return draw; });
        node->relaxAnimate();
        // A draw of 0, 1 or 2 chooses rest 2, 3 or 4; stand-1 is the normal stance, to which the
        // hero is back after the 90 frames below.
        EXPECT_EQ(node->getMainSkeleton()->getCurrent(0)->animation, "stand-" + std::to_string(draw + 2) + "-3");
    }
    frames(90);
    EXPECT_EQ(node->getMainSkeleton()->getCurrent(0)->animation, "stand-1-3");
    // The state is still STAND here, so the thump plays an attack animation without the model
    // being in ATTACK.
    node->thumpAnimate();
    EXPECT_EQ(node->getMainSkeleton()->getCurrent(0)->animation, "attack-2-3");
    node->dieAnimate();
    // Death plays on track 3, not on track 0 like the stances and attacks. It then passes into a
    // loop, and the node stays in the scene.
    EXPECT_EQ(node->getMainSkeleton()->getCurrent(3)->animation, "death");
    seconds(1.5f);
    EXPECT_EQ(node->getMainSkeleton()->getCurrent(3)->animation, "deathloop");
    EXPECT_NE(node->getParent(), nullptr);
}

TEST_F(HeroNodeTest, AHitPlaysOneOfTheWeaponsHitSounds)
{
    HeroNode* node = place();
    auto hits = [] {
        int n = 0;
        // The prefix "media/sound/hit_" is 16 characters long, so other effects are not counted.
        for (auto& c : engine::AudioEngine::getInstance()->commands())
            n += c.op == "playEffect" && c.path.compare(0, 16, "media/sound/hit_") == 0;
        return n;
    };
    node->onAnimationEvent(2, "hit", 1, 0, "");
    EXPECT_EQ(hits(), 0); // no weapon
    player->addEquipment(item(100003), true); // two hit sounds
    // With two sounds to choose from, a draw of 1 takes the second. The recorded commands are
    // cleared first, so that the count covers this hit alone.
    engine::setRandomSource([] { return 1u; });
    engine::AudioEngine::getInstance()->clearCommands();
    node->onAnimationEvent(2, "hit", 1, 0, "");
    ASSERT_EQ(hits(), 1);
    EXPECT_EQ(engine::AudioEngine::getInstance()->commands().back().path, "media/sound/hit_axe2.wav");
    node->showPopupDialog("ha", 1);
    ASSERT_NE(node->getPopupDialog(), nullptr);
    EXPECT_EQ(node->getPopupDialog()->getPosition(), engine::Vec2(60, 150));
}

TEST_F(HeroNodeTest, AHeroOfAnotherPlayerIsDressedByTheCaller)
{
    HeroNode* node = HeroNode::createWithHero(nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getIndexKey(), 0u);
    EXPECT_TRUE(node->getChangedParts().empty());
    node->updateBaseSkin({ 1, 2, 1, 1, 1, 1, 1 });
    // The first entry is the weapon, which shows as part 1002. The entries of 0 and 999999 must
    // not disturb it, and the null list that follows must leave the hero dressed as he is.
    std::vector<unsigned> ids = { 100002, 0, 999999, 0, 0, 0, 0, 0, 0 };
    node->updateEquipmentsShowWithID(&ids);
    node->updateEquipmentsShowWithID(nullptr);
    EXPECT_EQ(image(node, "012", "01"), "avatar/012-012-01.png");
    EXPECT_EQ(image(node, "001", "02"), "avatar/001-1002-02.png");
    node->spineAnimate(0, "stand-1-2", true, 0);
    EXPECT_EQ(node->getMainSkeleton()->getCurrent(0)->animation, "stand-1-2");
}

} // namespace
