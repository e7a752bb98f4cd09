-- "level1": a ride down a long stone hall. The level opens in a letterbox
-- with a timed caption, the camera rides the rail to the far end (about a
-- minute), and when it gets there the screen fades out to the statistics
-- screen, whose next level button leads on. Resumed at the checkpoint (the
-- hall's first zombie down), the ride goes on from there without the
-- caption or that zombie.

require("LevelCommon")
require("WorldObjectsSample")
require("BreakablesSample")
require("PauseMenuSample")
require("PromptsSample")
require("StatsScreenSample")
require("MonstersSample")
require("FiendsSample")
require("ZodevSample")
require("HudSample")

function LevelInit()
	game:CacheTexture("world_nm.pvr")
	game:CacheTexture("level1.pvr")
	game:CacheTexture("sky.pvr")
	-- The walls take the pause menu's brightness.
	game:CacheMaterial({ classname = "MaterialDOT3", name = "level1", normalmap = "world_nm.pvr",
	                    diffusemap = "level1.pvr", worldtexture = true })
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "skydome_mars", diffusemap = "sky.pvr" })
	Level_CacheShared()
	game:CacheTexture("walker.pvr")
	for _, m in ipairs(BreakableMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(BreakableModels) do game:CacheModel(m) end
	Monsters_Cache()
	Fiends_Cache()
	Zodev_Cache()
	Hud_Cache()

	-- The opening caption: a text box inside the timed caption.
	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	game:CacheUI({ classname = "UITextBox", name = "IntroCaptionText", x = 20, y = 236, w = 440, h = 24,
	               font = "uifont", alignment = "center", text = "" })
	game:CacheUI({ classname = "UIActionCinematic", name = "IntroCaption", x = 0, y = 0, w = 480, h = 320,
	               children = { { name = "IntroCaptionText" } } })
	Pause_CacheWidgets()
	Challenges_CacheWidgets()
	CacheCommonWidgets({ "IntroCaption", "ChallengeInfo" })
	StatsScreen_Cache()

	game:SetFogParameters({ r = 0.12, g = 0.1, b = 0.1, a = 1, fogstart = 3300, fogend = 6600 })
end

function LevelMain()
	game:SetFadeBlack()
	game:StartFadeIn(1 / 30)
	game:SetCameraSpeed(0.1, 0.05)
	Player_Start()
	game:CachePlayerPointer()
	Breakables_Start()
	Monsters_Start()
	Fiends_Start()
	Zodev_Start()
	-- Pickups: first aid and shells on the way, and a secret box of bullets
	-- by the right wall halfway down the hall.
	Hud_Pickup("pickup_health_1", "health", nil, 48, 9.6, -2048)
	Hud_Pickup("pickup_shells_1", "shells", nil, -80, 9.6, -1792)
	Hud_Pickup("pickup_secret_1", "bullets", 50, 336, 9.6, 320, true)
	Story_Start()
	-- The ride's end: the camera stops a little past this point.
	game:Spawn({ classname = "Trigger", name = "t_level_end", tx = 0, ty = 72, tz = 2800, radius = 96 })
	game:Spawn({ classname = "ScriptRelay", name = "r_level_end", func = "Level1_End", count = 1,
	             object1 = "t_level_end", event1 = "TouchedPlayer" })
	-- The second checkpoint: the far end, before its zombies come.
	Level_CheckpointAt(3, -96, 400)
	if LEVEL_CHECKPOINT >= 2 then return end
	-- The level's start switches the letterbox off after this function,
	-- so the opening cinematic begins on the next tick.
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_intro", func = "Level1_Intro", count = 0, time = 0.05 })
end

function Level1_Intro()
	game:StartCinematic()
	game:LetterBoxOn(1 / 15, false, true)
	game:StartActionCinematic("IntroCaption", "LEVEL1_INTRO", 3, 30, 1, true)
end

-- The caption has faded: the letterbox goes and play begins.
function ResumeMainThread()
	game:LetterBoxOff(1 / 15)
	game:StopCinematic()
end

function Level1_End()
	Level_FadeToResults("Level1_Results")
end

-- The par time is a minute and a half.
function Level1_Results()
	StatsScreen_Show(90)
	game:StartFadeIn(1 / 15)
end
require("NovaSentrySample")
require("ChallengesSample")
