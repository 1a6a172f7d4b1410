// The tower entered on a real floor with a new hero, for the tests of the tower's side screens:
// each test builds its screen from the shipped layout, puts it where the game shows it and drives
// it by touches through the dispatcher.
#pragma once

#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/GameMap.h"
#include "src/view/tower/TowerView.h"
#include "support/screendriver.h"

namespace testing_support
{

class TowerSideFixture : public GameScreenFixture
{
protected:
    TowerView* enter(unsigned map)
    {
        startGame();
        frames(1);
        post("C_GOTO_TOWER", payload({ { "map", std::to_string(map) }, { "first", "1" }, { "seconds", "0" } }));
        seconds(0.5f);
        return dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    }
    GameMap* floor() const { return GameController::singleton()->getGameMap(); }
    MyPlayer* hero() const { return GameController::singleton()->getMyPlayer(); }

    // The view at the root view's centre on the layer, as the game adds its pop-ups.
    template <class T> T* show(T* view, EGameLayer layer = GAME_LAYER_PANEL)
    {
        if (!view)
            return nullptr;
        const engine::Size& size = root->getContentSize();
        view->setPosition(size.width / 2, size.height / 2);
        root->addSubView(view, layer, GAME_VIEW_OWN_Z);
        return view;
    }
    // The screen point of a tile's centre on the tower's floor.
    engine::Vec2 screenOf(TowerView* tower, TileCoord tile) const
    {
        return tower->getLayer(3)->convertToWorldSpace(GameMap::calCenterWithTile(tile));
    }
};

} // namespace testing_support
