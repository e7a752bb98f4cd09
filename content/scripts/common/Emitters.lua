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
	-- and a short flash where the shot went in. Sizes in units (32 to a
	-- metre), speeds in units a tick.
	{
		name = "blood_splatter_01", material = "particle_blood",
		SpawnCount = 14, ParticleLife = 0.45, SpawnShape = 4,
		VelocityY = 1.92, RandomVelocityX = 3.2, RandomVelocityY = 2.56, RandomVelocityZ = 3.2,
		RandomOffsetX = 3.84, RandomOffsetY = 3.84, RandomOffsetZ = 3.84,
		Gravity = 0.384, RandomRotation = true,
		ColorKeys = BloodRed,
		AlphaKeys = { [0] = 1, [0.7] = 0.9, [1] = 0 },
		ScaleKeys = { [0] = 5.12, [1] = 9.6 },
		MaxInstancesActive = 8,
	},
	{
		name = "blood_splatter_02", material = "particle_glow",
		SpawnCount = 2, ParticleLife = 0.13, SpawnShape = 5, Gravity = 0,
		RandomOffsetX = 1.6, RandomOffsetY = 1.6, RandomOffsetZ = 1.6, RandomRotation = true,
		ColorKeys = HitFlash,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 22.4, [1] = 11.2 },
		MaxInstancesActive = 8,
	},
	-- A head shot: more drops, faster, in a ring around the head, and a
	-- bigger flash.
	{
		name = "blood_head_shot_01", material = "particle_blood",
		SpawnCount = 16, ParticleLife = 0.7, SpawnShape = 1,
		VelocityX = 3.2, VelocityY = 1.28, VelocityZ = 3.2,
		RandomVelocityX = 1.28, RandomVelocityY = 1.92, RandomVelocityZ = 1.28,
		Gravity = 0.32, RandomRotation = true,
		ColorKeys = BloodRed,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 3.84, [1] = 8 },
		MaxInstancesActive = 4,
	},
	{
		name = "blood_head_shot_02", material = "particle_glow",
		SpawnCount = 3, ParticleLife = 0.18, SpawnShape = 5, Gravity = 0,
		RandomOffsetX = 2.56, RandomOffsetY = 2.56, RandomOffsetZ = 2.56, RandomRotation = true,
		ColorKeys = HitFlash,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 32, [1] = 16 },
		MaxInstancesActive = 4,
	},
	-- A monster bursting into gibs.
	{
		name = "blood_gib_01", material = "particle_blood",
		SpawnCount = 32, ParticleLife = 1.2, SpawnShape = 0,
		VelocityX = 4.8, VelocityY = 4.8, SpawnRadiusX = 3.2, SpawnRadiusY = 3.2,
		RandomVelocityX = 1.28, RandomVelocityY = 2.56, RandomVelocityZ = 4.8,
		Gravity = 0.384, RandomRotation = true,
		ColorKeys = BloodRed,
		AlphaKeys = { [0] = 1, [0.8] = 0.7, [1] = 0 },
		ScaleKeys = { [0] = 4.8, [1] = 11.2 },
		MaxInstancesActive = 2,
	},
	-- Fireball trails: endless, they follow the fireball and go with it.
	-- The fiends' is sized for a fireball 16 units across.
	{
		name = "imp_trail_01", material = "particle_glow",
		SpawnCount = 12, ParticleLife = 0.4, SpawnDuration = 0.4, SpawnTimeEven = true,
		SpawnNumLoops = -1, SpawnShape = 3, Gravity = -0.128,
		RandomOffsetX = 3.84, RandomOffsetY = 3.84, RandomOffsetZ = 3.84, RandomRotation = true,
		ColorKeys = FireColours,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 16, [1] = 4.8 },
	},
	{
		name = "zazuvera_attack_01", material = "particle_glow",
		SpawnCount = 16, ParticleLife = 0.5, SpawnDuration = 0.5, SpawnTimeEven = true,
		SpawnNumLoops = -1, SpawnShape = 3, Gravity = -0.064,
		RandomOffsetX = 4.8, RandomOffsetY = 4.8, RandomOffsetZ = 4.8, RandomRotation = true,
		ColorKeys = FireColours,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 16, [1] = 4.8 },
	},
	{
		name = "vurazezuro_trail_01", material = "particle_glow",
		SpawnCount = 20, ParticleLife = 0.6, SpawnDuration = 0.6, SpawnTimeEven = true,
		SpawnNumLoops = -1, SpawnShape = 3, Gravity = -0.128,
		RandomOffsetX = 6.4, RandomOffsetY = 6.4, RandomOffsetZ = 6.4, RandomRotation = true,
		ColorKeys = FireColours,
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 28.8, [1] = 9.6 },
	},
	{
		name = "vazireru_attack_01", material = "particle_glow",
		SpawnCount = 12, ParticleLife = 0.45, SpawnDuration = 0.45, SpawnTimeEven = true,
		SpawnNumLoops = -1, SpawnShape = 3, Gravity = -0.128,
		RandomOffsetX = 3.2, RandomOffsetY = 3.2, RandomOffsetZ = 3.2, RandomRotation = true,
		ColorKeys = { [0] = { r = 1.0, g = 0.6, b = 1.0 }, [1] = { r = 0.6, g = 0.0, b = 0.5 } },
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 16, [1] = 4.8 },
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
