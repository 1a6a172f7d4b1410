-- The combat formulas, the make-up of random floors, and the numbers of items, equipment, drops and
-- the shop. The game asks these by name; every function returns plain numbers or tables of numbers
-- (and a boolean for critical hits) and never touches game state.

local floor = math.floor

local function clamp(v, lo, hi)
    if v < lo then return lo end
    if v > hi then return hi end
    return v
end

-- The share of a blow that defence takes: it shrinks as the attacker's level grows.
function CalPhysicalDefense(level, defense)
    level = math.max(1, level)
    defense = math.max(0, defense)
    return defense / (defense + 10 * level + 60)
end

-- Any real attack does at least 1.
function CalPhysicalDamage(level, attack, defense)
    if attack <= 0 then
        return 0
    end
    return math.max(1, floor(attack * (1 - CalPhysicalDefense(level, defense))))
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

-- ---- items, equipment and the shop ----------------------------------------------------------------

-- How an effect's number grows: a base and a share per attribute level. Percent effects grow slowly,
-- flat attributes with the level; effects not listed take a small default.
local EFFECT_GROWTH = {
    [1] = { 2, 1.2 }, [2] = { 3, 0.1 }, [3] = { 1, 0.8 }, [4] = { 2, 1.2 },
    [5] = { 12, 6 }, [6] = { 3, 0.1 }, [7] = { 6, 3 }, [8] = { 3, 0.1 },
    [9] = { 2, 0.9 }, [10] = { 3, 0.1 },
    [11] = { 4, 0.5 }, [12] = { 4, 0.5 }, [13] = { 4, 0.5 }, [14] = { 4, 0.5 }, [15] = { 2, 0.3 },
    [21] = { 2, 0.3 }, [22] = { 3, 0.4 }, [23] = { 1, 0.1 }, [24] = { 5, 0.5 }, [25] = { 3, 0.1 },
    [26] = { 2, 0.8 }, [27] = { 2, 0.8 }, [28] = { 2, 0.8 }, [29] = { 2, 0.8 },
    [35] = { 1, 0.3 }, [37] = { 1, 0.2 }, [39] = { 3, 0.6 }, [41] = { 2, 0.4 },
    [49] = { 3, 0.1 }, [52] = { 3, 0.1 },
    [56] = { 3, 0.2 }, [57] = { 3, 0.2 }, [58] = { 1, 0.1 },
    [102] = { 1, 0 }, [103] = { 1, 0 }, [104] = { 1, 0 },
}

local function qualityRate(quality)
    return 1 + (math.max(1, quality) - 1) * 0.25
end

-- The full number of an effect at a level and quality; skill levels are always 1.
local function effectValue(id, level, quality)
    if id >= 1000 and id < 1100 then
        return 1
    end
    local growth = EFFECT_GROWTH[id] or { 1, 0.2 }
    return math.max(1, floor((growth[1] + growth[2] * math.max(1, level)) * qualityRate(quality)))
end

local function isWeapon(equip)
    return equip.type >= 10 and equip.type <= 12
end

-- A base attribute. A weapon's attack is its main number: slower weapons hit harder.
function CalEquipmentAttrib(equip, id)
    local value = effectValue(id, equip.attr_lv, equip.quality)
    if isWeapon(equip) and (id == 1 or id == 3 or id == 4) then
        value = floor(value * 200 / math.max(50, equip.attack_speed))
    end
    return value
end

-- An affix rolls between three fifths of the full number and the full number.
function CalEquipmentAffix(equip, id)
    local full = effectValue(id, equip.attr_lv, equip.quality)
    local low = math.max(1, floor(full * 3 / 5))
    return sw.rand(low, math.max(low, full)), 0
end

-- Special effects are fixed: they come at the strength of a level 10, quality 4 piece.
function CalEquipmentSpecial(templateID, id)
    if id == 0 then
        return 0, 0
    end
    return effectValue(id, 10, 4), 0
end

local function effectSum(list)
    local sum = 0
    for _, effect in ipairs(list or {}) do
        sum = sum + math.max(0, effect.p1)
    end
    return sum
end

-- The score that orders the bag: quality first, then level, strengthening and the drawn numbers.
function CalEquipmentScore(equip)
    return equip.quality * 1000 + equip.attr_lv * 20 + equip.inte_lv * 100 + effectSum(equip.base)
        + effectSum(equip.affix) * 2
end

function CalEquipmentSellGold(equip)
    return 5 + equip.attr_lv * equip.quality * 3 + equip.inte_lv * 20
end

-- A suit's affix grows with the number of its pieces worn, from half its number at two pieces.
function CalEquipmentSuitAffix(equip, count, id)
    if count < 2 then
        return 0, 0
    end
    local full = effectValue(id, equip.attr_lv, equip.quality)
    return math.max(1, floor(full * math.min(count, 4) / 4)), 0
end

-- Salvaging gives iron ore from plain pieces and ember dust from better ones.
function CalBreakupMaterial(equip)
    local material = equip.quality <= 2 and 400030 or 400031
    return material, 1 + floor(equip.attr_lv / 10) + equip.inte_lv
end

-- The affixes of consumables: gems and buff scrolls take the numbers of a piece of their quality.
function CalItemAffix(templateID, itemType, quality, affixID)
    return effectValue(affixID, quality * 8, quality), 0
end

-- The price of a shop offer without a fixed price, in gold (a diamond offer reads only the
-- number and turns it into diamonds).
function CalShopGoodsPrice(goodsID, itemID, stack, item)
    if item == nil then
        return 1, 100 * math.max(1, stack)
    end
    if item.base ~= nil then
        return 1, 60 * item.quality * item.quality + item.attr_lv * 15
    end
    return 1, 8 * item.quality * item.quality * math.max(1, stack)
end

-- The smithy's recast pool: six affixes for the hero's level; each paid refresh costs more.
local RECAST_POOL_AFFIXES = { 5, 9, 22, 23, 24, 26, 27, 28, 29, 56, 57, 58 }

function CalRecastPool(refreshCount, level)
    local rows = {}
    local taken = {}
    while #rows < 6 do
        local id = RECAST_POOL_AFFIXES[sw.rand(1, #RECAST_POOL_AFFIXES)]
        if not taken[id] then
            taken[id] = true
            local full = effectValue(id, level, 3)
            rows[#rows + 1] = { id = id, p1 = sw.rand(math.max(1, floor(full / 2)), full), p2 = 0 }
        end
    end
    return rows, 10 * math.max(1, refreshCount)
end

-- Blind boxes beyond the fixed ones: a purse of gold that grows with the hero's level and luck.
function OpenBlindBox(boxType, luck, level)
    if boxType < 21 or boxType > 30 then
        return nil
    end
    return { type = 1, id = 0, num = (boxType - 20) * 100 * math.max(1, level) + math.max(0, luck) * 10 }
end

-- ---- the player ---------------------------------------------------------------------------------

-- A new hero starts with a purse, a few potions, a plain sword with a helm and boots, and knows
-- how to brew twin flasks and forge the plain mail.
function InitNewPlayer()
    return {
        gold = 500,
        diamond = 50,
        red_bottle = 5,
        blue_bottle = 2,
        equip_ids = { 100001, 120001, 120005 },
    }
end

function GetInitRecipes()
    return { 1, 2 }
end

-- A daily task pays gold and experience by its level and size; opening and hunting tasks add
-- potions.
function CalTaskRewards(task)
    local lv = math.max(1, task.lv or 1)
    local num = math.max(1, task.num or 1)
    local rewards = {
        { t = 1, id = 0, n = 50 + lv * 20 + num * 5 },
        { t = 3, id = 0, n = 20 + lv * 10 },
    }
    if task.type == 4 or task.type == 6 then
        rewards[#rewards + 1] = { t = 4, id = 400001, n = 2 }
    end
    return rewards
end

-- Strengthening grows dearer and riskier with each level; from +4 it also takes diamonds. Each
-- base line grows by a tenth and one.
function CalEquipmentIntensify(equip)
    local lv = equip.inte_lv
    local base = {}
    for i, effect in ipairs(equip.base) do
        base[i] = { p1 = effect.p1 + math.max(1, floor(effect.p1 / 10)), p2 = effect.p2 }
    end
    return {
        gold = 100 * (lv + 1) * math.max(1, equip.quality),
        diamond = lv >= 4 and 5 * (lv - 3) or 0,
        success = math.max(0.1, 1 - lv * 0.15),
        base = base,
    }
end

-- A remould draws each line again between four fifths and one third above its number; every
-- locked line costs diamonds.
local function remouldBounds(list)
    local bounds = {}
    for i, effect in ipairs(list or {}) do
        bounds[i] = { floor(effect.p1 * 4 / 5), floor(effect.p1 * 4 / 3) + 1, effect.p2, effect.p2 }
    end
    return bounds
end

function CalEquipmentRemould(equip, locks)
    return {
        gold = 200 * math.max(1, equip.quality) + 50 * equip.attr_lv,
        diamond = 10 * math.max(0, locks - 1),
        base = remouldBounds(equip.base),
        affix = remouldBounds(equip.affix),
    }
end

-- A recast costs more for pieces with a rich pool and for a line recast before.
function CalEquipmentRecast(equip, pool, index, count)
    local total = 0
    for _, entry in ipairs(pool) do
        total = total + entry.p
    end
    return { gold = 300 * math.max(1, equip.quality) * (count + 1) + total }
end

-- Every new gem costs gold by its socket; replacing a gem costs a little more.
function CalEquipmentInlay(equip, current, gems)
    local gold = 0
    for socket, _ in pairs(gems) do
        gold = gold + 100 * socket
        if current[socket] ~= nil then
            gold = gold + 50
        end
    end
    return { gold = gold }
end

-- The first pages are bought with gold, later ones with diamonds.
function CalUnlockPackageCost(pages)
    if pages < 5 then
        return 1, 1000 * pages
    end
    return 2, 50 * pages
end

-- What a pet gains from eating an item: equipment by its quality and level, other items by their
-- quality and number.
function CalPetExpFromItem(item)
    if item.base ~= nil then
        return 10 * item.quality + item.attr_lv
    end
    return 5 * item.quality * item.count
end

-- Three of one material fuse into the next: ore into ember dust, single flasks into a twin flask.
local TRANSMUTE_INTO = { [400030] = 400031, [400001] = 400003, [400002] = 400003 }

function CalTransmute(items)
    if #items < 3 then
        return 2, 0
    end
    local id = items[1].id
    for _, item in ipairs(items) do
        if item.id ~= id then
            return 6, 0
        end
    end
    local into = TRANSMUTE_INTO[id]
    if into == nil then
        return 6, 0
    end
    return 0, into
end
