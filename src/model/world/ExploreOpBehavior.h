// The player's explore operation on a tile picked on the screen: it opens the tile-picking overlay,
// waits in the player's movement chain for the pick or the cancellation, carries out the pick-up or
// the teleport when the tile is within reach, and reports the outcome to its end call. It listens to
// the message centre only between its start and its end; it never retains the player.
#pragma once

#include <functional>

#include "engine/ref.h"
#include "mylib/common/behavior.h"

class MyPlayer;

enum ExploreOp : int {
    EXPLORE_OP_PICKUP = 1,
    EXPLORE_OP_TELEPORT = 2,
};

class ExploreOpBehavior : public Behavior
{
    using Super = Behavior;

public:
    static ExploreOpBehavior* creaet(MyPlayer* player, ExploreOp op);

    ExploreOpBehavior(MyPlayer* player, ExploreOp op);
    ~ExploreOpBehavior() override;

    // Listens for the pick and the cancellation, then asks the screen to open the overlay.
    bool init() override;
    void end() override;

    // A pick out of reach or on nothing that can be taken is ignored: the overlay stays open.
    virtual void msg_C_EXPLORE_OP(unsigned msg, engine::Ref* payload);
    virtual void msg_C_CANCEL_EXPLORE_OP(unsigned msg, engine::Ref* payload);
    // Told true when the operation was carried out, false when the player cancelled.
    virtual const std::function<void(bool)>& getEndCall() const { return _end_call; }
    virtual void setEndCall(std::function<void(bool)> call) { _end_call = std::move(call); }

private:
    // False when the pick is to be ignored.
    bool carryOut(int col, int row);

    MyPlayer* _player;
    ExploreOp _op;
    std::function<void(bool)> _end_call;
};
