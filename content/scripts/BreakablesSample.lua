-- "level1"'s breakables and decor. A level script requires this file, caches
-- the resources in LevelInit after the particle effects (Emitters.lua) with
-- Breakables_Cache(), and calls Breakables_Start() from LevelMain.
--
--   by the first pillar   two crates; the upper one hides a box of shells,
--                         a secret of the level
--   halfway down          three explosive barrels in a row: shoot the first
--                         and the others go off after it, half a second apart;
--                         the crate beside them breaks in the blast
--   over the hall         glowing lanterns swinging ("PlayAnim" {anim = "gust"}
--                         swings one hard once)
-- Shown only near the camera, through the visibility manager.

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
local Crate = Breakables_Crate

-- It blows up, taking what stands within its reach with it.
function Breakables_Barrel(name, x, z)
	return game:Spawn({ classname = "BreakableObject", name = name, modelname = "barrel",
	                    tx = x, ty = 0, tz = z, height = 25.6, radius = 25.6, health = 10,
	                    does_explode = true, explosion_radius = 128, explosion_damage = 100,
	                    explosion_effect = "explosion_01", hit_effect1 = "muzzle_spark_01",
	                    hit_effect = "debris_hit_01", break_soundbank = "Objects/BarrelExplode",
	                    objectVisManager = "ObjectVisManager" })
end

local function Lantern(name, x, z)
	return game:Spawn({ classname = "AmbientModel", name = name, modelname = "lantern",
	                    tx = x, ty = 304, tz = z })
end

function Breakables_Start()
	local vis = game:Spawn({ classname = "ObjectVisManager", name = "ObjectVisManager" })

	Crate("crate_low", -256, 0, -2112)
	Crate("crate_secret", -256, 64, -2112, {
		spawn_item = { classname = "PickupItem", modelname = "crate", type = "shells", amount = 12,
		               radius = 48 },
	})

	-- Each barrel reaches the next (centres 96 apart, reach 128 + 25.6).
	Breakables_Barrel("barrel_1", 256, 0)
	Breakables_Barrel("barrel_2", 256, 96)
	Breakables_Barrel("barrel_3", 256, 192)
	Crate("crate_blast", 160, 0, 96, { health = 1 })

	Lantern("lantern_1", 0, -1600)
	Lantern("lantern_2", 0, 0)
	Lantern("lantern_3", 0, 1600)

	vis:Message("AddObjects", { objects = {
		{ name = "crate_low", dist = 1920 },
		{ name = "crate_secret", dist = 1920 },
		{ name = "barrel_1", dist = 1920 },
		{ name = "barrel_2", dist = 1920 },
		{ name = "barrel_3", dist = 1920 },
		{ name = "crate_blast", dist = 1920 },
		{ name = "lantern_1", dist = 2560 },
		{ name = "lantern_2", dist = 2560 },
		{ name = "lantern_3", dist = 2560 },
	} })
end
