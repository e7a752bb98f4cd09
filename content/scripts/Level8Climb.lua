-- "level8"'s climb: the monsters on the way up, stretch by stretch. The
-- level script requires this file after the samples whose models it caches
-- and calls Level8Climb_Start() from LevelMain once the player exists. The
-- path has three terraces, so every monster stands at its own height:
--
--   the lower path (y 0)   two pairs of zombies come down the path, the
--                          quickest grabs; two maggots rear up among the boulders;
--                          three fiends throw from the foot of the steps
--                          while the ride waits. On the ledge: checkpoint 2.
--   the ledge (y 96)       a zguard runs between the crates; a Zazuvera
--                          glides over the ledge calling up zombies; the
--                          Vazireru pair holds the second flight while the
--                          ride waits. At the summit's edge: checkpoint 3.
--
-- Each stretch's monsters stand down once the camera is past them, so
-- nothing hurts the player from behind.

Level8Ground = { path = 0, ledge = 96, summit = 192 }
-- The eye rides 72 above the ground.
local Eye = { path = 72, ledge = 168, summit = 264 }

local function Trigger(name, x, y, z, radius, func)
	game:Spawn({ classname = "Trigger", name = "t_" .. name, tx = x, ty = y, tz = z, radius = radius })
	game:Spawn({ classname = "ScriptRelay", name = "r_" .. name, func = func, count = 1,
	             object1 = "t_" .. name, event1 = "TouchedPlayer" })
end

function Level8_Zombie(name, x, y, z, extra)
	return Monsters_Zombie(name, x, y, z, { melee_damage = 4 }, extra)
end

local function Maggot(name, x, z)
	return game:Spawn({ classname = "Maggot", name = name, modelname = "maggot", tx = x, ty = Level8Ground.path,
	                    tz = z, auto_face_player = true, do_sight = true, speed = 1.92, health = 20,
	                    melee_damage = 2, height = 14.4, radius = 19.2, headradius = 9.6, headoffsetx = 0,
	                    headoffsety = 19.84, headoffsetz = 25.6, eyeoffsety = 22.4 })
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

-- The ride waits at the foot of the steps while the fiends throw.
function Level8_HoldForFiends()
	game:SetCameraSpeed(0, 0.25)
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_l8_fiends_ride_on", func = "Level8_RideOn", count = 0,
	             time = 6 })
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

-- The ledge: the zguard's open ground and its cover behind the crates.
local ZguardNodes = {
	{ "l8_zg_open_1", 240, -520 }, { "l8_zg_open_2", 32, -440 }, { "l8_zg_open_3", -240, -300 },
	{ "l8_zg_cover_1", 168, -256 }, { "l8_zg_cover_2", -200, 56 },
}

function Level8_LedgeZguard()
	for _, n in ipairs(ZguardNodes) do
		game:Spawn({ classname = "Dummy", name = n[1], tx = n[2], ty = Level8Ground.ledge, tz = n[3] })
	end
	game:Spawn({ classname = "Zguard", name = "l8_zguard", modelname = "zguard", tx = 288, ty = Level8Ground.ledge,
	             tz = -640, auto_face_player = true, speed = 3.84, health = 30, height = 32, radius = 14.4,
	             headradius = 6.4, headoffsetx = 0, headoffsety = 72, headoffsetz = 0, eyeoffsety = 72,
	             crosshair = "zguard_ch", damage_per_shot = 2, num_shots_min = 2, num_shots_max = 4,
	             cover_time_min = 2, cover_time_max = 3,
	             open0 = "l8_zg_open_1", open1 = "l8_zg_open_2", open2 = "l8_zg_open_3",
	             cover0 = "l8_zg_cover_1", cover1 = "l8_zg_cover_2" })
end

-- The Zazuvera's nodes over the ledge, and the zombies it has called up.
local ZazuveraNodes = {
	{ name = "l8_zazuvera_node_a", x = 144, z = 320 },
	{ name = "l8_zazuvera_node_b", x = -144, z = 160 },
	{ name = "l8_zazuvera_node_c", x = 96, z = 0 },
}
local summoned = 0

function Level8_LedgeZazuvera()
	for _, n in ipairs(ZazuveraNodes) do
		game:Spawn({ classname = "Dummy", name = n.name, tx = n.x, ty = Level8Ground.ledge, tz = n.z })
	end
	local z = game:Spawn({ classname = "Zazuvera", name = "l8_zazuvera", modelname = "zazuvera",
	                       tx = 0, ty = Level8Ground.ledge, tz = 480, auto_face_player = true,
	                       health = 60, speed = 1.92, height = 44.8, radius = 19.2, melee_range = 48,
	                       headradius = 8, headoffsetx = 0, headoffsety = 73.6, headoffsetz = 1.92,
	                       eyeoffsety = 67.2, fireball_damage = 4,
	                       spawn_func_name = "Level8_ZazuveraSummon", spawn_time = 1.2, max_children = 2,
	                       pain_chance = 0.1 })
	z:Message("SetNodes", { node0 = ZazuveraNodes[1].name, node1 = ZazuveraNodes[2].name,
	                        node2 = ZazuveraNodes[3].name })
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
	end
end

-- The pair's sample's, shots and waits alike, with a hotter fireball.
local function Vazireru(name, partner, leader, x, z)
	return Vazireru_Spawn(name, partner, leader, x, Level8Ground.ledge, z, { fireball_damage = 3 })
end

-- At the second flight's foot, and the ride waits for them a while.
function Level8_LedgeVazireru()
	Vazireru("l8_vazireru_leader", "l8_vazireru_partner", true, -112, 600)
	Vazireru("l8_vazireru_partner", "l8_vazireru_leader", false, 112, 520)
end

function Level8_HoldForVazireru()
	game:SetCameraSpeed(0, 0.25)
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_l8_vazireru_ride_on", func = "Level8_RideOn", count = 0,
	             time = 5 })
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
		Trigger("l8_path_zombies", 0, Eye.path, -4480, 256, "Level8_PathZombies")
		Trigger("l8_path_maggots", 32, Eye.path, -4080, 256, "Level8_PathMaggots")
		Trigger("l8_path_zombies_again", 40, Eye.path, -3760, 256, "Level8_PathZombiesAgain")
		Trigger("l8_path_fiends", 48, Eye.path, -3520, 256, "Level8_PathFiends")
		Trigger("l8_path_hold", 0, Eye.path, -3120, 160, "Level8_HoldForFiends")
		Trigger("l8_path_steps", 0, Eye.path, -2560, 160, "Level8_PathSteps")
		Trigger("l8_path_done", 0, Eye.ledge, -1440, 192, "Level8_PathDone")
	end
	if LEVEL_CHECKPOINT < 3 then
		Trigger("l8_ledge_zguard", -16, Eye.ledge, -1200, 192, "Level8_LedgeZguard")
		Trigger("l8_ledge_zazuvera", -56, Eye.ledge, -720, 192, "Level8_LedgeZazuvera")
		Trigger("l8_ledge_vazireru", 16, Eye.ledge, -96, 192, "Level8_LedgeVazireru")
		Trigger("l8_ledge_hold", 48, Eye.ledge, 96, 160, "Level8_HoldForVazireru")
		Trigger("l8_ledge_done", 0, 232, 960, 192, "Level8_LedgeDone")
		Trigger("l8_summit_reached", 0, Eye.summit, 1440, 192, "Level8_SummitReached")
	end
end
