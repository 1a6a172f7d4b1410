// The game scene with a crafting panel open on its panel layer, driven as a player drives it: bag
// items made first, the grid's bag page chosen by its tab, items dragged from grid cells onto the
// panel's areas and back, buttons tapped, frames stepped; the controller is the real one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/view/items/ItemView.h"
#include "src/view/items/PropItem.h"
#include "support/screendriver.h"

namespace testing_support
{

class CraftingPanelFixture : public GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        startGame();
        frames(2);
        player = GameController::singleton()->getMyPlayer();
        ASSERT_NE(player, nullptr);
        player->setGold(100000);
        player->setDiamond(1000);
        player->setPackPage(2);
        player->clearAllItemsInPackage();
        for (const char* name : { "C_CAMP_NPC_ANIM", "C_PACKAGE_CHANGE", "C_PLAYER_ASSET_CHANGE" })
            listen(name, { "npc", "anim0", "anim1" });
    }
    void TearDown() override
    {
        engine::setRandomSource(nullptr);
        GameScreenFixture::TearDown();
    }

    // A new item of the template in the bag (the bag's own entry when it stacked).
    Item* bag(unsigned id, int count = 1, int quality = 0)
    {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", std::to_string(id));
        data->setString("lv", "1");
        Item* item = Item::createWithIDAndData(id, data);
        EXPECT_NE(item, nullptr) << id;
        if (!item)
            return nullptr;
        if (count > 1)
            item->setCount(count);
        if (quality > 0)
            item->setQuality(quality);
        return player->addNewItemToPackage(ASSET_OP_SCRIPT, item);
    }

    // The panel read from its layout, centred on the root view, opened on the panel layer.
    template <class T> T* openPanel(const std::string& file)
    {
        T* panel = T::createFromCCB(file, nullptr);
        EXPECT_NE(panel, nullptr) << file;
        if (!panel)
            return nullptr;
        panel->setAutoRemove(true);
        const engine::Size& size = root->getContentSize();
        panel->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        panel->open();
        root->addSubView(panel, GAME_LAYER_PANEL, 20);
        frames(20);
        return panel;
    }

    void lua(const std::string& chunk)
    {
        ASSERT_EQ(luaL_dostring(ScriptMgr::singleton()->getLuaState(), chunk.c_str()), LUA_OK) << chunk;
    }
    // Draws answer the values in turn, the last one from then on.
    void draws(std::vector<uint32_t> values)
    {
        auto next = std::make_shared<std::size_t>(0);
        engine::setRandomSource([values, next] {
            const uint32_t value = values[std::min(*next, values.size() - 1)];
            ++*next;
            return value;
        });
    }

    // The grid shows the first bag page, chosen by its tab as a player does.
    void showBagPage(ItemView* grid)
    {
        if (!tap(grid->getPageButton(1))) {
            grid->selectPage(1);
            grid->updateItems();
        }
        frames(1);
    }
    PropItem* cellOf(ItemView* grid, Item* item) { return item ? grid->findCellWithIK(item->getIndexKey()) : nullptr; }

    // A finger put down at one point, moved to the other in steps a frame apart and lifted there.
    void dragBetween(const engine::Vec2& from, const engine::Vec2& to, int steps = 10)
    {
        engine::EventDispatcher* touches = director->getEventDispatcher();
        touches->touchBegan(1, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            const float f = float(i) / float(steps);
            touches->touchMoved(1, engine::Vec2(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f));
            frames(1);
        }
        touches->touchEnded(1, to);
        frames(2);
    }
    // Drags the item's grid cell onto the centre of the panel member; false without the cell.
    bool dragFromGrid(ItemView* grid, Item* item, const std::string& target, engine::Node* under)
    {
        PropItem* cell = cellOf(grid, item);
        engine::Node* area = member(target, under);
        if (!cell || !area)
            return false;
        dragBetween(centreOf(cell), centreOf(area));
        return true;
    }
    bool dragNodeTo(engine::Node* node, const std::string& target, engine::Node* under)
    {
        engine::Node* area = member(target, under);
        if (!node || !area)
            return false;
        dragBetween(centreOf(node), centreOf(area));
        return true;
    }

    std::vector<std::string> notices() const { return FloatMessage::singleton()->getNotices(); }
    static std::string codeText(int code) { return NewLocalStringMgr::singleton()->getStringWithCode(code); }
    static bool veiled(unsigned bit) { return (Veil::singleton()->getMask() & bit) != 0; }
    void pressBack() { post("C_ANDROID_BACK"), frames(2); }

    MyPlayer* player = nullptr;
};

} // namespace testing_support
