// Every fighting thing on a floor (hero, monsters, pets): stored base attributes and their save
// record, final attributes that subclasses refine, abnormal statuses, tile, position, facing, state,
// movement orders, and the combat pipeline (attached effects, hit calculation through the damage
// hooks and formula scripts, damage, recovery, death, event forwarding). A unit holds a reference on
// each attached effect and owns its skill chain; it never takes itself off a floor or the registry.
#pragma once

#include <functional>
#include <string>

#include "engine/containers.h"
#include "engine/geometry.h"
#include "src/model/world/Actor.h"
#include "src/model/skill/Effect.h"
#include "src/model/world/GameDefine.h"
#include "src/model/world/GameMap.h"
#include "src/model/skill/SkillEffect.h"

class AttackBehavior;

// An order whose behaviours come with the pick-up module: until it exists the unit keeps the last
// such order given (walks, attacks, restores and teleports are queued as behaviours at once).
struct UnitOrder {
    enum Kind : int {
        NONE = 0,
        RESTORE = 3,
        ATTACK = 4,
        PICKUP = 5,
    };
    Kind kind = NONE;
    TileCoord tile;
    bool standAfter = false; // attack, pick-up: stand at the end
    bool telekinesis = false; // pick-up: without walking
    unsigned targetIK = 0; // attack: the target; pick-up: the object
};

class Unit : public Actor
{
public:
    Unit();
    // Releases both effect lists without detach calls, and the skill chain.
    ~Unit() override;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    JsonObject* pack() override;
    // The state and the abnormal counters start over; the map position is left to whoever places it.
    bool unpack(engine::Dictionary* record) override;
    void update(float dt) override;
    // The skill chain and every attached effect go as well.
    void endAllBehaviors() override;

    // Final attributes.
    virtual int getFinLevel();
    virtual int getFinMaxHP();
    virtual int getFinMaxMP();
    virtual int getFinMinAttack();
    virtual int getFinMaxAttack();
    virtual int getFinAverageAttack();
    virtual int getFinFireAttack();
    virtual int getFinColdAttack();
    virtual int getFinLightAttack();
    virtual int getFinPoisonAttack();
    virtual int getFinDefense();
    virtual int getFinFireResist();
    virtual int getFinColdResist();
    virtual int getFinLightResist();
    virtual int getFinPoisonResist();
    virtual int getFinHit();
    virtual int getFinDodge();
    virtual int getFinCritical();
    virtual int getFinCriticalDamage();
    virtual int getFinAttackSpeed();
    virtual int getRawAttackSpeed();
    virtual int getFinDebuffResist();
    virtual int getFinControlResist();
    // max(0, 1 + S / 100), S the summed action-rate benefits of the attached effects.
    virtual float getFinActionRate();

    // Abnormal status; a number that is no status gives 0 or false and changes nothing.
    // The counters never go below 0, so one addition always makes the unit abnormal.
    virtual int addAbnormalStatus(AbnormalStatus status);
    virtual int removeAbnormalStatus(AbnormalStatus status);
    virtual bool isAbnormal(AbnormalStatus status);
    // Only the skill-buff list counts.
    virtual bool hasBuff();
    virtual bool hasDebuff();
    // Faint or frozen.
    virtual bool isControlled();

    // Movement.
    virtual bool canPassTile(TileCoord tile);
    virtual void onStartMove(TileCoord from, TileCoord to);
    virtual void onArriveTile(TileCoord from, TileCoord to);
    virtual void onArriveDestination(TileCoord from, TileCoord to);
    // 0 moving allowed, 3 dead or teleporting.
    virtual int checkMove();
    // Map units per second.
    virtual float getMoveSpeed();
    // 0 allowed, 3 dead.
    virtual int checkAttack();
    virtual void attack(Unit* target);
    virtual bool isInFighting();
    // The other unit of the running melee exchange, or null.
    virtual Unit* getEnemy();

    // Hit points.
    virtual bool isDead();
    virtual bool isNearDeath();
    // A negative damage heals, up to the final maximum. The base ignores the mode.
    virtual void beHurt(DamageMode mode, int damage);
    // What was really gained; 0 for an amount below 1.
    virtual int recoverHP(int amount);
    // Mana as beHurt does hit points.
    virtual void drainMP(int amount);
    virtual int recoverMP(int amount);
    // Dead state and "C_UNIT_DEAD"; subclasses add their own ending.
    virtual void die();
    // Called on the killer before the victim dies: back onto its own tile.
    virtual void onKillUnit(Unit* victim, KillMode mode);
    virtual void restore(TileCoord tile);
    // 0 allowed.
    virtual int checkUseSkill(unsigned skillId);
    virtual int useSkill(unsigned skillId, Unit* target);

    // trunc((P + 100) * base / 100 + F) in single precision over the attached effects; the benefits
    // and gains of attack (3) also count toward minimum and maximum attack (1, 2).
    virtual int calAttribWithBuffs(UnitAttrib attribute, int base);
    // Every effect the unit carries; the base visits its attached effects as forEachSkillBuff does.
    virtual void forEachEffect(const std::function<bool(Effect*)>& callback);

    // Battle and the hit calculation. Neither calculation changes hit points.
    virtual void onEnterBattle(Unit* enemy);
    // Drops the skill buffs and cancels the skill chain before forwarding.
    virtual void onLeaveBattle(Unit* enemy, BattleResult result);
    virtual DamageInfo calAttackDamage(
        Unit* target, DamageMode mode, bool hitRequest, bool criticalRequest, float multiplier);
    // A type outside 0 to 4 is refused with a check failure and gives an empty miss.
    virtual DamageInfo calSkillDamage(Unit* target, unsigned skillId, DamageMode mode, DamageType type, int amount,
        bool criticalRequest, bool thirdFlag);
    virtual int calRecover(DamageMode mode, UnitAttrib attribute, int amount);

    // Event forwarding: each raises the hook of the same name on every effect of forEachEffect.
    virtual bool onAttackingEnemy(Unit* enemy);
    virtual void onHitEnemy(Unit* target, int damage, const DamageInfo& hit);
    virtual void onDodgeEnemy(Unit* attacker, const DamageInfo& hit);
    virtual void onUsedSkill(Unit* target, unsigned skillID, int manaCost);
    virtual bool onUsingMedicine(unsigned itemID);
    virtual void beDamaging(DamageInfo& hit, bool* protect);
    virtual void onDamagedByEnemy(Unit* attacker, const DamageInfo& hit, int damage);
    virtual void onRecovered(DamageMode mode, UnitAttrib attribute, int gained, int due);
    virtual void onKillEnemy(Unit* victim, KillMode mode);
    virtual void beforeDamageCalculation(
        Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit);
    virtual void afterDamageCalculation(Unit* target, DamageInfo snapshot, DamageInfo* hit);
    virtual void beforeBeDamageCalculation(
        Unit* attacker, int* ownAdjust, int* attackerAdjust, DamageInfo snapshot, DamageInfo* hit);
    virtual void afterBeDamageCalculation(Unit* attacker, DamageInfo snapshot, DamageInfo* hit);
    virtual void afterRecoverCalculation(DamageMode mode, UnitAttrib attribute, int base, int* amount);
    virtual void afterTrapDamageCalculation(int base, int* damage);

    // Lowers current hit points and mana to the final maxima.
    virtual void adjustAttrib();

    virtual TileCoord getTilePos() const { return _tile_pos; }
    virtual void setTilePos(TileCoord tile) { _tile_pos = tile; }
    virtual engine::Vec2 getMapPos() const { return _map_pos; }
    virtual void setMapPos(const engine::Vec2& position) { _map_pos = position; }
    virtual Direction getDirection() const { return _direction; }
    virtual void setDirection(Direction direction) { _direction = direction; }
    virtual UnitState getState() const { return _state; }
    virtual void setState(UnitState state) { _state = state; }

    // Attached effects.
    void addSkillBuff(SkillEffect* effect, bool permanent);
    void removeSkillBuff(SkillEffect* effect);
    // True when at least one chosen list was not empty.
    bool removeAllSkillBuffs(bool skillBuffs, bool permanent);
    // For a unit that leaves the floor: every skill effect and queued skill behaviour goes, so that
    // none of them keeps the unit (or itself, through the unit) alive.
    void dropSkillState();
    const engine::RefVector<SkillEffect>& getSkillEffects() const { return _skill_buffs; }
    const engine::RefVector<SkillEffect>& getPermanentEffects() const { return _permanent_effects; }
    // The permanent list, then the skill-buff list, over a snapshot; stops at the first false.
    void forEachSkillBuff(const std::function<bool(SkillEffect*)>& callback);

    float getHPRate();
    float getMPRate();
    TileCoord getTilePosition() const { return getTilePos(); }
    engine::Vec2 getMapPosition() const { return getMapPos(); }
    // With updateMapPos and a current floor, the map position follows the tile.
    void setTilePosition(TileCoord tile, bool updateMapPos);
    // With updateTile and a current floor, the tile follows the position.
    void setMapPosition(const engine::Vec2& position, bool updateTile);

    // A running walk only takes the new destination; otherwise the chain is replaced by the walk.
    void moveTo(TileCoord tile, bool standAfter);
    void teleport(TileCoord tile, float duration);
    const UnitOrder& getPendingOrder() const { return _pending_order; }
    int getQTEState();

    // Created empty on the first call.
    BehaviorChain* getSkillChain();
    bool hasSkillChain() const { return _skill_chain != nullptr; }
    void notifyChangeState(bool loop, float rate);

    // Stored base values; the setters store the value unchanged.
    int getCurHP() const { return _cur_hp; }
    void setCurHP(int v) { _cur_hp = v; }
    int getMaxHP() const { return _max_hp; }
    void setMaxHP(int v) { _max_hp = v; }
    int getCurMP() const { return _cur_mp; }
    void setCurMP(int v) { _cur_mp = v; }
    int getMaxMP() const { return _max_mp; }
    void setMaxMP(int v) { _max_mp = v; }
    int getFireAttack() const { return _fire_attack; }
    void setFireAttack(int v) { _fire_attack = v; }
    int getColdAttack() const { return _cold_attack; }
    void setColdAttack(int v) { _cold_attack = v; }
    int getLightAttack() const { return _light_attack; }
    void setLightAttack(int v) { _light_attack = v; }
    int getPoisonAttack() const { return _poison_attack; }
    void setPoisonAttack(int v) { _poison_attack = v; }
    int getDefense() const { return _defense; }
    void setDefense(int v) { _defense = v; }
    int getFireResist() const { return _fire_resist; }
    void setFireResist(int v) { _fire_resist = v; }
    int getColdResist() const { return _cold_resist; }
    void setColdResist(int v) { _cold_resist = v; }
    int getLightResist() const { return _light_resist; }
    void setLightResist(int v) { _light_resist = v; }
    int getPoisonResist() const { return _poison_resist; }
    void setPoisonResist(int v) { _poison_resist = v; }
    int getHit() const { return _hit; }
    void setHit(int v) { _hit = v; }
    int getDodge() const { return _dodge; }
    void setDodge(int v) { _dodge = v; }
    int getCritical() const { return _critical; }
    void setCritical(int v) { _critical = v; }
    int getCriticalDamage() const { return _critical_damage; }
    void setCriticalDamage(int v) { _critical_damage = v; }

    int getFaint() const { return _faint; }
    void setFaint(int v) { _faint = v; }
    int getFroze() const { return _froze; }
    void setFroze(int v) { _froze = v; }
    int getDeath() const { return _death; }
    void setDeath(int v) { _death = v; }
    int getUpperAttack() const { return _upper_attack; }
    void setUpperAttack(int v) { _upper_attack = v; }
    int getLowerAttack() const { return _lower_attack; }
    void setLowerAttack(int v) { _lower_attack = v; }

protected:
    // The melee exchange the movement chain is running, or null.
    AttackBehavior* currentExchange() const;
    // The counter of a status; null for a number that is no status.
    int* abnormalCounter(AbnormalStatus status);
    void giveOrder(const UnitOrder& order);
    // Cancels the movement chain and queues first, with its followers, in place of what was queued.
    void replaceBehaviors(Behavior* first);
    // Makes next the follower of after and drops the caller's reference on next.
    static void queueBehavior(Behavior* after, Behavior* next);

    TileCoord _tile_pos;
    engine::Vec2 _map_pos;
    Direction _direction = Direction::DOWN;
    UnitState _state = UnitState::STAND;
    int _cur_hp = 0;
    int _max_hp = 0;
    int _cur_mp = 0;
    int _max_mp = 0;
    int _fire_attack = 0;
    int _cold_attack = 0;
    int _light_attack = 0;
    int _poison_attack = 0;
    int _defense = 0;
    int _fire_resist = 0;
    int _cold_resist = 0;
    int _light_resist = 0;
    int _poison_resist = 0;
    int _hit = 0;
    int _dodge = 0;
    int _critical = 0;
    int _critical_damage = 0;
    int _faint = 0;
    int _froze = 0;
    int _death = 0;
    int _upper_attack = 0;
    int _lower_attack = 0;
    BehaviorChain* _skill_chain = nullptr;
    engine::RefVector<SkillEffect> _permanent_effects;
    engine::RefVector<SkillEffect> _skill_buffs;
    UnitOrder _pending_order;
};
