-- Small number and text helpers shared by the scripts. Random draws go through the game's own
-- source (sw.randi, sw.SuccessRandom), so that a replay draws the same.

utils = utils or {}

function utils.clamp(v, lo, hi)
    if v < lo then
        return lo
    end
    if v > hi then
        return hi
    end
    return v
end

-- Rounded half away from zero, as an integer.
function utils.round(v)
    if v < 0 then
        return -math.floor(-v + 0.5)
    end
    return math.floor(v + 0.5)
end

-- True with the chance given in percent (0 to 100).
function utils.chance(percent)
    return sw.SuccessRandom(percent)
end

-- The text of a value for the log: tables show their entries one level deep.
function utils.describe(v)
    if type(v) ~= "table" then
        return tostring(v)
    end
    local parts = {}
    for k, item in pairs(v) do
        parts[#parts + 1] = tostring(k) .. "=" .. tostring(item)
    end
    table.sort(parts)
    return "{" .. table.concat(parts, ", ") .. "}"
end
