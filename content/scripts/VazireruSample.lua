-- "level2"'s pair of Vazireru, fire demons that fight together. A level
-- script requires this file, calls Vazireru_Cache() in LevelInit after the
-- particle effects (Emitters.lua, which holds their fireballs' trail
-- "vazireru_attack_01") and Vazireru_Start() from LevelMain once the player
-- exists.
--
--   z = 30 .. 42   as the camera nears, a leader and its partner step out
--                  of the pillars. The leader opens with a burst of
--                  fireballs while its partner walks in; then the partner
--                  stops for a burst of its own, both throw together, rest
--                  and start over. Whichever reaches the player first takes
--                  both into claw range for good, and so does the death of
--                  either.
--   z = 62         once the camera is past, any that still stand fall idle.

VazireruMaterials = {
	-- The alpha of the normal map is the pattern a dying Vazireru dissolves in.
	{ classname = "MaterialDOT3", name = "vazireru", normalmap = "vazireru_nm.pvr", diffusemap = "vazireru.pvr" },
	{ classname = "MaterialDiffuse", name = "vazireru_fireball", diffusemap = "vazireru_fireball.pvr" },
}

local VazireruAnims = {
	sight = "vazireru_sight.anm", walk = "vazireru_walk.anm", idle = "vazireru_idle.anm",
	fire1 = "vazireru_fire1.anm", fire2 = "vazireru_fire2.anm", fire3 = "vazireru_fire3.anm",
	fire4 = "vazireru_fire4.anm", melee1 = "vazireru_melee1.anm", melee2 = "vazireru_melee2.anm",
	death = "vazireru_death.anm",
}

VazireruModels = {
	{ classname = "ModelMdl", name = "vazireru", filename = "vazireru.mdl", material = "vazireru",
	  anims = VazireruAnims },
	-- A thrown fireball plays "fire": the same spin as its idle.
	{ classname = "ModelMdl", name = "vazireru_fireball", filename = "vazireru_fireball.mdl",
	  material = "vazireru_fireball",
	  anims = { idle = "vazireru_fireball_idle.anm", fire = "vazireru_fireball_idle.anm" } },
}

-- Waits in seconds after each shot, one shot per number. Both demons get the
-- same "duo" table: the leader plays from its first list, the partner the
-- pattern at the same place in the second, at the same time.
local VazireruSolo = {
	{ 0.8, 0.8, 1.4 },
	{ 0.5, 0.5, 0.5, 1.5 },
	{ 1.2, 1.4 },
}
local VazireruDuo = {
	{ { 0.7, 0.7, 0.7, 1.2 }, { 1.0, 1.2 } },
	{ { 0.7, 0.7, 0.7, 1.2 }, { 0.5, 0.5, 1.2 } },
}

-- A Vazireru with its kind's own numbers; its fireballs leave from beside
-- its shoulder. It stands on the floor at height y; the tables after the
-- place set or override keys.
function Vazireru_Spawn(name, partner, leader, x, y, z, ...)
	return Level_Spawn({ classname = "Vazireru", name = name, tx = x, ty = y, tz = z,
	                     is_leader = leader, partner = partner, solo = VazireruSolo, duo = VazireruDuo }, ...)
end

local function Vazireru(name, partner, leader, x, z)
	return Vazireru_Spawn(name, partner, leader, x, 0, z)
end

function Vazireru_Cache()
	game:CacheTexture("vazireru.pvr")
	game:CacheTexture("vazireru_nm.pvr")
	game:CacheTexture("vazireru_fireball.pvr")
	for _, m in ipairs(VazireruMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(VazireruModels) do game:CacheModel(m) end
end

function Vazireru_Start()
	local near = game:Spawn({ classname = "Trigger", name = "t_vazireru_near", tx = 0, ty = 72, tz = -800,
	                          radius = 256 })
	near:Message("EnableTrigger")
	game:Spawn({ classname = "ScriptRelay", name = "r_vazireru_near", func = "Vazireru_Arrive", count = 1,
	             object1 = "t_vazireru_near", event1 = "TouchedPlayer" })
	local past = game:Spawn({ classname = "Trigger", name = "t_vazireru_past", tx = -64, ty = 72, tz = 1600,
	                          radius = 256 })
	past:Message("EnableTrigger")
	game:Spawn({ classname = "ScriptRelay", name = "r_vazireru_past", func = "Vazireru_Past", count = 1,
	             object1 = "t_vazireru_past", event1 = "TouchedPlayer" })
end

function Vazireru_Arrive()
	Vazireru("vazireru_leader", "vazireru_partner", true, -96, 1344)
	Vazireru("vazireru_partner", "vazireru_leader", false, 96, 1024)
end

-- Left behind, they would claw at the rail for the rest of the ride.
function Vazireru_Past()
	for _, name in ipairs({ "vazireru_leader", "vazireru_partner" }) do
		local v = game:Get(name)
		if v:Exists() then v:Message("PlayAnim", { anim = "idle", loop = true }) end
	end
end
