-- The shapes the shipped scripts take: message tables, rule functions and their helpers.
g_msg = { C_GOTO_MAIN = 100, S_LOGIN = 200 }
local limits = { 1, 2.5, "three", { nested = true } }

function GetMapConfig(floor, level)
    local config = { monsters = {}, traps = 0 }
    for i = 1, math.min(floor, 4) do
        config.monsters[#config.monsters + 1] = 1000 + i * level
    end
    return config
end

local function describe(t)
    local parts = {}
    for k, v in pairs(t) do
        parts[#parts + 1] = tostring(k) .. "=" .. tostring(v)
    end
    table.sort(parts)
    return table.concat(parts, ";")
end

local ok, err = pcall(error, "checked")
assert(not ok and err == "checked")
return describe(GetMapConfig(3, 2)), string.format("%05.1f", limits[2]), ("x"):rep(3)
