-- "level6": the Cinder Choir, a cathedral gutted by fire, under the burning
-- sky. The ride goes up the nave among charred pews, stops at the rood
-- screen while a Vazireru pair fights from the choir beyond, rides down the
-- open choir and stops in the apse, where a second pair guards the altar,
-- the Nova and the sentry robot. The world is drawn with two images
-- multiplied together (its colours, then soot and ember light). The fights
-- and the checkpoints are in Level6Choir.lua.
--
--   checkpoint 2   before the rood screen (the nave behind)
--   checkpoint 3   at the choir's end, before the apse
-- Resumed at a checkpoint, the rail camera stands there already and
-- everything behind it is left out.

-- The Nova's and the sentry's resources and helpers: this level places both
-- itself (Level6Choir.lua), first, so that the choir's wrappers round its
-- functions come after them.
require("NovaSentry")
require("LevelCommon")
require("Breakables")
require("Vazireru")
require("Level6Choir")

function LevelInit()
	game:CacheTexture("level6.pvr")
	game:CacheTexture("level6_soot.pvr")
	-- Colours times soot: the light is in the images, not in the vertices.
	game:CacheMaterial({ classname = "MaterialDiffuseMulti", name = "level6", diffusemap1 = "level6.pvr",
	                    diffusemap2 = "level6_soot.pvr" })
	Level_CacheSky(Level_Sky())
	Level_CacheShared()
	Breakables_Cache()
	Monsters_Cache()
	Vazireru_Cache()
	NovaSentry_Cache()
	Hud_Cache()

	Level_CacheInterface({ "ChallengeInfo" })

	-- Smoke the colour of the sky: whatever lies past the view fades into it.
	game:SetFogParameters({ r = 0.2, g = 0.045, b = 0.035, a = 1, fogstart = 640, fogend = 1984 })
end

function LevelMain()
	Level_Begin(0.1)
	game:StartBackgroundTrack("Music/Embers")
	Choir_Start()
	-- The ride's end, before the altar.
	Level_EndAt(4320, "Level6_End")
end

-- The last pair is down before the end (the camera waits for them). The
-- par time is three minutes; a challenge is won or failed here instead of
-- scored.
Level_EndAndResults("Level6", 180)
