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
