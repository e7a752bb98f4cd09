-- "level2"'s wisp. A level script requires this file, calls Wisp_Cache() in
-- LevelInit and Wisp_Start() from LevelMain once the player exists; the
-- level's animations hold its flight, "wisp_path".
--
--   past the maggot   a wisp drifts in from the far end, high on the right,
--                     and swoops down the camera's line; if it gets within
--                     reach it bites and bites; if the camera is not on its
--                     line when the flight ends, it dies there

local WispAnims = {
	idle = "wisp_idle.anm", walk = "wisp_walk.anm", melee1 = "wisp_melee1.anm", melee2 = "wisp_melee2.anm",
	death = "wisp_death.anm",
}

function Wisp_Cache()
	game:CacheTexture("wisp.pvr")
	game:CacheTexture("zombie_nm.pvr")
	game:CacheMaterial({ classname = "MaterialDOT3", name = "wisp", normalmap = "zombie_nm.pvr",
	                     diffusemap = "wisp.pvr" })
	game:CacheModel({ classname = "ModelMdl", name = "wisp", filename = "wisp.mdl", material = "wisp",
	                  anims = WispAnims })
end

-- Small and quick to kill (one good hit); it bites within 80 units. From
-- (x, y, z) it flies `path`, one of the level's animations. The tables
-- after the place set or override keys.
function Wisp_Spawn(name, path, x, y, z, ...)
	local wisp = Level_Spawn({ classname = "Wisp", name = name, tx = x, ty = y, tz = z }, ...)
	wisp:Message("PlayXAnim", { anim = path })
	return wisp
end

function Wisp_Start()
	Level_Trigger("wisp", 48, 72, -4256, 192, "Wisp_Fly")
	Level_Trigger("wisp_done", -32, 72, -1440, 192, "Wisp_StandDown")
end

function Wisp_Fly()
	Wisp_Spawn("wisp_1", "wisp_path", 144, 112, -2624)
end

-- Once the camera is well past, whatever is left of it stands down: it
-- stops and hides, so it cannot hurt the player from far behind.
function Wisp_StandDown()
	Level_StandDown({ "wisp_1" })
end
