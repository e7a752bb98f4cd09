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

-- Its tables and functions only: this level places the Nova and the sentry
-- itself, so the file's own placement (wrapped round LevelInit and
-- LevelMain at require time) is replaced by the definitions below.
require("NovaSentrySample")
require("LevelCommon")
require("PauseMenuSample")
require("PromptsSample")
require("StatsScreenSample")
require("MonstersSample")
require("BreakablesSample")
require("VazireruSample")
require("HudSample")
require("Level6Choir")

function LevelInit()
	game:CacheTexture("level6.pvr")
	game:CacheTexture("level6_soot.pvr")
	game:CacheTexture("sky_hell.pvr")
	-- Colours times soot: the light is in the images, not in the vertices.
	game:CacheMaterial({ classname = "MaterialDiffuseMulti", name = "level6", diffusemap1 = "level6.pvr",
	                    diffusemap2 = "level6_soot.pvr" })
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "skydome_hell", diffusemap = "sky_hell.pvr" })
	Level_CacheShared()
	game:CacheTexture("walker.pvr")
	for _, m in ipairs(BreakableMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(BreakableModels) do game:CacheModel(m) end
	Monsters_Cache()
	Vazireru_Cache()
	game:CacheTexture("nova.pvr")
	game:CacheTexture("sentry.pvr")
	game:CacheTexture("sentry_glow.pvr")
	for _, m in ipairs(NovaSentryMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(NovaSentryModels) do game:CacheModel(m) end
	for _, d in ipairs(NovaSentryEmitters) do game:CacheEmitterDef(d) end
	Hud_Cache()

	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	Pause_CacheWidgets()
	Challenges_CacheWidgets()
	CacheCommonWidgets({ "ChallengeInfo" })
	StatsScreen_Cache()

	-- Smoke the colour of the sky: whatever lies past the view fades into it.
	game:SetFogParameters({ r = 0.2, g = 0.045, b = 0.035, a = 1, fogstart = 640, fogend = 1984 })
end

function LevelMain()
	game:SetFadeBlack()
	game:StartFadeIn(1 / 30)
	game:SetCameraSpeed(0.1, 0.05)
	Player_Start()
	game:CachePlayerPointer()
	Choir_Start()
	-- The ride's end: the camera stops a little past this point, before the altar.
	game:Spawn({ classname = "Trigger", name = "t_level_end", tx = 0, ty = 72, tz = 4320, radius = 96 })
	game:Spawn({ classname = "ScriptRelay", name = "r_level_end", func = "Level6_End", count = 1,
	             object1 = "t_level_end", event1 = "TouchedPlayer" })
end

-- The last pair must be down before the fade (the camera waits for them).
function Level6_End()
	Level_FadeToResults("Level6_Results")
end

-- The par time is three minutes. A challenge is won or failed
-- here instead of scored.
function Level6_Results()
	if game:IsChallengeActive() then
		if game:IsActiveChallengeWonAtEndOfLevel() then
			game:CompleteActiveChallengeAndSave()
			game:ReturnToMainMenu()
		else
			game:FailActiveChallengeAndSave()
		end
		return
	end
	StatsScreen_Show(180)
	game:StartFadeIn(1 / 15)
end

require("ChallengesSample")
