-- Monster behaviour hooks, keyed by monster template id. The host calls, when an entry has them:
--   action(monster, enemy, battle)    before a monster's computed attack lands; true replaces it
--   onHit(monster, enemy, battle)     after the monster's blow has hit
--   beDamage(monster, enemy, battle)  after the monster took damage
-- monster and enemy are unit tables ("_ik", "mon_id", "cur_hp", "max_hp" ...); battle is the shared table
-- _battle ("_time", "_hit", "_critical") and lives for one exchange of blows, so per-fight counters
-- kept in it start again with every fight. Kinds without an entry fight with their computed hits.

g_monster_ai = g_monster_ai or {}

-- Skills cast by the hooks below (see skill.lua); without the host's sw.UseSkill nothing is cast and
-- the monster fights on with its computed hits.
local SKILL_THORN_BURST = 210013
local SKILL_BONE_RATTLE = 210012
local SKILL_TOWER_QUAKE = 210023

local function cast(skill, user, target)
    if sw and sw.UseSkill and user and target then
        sw.UseSkill(skill, user, target)
        return true
    end
    return false
end

local function hp_rate(unit)
    if not unit or not unit.max_hp or unit.max_hp < 1 then
        return 0
    end
    return unit.cur_hp / unit.max_hp
end

-- Bone Soldier: counts the blows that land in the current fight.
g_monster_ai[1002] = {
    onHit = function(monster, enemy, battle)
        battle.soldier_hits = (battle.soldier_hits or 0) + 1
    end,
}

-- Stone Golem: bristles with thorns once, the first time it falls below half of its hit points.
g_monster_ai[2001] = {
    beDamage = function(monster, enemy, battle)
        if battle.golem_thorns then
            return
        end
        if hp_rate(monster) < 0.5 then
            battle.golem_thorns = cast(SKILL_THORN_BURST, monster, enemy)
        end
    end,
}

-- Gravemaw: every fourth swing it rattles its bones instead of biting.
g_monster_ai[3001] = {
    action = function(monster, enemy, battle)
        battle.gravemaw_swings = (battle.gravemaw_swings or 0) + 1
        if battle.gravemaw_swings % 4 ~= 0 then
            return false
        end
        return cast(SKILL_BONE_RATTLE, monster, enemy)
    end,
    onHit = function(monster, enemy, battle)
        if battle._critical then
            battle.gravemaw_frenzy = (battle.gravemaw_frenzy or 0) + 1
        end
    end,
}

-- Iron Colossus: after ten seconds of fighting it shakes the floor once, and it counts the blows
-- that reach it so that a long fight makes it quake again.
g_monster_ai[4001] = {
    action = function(monster, enemy, battle)
        local due = battle.colossus_quakes == nil and battle._time >= 10
        if not due and (battle.colossus_blows or 0) >= 12 then
            due = true
            battle.colossus_blows = 0
        end
        if not due then
            return false
        end
        battle.colossus_quakes = (battle.colossus_quakes or 0) + 1
        return cast(SKILL_TOWER_QUAKE, monster, enemy)
    end,
    beDamage = function(monster, enemy, battle)
        if battle._hit then
            battle.colossus_blows = (battle.colossus_blows or 0) + 1
        end
    end,
}
