-- The Vazireru, fire demons that fight in pairs, a leader and its partner:
-- their skins, their models, their shot patterns and the spawn helper. A
-- level script requires this file and calls Vazireru_Cache() in LevelInit
-- after the particle effects (Emitters.lua, which holds their fireballs'
-- trail "vazireru_attack_01").

require("Kinds")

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
	return Kinds_Spawn({ classname = "Vazireru", name = name, tx = x, ty = y, tz = z,
	                     is_leader = leader, partner = partner, solo = VazireruSolo, duo = VazireruDuo }, ...)
end

function Vazireru_Cache()
	Kinds_Cache({ "vazireru.pvr", "vazireru_nm.pvr", "vazireru_fireball.pvr" }, VazireruMaterials,
	            VazireruModels)
end
