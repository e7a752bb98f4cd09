-- The maggot, a grub that humps toward the player and snaps at him: its
-- skin, its model and the spawn helper. A level script requires this file
-- and calls Maggot_Cache() in LevelInit.

require("Kinds")

local MaggotAnims = {
	idle = "maggot_idle.anm", run = "maggot_run.anm", sight = "maggot_sight.anm",
	melee1 = "maggot_melee1.anm", melee2 = "maggot_melee2.anm", pain1 = "maggot_pain1.anm",
	pain2 = "maggot_pain2.anm", pain3 = "maggot_pain3.anm", death = "maggot_death.anm",
}

local MaggotMaterials = {
	-- The normal map's alpha is the pattern a dying monster dissolves in.
	{ classname = "MaterialDOT3", name = "maggot", normalmap = "zombie_nm.pvr", diffusemap = "maggot.pvr" },
}

local MaggotModels = {
	{ classname = "ModelMdl", name = "maggot", filename = "maggot.mdl", material = "maggot", anims = MaggotAnims },
}

function Maggot_Cache()
	Kinds_Cache({ "maggot.pvr", "zombie_nm.pvr" }, MaggotMaterials, MaggotModels)
end

-- A grub about 29 units tall, crawling 1.9 a tick, on the floor at height
-- y; its head sphere sits on the model's head. The tables after the place
-- set or override keys.
function Maggot_Spawn(name, x, y, z, ...)
	return Level_Spawn({ classname = "Maggot", name = name, modelname = "maggot", tx = x, ty = y, tz = z,
	                     auto_face_player = true, do_sight = true, speed = 1.92, health = 20, melee_damage = 1,
	                     height = 14.4, radius = 19.2, headradius = 9.6, headoffsetx = 0, headoffsety = 19.84,
	                     headoffsetz = 25.6, eyeoffsety = 22.4 }, ...)
end
