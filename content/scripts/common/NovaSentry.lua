-- The Nova and the sentry robot: their skins, models and sparks, the gun
-- itself, and the helpers that place them. A level script requires this
-- file and places them with NovaSentry_PlaceNova and NovaSentry_PlaceSentry;
-- NovaSentry_WatchPickup gives the gun once the pickup is tapped, and
-- NovaSentry_Hit answers a hit on the sentry ("level1" listens for it with
-- NovaSentry_ListenToSentry; a level may wrap either).

NovaSentryMaterials = {
	{ classname = "MaterialDiffuse", name = "nova_skin", diffusemap = "nova.pvr" },
	{ classname = "MaterialDiffuse", name = "sentry_skin", diffusemap = "sentry.pvr" },
	-- The sentry robot puts this into its model's second slot itself.
	{ classname = "MaterialSentry", name = "sentry_glow", diffusemap = "sentry_glow.pvr" },
}

NovaSentryModels = {
	{ classname = "ModelMdl", name = "nova", filename = "nova.mdl", material = "nova_skin",
	  anims = { idle = "nova_idle.anm", startfire = "nova_startfire.anm", fire = "nova_fire.anm" } },
	-- The gun as it lies in the hall, at the world's scale.
	{ classname = "ModelMdl", name = "nova_pickup", filename = "nova_pickup.mdl", material = "nova_skin",
	  anims = { idle = "nova_pickup_idle.anm" } },
	{ classname = "ModelMdl", name = "sentry", filename = "sentry.mdl", material = "sentry_skin",
	  anims = { idle = "sentry_idle.anm", shake = "sentry_shake.anm" } },
}

-- The ball's look: an endless blue-white trail that rides with the ball
-- and goes when it does.
NovaSentryEmitters = {
	{
		name = "nova_ball_01", material = "particle_glow",
		SpawnCount = 16, ParticleLife = 0.3, SpawnDuration = 0.3, SpawnTimeEven = true,
		SpawnNumLoops = -1, SpawnShape = 3, Gravity = 0,
		RandomOffsetX = 19.2, RandomOffsetY = 19.2, RandomOffsetZ = 19.2, RandomRotation = true,
		ColorKeys = { [0] = { r = 0.85, g = 1.0, b = 1.0 }, [1] = { r = 0.1, g = 0.4, b = 1.0 } },
		AlphaKeys = { [0] = 1, [1] = 0 },
		ScaleKeys = { [0] = 80, [1] = 25.6 },
	},
}

-- Charged with cells; the ball flies 48 a tick for 3840 and hurts within 64.
NovaWeapon = {
	classname = "Weapon", name = "nova", modelname = "nova", crosshair = "machinegun_ch",
	is_nova = true, ammo_type = "cells", starting_ammo = 40,
	magazine_size = 16, shot_damage = 60, pain_multiplier = 2, low_ammo = 3,
	x = 2.2, y = -2.2, z = 5.5,
	fire_soundbank = "Weapons/Shotgun/Fire", reload_soundbank = "Weapons/Minigun/Reload",
	raise_soundbank = "Weapons/Raise", lower_soundbank = "Weapons/Lower",
	nova_projectile_definition = {
		classname = "NovaProjectile", speed = 48, radius = 64, max_distance = 3840,
		effect_name = "nova_ball_01",
	},
}

local function Caption(text)
	CenterPrint(text)
end

local hits = 0

-- One "TookDamage" of the sentry, then NovaSentry_Hit; each relay fires once.
function NovaSentry_ListenToSentry()
	hits = hits + 1
	game:Spawn({ classname = "ScriptRelay", name = "r_sentry_hit_" .. hits, func = "NovaSentry_Hit",
	             count = 1, object1 = "sentry1", event1 = "TookDamage" })
end

-- The Nova's and the sentry's skins, models and sparks.
function NovaSentry_Cache()
	game:CacheTexture("nova.pvr")
	game:CacheTexture("sentry.pvr")
	game:CacheTexture("sentry_glow.pvr")
	for _, m in ipairs(NovaSentryMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(NovaSentryModels) do game:CacheModel(m) end
	for _, d in ipairs(NovaSentryEmitters) do game:CacheEmitterDef(d) end
end

-- The Nova lying at (x, y, z), watched until it is taken.
function NovaSentry_PlaceNova(x, y, z)
	game:Spawn({ classname = "PickupItem", name = "nova_pickup", modelname = "nova_pickup", type = "cells",
	             amount = 8, radius = 51.2, tx = x, ty = y, tz = z })
	NovaSentry_WatchPickup()
end

-- The sentry robot hovering at (x, y, z), glowing teal, open to shots.
function NovaSentry_PlaceSentry(x, y, z)
	local sentry = game:Spawn({ classname = "SentryBot", name = "sentry1", modelname = "sentry",
	                            tx = x, ty = y, tz = z })
	sentry:Message("EnableShootable")
	sentry:Message("LerpToColor", { r = 0, g = 0.8, b = 0.8 })
	return sentry
end

local watches = 0

-- The pickup leaves the level when it is tapped: then the gun is the player's.
function NovaSentry_WatchPickup()
	if game:Get("nova_pickup"):Exists() then
		watches = watches + 1
		game:Spawn({ classname = "ScriptRelayTimed", name = "r_nova_watch_" .. watches,
		             func = "NovaSentry_WatchPickup", count = 0, time = 0.2 })
		return
	end
	-- The HUD's change button comes with it, the way back to the other weapons.
	if Hud_WeaponButton then NovaWeapon.interface = Hud_WeaponButton(NovaWeapon) end
	game:Get("player1"):Message("GiveWeapon", NovaWeapon)
	Caption("NOVA_TAKEN")
end

function NovaSentry_Hit()
	Caption("SENTRY_HIT")
	local sentry = game:Get("sentry1")
	sentry:Message("PlayAnim", { anim = "shake" })
	sentry:Message("LerpToColor", { r = 1, g = 0.1, b = 0 })
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_sentry_calm_" .. hits, func = "NovaSentry_Calm",
	             count = 0, time = 1 })
	NovaSentry_ListenToSentry()
end

function NovaSentry_Calm()
	local sentry = game:Get("sentry1")
	if sentry then
		sentry:Message("PlayAnim", { anim = "idle", loop = true })
		sentry:Message("LerpToColor", { r = 0, g = 0.8, b = 0.8 })
	end
end
