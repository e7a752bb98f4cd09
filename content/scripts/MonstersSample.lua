-- "level1"'s monsters. A level script requires this file, calls
-- Monsters_Cache() in LevelInit after the particle effects (Emitters.lua)
-- and Monsters_Start() from LevelMain once the player exists (the monsters
-- learn of his death when they are built).
--
--   down the hall     a lone zombie shambles toward the camera; once it is
--                     down the game saves a checkpoint (number 2)
--   the far end       three more climb out of the dark as the camera nears
--                     the ambush markers
-- Minigun bullets make a zombie dissolve; a shotgun blast at close range
-- bursts it into gibs.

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

-- A zombie in the level's units (about a metre): 1.9 tall, walking at 1.5
-- a second. Its head sphere sits where the model's head is.
local function Zombie(name, x, z, extra)
	local t = { classname = "Zombie", name = name, modelname = "zombie", tx = x, ty = 0, tz = z,
	            auto_face_player = true, speed = 0.05, health = 24, melee_damage = 5,
	            height = 1.15, radius = 0.55, headradius = 0.25,
	            headoffsetx = 0, headoffsety = 1.85, headoffsetz = 0.2, eyeoffsety = 1.6 }
	for k, v in pairs(extra or {}) do t[k] = v end
	return game:Spawn(t)
end

function Monsters_Cache()
	game:CacheTexture("zombie.pvr")
	game:CacheTexture("zombie_nm.pvr")
	for _, m in ipairs(MonsterMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(MonsterModels) do game:CacheModel(m) end
end

function Monsters_Start()
	Zombie("zombie_hall", 4.5, -40)
	game:Spawn({ classname = "ScriptRelay", name = "r_zombie_hall_down", func = "Monsters_HallClear", count = 1,
	             object1 = "game", event1 = "MonsterDied" })

	game:Spawn({ classname = "Trigger", name = "t_zombies_far", tx = 0, ty = 1.8, tz = 20, radius = 8 })
	game:Spawn({ classname = "ScriptRelay", name = "r_zombies_far", func = "Monsters_FarEnd", count = 1,
	             object1 = "t_zombies_far", event1 = "TouchedPlayer" })
end

function Monsters_HallClear()
	game:SaveCheckpoint(2)
end

function Monsters_FarEnd()
	Zombie("zombie_far_1", -8, 70)
	Zombie("zombie_far_2", 8, 70, { do_sight = true })
	Zombie("zombie_far_3", 0, 78, { do_sight = true, speed = 0.07 })
end
