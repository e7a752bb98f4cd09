-- "level2"'s monsters, stretch by stretch. The level script requires this
-- file after the kinds it spawns, and calls each kind's *_Start() from
-- LevelMain once the player exists.
--
--   the hall's start   as the camera sets off, a maggot rears up ahead on
--                      the left, then humps toward the player and snaps at
--                      him; it runs after him whenever he gets out of reach
--   past the maggot    a wisp drifts in from the far end, high on the right,
--                      and swoops down the camera's line ("wisp_path" of the
--                      level's animations); if it gets within reach it bites
--                      and bites; if the camera is not on its line when the
--                      flight ends, it dies there
--   the crates         a soldier runs out among the crates, raises his gun
--                      and fires a warning burst while a white reticle
--                      closes on him, then a burst that hits (red reticle);
--                      he then runs behind a crate and crouches, out of the
--                      line of fire, before coming out again
--   z -40 to -5        as the camera comes down the hall a Zazuvera appears
--                      ahead and glides between three attack nodes; at each
--                      node it either calls up two zombies (at most two of
--                      its own alive at a time) or casts a fireball at the
--                      camera, taking turns with the hall's other throwers
--   z = 30 .. 42       as the camera nears, a Vazireru leader and its
--                      partner step out of the pillars. The leader opens
--                      with a burst of fireballs while its partner walks in;
--                      then the partner stops for a burst of its own, both
--                      throw together, rest and start over. Whichever
--                      reaches the player first takes both into claw range
--                      for good, and so does the death of either.
--   z = 62             once the camera is past, any that still stand fall
--                      idle.
--   the last stretch   the BossZodev swings for a second, backs away, roars
--                      and leaps at the camera (dodge!); its paths are
--                      "xanimnode_zodev_backup" and "xanimnode_zodev_leap"
--                      of the level's animations
-- Each spawns when the camera comes near, so nothing ticks it before.

function Maggot_Start()
	Level_Trigger("maggot", 16, 72, -4544, 192, "Maggot_Wake")
	Level_Trigger("maggot_done", 80, 72, -2944, 192, "Maggot_StandDown")
end

function Maggot_Wake()
	Maggot_Spawn("maggot_1", -96, 0, -3584)
end

-- Once the camera is well past, whatever is left of it stands down: it
-- stops and hides, so it cannot hurt the player from far behind.
function Maggot_StandDown()
	Level_StandDown({ "maggot_1" })
end

function Wisp_Start()
	Level_Trigger("wisp", 48, 72, -4256, 192, "Wisp_Fly")
	Level_Trigger("wisp_done", -32, 72, -1440, 192, "Wisp_StandDown")
end

function Wisp_Fly()
	Wisp_Spawn("wisp_1", "wisp_path", 144, 112, -2624)
end

-- Once the camera is well past, whatever is left of it stands down: it
-- stops and hides, so it cannot hurt the player from far behind.
function Wisp_StandDown()
	Level_StandDown({ "wisp_1" })
end

function Zguard_Start()
	Level_Trigger("zguard", 92.8, 72, -3584, 192, "Zguard_Wake")
	Level_Trigger("zguard_done", -32, 72, -1440, 192, "Zguard_StandDown")
end

-- Open ground beside the crates, and cover behind each (the far side from
-- the camera).
function Zguard_Wake()
	Zguard_Spawn("zguard_1", 288, 0, -2368,
	             { { "zg_open_1", 240, -2208 }, { "zg_open_2", 48, -2176 }, { "zg_open_3", -224, -1856 } },
	             { { "zg_cover_1", 160, -1984 }, { "zg_cover_2", -160, -1664 } })
end

-- Once the camera is well past, whatever is left of it stands down: it
-- stops and hides, so it cannot hurt the player from far behind.
function Zguard_StandDown()
	Level_StandDown({ "zguard_1" })
end

-- Its attack nodes, left and right of the rail.
local ZazuveraNodes = {
	{ name = "zazuvera_node_a", x = 128, z = -512 },
	{ name = "zazuvera_node_b", x = -128, z = -704 },
	{ name = "zazuvera_node_c", x = 96, z = -960 },
}

local summoned = 0

function Zazuvera_Start()
	Level_Trigger("zazuvera", 0, 72, -2816, 256, "Zazuvera_Appear")
	Level_Trigger("zazuvera_done", 64, 72, 192, 192, "Zazuvera_StandDown")
end

-- Once the camera is past, the summoner and whatever it called up stand
-- down: they stop and hide, so they cannot hurt the player from behind.
function Zazuvera_StandDown()
	local names = { "zazuvera_hall" }
	for i = 1, summoned do names[#names + 1] = "zazuvera_zombie_" .. i end
	Level_StandDown(names)
end

function Zazuvera_Appear()
	Zazuvera_Spawn("zazuvera_hall", 0, 0, -576, ZazuveraNodes, { spawn_func_name = "Zazuvera_Summon" })
end

-- Its summons: two zombies climb out of the floor by one of its nodes in
-- turn, each reported back so the Zazuvera counts them.
function Zazuvera_Summon()
	local z = game:Get("zazuvera_hall")
	if not z:Exists() then return end
	local at = ZazuveraNodes[math.floor(summoned / 2) % #ZazuveraNodes + 1]
	for _, side in ipairs({ -48, 48 }) do
		summoned = summoned + 1
		local name = "zazuvera_zombie_" .. summoned
		Monsters_Zombie(name, at.x + side, 0, at.z + 64, { do_sight = true, melee_damage = 1 })
		z:Message("AddChild", { name = name })
	end
	DebugPrint("Zazuvera_Summon: " .. summoned .. " summoned")
end

local function Vazireru(name, partner, leader, x, z)
	return Vazireru_Spawn(name, partner, leader, x, 0, z)
end

function Vazireru_Start()
	Level_Trigger("vazireru_near", 0, 72, -800, 256, "Vazireru_Arrive")
	Level_Trigger("vazireru_past", -64, 72, 1600, 256, "Vazireru_Past")
end

function Vazireru_Arrive()
	Vazireru("vazireru_leader", "vazireru_partner", true, -96, 1344)
	Vazireru("vazireru_partner", "vazireru_leader", false, 96, 1024)
end

-- Left behind, they would claw at the rail for the rest of the ride; they
-- stand idle, and go once out of sight, so that the checkpoint just past
-- them holds what a ride resumed there meets.
function Vazireru_Past()
	local pair = { "vazireru_leader", "vazireru_partner" }
	for _, name in ipairs(pair) do
		local v = game:Get(name)
		if v:Exists() then v:Message("PlayAnim", { anim = "idle", loop = true }) end
	end
	Level_StandDown(pair)
end

function BossZodev_Start()
	Level_Trigger("boss_zodev", 0, 72, 1792, 256, "BossZodev_Appear")
end

-- Its paths are "xanimnode_zodev_backup" and "xanimnode_zodev_leap" of the
-- level's animations.
function BossZodev_Appear()
	Zodev_Demon("BossZodev", "boss_zodev", 0, 0, 3328,
	            { health = 150, melee_damage = 2, speed = 5.12, pain_chance = 0.3 })
end
