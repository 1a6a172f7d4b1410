-- The root script: the host callbacks and the coroutine runner that the host relies on.

local ticks = 0
local tick_timer = 0
local waiting = {}      -- coroutines that yielded, resumed one step per timer tick

local function resume(co)
    local ok, err = coroutine.resume(co, co)
    if not ok then
        print("script: coroutine failed: " .. tostring(err))
    end
    if coroutine.status(co) == "suspended" then
        waiting[#waiting + 1] = co
    end
end

function OnOpen()
    sw.ListenMessage(g_msg.C_HOST_HELLO)
    tick_timer = sw.ScheduelSystemTimer(500, true)
    print("script: opened, language " .. tostring(sw.lang))
end

function OnClose()
    print("script: closed after " .. ticks .. " ticks")
end

function OnMessage(number, payload)
    local from = payload and payload.from or "?"
    print("script: message " .. number .. " from " .. from)
end

function OnSystemTimerReach(id)
    if id ~= tick_timer then
        return
    end
    ticks = ticks + 1
    sw.SendLocalMsg(g_msg.C_SCRIPT_TICK, { n = ticks })
    local resuming = waiting
    waiting = {}
    for _, co in ipairs(resuming) do
        resume(co)
    end
    if ticks >= 4 then
        sw.CancelSystemTimer(tick_timer)
    end
end

function OnSleepEnd()
end

function RunStringImpl()
    local co = coroutine.create(RunStrProc)
    sw.RegisterCoroutine(co)
    resume(co)
end

-- Tables the native side reads during fights. Other root files may have filled them already.
g_monster_ai = g_monster_ai or {}
_battle = _battle or { _time = 0 }
