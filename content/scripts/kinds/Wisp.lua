-- The wisp, small and quick, flying one of the level's animations: its
-- skin, its model and the spawn helper. A level script requires this file
-- and calls Wisp_Cache() in LevelInit.

require("Kinds")

local WispAnims = {
	idle = "wisp_idle.anm", walk = "wisp_walk.anm", melee1 = "wisp_melee1.anm", melee2 = "wisp_melee2.anm",
	death = "wisp_death.anm",
}

local WispMaterials = {
	{ classname = "MaterialDOT3", name = "wisp", normalmap = "zombie_nm.pvr", diffusemap = "wisp.pvr" },
}

local WispModels = {
	{ classname = "ModelMdl", name = "wisp", filename = "wisp.mdl", material = "wisp", anims = WispAnims },
}

function Wisp_Cache()
	Kinds_Cache({ "wisp.pvr", "zombie_nm.pvr" }, WispMaterials, WispModels)
end

-- Small and quick to kill (one good hit); it bites within 80 units. From
-- (x, y, z) it flies `path`, one of the level's animations. The tables
-- after the place set or override keys.
function Wisp_Spawn(name, path, x, y, z, ...)
	local wisp = Kinds_Spawn({ classname = "Wisp", name = name, tx = x, ty = y, tz = z }, ...)
	wisp:Message("PlayXAnim", { anim = path })
	return wisp
end
