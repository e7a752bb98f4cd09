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
	                  height = 32 })
end

-- A soldier of the kind's own numbers on the floor at height y, with the
-- places he runs between: his open ground and his cover,
-- each a list of { name, x, z } on his floor, placed before him. The
-- tables after the places set or override keys.
function Zguard_Spawn(name, x, y, z, open, cover, ...)
	local t = { classname = "Zguard", name = name, tx = x, ty = y, tz = z }
	-- Each place is a node he knows as open0, open1, ... or cover0, ...
	local function Place(nodes, key)
		for i, n in ipairs(nodes) do
			game:Spawn({ classname = "Dummy", name = n[1], tx = n[2], ty = y, tz = n[3] })
			t[key .. (i - 1)] = n[1]
		end
	end
	Place(open, "open")
	Place(cover, "cover")
	return Level_Spawn(t, ...)
end

function Zguard_Start()
	Level_Trigger("zguard", 92.8, 72, -3584, 192, "Zguard_Wake")
	Level_Trigger("zguard_done", -32, 72, -1440, 192, "Zguard_StandDown")
end

-- Open ground beside the crates, and cover behind each (the far side from
-- the camera).
function Zguard_Wake()
	Zguard_Spawn("zguard_1", 288, 0, -2368,
	             { { "zg_open_1", 240, -2208 }, { "zg_open_2", 48, -2176 }, { "zg_open_3", -224, -1856 } },
	             { { "zg_cover_1", 160, -1984 }, { "zg_cover_2", -160, -1664 } })
end

-- Once the camera is well past, whatever is left of it stands down: it
-- stops and hides, so it cannot hurt the player from far behind.
function Zguard_StandDown()
	Level_StandDown({ "zguard_1" })
end
