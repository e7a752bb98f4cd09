-- The demons: the Zodev and its boss form, the BossZodev, on one model. A
-- level script requires this file, calls Zodev_Cache() in LevelInit and
-- spawns either through Zodev_Demon.

require("Kinds")

ZodevMaterials = {
	-- The zombies' flat normal map: its alpha is the dissolve pattern.
	{ classname = "MaterialDOT3", name = "zodev", normalmap = "zombie_nm.pvr", diffusemap = "zodev.pvr" },
}

local ZodevAnims = {
	idle = "zodev_idle.anm", run = "zodev_run.anm", sight = "zodev_sight.anm", roar = "zodev_roar.anm",
	melee1 = "zodev_melee1.anm", melee2 = "zodev_melee2.anm", pain1 = "zodev_pain1.anm",
	pain2 = "zodev_pain2.anm", pain3 = "zodev_pain3.anm", death = "zodev_death.anm",
	backup = "zodev_backup.anm", leap = "zodev_leap.anm",
}

ZodevModels = {
	{ classname = "ModelMdl", name = "zodev", filename = "zodev.mdl", material = "zodev", anims = ZodevAnims },
}

function Zodev_Cache()
	Kinds_Cache({ "zodev.pvr", "zombie_nm.pvr" }, ZodevMaterials, ZodevModels)
end

-- A demon on the floor at height y, with its kind's own numbers. It rises
-- and roars when it appears. The tables after the place set or override
-- keys.
function Zodev_Demon(classname, name, x, y, z, ...)
	return Kinds_Spawn({ classname = classname, name = name, tx = x, ty = y, tz = z }, ...)
end

