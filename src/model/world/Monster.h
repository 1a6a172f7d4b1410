// Monsters of the tower floors: the kind (MonsterTemplate, a row of "data/monster.csv") with its name, models, sounds,
// words, drops and one multiplier per attribute; the level-and-rank row (MonsterStatTemplate, "data/monsterstats.csv")
// with the base attributes; and the live Monster, a unit built from the two. A monster holds a reference on its kind,
// which may outlive the template store while a dead monster waits for the end of the frame. The floor owns the
// monsters on it; a monster only asks the floor to drop it on death.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "mylib/common/numeric.h"
#include "src/model/world/Template.h"
#include "src/model/world/Unit.h"

// The base attributes of one monster level and rank; every column is an integer.
struct MonsterStats {
    int level = 0;
    int rank = 0;
    int life = 0;
    int mana = 0;
    int minDam = 0;
    int maxDam = 0;
    int fireDam = 0;
    int coldDam = 0;
    int lightDam = 0;
    int poisonDam = 0;
    int defense = 0;
    int fireRes = 0;
    int coldRes = 0;
    int lightRes = 0;
    int poisonRes = 0;
    int hit = 0;
    int dodge = 0;
    int critical = 0;
    int critDam = 0;
    int attackSpeed = 100;
    int exp = 0;
    int gold = 0;
};

// Monster levels (a monster's, its stat row's and the floor's that asks for it) lie within 0 to
// MONSTER_MAX_LEVEL and a kind's level offset within -MONSTER_MAX_LEVEL to MONSTER_MAX_LEVEL; ranks
// lie within 0 to MONSTER_MAX_RANK, one digit, so that level x 10 + rank names one stat row. Values
// read outside these ranges are clamped and logged.
constexpr int MONSTER_MAX_LEVEL = 99999;
constexpr int MONSTER_MAX_RANK = 9;

// Its id is level x 10 + rank, not the "ID" column.
class MonsterStatTemplate : public Template
{
public:
    // 0 (no row) for a level or rank outside its range.
    static unsigned getIDWithLevelRank(int level, int rank);

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    const MonsterStats& getStats() const { return _stats; }

private:
    MonsterStats _stats;
};

// One multiplier per attribute column of a kind.
struct MonsterMultipliers {
    float life = 1.0f;
    float mana = 1.0f;
    float minDam = 1.0f;
    float maxDam = 1.0f;
    float fireDam = 1.0f;
    float coldDam = 1.0f;
    float lightDam = 1.0f;
    float poisonDam = 1.0f;
    float defense = 1.0f;
    float fireRes = 0.0f;
    float coldRes = 0.0f;
    float lightRes = 0.0f;
    float poisonRes = 0.0f;
    float hit = 1.0f;
    float dodge = 1.0f;
    float critical = 1.0f;
    float critDam = 1.0f;
    float attackSpeed = 1.0f;
    float exp = 1.0f;
    float gold = 1.0f;
};

// Monster categories are the numbers 1 to 8 (their texts are under "category_%u").
enum MonsterCategory : unsigned {
    MONSTER_CATEGORY_FIRST = 1,
    MONSTER_CATEGORY_LAST = 8,
};

class MonsterTemplate : public Template
{
public:
    using Super = Template;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // A row whose MonsterModel cell holds no id is refused.
    bool initWithDataLine(engine::Dictionary* data) override;

    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual engine::Vec2 getTipsOffset() const { return _tips_offset; }
    virtual void setTipsOffset(const engine::Vec2& offset) { _tips_offset = offset; }

    // Categories are stored as bits; a number n stands for bit n mod 32.
    bool isCategroyOf(unsigned category) const;
    // The set categories among 1 to 8, ascending.
    std::vector<unsigned> getCategroies() const;
    int getDeadSoundsCount() const { return int(_dead_sounds.size()); }
    // The empty text outside 0 to count - 1.
    std::string getDeadSoundWithIndex(int index) const;
    int getBuffCount() const { return int(_buff_ids.size()); }
    // 0 outside the range.
    unsigned getBuffIDWithIndex(int index) const;
    const std::vector<int>& getModelIDs() const { return _model_ids; }
    int getPopupWordsCount() const { return int(_popup_words.size()); }
    // The empty text outside the range.
    std::string getPopupWord(int index) const;

    int getLevelOffset() const { return _level_offset; }
    // At least 1.
    int getAttackTimes() const { return _attack_times; }
    const MonsterMultipliers& getMultipliers() const { return _multipliers; }
    uint32_t getCategoryMask() const { return _category_mask; }

    // Read directly by the kill handling and the gather task.
    ProbabilitySet<unsigned> questDrops;
    ProbabilitySet<unsigned> firstDrops;

private:
    std::string _name;
    int _level_offset = 0;
    int _attack_times = 1;
    MonsterMultipliers _multipliers;
    std::vector<std::string> _dead_sounds;
    std::vector<unsigned> _buff_ids;
    std::vector<int> _model_ids;
    uint32_t _category_mask = 0;
    engine::Vec2 _tips_offset { 0.0f, 150.0f };
    std::vector<std::string> _popup_words;
};

// The boss skill that every monster of rank 4 and above casts when a battle starts.
constexpr unsigned MONSTER_BOSS_SKILL_ID = 210023;
constexpr int MONSTER_BOSS_RANK = 4;

class Monster : public Unit
{
public:
    Monster();
    ~Monster() override;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // Always false: a monster needs a rank, a level and a rate besides its kind.
    bool initWithID(unsigned templateId) override;
    // "id" (kind), "r" (rank, 0), "lv" (level, 0) and "rate" (1.0), all texts. The rank and the
    // level ("lv" plus the kind's offset) are kept within their ranges.
    bool initWithData(engine::Dictionary* record) override;
    // Kind, rank, requested level, tile, facing and rate; hit points, mana and effects are rebuilt.
    JsonObject* pack() override;
    // Every key within its range (the tile on the grid, the rate within 1 to 10,000); a record whose
    // kind or stat row is missing is refused and changes nothing.
    bool unpack(engine::Dictionary* record) override;

    int getFinLevel() override;
    int getFinMaxHP() override;
    int getFinMaxMP() override;
    int getFinMinAttack() override;
    int getFinMaxAttack() override;
    int getFinFireAttack() override;
    int getFinColdAttack() override;
    int getFinLightAttack() override;
    int getFinPoisonAttack() override;
    int getFinDefense() override;
    int getFinFireResist() override;
    int getFinColdResist() override;
    int getFinLightResist() override;
    int getFinPoisonResist() override;
    int getFinHit() override;
    int getFinDodge() override;
    int getFinCritical() override;
    int getFinCriticalDamage() override;
    int getFinAttackSpeed() override;
    int getRawAttackSpeed() override;

    // Runs the "OnDead" script, dies as a unit and leaves the current floor. The monster stays alive to the end of the
    // frame, so the caller may still read it.
    void die() override;
    // Casts the kind's battle buffs, and the boss skill from rank 4.
    void onEnterBattle(Unit* enemy) override;
    // Both hand the hit to the kind's monster script after the unit's own handling.
    void onHitEnemy(Unit* target, int damage, const DamageInfo& hit) override;
    void onDamagedByEnemy(Unit* attacker, const DamageInfo& hit, int damage) override;

    virtual MonsterTemplate* getTemplate() const { return _template; }
    virtual void setTemplate(MonsterTemplate* temp) { engine::assignRef(_template, temp); }
    virtual const std::string& getKeyName() const { return _key_name; }
    virtual void setKeyName(const std::string& name) { _key_name = name; }

    int getRank() const { return _rank; }
    void setRank(int rank) { _rank = rank; }
    int getLevel() const { return _level; }
    void setLevel(int level) { _level = level; }
    int getMinAttack() const { return _min_attack; }
    void setMinAttack(int value) { _min_attack = value; }
    int getMaxAttack() const { return _max_attack; }
    void setMaxAttack(int value) { _max_attack = value; }
    int getAttackSpeed() const { return _attack_speed; }
    void setAttackSpeed(int value) { _attack_speed = value; }
    int getExp() const { return _exp; }
    void setExp(int value) { _exp = value; }
    int getGold() const { return _gold; }
    void setGold(int value) { _gold = value; }
    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

    // The resistance bonus of a strength rate: trunc((rate - 2.2) x 50) within 0 to 80 above 2.2.
    static int calResistBonus(float rate);

private:
    // An attack value shared out over the kind's hits per attack.
    int scaleAttack(int value) const;
    // Builds the monster of that kind, rank and requested level ("lv", before the kind's offset)
    // at that rate; false (nothing changed) when the kind or its stat row is missing.
    bool build(unsigned templateId, int rank, int64_t requestedLevel, float rate);

    MonsterTemplate* _template = nullptr;
    std::string _key_name;
    int _rank = 0;
    int _level = 0;
    int _min_attack = 0;
    int _max_attack = 0;
    int _attack_speed = 100;
    int _exp = 0;
    int _gold = 0;
    float _rate = 1.0f;
};
