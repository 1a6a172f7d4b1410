-- The skills of the game, keyed by skill id. The host calls, when an entry has them:
--   description(lv)            the values of the "<name>" placeholders of the skill's description
--   condition(user, target)    0 allows the use, any other number is the code that refuses it
--   use(user, target, lv)      the list of steps the use makes (at most 100)
--   <cond>(user, target, lv)   whether a step that names the condition takes effect
-- lv is the skill level minus one; user and target are unit tables ("_ik", "min_atk", "max_atk",
-- "cur_hp", "max_hp" ...), target nil for passive skills. Every step names its kind under "type";
-- "src" and "tgt" are "caster" or "enemy"; "duration" keeps a step on its unit for that long and
-- "period" with "loop" fires it again and again; "unique_id" lets a new cast replace the old one.

g_skills = g_skills or {}

local floor = math.floor

-- The code of a skill that cannot be used here or now.
local NOT_NOW = 223

local function average_attack(unit)
    if not unit then
        return 0
    end
    return floor(((unit.min_atk or 0) + (unit.max_atk or 0)) / 2)
end

local function share_of_attack(unit, percent)
    return floor(average_attack(unit) * percent / 100)
end

local function needs_target(user, target)
    if target == nil then
        return NOT_NOW
    end
    return 0
end

local function always(user, target)
    return 0
end

-- Heavy Strike: one sure blow with a multiple of the attack.
local function strike_percent(lv) return 150 + 20 * lv end

g_skills[100000] = {
    description = function(lv)
        return { perc = strike_percent(lv) }
    end,
    condition = needs_target,
    use = function(user, target, lv)
        return {
            { type = "action", src = "caster", idx = 2 },
            { type = "skill attack", src = "caster", tgt = "enemy", perc = strike_percent(lv), hit = true },
            { type = "body effect", src = "enemy", file = "pe-2-1-1", slot = "dp-1" },
        }
    end,
}

-- Whirlwind: three spins a third of a second apart.
local function spin_percent(lv) return 60 + 10 * lv end

g_skills[101000] = {
    description = function(lv)
        return { perc = spin_percent(lv), hits = 3 }
    end,
    condition = needs_target,
    use = function(user, target, lv)
        local spin = { type = "skill damage", src = "caster", tgt = "enemy", elem = 0,
                       val = share_of_attack(user, spin_percent(lv)) }
        return {
            { type = "action", src = "caster", idx = 3 },
            spin,
            { type = "delay", time = 0.3 },
            spin,
            { type = "delay", time = 0.3 },
            spin,
        }
    end,
}

-- Cleave: a wide blow that leaves the enemy bleeding for three seconds; a new cleave restarts it.
local function cleave_percent(lv) return 120 + 10 * lv end
local function bleed_percent(lv) return 20 + 5 * lv end

g_skills[101100] = {
    description = function(lv)
        return { perc = cleave_percent(lv), bleed = bleed_percent(lv) }
    end,
    condition = needs_target,
    use = function(user, target, lv)
        return {
            { type = "action", src = "caster", idx = 2 },
            { type = "skill attack", src = "caster", tgt = "enemy", perc = cleave_percent(lv) },
            { type = "skill damage", src = "caster", tgt = "enemy", elem = 0, dot = true,
              val = share_of_attack(user, bleed_percent(lv)), period = 1, loop = 3, unique_id = 101100 },
        }
    end,
}

-- Iron Body (passive): blows and skill hits taken are weaker, and defence higher.
local function iron_percent(lv) return 5 + 3 * lv end
local function iron_defence(lv) return 3 + 3 * lv end

g_skills[102000] = {
    description = function(lv)
        return { perc = iron_percent(lv), def = iron_defence(lv) }
    end,
    condition = always,
    use = function(user, target, lv)
        return {
            { type = "be damage change", src = "caster", attack = -iron_percent(lv), skill = -iron_percent(lv) },
            { type = "attrib benefit", src = "caster", attr = 4, bene = iron_defence(lv) },
        }
    end,
}

-- Battle Cry (passive): more attack, and a steady recovery in every fight.
local function cry_attack(lv) return 4 * (lv + 1) end
local function cry_heal(lv) return 1 + lv end

g_skills[102001] = {
    description = function(lv)
        return { atk = cry_attack(lv), heal = cry_heal(lv) }
    end,
    condition = always,
    use = function(user, target, lv)
        return {
            { type = "attrib gain", src = "caster", attr = 3, gain = cry_attack(lv) },
            { type = "single skill", src = "caster", id = 110102, p1 = cry_heal(lv) },
        }
    end,
}

-- Ground Slam: damage, and a chance to stun that the script rolls when the stun is reached.
local function slam_percent(lv) return 140 + 30 * lv end
local function stun_chance(lv) return 50 + 15 * lv end
local function stun_time(lv) return 1 + 0.5 * lv end

g_skills[103000] = {
    description = function(lv)
        return { perc = slam_percent(lv), chance = stun_chance(lv), time = stun_time(lv) }
    end,
    condition = needs_target,
    stun_roll = function(user, target, lv)
        return target ~= nil and sw.rand(0, 99) < stun_chance(lv)
    end,
    use = function(user, target, lv)
        return {
            { type = "scene effect", src = "enemy", file = "se-103000", root = "scene_tile", slot = "" },
            { type = "skill damage", src = "caster", tgt = "enemy", elem = 0,
              val = share_of_attack(user, slam_percent(lv)) },
            { type = "faint", src = "enemy", duration = stun_time(lv), unique_id = 103000, cond = "stun_roll" },
        }
    end,
}

-- The explore skills: the player's rules carry out the pick-up, the teleport and the map; the
-- steps only show the cast.
local function explore_skill(file)
    return {
        description = function(lv)
            return {}
        end,
        condition = always,
        use = function(user, target, lv)
            return { { type = "body effect", src = "caster", file = file, slot = "dp-0" } }
        end,
    }
end

g_skills[108000] = explore_skill("pe-8-0-1")
g_skills[108001] = explore_skill("pe-8-1-1")
g_skills[108002] = explore_skill("pe-8-2-1")

-- Static Howl (Storm Hound, cast as the fight starts): a lightning charge and a shock.
local HOWL_GAIN = 30
local HOWL_TIME = 8

g_skills[210011] = {
    description = function(lv)
        return { gain = HOWL_GAIN, time = HOWL_TIME }
    end,
    condition = needs_target,
    use = function(user, target, lv)
        return {
            { type = "attrib gain", src = "caster", attr = 13, gain = HOWL_GAIN, duration = HOWL_TIME,
              unique_id = 210011 },
            { type = "skill damage", src = "caster", tgt = "enemy", elem = 3, val = share_of_attack(user, 60) },
        }
    end,
}

-- Bone Rattle: the enemy falters and loses mana.
local RATTLE_HIT = -20
local RATTLE_TIME = 5
local RATTLE_MANA = 10

g_skills[210012] = {
    description = function(lv)
        return { hit = -RATTLE_HIT, time = RATTLE_TIME, mp = RATTLE_MANA }
    end,
    condition = needs_target,
    use = function(user, target, lv)
        return {
            { type = "attrib benefit", src = "enemy", attr = 15, bene = RATTLE_HIT, duration = RATTLE_TIME,
              unique_id = 210012 },
            { type = "mp loss", src = "enemy", tgt = "enemy", loss = RATTLE_MANA },
        }
    end,
}

-- Thorn Burst (Thornmother, cast as the fight starts): returns a share of every blow and strikes
-- with poison that grows with the wounds of the enemy.
local THORN_BACK = 25
local THORN_TIME = 10

g_skills[210013] = {
    description = function(lv)
        return { back = THORN_BACK, time = THORN_TIME }
    end,
    condition = needs_target,
    use = function(user, target, lv)
        return {
            { type = "damage back", src = "caster", mode = 0, perc = THORN_BACK, duration = THORN_TIME,
              unique_id = 210013 },
            { type = "single skill", src = "caster", tgt = "enemy", id = 114004, p1 = 80, p2 = 1 },
        }
    end,
}

-- Tower Quake (every boss, as the fight starts): the hero must answer the quick-time event or be
-- frozen in place, and takes cold damage either way.
local QUAKE_TIME = 2

g_skills[210023] = {
    description = function(lv)
        return { time = QUAKE_TIME }
    end,
    condition = needs_target,
    use = function(user, target, lv)
        return {
            { type = "scene effect", src = "caster", file = "se-210023", root = "scene_tile", slot = "" },
            { type = "qte start", src = "caster" },
            { type = "delay", time = 1.5 },
            { type = "froze", src = "enemy", qte = true, duration = QUAKE_TIME, unique_id = 210023 },
            { type = "skill damage", src = "caster", tgt = "enemy", elem = 2,
              val = share_of_attack(user, 80) },
        }
    end,
}
