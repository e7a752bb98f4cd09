-- What every playable level caches and does alike. A level script requires
-- this file, calls Level_CacheShared() in LevelInit after its own world
-- and sky, and hands its results function to Level_FadeToResults() when
-- the ride is over.

require("Emitters")
require("CinematicLayout")
require("PlayerSample")

-- The particle effects, the cinematic's widgets and the player's weapons.
function Level_CacheShared()
	game:CacheTexture("particle_dot.pvr")
	for _, m in ipairs(EmitterMaterials) do game:CacheMaterial(m) end
	for _, d in ipairs(EmitterDefinitions) do game:CacheEmitterDef(d) end
	game:CacheTexture("button_skip_01.pvr")
	game:CacheTexture("text_tap.pvr")
	for _, m in ipairs(CinematicMaterials) do game:CacheMaterial(m) end
	for _, w in ipairs(CinematicWidgets) do game:CacheUI(w) end
	game:CacheTexture("weapons.pvr")
	-- The skins of the crates and the pickups.
	game:CacheTexture("crate.pvr")
	game:CacheTexture("pickups.pvr")
	game:CacheTexture("crosshair.pvr")
	for _, m in ipairs(PlayerMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(PlayerModels) do game:CacheModel(m) end
end

-- The ride is over: the screen fades out, then the named function shows
-- the level's results.
function Level_FadeToResults(results)
	game:StartFadeOut(1 / 30)
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_results", func = results, count = 0, time = 1.5 })
end

-- Checkpoint NUMBER is saved when the ride reaches the point (x, z) of its
-- rail; a level resumed at that checkpoint or a later one does not set it
-- again.
function Level_CheckpointAt(number, x, z)
	if LEVEL_CHECKPOINT >= number then return end
	local save = "Level_SaveCheckpoint" .. number
	_G[save] = function() game:SaveCheckpoint(number) end
	game:Spawn({ classname = "Trigger", name = "t_checkpoint_" .. number, tx = x, ty = 72, tz = z, radius = 128 })
	game:Spawn({ classname = "ScriptRelay", name = "r_checkpoint_" .. number, func = save, count = 1,
	             object1 = "t_checkpoint_" .. number, event1 = "TouchedPlayer" })
end
