-- The game's particle effects. The level script caches the materials, then
-- the definitions:
--   for _, m in ipairs(EmitterMaterials) do game:CacheMaterial(m) end
--   for _, d in ipairs(EmitterDefinitions) do game:CacheEmitterDef(d) end
-- Key tracks map a fraction of the particle's life (0 birth, 1 end) to a value.

EmitterMaterials = {
	{ classname = "MaterialParticle", name = "particle_blood", diffusemap = "particle_dot.pvr",
	  srcblend = "SRC_ALPHA", dstblend = "ONE_MINUS_SRC_ALPHA" },
	{ classname = "MaterialParticle", name = "particle_glow", diffusemap = "particle_dot.pvr",
	  srcblend = "SRC_ALPHA", dstblend = "ONE" },
	{ classname = "MaterialParticle", name = "particle_smoke", diffusemap = "particle_dot.pvr",
	  srcblend = "SRC_ALPHA", dstblend = "ONE_MINUS_SRC_ALPHA" },
}

local BloodRed = {
	[0] = { r = 0.95, g = 0.08, b = 0.03 },
	[1] = { r = 0.45, g = 0.0, b = 0.0 },
}

-- A hit's flash: white-hot, cooling to red.
local HitFlash = {
	[0] = { r = 1.0, g = 0.85, b = 0.6 },
	[1] = { r = 1.0, g = 0.2, b = 0.05 },
}

local FireColours = {
	[0] = { r = 1.0, g = 0.95, b = 0.6 },
	[0.4] = { r = 1.0, g = 0.55, b = 0.1 },
	[1] = { r = 0.5, g = 0.1, b = 0.0 },
}

EmitterDefinitions = {
	-- An ordinary hit on a monster: a spray of drops thrown out of the hit,
	-- and a short flash where the shot went in. Sizes and speeds are in
	-- level units (about a metre) per tick.
	{
		name = "blood_splatter_01", material = "particle_blood",
		SpawnCount = 14, ParticleLife = 0.45, SpawnShape = 4,
		VelocityY = 0.06, RandomVelocityX = 0.1, RandomVelocityY = 0.08, RandomVelocityZ = 0.1,
		RandomOffsetX = 0.12, RandomOffsetY = 0.12, RandomOffsetZ = 0.12,
		Gravity = 0.012, RandomRotation = true,
		ColorKeys = BloodRed,
		AlphaKeys = { [0] = 1, [0.7] = 0.9, [1] = 0 },
		ScaleKeys = { [0] = 0.16, [1] = 0.3 },
		MaxInstancesActive = 8,
	},
	{
		name = "blood_splatter_02", material = "particle_glow",
		SpawnCount = 2, ParticleLife = 0.13, SpawnShape = 5, Gravity = 0,
		RandomOffsetX = 0.05, RandomOffsetY = 0.05, RandomOffsetZ = 0.05, RandomRotation = true,
		ColorKeys = HitFlash,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 0.7, [1] = 0.35 },
		MaxInstancesActive = 8,
	},
	-- A head shot: more drops, faster, in a ring around the head, and a
	-- bigger flash.
	{
		name = "blood_head_shot_01", material = "particle_blood",
		SpawnCount = 16, ParticleLife = 0.7, SpawnShape = 1,
		VelocityX = 0.1, VelocityY = 0.04, VelocityZ = 0.1,
		RandomVelocityX = 0.04, RandomVelocityY = 0.06, RandomVelocityZ = 0.04,
		Gravity = 0.01, RandomRotation = true,
		ColorKeys = BloodRed,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 0.12, [1] = 0.25 },
		MaxInstancesActive = 4,
	},
	{
		name = "blood_head_shot_02", material = "particle_glow",
		SpawnCount = 3, ParticleLife = 0.18, SpawnShape = 5, Gravity = 0,
		RandomOffsetX = 0.08, RandomOffsetY = 0.08, RandomOffsetZ = 0.08, RandomRotation = true,
		ColorKeys = HitFlash,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 1.0, [1] = 0.5 },
		MaxInstancesActive = 4,
	},
	-- A monster bursting into gibs.
	{
		name = "blood_gib_01", material = "particle_blood",
		SpawnCount = 32, ParticleLife = 1.2, SpawnShape = 0,
		VelocityX = 0.15, VelocityY = 0.15, SpawnRadiusX = 0.1, SpawnRadiusY = 0.1,
		RandomVelocityX = 0.04, RandomVelocityY = 0.08, RandomVelocityZ = 0.15,
		Gravity = 0.012, RandomRotation = true,
		ColorKeys = BloodRed,
		AlphaKeys = { [0] = 1, [0.8] = 0.7, [1] = 0 },
		ScaleKeys = { [0] = 0.15, [1] = 0.35 },
		MaxInstancesActive = 2,
	},
	-- Fireball trails: endless, they follow the fireball and go with it.
	-- The fiends' is sized for a fireball half a level unit across.
	{
		name = "imp_trail_01", material = "particle_glow",
		SpawnCount = 12, ParticleLife = 0.4, SpawnDuration = 0.4, SpawnTimeEven = true,
		SpawnNumLoops = -1, SpawnShape = 3, Gravity = -0.004,
		RandomOffsetX = 0.12, RandomOffsetY = 0.12, RandomOffsetZ = 0.12, RandomRotation = true,
		ColorKeys = FireColours,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 0.5, [1] = 0.15 },
	},
	{
		name = "zazuvera_attack_01", material = "particle_glow",
		SpawnCount = 16, ParticleLife = 0.5, SpawnDuration = 0.5, SpawnTimeEven = true,
		SpawnNumLoops = -1, SpawnShape = 3, Gravity = -0.002,
		RandomOffsetX = 0.15, RandomOffsetY = 0.15, RandomOffsetZ = 0.15, RandomRotation = true,
		ColorKeys = FireColours,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 0.5, [1] = 0.15 },
	},
	{
		name = "vurazezuro_trail_01", material = "particle_glow",
		SpawnCount = 20, ParticleLife = 0.6, SpawnDuration = 0.6, SpawnTimeEven = true,
		SpawnNumLoops = -1, SpawnShape = 3, Gravity = -0.004,
		RandomOffsetX = 0.2, RandomOffsetY = 0.2, RandomOffsetZ = 0.2, RandomRotation = true,
		ColorKeys = FireColours,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 0.9, [1] = 0.3 },
	},
	{
		name = "vazireru_attack_01", material = "particle_glow",
		SpawnCount = 12, ParticleLife = 0.45, SpawnDuration = 0.45, SpawnTimeEven = true,
		SpawnNumLoops = -1, SpawnShape = 3, Gravity = -0.004,
		RandomOffsetX = 0.1, RandomOffsetY = 0.1, RandomOffsetZ = 0.1, RandomRotation = true,
		ColorKeys = { [0] = { r = 1.0, g = 0.6, b = 1.0 }, [1] = { r = 0.6, g = 0.0, b = 0.5 } },
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 0.5, [1] = 0.15 },
	},
	-- Sparks thrown forward from a weapon for each pellet; the weapon gives
	-- the velocity.
	{
		name = "muzzle_spark_01", material = "particle_glow",
		SpawnCount = 2, ParticleLife = 0.15, SpawnShape = 5, Gravity = 0,
		RandomVelocityX = 0.5, RandomVelocityY = 0.5, RandomVelocityZ = 0.5,
		ColorKeys = { [0] = { r = 1.0, g = 0.9, b = 0.5 }, [1] = { r = 1.0, g = 0.5, b = 0.1 } },
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 1.5, [1] = 0.5 },
		MaxInstancesActive = 24,
	},
	-- A breakable object going up: a fireball, then smoke.
	{
		name = "explosion_01", material = "particle_glow",
		SpawnCount = 24, ParticleLife = 0.8, SpawnShape = 4,
		VelocityY = 1, RandomVelocityX = 3, RandomVelocityY = 2, RandomVelocityZ = 3,
		RandomOffsetX = 8, RandomOffsetY = 8, RandomOffsetZ = 8,
		Gravity = 0.02, RandomRotation = true, ScaleWithDistance = true,
		ColorKeys = FireColours,
		AlphaKeys = { [0] = 1, [0.5] = 0.8, [1] = 0 },
		ScaleKeys = { [0] = 16, [1] = 40 },
		MaxInstancesActive = 4,
	},
	{
		name = "explosion_smoke_01", material = "particle_smoke",
		SpawnCount = 10, ParticleLife = 2, SpawnDelay = 0.2, SpawnDuration = 0.05, SpawnShape = 4,
		VelocityY = 0.6, RandomVelocityX = 0.8, RandomVelocityZ = 0.8,
		RandomOffsetX = 12, RandomOffsetY = 6, RandomOffsetZ = 12,
		Gravity = -0.005, RandomRotation = true, ScaleWithDistance = true,
		ColorKeys = { [0] = { r = 0.3, g = 0.28, b = 0.25 }, [1] = { r = 0.15, g = 0.15, b = 0.15 } },
		AlphaKeys = { [0] = 0, [0.15] = 0.6, [1] = 0 },
		ScaleKeys = { [0] = 20, [1] = 56 },
		MaxInstancesActive = 4,
	},
	-- A shot into a breakable object: chips and dust.
	{
		name = "debris_hit_01", material = "particle_smoke",
		SpawnCount = 6, ParticleLife = 0.5, SpawnShape = 4,
		VelocityY = 1.5, RandomVelocityX = 1.5, RandomVelocityY = 1, RandomVelocityZ = 1.5,
		Gravity = 0.25, RandomRotation = true,
		ColorKeys = { [0] = { r = 0.6, g = 0.55, b = 0.45 }, [1] = { r = 0.4, g = 0.38, b = 0.35 } },
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 2, [1] = 5 },
		MaxInstancesActive = 8,
	},
}
