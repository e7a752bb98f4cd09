-- The zombie: its skin, its model and its gibs, and the spawn helper every
-- level's zombies come from. Required by LevelCommon, so every level has it;
-- Monsters_Cache() in LevelInit after the particle effects (Emitters.lua).
-- Minigun bullets make a zombie dissolve; a shotgun blast at close range
-- bursts it into gibs.

require("Kinds")

MonsterMaterials = {
	-- The alpha of the normal map is the pattern a dying zombie dissolves in.
	{ classname = "MaterialDOT3", name = "zombie", normalmap = "zombie_nm.pvr", diffusemap = "zombie.pvr" },
}

local ZombieAnims = {
	idle = "zombie_idle.anm", walk = "zombie_walk.anm", sight = "zombie_sight.anm",
	swing1 = "zombie_swing1.anm", swing2 = "zombie_swing2.anm", swing3 = "zombie_swing3.anm",
	swing4 = "zombie_swing4.anm", pain1 = "zombie_pain1.anm", pain2 = "zombie_pain2.anm",
	pain3 = "zombie_pain3.anm", death = "zombie_death.anm", grab = "zombie_grab.anm",
	shake = "zombie_shake.anm", release = "zombie_release.anm",
}

-- The model is named "zombie": its swings land on the frames kept for that name.
MonsterModels = {
	{ classname = "ModelMdl", name = "zombie", filename = "zombie.mdl", material = "zombie", anims = ZombieAnims },
}
for i = 1, 6 do
	local gib = "gibs_0" .. i
	table.insert(MonsterModels, { classname = "ModelMdl", name = gib, filename = gib .. ".mdl", material = "zombie",
	                              anims = { idle = gib .. "_idle.anm" } })
end

-- A zombie on the floor at height y; its sizes, speed and health are the
-- kind's own. Each table after the place sets or overrides keys, the later
-- ones last.
function Monsters_Zombie(name, x, y, z, ...)
	return Kinds_Spawn({ classname = "Zombie", name = name, tx = x, ty = y, tz = z }, ...)
end

function Monsters_Cache()
	Kinds_Cache({ "zombie.pvr", "zombie_nm.pvr" }, MonsterMaterials, MonsterModels)
end
