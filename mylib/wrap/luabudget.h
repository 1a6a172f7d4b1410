// Budgets of instructions and memory for script text that does not ship with the game (the event
// scripts that saves, records and replies carry). A budget is put under an open state once
// (`attach`): from then on it counts the state's memory through the state's allocator, and it
// limits nothing until a run begins. During a run an allocation past the memory allowance is
// refused (the script gets Lua's memory error), and the instructions of the state and of every
// coroutine made during the run are counted through a count hook; past the instruction allowance,
// or once memory was refused, the running script code raises an error at every instruction until
// the run's caller gets control back. A coroutine made during a run keeps the hook: when other code
// resumes it after the run, it is stopped at its next count (within a thousand instructions). Each
// stop is logged once per run as an error.
// Code that runs outside a run (the shipped scripts) has no limit and no hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

class LuaBudget
{
public:
    struct Allowance {
        std::size_t memory; // bytes above the state's use when the run began
        int64_t instructions;
    };
    enum class Outcome {
        WITHIN,
        INSTRUCTIONS, // the instruction allowance was spent
        MEMORY, // an allocation past the memory allowance was refused
    };

    LuaBudget() = default;
    // The state must be closed before the budget under it goes.
    ~LuaBudget() = default;
    LuaBudget(const LuaBudget&) = delete;
    LuaBudget& operator=(const LuaBudget&) = delete;

    // Puts the counting allocator under the open state (its earlier blocks are freed through it).
    void attach(lua_State* L);
    // After the state was closed: the budget may be attached to a new state.
    void detached();

    // Begins a run; a run begun inside another is part of the outer one and ends with it.
    void begin(const Allowance& allowance);
    // Ends the run begun last and answers how the outer run went so far.
    Outcome end();
    bool running() const { return _depth > 0; }
    // The bytes the state holds that were made or freed since the budget was attached.
    std::size_t used() const { return _used; }

private:
    static void* allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static void countHook(lua_State* L, lua_Debug* event);
    // The budget under the state, null when the state has none.
    static LuaBudget* of(lua_State* L);
    // Raises the stop in the running thread and makes its every next instruction raise again.
    static int stop(lua_State* L, const char* why);

    lua_State* _L = nullptr;
    lua_Alloc _alloc = nullptr;
    void* _alloc_data = nullptr;
    std::size_t _used = 0;
    int _depth = 0;
    Allowance _allowance { 0, 0 };
    std::size_t _memory_limit = 0;
    int64_t _instructions = 0;
    Outcome _outcome = Outcome::WITHIN;
    bool _late_logged = false;
};
