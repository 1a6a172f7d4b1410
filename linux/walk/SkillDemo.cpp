/*
 * Runs fight skills one after another against a single monster and prints the messages they cause.
 * useFightSkills creates the monster, puts the controller's update on the scheduler and calls
 * useSkill for each template of the fight type. useSkill steps the director by hand while a
 * SkillLog, registered for that one skill, turns messages into lines stamped with a time. The
 * log's frame counter must be raised before each main loop, because the stamps are worked out from
 * it.
 */
#include "linux/walk/SkillDemo.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/scheduler.h"
#include "engine/value.h"
#include "mylib/common/behavior.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"

namespace skill_demo
{
namespace
{

constexpr int kFramesPerSecond = 60;
// A skill whose effects do not end is cut off after 12 * 60 = 720 frames.
constexpr int kMostFrames = 12 * kFramesPerSecond;

const char* const kElements[] = { "physical", "fire", "cold", "lightning", "poison" };
// Status 0 has no name: status() looks up only 1 to 5 and prints a question mark for the rest.
const char* const kStatuses[] = { "", "faint", "frozen", "death", "upper attack", "lower attack" };

// Prints what the skill's effects tell the screens, with the frame in which they told it.
class SkillLog : public engine::Ref
{
public:
    SkillLog(unsigned heroIK, unsigned monsterIK)
        : _hero(heroIK)
        , _monster(monsterIK)
    {
        // One table ties message names to their printers. Names are turned into numbers once,
        // here, and all are registered with the same receive(), which finds the printer again by
        // number.
        const std::pair<const char*, void (SkillLog::*)(engine::Dictionary*)> handlers[] = {
            { "C_UNIT_DAMAGE", &SkillLog::damage },
            { "C_ATTACK_HIT", &SkillLog::attackHit },
            { "C_UNIT_RECOVER", &SkillLog::recover },
            { "C_UNIT_ADD_ABNORMAL", &SkillLog::addStatus },
            { "C_UNIT_REMOVE_ABNORMAL", &SkillLog::removeStatus },
            { "C_SKILL_ACTION", &SkillLog::action },
            { "C_SKILL_BODY_EFFECT", &SkillLog::bodyEffect },
            { "C_SKILL_SCENE_EFFECT", &SkillLog::sceneEffect },
            { "C_QTE_START", &SkillLog::quickTime },
            { "C_UNIT_ACTION_RATE", &SkillLog::actionRate },
            { "C_UNIT_CHANGE_ATTR", &SkillLog::attributes },
        };
        for (const auto& handler : handlers) {
            const unsigned number = MsgMap::singleton()->getMsgNumber(handler.first);
            _handlers.push_back({ number, handler.second });
            MsgCenter::singleton()->addReceiver(number, this, msg_selector(SkillLog::receive));
        }
    }

    void receive(unsigned msg, engine::Ref* payload)
    {
        // A message without a dictionary still reaches its printer, which then reads from an empty
        // one instead of a null pointer.
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        for (const auto& handler : _handlers) {
            if (handler.first == msg) {
                std::printf("    %5.2f s  ", double(postedFrame()) / kFramesPerSecond);
                (this->*handler.second)(dict ? dict : engine::Dictionary::create());
            }
        }
    }

    // Frames are counted before each frame starts: a message is delivered the frame after its post.
    int frame = 0;

private:
    // The counter is raised before a frame runs, so a message handled at count 62 was posted in
    // the 61st frame, which began after 60 full ones: 60 / 60 prints as 1.00 s. Counts below 2
    // give 0.
    int postedFrame() const { return frame >= 2 ? frame - 2 : 0; }
    std::string who(unsigned ik) const { return ik == _hero ? "hero" : (ik == _monster ? "monster" : "unit"); }

    void damage(engine::Dictionary* d)
    {
        const int type = d->intForKey("type");
        std::printf("%s takes %d %s damage%s, hit points %d\n", who(d->uintForKey("ik")).c_str(), d->intForKey("d"),
            type >= 0 && type < 5 ? kElements[type] : "odd", d->intForKey("crit") ? " (critical)" : "",
            d->intForKey("hp"));
    }
    void attackHit(engine::Dictionary* d)
    {
        if (!d->intForKey("hit")) {
            std::printf("%s misses %s\n", who(d->uintForKey("ik1")).c_str(), who(d->uintForKey("ik2")).c_str());
            return;
        }
        const int total = d->intForKey("base_dam") + d->intForKey("fire_dam") + d->intForKey("cold_dam")
            + d->intForKey("light_dam") + d->intForKey("poison_dam");
        std::printf("%s strikes %s for %d%s, hit points %d\n", who(d->uintForKey("ik1")).c_str(),
            who(d->uintForKey("ik2")).c_str(), total, d->intForKey("critical") ? " (critical)" : "",
            d->intForKey("hp"));
    }
    void recover(engine::Dictionary* d)
    {
        std::printf("%s recovers %d hit points and %d mana\n", who(d->uintForKey("ik")).c_str(), d->intForKey("rhp"),
            d->intForKey("rmp"));
    }
    void status(engine::Dictionary* d, const char* change)
    {
        const int s = d->intForKey("s");
        std::printf("%s %s %s (count %d)\n", who(d->uintForKey("ik")).c_str(), change,
            s > 0 && s < 6 ? kStatuses[s] : "?", d->intForKey("val"));
    }
    void addStatus(engine::Dictionary* d) { status(d, "is"); }
    void removeStatus(engine::Dictionary* d) { status(d, "is no longer"); }
    void action(engine::Dictionary* d)
    {
        std::printf("%s plays action %d at rate %.2f\n", who(d->uintForKey("ik")).c_str(), d->intForKey("act"),
            double(d->floatForKey("rate")));
    }
    void bodyEffect(engine::Dictionary* d)
    {
        std::printf("effect '%s' on %s\n", d->valueForKey("eff").c_str(), who(d->uintForKey("ik")).c_str());
    }
    void sceneEffect(engine::Dictionary* d)
    {
        std::printf("scene effect '%s' at %s\n", d->valueForKey("eff").c_str(), who(d->uintForKey("pos_ik")).c_str());
    }
    void quickTime(engine::Dictionary*) { std::printf("quick-time event starts\n"); }
    void attributes(engine::Dictionary* d)
    {
        std::printf("attributes of %s change\n", who(d->uintForKey("ik")).c_str());
    }
    void actionRate(engine::Dictionary* d)
    {
        std::printf("%s acts at rate %.2f\n", who(d->uintForKey("ik")).c_str(), double(d->floatForKey("rate")));
    }

    unsigned _hero;
    unsigned _monster;
    std::vector<std::pair<unsigned, void (SkillLog::*)(engine::Dictionary*)>> _handlers;
};

// A boss of the stone golem kind at the hero's level: it outlasts every skill.
Monster* newTarget(int level)
{
    auto* request = engine::Dictionary::create();
    request->setInt("id", 2001);
    request->setInt("r", 4);
    request->setInt("lv", level);
    Monster* monster = EntityMgr::singleton()->createEntity<Monster>(0, request);
    if (monster && !EntityMgr::singleton()->addEntity(monster))
        monster = nullptr;
    return monster;
}

// The skill's steps run as behaviours on the unit's skill chain, so they are over when the current
// one is idle and none waits behind it. An idle behaviour with a successor still counts as
// running.
bool chainIdle(Unit* unit)
{
    Behavior* current = unit->getSkillChain()->getCurrentBehavior();
    return dynamic_cast<BehaviorIdle*>(current) && !current->getNextBehavior();
}

std::string effectsOf(Unit* unit)
{
    std::string text;
    unit->forEachSkillBuff([&text](SkillEffect* effect) {
        std::string name = "effect";
        // The concrete types are tried first; isBuff and isDebuff only name what none of them
        // matched. Four characters of the number are kept: 2.5 gives "2.50", 12.5 gives "12.5".
        if (auto* timed = dynamic_cast<SkillShortEffect*>(effect))
            name = "timed " + std::to_string(timed->getDuration()).substr(0, 4) + " s";
        else if (auto* periodic = dynamic_cast<SkillPeriodEffect*>(effect))
            name = "every " + std::to_string(periodic->getPeriod()).substr(0, 4) + " s";
        else if (dynamic_cast<SkillFaint*>(effect))
            name = "faint";
        else if (dynamic_cast<SkillFroze*>(effect))
            name = "freeze";
        else if (dynamic_cast<SkillDamageBack*>(effect))
            name = "damage back";
        else if (effect->isBuff())
            name = "buff";
        else if (effect->isDebuff())
            name = "debuff";
        text += (text.empty() ? "" : ", ") + name;
        return true;
    });
    return text.empty() ? "none" : text;
}

void useSkill(SkillTemplate* temp, MyPlayer* hero, Monster* monster)
{
    const unsigned id = temp->getID();
    std::printf(
        "  %u %s: %s\n", id, temp->getName().c_str(), SkillMgr::singleton()->getSkillDescription(id, 1).c_str());
    // Each skill starts from full values. The two starting figures are read back after this, so
    // the losses printed at the end belong to this skill alone.
    monster->setCurHP(monster->getFinMaxHP());
    hero->setCurHP(hero->getFinMaxHP());
    hero->setCurMP(hero->getFinMaxMP());
    const int monsterHP = monster->getCurHP();
    const int heroHP = hero->getCurHP();

    auto* log = new SkillLog(hero->getIndexKey(), monster->getIndexKey());
    auto* director = engine::Director::getInstance();
    SkillMgr::singleton()->use(id, 1, hero, monster);
    // 0 while the steps run, 1 in the frame they ended (their notices come the frame after), 2 told.
    int stepsEnded = 0;
    int frames = 0;
    while (frames < kMostFrames) {
        ++log->frame;
        director->mainLoop();
        ++frames;
        // This test stands before the one that sets 1, so the report waits a full frame: if the
        // chain falls idle in frame 40, the carried effects are printed after frame 41, below the
        // notices delivered in it.
        if (stepsEnded == 1) {
            stepsEnded = 2;
            std::printf("    after its steps: hero carries %s; monster carries %s\n", effectsOf(hero).c_str(),
                effectsOf(monster).c_str());
        }
        if (stepsEnded == 0 && chainIdle(hero))
            stepsEnded = 1;
        // The steps may end long before timed effects do, so the loop goes on until both units
        // carry none. Checking for 2 keeps a skill without effects from ending before its report.
        if (stepsEnded == 2 && hero->getSkillEffects().empty() && monster->getSkillEffects().empty())
            break;
    }
    // One more pass with no time elapsed delivers what the last frame posted. It is left out of
    // the frame count, so the printed duration is unchanged.
    ++log->frame;
    director->mainLoop(0.0f);
    std::printf("    over after %.2f s: monster lost %d hit points, hero lost %d\n", double(frames) / kFramesPerSecond,
        monsterHP - monster->getCurHP(), heroHP - hero->getCurHP());
    // The log leaves the message centre before it is released; otherwise its lines would mix with
    // those of the next skill's log.
    MsgCenter::singleton()->removeReceiver(log);
    log->release();
    // Effects can remain when the frame limit ended the loop; they are cleared so that the next
    // skill does not start with them.
    hero->getSkillChain()->cancelAllBehaviors();
    hero->removeAllSkillBuffs(true, false);
    monster->removeAllSkillBuffs(true, true);
}

} // namespace

void useFightSkills()
{
    GameController* controller = GameController::singleton();
    MyPlayer* hero = controller->getMyPlayer();
    if (!hero)
        return;
    Monster* monster = newTarget(hero->getLevel());
    if (!monster) {
        std::printf("skills: no monster to use them on\n");
        return;
    }
    // Held for the whole run, so the pointer stays valid after the manager drops the monster and
    // until the release below.
    monster->retain();
    std::printf("skills: the hero (level %d, attack %d-%d) uses each fight skill on monster %u (hit points %d):\n",
        hero->getLevel(), hero->getFinMinAttack(), hero->getFinMaxAttack(), monster->getIndexKey(),
        monster->getFinMaxHP());
    auto* director = engine::Director::getInstance();
    // Puts the controller's update into the frames that useSkill steps. The lambda keeps a bare
    // pointer to the controller, and the update is taken off again once the skills are done.
    director->getScheduler()->scheduleUpdate(controller, 0, false, [controller](float dt) { controller->update(dt); });
    EntityMgr::singleton()->forEachTemplateWithType<SkillTemplate>([hero, monster](SkillTemplate* temp) {
        if (temp && temp->getType() == SKILL_TYPE_FIGHT)
            useSkill(temp, hero, monster);
        return true;
    });
    director->getScheduler()->unscheduleUpdate(controller);
    EntityMgr::singleton()->removeEntity(monster);
    monster->release();
}

} // namespace skill_demo
