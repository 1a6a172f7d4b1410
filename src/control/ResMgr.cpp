/*
 * Serves the rest of the game with lookups and a few shared services. init reads the skin,
 * ornament and tips tables; the static functions turn asset, quality and map-object codes into
 * colours, texts, icon names and layouts. The object also remembers the last two music names, the
 * actions and scheduler targets it paused, and the views shown by name. Paused nodes and shown
 * views are each held by a retain, so every path that drops one from its container also has to
 * release it.
 */
#include "src/control/ResMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/sprite.h"
#include "engine/value.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/ViewNode.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/RecordKeys.h"
#include "src/model/world/Monster.h"
#include "src/view/tower/CustomSkeleton.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"

namespace
{

ResMgr* s_res_mgr = nullptr;

const char* const kSkinFile = "avatar/player-c";

// The characters of the tips table, by its "NPC" number from 1.
const char* const kTipCharacters[] = { "equ_shop", "smithy", "inlay", "market", "alchemy", "breakup", "roulette" };

// Labels of the change reasons from 4 on.
const char* const kAssetOpLabels[] = { "任务奖励", "任务消耗", "购买物品", "解锁背包", "解锁仓库", "复活", "强化装备",
    "改造装备", "重铸装备", "刷新重铸池", "镶嵌宝石", "杀怪", "使用道具", "重置技能", "旧合成", "合成", "分解",
    "出售物品", "丢弃物品", "管理仓库", "开宝箱", "补充红药", "补充蓝药", "邮件物品", "技能效果", "刷新商店", "回城",
    "广告奖励", "脚本控制", "首充礼包", "Buff祭坛", "钻石买金币", "更新礼包", "召唤宠物", "宠物升级", "宠物进化",
    "七日登录", "购买buff", "新转盘", "广告墙奖励", "无尽模式", "许愿池", "赎回无尽模式道具", "换装", "礼包码",
    "强化+1", "强化+2", "强化+3", "强化+4", "强化+5", "强化+6", "副本失败", "老转盘", "老转盘奖励", "新转盘奖励",
    "无尽模式准备", "无尽模式排名奖励", "解锁时装栏", "开宝箱", "请求上传存档", "上传存档成功", "请求下载存档",
    "下载存档成功", "五福", "等级基金", "赛季奖励" };
// Index of a label is its reason minus 4: reason 4 is entry 0 and reason 69 entry 65. A label
// inserted in the middle would shift all those behind it.
constexpr int kFirstAssetOpLabel = 4;
static_assert(sizeof kAssetOpLabels / sizeof kAssetOpLabels[0] == 66, "labels of the reasons 4 to 69");

// Layouts under "ccb/object/" by map-object type from 1; those of 20, 31 and 32 take a number.
const char* const kMapObjectLayouts[] = { "object-3-1", "object-3-2", "object-3-3", "object-1-1", "object-1-2",
    "object-4-1", "object-5-1", "object-7-1", "object-6-3", "object-6-2", "object-6-3", "object-9-3", "object-9-2",
    "object-9-3", "object-8-1", "object-8-2", "object-9-3", "object-9-2", "object-8-3", nullptr, "object-44-1",
    "object-45-1", "object-13-1", "object-6-4", "object-1-3", "object-3-4", "object-47-1", "object-14-1", "object-3-5",
    "object-46-1", nullptr, nullptr, "object-46-1", "object-5-2", "object-7-2", "object-9-3", "object-8-5" };

// Mini-map frames by map-object type from 1; empty for a type without an icon.
const char* const kMapObjectIcons[] = { "minimap-3-1.png", "minimap-3-2.png", "minimap-3-3.png", "minimap-8-1.png",
    "minimap-8-1.png", "minimap-9-1.png", "minimap-9-1.png", "minimap-9-1.png", "minimap-10-1.png", "minimap-10-2.png",
    "minimap-10-3.png", "minimap-4-1.png", "minimap-4-2.png", "minimap-4-3.png", "minimap-11-1.png", "minimap-11-2.png",
    "minimap-4-1.png", "minimap-4-2.png", "minimap-11-3.png", "", "", "minimap-5-1.png", "", "minimap-10-4.png", "",
    "minimap-3-4.png", "minimap-6-1.png", "", "", "minimap-11-4.png", "", "", "", "", "minimap-12-1.png",
    "minimap-4-3.png", "minimap-11-5.png" };

// Shifts the type, which counts from 1, to the array index. Null means either a type outside the
// table or an entry that is null itself.
template <std::size_t N> const char* entryOfType(const char* const (&table)[N], int type)
{
    return type >= 1 && std::size_t(type) <= N ? table[type - 1] : nullptr;
}

// "slot-part" or "slot"; a missing part is 1.
bool readSkinPart(const std::string& text, EquipmentPart* part)
{
    unsigned slot = 0;
    unsigned attachment = 1;
    // The return value counts the numbers read: "7-3" gives 2, "7" gives 1 and leaves attachment
    // at 1. Text without a leading number gives 0 and an empty text a negative value; both leave
    // part untouched.
    if (std::sscanf(text.c_str(), "%u-%u", &slot, &attachment) < 1)
        return false;
    part->slot = slot;
    part->attachment = int(attachment);
    return true;
}

bool readWholeNumber(const std::string& text, int* value)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The number must reach the end of the text, so "12a" is refused. Empty text needs its own
    // test, because there end already points at the terminator.
    if (text.empty() || *end != '\0')
        return false;
    *value = int(number);
    return true;
}

std::string itemIconName(unsigned itemID)
{
    ItemTemplate* temp = EntityMgr::singleton()->getTemplate<ItemTemplate>(itemID);
    // An unknown item goes on with icon 0 rather than failing.
    const unsigned icon = temp ? temp->getIconID() : 0;
    const std::string name = StringWithFormat("image/icon/item-%06u.png", icon);
    if (engine::FileUtils::getInstance()->isFileExist(name))
        return name;
    // Without a picture of its own an item takes a shared one, chosen by the icon number without
    // its last four digits: 30012 gives 3 + 1999, so item-002002.png. Whether this file exists is
    // not checked.
    return StringWithFormat("image/icon/item-%06u.png", icon / 10000 + 1999);
}

// upperBounds must be ascending and holds one entry fewer than bands; a bound belongs to its own
// band. What exceeds all bounds falls into the last band.
const char* bandOf(int value, const int* upperBounds, const char* const* bands, std::size_t count)
{
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (value <= upperBounds[i])
            return bands[i];
    }
    return bands[count - 1];
}

// The icons of the maps come from one sheet, loaded by whichever map asks for an icon first.
engine::Sprite* createMapSprite(const std::string& frame)
{
    static const char* const kSheet = "image/map/minimap.plist";
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (!cache->isSpriteFramesWithFileLoaded(kSheet))
        cache->addSpriteFramesWithFile(kSheet);
    return engine::Sprite::createWithSpriteFrameName(frame);
}

engine::Sprite* createIcon(const std::string& frame, int z, unsigned tag)
{
    engine::Sprite* icon = createMapSprite(frame);
    if (!icon)
        return nullptr;
    // The anchor is the middle of the lower edge, so the icon stands on its position instead of
    // being centred on it.
    icon->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    icon->setLocalZOrder(z);
    icon->setTag(int(tag));
    return icon;
}

} // namespace

ResMgr* ResMgr::singleton()
{
    // Only constructs the object. The tables stay empty until init has run.
    if (!s_res_mgr)
        s_res_mgr = new ResMgr();
    return s_res_mgr;
}

void ResMgr::destroySingleton()
{
    ResMgr* mgr = s_res_mgr;
    // The pointer is cleared before the release, so a close callback that runs meanwhile finds no
    // manager and leaves its map alone.
    s_res_mgr = nullptr;
    engine::safeRelease(mgr);
}

ResMgr::~ResMgr()
{
    forgetShownViews();
    // The nodes are only released here, not resumed.
    for (engine::Node* node : _paused_actions)
        node->release();
}

// ---- start-up ---------------------------------------------------------------------------------

bool ResMgr::init()
{
    // Makes a repeated init start without the old views; the readers below clear their own tables.
    forgetShownViews();
    readSkins();
    // Ornaments are the one table init insists on. Missing skins or tips leave their tables empty
    // and init still succeeds.
    MYLIB_CHECK_RETURN(this->initOrnaments(), false);
    readTips();
    return true;
}

void ResMgr::cleanup()
{
    // Skins, ornaments and tips stay loaded; only the views are given up.
    forgetShownViews();
}

void ResMgr::readSkins()
{
    // Everything is emptied before the file is read, so a reload does not append to old entries
    // and a failed one leaves no skins at all.
    for (int group = 0; group < SKIN_GROUP_COUNT; ++group) {
        _skin_slots[group].clear();
        _skin_models[group].clear();
    }
    _skin_base_model.clear();
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(kSkinFile);
    if (text.empty())
        return;
    JsonObject json;
    engine::Ref* root = json.parseJsonAsObject(text.data(), int(text.size()));
    // skins is the same object as root, only seen as a dictionary. The one release at the end, or
    // in the error branch, frees both, so nothing taken from it may be used afterwards.
    auto* skins = dynamic_cast<engine::Dictionary*>(root);
    if (!skins) {
        OutputString(OUTPUT_ERROR, 10, "init skins from '%s' failed!", kSkinFile);
        engine::safeRelease(root);
        return;
    }
    if (engine::Dictionary* base = skins->dictForKey("1-base")) {
        // Keys are model numbers and values lists of parts, and the map is stored the other way
        // round: "3" with "1-2" and "4" maps slot 1 part 2 and slot 4 part 1 to model 3. A part
        // named twice keeps the model read last.
        base->forEach([this](const std::string& key, engine::Ref* value) {
            int model = 0;
            auto* parts = dynamic_cast<engine::Array*>(value);
            if (!readWholeNumber(key, &model) || !parts)
                return true;
            EquipmentPart part;
            for (std::size_t i = 0; i < parts->count(); ++i) {
                if (readSkinPart(parts->stringAtIndex(i), &part))
                    _skin_base_model[part] = model;
            }
            return true;
        });
    }
    for (int group = 0; group < SKIN_GROUP_COUNT; ++group) {
        // Slots and models of a group are read independently, group 0 from "1-0-slot" and
        // "1-0-model". A missing array leaves that list empty, and an unreadable entry is skipped
        // alone.
        if (engine::Array* slots = skins->arrayForKey(StringWithFormat("1-%d-slot", group))) {
            EquipmentPart part;
            for (std::size_t i = 0; i < slots->count(); ++i) {
                if (readSkinPart(slots->stringAtIndex(i), &part))
                    _skin_slots[group].push_back(part);
            }
        }
        if (engine::Array* models = skins->arrayForKey(StringWithFormat("1-%d-model", group))) {
            int model = 0;
            for (std::size_t i = 0; i < models->count(); ++i) {
                if (readWholeNumber(models->stringAtIndex(i), &model))
                    _skin_models[group].push_back(model);
            }
        }
    }
    root->release();
}

bool ResMgr::initOrnaments()
{
    CSVReader reader;
    MYLIB_CHECK_RETURN(reader.load("data/ornament.csv", ',', 1), false);
    // Cleared only after the file has loaded, so a failed load keeps the earlier ornaments.
    _ornaments.clear();
    reader.forEachDataRow([this](engine::Dictionary* row) {
        const std::vector<std::string> layers = SplitString(row->valueForKey("Layer").c_str(), '/');
        const std::vector<std::string> names = SplitString(row->valueForKey("Name").c_str(), '/');
        const std::vector<std::string> animations = SplitString(row->valueForKey("Animations").c_str(), '/');
        TileOrnament ornament;
        ornament.percent = row->intForKey("Percent");
        // The three columns are parallel lists and the shortest decides. Layers "tile/orna", names
        // "a/b/c" and animations "x;y/z" give two cells, the first with the animations x and y;
        // name c is dropped.
        const std::size_t count = std::min(layers.size(), std::min(names.size(), animations.size()));
        for (std::size_t i = 0; i < count; ++i) {
            int layer = 0;
            if (layers[i] == "tile")
                layer = ORNAMENT_TILE;
            else if (layers[i] == "orna")
                layer = ORNAMENT_ORNA;
            else if (layers[i] == "unit")
                layer = ORNAMENT_UNIT;
            else
                continue;
            ornament.cells.push_back(OrnamentCell { layer, names[i], SplitString(animations[i].c_str(), ';') });
        }
        // One row can serve several positions of a map, each with its own copy of the ornament. A
        // later row for the same map and position replaces the earlier one.
        MapOrnaments& floor = _ornaments[row->uintForKey("Map")];
        for (const std::string& position : SplitString(row->valueForKey("Position").c_str(), '/'))
            floor[position] = ornament;
        return true;
    });
    return true;
}

namespace
{

// A tips row names its character by number; a row of another number is left out.
const RecordKey kTipKeys[] = {
    { "NPC", RecordKind::INT, 1, sizeof kTipCharacters / sizeof kTipCharacters[0], 0 },
};

} // namespace

void ResMgr::readTips()
{
    // Unlike the ornaments, the tips are cleared before loading, so a failed load leaves none.
    _npc_tips.clear();
    CSVReader reader;
    MYLIB_CHECK_RETURN_VOID(reader.load("data/tips.csv", ',', 1));
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    reader.forEachDataRow([this, strings](engine::Dictionary* row) {
        const RecordReader reader(row, "tips row", kTipKeys);
        // The upper limit of the range comes from the size of kTipCharacters, which keeps the
        // index below inside the array when characters are added. NPC 3 reads entry 2, "inlay".
        if (!reader.withinRange("NPC"))
            return true;
        const int idx = reader.intValue("NPC") - 1;
        MYLIB_CHECK_RETURN(idx >= 0, true);
        // Content holds a string key, which is looked up while the table is read and not each time
        // a tip is wanted.
        _npc_tips[kTipCharacters[idx]].push_back(strings->getString(row->valueForKey("Content").c_str()));
        return true;
    });
}

const std::vector<EquipmentPart>& ResMgr::getSkinSlots(int group) const
{
    // A static empty list, because the function returns a reference that has to outlive the call.
    // It also lets callers loop over an unknown group without a test.
    static const std::vector<EquipmentPart> kNone;
    return group >= 0 && group < SKIN_GROUP_COUNT ? _skin_slots[group] : kNone;
}

const std::vector<int>& ResMgr::getSkinModels(int group) const
{
    static const std::vector<int> kNone;
    return group >= 0 && group < SKIN_GROUP_COUNT ? _skin_models[group] : kNone;
}

// ---- colours and assets -----------------------------------------------------------------------

engine::Color3B ResMgr::getColorWithQuality(int quality)
{
    // Everything up to 1 is white, and everything from 5 up shares the last colour.
    if (quality <= 1)
        return engine::Color3B(255, 255, 255);
    switch (quality) {
    case 2:
        return engine::Color3B(0, 200, 255);
    case 3:
        return engine::Color3B(200, 0, 255);
    case 4:
        return engine::Color3B(255, 200, 0);
    default:
        return engine::Color3B(230, 65, 5);
    }
}

std::string ResMgr::getColorStringWithQuality(int quality)
{
    // Plain quality gives the word "def" instead of the white triple, so callers get either that
    // word or three numbers, such as "200,0,255" for quality 3.
    if (quality <= 1)
        return "def";
    const engine::Color3B colour = getColorWithQuality(quality);
    return StringWithFormat("%d,%d,%d", colour.r, colour.g, colour.b);
}

GameAsset ResMgr::getAssetFromDictionary(engine::Ref* object)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(object);
    MYLIB_CHECK_RETURN(dict, GameAsset());
    // Takes the values as they stand. Rewards go through readRewardAsset instead, which checks
    // ranges and whether type and id agree.
    return GameAsset(dict->intForKey("t"), dict->uintForKey("id"), dict->intForKey("n"));
}

namespace
{

// One asset of a reward. A type or count outside its range refuses the asset: clamped, a count
// below 0 would take from the player, and a type past the item would turn into an item.
const RecordKey kRewardKeys[] = {
    { "t", RecordKind::INT, ASSET_NONE, ASSET_ITEM, ASSET_NONE },
    { "id", RecordKind::INT, 0, 4294967295.0, 0 },
    { "n", RecordKind::INT, 0, PLAYER_USE_COUNTER_CAP, 0 },
};

} // namespace

// Whatever is wrong with the record, the result is a default GameAsset; a caller learns of a
// refusal only by looking at the asset.
GameAsset ResMgr::readRewardAsset(engine::Ref* object, const char* what)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(object);
    if (!dict)
        return GameAsset();
    const RecordReader reader(dict, what, kRewardKeys);
    if (!reader.withinRange("t") || !reader.withinRange("id") || !reader.withinRange("n"))
        return GameAsset();
    GameAsset asset(reader.intValue("t"), reader.uintValue("id"), reader.intValue("n"));
    // An item needs an id and any other type must have none, so gold with id 5 is refused just
    // like an item with id 0. A count of 0 passes the range but gives nothing, and is refused
    // here.
    if (asset.count <= 0 || (asset.type == ASSET_ITEM) != (asset.id != 0))
        return GameAsset();
    return asset;
}

GameAsset ResMgr::readRewardAssetText(const std::string& json, const char* what)
{
    JsonObject parser;
    // Empty text skips the parser and ends as a null value, which readRewardAsset turns into the
    // default asset.
    engine::Ref* value = json.empty() ? nullptr : parser.parseJsonAsObject(json.data(), int(json.size()));
    const GameAsset asset = readRewardAsset(value, what);
    // The asset is a value of its own by now, so the parsed tree can go. safeRelease is used
    // because value may be null.
    engine::safeRelease(value);
    return asset;
}

// Writes the same three keys that getAssetFromDictionary and readRewardAsset read, as decimal
// text. The id is printed unsigned, since ids may exceed the range of a signed int.
engine::Dictionary* ResMgr::genDictionaryWithAsset(const GameAsset& asset)
{
    engine::Dictionary* dict = engine::Dictionary::create();
    dict->setString("t", StringWithFormat("%d", asset.type));
    dict->setString("id", StringWithFormat("%u", asset.id));
    dict->setString("n", StringWithFormat("%d", asset.count));
    return dict;
}

// The first three types give a bare name and items a path under image/icon/, the same split that
// getAssetString makes between its sp and img tags. An unknown type gives an empty string.
std::string ResMgr::getAssetIconName(const GameAsset& asset)
{
    switch (asset.type) {
    case ASSET_GOLD:
        return "icon-6-1-1.png";
    case ASSET_DIAMOND:
        return "icon-6-2-1.png";
    case ASSET_EXP:
        return "icon-6-3-1.png";
    case ASSET_ITEM:
        return itemIconName(asset.id);
    default:
        return std::string();
    }
}

// Builds markup with the icon, its scale and the count: 50 gold at scale 0.5 becomes
// "<sp=icon-6-1-1.png#sl=0.50>50". Only items put an x before the count.
std::string ResMgr::getAssetString(const GameAsset& asset, float scale)
{
    const double sl = scale;
    switch (asset.type) {
    case ASSET_GOLD:
        return StringWithFormat("<sp=icon-6-1-1.png#sl=%.2f>%d", sl, asset.count);
    case ASSET_DIAMOND:
        return StringWithFormat("<sp=icon-6-2-1.png#sl=%.2f>%d", sl, asset.count);
    case ASSET_EXP:
        return StringWithFormat("<sp=icon-6-3-1.png#sl=%.2f>%d", sl, asset.count);
    case ASSET_ITEM:
        return StringWithFormat("<img=%s#sl=%.2f>x%d", itemIconName(asset.id).c_str(), sl, asset.count);
    default:
        return std::string();
    }
}

std::string ResMgr::getAssetOpString(AssetOpType op)
{
    // Reasons below 4 turn negative here and those from 70 on pass the end; both get the fallback
    // label.
    const int index = int(op) - kFirstAssetOpLabel;
    const int count = int(sizeof kAssetOpLabels / sizeof kAssetOpLabels[0]);
    return index >= 0 && index < count ? kAssetOpLabels[index] : "未定义";
}

std::string ResMgr::getAssetOpText(AssetOpType op)
{
    const int index = int(op) - kFirstAssetOpLabel;
    const bool labelled = index >= 0 && index < int(sizeof kAssetOpLabels / sizeof kAssetOpLabels[0]);
    // The label table serves only as a range test; the text comes from the string table. Reason 4
    // asks for "asset_op_4", and a reason without a label for "asset_op_0".
    return NewLocalStringMgr::singleton()->getString(("asset_op_" + std::to_string(labelled ? int(op) : 0)).c_str());
}

// ---- map objects ------------------------------------------------------------------------------

std::string ResMgr::getMapObjectRes(MapObjType type, int variant, unsigned)
{
    // These three types have null entries in the table, so without their cases they would end as
    // an empty string like an unknown type. variant matters for 31 and 32 only: type 31 with
    // variant 5 gives "ccb/object/npc-5".
    switch (type) {
    case 20:
        return StringWithFormat("ccb/object/object-43-%u", 0u);
    case 31:
        return StringWithFormat("ccb/object/npc-%d", variant);
    case 32:
        return StringWithFormat("ccb/object/object-42-%d", variant);
    default:
        break;
    }
    const char* layout = entryOfType(kMapObjectLayouts, type);
    return layout ? std::string("ccb/object/") + layout : std::string();
}

std::string ResMgr::getMapObjectIcon(MapObjType type)
{
    const char* icon = entryOfType(kMapObjectIcons, type);
    // A type outside the table and one with an empty entry look the same to the caller: no icon.
    return icon ? icon : "";
}

engine::Sprite* ResMgr::createPassIcon()
{
    engine::Sprite* icon = createMapSprite("minimap-7-1.png");
    if (!icon)
        return nullptr;
    icon->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    // Order 0 puts this icon beneath the entity icons, which use 20 and 40, when they share a
    // parent.
    icon->setLocalZOrder(0);
    return icon;
}

engine::Sprite* ResMgr::createMapEntityIcon(Entity* entity)
{
    // The casts let a null entity fall through to the null at the end. The player's icon gets the
    // higher order, so it is drawn over objects and monsters on the same spot; the entity's index
    // key becomes the tag.
    if (auto* object = dynamic_cast<MapObject*>(entity)) {
        const std::string frame = getMapObjectIcon(object->getObjectType());
        return frame.empty() ? nullptr : createIcon(frame, 20, object->getIndexKey());
    }
    if (auto* monster = dynamic_cast<Monster*>(entity))
        return createIcon(StringWithFormat("minimap-2-%d.png", monster->getRank()), 20, monster->getIndexKey());
    if (auto* player = dynamic_cast<MyPlayer*>(entity))
        return createIcon("minimap-1-1.png", 40, player->getIndexKey());
    return nullptr;
}

// ---- music, coordinates, pausing --------------------------------------------------------------

void ResMgr::playBGM(const std::string& name, bool fade, bool)
{
    const int mode = fade ? AUDIO_PLAY_FADEOUTIN : AUDIO_PLAY_NONE;
    if (name.empty())
        AudioMgr::singleton()->stopBgm(mode);
    else
        AudioMgr::singleton()->playBgm(name, true, AUDIO_REPEAT_NONE, mode, -1.0f, -1.0f);
    // The old name has to be saved before it is overwritten. Stopping counts as a change too:
    // after "a" and then an empty name, backBGM plays "a" again.
    _previous_bgm = _current_bgm;
    _current_bgm = name;
}

void ResMgr::backBGM(bool fade, bool resume)
{
    // A copy is needed because playBGM takes its name by reference and overwrites _previous_bgm
    // before it reads the name the last time. Calling backBGM twice returns to where it began.
    const std::string previous = _previous_bgm;
    playBGM(previous, fade, resume);
}

engine::Vec2 ResMgr::transformScreenToMap(const engine::Vec2& position) const
{
    engine::Node* units = ViewNode::getManagedNode("unit_layer");
    // Without a unit layer there is no map to convert to, and the position comes back unchanged.
    return units ? units->convertToNodeSpace(position) : position;
}

engine::Vec2 ResMgr::transformMapToScreen(const engine::Vec2& position) const
{
    engine::Node* units = ViewNode::getManagedNode("unit_layer");
    return units ? units->convertToWorldSpace(position) : position;
}

void ResMgr::pauseRunningActions()
{
    CustomSkeleton::pauseAllSkeletons();
    for (engine::Node* node : engine::Director::getInstance()->getActionManager()->pauseAllRunningActions()) {
        // Held so that a node removed while paused still exists when it is resumed. The list is
        // appended to, so several pauses are undone by one resume.
        node->retain();
        _paused_actions.push_back(node);
    }
}

void ResMgr::pauseAllAnimations()
{
    // Has to be paired with resumeAnimations. resumeActions brings back skeletons and actions but
    // leaves the scheduler targets paused.
    pauseRunningActions();
    for (void* target : engine::Director::getInstance()->getScheduler()->pauseAllTargets())
        _paused_targets.push_back(target);
}

void ResMgr::resumeActions()
{
    resumeKeptActions();
}

void ResMgr::resumeAnimations()
{
    resumeKeptActions();
    std::vector<void*> targets;
    // The member is emptied first, so a pause triggered while the targets resume begins a new list
    // and is not lost.
    targets.swap(_paused_targets);
    engine::Director::getInstance()->getScheduler()->resumeTargets(targets);
}

void ResMgr::resumeKeptActions()
{
    CustomSkeleton::resumeAllSkeletons();
    std::vector<engine::Node*> nodes;
    nodes.swap(_paused_actions);
    engine::Director::getInstance()->getActionManager()->resumeTargets(nodes);
    // Released only after the resume, since this may be the last reference to a node.
    for (engine::Node* node : nodes)
        node->release();
}

// ---- views shown by name ----------------------------------------------------------------------

ViewNode* ResMgr::showViewNode(
    const char* name, const char* layout, const char* animation, const engine::Vec2& position, const char* parent)
{
    const std::string file = layout ? layout : "";
    // The key is the name, or the layout file when no name is given, so unnamed views of one
    // layout share an entry.
    const std::string key = name && *name ? std::string(name) : file;
    // Without a parent name the view goes to the overlay layer of the root view.
    const bool named = parent && *parent;
    engine::Node* parentNode = named ? ViewNode::getManagedNode(parent) : nullptr;
    MYLIB_CHECK_RETURN(parentNode || !named, nullptr);
    GameView* root = named ? nullptr : GameView::singleton();
    MYLIB_CHECK_RETURN(named || root->getLayer(GAME_LAYER_OVERLAY), nullptr);

    ViewNode* view = nullptr;
    auto shown = _shown_views.find(key);
    if (shown != _shown_views.end()) {
        // A view marked "create_new" loses its entry and the reference held for it, but stays
        // attached where it is; a fresh view then takes over the key.
        const auto& custom = shown->second->getCustomValues();
        auto createNew = custom.find("create_new");
        if (createNew != custom.end() && createNew->second.asBool()) {
            shown->second->release();
            _shown_views.erase(shown);
        } else {
            view = shown->second;
            // Detached so that it can be added to the parent of this call. The reference in
            // _shown_views keeps it alive in between.
            view->removeFromParent();
        }
    }
    if (!view) {
        view = ViewNode::createFromCCB(file, nullptr);
        if (!view)
            return nullptr;
        // This reference belongs to the _shown_views entry and is given back by whoever erases the
        // entry.
        view->retain();
        view->setCloseEndFunction([key, view] {
            if (!s_res_mgr)
                return;
            auto entry = s_res_mgr->_shown_views.find(key);
            // The key alone is not enough: a replaced view may close after a newer one took its
            // key, and must then neither erase nor release the newer one's entry.
            if (entry != s_res_mgr->_shown_views.end() && entry->second == view) {
                s_res_mgr->_shown_views.erase(entry);
                view->release();
            }
        });
        _shown_views[key] = view;
    }
    view->setName(key);
    view->setAutoRemove(true);
    if (parentNode) {
        parentNode->addChild(view);
    } else {
        view->setLocalZOrder(40);
        root->addSubView(view, GAME_LAYER_OVERLAY, GAME_VIEW_OWN_Z);
    }
    view->setPosition(position);
    if (animation && *animation)
        view->runAnimation(animation);
    return view;
}

void ResMgr::hideViewNode(const std::string& name)
{
    auto shown = _shown_views.find(name);
    if (shown == _shown_views.end())
        return;
    ViewNode* view = shown->second;
    // Erased before close, so the close callback finds no entry and does not release as well. The
    // reference taken over here keeps the view alive until close has returned.
    _shown_views.erase(shown);
    view->close();
    view->release();
}

void ResMgr::forgetShownViews()
{
    std::map<std::string, ViewNode*> views;
    // Works on a swapped-out map, so a callback that runs during the removal finds _shown_views
    // empty and cannot disturb the loop or release a view twice.
    views.swap(_shown_views);
    for (auto& entry : views) {
        entry.second->removeFromParent();
        entry.second->release();
    }
}

// ---- value bands ------------------------------------------------------------------------------

void ResMgr::notifyRealRank(int rank)
{
    // Ranks 0 to 3 bring up the same warning; any other value is ignored without a message.
    if (rank < 0 || rank > 3)
        return;
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    MessageView::showWithClose(strings->getString("useful_246"), strings->getString("warning"), nullptr, "", true);
}

std::string ResMgr::getLevelRange(int level)
{
    // Bounds and labels have to be changed together. Level 7 passes 1 and 5, stops at 10 and gives
    // "6~10"; level 31 passes all six bounds and gives "31~". Levels below 1 also end up in "1".
    static const int kBounds[] = { 1, 5, 10, 15, 20, 30 };
    static const char* const kBands[] = { "1", "2~5", "6~10", "11~15", "16~20", "21~30", "31~" };
    return bandOf(level, kBounds, kBands, sizeof kBands / sizeof kBands[0]);
}

std::string ResMgr::getGoldRange(int gold)
{
    // 500 still gives "0~500" and 501 gives "501~1000". A negative amount counts into the first
    // band.
    static const int kBounds[] = { 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000 };
    static const char* const kBands[] = { "0~500", "501~1000", "1001~2000", "2001~5000", "5001~10000", "10001~20000",
        "20001~50000", "50001~100000", "100001~" };
    return bandOf(gold, kBounds, kBands, sizeof kBands / sizeof kBands[0]);
}

std::string ResMgr::getDiamondRange(int diamonds)
{
    // Bands differ from those for gold, so equal amounts can get different labels: 600 is
    // "101~600" here and "501~1000" there.
    static const int kBounds[] = { 100, 600, 2000, 5000, 10000, 20000, 50000 };
    static const char* const kBands[]
        = { "0~100", "101~600", "601~2000", "2001~5000", "5001~10000", "10001~20000", "20001~50000", "50001~" };
    return bandOf(diamonds, kBounds, kBands, sizeof kBands / sizeof kBands[0]);
}
