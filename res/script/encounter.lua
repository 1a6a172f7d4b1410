-- The fights of the tower as the story sees them: the game tells the scripts when a battle begins,
-- when it ends and when a boss appears. g_encounter holds the fight going on (nil between fights)
-- and the count of each outcome since the scripts opened; the story handlers read it.

g_story = g_story or {}
g_encounter = g_encounter or { current = nil, results = {} }

g_story["battle begin"] = function(payload)
    g_encounter.current = { mon_id = payload and payload.mon_id or 0 }
    return 0
end

g_story["battle end"] = function(payload)
    local result = payload and payload.result or 2
    g_encounter.results[result] = (g_encounter.results[result] or 0) + 1
    g_encounter.current = nil
    return 0
end

g_story["boss appear"] = function(payload)
    g_encounter.boss = payload and payload.mon_id or 0
    return 0
end
