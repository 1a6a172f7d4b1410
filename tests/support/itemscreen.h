// The item screens as a player meets them: the game scene started, a player with a bag of chosen
// items, a clock that moves only when the test says, taps and drags on cells and buttons through the
// touch dispatcher, and a grid owner that writes down every report of the grid.
#pragma once

#include <string>
#include <vector>

#include "engine/seams.h"
#include "mylib/common/localtime.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/view/ItemView.h"
#include "src/view/MessageView.h"
#include "support/screendriver.h"

namespace testing_support
{

// Writes down the grid's reports and takes a drop when told to.
class GridOwner : public ItemViewDelegate
{
public:
    void onStateReset(ItemView*) override { log.push_back("reset"); }
    void onTouchDownItem(ItemView*, Item* item, PropItem*) override
    {
        log.push_back("touch " + std::to_string(item->getTemplateID()));
    }
    void onClickItem(ItemView*, Item* item, PropItem*, bool doubleClick) override
    {
        log.push_back(std::string(doubleClick ? "double " : "click ") + std::to_string(item->getTemplateID()));
    }
    void onDraggingItem(ItemView*, Item*, PropItem*, engine::Vec2&) override { ++dragging; }
    bool onDropItem(ItemView*, Item* item, PropItem*, engine::Vec2&) override
    {
        log.push_back("drop " + std::to_string(item->getTemplateID()));
        return takeDrops;
    }
    void onItemsSold() override { log.push_back("sold"); }

    std::vector<std::string> log;
    int dragging = 0;
    bool takeDrops = false;
};

class ItemScreenFixture : public GameScreenFixture
{
protected:
    void SetUp() override
    {
        engine::setWallClock([this] { return now; });
        LocalTime::destroySingleton();
        GameScreenFixture::SetUp();
        startGame();
        frames(1);
        player = GameController::singleton()->getMyPlayer();
        ASSERT_NE(player, nullptr);
        player->clearAllItemsInPackage();
        player->setPackPage(2);
    }
    void TearDown() override
    {
        GameScreenFixture::TearDown();
        engine::setWallClock(nullptr);
    }

    static Item* makeItem(unsigned templateId, int count = 1)
    {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", std::to_string(templateId));
        data->setString("lv", "1");
        Item* item = Item::createWithIDAndData(templateId, data);
        if (item && count > 1)
            item->setCount(count);
        return item;
    }
    Item* give(unsigned templateId, int count = 1)
    {
        Item* item = makeItem(templateId, count);
        EXPECT_NE(item, nullptr) << templateId;
        return item ? player->addNewItemToPackage(ASSET_OP_NONE, item) : nullptr;
    }
    // Shipped templates of the kind (equipment or not) and quality, in id order.
    static std::vector<unsigned> templatesOf(bool equipment, int quality = 0)
    {
        std::vector<unsigned> ids;
        for (const auto& entry : EntityMgr::singleton()->getTemplates("ItemTemplate")) {
            auto* temp = dynamic_cast<ItemTemplate*>(entry.second);
            if (temp && temp->isEquipment() == equipment && !temp->isFashion() && temp->getType() != 32
                && (quality == 0 || temp->getQuality() == quality))
                ids.push_back(entry.first);
        }
        return ids;
    }
    std::size_t bagSize() const { return std::size_t(player->getPackage()->getItemCount()); }

    void tapNode(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        tapAt(centreOf(node));
    }
    // A drag from the node's centre to the world point in a few moves, a frame each.
    void dragTo(engine::Node* from, const engine::Vec2& to, bool cancel = false)
    {
        ASSERT_NE(from, nullptr);
        engine::Vec2 start = centreOf(from);
        engine::EventDispatcher* touches = director->getEventDispatcher();
        touches->touchBegan(1, start);
        frames(1);
        const int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            touches->touchMoved(1, engine::Vec2(start.x + (to.x - start.x) * float(i) / steps,
                                       start.y + (to.y - start.y) * float(i) / steps));
            frames(1);
        }
        if (cancel)
            touches->touchCancelled(1, to);
        else
            touches->touchEnded(1, to);
        frames(1);
    }
    void later(double seconds) { now += seconds; }
    // The message box on top of the messages layer, null when none is open.
    MessageView* topMessageBox() const
    {
        MessageView* box = nullptr;
        for (engine::Node* child : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
            if (auto* view = dynamic_cast<MessageView*>(child))
                box = view;
        return box;
    }
    std::vector<std::string> notices() { return FloatMessage::singleton()->getNotices(); }
    std::string text(const char* key) { return NewLocalStringMgr::singleton()->getString(key); }
    std::string codeText(int code) { return NewLocalStringMgr::singleton()->getStringWithCode(code); }
    static std::string labelText(engine::Node* node)
    {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : std::string("<no label>");
    }

    double now = 1000.0;
    MyPlayer* player = nullptr;
};

} // namespace testing_support
