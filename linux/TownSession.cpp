/*
 * Plays the hero's stay in town by giving the controller the commands a player would give, on
 * whatever the bag holds after the run. `playInTown` works on equipment first, then trades, then
 * learns, feeds and claims, while a `Confirmations` object counts the server's answers that arrive
 * during the waits. What a step lacks is handed over through `campGives`, so that the command can
 * still be tried. Failures are gathered as text in a shared `Steps` and mostly do not stop the
 * run; an empty result means that no step failed.
 */
#include "linux/TownSession.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "engine/value.h"
#include "linux/ServerExchange.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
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
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Pet.h"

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
constexpr unsigned kPetFood = 400030;

// Prints the server's confirmations of the queued reports as they arrive.
class Confirmations : public engine::Ref
{
public:
    Confirmations()
    {
        for (const char* name :
            { "S_INTENSIFY_EQUIP", "S_REMOULD_EQUIP", "S_UNLOCK_PACKAGE", "S_CHECK_LIST", "S_LEAVE_GAME" }) {
            // The message number is the key because the callback receives only the number; the
            // name is needed again for printing and counting.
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

// Collects what went wrong. A command's code goes through `answer`, a problem without a code
// through `fail`; both print at once, so the log shows the order of events.
struct Steps {
    std::vector<std::string> failures;

    // Prints the command and its answer; an answer other than 0 fails the step.
    bool answer(const char* step, int code, const std::string& detail = std::string())
    {
        std::printf("town: %s: answer %d%s%s\n", step, code, detail.empty() ? "" : ", ", detail.c_str());
        // For example, an answer of 5 to the step `buy` is kept as "the town command 'buy'
        // answered 5".
        if (code != 0)
            failures.push_back(std::string("the town command '") + step + "' answered " + std::to_string(code));
        return code == 0;
    }
    void fail(const std::string& what)
    {
        std::printf("town: %s\n", what.c_str());
        failures.push_back(what);
    }
};

// The pieces of equipment in the bag, in bag order.
std::vector<Equipment*> bagPieces(MyPlayer* player)
{
    // Locked pieces are left out, so the commands below, breaking up included, are not tried on
    // them.
    std::vector<Equipment*> pieces;
    player->getPackage()->forEachItem([&pieces](Item* item) {
        if (auto* piece = dynamic_cast<Equipment*>(item); piece && !piece->isLocked())
            pieces.push_back(piece);
        return true;
    });
    return pieces;
}

// Hands the hero what the run did not bring home.
void campGives(MyPlayer* player, const GameAsset& asset, const char* what)
{
    player->addAsset(ASSET_OP_SCRIPT, asset, false);
    std::printf("town: the camp hands over %s (item %u x%d)\n", what, asset.id, asset.count);
}

Item* bagItem(MyPlayer* player, unsigned id)
{
    return player->getPackage()->findItemWithID(id);
}

// Takes one piece through strengthening, remoulding, recasting and an inlay, forges an item, and
// breaks up a second piece. Apart from too few pieces, a failed step is recorded and the next one
// is tried all the same.
void workOnPieces(GameController* controller, MyPlayer* player, Steps& steps)
{
    std::string bag;
    player->getPackage()->forEachItem([&bag](Item* item) {
        bag += (bag.empty() ? "" : ", ") + std::to_string(item->getTemplateID()) + " x"
            + std::to_string(item->getCount());
        return true;
    });
    std::printf("town: the bag holds %s\n", bag.empty() ? "nothing" : bag.c_str());
    std::vector<Equipment*> pieces = bagPieces(player);
    std::printf("town: %zu pieces of equipment found in the bag, %d gold, %d diamonds\n", pieces.size(),
        player->getGold(), player->getDiamond());
    // Two pieces are needed, one to work on and one to break up. With one found, one is handed
    // over; with two or more, none.
    for (std::size_t given = pieces.size(); given < 2; ++given)
        campGives(player, GameAsset(ASSET_ITEM, kPiece, 1), "a piece of equipment the run did not find");
    // The list is read again because the pieces just handed over are not in the earlier one.
    pieces = bagPieces(player);
    if (pieces.size() < 2) {
        steps.fail("the bag holds fewer than two pieces of equipment");
        return;
    }
    // The least strengthened piece: one strengthened on an earlier run has its socket open already.
    std::stable_sort(pieces.begin(), pieces.end(),
        [](Equipment* a, Equipment* b) { return a->getIntensifyLevel() < b->getIntensifyLevel(); });
    // Ties keep their bag order: with levels 2, 0 and 0, the first piece of level 0 is worked on
    // and the second is broken up at the end.
    Equipment* piece = pieces[0];
    const unsigned ik = piece->getIndexKey();
    const unsigned noStones[3] = { 0, 0, 0 };
    // Strengthened at least once, and on until its first gem socket opens, as the player does before
    // an inlay.
    // A strengthening that fails by chance is part of the game: the player tries again.
    for (int attempt = 0; attempt < 12 && (attempt == 0 || piece->getIntensifyLevel() < kSocketLevel); ++attempt) {
        // There are at most 12 tries. A piece already at level 3 still gets the first one, because
        // the check at the end of the session expects at least one strengthening confirmed by the
        // server.
        const int code = controller->feedbackIntensify(ik, noStones, false);
        if (code == kFailedByChance) {
            std::printf("town: strengthen: answer %d, failed by chance, level %d\n", code, piece->getIntensifyLevel());
            // A failure by chance uses up a try but is not recorded, so running out of tries is
            // not a failure in itself.
            continue;
        }
        // Any other answer than 0 is recorded and ends the tries, as repeating the command is
        // meant only for bad luck.
        if (!steps.answer("strengthen", code, "level " + std::to_string(piece->getIntensifyLevel())))
            break;
    }
    const bool bases[2] = { true, false };
    std::map<std::string, std::string> changed;
    const int remoulded = controller->feedbackRemould(ik, bases, std::vector<bool>(6, false), &changed, false);
    steps.answer("remould", remoulded, std::to_string(changed.size()) + " lines changed");
    // Printed as -1 when the recast sets no entry.
    int poolIndex = -1;
    const int recast = controller->feedbackRecast(ik, 0, &poolIndex);
    steps.answer("recast", recast, "pool entry " + std::to_string(poolIndex));

    if (!bagItem(player, kGem))
        campGives(player, GameAsset(ASSET_ITEM, kGem, 1), "a gem");
    Item* gem = bagItem(player, kGem);
    // Without a gem the key is 0 and the command is sent anyway; its answer then decides whether
    // the step failed.
    const unsigned gems[3] = { gem ? gem->getIndexKey() : 0u, 0, 0 };
    steps.answer("inlay", controller->feedbackInlay(ik, gems, false));

    player->addRecipe(kRecipe, false);
    if (RecipeTemplate* recipe = EntityMgr::singleton()->getTemplate<RecipeTemplate>(kRecipe)) {
        for (const GameAsset& material : recipe->getMaterailVector()) {
            // Only the shortfall is handed over: with 2 needed and 1 in the bag, 1 is given, and
            // with 3 in the bag, nothing.
            const int lacking = material.count - player->getPackage()->findItemNumberWithID(material.id);
            if (lacking > 0)
                campGives(player, GameAsset(ASSET_ITEM, material.id, lacking), "a forge material");
        }
    }
    const std::map<std::string, int> forged = controller->feedbackForge(kRecipe);
    const auto r = forged.find("r");
    const auto made = forged.find("comp_ik");
    // An answer without `r` counts as 2 and so fails the step. `comp_ik` is optional and only adds
    // to the printed line.
    steps.answer("forge", r == forged.end() ? 2 : r->second,
        made == forged.end() ? std::string() : "made item " + std::to_string(made->second));

    const std::map<std::string, int> broken = controller->feedbackBreakup({ pieces[1]->getIndexKey() });
    const auto code = broken.find("r");
    // Here a missing `r` counts as 0, a success, unlike in the forge step above.
    steps.answer("break up", code == broken.end() ? 0 : code->second);
}

// Buys the first offer the hero can afford, sells one bag entry and stores another. A failed
// purchase does not keep the sale and the storing from being tried.
void useShopAndWarehouse(GameController* controller, MyPlayer* player, Steps& steps)
{
    // Without a shop or its main storage, the loop finds nothing and the step fails with the same
    // message as a shop without a suitable offer.
    SubShop* storage = controller->getShop() ? controller->getShop()->getStorage(SHOP_STORAGE_MAIN) : nullptr;
    Goods* goods = nullptr;
    for (int i = 0; storage && i < storage->getGoodsCount() && !goods; ++i) {
        Goods* offer = storage->getGoodsWithIndex(i);
        if (offer && player->checkBuyGoods(offer) == 0)
            goods = offer;
    }
    if (!goods) {
        steps.fail("the shop has no offer the hero can buy");
    } else {
        GameAsset price;
        // The offer's number is read before the purchase, so the printed line does not depend on
        // what buying does to the goods.
        const unsigned offer = goods->getTemplate() ? goods->getTemplate()->getID() : 0;
        const int bought = controller->feedbackBuyShopGoods(goods->getIndexKey(), &price);
        // The count is negated for printing: a price handed back as -50 is shown as 50.
        steps.answer("buy", bought, "offer " + std::to_string(offer) + " for " + std::to_string(-price.count));
    }
    // What the bag holds besides the piece worked on: the last entry is sold, the one before stored.
    std::vector<Item*> items;
    player->getPackage()->forEachItem([&items](Item* item) {
        if (!item->isLocked())
            items.push_back(item);
        return true;
    });
    // Three unlocked entries are the minimum, so that one is left after the sale and the storing.
    // With five entries, index 4 is sold and index 3 goes to the warehouse.
    if (items.size() < 3) {
        steps.fail("the bag holds too little to sell and to store");
        return;
    }
    int gold = 0;
    // The template id is read first, because the item may be gone once it is sold; the stored item
    // below is treated the same way.
    const unsigned sold = items.back()->getTemplateID();
    const int sale = controller->feedbackSellItems({ items.back()->getIndexKey() }, &gold);
    steps.answer("sell", sale, "item " + std::to_string(sold) + " for " + std::to_string(gold) + " gold");
    const unsigned stored = items[items.size() - 2]->getTemplateID();
    steps.answer("to the warehouse", controller->feedbackPutItemInWarehouse(items[items.size() - 2]->getIndexKey()),
        "item " + std::to_string(stored));
}

void learnFeedAndClaim(GameController* controller, MyPlayer* player, Steps& steps)
{
    unsigned learnable = 0;
    EntityMgr::singleton()->forEachTemplateWithType<SkillTemplate>([player, &learnable](SkillTemplate* skill) {
        if (skill && player->checkLearnSkill(skill->getID()) == 0)
            learnable = skill->getID();
        // Returns false once a skill is found, which asks the walk to end there; 0 stands for none
        // found.
        return learnable == 0;
    });
    if (learnable == 0)
        steps.fail("no skill the hero can learn");
    else
        steps.answer("learn a skill", controller->feedbackLearnSkill(learnable), "skill " + std::to_string(learnable));

    // The pet is added only when the hero does not own it yet, so a repeated run feeds the same
    // one.
    if (!player->getOwnPetWithID(kPet) && player->addOwnPet(kPet))
        std::printf("town: the camp hands over pet %u\n", kPet);
    if (!bagItem(player, kPetFood))
        campGives(player, GameAsset(ASSET_ITEM, kPetFood, 1), "pet food");
    Item* food = bagItem(player, kPetFood);
    int levels = 0;
    int before = 0;
    int after = 0;
    // As with the gem, missing food is sent as key 0 and left to the command's answer.
    const int fed = controller->feedbackPetUpgrade(kPet, { food ? food->getIndexKey() : 0u }, &levels, &before, &after);
    steps.answer("feed the pet", fed, "experience " + std::to_string(before) + " to " + std::to_string(after));

    int completed = -1;
    // Looks through indexes 0 to 15 for the first task that is completed and not yet rewarded; a
    // null entry is skipped and does not end the search.
    for (int index = 0; index < 16 && completed < 0; ++index) {
        Task* task = player->getDailyTaskWithIndex(index);
        if (task && task->isCompleted() && task->getState() != TASK_REWARDED)
            completed = index;
    }
    if (completed < 0) {
        std::printf("town: no daily task is complete: task 0 asked anyway\n");
        // The claim is still made so that the command is exercised, but its answer is only
        // printed: with no completed task, a refusal is no failure of the session.
        const int code = controller->feedbackObtainTaskReward(0);
        std::printf("town: claim a task reward: answer %d\n", code);
        return;
    }
    steps.answer(
        "claim a task reward", controller->feedbackObtainTaskReward(completed), "task " + std::to_string(completed));
}

} // namespace

namespace town_session
{

std::vector<std::string> playInTown()
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    Steps steps;
    if (!player) {
        steps.fail("no player to play in town");
        return steps.failures;
    }
    // Listening starts before the first command, so that no confirmation arrives unheard.
    auto* confirmations = new Confirmations();
    std::printf("town: back in town, role %u, %zu reports awaiting the server\n", player->getRoleID(),
        controller->getCheckMessages().size());
    workOnPieces(controller, player, steps);
    // The reports of the equipment work are answered before the trading starts; the second wait,
    // after the last command, does the same for the rest. Only then do the counts below mean
    // anything.
    server_exchange::awaitAnswers();
    useShopAndWarehouse(controller, player, steps);
    learnFeedAndClaim(controller, player, steps);
    server_exchange::awaitAnswers();
    std::printf("town: %zu reports still awaiting the server\n", controller->getCheckMessages().size());
    // Every strengthening was reported for the server's confirmation.
    if (confirmations->heard["S_INTENSIFY_EQUIP"] == 0)
        steps.fail("the server confirmed no strengthening");
    // Refusals of all kinds are reported as one failure with their number; the lines printed on
    // arrival tell which messages they were.
    if (confirmations->refused > 0)
        steps.fail("the server refused " + std::to_string(confirmations->refused) + " reports");
    controller->saveGame();

    GameSession::singleton()->sendLeaveGame();
    // The answer to the leaving is awaited while the listener is still registered, so it is
    // printed too.
    server_exchange::awaitAnswers();
    std::printf("town: the hero left the game\n");
    // The listener is taken off the message centre before its reference is given up, so that no
    // later message is sent to it.
    MsgCenter::singleton()->removeReceiver(confirmations);
    confirmations->release();
    return steps.failures;
}

} // namespace town_session
