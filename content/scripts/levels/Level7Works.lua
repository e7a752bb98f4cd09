-- The Quiet Works' own furnishings: the machines' hum and the furnaces'
-- roar placed in the hall, the furnaces' fire and smoke, and the held guns'
-- muzzle flash. level7.lua requires this file after Player (through
-- LevelCommon), calls Works_Cache() in LevelInit after Level_CacheShared()
-- and Works_Start() from LevelMain.

-- Both guns flash at the muzzle here; the flash is found by its model's name.
PlayerWeapons.minigun.flashname = "level7_minigun_flash"
PlayerWeapons.shotgun.flashname = "level7_shotgun_flash"

local FlashModels = {
	{ classname = "ModelMdl", name = "level7_minigun_flash", filename = "level7_minigun_flash.mdl",
	  material = "level7_flash",
	  anims = { fire1 = "level7_minigun_flash_fire1.anm", fire2 = "level7_minigun_flash_fire2.anm",
	            fire3 = "level7_minigun_flash_fire3.anm", fire4 = "level7_minigun_flash_fire4.anm" } },
	{ classname = "ModelMdl", name = "level7_shotgun_flash", filename = "level7_shotgun_flash.mdl",
	  material = "level7_flash", anims = { fire = "level7_shotgun_flash_fire.anm" } },
}

-- The furnaces, three a side along the furnace row; their mouths face the rail.
WorksFurnaces = {
	{ x = -400, z = -400 }, { x = 400, z = -400 },
	{ x = -400, z = 400 }, { x = 400, z = 400 },
	{ x = -400, z = 1200 }, { x = 400, z = 1200 },
}

-- Flames licking out of a furnace's mouth: endless, each flame rising and
-- cooling from white-yellow to dull red. Sizes in units, speeds a tick.
local function Flames(name, x, z)
	game:Spawn({ classname = "ParticleEmitter", name = name, tx = x, ty = 28, tz = z,
	             material = "particle_glow",
	             SpawnCount = 24, ParticleLife = 0.8, SpawnDuration = 0.8, SpawnTimeEven = true,
	             SpawnNumLoops = -1, SpawnShape = 4, Gravity = -0.03,
	             VelocityY = 0.9, RandomVelocityX = 0.3, RandomVelocityZ = 0.5,
	             RandomOffsetX = 10, RandomOffsetY = 10, RandomOffsetZ = 44, RandomRotation = true,
	             ColorKeys = { [0] = { r = 1.0, g = 0.9, b = 0.5 }, [0.35] = { r = 1.0, g = 0.5, b = 0.1 },
	                           [1] = { r = 0.45, g = 0.08, b = 0.0 } },
	             AlphaKeys = { [0] = 0.9, [0.6] = 0.7, [1] = 0 },
	             ScaleKeys = { [0] = 30, [1] = 9 } })
end

-- Smoke rolling up from the mouth into the rafters.
local function Smoke(name, x, z)
	game:Spawn({ classname = "ParticleEmitter", name = name, tx = x, ty = 96, tz = z,
	             material = "particle_smoke",
	             SpawnCount = 8, ParticleLife = 3, SpawnDuration = 3, SpawnTimeEven = true,
	             SpawnNumLoops = -1, SpawnShape = 4, Gravity = -0.004,
	             VelocityY = 0.5, RandomVelocityX = 0.3, RandomVelocityZ = 0.3,
	             RandomOffsetX = 12, RandomOffsetY = 4, RandomOffsetZ = 24, RandomRotation = true,
	             ColorKeys = { [0] = { r = 0.25, g = 0.2, b = 0.18 }, [1] = { r = 0.12, g = 0.11, b = 0.1 } },
	             AlphaKeys = { [0] = 0, [0.2] = 0.45, [1] = 0 },
	             ScaleKeys = { [0] = 18, [1] = 64 } })
end

function Works_Cache()
	game:CacheTexture("level7_flash.pvr")
	-- Added to the view: the flash's black is nothing.
	game:CacheMaterial({ classname = "MaterialBlend", name = "level7_flash", diffusemap = "level7_flash.pvr",
	                     srcblend = "ONE", dstblend = "ONE" })
	for _, m in ipairs(FlashModels) do game:CacheModel(m) end
end

function Works_Start()
	-- Machines left running in the yard and the press hall, and the furnaces.
	game:Spawn({ classname = "AmbientSoundEffect", name = "works_hum_yard", soundbank = "Ambient/Level7/MachineHum",
	             tx = -432, ty = 96, tz = -4100 })
	game:Spawn({ classname = "AmbientSoundEffect", name = "works_hum_presses",
	             soundbank = "Ambient/Level7/MachineHum", tx = 0, ty = 256, tz = 3800 })
	game:Spawn({ classname = "AmbientSoundEffect", name = "works_roar_furnaces",
	             soundbank = "Ambient/Level7/FurnaceRoar", tx = 0, ty = 96, tz = 400 })
	for i, f in ipairs(WorksFurnaces) do
		Flames("works_fire_" .. i, f.x, f.z)
		Smoke("works_smoke_" .. i, f.x, f.z)
	end
end
