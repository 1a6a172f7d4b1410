-- The story events: the game tells the scripts what just happened through TriggerStory(name,
-- payload). An event may have a handler in g_story; the handler's answer goes back to the game,
-- which reads it only for "near pass" and "arrive tile", where true stops the hero on the tile.

g_story = g_story or {}
g_story_seen = g_story_seen or {}   -- how often each event came since the scripts opened

-- The hero walks on unless a story step wants it to stop.
g_story["near pass"] = function()
    return false
end

g_story["arrive tile"] = function()
    return false
end

function TriggerStory(name, payload)
    g_story_seen[name] = (g_story_seen[name] or 0) + 1
    local handler = g_story[name]
    if handler == nil then
        return 0
    end
    return handler(payload)
end

-- The progression: the places in town and the modes open as the hero climbs. Each step opens its
-- game functions once the highest floor reached (or the hero's level) comes to the step's mark;
-- the story task of the climb names the next step. The steps are checked whenever the hero comes
-- to town or to a floor and when he gains a level, so that a save made before a step still opens it.
g_progress = {
    { floor = 2, functions = { 1, 4 }, opens = "story_open_1" },   -- the camp, the hub's shop
    { floor = 3, functions = { 2, 7 }, opens = "story_open_2" },   -- the smithy, the breakup bench
    { floor = 4, functions = { 3 }, opens = "story_open_3" },      -- the gem inlay
    { floor = 5, functions = { 6 }, opens = "story_open_4" },      -- the alchemy forge
    { floor = 6, functions = { 5 }, opens = "story_open_5" },      -- the black market
    { level = 5, functions = { 10 }, opens = "story_open_8" },     -- costumes
    { floor = 8, functions = { 9 }, opens = "story_open_6" },      -- the endless mode
    { floor = 10, functions = { 11 }, opens = "story_open_7" },    -- the hard towers
    { floor = 50, functions = {}, opens = "story_open_9" },        -- the summit: the climb's last step
}

local CLIMB_TASK = 1

local function reached(step, hero)
    if step.floor then
        return (hero.max_floor or 0) >= step.floor
    end
    return (hero.lv or 0) >= step.level
end

local function goalText(step)
    if step.floor then
        return string.format(sw.LocalString("story_task_floor"), step.floor)
    end
    return string.format(sw.LocalString("story_task_level"), step.level)
end

function UpdateProgress()
    local hero = sw.GetMyPlayer()
    local next_step = nil
    for _, step in ipairs(g_progress) do
        if reached(step, hero) then
            for _, func in ipairs(step.functions) do
                if not sw.IsFunctionUnlock(func) then
                    sw.SetFunctionUnlock(func, true)
                end
            end
        elseif next_step == nil then
            next_step = step
        end
    end
    if next_step then
        sw.SetStoryTask(CLIMB_TASK, "", sw.LocalString("story_task_title"), sw.LocalString("story_task_desc"),
            goalText(next_step), sw.LocalString(next_step.opens))
    elseif sw.IsStoryTaskExist(CLIMB_TASK) then
        sw.ResetStoryTask(CLIMB_TASK)
    end
    return 0
end

for _, event in ipairs({ "enter main", "enter camp", "entered tower", "level up", "tower list" }) do
    local before = g_story[event]
    g_story[event] = function(payload)
        local answer = before and before(payload) or 0
        UpdateProgress()
        return answer
    end
end
