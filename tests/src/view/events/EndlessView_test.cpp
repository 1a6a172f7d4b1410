#include "src/view/events/EndlessView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/httpclient.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/Package.h"
#include "src/view/town/LeaderboardView.h"
#include "support/panelfixture.h"
#include "support/templates.h"

namespace
{

constexpr unsigned kKey = 610001;
// Endless-mode items, and an item of the bag that is none.
constexpr unsigned kFlasks[] = { 400001, 400002, 400003, 400020 };
constexpr unsigned kOre = 400030;
constexpr unsigned kSpirit = 130003;

class EndlessViewTest : public testing_support::PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (HasFatalFailure())
            return;
        player->clearAllItemsInPackage();
        player->clearEndlessRewards();
        player->setPackPage(2);
        for (int slot = 0; slot < 9; ++slot)
            player->removeEquipment(EquipType(slot));
        // The panels open over the hub, not over the start screen and its login.
        root->removeAllSubViews(GAME_LAYER_SCREEN);
        frames(1);
    }
    Item* give(unsigned id, int count = 1)
    {
        Item* item = testing_support::makeTestItem(id, count);
        EXPECT_NE(item, nullptr) << id;
        return item ? player->addNewItemToPackage(ASSET_OP_NONE, item) : nullptr;
    }
    // Pieces the hero can wear now, one of each slot, the spirit left out, in id order.
    std::vector<unsigned> wearablePieces() const
    {
        std::vector<unsigned> ids;
        std::vector<EquipType> slots;
        for (const auto& entry : EntityMgr::singleton()->getTemplates("ItemTemplate")) {
            auto* temp = dynamic_cast<EquipmentTemplate*>(entry.second);
            if (!temp || temp->isFashion() || int(temp->getType()) == 32
                || temp->getLevelRequirement() > player->getLevel()
                || std::find(slots.begin(), slots.end(), temp->getEquipType()) != slots.end())
                continue;
            slots.push_back(temp->getEquipType());
            ids.push_back(entry.first);
        }
        return ids;
    }
    Item* wear(unsigned id)
    {
        Item* piece = give(id);
        EXPECT_NE(piece, nullptr) << id;
        if (piece)
            EXPECT_EQ(GameController::singleton()->feedbackUseItem(piece->getIndexKey(), nullptr), 0) << id;
        return piece;
    }
    int inBag(unsigned id) const { return player->getPackage()->findItemNumberWithID(id); }
    EndlessReadyView* readyPanel() const
    {
        return dynamic_cast<EndlessReadyView*>(root->getFirstSubView(GAME_LAYER_SCREEN));
    }
    // The preparation panel as the entry panel opens it, on the grid's first bag page.
    EndlessReadyView* openReady()
    {
        auto* entry = openPanel<EndlessEntryView>("ccb/ui/albus-entry");
        if (!entry || !tap("entry_ok", entry))
            return nullptr;
        seconds(0.5f);
        EndlessReadyView* ready = readyPanel();
        EXPECT_NE(ready, nullptr);
        if (ready)
            tap(ready->getItemView()->getPageButton(1));
        return ready;
    }
    // The templates the grid shows on its current page.
    static std::vector<unsigned> shownIDs(ItemView* grid)
    {
        std::vector<unsigned> ids;
        for (int slot = 0; slot < 20; ++slot)
            if (PropItem* cell = grid->getCell(slot))
                if (Item* item = EntityMgr::singleton()->getEntity<Item>(cell->getItemIK()))
                    ids.push_back(item->getTemplateID());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void dropOnCells(EndlessReadyView* ready, unsigned ik)
    {
        dragTo(ready->getItemView()->findCellWithIK(ik), testing_support::centreOf(member("drop_item_root", ready)));
    }
    unsigned cellKey(EndlessReadyView* ready, int slot) { return ready->getCell(slot)->getItemIK(); }
    static std::string labelOf(engine::Node* under, const char* name)
    {
        auto* label = dynamic_cast<engine::Label*>(testing_support::findNode(under, name));
        return label ? label->getString() : std::string("<none>");
    }
    static bool shown(engine::Node* under, const std::string& name)
    {
        engine::Node* node = testing_support::findNode(under, name);
        return node && node->isVisible();
    }
    std::size_t noticesWith(const std::string& part) const
    {
        const std::vector<std::string> all = notices();
        return std::size_t(std::count_if(
            all.begin(), all.end(), [&part](const std::string& n) { return n.find(part) != std::string::npos; }));
    }
};

// Pending rewards come first: the action hands them over and opens nothing, even with a key in the
// bag; the next press opens the preparation panel. Without a key the press only tells.
TEST_F(EndlessViewTest, TheEntryHandsOverPendingRewardsBeforeItOpensThePreparation)
{
    auto* entry = openPanel<EndlessEntryView>("ccb/ui/albus-entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(labelOf(entry, "cost_label"), "x0");
    ASSERT_TRUE(tap("entry_ok", entry));
    EXPECT_EQ(noticesWith(codeText(285)), 1u);
    EXPECT_EQ(readyPanel(), nullptr);

    player->setEndlessHigh(4321);
    give(kKey, 2);
    for (unsigned id : { kFlasks[0], kFlasks[1] })
        player->addEndlessReward(testing_support::makeTestItem(id, 1));
    entry->updateContent();
    EXPECT_EQ(labelOf(entry, "cost_label"), "x2");
    EXPECT_EQ(labelOf(entry, "score_label"), "4321");
    EXPECT_FALSE(shown(entry, "cost_root"));
    EXPECT_TRUE(shown(entry, "reward_label"));
    EXPECT_NE(labelOf(entry, "reward_label").find('2'), std::string::npos);

    listen("C_PACKAGE_CHANGE");
    ASSERT_TRUE(tap("entry_ok", entry));
    EXPECT_TRUE(player->getEndlessRewards().empty());
    EXPECT_EQ(inBag(kFlasks[0]), 1);
    EXPECT_EQ(inBag(kFlasks[1]), 1);
    EXPECT_EQ(noticesWith(text("useful_047").substr(0, 8)), 2u);
    EXPECT_TRUE(shown(entry, "cost_root"));
    EXPECT_FALSE(shown(entry, "reward_label"));
    frames(1);
    EXPECT_FALSE(messages().empty()) << "the bag change is announced";
    EXPECT_EQ(readyPanel(), nullptr);

    ASSERT_TRUE(tap("entry_ok", entry));
    seconds(0.5f);
    EXPECT_NE(readyPanel(), nullptr);
    EXPECT_EQ(onPanelLayer<EndlessEntryView>(), nullptr) << "the entry closes behind the preparation";
}

// A full bag keeps the rewards pending.
TEST_F(EndlessViewTest, PendingRewardsStayWhileTheBagIsFull)
{
    player->setPackPage(1);
    while (!player->isPackageFull())
        ASSERT_NE(give(kOre, 99), nullptr);
    player->addEndlessReward(testing_support::makeTestItem(kFlasks[0], 1));
    auto* entry = openPanel<EndlessEntryView>("ccb/ui/albus-entry");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(tap("entry_ok", entry));
    EXPECT_EQ(player->getEndlessRewards().size(), 1u);
    EXPECT_EQ(noticesWith(codeText(200)), 1u);
    backKey();
    seconds(0.5f);
    EXPECT_EQ(onPanelLayer<EndlessEntryView>(), nullptr);
}

// Items go into the cells by kind; a fourth item replaces the third and goes back to the grid;
// the spirit takes its own cell; an item dragged out onto the bag's area returns to the grid. The
// grid lists only endless-mode items, also after a change of the bag (it once grew to the whole
// bag then, offering items the run refuses).
TEST_F(EndlessViewTest, TheCellsTakeItemsByKindAndTheGridKeepsToEndlessItems)
{
    give(kKey);
    give(kOre);
    std::vector<unsigned> flasks;
    for (unsigned id : kFlasks)
        flasks.push_back(give(id)->getIndexKey());
    Item* spirit = give(kSpirit);
    ASSERT_NE(spirit, nullptr);
    EndlessReadyView* ready = openReady();
    ASSERT_NE(ready, nullptr);
    ItemView* grid = ready->getItemView();
    EXPECT_EQ(shownIDs(grid), std::vector<unsigned>(std::begin(kFlasks), std::end(kFlasks)));

    for (int k = 0; k < 3; ++k)
        dropOnCells(ready, flasks[std::size_t(k)]);
    EXPECT_EQ(cellKey(ready, EndlessReadyView::ITEM_1), flasks[0]);
    EXPECT_EQ(cellKey(ready, EndlessReadyView::ITEM_1 + 2), flasks[2]);
    EXPECT_TRUE(ready->getCell(EndlessReadyView::ITEM_1 + 2)->isVisible());
    EXPECT_EQ(grid->findCellWithIK(flasks[2]), nullptr);
    dropOnCells(ready, flasks[3]);
    EXPECT_EQ(cellKey(ready, EndlessReadyView::ITEM_1 + 2), flasks[3]);
    EXPECT_NE(grid->findCellWithIK(flasks[2]), nullptr);
    EXPECT_FALSE(member("drop_item_root", ready)->isVisible());

    // The spirit is no endless-mode item: here it reaches the grid's list as a worn piece would.
    std::vector<unsigned> list = grid->getItemIKs();
    list.push_back(spirit->getIndexKey());
    grid->setItemIKs(list);
    grid->updateItems();
    dropOnCells(ready, spirit->getIndexKey());
    EXPECT_EQ(cellKey(ready, EndlessReadyView::SPIRIT), spirit->getIndexKey());
    EXPECT_EQ(cellKey(ready, EndlessReadyView::EQUIP_1), 0u);

    // The bag changes: the list is rebuilt from the endless-mode items that no cell holds.
    post("C_PACKAGE_CHANGE");
    frames(1);
    ASSERT_TRUE(tap(grid->getPageButton(1)));
    EXPECT_EQ(shownIDs(grid), std::vector<unsigned>({ kFlasks[2] }));

    // Out of a cell onto the bag's area: back in the grid, selected there.
    dragTo(ready->getCell(EndlessReadyView::ITEM_1), testing_support::centreOf(member("drop_pack_root", ready)));
    EXPECT_EQ(cellKey(ready, EndlessReadyView::ITEM_1), 0u);
    EXPECT_FALSE(ready->getCell(EndlessReadyView::ITEM_1)->isVisible());
    EXPECT_NE(grid->findCellWithIK(flasks[0]), nullptr);
    EXPECT_EQ(grid->getSelectItemIK(), flasks[0]);
    // Dropped anywhere else, it stays in its cell.
    dragTo(ready->getCell(EndlessReadyView::ITEM_1 + 1), testing_support::centreOf(member("title", ready)));
    EXPECT_EQ(cellKey(ready, EndlessReadyView::ITEM_1 + 1), flasks[1]);
    EXPECT_TRUE(ready->getCell(EndlessReadyView::ITEM_1 + 1)->isVisible());
    EXPECT_FALSE(DragView::singleton()->getDragItem());

    // Closed by the back key.
    backKey();
    seconds(0.5f);
    EXPECT_EQ(readyPanel(), nullptr);
}

// The server consents: the panel posts the run with the chosen keys and map 10001 (no equipment),
// the root view takes the key and the chosen item and opens the tower. Without network, or on a
// refusal, nothing starts.
TEST_F(EndlessViewTest, ARunStartsOnTheServersConsentWithTheChosenItems)
{
    enterRole();
    root->removeAllSubViews(GAME_LAYER_SCREEN);
    give(kKey, 2);
    const unsigned flask = give(kFlasks[0], 3)->getIndexKey();
    EndlessReadyView* ready = openReady();
    ASSERT_NE(ready, nullptr);
    dropOnCells(ready, flask);
    ASSERT_EQ(cellKey(ready, EndlessReadyView::ITEM_1), flask);
    keep({ "S_REQUEST_ENDLESS" });
    listen("C_GOTO_TOWER", { "map", "first", "endless" });

    netState = 0;
    ASSERT_TRUE(tap("ready_ok", ready));
    pump();
    EXPECT_EQ(replies("S_REQUEST_ENDLESS"), 0u);
    ASSERT_EQ(layerSize(GAME_LAYER_MESSAGE), 1u);
    root->removeAllSubViews(GAME_LAYER_MESSAGE);

    netState = 1;
    ASSERT_TRUE(tap("ready_ok", ready));
    pump();
    EXPECT_EQ(replies("S_REQUEST_ENDLESS"), 1u);
    frames(1);
    EXPECT_EQ(messages(), std::vector<std::string>({ "C_GOTO_TOWER map=10001 first=1 endless=1" }));
    seconds(0.5f);
    // The run's hero is a fresh one that carries the chosen stack.
    EXPECT_TRUE(GameController::singleton()->isInEndlessMap());
    MyPlayer* runner = GameController::singleton()->getMyPlayer();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->getPackage()->findItemNumberWithID(kFlasks[0]), 3);
    EXPECT_EQ(currentScreen(), "ccb/ui/tower");
}

// The back key or the close button while the run's request is out leaves the preparation open
// (both come before the answer can: the tap and the key take no frame here): the server's consent
// takes one of the day's entries, and the run it allows starts.
TEST_F(EndlessViewTest, ThePreparationWaitsForTheConsentOfItsRun)
{
    enterRole();
    root->removeAllSubViews(GAME_LAYER_SCREEN);
    give(kKey, 2);
    EndlessReadyView* ready = openReady();
    ASSERT_NE(ready, nullptr);
    keep({ "S_REQUEST_ENDLESS" });
    listen("C_GOTO_TOWER", { "map", "first", "endless" });
    auto touch = [this, ready](const char* name) {
        engine::Node* node = member(name, ready);
        ASSERT_NE(node, nullptr) << name;
        engine::Director::getInstance()->getEventDispatcher()->tap(1, testing_support::centreOf(node));
    };
    auto open = [this, ready] {
        return readyPanel() == ready && ready->isVisible() && ready->getRunningAnimation() != "close";
    };
    touch("ready_ok");
    GameController::singleton()->setResponseBack(0);
    ready->msg_C_COMMON_BACK(0, nullptr);
    EXPECT_TRUE(open()) << "the back key";
    touch("close_button");
    EXPECT_TRUE(open()) << "the close button";
    pump();
    frames(1);
    EXPECT_EQ(replies("S_REQUEST_ENDLESS"), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>({ "C_GOTO_TOWER map=10001 first=1 endless=1" }));
    seconds(0.5f);
    EXPECT_TRUE(GameController::singleton()->isInEndlessMap());
}

// With three pieces of equipment the map lies between 13001 and 13017; items and the spirit do not
// change it. The server's daily limit refuses with its code and the button stays on.
TEST_F(EndlessViewTest, EquipmentChoosesTheMapAndARefusalStartsNothing)
{
    enterRole();
    root->removeAllSubViews(GAME_LAYER_SCREEN);
    give(kKey, 9);
    const std::vector<unsigned> pieces = wearablePieces();
    ASSERT_GE(pieces.size(), 3u);
    std::vector<unsigned> keys;
    for (int k = 0; k < 3; ++k)
        keys.push_back(wear(pieces[std::size_t(k)])->getIndexKey());
    keys.push_back(give(kFlasks[1])->getIndexKey());
    EndlessReadyView* ready = openReady();
    ASSERT_NE(ready, nullptr);
    // The worn page offers the pieces, the bag page the item.
    dropOnCells(ready, keys[3]);
    ASSERT_TRUE(tap(ready->getItemView()->getPageButton(0)));
    for (int k = 0; k < 3; ++k)
        dropOnCells(ready, keys[std::size_t(k)]);
    EXPECT_EQ(ready->getCellKeys(), std::vector<unsigned>({ keys[0], keys[1], keys[2], keys[3], 0, 0, 0 }));
    EXPECT_EQ(ready->getItemView()->findCellWithIK(keys[0]), nullptr);

    keep({ "S_REQUEST_ENDLESS" });
    listen("C_GOTO_TOWER", { "map" });
    post("S_REQUEST_ENDLESS", payload({ { "r", "250" } }));
    frames(2);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(noticesWith(codeText(250)), 1u);
    EXPECT_TRUE(dynamic_cast<RichButton*>(member("ready_ok", ready))->isEnabled());

    ASSERT_TRUE(tap("ready_ok", ready));
    pump();
    frames(1);
    ASSERT_EQ(messages().size(), 1u);
    const int map = std::atoi(messages()[0].substr(std::string("C_GOTO_TOWER map=").size()).c_str());
    EXPECT_GE(map, 13001);
    EXPECT_LE(map, 13017);
    seconds(0.5f);
    EXPECT_EQ(currentScreen(), "ccb/ui/tower");
    // The run's hero wears the chosen pieces (worn pieces were once left behind).
    MyPlayer* runner = GameController::singleton()->getMyPlayer();
    for (int k = 0; k < 3; ++k) {
        bool worn = false;
        Item* piece = runner->findItemWithIK(keys[std::size_t(k)], &worn);
        ASSERT_NE(piece, nullptr) << k;
        EXPECT_TRUE(worn) << k;
        EXPECT_EQ(EntityMgr::singleton()->getEntity<Item>(keys[std::size_t(k)]), piece);
    }
}

// The leaderboard's reward button asks the server; the panel shows the player's tier and claims it
// once; the claim's rewards reach the player.
TEST_F(EndlessViewTest, RankRewardsOpenFromTheLeaderboardAndAreClaimed)
{
    enterRole();
    ASSERT_TRUE(server.store()->write([this](SqlConnection& sql) {
        return sql.exec("UPDATE roles SET endless_best = 900 WHERE role_id = ?", { int64_t(player->getRoleID()) });
    }));
    keep({ "S_LEADERBOARD", "S_EL_REWARD_INFO", "S_EL_REWARD_GET" });
    auto* board = openPanel<LeaderboardView>("ccb/ui/leaderboard");
    ASSERT_NE(board, nullptr);
    pump();
    ASSERT_TRUE(tap("reward", board));
    pump();
    EXPECT_EQ(replies("S_EL_REWARD_INFO"), 1u);
    auto* panel = onPanelLayer<EndlessRewardView>();
    ASSERT_NE(panel, nullptr);
    seconds(0.5f);
    EXPECT_EQ(labelOf(panel, "rank_label"), "1");
    EXPECT_TRUE(shown(panel, "item_root_1"));
    EXPECT_FALSE(shown(panel, "item_root_2"));
    ASSERT_EQ(panel->getClaimList().size(), 1u);
    EXPECT_EQ(panel->getClaimList()[0].type, ASSET_DIAMOND);
    EXPECT_EQ(panel->getClaimList()[0].count, 300);
    EXPECT_TRUE(dynamic_cast<RichButton*>(member("get_button", panel))->isEnabled());

    // Without network the claim opens the no-network box and sends nothing.
    netState = 0;
    const std::size_t boxes = layerSize(GAME_LAYER_MESSAGE);
    ASSERT_TRUE(tap("get_button", panel));
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    ASSERT_EQ(layerSize(GAME_LAYER_MESSAGE), boxes + 1);
    root->removeAllSubViews(GAME_LAYER_MESSAGE);
    frames(1);
    netState = 1;

    const int diamonds = player->getDiamond();
    ASSERT_TRUE(tap("get_button", panel));
    pump();
    seconds(0.5f);
    EXPECT_EQ(replies("S_EL_REWARD_GET"), 1u);
    EXPECT_EQ(onPanelLayer<EndlessRewardView>(), nullptr);
    EXPECT_EQ(player->getDiamond(), diamonds + 300);

    // Asked again, the claimed tier shows with the button off.
    ASSERT_TRUE(tap("reward", board));
    pump();
    panel = onPanelLayer<EndlessRewardView>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(dynamic_cast<RichButton*>(member("get_button", panel))->isEnabled());
    backKey();
    seconds(0.5f);
    EXPECT_EQ(onPanelLayer<EndlessRewardView>(), nullptr);
}

// Replies of the rank rewards as the server may send them.
TEST_F(EndlessViewTest, RankRewardRepliesFillThePanelWithinBounds)
{
    struct Case {
        const char* json;
        std::size_t claims;
        int cells;
        bool enabled;
        const char* text;
    };
    const std::string five = "[{\"t\":1,\"id\":0,\"n\":10},{\"t\":2,\"id\":0,\"n\":20},{\"t\":4,\"id\":400001,\"n\":1},"
                             "{\"t\":4,\"id\":400002,\"n\":2},{\"t\":1,\"id\":0,\"n\":50}]";
    std::string fiveJson = "\"";
    for (char ch : five)
        fiveJson += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    fiveJson += "\"";
    const std::vector<Case> cases = {
        // A rank in no tier: nothing to claim, the button follows "r".
        { R"({"r":0,"myr":"77","lst":[{"min_rank":1,"max_rank":10,"rewards":"[{\"t\":2,\"id\":0,\"n\":5}]"}]})", 0, 0,
            true, "1 - 10" },
        // A tier of five rewards: four cells and four claims, the text lists all five.
        { nullptr, 4, 4, true, "50" },
        // A description replaces the composed text; an unranked player has rank 0.
        { R"({"r":1,"myr":"-","lst":[],"desc":"Season one"})", 0, 0, false, "Season one" },
        // A refusal shows its code; bad rewards and bad tiers are left out.
        { R"({"r":9,"myr":"3","lst":[5,{"min_rank":3,"max_rank":3,"rewards":"[{\"t\":4,\"id\":0,\"n\":1},{\"t\":1,\"id\":0,\"n\":-4},{\"t\":1,\"id\":0,\"n\":7}]"}]})",
            1, 1, false, "3" },
    };
    for (const Case& c : cases) {
        const std::string json
            = c.json ? c.json : R"({"r":0,"myr":"2","lst":[{"min_rank":2,"max_rank":2,"rewards":)" + fiveJson + "}]}";
        JsonObject parser;
        engine::Ref* reply = parser.parseJsonAsObject(json.data(), int(json.size()));
        ASSERT_NE(dynamic_cast<engine::Dictionary*>(reply), nullptr) << json;
        reply->autorelease();
        auto* panel = EndlessRewardView::createFromCCB("ccb/ui/window-8-1", nullptr);
        ASSERT_NE(panel, nullptr);
        root->addSubView(panel, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
        panel->openWithData(reply);
        frames(1);
        EXPECT_EQ(panel->getClaimList().size(), c.claims) << json;
        int cells = 0;
        for (int k = 1; k <= 4; ++k)
            cells += shown(panel, "item_root_" + std::to_string(k)) ? 1 : 0;
        EXPECT_EQ(cells, c.cells) << json;
        EXPECT_EQ(dynamic_cast<RichButton*>(member("get_button", panel))->isEnabled(), c.enabled) << json;
        auto* label = dynamic_cast<RichLabel*>(member("rewards_label", panel));
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->getString().find(c.text), std::string::npos) << label->getString();
        panel->removeFromParent();
        frames(1);
    }
    EXPECT_EQ(noticesWith(codeText(9)), 1u);

    // A claim without room in the bag tells and sends nothing; an empty claim list sends the request.
    enterRole();
    keep({ "S_EL_REWARD_GET" });
    player->setPackPage(1);
    while (!player->isPackageFull())
        ASSERT_NE(give(kOre, 99), nullptr);
    const std::string item = R"({"r":0,"myr":"1","lst":[{"min_rank":1,"max_rank":1,"rewards":"[{\"t\":4,\"id\":400001,\"n\":1}]"}]})";
    JsonObject parser;
    engine::Ref* itemReply = parser.parseJsonAsObject(item.data(), int(item.size()));
    ASSERT_NE(itemReply, nullptr);
    itemReply->autorelease();
    auto* full = EndlessRewardView::createFromCCB("ccb/ui/window-8-1", nullptr);
    ASSERT_NE(full, nullptr);
    root->addSubView(full, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    full->openWithData(itemReply);
    frames(1);
    ASSERT_EQ(full->getClaimList().size(), 1u);
    ASSERT_TRUE(tap("get_button", full));
    pump();
    EXPECT_EQ(replies("S_EL_REWARD_GET"), 0u);
    EXPECT_EQ(noticesWith(codeText(200)), 1u);
    full->removeFromParent();
    frames(1);

    auto* panel = EndlessRewardView::createFromCCB("ccb/ui/window-8-1", nullptr);
    ASSERT_NE(panel, nullptr);
    root->addSubView(panel, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    panel->openWithData(payload({ { "r", "0" }, { "myr", "0" } }));
    frames(1);
    ASSERT_TRUE(tap("get_button", panel));
    pump();
    EXPECT_EQ(replies("S_EL_REWARD_GET"), 1u);
    // A missing reply opens nothing.
    auto* none = EndlessRewardView::createFromCCB("ccb/ui/window-8-1", nullptr);
    ASSERT_NE(none, nullptr);
    none->setVisible(false);
    none->openWithData(nullptr);
    EXPECT_FALSE(none->isVisible());
}

} // namespace
