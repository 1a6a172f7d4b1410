// Using consumables: turns a consumable's usage into its effect on the player or the floor (buffs,
// map reveal, teleport, experience, area kill, recipes, bottles, map objects) and draws the
// lottery boxes, whose twenty fixed prize tables live here (other box types ask the scripts). The
// manager is a singleton without state and never touches the bag entry of the item being used.
#pragma once

#include <functional>

#include "engine/ref.h"
#include "mylib/common/numeric.h"
#include "src/model/player/GameAsset.h"

// The box types whose prizes are fixed here.
constexpr int LOTTERY_BOX_FIRST = 1;
constexpr int LOTTERY_BOX_LAST = 20;

class ConsumableTemplate;
class GameMap;
class MyPlayer;

class ItemEffectMgr : public engine::Ref
{
public:
    static ItemEffectMgr* singleton();
    static void destroySingleton();

    // The prizes of a fixed box type in table order; empty for any other type.
    static ProbabilitySet<GameAsset> getLotteryPrizes(int boxType);

    // 0 when the item's effect took place, else the refusal code (nothing changed then). closeView,
    // when given, is set on success: true after a teleport. done is called later only by an item
    // whose outcome waits for a confirmation.
    virtual int use(unsigned templateId, bool* closeView, std::function<void(bool confirmed, int result)> done);

    // Gives the player one prize of the box: 0; 2 when there is no player or the scripts give none;
    // the bag's code (200) when an item prize does not fit, nothing given then.
    int useLotteryBox(int boxType);

protected:
    ItemEffectMgr() = default;
    ~ItemEffectMgr() override = default;

private:
    int useBuff(MyPlayer* player, ConsumableTemplate* temp);
    int useTeleport(MyPlayer* player, GameMap* map, bool* closeView);
    int useBottles(MyPlayer* player, ConsumableTemplate* temp);
};
