// The tower entered on a real floor with a new hero, for the tests of the tower's side screens:
// each test builds its screen from the shipped layout, puts it where the game shows it and drives
// it by touches through the dispatcher.
#pragma once

#include "mylib/common/behavior.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Monster.h"
#include "src/model/world/MoveBehavior.h"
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
    // Puts the hero on a free floor tile next to a monster of the floor; that monster, or null.
    Monster* putHeroBesideMonster()
    {
        GameMap* map = floor();
        Monster* found = nullptr;
        map->forEachMonster([&](Monster* m) {
            const TileCoord tile = m->getTilePosition();
            for (const TileCoord& d : { TileCoord(1, 0), TileCoord(-1, 0), TileCoord(0, 1), TileCoord(0, -1) }) {
                const TileCoord c(tile.col + d.col, tile.row + d.row);
                if (map->canPass(c.col, c.row) && map->getTile(c.col, c.row).occupant == 0) {
                    hero()->getBehaviorChain()->cancelAllBehaviors();
                    hero()->setTilePosition(c, true);
                    found = m;
                    return false;
                }
            }
            return true;
        });
        return found;
    }
    // A free floor tile a few steps from the tile, not the exit.
    TileCoord freeTileNear(TileCoord tile) const
    {
        GameMap* map = floor();
        for (int r = 1; r < 6; ++r)
            for (const TileCoord& d : { TileCoord(r, 0), TileCoord(-r, 0), TileCoord(0, r), TileCoord(0, -r) }) {
                const TileCoord c(tile.col + d.col, tile.row + d.row);
                if (map->canPass(c.col, c.row) && map->getTile(c.col, c.row).occupant == 0 && !(c == map->getPassTile()))
                    return c;
            }
        return TileCoord(-1, -1);
    }
    // Where the hero was sent last: the destination of his walk, (-1, -1) for none.
    TileCoord walkTarget() const
    {
        for (Behavior* b = hero()->getBehaviorChain()->getCurrentBehavior(); b; b = b->getNextBehavior())
            if (auto* walk = dynamic_cast<MoveBehavior*>(b))
                if (!walk->isCanceled())
                    return walk->getDestination();
        return TileCoord(-1, -1);
    }
    // The screen point of a tile's centre on the tower's floor.
    engine::Vec2 screenOf(TowerView* tower, TileCoord tile) const
    {
        return tower->getLayer(3)->convertToWorldSpace(GameMap::calCenterWithTile(tile));
    }
};

} // namespace testing_support
