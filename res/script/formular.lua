-- The combat formulas and the make-up of random floors. The game asks these by name; every
-- function returns plain numbers (and a boolean for critical hits) and never touches game state.

local floor = math.floor

local function clamp(v, lo, hi)
    if v < lo then return lo end
    if v > hi then return hi end
    return v
end

-- Defence takes a share that shrinks as the attacker's level grows; any real attack does at least 1.
function CalPhysicalDamage(level, attack, defense)
    if attack <= 0 then
        return 0
    end
    level = math.max(1, level)
    defense = math.max(0, defense)
    local kept = 1 - defense / (defense + 10 * level + 60)
    return math.max(1, floor(attack * kept))
end

-- Resistance is a percentage, held between -50 (weakness) and 75, and softened when the attacker
-- is of a higher level than the target.
function CalEleDmg(attack, level, resist, targetLevel)
    if attack <= 0 then
        return 0
    end
    local gap = math.max(0, level - targetLevel)
    local r = clamp(resist - gap, -50, 75)
    return floor(attack * (100 - r) / 100)
end

-- A hit already marked critical stays so; otherwise chance is the percent to become one. Critical
-- damage adds its percent on top of a base bonus of one half.
function CalCriticalDamage(critical, damage, chance, critDamage)
    if not critical then
        critical = sw.rand(0, 99) < chance
    end
    if critical then
        damage = floor(damage * (150 + math.max(0, critDamage)) / 100)
    end
    return damage, critical
end

-- A plain attack. hit true means the blow cannot miss; otherwise hit against dodge decides.
-- Returns physical, fire, cold, lightning and poison damage and whether it was critical, or nil for
-- a miss.
function CalAttackDamage(attacker, target, hit, critical)
    if not hit then
        local chance = clamp(85 + floor((attacker.hit - target.dodge) / 2), 20, 98)
        if sw.rand(0, 99) >= chance then
            return nil
        end
    end
    local lo = math.min(attacker.min_atk, attacker.max_atk)
    local hi = math.max(attacker.min_atk, attacker.max_atk)
    local atk = lo
    if hi > lo then
        atk = sw.rand(lo, hi)
    end
    local lv, tlv = attacker.lv, target.lv
    local base = CalPhysicalDamage(lv, atk, target.defense)
    local fire = CalEleDmg(attacker.fire_atk, lv, target.fire_res, tlv)
    local cold = CalEleDmg(attacker.cold_atk, lv, target.cold_res, tlv)
    local light = CalEleDmg(attacker.light_atk, lv, target.light_res, tlv)
    local poison = CalEleDmg(attacker.poison_atk, lv, target.poison_res, tlv)
    local crit
    base, crit = CalCriticalDamage(critical, base, attacker.critical, attacker.crit_dam)
    return base, fire, cold, light, poison, crit
end

-- What a random floor holds: "deep" is the length of road paved, the other keys are counts of
-- objects and of monsters of each rank. The generator applies its own floor thresholds.
function GetMapConfig(floorNo, level)
    local loop = (floorNo - 1) % 10 + 1
    return {
        deep = math.min(320, 60 + floorNo * 4 + loop * 3),
        diamond_box = 1,
        gold_box = 1 + floor(loop / 5),
        wood_box = 2 + floor(loop / 3),
        weapon_rack = 1,
        armor_rack = 1,
        trinket_box = 1,
        crock = 2,
        barrel = 2,
        altar = loop == 5 and 1 or 0,
        monster = math.min(24, 6 + floor(floorNo / 3) + loop),
        blue_monster = 1 + floor(level / 15),
        gold_monster = floor(level / 30),
    }
end

-- A drop-template id from a weighted set {{id, p}, ...}. Luck is the percent chance (at most 60)
-- of a second draw, of which the rarer entry is kept.
function CalDropID(set, luck, level)
    local total = 0
    for _, entry in ipairs(set) do
        total = total + entry.p
    end
    if total <= 0 then
        return 0
    end
    local function draw()
        local target = sw.rand(1, total)
        for _, entry in ipairs(set) do
            target = target - entry.p
            if target <= 0 then
                return entry
            end
        end
        return set[#set]
    end
    local chosen = draw()
    if sw.rand(0, 99) < math.min(60, math.max(0, luck)) then
        local other = draw()
        if other.p < chosen.p then
            chosen = other
        end
    end
    return chosen.id
end
