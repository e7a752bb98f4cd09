-- The zguard, a soldier who fires bursts from open ground and takes cover
-- between them: his skin, his model, his muzzle flash and warning reticle,
-- and the spawn helper. A level script requires this file and calls
-- Zguard_Cache() in LevelInit.

require("Kinds")

local ZguardAnims = {
	idle = "zguard_idle.anm", sight = "zguard_sight.anm", run = "zguard_run.anm",
	raise_gun = "zguard_raise_gun.anm", fire_gun = "zguard_fire_gun.anm", lower_gun = "zguard_lower_gun.anm",
	crouch_down = "zguard_crouch_down.anm", crouch_wait = "zguard_crouch_wait.anm",
	crouch_up = "zguard_crouch_up.anm", pain1 = "zguard_pain1.anm", pain2 = "zguard_pain2.anm",
	pain3 = "zguard_pain3.anm", pain4 = "zguard_pain4.anm", death = "zguard_death.anm",
}

function Zguard_Cache()
	Kinds_Cache({ "zguard.pvr", "zombie_nm.pvr", "crosshair.pvr" },
	            { { classname = "MaterialDOT3", name = "zguard", normalmap = "zombie_nm.pvr",
	                diffusemap = "zguard.pvr" } },
	            { { classname = "ModelMdl", name = "zguard", filename = "zguard.mdl", material = "zguard",
	                anims = ZguardAnims } })
	-- Its muzzle flash, shown for a tick at each shot (found by its name).
	Kinds_Cache({ "zguard_flash.pvr" },
	            { { classname = "MaterialBlend", name = "zguard_flash", diffusemap = "zguard_flash.pvr" } },
	            { { classname = "ModelMdl", name = "zguard_flash", filename = "zguard_flash.mdl",
	                material = "zguard_flash", anims = { idle = "zguard_flash_idle.anm" } } })
	-- Its own warning reticle, so its tint never reaches the player's.
	Kinds_Cache({},
	            { { classname = "MaterialBlend", name = "zguard_reticle", diffusemap = "crosshair.pvr" } },
	            { { classname = "ModelSprite", name = "zguard_ch", material = "zguard_reticle", width = 32,
	                height = 32 } })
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
	return Kinds_Spawn(t, ...)
end
