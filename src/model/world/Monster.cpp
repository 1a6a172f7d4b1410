/*
 * Builds monsters from two tables and runs their part of a fight. A stat row gives base values for
 * a level and rank, a kind's template gives multipliers for them, and the floor's strength rate
 * scales most of the products. New and loaded monsters both pass through build, which finishes its
 * checks before it writes a member. The getFin methods then apply buffs to the stored values at
 * each call, and attack values are further split over the kind's blows. Battle events go to the
 * Unit base first and then to skills or the AI script, while death runs its script before the base
 * handling and the removal from the floor.
 */
#include "src/model/world/Monster.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/seams.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// An empty or missing cell gives the default; anything else is read as a number.
int readInt(engine::Dictionary* data, const char* column, int fallback)
{
    // The text is tested rather than the number, because a written 0 has to stay 0 and not turn
    // into the default.
    if (data->valueForKey(column).empty())
        return fallback;
    return data->intForKey(column);
}

float readFloat(engine::Dictionary* data, const char* column, float fallback)
{
    if (data->valueForKey(column).empty())
        return fallback;
    return data->floatForKey(column);
}

// Items are "id,weight" with a weight of 1 when left out: "501,3;502" adds 501 with weight 3 and
// 502 with weight 1. The set is added to, not cleared.
void readDrops(engine::Dictionary* data, const char* column, ProbabilitySet<unsigned>& drops)
{
    for (const std::string& item : SplitString(data->valueForKey(column).c_str(), ';')) {
        if (item.empty())
            continue;
        std::vector<int> numbers = SplitInteger(item.c_str(), ',');
        if (numbers.empty())
            continue;
        const int weight = numbers.size() > 1 ? numbers[1] : 1;
        drops.addData(unsigned(numbers[0]), weight);
    }
}

// A saved level is the requested one, before the kind's offset; the rate is the floor's strength
// rate, 1 on fixed floors and (level - 20) x 0.02 + 1 plus the endless rate above, so a few
// thousand at the tower's deepest.
const RecordKey kMonsterKeys[] = {
    { "id", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "r", RecordKind::INT, 0, MONSTER_MAX_RANK, 0 },
    { "lv", RecordKind::INT, -2 * MONSTER_MAX_LEVEL, 2 * MONSTER_MAX_LEVEL, 0 },
    { "x", RecordKind::INT, 0, MAP_GRID_SIZE - 1, 0 },
    { "y", RecordKind::INT, 0, MAP_GRID_SIZE - 1, 0 },
    { "dir", RecordKind::INT, 0, 4, 0 },
    { "rate", RecordKind::NUMBER, 1, 10000, 1 },
};

// trunc(rate x (multiplier x value)) in single precision.
int rated(float rate, float multiplier, int value)
{
    // The brackets fix the order of rounding; regrouping the product could shift a result by one.
    // Rate 1.5, multiplier 1.2 and value 101 give 121.2, then 181.8, and so 181.
    return truncToInt(rate * (multiplier * float(value)));
}

int scaled(float multiplier, int value)
{
    // For values that do not grow with the floor's strength rate.
    return truncToInt(multiplier * float(value));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MonsterStatTemplate

std::string MonsterStatTemplate::realType() const
{
    return "MonsterStatTemplate";
}

// Level and rank share one number: level 12 with rank 3 gives 123. Ids stay distinct as long as a
// rank is a single digit. 0 is returned for a pair out of range, and also for level 0 with rank 0.
unsigned MonsterStatTemplate::getIDWithLevelRank(int level, int rank)
{
    if (level < 0 || level > MONSTER_MAX_LEVEL || rank < 0 || rank > MONSTER_MAX_RANK)
        return 0;
    return unsigned(level * 10 + rank);
}

bool MonsterStatTemplate::isTypeOf(const std::string& name) const
{
    return name == "MonsterStatTemplate" || Template::isTypeOf(name);
}

bool MonsterStatTemplate::initWithDataLine(engine::Dictionary* data)
{
    if (!data)
        return false;
    MonsterStats& s = _stats;
    // Clamped before the id is made, so a value outside the range lands on the nearest limit
    // instead of making the id 0.
    s.level = clampReadValue("monster stat row: Level", readInt(data, "Level", 0), 0, MONSTER_MAX_LEVEL);
    s.rank = clampReadValue("monster stat row: Rank", readInt(data, "Rank", 0), 0, MONSTER_MAX_RANK);
    s.life = readInt(data, "Life", 0);
    s.mana = readInt(data, "Mana", 0);
    s.minDam = readInt(data, "MinDam", 0);
    s.maxDam = readInt(data, "MaxDam", 0);
    s.fireDam = readInt(data, "FireDam", 0);
    s.coldDam = readInt(data, "ColdDam", 0);
    s.lightDam = readInt(data, "LightDam", 0);
    s.poisonDam = readInt(data, "PoisonDam", 0);
    s.defense = readInt(data, "Defense", 0);
    s.fireRes = readInt(data, "FireRes", 0);
    s.coldRes = readInt(data, "ColdRes", 0);
    s.lightRes = readInt(data, "LightRes", 0);
    s.poisonRes = readInt(data, "PoisonRes", 0);
    s.hit = readInt(data, "Hit", 0);
    s.dodge = readInt(data, "Dodge", 0);
    s.critical = readInt(data, "Critical", 0);
    s.critDam = readInt(data, "CritDam", 0);
    // The one column whose empty cell does not mean 0.
    s.attackSpeed = readInt(data, "AttackSpeed", 100);
    s.exp = readInt(data, "Exp", 0);
    s.gold = readInt(data, "Gold", 0);
    // The id comes from the level and rank and not from a column of its own, so build can find the
    // row again from the same pair. A row for level 0 and rank 0 gets id 0 and is refused.
    _id = getIDWithLevelRank(s.level, s.rank);
    return _id != 0;
}

// ---------------------------------------------------------------------------------------------
// MonsterTemplate

std::string MonsterTemplate::realType() const
{
    return "MonsterTemplate";
}

bool MonsterTemplate::isTypeOf(const std::string& name) const
{
    return name == "MonsterTemplate" || Super::isTypeOf(name);
}

bool MonsterTemplate::initWithDataLine(engine::Dictionary* data)
{
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);

    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    _name = strings->getString(data->valueForKey("Name").c_str());
    // The offset may be negative; build adds it to the requested level and pack takes it off
    // again.
    _level_offset = clampReadValue(StringWithFormat("monster kind %u: MonsterLevel", _id),
        readInt(data, "MonsterLevel", 0), -MONSTER_MAX_LEVEL, MONSTER_MAX_LEVEL);
    // At least 1, because scaleAttack divides by it.
    _attack_times = std::max(1, readInt(data, "AtkTimes", 1));

    MonsterMultipliers& m = _multipliers;
    // An empty multiplier leaves the stat row's value as it is.
    m.life = readFloat(data, "Life", 1.0f);
    m.mana = readFloat(data, "Mana", 1.0f);
    m.minDam = readFloat(data, "MinDam", 1.0f);
    m.maxDam = readFloat(data, "MaxDam", 1.0f);
    m.fireDam = readFloat(data, "FireDam", 1.0f);
    m.coldDam = readFloat(data, "ColdDam", 1.0f);
    m.lightDam = readFloat(data, "LightDam", 1.0f);
    m.poisonDam = readFloat(data, "PoisonDam", 1.0f);
    m.defense = readFloat(data, "Defense", 1.0f);
    // Resistances default to 0 instead of 1: a kind gets nothing from the stat row's resistances
    // unless its own column says so, and is left with the bonus from the rate.
    m.fireRes = readFloat(data, "FireRes", 0.0f);
    m.coldRes = readFloat(data, "ColdRes", 0.0f);
    m.lightRes = readFloat(data, "LightRes", 0.0f);
    m.poisonRes = readFloat(data, "PoisonRes", 0.0f);
    m.hit = readFloat(data, "Hit", 1.0f);
    m.dodge = readFloat(data, "Dodge", 1.0f);
    m.critical = readFloat(data, "Critical", 1.0f);
    m.critDam = readFloat(data, "CritDam", 1.0f);
    m.attackSpeed = readFloat(data, "AttackSpeed", 1.0f);
    m.exp = readFloat(data, "Exp", 1.0f);
    m.gold = readFloat(data, "Gold", 1.0f);

    _dead_sounds = SplitString(data->valueForKey("DeathSound").c_str(), ',');
    // The lists filled by push_back are cleared first, so that reading a row again does not append
    // to the old ids.
    _buff_ids.clear();
    for (int id : SplitInteger(data->valueForKey("Buff").c_str(), ';'))
        _buff_ids.push_back(unsigned(id));
    _model_ids = SplitInteger(data->valueForKey("MonsterModel").c_str(), ';');
    // A kind needs at least one model; without it the row fails, although the fields above are
    // already set.
    if (_model_ids.empty())
        return false;
    _category_mask = 0;
    // Each category sets one bit: "1;5" gives 2 + 32 = 34. The remainder keeps the shift below 32,
    // so categories 33 and 1 share a bit.
    for (int value : SplitInteger(data->valueForKey("Category").c_str(), ';'))
        _category_mask |= uint32_t(1) << (unsigned(value) % 32);

    readDrops(data, "QuestDrop", questDrops);
    readDrops(data, "FirstDrop", firstDrops);

    std::vector<float> tips = SplitFloat(data->valueForKey("TipsPos").c_str(), ',');
    // Both coordinates must be present; a single number is ignored in favour of (0, 150).
    _tips_offset = tips.size() < 2 ? engine::Vec2(0.0f, 150.0f) : engine::Vec2(tips[0], tips[1]);

    _popup_words.clear();
    for (const char* column : { "Tips1", "Tips2", "Tips3" }) {
        const std::string& key = data->valueForKey(column);
        // Empty columns leave no gap: with only Tips1 and Tips3 filled, their words have the
        // indices 0 and 1.
        if (!key.empty())
            _popup_words.push_back(strings->getString(key.c_str()));
    }
    return true;
}

bool MonsterTemplate::isCategroyOf(unsigned category) const
{
    // Uses the same remainder as the reading of the column, so both address the same bit.
    return (_category_mask & (uint32_t(1) << (category % 32))) != 0;
}

std::vector<unsigned> MonsterTemplate::getCategroies() const
{
    std::vector<unsigned> categories;
    // Only the named range is tried; a bit outside it can still answer isCategroyOf but is not
    // listed here.
    for (unsigned c = MONSTER_CATEGORY_FIRST; c <= MONSTER_CATEGORY_LAST; ++c) {
        if (isCategroyOf(c))
            categories.push_back(c);
    }
    return categories;
}

std::string MonsterTemplate::getDeadSoundWithIndex(int index) const
{
    if (index < 0 || index >= getDeadSoundsCount())
        return std::string();
    return _dead_sounds[std::size_t(index)];
}

unsigned MonsterTemplate::getBuffIDWithIndex(int index) const
{
    // 0 means no buff at that index.
    if (index < 0 || index >= getBuffCount())
        return 0;
    return _buff_ids[std::size_t(index)];
}

std::string MonsterTemplate::getPopupWord(int index) const
{
    if (index < 0 || index >= getPopupWordsCount())
        return std::string();
    return _popup_words[std::size_t(index)];
}

// ---------------------------------------------------------------------------------------------
// Monster

Monster::Monster() = default;

Monster::~Monster()
{
    // The template is null when no build has succeeded. Its id and name are logged before the
    // reference is given up below.
    if (_template)
        OutputString(OUTPUT_INFO, 4, "~Monster: [%u] '%s'", _template->getID(), _template->getName().c_str());
    else
        OutputString(OUTPUT_INFO, 4, "~Monster");
    // Gives back the reference that build took with assignRef.
    engine::safeRelease(_template);
}

std::string Monster::realType() const
{
    return "Monster";
}

bool Monster::isTypeOf(const std::string& name) const
{
    return name == "Monster" || Unit::isTypeOf(name);
}

bool Monster::initWithID(unsigned)
{
    // An id alone lacks the rank, level and rate that build needs, so this inherited way in always
    // fails.
    ENGINE_ASSERT(false, "Monster::initWithID: a monster is made from a dictionary");
    return false;
}

// Adds half a point of resistance for each 0.01 of rate above 2.2, up to 80. A rate of 3.21 gives
// 1.01 x 50 = 50.5 and so 50; the cap is reached at about 3.8.
int Monster::calResistBonus(float rate)
{
    // Written as a negation so that NaN also ends here with no bonus.
    if (!(rate > 2.2f))
        return 0;
    const float bonus = (rate - 2.2f) * 50.0f;
    // The cap comes before the conversion to int, so a huge rate cannot overflow it.
    if (!(bonus < 80.0f))
        return 80;
    return std::max(0, int(bonus));
}

bool Monster::initWithData(engine::Dictionary* record)
{
    engine::Dictionary* dict = record;
    MYLIB_CHECK_RETURN(dict, false);
    // A missing rate has to mean 1; read as 0 it would wipe out the life and attack of the
    // monster.
    const float rate = dict->valueForKey("rate").empty() ? 1.0f : dict->floatForKey("rate");
    return build(dict->uintForKey("id"), dict->intForKey("r"), dict->intForKey("lv"), rate);
}

// Nothing is written to the monster until both templates are found, so a failed call leaves an
// earlier state intact.
bool Monster::build(unsigned templateId, int requestedRank, int64_t requestedLevel, float rate)
{
    MonsterTemplate* temp = EntityMgr::singleton()->getTemplate<MonsterTemplate>(templateId);
    MYLIB_CHECK_RETURN(temp, false);
    const int rank
        = clampReadValue(StringWithFormat("monster %u: rank", temp->getID()), requestedRank, 0, MONSTER_MAX_RANK);
    // The sum is made in 64 bits, so an extreme requested level cannot overflow before the clamp.
    // A request of 30 with an offset of 2 gives level 32.
    const int level = clampReadValue(StringWithFormat("monster %u: level", temp->getID()),
        requestedLevel + temp->getLevelOffset(), 0, MONSTER_MAX_LEVEL);
    // The stat row belongs to the final level, with the offset already in it, not to the requested
    // one.
    MonsterStatTemplate* msTemp = EntityMgr::singleton()->getTemplate<MonsterStatTemplate>(
        MonsterStatTemplate::getIDWithLevelRank(level, rank));
    MYLIB_CHECK_RETURN(msTemp, false);
    const int bonus = calResistBonus(rate);

    // Held by reference count, because later calls read the attack times, buffs and level offset
    // from it.
    engine::assignRef(_template, temp);
    _rate = rate;
    _rank = rank;
    _level = level;

    const MonsterMultipliers& m = temp->getMultipliers();
    const MonsterStats& s = msTemp->getStats();
    _max_hp = rated(rate, m.life, s.life);
    // Life and mana start full. The keys that pack adds hold no current values, so a monster
    // rebuilt by unpack starts full here too.
    _cur_hp = _max_hp;
    _max_mp = rated(rate, m.mana, s.mana);
    _cur_mp = _max_mp;
    _min_attack = rated(rate, m.minDam, s.minDam);
    _max_attack = rated(rate, m.maxDam, s.maxDam);
    _fire_attack = rated(rate, m.fireDam, s.fireDam);
    _cold_attack = rated(rate, m.coldDam, s.coldDam);
    _light_attack = rated(rate, m.lightDam, s.lightDam);
    _poison_attack = rated(rate, m.poisonDam, s.poisonDam);
    _defense = rated(rate, m.defense, s.defense);
    // The rate does not multiply resistances; it acts only through the capped bonus. The sum is
    // truncated once: 0.5 x 25 + 50 = 62.5 gives 62.
    _fire_resist = truncToInt(m.fireRes * float(s.fireRes) + float(bonus));
    _cold_resist = truncToInt(m.coldRes * float(s.coldRes) + float(bonus));
    _light_resist = truncToInt(m.lightRes * float(s.lightRes) + float(bonus));
    _poison_resist = truncToInt(m.poisonRes * float(s.poisonRes) + float(bonus));
    _hit = rated(rate, m.hit, s.hit);
    _dodge = rated(rate, m.dodge, s.dodge);
    _critical = rated(rate, m.critical, s.critical);
    _critical_damage = rated(rate, m.critDam, s.critDam);
    // Attack speed, experience and gold leave the rate out, so a stronger floor does not make the
    // monster attack faster or pay more by itself.
    _attack_speed = scaled(m.attackSpeed, s.attackSpeed);
    _exp = scaled(m.exp, s.exp);
    _gold = scaled(m.gold, s.gold);

    // Even odds for left and right; unpack replaces this with the saved direction.
    setDirection(engine::arc4random() % 100 < 50 ? Direction::LEFT : Direction::RIGHT);
    return true;
}

JsonObject* Monster::pack()
{
    // Without a template there is no id or level offset to save, so an unbuilt monster gives no
    // record.
    MYLIB_CHECK_RETURN(_template, nullptr);
    JsonObject* json = Entity::pack();
    if (!json)
        return nullptr;
    json->setDictInt32("id", int(_template->getID()));
    json->setDictInt32("r", _rank);
    // The offset is taken off because build adds it again: level 32 with offset 2 is saved as 30
    // and returns as 32. This also holds for a level that was clamped, since the difference leads
    // back to the clamped value.
    json->setDictInt32("lv", _level - _template->getLevelOffset());
    const TileCoord tile = getTilePos();
    json->setDictInt32("x", tile.col);
    json->setDictInt32("y", tile.row);
    json->setDictInt32("dir", int(getDirection()));
    // The derived stats are not saved; the rate is, since build needs it to work them out again.
    json->setDictDouble("rate", double(_rate));
    return json;
}

bool Monster::unpack(engine::Dictionary* record)
{
    // A record whose kind or stat row is gone cannot be rebuilt (logged); nothing changes then.
    RecordReader reader(record, "monster", kMonsterKeys);
    const TileCoord tile(reader.intValue("x"), reader.intValue("y"));
    const int direction = reader.intValue("dir");
    // The order matters: build has to succeed before Entity::unpack may apply its part of the
    // record.
    if (!record
        || !build(reader.uintValue("id"), reader.intValue("r"), reader.int64Value("lv"), reader.floatValue("rate"))
        || !Entity::unpack(record))
        return false;
    setTilePosition(tile, true);
    // Has to come after build, which picks a random direction.
    setDirection(Direction(direction));
    return true;
}

int Monster::scaleAttack(int value) const
{
    // A kind with several blows deals less with each but more in total: the sum grows by 20% for
    // each extra blow. With 3 blows and a value of 100, each deals 1.4 x 100 / 3 = 46.67, cut to
    // 46. One blow leaves the value alone, and so does a missing template.
    const int n = _template ? _template->getAttackTimes() : 1;
    return truncToInt((float(n - 1) * 0.2f + 1.0f) * float(value) / float(n));
}

int Monster::getFinLevel()
{
    // The level is not subject to buffs, unlike the values below.
    return _level;
}

int Monster::getFinMaxHP()
{
    return calAttribWithBuffs(ATTRIB_MAX_HP, _max_hp);
}

int Monster::getFinMaxMP()
{
    return calAttribWithBuffs(ATTRIB_MAX_MP, _max_mp);
}

int Monster::getFinMinAttack()
{
    // With the upper status alone, the low end rises to the high end and the range shrinks to one
    // value. When both statuses are present they cancel out and the normal range applies.
    if (isAbnormal(AbnormalStatus::UPPER_ATTACK) && !isAbnormal(AbnormalStatus::LOWER_ATTACK))
        return getFinMaxAttack();
    return scaleAttack(calAttribWithBuffs(ATTRIB_MIN_ATTACK, _min_attack));
}

int Monster::getFinMaxAttack()
{
    // The mirror case. The two methods call each other, but their conditions exclude one another,
    // so the calls cannot go round in circles.
    if (isAbnormal(AbnormalStatus::LOWER_ATTACK) && !isAbnormal(AbnormalStatus::UPPER_ATTACK))
        return getFinMinAttack();
    return scaleAttack(calAttribWithBuffs(ATTRIB_MAX_ATTACK, _max_attack));
}

int Monster::getFinFireAttack()
{
    // Elemental damage is split over the blows like the physical part, and buffs act on the whole
    // value before the split.
    return scaleAttack(calAttribWithBuffs(ATTRIB_FIRE_ATTACK, _fire_attack));
}

int Monster::getFinColdAttack()
{
    return scaleAttack(calAttribWithBuffs(ATTRIB_COLD_ATTACK, _cold_attack));
}

int Monster::getFinLightAttack()
{
    return scaleAttack(calAttribWithBuffs(ATTRIB_LIGHT_ATTACK, _light_attack));
}

int Monster::getFinPoisonAttack()
{
    return scaleAttack(calAttribWithBuffs(ATTRIB_POISON_ATTACK, _poison_attack));
}

int Monster::getFinDefense()
{
    // Defence and the values after it are not per blow, so they skip scaleAttack.
    return calAttribWithBuffs(ATTRIB_DEFENSE, _defense);
}

int Monster::getFinFireResist()
{
    return calAttribWithBuffs(ATTRIB_FIRE_RESIST, _fire_resist);
}

int Monster::getFinColdResist()
{
    return calAttribWithBuffs(ATTRIB_COLD_RESIST, _cold_resist);
}

int Monster::getFinLightResist()
{
    return calAttribWithBuffs(ATTRIB_LIGHT_RESIST, _light_resist);
}

int Monster::getFinPoisonResist()
{
    return calAttribWithBuffs(ATTRIB_POISON_RESIST, _poison_resist);
}

int Monster::getFinHit()
{
    return calAttribWithBuffs(ATTRIB_HIT, _hit);
}

int Monster::getFinDodge()
{
    return calAttribWithBuffs(ATTRIB_DODGE, _dodge);
}

int Monster::getFinCritical()
{
    return calAttribWithBuffs(ATTRIB_CRITICAL, _critical);
}

int Monster::getFinCriticalDamage()
{
    return calAttribWithBuffs(ATTRIB_CRITICAL_DAMAGE, _critical_damage);
}

int Monster::getFinAttackSpeed()
{
    return calAttribWithBuffs(ATTRIB_ATTACK_SPEED, _attack_speed);
}

int Monster::getRawAttackSpeed()
{
    // The speed as build left it, without buffs; getFinAttackSpeed gives the one with them.
    return _attack_speed;
}

void Monster::die()
{
    // The floor and the registry may hold the last references; keep the monster for the caller.
    retain();
    // Balances the retain above: the extra reference is dropped later by the autorelease pool and
    // not inside this call.
    autorelease();

    // The script runs ahead of the base handling and the removal, so this method has not yet taken
    // the monster off the floor when it starts.
    const std::string& script = getScript("OnDead");
    if (!script.empty())
        ScriptMgr::singleton()->runString(script);
    Unit::die();
    // Removal comes last, as it may drop the floor's reference. Without a current floor there is
    // nothing to remove it from.
    if (GameMap* floor = GameController::singleton()->getGameMap())
        floor->removeMonster(this);
}

void Monster::onEnterBattle(Unit* enemy)
{
    Unit::onEnterBattle(enemy);
    // The kind's own skills need the template, while the boss skill below depends on the rank
    // alone.
    if (_template) {
        for (int i = 0; i < _template->getBuffCount(); ++i)
            SkillMgr::singleton()->use(_template->getBuffIDWithIndex(i), 1, this, enemy);
    }
    // Ranks at or above the boss rank use one fixed skill on top of the buffs of their kind.
    if (_rank >= MONSTER_BOSS_RANK)
        SkillMgr::singleton()->use(MONSTER_BOSS_SKILL_ID, 1, this, enemy);
}

void Monster::onHitEnemy(Unit* target, int damage, const DamageInfo& hit)
{
    // The base handles the hit first, so the AI script sees the state it leaves behind.
    Unit::onHitEnemy(target, damage, hit);
    ScriptMgr::singleton()->monsterAIOnHit(this, target, hit);
}

void Monster::onDamagedByEnemy(Unit* attacker, const DamageInfo& hit, int damage)
{
    // Same order as for a hit dealt. The script receives the attacker and the hit, while the
    // damage figure goes to the base only.
    Unit::onDamagedByEnemy(attacker, hit, damage);
    ScriptMgr::singleton()->monsterAIBeDamage(this, attacker, hit);
}
