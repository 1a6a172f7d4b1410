#include "linux/walk/PlayDemo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine/value.h"
#include "linux/walk/AnimationRelay.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "mylib/component/ViewNode.h"
#include "src/control/GameController.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/Item.h"
#include "src/model/player/ItemEffectMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/MoveBehavior.h"
#include "src/model/world/PlayerAI.h"

namespace play_demo
{
namespace
{

constexpr int kFramesPerSecond = 60;
constexpr int kMostFrames = 300 * kFramesPerSecond;
constexpr int kTrainedLevel = 6;
// Learned in this order (the later ones need points spent first): a fight skill, a passive, a
// second fight skill, then the first one raised and the map skill.
constexpr unsigned kSkills[] = { 100000, 102000, 101000, 108002 };
constexpr unsigned kRaisedSkill = 100000;
// Below these shares of hit points and mana the hero drinks.
constexpr float kRedBelow = 0.75f;
constexpr float kBlueBelow = 0.85f;
// A monster the hero has not reached in this time is left for later.
constexpr int kReachFrames = 3 * kFramesPerSecond;
// Clip time around the hero's blow in which no skill is started.
constexpr float kBlowWindow = 0.1f;
// Teleports the hero may take to reach monsters it could not walk to (it carries two scrolls).
constexpr int kTeleportRounds = 2;
// Carried into the tower, two of each: flasks, a floor buff, the map, teleports and an experience
// tome.
constexpr unsigned kTowerItems[] = { 400001, 400002, 400010, 400012, 400013, 400014 };
// Opened back in town.
constexpr unsigned kBoxes[] = { 610050, 610051, 610052 };

uint64_t s_start_frame = 0;

// Seconds since the hero entered the tower.
float seconds()
{
    return float(engine::Director::getInstance()->getTotalFrames() - s_start_frame) / kFramesPerSecond;
}

std::string itemName(unsigned templateId)
{
    ItemTemplate* temp = EntityMgr::singleton()->getTemplate<ItemTemplate>(templateId);
    return temp ? temp->getBasicName() : StringWithFormat("item %u", templateId);
}

std::string skillName(unsigned id)
{
    return NewLocalStringMgr::singleton()->getString(StringWithFormat("skill_name_%u", id).c_str());
}

// Tells the kills, drops and bottles of the fight as the controller posts them.
class FightLog : public engine::Ref
{
public:
    void listen()
    {
        const std::pair<const char*, void (FightLog::*)(engine::Dictionary*)> handlers[] = {
            { "C_UNIT_DEAD", &FightLog::dead },
            { "C_OBTAIN_ITEM", &FightLog::item },
            { "C_OBTAIN_BOTTLE", &FightLog::bottle },
            { "C_OBTAIN_BASE_ASSET", &FightLog::gain },
            { "C_ADD_RETURN_POWER", &FightLog::power },
        };
        for (const auto& handler : handlers) {
            const unsigned number = MsgMap::singleton()->getMsgNumber(handler.first);
            _handlers.push_back({ number, handler.second });
            MsgCenter::singleton()->addReceiver(number, this, msg_selector(FightLog::receive));
        }
    }

    void receive(unsigned msg, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        for (const auto& handler : _handlers)
            if (handler.first == msg)
                (this->*handler.second)(dict ? dict : engine::Dictionary::create());
    }

    int kills = 0;

private:
    void dead(engine::Dictionary* d)
    {
        std::printf("  %6.2f s kill: unit %u falls\n", double(seconds()), d->uintForKey("ik"));
        ++kills;
    }
    void item(engine::Dictionary* d)
    {
        MyPlayer* player = GameController::singleton()->getMyPlayer();
        Item* got = player ? player->findItemWithIK(d->uintForKey("ik"), nullptr) : nullptr;
        std::printf("  %6.2f s drop: %s\n", double(seconds()),
            got ? StringWithFormat("%s x%d", itemName(got->getTemplateID()).c_str(), got->getCount()).c_str()
                : "an item");
    }
    void bottle(engine::Dictionary* d)
    {
        std::printf(
            "  %6.2f s drop: a %s bottle\n", double(seconds()), d->intForKey("bt") == BOTTLE_BLUE ? "blue" : "red");
    }
    void gain(engine::Dictionary* d)
    {
        std::printf(
            "  %6.2f s gain: %d experience, %d gold\n", double(seconds()), d->intForKey("exp"), d->intForKey("gold"));
    }
    void power(engine::Dictionary* d)
    {
        std::printf("  %6.2f s return power +%d\n", double(seconds()), d->intForKey("n"));
    }

    std::vector<std::pair<unsigned, void (FightLog::*)(engine::Dictionary*)>> _handlers;
};

// Units in the bag by item template.
std::map<unsigned, int> bagCounts(MyPlayer* player)
{
    std::map<unsigned, int> counts;
    player->getPackage()->forEachItem([&counts](Item* item) {
        counts[item->getTemplateID()] += item->getCount();
        return true;
    });
    return counts;
}

// Uses one unit of the item from the bag, as the bag screen's use command does.
void useItem(MyPlayer* player, unsigned templateId)
{
    if (player->findItemCountWithID(templateId) < 1) {
        std::printf("  %6.2f s item: no %s left\n", double(seconds()), itemName(templateId).c_str());
        return;
    }
    bool closeView = false;
    const int code = ItemEffectMgr::singleton()->use(templateId, &closeView, nullptr);
    if (code == 0)
        player->removeItemFromPackage(ASSET_OP_USE_ITEM, templateId, 1, nullptr);
    std::printf("  %6.2f s item: %s answers %d%s%s\n", double(seconds()), itemName(templateId).c_str(), code,
        code == 0 ? ""
                  : StringWithFormat(" (%s)", NewLocalStringMgr::singleton()->getStringWithCode(code).c_str()).c_str(),
        closeView ? ", the bag closes" : "");
}

// Whether the walk of an attack order, planned as the order plans it, ends beside the monster: one
// walled in by others or by the floor is not gone for, since the fight starts only from the tile
// next to it.
bool walkEndsBeside(MyPlayer* player, Monster* monster)
{
    const TileCoord at = monster->getTilePosition();
    auto* probe = new MoveBehavior(player, at);
    const bool beside = probe->updateDestination(at) && probe->getPath().back() == at;
    probe->release();
    return beside;
}

// The nearest living monster that the hero's walk reaches and that is not given up as out of reach.
Monster* nearestMonster(MyPlayer* player, GameMap* floor, const std::set<unsigned>& unreachable)
{
    const TileCoord from = player->getTilePosition();
    Monster* nearest = nullptr;
    int best = 0;
    floor->forEachMonster([&](Monster* monster) {
        if (monster->isDead() || unreachable.count(monster->getIndexKey()))
            return true;
        const TileCoord at = monster->getTilePosition();
        const int distance = std::abs(at.col - from.col) + std::abs(at.row - from.row);
        if ((!nearest || distance < best) && walkEndsBeside(player, monster)) {
            nearest = monster;
            best = distance;
        }
        return true;
    });
    return nearest;
}

// The fight's choices, made once a frame: bottles when low, skills while in battle, else the next
// monster.
struct Fighter {
    Fighter(MyPlayer* p, GameMap* f, animation_relay::AnimationRelay* r)
        : player(p)
        , floor(f)
        , relay(r)
    {
    }

    MyPlayer* player;
    GameMap* floor;
    animation_relay::AnimationRelay* relay;
    // The monster gone for, by key: a dead one leaves the registry.
    unsigned targetIK = 0;
    int framesOnTarget = 0;
    std::set<unsigned> unreachable;

    void drinkWhenLow()
    {
        const std::pair<bool, BottleType> wants[]
            = { { player->getHPRate() < kRedBelow, BOTTLE_RED }, { player->getMPRate() < kBlueBelow, BOTTLE_BLUE } };
        for (const auto& want : wants) {
            if (!want.first || player->getBottle(want.second) < 1 || player->isBottleCDing(want.second))
                continue;
            const int hp = player->getCurHP();
            const int mp = player->getCurMP();
            const int code = GameController::singleton()->feedbackUseBottle(want.second);
            std::printf("  %6.2f s bottle: a %s bottle answers %d, %d left, hp %d -> %d, mp %d -> %d\n",
                double(seconds()), want.second == BOTTLE_RED ? "red" : "blue", code, player->getBottle(want.second), hp,
                player->getCurHP(), mp, player->getCurMP());
        }
    }

    // A skill's blow comes on the hero's next update; it waits while the hero's own blow is about to
    // land (or has landed and waits in the queue), which could end the enemy before the skill's blow.
    void useReadySkill()
    {
        if (relay->isNearEvent(player->getIndexKey(), kBlowWindow))
            return;
        Unit* enemy = player->getEnemy();
        for (int i = 0; enemy && i < player->getFightSkillCount(); ++i) {
            const unsigned id = player->getFightSkillWithIndex(i)->getSkillID();
            if (player->checkUseSkill(id) != 0)
                continue;
            const int mana = player->getCurMP();
            const int code = player->useSkill(id, enemy);
            std::printf("  %6.2f s skill: %s (level %d) on unit %u answers %d, mana %d -> %d\n", double(seconds()),
                skillName(id).c_str(), player->getFinSkillLevel(id), enemy->getIndexKey(), code, mana,
                player->getCurMP());
            return;
        }
    }

    // False once no monster is left that the hero can reach.
    bool step()
    {
        drinkWhenLow();
        if (player->getState() == UnitState::ATTACK) {
            useReadySkill();
            framesOnTarget = 0;
            return true;
        }
        Monster* target = EntityMgr::singleton()->getEntity<Monster>(targetIK);
        if (target && target->isDead())
            target = nullptr;
        if (target && ++framesOnTarget > kReachFrames) {
            std::printf(
                "  %6.2f s the hero cannot reach unit %u and leaves it\n", double(seconds()), target->getIndexKey());
            unreachable.insert(target->getIndexKey());
            target = nullptr;
        }
        if (player->isInFighting() || target)
            return true;
        target = nearestMonster(player, floor, unreachable);
        targetIK = target ? target->getIndexKey() : 0;
        framesOnTarget = 0;
        if (!target)
            return false;
        const TileCoord at = target->getTilePosition();
        std::printf("  %6.2f s attack: the hero goes for unit %u (monster %u, rank %d) at (%d, %d)\n",
            double(seconds()), target->getIndexKey(), target->getTemplate() ? target->getTemplate()->getID() : 0,
            target->getRank(), at.col, at.row);
        player->attack(target);
        return true;
    }
};

void runFrames(int frames, animation_relay::AnimationRelay* relay)
{
    auto* director = engine::Director::getInstance();
    const float dt = float(director->getAnimationInterval());
    for (int i = 0; i < frames; ++i) {
        director->mainLoop();
        relay->step(dt);
    }
}

} // namespace

void clearFloorWithSkills(unsigned mapID)
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    GameMap* floor = controller->getGameMap();
    if (!player || !floor || !EntityMgr::singleton()->getTemplate<MapTemplate>(mapID))
        return;
    auto* director = engine::Director::getInstance();
    director->mainLoop(0);
    s_start_frame = director->getTotalFrames();
    std::printf("the hero's own fight on floor %u:\n", mapID);

    // Training: skill points for the skills, and the items to carry.
    if (player->getLevel() < kTrainedLevel)
        player->setLevel(kTrainedLevel);
    player->setUsedSkillPoint(0);
    for (unsigned id : kSkills) {
        if (id == kSkills[3])
            std::printf("  raise %s: answer %d\n", skillName(kRaisedSkill).c_str(), player->upgradeSkill(kRaisedSkill));
        std::printf("  learn %s: answer %d\n", skillName(id).c_str(), player->learnSkill(id));
    }
    std::printf("  skill points: %d of %d spent\n", player->getTotalSkillPoint() - player->getAvailableSkillPoint(),
        player->getTotalSkillPoint());
    for (unsigned id : kTowerItems)
        player->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_ITEM, id, 2), false);
    for (unsigned id : kBoxes)
        player->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_ITEM, id, 1), false);

    // The tower screen opens on the floor: a new run.
    auto* tower = new engine::Node();
    tower->setName("tower");
    ViewNode::addManagedNode(tower);
    if (BattlePass* pass = controller->getBattlePass())
        pass->onEnterMap();
    floor->resetWithID(mapID);
    player->onEnterTower();
    player->onArriveFloor(0, floor);
    player->onArriveTile(player->getTilePosition(), player->getTilePosition());
    int monsters = 0;
    floor->forEachMonster([&monsters](Monster*) { return ++monsters, true; });
    std::printf("  in the tower: %d monsters, hp %d/%d, mp %d/%d, bottles %d red and %d blue\n", monsters,
        player->getCurHP(), player->getFinMaxHP(), player->getCurMP(), player->getFinMaxMP(),
        player->getBottle(BOTTLE_RED), player->getBottle(BOTTLE_BLUE));

    auto* log = new FightLog();
    log->listen();
    auto* relay = new animation_relay::AnimationRelay();
    relay->attach();
    director->getScheduler()->scheduleUpdate(controller, 0, false, [controller](float dt) { controller->update(dt); });
    useItem(player, 400010);
    useItem(player, 400012);
    useItem(player, 400012);
    runFrames(2, relay);

    // Monsters out of the hero's reach are tried again after a teleport, as long as scrolls last.
    Fighter fighter(player, floor, relay);
    int left = 0;
    for (int round = 0;; ++round) {
        for (int frame = 0; frame < kMostFrames && !player->isDead() && fighter.step(); ++frame)
            runFrames(1, relay);
        left = 0;
        floor->forEachMonster([&left](Monster* monster) { return left += monster->isDead() ? 0 : 1, true; });
        if (left == 0 || player->isDead() || round == kTeleportRounds)
            break;
        const TileCoord before = player->getTilePosition();
        useItem(player, 400013);
        runFrames(2 * kFramesPerSecond, relay);
        const TileCoord after = player->getTilePosition();
        std::printf("  teleport: (%d, %d) -> (%d, %d), hero %s, veil %s\n", before.col, before.row, after.col,
            after.row, player->getState() == UnitState::STAND ? "standing" : "not standing",
            Veil::singleton()->getMask() & 256u ? "up" : "down");
        fighter.unreachable.clear();
    }
    if (left > 0 && !player->isDead()) {
        // What the hero cannot reach the automatic player ends as it ends a floor's monsters.
        std::printf("  %6.2f s the automatic player ends the %d monsters out of reach\n", double(seconds()), left);
        player->enableAI();
        player->getAI()->kill();
        player->disableAI();
        runFrames(1, relay);
        left = 0;
        floor->forEachMonster([&left](Monster* monster) { return left += monster->isDead() ? 0 : 1, true; });
    }
    std::printf("  %6.2f s %s: %d kills, %d monsters left, hp %d/%d, mp %d/%d, bottles %d red and %d blue, "
                "return power %d\n",
        double(seconds()),
        player->isDead() ? "the hero fell"
            : left == 0  ? "floor cleared"
                         : "fight over",
        log->kills, left, player->getCurHP(), player->getFinMaxHP(), player->getCurMP(), player->getFinMaxMP(),
        player->getBottle(BOTTLE_RED), player->getBottle(BOTTLE_BLUE), player->getReturnPower());

    const int level = player->getLevel();
    const int exp = player->getExp();
    useItem(player, 400014);
    std::printf("  level %d -> %d, experience %d -> %d\n", level, player->getLevel(), exp, player->getExp());

    // Back in town: the run ends and the boxes are opened.
    director->getScheduler()->unscheduleUpdate(controller);
    player->onLeaveTower(RETURN_WAY_SETTINGS, false);
    ViewNode::removeManagedNode(tower);
    tower->release();
    player->onEnterMain();
    std::printf("  back in town: bottles %d red and %d blue, hp %d/%d\n", player->getBottle(BOTTLE_RED),
        player->getBottle(BOTTLE_BLUE), player->getCurHP(), player->getFinMaxHP());
    for (unsigned id : kBoxes) {
        const int gold = player->getGold();
        const int diamonds = player->getDiamond();
        const std::map<unsigned, int> before = bagCounts(player);
        useItem(player, id);
        std::string gained;
        for (const auto& entry : bagCounts(player)) {
            auto old = before.find(entry.first);
            const int more = entry.second - (old == before.end() ? 0 : old->second);
            if (more > 0 && entry.first != id)
                gained += StringWithFormat(", %s x%d", itemName(entry.first).c_str(), more);
        }
        std::printf("    gold %d -> %d, diamonds %d -> %d%s\n", gold, player->getGold(), diamonds, player->getDiamond(),
            gained.c_str());
    }
    director->mainLoop(0);
    relay->detach();
    relay->release();
    MsgCenter::singleton()->removeReceiver(log);
    log->release();
}

} // namespace play_demo
