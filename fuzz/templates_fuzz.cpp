// Fuzz target of the data tables as the controller loads them into templates: the input's first
// byte picks one table of "data/" (its number modulo the count of tables), the rest is that table's
// text, which stands in front of the shipped one while that table is loaded into the registry as
// at start (then the floors, skills and recipes linked again). The templates are then used as play uses them: every
// floor row built into the floor and played (objects opened, monsters killed), items, offers, pets, skills, recipes,
// diaries, pass tasks and affixes made from their rows and described, and a new hero raised through the levels. The
// shipped tables come back before the input ends.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/value.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/GameUse.h"
#include "fuzz/SaveFuzz.h"
#include "src/control/GameController.h"
#include "src/model/player/BPTaskTemplate.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/DiaryTemplate.h"
#include "src/model/player/DropTemplate.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Hero.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/model/world/TrapTemplate.h"

namespace
{

// One table of "data/" and its loading as the controller loads it at start: its bucket emptied,
// then filled from the file.
template <class T> void reload(const char* file)
{
    EntityMgr* mgr = EntityMgr::singleton();
    mgr->clearTemplatesWithType(templateTypeName<T>());
    mgr->initTemplatesWithFile<T>(file, nullptr);
}

// Equipment and consumables also share the bucket of every item template.
void reloadItems()
{
    EntityMgr* mgr = EntityMgr::singleton();
    mgr->clearTemplatesWithType("ItemTemplate");
    mgr->clearTemplatesWithType(templateTypeName<EquipmentTemplate>());
    mgr->clearTemplatesWithType(templateTypeName<ConsumableTemplate>());
    mgr->initTemplatesWithFile<EquipmentTemplate>(
        "data/equip.csv", [mgr](EquipmentTemplate* temp) { mgr->addTemplate("ItemTemplate", temp); });
    mgr->initTemplatesWithFile<ConsumableTemplate>(
        "data/item.csv", [mgr](ConsumableTemplate* temp) { mgr->addTemplate("ItemTemplate", temp); });
}

struct Table {
    const char* file;
    void (*load)();
};

const Table kTables[] = {
    { "data/exp.csv", [] { reload<HeroTemplate>("data/exp.csv"); } },
    { "data/monsterstats.csv", [] { reload<MonsterStatTemplate>("data/monsterstats.csv"); } },
    { "data/monster.csv", [] { reload<MonsterTemplate>("data/monster.csv"); } },
    { "data/properties.csv", [] { reload<EquipEffectTemplate>("data/properties.csv"); } },
    { "data/map.csv", [] { reload<MapTemplate>("data/map.csv"); } },
    { "data/drop.csv", [] { reload<DropTemplate>("data/drop.csv"); } },
    { "data/shop.csv", [] { reload<GoodsTemplate>("data/shop.csv"); } },
    { "data/skill.csv", [] { reload<SkillTemplate>("data/skill.csv"); } },
    { "data/trap.csv", [] { reload<TrapTemplate>("data/trap.csv"); } },
    { "data/recipe.csv", [] { reload<RecipeTemplate>("data/recipe.csv"); } },
    { "data/diary.csv", [] { reload<DiaryTemplate>("data/diary.csv"); } },
    { "data/henchman.csv", [] { reload<PetTemplate>("data/henchman.csv"); } },
    { "data/henchmanstats.csv", [] { reload<PetStatTemplate>("data/henchmanstats.csv"); } },
    { "data/bptask.csv", [] { reload<BPTaskTemplate>("data/bptask.csv"); } },
    { "data/equip.csv", reloadItems },
    { "data/item.csv", reloadItems },
};
constexpr std::size_t kTableCount = sizeof(kTables) / sizeof(kTables[0]);

// Loads the table, then links what the controller links after loading every table.
void load(const Table& table)
{
    table.load();
    MapTemplate::connectMaps();
    SkillMgr::singleton()->init();
    RecipeMgr::singleton()->init();
}

// The most templates of one kind that are used, and the most floors built.
constexpr int kMostUsed = 64;
constexpr int kMostFloors = 4;

template <class T> std::vector<unsigned> templateIDs(int most = kMostUsed)
{
    std::vector<unsigned> ids;
    EntityMgr::singleton()->forEachTemplateWithType<T>([&ids, most](T* temp) {
        if (temp)
            ids.push_back(temp->getID());
        return int(ids.size()) < most;
    });
    return ids;
}

engine::Dictionary* itemData(unsigned id, int level)
{
    engine::Dictionary* data = engine::Dictionary::create();
    data->setUInt("id", id);
    data->setInt("lv", level);
    return data;
}

void useItems(MyPlayer* player)
{
    std::vector<unsigned> ids = templateIDs<EquipmentTemplate>();
    const std::vector<unsigned> consumables = templateIDs<ConsumableTemplate>();
    ids.insert(ids.end(), consumables.begin(), consumables.end());
    for (unsigned id : ids) {
        for (int level : { 1, 30 }) {
            Item* item = Item::createWithIDAndData(id, itemData(id, level));
            if (!item)
                continue;
            fuzz::useItem(item);
            if (auto* piece = dynamic_cast<Equipment*>(item)) {
                fuzz::useEquipment(piece, player);
                FUZZ_CHECK(piece->getAttribLevel() <= piece->getTemplate()->getAttribLevelLimit());
            } else {
                FUZZ_CHECK(item->getCount() >= 1);
                item->addCount(1);
            }
        }
    }
    for (unsigned id : templateIDs<GoodsTemplate>()) {
        auto* goods = EntityMgr::singleton()->createEntity<Goods>(0, itemData(id, 10));
        if (!goods)
            continue;
        FUZZ_CHECK(goods->getCost().count >= 0);
        fuzz::useItem(goods->getItem());
        player->checkBuyGoods(goods);
    }
}

void useRows(MyPlayer* player)
{
    for (unsigned id : templateIDs<EquipEffectTemplate>()) {
        for (const char* parameters : { ",1,1", ",0,0", ",100,100" }) {
            EquipEffect* effect = CreateEffectFromRecord(std::to_string(id) + parameters, false);
            if (effect)
                FormatEffectRecord(effect, true);
        }
    }
    for (unsigned id : templateIDs<SkillTemplate>()) {
        player->checkLearnSkill(id);
        player->checkUpgradeSkill(id);
        if (HeroSkill* skill = HeroSkill::createWithSkillID(id))
            skill->getLevel();
    }
    for (unsigned id : templateIDs<RecipeTemplate>()) {
        player->checkForge(id);
        player->calForgeCountWithRecipe(id);
    }
    for (unsigned id : templateIDs<DiaryTemplate>())
        player->canOwnDiary(id);
    for (unsigned id : templateIDs<PetTemplate>()) {
        auto* pet = EntityMgr::singleton()->createEntity<Pet>(id);
        if (!pet)
            continue;
        pet->getFinMaxHP();
        pet->getFinMaxAttack();
        pet->getNextEvolveCount();
        for (int level = 1; level <= 3; ++level) {
            pet->addExp(pet->getNextLevelExp());
            pet->getLevelUpGold(pet->getLevel());
        }
    }
    for (unsigned id : templateIDs<BPTaskTemplate>()) {
        auto* task = new BPDailyTask();
        if (task->initWithID(id)) {
            task->addValue(1);
            task->addValue(1000);
            task->isFinished();
        }
        task->release();
    }
}

// A new hero raised through the levels of the experience table.
void raiseHero()
{
    MyPlayer* hero = EntityMgr::singleton()->createEntity<MyPlayer>(1);
    if (!hero)
        return;
    EntityMgr::singleton()->addEntity(hero);
    hero->initNewData();
    for (int step = 0; step < 12; ++step) {
        int oldLevel = 0;
        int newLevel = 0;
        hero->addExp(ASSET_OP_KILL_MONSTER, 5000, &oldLevel, &newLevel);
        FUZZ_CHECK(newLevel >= oldLevel);
    }
    hero->getFinMaxHP();
    hero->getAvailableSkillPoint();
    hero->unpack(engine::Dictionary::create());
    EntityMgr::singleton()->removeEntity(hero);
}

void playFloors(GameController* controller)
{
    GameMap* floor = controller->getGameMap();
    for (unsigned id : templateIDs<MapTemplate>(kMostFloors)) {
        floor->resetWithID(id);
        fuzz::checkFloorBookkeeping(*floor);
        floor->getBoxCost();
        floor->getMapLevel();
        fuzz::playFloor(controller);
        floor->clearDungeon();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    GameController* controller = fuzz::saveWorld();
    GameMap* floor = controller->getGameMap();
    const unsigned shippedFloor = floor->getTemplate() ? floor->getTemplate()->getID() : 0;
    fuzz::Parts parts(data, size);
    const Table& table = kTables[parts.byte() % kTableCount];
    const std::string path = fuzz::writeScratchFile(table.file, parts.rest());
    {
        fuzz::KeptPlayer kept;
        floor->clearDungeon();
        floor->setTemplate(nullptr);
        load(table);
        MyPlayer* player = controller->getMyPlayer();
        useItems(player);
        useRows(player);
        raiseHero();
        playFloors(controller);
        floor->clearDungeon();
        floor->setTemplate(nullptr);
        std::remove(path.c_str());
        load(table);
    }
    floor->setTemplate(EntityMgr::singleton()->getTemplate<MapTemplate>(shippedFloor));
    fuzz::endSaveInput();
    return 0;
}
