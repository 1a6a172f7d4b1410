// The automatic player: every two seconds of stepped time, while the hero stands idle, it empties
// the bag of unwanted equipment, or else ends the floor's monsters, reveals the floor, sends the
// hero to open its chests one after another and finally walks it to the exit. The player owns it
// and steps it; it owns only its timers and the references its pending actions hold, and it never
// runs by itself.
#pragma once

#include <vector>

#include "engine/ref.h"

class MapObject;
class MyPlayer;
class MyTimer;

class PlayerAI : public engine::Ref
{
public:
    static constexpr float DECISION_PERIOD = 2.0f;

    PlayerAI();
    ~PlayerAI() override;

    // Steps the decision timer and the pending delayed actions.
    void update(float dt);
    // True when unwanted items were found and removed from the bag.
    bool cleanup();
    // Ends every monster and reveals the floor; true when there was a monster, and then the visits
    // of the openable objects and the walk to the exit are pending.
    bool kill();

    static bool isCleanupItemType(int type);
    static bool isVisitObjectType(int type);
    int getPendingActionCount() const { return int(_delayed.size()); }

protected:
    // The orders given to the hero; a test may watch them.
    virtual void openObject(MyPlayer* player, MapObject* object);
    virtual void walkToExit(MyPlayer* player);

private:
    // A visit of one object (held by a reference until it has run), or with no object the walk
    // to the exit.
    struct Delayed {
        float left;
        MapObject* object;
    };

    void decide();
    void runDelayed(MapObject* object);

    MyTimer* _timer;
    std::vector<Delayed> _delayed;
};
