/*
 * Checks the ranking panel and the player details it opens, first against a server filled with
 * known roles and then with replies posted by hand. The view sizes its list to the total the
 * server names, fetches ten ranks at a time when a page is first shown, and reuses the same ten
 * cells for every page. Tab 1 ranks by floor and tab 0 by endless score, each with a list of its
 * own. The hand-made replies carry values outside their ranges, to show that these are bounded,
 * mended or ignored before they reach the lists and labels.
 */
#include "src/view/town/LeaderboardView.h"

#include <gtest/gtest.h>

#include <string>

#include "mylib/common/jsonobject.h"
#include "src/view/tower/HeroNode.h"
#include "support/panelfixture.h"

namespace
{

class LeaderboardViewTest : public testing_support::PanelFixture
{
protected:
    // Roles of other players: `climbers` on the floor ranking (floors 1 up to climbers) and the
    // first `endless` of them with an endless-mode best score.
    void addRanked(int climbers, int endless)
    {
        // Every value follows from i, so later checks can be worked out: role 2 has level 12,
        // 2,000 gold, floor 2 and an endless score of 1000.
        ASSERT_TRUE(server.store()->write([&](SqlConnection& sql) {
            for (int i = 1; i <= climbers; ++i) {
                // Pads to two digits: 2 becomes "102" and then "02". This holds up to 99 climbers.
                const std::string name = "Climber " + std::to_string(100 + i).substr(1);
                if (!sql.exec("INSERT INTO roles (name, lv, gold, mfl, endless_best, body, equip, fashion, down_code) "
                              "VALUES (?, ?, ?, ?, ?, '[1,2,3,4,5,6,7]', '[100001,0,0,0,0,0,0,0,0]', '[]', ?)",
                        { name, int64_t(10 + i), int64_t(1000 * i), int64_t(i), int64_t(i <= endless ? 500 * i : 0),
                            "code-" + std::to_string(i) }))
                    return false;
            }
            return true;
        }));
    }
    LeaderboardView* openBoard()
    {
        // Must come before the panel opens, because opening it already sends the first request.
        keep({ "S_LEADERBOARD", "S_LEADER_DETAIL" });
        auto* board = openPanel<LeaderboardView>("ccb/ui/leaderboard");
        if (board)
            pump();
        return board;
    }
    static std::string labelText(engine::Node* under, const char* name)
    {
        auto* label = dynamic_cast<engine::Label*>(testing_support::findNode(under, name));
        // Differs from an empty text, so a missing label is not taken for a blank one.
        return label ? label->getString() : std::string("<none>");
    }
    static bool shown(engine::Node* under, const std::string& name)
    {
        engine::Node* node = testing_support::findNode(under, name);
        return node && node->isVisible();
    }
    static int shownCells(engine::Node* board)
    {
        int n = 0;
        for (int j = 1; j <= 10; ++j)
            n += shown(board, "rank_" + std::to_string(j)) ? 1 : 0;
        return n;
    }
    // Builds a reply from JSON text, which keeps numbers and nested lists as the parser makes
    // them. Text that is no object adds a failure and gives null.
    static engine::Dictionary* rankingReply(const std::string& json)
    {
        JsonObject parser;
        engine::Ref* value = parser.parseJsonAsObject(json.data(), int(json.size()));
        EXPECT_NE(dynamic_cast<engine::Dictionary*>(value), nullptr) << json;
        // The parser hands over a reference; autorelease gives it up, so callers need not release
        // the reply.
        if (value)
            value->autorelease();
        return dynamic_cast<engine::Dictionary*>(value);
    }
};

// The view opens on tab 1 with one request for ranks 1 to 10, pages through 25 ranks (each page
// fetched once, wrapping at both ends), switches tabs and shows a ranked player's details.
TEST_F(LeaderboardViewTest, PagesThroughTheServersRankingsAndShowsAPlayer)
{
    enterRole();
    // With the player's own role on the floor ranking: 25 ranks.
    addRanked(24, 2);
    LeaderboardView* board = openBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(replies("S_LEADERBOARD"), 1u);
    EXPECT_EQ(board->getTab(), 1);
    EXPECT_EQ(board->getPage(), 0);
    // The list has room for all 25 ranks at once, although only the first ten have been fetched.
    ASSERT_EQ(board->getList(1).size(), 25u);
    EXPECT_EQ(shownCells(board), 10);
    engine::Node* first = testing_support::findNode(board, "rank_1");
    EXPECT_EQ(labelText(first, "rank"), "NO.1");
    // The highest floor comes first, and climber i stands on floor i.
    EXPECT_EQ(labelText(first, "name"), "Climber 24");
    EXPECT_EQ(labelText(first, "score"), "24");
    EXPECT_TRUE(shown(first, "endless"));
    EXPECT_EQ(labelText(board, "page"), "1 / 3");
    for (const char* flag : { "flag_1", "flag_2", "flag_3", "reward" })
        EXPECT_TRUE(shown(board, flag)) << flag;
    EXPECT_FALSE(shown(board, "empty"));

    ASSERT_TRUE(tap("right", board));
    pump();
    EXPECT_EQ(replies("S_LEADERBOARD"), 2u);
    // The first cell now shows the eleventh rank: cell names give the place on the page, not the
    // rank.
    EXPECT_EQ(labelText(testing_support::findNode(board, "rank_1"), "rank"), "NO.11");
    EXPECT_FALSE(shown(board, "flag_1"));
    ASSERT_TRUE(tap("right", board));
    pump();
    EXPECT_EQ(board->getPage(), 2);
    EXPECT_EQ(shownCells(board), 5);
    EXPECT_EQ(labelText(board, "page"), "3 / 3");
    // No pump() from here on: all three pages are loaded, so both wraps must work without the
    // server.
    ASSERT_TRUE(tap("right", board));
    EXPECT_EQ(board->getPage(), 0);
    ASSERT_TRUE(tap("left", board));
    EXPECT_EQ(board->getPage(), 2);
    EXPECT_EQ(replies("S_LEADERBOARD"), 3u) << "each page is fetched once";
    // Also catches a request that was sent but not answered yet, which the count of replies would
    // miss.
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);

    // Button names count from one and tabs from zero, so "tab_1" selects tab 0.
    ASSERT_TRUE(tap("tab_1", board));
    pump();
    EXPECT_EQ(board->getTab(), 0);
    EXPECT_EQ(replies("S_LEADERBOARD"), 4u);
    EXPECT_EQ(shownCells(board), 2);
    EXPECT_TRUE(shown(board, "flag_2"));
    // Only two roles have an endless score, so the third place has no flag even on the first page.
    EXPECT_FALSE(shown(board, "flag_3"));
    EXPECT_FALSE(shown(board, "reward"));
    EXPECT_FALSE(shown(testing_support::findNode(board, "rank_1"), "endless"));
    // Score 1000 (500 * 2) stands above 500.
    EXPECT_EQ(labelText(testing_support::findNode(board, "rank_1"), "name"), "Climber 02");

    ASSERT_TRUE(tap("control", testing_support::findNode(board, "rank_1")));
    pump();
    EXPECT_EQ(replies("S_LEADER_DETAIL"), 1u);
    auto* detail = onPanelLayer<LeaderboardDetail>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(labelText(detail, "name"), "Climber 02");
    EXPECT_EQ(labelText(detail, "level"), "12");
    EXPECT_EQ(labelText(detail, "gold"), "2,000");
    EXPECT_EQ(labelText(detail, "floor"), "2");
    ASSERT_NE(detail->getHeroNode(), nullptr);
    EXPECT_EQ(detail->getHeroNode()->getParent(), testing_support::findNode(detail, "hero"));
    EXPECT_EQ(detail->getEquipments()[0], 100001u);
    EXPECT_EQ(detail->getBody(), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7 }));

    // The detail answers the back key before the view.
    backKey();
    seconds(0.5f);
    EXPECT_EQ(onPanelLayer<LeaderboardDetail>(), nullptr);
    EXPECT_TRUE(board->isVisible());
}

// Replies from outside the ranges: a bad tab changes nothing, a huge total is cut to the bound,
// ranks outside the total are left out, malformed names are mended, a refusal only tells.
TEST_F(LeaderboardViewTest, RepliesOutsideTheirRangesAreRefusedOrBounded)
{
    // Without a network the lists stay empty until a reply is posted, so what they hold comes from
    // this test alone.
    netState = 0;
    LeaderboardView* board = openBoard();
    ASSERT_NE(board, nullptr);
    // Pasted into the JSON as they stand: two numbers outside the tabs and, with its quotes, a
    // string.
    for (const char* tab : { "5", "-1", "\"x\"" }) {
        post("S_LEADERBOARD",
            rankingReply(std::string(R"({"r":0,"tab":)") + tab
                + R"(,"start":1,"total":3,"lst":[{"r":1,"id":4,"n":"A","s":"9"}]})"));
        frames(1);
        EXPECT_TRUE(board->getList(0).empty()) << tab;
        EXPECT_TRUE(board->getList(1).empty()) << tab;
    }
    // The total is past what a signed 32-bit number holds. Ranks 0 and 1001 lie just outside the
    // bound, and the last id does not fit 32 bits, so it is expected as the largest unsigned
    // value, 4294967295.
    post("S_LEADERBOARD", rankingReply(R"({"r":0,"tab":1,"start":1,"total":4000000000,"lst":[
        {"r":1,"id":4,"n":"Bad \u00e9 name","s":"9"},{"r":0,"id":5,"n":"zero"},{"r":1001,"id":6,"n":"past"},
        {"r":2,"id":99999999999,"n":"big id"}]})"));
    frames(1);
    ASSERT_EQ(int(board->getList(1).size()), LeaderboardView::kRankBound);
    EXPECT_EQ(board->getList(1)[0].name, "Bad \xC3\xA9 name");
    EXPECT_EQ(board->getList(1)[0].rank, "NO.1");
    EXPECT_EQ(board->getList(1)[1].roleID, 4294967295u);
    // No row came for the third rank, so its entry is still unloaded; its cell shows with an empty
    // name.
    EXPECT_EQ(board->getList(1)[2].loadedTime, 0);
    EXPECT_EQ(labelText(board, "page"), "1 / 100");
    EXPECT_EQ(shownCells(board), 10);
    EXPECT_EQ(labelText(testing_support::findNode(board, "rank_3"), "name"), "");

    auto* raw = payload({ { "r", "0" }, { "tab", "0" }, { "start", "1" }, { "total", "1" } });
    // Built by hand, so that the malformed bytes reach the view without passing through the JSON
    // parser.
    engine::Array* rows = engine::Array::create();
    rows->addObject(
        payload({ { "r", "1" }, { "id", "8" }, { "n", "Split \xE2\x82 \xED\xA0\x80 x" }, { "s", "\xFF" } }));
    raw->setObject(rows, "lst");
    post("S_LEADERBOARD", raw);
    frames(1);
    ASSERT_EQ(board->getList(0).size(), 1u);
    // Each bad byte becomes one replacement character: two for the cut-off character, three for
    // the surrogate. The text around them stays.
    EXPECT_EQ(board->getList(0)[0].name, "Split \xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD x");
    EXPECT_EQ(board->getList(0)[0].score, "\xEF\xBF\xBD");

    post("S_LEADERBOARD", payload({ { "r", "5" } }));
    frames(1);
    ASSERT_FALSE(notices().empty());
    EXPECT_EQ(notices().back(), codeText(5));
    // The refusal leaves the list loaded before it untouched.
    EXPECT_EQ(int(board->getList(1).size()), LeaderboardView::kRankBound);
}

// The empty list shows its mark, an empty page label and page buttons that do nothing.
TEST_F(LeaderboardViewTest, AnEmptyListShowsItsMark)
{
    netState = 0;
    LeaderboardView* board = openBoard();
    ASSERT_NE(board, nullptr);
    post("S_LEADERBOARD", payload({ { "r", "0" }, { "tab", "1" }, { "start", "1" }, { "total", "0" } }));
    frames(1);
    EXPECT_TRUE(shown(board, "empty"));
    EXPECT_EQ(labelText(board, "page"), "");
    EXPECT_EQ(shownCells(board), 0);
    ASSERT_TRUE(tap("right", board));
    // With no pages there is nothing to wrap to, so the page must stay 0 and not become -1 or 1.
    EXPECT_EQ(board->getPage(), 0);
}

// The details: the floor is clamped to 1..100, gold is grouped, costumes replace only their
// places.
TEST_F(LeaderboardViewTest, DetailsClampTheFloorAndLayCostumesOverEquipment)
{
    auto* detail = openPanel<LeaderboardDetail>("ccb/object/window-8-1");
    ASSERT_NE(detail, nullptr);
    struct Case {
        const char* fl;
        const char* shown;
    };
    for (const Case& c : { Case { "0", "1" }, Case { "250", "100" }, Case { "37", "37" } }) {
        detail->updateWithData(payload({ { "name", "P" }, { "fl", c.fl }, { "g", "1234567" },
            { "eq", "[1,2,3,4,5,6,7,8,9]" }, { "fa", "[0,5001,0,0,0,0,0,0,0]" }, { "bo", "[3,1]" } }));
        EXPECT_EQ(labelText(detail, "floor"), c.shown) << c.fl;
    }
    EXPECT_EQ(labelText(detail, "gold"), "1,234,567");
    // A zero in "fa" means no costume in that place, so only the second entry changes, from 2 to
    // 5001.
    EXPECT_EQ(detail->getEquipments(), (std::vector<unsigned> { 1, 5001, 3, 4, 5, 6, 7, 8, 9 }));
    // A body list that is too short is filled with zeros up to its seven places.
    EXPECT_EQ(detail->getBody(), (std::vector<int> { 3, 1, 0, 0, 0, 0, 0 }));
    // After three updates there is still one hero: each update replaces the old one.
    EXPECT_EQ(testing_support::findNode(detail, "hero")->getChildrenCount(), 1u);

    detail->updateWithData(payload({ { "eq", "not json" } }));
    // Unreadable equipment gives nine empty places; the values of the update before must not
    // remain.
    EXPECT_EQ(detail->getEquipments(), std::vector<unsigned>(9, 0u));
}

// A ranked player's body values at the ends of their range dress the hero without overflow.
TEST_F(LeaderboardViewTest, HugeBodyValuesOfARankedPlayerDressTheHero)
{
    auto* detail = openPanel<LeaderboardDetail>("ccb/object/window-8-1");
    ASSERT_NE(detail, nullptr);
    // The ends of the signed 32-bit range: adding to or negating such a value would overflow.
    for (const char* body : { "[2147483647,2147483647,2147483647,2147483647,2147483647,2147483647,2147483647]",
             "[-2147483648,-2147483648,2147483647,-1,0,1,2147483647]" }) {
        SCOPED_TRACE(body);
        detail->updateWithData(payload({ { "name", "P" }, { "bo", body } }));
        frames(1);
        EXPECT_EQ(detail->getBody().size(), 7u);
        EXPECT_EQ(testing_support::findNode(detail, "hero")->getChildrenCount(), 1u);
    }
}

} // namespace
