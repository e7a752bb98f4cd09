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

-- A trigger on the rail: a sphere the camera passes through.
local function SpawnTrigger(name, z, radius)
	game:Spawn({ classname = "Trigger", name = name, tx = 0, ty = 72, tz = z, radius = radius })
end

-- One event of one object, then the named function.
local function After(relay, object, event, func)
	game:Spawn({ classname = "ScriptRelay", name = relay, func = func, count = 1,
	             object1 = object, event1 = event })
end

function Story_Start()
	game:Spawn({ classname = "AmbientSoundEffect", name = "hall_wind", soundbank = "Ambient/HallWind",
	             tx = 0, ty = 256, tz = 0 })

	SpawnTrigger("t_hall_entry", -2400, 256)
	SpawnTrigger("t_door", -800, 192)
	SpawnTrigger("t_ambush", 1280, 256)

	-- The closed door: shots into it stop there.
	game:Spawn({ classname = "CollisionBounds", name = "door_block", tx = 0, ty = 160, tz = -640,
	             SizeX = 768, SizeY = 320, SizeZ = 32 })
	-- Where the ambush comes from.
	game:Spawn({ classname = "Dummy", name = "ambush_left", tx = -256, ty = 0, tz = 2240 })
	game:Spawn({ classname = "Dummy", name = "ambush_right", tx = 256, ty = 0, tz = 2240 })

	-- Listening arms the triggers.
	After("r_hall_entry", "t_hall_entry", "TouchedPlayer", "Story_EnteredHall")
	After("r_door", "t_door", "TouchedPlayer", "Story_AtDoor")
	After("r_ambush", "t_ambush", "TouchedPlayer", "Story_AmbushSeen")
end

function Story_EnteredHall()
	Caption("STORY_HALL")
end

function Story_AtDoor()
	Caption("STORY_DOOR_TAP")
	-- Play time stands still until the tap.
	After("r_door_tap", "game", "Tap", "Story_DoorOpened")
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
