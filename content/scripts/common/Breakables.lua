-- The breakables and decor a level places: crates (which may hide an item),
-- explosive barrels and swinging lanterns. A level script requires this
-- file and caches the resources in LevelInit after the particle effects
-- (Emitters.lua) with Breakables_Cache(); the level places its own with
-- Breakables_Crate and Breakables_Barrel.

BreakableMaterials = {
	{ classname = "MaterialDiffuse", name = "crate_wood", diffusemap = "crate.pvr" },
	{ classname = "MaterialDiffuse", name = "barrel_metal", diffusemap = "walker.pvr" },
	{ classname = "MaterialGlow", name = "lantern_glow", diffusemap = "walker.pvr" },
}

BreakableModels = {
	{ classname = "ModelMdl", name = "crate", filename = "crate.mdl", material = "crate_wood",
	  anims = { idle = "crate_idle.anm", dobreak = "crate_dobreak.anm" } },
	{ classname = "ModelMdl", name = "barrel", filename = "barrel.mdl", material = "barrel_metal",
	  anims = { idle = "barrel_idle.anm", dobreak = "barrel_dobreak.anm" } },
	{ classname = "ModelMdl", name = "lantern", filename = "lantern.mdl", material = "lantern_glow",
	  anims = { idle = "lantern_idle.anm", gust = "lantern_gust.anm" } },
}

function Breakables_Cache()
	game:CacheTexture("walker.pvr")
	for _, m in ipairs(BreakableMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(BreakableModels) do game:CacheModel(m) end
end

-- A crate is 64 units across (two metres, at 32 units to a metre).
-- Shown only near the camera, like the barrel; `extra` sets other keys.
function Breakables_Crate(name, x, y, z, extra)
	local t = { classname = "BreakableObject", name = name, modelname = "crate",
	            tx = x, ty = y, tz = z, height = 32, radius = 38.4, health = 20,
	            break_soundbank = "Objects/CrateBreak",
	            hit_effect = "debris_hit_01", objectVisManager = "ObjectVisManager" }
	for k, v in pairs(extra or {}) do t[k] = v end
	return game:Spawn(t)
end

-- It blows up, taking what stands within its reach with it.
function Breakables_Barrel(name, x, z)
	return game:Spawn({ classname = "BreakableObject", name = name, modelname = "barrel",
	                    tx = x, ty = 0, tz = z, height = 25.6, radius = 25.6, health = 10,
	                    does_explode = true, explosion_radius = 128, explosion_damage = 100,
	                    explosion_effect = "explosion_01", hit_effect1 = "muzzle_spark_01",
	                    hit_effect = "debris_hit_01", break_soundbank = "Objects/BarrelExplode",
	                    objectVisManager = "ObjectVisManager" })
end
