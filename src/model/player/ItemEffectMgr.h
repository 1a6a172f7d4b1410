// Using consumables: the lottery boxes, whose twenty fixed prize tables are drawn here (other box
// types ask the scripts). The manager is a singleton without state; it changes the player only
// through the player's asset operations and never touches the bag entry of the box being used.
#pragma once

#include "engine/ref.h"
#include "mylib/common/numeric.h"
#include "src/model/player/GameAsset.h"

// The box types whose prizes are fixed here.
constexpr int LOTTERY_BOX_FIRST = 1;
constexpr int LOTTERY_BOX_LAST = 20;

class ItemEffectMgr : public engine::Ref
{
public:
    static ItemEffectMgr* singleton();
    static void destroySingleton();

    // The prizes of a fixed box type in table order; empty for any other type.
    static ProbabilitySet<GameAsset> getLotteryPrizes(int boxType);

    // Gives the player one prize of the box: 0, or 2 when there is no player or the scripts give none.
    int useLotteryBox(int boxType);

private:
    ItemEffectMgr() = default;
};
