-- The Quiet Works' monsters, stretch by stretch along the rail (which runs
-- from z -5200 to 5200). level7.lua requires this file after the zombie,
-- Zazuvera and Zodev kinds (whose models it uses), and calls
-- WorksMonsters_Start() from LevelMain once the player exists.
--
--   the yard           three zombies shamble out between the machines (the
--                      quick one grabs); a Zodev rises beyond them and runs
--                      at the camera
--   the casting floor  the ride halts while a Zazuvera glides between three
--                      nodes, calling up zombies and casting fireballs, and
--                      two zombies rise ahead; its fall lets the ride go
--                      on, and past it checkpoint 2
--   the furnace row    four zombies climb out by the furnaces, then two
--                      Zodevs come one after the other; past them,
--                      once neither stands, checkpoint 3
--   the press hall     the ride halts again: a second, stronger Zazuvera
--                      between the presses, a Zodev at its side and four
--                      zombies rising ahead
-- A level resumed at a checkpoint skips the stretches behind it.

-- Every monster placed so far, by name, in the order placed.
local placed = {}

-- A zombie about 60 tall walking toward the camera, as its kind makes it.
local function Zombie(name, x, z, extra)
	placed[#placed + 1] = name
	return Monsters_Zombie(name, x, 0, z, { do_sight = true, health = 28 }, extra)
end

-- A Zodev about 83 tall; it rises, roars and runs at the camera.
local function Zodev(name, x, z, extra)
	placed[#placed + 1] = name
	return Zodev_Demon("Zodev", name, x, 0, z, { health = 100, pain_chance = 0.35 }, extra)
end

-- The two summoners: each its nodes, the stop where the ride waits for it,
-- where the supplies lie while it waits (its fireballs wear a player down:
-- first aid too, the casting floor's where its own lies), and what it has
-- called up (for the stand-down once the ride is past).
local Summoners = {
	cast = { name = "zazuvera_cast", stop = -2500, health = 200, children = 3, fireball = 6,
	         nodes = { { x = 160, z = -1700 }, { x = -160, z = -1900 }, { x = 112, z = -2150 } },
	         ambush = { { x = -170, z = -2180 }, { x = 10, z = -2140 } },
	         supplies = { bullets = { -20, 0, -2220 }, shells = { -150, 0, -2220 }, health = { -72, 0, -2200 } },
	         summoned = 0, down = false, waiting = false },
	press = { name = "zazuvera_press", stop = 3300, health = 300, children = 4, fireball = 8,
	          nodes = { { x = 176, z = 3850 }, { x = -176, z = 4050 }, { x = 0, z = 4300 } },
	          ambush = { { x = -200, z = 3620 }, { x = 10, z = 3600 }, { x = -120, z = 3700 },
	                     { x = 40, z = 3760, grabby = true } },
	          supplies = { bullets = { -30, 0, 3620 }, shells = { -170, 0, 3620 }, health = { -100, 0, 3640 } },
	          summoned = 0, down = false, waiting = false },
}

-- It appears behind its middle node; its nodes are named after it.
local function Appear(s, summonFunc)
	Zazuvera_Spawn(s.name, s.nodes[2].x, 0, s.nodes[2].z + 96, s.nodes,
	               { health = s.health, fireball_damage = s.fireball, spawn_func_name = summonFunc,
	                 max_children = s.children })
	game:Spawn({ classname = "ScriptRelay", name = "r_" .. s.name .. "_down", func = "WorksMonsters_" .. s.name .. "_Down",
	             count = 1, object1 = s.name, event1 = "Dying" })
end

-- Two zombies climb out of the floor by one of its nodes in turn, each
-- reported back so the Zazuvera counts them.
local function Summon(s)
	local z = game:Get(s.name)
	if not z:Exists() then return end
	local at = s.nodes[math.floor(s.summoned / 2) % #s.nodes + 1]
	for _, side in ipairs({ -48, 48 }) do
		s.summoned = s.summoned + 1
		local name = s.name .. "_zombie_" .. s.summoned
		Zombie(name, at.x + side, at.z + 64, { health = 24, melee_damage = 3 })
		z:Message("AddChild", { name = name })
	end
end

-- The ride halts at the summoner's stop unless it is already down, and
-- zombies climb out of the floor a little ahead, in full view. What the
-- player runs short of comes back in front of him until it falls.
local function Halt(s)
	if s.down then return end
	s.waiting = true
	game:SetCameraSpeed(0, 0.05)
	Level_HoldSupplies(s.name, s.supplies)
	for i, a in ipairs(s.ambush) do
		Zombie(s.name .. "_ambush_" .. i, a.x, a.z, { speed = 2.0, is_grabby = a.grabby or false })
	end
end

local function Down(s)
	s.down = true
	Level_HoldSuppliesOver(s.name)
	if s.waiting then game:SetCameraSpeed(0.1, 0.05) end
	s.waiting = false
end

-- Once the ride has left a stretch, whatever of it still walks stops and
-- hides, so it cannot follow the ride and reach the player from behind
-- while the ride halts further on.
local function StandDownAll()
	Level_StandDown(placed)
	placed = {}
end

function WorksMonsters_Start()
	if LEVEL_CHECKPOINT < 2 then
		Level_Trigger("works_yard", 0, 72, -4900, 256, "WorksMonsters_Yard", "r_t_works_yard")
		Level_Trigger("works_zodev_yard", 0, 72, -4000, 256, "WorksMonsters_YardZodev", "r_t_works_zodev_yard")
		Level_Trigger("works_cast", 0, 72, -2750, 192, "WorksMonsters_CastAppear", "r_t_works_cast")
		Level_Trigger("works_cast_stop", 0, 72, Summoners.cast.stop, 128,
		              "WorksMonsters_CastHalt", "r_t_works_cast_stop")
		Level_Trigger("works_checkpoint2", 0, 72, -1000, 192, "WorksMonsters_Checkpoint2", "r_t_works_checkpoint2")
	end
	if LEVEL_CHECKPOINT < 3 then
		Level_Trigger("works_furnaces", 0, 72, -800, 200, "WorksMonsters_Furnaces", "r_t_works_furnaces")
		Level_Trigger("works_zodev_pair", 0, 72, -300, 200, "WorksMonsters_ZodevPair", "r_t_works_zodev_pair")
		Level_Trigger("works_furnaces_passed", 0, 72, 1400, 192,
		              "WorksMonsters_FurnacesPassed", "r_t_works_furnaces_passed")
		Level_Trigger("works_checkpoint3", 0, 72, 2100, 192, "WorksMonsters_Checkpoint3", "r_t_works_checkpoint3")
	end
	Level_Trigger("works_press", 0, 72, 2950, 192, "WorksMonsters_PressAppear", "r_t_works_press")
	Level_Trigger("works_press_stop", 0, 72, Summoners.press.stop, 128,
	              "WorksMonsters_PressHalt", "r_t_works_press_stop")
end

function WorksMonsters_Yard()
	Zombie("works_yard_zombie_1", -224, -4250)
	Zombie("works_yard_zombie_2", 192, -4150)
	-- Two step out from behind the machines, close by.
	Zombie("works_yard_zombie_4", -330, -4500, { speed = 2.0 })
	Zombie("works_yard_zombie_5", 330, -4200, { speed = 2.0 })
	-- The quick one seizes the player, who has to shake it off.
	Zombie("works_yard_zombie_3", 32, -3950, { speed = 2.24, is_grabby = true })
end

-- The camera is in among the yard's zombies: those it has passed stand down.
function WorksMonsters_YardZodev()
	StandDownAll()
	Zodev("works_zodev_yard", 64, -3400)
end

function WorksMonsters_CastAppear()
	StandDownAll()
	Appear(Summoners.cast, "WorksMonsters_CastSummon")
end
function WorksMonsters_CastSummon() Summon(Summoners.cast) end
function WorksMonsters_CastHalt() Halt(Summoners.cast) end
function WorksMonsters_zazuvera_cast_Down() Down(Summoners.cast) end

function WorksMonsters_Checkpoint2()
	StandDownAll()
	game:SaveCheckpoint(2)
end

function WorksMonsters_Furnaces()
	Level7_Caption("LEVEL7_FURNACES")
	Zombie("works_furnace_zombie_1", -320, -400)
	Zombie("works_furnace_zombie_2", 320, -330)
	Zombie("works_furnace_zombie_3", -256, 420)
	Zombie("works_furnace_zombie_4", 256, 480, { speed = 2.0 })
	Zombie("works_furnace_zombie_5", -300, 1150, { speed = 2.0 })
	Zombie("works_furnace_zombie_6", 300, 1250, { speed = 2.24, is_grabby = true })
end

-- The furnace row's Zodevs run at the camera and follow it: checkpoint 3
-- is saved past the row only once neither stands (fallen, or stood down out
-- of sight), so a ride resumed there meets what the unbroken one does. Not
-- once the press hall's fight has come.
local furnaces = { standing = 0, secondDue = false, passed = false, closed = false }

local function SaveFurnacesCheckpoint()
	if furnaces.passed and furnaces.standing == 0 and not furnaces.secondDue and not furnaces.closed then
		furnaces.closed = true
		game:SaveCheckpoint(3)
	end
end

local function PairZodev(name, x, z)
	Zodev(name, x, z)
	furnaces.standing = furnaces.standing + 1
	for _, event in ipairs({ "Dying", "StoodDown" }) do
		game:Spawn({ classname = "ScriptRelay", name = "r_" .. name .. "_" .. event, func = "WorksMonsters_PairZodevGone",
		             count = 1, object1 = name, event1 = event })
	end
end

function WorksMonsters_PairZodevGone()
	furnaces.standing = furnaces.standing - 1
	SaveFurnacesCheckpoint()
end

-- The second comes as the first closes in.
function WorksMonsters_ZodevPair()
	PairZodev("works_zodev_pair_1", -96, 1000)
	furnaces.secondDue = true
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_works_zodev_pair_2", func = "WorksMonsters_ZodevSecond",
	             count = 0, time = 3 })
end

function WorksMonsters_ZodevSecond()
	furnaces.secondDue = false
	PairZodev("works_zodev_pair_2", 128, 1500)
end

-- Past the furnaces: those the camera has left behind stand down.
function WorksMonsters_FurnacesPassed()
	StandDownAll()
end

function WorksMonsters_Checkpoint3()
	StandDownAll()
	furnaces.passed = true
	SaveFurnacesCheckpoint()
end

function WorksMonsters_PressAppear()
	furnaces.closed = true
	Level7_Caption("LEVEL7_PRESSES")
	StandDownAll()
	Appear(Summoners.press, "WorksMonsters_PressSummon")
	Zodev("works_zodev_press", -64, 4000, { health = 120 })
end
function WorksMonsters_PressSummon() Summon(Summoners.press) end
function WorksMonsters_PressHalt() Halt(Summoners.press) end
function WorksMonsters_zazuvera_press_Down() Down(Summoners.press) end
