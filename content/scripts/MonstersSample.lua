-- "level1"'s monsters. A level script requires this file, calls
-- Monsters_Cache() in LevelInit after the particle effects (Emitters.lua)
-- and Monsters_Start() from LevelMain once the player exists (the monsters
-- learn of his death when they are built).
--
--   down the hall     a lone zombie shambles toward the camera; once it is
--                     down the game saves a checkpoint (number 2)
--   the far end       three more climb out of the dark as the camera nears
--                     the ambush markers; the quickest walks up to the
--                     camera and grabs the player ("Break free!"); once
--                     the camera is past them, whatever is left stands down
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

-- A zombie on the floor at height y; its sizes, speed and health are the
-- kind's own. Each table after the place sets or overrides keys, the later
-- ones last.
function Monsters_Zombie(name, x, y, z, ...)
	return Level_Spawn({ classname = "Zombie", name = name, tx = x, ty = y, tz = z }, ...)
end

local function Zombie(name, x, z, extra)
	return Monsters_Zombie(name, x, 0, z, extra)
end

function Monsters_Cache()
	game:CacheTexture("zombie.pvr")
	game:CacheTexture("zombie_nm.pvr")
	for _, m in ipairs(MonsterMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(MonsterModels) do game:CacheModel(m) end
end

function Monsters_Start()
	-- Resumed at the checkpoint, the hall's first zombie is already down.
	if LEVEL_CHECKPOINT < 2 then
		Zombie("zombie_hall", 144, -1280)
		game:Spawn({ classname = "ScriptRelay", name = "r_zombie_hall_down", func = "Monsters_HallClear",
		             count = 1, object1 = "game", event1 = "MonsterDied" })
	end


	Level_Trigger("zombies_far", 0, 72, 640, 256, "Monsters_FarEnd")
	Level_Trigger("zombies_far_passed", 0, 72, 2560, 192, "Monsters_FarEndPassed")
end

function Monsters_HallClear()
	game:SaveCheckpoint(2)
end

function Monsters_FarEnd()
	Zombie("zombie_far_1", -256, 2240)
	Zombie("zombie_far_2", 256, 2240, { do_sight = true })
	-- The quick one seizes the player, who has to shake it off.
	Zombie("zombie_far_3", 0, 2496, { do_sight = true, speed = 2.24, is_grabby = true })
end

function Monsters_FarEndPassed()
	Level_StandDown({ "zombie_far_1", "zombie_far_2", "zombie_far_3" })
end
