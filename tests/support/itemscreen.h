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
#include "src/view/items/ItemView.h"
#include "src/view/frame/MessageView.h"
#include "support/screendriver.h"
#include "support/templates.h"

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
        // The clock stays fixed (at its last reading) until the next test installs its own.
        const double last = now;
        engine::setWallClock([last] { return last; });
    }

    static Item* makeItem(unsigned templateId, int count = 1) { return makeTestItem(templateId, count); }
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
