#include "linux/walk/TownSession.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "engine/director.h"
#include "engine/value.h"
#include "linux/walk/CraftingPanels.h"
#include "linux/walk/GameScreens.h"
#include "linux/ServerExchange.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/player/Shop.h"
#include "src/model/player/Task.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Pet.h"
#include "src/view/items/AlchemyView.h"
#include "src/view/frame/BackView.h"
#include "src/view/items/BreakupView.h"
#include "src/view/items/ForgeView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/pets/LobbyView.h"
#include "src/view/pets/PetDetailView.h"
#include "src/view/pets/PetListView.h"
#include "src/view/pets/PetUpgradeView.h"
#include "src/view/items/ShopView.h"
#include "src/view/tower/SkillButton.h"
#include "src/view/tower/SkillView.h"
#include "src/view/items/SmithyView.h"
#include "src/view/tower/TaskView.h"
#include "src/view/items/WareHouseView.h"

namespace
{

// Forge recipe 1: two of each material make a third item.
constexpr unsigned kRecipe = 1;
constexpr unsigned kGem = 400020;
// A piece of quality 3, with affixes to recast and worth breaking up.
constexpr unsigned kPiece = 100003;
// The strengthening that opens the first gem socket.
constexpr int kSocketLevel = 3;
// The strengthening's answer when its chance did not come.
constexpr int kFailedByChance = 207;
constexpr unsigned kPet = 501;
constexpr unsigned kContract = 700001;
constexpr unsigned kPetFood = 400030;

// Prints the server's confirmations of the queued reports as they arrive.
class Confirmations : public engine::Ref
{
public:
    Confirmations()
    {
        for (const char* name :
            { "S_INTENSIFY_EQUIP", "S_REMOULD_EQUIP", "S_UNLOCK_PACKAGE", "S_CHECK_LIST", "S_LEAVE_GAME" }) {
            const unsigned msg = MsgMap::singleton()->getMsgNumber(name);
            _names[msg] = name;
            MsgCenter::singleton()->addReceiver(msg, this, msg_selector(Confirmations::msg_any));
        }
    }
    void msg_any(unsigned msg, engine::Ref* payload)
    {
        auto* reply = dynamic_cast<engine::Dictionary*>(payload);
        std::printf("  server: %s answered r=%d\n", _names[msg].c_str(), reply ? reply->intForKey("r") : -1);
        ++heard[_names[msg]];
        if (reply && reply->intForKey("r") != 0)
            ++refused;
    }
    std::map<std::string, int> heard;
    int refused = 0;

private:
    std::map<unsigned, std::string> _names;
};

struct Steps {
    std::vector<std::string> failures;

    // Prints the command and its answer; an answer other than 0 fails the step.
    bool answer(const char* step, int code, const std::string& detail = std::string())
    {
        std::printf("town: %s: answer %d%s%s\n", step, code, detail.empty() ? "" : ", ", detail.c_str());
        if (code != 0)
            failures.push_back(std::string("the town command '") + step + "' answered " + std::to_string(code));
        return code == 0;
    }
    void fail(const std::string& what)
    {
        std::printf("town: %s\n", what.c_str());
        failures.push_back(what);
    }
    // A step whose goal an earlier run reached: said so, and the session goes on.
    void reached(const char* step, const std::string& why)
    {
        std::printf("town: %s: already done, %s\n", step, why.c_str());
    }
};

engine::Director* director()
{
    return engine::Director::getInstance();
}

// The camp, looked up afresh: the panels open over it.
BackView* camp()
{
    return dynamic_cast<BackView*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
}

MyPlayer* hero()
{
    return GameController::singleton()->getMyPlayer();
}

// The hero's money, read before a command and compared after it.
struct Purse {
    Purse() : gold(hero()->getGold()), diamonds(hero()->getDiamond()) {}
    bool paid() const { return hero()->getGold() < gold || hero()->getDiamond() < diamonds; }
    int gold;
    int diamonds;
};

// The panels show a refusal as a floating notice of the code's text: the notices are cleared before
// a command, and afterwards the code of the last one is read back. A command whose outcome the model
// shows answered 0; one that left nothing changed answers the code shown, -1 when none was.
int answerShown(bool done)
{
    if (done)
        return 0;
    const std::vector<std::string> notices = FloatMessage::singleton()->getNotices();
    for (int code = 2; !notices.empty() && code < 1000; ++code)
        if (NewLocalStringMgr::singleton()->getStringWithCode(code) == notices.back())
            return code;
    return -1;
}

// The pieces of equipment in the bag that are no costumes, in bag order, by index key.
std::vector<unsigned> bagPieces()
{
    std::vector<unsigned> pieces;
    hero()->getPackage()->forEachItem([&pieces](Item* item) {
        if (crafting_panels::isPlainEquipment(item) && !item->isLocked())
            pieces.push_back(item->getIndexKey());
        return true;
    });
    return pieces;
}

Equipment* piece(unsigned ik)
{
    return dynamic_cast<Equipment*>(hero()->getPackage()->findItemWithIK(ik));
}

// The piece's strengthening, -1 once it is gone.
int levelOf(unsigned ik)
{
    return piece(ik) ? piece(ik)->getIntensifyLevel() : -1;
}

// Hands the hero what the run did not bring home.
void campGives(const GameAsset& asset, const char* what)
{
    hero()->addAsset(ASSET_OP_SCRIPT, asset, false);
    std::printf("town: the camp hands over %s (item %u x%d)\n", what, asset.id, asset.count);
}

Item* bagItem(unsigned id)
{
    return hero()->getPackage()->findItemWithID(id);
}

// Each base and affix value of the piece as text, to count what a remould changed.
std::vector<std::string> valuesOf(Equipment* equipment)
{
    std::vector<std::string> values;
    for (int i = 0; equipment && i < equipment->getBaseCount(); ++i)
        values.push_back(std::to_string(equipment->getBaseWithIndex(i)->getParam1()) + ","
            + std::to_string(equipment->getBaseWithIndex(i)->getParam2()));
    for (int i = 0; equipment && i < equipment->getAffixCount(); ++i)
        values.push_back(std::to_string(EffectIDOf(equipment->getAffixWithIndex(i))) + ":"
            + std::to_string(equipment->getAffixWithIndex(i)->getParam1()) + ","
            + std::to_string(equipment->getAffixWithIndex(i)->getParam2()));
    return values;
}

// The command's button tapped, the notices of earlier commands cleared first.
void tapCommand(ViewNode* panel, const char* button)
{
    FloatMessage::singleton()->clearNotices();
    crafting_panels::tap(panel, button);
}

// The panel opened over the camp and looked up again; null (the step failed) when it did not open.
template <class Panel> Panel* openPanel(Panel* made, const char* what, Steps& steps)
{
    if (!crafting_panels::openOver(camp(), made)) {
        steps.fail(std::string(what) + " did not open");
        return nullptr;
    }
    return crafting_panels::shownPanel<Panel>();
}

// The bag item dragged out of the panel's grid onto its member, the grid first on the bag's page.
template <class Panel> void dragIn(Item* item, const char* target)
{
    if (Panel* panel = crafting_panels::shownPanel<Panel>())
        crafting_panels::showBagPage(panel->getItemView());
    if (Panel* panel = crafting_panels::shownPanel<Panel>())
        crafting_panels::dragToMember(panel->getItemView(), item, panel, target);
}

// Frames while the open panel of the kind is busy with its result, at most ten seconds.
template <class Panel> void whileBusy(bool (Panel::*busy)() const)
{
    crafting_panels::runWhile([busy] {
        Panel* shown = crafting_panels::shownPanel<Panel>();
        return shown && (shown->*busy)();
    }, 600);
}

// The affix line the smithy's recast works on: the one recast before, which it keeps to, else the
// first.
int recastLine(Equipment* equipment)
{
    for (int i = 0; equipment && i < equipment->getAffixCount(); ++i)
        if (equipment->getAffixWithIndex(i)->getRecastCount() > 0)
            return i;
    return 0;
}

// The smithy's three sections, the piece dragged onto its cell once: strengthened until its first
// gem socket opens, its first base value remoulded, its first affix recast.
void useSmithy(unsigned ik, Steps& steps)
{
    if (!openPanel(SmithyView::createFromCCB("ccb/ui/smithy", nullptr), "the smithy", steps))
        return;
    dragIn<SmithyView>(piece(ik), "drop_item_root");
    SmithyView* smithy = crafting_panels::shownPanel<SmithyView>();
    if (!smithy || !smithy->getEquipment() || smithy->getEquipment()->getIndexKey() != ik) {
        steps.fail("the piece did not go onto the smithy's cell");
        crafting_panels::closePanel(smithy);
        return;
    }
    // Strengthened at least once, and on until its first gem socket opens, as the player does before
    // an inlay. A strengthening that fails by chance is part of the game: the player tries again.
    for (int attempt = 0; attempt < 12 && (attempt == 0 || levelOf(ik) < kSocketLevel); ++attempt) {
        const int level = levelOf(ik);
        const Purse purse;
        tapCommand(crafting_panels::shownPanel<SmithyView>(), "ok_button");
        whileBusy(&SmithyView::isPresenting);
        int code = answerShown(levelOf(ik) > level);
        if (code < 0 && purse.paid() && levelOf(ik) == level)
            code = kFailedByChance;
        if (code == kFailedByChance) {
            std::printf("town: strengthen: answer %d, failed by chance, level %d\n", code, levelOf(ik));
            continue;
        }
        if (!steps.answer("strengthen", code, "level " + std::to_string(levelOf(ik))))
            break;
    }

    const std::vector<std::string> before = valuesOf(piece(ik));
    Purse purse;
    crafting_panels::tap(crafting_panels::shownPanel<SmithyView>(), "entry_button_1");
    crafting_panels::tap(crafting_panels::shownPanel<SmithyView>(), "remould_button_0");
    tapCommand(crafting_panels::shownPanel<SmithyView>(), "ok_button");
    whileBusy(&SmithyView::isPresenting);
    const std::vector<std::string> after = valuesOf(piece(ik));
    std::size_t changed = 0;
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        changed += before[i] != after[i] ? 1 : 0;
    steps.answer("remould", answerShown(purse.paid()), std::to_string(changed) + " lines changed");

    purse = Purse();
    crafting_panels::tap(crafting_panels::shownPanel<SmithyView>(), "entry_button_2");
    // The affixes appear one after another.
    director()->runFrames(60);
    crafting_panels::tap(crafting_panels::shownPanel<SmithyView>(), "recast_button_0");
    // A recast the game refuses (one the hero cannot pay after the strengthening, say) is left out,
    // and the panel must not offer it.
    const int line = recastLine(piece(ik));
    const int refusal = hero()->checkRecastCondition(piece(ik), line);
    if (refusal != 0) {
        auto* ok = dynamic_cast<RichButton*>(
            crafting_panels::findNode(crafting_panels::shownPanel<SmithyView>(), "ok_button"));
        if (ok && ok->isEnabled())
            steps.fail("the smithy offers a recast the game refuses with " + std::to_string(refusal));
        else
            std::printf("town: recast: skipped, the game refuses affix %d with %d (%s), its button stays grey\n",
                line, refusal, NewLocalStringMgr::singleton()->getStringWithCode(refusal).c_str());
        crafting_panels::closePanel(crafting_panels::shownPanel<SmithyView>());
        return;
    }
    tapCommand(crafting_panels::shownPanel<SmithyView>(), "ok_button");
    whileBusy(&SmithyView::isPresenting);
    Equipment* recast = piece(ik);
    const EquipEffect* affix = recast ? recast->getAffixWithIndex(line) : nullptr;
    steps.answer("recast", answerShown(purse.paid()),
        "affix " + std::to_string(line) + " now effect " + std::to_string(affix ? EffectIDOf(affix) : 0u));
    crafting_panels::closePanel(crafting_panels::shownPanel<SmithyView>());
}

// The gem dragged into the piece's first socket and inlaid.
void useInlay(unsigned ik, Steps& steps)
{
    if (!bagItem(kGem))
        campGives(GameAsset(ASSET_ITEM, kGem, 1), "a gem");
    if (!openPanel(AlchemyView::createFromCCB("ccb/ui/inset", nullptr), "the gem inlay", steps))
        return;
    dragIn<AlchemyView>(piece(ik), "drop_equip_root");
    dragIn<AlchemyView>(bagItem(kGem), "drop_item_root_0");
    const int gems = piece(ik) ? piece(ik)->getGemCount() : 0;
    tapCommand(crafting_panels::shownPanel<AlchemyView>(), "confirm_btn");
    director()->runFrames(90);
    steps.answer("inlay", answerShown(piece(ik) && piece(ik)->getGemCount() > gems));
    crafting_panels::closePanel(crafting_panels::shownPanel<AlchemyView>());
}

// The forge recipe chosen in its list and made once.
void useForge(Steps& steps)
{
    hero()->addRecipe(kRecipe, false);
    RecipeTemplate* recipe = EntityMgr::singleton()->getTemplate<RecipeTemplate>(kRecipe);
    if (recipe) {
        for (const GameAsset& material : recipe->getMaterailVector()) {
            const int lacking = material.count - hero()->getPackage()->findItemNumberWithID(material.id);
            if (lacking > 0)
                campGives(GameAsset(ASSET_ITEM, material.id, lacking), "a forge material");
        }
    }
    ForgeView* forge = openPanel(ForgeView::createFromCCB("ccb/ui/alchemy", nullptr), "the forge", steps);
    if (!forge)
        return;
    if (forge->getCurrentRecipe() != kRecipe) {
        engine::Node* cell = crafting_panels::findNodeIf(forge, [](engine::Node* node) {
            auto* recipeCell = dynamic_cast<RecipeCell*>(node);
            return recipeCell && recipeCell->isVisible() && recipeCell->getRecipeID() == kRecipe;
        });
        if (cell)
            crafting_panels::tapNode(cell);
    }
    std::set<unsigned> held;
    hero()->getPackage()->forEachItem([&held](Item* item) {
        held.insert(item->getIndexKey());
        return true;
    });
    const unsigned product = recipe ? recipe->_output.id : 0;
    const int products = hero()->getPackage()->findItemNumberWithID(product);
    const unsigned chosen = crafting_panels::shownPanel<ForgeView>()->getCurrentRecipe();
    tapCommand(crafting_panels::shownPanel<ForgeView>(), "ok_button");
    whileBusy(&ForgeView::isMaking);
    unsigned made = 0;
    hero()->getPackage()->forEachItem([&held, &made](Item* item) {
        if (!held.count(item->getIndexKey()))
            made = item->getIndexKey();
        return made == 0;
    });
    const bool madeOne = hero()->getPackage()->findItemNumberWithID(product) > products;
    steps.answer("forge", chosen == kRecipe ? answerShown(madeOne) : -1,
        made ? "made item " + std::to_string(made) : std::string());
    crafting_panels::closePanel(crafting_panels::shownPanel<ForgeView>());
}

// The second piece dragged into the decomposition and broken up when its cycle ends.
void useBreakup(unsigned ik, Steps& steps)
{
    if (!openPanel(BreakupView::createFromCCB("ccb/ui/decompose", nullptr), "the decomposition", steps))
        return;
    dragIn<BreakupView>(piece(ik), "drop_up_root");
    tapCommand(crafting_panels::shownPanel<BreakupView>(), "ok_button");
    whileBusy(&BreakupView::isRunning);
    steps.answer("break up", answerShown(hero()->findItemWithIK(ik, nullptr) == nullptr));
    crafting_panels::closePanel(crafting_panels::shownPanel<BreakupView>());
}

void workOnPieces(Steps& steps)
{
    std::string bag;
    hero()->getPackage()->forEachItem([&bag](Item* item) {
        bag += (bag.empty() ? "" : ", ") + std::to_string(item->getTemplateID()) + " x"
            + std::to_string(item->getCount());
        return true;
    });
    std::printf("town: the bag holds %s\n", bag.empty() ? "nothing" : bag.c_str());
    std::vector<unsigned> pieces = bagPieces();
    std::printf("town: %zu pieces of equipment found in the bag, %d gold, %d diamonds\n", pieces.size(),
        hero()->getGold(), hero()->getDiamond());
    // The recast takes a piece with affixes and the decomposition one of the middle qualities: the
    // two pieces worked on are of those both take, the camp handing over what the bag lacks.
    auto workable = [](std::vector<unsigned> keys) {
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                       [](unsigned ik) {
                           return hero()->checkRecastCondition(piece(ik), -1) != 0
                               || hero()->checkBreakupCondition(piece(ik)) != 0;
                       }),
            keys.end());
        return keys;
    };
    pieces = workable(pieces);
    std::printf("town: %zu of them both the recast and the decomposition take\n", pieces.size());
    for (std::size_t given = pieces.size(); given < 2; ++given)
        campGives(GameAsset(ASSET_ITEM, kPiece, 1), "a piece of equipment the run did not find");
    pieces = workable(bagPieces());
    if (pieces.size() < 2) {
        steps.fail("the bag holds fewer than two pieces of equipment the smithy and the decomposition take");
        return;
    }
    // The least strengthened piece: one strengthened on an earlier run has its socket open already.
    std::stable_sort(pieces.begin(), pieces.end(),
        [](unsigned a, unsigned b) { return piece(a)->getIntensifyLevel() < piece(b)->getIntensifyLevel(); });
    useSmithy(pieces[0], steps);
    useInlay(pieces[0], steps);
    useForge(steps);
    useBreakup(pieces[1], steps);
}

// An offer the hero can pay bought by dragging it onto the bag; the bag's last unlocked item sold
// by dragging it onto the shop; the one before it stored by dragging it into the warehouse.
void useShopAndWarehouse(Steps& steps)
{
    GameController* controller = GameController::singleton();
    if (!openPanel(ShopView::createWithStorage(SHOP_STORAGE_MAIN), "the shop", steps))
        return;
    SubShop* storage = controller->getShop() ? controller->getShop()->getStorage(SHOP_STORAGE_MAIN) : nullptr;
    // The first offer the hero can buy; a pet contract first when the bag holds none (the run's
    // automatic player throws contracts away), for the summon in the pet hall.
    int slot = -1;
    const bool wantContract = hero()->getPackage()->findItemNumberWithID(kContract) == 0;
    for (int pass = wantContract ? 0 : 1; pass < 2 && slot < 0; ++pass) {
        for (int i = 0; storage && i < storage->getGoodsCount() && slot < 0; ++i) {
            Goods* offer = storage->getGoodsWithIndex(i);
            const bool contract = offer && offer->getTemplate() && offer->getTemplate()->_item_id == kContract;
            if (offer && (pass == 1 || contract) && hero()->checkBuyGoods(offer) == 0
                && crafting_panels::shownPanel<ShopView>()->getGoodsCell(i))
                slot = i;
        }
    }
    if (slot < 0) {
        steps.fail("the shop has no offer the hero can buy");
    } else {
        Goods* goods = storage->getGoodsWithIndex(slot);
        const unsigned offer = goods->getTemplate() ? goods->getTemplate()->getID() : 0;
        const int offers = storage->getGoodsCount();
        const Purse purse;
        FloatMessage::singleton()->clearNotices();
        ShopView* shop = crafting_panels::shownPanel<ShopView>();
        crafting_panels::dragNodeToMember(shop->getGoodsCell(slot), shop, "drop_pack_root");
        SubShop* after = controller->getShop()->getStorage(SHOP_STORAGE_MAIN);
        const int price = (purse.gold - hero()->getGold()) + (purse.diamonds - hero()->getDiamond());
        steps.answer("buy", answerShown(after && after->getGoodsCount() < offers),
            "offer " + std::to_string(offer) + " for " + std::to_string(price));
    }
    // What the bag holds besides the piece worked on: the last entry is sold, the one before stored.
    std::vector<unsigned> items;
    hero()->getPackage()->forEachItem([&items](Item* item) {
        if (!item->isLocked())
            items.push_back(item->getIndexKey());
        return true;
    });
    if (items.size() < 3) {
        steps.fail("the bag holds too little to sell and to store");
        crafting_panels::closePanel(crafting_panels::shownPanel<ShopView>());
        return;
    }
    const unsigned sold = hero()->getPackage()->findItemWithIK(items.back())->getTemplateID();
    const int gold = hero()->getGold();
    FloatMessage::singleton()->clearNotices();
    dragIn<ShopView>(hero()->getPackage()->findItemWithIK(items.back()),
        "drop_shop_root");
    steps.answer("sell", answerShown(hero()->getPackage()->findItemWithIK(items.back()) == nullptr),
        "item " + std::to_string(sold) + " for " + std::to_string(hero()->getGold() - gold) + " gold");
    crafting_panels::closePanel(crafting_panels::shownPanel<ShopView>());

    const unsigned ik = items[items.size() - 2];
    Item* toStore = hero()->getPackage()->findItemWithIK(ik);
    if (!toStore) {
        steps.fail("the item to store left the bag");
        return;
    }
    const unsigned stored = toStore->getTemplateID();
    if (!openPanel(WareHouseView::createFromCCB("ccb/ui/warehouse", nullptr), "the warehouse", steps))
        return;
    // An item the warehouse holds already goes onto its stack there.
    const int kept = hero()->getWarehouse()->findItemNumberWithID(stored);
    FloatMessage::singleton()->clearNotices();
    dragIn<WareHouseView>(hero()->getPackage()->findItemWithIK(ik), "drop_body_root");
    steps.answer("to the warehouse", answerShown(hero()->getWarehouse()->findItemNumberWithID(stored) > kept),
        "item " + std::to_string(stored));
    crafting_panels::closePanel(crafting_panels::shownPanel<WareHouseView>());
}

// The skill's group opened by a tap on its cell of the skill tree, the skill chosen in the group's
// panel and learnt by its button.
void learnInTheTree(unsigned skill, Steps& steps)
{
    const auto* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skill);
    SkillView* tree =
        temp ? openPanel(SkillView::createFromCCB("ccb/ui/skill", nullptr), "the skill tree", steps) : nullptr;
    if (!tree)
        return;
    if (SkillCell* cell = tree->getCell(temp->_group - 1); cell && cell->getButton())
        crafting_panels::tapNode(cell->getButton());
    director()->runFrames(20);
    auto choice = [skill](engine::Node* node) {
        return dynamic_cast<LearnSkillButton*>(node) && unsigned(node->getTag()) == skill;
    };
    if (engine::Node* button = crafting_panels::findNodeIf(crafting_panels::shownPanel<LearnSkillView>(), choice))
        crafting_panels::tapNode(button);
    tapCommand(crafting_panels::shownPanel<LearnSkillView>(), "ok_button");
    director()->runFrames(70);
    steps.answer("learn a skill", answerShown(hero()->getOwnSkill(skill) != nullptr), "skill " + std::to_string(skill));
    if (LearnSkillView* group = crafting_panels::shownPanel<LearnSkillView>())
        crafting_panels::closePanel(group);
    crafting_panels::closePanel(crafting_panels::shownPanel<SkillView>());
}

// What the task list shows of the daily task of the index; a claimed task makes way for a new one.
std::string taskShown(int index)
{
    Task* task = hero()->getDailyTaskWithIndex(index);
    return task ? task->getName() + "|" + task->getProgress() + "|" + std::to_string(task->getState()) : "";
}

// The task tapped in the task list, its reward claimed by the get button of its detail.
void claimInTheTaskList(int index, Steps& steps)
{
    TaskView* list = openPanel(dynamic_cast<TaskView*>(ViewNode::createFromCCB("ccb/ui/taskbar", nullptr)), "the task list", steps);
    if (!list)
        return;
    const std::string before = taskShown(index);
    if (list->getTaskButton(index))
        crafting_panels::tapNode(list->getTaskButton(index));
    FloatMessage::singleton()->clearNotices();
    TaskBar* bar = crafting_panels::shownPanel<TaskView>()->getDetailBar();
    if (bar && bar->getGetButton())
        crafting_panels::tapNode(bar->getGetButton());
    director()->runFrames(30);
    steps.answer("claim a task reward", answerShown(taskShown(index) != before), "task " + std::to_string(index));
    crafting_panels::closePanel(crafting_panels::shownPanel<TaskView>());
}

// The pet fed in the pet hall: the hall opened from the camp, the pet's row tapped in its list, the
// feeding panel opened from the detail. The panel picks foods itself, pieces of equipment among them:
// all but the session's one food are tapped off before the feeding button is tapped. Then back to
// the camp by the hall's back button.
void feedInThePetHall(unsigned food, Steps& steps)
{
    int row = -1;
    for (int i = 0; i < hero()->getOwnPetCount(); ++i)
        if (Pet* pet = hero()->getOwnPetWithIndex(i); pet && pet == hero()->getOwnPetWithID(kPet))
            row = i;
    game_screens::tapScreenButton("town", "pet_button");
    crafting_panels::runWhile([] { return !crafting_panels::shownPanel<LobbyView>(); }, 300);
    director()->runFrames(30);
    // The hall is pictured before its panels open over it.
    crafting_panels::runWhile([] { return ScreenPictures::isPending(); }, 120);
    crafting_panels::tap(crafting_panels::shownPanel<LobbyView>(), "list_button");
    director()->runFrames(20);
    PetListView* list = crafting_panels::shownPanel<PetListView>();
    engine::Node* cell = list && list->getScroll() ? list->getScroll()->getItemByIndex(row) : nullptr;
    if (cell)
        crafting_panels::tapNode(cell);
    director()->runFrames(30);
    crafting_panels::tap(crafting_panels::shownPanel<PetDetailView>(), "upgrade_button");
    director()->runFrames(10);
    PetUpgradeView* feeding = crafting_panels::shownPanel<PetUpgradeView>();
    if (!cell || !feeding) {
        steps.fail("the pet's feeding panel did not open");
    } else {
        // The panel's own picks are on its first page.
        for (int i = 0; i < PetUpgradeView::kCells; ++i) {
            feeding = crafting_panels::shownPanel<PetUpgradeView>();
            const std::vector<unsigned>& foods = feeding->getFoods();
            if (std::size_t(i) < foods.size() && foods[std::size_t(i)] != food && feeding->getSelection().count(foods[std::size_t(i)]))
                crafting_panels::tapNode(feeding->getCell(i));
        }
        feeding = crafting_panels::shownPanel<PetUpgradeView>();
        const std::vector<unsigned> foods = feeding->getFoods();
        const auto at = std::find(foods.begin(), foods.end(), food);
        if (at != foods.end() && !feeding->getSelection().count(food)) {
            const int index = int(at - foods.begin());
            for (int page = 0; page < index / PetUpgradeView::kCells; ++page)
                crafting_panels::tap(crafting_panels::shownPanel<PetUpgradeView>(), "right_button");
            crafting_panels::tapNode(crafting_panels::shownPanel<PetUpgradeView>()->getCell(index % PetUpgradeView::kCells));
        }
        feeding = crafting_panels::shownPanel<PetUpgradeView>();
        const bool chosen = feeding->getSelection() == std::set<unsigned>{ food };
        const int level = hero()->getOwnPetWithID(kPet)->getLevel();
        const int before = hero()->getOwnPetWithID(kPet)->getExp();
        FloatMessage::singleton()->clearNotices();
        if (RichButton* feed = feeding->getUpgradeButton())
            crafting_panels::tapNode(feed);
        crafting_panels::runWhile(
            [] { return (Veil::singleton()->getMask() & PetDetailView::kLevelUpVeilBit) != 0; }, 600);
        Pet* pet = hero()->getOwnPetWithID(kPet);
        const bool fed = pet->getLevel() > level || pet->getExp() > before;
        steps.answer("feed the pet", chosen ? answerShown(fed) : -1,
            "experience " + std::to_string(before) + " to " + std::to_string(pet->getExp()));
    }
    if (PetUpgradeView* panel = crafting_panels::shownPanel<PetUpgradeView>())
        crafting_panels::closePanel(panel);
    if (PetDetailView* detail = crafting_panels::shownPanel<PetDetailView>())
        crafting_panels::closePanel(detail);
    crafting_panels::tap(crafting_panels::shownPanel<LobbyView>(), "back_button");
    crafting_panels::runWhile([] { return crafting_panels::shownPanel<LobbyView>() != nullptr; }, 300);
    director()->runFrames(30);
}

// The skills the hero has learnt, of the skills of the tree's groups.
int learntInTheTree(MyPlayer* player)
{
    int learnt = 0;
    for (int group = 1; group <= SKILL_GROUP_COUNT; ++group)
        learnt += player->getOwnSkillIDWithGroup(group) != 0 ? 1 : 0;
    return learnt;
}

void learnFeedAndClaim(Steps& steps)
{
    MyPlayer* player = hero();
    // A skill of the tree's groups is learnt there; one of no group the tree shows has no panel, and
    // the controller's command learns it as before.
    unsigned inTree = 0;
    unsigned elsewhere = 0;
    EntityMgr::singleton()->forEachTemplateWithType<SkillTemplate>([player, &inTree, &elsewhere](SkillTemplate* skill) {
        if (skill && player->checkLearnSkill(skill->getID()) == 0) {
            unsigned& learnable = skill->_group >= 1 && skill->_group <= SKILL_GROUP_COUNT ? inTree : elsewhere;
            if (learnable == 0)
                learnable = skill->getID();
        }
        return inTree == 0;
    });
    if (inTree != 0)
        learnInTheTree(inTree, steps);
    else if (elsewhere != 0)
        steps.answer("learn a skill", GameController::singleton()->feedbackLearnSkill(elsewhere),
            "skill " + std::to_string(elsewhere) + ", which no panel offers");
    else if (learntInTheTree(player) > 0)
        // Earlier runs learnt what is open: the skills left wait for other groups or more points.
        steps.reached("learn a skill",
            "the hero has learnt every skill open to it (" + std::to_string(learntInTheTree(player))
                + " in the tree)");
    else
        steps.fail("no skill the hero can learn");

    if (!player->getOwnPetWithID(kPet) && player->addOwnPet(kPet))
        std::printf("town: the camp hands over pet %u\n", kPet);
    if (!bagItem(kPetFood))
        campGives(GameAsset(ASSET_ITEM, kPetFood, 1), "pet food");
    Item* food = bagItem(kPetFood);
    feedInThePetHall(food ? food->getIndexKey() : 0u, steps);

    int completed = -1;
    for (int index = 0; index < 16 && completed < 0; ++index) {
        Task* task = player->getDailyTaskWithIndex(index);
        if (task && task->isCompleted() && task->getState() != TASK_REWARDED)
            completed = index;
    }
    if (completed < 0) {
        std::printf("town: no daily task is complete: no reward to claim\n");
        return;
    }
    claimInTheTaskList(completed, steps);
}

} // namespace

namespace town_session
{

std::vector<std::string> playInTown()
{
    GameController* controller = GameController::singleton();
    Steps steps;
    if (!controller->getMyPlayer()) {
        steps.fail("no player to play in town");
        return steps.failures;
    }
    auto* confirmations = new Confirmations();
    std::printf("town: back in town, role %u, %zu reports awaiting the server\n", controller->getMyPlayer()->getRoleID(),
        controller->getCheckMessages().size());
    // The camp's scene starts from the save, as the game does: what the run brought home is saved
    // first. A hero that cannot be saved (it has no role yet) is carried into the scene as its record.
    const bool saved = controller->saveGame();
    engine::Ref* carried = saved ? nullptr : controller->getMyPlayer()->pack()->generateObject();
    const bool inCamp = crafting_panels::openCamp(saved) != nullptr;
    if (carried) {
        if (auto* record = dynamic_cast<engine::Dictionary*>(carried); record && hero())
            hero()->unpack(record);
        carried->release();
    }
    if (!inCamp || !hero()) {
        steps.fail("the camp did not show");
    } else {
        workOnPieces(steps);
        server_exchange::awaitAnswers();
        useShopAndWarehouse(steps);
        learnFeedAndClaim(steps);
    }
    server_exchange::awaitAnswers();
    std::printf("town: %zu reports still awaiting the server\n", controller->getCheckMessages().size());
    // Every strengthening was reported for the server's confirmation.
    if (confirmations->heard["S_INTENSIFY_EQUIP"] == 0)
        steps.fail("the server confirmed no strengthening");
    if (confirmations->refused > 0)
        steps.fail("the server refused " + std::to_string(confirmations->refused) + " reports");
    controller->saveGame();

    GameSession::singleton()->sendLeaveGame();
    server_exchange::awaitAnswers();
    std::printf("town: the hero left the game\n");
    crafting_panels::leaveScene();
    MsgCenter::singleton()->removeReceiver(confirmations);
    confirmations->release();
    return steps.failures;
}

} // namespace town_session
