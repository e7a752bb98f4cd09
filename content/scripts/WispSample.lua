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

function Wisp_Start()
	game:Spawn({ classname = "Trigger", name = "t_wisp", tx = 48, ty = 72, tz = -4256, radius = 192 })
	game:Spawn({ classname = "ScriptRelay", name = "r_wisp", func = "Wisp_Fly", count = 1,
	             object1 = "t_wisp", event1 = "TouchedPlayer" })
	game:Spawn({ classname = "Trigger", name = "t_wisp_done", tx = -32, ty = 72, tz = -1440, radius = 192 })
	game:Spawn({ classname = "ScriptRelay", name = "r_wisp_done", func = "Wisp_StandDown", count = 1,
	             object1 = "t_wisp_done", event1 = "TouchedPlayer" })
end

-- Small and quick to kill (one good hit); it bites within 80 units.
function Wisp_Fly()
	local wisp = game:Spawn({ classname = "Wisp", name = "wisp_1", modelname = "wisp", tx = 144, ty = 112,
	                          tz = -2624, health = 4, radius = 19.2, melee_range = 80, melee_damage = 1,
	                          height = 0, headradius = 6.4, headoffsety = 0, eyeoffsety = 0 })
	wisp:Message("PlayXAnim", { anim = "wisp_path" })
end

-- Once the camera is well past, whatever is left of it stands down: it
-- stops and hides, so it cannot hurt the player from far behind.
function Wisp_StandDown()
	Level_StandDown({ "wisp_1" })
end
