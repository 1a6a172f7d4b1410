// An open floor of 50 by 50 tiles for the benchmarks of a floor, with monsters of the shipped kinds
// in rows of twenty beside the hero, each as tough as asked.
#pragma once

#include "src/model/player/MyPlayer.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Monster.h"

namespace bench
{

inline bool buildOpenFloor(GameMap* floor, MyPlayer* player, int monsters, int toughness)
{
    constexpr unsigned kKinds[] = { 1001, 1002, 1003, 1004, 1005 };
    floor->clearDungeon();
    MapTile tile;
    tile.kind = MAP_TILE_FLOOR;
    for (int col = 10; col < 60; ++col)
        for (int row = 10; row < 60; ++row)
            floor->setTile(col, row, tile);
    floor->setMinTile(TileCoord(10, 10));
    floor->setMaxTile(TileCoord(59, 59));
    floor->setPassTile(TileCoord(59, 59));
    player->setTilePosition(TileCoord(20, 19), true);
    for (int i = 0; i < monsters; ++i) {
        const TileCoord at(12 + 2 * (i % 20), 20 + 2 * (i / 20));
        Monster* monster = floor->addRandomMonster(kKinds[i % 5], 1 + i % 3, 30, at);
        if (!monster)
            return false;
        monster->setMaxHP(toughness);
        monster->setCurHP(toughness);
    }
    return floor->getMonsterCount() == monsters;
}

} // namespace bench
