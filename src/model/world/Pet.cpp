/*
 * Loads the growth rows and the pet kinds from table lines, and builds, saves, restores and levels
 * the player's pets from them. A pet's attributes come from two sources: the growth row found by
 * star x 1000 + level, and the multipliers of its kind, joined in copyTemplateData. That method
 * needs the kind to be set first and also refills health and mana, so it runs for a new pet and
 * after a level change, but not when a saved pet is read back. The static limits read one fixed
 * growth row, and a kind scales them by its own multipliers. Experience handling walks the growth
 * rows one level at a time until a row asks for more than is left.
 */
#include "src/model/world/Pet.h"

#include <algorithm>
#include <cstdint>

#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/model/world/Entity.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// Star 5 at level 50, the level limit of that star: 5 x 1000 + 50 by getIDWithStarLevel.
constexpr unsigned kLastStatRow = 5050;
constexpr double kMostStat = 1000000000;

// The names must match the ones pack writes. The range of "lv" is only an outer bound, because the
// real ceiling depends on the star; unpack narrows it to star x 10 afterwards.
const RecordKey kPetKeys[] = {
    { "id", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "new", RecordKind::BOOL, 0, 1, 0 },
    { "star", RecordKind::INT, 1, PET_MAX_STAR, 1 },
    { "exp", RecordKind::INT, 0, INT32_MAX, 0 },
    { "lv", RecordKind::INT, 1, 999, 1 },
    { "cnt", RecordKind::INT, 0, INT32_MAX, 0 },
    { "miatk", RecordKind::INT, 0, kMostStat, 0 },
    { "maatk", RecordKind::INT, 0, kMostStat, 0 },
};

// An empty cell counts as 0 and is not handed to the number conversion.
int readInt(engine::Dictionary* data, const char* column)
{
    return data->valueForKey(column).empty() ? 0 : data->intForKey(column);
}

float readFloat(engine::Dictionary* data, const char* column)
{
    return data->valueForKey(column).empty() ? 0.0f : data->floatForKey(column);
}

// The fraction is dropped, not rounded: 1.5 times 25 is 37.5 and gives 37. The product is made in
// float, so values above about 16.7 million lose their last digits.
int scaled(float multiplier, int value)
{
    return truncToInt(multiplier * float(value));
}

// A localised text with one integer placeholder ("%d", "%i" or "%u") filled in. The text comes from data, so it is
// never handed to printf: "%%" becomes "%", the first integer placeholder takes the number, and every other "%" stays
// as it is.
std::string fillNumber(const std::string& text, int number)
{
    // With the number 3, "Star %d, 100%%" becomes "Star 3, 100%". A second "%d" would stay in the
    // text as written.
    std::string out;
    bool filled = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A "%" that ends the text has no partner and is copied like any other character; the
        // length test also keeps the read of the next character inside the text.
        if (c != '%' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char next = text[i + 1];
        if (next == '%') {
            out += '%';
            // Steps over the second character of the pair, which would otherwise be copied as
            // text.
            ++i;
        } else if (!filled && (next == 'd' || next == 'i' || next == 'u')) {
            out += std::to_string(number);
            filled = true;
            ++i;
        } else {
            // Only the "%" is copied here; the next character takes its own turn in the loop, so
            // "%s" comes out unchanged.
            out += c;
        }
    }
    return out;
}

// Looked up again on each call and null when the row is not there, which the static limits below
// turn into 0.
PetStatTemplate* lastStatRow()
{
    return EntityMgr::singleton()->getTemplate<PetStatTemplate>(kLastStatRow);
}

// Rows 1-2, 3-4 and 5 of the model and atlas lists.
std::size_t starList(int star)
{
    // Clamping first keeps the result within 0 to 2, so it can index the lists of three without a
    // further check.
    star = std::clamp(star, 1, PET_MAX_STAR);
    return star <= 2 ? 0 : (star <= 4 ? 1 : 2);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PetStatTemplate

std::string PetStatTemplate::realType() const
{
    return "PetStatTemplate";
}

unsigned PetStatTemplate::getIDWithStarLevel(int star, int level)
{
    // The level fills the last three digits, so it must stay below 1000: star 2 at level 15 is
    // 2015, while star 1 at level 1000 would run into the ids of star 2.
    if (star < 1 || star > PET_MAX_STAR || level < 1 || level >= 1000)
        return 0;
    return unsigned(star * 1000 + level);
}

// Answers for its own name and then asks the base, so a row is also recognised under the names its
// base classes accept.
bool PetStatTemplate::isTypeOf(const std::string& name) const
{
    return name == "PetStatTemplate" || Super::isTypeOf(name);
}

bool PetStatTemplate::initWithDataLine(engine::Dictionary* data)
{
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    _life = readInt(data, "Life");
    _mana = readInt(data, "Mana");
    _min_dam = readInt(data, "MinDam");
    _max_dam = readInt(data, "MaxDam");
    _fire_dam = readInt(data, "FireDam");
    _cold_dam = readInt(data, "ColdDam");
    _light_dam = readInt(data, "LightDam");
    _poison_dam = readInt(data, "PoisonDam");
    _defense = readInt(data, "Defense");
    _next_exp = readInt(data, "NextExp");
    _next_gold = readInt(data, "NextGold");
    return true;
}

int PetStatTemplate::getHPLimit()
{
    PetStatTemplate* row = lastStatRow();
    return row ? row->getLife() : 0;
}

int PetStatTemplate::getMPLimit()
{
    PetStatTemplate* row = lastStatRow();
    return row ? row->getMana() : 0;
}

int PetStatTemplate::getDefenseLimit()
{
    PetStatTemplate* row = lastStatRow();
    return row ? row->getDefense() : 0;
}

int PetStatTemplate::getMinAttackLimit()
{
    PetStatTemplate* row = lastStatRow();
    return row ? row->getMinDam() : 0;
}

int PetStatTemplate::getMaxAttackLimit()
{
    PetStatTemplate* row = lastStatRow();
    return row ? row->getMaxDam() : 0;
}

int PetStatTemplate::getFireAttackLimit()
{
    PetStatTemplate* row = lastStatRow();
    return row ? row->getFireDam() : 0;
}

int PetStatTemplate::getColdAttackLimit()
{
    PetStatTemplate* row = lastStatRow();
    return row ? row->getColdDam() : 0;
}

int PetStatTemplate::getLightAttackLimit()
{
    PetStatTemplate* row = lastStatRow();
    return row ? row->getLightDam() : 0;
}

int PetStatTemplate::getPoisonAttackLimit()
{
    PetStatTemplate* row = lastStatRow();
    return row ? row->getPoisonDam() : 0;
}

// ---------------------------------------------------------------------------------------------
// PetTemplate

std::string PetTemplate::realType() const
{
    return "PetTemplate";
}

int PetTemplate::getLevelLimitWithStar(int star)
{
    // Multiplied in 64 bits and then limited to int, so a huge star cannot overflow. The star
    // itself is not checked: 3 gives 30, and 0 gives 0.
    return clampToInt(int64_t(star) * 10);
}

bool PetTemplate::isTypeOf(const std::string& name) const
{
    return name == "PetTemplate" || Super::isTypeOf(name);
}

bool PetTemplate::initWithDataLine(engine::Dictionary* data)
{
    // The base has to run first, since the big picture's path below is built from _id.
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    // The Name and Story cells hold keys of localised texts, not the texts themselves.
    _name = strings->getString(data->valueForKey("Name").c_str());
    // The small picture goes by the IconID column and the big one by the kind's own id, so kinds
    // may share an icon but not a big picture.
    _head = StringWithFormat("image/icon/pet-%u.png", data->uintForKey("IconID"));
    _big_head = StringWithFormat("image/char/pet-%u.png", _id);
    _story = FormatString(strings->getString(data->valueForKey("Story").c_str()));

    PetMultipliers& m = _multipliers;
    // An empty multiplier cell reads as 0, not 1, and so makes that attribute 0 for every pet of
    // the kind.
    m.life = readFloat(data, "Life");
    m.mana = readFloat(data, "Mana");
    m.minDam = readFloat(data, "MinDam");
    m.maxDam = readFloat(data, "MaxDam");
    m.fireDam = readFloat(data, "FireDam");
    m.coldDam = readFloat(data, "ColdDam");
    m.lightDam = readFloat(data, "LightDam");
    m.poisonDam = readFloat(data, "PoisonDam");
    m.defense = readFloat(data, "Defense");

    // Slots count from 0 and columns from 1: slot 0 comes from "SkillID1".
    for (int slot = 0; slot < PET_SKILL_SLOTS; ++slot)
        _skill_ids[slot] = data->uintForKey(StringWithFormat("SkillID%d", slot + 1));

    // The suffix is the first star of each group, and the order must agree with starList: index 1
    // serves stars 3 and 4.
    const char* modelColumns[3] = { "Model", "Model3", "Model5" };
    const char* atlasColumns[3] = { "Atlas", "Atlas3", "Atlas5" };
    for (int i = 0; i < 3; ++i) {
        _models[i] = SplitInteger(data->valueForKey(modelColumns[i]).c_str(), ';');
        _atlases[i] = SplitInteger(data->valueForKey(atlasColumns[i]).c_str(), ';');
    }
    return true;
}

std::vector<int> PetTemplate::getModelIDs(int star) const
{
    return _models[starList(star)];
}

std::vector<int> PetTemplate::getAtlasIDs(int star) const
{
    return _atlases[starList(star)];
}

unsigned PetTemplate::getSkillID(int slot) const
{
    if (slot < 0 || slot >= PET_SKILL_SLOTS)
        return 0;
    return _skill_ids[slot];
}

// For example, a life multiplier of 1.5 and 2000 life in the last growth row give 3000. The other
// limits work the same way with their own pair of values.
int PetTemplate::getHPLimit() const
{
    return scaled(_multipliers.life, PetStatTemplate::getHPLimit());
}

int PetTemplate::getMPLimit() const
{
    return scaled(_multipliers.mana, PetStatTemplate::getMPLimit());
}

int PetTemplate::getDefenseLimit() const
{
    return scaled(_multipliers.defense, PetStatTemplate::getDefenseLimit());
}

int PetTemplate::getMinAttackLimit() const
{
    return scaled(_multipliers.minDam, PetStatTemplate::getMinAttackLimit());
}

int PetTemplate::getMaxAttackLimit() const
{
    return scaled(_multipliers.maxDam, PetStatTemplate::getMaxAttackLimit());
}

int PetTemplate::getFireAttackLimit() const
{
    return scaled(_multipliers.fireDam, PetStatTemplate::getFireAttackLimit());
}

int PetTemplate::getColdAttackLimit() const
{
    return scaled(_multipliers.coldDam, PetStatTemplate::getColdAttackLimit());
}

int PetTemplate::getLightAttackLimit() const
{
    return scaled(_multipliers.lightDam, PetStatTemplate::getLightAttackLimit());
}

int PetTemplate::getPoisonAttackLimit() const
{
    return scaled(_multipliers.poisonDam, PetStatTemplate::getPoisonAttackLimit());
}

// ---------------------------------------------------------------------------------------------
// Pet

Pet::Pet() = default;

Pet::~Pet()
{
    // Gives back the reference set through assignRef in initWithID, unpack or setTemplate.
    engine::safeRelease(_temp);
}

std::string Pet::realType() const
{
    return "Pet";
}

bool Pet::isTypeOf(const std::string& name) const
{
    return name == "Pet" || Unit::isTypeOf(name);
}

bool Pet::initWithID(unsigned templateId)
{
    PetTemplate* temp = EntityMgr::singleton()->getTemplate<PetTemplate>(templateId);
    MYLIB_CHECK_RETURN(temp, false);
    // The kind must be in place before the attributes are computed, because copyTemplateData does
    // nothing without it.
    engine::assignRef(_temp, temp);
    // Uses row 1001. The star and level fields are not written here; they rely on their starting
    // values of 1.
    copyTemplateData(1, 1);
    setDirection(Direction::RIGHT);
    return true;
}

JsonObject* Pet::pack()
{
    JsonObject* json = Unit::pack();
    if (!json)
        return nullptr;
    // The id is unsigned and is stored in 64 bits so that large ids do not turn negative. 0 is
    // written for a pet without a kind.
    json->setDictInt64("id", int64_t(_temp ? _temp->getID() : 0));
    json->setDictBoolean("new", _is_new);
    json->setDictInt32("star", _star);
    json->setDictInt32("exp", _exp);
    json->setDictInt32("lv", _level);
    json->setDictInt32("cnt", _gene_count);
    // The attack values are fields of Pet itself, and unpack does not compute them from the
    // tables, so they have to be saved here.
    json->setDictInt32("miatk", _min_attack);
    json->setDictInt32("maatk", _max_attack);
    return json;
}

bool Pet::unpack(engine::Dictionary* record)
{
    // The kind is looked up first: a record of no kind changes nothing.
    const unsigned id = RecordReader(record, "pet", kPetKeys).uintValue("id");
    PetTemplate* temp = EntityMgr::singleton()->getTemplate<PetTemplate>(id);
    if (!temp) {
        OutputString(OUTPUT_ERROR, 10, "pet record: no pet template %u", id);
        return false;
    }
    // A second reader over the same record, so that its messages name the pet by its id.
    const RecordReader reader(record, StringWithFormat("pet %u", id), kPetKeys);
    // Runs before the first field of Pet is written, so a refusal by the base leaves the kind,
    // star and level as they were.
    if (!Unit::unpack(record))
        return false;
    engine::assignRef(_temp, temp);
    _is_new = reader.boolValue("new");
    // The star must be read before the level, whose ceiling is computed from it: with star 3 a
    // saved level of 45 is brought down to 30.
    _star = reader.intValue("star");
    _exp = reader.intValue("exp");
    _level = clampReadValue(
        reader.what() + ": level", reader.intValue("lv"), 1, PetTemplate::getLevelLimitWithStar(_star));
    _gene_count = reader.intValue("cnt");
    _min_attack = reader.intValue("miatk");
    _max_attack = reader.intValue("maatk");
    return true;
}

int Pet::getFinLevel()
{
    return _level;
}

int Pet::getFinMaxHP()
{
    return _max_hp;
}

int Pet::getFinMaxMP()
{
    return _max_mp;
}

int Pet::getFinMinAttack()
{
    return _min_attack;
}

int Pet::getFinMaxAttack()
{
    return _max_attack;
}

int Pet::getFinFireAttack()
{
    return _fire_attack;
}

int Pet::getFinColdAttack()
{
    return _cold_attack;
}

int Pet::getFinLightAttack()
{
    return _light_attack;
}

int Pet::getFinPoisonAttack()
{
    return _poison_attack;
}

int Pet::getFinDefense()
{
    return _defense;
}

int Pet::checkMove()
{
    return 0;
}

PetStatTemplate* Pet::getStatTemplate(int star, int level) const
{
    return EntityMgr::singleton()->getTemplate<PetStatTemplate>(PetStatTemplate::getIDWithStarLevel(star, level));
}

void Pet::copyTemplateData(int star, int level)
{
    PetStatTemplate* msTemp = getStatTemplate(star, level);
    // Both the kind and the row are needed; stopping here keeps the old attributes whole instead
    // of half replaced.
    MYLIB_CHECK_RETURN_VOID(_temp && msTemp);
    const PetMultipliers& m = _temp->getMultipliers();
    _max_hp = scaled(m.life, msTemp->getLife());
    // Current health and mana are set to the new maximum, so each call also heals the pet fully.
    _cur_hp = _max_hp;
    _max_mp = scaled(m.mana, msTemp->getMana());
    _cur_mp = _max_mp;
    _min_attack = scaled(m.minDam, msTemp->getMinDam());
    _max_attack = scaled(m.maxDam, msTemp->getMaxDam());
    _fire_attack = scaled(m.fireDam, msTemp->getFireDam());
    _cold_attack = scaled(m.coldDam, msTemp->getColdDam());
    _light_attack = scaled(m.lightDam, msTemp->getLightDam());
    _poison_attack = scaled(m.poisonDam, msTemp->getPoisonDam());
    _defense = scaled(m.defense, msTemp->getDefense());
}

int Pet::getLevelLimit() const
{
    return _temp ? PetTemplate::getLevelLimitWithStar(_star) : 0;
}

// The star is the pet's own and only the level is free, which lets addExp ask about levels not yet
// reached.
int Pet::getLevelUpExp(int level) const
{
    PetStatTemplate* row = getStatTemplate(_star, level);
    return row ? row->getNextExp() : 0;
}

int Pet::getLevelUpGold(int level) const
{
    PetStatTemplate* row = getStatTemplate(_star, level);
    return row ? row->getNextGold() : 0;
}

// With 50 stored, 200 added and needs of 100 at level 1, 120 at level 2 and 150 at level 3, the
// total 250 falls to 150 and then 30: the pet ends at level 3 with 30 experience.
void Pet::addExp(int amount, int* oldLevel, int* newLevel)
{
    // An amount of 0 returns before the outputs are written, so a caller must give them starting
    // values.
    if (amount == 0)
        return;
    const int old = _level;
    // Summed in 64 bits, as stored experience plus the amount may exceed an int.
    int64_t total = int64_t(_exp) + amount;
    int level = _level;
    int need = 0;
    // A need of 0, from the last row or from a missing one, ends the climb; without that test the
    // loop would never stop there.
    while ((need = getLevelUpExp(level)) > 0 && total >= need) {
        ++level;
        total -= need;
    }
    // At the last level the leftover experience is discarded; below it the remainder counts
    // towards the next level.
    _exp = need != 0 ? clampToInt(total) : 0;
    // Skipped when the level stays, since recomputing would refill health and mana on any small
    // gain.
    if (level != old) {
        _level = level;
        copyTemplateData(_star, level);
    }
    if (oldLevel)
        *oldLevel = old;
    if (newLevel)
        *newLevel = level;
}

// Walks the same rows as addExp on local copies, so a change to the climb there has to be made
// here too, or the preview and the result will differ.
int Pet::calFinLevelWithUpExp(int amount) const
{
    int64_t total = int64_t(_exp) + amount;
    int level = _level;
    int need = 0;
    while ((need = getLevelUpExp(level)) != 0 && total >= need) {
        ++level;
        total -= need;
    }
    return level;
}

int Pet::getNextEvolveCount() const
{
    switch (_star) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 8;
    case 4:
        return 16;
    default:
        return 0;
    }
}

int Pet::addGeneCount(int amount)
{
    // Added in 64 bits and limited to the int range, so a large amount cannot wrap round.
    _gene_count = clampToInt(int64_t(_gene_count) + amount);
    return _gene_count;
}

// The checks go from slot to kind to skill to star, and the first that fails decides the code.
// skillID is written only with 0 and message only with 274, so callers should read them only then.
int Pet::checkSkillAvailability(int slot, unsigned* skillID, std::string* message) const
{
    if (slot < 0 || slot >= PET_SKILL_SLOTS)
        return 2;
    if (!_temp)
        return 1;
    const unsigned id = _temp->getSkillID(slot);
    if (id == 0)
        return 246;
    // Slot n opens at star n + 1: with star 3, slots 0 to 2 are usable, and slot 3 gives 274 with
    // the number 4 in the message.
    if (slot < _star) {
        if (skillID)
            *skillID = id;
        return 0;
    }
    if (message)
        *message = fillNumber(NewLocalStringMgr::singleton()->getString("useful_090"), slot + 1);
    return 274;
}
