-- "level1"'s fiends. A level script requires this file, calls Fiends_Cache()
-- in LevelInit after the particle effects (Emitters.lua) and the monsters'
-- gibs (MonstersSample.lua), and Fiends_Start() from LevelMain once the
-- player exists.
--
--   the middle of the hall   three fiends wait ahead of the camera and take
--                            turns to lob fireballs at it, and the ride
--                            stops for six seconds in front of them; each
--                            fireball raises the dodge prompt until it hits
--                            or flies past. Those still standing once the
--                            camera has passed them are gone before the next
--                            room.

FiendMaterials = {
	-- The normal map's alpha is the pattern a dying fiend dissolves in; the
	-- material brightens while a fiend's claw flashes.
	{ classname = "MaterialDOT3", name = "fiend", normalmap = "zombie_nm.pvr", diffusemap = "fiend.pvr" },
	{ classname = "MaterialDiffuse", name = "imp_fireball", diffusemap = "fireball.pvr" },
}

local FiendAnims = {}
for _, anim in ipairs({ "idle", "walk", "sight", "range", "slash1", "slash2", "slash3",
                        "pain1", "pain2", "pain3", "death1" }) do
	FiendAnims[anim] = "fiend_" .. anim .. ".anm"
end

FiendModels = {
	{ classname = "ModelMdl", name = "fiend", filename = "fiend.mdl", material = "fiend", anims = FiendAnims },
	-- Found by the fiend's own model name with "_flash" after it.
	{ classname = "ModelMdl", name = "fiend_flash", filename = "fiend_flash.mdl", material = "imp_fireball",
	  anims = { idle = "fiend_flash_idle.anm" } },
	{ classname = "ModelMdl", name = "imp_fireball", filename = "imp_fireball.mdl", material = "imp_fireball",
	  anims = { fire = "imp_fireball_fire.anm" } },
}

-- A ranged fiend on the floor at height y; its throw flies 10 units a
-- tick, so there is time to dodge, and a fireball's sting is light (the
-- kind's own numbers). The tables after the place set or override keys.
function Fiends_Fiend(name, x, y, z, ...)
	return Level_Spawn({ classname = "Fiend", name = name, tx = x, ty = y, tz = z }, ...)
end

local function Fiend(name, x, z, extra)
	return Fiends_Fiend(name, x, 0, z, extra)
end

local FiendNames = { "fiend_1", "fiend_2", "fiend_3" }

function Fiends_Cache()
	game:CacheTexture("fiend.pvr")
	game:CacheTexture("fireball.pvr")
	game:CacheTexture("zombie_nm.pvr")
	for _, m in ipairs(FiendMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(FiendModels) do game:CacheModel(m) end
end

function Fiends_Start()
	Level_Trigger("fiends", 0, 72, -1024, 192, "Fiends_Arrive")
	Level_Trigger("fiends_hold", 0, 72, -400, 128, "Fiends_Hold")
	Level_Trigger("fiends_passed", 0, 72, 1280, 192, "Fiends_Passed")
end

function Fiends_Arrive()
	Fiend("fiend_1", -144, 128)
	Fiend("fiend_2", 144, 512)
	Fiend("fiend_3", -48, 960, { do_sight = true })
end

-- The ride stops for a while in front of them: a fireball flies where the
-- player was when it left the claw.
function Fiends_Hold()
	game:SetCameraSpeed(0, 0.25)
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_fiends_ride_on", func = "Fiends_RideOn", count = 0,
	             time = 6 })
end

function Fiends_RideOn()
	game:SetCameraSpeed(0.1, 0.05)
end

-- Behind the camera they would only throw at its back.
function Fiends_Passed()
	for _, name in ipairs(FiendNames) do
		if game:Get(name):Exists() then game:Release(name) end
	end
end
