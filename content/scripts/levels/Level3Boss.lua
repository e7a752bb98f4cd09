-- "level3"'s boss fight. The level script requires this file after the
-- kind (VuraZezuro.lua) and calls VuraZezuro_Start() from LevelMain once the
-- player exists.
--
--   the passage    as the camera nears the arena, the VuraZezuro rises at
--                  its far end; its health shows on the HUD's boss meter
--                  once it has come into view (VuraZezuro_ShowMeter)
--   the fight      it roars, then runs between three attack nodes throwing
--                  fireballs, or charges for a swing the player can dodge;
--                  it only takes damage once it has reached a node after a
--                  roar, and every quarter of its health lost starts a new
--                  roar
--   the end        it falls, dissolves, and the level fades to its
--                  statistics (Level3_End in the level script)

-- Where it throws from: both sides of the arena and its far end.
local Nodes = {
	{ name = "vz_node_left", x = -288, z = 960 },
	{ name = "vz_node_right", x = 288, z = 960 },
	{ name = "vz_node_far", x = 0, z = 1408 },
}

-- Relays remove themselves once they have called: each stage listens anew,
-- under a name of its own.
local relayCount = 0
local function Listen(event, func)
	relayCount = relayCount + 1
	game:Spawn({ classname = "ScriptRelay", name = "r_vurazezuro_" .. relayCount, func = func, count = 1,
	             object1 = "vurazezuro", event1 = event })
end

function VuraZezuro_Start()
	for _, n in ipairs(Nodes) do
		game:Spawn({ classname = "Dummy", name = n.name, tx = n.x, ty = 0, tz = n.z })
	end
	Level_Trigger("vurazezuro", 0, 72, -1024, 192, "VuraZezuro_Rise", "r_vurazezuro_rise")
end

-- The boss with its kind's own numbers, throwing fireballs that fly 15 a
-- tick. It rises while the ride is still in the passage: its meter waits
-- for it to come into view.
function VuraZezuro_Rise()
	local boss = Kinds_Spawn({ classname = "VuraZezuro", name = "vurazezuro", tx = 0, ty = 0, tz = 1600,
	                           use_boss_meter = false })
	local nodes = {}
	for i, n in ipairs(Nodes) do nodes["node" .. (i - 1)] = n.name end
	boss:Message("SetNodes", nodes)
	Listen("AtFirstNode", "VuraZezuro_Fight")
	Listen("HealthBreakpoint", "VuraZezuro_Stage")
	Listen("Dying", "VuraZezuro_Down")
end

function VuraZezuro_ShowMeter()
	game:Get("player1"):Message("SetupBossMeter", { name = "vurazezuro" })
end

-- At a node after a roar: it can be hurt until the next breakpoint.
function VuraZezuro_Fight()
	game:Get("vurazezuro"):Message("EnableTakeDamage")
	Listen("AtFirstNode", "VuraZezuro_Fight")
end

-- A quarter of its health gone: untouchable while it roars.
function VuraZezuro_Stage()
	game:Get("vurazezuro"):Message("DisableTakeDamage")
	Listen("HealthBreakpoint", "VuraZezuro_Stage")
end

function VuraZezuro_Down()
	game:Get("vurazezuro"):Message("PlayAnim", { anim = "death" })
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_vurazezuro_gone", func = "VuraZezuro_Gone", count = 0,
	             time = 2.5 })
end

function VuraZezuro_Gone()
	game:Get("vurazezuro"):Message("Die")
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_vurazezuro_end", func = "Level3_End", count = 0,
	             time = 2 })
end
