/*
 * Builds BackView screens inside a running game, posts the events they listen to, and reads back
 * labels, badges, sounds, notices and pop-ups after some frames have passed. BackViewTest loads
 * two small layouts that it writes to a temporary folder, so a bar with and without a diamond
 * label can be compared. HubBaseTest loads the hub's own layout and covers news replies, obtained
 * assets, rewarded ads and mail. Both fixtures start the game first and then fetch the player,
 * whose setters change the model without a redraw; the screen catches up when the matching event
 * is posted and a frame has run.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio.h"
#include "engine/httpclient.h"
#include "engine/seams.h"
#include "mylib/component/FanNode.h"
#include "mylib/component/RichLabel.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"
#include "src/view/frame/BackView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/items/PropItem.h"
#include "support/gameserver.h"
#include "support/screendriver.h"
#include "support/tempfolder.h"

namespace
{

class BackViewLoader : public ViewNodeLoader
{
public:
    // The parent and the reader are ignored. The view goes back autoreleased, so whoever wants to
    // keep it has to retain it, as adding it to a parent does.
    engine::Node* createNode(engine::Node*, engine::LayoutReader*) override
    {
        auto* view = new BackView();
        view->init();
        view->autorelease();
        return view;
    }
};

// Gives the JSON for a bar under a BackView root. The member names are the ones the view binds its
// labels, roots and buttons to, so a renamed entry here leaves that part unbound.
std::string barLayout(bool withDiamonds)
{
    // The fragment carries its own trailing comma, so the children list stays valid JSON whether
    // it is inserted or left empty.
    std::string diamonds = withDiamonds ? R"({"class": "Label", "member": {"name": "diamond_label"}},)" : "";
    return R"({"root": {"class": "BackView", "properties": [{"name": "contentSize", "type": "size", "value": [750, 1334]}],
      "children": [{"class": "Label", "member": {"name": "gold_label"}}, )"
        + diamonds + R"(
        {"class": "Label", "member": {"name": "level_label"}},
        {"class": "Node", "member": {"name": "exp_bar_root"},
         "properties": [{"name": "contentSize", "type": "size", "value": [80, 80]}]},
        {"class": "Node", "member": {"name": "crystal_root"}},
        {"file": "ccb/ui/button-1", "member": {"name": "level_button"}},
        {"file": "ccb/ui/button-1", "member": {"name": "first_button"}},
        {"file": "ccb/ui/button-1", "member": {"name": "_mowang_button"}}]}})";
}

class BackViewTest : public testing_support::GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(_temp.path(), true);
        // Both layouts have to be on disk before open() asks for them by their path without the
        // extension.
        _temp.write("ccb/test/bar.json", barLayout(true));
        _temp.write("ccb/test/bar-no-diamonds.json", barLayout(false));
        startGame();
        frames(1);
        // The name has to equal the "class" of the root in barLayout, or the layout would not be
        // built through this loader.
        engine::NodeLoaderLibrary::getInstance()->registerNodeLoader("BackView", createLoader<BackViewLoader>());
        hero = GameController::singleton()->getMyPlayer();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use hero
        // without a check of their own.
        ASSERT_NE(hero, nullptr);
    }
    // Puts the layout on the screen layer and runs one frame, so that the view has been live for a
    // frame before a test reads it or posts to it.
    BackView* open(const char* file)
    {
        auto* view = dynamic_cast<BackView*>(ViewNode::createFromCCB(file, nullptr));
        EXPECT_NE(view, nullptr);
        root->addSubView(view, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        frames(1);
        return view;
    }
    // Reads the flag of the "news" child, not of the button. The child is dereferenced directly,
    // so the button's layout must contain one.
    static bool badge(RichButton* button) { return testing_support::findNode(button, "news")->isVisible(); }

    MyPlayer* hero = nullptr;
    testing_support::TempFolder _temp { testing_support::TempFolder::kNoUse };
};

TEST_F(BackViewTest, TopBarFollowsTheGoldDiamondsLevelAndExperience)
{
    // Set before the bar exists and followed by no event: the first two checks prove that opening
    // alone fills the labels from the player.
    hero->setGold(50);
    hero->setDiamond(7);
    BackView* bar = open("ccb/test/bar");
    EXPECT_EQ(bar->getGoldLabel()->getString(), "50");
    EXPECT_EQ(bar->getDiamondLabel()->getString(), "7");
    ASSERT_NE(bar->getExpRing(), nullptr);

    struct Case {
        int gold, diamonds, level, exp;
        const char* gold_shown;
        uint8_t gold_blue; // white 255, red 0
    };
    // From 50 the gold drops to 0 and turns red, then rises to 1 and must turn white again. The
    // last row keeps the gold and moves the diamonds alone, from 9 to 12.
    const Case cases[] = { { 0, 9, 3, 0, "0", 0 }, { 1, 9, 4, 0, "1", 255 }, { 1, 12, 4, 0, "1", 255 } };
    for (const Case& c : cases) {
        hero->setGold(c.gold);
        hero->setDiamond(c.diamonds);
        hero->setLevel(c.level);
        post("C_PLAYER_ASSET_CHANGE");
        // The numbers roll to their new value, so a check after a single frame could catch one in
        // between. Half a second lets them arrive.
        seconds(0.5f);
        EXPECT_EQ(bar->getGoldLabel()->getString(), c.gold_shown);
        EXPECT_EQ(bar->getGoldLabel()->getColor().b, c.gold_blue);
        EXPECT_EQ(bar->getDiamondLabel()->getString(), std::to_string(c.diamonds));
        EXPECT_EQ(bar->getLevelLabel()->getString(), std::to_string(c.level));
    }
    const int next = hero->getNextLevelExp();
    // Without a positive requirement for the next level there is no ratio to take, and the
    // division below would fail on zero.
    if (next > 0) {
        hero->setExp(next / 2);
        post("C_PLAYER_ATTRIB_CHANGE");
        frames(1);
        // The ring works in whole thousandths, cut off before scaling. With next = 7 and 3
        // experience, 3000 / 7 gives 428, so the angle is 154.08 rather than the exact 154.29; the
        // tolerance of 0.01 tells the two apart. The 64-bit product keeps large requirements from
        // overflowing.
        EXPECT_NEAR(bar->getExpRing()->getFillAngle(), 360.0f * float(int64_t(next / 2) * 1000 / next) / 1000, 0.01f);
    }

    // Without a diamond label the numbers are not rolled; the level still is.
    BackView* plain = open("ccb/test/bar-no-diamonds");
    // The player had 1 gold when this bar opened, so 99 could reach its label only through the
    // event below.
    hero->setGold(99);
    hero->setLevel(6);
    post("C_PLAYER_ASSET_CHANGE");
    seconds(0.5f);
    EXPECT_NE(plain->getGoldLabel()->getString(), "99");
    EXPECT_EQ(plain->getLevelLabel()->getString(), "6");
}

TEST_F(BackViewTest, NewsBadgesFollowTheNewsReply)
{
    BackView* bar = open("ccb/test/bar");
    RichButton* fund = bar->getButton("level_button");
    RichButton* gift = bar->getButton("first_button");
    RichButton* pass = bar->getButton("_mowang_button");
    ASSERT_TRUE(fund && gift && pass);
    // The keys map to the buttons as "nbp" to the battle pass, "lvf" to the level fund and "isf"
    // to the first gift. Two are lit and one is not, so a swapped pair that includes the gift
    // shows up.
    post("S_CHECK_NEWS", payload({ { "nbp", "1" }, { "lvf", "1" }, { "isf", "0" } }));
    frames(1);
    EXPECT_TRUE(badge(pass));
    EXPECT_TRUE(badge(fund));
    EXPECT_FALSE(badge(gift));
    // An absent "nbp" leaves the battle pass's badge; absent "lvf" and "isf" read as false.
    post("S_CHECK_NEWS", payload({ { "isf", "1" } }));
    frames(1);
    // Still lit from the first reply, while the other two have changed places.
    EXPECT_TRUE(badge(pass));
    EXPECT_FALSE(badge(fund));
    EXPECT_TRUE(badge(gift));

    // The payload is empty: the event itself hides the whole button, even though its badge was lit
    // a moment ago.
    post("S_FIRST_IAP_GIFT", payload({}));
    frames(1);
    EXPECT_FALSE(gift->isVisible());
}

} // namespace

namespace
{

using testing_support::GameScreenFixture;

// The full-screen base as the hub's layout carries it.
class HubBaseTest : public GameScreenFixture
{
protected:
    // Registers no loader of its own, unlike BackViewTest, so the hub is built by whatever loaders
    // the started game has in place.
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        startGame();
        frames(1);
        hero = GameController::singleton()->getMyPlayer();
        ASSERT_NE(hero, nullptr);
    }
    BackView* openHub()
    {
        // The cast accepts any root derived from BackView, so the tests reach the shared base
        // through the real hub.
        auto* hub = dynamic_cast<BackView*>(ViewNode::createFromCCB("ccb/ui/main", nullptr));
        EXPECT_NE(hub, nullptr);
        if (hub) {
            hub->setPosition(root->getCenter());
            root->addSubView(hub, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        }
        // Gives the hub a frame in the tree before the caller posts events or reads its buttons.
        frames(1);
        return hub;
    }
    // The sounds played since the last call, by path.
    std::vector<std::string> soundsPlayed()
    {
        // Reading empties the engine's command log, so two calls in a row never report the same
        // sound twice. A test that wants a clean start calls this once and drops the result.
        std::vector<std::string> played;
        engine::AudioEngine* audio = engine::AudioEngine::getInstance();
        for (const auto& command : audio->commands())
            if (command.op == "playEffect")
                played.push_back(command.path);
        audio->clearCommands();
        return played;
    }
    // Matches a part of the path, so callers can leave out the folder and the extension.
    static bool played(const std::vector<std::string>& sounds, const std::string& name)
    {
        for (const std::string& s : sounds)
            if (s.find(name) != std::string::npos)
                return true;
        return false;
    }
    // A shipped consumable template of the quality or above (below when `below`).
    static unsigned itemOfQuality(int quality, bool below)
    {
        // Takes the first match in the order of the template table and returns its key, or 0 when
        // nothing fits, which callers assert against. With quality 4, `below` picks 3 or less and
        // its absence picks 4 or more, so the two calls can't return the same item.
        for (const auto& entry : EntityMgr::singleton()->getTemplates("ItemTemplate")) {
            auto* tmpl = dynamic_cast<ItemTemplate*>(entry.second);
            if (tmpl && !tmpl->isEquipment() && (below ? tmpl->getQuality() < quality : tmpl->getQuality() >= quality))
                return entry.first;
        }
        return 0;
    }
    static engine::Dictionary* assetDict(int type, unsigned id, int count)
    {
        return ResMgr::genDictionaryWithAsset(GameAsset(type, id, count));
    }

    static bool badge(RichButton* button) { return testing_support::findNode(button, "news")->isVisible(); }

    MyPlayer* hero = nullptr;
};

TEST_F(HubBaseTest, TheHubsLayoutCarriesTheWholeBar)
{
    BackView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    // Names the missing button on failure and goes on, so one run reports every gap in the layout.
    for (const char* name : { "setting_button", "buygold_button", "ad_button", "mission_button", "fashion_button",
             "_mowang_button", "level_button", "first_button" })
        EXPECT_NE(hub->getButton(name), nullptr) << name;
    EXPECT_NE(hub->getGoldLabel(), nullptr);
    EXPECT_NE(hub->getDiamondLabel(), nullptr);
    EXPECT_NE(hub->getLevelLabel(), nullptr);
    EXPECT_NE(hub->getExpRing(), nullptr);
    EXPECT_NE(hub->getWindowRoot(), nullptr);
    EXPECT_FALSE(member("crystal", hub)->isVisible());
    EXPECT_FALSE(hub->getButton("mission_button")->isVisible());
    // No interstitial is ready with the base plugin: no ad button.
    EXPECT_FALSE(hub->getButton("ad_button")->isVisible());
    // The costume button follows its game function.
    EXPECT_FALSE(hub->getButton("fashion_button")->isVisible());
    // Setting the unlock changes the stored state; the button is compared with it when the event
    // arrives, so both steps are needed before the frame.
    GameController::singleton()->setFunctionUnlock(10, true);
    post("C_FUNCTION_UNLOCK");
    frames(1);
    EXPECT_TRUE(hub->getButton("fashion_button")->isVisible());

    // The mission button without a story task only tells why; the costume panel is made once.
    hub->getButton("mission_button")->setVisible(true);
    FloatMessage::singleton()->getNotices();
    ASSERT_TRUE(tap("mission_button", hub));
    EXPECT_EQ(FloatMessage::singleton()->getNotices().size(), 1u);
}

TEST_F(HubBaseTest, TheBarFollowsTheServersNewsReply)
{
    testing_support::LoopbackGameServer server;
    // Everything below talks to this local server, so its address has to be set before the first
    // request goes out.
    ASSERT_TRUE(server.start());
    GameSession::singleton()->setServerURL(server.url());
    hero->setName("Hero");
    hero->setLevel(12);
    GamePlugin::singleton()->setUserID("user-1");
    GamePlugin::singleton()->setUserToken("login-token-1");
    // Listening starts before the requests are sent, since a reply that arrives earlier would not
    // be recorded. Each message is kept as its name followed by the listed keys, such as
    // "S_ENTER_GAME r=0 rid=...".
    listen("S_ENTER_GAME", { "r", "rid" });
    listen("S_CHECK_NEWS", { "nbp", "lvf", "isf" });
    GameSession::sendCheckAccount();
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    BackView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    GameSession::singleton()->sendEnterGame(false, false, 0);
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    // The account check's login may have entered the game already: each entry answers alike.
    ASSERT_GE(messages().size(), 1u);
    const std::string entry = messages().back();
    // Sixteen characters cover the twelve of the name, a space and "r=0", which is the start of a
    // successful entry.
    EXPECT_EQ(entry.substr(0, 16), "S_ENTER_GAME r=0");
    const std::size_t rid = entry.find("rid=");
    ASSERT_NE(rid, std::string::npos);
    // Skips the four characters of "rid="; stoul stops at the first non-digit, so text after the
    // number does no harm. The player needs this role before the news request.
    hero->setRoleID(unsigned(std::stoul(entry.substr(rid + 4))));
    ASSERT_GT(hero->getRoleID(), 0u);

    // Counted just before the request, so the check below proves that exactly one message came
    // back for it, however many entries were recorded earlier.
    const std::size_t entries = messages().size();
    GameSession::singleton()->sendCheckNews(true, true, true, true, 0);
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    ASSERT_EQ(messages().size(), entries + 1);
    const std::string& news = messages().back();
    auto flag = [&news](const char* key) { return news.find(std::string(key) + "=1") != std::string::npos; };
    // This flag must be set for the new role. The other two may take either value; their badges
    // just have to agree with the reply.
    EXPECT_TRUE(flag("isf")) << news;
    EXPECT_EQ(badge(hub->getButton("first_button")), flag("isf")) << news;
    EXPECT_EQ(badge(hub->getButton("level_button")), flag("lvf")) << news;
    BattlePass* pass = GameController::singleton()->getBattlePass();
    // The pass badge has a second cause: a newly finished task lights it even when the reply says
    // no. There may be no pass at all, hence the null check.
    EXPECT_EQ(badge(hub->getButton("_mowang_button")), flag("nbp") || (pass && pass->hasNewFinTask())) << news;
    // Runs before the local server leaves scope, so the client is gone by the time its server is
    // destroyed.
    engine::HttpClient::destroyInstance();
}

TEST_F(HubBaseTest, WhatIsObtainedSoundsShakesAndPopsUp)
{
    BackView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    // Drops the sounds made while the hub opened, so they aren't counted for the first row.
    soundsPlayed();
    struct Base {
        const char* exp;
        const char* gold;
        const char* diamond;
        bool coins;
    };
    // Experience alone is silent; diamonds or gold alone each bring the coin sound.
    const Base bases[] = { { "30", "0", "0", false }, { "0", "0", "5", true }, { "0", "12", "0", true } };
    for (const Base& b : bases) {
        post("C_OBTAIN_BASE_ASSET", payload({ { "exp", b.exp }, { "gold", b.gold }, { "diamond", b.diamond } }));
        frames(1);
        EXPECT_EQ(played(soundsPlayed(), "ui-010"), b.coins) << b.exp << " " << b.gold << " " << b.diamond;
    }

    // Three important items arrive 0.8 s apart, each with a shake.
    const unsigned rare = itemOfQuality(4, false), plain = itemOfQuality(4, true);
    ASSERT_NE(rare, 0u);
    ASSERT_NE(plain, 0u);
    engine::Array* list = engine::Array::create();
    for (int i = 0; i < 3; ++i)
        list->addObject(assetDict(ASSET_ITEM, rare, 1));
    engine::Dictionary* assets = engine::Dictionary::create();
    assets->setObject(list, "as");
    post("C_OBTAIN_ASSETS", assets);
    std::vector<int> shakes;
    // At 60 frames a second 0.8 s is 48 frames, so the shakes are due near frames 48, 96 and 144.
    // Running on to 200 would also reveal a fourth at the same pace.
    for (int frame = 0; frame < 200; ++frame) {
        frames(1);
        if (played(soundsPlayed(), "object-1-2"))
            shakes.push_back(frame);
    }
    // Has to stop the test on a mismatch, because the loop below indexes three entries.
    ASSERT_EQ(shakes.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(shakes[std::size_t(i)], 48 * (i + 1), 2) << i;

    // An important item pops up 0.3 s after its shake; a plain one at once.
    struct Found {
        unsigned id;
        bool shake;
        int frames_to_show;
    };
    // The rare item's 19 frames are 0.3 s, or 18 frames, plus the one in which the event is
    // handled.
    const Found found[] = { { plain, false, 1 }, { rare, true, 19 } };
    for (const Found& f : found) {
        // Starts each row with a new pop-up, so a name left by the previous item can't satisfy the
        // check.
        CongratulationView::destroySingleton();
        Item* item = Item::createWithIDAndData(f.id, nullptr);
        ASSERT_NE(item, nullptr);
        // The event carries just the index key, so the item has to be found in EntityMgr when the
        // hub handles it.
        ASSERT_TRUE(EntityMgr::singleton()->addEntity(item));
        engine::Dictionary* got = engine::Dictionary::create();
        got->setString("ik", std::to_string(item->getIndexKey()));
        post("C_OBTAIN_ITEM", got);
        frames(1);
        EXPECT_EQ(played(soundsPlayed(), "object-1-2"), f.shake) << f.id;
        engine::Label* name = CongratulationView::singleton()->getItemName();
        ASSERT_NE(name, nullptr);
        // One frame has already run for the sound check; for the plain item this adds none.
        frames(f.frames_to_show - 1);
        EXPECT_EQ(name->getString(), item->getDisplayName()) << f.id;
    }

    // The level-up sound takes its variant from the random source.
    for (uint32_t draw : { 0u, 1u }) {
        // The draw is captured by value, as the source outlives the statement that installs it. A
        // draw of 0 selects "levelup-1" and 1 selects "levelup-2".
        engine::setRandomSource([draw] { return draw; });
        post("C_PLAYER_LEVEL_UP");
        frames(1);
        EXPECT_TRUE(played(soundsPlayed(), draw ? "levelup-2" : "levelup-1")) << draw;
    }
    // Takes the fixed draw away again, so it doesn't leak into later tests.
    engine::setRandomSource(nullptr);
}

// The pop-up shows the icon of what was obtained and takes no touches; an important item whose
// screen closes before its pop-up lets the item go with the screen.
TEST_F(HubBaseTest, ThePopUpShowsTheIconAndAScreenClosedEarlyLetsTheItemGo)
{
    BackView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    const unsigned rare = itemOfQuality(4, false), plain = itemOfQuality(4, true);
    ASSERT_NE(rare, 0u);
    // A plain item is used because its pop-up needs no wait: one frame after the event the icon
    // can be read.
    Item* item = Item::createWithIDAndData(plain, nullptr);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(EntityMgr::singleton()->addEntity(item));
    engine::Dictionary* got = engine::Dictionary::create();
    got->setString("ik", std::to_string(item->getIndexKey()));
    post("C_OBTAIN_ITEM", got);
    frames(1);
    PropItem* icon = CongratulationView::singleton()->getItemIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getItemIK(), item->getIndexKey());
    EXPECT_FALSE(icon->isEnabled());
    post("C_OBTAIN_ASSET", [] {
        engine::Dictionary* dict = engine::Dictionary::create();
        dict->setObject(ResMgr::genDictionaryWithAsset(GameAsset(ASSET_GOLD, 0, 40)), "ga");
        return dict;
    }());
    frames(1);
    // The icon pointer was fetched for the item before, so this also shows that the same node is
    // reused for an asset that is no item.
    EXPECT_EQ(icon->getAsset(), GameAsset(ASSET_GOLD, 0, 40));

    Item* found = Item::createWithIDAndData(rare, nullptr);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(EntityMgr::singleton()->addEntity(found));
    // Lets references that end with the frame go before the count is taken; otherwise the baseline
    // could be too high.
    frames(1);
    const unsigned held = found->getReferenceCount();
    engine::Dictionary* important = engine::Dictionary::create();
    important->setString("ik", std::to_string(found->getIndexKey()));
    post("C_OBTAIN_ITEM", important);
    // Two frames are well short of the 18 the pop-up waits, so the item must still be held by the
    // pending step.
    frames(2);
    EXPECT_GT(found->getReferenceCount(), held) << "the pop-up waits with the item";
    root->removeAllSubViews(GAME_LAYER_SCREEN);
    // Longer than the whole wait, so a step that survived the closed screen would have run by now.
    // The count returning to the baseline shows that nothing kept the item.
    frames(30);
    EXPECT_EQ(found->getReferenceCount(), held);
}

TEST_F(HubBaseTest, TheRewardedAdAsksThenGrants)
{
    openHub();
    struct Reward {
        int mode;
        GameAsset asset;
    };
    // Mode 1 is worth 40 diamonds, modes 0 and 2 are worth 30; the steps below rely on the first
    // two.
    const Reward rewards[] = { { 1, GameAsset(ASSET_DIAMOND, 0, 40) }, { 0, GameAsset(ASSET_DIAMOND, 0, 30) },
        { 2, GameAsset(ASSET_DIAMOND, 0, 30) } };
    for (const Reward& r : rewards)
        EXPECT_EQ(BackView::adReward(r.mode), r.asset) << r.mode;

    // A refused ad request only tells why.
    const std::size_t messageViews = layerSize(GAME_LAYER_MESSAGE);
    // A result other than 0 is a refusal: one notice appears and the message layer doesn't grow.
    post("S_AD_INFO", payload({ { "r", "5" } }));
    frames(1);
    EXPECT_EQ(layerSize(GAME_LAYER_MESSAGE), messageViews);
    EXPECT_EQ(FloatMessage::singleton()->getNotices().size(), 1u);

    // A box asks; confirming it after a newer request was sent shows code 3 and no ad.
    const int count = GameController::singleton()->getAdRequestCount();
    // The reply's count is one ahead of the session's, which makes it belong to another request
    // than the current one. The box still opens; the mismatch matters on confirming.
    post("S_AD_INFO", payload({ { "r", "0" }, { "mode", "0" }, { "cnt", std::to_string(count + 1) } }));
    frames(1);
    MessageView* box = nullptr;
    // Keeps the first MessageView found and passes over children of other types.
    for (engine::Node* child : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
        box = box ? box : dynamic_cast<MessageView*>(child);
    ASSERT_NE(box, nullptr);
    RichLabel* content = box->getContentLabel();
    ASSERT_NE(content, nullptr);
    // The text names the reward of mode 0, which is 30.
    EXPECT_NE(content->getString().find("30"), std::string::npos) << content->getString();
    // The refusal above has already left a notice, so the check compares with this count instead
    // of a fixed number.
    const std::size_t notices = FloatMessage::singleton()->getNotices().size();
    ASSERT_TRUE(tap("confirm", box));
    seconds(0.5f);
    const std::vector<std::string> after = FloatMessage::singleton()->getNotices();
    ASSERT_EQ(after.size(), notices + 1);
    EXPECT_EQ(after.back(), NewLocalStringMgr::singleton()->getStringWithCode(3));

    // The finished ad grants its reward.
    hero->setDiamond(5);
    post("S_AD_FINISH", payload({ { "mode", "1" } }));
    frames(1);
    // The 5 diamonds set above plus the 40 of mode 1.
    EXPECT_EQ(hero->getDiamond(), 45);
}

TEST_F(HubBaseTest, MailContentWithoutContentOpensNothing)
{
    openHub();
    // The hub may have panels of its own, so the layer's size is compared with this start value.
    const std::size_t panels = layerSize(GAME_LAYER_PANEL);
    post("S_GET_MAIL_CONTENT", payload({ { "r", "2" } }));
    frames(1);
    EXPECT_EQ(FloatMessage::singleton()->getNotices().size(), 1u);
    post("S_GET_MAIL_CONTENT", payload({ { "r", "0" } }));
    frames(1);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), panels);
    // Still the one notice from the refused request: a successful reply without content is passed
    // over silently.
    EXPECT_EQ(FloatMessage::singleton()->getNotices().size(), 1u);
}

} // namespace
