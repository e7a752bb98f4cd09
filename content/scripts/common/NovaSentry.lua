-- The Nova and the sentry robot: their skins, models and sparks, the gun
-- itself, and the helpers that place them. A level script requires this
-- file and places them with NovaSentry_PlaceNova and NovaSentry_PlaceSentry;
-- NovaSentry_WatchPickup gives the gun once the pickup is tapped, and
-- NovaSentry_Hit answers a hit on the sentry ("level1" listens for it with
-- NovaSentry_ListenToSentry; a level may wrap either).

-- The gun itself is the player's (Player), in every level.
require("Player")

NovaSentryMaterials = {
	{ classname = "MaterialDiffuse", name = "sentry_skin", diffusemap = "sentry.pvr" },
	-- The sentry robot puts this into its model's second slot itself.
	{ classname = "MaterialSentry", name = "sentry_glow", diffusemap = "sentry_glow.pvr" },
}

-- The gun in hand, its skin and its ball's trail are cached with the
-- player's (LevelCommon).
NovaSentryModels = {
	-- The gun as it lies in the hall, at the world's scale.
	{ classname = "ModelMdl", name = "nova_pickup", filename = "nova_pickup.mdl", material = "nova_skin",
	  anims = { idle = "nova_pickup_idle.anm" } },
	{ classname = "ModelMdl", name = "sentry", filename = "sentry.mdl", material = "sentry_skin",
	  anims = { idle = "sentry_idle.anm", shake = "sentry_shake.anm" } },
}

NovaWeapon = PlayerWeapons.nova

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
	game:CacheTexture("sentry.pvr")
	game:CacheTexture("sentry_glow.pvr")
	for _, m in ipairs(NovaSentryMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(NovaSentryModels) do game:CacheModel(m) end
end

-- The Nova lying at (x, y, z), watched until it is taken.
function NovaSentry_PlaceNova(x, y, z)
	game:Spawn({ classname = "PickupItem", name = "nova_pickup", modelname = "nova_pickup", type = "cells",
	             amount = 8, radius = 51.2, tx = x, ty = y, tz = z })
	NovaSentry_WatchPickup()
end

-- The sentry robot hovering at (x, y, z), glowing teal and humming, open to shots.
function NovaSentry_PlaceSentry(x, y, z)
	local sentry = game:Spawn({ classname = "SentryBot", name = "sentry1", modelname = "sentry",
	                            tx = x, ty = y, tz = z })
	sentry:Message("EnableShootable")
	sentry:Message("LerpToColor", { r = 0, g = 0.8, b = 0.8 })
	game:Spawn({ classname = "AmbientSoundEffect", name = "sentry1_hum", soundbank = "Sentry/Hum",
	             tx = x, ty = y, tz = z })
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
