/*
 * Works out a hero's final stats, manages the worn pieces and converts the hero to and from a save
 * record. A typical stat getter adds the permanent extra to the level's base value and hands the
 * sum to finalValue, which runs it through calAttribWithEquipments and then through the buffs. The
 * equipment walk depends on _cur_equip_page, so changing the page changes the stats without any
 * recalculation step; nothing is cached here. Sums are made in 64 bits and clamped back to int, so
 * extreme values stop at the int limits instead of wrapping.
 */
#include "src/model/world/Hero.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "mylib/common/output.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. The range checks must come before
// the cast, because converting NaN or an out-of-range float to int is undefined behaviour in C++.
int truncFloat(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float this literal rounds up to 2147483648, so the test catches precisely the floats
    // too large for an int.
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Clamps a 64-bit sum into int range. Callers must widen an operand before adding, as in
// int64_t(a) + b; otherwise the addition overflows before this function sees it.
int saturate(int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

// Two stats at this limit add up to 2,000,000,000, which still fits in an int.
constexpr double kMostStat = 1000000000;
// The body skins are model ids of the shipped tables, six digits at most.
constexpr int64_t kMostSkinID = 99999999;

// The highest level of the experience table; without a table any level up to 9,999 stands.
int topHeroLevel()
{
    // Ids equal levels, so the largest id is the top level whatever order the templates are
    // visited in.
    int top = 0;
    EntityMgr::singleton()->forEachTemplateWithType<HeroTemplate>([&top](HeroTemplate* temp) {
        if (temp && int(temp->getID()) > top)
            top = int(temp->getID());
        return true;
    });
    return top > 0 ? top : 9999;
}

// Every key that unpack asks the reader for has its row here, so a new saved field needs a row as
// well as its read and write. The "body" row's limit is the length of _body_skins, which unpack
// fills by index.
const RecordKey kHeroKeys[] = {
    { "name", RecordKind::TEXT, 0, 256, 0 },
    { "lv", RecordKind::INT, 1, 9999, 1 },
    { "exp", RecordKind::INT, 0, INT32_MAX, 0 },
    { "atk", RecordKind::INT, 0, kMostStat, 0 },
    { "luck", RecordKind::INT, 0, kMostStat, 0 },
    { "exgold", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "exexp", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "exatk", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "excrit", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "excdam", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "exdef", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "exres", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "exhp", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "exmp", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "exdod", RecordKind::INT, -kMostStat, kMostStat, 0 },
    { "cureq", RecordKind::INT, 0, 1, 0 },
    { "body", RecordKind::ARRAY, 0, HERO_BODY_SKINS, 0 },
};

// The order is a contract: pack's values[] and unpack's fields[] are matched to these keys by
// position alone. Inserting a key in one place only would shift the later stats into the wrong
// fields, or run past the end of the shorter array.
const char* const kIntKeys[] = { "exp", "atk", "luck", "exgold", "exexp", "exatk", "excrit", "excdam", "exdef", "exres",
    "exhp", "exmp", "exdod" };

} // namespace

// HeroTemplate

std::string HeroTemplate::realType() const
{
    return "HeroTemplate";
}

bool HeroTemplate::isTypeOf(const std::string& name) const
{
    return name == "HeroTemplate" || Template::isTypeOf(name);
}

bool HeroTemplate::initWithDataLine(engine::Dictionary* data)
{
    // The base class goes first, and its failure rejects the row before any hero column is read.
    // No level column is read here, since getLevel answers the template id.
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    _next_exp = data->intForKey("NextExp");
    _max_hp = data->intForKey("MaxHP");
    _max_mp = data->intForKey("MaxMP");
    _attack = data->intForKey("Attack");
    _defense = data->intForKey("Defense");
    _fire_res = data->intForKey("FireRes");
    _cold_res = data->intForKey("ColdRes");
    _light_res = data->intForKey("LightRes");
    _poison_res = data->intForKey("PoisonRes");
    _hit = data->intForKey("Hit");
    _dodge = data->intForKey("Dodge");
    _critical = data->intForKey("Critical");
    _crit_dam = data->intForKey("CritDam");
    return true;
}

// Hero

Hero::Hero() = default;

Hero::~Hero()
{
    for (Equipment*& piece : _equipments)
        engine::safeRelease(piece);
}

std::string Hero::realType() const
{
    return "Hero";
}

bool Hero::isTypeOf(const std::string& name) const
{
    return name == "Hero" || Unit::isTypeOf(name);
}

// Without a row for the level, _level and the stats keep what they had, so a true answer does not
// prove that the level exists. Current hit points and mana start at the row's bare maxima, without
// extras or equipment.
bool Hero::initWithID(unsigned level)
{
    HeroTemplate* temp = EntityMgr::singleton()->getTemplate<HeroTemplate>(level);
    if (temp) {
        copyFromTemplate(temp);
        _level = temp->getLevel();
        _cur_hp = temp->_max_hp;
        _cur_mp = temp->_max_mp;
    }
    return true;
}

// Overwrites _attack, which is also a saved and settable value, so a copy made after unpack or
// setAttack replaces that number with the row's. Level, luck, elemental attacks and the extra
// values are left alone.
void Hero::copyFromTemplate(HeroTemplate* temp)
{
    MYLIB_CHECK_RETURN_VOID(temp);
    _max_hp = temp->_max_hp;
    _max_mp = temp->_max_mp;
    _attack = temp->_attack;
    _defense = temp->_defense;
    _fire_resist = temp->_fire_res;
    _cold_resist = temp->_cold_res;
    _light_resist = temp->_light_res;
    _poison_resist = temp->_poison_res;
    _hit = temp->_hit;
    _dodge = temp->_dodge;
    _critical = temp->_critical;
    _critical_damage = temp->_crit_dam;
}

int Hero::getNextLevelExp() const
{
    return getLevelUpExp(_level);
}

int Hero::getLevelUpExp(int level) const
{
    // Must precede the cast below: -1 as unsigned would become 4294967295 and be looked up as a
    // level. A missing row also gives 0, so callers cannot take 0 as a real experience cost.
    if (level < 1)
        return 0;
    HeroTemplate* temp = EntityMgr::singleton()->getTemplate<HeroTemplate>(unsigned(level));
    return temp ? temp->_next_exp : 0;
}

// Extends the record that Unit::pack creates. For equipment, only the current page number is added
// here, not the pieces in the slots.
JsonObject* Hero::pack()
{
    JsonObject* record = Unit::pack();
    record->setDictString("name", _name.c_str());
    record->setDictInt32("lv", _level);
    const int values[] = { _exp, _attack, _luck, _extra_gold, _extra_exp, _extra_attack, _extra_critical,
        _extra_critical_damage, _extra_defense, _extra_resist, _extra_hp, _extra_mp, _extra_dodge };
    for (std::size_t i = 0; i < sizeof(kIntKeys) / sizeof(kIntKeys[0]); ++i)
        record->setDictInt32(kIntKeys[i], values[i]);
    record->setDictInt32("cureq", _cur_equip_page);
    auto* body = new JsonObject();
    for (int id : _body_skins)
        body->addArrayInt32(id);
    record->setDictObject("body", body);
    // Gives up the reference held since new. This has to follow setDictObject, which hands the
    // array to the record.
    body->release();
    return record;
}

bool Hero::unpack(engine::Dictionary* record)
{
    // The unit's part is read first, so when it fails none of the hero's own fields has been
    // touched.
    if (!Unit::unpack(record))
        return false;
    RecordReader reader(record, "hero", kHeroKeys);
    if (engine::Array* body = reader.arrayValue("body")) {
        // A list shorter than seven fills only the leading entries; the others keep their present
        // values. The count is bounded because i indexes the fixed array directly.
        const std::size_t count = reader.boundedCount("body");
        for (std::size_t i = 0; i < count; ++i)
            _body_skins[i] = int(RecordElementInt(body->objectAtIndex(i), "hero: body", 0, kMostSkinID, 0));
    }
    _name = reader.textValue("name");
    // The key table allows levels up to 9999, and this narrows the range to the loaded level
    // table. With 60 levels loaded, a saved 75 exceeds the upper bound of 60.
    _level = clampReadValue("hero: lv", reader.intValue("lv"), 1, topHeroLevel());
    int* fields[] = { &_exp, &_attack, &_luck, &_extra_gold, &_extra_exp, &_extra_attack, &_extra_critical,
        &_extra_critical_damage, &_extra_defense, &_extra_resist, &_extra_hp, &_extra_mp, &_extra_dodge };
    for (std::size_t i = 0; i < sizeof(kIntKeys) / sizeof(kIntKeys[0]); ++i)
        *fields[i] = reader.intValue(kIntKeys[i]);
    _cur_equip_page = reader.intValue("cureq");
    return true;
}

// Collects three sums from the pieces: baseAdd joins the value before scaling, gain is a
// percentage on that total, and flat is added afterwards, unscaled. With value 100, baseAdd 20,
// gain 50 and flat 7 the result is 150 * 120 / 100 + 7 = 187.
int Hero::calAttribWithEquipments(UnitAttrib attribute, int value)
{
    bool countsAttack = attribute == ATTRIB_MIN_ATTACK || attribute == ATTRIB_MAX_ATTACK;
    int64_t baseAdd = 0;
    int64_t flat = 0;
    float gain = 0;
    forEachEquipment(
        [&](Equipment* piece) {
            baseAdd += piece->getAttribBenefit(this, attribute, true, false);
            flat += piece->getAttribBenefit(this, attribute, false, true);
            gain += piece->getAttribGain(this, attribute, false, true);
            // Bonuses to plain attack count toward both ends of the attack range, on top of those
            // that name the minimum or maximum.
            if (countsAttack) {
                baseAdd += piece->getAttribBenefit(this, ATTRIB_ATTACK, true, false);
                flat += piece->getAttribBenefit(this, ATTRIB_ATTACK, false, true);
                gain += piece->getAttribGain(this, ATTRIB_ATTACK, false, true);
            }
            return true;
        },
        true);
    float scaled = (gain + 100.0f) * float(saturate(int64_t(value) + baseAdd)) / 100.0f;
    // Flat is clamped before the addition, so the 64-bit sum of two int-sized numbers cannot
    // overflow; the outer clamp then brings it back to int.
    return saturate(int64_t(saturate(flat)) + truncFloat(scaled));
}

// Buffs receive the value with equipment already included, so the nesting order is part of the
// formula.
int Hero::finalValue(UnitAttrib attribute, int base)
{
    return calAttribWithBuffs(attribute, calAttribWithEquipments(attribute, base));
}

int Hero::getFinLevel()
{
    return _level;
}

int Hero::getFinMaxHP()
{
    return finalValue(ATTRIB_MAX_HP, saturate(int64_t(_max_hp) + _extra_hp));
}

int Hero::getFinMaxMP()
{
    return finalValue(ATTRIB_MAX_MP, saturate(int64_t(_max_mp) + _extra_mp));
}

int Hero::getFinMinAttack()
{
    // With UPPER_ATTACK alone the minimum rises to the maximum, so both getters agree. The two
    // getters redirect to each other under opposite conditions, which rules out endless recursion;
    // with both statuses set, neither redirects. The Hero:: prefix bypasses any override in a
    // subclass.
    if (isAbnormal(AbnormalStatus::UPPER_ATTACK) && !isAbnormal(AbnormalStatus::LOWER_ATTACK))
        return Hero::getFinMaxAttack();
    return finalValue(ATTRIB_MIN_ATTACK, saturate(int64_t(_attack) + _extra_attack));
}

int Hero::getFinMaxAttack()
{
    if (isAbnormal(AbnormalStatus::LOWER_ATTACK) && !isAbnormal(AbnormalStatus::UPPER_ATTACK))
        return Hero::getFinMinAttack();
    return finalValue(ATTRIB_MAX_ATTACK, saturate(int64_t(_attack) + _extra_attack));
}

int Hero::getFinFireAttack()
{
    return finalValue(ATTRIB_FIRE_ATTACK, _fire_attack);
}

int Hero::getFinColdAttack()
{
    return finalValue(ATTRIB_COLD_ATTACK, _cold_attack);
}

int Hero::getFinLightAttack()
{
    return finalValue(ATTRIB_LIGHT_ATTACK, _light_attack);
}

int Hero::getFinPoisonAttack()
{
    return finalValue(ATTRIB_POISON_ATTACK, _poison_attack);
}

int Hero::getFinDefense()
{
    return finalValue(ATTRIB_DEFENSE, saturate(int64_t(_defense) + _extra_defense));
}

int Hero::getFinFireResist()
{
    // The four elemental resists share the single _extra_resist, so raising it raises them all.
    return finalValue(ATTRIB_FIRE_RESIST, saturate(int64_t(_fire_resist) + _extra_resist));
}

int Hero::getFinColdResist()
{
    return finalValue(ATTRIB_COLD_RESIST, saturate(int64_t(_cold_resist) + _extra_resist));
}

int Hero::getFinLightResist()
{
    return finalValue(ATTRIB_LIGHT_RESIST, saturate(int64_t(_light_resist) + _extra_resist));
}

int Hero::getFinPoisonResist()
{
    return finalValue(ATTRIB_POISON_RESIST, saturate(int64_t(_poison_resist) + _extra_resist));
}

int Hero::getFinHit()
{
    return finalValue(ATTRIB_HIT, _hit);
}

int Hero::getFinDodge()
{
    return finalValue(ATTRIB_DODGE, saturate(int64_t(_dodge) + _extra_dodge));
}

int Hero::getFinCritical()
{
    return finalValue(ATTRIB_CRITICAL, saturate(int64_t(_critical) + _extra_critical));
}

int Hero::getFinCriticalDamage()
{
    return finalValue(ATTRIB_CRITICAL_DAMAGE, saturate(int64_t(_critical_damage) + _extra_critical_damage));
}

int Hero::getFinAttackSpeed()
{
    return finalValue(ATTRIB_ATTACK_SPEED, getRawAttackSpeed());
}

// Looks at the current page only, so switching pages can change the base speed along with the
// bonuses.
int Hero::getRawAttackSpeed()
{
    Equipment* weapon = getEquipmentWithType(EQUIP_WEAPON);
    EquipmentTemplate* temp = weapon ? weapon->getTemplate() : nullptr;
    return temp ? temp->getAttackSpeedMult() : 100;
}

int Hero::getFinLuck()
{
    return finalValue(ATTRIB_LUCK, _luck);
}

int Hero::getFinExtraExp()
{
    return finalValue(ATTRIB_EXTRA_EXP, _extra_exp);
}

int Hero::getFinExtraGold()
{
    return finalValue(ATTRIB_EXTRA_GOLD, _extra_gold);
}

int Hero::getFinHPRecoverHit()
{
    // With a base of 0, a percentage gain has only the pieces' baseAdd to scale. For baseAdd 10,
    // gain 50 and flat 3, equipment gives 15 + 3 = 18; gain alone gives 0.
    return finalValue(ATTRIB_HP_ON_HIT, 0);
}

int Hero::getFinHPRecoverWin()
{
    return finalValue(ATTRIB_HP_ON_WIN, 0);
}

int Hero::getFinMPRecoverHit()
{
    return finalValue(ATTRIB_MP_ON_HIT, 0);
}

int Hero::getFinMPRecoverWin()
{
    return finalValue(ATTRIB_MP_ON_WIN, 0);
}

int Hero::getFinExtraRed()
{
    return finalValue(ATTRIB_EXTRA_RED, 0);
}

int Hero::getFinExtraBlue()
{
    return finalValue(ATTRIB_EXTRA_BLUE, 0);
}

int Hero::getFinMPCost(unsigned skillID)
{
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    MYLIB_CHECK_RETURN(temp, 0);
    // The skill's own cost is the base, so a negative gain makes it cheaper: cost 50 with gain -20
    // becomes 40 before buffs.
    return finalValue(ATTRIB_MP_COST, temp->_mana_cost);
}

float Hero::getFinSkillCooldown(unsigned skillID)
{
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    MYLIB_CHECK_RETURN(temp, 0.0f);
    // The stat pipeline works in whole numbers, so seconds become milliseconds to keep the
    // fraction. A cooldown of 1.5 becomes 1500, a gain of -20 makes it 1200, and the return gives
    // 1.2 before buffs. Flat bonuses to this attribute therefore count in milliseconds.
    int milliseconds = truncFloat(temp->_cooldown * 1000.0f);
    return float(finalValue(ATTRIB_SKILL_COOLDOWN, milliseconds)) / 1000.0f;
}

int Hero::getFinDebuffResist()
{
    return finalValue(ATTRIB_DEBUFF_RESIST, 0);
}

int Hero::getFinControlResist()
{
    return finalValue(ATTRIB_CONTROL_RESIST, 0);
}

int Hero::getFinAttrib(UnitAttrib attribute)
{
    switch (attribute) {
    case ATTRIB_MIN_ATTACK:
        return getFinMinAttack();
    case ATTRIB_MAX_ATTACK:
        return getFinMaxAttack();
    case ATTRIB_DEFENSE:
        return getFinDefense();
    case ATTRIB_MAX_HP:
        return getFinMaxHP();
    case ATTRIB_MAX_MP:
        return getFinMaxMP();
    case ATTRIB_FIRE_RESIST:
        return getFinFireResist();
    case ATTRIB_COLD_RESIST:
        return getFinColdResist();
    case ATTRIB_LIGHT_RESIST:
        return getFinLightResist();
    case ATTRIB_POISON_RESIST:
        return getFinPoisonResist();
    case ATTRIB_FIRE_ATTACK:
        return getFinFireAttack();
    case ATTRIB_COLD_ATTACK:
        return getFinColdAttack();
    case ATTRIB_LIGHT_ATTACK:
        return getFinLightAttack();
    case ATTRIB_POISON_ATTACK:
        return getFinPoisonAttack();
    case ATTRIB_HIT:
        return getFinHit();
    case ATTRIB_DODGE:
        return getFinDodge();
    case ATTRIB_CRITICAL:
        return getFinCritical();
    case ATTRIB_CRITICAL_DAMAGE:
        return getFinCriticalDamage();
    case ATTRIB_ATTACK_SPEED:
        return getFinAttackSpeed();
    case ATTRIB_LUCK:
        return getFinLuck();
    case ATTRIB_EXTRA_EXP:
        return getFinExtraExp();
    case ATTRIB_EXTRA_GOLD:
        return getFinExtraGold();
    case ATTRIB_HP_ON_HIT:
        return getFinHPRecoverHit();
    case ATTRIB_HP_ON_WIN:
        return getFinHPRecoverWin();
    case ATTRIB_MP_ON_HIT:
        return getFinMPRecoverHit();
    case ATTRIB_MP_ON_WIN:
        return getFinMPRecoverWin();
    case ATTRIB_EXTRA_RED:
        return getFinExtraRed();
    case ATTRIB_EXTRA_BLUE:
        return getFinExtraBlue();
    // Mana cost and skill cooldown land here because their getters need a skill id. Debuff resist,
    // control resist and plain attack also answer 0, though the first two have getters of their
    // own and plain attack is folded into the minimum and maximum.
    default:
        return 0;
    }
}

// An answer of 0 can mean an empty slot as well as a refused piece, so it does not signal failure.
// The bool is ignored.
unsigned Hero::addEquipment(Equipment* equip, bool)
{
    MYLIB_CHECK_RETURN(equip && equip->getTemplate(), 0);
    int slot = equip->getTemplate()->getEquipType();
    if (!isValidSlot(slot) || _cur_equip_page < 0 || _cur_equip_page >= HERO_EQUIP_PAGES)
        return 0;
    Equipment*& place = slotOf(_cur_equip_page, slot);
    // The key is read while the old piece is still held, as the release below may destroy it.
    unsigned replaced = place ? place->getIndexKey() : 0;
    // Retain comes before release because equip may already be the piece in this slot; releasing
    // first could destroy it just before it is stored again.
    equip->retain();
    engine::safeRelease(place);
    place = equip;
    return replaced;
}

unsigned Hero::removeEquipment(EquipType slot)
{
    if (!isValidSlot(slot) || _cur_equip_page < 0 || _cur_equip_page >= HERO_EQUIP_PAGES)
        return 0;
    Equipment*& place = slotOf(_cur_equip_page, slot);
    if (!place)
        return 0;
    unsigned ik = place->getIndexKey();
    engine::safeRelease(place);
    return ik;
}

Equipment* Hero::getEquipmentWithType(EquipType slot) const
{
    // setCurEquipPage stores any number, so the page is checked before it becomes an array index.
    // The slots lie page after page in one array, so the index is page * EQUIP_SLOT_COUNT + slot.
    if (!isValidSlot(slot) || _cur_equip_page < 0 || _cur_equip_page >= HERO_EQUIP_PAGES)
        return nullptr;
    return _equipments[_cur_equip_page * EQUIP_SLOT_COUNT + slot];
}

void Hero::forEachEquipment(const std::function<bool(Equipment*)>& callback, bool)
{
    // Calling an empty std::function would throw, so it is turned away before the walk starts.
    MYLIB_CHECK_RETURN_VOID(callback);
    if (_cur_equip_page < 0 || _cur_equip_page >= HERO_EQUIP_PAGES)
        return;
    for (int slot = 0; slot < EQUIP_SLOT_COUNT; ++slot) {
        Equipment* piece = slotOf(_cur_equip_page, slot);
        if (!piece)
            continue;
        // Held for the call: a callback may take the piece off.
        piece->retain();
        bool goOn = callback(piece);
        piece->release();
        if (!goOn)
            return;
    }
}

// A false answer does not end the whole walk, so a caller looking for the first match must
// remember that it found one and ignore the effects that follow.
void Hero::forEachEffect(const std::function<bool(Effect*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    forEachEquipment(
        [&callback](Equipment* piece) {
            piece->forEachProperty([&callback](EquipEffect* effect) { return callback(effect); });
            return true;
        },
        true);
    Unit::forEachEffect(callback);
}

void Hero::clearAllEquipments(bool alsoUnregister)
{
    for (Equipment*& piece : _equipments) {
        if (!piece)
            continue;
        // The slot is emptied before the piece leaves the registry, so code run by the removal no
        // longer finds it worn. The hero's reference moves to held and keeps the piece alive until
        // the final release.
        Equipment* held = piece;
        piece = nullptr;
        if (alsoUnregister)
            EntityMgr::singleton()->removeEntity(held);
        held->release();
    }
}

// Tries the piece on for real: all stats are taken before, the slot is swapped, and they are taken
// again. Going from 120 to 150 minimum attack stores 150 in values and 30 in differences. Index 0
// is never written, and an early return leaves both arrays untouched.
void Hero::calEquipmentDifference(Equipment* equip, int* values, int* differences)
{
    MYLIB_CHECK_RETURN_VOID(equip && equip->getTemplate() && values && differences);
    int slot = equip->getTemplate()->getEquipType();
    if (!isValidSlot(slot) || _cur_equip_page < 0 || _cur_equip_page >= HERO_EQUIP_PAGES)
        return;
    int before[UNIT_ATTRIB_COUNT] = {};
    for (int i = 1; i < UNIT_ATTRIB_COUNT; ++i)
        before[i] = getFinAttrib(UnitAttrib(i));
    Equipment*& place = slotOf(_cur_equip_page, slot);
    Equipment* saved = place;
    // Swapping the actual slot lets the getters see the candidate, including getRawAttackSpeed for
    // a weapon. Only the pointer changes, with no retain or release, so the old one must be put
    // back before returning.
    place = equip;
    for (int i = 1; i < UNIT_ATTRIB_COUNT; ++i) {
        values[i] = getFinAttrib(UnitAttrib(i));
        differences[i] = saturate(int64_t(values[i]) - before[i]);
    }
    slotOf(_cur_equip_page, slot) = saved;
}

int Hero::getEquipmentsScoreSum() const
{
    // Adds up in 64 bits and clamps once at the end, so the order of the pieces cannot affect the
    // total. Only the current page counts.
    int64_t sum = 0;
    if (_cur_equip_page < 0 || _cur_equip_page >= HERO_EQUIP_PAGES)
        return 0;
    for (int slot = 0; slot < EQUIP_SLOT_COUNT; ++slot)
        if (Equipment* piece = _equipments[_cur_equip_page * EQUIP_SLOT_COUNT + slot])
            sum += piece->getScore();
    return saturate(sum);
}

// Copies exactly HERO_BODY_SKINS ids, so the caller's array must hold at least that many; a null
// pointer leaves the present skins in place.
void Hero::setBodySkins(const int* ids)
{
    MYLIB_CHECK_RETURN_VOID(ids);
    for (int i = 0; i < HERO_BODY_SKINS; ++i)
        _body_skins[i] = ids[i];
}
