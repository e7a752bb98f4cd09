-- "level1"'s story on triggers, relays and an alarm, with the hall's wind.
-- The level script runs this file and calls Story_Start() once the level's
-- objects are in place. Captions go to the centre print.
--
--   entering the hall   a caption
--   the door            waits for a tap; a box stops shots until it opens
--   the far end         an ambush two seconds after the player arrives,
--                       then three waves, three seconds apart

local function Caption(text)
	CenterPrint(text)
end

-- One event of one object, then the named function.
local function After(relay, object, event, func)
	game:Spawn({ classname = "ScriptRelay", name = relay, func = func, count = 1,
	             object1 = object, event1 = event })
end

function Story_Start()
	game:Spawn({ classname = "AmbientSoundEffect", name = "hall_wind", soundbank = "Ambient/HallWind",
	             tx = 0, ty = 256, tz = 0 })

	-- A ride resumed at a checkpoint starts past the hall's entry: its
	-- caption was shown before the save.
	if LEVEL_CHECKPOINT < 2 then Level_Trigger("hall_entry", 0, 72, -2400, 256) end
	Level_Trigger("door", 0, 72, -800, 192)
	Level_Trigger("ambush", 0, 72, 1280, 256)

	-- The closed door: shots into it stop there.
	game:Spawn({ classname = "CollisionBounds", name = "door_block", tx = 0, ty = 160, tz = -640,
	             SizeX = 768, SizeY = 320, SizeZ = 32 })
	-- Where the ambush comes from.
	game:Spawn({ classname = "Dummy", name = "ambush_left", tx = -256, ty = 0, tz = 2240 })
	game:Spawn({ classname = "Dummy", name = "ambush_right", tx = 256, ty = 0, tz = 2240 })

	-- Listening arms the triggers.
	if LEVEL_CHECKPOINT < 2 then After("r_hall_entry", "t_hall_entry", "TouchedPlayer", "Story_EnteredHall") end
	After("r_door", "t_door", "TouchedPlayer", "Story_AtDoor")
	After("r_ambush", "t_ambush", "TouchedPlayer", "Story_AmbushSeen")
end

function Story_EnteredHall()
	Caption("STORY_HALL")
end

function Story_AtDoor()
	Caption("STORY_DOOR_TAP")
	-- The ride goes on meanwhile, and so does the play time.
	game:Spawn({ classname = "ScriptRelay", name = "r_door_tap", func = "Story_DoorOpened", count = 1,
	             object1 = "game", event1 = "Tap", holds_play_time = false })
end

function Story_DoorOpened()
	Caption("")
	game:Release("door_block")
end

function Story_AmbushSeen()
	Caption("STORY_AMBUSH")
	-- No events to count (count 0): the countdown alone fires it.
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_ambush_delay", func = "Story_Ambush", count = 0,
	             time = 2 })
end

function Story_Ambush()
	game:Spawn({ classname = "Alarm", name = "ambush_waves", func = "Story_AmbushWave", secs = 3, count = 3 })
end

-- Each wave; the monsters come from the markers once they exist.
function Story_AmbushWave()
	game:StartSound("Ambient/Gong")
end

-- "level1"'s breakables and decor, placed by Breakables_Start() from LevelMain:
--
--   by the first pillar   two crates; the upper one hides a box of shells,
--                         a secret of the level
--   halfway down          three explosive barrels in a row: shoot the first
--                         and the others go off after it, half a second apart;
--                         the crate beside them breaks in the blast
--   over the hall         glowing lanterns swinging ("PlayAnim" {anim = "gust"}
--                         swings one hard once)
-- Shown only near the camera, through the visibility manager.

require("Breakables")
local Crate = Breakables_Crate

local function Lantern(name, x, z)
	return game:Spawn({ classname = "AmbientModel", name = name, modelname = "lantern",
	                    tx = x, ty = 304, tz = z })
end

function Breakables_Start()
	local vis = game:Spawn({ classname = "ObjectVisManager", name = "ObjectVisManager" })

	Crate("crate_low", -256, 0, -2112)
	Crate("crate_secret", -256, 64, -2112, {
		spawn_item = { classname = "PickupItem", modelname = "crate", type = "shells", amount = 12,
		               radius = 48 },
	})

	-- Each barrel reaches the next (centres 96 apart, reach 128 + 25.6).
	Breakables_Barrel("barrel_1", 256, 0)
	Breakables_Barrel("barrel_2", 256, 96)
	Breakables_Barrel("barrel_3", 256, 192)
	Crate("crate_blast", 160, 0, 96, { health = 1 })

	Lantern("lantern_1", 0, -1600)
	Lantern("lantern_2", 0, 0)
	Lantern("lantern_3", 0, 1600)

	vis:Message("AddObjects", { objects = {
		{ name = "crate_low", dist = 1920 },
		{ name = "crate_secret", dist = 1920 },
		{ name = "barrel_1", dist = 1920 },
		{ name = "barrel_2", dist = 1920 },
		{ name = "barrel_3", dist = 1920 },
		{ name = "crate_blast", dist = 1920 },
		{ name = "lantern_1", dist = 2560 },
		{ name = "lantern_2", dist = 2560 },
		{ name = "lantern_3", dist = 2560 },
	} })
end
