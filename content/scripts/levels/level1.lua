-- "level1": a ride down a long stone hall. The level opens in a letterbox
-- with a timed caption, the camera rides the rail to the far end (about a
-- minute), and when it gets there the screen fades out to the statistics
-- screen, whose next level button leads on. Resumed at the checkpoint (the
-- hall's first zombie down), the ride goes on from there without the
-- caption or that zombie.

require("LevelCommon")
require("Level1Story")
require("Breakables")
require("Fiend")
require("Zodev")
require("Level1Monsters")

function LevelInit()
	Level_CacheWorld("level1")
	Level_CacheShared()
	Breakables_Cache()
	Monsters_Cache()
	Fiends_Cache()
	Zodev_Cache()
	Hud_Cache()

	-- The opening caption.
	Level_CacheInterface({ "IntroCaption", "ChallengeInfo" }, function() Level_CacheCaption("IntroCaption") end)

	game:SetFogParameters({ r = 0.12, g = 0.1, b = 0.1, a = 1, fogstart = 3300, fogend = 6600 })
	-- Under the hall's ceiling: past the view's end lies the hall's gloom, not the sky.
	game:HideSky(true)
end

function LevelMain()
	Level_Begin(0.1)
	game:StartBackgroundTrack("Music/Hall")
	Breakables_Start()
	Monsters_Start()
	Fiends_Start()
	Zodev_Start()
	-- Pickups: first aid and shells on the way, and a secret box of bullets
	-- right of the way halfway down the hall, beyond the barrels and the
	-- crate by them and in front of the third checkpoint (behind those it
	-- would hardly show; past the checkpoint, a resumed ride would be on it
	-- at once), clear of the buttons.
	Hud_Pickup("pickup_health_1", "health", nil, 48, 9.6, -2048)
	Hud_Pickup("pickup_shells_1", "shells", nil, -80, 9.6, -1792)
	Hud_Pickup("pickup_secret_1", "bullets", 50, 120, 9.6, 300, true)
	Story_Start()
	Level_EndAt(2800, "Level1_End")
	-- The second checkpoint: the far end, before its zombies come, with no
	-- fiend standing (a ride resumed there starts without them): reached
	-- with one still up, it is saved as the last falls, if that is before
	-- the zombies come.
	Level_CheckpointAt(3, -96, 400)
	local saveFarEnd = Level_SaveCheckpoint3
	if saveFarEnd then
		Level_SaveCheckpoint3 = function() Fiends_WhenAllDown(saveFarEnd) end
	end
	if LEVEL_CHECKPOINT >= 2 then return end
	-- The level's start switches the letterbox off after this function,
	-- so the opening cinematic begins on the next tick.
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_intro", func = "Level1_Intro", count = 0, time = 0.05 })
end

function Level1_Intro()
	Level_OpeningCaption("IntroCaption", "LEVEL1_INTRO")
end

-- The caption has faded: the letterbox goes and play begins.
ResumeMainThread = Level_EndLetterbox

require("Level1Nova")

-- The par time is a minute and a half.
Level_EndAndResults("Level1", 90)
