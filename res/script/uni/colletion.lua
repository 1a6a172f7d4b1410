-- Table helpers shared by the scripts: counting, copying, searching and picking from lists and maps.
-- Lists are tables indexed 1..n; maps are any other tables.

collection = collection or {}

-- The number of entries of any table (a list's holes and a map's keys alike).
function collection.count(t)
    local n = 0
    for _ in pairs(t or {}) do
        n = n + 1
    end
    return n
end

-- A new table with the same entries; the values themselves are not copied.
function collection.copy(t)
    local out = {}
    for k, v in pairs(t or {}) do
        out[k] = v
    end
    return out
end

-- The first index of value in the list, or nil.
function collection.find(list, value)
    for i, v in ipairs(list or {}) do
        if v == value then
            return i
        end
    end
    return nil
end

-- A new list of the entries for which keep(value) is true, in order.
function collection.filter(list, keep)
    local out = {}
    for _, v in ipairs(list or {}) do
        if keep(v) then
            out[#out + 1] = v
        end
    end
    return out
end

-- One entry of the list drawn through the game's random source; nil for an empty list.
function collection.pick(list)
    if not list or #list == 0 then
        return nil
    end
    return list[sw.randi(1, #list)]
end
