-- "level2"'s zguard. A level script requires this file, calls Zguard_Cache()
-- in LevelInit and Zguard_Start() from LevelMain once the player exists.
--
--   the crates        a soldier runs out among the crates, raises his gun
--                     and fires a warning burst while a white reticle
--                     closes on him, then a burst that hits (red reticle);
--                     he then runs behind a crate and crouches, out of the
--                     line of fire, before coming out again

local ZguardAnims = {
	idle = "zguard_idle.anm", sight = "zguard_sight.anm", run = "zguard_run.anm",
	raise_gun = "zguard_raise_gun.anm", fire_gun = "zguard_fire_gun.anm", lower_gun = "zguard_lower_gun.anm",
	crouch_down = "zguard_crouch_down.anm", crouch_wait = "zguard_crouch_wait.anm",
	crouch_up = "zguard_crouch_up.anm", pain1 = "zguard_pain1.anm", pain2 = "zguard_pain2.anm",
	pain3 = "zguard_pain3.anm", pain4 = "zguard_pain4.anm", death = "zguard_death.anm",
}

function Zguard_Cache()
	game:CacheTexture("zguard.pvr")
	game:CacheTexture("zombie_nm.pvr")
	game:CacheTexture("crosshair.pvr")
	game:CacheMaterial({ classname = "MaterialDOT3", name = "zguard", normalmap = "zombie_nm.pvr",
	                     diffusemap = "zguard.pvr" })
	game:CacheModel({ classname = "ModelMdl", name = "zguard", filename = "zguard.mdl", material = "zguard",
	                  anims = ZguardAnims })
	-- Its muzzle flash, shown for a tick at each shot (found by its name).
	game:CacheTexture("zguard_flash.pvr")
	game:CacheMaterial({ classname = "MaterialBlend", name = "zguard_flash", diffusemap = "zguard_flash.pvr" })
	game:CacheModel({ classname = "ModelMdl", name = "zguard_flash", filename = "zguard_flash.mdl",
	                  material = "zguard_flash", anims = { idle = "zguard_flash_idle.anm" } })
	-- Its own warning reticle, so its tint never reaches the player's.
	game:CacheMaterial({ classname = "MaterialBlend", name = "zguard_reticle", diffusemap = "crosshair.pvr" })
	game:CacheModel({ classname = "ModelSprite", name = "zguard_ch", material = "zguard_reticle", width = 32,
	                  height = 1024 })
end

function Zguard_Start()
	game:Spawn({ classname = "Trigger", name = "t_zguard", tx = 92.8, ty = 72, tz = -3584, radius = 192 })
	game:Spawn({ classname = "ScriptRelay", name = "r_zguard", func = "Zguard_Wake", count = 1,
	             object1 = "t_zguard", event1 = "TouchedPlayer" })
	game:Spawn({ classname = "Trigger", name = "t_zguard_done", tx = -32, ty = 72, tz = -1440, radius = 192 })
	game:Spawn({ classname = "ScriptRelay", name = "r_zguard_done", func = "Zguard_StandDown", count = 1,
	             object1 = "t_zguard_done", event1 = "TouchedPlayer" })
end

-- Open ground beside the crates, and cover behind each (the far side from
-- the camera).
function Zguard_Wake()
	local nodes = {
		{ "zg_open_1", 240, -2208 }, { "zg_open_2", 48, -2176 }, { "zg_open_3", -224, -1856 },
		{ "zg_cover_1", 160, -1984 }, { "zg_cover_2", -160, -1664 },
	}
	for _, n in ipairs(nodes) do
		game:Spawn({ classname = "Dummy", name = n[1], tx = n[2], ty = 0, tz = n[3] })
	end
	game:Spawn({ classname = "Zguard", name = "zguard_1", modelname = "zguard", tx = 288, ty = 0, tz = -2368,
	             auto_face_player = true, speed = 3.84, health = 30, height = 32, radius = 14.4,
	             headradius = 6.4, headoffsetx = 0, headoffsety = 72, headoffsetz = 0, eyeoffsety = 72,
	             crosshair = "zguard_ch", damage_per_shot = 1, num_shots_min = 2, num_shots_max = 4,
	             cover_time_min = 2, cover_time_max = 4,
	             open0 = "zg_open_1", open1 = "zg_open_2", open2 = "zg_open_3",
	             cover0 = "zg_cover_1", cover1 = "zg_cover_2" })
end

-- Once the camera is well past, whatever is left of it stands down: it
-- stops and hides, so it cannot hurt the player from far behind.
function Zguard_StandDown()
	Level_StandDown({ "zguard_1" })
end
