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

-- A grub on the floor at height y, with the kind's own numbers. The tables
-- after the place set or override keys.
function Maggot_Spawn(name, x, y, z, ...)
	return Kinds_Spawn({ classname = "Maggot", name = name, tx = x, ty = y, tz = z }, ...)
end
