/*
 * Carries values between the game and its Lua scripts: it pushes units, items and levels as Lua
 * arguments, calls a global function or a table entry by name, and turns the results into C++
 * values. A formula method first checks that a Lua state exists, then sets a StackGuard, makes a
 * protected call and reads the results, so a script error ends in a log line and a fallback value.
 * The monster callbacks also share a Lua table named _battle, which lives from one reset to the
 * next. Story events take another path: a small JSON payload goes through triggerStory(), which
 * stays silent on the endless map. start() has to come before the formulas can answer, and end()
 * stops the one-second timer that feeds queued dialogs to the message centre.
 */
#include "src/control/ScriptMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/wrap/luautils.h"
#include "src/control/GameController.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Task.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Hero.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Unit.h"

namespace
{

using Super = ScriptExecutor;

// Holds the one instance: singleton() fills it on first use and destroySingleton() empties it,
// after which singleton() would make a new one.
ScriptMgr* s_script_mgr = nullptr;

// Truncates toward zero; values outside the 32-bit range are held at its ends and NaN reads as 0,
// so that no script result can overflow a conversion.
int truncToInt(double value)
{
    // NaN has to go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    // Casting a double outside the int range is undefined, so the ends are compared as doubles,
    // which hold them exactly: 3e9 gives 2147483647 and -3e9 gives -2147483648.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // In range from here on, so the cast just drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return int(value);
}

// Truncates toward zero into the unsigned range; NaN and values below 1 read as 0.
unsigned toUnsigned(double value)
{
    // Written as a negation so that NaN, which is not above 0, takes this branch too. A value such
    // as 0.5 passes and is cut to 0 by the cast.
    if (!(value > 0))
        return 0;
    if (value >= double(std::numeric_limits<unsigned>::max()))
        return std::numeric_limits<unsigned>::max();
    return unsigned(value);
}

// Reads the script's number at the index; false, with out untouched, for any other value.
bool readNumber(lua_State* L, int index, int* out)
{
    // lua_isnumber also accepts text that reads as a number, so a script answering "12" gives 12.
    // Use readInteger() where such text must be refused.
    if (!lua_isnumber(L, index))
        return false;
    *out = truncToInt(lua_tonumber(L, index));
    return true;
}

// True for a successful access or call; otherwise logs the error on top as a failed call and pops it.
bool succeeded(lua_State* L, int status)
{
    if (status == LUA_OK)
        return true;
    // An error raised with a table or nil has no text form and gives a null pointer here, which
    // the log line replaces with an empty text.
    const char* error = lua_tostring(L, -1);
    OutputString(OUTPUT_ERROR, 12, "call error: %s", error ? error : "");
    // Removing the error brings the stack back to its height before the failed step, so callers
    // can go on or return without cleaning up after it.
    lua_pop(L, 1);
    return false;
}

// Pushes the global; false, with nothing pushed, when reading it raises.
bool pushGlobal(lua_State* L, const char* name)
{
    // LuaUtils::getGlobal answers a status instead of raising, so an error while reading the
    // global ends as a log line like that of a failed call.
    return succeeded(L, LuaUtils::getGlobal(L, name));
}

// Calls the function pushed below its nargs arguments; on failure leaves nothing.
bool protectedCall(lua_State* L, int nargs, int nresults)
{
    // lua_pcall takes the function and its arguments off the stack in either case. On success
    // exactly nresults values remain, padded with nil when the script returned fewer.
    return succeeded(L, lua_pcall(L, nargs, nresults, 0));
}

// Sets an integer field of the table on top of the stack and leaves that table on top. It is used
// on tables made just before, which have no metatable, so no script code runs in lua_setfield.
void setField(lua_State* L, const char* key, lua_Integer value)
{
    lua_pushinteger(L, value);
    lua_setfield(L, -2, key);
}

// A final value plus its adjustment, summed wide so that no pair of values can overflow.
int withAdjust(int value, const int* adjust, UnitAttrib attribute, bool atLeastZero)
{
    // A null adjust array counts as 0. Example: a value of 10 with an adjustment of -15 sums to
    // -5, which becomes 0 with atLeastZero and stays -5 without it.
    int64_t sum = int64_t(value) + (adjust ? adjust[attribute] : 0);
    if (atLeastZero && sum < 0)
        sum = 0;
    return int(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The template id and rank of a monster; 0 for other units.
void monsterFields(Unit* unit, unsigned* templateID, int* rank)
{
    *templateID = 0;
    *rank = 0;
    // The cast gives null for a null unit as well as for a unit of another kind, so both keep the
    // zeros set above.
    auto* monster = dynamic_cast<Monster*>(unit);
    if (!monster)
        return;
    *templateID = monster->getTemplate() ? monster->getTemplate()->getID() : 0;
    *rank = monster->getRank();
}

// Upcasts implicitly; a null monster stays a null unit.
Unit* monsterAsUnit(Monster* monster)
{
    return monster;
}

// The level the scripts see: a pet's is 0, a hero's its own level.
int scriptLevel(Unit* unit)
{
    // Tested before the hero cast and the final level, so a pet reports 0 whatever level it holds.
    if (unit->isTypeOf("Pet"))
        return 0;
    if (auto* hero = dynamic_cast<Hero*>(unit))
        return hero->getLevel();
    return unit->getFinLevel();
}

// Keeps the stack height of a call whatever path it leaves by.
class StackGuard
{
public:
    // Remembers the height at construction, so it has to be created before the first push of a
    // method; values already on the stack by then are kept.
    explicit StackGuard(lua_State* L)
        : _L(L)
        , _top(lua_gettop(L))
    {
    }
    // Runs after the return expression has been evaluated, so a method may read its results from
    // the stack inside the return statement itself.
    ~StackGuard() { lua_settop(_L, _top); }
    // A copy would restore the same height a second time, possibly cutting off values pushed in
    // between.
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* _L;
    int _top;
};

} // namespace

// Creates the object without starting it. Until start() has made a Lua state, the formulas give
// their fallback values.
ScriptMgr* ScriptMgr::singleton()
{
    if (!s_script_mgr)
        s_script_mgr = new ScriptMgr();
    return s_script_mgr;
}

// Lets a caller ask for the instance without creating it, which singleton() would do.
bool ScriptMgr::hasSingleton()
{
    return s_script_mgr != nullptr;
}

void ScriptMgr::destroySingleton()
{
    if (!s_script_mgr)
        return;
    ScriptMgr* mgr = s_script_mgr;
    // Cleared before end() runs, so code reached during the shutdown sees through hasSingleton()
    // that the instance is gone.
    s_script_mgr = nullptr;
    mgr->end();
    mgr->release();
}

ScriptMgr::ScriptMgr() = default;

ScriptMgr::~ScriptMgr()
{
    // Covers an object released without end(), which otherwise has already dropped the timer and
    // set it to null. The timer's callback holds this object's address, so it must be cancelled
    // before the object dies.
    if (_timer) {
        _timer->cancel();
        _timer->release();
    }
}

namespace
{
// Counts starts and ends of the Lua state. It stands outside the class instance, so destroying and
// remaking the singleton does not set it back and an old number is not handed out again.
unsigned s_state_generation = 0;
} // namespace

// A caller that keeps something belonging to the Lua state can store this number beside it and
// drop it once the number differs. Example: the first start gives 1, its end 2 and the next start
// 3.
unsigned ScriptMgr::stateGeneration()
{
    return s_state_generation;
}

bool ScriptMgr::start()
{
    // Raised before the base class starts, so code run during the start already sees the new
    // number, and a start that fails has changed it as well.
    ++s_state_generation;
    MYLIB_CHECK_RETURN(Super::start(), false);
    // Made here rather than at construction: the timer binds to the scheduler of the running
    // director, which may be replaced between a stop and the next start.
    if (!_timer)
        _timer = new MyTimer(false);
    // The period is one second, which stepPopDialogs() relies on when it adds 1 to the elapsed
    // time per call. A second start without an end reuses the timer and sets it up again.
    _timer->initWithPeriodForever(1.0f, [this] { stepPopDialogs(); });
    return true;
}

void ScriptMgr::end()
{
    // The timer goes before the state is closed, so no tick can arrive while the shutdown is under
    // way. Setting it to null makes the next start() build a fresh one and keeps the destructor
    // from releasing it twice.
    if (_timer) {
        _timer->cancel();
        _timer->release();
        _timer = nullptr;
    }
    Super::end();
    // Raised after closing, so anything remembered while the state was shutting down counts as
    // outdated too.
    ++s_state_generation;
}

// The trigger methods below all end here. On the endless map the event does not reach the scripts
// and the answer is 0, which the triggers returning bool report as false. The payload stays the
// caller's to release.
int ScriptMgr::triggerStory(const std::string& name, engine::Ref* payload)
{
    if (GameController::singleton()->isInEndlessMap())
        return 0;
    return Super::triggerStory(name, payload);
}

void ScriptMgr::queuePopDialog(const PopDialogInfo& info)
{
    // Stores a copy and posts nothing yet: the dialog goes out on a later timer tick, once those
    // queued before it have run out.
    _pop_dialogs.push_back(info);
}

void ScriptMgr::stepPopDialogs()
{
    if (_pop_dialogs.empty())
        return;
    // Works on the queue's own element, since posted and elapsed have to last from one tick to the
    // next.
    PopDialogInfo& info = _pop_dialogs.front();
    // The flag makes a dialog go out once, on the first tick that finds it in front; later ticks
    // just count its time.
    if (!info.posted) {
        auto* d = engine::Dictionary::create();
        d->setString("ik", StringWithFormat("%u", info.ik));
        d->setString("name", info.name);
        d->setString("cont", info.cont);
        d->setString("time", StringWithFormat("%f", double(info.time)));
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_POPUP_DIALOG"), d);
        info.posted = true;
    }
    info.elapsed += 1.0f;
    // The tick that posts already counts as one second. With time 3 and gap 1 the dialog is posted
    // on tick 1 and removed on tick 4, and the next one is posted on tick 5. Removal comes last
    // because info refers to the front element.
    if (info.elapsed >= info.time + info.gap)
        _pop_dialogs.pop_front();
}

// ---- unit tables ------------------------------------------------------------------------------

void ScriptMgr::pushUnit(Unit* unit, const int* adjust)
{
    // Without a state nothing is pushed, not even nil, so a caller that counts arguments has to
    // check _ls first, as the callers here do.
    if (!_ls)
        return;
    // A missing unit still takes up one argument as nil, which keeps the later arguments in their
    // places and the argument count right.
    if (!unit) {
        lua_pushnil(_ls);
        return;
    }
    lua_State* L = _ls;
    // The size only reserves room for the named fields; the table would grow if more were added.
    lua_createtable(L, 0, 28);
    unsigned monsterID = 0;
    int rank = 0;
    monsterFields(unit, &monsterID, &rank);
    setField(L, "_ik", unit->getIndexKey());
    setField(L, "mon_id", monsterID);
    setField(L, "quality", rank);
    lua_pushstring(L, unit->realType().c_str());
    lua_setfield(L, -2, "type");
    setField(L, "lv", scriptLevel(unit));
    setField(L, "cur_hp", unit->getCurHP());
    setField(L, "max_hp", unit->getFinMaxHP());
    setField(L, "cur_mp", unit->getCurMP());
    setField(L, "max_mp", unit->getFinMaxMP());
    // Adjustments apply to attacks, defence and resistances. Attacks stop at 0, while defence and
    // resistances pass false and may go negative.
    setField(L, "min_atk", withAdjust(unit->getFinMinAttack(), adjust, ATTRIB_MIN_ATTACK, true));
    setField(L, "max_atk", withAdjust(unit->getFinMaxAttack(), adjust, ATTRIB_MAX_ATTACK, true));
    setField(L, "defense", withAdjust(unit->getFinDefense(), adjust, ATTRIB_DEFENSE, false));
    setField(L, "fire_atk", withAdjust(unit->getFinFireAttack(), adjust, ATTRIB_FIRE_ATTACK, true));
    setField(L, "cold_atk", withAdjust(unit->getFinColdAttack(), adjust, ATTRIB_COLD_ATTACK, true));
    setField(L, "light_atk", withAdjust(unit->getFinLightAttack(), adjust, ATTRIB_LIGHT_ATTACK, true));
    setField(L, "poison_atk", withAdjust(unit->getFinPoisonAttack(), adjust, ATTRIB_POISON_ATTACK, true));
    setField(L, "fire_res", withAdjust(unit->getFinFireResist(), adjust, ATTRIB_FIRE_RESIST, false));
    setField(L, "cold_res", withAdjust(unit->getFinColdResist(), adjust, ATTRIB_COLD_RESIST, false));
    setField(L, "light_res", withAdjust(unit->getFinLightResist(), adjust, ATTRIB_LIGHT_RESIST, false));
    setField(L, "poison_res", withAdjust(unit->getFinPoisonResist(), adjust, ATTRIB_POISON_RESIST, false));
    setField(L, "hit", unit->getFinHit());
    setField(L, "dodge", unit->getFinDodge());
    setField(L, "critical", unit->getFinCritical());
    setField(L, "crit_dam", unit->getFinCriticalDamage());
    setField(L, "raw_atk_speed", unit->getRawAttackSpeed());
    setField(L, "fin_atk_speed", unit->getFinAttackSpeed());
    // Pushed by hand as a float, because setField() takes an integer and would cut off the
    // fraction of the rate.
    lua_pushnumber(L, unit->getFinActionRate());
    lua_setfield(L, -2, "act_rate");
}

// ---- item, equipment and shop formulas ---------------------------------------------------------

namespace
{

// Pushes a real Lua boolean. An integer field would not do: Lua treats the number 0 as true.
void setBoolField(lua_State* L, const char* key, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    lua_setfield(L, -2, key);
}

// Appends {"id", "p1", "p2"} of the effect at the index of the array on top.
void setEffectEntry(lua_State* L, lua_Integer index, const EquipEffect* effect)
{
    // The array has to be on top when this is called. The entry is built above it and lua_rawseti
    // takes it off again, leaving the array on top for the next one. The effect is read without a
    // null check, so it must exist.
    lua_createtable(L, 0, 3);
    setField(L, "id", EffectIDOf(effect));
    setField(L, "p1", effect->getParam1());
    setField(L, "p2", effect->getParam2());
    lua_rawseti(L, -2, index);
}

// Pushes the global function and the arguments that push adds, then calls it; false, with nothing
// left, when the function cannot be read or the call fails (both logged).
template <class Push> bool callFormula(lua_State* L, const char* name, int nresults, Push push)
{
    // On failure push is never run, so a global that cannot be read costs no work on the
    // arguments.
    if (!pushGlobal(L, name))
        return false;
    // Taken with the function on top, so all that push adds above this height counts as arguments:
    // two values added give nargs 2. The push callback must therefore leave its arguments on the
    // stack and nothing else.
    const int base = lua_gettop(L);
    push();
    return protectedCall(L, lua_gettop(L) - base, nresults);
}

// The integer at the index; false, with out untouched, for a float with a fraction or a non-number.
bool readInteger(lua_State* L, int index, lua_Integer* out)
{
    // Compares the real type, so the text "12" is refused here although readNumber() takes it.
    if (lua_type(L, index) != LUA_TNUMBER)
        return false;
    int isInteger = 0;
    // Accepts a float that has an exact integer value: 3.0 reads as 3, while 3.5 clears the flag
    // and is refused.
    lua_Integer value = lua_tointegerx(L, index, &isInteger);
    if (!isInteger)
        return false;
    *out = value;
    return true;
}

int clampToInt(lua_Integer value)
{
    // Lua integers have 64 bits here narrowed to 32: 5000000000 becomes 2147483647 instead of
    // wrapping round.
    return int(std::clamp<lua_Integer>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

unsigned clampToUnsigned(lua_Integer value)
{
    // Negative values become 0 instead of wrapping to large ids: -1 gives 0.
    return unsigned(std::clamp<lua_Integer>(value, 0, std::numeric_limits<unsigned>::max()));
}

// Reads up to two numbers at the indices into out; answers how many it wrote.
int readPair(lua_State* L, int first, int out[2])
{
    int written = 0;
    // Each slot stands alone: one that gets no number keeps the caller's value. The count does not
    // tell which was written, since a nil followed by 7 also answers 1, with 7 in out[1].
    for (int i = 0; i < 2; ++i) {
        if (readNumber(L, first + i, &out[i]))
            ++written;
    }
    return written;
}

// Reads the integer field of the table at the index; false when reading raises or gives no integer.
bool integerField(lua_State* L, int table, const char* key, lua_Integer* out)
{
    // Reading a field can run a metamethod of the script's table and raise, hence the status
    // check. The error is already popped on this path, so the stack is level again.
    if (!succeeded(L, LuaUtils::getField(L, table, key)))
        return false;
    // The result is kept first because the pop below must happen for a wrong type as well as for
    // an integer.
    const bool ok = readInteger(L, -1, out);
    lua_pop(L, 1);
    return ok;
}

// Reads the number field of the table at the index, 0 when it is missing or no number.
int numberField(lua_State* L, int table, const char* key)
{
    if (!succeeded(L, LuaUtils::getField(L, table, key)))
        return 0;
    // Stays 0 unless readNumber() writes it. Number text and fractions are taken here, unlike in
    // integerField(): "7" gives 7 and 2.9 gives 2.
    int value = 0;
    readNumber(L, -1, &value);
    lua_pop(L, 1);
    return value;
}

int heroLevel()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    // Level 1 stands in while there is no player, so a formula still gets a usable level.
    return player ? player->getLevel() : 1;
}

} // namespace

// Builds the full equipment table on the given state. Equipment that is missing or has no template
// becomes nil, so in a call it still fills its argument place.
void ScriptMgr::pushEquipment(lua_State* L, Equipment* equipment)
{
    if (!L)
        return;
    EquipmentTemplate* temp = equipment ? equipment->getTemplate() : nullptr;
    if (!temp) {
        lua_pushnil(L);
        return;
    }
    lua_createtable(L, 0, 22);
    setField(L, "id", temp->getID());
    setField(L, "type", temp->getType());
    setBoolField(L, "is_fashion", temp->isFashion());
    setField(L, "quality", temp->getQuality());
    setField(L, "inte_lv", equipment->getIntensifyLevel());
    setField(L, "rem_count", equipment->getRemouldCount());
    setField(L, "attr_lv", equipment->getAttribLevel());
    setField(L, "suit_id", temp->getSuitID());
    setField(L, "attack_speed", temp->getAttackSpeedMult());
    setField(L, "count", 1);
    static const std::pair<const char*, UnitAttrib> kBaseKeys[]
        = { { "base_hp", ATTRIB_MAX_HP }, { "base_mp", ATTRIB_MAX_MP }, { "base_min_atk", ATTRIB_MIN_ATTACK },
              { "base_max_atk", ATTRIB_MAX_ATTACK }, { "base_def", ATTRIB_DEFENSE },
              { "base_fire_res", ATTRIB_FIRE_RESIST }, { "base_cold_res", ATTRIB_COLD_RESIST },
              { "base_light_res", ATTRIB_LIGHT_RESIST }, { "base_poison_res", ATTRIB_POISON_RESIST } };
    for (const auto& key : kBaseKeys)
        setField(L, key.first, equipment->getAttribBenefit(nullptr, key.second, true, false));
    lua_createtable(L, equipment->getBaseCount(), 0);
    // Lua lists start at 1, so effect i of the equipment becomes entry i + 1.
    for (int i = 0; i < equipment->getBaseCount(); ++i)
        setEffectEntry(L, i + 1, equipment->getBaseWithIndex(i));
    lua_setfield(L, -2, "base");
    const int affixes = equipment->getAffixCount();
    // Room for the affixes plus three gem sockets. Socket s has the fixed entry affixes + s + 1:
    // with 4 affixes, socket 2 is entry 7. An empty socket leaves a hole, so the position still
    // tells which socket a gem sits in.
    lua_createtable(L, affixes + 3, 0);
    for (int i = 0; i < affixes; ++i)
        setEffectEntry(L, i + 1, equipment->getAffixWithIndex(i));
    // Each effect of the gem in socket g takes entry A + g + 1 in turn: the last one stays.
    equipment->forEachGem([L, affixes](Consumable* gem, int socket) {
        gem->forEachAffix([L, affixes, socket](EquipEffect* effect, bool) {
            setEffectEntry(L, affixes + socket + 1, effect);
            return true;
        });
        return true;
    });
    lua_setfield(L, -2, "affix");
}

// Equipment gets the full table and other items the short one. A null item fails the cast and ends
// as nil in pushItemTable().
void ScriptMgr::pushItem(lua_State* L, Item* item)
{
    if (auto* piece = dynamic_cast<Equipment*>(item))
        pushEquipment(L, piece);
    else
        pushItemTable(L, item);
}

// The short form takes equipment too: calTransmute() calls it directly so that its three items
// look alike to the script.
void ScriptMgr::pushItemTable(lua_State* L, Item* item)
{
    if (!L)
        return;
    ItemTemplate* temp = item ? item->getTemplate() : nullptr;
    if (!temp) {
        lua_pushnil(L);
        return;
    }
    auto* piece = dynamic_cast<Equipment*>(item);
    lua_createtable(L, 0, 6);
    setField(L, "id", temp->getID());
    setField(L, "type", temp->getType());
    setField(L, "quality", temp->getQuality());
    setBoolField(L, "is_new", item->isNew());
    // Set to 0 for an item that is not equipment, so the field exists in each item table and a
    // script need not test for nil.
    setField(L, "attr_lv", piece ? piece->getAttribLevel() : 0);
    setField(L, "count", item->getCount());
}

// Answers 0 without a state, after a failed call or when the script returns no number.
int ScriptMgr::calEquipmentAttrib(Equipment* equipment, unsigned effectID)
{
    if (!_ls)
        return 0;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalEquipmentAttrib", 1, [&] {
            pushEquipment(_ls, equipment);
            lua_pushinteger(_ls, effectID);
        }))
        return 0;
    int value = 0;
    readNumber(_ls, -1, &value);
    EquipmentTemplate* temp = equipment ? equipment->getTemplate() : nullptr;
    // For a fashion piece, effects 11 to 15 count for a fifth, rounded up for positive values: 12
    // gives (12 + 4) / 5 = 3 and 10 gives 2. The sum is widened so that adding 4 cannot overflow.
    if (temp && temp->isFashion() && effectID >= 11 && effectID <= 15)
        value = int((int64_t(value) + 4) / 5);
    return value;
}

// Answers how many of the two values the script gave. Slots without a number, and both slots after
// a failed call, keep what the caller had put there.
int ScriptMgr::calEquipmentAffix(Equipment* equipment, unsigned effectID, int out[2])
{
    if (!_ls || !out)
        return 0;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalEquipmentAffix", 2, [&] {
            pushEquipment(_ls, equipment);
            lua_pushinteger(_ls, effectID);
        }))
        return 0;
    // The call leaves exactly two results, at -2 and -1. A script that returns one value has the
    // second filled with nil, so the answer is then 1.
    return readPair(_ls, -2, out);
}

// Asks by template id instead of an equipment table, so no piece has to exist. The answer and out
// work as in calEquipmentAffix().
int ScriptMgr::calEquipmentSpecial(unsigned templateID, unsigned specialID, int out[2])
{
    if (!_ls || !out)
        return 0;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalEquipmentSpecial", 2, [&] {
            lua_pushinteger(_ls, templateID);
            lua_pushinteger(_ls, specialID);
        }))
        return 0;
    return readPair(_ls, -2, out);
}

int ScriptMgr::calSuitAffix(Equipment* equipment, int count, unsigned affixID, int out[2])
{
    if (!_ls || !out)
        return 0;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalEquipmentSuitAffix", 2, [&] {
            pushEquipment(_ls, equipment);
            lua_pushinteger(_ls, count);
            lua_pushinteger(_ls, affixID);
        }))
        return 0;
    return readPair(_ls, -2, out);
}

namespace
{

// A formula of one equipment table answering one number; fallback when it gives none.
int equipmentNumber(lua_State* L, const char* name, Equipment* equipment, int fallback)
{
    if (!L)
        return fallback;
    StackGuard guard(L);
    if (!callFormula(L, name, 1, [&] { ScriptMgr::pushEquipment(L, equipment); }))
        return fallback;
    // Starts as the fallback, so a result that is no number gives the same answer as a failed
    // call.
    int value = fallback;
    readNumber(L, -1, &value);
    return value;
}

} // namespace

// The fallback here is 1, not 0, and calEquipmentSellGold() uses the same.
int ScriptMgr::calEquipmentScore(Equipment* equipment)
{
    return equipmentNumber(_ls, "CalEquipmentScore", equipment, 1);
}

int ScriptMgr::calEquipmentSellGold(Equipment* equipment)
{
    return equipmentNumber(_ls, "CalEquipmentSellGold", equipment, 1);
}

GameAsset ScriptMgr::calBreakupMaterial(Equipment* equipment)
{
    if (!_ls)
        return GameAsset();
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalBreakupMaterial", 2, [&] { pushEquipment(_ls, equipment); }))
        return GameAsset();
    // The script answers the id first and the count second. The id must be a true integer and
    // becomes 0 when it is not or is negative; the count may also be a fraction or number text.
    lua_Integer id = 0;
    readInteger(_ls, -2, &id);
    int count = 0;
    readNumber(_ls, -1, &count);
    return GameAsset(ASSET_ITEM, clampToUnsigned(id), count);
}

void ScriptMgr::calItemAffix(unsigned templateID, int itemType, int quality, unsigned affixID, int* p1, int* p2)
{
    if (!_ls)
        return;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalItemAffix", 2, [&] {
            lua_pushinteger(_ls, templateID);
            // Type 47 is handed to the script as type 42, so both share one formula; other types
            // pass unchanged.
            lua_pushinteger(_ls, itemType == 47 ? 42 : itemType);
            lua_pushinteger(_ls, quality);
            lua_pushinteger(_ls, affixID);
        }))
        return;
    int values[2] = { 0, 0 };
    // Both results are checked before either output is written, so the caller gets the complete
    // pair or keeps both old values.
    if (!lua_isnumber(_ls, -2) || !lua_isnumber(_ls, -1)) {
        OutputString(OUTPUT_ERROR, 12, "call error: CalItemAffix of affix %u gave no two numbers", affixID);
        return;
    }
    readPair(_ls, -2, values);
    if (p1)
        *p1 = values[0];
    if (p2)
        *p2 = values[1];
}

GameAsset ScriptMgr::calShopGoodsPrice(Goods* goods)
{
    // Goods without a template have no price data to hand over, so they answer an empty asset
    // before any Lua work.
    GoodsTemplate* temp = goods ? goods->getTemplate() : nullptr;
    if (!_ls || !temp)
        return GameAsset();
    StackGuard guard(_ls);
    Item* item = goods->getItem();
    if (!callFormula(_ls, "CalShopGoodsPrice", 2, [&] {
            lua_pushinteger(_ls, temp->getID());
            // The actual item wins over the template's id and stack size. Without one the
            // template's values go in, and pushItem() adds nil as the fourth argument.
            lua_pushinteger(_ls, item ? item->getTemplateID() : temp->_item_id);
            lua_pushinteger(_ls, item ? item->getCount() : temp->_stack);
            pushItem(_ls, item);
        }))
        return GameAsset();
    lua_Integer type = 0;
    int amount = 0;
    // The script answers the currency type and then the amount. For goods whose template costs
    // diamonds the type result is not looked at, so a script may leave it nil there.
    if (!readNumber(_ls, -1, &amount) || (temp->_cost.type != ASSET_DIAMOND && !readInteger(_ls, -2, &type))) {
        OutputString(OUTPUT_ERROR, 12, "call error: CalShopGoodsPrice of goods %u gave no price", temp->getID());
        return GameAsset();
    }
    if (temp->_cost.type == ASSET_DIAMOND)
        return GameAsset(ASSET_DIAMOND, 0, ((amount / 15) + 9) / 10 * 10);
    return GameAsset(clampToInt(type), 0, amount);
}

std::vector<EffectRow> ScriptMgr::calRecastPool(int refreshCount, int* cost)
{
    std::vector<EffectRow> rows;
    if (!_ls)
        return rows;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalRecastPool", 2, [&] {
            lua_pushinteger(_ls, refreshCount);
            lua_pushinteger(_ls, heroLevel());
        }))
        return rows;
    if (!lua_istable(_ls, -2))
        return rows;
    // Made absolute because the traversal pushes keys and values, which would shift a relative
    // index.
    const int list = lua_absindex(_ls, -2);
    lua_pushnil(_ls);
    // lua_next visits entries in no set order, so the rows need not come out in the order the
    // script listed them.
    while (lua_next(_ls, list) != 0) {
        lua_Integer id = 0;
        lua_Integer p1 = 0;
        lua_Integer p2 = 0;
        const int row = lua_gettop(_ls);
        // A row needs all three integers. One that lacks any is logged and left out, and the rest
        // of the pool is still returned.
        if (lua_istable(_ls, row) && integerField(_ls, row, "id", &id) && integerField(_ls, row, "p1", &p1)
            && integerField(_ls, row, "p2", &p2))
            rows.push_back(EffectRow { clampToUnsigned(id), clampToInt(p1), clampToInt(p2) });
        else
            OutputString(OUTPUT_ERROR, 12, "call error: CalRecastPool gave a row without integer id, p1 and p2");
        // Cuts the stack to just below the row, which removes the value and leaves its key on top,
        // as lua_next needs for the next step.
        lua_settop(_ls, row - 1);
    }
    lua_Integer price = 0;
    // The price is the second result, right above the list, and the finished traversal has left
    // nothing over it. Without an integer there, cost keeps its value.
    if (cost && readInteger(_ls, list + 1, &price))
        *cost = clampToInt(price);
    return rows;
}

GameAsset ScriptMgr::getRandBoxGameAsset(int boxType, int luck, int level)
{
    if (!_ls)
        return GameAsset();
    StackGuard guard(_ls);
    if (!callFormula(_ls, "OpenBlindBox", 1, [&] {
            lua_pushinteger(_ls, boxType);
            lua_pushinteger(_ls, luck);
            lua_pushinteger(_ls, level);
        }))
        return GameAsset();
    if (!lua_istable(_ls, -1))
        return GameAsset();
    const int prize = lua_gettop(_ls);
    // Read as a signed number first, so that a negative id can be turned into 0 below instead of
    // wrapping into a large one.
    const int id = numberField(_ls, prize, "id");
    return GameAsset(numberField(_ls, prize, "type"), id > 0 ? unsigned(id) : 0u, numberField(_ls, prize, "num"));
}

int ScriptMgr::calTransmute(const unsigned items[3], unsigned* itemID)
{
    if (!_ls || !items)
        return 0;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalTransmute", 2, [&] {
            lua_createtable(_ls, 3, 0);
            // Counts the items found, not the slots, so the list has no holes: keys for slots 0
            // and 2 with slot 1 empty become entries 1 and 2. Entries therefore do not tell the
            // slot.
            lua_Integer next = 1;
            for (int k = 0; k < 3; ++k) {
                auto* item = items[k] ? EntityMgr::singleton()->getEntity<Item>(items[k]) : nullptr;
                if (!item || !item->getTemplate())
                    continue;
                pushItemTable(_ls, item);
                lua_rawseti(_ls, -2, next++);
            }
        }))
        return 0;
    lua_Integer code = 0;
    readInteger(_ls, -2, &code);
    // The item id is passed on when the code is 0; with another code the caller's itemID is left
    // as it was. A result that is no number gives id 0.
    if (code == 0 && itemID)
        *itemID = lua_isnumber(_ls, -1) ? toUnsigned(lua_tonumber(_ls, -1)) : 0u;
    return clampToInt(code);
}

// ---- the player's formulas ----------------------------------------------------------------------

namespace
{

// Pushes {{"id", "p"}, ...} of the set's values and weights in the set's order.
void pushWeightedSet(lua_State* L, const ProbabilitySet<unsigned>& set)
{
    // A set with value 7 at weight 30 and value 9 at weight 70 becomes {{id=7, p=30}, {id=9,
    // p=70}}. The list stays on the stack as one argument.
    lua_createtable(L, int(set.size()), 0);
    lua_Integer index = 1;
    set.forEachData([&](const unsigned& value, int weight) {
        lua_createtable(L, 0, 2);
        setField(L, "id", value);
        setField(L, "p", weight);
        lua_rawseti(L, -2, index++);
        return true;
    });
}

// The number field of the table as an integer; false, logged as a script error of the formula,
// when the field is missing or no number.
bool requiredNumber(lua_State* L, int table, const char* key, const char* formula, int* out)
{
    if (!succeeded(L, LuaUtils::getField(L, table, key)))
        return false;
    const bool ok = readNumber(L, -1, out);
    lua_pop(L, 1);
    // Logged here just for a wrong or missing value; when reading raised, succeeded() has already
    // written its line.
    if (!ok)
        OutputString(OUTPUT_ERROR, 12, "call error: %s gave no number '%s'", formula, key);
    return ok;
}

// Pushes the element at the index of the table; raw, so that it never raises.
bool pushElement(lua_State* L, int table, lua_Integer index)
{
    // A missing element arrives as nil, so callers test the pushed value with lua_istable or
    // readNumber() before using it.
    lua_rawgeti(L, table, index);
    return true;
}

// "gold" and "diamond" of the cost table at the index, each only when it is a number.
void readCurrencies(lua_State* L, int table, engine::Dictionary* costs)
{
    for (const char* key : { "gold", "diamond" }) {
        if (!succeeded(L, LuaUtils::getField(L, table, key)))
            continue;
        int value = 0;
        // A currency the script leaves out gets no key at all rather than a 0, so a reader can
        // tell the two apart.
        if (readNumber(L, -1, &value))
            costs->setInt(key, value);
        lua_pop(L, 1);
    }
}

// Lets callers pass null when they do not care about the outcome.
void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

} // namespace

// Gives a dictionary in every case, empty after a failed call. Single values that are wrong are
// left out, so a reader has to expect missing keys.
engine::Dictionary* ScriptMgr::getNewPlayerData()
{
    engine::Dictionary* data = engine::Dictionary::create();
    if (!_ls)
        return data;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "InitNewPlayer", 1, [] {}) || !lua_istable(_ls, -1))
        return data;
    const int table = lua_gettop(_ls);
    for (const char* key : { "gold", "diamond", "red_bottle", "blue_bottle" }) {
        int value = 0;
        if (requiredNumber(_ls, table, key, "InitNewPlayer", &value))
            data->setInt(key, value);
    }
    // Without a usable equipment list the numbers read so far are still returned, and "equip_ids"
    // is then absent.
    if (!succeeded(_ls, LuaUtils::getField(_ls, table, "equip_ids")) || !lua_istable(_ls, -1))
        return data;
    const int list = lua_gettop(_ls);
    engine::Array* ids = engine::Array::create();
    const lua_Integer length = lua_Integer(lua_rawlen(_ls, list));
    for (lua_Integer i = 1; i <= length; ++i) {
        lua_rawgeti(_ls, list, i);
        lua_Integer id = 0;
        // Ids are stored as unsigned text, which keeps those above 2147483647 intact. An entry
        // that is no integer is skipped and the rest follow in order.
        if (readInteger(_ls, -1, &id))
            ids->addString(StringWithFormat("%u", clampToUnsigned(id)));
        lua_pop(_ls, 1);
    }
    data->setObject(ids, "equip_ids");
    return data;
}

std::vector<int> ScriptMgr::getInitRecipes()
{
    std::vector<int> recipes;
    if (!_ls)
        return recipes;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "GetInitRecipes", 1, [] {}) || !lua_istable(_ls, -1))
        return recipes;
    const int table = lua_gettop(_ls);
    lua_pushnil(_ls);
    // Takes the values under any key, in the unspecified order of lua_next, so callers should not
    // rely on the order of the recipes.
    while (lua_next(_ls, table) != 0) {
        lua_Integer id = 0;
        if (readInteger(_ls, -1, &id))
            recipes.push_back(clampToInt(id));
        lua_pop(_ls, 1);
    }
    return recipes;
}

std::vector<GameAsset> ScriptMgr::calTaskRewards(Task* task)
{
    std::vector<GameAsset> rewards;
    if (!_ls || !task)
        return rewards;
    StackGuard guard(_ls);
    // Built before the call, and the text has to outlive it, because the push callback parses it
    // straight into the argument table.
    const std::string json = task->packForScript()->generateJsonString();
    if (!callFormula(_ls, "CalTaskRewards", 1, [&] { LuaUtils::jsonToTable(_ls, json.data(), json.size()); })
        || !lua_istable(_ls, -1))
        return rewards;
    const int table = lua_gettop(_ls);
    const lua_Integer length = lua_Integer(lua_rawlen(_ls, table));
    // Walks entries 1 to the raw length, so rewards keep the order of the script's list, unlike a
    // traversal with lua_next.
    for (lua_Integer i = 1; i <= length; ++i) {
        lua_rawgeti(_ls, table, i);
        const int entry = lua_gettop(_ls);
        int type = 0;
        int count = 0;
        // Type and count are required and an entry without them is dropped. The id may be missing
        // and then stays 0, as for an asset that is not an item.
        if (lua_istable(_ls, entry) && requiredNumber(_ls, entry, "t", "CalTaskRewards", &type)
            && requiredNumber(_ls, entry, "n", "CalTaskRewards", &count)) {
            lua_Integer id = 0;
            integerField(_ls, entry, "id", &id);
            rewards.emplace_back(type, clampToUnsigned(id), count);
        }
        lua_settop(_ls, entry - 1);
    }
    return rewards;
}

engine::Dictionary* ScriptMgr::calEquipmentIntensify(Equipment* equipment, bool* ok)
{
    // Stays empty and is what each failing path returns. The real answer is gathered in a second
    // dictionary, so a half-read one is not handed out.
    engine::Dictionary* costs = engine::Dictionary::create();
    // Set to false at the start, so the early returns below need not report the failure
    // themselves.
    setOk(ok, false);
    if (!_ls)
        return costs;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalEquipmentIntensify", 1, [&] { pushEquipment(_ls, equipment); }) || !lua_istable(_ls, -1))
        return costs;
    const int table = lua_gettop(_ls);
    if (!succeeded(_ls, LuaUtils::getField(_ls, table, "success")))
        return costs;
    if (!lua_isnumber(_ls, -1)) {
        OutputString(OUTPUT_ERROR, 12, "call error: CalEquipmentIntensify gave no number 'success'");
        return costs;
    }
    // The script's rate and the game's own added rate are summed. At intensify level 2 a further
    // 0.2 comes on top: 0.5 with an added 0.1 ends as 0.8. The sum is not capped here.
    double success = lua_tonumber(_ls, -1) + double(getAddIntensifyRate());
    lua_pop(_ls, 1);
    if (equipment && equipment->getIntensifyLevel() == 2)
        success += 0.2;
    engine::Dictionary* result = engine::Dictionary::create();
    readCurrencies(_ls, table, result);
    result->setFloat("success", success);
    // The "base" list is optional: without it the costs and the rate still count as a success.
    if (equipment && succeeded(_ls, LuaUtils::getField(_ls, table, "base"))) {
        const int bases = lua_gettop(_ls);
        // Entry i + 1 belongs to base effect i and fills key "base_i", for instance "base_0" with
        // "5,9". An entry that is no table is passed over, but a table lacking p1 or p2 fails the
        // whole call.
        for (int i = 0; lua_istable(_ls, bases) && i < equipment->getBaseCount(); ++i) {
            if (!pushElement(_ls, bases, i + 1))
                return costs;
            const int entry = lua_gettop(_ls);
            int p1 = 0;
            int p2 = 0;
            if (lua_istable(_ls, entry)) {
                if (!requiredNumber(_ls, entry, "p1", "CalEquipmentIntensify", &p1)
                    || !requiredNumber(_ls, entry, "p2", "CalEquipmentIntensify", &p2))
                    return costs;
                result->setString(StringWithFormat("base_%d", i), StringWithFormat("%d,%d", p1, p2));
            }
            lua_settop(_ls, entry - 1);
        }
    }
    setOk(ok, true);
    return result;
}

engine::Dictionary* ScriptMgr::calEquipmentRemould(Equipment* equipment, int lockCount, bool* ok)
{
    engine::Dictionary* costs = engine::Dictionary::create();
    setOk(ok, false);
    if (!_ls)
        return costs;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalEquipmentRemould", 1,
            [&] {
                pushEquipment(_ls, equipment);
                lua_pushinteger(_ls, lockCount);
            })
        || !lua_istable(_ls, -1))
        return costs;
    const int table = lua_gettop(_ls);
    engine::Dictionary* result = engine::Dictionary::create();
    readCurrencies(_ls, table, result);
    // Without equipment the formula was called with nil and there are no effects to give ranges
    // for, so the currencies alone are a complete answer.
    if (!equipment) {
        setOk(ok, true);
        return result;
    }
    // Ties a list name to its count and its getter, so the base effects and the affixes go through
    // one loop. std::function is needed because the two lambdas have different types.
    struct Lines {
        const char* key;
        int count;
        std::function<EquipEffect*(int)> effect;
    };
    const Lines lines[] = {
        { "base", equipment->getBaseCount(), [equipment](int i) { return equipment->getBaseWithIndex(i); } },
        { "affix", equipment->getAffixCount(), [equipment](int i) { return equipment->getAffixWithIndex(i); } },
    };
    for (const Lines& group : lines) {
        if (!succeeded(_ls, LuaUtils::getField(_ls, table, group.key)))
            return costs;
        const int list = lua_gettop(_ls);
        for (int i = 0; lua_istable(_ls, list) && i < group.count; ++i) {
            if (!pushElement(_ls, list, i + 1))
                return costs;
            const int entry = lua_gettop(_ls);
            if (lua_istable(_ls, entry)) {
                // Order of the script's list: low and high of the first parameter, then low and
                // high of the second. One that is no number fails the whole call.
                int bounds[4] = { 0, 0, 0, 0 };
                for (int b = 0; b < 4; ++b) {
                    if (!pushElement(_ls, entry, b + 1))
                        return costs;
                    const bool read = readNumber(_ls, -1, &bounds[b]);
                    lua_pop(_ls, 1);
                    if (!read) {
                        OutputString(OUTPUT_ERROR, 12, "call error: CalEquipmentRemould gave no bound %d of %s %d",
                            b + 1, group.key, i + 1);
                        return costs;
                    }
                }
                const EquipEffect* effect = group.effect(i);
                const int current[2] = { effect->getParam1(), effect->getParam2() };
                for (int p = 0; p < 2; ++p) {
                    int& low = bounds[p * 2];
                    int& high = bounds[p * 2 + 1];
                    // Raises the range above the current value. With bounds 3 to 8 and a current 5
                    // it becomes 6 to 8. With a current 8, or one above the bounds such as 10,
                    // both ends equal the current value, so the range never offers less than the
                    // effect has.
                    low = std::max(low, current[p]);
                    high = std::max(high, current[p]);
                    low = low < high ? low + 1 : high;
                }
                result->setString(StringWithFormat("%s_%d", group.key, i),
                    StringWithFormat("%d,%d,%d,%d", bounds[0], bounds[1], bounds[2], bounds[3]));
            }
            lua_settop(_ls, entry - 1);
        }
        // Drops the list before the next group is read, so the stack does not grow with the groups
        // and table stays a valid index.
        lua_settop(_ls, list - 1);
    }
    setOk(ok, true);
    return result;
}

engine::Dictionary* ScriptMgr::calEquipmentRecast(Equipment* equipment, int affix, bool* ok)
{
    engine::Dictionary* costs = engine::Dictionary::create();
    setOk(ok, false);
    EquipmentTemplate* temp = equipment ? equipment->getTemplate() : nullptr;
    if (!_ls || !temp)
        return costs;
    StackGuard guard(_ls);
    // Null when no affix has this index; the recast count passed below is then 0.
    EquipEffect* line = equipment->getAffixWithIndex(affix);
    if (!callFormula(_ls, "CalEquipmentRecast", 1,
            [&] {
                pushEquipment(_ls, equipment);
                pushWeightedSet(_ls, temp->getRecastAffixSet());
                // Changes the zero-based affix index to Lua's counting from 1, widened first so
                // that the addition cannot overflow.
                lua_pushinteger(_ls, lua_Integer(affix) + 1);
                lua_pushinteger(_ls, line ? line->getRecastCount() : 0);
            })
        || !lua_istable(_ls, -1))
        return costs;
    // Nothing after this can fail, so the currencies go straight into the returned dictionary.
    readCurrencies(_ls, lua_gettop(_ls), costs);
    setOk(ok, true);
    return costs;
}

engine::Dictionary* ScriptMgr::calEquipmentInlay(Equipment* equipment, const unsigned gems[3], bool* ok)
{
    engine::Dictionary* costs = engine::Dictionary::create();
    setOk(ok, false);
    if (!_ls)
        return costs;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalEquipmentInlay", 1,
            [&] {
                pushEquipment(_ls, equipment);
                // First of two tables keyed by socket: the gems in the equipment now. It is pushed
                // even when empty, so the wished gems remain the third argument.
                lua_createtable(_ls, 3, 0);
                if (equipment) {
                    equipment->forEachGem([this](Consumable* gem, int socket) {
                        lua_pushinteger(_ls, gem->getTemplateID());
                        lua_rawseti(_ls, -2, socket + 1);
                        return true;
                    });
                }
                lua_createtable(_ls, 3, 0);
                // The keys in gems name entities, while the script receives template ids. A gem
                // that is not found leaves its place empty instead of moving the others up: a gem
                // just for socket 1 is entry 2. A null array gives an empty table.
                for (int k = 0; gems && k < 3; ++k) {
                    auto* gem = EntityMgr::singleton()->getEntity<Consumable>(gems[k]);
                    if (!gem)
                        continue;
                    lua_pushinteger(_ls, gem->getTemplateID());
                    lua_rawseti(_ls, -2, k + 1);
                }
            })
        || !lua_istable(_ls, -1))
        return costs;
    readCurrencies(_ls, lua_gettop(_ls), costs);
    setOk(ok, true);
    return costs;
}

GameAsset ScriptMgr::calUnlockPackageCost(int pageCount, bool* ok)
{
    setOk(ok, false);
    if (!_ls)
        return GameAsset();
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalUnlockPackageCost", 2, [&] { lua_pushinteger(_ls, pageCount); }))
        return GameAsset();
    lua_Integer type = 0;
    int amount = 0;
    // The script answers the currency type, which must be an integer, and then the amount. Both
    // are needed, so a missing one is logged and leaves ok false.
    if (!readInteger(_ls, -2, &type) || !readNumber(_ls, -1, &amount)) {
        OutputString(OUTPUT_ERROR, 12, "call error: CalUnlockPackageCost of %d pages gave no price", pageCount);
        return GameAsset();
    }
    setOk(ok, true);
    return GameAsset(clampToInt(type), 0, amount);
}

// Answers 0 when there is no item, no state or no number from the script. Equipment is handed over
// with its full table, other items with the short one.
int ScriptMgr::calPetExpFromItem(Item* item)
{
    if (!_ls || !item)
        return 0;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalPetExpFromItem", 1, [&] { pushItem(_ls, item); }))
        return 0;
    int value = 0;
    readNumber(_ls, -1, &value);
    return value;
}

// ---- formulas ---------------------------------------------------------------------------------

void ScriptMgr::calAttackDamage(Unit* attacker, Unit* defender, bool hitRequest, bool criticalRequest,
    const int* attackerAdjust, const int* defenderAdjust, DamageInfo* hit)
{
    MYLIB_CHECK_RETURN_VOID(hit);
    // Set before anything can fail, so each early return below reads as a miss. Damage and
    // critical then keep their old values and mean something only when hit is true.
    hit->hit = false;
    if (!_ls)
        return;
    StackGuard guard(_ls);
    if (!pushGlobal(_ls, "CalAttackDamage"))
        return;
    pushUnit(attacker, attackerAdjust);
    pushUnit(defender, defenderAdjust);
    lua_pushboolean(_ls, hitRequest);
    lua_pushboolean(_ls, criticalRequest);
    // Six results are asked for and the indices below are counted from the top, so a change of
    // DAMAGE_TYPE_COUNT needs this number and the -6 changed along with it.
    if (!protectedCall(_ls, 4, 6))
        return;
    // A first result that is no number, such as nil, is how the script reports a miss.
    if (!lua_isnumber(_ls, -6))
        return;
    // Damage type i is read from -6 + i, and the last result, at -1, is the critical flag. A later
    // damage that is no number reads as 0.
    for (int i = 0; i < DAMAGE_TYPE_COUNT; ++i)
        hit->damage[i] = truncToInt(lua_tonumber(_ls, -6 + i));
    hit->critical = lua_toboolean(_ls, -1) != 0;
    hit->hit = true;
}

int ScriptMgr::calPhysicalDamage(int attackerLevel, int attack, int defence)
{
    if (!_ls)
        return 0;
    StackGuard guard(_ls);
    if (!pushGlobal(_ls, "CalPhysicalDamage"))
        return 0;
    lua_pushinteger(_ls, attackerLevel);
    lua_pushinteger(_ls, attack);
    lua_pushinteger(_ls, defence);
    if (!protectedCall(_ls, 3, 1))
        return 0;
    int result = 0;
    readNumber(_ls, -1, &result);
    return result;
}

int ScriptMgr::calElementDamage(int attack, int resistance, int attackerLevel, int targetLevel)
{
    if (!_ls)
        return 0;
    StackGuard guard(_ls);
    if (!pushGlobal(_ls, "CalEleDmg"))
        return 0;
    // The script's order differs from this method's parameters: attack, attacker level,
    // resistance, target level.
    lua_pushinteger(_ls, attack);
    // Levels are raised to at least 1, because a level of 0 does occur, as for pets in
    // scriptLevel().
    lua_pushinteger(_ls, std::max(1, attackerLevel));
    lua_pushinteger(_ls, resistance);
    lua_pushinteger(_ls, std::max(1, targetLevel));
    if (!protectedCall(_ls, 4, 1))
        return 0;
    int result = 0;
    readNumber(_ls, -1, &result);
    return result;
}

int ScriptMgr::calCriticalDamage(
    bool criticalRequest, int amount, int criticalChance, int criticalDamage, bool* criticalOut)
{
    if (!_ls)
        return amount;
    StackGuard guard(_ls);
    if (!pushGlobal(_ls, "CalCriticalDamage"))
        return amount;
    lua_pushboolean(_ls, criticalRequest);
    lua_pushinteger(_ls, amount);
    lua_pushinteger(_ls, criticalChance);
    lua_pushinteger(_ls, criticalDamage);
    if (!protectedCall(_ls, 4, 2))
        return amount;
    // From here on the script decides: a call that succeeds without giving a number answers 0, not
    // the amount passed in.
    int result = 0;
    readNumber(_ls, -2, &result);
    if (criticalOut)
        *criticalOut = lua_toboolean(_ls, -1) != 0;
    return result;
}

float ScriptMgr::calPhysicalDefense(int attackerLevel, int defence)
{
    if (!_ls)
        return 0.0f;
    StackGuard guard(_ls);
    if (!callFormula(_ls, "CalPhysicalDefense", 1, [&] {
            lua_pushinteger(_ls, attackerLevel);
            lua_pushinteger(_ls, defence);
        }))
        return 0.0f;
    const double share = lua_isnumber(_ls, -1) ? lua_tonumber(_ls, -1) : 0.0;
    // NaN would spread through later arithmetic, so it becomes 0, the same as a missing result.
    // Other values are passed on without a range check.
    return std::isnan(share) ? 0.0f : float(share);
}

std::map<std::string, int> ScriptMgr::getMapConfig(int floor, int level)
{
    std::map<std::string, int> config;
    if (!_ls)
        return config;
    StackGuard guard(_ls);
    if (!pushGlobal(_ls, "GetMapConfig"))
        return config;
    lua_pushinteger(_ls, floor);
    lua_pushinteger(_ls, level);
    if (!protectedCall(_ls, 2, 1))
        return config;
    if (!lua_istable(_ls, -1))
        return config;
    lua_pushnil(_ls);
    // The table sits at -2 because just the current key lies above it. This holds as long as each
    // round ends by popping the value alone.
    while (lua_next(_ls, -2) != 0) {
        int value = 0;
        // Only real text keys: converting a number key in place would break the traversal.
        if (lua_type(_ls, -2) == LUA_TSTRING && readNumber(_ls, -1, &value))
            config[lua_tostring(_ls, -2)] = value;
        lua_pop(_ls, 1);
    }
    return config;
}

unsigned ScriptMgr::calDropID(const ProbabilitySet<unsigned>& set, int luck, int level)
{
    if (!_ls)
        return 0;
    StackGuard guard(_ls);
    if (!pushGlobal(_ls, "CalDropID"))
        return 0;
    pushWeightedSet(_ls, set);
    lua_pushinteger(_ls, luck);
    lua_pushinteger(_ls, level);
    // 0 is the answer for any failure. The script's number goes through toUnsigned(), so a
    // negative one gives 0 as well.
    if (!protectedCall(_ls, 3, 1) || !lua_isnumber(_ls, -1))
        return 0;
    return toUnsigned(lua_tonumber(_ls, -1));
}

// ---- skill callbacks --------------------------------------------------------------------------

ScriptMgr::EntryReach ScriptMgr::pushEntry(const char* table, lua_Integer key, const char* name)
{
    // Pushes the table, its entry and the function in turn and leaves them all on the stack,
    // whatever the outcome. Callers need a StackGuard around this call.
    if (!pushGlobal(_ls, table))
        return EntryReach::FAILED;
    // Kept apart from a missing entry because skillCondition() answers differently when the whole
    // table is absent.
    if (!lua_istable(_ls, -1))
        return EntryReach::NO_TABLE;
    lua_rawgeti(_ls, -1, key);
    if (!lua_istable(_ls, -1))
        return EntryReach::MISSING;
    // Read with metamethods, unlike the raw lookup of the key above, so an entry may inherit its
    // functions through a metatable; the status covers one that raises.
    if (!succeeded(_ls, LuaUtils::getField(_ls, -1, name)))
        return EntryReach::FAILED;
    return lua_isfunction(_ls, -1) ? EntryReach::FOUND : EntryReach::MISSING;
}

std::string ScriptMgr::getSkillDescription(unsigned skillID, int level)
{
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    if (!temp)
        return std::string();
    // The text with its placeholders unfilled, returned when there is no state, no description
    // function or no table of values.
    const std::string& raw = temp->getRawDescription();
    if (!_ls)
        return raw;
    StackGuard guard(_ls);
    if (pushEntry("g_skills", lua_Integer(skillID), "description") != EntryReach::FOUND)
        return raw;
    // The scripts count skill levels from 0, so level 1 is passed as 0. The widening keeps the
    // lowest int from overflowing.
    lua_pushinteger(_ls, lua_Integer(level) - 1);
    if (!protectedCall(_ls, 1, 1) || !lua_istable(_ls, -1))
        return raw;
    const int values = lua_gettop(_ls);
    return ParseString(raw, [this, values](const std::string& name, std::string& out) {
        // Set first, so a placeholder without a text or number value shows its own name in
        // brackets instead of vanishing.
        out = "<" + name + ">";
        if (!succeeded(_ls, LuaUtils::getField(_ls, values, name.c_str())))
            return true;
        const int type = lua_type(_ls, -1);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            std::size_t length = 0;
            // Turning a number into text in place does no harm here, since it changes the pushed
            // copy and not a traversal key. The text is copied before the pop, after which Lua may
            // free it.
            const char* text = lua_tolstring(_ls, -1, &length);
            out.assign(text, length);
        }
        lua_pop(_ls, 1);
        return true;
    });
}

// Passes on the script's code. It answers 2 when there are no skill scripts at all, and 0 when
// this skill has no condition, the call fails or the result is no integer.
int ScriptMgr::skillCondition(unsigned skillID, Unit* caster, Unit* target)
{
    if (!_ls)
        return 2;
    StackGuard guard(_ls);
    const EntryReach reach = pushEntry("g_skills", lua_Integer(skillID), "condition");
    if (reach == EntryReach::NO_TABLE)
        return 2;
    if (reach != EntryReach::FOUND)
        return 0;
    pushUnit(caster);
    pushUnit(target);
    // lua_isinteger checks how the number is stored, so 2.0 is refused here although readInteger()
    // would take it.
    if (!protectedCall(_ls, 2, 1) || !lua_isinteger(_ls, -1))
        return 0;
    const lua_Integer code = lua_tointeger(_ls, -1);
    return int(std::clamp<lua_Integer>(code, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

SkillUseList ScriptMgr::skillUse(unsigned skillID, int level, Unit* caster, Unit* target)
{
    SkillUseList steps;
    if (!_ls)
        return steps;
    StackGuard guard(_ls);
    if (pushEntry("g_skills", lua_Integer(skillID), "use") != EntryReach::FOUND)
        return steps;
    pushUnit(caster);
    pushUnit(target);
    lua_pushinteger(_ls, lua_Integer(level) - 1);
    // Nil means no steps and is not logged; another result that is no table is a script mistake
    // and is.
    if (!protectedCall(_ls, 3, 1) || lua_isnil(_ls, -1))
        return steps;
    const int list = lua_gettop(_ls);
    if (!lua_istable(_ls, list)) {
        OutputString(
            OUTPUT_ERROR, 10, "skill %u: use answered a %s, not a list of steps", skillID, luaL_typename(_ls, list));
        return steps;
    }
    // Reads entries 1, 2, 3 and so on up to the first nil, so a hole ends the list. Steps read
    // before a bad entry or the limit are kept.
    for (lua_Integer index = 1;; ++index) {
        const int type = lua_rawgeti(_ls, list, index);
        if (type == LUA_TNIL)
            break;
        if (type != LUA_TTABLE) {
            OutputString(OUTPUT_ERROR, 10,
                "skill %u: use step %lld is a %s, not a table; the steps from it on are dropped", skillID,
                static_cast<long long>(index), luaL_typename(_ls, -1));
            break;
        }
        // Tested before the step is added, so exactly SKILL_USE_STEP_LIMIT steps are accepted and
        // the next one is logged. This also ends the loop for a list of any length.
        if (steps.size() == SKILL_USE_STEP_LIMIT) {
            OutputString(OUTPUT_ERROR, 10, "skill %u: use has more than %zu steps; the steps from %lld on are dropped",
                skillID, SKILL_USE_STEP_LIMIT, static_cast<long long>(index));
            break;
        }
        steps.push_back(readUseStep(skillID, index));
        lua_pop(_ls, 1);
    }
    return steps;
}

SkillUseEntry ScriptMgr::readUseStep(unsigned skillID, lua_Integer index)
{
    SkillUseEntry step;
    // Expects the step's table on top and leaves it there; the caller pops it.
    const int table = lua_gettop(_ls);
    lua_pushnil(_ls);
    while (lua_next(_ls, table) != 0) {
        std::string name;
        const int keyType = lua_type(_ls, -2);
        if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER) {
            // A copy: converting a number key in place would break the traversal.
            lua_pushvalue(_ls, -2);
            std::size_t length = 0;
            const char* text = lua_tolstring(_ls, -1, &length);
            name.assign(text, length);
            lua_pop(_ls, 1);
        }
        // Decided by the real type, so the text "5" stays a text value and is not turned into a
        // number.
        const int valueType = lua_type(_ls, -1);
        if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER) {
            OutputString(OUTPUT_WARNING, 10, "skill %u: use step %lld has a %s key; it is left out", skillID,
                static_cast<long long>(index), luaL_typename(_ls, -2));
        } else if (valueType == LUA_TNUMBER) {
            // Integers and floats are kept apart: 2 is stored as an integer and 2.0 as a number.
            step.set(name,
                lua_isinteger(_ls, -1) ? SkillUseValue::integer(lua_tointeger(_ls, -1))
                                       : SkillUseValue::number(lua_tonumber(_ls, -1)));
        } else if (valueType == LUA_TBOOLEAN) {
            step.set(name, SkillUseValue::boolean(lua_toboolean(_ls, -1) != 0));
        } else if (valueType == LUA_TSTRING) {
            std::size_t length = 0;
            const char* text = lua_tolstring(_ls, -1, &length);
            step.set(name, SkillUseValue::text(std::string(text, length)));
        } else {
            OutputString(OUTPUT_WARNING, 10, "skill %u: use step %lld: '%s' is a %s; it is left out", skillID,
                static_cast<long long>(index), name.c_str(), luaL_typename(_ls, -1));
        }
        lua_pop(_ls, 1);
    }
    return step;
}

// An effect whose named condition does not exist applies, as it does without a state. Once a
// script raises, in the lookup or in the call, the effect does not apply.
bool ScriptMgr::skillEffectCondition(unsigned skillID, int level, Unit* caster, Unit* target, const std::string& name)
{
    if (!_ls)
        return true;
    StackGuard guard(_ls);
    const EntryReach reach = pushEntry("g_skills", lua_Integer(skillID), name.c_str());
    if (reach == EntryReach::FAILED)
        return false;
    if (reach != EntryReach::FOUND)
        return true;
    pushUnit(caster);
    pushUnit(target);
    lua_pushinteger(_ls, lua_Integer(level) - 1);
    if (!protectedCall(_ls, 3, 1))
        return false;
    // Follows Lua's truth: nil and false refuse the effect, while any other value, the number 0
    // included, allows it.
    return lua_toboolean(_ls, -1) != 0;
}

// ---- monster callbacks ------------------------------------------------------------------------

void ScriptMgr::resetBattle()
{
    if (_ls)
        newBattle();
}

bool ScriptMgr::newBattle()
{
    // Replaces the table instead of clearing it, so whatever the scripts stored there in the last
    // battle is gone. The time starts again at 0.
    lua_createtable(_ls, 0, 3);
    lua_pushnumber(_ls, 0);
    lua_setfield(_ls, -2, "_time");
    return succeeded(_ls, LuaUtils::setGlobal(_ls, "_battle"));
}

bool ScriptMgr::callMonsterAI(
    const char* entry, Monster* monster, Unit* enemy, const DamageInfo& blow, const double* seconds)
{
    MYLIB_CHECK_RETURN(monster && enemy, false);
    if (!_ls)
        return false;
    StackGuard guard(_ls);
    unsigned templateID = 0;
    int rank = 0;
    Unit* monsterUnit = monsterAsUnit(monster);
    monsterFields(monsterUnit, &templateID, &rank);
    // Monster scripts are looked up by template id. A monster without an entry, or without this
    // callback, is normal and answers false with no log line.
    if (pushEntry("g_monster_ai", lua_Integer(templateID), entry) != EntryReach::FOUND)
        return false;
    if (!pushGlobal(_ls, "_battle"))
        return false;
    if (!lua_istable(_ls, -1)) {
        // The scripts lost the shared table: start a fresh one rather than fail the call.
        lua_pop(_ls, 1);
        if (!newBattle() || !pushGlobal(_ls, "_battle") || !lua_istable(_ls, -1))
            return false;
    }
    // Kept as an absolute index because values are pushed above the table from here on.
    const int battle = lua_gettop(_ls);
    lua_pushboolean(_ls, blow.hit);
    // Goes through the status check because scripts hold this table too and may have given it a
    // metatable whose handler raises.
    if (!succeeded(_ls, LuaUtils::setField(_ls, battle, "_hit")))
        return false;
    lua_pushboolean(_ls, blow.critical);
    if (!succeeded(_ls, LuaUtils::setField(_ls, battle, "_critical")))
        return false;
    // The action callback alone passes a time; the hit and damage callbacks leave _time at the
    // last value set.
    if (seconds) {
        lua_pushnumber(_ls, *seconds);
        if (!succeeded(_ls, LuaUtils::setField(_ls, battle, "_time")))
            return false;
    }
    pushUnit(monsterUnit);
    pushUnit(enemy);
    // The function lies below the shared table, which must not sit between it and the arguments.
    // The order goes from function, battle, monster, enemy, battle to function, monster, enemy,
    // battle once the lower one is removed.
    lua_pushvalue(_ls, battle);
    lua_remove(_ls, battle);
    const int results = seconds ? 1 : 0;
    if (!protectedCall(_ls, 3, results))
        return false;
    // The count is tested first because the callbacks without a time leave no result on the stack
    // to read.
    return results == 1 && lua_toboolean(_ls, -1) != 0;
}

// True when the script's action function answers anything but nil or false; a failed call or a
// missing function gives false.
bool ScriptMgr::monsterAIAction(Monster* monster, Unit* enemy, const DamageInfo& blow, double seconds)
{
    return callMonsterAI("action", monster, enemy, blow, &seconds);
}

// The script's answer is neither asked for nor reported, so a callback that fails shows just in
// the log.
void ScriptMgr::monsterAIOnHit(Monster* monster, Unit* enemy, const DamageInfo& damage)
{
    callMonsterAI("onHit", monster, enemy, damage, nullptr);
}

void ScriptMgr::monsterAIBeDamage(Monster* monster, Unit* enemy, const DamageInfo& damage)
{
    callMonsterAI("beDamage", monster, enemy, damage, nullptr);
}

// ---- story events -----------------------------------------------------------------------------

int ScriptMgr::triggerWithIntegers(const char* event, std::initializer_list<std::pair<const char*, int64_t>> values)
{
    // An event without values is sent with no payload at all, not with an empty object.
    if (values.size() == 0)
        return triggerStory(event, nullptr);
    auto* json = new JsonObject();
    // Values travel as 64-bit integers, so an unsigned id above 2147483647 does not turn negative
    // on its way to the script.
    for (const auto& value : values)
        json->setDictInt64(value.first, value.second);
    const int result = triggerStory(event, json);
    // The payload belongs to this method and is let go as soon as the event has been handled.
    json->release();
    return result;
}

int ScriptMgr::triggerWithText(const char* event, const char* key, const std::string& text)
{
    auto* json = new JsonObject();
    json->setDictString(key, text.c_str());
    const int result = triggerStory(event, json);
    json->release();
    return result;
}

int ScriptMgr::triggerMapObject(const char* event, MapObjType type, const std::string& name, int param, TileCoord tile)
{
    // Mixes numbers with a text, which triggerWithIntegers() cannot carry, so the object is built
    // here.
    auto* json = new JsonObject();
    json->setDictInt32("obj", int(type));
    json->setDictString("name", name.c_str());
    json->setDictInt32("param", param);
    json->setDictInt32("col", tile.col);
    json->setDictInt32("row", tile.row);
    int result = triggerStory(event, json);
    json->release();
    return result;
}

// The event name is the link to the scripts and has to match their spelling exactly; the method
// names do not count. The answer of this and the following triggers is the number triggerStory()
// returns.
int ScriptMgr::triggerEnterCreate()
{
    return triggerWithIntegers("enter create", {});
}

int ScriptMgr::triggerCreateRole()
{
    return triggerWithIntegers("create role", {});
}

int ScriptMgr::triggerEnterMain()
{
    return triggerWithIntegers("enter main", {});
}

int ScriptMgr::triggerEnterCamp()
{
    return triggerWithIntegers("enter camp", {});
}

int ScriptMgr::triggerEnterLobby()
{
    return triggerWithIntegers("enter lobby", {});
}

int ScriptMgr::triggerTowerList()
{
    return triggerWithIntegers("tower list", {});
}

int ScriptMgr::triggerEnteringTower(unsigned mapID)
{
    return triggerWithIntegers("entering tower", { { "map_id", mapID } });
}

int ScriptMgr::triggerReadyToTower(unsigned mapID, unsigned lastID)
{
    return triggerWithIntegers("ready to tower", { { "map_id", mapID }, { "last_id", lastID } });
}

int ScriptMgr::triggerEnteredTower(unsigned mapID, unsigned lastID)
{
    return triggerWithIntegers("entered tower", { { "map_id", mapID }, { "last_id", lastID } });
}

int ScriptMgr::triggerObtainItem(unsigned itemID, int itemType)
{
    return triggerWithIntegers("obtain item", { { "item_id", itemID }, { "item_type", itemType } });
}

int ScriptMgr::triggerOpenPackage()
{
    return triggerWithIntegers("open package", {});
}

int ScriptMgr::triggerClosePackage()
{
    return triggerWithIntegers("close package", {});
}

int ScriptMgr::triggerOpenSkill()
{
    return triggerWithIntegers("open skill", {});
}

int ScriptMgr::triggerCloseSkill()
{
    return triggerWithIntegers("close skill", {});
}

int ScriptMgr::triggerOpenLearnSkill()
{
    return triggerWithIntegers("open learn skill", {});
}

int ScriptMgr::triggerCloseLearnSkill()
{
    return triggerWithIntegers("close learn skill", {});
}

// The event is spelled "prepare return city", unlike the method's own name.
int ScriptMgr::triggerPerpareReturnCity()
{
    return triggerWithIntegers("prepare return city", {});
}

int ScriptMgr::triggerLockedNPC(const std::string& npc)
{
    return triggerWithText("touch locked npc", "npc", npc);
}

int ScriptMgr::triggerOpenSmithy()
{
    return triggerWithIntegers("open smithy", {});
}

int ScriptMgr::triggerCloseSmithy()
{
    return triggerWithIntegers("close smithy", {});
}

int ScriptMgr::triggerOpenInlay()
{
    return triggerWithIntegers("open inlay", {});
}

int ScriptMgr::triggerCloseInlay()
{
    return triggerWithIntegers("close inlay", {});
}

int ScriptMgr::triggerOpenForge()
{
    return triggerWithIntegers("open forge", {});
}

int ScriptMgr::triggerCloseForge()
{
    return triggerWithIntegers("close forge", {});
}

int ScriptMgr::triggerOpenBreakup()
{
    return triggerWithIntegers("open breakup", {});
}

int ScriptMgr::triggerCloseBreakup()
{
    return triggerWithIntegers("close breakup", {});
}

int ScriptMgr::triggerOpenSetting()
{
    return triggerWithIntegers("open setting", {});
}

int ScriptMgr::triggerCloseSetting()
{
    return triggerWithIntegers("close setting", {});
}

int ScriptMgr::triggerOpenShop(int storage)
{
    return triggerWithIntegers("open shop", { { "storage", storage } });
}

int ScriptMgr::triggerCloseShop(int storage)
{
    return triggerWithIntegers("close shop", { { "storage", storage } });
}

int ScriptMgr::triggerOpenFashion()
{
    return triggerWithIntegers("open fashion", {});
}

// The scripts know this event as "change equip".
int ScriptMgr::triggerEquipmentChanged()
{
    return triggerWithIntegers("change equip", {});
}

// Reports whether the story answered something other than 0. On the endless map it is false.
bool ScriptMgr::triggerNearPass()
{
    return triggerWithIntegers("near pass", {}) != 0;
}

bool ScriptMgr::triggerArriveTile(TileCoord tile)
{
    // The column goes out as "x" and the row as "y", while the map-object events name them "col"
    // and "row".
    return triggerWithIntegers("arrive tile", { { "x", tile.col }, { "y", tile.row } }) != 0;
}

int ScriptMgr::tirggerStand(int seconds)
{
    auto* json = new JsonObject();
    // Sent as a double, so it does not go through triggerWithIntegers() like the other numbers.
    json->setDictDouble("time", double(seconds));
    int result = triggerStory("stand", json);
    json->release();
    return result;
}

int ScriptMgr::triggerLevelUp()
{
    return triggerWithIntegers("level up", {});
}

int ScriptMgr::triggerLearnSkill(unsigned skillID)
{
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    // The group and type sent with the event come from the template, so for an unknown skill no
    // event goes out and the answer is 0.
    MYLIB_CHECK_RETURN(temp, 0);
    return triggerWithIntegers("learn skill",
        { { "skill_id", skillID }, { "skill_group", temp->_group }, { "skill_type", int(temp->getType()) } });
}

int ScriptMgr::triggerBeDamage()
{
    return triggerWithIntegers("be damage", {});
}

int ScriptMgr::triggerTrapped()
{
    return triggerWithIntegers("trapped", {});
}

int ScriptMgr::triggerResurge()
{
    return triggerWithIntegers("resurge", {});
}

int ScriptMgr::triggerBattleBegin(unsigned monsterID)
{
    return triggerWithIntegers("battle begin", { { "mon_id", monsterID } });
}

int ScriptMgr::triggerBattleEnd(BattleResult result, unsigned monsterID, int rank, int level)
{
    // The result is sent as the number of its BattleResult value, so renumbering that enum would
    // change what the scripts compare with.
    return triggerWithIntegers("battle end",
        { { "result", int(result) }, { "mon_id", monsterID }, { "mon_rank", rank }, { "mon_lv", level } });
}

int ScriptMgr::triggerBossAppear(unsigned monsterID)
{
    return triggerWithIntegers("boss appear", { { "mon_id", monsterID } });
}

int ScriptMgr::triggerNeedCleanPack()
{
    return triggerWithIntegers("need cleanup", {});
}

bool ScriptMgr::triggerTouchMapObject(MapObjType type, const std::string& name, int param, TileCoord tile)
{
    // True when the story answers anything but 0; the type reaches the script as the number of its
    // enum value.
    return triggerMapObject("touch object", type, name, param, tile) != 0;
}

bool ScriptMgr::triggerGiveUpMapObject(MapObjType type, const std::string& name, int param, TileCoord tile)
{
    return triggerMapObject("give up object", type, name, param, tile) != 0;
}

int ScriptMgr::triggerCheckActivity(int activityID)
{
    return triggerWithIntegers("check activity", { { "acid", activityID } });
}

int ScriptMgr::triggerClickActivity(int activityID)
{
    return triggerWithIntegers("click activity", { { "acid", activityID } });
}

int ScriptMgr::triggerClickDaily(int64_t timeStamp)
{
    // The time stamp keeps its full 64 bits up to the JSON payload.
    return triggerWithIntegers("click daily", { { "ts", timeStamp } });
}

int ScriptMgr::triggerClickNPC(const std::string& npc)
{
    return triggerWithText("click npc", "npc", npc);
}
