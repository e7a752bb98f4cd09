-- "level7", the Quiet Works: a ride at night down a long foundry hall with
-- no sky, where the smoke closes in. The yard, the casting floor (the ride
-- halts for a Zazuvera), the furnace row and the press hall (the ride halts
-- for a second Zazuvera); the monsters are staged in Level7Monsters.lua,
-- the hum, the fires and the guns' muzzle flash in Level7Works.lua. At the
-- far end the screen fades out to the statistics screen, whose next level
-- button leads on. Checkpoints 2 and 3 lie past the two halts.

require("LevelCommon")
require("Zazuvera")
require("Zodev")
require("Level7Works")
require("Level7Monsters")

function LevelInit()
	Level_CacheWorld("level7")
	Level_CacheShared()
	Works_Cache()
	-- The zombies' models and the gibs every monster may burst into.
	Monsters_Cache()
	Zazuvera_Cache()
	Zodev_Cache()
	Hud_Cache()

	-- The level's captions: a text box inside a timed caption, shown over
	-- play without a letterbox, at the top between the health and pause,
	-- under where a boss meter goes (clear of the prompts and messages in
	-- the middle).
	Level_CacheInterface({ "Level7Caption", "ChallengeInfo" }, function()
		Level_CacheCaption("Level7Caption", { x = 112, y = 29, w = 320, h = 14, fontscale = 0.6 })
	end)

	-- Close, smoky air: the far end of every view is the smoke's own colour.
	game:SetFogParameters({ r = 0.1, g = 0.075, b = 0.06, a = 1, fogstart = 450, fogend = 1900 })
	-- The works' own sounds: the machines' hum and the furnaces' roar.
	game:LoadSound("Ambient/Level7")
end

function UnloadLevelSounds()
	game:UnloadSound("Ambient/Level7")
end

function LevelMain()
	Level_Begin(0.1)
	game:StartBackgroundTrack("Music/Works")
	Works_Start()
	WorksMonsters_Start()
	-- The yard and the casting floor: first aid, shells and bullets, some
	-- by where the ride halts.
	Hud_Pickup("pickup_health_7a", "health", nil, 64, 9.6, -4300)
	Hud_Pickup("pickup_shells_7a", "shells", nil, -80, 9.6, -3900)
	Hud_Pickup("pickup_bullets_7a", "bullets", 100, 96, 9.6, -2900)
	Hud_Pickup("pickup_health_7b", "health", nil, -72, 9.6, -2200)
	Hud_Pickup("pickup_bullets_7b", "bullets", 100, 80, 9.6, -2150)
	-- The furnace row, and a secret tin of first aid behind a crate.
	Hud_Pickup("pickup_health_7c", "health", nil, 80, 9.6, -200)
	Hud_Pickup("pickup_shells_7b", "shells", nil, -64, 9.6, 600)
	Hud_Pickup("pickup_bullets_7c", "bullets", 150, 48, 9.6, 1300)
	Hud_Pickup("pickup_secret_7", "health", nil, -200, 9.6, 240, true)
	Hud_Pickup("pickup_health_7d", "health", nil, -48, 9.6, 2000)
	-- Within reach of the press hall's halt, for the long fight.
	Hud_Pickup("pickup_bullets_7d", "bullets", 150, -80, 9.6, 3600)
	Hud_Pickup("pickup_health_7e", "health", nil, 80, 9.6, 3620)
	Hud_Pickup("pickup_shells_7c", "shells", nil, 0, 9.6, 3700)
	Level_EndAt(5100, "Level7_End")
	if LEVEL_CHECKPOINT >= 2 or game:IsChallengeActive() then return end
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_intro", func = "Level7_Intro", count = 0, time = 1 })
end

-- A caption for a few seconds, play going on beneath it.
function Level7_Caption(text)
	game:StartActionCinematic("Level7Caption", text, 3, 30, 1, false)
end

function Level7_Intro()
	Level7_Caption("LEVEL7_INTRO")
end

-- The par time is two and a half minutes. A challenge is won or failed
-- here instead of scored.
Level_EndAndResults("Level7", 150)
