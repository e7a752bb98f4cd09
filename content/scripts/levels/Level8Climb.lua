-- "level8"'s climb: the monsters on the way up, stretch by stretch. The
-- level script requires this file after the kinds whose models it caches
-- and calls Level8Climb_Start() from LevelMain once the player exists. The
-- path has three terraces, so every monster stands at its own height:
--
--   the lower path (y 0)   two pairs of zombies come down the path, the
--                          quickest grabs; two maggots rear up among the boulders;
--                          three fiends throw from the foot of the steps
--                          while the ride waits. On the ledge: checkpoint 2.
--   the ledge (y 96)       a zguard runs between the crates; a Zazuvera
--                          glides over the ledge calling up zombies; the
--                          Vazireru pair holds the second flight, and the
--                          ride waits there until the pair, the Zazuvera and
--                          its zombies are down. At the summit's edge:
--                          checkpoint 3.
--
-- Each stretch's monsters stand down once the camera is past them, so
-- nothing hurts the player from behind.

Level8Ground = { path = 0, ledge = 96, summit = 192 }
-- The eye rides 72 above the ground.
local Eye = { path = 72, ledge = 168, summit = 264 }

function Level8_Zombie(name, x, y, z, extra)
	return Monsters_Zombie(name, x, y, z, { melee_damage = 4 }, extra)
end

-- The hall's maggot with a harder bite.
local function Maggot(name, x, z)
	return Maggot_Spawn(name, x, Level8Ground.path, z, { melee_damage = 2 })
end

local function Fiend(name, x, z, extra)
	return Fiends_Fiend(name, x, Level8Ground.path, z, { fireball_spacing_seconds = 2.5 }, extra)
end

-- The lower path's monsters: those that walk stand down at the steps'
-- foot, where the camera leaves them behind; the fiends on the ledge.
local PathWalkers = { "l8_zombie_1", "l8_zombie_2", "l8_zombie_3", "l8_zombie_4", "l8_maggot_1", "l8_maggot_2" }
local PathFiends = { "l8_fiend_1", "l8_fiend_2", "l8_fiend_3" }

function Level8_PathZombies()
	Level8_Zombie("l8_zombie_1", -160, Level8Ground.path, -3600)
	Level8_Zombie("l8_zombie_2", 160, Level8Ground.path, -3520, { do_sight = true })
end

-- A second pair further up; the quick one seizes the player, who has to
-- shake it off.
function Level8_PathZombiesAgain()
	Level_StandDown({ "l8_zombie_1", "l8_zombie_2" })
	Level8_Zombie("l8_zombie_3", -64, Level8Ground.path, -2960)
	Level8_Zombie("l8_zombie_4", 96, Level8Ground.path, -2880, { do_sight = true, speed = 2, is_grabby = true })
end

function Level8_PathMaggots()
	Maggot("l8_maggot_1", -176, -3120)
	Maggot("l8_maggot_2", 192, -2960)
end

-- At the foot of the steps, throwing down the path at the camera.
function Level8_PathFiends()
	Fiend("l8_fiend_1", -176, -2480)
	Fiend("l8_fiend_2", 176, -2400)
	Fiend("l8_fiend_3", 0, -2320, { do_sight = true })
end

-- The ride waits at the foot of the steps while the fiends throw, what
-- the player runs short of in front of him.
function Level8_HoldForFiends()
	game:SetCameraSpeed(0, 0.25)
	Level_HoldSupplies("l8_fiends", { bullets = { -18, Level8Ground.path, -2933 },
	                                  shells = { -175, Level8Ground.path, -2964 } })
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_l8_fiends_ride_on", func = "Level8_FiendsRideOn",
	             count = 0, time = 6 })
end

function Level8_FiendsRideOn()
	Level_HoldSuppliesOver("l8_fiends")
	Level8_RideOn()
end

function Level8_RideOn()
	game:SetCameraSpeed(0.1, 0.05)
end

function Level8_PathSteps()
	Level_StandDown(PathWalkers)
end

function Level8_PathDone()
	Level_StandDown(PathFiends)
	game:SaveCheckpoint(2)
end

-- The ledge: the zguard's open ground and its cover behind the crates. He
-- hits harder than the hall's and rests less in cover.
function Level8_LedgeZguard()
	Zguard_Spawn("l8_zguard", 288, Level8Ground.ledge, -640,
	             { { "l8_zg_open_1", 240, -520 }, { "l8_zg_open_2", 32, -440 }, { "l8_zg_open_3", -240, -300 } },
	             { { "l8_zg_cover_1", 168, -256 }, { "l8_zg_cover_2", -200, 56 } },
	             { damage_per_shot = 2, cover_time_max = 3 })
end

-- The ledge's fight the ride waits for: the Zazuvera, the zombies it calls
-- up and the Vazireru pair, each counted down as it falls.
local ledgeFight = {}
local ledgeDown = {}

local function LedgeFighter(name)
	ledgeFight[#ledgeFight + 1] = name
	_G["Level8_LedgeDown_" .. name] = function() ledgeDown[name] = true end
	game:Spawn({ classname = "ScriptRelay", name = "r_l8_down_" .. name, func = "Level8_LedgeDown_" .. name,
	             count = 1, object1 = name, event1 = "Dying" })
end

-- The Zazuvera's nodes over the ledge, and the zombies it has called up.
-- Each lies in the view the ride holds at the second flight's foot, clear
-- of the boxes laid there: the fight it waits for never glides out of the
-- player's sight, nor stands in front of what he runs short of.
local ZazuveraNodes = {
	{ name = "l8_zazuvera_node_a", x = 144, z = 320 },
	{ name = "l8_zazuvera_node_b", x = -120, z = 300 },
	{ name = "l8_zazuvera_node_c", x = -60, z = 200 },
}
local summoned = 0

-- The hall's, with a hotter fireball.
function Level8_LedgeZazuvera()
	Zazuvera_Spawn("l8_zazuvera", 0, Level8Ground.ledge, 480, ZazuveraNodes,
	               { fireball_damage = 4, spawn_func_name = "Level8_ZazuveraSummon" })
	LedgeFighter("l8_zazuvera")
end

-- Two zombies climb out of the ledge by one of its nodes in turn.
function Level8_ZazuveraSummon()
	local z = game:Get("l8_zazuvera")
	if not z:Exists() then return end
	local at = ZazuveraNodes[math.floor(summoned / 2) % #ZazuveraNodes + 1]
	for _, side in ipairs({ -48, 48 }) do
		summoned = summoned + 1
		local name = "l8_summoned_" .. summoned
		Level8_Zombie(name, at.x + side, Level8Ground.ledge, at.z + 64, { do_sight = true, melee_damage = 3 })
		z:Message("AddChild", { name = name })
		LedgeFighter(name)
	end
end

-- The pair as its kind makes it, shots and waits alike, with a hotter fireball.
local function Vazireru(name, partner, leader, x, z)
	return Vazireru_Spawn(name, partner, leader, x, Level8Ground.ledge, z, { fireball_damage = 3 })
end

-- At the second flight's foot.
function Level8_LedgeVazireru()
	Vazireru("l8_vazireru_leader", "l8_vazireru_partner", true, -112, 600)
	Vazireru("l8_vazireru_partner", "l8_vazireru_leader", false, 112, 520)
	LedgeFighter("l8_vazireru_leader")
	LedgeFighter("l8_vazireru_partner")
end

-- The ride waits at the second flight's foot until the pair, the Zazuvera
-- and every zombie it has called up are down, however long that takes;
-- what the player runs short of lies in front of him meanwhile. The
-- zguard's ground is behind the camera by now: out of sight, he stands down.
local ledgeHeld = false

local function LedgeFightOver()
	for _, name in ipairs(ledgeFight) do
		if not ledgeDown[name] and game:Get(name):Exists() then return false end
	end
	return true
end

function Level8_HoldForVazireru()
	if LedgeFightOver() then return end
	game:SetCameraSpeed(0, 0.25)
	ledgeHeld = true
	Level_StandDown({ "l8_zguard" })
	local y = Level8Ground.ledge
	Level_HoldSupplies("l8_ledge", { bullets = { 161, y, 267 }, shells = { 1, y, 277 } })
	game:Spawn({ classname = "Alarm", name = "a_l8_ledge_watch", func = "Level8_LedgeWatch", secs = 0.5, count = 0 })
end

function Level8_LedgeWatch()
	if not ledgeHeld or not LedgeFightOver() then return end
	ledgeHeld = false
	game:Release("a_l8_ledge_watch")
	Level_HoldSuppliesOver("l8_ledge")
	Level8_RideOn()
end

function Level8_LedgeDone()
	local names = { "l8_zguard", "l8_zazuvera", "l8_vazireru_leader", "l8_vazireru_partner" }
	for i = 1, summoned do names[#names + 1] = "l8_summoned_" .. i end
	Level_StandDown(names)
end

function Level8_SummitReached()
	game:SaveCheckpoint(3)
end

-- Arms the stretches not yet behind a resumed checkpoint.
function Level8Climb_Start()
	if LEVEL_CHECKPOINT < 2 then
		Level_Trigger("l8_path_zombies", 0, Eye.path, -4480, 256, "Level8_PathZombies")
		Level_Trigger("l8_path_maggots", 32, Eye.path, -4080, 256, "Level8_PathMaggots")
		Level_Trigger("l8_path_zombies_again", 40, Eye.path, -3760, 256, "Level8_PathZombiesAgain")
		Level_Trigger("l8_path_fiends", 48, Eye.path, -3520, 256, "Level8_PathFiends")
		Level_Trigger("l8_path_hold", 0, Eye.path, -3120, 160, "Level8_HoldForFiends")
		Level_Trigger("l8_path_steps", 0, Eye.path, -2560, 160, "Level8_PathSteps")
		Level_Trigger("l8_path_done", 0, Eye.ledge, -1440, 192, "Level8_PathDone")
	end
	if LEVEL_CHECKPOINT < 3 then
		Level_Trigger("l8_ledge_zguard", -16, Eye.ledge, -1200, 192, "Level8_LedgeZguard")
		Level_Trigger("l8_ledge_zazuvera", -56, Eye.ledge, -720, 192, "Level8_LedgeZazuvera")
		Level_Trigger("l8_ledge_vazireru", 16, Eye.ledge, -96, 192, "Level8_LedgeVazireru")
		Level_Trigger("l8_ledge_hold", 48, Eye.ledge, 96, 160, "Level8_HoldForVazireru")
		Level_Trigger("l8_ledge_done", 0, 232, 960, 192, "Level8_LedgeDone")
		Level_Trigger("l8_summit_reached", 0, Eye.summit, 1440, 192, "Level8_SummitReached")
	end
end
