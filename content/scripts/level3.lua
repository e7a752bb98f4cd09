-- "level3": a short ride down a walled passage into a pillared arena, where
-- the camera stops facing the VuraZezuro. The boss fight is staged in its
-- sample file (VuraZezuroSample.lua); its death ends the level on the
-- statistics screen.

require("Emitters")
require("CinematicLayout")
require("PlayerSample")
require("PauseMenuSample")
require("PromptsSample")
require("StatsScreenSample")
require("MonstersSample")
require("HudSample")
require("VuraZezuroSample")

function LevelInit()
	game:CacheTexture("wall.pvr")
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "level3", diffusemap = "wall.pvr" })
	game:CacheTexture("particle_dot.pvr")
	for _, m in ipairs(EmitterMaterials) do game:CacheMaterial(m) end
	for _, d in ipairs(EmitterDefinitions) do game:CacheEmitterDef(d) end
	game:CacheTexture("button_skip_01.pvr")
	game:CacheTexture("text_tap.pvr")
	for _, m in ipairs(CinematicMaterials) do game:CacheMaterial(m) end
	for _, w in ipairs(CinematicWidgets) do game:CacheUI(w) end
	game:CacheTexture("weapons.pvr")
	game:CacheTexture("crosshair.pvr")
	for _, m in ipairs(PlayerMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(PlayerModels) do game:CacheModel(m) end
	-- The zombies' models and the gibs every monster may burst into.
	Monsters_Cache()
	VuraZezuro_Cache()
	Hud_Cache()

	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	Pause_CacheWidgets()
	Challenges_CacheWidgets()
	CacheCommonWidgets({ "ChallengeInfo" })
	StatsScreen_Cache()

	game:SetFogParameters({ r = 0.12, g = 0.05, b = 0.04, a = 1, fogstart = 40, fogend = 140 })
end

function LevelMain()
	game:SetFadeBlack()
	game:StartFadeIn(1 / 30)
	game:SetCameraSpeed(0.15, 0.05)
	Player_Start()
	game:CachePlayerPointer()
	Hud_Pickup("pickup_health_3", "health", nil, -2, 0.3, -40)
	Hud_Pickup("pickup_bullets_3", "bullets", 100, 2.5, 0.3, -25)
	VuraZezuro_Start()
end

-- Called by the boss's sample once the VuraZezuro has gone.
function Level3_End()
	game:StartFadeOut(1 / 30)
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_results", func = "Level3_Results", count = 0,
	             time = 1.5 })
end

-- The par time is two minutes.
function Level3_Results()
	StatsScreen_Show(120)
	game:StartFadeIn(1 / 15)
end
require("ChallengesSample")
