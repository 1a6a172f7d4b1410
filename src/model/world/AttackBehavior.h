// The melee exchange between two units on neighbouring tiles, run in the attacker's movement chain
// and paced by the animation reports of the screens; the boss fight variant of the player; and the
// restore of a unit after a fight. The exchange retains its target, never its attacker, and leaves
// the floor's tiles to the units' own moves and to the controller's kill rule.
#pragma once

#include <map>

#include "engine/geometry.h"
#include "mylib/common/behavior.h"
#include "mylib/common/mytimer.h"
#include "src/model/world/GameDefine.h"
#include "src/model/world/GameMap.h"

class Unit;

class AttackBehavior : public Behavior
{
    using Super = Behavior;

public:
    enum State : int {
        BUILT = 0,
        STARTED = 1,
        FIGHTING = 3,
        ATTACKER_DEAD = 4,
        FLEEING = 5,
        ESCAPED = 6,
        TARGET_DEAD = 7,
        ARRIVED = 8,
    };

    AttackBehavior(Unit* attacker, Unit* target);
    ~AttackBehavior() override;

    bool init() override;
    // Never stopped by a cancel once running.
    void update(float dt) override;
    void end() override;

    virtual void msg_C_UNIT_ANIM_START(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_ANIM_COMPLETE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_ANIM_EVENT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ESCAPE_BATTLE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_DEATH_CLEARING(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_ADD_ABNORMAL(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_REMOVE_ABNORMAL(unsigned msg, engine::Ref* payload);
    virtual int getQTEState() const { return _qte_state; }
    virtual void setQTEState(int state) { _qte_state = state; }

    void enterBattle();
    void startNewAttack(Unit* unit);
    // The blow may be null (a death from outside the exchange).
    void deathClearing(const DamageInfo* blow);
    Unit* getUnitWithIK(unsigned ik) const;
    Unit* getOppositeUnitWithIK(unsigned ik) const;

    int getState() const { return _state; }
    int getHitCount() const { return _hit_count; }
    Unit* getAttacker() const { return _attacker; }
    Unit* getTarget() const { return _target; }
    engine::Vec2 getAttackerSpot() const { return _attacker_spot; }
    engine::Vec2 getTargetSpot() const { return _target_spot; }
    // The next blow of the side with that key; an absent one is created empty.
    DamageInfo& pendingBlow(unsigned ik) { return _pending[ik]; }

protected:
    void registerHandlers();
    // False once the exchange can no longer be answered: its attacker left the registry, the floor
    // was left or cleared, or (before the target's death) the target is gone.
    bool isStillOnFloor() const;
    // Whether a message may be acted on; ends the exchange (without touching a vanished attacker)
    // when it can no longer be answered.
    bool answerable();
    // Ends the exchange when its attacker, or the floor under it, is gone; true while it goes on.
    bool goesOn();
    void applyBlow(Unit* striker, Unit* victim);
    void startEscape();
    void finishEscape();

    int _qte_state = 0;
    MyTimer* _timer = nullptr;
    double _start_time = 0;
    int _state = BUILT;
    Unit* _attacker;
    Unit* _target;
    engine::Vec2 _attacker_spot;
    engine::Vec2 _target_spot;
    TileCoord _attacker_tile;
    TileCoord _target_tile;
    int _hit_count = 0;
    std::map<unsigned, DamageInfo> _pending;
    unsigned _attacker_ik = 0;
};

// The player's fight with a boss: nobody slides, a hidden boss appears first, quick-time results are
// kept, and the player stays on its tile afterwards.
class FightBehavior : public AttackBehavior
{
    using Super = AttackBehavior;

public:
    FightBehavior(Unit* attacker, Unit* target);

    bool init() override;
    void update(float dt) override;
    void end() override;
    void msg_C_UNIT_ANIM_COMPLETE(unsigned msg, engine::Ref* payload) override;
    virtual void msg_C_QTE_END(unsigned msg, engine::Ref* payload);
};

// Full hit points and mana at once; back to standing (on the tile unless it is (0, 0)) when the
// unit's attack animation completes.
class RestoreBehavior : public Behavior
{
    using Super = Behavior;

public:
    RestoreBehavior(Unit* unit, const TileCoord& tile);

    bool init() override;
    // Ends on a cancel, and when the unit's floor was left or cleared.
    void update(float dt) override;
    void end() override;
    virtual void msg_C_UNIT_ANIM_COMPLETE(unsigned msg, engine::Ref* payload);

private:
    Unit* _unit;
    TileCoord _tile;
    unsigned _unit_ik = 0;
};
