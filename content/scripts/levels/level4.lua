-- "level4": the long stair. The camera climbs a tower's stair at night,
-- from the court at its foot over four flights to the summit, stopping on
-- each landing for a fight (Level4Waves.lua). Braziers burn along both
-- sides. Checkpoints are saved after the second and the fourth landing; a
-- level resumed there goes on without the fights already won. The climb
-- ends on the statistics screen, whose next level button leads on.

require("LevelCommon")
require("Zguard")
require("Level4Waves")

-- The floor's height along the stair, as level4.level lays it out: flat
-- landings, and flights of twelve steps 80 deep and 16 high.
local Flights = { { -2880, 0 }, { -640, 192 }, { 1600, 384 }, { 3840, 576 } }
local function FloorAt(z)
	local floor = 0
	for _, f in ipairs(Flights) do
		if z >= f[1] then floor = f[2] + 16 * math.min(12, math.floor((z - f[1]) / 80) + 1) end
	end
	return floor
end

function LevelInit()
	Level_CacheWorld("level4")
	Level_CacheShared()
	Monsters_Cache()
	Zguard_Cache()
	Hud_Cache()

	-- The braziers' flames: a sprite that always faces the camera, added
	-- onto what lies behind it.
	game:CacheTexture("level4_flame.pvr")
	game:CacheMaterial({ classname = "MaterialBlend", name = "level4_flame", diffusemap = "level4_flame.pvr",
	                     srcblend = "ONE", dstblend = "ONE" })
	game:CacheModel({ classname = "ModelSprite", name = "level4_flame", material = "level4_flame",
	                  width = 32, height = 64, billboard = true })

	-- The opening line goes in the centre print, where every level's
	-- captions do.
	Level_CacheInterface({ "ChallengeInfo" })

	-- Night above the tower: the far stair and the roof sink into it.
	game:SetFogParameters({ r = 0.04, g = 0.06, b = 0.13, a = 1, fogstart = 500, fogend = 2000 })
end

-- A flame on every brazier (the columns of level4.level: every 640 on the
-- left, halfway between on the right).
local function Braziers()
	local n = 0
	for z = -4160, 5759, 640 do
		for _, side in ipairs({ -1, 1 }) do
			local zz = side < 0 and z or z + 320
			if zz < 5700 then
				n = n + 1
				game:Spawn({ classname = "AmbientModel", name = "brazier_flame_" .. n, modelname = "level4_flame",
				             tx = side * 300, ty = FloorAt(zz) + 202, tz = zz })
			end
		end
	end
end

function LevelMain()
	Level_Begin(0.15)
	game:StartBackgroundTrack("Music/Stair")
	Braziers()
	-- Bullets at the foot of the stair, ahead in the middle of the court
	-- (at the ride's start they would lie over the gun), and a secret box of
	-- shells at the foot of a brazier's column on the third landing, by the
	-- right wall (behind the column it would hardly show). The landings'
	-- supplies come with each fight's end (Level4Waves.lua).
	Hud_Pickup("pickup_bullets_4", "bullets", 100, 0, 9.6, -3560)
	Hud_Pickup("pickup_secret_4", "shells", nil, 240, 393.6, 1220, true)
	Stair_Start()
	-- The climb's end, at the summit.
	Level_EndAt(5480, "Level4_End", 840)
	-- The opening line, once play has begun.
	if LEVEL_CHECKPOINT < 2 then
		game:Spawn({ classname = "ScriptRelayTimed", name = "r_intro", func = "Level4_Intro", count = 0, time = 0.5 })
	end
end

function Level4_Intro()
	CenterPrint("LEVEL4_INTRO")
end

-- The par time is two minutes and a half. At the top a running challenge
-- is won or failed instead of scored.
Level_EndAndResults("Level4", 150)
