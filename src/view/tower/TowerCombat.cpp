// The tower scene's answers to the model's messages about fights and units: entering and leaving a
// fight, hits with their damage numbers, recovery, deaths (with the slow motion after the hero's),
// state and attribute changes, movement, action rate, frozen units, shakes, the hero's visibility
// and resurrection, the boss's appearance and the end of a floor's monsters. They only present: the
// rules stay with the model.
#include "engine/director.h"
#include "engine/scheduler.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/CustomAction.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Pet.h"
#include "src/model/world/Unit.h"
#include "src/platform/GameStat.h"
#include "src/view/tower/BattleEffect.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/tower/MonsterNode.h"
#include "src/view/tower/EnemyInfoView.h"
#include "src/view/tower/JoystickView.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/TrapNode.h"
#include "src/view/tower/UnitNode.h"

namespace
{

// Wait-veil bits of the tower scene.
constexpr unsigned kVeilBoss = 32;
// Separate bits, so both can wait in _pending_veil at once (32 | 512 = 544), and clearing one with
// &= ~ leaves the other standing.
constexpr unsigned kVeilRevival = 512;
// The boss whose appearance walls the tile behind the hero.
constexpr unsigned kWallingBossID = 502001;
// Finds the ramp sequence among the tower view's other actions, so that it can be stopped without
// keeping a pointer to it. Another action run on this node with the same tag could be stopped in
// its place.
constexpr int kDeathRampTag = 0x44454144;

const engine::Color4B kWhite(255, 255, 255, 255);
const engine::Color4B kYellow(255, 255, 0, 255);
const engine::Color4B kRed(255, 0, 0, 255);
const engine::Color4B kGreen(0, 255, 0, 255);
const engine::Color4B kBlue(0, 0, 255, 255);

std::string text(const char* key)
{
    return NewLocalStringMgr::singleton()->getString(key);
}

engine::Scheduler* scheduler()
{
    return engine::Director::getInstance()->getScheduler();
}

// Null while there is no map, so callers test the result. It is read afresh at each call: the
// delayed steps below see the floor that is current when they run, not the one from when they were
// queued.
MapTemplate* floorTemplate()
{
    GameMap* map = GameController::singleton()->getGameMap();
    return map ? map->getTemplate() : nullptr;
}

// The unit node of a key, or null with a line saying that the unit has no node (any more).
UnitNode* unitNodeOf(TowerView* tower, unsigned ik, const char* handler)
{
    // A node of another type counts as missing too, since the cast gives null for it as well.
    auto* node = dynamic_cast<UnitNode*>(tower->findEntityWithIK(ik));
    if (!node)
        OutputString(OUTPUT_WARNING, 8, "%s: unit %u has no node", handler, ik);
    return node;
}

// Draw order from the height on the floor: the fraction is cut off, and a lower y gives a larger
// value, so units nearer the bottom are drawn over those behind them. A y of 320.7 gives 10000 -
// 320 = 9680.
int depthAt(float y)
{
    return int(10000 - int(y));
}

// Boss floors draw no pet, while the hero's following pet still walks with him in the model: its
// moves and states have no node to show them on.
bool isUnshownPet(unsigned ik)
{
    MyPlayer* hero = GameController::singleton()->getMyPlayer();
    Pet* pet = hero ? hero->getFollowingPet() : nullptr;
    return pet && pet->getIndexKey() == ik;
}

} // namespace

// Plays one pooled effect with the unit ik as its target and no source (0). The number is passed
// as text and may be empty, as for a miss, where the word alone tells what happened; an empty word
// is not set at all.
void TowerView::showDamageNumber(unsigned ik, const char* prefix, const std::string& number,
    const engine::Color4B& colour, float size, bool reverse, const std::string& word)
{
    if (!_damage_numbers)
        _damage_numbers = std::make_unique<HitEffectPool>("ccb/object/damegefont");
    // The pool may have nothing to give. The number is then dropped, which loses no more than a
    // picture, since the hit points travel separately in each message.
    HitEffect* effect = _damage_numbers->take();
    if (!effect)
        return;
    effect->setup(newIncID(), "scene_front", "target", 0, ik);
    effect->setPrefix(prefix);
    effect->setNumberText(number, colour, size);
    if (!word.empty())
        effect->setWordText(word, kWhite, 20);
    effect->setReverse(reverse);
    effect->startEffect();
}

// The cast turns a node that is no monster into null, and that null is passed on when the hero is
// the one hit, so updateEnemyInfo has to accept null.
void TowerView::refreshBattleEnemy(engine::Node* node)
{
    if (_battle_em_view)
        _battle_em_view->updateEnemyInfo(dynamic_cast<MonsterNode*>(node));
}

void TowerView::msg_C_ENTER_BATTLE(unsigned, engine::Ref* payload)
{
    // The boss bit comes down before the payload is checked. msg_C_BOSS_APPEAR raises it and does
    // not lower it itself, so returning early first would leave the veil up.
    Veil::singleton()->setEnabled(false, kVeilBoss, 60, false);
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    auto* mn = dynamic_cast<MonsterNode*>(findEntityWithIK(dict->uintForKey("tik")));
    MYLIB_CHECK_RETURN_VOID(mn);
    closeWindows();
    if (_escape_button)
        _escape_button->setChecked(false);
    if (_battle_em_view)
        _battle_em_view->updateEnemyInfo(mn);
    runAnimationCover("ready");
    // Touch goes off for the fight; msg_C_LEAVE_BATTLE turns it on again for results 0 and 2. If
    // the script's answer is anything but 2, this handler does not start battle-1.
    setTouchEnabled(false);
    if (ScriptMgr::singleton()->triggerBattleBegin(mn->getTemplateID()) == 2)
        runAnimation("battle-1");
}

void TowerView::msg_C_LEAVE_BATTLE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const int ret = dict->intForKey("ret");
    const unsigned emid = dict->uintForKey("emid");
    const int rank = dict->intForKey("emrank");
    const int level = dict->intForKey("emlv");
    // Results 0 and 2 give control back to the player. Any other result leaves touch off as the
    // fight had set it; after a revival msg_C_HERO_RESURGE turns it on. The script hears of the
    // end in either case.
    if (ret == 0 || ret == 2) {
        setTouchEnabled(true);
        runAnimationCover("finish-1");
        if (_joy_root)
            _joy_root->setVisible(true);
        if (_joystick) {
            _joystick->setEnabled(true);
            // A direction still held when the fight ends is applied again from the held point, so
            // that walking on does not wait for the finger to move.
            if (_joystick->getCurrentDirection() != 0)
                _joystick->updateTouchDirection(_joystick->getHeldPoint(), true);
        }
        if (ret == 2)
            AudioMgr::singleton()->playSound("media/sound/qte-1", false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
    }
    ScriptMgr::singleton()->triggerBattleEnd(BattleResult(ret), emid, rank, level);
}

void TowerView::msg_C_ATTACK_HIT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("ik2");
    UnitNode* node = unitNodeOf(this, ik, "attack hit");
    if (!node)
        return;
    // The new total comes with the message and is not worked out from the damage, so it is set for
    // a miss too. The node gets it before the enemy panel is refreshed from that same node.
    node->setCurHP(dict->intForKey("hp"));
    updatePlayerInfo();
    refreshBattleEnemy(node);
    const bool reverse = dict->intForKey("atk_dir") == int(Direction::LEFT);
    if (!dict->boolForKey("hit")) {
        showDamageNumber(ik, "normal", std::string(), kWhite, 30, reverse, text("miss"));
        return;
    }
    // One hit shows up to two numbers: the base damage and the sum of the four elements. Base 40,
    // fire 10 and cold -15 give a white "-40" and, for the sum of -5, a green "+5". A part that
    // comes to 0 shows nothing, and a critical hit enlarges the base number alone.
    const int values[2] = { dict->intForKey("base_dam"),
        dict->intForKey("fire_dam") + dict->intForKey("cold_dam") + dict->intForKey("light_dam")
            + dict->intForKey("poison_dam") };
    const bool critical = dict->boolForKey("critical");
    for (int i = 0; i < 2; ++i) {
        const int v = values[i];
        if (v >= 1) {
            const bool big = i == 0 && critical;
            showDamageNumber(ik, i == 0 ? "normal" : "skill", StringWithFormat("-%d", v), i == 0 ? kWhite : kYellow,
                big ? 60 : 30, reverse, big ? text("critical") : std::string());
        } else if (v < 0) {
            showDamageNumber(ik, "health", StringWithFormat("+%d", -v), kGreen, 30, false, std::string());
        }
    }
}

void TowerView::msg_C_UNIT_DAMAGE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("ik");
    UnitNode* node = unitNodeOf(this, ik, "unit damage");
    if (!node)
        return;
    // The model's direction is preferred; the node's own is the fallback for a unit that EntityMgr
    // no longer has.
    Direction facing = node->getDirection();
    if (Unit* unit = EntityMgr::singleton()->getEntity<Unit>(ik))
        facing = unit->getDirection();
    node->setCurHP(dict->intForKey("hp"));
    updatePlayerInfo();
    refreshBattleEnemy(node);
    const int mode = dict->intForKey("mode");
    const int type = dict->intForKey("type");
    const char* prefix = "skill";
    engine::Color4B colour = kYellow;
    // The look follows the cause. Traps and attacks of type 0 are white, effects are red, and
    // whatever is left, including an attack of another type, keeps the yellow "skill" look set
    // above.
    if (mode == int(DamageMode::TRAP) || (mode == int(DamageMode::ATTACK) && type == 0)) {
        prefix = "normal";
        colour = kWhite;
    } else if (mode == int(DamageMode::EFFECT)) {
        prefix = "dot";
        colour = kRed;
    }
    const int d = dict->intForKey("d");
    // Negative damage is healing: d = -12 shows a green "+12". It returns before the critical flag
    // is read, so healing is not enlarged or given a word.
    if (d < 0) {
        showDamageNumber(ik, "health", StringWithFormat("+%d", -d), kGreen, 30, false, std::string());
        return;
    }
    const bool critical = dict->boolForKey("crit");
    showDamageNumber(ik, prefix, StringWithFormat("-%d", d), colour, critical ? 60 : 30, facing == Direction::RIGHT,
        critical ? text("critical") : std::string());
}

// rhp and rmp are the amounts to show, hp and mp the totals to set. Both amounts may be positive
// in one message, which then shows two numbers and, for a bottle or a pickup, two glows. Amounts
// of 0 or less show nothing, but the totals are still set.
void TowerView::msg_C_UNIT_RECOVER(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("ik");
    auto* un = dynamic_cast<UnitNode*>(findEntityWithIK(ik));
    MYLIB_CHECK_RETURN_VOID(un);
    const int mode = dict->intForKey("mode");
    auto glow = [ik](const char* file) {
        if (SpecialEffect* effect = SpecialEffect::createWithCCB(file)) {
            effect->setup(newIncID(), "source_front_fix", "", ik, 0);
            effect->startEffect();
        }
    };
    const int rhp = dict->intForKey("rhp");
    if (rhp > 0) {
        if (mode == int(DamageMode::BOTTLE) || mode == int(DamageMode::PICKUP))
            glow("ccb/object/effect-3-2-1");
        showDamageNumber(ik, "health", StringWithFormat("+%d", rhp), kGreen, 30, false, std::string());
    }
    const int rmp = dict->intForKey("rmp");
    if (rmp > 0) {
        // Unlike health, mana regained through a skill glows as well.
        if (mode == int(DamageMode::SKILL) || mode == int(DamageMode::BOTTLE) || mode == int(DamageMode::PICKUP))
            glow("ccb/object/effect-3-2-2");
        showDamageNumber(ik, "health", StringWithFormat("+%d", rmp), kBlue, 30, false, std::string());
    }
    un->setCurHP(dict->intForKey("hp"));
    un->setCurMP(dict->intForKey("mp"));
    if (un == _hero_node)
        updatePlayerInfo();
    else
        refreshBattleEnemy(un);
}

void TowerView::msg_C_UNIT_DEAD(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("ik");
    auto* un = dynamic_cast<UnitNode*>(findEntityWithIK(ik));
    MYLIB_CHECK_RETURN_VOID(un);
    // The death of any unit that has a node ends an open QTE, the hero's as well as a monster's.
    if (isQTEOpen())
        endQTE();
    if (auto* monster = dynamic_cast<MonsterNode*>(un)) {
        // The node stays alive through its death animation: its layer holds it until it removes itself.
        monster->retain();
        monster->dieAnimate();
        if (engine::Node* icon = miniIcon(ik))
                icon->removeFromParent();
        // The entry holds a reference of its own, given up together with the entry. Releasing it
        // without erasing would leave a pointer that msg_C_ALL_MONSTER_KILLED still walks over.
        auto it = _scene_nodes.find(ik);
        if (it != _scene_nodes.end()) {
            it->second->release();
            _scene_nodes.erase(it);
        }
        // Tested before the last release, after which the node may be gone; from there on the code
        // goes by the flag alone.
        const bool boss = dynamic_cast<BossNode*>(monster) != nullptr;
        monster->release();
        if (boss) {
            if (MapTemplate* temp = floorTemplate())
                ResMgr::singleton()->playBGM(temp->getSceneBGM(), true, false);
            // The veil stays up for two seconds. The bit is noted in _pending_veil meanwhile, so
            // that endPendingVeils can lower it if the scene goes before the delayed call runs.
            Veil::singleton()->setEnabled(true, kVeilBoss, -1.0f, false);
            _pending_veil |= kVeilBoss;
            delayAction(2.0f, [this] {
                _pending_veil &= ~kVeilBoss;
                Veil::singleton()->setEnabled(false, kVeilBoss, 60, false);
            });
        }
        return;
    }
    MyPlayer* p = GameController::singleton()->getMyPlayer();
    // A dead unit that is neither a monster nor the hero, such as a pet, needs nothing further.
    if (!p || ik != p->getIndexKey())
        return;
    showHeroDead();
    // The pause has to come with startDeathSlowMotion, whose timer resumes the animations after
    // 0.3 seconds; if the scene ends sooner, endDeathSlowMotion resumes them.
    ResMgr::singleton()->pauseAllAnimations();
    startDeathSlowMotion();
    MapTemplate* temp = floorTemplate();
    GameStat::singleton()->onCustomEvent("Die", temp ? double(temp->getID()) : 0.0, GameStat::packCommonGameParams());
    GameController::singleton()->saveTower();
}

// Runs in two phases: a standstill of 0.3 seconds, while _death_timer is set, then a ramp of the
// time scale from 0.2 back to 1, while _death_ramp is true. endDeathSlowMotion tells from these
// two members what it has to undo, so they must change together with the phase.
void TowerView::startDeathSlowMotion()
{
    // A second death before the first slow motion ended starts it again from its beginning.
    if (_death_timer) {
        _death_timer->cancel();
        _death_timer->release();
        _death_timer = nullptr;
    }
    stopActionByTag(kDeathRampTag);
    _death_ramp = false;
    // This view owns the reference from new. It goes back through autorelease when the timer
    // fires, or through cancel and release when the timer is stopped early.
    _death_timer = new MyTimer(false);
    _death_timer->initWithDelayOneShot(0.3f, [this] {
        ResMgr::singleton()->resumeAnimations();
        // The timer goes with the frame: it is still running its own callback here.
        _death_timer->autorelease();
        _death_timer = nullptr;
        _death_ramp = true;
        // Halfway, at t = 0.5, the scale is 0.2 + 0.8 * 0.5 = 0.6. The scale belongs to the
        // director's scheduler and not to this view, so it must be set back to 1 on every way out.
        auto* ramp = CustomAction::create(
            2.0f, [](engine::Node*, float t) { scheduler()->setTimeScale(t >= 1.0f ? 1.0f : 0.2f + 0.8f * t); });
        auto* done = engine::CallFunc::create([this] {
            scheduler()->setTimeScale(1.0f);
            _death_ramp = false;
            MapTemplate* temp = floorTemplate();
            // On an endless floor the hero's death ends the run, but the return to the city waits
            // for the ramp. Stopping the sequence by its tag drops this step too.
            if (temp && temp->isEndlessMap()) {
                GameController::singleton()->dealReturnCity(RETURN_WAY_DEATH);
                Veil::singleton()->setEnabled(false, kVeilBoss, 60, false);
            }
        });
        engine::Action* sequence = engine::Sequence::create(ramp, done, nullptr);
        sequence->setTag(kDeathRampTag);
        runAction(sequence);
    });
}

void TowerView::endPendingVeils()
{
    // The delayed calls that would take these bits down go with the scene.
    if (_pending_veil != 0)
        Veil::singleton()->setEnabled(false, _pending_veil, 60, false);
    _pending_veil = 0;
}

// Does nothing when neither phase is running. The ramp needs no resume of the animations, because
// the timer did that before the ramp began.
void TowerView::endDeathSlowMotion()
{
    if (_death_timer) {
        _death_timer->cancel();
        _death_timer->release();
        _death_timer = nullptr;
        ResMgr::singleton()->resumeAnimations();
        scheduler()->setTimeScale(1.0f);
    }
    if (_death_ramp) {
        stopActionByTag(kDeathRampTag);
        _death_ramp = false;
        scheduler()->setTimeScale(1.0f);
    }
}

void TowerView::msg_C_UNIT_CHANGE_STATE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("ik");
    auto* un = dynamic_cast<UnitNode*>(findEntityWithIK(ik));
    // A following pet without a node is expected, so its message is dropped here before the check
    // below can treat it as an error.
    if (!un && isUnshownPet(ik))
        return;
    MYLIB_CHECK_RETURN_VOID(un);
    un->animateWithState(dict->boolForKey("loop"), dict->floatForKey("rate"));
    runMovementAnim(ik);
}

void TowerView::msg_C_UNIT_CHANGE_ATTR(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("ik");
    UnitNode* node = unitNodeOf(this, ik, "unit attributes");
    Unit* unit = EntityMgr::singleton()->getEntity<Unit>(ik);
    if (!node)
        return;
    // The node and the model's unit can go at different times, so both are tested before the node
    // takes over the unit's attributes.
    if (!unit) {
        OutputString(OUTPUT_WARNING, 8, "unit attributes: unit %u is gone", ik);
        return;
    }
    node->updateWithUnit(unit);
}

void TowerView::msg_C_UNIT_MOVE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("ik");
    auto* un = dynamic_cast<UnitNode*>(findEntityWithIK(ik));
    if (!un && isUnshownPet(ik))
        return;
    MYLIB_CHECK_RETURN_VOID(un);
    // Bosses do not follow move messages: neither their place, their depth nor their map icon
    // changes here.
    if (dynamic_cast<BossNode*>(un))
        return;
    const engine::Vec2 to(dict->floatForKey("x"), dict->floatForKey("y"));
    int z = depthAt(to.y);
    MyPlayer* p = GameController::singleton()->getMyPlayer();
    if (p && ik == p->getIndexKey()) {
        // The node has not moved yet, so its position still gives the tile being left. After
        // setPosition both tiles would be the same and handleTrap could not see the step.
        const TileCoord fromTile = GameMap::calTileWithPosition(un->getPosition());
        const TileCoord toTile = GameMap::calTileWithPosition(to);
        // One above other units at the same height: at y = 320 the hero gets 9681 and a monster
        // 9680.
        ++z;
        handleTrap(fromTile, toTile);
    }
    un->setLocalZOrder(z);
    un->setPosition(to);
    // The small map is drawn at a fifth of the floor's size: (640, 320) becomes (128, 64).
    if (engine::Node* icon = miniIcon(ik))
            icon->setPosition(to.x * 0.2f, to.y * 0.2f);
}

void TowerView::msg_C_UNIT_ACTION_RATE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (UnitNode* node = unitNodeOf(this, dict->uintForKey("ik"), "action rate"))
        node->setActionRate(dict->floatForKey("rate"));
}

namespace
{

// A frozen unit's models stand still until the status goes; other statuses show nothing here.
void freezeWithPayload(TowerView* tower, engine::Ref* payload, bool frozen)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (dict->intForKey("s") != int(AbnormalStatus::FROZEN))
        return;
    if (UnitNode* node = unitNodeOf(tower, dict->uintForKey("ik"), "abnormal status"))
        node->setPaused(frozen);
}

} // namespace

void TowerView::msg_C_UNIT_ADD_ABNORMAL(unsigned, engine::Ref* payload)
{
    freezeWithPayload(this, payload, true);
}

void TowerView::msg_C_UNIT_REMOVE_ABNORMAL(unsigned, engine::Ref* payload)
{
    freezeWithPayload(this, payload, false);
}

void TowerView::msg_C_TOWER_SHAKE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (_root_view)
        _root_view->runAnimationCover(dict->valueForKey("anim"));
}

void TowerView::msg_C_HERO_VISIBLE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const bool visible = dict->boolForKey("vis");
    if (!_hero_node) {
        OutputString(OUTPUT_WARNING, 8, "hero visible: the hero has no node");
        return;
    }
    // Without "ae" the hero changes at once; with it the effect starts first and the visibility
    // follows half a second later.
    if (!dict->boolForKey("ae")) {
        _hero_node->setVisible(visible);
        return;
    }
    heroAppearEffect(visible);
    // The hero's node is looked up when the effect has played: the floor may have been built again.
    delayAction(0.5f, [this, visible] {
        if (_hero_node)
            _hero_node->setVisible(visible);
        else
            OutputString(OUTPUT_WARNING, 8, "hero visible: the hero has no node");
    });
}

void TowerView::msg_C_HERO_RESURGE(unsigned, engine::Ref*)
{
    Veil::singleton()->setEnabled(true, kVeilRevival, -1.0f, false);
    MapTemplate* temp = floorTemplate();
    if (temp && temp->getMapConType() == 3)
        return;
    // The sequence below plays the glow after 2 seconds and hands control back at about 3.2. Until
    // then the bit is noted as pending, so that leaving the scene midway still lowers the veil.
    _pending_veil |= kVeilRevival;
    runAnimation("back");
    ResMgr::singleton()->backBGM(true, true);
    auto* glow = engine::CallFunc::create([] {
        MyPlayer* p = GameController::singleton()->getMyPlayer();
        if (SpecialEffect* effect = SpecialEffect::createWithCCB("ccb/object/resurrection")) {
            // The hero's key is read when the glow plays, not when the message came; without a
            // hero the source is 0.
            effect->setup(newIncID(), "source_front_fix", "", p ? p->getIndexKey() : 0, 0);
            effect->startEffect();
        }
    });
    auto* stand = engine::CallFunc::create([this] {
        if (auto* hero = dynamic_cast<UnitNode*>(_hero_node))
            hero->animateWithState(true, 1.0f);
        else
            OutputString(OUTPUT_WARNING, 8, "hero resurge: the hero has no node");
        // The script is told last, once the hero stands, touch is on and the veil is down, so
        // whatever it starts finds the scene ready.
        updatePlayerInfo();
        setTouchEnabled(true);
        _pending_veil &= ~kVeilRevival;
        Veil::singleton()->setEnabled(false, kVeilRevival, 60, false);
        ScriptMgr::singleton()->triggerResurge();
    });
    runAction(engine::Sequence::create(
        engine::DelayTime::create(2.0f), glow, engine::DelayTime::create(1.2f), stand, nullptr));
}

void TowerView::msg_C_BOSS_APPEAR(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    auto* bn = dynamic_cast<BossNode*>(findEntityWithIK(dict->uintForKey("tik")));
    MYLIB_CHECK_RETURN_VOID(bn);
    // Raised after both checks, so a key without a boss node changes nothing. The bit is not noted
    // as pending here: msg_C_ENTER_BATTLE lowers it when the fight starts.
    Veil::singleton()->setEnabled(true, kVeilBoss, -1.0f, false);
    if (MapTemplate* temp = floorTemplate())
        ResMgr::singleton()->playBGM(temp->getBossBGM(), true, false);
    setTouchEnabled(false);
    bn->appearAnimate();
    if (ShowNode* frame = bn->getSuperNode())
        frame->runAnimation("appear");
    if (bn->getTemplateID() == kWallingBossID) {
        MyPlayer* p = GameController::singleton()->getMyPlayer();
        GameMap* map = GameController::singleton()->getGameMap();
        if (p && map) {
            // With the hero on column 7, row 3, the wall goes to column 6 of the same row.
            const TileCoord tile = p->getTilePosition();
            map->setWallWithTile(TileCoord(tile.col - 1, tile.row));
        }
    }
    ScriptMgr::singleton()->triggerBossAppear(bn->getTemplateID());
}

void TowerView::msg_C_ALL_MONSTER_KILLED(unsigned, engine::Ref*)
{
    MapTemplate* temp = floorTemplate();
    if (!temp || !temp->isNormalMap())
        return;
    int stopped = 0;
    for (auto& entry : _scene_nodes) {
        if (auto* trap = dynamic_cast<TrapNode*>(entry.second)) {
            trap->stopTrap();
            ++stopped;
        }
    }
    // A floor without traps neither shakes nor shows the message, since nothing was stopped.
    if (stopped == 0)
        return;
    if (_root_view)
        _root_view->runAnimationCover("shake-2");
    FloatMessage::singleton()->add(text("tower_034"), 3.0f);
}
