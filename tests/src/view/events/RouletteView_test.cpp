// The camp's two roulettes as a player meets them: opened from the roulette station with the real
// server's content, spun by taps on the draw button (the first diamond draw free, the others with
// the server's consent), the wheel turned to the drawn sector, the prize given once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/jni.h"
#include "mylib/common/jsonobject.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/Veil.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/platform/GameStat.h"
#include "src/view/town/CampView.h"
#include "src/view/town/DialogView.h"
#include "src/view/items/PropItem.h"
#include "src/view/events/RouletteView.h"
#include "support/hubscreens.h"

namespace
{

using Prize = RouletteWheel::ItemInfo;

// Fixture for both wheels. The panel is looked up afresh in the panel layer rather than kept, so a
// closed wheel reads as null instead of a stale pointer, and the analytics calls made during a
// draw end up in events.
class RouletteViewTest : public testing_support::HubScreenFixture
{
protected:
    void SetUp() override
    {
        HubScreenFixture::SetUp();
        // Stands in for the Java analytics method and flattens its arguments into one line:
        // strings are joined with a bar, a double is cut to an int and follows its own bar. The
        // arguments "Roulette_1", 3.0 and "" become "Roulette_1|3|", the trailing bar coming from
        // the empty string.
        engine::JniBridge::registerStaticMethod(kAnalyticsWrapperClass, "onCustomEvent",
            "(Ljava/lang/String;DLjava/lang/String;)V", [this](const std::vector<engine::JniValue>& args) {
                std::string line;
                for (const engine::JniValue& arg : args) {
                    if (const auto* text = std::get_if<std::string>(&arg))
                        line += (line.empty() ? "" : "|") + *text;
                    else if (const auto* number = std::get_if<double>(&arg))
                        line += "|" + std::to_string(int(*number));
                }
                events.push_back(line);
                return engine::JniValue();
            });
    }
    void TearDown() override
    {
        // The registered lambda holds this and writes to events, so it has to leave the bridge
        // before the fixture is destroyed; a later analytics call would otherwise write into a
        // dead object.
        engine::JniBridge::unregisterStaticMethod(
            kAnalyticsWrapperClass, "onCustomEvent", "(Ljava/lang/String;DLjava/lang/String;)V");
        HubScreenFixture::TearDown();
    }

    // The camp with the player signed in to the real server.
    CampView* campOnline()
    {
        // EXPECT is used here because gtest's ASSERT macros need a function returning void. A
        // failure does not stop the test at this point, so callers check the returned camp for
        // null before going on.
        goTo("C_GOTO_CAMP", "main");
        auto* camp = screen<CampView>();
        EXPECT_NE(camp, nullptr) << currentScreen();
        EXPECT_TRUE(signIn());
        return camp;
    }
    // Looks only at direct children of the panel layer and returns the first whose dynamic type
    // fits. Both wheels derive from RouletteWheel, so panel<RouletteWheel>() finds whichever of
    // them is open.
    template <class T> T* panel() const
    {
        for (engine::Node* child : root->getLayer(GAME_LAYER_PANEL)->getChildren())
            if (auto* view = dynamic_cast<T*>(child))
                return view;
        return nullptr;
    }
    // Opens a roulette from the station's choice: "roulette_button_1" the ticket wheel,
    // "roulette_button_2" the diamond wheel.
    template <class T> T* openRoulette(CampView* camp, const char* button)
    {
        // Two taps choose the wheel, then the server's reply is awaited, and half a second more
        // passes before the panel is looked up. The result can be null, which callers must check
        // before using it.
        EXPECT_TRUE(tap("roulette_sel_button", camp));
        EXPECT_TRUE(tap(button, camp));
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        seconds(0.5f);
        T* view = panel<T>();
        EXPECT_NE(view, nullptr);
        return view;
    }
    // Frames until the wheel stops; false when it still turns after 10 s.
    bool untilStopped()
    {
        // 600 frames stand for the 10 seconds, so a frame is a sixtieth of a second. A missing
        // panel also counts as stopped: true does not prove that the wheel is still open.
        for (int i = 0; i < 600; ++i) {
            auto* wheel = panel<RouletteWheel>();
            if (!wheel || !wheel->isSpinning())
                return true;
            frames(1);
        }
        return false;
    }
    bool answered()
    {
        const bool ok = testing_support::PumpUntilAnswered();
        frames(1);
        return ok;
    }
    std::string costText() const
    {
        auto* wheel = panel<RouletteWheel>();
        // With no wheel or no label the placeholder text is returned, so a comparison fails with a
        // readable message instead of crashing on a null pointer.
        return wheel && wheel->getCostLabel() ? wheel->getCostLabel()->getString() : std::string("(no panel)");
    }
    bool drawEnabled() const
    {
        auto* wheel = panel<RouletteWheel>();
        return wheel && wheel->getOkButton() && wheel->getOkButton()->isEnabled();
    }
    // What the player holds of the asset's kind.
    int holding(const GameAsset& asset) const
    {
        // Items are counted by id, gold and diamonds from the purse. Another kind of asset reads
        // as 0, so a comparison before and after a draw says nothing about it.
        switch (asset.type) {
        case ASSET_GOLD: return hero->getGold();
        case ASSET_DIAMOND: return hero->getDiamond();
        case ASSET_ITEM: return hero->findItemCountWithID(asset.id);
        default: return 0;
        }
    }
    void giveTickets(int count)
    {
        Item* item = Item::createWithIDAndData(NewRouletteView::kTicketID, nullptr);
        ASSERT_NE(item, nullptr);
        item->setCount(count);
        hero->addNewItemToPackage(ASSET_OP_BUY_ITEM, item);
    }
    // The wheel's angle taken into 0..360.
    static float angleOf(engine::Node* wheel)
    {
        // fmod keeps the sign of its first argument, so a rotation of -390 gives -30, which the
        // next line lifts to 330.
        const float a = std::fmod(wheel->getRotation(), 360.0f);
        return a < 0 ? a + 360.0f : a;
    }
    // True when the wheel stands within 18 degrees of the sector's stop angle.
    static bool onSector(engine::Node* wheel, int index)
    {
        // Eight sectors take 45 degrees each and the stop angle falls as the index grows: 337.5
        // for index 0, 292.5 for index 1, 22.5 for index 7.
        float d = std::fabs(angleOf(wheel) - std::fmod(337.5f - 45.0f * float(index) + 360.0f, 360.0f));
        // Takes the shorter way round the circle: 350 against 22.5 differs by 327.5, which becomes
        // 32.5. The limit of 18 below stays inside the sector's half width of 22.5, and the extra
        // 0.01 absorbs float rounding.
        d = std::min(d, 360.0f - d);
        return d <= 18.01f;
    }

    // One flattened line for each analytics call, in the order they came, so back() is the latest.
    std::vector<std::string> events;
};

TEST(RouletteWheelDraw, RollsLandOnTheFirstPrizeWhoseRunningSumIsAbove)
{
    // The weights 1, 3, 0 give running sums 1, 4, 4. Roll 0 is below 1 and takes index 0; rolls 1
    // to 3 are below 4 and take index 1. The weightless third prize never raises the sum, so it
    // cannot be drawn, and roll 4, which no sum exceeds, is expected to give index 0.
    const std::vector<Prize> prizes = { { GameAsset(ASSET_GOLD, 0, 1), 1 }, { GameAsset(ASSET_GOLD, 0, 2), 3 },
        { GameAsset(ASSET_GOLD, 0, 3), 0 } };
    const struct {
        uint32_t roll;
        int index;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(RouletteWheel::prizeForRoll(prizes, c.roll), c.index) << c.roll;
}

TEST(RouletteWheelDraw, TheTurnEndsOnTheSectorWhateverTheStartAngle)
{
    // The start angles cover zero, a fraction, nearly a full turn, more than two turns and
    // negative rotations, since a wheel may begin from wherever it was left.
    for (float start : { 0.0f, 17.5f, 359.9f, 725.25f, -400.0f, -30.0f })
        for (int index = 0; index < RouletteWheel::kSectors; ++index)
            for (int jitter : { -18, 0, 18 }) {
                const float end = start + RouletteWheel::turnDegrees(index, start, 7, jitter);
                // turnDegrees gives a turn relative to the start, so the end angle less the stop
                // angle and the jitter must be a multiple of 360. For index 0 and jitter 18 the
                // wheel should end at 355.5 plus whole turns.
                float a = std::fmod(end - (337.5f - 45.0f * float(index)) - float(jitter), 360.0f);
                // Rounding can leave the remainder just under 360 instead of near 0; folding it
                // makes 359.999 count as an error of 0.001.
                a = std::min(std::fabs(a), 360.0f - std::fabs(a));
                EXPECT_LT(a, 0.01f) << start << " " << index << " " << jitter;
                EXPECT_GT(end - start, 360.0f * 5) << "at least five whole turns";
            }
}

TEST_F(RouletteViewTest, TheFirstDiamondDrawIsFreeAndTheNextNeedTheServersConsentAndDiamonds)
{
    CampView* camp = campOnline();
    ASSERT_NE(camp, nullptr);
    hero->setFreeSpinUsed(0);
    hero->setDiamond(100);
    auto* wheel = openRoulette<RouletteView>(camp, "roulette_button_2");
    ASSERT_NE(wheel, nullptr);
    ASSERT_EQ(wheel->getPrizes().size(), 8u) << "the server's eight prizes";
    EXPECT_EQ(wheel->getItemCell(0)->getAsset(), wheel->getPrizes()[0].asset);
    EXPECT_EQ(wheel->getDrawsDone(), 0);
    EXPECT_EQ(costText(), NewLocalStringMgr::singleton()->getString("useful_136"));
    EXPECT_TRUE(drawEnabled());

    // The free draw: nothing is sent, the flag is set, the wheel turns under the veil.
    listen("S_ROULETTE_REWARD", { "r", "cnt" });
    ASSERT_TRUE(tap("ok_button", wheel));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(hero->getFreeSpinUsed(), 1);
    ASSERT_TRUE(wheel->isSpinning());
    // Only the wheel's own bit is compared, so bits set in the mask for other reasons do not
    // disturb the check.
    EXPECT_EQ(Veil::singleton()->getMask() & RouletteWheel::kSpinVeilBit, RouletteWheel::kSpinVeilBit);
    ASSERT_TRUE(untilStopped());
    int index = wheel->getPrizeIndex();
    ASSERT_GE(index, 0);
    EXPECT_TRUE(wheel->getMark(index)->isVisible());
    EXPECT_TRUE(onSector(wheel->getRotateNode(), index)) << angleOf(wheel->getRotateNode()) << " for " << index;
    EXPECT_EQ(Veil::singleton()->getMask() & RouletteWheel::kSpinVeilBit, 0u);
    // The free draw is not counted among the draws done, so the first paid one still costs 10 x 0
    // + 50.
    EXPECT_EQ(costText(), "<sp=icon-6-2-1.png>50");
    // The drawn prize is random and may itself be diamonds, so its count is added to the expected
    // purse; nothing is taken for the free draw.
    EXPECT_EQ(hero->getDiamond(), 100 + (wheel->getPrizes()[index].asset.type == ASSET_DIAMOND
                                             ? wheel->getPrizes()[index].asset.count : 0));

    // A paid draw: the server consents with the draws done, 50 diamonds go, the prize comes.
    hero->setDiamond(1000);
    frames(1);
    ASSERT_TRUE(tap("ok_button", wheel));
    ASSERT_TRUE(answered());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "S_ROULETTE_REWARD r=0 cnt=0");
    ASSERT_TRUE(wheel->isSpinning());
    index = wheel->getPrizeIndex();
    const GameAsset prize = wheel->getPrizes()[index].asset;
    // Checked while the wheel still turns: the price and the prize are both booked when the draw
    // starts, not when it stops. From 1000 diamonds 50 go, and a prize of 20 diamonds would leave
    // 970.
    EXPECT_EQ(hero->getDiamond(), 950 + (prize.type == ASSET_DIAMOND ? prize.count : 0));
    ASSERT_TRUE(untilStopped());
    EXPECT_TRUE(onSector(wheel->getRotateNode(), index));
    EXPECT_EQ(wheel->getDrawsDone(), 1);
    EXPECT_EQ(costText(), "<sp=icon-6-2-1.png>60") << "10 x draws done + 50";

    // Too few diamonds: the cost in red and the button greyed; a tap asks nothing.
    hero->setDiamond(59);
    // The purse was changed directly, so the label and button are refreshed by hand. One draw done
    // makes the price 60, and 59 is the largest purse that falls short of it.
    wheel->updateCost(wheel->getDrawsDone());
    EXPECT_EQ(costText(), "<sp=icon-6-2-1.png><cr=230,65,5>60");
    EXPECT_FALSE(drawEnabled());
    clearMessages();
    // The result of the tap is left unchecked because the button is disabled. The wait that
    // follows gives a request sent by mistake time to be answered and recorded.
    tap("ok_button", wheel);
    ASSERT_TRUE(answered());
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(hero->getDiamond(), 59);
}

TEST_F(RouletteViewTest, AWheelWhosePrizesAllWeighNothingRefusesTheDrawInsteadOfDividingByZero)
{
    CampView* camp = campOnline();
    ASSERT_NE(camp, nullptr);
    hero->setFreeSpinUsed(0);
    // The server's content as the session hands it, with every weight 0.
    JsonObject reply;
    const char* text = R"({"r":0,"cnt":0,"lst":[{"t":1,"id":0,"n":100,"prob":0},{"t":2,"id":0,"n":5,"prob":0}]})";
    engine::Ref* payload = reply.parseJsonAsObject(text, -1);
    ASSERT_NE(payload, nullptr);
    // Posting the reply directly opens the wheel without asking the server, which allows content
    // with just two weightless prizes.
    post("S_ROULETTE_INFO", payload);
    engine::safeRelease(payload);
    seconds(0.5f);
    auto* wheel = panel<RouletteView>();
    ASSERT_NE(wheel, nullptr);
    ASSERT_EQ(wheel->getPrizes().size(), 2u);
    const int gold = hero->getGold();
    // The tap itself succeeds, as the button is enabled; the refusal comes from the draw. No spin
    // may start, the free draw must remain unused, and the last notice has to carry the text of
    // code 2.
    ASSERT_TRUE(tap("ok_button", wheel));
    EXPECT_FALSE(wheel->isSpinning());
    EXPECT_EQ(hero->getFreeSpinUsed(), 0) << "the free draw is kept";
    EXPECT_EQ(hero->getGold(), gold);
    const std::vector<std::string> shown = FloatMessage::singleton()->getNotices();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), codeText(2));
}

TEST_F(RouletteViewTest, ThePrizeOfADrawIsGivenOnceWhenTheWheelIsClosedWhileTurning)
{
    CampView* camp = campOnline();
    ASSERT_NE(camp, nullptr);
    hero->setFreeSpinUsed(0);
    auto* wheel = openRoulette<RouletteView>(camp, "roulette_button_2");
    ASSERT_NE(wheel, nullptr);
    const int gold = hero->getGold();
    const int diamonds = hero->getDiamond();
    ASSERT_TRUE(tap("ok_button", wheel));
    ASSERT_TRUE(wheel->isSpinning());
    const GameAsset prize = wheel->getPrizes()[wheel->getPrizeIndex()].asset;
    // The prize is already in the player's hands once the wheel turns, so the earlier holding is
    // worked backwards: 600 gold after a prize of 100 means 500 before.
    const int before = holding(prize) - prize.count;
    frames(20);
    // The back key during the turn: the wheel closes, the veil goes, the prize stays given.
    GameController::singleton()->setResponseBack(0);
    post("C_POPUP_BACK");
    seconds(1.0f);
    EXPECT_EQ(panel<RouletteView>(), nullptr);
    EXPECT_EQ(Veil::singleton()->getMask() & RouletteWheel::kSpinVeilBit, 0u);
    // The wait goes on after the panel has closed, so that a second grant arriving late would show
    // in the counts below.
    seconds(4.0f);
    EXPECT_EQ(holding(prize), before + prize.count) << "given once";
    if (prize.type != ASSET_GOLD)
        EXPECT_EQ(hero->getGold(), gold);
    if (prize.type != ASSET_DIAMOND)
        EXPECT_EQ(hero->getDiamond(), diamonds);
}

// The back key while a draw waits for the server's consent leaves the wheel open: the draw the
// server counted turns and its cost is paid; once it is over the back key closes the wheel.
TEST_F(RouletteViewTest, ADrawWaitingForItsConsentKeepsItsWheelThroughTheBackKey)
{
    CampView* camp = campOnline();
    ASSERT_NE(camp, nullptr);
    // With the free draw used up, the diamond wheel has to ask the server too, so both wheels pass
    // through the waiting state tested here.
    hero->setFreeSpinUsed(1);
    hero->setDiamond(1000);
    giveTickets(3);
    auto backKey = [this] {
        GameController::singleton()->setResponseBack(0);
        post("C_POPUP_BACK");
        frames(1);
    };
    for (bool tickets : { false, true }) {
        SCOPED_TRACE(tickets ? "ticket wheel" : "diamond wheel");
        // The two views are separate types, so the conditional needs both pointers cast to their
        // common base.
        RouletteWheel* wheel = tickets
            ? static_cast<RouletteWheel*>(openRoulette<NewRouletteView>(camp, "roulette_button_1"))
            : static_cast<RouletteWheel*>(openRoulette<RouletteView>(camp, "roulette_button_2"));
        ASSERT_NE(wheel, nullptr);
        const int diamonds = hero->getDiamond();
        const int held = hero->findItemCountWithID(NewRouletteView::kTicketID);
        // The tap and the key take no frame here: both come before the consent can.
        engine::Director::getInstance()->getEventDispatcher()->tap(
            1, testing_support::centreOf(wheel->getOkButton()));
        GameController::singleton()->setResponseBack(0);
        // The handler is called directly instead of posting the message, so it runs at once, while
        // the draw is still waiting for its answer.
        wheel->msg_C_POPUP_BACK(0, nullptr);
        EXPECT_NE(wheel->getRunningAnimation(), "close");
        ASSERT_TRUE(answered());
        EXPECT_EQ(panel<RouletteWheel>(), wheel);
        ASSERT_TRUE(wheel->isSpinning());
        const GameAsset prize = wheel->getPrizes()[std::size_t(wheel->getPrizeIndex())].asset;
        // A prize of the same kind as the price is taken off before comparing. The ticket price
        // comes with the server's reply, so only a drop is required; the diamond price is known to
        // be 50.
        if (tickets)
            EXPECT_LT(hero->findItemCountWithID(NewRouletteView::kTicketID)
                    - (prize.type == ASSET_ITEM && prize.id == NewRouletteView::kTicketID ? prize.count : 0),
                held);
        else
            EXPECT_EQ(hero->getDiamond() - (prize.type == ASSET_DIAMOND ? prize.count : 0), diamonds - 50);
        ASSERT_TRUE(untilStopped());
        backKey();
        seconds(1.0f);
        EXPECT_EQ(panel<RouletteWheel>(), nullptr);
    }
}

TEST_F(RouletteViewTest, TicketPrizesAreWonOnceEachWithTheServersConsentAndStayLocked)
{
    CampView* camp = campOnline();
    ASSERT_NE(camp, nullptr);
    giveTickets(3);
    auto* wheel = openRoulette<NewRouletteView>(camp, "roulette_button_1");
    ASSERT_NE(wheel, nullptr);
    ASSERT_EQ(wheel->getPrizes().size(), 8u);
    ASSERT_EQ(wheel->getCosts().size(), 8u);
    const int first = wheel->getCosts()[0];
    EXPECT_EQ(costText(), ResMgr::getAssetString(GameAsset(ASSET_ITEM, NewRouletteView::kTicketID, first), 0.4f) + "\n");
    EXPECT_TRUE(drawEnabled());
    for (int i = 0; i < RouletteWheel::kSectors; ++i)
        EXPECT_FALSE(wheel->getLockNode(i)->isVisible()) << i;

    // A draw: the request names the roulette and the prizes won; the reply's cost goes; the prize
    // is locked and counted.
    listen("S_NEW_ROULETTE_REWARD", { "r", "c" });
    ASSERT_TRUE(tap("ok_button", wheel));
    ASSERT_TRUE(answered());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "S_NEW_ROULETTE_REWARD r=0 c=" + std::to_string(first));
    ASSERT_TRUE(wheel->isSpinning());
    const int won = wheel->getPrizeIndex();
    const GameAsset prize = wheel->getPrizes()[won].asset;
    ASSERT_TRUE(untilStopped());
    EXPECT_TRUE(onSector(wheel->getRotateNode(), won));
    EXPECT_TRUE(wheel->getMark(won)->isVisible());
    EXPECT_TRUE(wheel->getLockNode(won)->isVisible());
    EXPECT_EQ(hero->getRouletteRewardCount(), 1);
    EXPECT_EQ(hero->findItemCountWithID(NewRouletteView::kTicketID), 3 - first);
    EXPECT_GE(holding(prize), prize.count);
    ASSERT_FALSE(events.empty());
    // The event's name carries the number of prizes won so far, including this one, and its value
    // is the sector's index.
    EXPECT_EQ(events.back(), "Roulette_1|" + std::to_string(won) + "|");

    // Reopened, the won prize keeps its lock and weighs nothing; the next draw is the second.
    ASSERT_TRUE(tap("close_button", wheel));
    seconds(1.0f);
    // The old panel must be gone before reopening, because the lookup returns the first match and
    // could hand back the closing one.
    ASSERT_EQ(panel<NewRouletteView>(), nullptr);
    wheel = openRoulette<NewRouletteView>(camp, "roulette_button_1");
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->getLockNode(won)->isVisible());
    // A weight of 0 adds nothing to the running sum, which is what keeps a won prize from being
    // drawn again.
    EXPECT_EQ(wheel->getPrizes()[won].weight, 0);

    // Closed while turning: the prize is locked and counted all the same, so the server and the
    // player agree on the next draw.
    clearMessages();
    ASSERT_TRUE(tap("ok_button", wheel));
    ASSERT_TRUE(answered());
    ASSERT_EQ(messages().size(), 1u);
    // Only the start of the line is compared, since the price after it depends on which draw this
    // is.
    EXPECT_EQ(messages()[0].find("S_NEW_ROULETTE_REWARD r=0"), 0u) << messages()[0];
    const int second = wheel->getPrizeIndex();
    EXPECT_NE(second, won);
    // A response level of 0 means no view has answered the back key yet; a level left from an
    // earlier key press could make the wheel ignore this one.
    GameController::singleton()->setResponseBack(0);
    post("C_POPUP_BACK");
    seconds(1.0f);
    EXPECT_EQ(panel<NewRouletteView>(), nullptr);
    EXPECT_EQ(hero->getRouletteRewardCount(), 2);
    EXPECT_TRUE(hero->isGetRouletteReward(second));
    // Closing in the middle of the turn still reports the win, so the event for the second prize
    // is expected although the wheel never came to rest.
    EXPECT_EQ(events.back(), "Roulette_2|" + std::to_string(second) + "|");
    wheel = openRoulette<NewRouletteView>(camp, "roulette_button_1");
    ASSERT_NE(wheel, nullptr);
    giveTickets(10);
    // The tickets were added after the panel opened, so its price and button are refreshed before
    // the tap.
    wheel->updateTips();
    clearMessages();
    ASSERT_TRUE(tap("ok_button", wheel));
    ASSERT_TRUE(answered());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].find("S_NEW_ROULETTE_REWARD r=0"), 0u) << "the server counts what the player holds";
    ASSERT_TRUE(untilStopped());
    EXPECT_EQ(hero->getRouletteRewardCount(), 3);
}

TEST_F(RouletteViewTest, ShortTicketsGreyTheButtonAndAllPrizesWonShowTheirText)
{
    CampView* camp = campOnline();
    ASSERT_NE(camp, nullptr);
    auto* wheel = openRoulette<NewRouletteView>(camp, "roulette_button_1");
    ASSERT_NE(wheel, nullptr);
    const std::string cost
        = ResMgr::getAssetString(GameAsset(ASSET_ITEM, NewRouletteView::kTicketID, wheel->getCosts()[0]), 0.4f);
    // This test gives no tickets, so the price stands in red, and the colour is set back to the
    // default before the line break.
    EXPECT_EQ(costText(), "<cr=230,65,5>" + cost + "<cr=def>\n");
    EXPECT_FALSE(drawEnabled());

    for (int i = 0; i < RouletteWheel::kSectors; ++i)
        hero->setRouletteRewardLock(i);
    // The locks were set on the player directly, behind the panel's back; the refresh makes it
    // replace the price with the text of code 139 and disable the button.
    wheel->updateTips();
    EXPECT_EQ(costText(), codeText(139) + "\n");
    EXPECT_FALSE(drawEnabled());
}

TEST_F(RouletteViewTest, TouchingAPrizeShowsItsNameUntilTheTouchEnds)
{
    CampView* camp = campOnline();
    ASSERT_NE(camp, nullptr);
    auto* wheel = openRoulette<NewRouletteView>(camp, "roulette_button_1");
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(wheel->getBubble(), nullptr);
    const GameAsset asset = wheel->getPrizes()[0].asset;
    // The expected name is looked up among item templates by id, which makes sense only for a
    // prize that is an item.
    ASSERT_EQ(asset.type, ASSET_ITEM);
    auto* temp = EntityMgr::singleton()->getTemplate<ItemTemplate>(asset.id);
    ASSERT_NE(temp, nullptr);
    const engine::Vec2 at = testing_support::centreOf(wheel->getItemCell(0));
    // The touch is begun and ended in separate steps, because a tap would end it before the bubble
    // could be seen.
    director->getEventDispatcher()->touchBegan(1, at);
    frames(1);
    EXPECT_TRUE(wheel->getBubble()->isVisible());
    EXPECT_EQ(wheel->getBubble()->getContent()->getString(), temp->getBasicName());
    director->getEventDispatcher()->touchEnded(1, at);
    frames(1);
    EXPECT_FALSE(wheel->getBubble()->isVisible());
}

} // namespace
