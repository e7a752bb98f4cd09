-- "level3": a short ride down a walled passage into a pillared arena, where
-- the camera stops facing the VuraZezuro. The boss fight is staged in
-- Level3Boss.lua; its death ends the level on the
-- statistics screen.

require("LevelCommon")
require("VuraZezuro")
require("Level3Boss")

function LevelInit()
	Level_CacheWorld("level3")
	Level_CacheShared()
	-- The zombies' models and the gibs every monster may burst into.
	Monsters_Cache()
	VuraZezuro_Cache()
	Hud_Cache()

	Level_CacheInterface({ "ChallengeInfo" })

	game:SetFogParameters({ r = 0.12, g = 0.05, b = 0.04, a = 1, fogstart = 4200, fogend = 8400 })
end

function LevelMain()
	Level_Begin(0.15)
	game:StartBackgroundTrack("Music/Vault")
	Hud_Pickup("pickup_health_3", "health", nil, -64, 9.6, -1280)
	Hud_Pickup("pickup_bullets_3", "bullets", 100, 80, 9.6, -800)
	-- Within reach of where the camera stops, for a long fight.
	Hud_Pickup("pickup_bullets_3b", "bullets", 150, -112, 9.6, 320)
	Hud_Pickup("pickup_bullets_3c", "bullets", 150, 112, 9.6, 320)
	Hud_Pickup("pickup_shells_3", "shells", nil, 0, 9.6, 420)
	VuraZezuro_Start()
	-- Checkpoints halfway down the passage and at the arena's mouth; the fight
	-- starts again from the arena, whose rising is then behind the ride.
	Level_CheckpointAt(2, 0, -1500)
	Level_CheckpointAt(3, 16, -420)
	if LEVEL_CHECKPOINT >= 3 then
		game:Spawn({ classname = "ScriptRelayTimed", name = "r_vurazezuro_resume", func = "VuraZezuro_Rise",
		             count = 0, time = 0.5 })
	end
end

-- It rises at the arena's far end, beyond sight; its entrance comes once
-- the ride has brought it into view. The arena's fight is the level's last:
-- its music ends with the boss. Until it falls, what the player runs short
-- of comes back in front of the camera: shots spent while it could not be
-- hurt never leave him without a way to finish it.
local bossRise = VuraZezuro_Rise
function VuraZezuro_Rise()
	bossRise()
	Level_HoldSupplies("vurazezuro", { bullets = { 40, 0, 370 }, shells = { -56, 0, 370 } })
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_vurazezuro_in_view", func = "Level3_BossInView", count = 0,
	             time = 4 })
end

local bossDown = false
local bossFalls = VuraZezuro_Down
function VuraZezuro_Down()
	bossDown = true
	Level_HoldSuppliesOver("vurazezuro")
	bossFalls()
end

function Level3_BossInView()
	if bossDown then return end
	VuraZezuro_ShowMeter()
	Level_BossEntrance(game:Get("vurazezuro"))
end

-- Level3_End is called by the boss fight (Level3Boss.lua) once the VuraZezuro has gone.
-- The par time is two minutes.
Level_EndAndResults("Level3", 120)
