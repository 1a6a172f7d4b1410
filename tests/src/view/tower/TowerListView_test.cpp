#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/tower/TowerListView.h"
#include "support/roadfixture.h"
#include "support/templates.h"

namespace
{

class TowerListViewTest : public testing_support::RoadFixture
{
protected:
    // Logged in, with a role the server knows, in the hub.
    void SetUp() override
    {
        RoadFixture::SetUp();
        ASSERT_TRUE(startAgainstServer());
        ASSERT_TRUE(answered());
        ASSERT_TRUE(answered());
        closeNotice();
        listen("C_ENTER_TOWER", { "map" });
        listen("S_REQUEST_DIFFICULT", { "r", "mid" });
    }
    // The list as the hub opens it, over the screen.
    TowerListView* openList()
    {
        TowerListView* list = TowerListView::createFromCCB("ccb/ui/towerlist", nullptr);
        if (!list)
            return nullptr;
        list->setAutoRemove(true);
        list->setPosition(root->getCenter());
        root->addSubView(list, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
        seconds(0.5f);
        return list;
    }
    TowerListView* shownList() const
    {
        for (engine::Node* node : root->getLayer(GAME_LAYER_PANEL)->getChildren())
            if (auto* list = dynamic_cast<TowerListView*>(node))
                return list;
        return nullptr;
    }
    static std::string visibleTowers(TowerListView* list)
    {
        std::string shown;
        for (int i = 0; i < TowerListView::kSlots; ++i) {
            if (list->getTowerButton(i) && list->getTowerButton(i)->isVisible())
                shown += StringWithFormat("t%d ", list->getTowerButton(i)->getTag());
            if (list->getHardButton(i) && list->getHardButton(i)->isVisible())
                shown += StringWithFormat("h%d ", list->getHardButton(i)->getTag());
        }
        return shown;
    }
    std::string lastNotice() const
    {
        const std::vector<std::string> notices = FloatMessage::singleton()->getNotices();
        return notices.empty() ? std::string() : notices.back();
    }
    MyPlayer* player() const { return GameController::singleton()->getMyPlayer(); }
};

TEST_F(TowerListViewTest, TowersShowFromTheirFloorAndANormalOneIsEnteredAtOnce)
{
    struct Case {
        int maxFloor;
        bool hard;
        const char* shown;
    };
    // A tower is entered at every tenth floor, each entrance shown once the hero has come to its
    // floor; the hard ones once unlocked.
    const Case cases[] = { { 1, false, "t1 " }, { 1, true, "t1 h101 " }, { 10, true, "t1 h101 " },
        { 25, false, "t1 t11 t21 " }, { 25, true, "t1 h101 t11 h111 t21 h121 " } };
    for (const Case& c : cases) {
        player()->setMaxFloor(c.maxFloor);
        GameController::singleton()->setFunctionUnlock(11, c.hard);
        TowerListView* list = openList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(visibleTowers(list), c.shown) << c.maxFloor << c.hard;
        list->removeFromParent();
    }
    EXPECT_EQ(messages(), std::vector<std::string> {});

    TowerListView* list = openList();
    const std::string text = list->getTowerButton(0)->getText();
    EXPECT_NE(text.find("  "), std::string::npos) << text;
    // A second tap while the window closes enters nothing more.
    ASSERT_TRUE(tap("tower_0", list));
    ASSERT_TRUE(tap("tower_0", list));
    EXPECT_EQ(messages(), std::vector<std::string> { "C_ENTER_TOWER map=1" });
    seconds(0.5f);
    EXPECT_EQ(shownList(), nullptr);
}

TEST_F(TowerListViewTest, AHardTowerIsEnteredOnlyWhenTheServerAgrees)
{
    player()->setMaxFloor(1);
    GameController::singleton()->setFunctionUnlock(11, true);
    TowerListView* list = openList();
    ASSERT_NE(list, nullptr);

    // The server knows no hard tower 191: its refusal shows and the window stays.
    testing_support::addMapTemplate({ { "ID", "191" }, { "Floor", "1" }, { "Level", "1" } });
    list->removeFromParent();
    list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(tap("hard_9", list));
    ASSERT_TRUE(answered());
    EXPECT_EQ(messages(), std::vector<std::string> { "S_REQUEST_DIFFICULT r=2 mid=" });
    EXPECT_EQ(lastNotice(), NewLocalStringMgr::singleton()->getStringWithCode(2));
    EXPECT_EQ(shownList(), list);

    // Without a network nothing is asked: the box says why.
    clearMessages();
    netState = 0;
    ASSERT_TRUE(tap("hard_0", list));
    frames(2);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0);
    bool box = false;
    for (engine::Node* node : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
        box = box || (dynamic_cast<MessageView*>(node) && node->isVisible());
    EXPECT_TRUE(box);
    closeNotice();

    netState = 1;
    ASSERT_TRUE(tap("hard_0", list));
    ASSERT_TRUE(answered());
    EXPECT_EQ(messages(), (std::vector<std::string> { "S_REQUEST_DIFFICULT r=0 mid=101", "C_ENTER_TOWER map=101" }));
    seconds(0.5f);
    EXPECT_EQ(shownList(), nullptr);

    // An answer after the window went is not handled; a back key closes an open one.
    list = openList();
    clearMessages();
    post("C_ANDROID_BACK");
    seconds(0.5f);
    EXPECT_EQ(shownList(), nullptr);
    EXPECT_TRUE(messages().empty());
}

} // namespace
