-- "level4"'s fights, one on each landing of the stair. The level script
-- requires this file after Zombie and Zguard (whose models it
-- caches) and calls Stair_Start() from LevelMain once the player exists.
--
-- At each landing the camera stops and the wave comes; when the wave's last
-- monster is down the climb goes on.
--   the court        three zombies shamble down from the foot of the stair
--   second landing   a guard fires from among the crates, two zombies with
--                    him; a low wall offers cover until they are down; then
--                    checkpoint 2
--   third landing    one zombie lunges quickly out of the dark just ahead
--                    and seizes the player ("Break free!"), three follow
--   fourth landing   two guards and two zombies, cover behind a low wall;
--                    then checkpoint 3
--   the summit       a last guard and four zombies

local StairSpeed = 0.15

-- A zombie standing on the floor at height y.
local function Zombie(name, x, y, z, extra)
	return Monsters_Zombie(name, x, y, z, extra)
end

local function Node(name, x, y, z)
	game:Spawn({ classname = "Dummy", name = name, tx = x, ty = y, tz = z })
end

-- A guard with its open and cover nodes, given as { name, x, z } on the
-- floor at height y: tougher than the hall's, with longer and harder bursts
-- and shorter rests in cover.
local function Guard(name, x, y, z, open, cover)
	return Zguard_Spawn(name, x, y, z, open, cover,
	                    { health = 36, damage_per_shot = 2, num_shots_min = 3, num_shots_max = 5,
	                      cover_time_min = 1.5, cover_time_max = 3, do_sight = true })
end

-- A sphere on the rail; touching it calls func once.
local function OnRail(name, x, y, z, func)
	Level_Trigger(name, x, y, z, 96, func)
end

-- Where what the player runs short of comes back while each landing's fight
-- holds the ride: at the landing's far end with its other supplies, on its
-- floor (y), at its z, bullets at x.bullets and shells at x.shells.
local HoldSpots = {
	stair_court = { 0, -2920, { bullets = -40, shells = -120 } },
	stair_guard = { 192, -680, { bullets = -120, shells = -40 } },
	stair_grab = { 384, 1590, { bullets = -40, shells = -120 } },
	stair_guards = { 576, 3790, { bullets = -40, shells = -120 } },
	stair_summit = { 768, 5700, { bullets = -40, shells = -120 } },
}

-- The camera holds until every monster named has fallen (each sends its
-- own "Dying" once), then func runs.
local function HoldFor(name, monsters, func)
	game:SetCameraSpeed(0, 0.05)
	local y, z, x = unpack(HoldSpots[name])
	Level_HoldSupplies(name, { bullets = { x.bullets, y, z }, shells = { x.shells, y, z } })
	_G["Stair_Held_" .. name] = function()
		Level_HoldSuppliesOver(name)
		_G[func]()
	end
	local relay = { classname = "ScriptRelay", name = "r_" .. name .. "_clear", func = "Stair_Held_" .. name,
	                count = #monsters }
	for i, monster in ipairs(monsters) do
		relay["object" .. i] = monster
		relay["event" .. i] = "Dying"
	end
	game:Spawn(relay)
end

-- First aid and ammunition on a landing, laid out as its fight begins: its
-- floor's height, where they lie and { kind, amount } of each. They lie at
-- the landing's far end, beyond where its monsters come from (a box in the
-- line of fire would stop the shots), in view and within reach of a tap while
-- the fight goes on, and nearer as the climb passes them.
local Supplies = {
	court = { 0, -2920, { { "health" }, { "bullets", 100 } } },
	guard = { 192, -680, { { "health" }, { "shells" } } },
	grab = { 384, 1590, { { "health" }, { "bullets", 100 } } },
	guards = { 576, 3790, { { "health" }, { "bullets", 150 } } },
}

local function Supply(landing)
	local y, z, items = unpack(Supplies[landing])
	local x = { 56, -40 }
	for i, item in ipairs(items) do
		Hud_Pickup("pickup_" .. landing .. "_" .. i, item[1], item[2], x[i], y + 9.6, z)
	end
end

-- The climb goes on, past what the landing's fight left.
local function Climb()
	game:SetCameraSpeed(StairSpeed, 0.05)
end

-- A place to crouch behind the low wall, offered to the player.
local function OfferCover(node, x, y, z)
	Node(node, x, y, z)
	game:SetCoverNode(node)
	game:Get("player1"):Message("ShowCover")
end

local function WithdrawCover()
	game:Get("player1"):Message("HideCover")
end

function Stair_Start()
	-- The camera touches a trigger 96 short of its centre and eases to a
	-- halt about 84 further on, near where each fight should be met.
	if LEVEL_CHECKPOINT < 2 then
		OnRail("stair_court", 40, 72, -3890, "Stair_Court")
		OnRail("stair_guard", 0, 264, -1630, "Stair_FirstGuard")
	end
	-- A climb resumed at a checkpoint finds the supplies of the landing
	-- whose fight was just won.
	if LEVEL_CHECKPOINT == 2 then Supply("guard") end
	if LEVEL_CHECKPOINT == 3 then Supply("guards") end
	if LEVEL_CHECKPOINT < 3 then
		OnRail("stair_grab", 40, 456, 660, "Stair_Grab")
		OnRail("stair_guards", -40, 648, 2870, "Stair_TwoGuards")
	end
	OnRail("stair_summit", 0, 840, 5010, "Stair_Summit")
end

function Stair_Court()
	Zombie("zombie_court_1", -180, 0, -3100)
	Zombie("zombie_court_2", 0, 0, -2980, { do_sight = true })
	Zombie("zombie_court_3", 200, 0, -3220)
	Supply("court")
	HoldFor("stair_court", { "zombie_court_1", "zombie_court_2", "zombie_court_3" }, "Stair_CourtClear")
end

function Stair_CourtClear()
	Climb()
end

function Stair_FirstGuard()
	Guard("zguard_stair_1", 260, 192, -760,
	      { { "zg1_open_1", -96, -1100 }, { "zg1_open_2", 200, -1000 }, { "zg1_open_3", -260, -1150 } },
	      { { "zg1_cover_1", -208, -940 }, { "zg1_cover_2", 176, -812 } })
	Zombie("zombie_guard_1", -120, 192, -900)
	Zombie("zombie_guard_2", 140, 192, -720, { do_sight = true })
	OfferCover("stair_cover_1", -150, 232, -1500)
	Supply("guard")
	HoldFor("stair_guard", { "zguard_stair_1", "zombie_guard_1", "zombie_guard_2" }, "Stair_FirstGuardClear")
end

function Stair_FirstGuardClear()
	WithdrawCover()
	game:SaveCheckpoint(2)
	Climb()
end

-- The quick one lunges out of the dark just ahead and is hard to stop in
-- time; the player has to shake it off, then finish it where it stands in
-- front of him. It seizes him from a long arm's length, where he sees it
-- whole above the ammunition panel (nearer, the view looking up the next
-- flight shows only its head).
function Stair_Grab()
	Zombie("zombie_grabber", 30, 384, 800,
	       { speed = 2.6, health = 100, pain_chance = 0, is_grabby = true, melee_range = 110 })
	Zombie("zombie_grab_1", -200, 384, 1350, { do_sight = true })
	Zombie("zombie_grab_2", 100, 384, 1450)
	Zombie("zombie_grab_3", -40, 384, 1560)
	Supply("grab")
	HoldFor("stair_grab", { "zombie_grabber", "zombie_grab_1", "zombie_grab_2", "zombie_grab_3" }, "Stair_GrabClear")
end

function Stair_GrabClear()
	Climb()
end

function Stair_TwoGuards()
	Guard("zguard_stair_2", -260, 576, 3720,
	      { { "zg2_open_1", -64, 3400 }, { "zg2_open_2", -260, 3350 } },
	      { { "zg2_cover_1", -192, 3690 } })
	Guard("zguard_stair_3", 260, 576, 3680,
	      { { "zg3_open_1", 240, 3300 }, { "zg3_open_2", 96, 3250 } },
	      { { "zg3_cover_1", 192, 3560 } })
	Zombie("zombie_guards_1", -160, 576, 3500)
	Zombie("zombie_guards_2", 120, 576, 3600, { do_sight = true })
	OfferCover("stair_cover_2", -150, 616, 2980)
	Supply("guards")
	HoldFor("stair_guards",
	        { "zguard_stair_2", "zguard_stair_3", "zombie_guards_1", "zombie_guards_2" }, "Stair_TwoGuardsClear")
end

function Stair_TwoGuardsClear()
	WithdrawCover()
	game:SaveCheckpoint(3)
	Climb()
end

function Stair_Summit()
	Guard("zguard_summit", 0, 768, 5650,
	      { { "zg4_open_1", -180, 5400 }, { "zg4_open_2", 180, 5450 }, { "zg4_open_3", 0, 5500 } }, {})
	Zombie("zombie_summit_1", -220, 768, 5350, { do_sight = true })
	Zombie("zombie_summit_2", 220, 768, 5400)
	Zombie("zombie_summit_3", -80, 768, 5600)
	Zombie("zombie_summit_4", 120, 768, 5650, { do_sight = true })
	HoldFor("stair_summit", { "zguard_summit", "zombie_summit_1", "zombie_summit_2", "zombie_summit_3",
	                          "zombie_summit_4" }, "Stair_SummitClear")
end

function Stair_SummitClear()
	Climb()
end
