-- "level8"'s summit: the last fight. The level script requires this file
-- after Zodev and Level8Climb and calls Level8Summit_Start() from
-- LevelMain once the player exists.
--
--   the summit's edge   two Zodevs run at the camera across the open top
--   the altar           the ride stops and the BossZodev rises far ahead,
--                       its health on the boss meter; it swings, backs
--                       off, roars and leaps (dodge!) until it falls.
--                       While it fights, what the player runs short of
--                       (ammunition, first aid) comes back within reach.
--   its fall            the summit's Zodevs fall with it; then the level
--                       script's Level8_BossDown

-- A demon about 83 units tall standing on the summit.
local function Demon(classname, name, x, z, extra)
	return Zodev_Demon(classname, name, x, Level8Ground.summit, z, { melee_damage = 4 }, extra)
end

function Level8_SummitZodevs()
	Demon("Zodev", "l8_zodev_1", -224, 2560)
	Demon("Zodev", "l8_zodev_2", 224, 2752)
end

-- The boss stands by the altar stone; the ride waits for the fight. Its
-- back-off and leap are "xanimnode_zodev_backup" and "xanimnode_zodev_leap"
-- of the level's animations.
-- The lens of the boss's entrance: about a quarter of the view's height
-- for a demon as far off as the altar.
local Level8BossFov = 16

function Level8_BossAppear()
	game:SetCameraSpeed(0, 0.05)
	local boss = Demon("BossZodev", "l8_boss", 0, 3328, { health = 500, melee_damage = 4, speed = 5.12,
	                                                     pain_chance = 0.25, use_boss_meter = true })
	-- The campaign's last fight: the music ends with it. The boss rises far
	-- off by the altar: the view turns to it and closes in on it.
	Level_BossEntrance(boss, nil, Level8BossFov)
	game:Spawn({ classname = "ScriptRelay", name = "r_l8_boss_down", func = "Level8_BossFalls", count = 1,
	             object1 = "l8_boss", event1 = "Dying" })
	local y = Level8Ground.summit
	-- Far enough ahead to stay above the ammunition panel when a blow jolts
	-- the view, and to either side of where the boss comes at the camera.
	Level_HoldSupplies("l8_boss", { bullets = { 110, y, 2250 }, shells = { -110, y, 2250 },
	                                health = { 170, y, 2300 } })
end

-- The campaign's last fight ends with the boss: the summit's demons fall with
-- it. One merely stood down would fight on while in sight, through the
-- closing caption and its bars, where the player can no longer answer.
function Level8_BossFalls()
	Level_HoldSuppliesOver("l8_boss")
	for _, name in ipairs({ "l8_zodev_1", "l8_zodev_2" }) do
		local demon = game:Get(name)
		if demon:Exists() then demon:Message("TakeDamage", { damage = 100000 }) end
	end
	Level8_BossDown()
end

function Level8Summit_Start()
	Level_Trigger("l8_summit_zodevs", 0, 264, 1600, 192, "Level8_SummitZodevs")
	Level_Trigger("l8_boss", 0, 264, 1920, 192, "Level8_BossAppear")
end
