-- The player's side of a level: the numbers every level defines, the held
-- weapons' models and reticle, and the tables "GiveWeapon" builds weapons
-- from. The level script caches the materials and models, then calls
-- Player_Start() once the level's objects are in place:
--   for _, m in ipairs(PlayerMaterials) do game:CacheMaterial(m) end
--   for _, m in ipairs(PlayerModels) do game:CacheModel(m) end

-- Caps on the ammunition carried, by kind.
MaxAmmoShells = 50
MaxAmmoBullets = 400
MaxAmmoCells = 100

-- Damage taken, by difficulty.
DamageMultiplierCadet = 0.5
DamageMultiplierTrooper = 1.0
DamageMultiplierVeteran = 1.5
DamageMultiplierElite = 2.0

PlayerMaterials = {
	{ classname = "MaterialDiffuse", name = "weapons", diffusemap = "weapons.pvr" },
	{ classname = "MaterialDiffuse", name = "nova_skin", diffusemap = "nova.pvr" },
	{ classname = "MaterialBlend", name = "crosshair", diffusemap = "crosshair.pvr",
	  srcblend = "SRC_ALPHA", dstblend = "ONE_MINUS_SRC_ALPHA" },
}

PlayerModels = {
	{ classname = "ModelMdl", name = "minigun", filename = "minigun.mdl", material = "weapons",
	  anims = { idle = "minigun_idle.anm", fire = "minigun_fire.anm", reload = "minigun_reload.anm" } },
	-- No "reload": the shotgun takes its shells one by one.
	{ classname = "ModelMdl", name = "shotgun", filename = "shotgun.mdl", material = "weapons",
	  anims = { idle = "shotgun_idle.anm", fire = "shotgun_fire.anm" } },
	-- The Nova in hand: every level has it, for a player who carries it in.
	{ classname = "ModelMdl", name = "nova", filename = "nova.mdl", material = "nova_skin",
	  anims = { idle = "nova_idle.anm", startfire = "nova_startfire.anm", fire = "nova_fire.anm" } },
	-- The reticle, 32 points across on the 480 x 320 screen.
	{ classname = "ModelSprite", name = "machinegun_ch", material = "crosshair", width = 32, height = 32 },
}

-- The minigun fires while fire is held, from a belt of 100 bullets.
PlayerWeapons = {}
PlayerWeapons.minigun = {
	classname = "Weapon", name = "minigun", modelname = "minigun", crosshair = "machinegun_ch",
	ammo_type = "bullets", starting_ammo = 200,
	magazine_size = 100, shot_damage = 4, shot_delay = 3, low_ammo = 20,
	is_continuous_firing = true, max_spread_distance = 6,
	x = 3.6, y = -3.5, z = 8,
	fire_soundbank = "Weapons/Minigun/Fire", fire_loop_soundbank = "Weapons/Minigun/FireLoop",
	fire_end_soundbank = "Weapons/Minigun/FireEnd", reload_soundbank = "Weapons/Minigun/Reload",
	raise_soundbank = "Weapons/Raise", lower_soundbank = "Weapons/Lower",
}
-- The shotgun: seven pellets a shot, loaded a shell at a time.
PlayerWeapons.shotgun = {
	classname = "Weapon", name = "shotgun", modelname = "shotgun", crosshair = "machinegun_ch",
	ammo_type = "shells", starting_ammo = 24,
	magazine_size = 8, shot_damage = 35, pellet_count = 7, max_spread_distance = 18,
	reload_count = 1, reload_delay = 10, low_ammo = 2,
	damage_falloff_range = 1200, distance_until_falloff = 300,
	x = 3.75, y = -3.75, z = 7,
	fire_soundbank = "Weapons/Shotgun/Fire", reload_soundbank = "Weapons/Shotgun/Reload",
	reload_end_soundbank = "Weapons/Shotgun/ReloadEnd",
	raise_soundbank = "Weapons/Raise", lower_soundbank = "Weapons/Lower",
}

-- The Nova: charged with cells; the ball flies 48 a tick for 3840 and hurts
-- within 64. Found in some levels (NovaSentry.lua); it takes the minigun's
-- place (both go in the third slot).
PlayerWeapons.nova = {
	classname = "Weapon", name = "nova", modelname = "nova", crosshair = "machinegun_ch",
	is_nova = true, ammo_type = "cells", starting_ammo = 40,
	magazine_size = 16, shot_damage = 60, pain_multiplier = 2, low_ammo = 3,
	x = 3.4, y = -3.75, z = 7,
	fire_soundbank = "Weapons/Shotgun/Fire", reload_soundbank = "Weapons/Minigun/Reload",
	raise_soundbank = "Weapons/Raise", lower_soundbank = "Weapons/Lower",
	nova_projectile_definition = {
		classname = "NovaProjectile", speed = 48, radius = 64, max_distance = 3840,
		effect_name = "nova_ball_01",
	},
}

-- The Nova ball's look: an endless blue-white trail that rides with the
-- ball and goes when it does.
PlayerEmitters = {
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

-- Every level starts with the minigun and the shotgun, however it is
-- entered (New Game, Next level, Free Play, a challenge, Resume of a level's
-- start): a weapon found in a level (the Nova) is the player's for the rest
-- of that level only. Resumed at one of the level's own checkpoints, the
-- player holds again what he held there: the game names those weapons in
-- CARRIED_WEAPONS, and each the level does not give is given too, in its slot
-- (the Nova in the minigun's).
function Player_Start()
	game:Spawn({ classname = "Player", name = "player1", ui = "PlayerMain" })
	game:CachePlayerPointer()
	game:GiveWeapon(PlayerWeapons.shotgun)
	-- The last weapon given is the one in hand (the game then puts the
	-- carried one in hand).
	game:GiveWeapon(PlayerWeapons.minigun)
	if (LEVEL_CHECKPOINT or 1) <= 1 then return end
	for name in string.gmatch(CARRIED_WEAPONS or "", "%S+") do
		local weapon = PlayerWeapons[name]
		if weapon and weapon ~= PlayerWeapons.shotgun and weapon ~= PlayerWeapons.minigun then
			game:GiveWeapon(weapon)
		end
	end
end
