-- The demons' samples. Both levels require this file and call Zodev_Cache()
-- in LevelInit; "level1" calls Zodev_Start() and "level2" BossZodev_Start()
-- from LevelMain once the player exists.
--
--   level1, past the middle   a Zodev rises at the far end of the hall,
--                             roars, runs at the camera and rakes at it;
--                             left behind alive, it stops and watches the
--                             camera go (a scripted idle loop)
--   level2, the last stretch  the boss form: it swings for a second, backs
--                             away, roars and leaps at the camera (dodge!)
--
-- Both spawn when the camera comes near, so nothing ticks them before.

ZodevMaterials = {
	-- The zombies' flat normal map: its alpha is the dissolve pattern.
	{ classname = "MaterialDOT3", name = "zodev", normalmap = "zombie_nm.pvr", diffusemap = "zodev.pvr" },
}

local ZodevAnims = {
	idle = "zodev_idle.anm", run = "zodev_run.anm", sight = "zodev_sight.anm", roar = "zodev_roar.anm",
	melee1 = "zodev_melee1.anm", melee2 = "zodev_melee2.anm", pain1 = "zodev_pain1.anm",
	pain2 = "zodev_pain2.anm", pain3 = "zodev_pain3.anm", death = "zodev_death.anm",
	backup = "zodev_backup.anm", leap = "zodev_leap.anm",
}

ZodevModels = {
	{ classname = "ModelMdl", name = "zodev", filename = "zodev.mdl", material = "zodev", anims = ZodevAnims },
}

function Zodev_Cache()
	game:CacheTexture("zodev.pvr")
	game:CacheTexture("zombie_nm.pvr")
	for _, m in ipairs(ZodevMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(ZodevModels) do game:CacheModel(m) end
end

-- A demon on the floor at height y, with its kind's own numbers. It rises
-- and roars when it appears. The tables after the place set or override
-- keys.
function Zodev_Demon(classname, name, x, y, z, ...)
	return Level_Spawn({ classname = classname, name = name, tx = x, ty = y, tz = z }, ...)
end

local function Demon(classname, name, x, z, extra)
	return Zodev_Demon(classname, name, x, 0, z, extra)
end

-- Near the trigger the camera has ridden past the Fiends.
function Zodev_Start()
	Level_Trigger("zodev", 0, 72, 896, 256, "Zodev_Appear")
end

function Zodev_Appear()
	ZodevHall = Demon("Zodev", "zodev_hall", 48, 1984, { melee_damage = 2 })
	game:Spawn({ classname = "ScriptRelay", name = "r_zodev_down", func = "Zodev_Down", count = 1,
	             object1 = "zodev_hall", event1 = "Dying" })
	Level_Trigger("zodev_passed", 0, 72, 2432, 192, "Zodev_Passed")
end

function Zodev_Down()
	ZodevHall = nil
end

-- Held in a loop until a "Continue" that never comes.
function Zodev_Passed()
	if ZodevHall then ZodevHall:Message("PlayAnim", { anim = "idle", loop = true }) end
end

function BossZodev_Start()
	Level_Trigger("boss_zodev", 0, 72, 1792, 256, "BossZodev_Appear")
end

-- Its paths are "xanimnode_zodev_backup" and "xanimnode_zodev_leap" of the
-- level's animations.
function BossZodev_Appear()
	Demon("BossZodev", "boss_zodev", 0, 3328, { health = 150, melee_damage = 2, speed = 5.12, pain_chance = 0.3 })
end
