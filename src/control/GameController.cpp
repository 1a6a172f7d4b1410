/*
 * Runs the game's rules and lifecycle between the screens, the model and the message bus. init
 * checks and loads the data, starts the scripts, builds the player, map, shop and battle pass and
 * registers the reply handlers last; update drives them and cleanup takes them down. Commands from
 * the screens change the model, while the notify methods turn a change into a dictionary of
 * strings and post it by name. Combat rules find units by index key and hold them while a rule
 * runs. The player lives in the entity registry and is only pointed to here.
 */
#include "src/control/GameController.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include <algorithm>
#include <utility>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/messagebox.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "mylib/component/ViewNode.h"
#include "src/control/DataCheck.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/BPTaskTemplate.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/DiaryTemplate.h"
#include "src/model/player/DropTemplate.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/player/Shop.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/Hero.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/model/world/TrapTemplate.h"
#include "src/model/world/Unit.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"

namespace
{

// Null until singleton() first runs, and again after destroySingleton().
GameController* s_controller = nullptr;

// Callers fill the dictionary and give it to post; none of them releases it.
engine::Dictionary* newPayload()
{
    return engine::Dictionary::create();
}

// The values read as "%u", "%d" and "%f" print them; a crowded frame posts hundreds of them, so they
// are written without the formatter.
void setU(engine::Dictionary* d, const char* key, unsigned v)
{
    d->setString(key, std::to_string(v));
}

// Flags travel through here too, as "1" or "0", and enum values as their plain number.
void setI(engine::Dictionary* d, const char* key, int v)
{
    d->setString(key, std::to_string(v));
}

// Finite values are written in fixed notation, so 1.5 becomes "1.500000". Infinities and NaN take
// the formatter, so that their text stays what "%f" prints.
void setF(engine::Dictionary* d, const char* key, float v)
{
    if (!std::isfinite(v)) {
        d->setString(key, StringWithFormat("%f", double(v)));
        return;
    }
    // Six decimals, as "%f" gives them; a float's largest value takes 39 digits before the point.
    char text[64];
    // The longest text is a sign, 39 digits, the point and six decimals, 47 characters in all, so
    // 64 bytes are enough and the error code needs no test. to_chars writes no closing zero, hence
    // the string is built up to written.ptr.
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, double(v), std::chars_format::fixed, 6);
    d->setString(key, std::string(text, written.ptr));
}

void setS(engine::Dictionary* d, const char* key, const std::string& v)
{
    d->setString(key, v);
}

// The scheduler's target of the timers that end the game after a failed data check.
char s_data_check_end = 0;
// In seconds, counted from the failed check; the warning can be read in that time before the game
// exits.
constexpr float kDataCheckEndDelay = 2.5f;
// The result code whose text the data-check warning shows.
constexpr int kDataCheckMessageCode = 5;

// The wait-veil bit of floor changes.
constexpr unsigned kVeilFloorChange = 256;

// Items with drop rules of their own, and the function that unlocks the endless ticket.
constexpr unsigned kEndlessTicket = 610001;
// calItemIDWithDropSet counts each drop of this item on the player and, once the limit is reached,
// draws again for something else.
constexpr unsigned kRareDrop = 610006;
constexpr int kRareDropLimit = 4;
// While this function is locked, calItemIDWithDropSet rejects the endless ticket and draws again.
constexpr int kEndlessFunction = 9;

// The medicine ids the two bottles report to the effects.
constexpr unsigned kRedMedicine = 999997;
constexpr unsigned kBlueMedicine = 999998;

// After a revival the hero is safe from traps this long.
constexpr float kRevivalGrace = 5.0f;
// The veil over a change of floor or the way out of the tower waits at most this long.
constexpr float kFloorChangeCountdown = 60.0f;

// Names no player may take; the server adds its own list at start-up.
const char* const kBannedNames = "admin\n"
                                 "administrator\n"
                                 "gamemaster\n"
                                 "moderator\n"
                                 "system\n"
                                 "varizeri\n"
                                 "talix\n";

// The scripts go to ScriptMgr in this order. They are the same files as in the "script/code" group
// of DataCheck.cpp, which lists them in its own joining order; a script added only here would not
// be covered by the data check.
const char* const kRootScripts[] = {
    "script/uni/msgnumber.lua",
    "script/uni/colletion.lua",
    "script/uni/utils.lua",
    "script/common.lua",
    "script/define.lua",
    "script/formular.lua",
    "script/skill.lua",
    "script/monsterai.lua",
    "script/encounter.lua",
    "script/story.lua",
    "script/main.lua",
};

// Holds a unit for the length of a rule, so that a death that removes it from the floor and the
// registry cannot free it while the rule still reads it.
class UnitHold
{
public:
    // Takes one reference that the destructor gives back, so each way out of the rule's scope lets
    // the unit go.
    explicit UnitHold(Unit* unit)
        : _unit(unit)
    {
        engine::safeRetain(_unit);
    }
    ~UnitHold() { engine::safeRelease(_unit); }
    // A copied hold would release the unit twice for one retain, so copying is ruled out.
    UnitHold(const UnitHold&) = delete;
    UnitHold& operator=(const UnitHold&) = delete;

private:
    Unit* _unit;
};

} // namespace

// Creates the controller on the first call; the reference that comes with it is released in
// destroySingleton.
GameController* GameController::singleton()
{
    if (!s_controller)
        s_controller = new GameController();
    return s_controller;
}

void GameController::destroySingleton()
{
    if (!s_controller)
        return;
    // The static pointer is cleared before the release, so it does not point to a controller that
    // is being destroyed. A singleton() call from here on builds a new one.
    GameController* controller = s_controller;
    s_controller = nullptr;
    // The bus holds the controller while it receives: it lets go first, so that the controller
    // goes now, while the managers its clean-up reaches are still there.
    MsgCenter::singleton()->removeReceiver(controller);
    controller->release();
}

// The day check starts from the present time, so the first update sees a new day only if one has
// begun since.
GameController::GameController()
    : _last_update_time(int64_t(engine::wallClockSeconds()))
    , _fang_chen_mi_timer(new MyTimer(true))
{
}

// The fang_chen_mi timer is made once in the constructor and released here, not in cleanup, so it
// lives on from one init to the next.
GameController::~GameController()
{
    cleanup();
    _fang_chen_mi_timer->release();
}

// Ranks run from 0 to 2. An empty name marks a place that nobody holds and gives null, as a rank
// outside the range does. The pointer leads into the controller's own array, so it is not the
// caller's to release.
const TopRole* GameController::getTopRole(int rank) const
{
    if (rank < 0 || rank > 2 || _top_roles[rank].name.empty())
        return nullptr;
    return &_top_roles[rank];
}

// Looks the name up in the message table at each post and hands the number to the bus. The payload
// may be left out for messages that carry no values.
void GameController::post(const char* name, engine::Ref* payload)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
}

// Functions are counted modulo 64: function 64 is bit 0.
bool GameController::isFunctionUnlocked(int function) const
{
    // Function 9 tests bit 9, and 73 shares it since 73 % 64 is 9. The unsigned cast keeps the
    // shift in range for negative numbers too: -1 becomes 4294967295, which gives bit 63.
    return (_function_unlocks >> (unsigned(function) % 64u)) & 1u;
}

void GameController::setFunctionUnlock(int function, bool on)
{
    // The one is 64 bits wide because a shifted 32-bit int could not reach the upper half of the
    // mask.
    const uint64_t bit = uint64_t(1) << (unsigned(function) % 64u);
    if (on)
        _function_unlocks |= bit;
    else
        _function_unlocks &= ~bit;
}

// ---- battle pass ------------------------------------------------------------------------------

int GameController::feedbackBPTaskReward(unsigned taskID)
{
    // Without a battle pass the task is null too, so both cases give 2, as does a task without its
    // template.
    BPDailyTask* task = _battle_pass ? _battle_pass->getTaskWithID(taskID) : nullptr;
    if (!task || !task->getTemplate())
        return 2;
    // 212 means that the goal is not reached yet and 213 that the reward was already taken;
    // feedbackObtainTaskReward uses the same two codes.
    if (!task->isFinished())
        return 212;
    if (task->getState() != 0)
        return 213;
    // The score is read before finishTask, so the task is not touched again once it has been
    // marked.
    const int score = task->getTemplate()->_score;
    _battle_pass->finishTask(taskID);
    _battle_pass->addScore(score);
    return 0;
}

// Claims the finished tasks whose reward is still open, and returns 0 even when there are none or
// there is no battle pass.
int GameController::feedbackBPTaskBatchRewards()
{
    if (!_battle_pass)
        return 0;
    // The claims are gathered as id and score before any is carried out, so the tasks do not
    // change while the list is being walked. Two open tasks worth 10 and 20 give two entries and
    // then two addScore calls.
    std::vector<std::pair<unsigned, int>> claims;
    _battle_pass->forEachCurrentTask([&claims](BPDailyTask* task) {
        if (task->isFinished() && task->getState() == 0)
            claims.emplace_back(task->getTemplate()->getID(), task->getTemplate()->_score);
        // True keeps the walk going to the next task.
        return true;
    });
    for (const auto& claim : claims) {
        _battle_pass->finishTask(claim.first);
        _battle_pass->addScore(claim.second);
    }
    return 0;
}

// ---- relays of the screens -------------------------------------------------------------------

void GameController::feedbackEscape()
{
    post("C_ESCAPE_BATTLE");
}

void GameController::feedbackQTEEnd(int r)
{
    engine::Dictionary* d = newPayload();
    setI(d, "r", r);
    post("C_QTE_END", d);
}

void GameController::feedbackCleanPackageEnd(bool get)
{
    engine::Dictionary* d = newPayload();
    setI(d, "get", get ? 1 : 0);
    post("C_END_CLEAN_PACK", d);
}

// The three animation relays name the unit by index key and repeat the state they were given, so
// that a receiver can match the report with the unit's present state.
void GameController::feedbackUnitAnimationStart(unsigned ik, int state)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    setI(d, "state", state);
    post("C_UNIT_ANIM_START", d);
}

void GameController::feedbackUnitAnimationComplete(unsigned ik, int state, int loops)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    setI(d, "state", state);
    setI(d, "loopc", loops);
    post("C_UNIT_ANIM_COMPLETE", d);
}

// The whole number, the fraction and the text are all posted whatever the event is, so the
// receiver picks the one it needs by the event's name.
void GameController::feedbackUnitAnimationEvent(
    unsigned ik, int state, const std::string& name, int intValue, float floatValue, const std::string& stringValue)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    setI(d, "state", state);
    setS(d, "name", name);
    setI(d, "int_val", intValue);
    setF(d, "flt_val", floatValue);
    setS(d, "str_val", stringValue);
    post("C_UNIT_ANIM_EVENT", d);
}

// ---- client messages ------------------------------------------------------------------------

void GameController::notifyPlayerAssetChange()
{
    // A bare signal: no values go along, so receivers read the present figures from the player
    // themselves.
    post("C_PLAYER_ASSET_CHANGE");
}

void GameController::notifyPlayerAttribChange()
{
    post("C_PLAYER_ATTRIB_CHANGE");
}

void GameController::notifyPackageChange()
{
    post("C_PACKAGE_CHANGE");
}

void GameController::notifyOwnPetChange()
{
    post("C_OWN_PET_CHANGE");
}

void GameController::notifyPetAttribChange(unsigned petID)
{
    engine::Dictionary* d = newPayload();
    setU(d, "id", petID);
    post("C_PET_ATTRIB_CHANGE", d);
}

// hitPoints is what the target has left after the blow. The rules in this class apply the damage
// first and then report it, including a total of 0.
void GameController::notifyDamage(
    unsigned ik, DamageMode mode, DamageType type, int total, int hitPoints, bool critical, bool protect)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    setI(d, "mode", int(mode));
    setI(d, "type", int(type));
    setI(d, "d", total);
    setI(d, "hp", hitPoints);
    setI(d, "crit", critical ? 1 : 0);
    setI(d, "prot", protect ? 1 : 0);
    post("C_UNIT_DAMAGE", d);
}

// The gains are what was really added, not what was asked for, and the totals are those after the
// recovery.
void GameController::notifyRecover(
    unsigned ik, DamageMode mode, int hitPointsGained, int hitPoints, int manaGained, int mana)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    setI(d, "mode", int(mode));
    setI(d, "rhp", hitPointsGained);
    setI(d, "hp", hitPoints);
    setI(d, "rmp", manaGained);
    setI(d, "mp", mana);
    post("C_UNIT_RECOVER", d);
}

void GameController::notifyGlobalEffect(int t, engine::Ref* par)
{
    engine::Dictionary* d = newPayload();
    setI(d, "t", t);
    // The parameter is put in only when given, so a receiver has to allow for its absence.
    if (par)
        d->setObject(par, "par");
    post("C_GLOBAL_EFFECT", d);
}

// The move itself is left to the message's receivers; from only tells them where the request came
// from.
void GameController::gotoCamp(const std::string& from)
{
    engine::Dictionary* d = newPayload();
    setS(d, "from", from);
    post("C_GOTO_CAMP", d);
}

void GameController::gotoLobby(const std::string& from)
{
    engine::Dictionary* d = newPayload();
    setS(d, "from", from);
    post("C_GOTO_LOBBY", d);
}

void GameController::notifyUnitChangeState(unsigned ik, bool loop, float rate)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    setI(d, "loop", loop ? 1 : 0);
    setF(d, "rate", rate);
    post("C_UNIT_CHANGE_STATE", d);
}

void GameController::notifyUnitChangeAttrib(unsigned ik)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    post("C_UNIT_CHANGE_ATTR", d);
}

// The striker is posted as ik1 and the victim as ik2. Damage is split by type, with the physical
// share under base_dam. victimHP comes from the caller and is not read from the unit here.
void GameController::notifyAttackHit(
    unsigned strikerIK, unsigned victimIK, Direction dir, int victimHP, const DamageInfo& blow, bool protect)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik1", strikerIK);
    setU(d, "ik2", victimIK);
    setI(d, "hit", blow.hit ? 1 : 0);
    setI(d, "base_dam", blow.damage[DAMAGE_PHYSICAL]);
    setI(d, "fire_dam", blow.damage[DAMAGE_FIRE]);
    setI(d, "cold_dam", blow.damage[DAMAGE_COLD]);
    setI(d, "light_dam", blow.damage[DAMAGE_LIGHT]);
    setI(d, "poison_dam", blow.damage[DAMAGE_POISON]);
    setI(d, "critical", blow.critical ? 1 : 0);
    setI(d, "protect", protect ? 1 : 0);
    setI(d, "hp", victimHP);
    setI(d, "atk_dir", int(dir));
    post("C_ATTACK_HIT", d);
}

void GameController::notifySwitchMapObject(unsigned objectIK, bool broken)
{
    engine::Dictionary* d = newPayload();
    setU(d, "obj_ik", objectIK);
    setI(d, "broken", broken ? 1 : 0);
    post("C_SWITCH_MAP_OBJECT", d);
}

void GameController::notifyLevelUp(int oldLevel, int newLevel)
{
    engine::Dictionary* d = newPayload();
    setI(d, "old", oldLevel);
    setI(d, "new", newLevel);
    post("C_PLAYER_LEVEL_UP", d);
}

void GameController::notifyObtainBaseAsset(int exp, int gold, int diamond)
{
    engine::Dictionary* d = newPayload();
    setI(d, "exp", exp);
    setI(d, "gold", gold);
    setI(d, "diamond", diamond);
    post("C_OBTAIN_BASE_ASSET", d);
}

void GameController::notifyObtainBottle(BottleType kind, unsigned sourceIK)
{
    engine::Dictionary* d = newPayload();
    setI(d, "bt", int(kind));
    setU(d, "src_ik", sourceIK);
    post("C_OBTAIN_BOTTLE", d);
}

void GameController::notifyEnterBattle(unsigned targetIK)
{
    engine::Dictionary* d = newPayload();
    setU(d, "tik", targetIK);
    post("C_ENTER_BATTLE", d);
}

// Carries a template ID, rank and level instead of an index key, so receivers do not depend on the
// unit still being in the registry.
void GameController::notifyLeaveBattle(unsigned templateID, int rank, int level, BattleResult result)
{
    engine::Dictionary* d = newPayload();
    setU(d, "emid", templateID);
    setI(d, "emrank", rank);
    setI(d, "emlv", level);
    setI(d, "ret", int(result));
    post("C_LEAVE_BATTLE", d);
}

void GameController::notifyTaskChange()
{
    post("C_TASK_CHANGE");
}

void GameController::notifyTaskReward(int index)
{
    engine::Dictionary* d = newPayload();
    setI(d, "i", index);
    post("C_TASK_REWARD", d);
}

void GameController::notifyAskReturn(unsigned ik)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    post("C_ASK_RETURN", d);
}

// The source is 0 when no entity gave the power, as after a revival.
void GameController::notifyAddReturnPower(int n, unsigned sourceIK)
{
    engine::Dictionary* d = newPayload();
    setI(d, "n", n);
    setU(d, "src", sourceIK);
    post("C_ADD_RETURN_POWER", d);
}

void GameController::notifyAddEndlessScore(int n, unsigned sourceIK)
{
    engine::Dictionary* d = newPayload();
    setI(d, "n", n);
    setU(d, "src", sourceIK);
    post("C_ADD_ENDLESS_SCORE", d);
}

// The list of names ends with a null pointer, and its entries become anim0, anim1 and so on. For {
// "idle", "wave", nullptr } the payload holds anim0 and anim1; a null list posts the npc alone.
void GameController::notifyCampNpcAnimations(const std::string& npc, const char* const* names)
{
    engine::Dictionary* d = newPayload();
    setS(d, "npc", npc);
    for (int i = 0; names && names[i]; ++i)
        d->setString(StringWithFormat("anim%d", i), names[i]);
    post("C_CAMP_NPC_ANIM", d);
}

void GameController::notifyLearnSkill(unsigned skillID)
{
    engine::Dictionary* d = newPayload();
    setU(d, "sid", skillID);
    post("C_LEARN_SKILL", d);
}

void GameController::notifyUpgradeSkill(unsigned skillID)
{
    engine::Dictionary* d = newPayload();
    setU(d, "sid", skillID);
    post("C_UPGRADE_SKILL", d);
}

// The kind of change picks the message name, so a receiver of additions does not have to sort out
// removals.
void GameController::notifyAbnormalStatus(unsigned ik, AbnormalStatus status, bool added, int count)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    setI(d, "s", int(status));
    setI(d, "val", count);
    post(added ? "C_UNIT_ADD_ABNORMAL" : "C_UNIT_REMOVE_ABNORMAL", d);
}

void GameController::notifyBodyEffect(
    const std::string& effect, unsigned ik, const std::string& slot, const std::string& key)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    setS(d, "eff", effect);
    setS(d, "slot", slot);
    setS(d, "key", key);
    post("C_SKILL_BODY_EFFECT", d);
}

void GameController::notifySceneEffect(
    const std::string& effect, const std::string& root, unsigned positionIK, const std::string& positionSlot)
{
    engine::Dictionary* d = newPayload();
    setS(d, "eff", effect);
    setS(d, "root", root);
    setU(d, "pos_ik", positionIK);
    setS(d, "pos_slot", positionSlot);
    post("C_SKILL_SCENE_EFFECT", d);
}

// Each end of the flight is a pair of index key and slot name. The duration goes out as text with
// six decimals.
void GameController::notifyFlyEffect(int mode, int track, int direction, const std::string& effect, unsigned sourceIK,
    const std::string& sourceSlot, unsigned targetIK, const std::string& targetSlot, float duration)
{
    engine::Dictionary* d = newPayload();
    setI(d, "mode", mode);
    setI(d, "track", track);
    setI(d, "dir", direction);
    setS(d, "eff", effect);
    setU(d, "src_ik", sourceIK);
    setU(d, "tgt_ik", targetIK);
    setS(d, "src_slot", sourceSlot);
    setS(d, "tgt_slot", targetSlot);
    setF(d, "dur", duration);
    post("C_SKILL_FLY_EFFECT", d);
}

void GameController::notifyHeroVisible(bool visible, bool ae)
{
    engine::Dictionary* d = newPayload();
    setI(d, "vis", visible ? 1 : 0);
    setI(d, "ae", ae ? 1 : 0);
    post("C_HERO_VISIBLE", d);
}

void GameController::notifyAddMapObject(unsigned ik)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    post("C_ADD_MAP_OBJECT", d);
}

void GameController::notifyEquipmentChange(bool changed)
{
    engine::Dictionary* d = newPayload();
    setU(d, "ik", playerIndexKey());
    setI(d, "change", changed ? 1 : 0);
    post("C_EQUIPMENT_CHANGE", d);
}

// Sends the exact position together with the tile it falls on, so that receivers need not work out
// the tile again.
void GameController::notifyUnitMove(unsigned ik, const engine::Vec2& position)
{
    const TileCoord tile = GameMap::calTileWithPosition(position);
    engine::Dictionary* d = newPayload();
    // The five keys below are known in advance, so their space is asked for once.
    d->reserve(5);
    setU(d, "ik", ik);
    setF(d, "x", position.x);
    setF(d, "y", position.y);
    setI(d, "col", tile.col);
    setI(d, "row", tile.row);
    post("C_UNIT_MOVE", d);
}

void GameController::notifyOpenMapBox(unsigned objectIK, unsigned itemIK, int num)
{
    engine::Dictionary* d = newPayload();
    setU(d, "obj_ik", objectIK);
    setU(d, "item_ik", itemIK);
    setI(d, "num", num);
    // obj_param is left out when the key leads to no map object, so a receiver cannot count on it.
    if (auto* object = EntityMgr::singleton()->getEntity<MapObject>(objectIK))
        setI(d, "obj_param", object->getParam());
    post("C_OPEN_MAP_BOX", d);
}

// Coming near marks the map as passed, and moving away does not take the mark back. The message
// goes out in both cases.
void GameController::notifyPassTrans(bool near)
{
    if (near && _game_map)
        _game_map->setPassed(true);
    engine::Dictionary* d = newPayload();
    setI(d, "near", near ? 1 : 0);
    post("C_PASS_TRANS", d);
}

// A missing source is posted as 0, while a missing item ends the call without a message.
void GameController::notifyObtainItem(Item* item, Entity* source)
{
    MYLIB_CHECK_RETURN_VOID(item);
    engine::Dictionary* d = newPayload();
    setU(d, "ik", item->getIndexKey());
    setU(d, "src", source ? source->getIndexKey() : 0u);
    post("C_OBTAIN_ITEM", d);
}

void GameController::notifyObtainAsset(const GameAsset& asset)
{
    engine::Dictionary* d = newPayload();
    d->setObject(ResMgr::genDictionaryWithAsset(asset), "ga");
    post("C_OBTAIN_ASSET", d);
}

// The whole batch travels in one message as a list; an empty batch posts nothing.
void GameController::notifyObtainAssets(const std::vector<GameAsset>& assets)
{
    if (assets.empty())
        return;
    engine::Array* list = engine::Array::create();
    for (const GameAsset& asset : assets)
        list->addObject(ResMgr::genDictionaryWithAsset(asset));
    engine::Dictionary* d = newPayload();
    d->setObject(list, "as");
    post("C_OBTAIN_ASSETS", d);
}

// The rate is read from the unit at the time of posting, so a caller has to change the rate first
// and notify afterwards. A key that leads to no unit posts nothing.
void GameController::notifyUnitActionRate(unsigned ik)
{
    Unit* unit = EntityMgr::singleton()->getEntity<Unit>(ik);
    MYLIB_CHECK_RETURN_VOID(unit);
    engine::Dictionary* d = newPayload();
    setU(d, "ik", ik);
    setF(d, "rate", unit->getFinActionRate());
    post("C_UNIT_ACTION_RATE", d);
}

// ---- lifecycle --------------------------------------------------------------------------------

void GameController::init()
{
    // A mismatch does not stop init: checkDataFiles bars saving and books the exit, and the steps
    // below still run.
    for (const DataFileGroup& group : shippedDataGroups())
        checkDataFiles(group.files, group.codeFile);
    initTemplates();
    MYLIB_CHECK_LOG(ResMgr::singleton()->init());
    GamePlugin::singleton()->initPlugins();

    std::vector<std::string> roots;
    for (const char* name : kRootScripts) {
        // A file that is not found keeps its name, so that its load names what is missing.
        const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(name);
        roots.push_back(path.empty() ? name : path);
    }
    ScriptMgr::singleton()->setRootFile(roots);
    ScriptMgr::singleton()->start();

    // Cleared first, so that a second init starts again from the built-in names alone.
    _name_filter.Reset();
    _name_filter.LoadFromString(kBannedNames);
    GameSession::singleton()->sendIllegalWords();

    // The player, map, shop and battle pass are built before registerHandlers, so that a reply
    // finds them in place.
    createPlayer();
    // A second init without a cleanup in between must not lose what it replaces.
    engine::safeRelease(_game_map);
    _game_map = new GameMap();
    engine::safeRelease(_shop);
    _shop = new Shop();
    // A battle pass left from an earlier init needs its own cleanup before the release, which the
    // map and the shop do not.
    if (_battle_pass) {
        _battle_pass->cleanup();
        _battle_pass->release();
    }
    _battle_pass = new BattlePass();
    _battle_pass->init();
    _shop->updateAllGoods();
    _shop->updateRecastPool(false);
    registerHandlers();
}

void GameController::registerHandlers()
{
    // Ties a handler to a message name. The number is looked up at registration, so a new message
    // needs an entry in the table below and a number in the message table.
    struct Handler {
        const char* name;
        MsgHandler handler;
    };
    static const Handler kHandlers[] = {
        { "S_FANGCHENMI", msg_selector(GameController::msg_S_FANGCHENMI) },
        { "S_ENTER_GAME", msg_selector(GameController::msg_S_ENTER_GAME) },
        { "S_RETURN_GAME", msg_selector(GameController::msg_S_RETURN_GAME) },
        { "S_GET_MAIL_GIFT", msg_selector(GameController::msg_S_GET_MAIL_GIFT) },
        { "S_UPDATE_GIFT", msg_selector(GameController::msg_S_UPDATE_GIFT) },
        { "C_FORCE_RETURN_CITY", msg_selector(GameController::msg_C_FORCE_RETURN_CITY) },
        { "S_CHECK_LIST", msg_selector(GameController::msg_S_CHECK_LIST) },
        { "S_SEVEN_SIGN", msg_selector(GameController::msg_S_SEVEN_SIGN) },
        { "S_BUFF_LIST", msg_selector(GameController::msg_S_BUFF_LIST) },
        { "S_TOP_ROLES", msg_selector(GameController::msg_S_TOP_ROLES) },
        { "S_ILLEGAL_WORDS", msg_selector(GameController::msg_S_ILLEGAL_WORDS) },
        { "S_ROLE_SAVE_DOWN", msg_selector(GameController::msg_S_ROLE_SAVE_DOWN) },
        { "S_EL_REWARD_GET", msg_selector(GameController::msg_S_EL_REWARD_GET) },
        { "S_FINISH_ENDLESS", msg_selector(GameController::msg_S_FINISH_ENDLESS) },
        { "S_UNLOCK_PACKAGE", msg_selector(GameController::msg_S_UNLOCK_PACKAGE) },
        { "S_INTENSIFY_EQUIP", msg_selector(GameController::msg_S_INTENSIFY_EQUIP) },
        { "S_REMOULD_EQUIP", msg_selector(GameController::msg_S_REMOULD_EQUIP) },
        { "S_BP_REWARD_GET", msg_selector(GameController::msg_S_BP_REWARD_GET) },
        { "S_BP_REWARD_BATCH_GET", msg_selector(GameController::msg_S_BP_REWARD_BATCH_GET) },
        { "S_POWER_FULL", msg_selector(GameController::msg_S_POWER_FULL) },
        { "S_EXCHANGE_CODE", msg_selector(GameController::msg_S_EXCHANGE_CODE) },
        { "S_EXCHANGE_INFO", msg_selector(GameController::msg_S_EXCHANGE_INFO) },
        { "C_PACKAGE_CHANGE", msg_selector(GameController::msg_C_PACKAGE_CHANGE) },
    };
    MsgCenter* center = MsgCenter::singleton();
    // Registered once, however often the state is built.
    center->removeReceiver(this);
    for (const Handler& h : kHandlers) {
        const unsigned number = MsgMap::singleton()->getMsgNumber(h.name);
        if (number == 0) {
            // Under 0 the handler would never hear its message: the message table lacks the name.
            OutputString(OUTPUT_ERROR, 12, "message '%s' has no number: its handler is not registered", h.name);
            continue;
        }
        center->addReceiver(number, this, h.handler);
    }
}

// Does nothing when the group matches. Otherwise the game keeps running for a short while, with
// saving barred, a warning on the screen and its end already booked.
void GameController::checkDataFiles(const std::vector<std::string>& files, const std::string& codeFile)
{
    if (dataFilesMatchCode(files, codeFile))
        return;
    OutputString(OUTPUT_ERROR, 12, "data files do not match '%s'", codeFile.c_str());
    // Saving is barred at once, since the game goes on with the mismatched files until the timer
    // ends it.
    setNoSave(true);
    // newIncID makes the timer's name new each time, so two groups that fail give two timers
    // instead of one name used twice.
    engine::Director::getInstance()->getScheduler()->scheduleOnce([](float) { GamePlugin::singleton()->exitApp(); },
        &s_data_check_end, kDataCheckEndDelay, StringWithFormat("data check %u", newIncID()));
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    engine::messageBox(strings->getStringWithCode(kDataCheckMessageCode), strings->getString("warning"));
}

// Starts from an empty template registry, so reading the tables a second time leaves no templates
// of the first.
void GameController::initTemplates()
{
    EntityMgr* mgr = EntityMgr::singleton();
    mgr->clearAllTemplates();
    mgr->initTemplatesWithFile<HeroTemplate>("data/exp.csv", nullptr);
    mgr->initTemplatesWithFile<MonsterStatTemplate>("data/monsterstats.csv", nullptr);
    mgr->initTemplatesWithFile<MonsterTemplate>("data/monster.csv", nullptr);
    mgr->initTemplatesWithFile<EquipEffectTemplate>("data/properties.csv", nullptr);
    mgr->initTemplatesWithFile<MapTemplate>("data/map.csv", nullptr);
    mgr->initTemplatesWithFile<DropTemplate>("data/drop.csv", nullptr);
    mgr->initTemplatesWithFile<GoodsTemplate>("data/shop.csv", nullptr);
    mgr->initTemplatesWithFile<SkillTemplate>("data/skill.csv", nullptr);
    mgr->initTemplatesWithFile<TrapTemplate>("data/trap.csv", nullptr);
    mgr->initTemplatesWithFile<RecipeTemplate>("data/recipe.csv", nullptr);
    mgr->initTemplatesWithFile<DiaryTemplate>("data/diary.csv", nullptr);
    mgr->initTemplatesWithFile<PetTemplate>("data/henchman.csv", nullptr);
    mgr->initTemplatesWithFile<PetStatTemplate>("data/henchmanstats.csv", nullptr);
    mgr->initTemplatesWithFile<BPTaskTemplate>("data/bptask.csv", nullptr);
    // Equipment and consumables are also entered under "ItemTemplate", so an item's template can
    // be found without knowing which of the two tables it came from.
    mgr->initTemplatesWithFile<EquipmentTemplate>(
        "data/equip.csv", [mgr](EquipmentTemplate* temp) { mgr->addTemplate("ItemTemplate", temp); });
    mgr->initTemplatesWithFile<ConsumableTemplate>(
        "data/item.csv", [mgr](ConsumableTemplate* temp) { mgr->addTemplate("ItemTemplate", temp); });
    // Linking the maps and setting up the skill and recipe managers come after the last table,
    // when the templates are all loaded.
    MapTemplate::connectMaps();
    SkillMgr::singleton()->init();
    RecipeMgr::singleton()->init();
}

void GameController::update(float dt)
{
    const int64_t now = int64_t(engine::wallClockSeconds());
    // The local day of the year is compared, not the time elapsed: an update at 23:59:59 and the
    // next at 00:00:01 start a new day after two seconds, while ten hours within one day do not.
    const std::tm last = engine::localTime(_last_update_time);
    const std::tm today = engine::localTime(now);
    if (last.tm_yday != today.tm_yday && _my_player)
        onNewDay();
    // Moved on at each call, with or without a player, so one midnight gives at most one onNewDay.
    _last_update_time = now;

    _fang_chen_mi_timer->update(dt);
    // Entities are updated before the map and the scripts, so those two work with the entity state
    // of this same call.
    EntityMgr::singleton()->update(dt);
    if (_game_map)
        _game_map->update(dt);
    ScriptMgr::singleton()->update(dt);
}

// Messages to the controller stop first, then the scripts and plugins end, then the entities and
// the map go, and the templates last. The destructor runs this too, so it can meet a controller
// whose init never ran or that was already cleaned up.
void GameController::cleanup()
{
    cleanupCheckMessages(true);
    _waiting_rewards.clear();
    MsgCenter::singleton()->removeReceiver(this);
    ScriptMgr::singleton()->end();
    ResMgr::singleton()->cleanup();
    GamePlugin::singleton()->cleanup();
    EntityMgr::singleton()->clearAllEntities();
    // The player is one of the registry's entities and goes with them, so this pointer would be
    // left dangling if it were not cleared here.
    _my_player = nullptr;
    engine::safeRelease(_game_map);
    if (_battle_pass) {
        _battle_pass->cleanup();
        engine::safeRelease(_battle_pass);
    }
    engine::safeRelease(_shop);
    // Entities, the map and the battle-pass tasks hand out pointers to templates, so the templates
    // have to outlast them.
    EntityMgr::singleton()->clearAllTemplates();
}

// Needs the tower screen as well as an endless map, so a map object that is still there outside
// the tower does not count.
bool GameController::isInEndlessMap() const
{
    return isInTower() && _game_map && _game_map->getTemplate() && _game_map->getTemplate()->isEndlessMap();
}

// The hero counts as inside for as long as a managed node named "tower" exists; no separate flag
// has to be kept in step.
bool GameController::isInTower() const
{
    return ViewNode::getManagedNode("tower") != nullptr;
}

// In the tower drops follow the level of the map, elsewhere the player's max level. Without a
// player the answer is 1, even in the tower.
int GameController::getItemDropLevel() const
{
    if (!_my_player)
        return 1;
    if (isInTower() && _game_map)
        return _game_map->getMapLevel();
    return playerMaxLevel();
}

// ---- combat rules -----------------------------------------------------------------------------

void GameController::dealKillUnit(unsigned killerIK, unsigned victimIK, KillMode mode)
{
    // Both units are looked up before anything runs, and a key that leads nowhere ends the call
    // quietly. finishAreaKill counts on that for a victim that is already gone.
    Unit* killer = EntityMgr::singleton()->getEntity<Unit>(killerIK);
    Unit* victim = EntityMgr::singleton()->getEntity<Unit>(victimIK);
    if (!killer || !victim)
        return;
    UnitHold holdKiller(killer);
    UnitHold holdVictim(victim);
    // The count taken before the kill tells the kill that emptied the floor from one on a floor
    // that had no monsters: 1 then 0 posts the message, 0 then 0 does not.
    const int monstersBefore = _game_map ? _game_map->getMonsterCount() : 0;
    // The killer's hooks run before die, so they can still read the victim as it was.
    killer->onKillUnit(victim, mode);
    killer->onKillEnemy(victim, mode);
    victim->die();
    if (monstersBefore >= 1 && _game_map && _game_map->getMonsterCount() == 0) {
        post("C_ALL_MONSTER_KILLED");
        MapTemplate* temp = _game_map->getTemplate();
        // Clearing a boss floor opens the next one: floor 10 lifts the player's max floor to 11,
        // and a higher value already reached stays.
        if (temp && temp->isBossMap())
            raisePlayerMaxFloor(temp->getFloor() + 1);
    }
}

// Works out a blow, applies it and reports it, in that order. A death is only announced here,
// through C_DEATH_CLEARING; die is not called, unlike in dealKillUnit.
void GameController::dealDamageUnit(unsigned skillID, unsigned sourceIK, unsigned targetIK, DamageMode mode,
    DamageType type, int amount, bool criticalRequest, bool thirdFlag, bool passOn)
{
    Unit* source = EntityMgr::singleton()->getEntity<Unit>(sourceIK);
    Unit* target = EntityMgr::singleton()->getEntity<Unit>(targetIK);
    MYLIB_CHECK_RETURN_VOID(source && target);
    UnitHold holdSource(source);
    UnitHold holdTarget(target);
    DamageInfo hit = source->calSkillDamage(target, skillID, mode, type, amount, criticalRequest, thirdFlag);
    bool protect = false;
    target->beDamaging(hit, &protect);
    // The total is taken after beDamaging has run, and this one figure goes to beHurt, the message
    // and the target's hook.
    const int damage = hit.total();
    if (damage != 0)
        target->beHurt(mode, damage);
    // Posted for a total of 0 too, so receivers also hear of blows that did no harm.
    notifyDamage(target->getIndexKey(), mode, type, damage, target->getCurHP(), hit.critical, protect);
    // With passOn false the target's hook is left out, which lets a reaction deal damage without
    // setting off another reaction.
    if (passOn && damage > 0)
        target->onDamagedByEnemy(source, hit, damage);
    if (source->isDead() || target->isDead())
        post("C_DEATH_CLEARING");
}

// Hurts a unit without an attacker: the amount goes in as given, with no calSkillDamage, no
// beDamaging and no hook for the unit. The message therefore reports protect as false.
void GameController::dealHurtUnit(DamageMode mode, DamageType type, Unit* unit, int amount, bool critical)
{
    MYLIB_CHECK_RETURN_VOID(unit);
    UnitHold hold(unit);
    DamageInfo hit;
    hit.mode = mode;
    hit.type = type;
    hit.hit = true;
    hit.critical = critical;
    hit.setAmount(type, amount);
    const int damage = hit.total();
    if (damage != 0)
        unit->beHurt(mode, damage);
    notifyDamage(unit->getIndexKey(), mode, type, damage, unit->getCurHP(), critical, false);
    if (unit->isDead())
        post("C_DEATH_CLEARING");
}

// Due is what calRecover makes of the requested amount, and gained is what the unit really took.
// If 50 are due and recoverHP returns 0, no message goes out for it, yet with passOn the hook
// still hears of 0 gained and 50 due.
void GameController::dealRecoverUnit(Unit* unit, DamageMode mode, int hitPoints, int mana, bool passOn)
{
    MYLIB_CHECK_RETURN_VOID(unit);
    UnitHold hold(unit);
    // Both amounts are worked out before either is applied, so the health gained cannot influence
    // the mana due.
    const int hpDue = unit->calRecover(mode, ATTRIB_MAX_HP, hitPoints);
    const int mpDue = unit->calRecover(mode, ATTRIB_MAX_MP, mana);
    const int hpGained = unit->recoverHP(hpDue);
    const int mpGained = unit->recoverMP(mpDue);
    if (hpGained > 0 || mpGained > 0) {
        notifyRecover(unit->getIndexKey(), mode, hpGained, unit->getCurHP(), mpGained, unit->getCurMP());
        notifyPlayerAttribChange();
    }
    if (!passOn)
        return;
    if (hpDue > 0)
        unit->onRecovered(mode, ATTRIB_MAX_HP, hpGained, hpDue);
    if (mpDue > 0)
        unit->onRecovered(mode, ATTRIB_MAX_MP, mpGained, mpDue);
}

// Starts the effect and the veil now and leaves the killing to finishAreaKill, 0.45 seconds later.
void GameController::dealAreaKill()
{
    auto* timer = new MyTimer(false);
    // The callback uses this, so the extra reference keeps the controller alive until the callback
    // gives it back.
    retain();
    timer->initWithDelayOneShot(0.45f, [this, timer] {
        finishAreaKill();
        timer->release();
        release();
    });
    notifyGlobalEffect(2);
    Veil::singleton()->setEnabled(true, kVeilFloorChange, -1.0f, true);
}

// Covers 15 rows by 9 columns around the hero, leaves out the hero's own tile and tiles off the
// map, and kills the monsters of rank 3 or lower through dealKillUnit.
void GameController::finishAreaKill()
{
    // The veil is lifted before the early return; otherwise it would stay up when the hero or the
    // map has gone during the delay.
    Veil::singleton()->setEnabled(false, kVeilFloorChange, 60.0f, false);
    Unit* hero = playerUnit();
    if (!hero || !_game_map)
        return;
    const TileCoord centre = hero->getTilePosition();
    // Victims are gathered first and killed afterwards, so no death changes the tiles while they
    // are being read. Index keys are kept instead of pointers because one kill may remove a victim
    // further down the list.
    std::vector<std::pair<int, unsigned>> victims; // rank, index key
    for (int row = centre.row - 7; row <= centre.row + 7; ++row) {
        for (int col = centre.col - 4; col <= centre.col + 4; ++col) {
            if ((col == centre.col && row == centre.row) || !GameMap::isInside(col, row))
                continue;
            // An empty tile has occupant 0, and monsterRank refuses an occupant that is not a
            // monster, so other units on these tiles are spared.
            const unsigned occupant = _game_map->getTile(col, row).occupant;
            int rank = 0;
            if (occupant != 0 && monsterRank(occupant, &rank) && rank <= 3)
                victims.emplace_back(rank, occupant);
        }
    }
    // Highest rank first; the stable sort keeps the scan order, row by row, among equals. Ranks
    // found as 1, 3, 2, 3 are killed as 3, 3, 2, 1.
    std::stable_sort(victims.begin(), victims.end(),
        [](const std::pair<int, unsigned>& a, const std::pair<int, unsigned>& b) { return a.first > b.first; });
    const unsigned heroIK = hero->getIndexKey();
    for (const auto& victim : victims)
        dealKillUnit(heroIK, victim.second, KillMode::DIRECT);
}

// Ends the run and returns 0, or refuses with 2 when the state is not built, 229 during a fight
// and 132 when the player asks without enough return power. The other ways out are not tested for
// power.
int GameController::dealReturnCity(ReturnWay way)
{
    MYLIB_CHECK_RETURN(_my_player && _game_map && _shop && _battle_pass, 2);
    MyPlayer* hero = _my_player;
    if (hero->isInFighting())
        return 229;
    if (way == RETURN_WAY_PLAYER && hero->getReturnPower() < PLAYER_RETURN_POWER_CAP)
        return 132;
    // The map ID and the endless flag are read now because they depend on the tower, which
    // deleteTower takes down further on. The ID is 0 for a map without a template.
    const MapTemplate* floor = _game_map->getTemplate();
    const unsigned mapID = floor ? floor->getID() : 0;
    const bool endless = isInEndlessMap();
    hero->onLeaveTower(way, endless);
    // The return itself goes to the asset-change log: an asset of no type, counted once.
    auto logReturn = [](AssetOpType reason) { GameStat::singleton()->changeAsset(reason, ASSET_NONE, 0, 1, 0); };
    // These ways count as a finished run and the others as a failed one. The endless test comes
    // first, so an endless run is treated as neither, whatever its way.
    const bool success = way == RETURN_WAY_PLAYER || way == RETURN_WAY_FORCED || way == RETURN_WAY_NEXT_TOWER;
    if (endless) {
        // For an endless run this method makes only the log entry: the restocking, the save and
        // deleteTower belong to the other branches.
        logReturn(ASSET_OP_RETURN_TOWN);
    } else if (success) {
        const int level = playerMaxLevel();
        // A finished run restocks both storages for the player's max level. The save follows once
        // the goods and the recasts are renewed, and the tower is deleted after it.
        _shop->getStorage(SHOP_STORAGE_MAIN)->updateGoods(SHOP_STORAGE_MAIN, level);
        _shop->getStorage(SHOP_STORAGE_CAMP)->updateGoods(SHOP_STORAGE_CAMP, level);
        _shop->resetRecastCount();
        _shop->updateRecastPool(false);
        saveGame();
        GameStat::singleton()->onPassMap(mapID);
        logReturn(ASSET_OP_RETURN_TOWN);
        _battle_pass->onPower(hero->getReturnPower());
        if (way == RETURN_WAY_PLAYER)
            GameSession::singleton()->sendPowerFull();
        deleteTower();
        if (way == RETURN_WAY_NEXT_TOWER)
            GameSession::singleton()->sendFinishGame();
    } else {
        // A failed run brings no new goods, no saveGame call and no onPassMap, only the log entry
        // and the end of the tower.
        logReturn(ASSET_OP_FAILED_RUN);
        deleteTower();
    }
    // Goes out for all three outcomes, after the changes to the model, and carries the way and the
    // endless flag so that receivers can tell them apart.
    engine::Dictionary* d = newPayload();
    setI(d, "way", int(way));
    setI(d, "endless", endless ? 1 : 0);
    post("C_LEAVE_TOWER", d);
    Veil::singleton()->setEnabled(true, kVeilFloorChange, kFloorChangeCountdown, false);
    return 0;
}

// ---- server replies ---------------------------------------------------------------------------

void GameController::msg_C_FORCE_RETURN_CITY(unsigned, engine::Ref*)
{
    // A refusal, such as 229 during a fight, ends here because a message handler has nobody to
    // return it to.
    dealReturnCity(RETURN_WAY_FORCED);
}

// The other replies are handled in GameControllerReply.cpp.

// ---- player and monster access ------------------------------------------------------------------

void GameController::createPlayer()
{
    // The new player is registered and made current before the old one is removed, so the
    // controller does not point to a removed entity in between. If the creation fails, the old
    // player stays in place.
    MyPlayer* old = _my_player;
    MyPlayer* player = EntityMgr::singleton()->createEntity<MyPlayer>(1);
    MYLIB_CHECK_RETURN_VOID(player);
    EntityMgr::singleton()->addEntity(player);
    _my_player = player;
    player->updateDailyTasks();
    if (old)
        EntityMgr::singleton()->removeEntity(old);
}

void GameController::onNewDay()
{
    // The caller makes sure that there is a player; update tests it first.
    _my_player->onNewDay();
}

Unit* GameController::playerUnit() const
{
    return _my_player;
}

// 0 stands for no player, and notifyEquipmentChange posts it as it is.
unsigned GameController::playerIndexKey() const
{
    return _my_player ? _my_player->getIndexKey() : 0;
}

int GameController::playerMaxLevel() const
{
    return _my_player ? _my_player->getMaxLevel() : 1;
}

// Does not lower the value: with a max floor of 20, a call with 11 changes nothing.
void GameController::raisePlayerMaxFloor(int floor)
{
    if (_my_player)
        _my_player->setMaxFloor(std::max(_my_player->getMaxFloor(), floor));
}

// Entering a floor lifts the player's max floor and max level to those of the map, each only
// upwards. Maps 500 to 1000 are left out, both ends included, so 501 changes nothing while 1001
// counts.
void GameController::notePlayerEnteredFloor(unsigned map)
{
    MapTemplate* tmpl = EntityMgr::singleton()->getTemplate<MapTemplate>(map);
    if (!_my_player || !tmpl || (map >= 500 && map <= 1000))
        return;
    raisePlayerMaxFloor(tmpl->getFloor());
    if (tmpl->getLevel() > _my_player->getMaxLevel())
        _my_player->setMaxLevel(tmpl->getLevel());
}

// Leaves the rank untouched when the key is not a monster's, so a caller must look at the result
// before the rank.
bool GameController::monsterRank(unsigned ik, int* rank) const
{
    Monster* monster = EntityMgr::singleton()->getEntity<Monster>(ik);
    if (!monster)
        return false;
    *rank = monster->getRank();
    return true;
}

// Draws up to ten times for an item that the player may get at present. A drop ID without a
// template uses up an attempt and leaves the luck as it is.
unsigned GameController::calItemIDWithDropSet(const ProbabilitySet<unsigned>& set, int level)
{
    int luck = _my_player ? _my_player->getFinLuck() : 0;
    // Whole-number division rounds down: in an endless map luck 50 becomes 30 and 7 becomes 4.
    if (isInEndlessMap())
        luck = luck * 3 / 5;
    unsigned candidate = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const unsigned dropID = ScriptMgr::singleton()->calDropID(set, luck, level);
        DropTemplate* drop = EntityMgr::singleton()->getTemplate<DropTemplate>(dropID);
        if (!drop)
            continue;
        candidate = drop->getRandomItemID();
        // Each rejected ticket or rare item halves the luck for the next draw, so 100 goes to 50
        // and then to 25.
        if (candidate == kEndlessTicket && !isFunctionUnlocked(kEndlessFunction)) {
            luck /= 2;
            continue;
        }
        // The drop is counted as it is given out, so the limit holds from one call to the next:
        // with three counted, a fourth is given and a fifth is rejected. Without a player there is
        // no count to check and the item is rejected.
        if (candidate == kRareDrop) {
            if (_my_player && _my_player->getItemDropCount(kRareDrop) < kRareDropLimit) {
                _my_player->addItemDropCount(kRareDrop, 1);
                return candidate;
            }
            luck /= 2;
            continue;
        }
        return candidate;
    }
    // Reached after ten attempts without an accepted item. The last item drawn is returned all the
    // same, and a rare one is still counted, so the count keeps up with what was handed out. The
    // result is 0 when no attempt found a drop template.
    if (candidate == kRareDrop && _my_player)
        _my_player->addItemDropCount(kRareDrop, 1);
    return candidate;
}

// ---- commands -----------------------------------------------------------------------------------

int GameController::feedbackUseBottle(BottleType bottle)
{
    // Refusals come before anything is spent: 2 without a player, 204 while the bottle is cooling
    // down, 202 with none left and 203 when there is nothing to refill.
    MYLIB_CHECK_RETURN(_my_player, 2);
    MyPlayer* player = _my_player;
    if (player->isBottleCDing(bottle))
        return 204;
    if (player->getBottle(bottle) < 1)
        return 202;
    const bool red = bottle == BOTTLE_RED;
    // A hero at 0 health is refused too, so the red bottle cannot stand in for
    // feedbackResurgeHero.
    if (red && (player->getCurHP() < 1 || player->getCurHP() >= player->getFinMaxHP()))
        return 203;
    if (!red && player->getCurMP() >= player->getFinMaxMP())
        return 203;

    // setBottle takes both counts at once, red at index 0 and blue at index 1, so the other kind's
    // count is passed along unchanged.
    int bottles[2] = { player->getBottle(BOTTLE_RED), player->getBottle(BOTTLE_BLUE) };
    bottles[red ? 0 : 1] -= 1;
    player->setBottle(bottles);

    int gained = 0;
    // When onUsingMedicine returns false nothing is refilled, but the bottle stays spent and the
    // cooldown still starts.
    if (player->onUsingMedicine(red ? kRedMedicine : kBlueMedicine)) {
        const UnitAttrib attribute = red ? ATTRIB_MAX_HP : ATTRIB_MAX_MP;
        const int64_t maximum = red ? player->getFinMaxHP() : player->getFinMaxMP();
        // Half of the maximum, rounded up: 101 gives 51. The maximum is held in 64 bits so that
        // adding 1 cannot overflow, even at the largest int.
        const int amount = player->calRecover(DamageMode::BOTTLE, attribute, int((maximum + 1) / 2));
        gained = red ? player->recoverHP(amount) : player->recoverMP(amount);
        player->onRecovered(DamageMode::BOTTLE, attribute, gained, amount);
    }
    player->beginBottleCD(bottle);
    if (gained > 0)
        notifyRecover(player->getIndexKey(), DamageMode::BOTTLE, red ? gained : 0, player->getCurHP(), red ? 0 : gained,
            player->getCurMP());
    // Goes out even when nothing was gained, since the cooldown runs in that case as well.
    engine::Dictionary* d = newPayload();
    setI(d, "tag", int(bottle));
    setF(d, "t", PLAYER_BOTTLE_CD);
    post("C_USE_BOTTLE", d);
    notifyPlayerAttribChange();
    notifyPlayerAssetChange();
    return 0;
}

// Returns 0, or 2 without a player, 1 for a hero who is not dead and 103 when the cost cannot be
// met. These tests all come before the payment, so a refusal changes nothing.
int GameController::feedbackResurgeHero()
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    MyPlayer* hero = _my_player;
    // Only a dead hero is revived: a second tap after the revival pays nothing.
    if (!hero->isDead())
        return 1;
    const GameAsset cost = hero->getResurgeCost();
    if (!hero->haveEnoughAssets(cost))
        return 103;
    hero->subAsset(ASSET_OP_REVIVAL, cost, true);
    hero->setCurHP(hero->getFinMaxHP());
    hero->setCurMP(hero->getFinMaxMP());
    hero->setState(UnitState::STAND);
    hero->getRevivalGrace()->beginCooldown(kRevivalGrace);
    post("C_HERO_RESURGE");
    // The amount added is the one dealReturnCity asks for when the player wants to leave, so a
    // revived hero need not gather more for the way home.
    hero->addReturnPower(PLAYER_RETURN_POWER_CAP);
    notifyAddReturnPower(PLAYER_RETURN_POWER_CAP, 0);
    return 0;
}

// Returns 1 when the trap struck and 0 when it did not: no player, a dead hero, one within the
// grace after a revival, one who is attacking, or a damage type not listed below.
int GameController::feedbackTriggerTrap(DamageType type)
{
    MYLIB_CHECK_RETURN(_my_player, 0);
    MyPlayer* hero = _my_player;
    if (hero->isDead() || hero->getRevivalGrace()->isCooling() || hero->getState() == UnitState::ATTACK)
        return 0;
    // An eighth of the maximum health, rounded down: 1007 gives 125, and a maximum below 8 gives
    // 0.
    int damage = hero->getFinMaxHP() / 8;
    int resistance = 0;
    switch (type) {
    case DAMAGE_PHYSICAL:
        break;
    case DAMAGE_FIRE:
        resistance = hero->getFinFireResist();
        break;
    case DAMAGE_COLD:
        resistance = hero->getFinColdResist();
        break;
    case DAMAGE_LIGHT:
        resistance = hero->getFinLightResist();
        break;
    case DAMAGE_POISON:
        resistance = hero->getFinPoisonResist();
        break;
    default:
        return 0;
    }
    // Physical damage keeps the plain eighth; the elements go through the script with the
    // resistance picked above.
    if (type != DAMAGE_PHYSICAL)
        damage = ScriptMgr::singleton()->calElementDamage(damage, resistance, 1, 1);
    UnitHold hold(hero);
    // The hook gets the damage and a pointer to the same variable, so it can replace the figure
    // that beHurt and the message use below.
    hero->afterTrapDamageCalculation(damage, &damage);
    hero->beHurt(DamageMode::TRAP, damage);
    notifyDamage(hero->getIndexKey(), DamageMode::TRAP, type, damage, hero->getCurHP(), false, false);
    // The death is settled here with die instead of a C_DEATH_CLEARING message. The scripts hear
    // of the trap only when the hero survives it.
    if (hero->isDead())
        hero->die();
    else
        ScriptMgr::singleton()->triggerTrapped();
    return 1;
}

int GameController::feedbackObtainTaskReward(int index)
{
    Task* task = _my_player ? _my_player->getDailyTaskWithIndex(index) : nullptr;
    MYLIB_CHECK_RETURN(task, 2);
    if (!task->isCompleted())
        return 212;
    if (task->getState() == TASK_REWARDED)
        return 213;
    // A copy, so the list that was checked is the one handed out, whatever happens to the task
    // meanwhile.
    const std::vector<GameAsset> rewards = task->getRewards();
    // The whole list is checked before the first asset is added, so a refusal leaves the player
    // without any part of the reward and the task still open.
    const int code = _my_player->checkObtainAssets(rewards);
    if (code != 0)
        return code;
    // The claim holds the task: the refill below replaces it in the list.
    task->retain();
    for (const GameAsset& reward : rewards)
        _my_player->addAsset(ASSET_OP_TASK_REWARD, reward, true);
    if (_battle_pass)
        _battle_pass->onFinishTask();
    task->onObtainRewards();
    task->setState(TASK_REWARDED);
    task->release();
    // Runs once the task is marked as rewarded and before the messages, so that their receivers
    // find the refilled list.
    _my_player->updateDailyTasks();
    notifyTaskReward(index);
    notifyTaskChange();
    return 0;
}

// Tells the daily tasks whether the hero came out of the trap hurt; what that means for its
// progress is up to each task.
void GameController::feedbackLeaveTrap(bool hurt)
{
    if (!_my_player)
        return;
    _my_player->forEachDailyTask([hurt](Task* task) {
        task->onLeaveTrap(hurt);
        return true;
    });
}

// An empty list succeeds even without a player.
int GameController::feedbackRemoveItems(const std::vector<unsigned>& itemIKs)
{
    if (itemIKs.empty())
        return 0;
    MYLIB_CHECK_RETURN(_my_player, 2);
    // One locked item refuses the whole request with 266 before anything is removed: of three
    // items with the last one locked, all three stay. A key that finds no item does not count as
    // locked and passes this loop.
    for (unsigned ik : itemIKs) {
        Item* item = _my_player->findItemWithIK(ik, nullptr);
        if (item && item->isLocked())
            return 266;
    }
    for (unsigned ik : itemIKs)
        _my_player->removeItemFromBodyAndPackage(ASSET_OP_DISCARD_ITEM, ik, false, true);
    // One message serves the whole batch, sent after the last removal.
    notifyPackageChange();
    return 0;
}
