-- "level8": the last climb, up a red mountain by night to its summit, and
-- the end of the campaign. The level opens with a caption, the camera
-- rides up the path, the ledge and the summit (Level8Climb.lua), where the
-- ride stops for the BossZodev (Level8Summit.lua); its fall brings the
-- closing caption and then the statistics screen. Resumed at checkpoint 2
-- (the ledge) or 3 (the summit's edge), the ride goes on from there.

require("LevelCommon")
require("Maggot")
require("Fiend")
require("Zguard")
require("Zazuvera")
require("Vazireru")
require("Zodev")
require("Level8Climb")
require("Level8Summit")

function LevelInit()
	-- The rock has its own normal map.
	Level_CacheWorld("level8", "level8_nm.pvr")
	Level_CacheShared()
	Monsters_Cache()
	Maggot_Cache()
	Fiends_Cache()
	Zguard_Cache()
	Zazuvera_Cache()
	Vazireru_Cache()
	Zodev_Cache()
	Hud_Cache()

	-- The opening and closing captions share one timed caption.
	Level_CacheInterface({ "Level8Caption", "ChallengeInfo" }, function() Level_CacheCaption("Level8Caption") end)

	-- Night over the mountain: its red dust hangs as a dark violet haze that
	-- hides the far rock before the view's end, the colour of the night
	-- sky's low glow.
	game:SetFogParameters({ r = 0.19, g = 0.08, b = 0.16, a = 1, fogstart = 800, fogend = 2000 })
end

function LevelMain()
	Level_Begin(0.1)
	game:StartBackgroundTrack("Music/Stair")
	game:Spawn({ classname = "AmbientSoundEffect", name = "l8_wind", soundbank = "Ambient/HallWind",
	             tx = 0, ty = 320, tz = -1280 })
	local path, ledge, summit = Level8Ground.path + 9.6, Level8Ground.ledge + 9.6, Level8Ground.summit + 9.6
	if LEVEL_CHECKPOINT < 2 then
		Hud_Pickup("pickup_l8_health_1", "health", nil, 56, path, -4000)
		Hud_Pickup("pickup_l8_shells_1", "shells", nil, -72, path, -3680)
		Hud_Pickup("pickup_l8_bullets_1", "bullets", 100, 64, path, -2880)
		Hud_Pickup("pickup_l8_health_2", "health", nil, -56, path, -3040)
		Hud_Pickup("pickup_l8_health_2b", "health", nil, 40, path, -2720)
	end
	if LEVEL_CHECKPOINT < 3 then
		Hud_Pickup("pickup_l8_health_3", "health", nil, -48, ledge, -1200)
		Hud_Pickup("pickup_l8_bullets_2", "bullets", 100, 72, ledge, -640)
		-- On the rail's line past where the ride waits for the ledge's fight:
		-- clear of the buttons of either side while it waits and comes.
		Hud_Pickup("pickup_l8_shells_2", "shells", nil, 0, ledge, 240)
		Hud_Pickup("pickup_l8_health_4", "health", nil, 64, ledge, 400)
		-- Beside the crates on the left, past them as the ride comes.
		Hud_Pickup("pickup_l8_secret", "bullets", 100, -110, ledge, 60, true)
	end
	Hud_Pickup("pickup_l8_health_5", "health", nil, -72, summit, 1680)
	Hud_Pickup("pickup_l8_bullets_3", "bullets", 150, 72, summit, 1760)
	Hud_Pickup("pickup_l8_shells_3", "shells", nil, 0, summit, 1840)
	Level8Climb_Start()
	Level8Summit_Start()
	if LEVEL_CHECKPOINT >= 2 then return end
	-- The level's start switches the letterbox off after this function,
	-- so the opening caption begins on the next tick.
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_l8_intro", func = "Level8_Intro", count = 0, time = 0.05 })
end

-- Which caption is showing, for its end.
local caption = nil

local function Caption(text)
	caption = text
	Level_LetterboxCaption("Level8Caption", text)
end

-- A challenge is played again and again: it goes without the captions.
function Level8_Intro()
	if game:IsChallengeActive() then return end
	Caption("LEVEL8_INTRO")
end

-- A caption has faded: the letterbox goes, and after the closing one the
-- level ends. The closing one keeps its bars through the fade to the
-- results (which take them away under its cover): play never shows again.
function ResumeMainThread()
	local closing = caption == "LEVEL8_OUTRO"
	caption = nil
	if closing then
		game:StopCinematic()
		Level8_End()
		return
	end
	Level_EndLetterbox()
end

-- Called by the summit once the boss is falling: a breath, then the end.
function Level8_BossDown()
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_l8_outro", func = "Level8_Outro", count = 0, time = 2.5 })
end

function Level8_Outro()
	if game:IsChallengeActive() then
		Level8_End()
		return
	end
	-- The fight is over and play never comes back: the gun goes with the
	-- HUD, and the closing caption shows over the summit alone.
	local player = game:Get("player1")
	if player then player:Message("HideWeapon", {}) end
	Caption("LEVEL8_OUTRO")
end

-- The par time is two and a half minutes. A challenge is won or failed
-- here instead of scored.
Level_EndAndResults("Level8", 150)
