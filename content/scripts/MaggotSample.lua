-- "level2"'s maggot. A level script requires this file, calls Maggot_Cache()
-- in LevelInit and Maggot_Start() from LevelMain once the player exists.
--
--   the hall's start  as the camera sets off, a maggot rears up ahead on the
--                     left, then humps toward the player and snaps at him;
--                     it runs after him whenever he gets out of reach

local MaggotAnims = {
	idle = "maggot_idle.anm", run = "maggot_run.anm", sight = "maggot_sight.anm",
	melee1 = "maggot_melee1.anm", melee2 = "maggot_melee2.anm", pain1 = "maggot_pain1.anm",
	pain2 = "maggot_pain2.anm", pain3 = "maggot_pain3.anm", death = "maggot_death.anm",
}

function Maggot_Cache()
	game:CacheTexture("maggot.pvr")
	game:CacheTexture("zombie_nm.pvr")
	-- The normal map's alpha is the pattern a dying monster dissolves in.
	game:CacheMaterial({ classname = "MaterialDOT3", name = "maggot", normalmap = "zombie_nm.pvr",
	                     diffusemap = "maggot.pvr" })
	game:CacheModel({ classname = "ModelMdl", name = "maggot", filename = "maggot.mdl", material = "maggot",
	                  anims = MaggotAnims })
end

-- A grub on the floor at height y, with the kind's own numbers. The tables
-- after the place set or override keys.
function Maggot_Spawn(name, x, y, z, ...)
	return Level_Spawn({ classname = "Maggot", name = name, tx = x, ty = y, tz = z }, ...)
end

function Maggot_Start()
	Level_Trigger("maggot", 16, 72, -4544, 192, "Maggot_Wake")
	Level_Trigger("maggot_done", 80, 72, -2944, 192, "Maggot_StandDown")
end

function Maggot_Wake()
	Maggot_Spawn("maggot_1", -96, 0, -3584)
end

-- Once the camera is well past, whatever is left of it stands down: it
-- stops and hides, so it cannot hurt the player from far behind.
function Maggot_StandDown()
	Level_StandDown({ "maggot_1" })
end
