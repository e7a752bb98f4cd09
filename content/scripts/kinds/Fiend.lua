-- The fiend, a ranged thrower of fireballs: its skins, its models and the
-- spawn helper. A level script requires this file and calls Fiends_Cache()
-- in LevelInit after the particle effects (Emitters.lua) and the monsters'
-- gibs (Zombie.lua).

require("Kinds")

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

-- A ranged fiend about 67 units tall; its throw flies 10 units a tick, so
-- there is time to dodge. The three
-- leave one another three seconds between throws, and a fireball's sting
-- is light: a player who never dodges still reaches the end of the hall.
-- It stands on the floor at height y; the tables after the place set or
-- override keys.
function Fiends_Fiend(name, x, y, z, ...)
	return Level_Spawn({ classname = "Fiend", name = name, modelname = "fiend", tx = x, ty = y, tz = z,
	                     auto_face_player = true, speed = 1.92, health = 30, melee_range = 48, melee_damage = 5,
	                     height = 35.2, radius = 16, headradius = 7.04,
	                     headoffsetx = 0, headoffsety = 60.16, headoffsetz = 1.92, eyeoffsety = 72,
	                     fireball_damage = 3, fireball_spacing_seconds = 3 }, ...)
end

function Fiends_Cache()
	Kinds_Cache({ "fiend.pvr", "fireball.pvr", "zombie_nm.pvr" }, FiendMaterials, FiendModels)
end
