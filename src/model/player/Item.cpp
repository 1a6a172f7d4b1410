/*
 * Turns table rows into item templates, makes live items from them and carries items through save
 * records, copies, texts and scores. Item's factories pick Equipment or Consumable by item type
 * and then let that class fill itself from a template, a record or another item. Scripts supply
 * the effect parameters and the equipment score. Effects sit in counted lists, while gems and a
 * consumable's special are plain pointers that this code retains and releases itself. Items from
 * the factories are autoreleased and not registered; only the gems of a piece read from a record
 * are registered here.
 */
#include "src/model/player/Item.h"

#include <algorithm>

#include "engine/seams.h"
#include "mylib/common/numeric.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/RecordKeys.h"

namespace
{

std::string localText(const std::string& key)
{
    return NewLocalStringMgr::singleton()->getString(key.c_str());
}

std::string soundPath(const std::string& cell)
{
    return "media/sound/" + cell;
}

// Fills the columns that equipment and consumable rows share. Both initWithDataLine methods call
// it after the base class has accepted the row.
void readItemColumns(ItemTemplate* temp, engine::Dictionary* data)
{
    temp->setBasicName(localText(data->valueForKey("ItemName")));
    temp->setMarkName(data->valueForKey("Mark"));
    temp->setIconID(data->uintForKey("IconID"));
    temp->setDragSound(soundPath(data->valueForKey("DragSound")));
    temp->setUseSound(soundPath(data->valueForKey("UseSound")));
    temp->setType(ItemType(data->uintForKey("Type")));
    temp->setQuality(data->intForKey("Quality"));
}

std::vector<std::string> splitCell(engine::Dictionary* data, const std::string& key)
{
    return SplitString(data->valueForKey(key).c_str(), ';');
}

// The record key of each socket, used by both Equipment::pack and Equipment::unpack; changing one
// would lose the gems of existing records.
const char* const kGemKeys[3] = { "0", "1", "2" };

// An affix's parameters are percents and flat amounts of a few thousand; the bound leaves the sums
// and products of the effects over them room inside the int range.
constexpr int kMostEffectParam = 100000000;
// An affix is recast once at most; the count is a mark, never a tally.
constexpr int kMostRecasts = 1000;
// A consumable carries the affixes of its template, a piece of equipment two base effects, an
// affix of each of its five lists (an option may hold several) and a few specials.
constexpr double kMostConsumableAffixes = 16;
constexpr double kMostBaseEffects = 2;
constexpr double kMostAffixes = 32;
constexpr double kMostSpecials = 16;

// The fields common to both item classes. "tp" lets createWithSaveData choose the class before a
// template is looked up, and "id" is read on its own by templateOfRecord.
const RecordKey kItemKeys[] = {
    { "id", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "tp", RecordKind::INT, 0, 99, 0 },
    { "qual", RecordKind::INT, 0, 9, 0 },
    { "new", RecordKind::BOOL, 0, 1, 0 },
    { "lock", RecordKind::BOOL, 0, 1, 0 },
    { "onlyel", RecordKind::BOOL, 0, 1, 0 },
};

// "num" is bounded only by the int range here, because the real cap depends on the template's
// stack size and is applied in Consumable::unpack.
const RecordKey kConsumableKeys[] = {
    { "num", RecordKind::INT, 0, INT32_MAX, 0 },
    { "affix", RecordKind::ARRAY, 0, kMostConsumableAffixes, 0 },
    { "spec", RecordKind::TEXT, 0, 64, 0 },
};

const RecordKey kEquipmentKeys[] = {
    { "iden", RecordKind::BOOL, 0, 1, 0 },
    { "intelv", RecordKind::INT, 0, 6, 0 },
    { "remc", RecordKind::INT, 0, INT32_MAX, 0 },
    { "atlv", RecordKind::INT, 0, INT32_MAX, 0 },
    { "base", RecordKind::ARRAY, 0, kMostBaseEffects, 0 },
    { "affix", RecordKind::ARRAY, 0, kMostAffixes, 0 },
    { "sp", RecordKind::ARRAY, 0, kMostSpecials, 0 },
    { "gem", RecordKind::OBJECT, 0, 3, 0 },
};

// The template of an item record's "id" of that class; null (logged) for none, or no record.
template <class T> T* templateOfRecord(engine::Dictionary* record, const char* kind)
{
    MYLIB_CHECK_RETURN(record, nullptr);
    const unsigned id = RecordReader(record, "item", kItemKeys).uintValue("id");
    T* temp = EntityMgr::singleton()->getTemplate<T>(id);
    if (!temp)
        OutputString(OUTPUT_ERROR, 10, "item record: no %s %u", kind, id);
    return temp;
}

// The effects of a record's list of effect texts of at least `least` numbers; an entry that gives
// no effect is passed over (logged); false (logged) when the list is longer than its bound.
bool readEffectList(const RecordReader& reader, const char* key, bool withRecast, std::size_t least,
    engine::RefVector<EquipEffect>& out)
{
    // A missing list is no error: pack leaves empty lists out, so the result is true with nothing
    // added to out.
    engine::Array* array = reader.arrayValue(key);
    if (!array)
        return true;
    // The length is checked before any effect is made, so an overlong list costs no work and adds
    // nothing to out.
    if (!reader.withinRange(key))
        return false;
    for (std::size_t i = 0; i < array->count(); ++i) {
        auto* text = dynamic_cast<engine::String*>(array->objectAtIndex(i));
        EquipEffect* effect = text ? CreateEffectFromRecord(text->str(), withRecast, least) : nullptr;
        if (effect)
            out.pushBack(effect);
        else
            OutputString(OUTPUT_ERROR, 10, "%s: entry %zu of %s is no effect", reader.what().c_str(), i, key);
    }
    return true;
}

// The parameters that the item and equipment formulas give an effect.
struct ItemFormulaParams {
    // Both start at 0, so a parameter that the script does not set reaches the effect as 0.
    int p1 = 0;
    int p2 = 0;
};

ItemFormulaParams itemAffixParams(unsigned templateId, ItemType type, int quality, unsigned affixId)
{
    ItemFormulaParams params;
    ScriptMgr::singleton()->calItemAffix(templateId, type, quality, affixId, &params.p1, &params.p2);
    return params;
}

ItemFormulaParams equipmentSpecialParams(unsigned templateId, unsigned specialId)
{
    int out[2] = { 0, 0 };
    ScriptMgr::singleton()->calEquipmentSpecial(templateId, specialId, out);
    return ItemFormulaParams { out[0], out[1] };
}

// A parameter that the script does not give keeps its last value.
ItemFormulaParams equipmentAffixParams(Equipment* piece, unsigned affixId, ItemFormulaParams last)
{
    int out[2] = { last.p1, last.p2 };
    ScriptMgr::singleton()->calEquipmentAffix(piece, affixId, out);
    return ItemFormulaParams { out[0], out[1] };
}

std::vector<int> splitNumbers(engine::Dictionary* data, const std::string& key, char separator)
{
    return SplitInteger(data->valueForKey(key).c_str(), separator);
}

// Makes a separate effect with the same id, parameters and recast mark, so a change to the copy
// does not reach the source. The result can be null, and callers then skip that effect.
EquipEffect* copyEffect(EquipEffect* source)
{
    EquipEffect* copy = EquipEffect::create(EffectIDOf(source), source->getParam1(), source->getParam2());
    if (copy)
        copy->setRecastCount(source->getRecastCount());
    return copy;
}

} // namespace

// Prefers the id of the template and falls back to the effect's own id when it has none; 0 stands
// for no effect. The records and the score inputs both identify effects by this number.
unsigned EffectIDOf(const EquipEffect* effect)
{
    if (!effect)
        return 0;
    return effect->getTemplate() ? effect->getTemplate()->getID() : effect->getEffectID();
}

// Writes id, p1 and p2, plus the recast count on request: effect 12 with 5 and 0, recast once,
// gives "12,5,0,1", or "12,5,0" without the mark. A null effect gives an empty text.
std::string FormatEffectRecord(const EquipEffect* effect, bool withRecast)
{
    if (!effect)
        return std::string();
    if (withRecast)
        return StringWithFormat(
            "%u,%d,%d,%d", EffectIDOf(effect), effect->getParam1(), effect->getParam2(), effect->getRecastCount());
    return StringWithFormat("%u,%d,%d", EffectIDOf(effect), effect->getParam1(), effect->getParam2());
}

// Reads what FormatEffectRecord writes. The text must hold at least `least` and at most four
// numbers, otherwise the result is null and the text is logged. A fourth number is ignored unless
// withRecast is set.
EquipEffect* CreateEffectFromRecord(const std::string& text, bool withRecast, std::size_t least)
{
    std::vector<int64_t> numbers;
    if (!RecordIntFields(text, ',', least, 4, numbers)) {
        OutputString(OUTPUT_ERROR, 10, "effect record '%.64s' is not %zu to four numbers", text.c_str(), least);
        return nullptr;
    }
    // Pads the missing fields with 0, so every index below exists: "12,5" with a least of 1
    // becomes id 12, p1 5, p2 0 and recast 0.
    numbers.resize(4, 0);
    EquipEffect* effect = EquipEffect::create(unsigned(clampReadValue("effect record: id", numbers[0], 0, INT32_MAX)),
        clampReadValue("effect record: p1", numbers[1], -kMostEffectParam, kMostEffectParam),
        clampReadValue("effect record: p2", numbers[2], -kMostEffectParam, kMostEffectParam));
    if (effect && withRecast)
        effect->setRecastCount(clampReadValue("effect record: recast", numbers[3], 0, kMostRecasts));
    return effect;
}

// Has the layout of an effect record, but with the buff id in fourth place where an equipment
// affix keeps its recast count. The two forms must therefore be read by their own functions.
std::string FormatItemBuffRecord(const EquipEffect* effect)
{
    if (!effect)
        return std::string();
    std::string text = StringWithFormat(
        "%u,%d,%d,%u", EffectIDOf(effect), effect->getParam1(), effect->getParam2(), effect->getBuffID());
    // The fifth number is written only when it is not 0. The reader pads a missing one with 0, so
    // leaving it out loses nothing.
    if (effect->getEffectID() != 0)
        text += StringWithFormat(",%u", effect->getEffectID());
    return text;
}

// One number is enough and five are the most. "12,5,0,31" gives id 12, p1 5, p2 0, buff id 31 and
// effect id 0.
EquipEffect* CreateItemBuffFromRecord(const std::string& text)
{
    std::vector<int64_t> numbers;
    if (!RecordIntFields(text, ',', 1, 5, numbers)) {
        OutputString(OUTPUT_ERROR, 10, "item buff record '%.64s' is not one to five numbers", text.c_str());
        return nullptr;
    }
    numbers.resize(5, 0);
    EquipEffect* effect = EquipEffect::create(unsigned(clampReadValue("item buff: id", numbers[0], 0, INT32_MAX)),
        clampReadValue("item buff: p1", numbers[1], -kMostEffectParam, kMostEffectParam),
        clampReadValue("item buff: p2", numbers[2], -kMostEffectParam, kMostEffectParam));
    if (!effect)
        return nullptr;
    effect->setBuffID(unsigned(clampReadValue("item buff: buff id", numbers[3], 0, INT32_MAX)));
    effect->setEffectID(unsigned(clampReadValue("item buff: effect id", numbers[4], 0, INT32_MAX)));
    return effect;
}

// Together with isConsumableItemType this decides which class createWithType makes. The ranges
// have gaps: 13 to 19, 25 to 29 and 48 belong to neither, so no item is made for them.
bool isEquipmentItemType(ItemType type)
{
    return (type >= 10 && type <= 12) || (type >= 20 && type <= 24) || (type >= 30 && type <= 32);
}

bool isConsumableItemType(ItemType type)
{
    return (type >= 40 && type <= 47) || type == 49 || type == 50;
}

// ItemTemplate

std::string ItemTemplate::realType() const
{
    return "ItemTemplate";
}

bool ItemTemplate::isTypeOf(const std::string& name) const
{
    return name == "ItemTemplate" || Template::isTypeOf(name);
}

// One unit per entry is the rule for a template that does not say otherwise.
int ItemTemplate::getOverlap() const
{
    return 1;
}

bool ItemTemplate::isFashion() const
{
    return false;
}

// An explicit list of usages: a new usage counts as not usable in the tower until it is added
// here.
bool ItemTemplate::canUseInTower() const
{
    switch (_usage) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 9:
    case 10:
    case 11:
    case 13:
        return true;
    default:
        return false;
    }
}

// EquipmentTemplate

std::string EquipmentTemplate::realType() const
{
    return "EquipmentTemplate";
}

bool EquipmentTemplate::isTypeOf(const std::string& name) const
{
    return name == "EquipmentTemplate" || ItemTemplate::isTypeOf(name);
}

// Raises the wanted level to the level requirement and then caps it at the attribute limit. With a
// requirement of 10 and a limit of 30, level 5 gives 10, 20 stays 20 and 50 gives 30. The cap
// comes last, so it wins if the requirement lies above it.
int EquipmentTemplate::newPieceLevel(int level) const
{
    return std::min(std::max(level, _level_requirement), _attrib_level_limit);
}

bool EquipmentTemplate::initWithDataLine(engine::Dictionary* data)
{
    using Super = ItemTemplate;
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    readItemColumns(this, data);
    _tips = localText(data->valueForKey("ItemDesc"));
    _model_id = data->uintForKey("ModelID");
    _level_requirement = data->intForKey("LevelReq");
    _attrib_level_limit = data->intForKey("AttrLvUpLmt");
    _attack_speed_mult = data->intForKey("AtkSpdMult");
    _need_identify = data->boolForKey("NeedIdentify");
    _suit_id = data->uintForKey("Suit");
    _fashion = data->boolForKey("Fashion");
    _specialization = splitCell(data, "Specialization");
    _hit_sounds = splitCell(data, "HitSound");
    _base_ids[0] = data->uintForKey("Base1");
    _base_ids[1] = data->uintForKey("Base2");
    // The five lists come from the columns Affix1 to Affix5. Each entry stays text here, an option
    // of comma-separated ids that recalAttributes splits when it draws.
    for (int i = 0; i < 5; ++i)
        _affix_sets[i] = splitCell(data, StringWithFormat("Affix%d", i + 1));
    // Starts from an empty set, so reading a row again does not add its weights to the earlier
    // ones. Each entry is "id,weight", and a missing weight counts as 1.
    _recast_affixes = ProbabilitySet<unsigned>();
    for (const std::string& entry : splitCell(data, "ReforgeAffic")) {
        std::vector<int> numbers = SplitInteger(entry.c_str(), ',');
        unsigned id = numbers.empty() ? 0 : unsigned(numbers[0]);
        int weight = numbers.size() > 1 ? numbers[1] : 1;
        _recast_affixes.addData(id, weight);
    }
    _hidden_slots = splitNumbers(data, "HideSlot", ';');
    std::vector<int> rgb = splitNumbers(data, "Rgb", ',');
    // The cells run from 0 to 255 and are scaled to 0 to 1: "255,51,0" becomes 1.0, 0.2 and 0.0,
    // with alpha 1.0 when no fourth number is given. With fewer than three numbers the colour is
    // left as it was.
    if (rgb.size() >= 3)
        _dye_color = DyeColor { float(rgb[0]) / 255.0f, float(rgb[1]) / 255.0f, float(rgb[2]) / 255.0f,
            rgb.size() >= 4 ? float(rgb[3]) / 255.0f : 1.0f };
    _dye_slots = splitNumbers(data, "ModelColor", ';');
    _equip_parts.clear();
    // The numbered column pairs may have gaps, since a slot of 0 is skipped and does not end the
    // loop. Each attachment makes an entry of its own: Slot1 = 3 with Attach1 = "7;8" gives (3, 7)
    // and (3, 8).
    for (int n = 1; n <= 30; ++n) {
        unsigned slot = data->uintForKey(StringWithFormat("Slot%d", n));
        if (slot == 0)
            continue;
        for (int attachment : splitNumbers(data, StringWithFormat("Attach%d", n), ';'))
            _equip_parts.push_back(EquipmentPart { slot, attachment });
    }
    _effect_parts.clear();
    for (int n = 1; n <= 10; ++n) {
        const std::string& slot = data->valueForKey(StringWithFormat("ESlot%d", n));
        const std::string& files = data->valueForKey(StringWithFormat("EFile%d", n));
        // Both cells of a pair are needed. The map is keyed by slot, so a later pair that names
        // the same slot replaces the files of the earlier one.
        if (!slot.empty() && !files.empty())
            _effect_parts[slot] = SplitString(files.c_str(), ';');
    }
    return true;
}

std::vector<EquipmentTemplate*> EquipmentTemplate::getTemplatesWithQuality(int quality)
{
    std::vector<EquipmentTemplate*> list;
    EntityMgr::singleton()->forEachTemplateWithType<EquipmentTemplate>([&](EquipmentTemplate* temp) {
        if (temp && temp->getQuality() == quality)
            list.push_back(temp);
        return true;
    });
    return list;
}

// Maps item types to slots by a shift: 20 to 24 become 1 to 5 and 30 to 32 become 6 to 8.
// Everything else is a weapon, so the values of EquipType must keep matching these offsets.
EquipType EquipmentTemplate::getEquipType() const
{
    if (_type >= 20 && _type <= 24)
        return EquipType(_type - 19);
    if (_type >= 30 && _type <= 32)
        return EquipType(_type - 24);
    return EQUIP_WEAPON;
}

const std::vector<std::string>& EquipmentTemplate::getAffixSetWithIndex(int index) const
{
    // The result is a reference, so an index outside 0 to 4 needs an empty list that outlives the
    // call.
    static const std::vector<std::string> none;
    return index >= 0 && index < 5 ? _affix_sets[index] : none;
}

// ConsumableTemplate

std::string ConsumableTemplate::realType() const
{
    return "ConsumableTemplate";
}

bool ConsumableTemplate::isTypeOf(const std::string& name) const
{
    return name == "ConsumableTemplate" || ItemTemplate::isTypeOf(name);
}

bool ConsumableTemplate::initWithDataLine(engine::Dictionary* data)
{
    using Super = ItemTemplate;
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    readItemColumns(this, data);
    _usage = data->intForKey("UseEffect");
    _description = localText(data->valueForKey("ItemDesc"));
    _stack_size = data->intForKey("CanStack");
    _price = data->intForKey("Price");
    _param = data->intForKey("Param");
    _specialization = data->intForKey("Specialization");
    _affix_ids[0] = data->uintForKey("Affix1");
    _affix_ids[1] = data->uintForKey("Affix2");
    return true;
}

// Item

bool ItemPackOrder(Item* a, int scoreA, Item* b, int scoreB)
{
    // An item without a template goes behind those with one, and two such items count as equal.
    // The lines below may then use both templates without a check.
    ItemTemplate* ta = a ? a->getTemplate() : nullptr;
    ItemTemplate* tb = b ? b->getTemplate() : nullptr;
    if (!ta || !tb)
        return ta != nullptr && tb == nullptr;
    // The rules apply in turn, and the first difference decides: lottery boxes, fashion, higher
    // quality, lower item type, higher score, lower template id, larger count. Each rule returns
    // only when the two sides differ, so equal items compare false both ways, as sorting requires.
    if (ta->getUsage() != tb->getUsage()
        && (ta->getUsage() == ITEM_USAGE_LOTTERY_BOX || tb->getUsage() == ITEM_USAGE_LOTTERY_BOX))
        return ta->getUsage() == ITEM_USAGE_LOTTERY_BOX;
    if (ta->isFashion() != tb->isFashion())
        return ta->isFashion();
    if (a->getQuality() != b->getQuality())
        return a->getQuality() > b->getQuality();
    if (a->getItemType() != b->getItemType())
        return a->getItemType() < b->getItemType();
    // The scores come from the caller, so a sort over many items can work each one out once
    // beforehand instead of asking at every comparison.
    if (scoreA != scoreB)
        return scoreA > scoreB;
    if (ta->getID() != tb->getID())
        return ta->getID() < tb->getID();
    return a->getDisplayCount() > b->getDisplayCount();
}

std::function<bool(Item*, Item*)> Item::s_pack_compare
    = [](Item* a, Item* b) { return ItemPackOrder(a, a ? a->getScore() : 0, b, b ? b->getScore() : 0); };

std::function<bool(unsigned, unsigned)> Item::s_pack_ik_compare = [](unsigned ka, unsigned kb) {
    Item* a = ka ? EntityMgr::singleton()->getEntity<Item>(ka) : nullptr;
    Item* b = kb ? EntityMgr::singleton()->getEntity<Item>(kb) : nullptr;
    if (a && b)
        return s_pack_compare(a, b);
    return ka < kb;
};

// Gives the item a fresh index key but does not register it, and leaves it autoreleased, so a
// caller that keeps it must retain it. The item is still blank: it has no template until an init
// or unpack has succeeded.
Item* Item::createWithType(ItemType type)
{
    Item* item = nullptr;
    if (isEquipmentItemType(type))
        item = new Equipment();
    else if (isConsumableItemType(type))
        item = new Consumable();
    else
        return nullptr;
    item->setIndexKey(newIncID());
    item->autorelease();
    return item;
}

Item* Item::createWithIDAndData(unsigned templateId, engine::Dictionary* data)
{
    ItemTemplate* temp = EntityMgr::singleton()->getTemplate<ItemTemplate>(templateId);
    MYLIB_CHECK_RETURN(temp, nullptr);
    Item* item = createWithType(temp->getType());
    if (!item)
        return nullptr;
    // The two classes take different input. Equipment reads "id" and "lv" from data, so data must
    // be given and must name the same template as templateId; a consumable ignores data.
    const bool ready = isEquipmentItemType(temp->getType()) ? item->initWithData(data) : item->initWithID(templateId);
    // A half-made item (no template, no effects) is never handed out.
    if (!ready)
        return nullptr;
    return item;
}

Item* Item::createWithSaveData(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN(dict, nullptr);
    Item* item = createWithType(RecordReader(dict, "item", kItemKeys).intValue("tp"));
    if (!item)
        return nullptr;
    // The template is checked as well because Item::unpack alone does not set one; that is the
    // work of the derived classes.
    if (!item->unpack(dict) || !item->getTemplate())
        return nullptr;
    return item;
}

// Makes the copy through createWithType, so it gets an index key of its own. A source without a
// template has type 0, which belongs to no class, and gives null.
Item* Item::createWithOther(Item* source)
{
    if (!source)
        return nullptr;
    Item* item = createWithType(source->getItemType());
    if (item)
        item->initWithOther(source);
    return item;
}

Item::~Item()
{
    // The template is read for the log line before the reference to it is given up below.
    if (_template)
        OutputString(OUTPUT_INFO, 4, "~Item: [%u] '%s'", _template->getID(), _template->getBasicName().c_str());
    else
        OutputString(OUTPUT_INFO, 4, "~Item");
    engine::safeRelease(_template);
}

std::string Item::realType() const
{
    return "Item";
}

bool Item::isTypeOf(const std::string& name) const
{
    return name == "Item" || Entity::isTypeOf(name);
}

// Writes the part that both classes share; Equipment::pack and Consumable::pack call it first and
// add their keys to the same record. "new" and "lock" are written only when set, so the reader has
// to manage without them.
JsonObject* Item::pack()
{
    JsonObject* record = Entity::pack();
    record->setDictInt32("id", int(getTemplateID()));
    record->setDictInt32("tp", getItemType());
    record->setDictInt32("qual", _quality);
    record->setDictBoolean("onlyel", _only_endless);
    if (_new)
        record->setDictBoolean("new", true);
    if (_locked)
        record->setDictBoolean("lock", true);
    return record;
}

// Restores the shared flags and the quality but not the template. The derived classes call it
// after their own checks and before they change anything, because it is the last step that can
// fail.
bool Item::unpack(engine::Dictionary* record)
{
    if (!Entity::unpack(record))
        return false;
    RecordReader reader(record, "item", kItemKeys);
    _quality = reader.intValue("qual");
    _new = reader.boolValue("new");
    _locked = reader.boolValue("lock");
    _only_endless = reader.boolValue("onlyel");
    return true;
}

bool Item::initWithOther(Item*)
{
    return false;
}

std::string Item::getIconName() const
{
    return ResMgr::getAssetIconName(GameAsset(ASSET_ITEM, getTemplateID(), getCount()));
}

ItemType Item::getItemType() const
{
    // Without a template the type is 0, which is neither an equipment nor a consumable type.
    return _template ? _template->getType() : 0;
}

bool Item::canBeLocked() const
{
    return false;
}

std::string Item::getDisplayName() const
{
    return _template ? _template->getBasicName() : std::string();
}

std::string Item::getBasicDescription() const
{
    return std::string();
}

std::string Item::getAdvancedDescription() const
{
    return std::string();
}

std::string Item::getTips() const
{
    return std::string();
}

int Item::getCount() const
{
    return 1;
}

// Does nothing, as a plain item is always one unit. Code such as the shop may thus set a count
// without asking which kind of item it holds.
void Item::setCount(int) { }

int Item::addCount(int n)
{
    return n;
}

int Item::getDisplayCount() const
{
    return 1;
}

void Item::setDisplayCount(int) { }

int Item::getScore() const
{
    return 1;
}

int Item::getSellGold() const
{
    return 1;
}

GameAsset Item::getBrokenupMaterial() const
{
    // A value of type ASSET_NONE with count 0: a plain item yields no material.
    return GameAsset();
}

// Consumable

Consumable::~Consumable()
{
    clearEffects();
}

// Drops the effects before they are filled anew and when the item dies. The special is a plain
// pointer, so it needs the explicit release that the list does for its own entries.
void Consumable::clearEffects()
{
    _affixes.clear();
    engine::safeRelease(_special);
}

std::string Consumable::realType() const
{
    return "Consumable";
}

bool Consumable::isTypeOf(const std::string& name) const
{
    return name == "Consumable" || Item::isTypeOf(name);
}

// Sets the item up as one new unit of the template. Up to two affixes and the special get their
// parameters from the script formulas, so the same template can give other numbers after a script
// change.
bool Consumable::initWithID(unsigned templateId)
{
    ConsumableTemplate* temp = EntityMgr::singleton()->getTemplate<ConsumableTemplate>(templateId);
    MYLIB_CHECK_RETURN(temp, false);
    engine::assignRef(_template, temp);
    _quality = temp->getQuality();
    _new = true;
    _count = 1;
    clearEffects();
    for (int i = 0; i < 2; ++i) {
        unsigned affixId = temp->getAffixID(i);
        if (affixId == 0)
            continue;
        // The affix formula is given the quality, which is why _quality is set before this loop.
        ItemFormulaParams params = itemAffixParams(templateId, temp->getType(), _quality, affixId);
        if (EquipEffect* effect = EquipEffect::create(affixId, params.p1, params.p2))
            _affixes.pushBack(effect);
        else
            OutputString(OUTPUT_ERROR, 8, "item[%u]: error affix id[%u]", templateId, affixId);
    }
    if (temp->getSpecialization() != 0) {
        unsigned specialId = unsigned(temp->getSpecialization());
        ItemFormulaParams params = equipmentSpecialParams(0, specialId);
        _special = EquipEffect::create(specialId, params.p1, params.p2);
        // The list retains what is pushed into it, but this plain pointer needs a reference of its
        // own to outlive the autorelease.
        engine::safeRetain(_special);
    }
    return true;
}

JsonObject* Consumable::pack()
{
    JsonObject* record = Item::pack();
    record->setDictInt32("num", _count);
    if (!_affixes.empty()) {
        auto* list = new JsonObject();
        for (EquipEffect* effect : _affixes)
            list->addArrayString(FormatEffectRecord(effect, false).c_str());
        record->setDictObject("affix", list);
        // Gives up the reference held since new; from here on the list lives through the record it
        // was put into.
        list->release();
    }
    if (_special)
        record->setDictString("spec", FormatEffectRecord(_special, false).c_str());
    return record;
}

bool Consumable::unpack(engine::Dictionary* record)
{
    // Everything is read before anything changes: a record that cannot be used leaves the item.
    ConsumableTemplate* temp = templateOfRecord<ConsumableTemplate>(record, "consumable");
    if (!temp)
        return false;
    const RecordReader reader(record, StringWithFormat("consumable %u", temp->getID()), kConsumableKeys);
    engine::RefVector<EquipEffect> affixes;
    // The record always writes all three numbers of an effect.
    if (!readEffectList(reader, "affix", false, 3, affixes))
        return false;
    // The special is optional: an empty text means none, and a text that cannot be read also
    // leaves the item without one, while the rest is still taken.
    const std::string spec = reader.textValue("spec");
    EquipEffect* special = spec.empty() ? nullptr : CreateEffectFromRecord(spec, false, 3);
    // Runs after the template and the affix list have been accepted. Moving it up would let a
    // refused record change the flags and quality of the item.
    if (!Item::unpack(record))
        return false;
    engine::assignRef(_template, temp);
    // An entry may hold more than the template's stack size (a script's gift), never more than any
    // way of the game gives one entry.
    _count = clampReadValue(
        reader.what() + ": num", reader.intValue("num"), 0, std::max(ITEM_MAX_ENTRY_COUNT, temp->getOverlap()));
    clearEffects();
    _affixes = affixes;
    _special = special;
    engine::safeRetain(_special);
    return true;
}

// Copies effect by effect, so the two items share only the template. A source that is no
// consumable is refused before anything changes.
bool Consumable::initWithOther(Item* other)
{
    auto* source = dynamic_cast<Consumable*>(other);
    if (!source)
        return false;
    engine::assignRef(_template, source->_template);
    _quality = source->_quality;
    _new = source->_new;
    _count = source->_count;
    _display_count = source->_display_count;
    clearEffects();
    for (EquipEffect* effect : source->_affixes)
        if (EquipEffect* copy = copyEffect(effect))
            _affixes.pushBack(copy);
    if (source->_special) {
        _special = copyEffect(source->_special);
        engine::safeRetain(_special);
    }
    return true;
}

std::string Consumable::getAdvancedDescription() const
{
    ConsumableTemplate* temp = getTemplate();
    std::string text = temp ? temp->getDescription() : std::string();
    // The template text may hold the mark <p1>, which is replaced by the row's parameter: with
    // Param 50, "Restores <p1>" reads "Restores 50".
    if (temp)
        ReplaceString(text, "<p1>", StringWithFormat("%d", temp->getParam()));
    for (EquipEffect* effect : _affixes) {
        std::string line = effect->getEffectDescription(EquipEffect::DescriptionCallback());
        // An affix without a text is skipped entirely, so it leaves no blank line.
        if (line.empty())
            continue;
        if (!text.empty())
            text += "\n";
        text += line;
    }
    if (_special) {
        text += "\n<cr=200,0,255>";
        text += _special->getEffectDescription(EquipEffect::DescriptionCallback());
        text += "<cr=def>";
    }
    return text;
}

// Returns how many units were really added, which can be fewer than asked: with 95 units and a
// stack size of 99, adding 10 stores 99 and returns 4. The caller has to place the other 6
// elsewhere.
int Consumable::addCount(int n)
{
    int before = _count;
    // The sum saturates, so a huge n cannot wrap to a negative number and slip under the stack
    // test.
    int after = SaturatingAdd<int>(_count, n);
    int stack = _template ? _template->getOverlap() : 1;
    if (after > stack)
        after = stack;
    // A full or unstackable entry takes nothing; it never loses units by a positive n.
    if (n > 0 && after < before)
        after = before;
    _count = after;
    return after - before;
}

int Consumable::getDisplayCount() const
{
    // A negative display count means that none is set, so the real count shows; a display count of
    // 0 is shown as 0.
    return _display_count >= 0 ? _display_count : _count;
}

int Consumable::getSellGold() const
{
    ConsumableTemplate* temp = getTemplate();
    return temp ? temp->getPrice() : 0;
}

ConsumableTemplate* Consumable::getTemplate() const
{
    return dynamic_cast<ConsumableTemplate*>(_template);
}

void Consumable::forEachAffix(const std::function<bool(EquipEffect*, bool)>& fn) const
{
    MYLIB_CHECK_RETURN_VOID(fn);
    // The walk uses a copy of the list, which also retains the effects, so a callback may change
    // the item's affixes. The flag tells the special, which comes last, from the affixes.
    engine::RefVector<EquipEffect> snapshot = _affixes;
    for (EquipEffect* effect : snapshot)
        if (!fn(effect, false))
            break;
    if (_special)
        fn(_special, true);
}

// Equipment

Equipment* Equipment::createWithOther(Equipment* other)
{
    if (!other)
        return nullptr;
    auto* piece = new Equipment();
    if (!piece->initWithOther(other)) {
        piece->release();
        return nullptr;
    }
    piece->autorelease();
    return piece;
}

// The effect lists would release their entries themselves; the gems are plain pointers, and each
// holds a reference that must be given up here.
Equipment::~Equipment()
{
    clearEffects();
    for (Consumable*& gem : _gems)
        engine::safeRelease(gem);
}

void Equipment::clearEffects()
{
    _bases.clear();
    _affixes.clear();
    _specials.clear();
}

std::string Equipment::realType() const
{
    return "Equipment";
}

bool Equipment::isTypeOf(const std::string& name) const
{
    return name == "Equipment" || Item::isTypeOf(name);
}

bool Equipment::initWithData(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN(dict, false);
    EquipmentTemplate* temp = EntityMgr::singleton()->getTemplate<EquipmentTemplate>(dict->uintForKey("id"));
    MYLIB_CHECK_RETURN(temp, false);
    engine::assignRef(_template, temp);
    // The level and the quality must stand before recalAttributes runs, because its formulas are
    // handed this piece and may read them.
    _attrib_level = temp->newPieceLevel(dict->intForKey("lv"));
    _quality = temp->getQuality();
    _new = true;
    recalAttributes();
    return true;
}

// Throws away all effects and draws new ones: the base effects from the template with script
// values, one option from each of the five affix lists, and one option of specials. Affixes and
// specials are random, so a second call gives a different piece; unpack therefore restores the
// saved effects and never calls this.
void Equipment::recalAttributes()
{
    EquipmentTemplate* temp = getTemplate();
    clearEffects();
    if (!temp)
        return;
    for (int i = 0; i < 2; ++i) {
        unsigned id = temp->getBaseAttribID(i);
        if (id == 0)
            continue;
        if (EquipEffect* effect = EquipEffect::create(id, ScriptMgr::singleton()->calEquipmentAttrib(this, id), 0))
            _bases.pushBack(effect);
    }
    // The ids drawn so far on this piece. An option whose first id is among them is left out of
    // the later lists; only the first id of an option is compared.
    std::vector<unsigned> drawn;
    auto isDrawn = [&drawn](unsigned id) { return std::find(drawn.begin(), drawn.end(), id) != drawn.end(); };
    for (int list = 0; list < 5; ++list) {
        std::vector<std::vector<int>> options;
        for (const std::string& option : temp->getAffixSetWithIndex(list)) {
            std::vector<int> ids = SplitInteger(option.c_str(), ',');
            if (!ids.empty() && isDrawn(unsigned(ids[0])))
                continue;
            options.push_back(ids);
        }
        if (options.empty())
            continue;
        // Every remaining option has the same chance. An option listed twice in the cell is thus
        // drawn twice as often.
        const std::vector<int>& chosen = options[engine::arc4random() % options.size()];
        // Declared outside the loop so that it carries over within one option: in "12,15", a
        // parameter that the script does not give for 15 keeps the value it had for 12.
        ItemFormulaParams params;
        for (int value : chosen) {
            unsigned id = unsigned(value);
            // An id of 0 adds no affix, so an option "0" is a chance of getting nothing from this
            // list. It is not marked as drawn and stays available in later lists.
            if (id == 0)
                continue;
            params = equipmentAffixParams(this, id, params);
            if (EquipEffect* effect = EquipEffect::create(id, params.p1, params.p2))
                _affixes.pushBack(effect);
            drawn.push_back(id);
        }
    }
    const std::vector<std::string>& specials = temp->getSpecializationSet();
    if (!specials.empty()) {
        // One option is drawn, and all of its ids are added. The specials are not compared with
        // the affixes drawn above.
        const std::string& option = specials[engine::arc4random() % specials.size()];
        for (int value : SplitInteger(option.c_str(), ',')) {
            unsigned id = unsigned(value);
            ItemFormulaParams params = equipmentSpecialParams(temp->getID(), id);
            if (EquipEffect* effect = EquipEffect::create(id, params.p1, params.p2))
                _specials.pushBack(effect);
        }
    }
}

JsonObject* Equipment::pack()
{
    JsonObject* record = Item::pack();
    record->setDictBoolean("iden", _identified);
    record->setDictInt32("intelv", _intensify_level);
    record->setDictInt32("remc", _remould_count);
    record->setDictInt32("atlv", _attrib_level);
    // Writes one effect list under its key and leaves an empty one out, which readEffectList
    // accepts as no effects. Only the affixes are written with their recast count.
    auto writeList = [record](const char* key, const engine::RefVector<EquipEffect>& list, bool withRecast) {
        if (list.empty())
            return;
        auto* array = new JsonObject();
        for (EquipEffect* effect : list)
            array->addArrayString(FormatEffectRecord(effect, withRecast).c_str());
        record->setDictObject(key, array);
        array->release();
    };
    writeList("base", _bases, false);
    writeList("affix", _affixes, true);
    if (getGemCount() > 0) {
        auto* gems = new JsonObject();
        // Each gem is stored under the number of its socket, so a gem in socket 2 returns there
        // even when sockets 0 and 1 are empty.
        for (int i = 0; i < 3; ++i)
            if (_gems[i])
                gems->setDictObject(kGemKeys[i], _gems[i]->pack());
        record->setDictObject("gem", gems);
        gems->release();
    }
    writeList("sp", _specials, false);
    return record;
}

bool Equipment::unpack(engine::Dictionary* record)
{
    // Everything is read before anything changes: a record that cannot be used leaves the piece,
    // and its gems are registered only once the whole record is taken.
    EquipmentTemplate* temp = templateOfRecord<EquipmentTemplate>(record, "equipment");
    if (!temp)
        return false;
    const RecordReader reader(record, StringWithFormat("equip[%u]", temp->getID()), kEquipmentKeys);
    engine::RefVector<EquipEffect> bases;
    engine::RefVector<EquipEffect> affixes;
    engine::RefVector<EquipEffect> specials;
    // A least of 1 accepts an effect text that holds just an id, where a consumable asks for three
    // numbers. Any failure here leaves the piece as it was.
    if (!readEffectList(reader, "base", false, 1, bases) || !readEffectList(reader, "affix", true, 1, affixes)
        || !readEffectList(reader, "sp", false, 1, specials) || !reader.withinRange("gem"))
        return false;
    engine::RefVector<Consumable> gems;
    // Remembers the socket of each gem, while the list above keeps the gems alive until the piece
    // takes its own references.
    Consumable* placed[3] = { nullptr, nullptr, nullptr };
    if (engine::Dictionary* gemRecords = reader.objectValue("gem")) {
        for (int i = 0; i < 3; ++i) {
            engine::Dictionary* value = gemRecords->dictForKey(kGemKeys[i]);
            if (!value)
                continue;
            // Made directly and not through createWithSaveData, so no index key is used up for a
            // gem that is then passed over; the key is given below, at registration.
            auto* gem = new Consumable();
            // A gem record that names no consumable is passed over.
            if (gem->unpack(value)) {
                // A socket holds one gem, whatever the record says.
                gem->setCount(std::min(gem->getCount(), 1));
                gems.pushBack(gem);
                placed[i] = gem;
            }
            // Balances the new above. A gem that was read lives on through the list, and one that
            // was refused is destroyed here.
            gem->release();
        }
    }
    // The last step that can refuse the record; everything below only takes over what has been
    // read.
    if (!Item::unpack(record))
        return false;

    engine::assignRef(_template, temp);
    _identified = reader.boolValue("iden");
    _attrib_level = reader.intValue("atlv");
    _intensify_level = reader.intValue("intelv");
    _remould_count = reader.intValue("remc");
    // A limit lowered since the save was made: the level comes down to it, and the piece keeps the
    // effects it was saved with rather than losing them to a new draw.
    if (_attrib_level > temp->getAttribLevelLimit()) {
        OutputString(OUTPUT_WARNING, 10, "equip[%u]: saved attribute level %d above the limit %d, kept at the limit",
            temp->getID(), _attrib_level, temp->getAttribLevelLimit());
        _attrib_level = temp->getAttribLevelLimit();
    }
    clearEffects();
    _bases = bases;
    _affixes = affixes;
    _specials = specials;
    for (int i = 0; i < 3; ++i) {
        Consumable* gem = placed[i];
        if (!gem)
            continue;
        // The list gives up its references when this method ends, so the socket needs one of its
        // own.
        gem->retain();
        // The registry finds entities by index key, so the key has to be set before the gem is
        // added.
        gem->setIndexKey(newIncID());
        EntityMgr::singleton()->addEntity(gem);
        if (_gems[i]) {
            // The gem that was in the socket leaves the registry while it is still alive, and only
            // then loses the socket's reference.
            EntityMgr::singleton()->removeEntity(_gems[i]);
            _gems[i]->release();
        }
        _gems[i] = gem; // the reference taken above
    }
    return true;
}

// Makes this piece a copy with effects and gems of its own; only the template is shared. The
// effects are taken over with their present parameters, so nothing is drawn again.
bool Equipment::initWithOther(Item* other)
{
    auto* source = dynamic_cast<Equipment*>(other);
    if (!source)
        return false;
    engine::assignRef(_template, source->_template);
    _quality = source->_quality;
    _new = source->_new;
    _identified = source->_identified;
    _intensify_level = source->_intensify_level;
    _attrib_level = source->_attrib_level;
    clearEffects();
    for (EquipEffect* effect : source->_bases)
        if (EquipEffect* copy = copyEffect(effect))
            _bases.pushBack(copy);
    for (EquipEffect* effect : source->_affixes)
        if (EquipEffect* copy = copyEffect(effect))
            _affixes.pushBack(copy);
    for (EquipEffect* effect : source->_specials)
        if (EquipEffect* copy = copyEffect(effect))
            _specials.pushBack(copy);
    // The copy gets gems of its own: a preview that changes its gems must not change the original's.
    for (int i = 0; i < 3; ++i) {
        // The copied gems get fresh index keys from createWithType but are not registered here,
        // unlike the gems that unpack reads.
        Item* gem = source->_gems[i] ? Item::createWithOther(source->_gems[i]) : nullptr;
        engine::safeRelease(_gems[i]);
        _gems[i] = dynamic_cast<Consumable*>(gem);
        engine::safeRetain(_gems[i]);
    }
    return true;
}

// Everything outside the types 20 to 24 and 30 to 32 counts as a weapon, as in getEquipType; that
// includes a piece without a template, whose type is 0.
bool Equipment::isWeaponForm() const
{
    ItemType type = getItemType();
    return !((type >= 20 && type <= 24) || (type >= 30 && type <= 32));
}

// Sums the base effects alone and asks them without a unit, so the shown attack does not depend on
// who wears the piece or on its affixes and gems.
int Equipment::baseAttack(UnitAttrib attribute) const
{
    int sum = 0;
    for (EquipEffect* effect : _bases)
        sum = SaturatingAdd<int>(sum, effect->getAttribBenefit(nullptr, attribute));
    return sum;
}

int Equipment::shownAttackSpeed() const
{
    EquipmentTemplate* temp = getTemplate();
    // Integer division: a multiplier of 125 is shown as 62.
    return temp ? temp->getAttackSpeedMult() / 2 : 0;
}

std::string Equipment::getBasicDescription() const
{
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    if (!isWeaponForm()) {
        std::string text;
        for (EquipEffect* effect : _bases) {
            if (!text.empty())
                text += "\n";
            text += effect->getEffectDescription(EquipEffect::DescriptionCallback());
        }
        return text;
    }
    std::string attack = strings->getString("attr_name_3");
    std::string text
        = StringWithFormat("%s: %d ~ %d", attack.c_str(), baseAttack(ATTRIB_MIN_ATTACK), baseAttack(ATTRIB_MAX_ATTACK));
    // A fashion weapon shows its attack range but no attack speed line.
    if (_template && _template->isFashion())
        return text;
    return text + StringWithFormat("\n%s: %d", strings->getString("attr_name_19").c_str(), shownAttackSpeed());
}

std::string Equipment::getBasicCompareDescription(Equipment* other) const
{
    // With nothing to compare against, the plain description is returned.
    MYLIB_CHECK_RETURN(other, getBasicDescription());
    if (!isWeaponForm()) {
        std::string text;
        for (int i = 0; i < getBaseCount(); ++i) {
            EquipEffect* effect = getBaseWithIndex(i);
            EquipEffect* theirs = other->getBaseWithIndex(i);
            // Base effects are compared by their place in the list, and a missing counterpart
            // counts as 0. Only a strictly larger first parameter turns the line green: 12 against
            // 10 does, 10 against 10 does not.
            int theirParam = theirs ? theirs->getParam1() : 0;
            if (!text.empty())
                text += "\n";
            text += effect->getParam1() > theirParam ? "<cr=90,190,0>" : "<cr=def>";
            text += effect->getEffectDescription(EquipEffect::DescriptionCallback());
        }
        return text;
    }
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    int minAttack = baseAttack(ATTRIB_MIN_ATTACK);
    int maxAttack = baseAttack(ATTRIB_MAX_ATTACK);
    // One better end of the range is enough: 10 ~ 30 is marked better than 12 ~ 28 for its
    // maximum, although its minimum is lower.
    bool better = minAttack > other->baseAttack(ATTRIB_MIN_ATTACK) || maxAttack > other->baseAttack(ATTRIB_MAX_ATTACK);
    return StringWithFormat("%s%s: %d ~ %d\n<cr=def>%s: %d", better ? "<cr=90,190,0>" : "",
        strings->getString("attr_name_3").c_str(), minAttack, maxAttack, strings->getString("attr_name_19").c_str(),
        shownAttackSpeed());
}

// Lists the affixes, then one block for each open socket, then the specials. A gem in a socket
// beyond getInlaySpace is not shown.
std::string Equipment::getAdvancedDescription() const
{
    auto lineBreak = [](std::string& text) {
        if (!text.empty())
            text += "\n";
    };
    std::string text;
    for (EquipEffect* effect : _affixes) {
        std::string line = effect->getEffectDescription(EquipEffect::DescriptionCallback());
        if (!line.empty())
            lineBreak(text);
        // Any count above 0 gives the same single icon, as the count serves as a mark.
        if (effect->getRecastCount() > 0)
            text += "<img=image/icon/item-000001.png#sl=0.3>";
        // An affix that is not in effect is still listed, but in its own colour.
        text += effect->isFffective() ? line : "<cr=215,188,123>" + line + "<cr=def>";
    }
    int sockets = std::min(getInlaySpace(), 3);
    for (int i = 0; i < sockets; ++i) {
        Consumable* gem = _gems[i];
        if (!gem) {
            lineBreak(text);
            text += "<img=image/icon/item-000000.png#sl=0.3>";
            text += NewLocalStringMgr::singleton()->getString("package_027");
            continue;
        }
        bool first = true;
        gem->forEachAffix([&](EquipEffect* effect, bool special) {
            std::string line = effect->getEffectDescription(EquipEffect::DescriptionCallback());
            if (!line.empty())
                lineBreak(text);
            // The gem's icon stands before its first affix only; further lines of the same gem get
            // an empty image instead. A gem without affixes adds nothing to the text.
            text += first ? "<img=" + gem->getIconName() + "#sl=0.3>" : std::string("<img=image/empty.png#sl=30>");
            first = false;
            text += special ? "<cr=200,0,255>" + line + "<cr=def>" : line;
            return true;
        });
    }
    for (EquipEffect* effect : _specials)
        text += "\n<cr=200,0,255>" + effect->getEffectDescription(EquipEffect::DescriptionCallback()) + "<cr=def>";
    return text;
}

std::string Equipment::getTips() const
{
    EquipmentTemplate* temp = getTemplate();
    return temp ? temp->getTips() : std::string();
}

// Collects the values that getScore compares to see whether the stored score still holds. A new
// property that the score formula comes to depend on must be added here, or the old score stays in
// use after it changes.
void Equipment::collectScoreInputs(std::vector<int64_t>& inputs) const
{
    auto addEffect = [&inputs](EquipEffect* effect) {
        // The address is only compared and never followed, so it may belong to an effect that is
        // long gone. The id and parameters beside it reveal a new effect that was created at the
        // same address.
        inputs.push_back(int64_t(reinterpret_cast<std::uintptr_t>(effect)));
        inputs.push_back(EffectIDOf(effect));
        inputs.push_back(effect ? effect->getParam1() : 0);
        inputs.push_back(effect ? effect->getParam2() : 0);
    };
    inputs.clear();
    // A change of the script state makes the inputs differ, so the score is asked for anew even
    // when the piece is unchanged.
    inputs.push_back(int64_t(ScriptMgr::stateGeneration()));
    inputs.push_back(int64_t(reinterpret_cast<std::uintptr_t>(getTemplate())));
    inputs.push_back(_intensify_level);
    inputs.push_back(_remould_count);
    inputs.push_back(_attrib_level);
    // The length in front of each list keeps the numbers of one list from being taken for those of
    // the next.
    inputs.push_back(int64_t(_bases.size()));
    for (EquipEffect* effect : _bases)
        addEffect(effect);
    inputs.push_back(int64_t(_affixes.size()));
    for (EquipEffect* effect : _affixes)
        addEffect(effect);
    for (int socket = 0; socket < 3; ++socket) {
        Consumable* gem = _gems[socket];
        inputs.push_back(int64_t(reinterpret_cast<std::uintptr_t>(gem)));
        if (gem)
            gem->forEachAffix([&](EquipEffect* effect, bool) {
                addEffect(effect);
                return true;
            });
        // Closes each socket, filled or not, so that moving a gem changes the inputs: three empty
        // sockets give 0, -1, 0, -1, 0, -1.
        inputs.push_back(-1);
    }
}

int Equipment::getScore() const
{
    // The bag orders itself by score at every add: the formula, a script call, is asked once for
    // what it is given.
    std::vector<int64_t> inputs;
    inputs.reserve(_score_inputs.size());
    collectScoreInputs(inputs);
    // The stored inputs start out empty, while the collected ones never are, so the first call
    // always asks the script.
    if (inputs != _score_inputs) {
        _score = ScriptMgr::singleton()->calEquipmentScore(const_cast<Equipment*>(this));
        // The inputs are stored together with the score they led to; the swap does this without
        // copying the vector.
        _score_inputs.swap(inputs);
    }
    return _score;
}

int Equipment::getSellGold() const
{
    return ScriptMgr::singleton()->calEquipmentSellGold(const_cast<Equipment*>(this));
}

GameAsset Equipment::getBrokenupMaterial() const
{
    return ScriptMgr::singleton()->calBreakupMaterial(const_cast<Equipment*>(this));
}

// True when wearing the piece alters the model, either by attaching parts or by hiding slots.
bool Equipment::needChangeBody() const
{
    EquipmentTemplate* temp = getTemplate();
    return temp && (!temp->getEquipParts().empty() || !temp->getHiddenSlots().empty());
}

void Equipment::onLeave()
{
    // A gem is registered while its piece is in play; a piece that leaves takes them along.
    for (Consumable* gem : _gems)
        if (gem)
            EntityMgr::singleton()->removeEntity(gem);
    // The gems go first and the piece itself after them. They stay in their sockets, as leaving
    // the registry does not take them out of the piece.
    Item::onLeave();
}

// Swaps one affix in place, so the others keep their index. A null effect or an index outside the
// list changes nothing.
void Equipment::replaceAffix(int index, EquipEffect* effect)
{
    if (!effect || index < 0 || index >= getAffixCount())
        return;
    // Inserting moves the old affix to index + 1, where the next line erases it: putting N at 1 in
    // A, B, C gives A, N, B, C and then A, N, C.
    _affixes.insert(std::size_t(index), effect);
    _affixes.erase(std::size_t(index) + 1);
}

// Puts a new effect in place of the old one instead of changing it, so a walk that holds a copy of
// the list still sees the old values. The recast count is carried over, and if no effect can be
// made the old one stays.
void Equipment::setBaseAttribParam(int index, int p1, int p2)
{
    EquipEffect* effect = getBaseWithIndex(index);
    if (!effect)
        return;
    EquipEffect* changed = EquipEffect::create(EffectIDOf(effect), p1, p2);
    if (!changed)
        return;
    changed->setRecastCount(effect->getRecastCount());
    _bases.insert(std::size_t(index), changed);
    _bases.erase(std::size_t(index) + 1);
}

EquipmentTemplate* Equipment::getTemplate() const
{
    // Null when the piece has no template or one of another class, so callers test the result
    // before using it.
    return dynamic_cast<EquipmentTemplate*>(_template);
}

namespace
{

// Adds up one hook over the base effects, then the affixes, the specials and the gems' affixes.
inline void addTo(int& sum, int value)
{
    // Whole-number benefits stop at the int limits, while the float version below adds plainly;
    // the type of the sum selects between them.
    sum = SaturatingAdd<int>(sum, value);
}

inline void addTo(float& sum, float value)
{
    sum += value;
}

template <typename T, typename Get>
T sumEffects(const Equipment& equipment, const engine::RefVector<EquipEffect>& bases,
    const engine::RefVector<EquipEffect>& affixes, const engine::RefVector<EquipEffect>& specials, bool withBase,
    bool withExtras, Get get)
{
    // The two flags split the total: withBase covers the base effects, and withExtras covers
    // affixes, specials and all effects of the gems. With both false the result is 0.
    T sum = 0;
    if (withBase)
        for (EquipEffect* effect : bases)
            addTo(sum, get(effect));
    if (withExtras) {
        for (EquipEffect* effect : affixes)
            addTo(sum, get(effect));
        for (EquipEffect* effect : specials)
            addTo(sum, get(effect));
        equipment.forEachGem([&](Consumable* gem, int) {
            gem->forEachAffix([&](EquipEffect* effect, bool) {
                addTo(sum, get(effect));
                return true;
            });
            return true;
        });
    }
    return sum;
}

} // namespace

// Adds up flat amounts, where getAttribGain adds up the float shares of the same effects. Both go
// through sumEffects, so they cover the same effects for the same flags.
int Equipment::getAttribBenefit(Unit* unit, UnitAttrib attribute, bool withBase, bool withExtras) const
{
    return sumEffects<int>(*this, _bases, _affixes, _specials, withBase, withExtras,
        [&](EquipEffect* effect) { return effect->askAttribBenefit(unit, attribute); });
}

float Equipment::getAttribGain(Unit* unit, UnitAttrib attribute, bool withBase, bool withExtras) const
{
    return sumEffects<float>(*this, _bases, _affixes, _specials, withBase, withExtras,
        [&](EquipEffect* effect) { return effect->askAttribGain(unit, attribute); });
}

// Has no flags, unlike the attribute sums: it asks the base effects, affixes, specials and gems
// alike.
int Equipment::getSkillBenefit(Unit* unit, unsigned skillID) const
{
    int sum = 0;
    forEachProperty([&](EquipEffect* effect) {
        sum = SaturatingAdd<int>(sum, effect->getSkillBenefit(unit, skillID));
        return true;
    });
    return sum;
}

void Equipment::forEachProperty(const std::function<bool(EquipEffect*)>& fn) const
{
    MYLIB_CHECK_RETURN_VOID(fn);
    // Copies keep the walk valid when a hook replaces an affix.
    for (const engine::RefVector<EquipEffect>* list : { &_bases, &_affixes, &_specials }) {
        // The copy also retains the effects, so one that the callback removes from the piece stays
        // alive until the walk over its list is done.
        engine::RefVector<EquipEffect> snapshot = *list;
        for (EquipEffect* effect : snapshot)
            if (!fn(effect))
                return;
    }
    forEachGem([&fn](Consumable* gem, int) {
        gem->forEachAffix([&fn](EquipEffect* effect, bool) { return fn(effect); });
        return true;
    });
}

void Equipment::forEachGem(const std::function<bool(Consumable*, int)>& fn) const
{
    MYLIB_CHECK_RETURN_VOID(fn);
    for (int i = 0; i < 3; ++i) {
        Consumable* gem = _gems[i];
        if (!gem)
            continue;
        // Keeps the gem alive during the callback, which may take it out of its socket. The index
        // handed over is the socket number, so it can jump where sockets are empty.
        gem->retain();
        bool goOn = fn(gem, i);
        gem->release();
        if (!goOn)
            return;
    }
}

// The number of open sockets. For fashion it follows quality: 3 gives one, 4 and 5 give two,
// anything else none. For other pieces it follows the intensify level: 0 to 2 give none, 3 to 5
// one, 6 and above two.
int Equipment::getInlaySpace() const
{
    ItemTemplate* temp = _template;
    if (temp && temp->isFashion()) {
        if (_quality == 3)
            return 1;
        return _quality == 4 || _quality == 5 ? 2 : 0;
    }
    if (_intensify_level >= 6)
        return 2;
    return _intensify_level >= 3 ? 1 : 0;
}

// Counts the filled sockets, whether or not getInlaySpace has them open, so pack saves every gem.
int Equipment::getGemCount() const
{
    int count = 0;
    for (Consumable* gem : _gems)
        if (gem)
            ++count;
    return count;
}

Consumable* Equipment::getGemWithIndex(int index) const
{
    return index >= 0 && index < 3 ? _gems[index] : nullptr;
}

// Puts the gem into the socket and returns the one it replaces. Null can mean an empty socket as
// well as a refused gem or index. Neither getInlaySpace nor the registry is consulted here, so
// opening rules and registration are left to the caller.
Consumable* Equipment::inlayGemWithIndex(Consumable* gem, int index)
{
    if (index < 0 || index >= 3)
        return nullptr;
    MYLIB_CHECK_RETURN(gem, nullptr);
    Consumable* old = _gems[index];
    // The new gem is retained before the old one is given up, so putting a gem into the socket it
    // already occupies does not destroy it.
    gem->retain();
    _gems[index] = gem;
    // Autorelease and not release, because the old gem is returned; a caller that wants to keep it
    // must retain it.
    if (old)
        old->autorelease();
    return old;
}
