-- "level1"'s fiends. A level script requires this file, calls Fiends_Cache()
-- in LevelInit after the particle effects (Emitters.lua) and the monsters'
-- gibs (MonstersSample.lua), and Fiends_Start() from LevelMain once the
-- player exists.
--
--   the middle of the hall   three fiends wait ahead of the camera and take
--                            turns to lob fireballs at it; each fireball
--                            raises the dodge prompt until it hits or flies
--                            past. Those still standing once the camera has
--                            passed them are gone before the next room.
-- The level is built in metre-like units: the fiends' sizes, their throw
-- (speed, height) and the fireballs' reach are given in those units.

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

-- A ranged fiend in the level's units: 2 tall, its throw from shoulder
-- height at about 10 units a second, so there is time to dodge. The three
-- leave one another three seconds between throws, and a fireball's sting
-- is light: a player who never dodges still reaches the end of the hall.
local function Fiend(name, x, z, extra)
	local t = { classname = "Fiend", name = name, modelname = "fiend", tx = x, ty = 0, tz = z,
	            auto_face_player = true, speed = 0.06, health = 30, melee_range = 1.5, melee_damage = 5,
	            height = 1.1, radius = 0.5, headradius = 0.22,
	            headoffsetx = 0, headoffsety = 1.88, headoffsetz = 0.06, eyeoffsety = 1.8,
	            fireball_damage = 3, fireball_speed = 0.35, fireball_height = 1.8, fireball_radius = 1.6,
	            fireball_spacing_seconds = 3 }
	for k, v in pairs(extra or {}) do t[k] = v end
	return game:Spawn(t)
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
	game:Spawn({ classname = "Trigger", name = "t_fiends", tx = 0, ty = 1.8, tz = -32, radius = 6 })
	game:Spawn({ classname = "ScriptRelay", name = "r_fiends", func = "Fiends_Arrive", count = 1,
	             object1 = "t_fiends", event1 = "TouchedPlayer" })
	game:Spawn({ classname = "Trigger", name = "t_fiends_passed", tx = 0, ty = 1.8, tz = 40, radius = 6 })
	game:Spawn({ classname = "ScriptRelay", name = "r_fiends_passed", func = "Fiends_Passed", count = 1,
	             object1 = "t_fiends_passed", event1 = "TouchedPlayer" })
end

function Fiends_Arrive()
	Fiend("fiend_1", -4.5, 4)
	Fiend("fiend_2", 4.5, 16)
	Fiend("fiend_3", -1.5, 30, { do_sight = true })
end

-- Behind the camera they would only throw at its back.
function Fiends_Passed()
	for _, name in ipairs(FiendNames) do
		if game:Get(name):Exists() then game:Release(name) end
	end
end
