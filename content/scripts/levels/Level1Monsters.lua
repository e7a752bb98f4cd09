-- "level1"'s monsters. The level script requires this file after the kinds
-- it spawns, and calls Monsters_Start(), Fiends_Start() and Zodev_Start()
-- from LevelMain once the player exists (the monsters learn of his death
-- when they are built).
--
--   down the hall            a lone zombie shambles toward the camera; once
--                            it is down the game saves a checkpoint (number 2)
--                            where the hall's caption lies behind the camera:
--                            at its point, or where the zombie falls if later,
--                            but never once the fiends have come (a ride
--                            resumed there would meet neither them nor it)
--   the middle of the hall   three fiends wait ahead of the camera and take
--                            turns to lob fireballs at it, and the ride
--                            stops for six seconds in front of them; each
--                            fireball raises the dodge prompt until it hits
--                            or flies past. Those still standing once the
--                            camera has passed them are gone before the next
--                            room.
--   past the middle          a Zodev rises at the far end of the hall,
--                            roars, runs at the camera and rakes at it; left
--                            behind alive, it stops and watches the camera
--                            go (a scripted idle loop)
--   the far end              three more zombies climb out of the dark as the
--                            camera nears the ambush markers; the quickest
--                            walks up to the camera and grabs the player
--                            ("Break free!"); once the camera is past them,
--                            whatever is left stands down
-- Each spawns when the camera comes near, so nothing ticks it before.

local function Zombie(name, x, z, extra)
	return Monsters_Zombie(name, x, 0, z, extra)
end

function Monsters_Start()
	-- Resumed at the checkpoint, the hall's first zombie is already down.
	if LEVEL_CHECKPOINT < 2 then
		Zombie("zombie_hall", 144, -1280)
		-- Its own fall: another monster's would save the hall with it still there.
		game:Spawn({ classname = "ScriptRelay", name = "r_zombie_hall_down", func = "Monsters_HallClear",
		             count = 1, object1 = "zombie_hall", event1 = "Dying" })
		Level_Trigger("hall_checkpoint", 0, 72, -2300, 128, "Monsters_HallPassed")
	end

	Level_Trigger("zombies_far", 0, 72, 640, 256, "Monsters_FarEnd")
	Level_Trigger("zombies_far_passed", 0, 72, 2560, 192, "Monsters_FarEndPassed")
end

-- The hall's checkpoint: its zombie down, the camera past the hall's caption,
-- and the fiends not yet come.
local hall = { down = false, passed = false, closed = false }

local function Monsters_SaveHall()
	if hall.down and hall.passed and not hall.closed then
		hall.closed = true
		game:SaveCheckpoint(2)
	end
end

function Monsters_HallClear()
	hall.down = true
	Monsters_SaveHall()
end

function Monsters_HallPassed()
	hall.passed = true
	Monsters_SaveHall()
end

function Monsters_FarEnd()
	-- The far end's checkpoint is for before its zombies: too late now.
	Fiends_Forget()
	Zombie("zombie_far_1", -256, 2240)
	Zombie("zombie_far_2", 256, 2240, { do_sight = true })
	-- The quick one seizes the player, who has to shake it off.
	Zombie("zombie_far_3", 0, 2496, { do_sight = true, speed = 2.24, is_grabby = true })
end

function Monsters_FarEndPassed()
	Level_StandDown({ "zombie_far_1", "zombie_far_2", "zombie_far_3" })
end

local function Fiend(name, x, z, extra)
	return Fiends_Fiend(name, x, 0, z, extra)
end

local FiendNames = { "fiend_1", "fiend_2", "fiend_3" }

function Fiends_Start()
	Level_Trigger("fiends", 0, 72, -1024, 192, "Fiends_Arrive")
	Level_Trigger("fiends_hold", 0, 72, -400, 128, "Fiends_Hold")
	Level_Trigger("fiends_passed", 0, 72, 1280, 192, "Fiends_Passed")
end

-- The fiends still standing (counted from their arrival), and what waits
-- for the last of them to fall.
local fiends = { standing = 0, onAllDown = nil }

function Fiends_Arrive()
	hall.closed = true
	Fiend("fiend_1", -144, 128)
	Fiend("fiend_2", 144, 512)
	Fiend("fiend_3", -48, 960, { do_sight = true })
	fiends.standing = #FiendNames
	for _, name in ipairs(FiendNames) do
		game:Spawn({ classname = "ScriptRelay", name = "r_" .. name .. "_down", func = "Fiends_OneDown", count = 1,
		             object1 = name, event1 = "Dying" })
	end
end

function Fiends_OneDown()
	fiends.standing = fiends.standing - 1
	if fiends.standing > 0 or not fiends.onAllDown then return end
	local after = fiends.onAllDown
	fiends.onAllDown = nil
	after()
end

-- Runs func at once with no fiend standing, else once the last falls (or
-- never, once Fiends_Forget has been called).
function Fiends_WhenAllDown(func)
	if fiends.standing <= 0 then
		func()
	else
		fiends.onAllDown = func
	end
end

function Fiends_Forget()
	fiends.onAllDown = nil
end

-- The ride stops for a while in front of them: a fireball flies where the
-- player was when it left the claw. What he runs short of meanwhile lies
-- in front of him.
function Fiends_Hold()
	game:SetCameraSpeed(0, 0.25)
	Level_HoldSupplies("fiends", { bullets = { -20, 0, -172 }, shells = { -180, 0, -200 } })
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_fiends_ride_on", func = "Fiends_RideOn", count = 0,
	             time = 6 })
end

function Fiends_RideOn()
	Level_HoldSuppliesOver("fiends")
	game:SetCameraSpeed(0.1, 0.05)
end

-- Behind the camera they would only throw at its back.
function Fiends_Passed()
	fiends.standing = 0
	Fiends_Forget()
	for _, name in ipairs(FiendNames) do
		if game:Get(name):Exists() then game:Release(name) end
	end
end

-- Near the trigger the camera has ridden past the Fiends.
function Zodev_Start()
	Level_Trigger("zodev", 0, 72, 896, 256, "Zodev_Appear")
end

function Zodev_Appear()
	ZodevHall = Zodev_Demon("Zodev", "zodev_hall", 48, 0, 1984, { melee_damage = 2 })
	game:Spawn({ classname = "ScriptRelay", name = "r_zodev_down", func = "Zodev_Down", count = 1,
	             object1 = "zodev_hall", event1 = "Dying" })
	Level_Trigger("zodev_passed", 0, 72, 2432, 192, "Zodev_Passed")
end

function Zodev_Down()
	ZodevHall = nil
end

-- Held in a loop until a "Continue" that never comes.
function Zodev_Passed()
	if ZodevHall then ZodevHall:Message("PlayAnim", { anim = "idle", loop = true }) end
end
