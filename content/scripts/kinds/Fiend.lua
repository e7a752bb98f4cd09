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

-- A ranged fiend on the floor at height y; its throw flies 10 units a
-- tick, so there is time to dodge, and a fireball's sting is light (the
-- kind's own numbers). The tables after the place set or override keys.
function Fiends_Fiend(name, x, y, z, ...)
	return Kinds_Spawn({ classname = "Fiend", name = name, tx = x, ty = y, tz = z }, ...)
end

function Fiends_Cache()
	Kinds_Cache({ "fiend.pvr", "fireball.pvr", "zombie_nm.pvr" }, FiendMaterials, FiendModels)
end
