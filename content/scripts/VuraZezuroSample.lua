-- "level3"'s boss. The level script requires this file, calls
-- VuraZezuro_Cache() in LevelInit after the particle effects (Emitters.lua)
-- and VuraZezuro_Start() from LevelMain once the player exists.
--
--   the passage    as the camera nears the arena, the VuraZezuro rises at
--                  its far end; its health shows on the HUD's boss meter
--   the fight      it roars, then runs between three attack nodes throwing
--                  fireballs, or charges for a swing the player can dodge;
--                  it only takes damage once it has reached a node after a
--                  roar, and every quarter of its health lost starts a new
--                  roar
--   the end        it falls, dissolves, and the level fades to its
--                  statistics (Level3_End in the level script)

VuraZezuroMaterials = {
	-- The alpha of the normal map is the pattern it dissolves in.
	{ classname = "MaterialDOT3", name = "vurazezuro", normalmap = "vurazezuro_nm.pvr",
	  diffusemap = "vurazezuro.pvr" },
	{ classname = "MaterialDiffuse", name = "vurazezuro_fireball", diffusemap = "vurazezuro_fireball.pvr" },
}

local BossAnims = {}
for _, a in ipairs({ "idle", "sight", "roar", "run", "melee1", "melee2", "range_attack", "pain1", "pain2",
                     "pain3", "death" }) do
	BossAnims[a] = "vurazezuro_" .. a .. ".anm"
end

VuraZezuroModels = {
	{ classname = "ModelMdl", name = "vurazezuro", filename = "vurazezuro.mdl", material = "vurazezuro",
	  anims = BossAnims },
	{ classname = "ModelMdl", name = "vurazezuro_fireball", filename = "vurazezuro_fireball.mdl",
	  material = "vurazezuro_fireball", anims = { fire = "vurazezuro_fireball_fire.anm" } },
}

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

function VuraZezuro_Cache()
	game:CacheTexture("vurazezuro.pvr")
	game:CacheTexture("vurazezuro_nm.pvr")
	game:CacheTexture("vurazezuro_fireball.pvr")
	for _, m in ipairs(VuraZezuroMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(VuraZezuroModels) do game:CacheModel(m) end
end

function VuraZezuro_Start()
	for _, n in ipairs(Nodes) do
		game:Spawn({ classname = "Dummy", name = n.name, tx = n.x, ty = 0, tz = n.z })
	end
	game:Spawn({ classname = "Trigger", name = "t_vurazezuro", tx = 0, ty = 72, tz = -1024, radius = 192 })
	Level_OnTouch("r_vurazezuro_rise", "t_vurazezuro", "VuraZezuro_Rise")
end

-- The boss with its kind's own numbers (its meter shown), throwing
-- fireballs that fly 15 a tick.
function VuraZezuro_Rise()
	local boss = game:Spawn({ classname = "VuraZezuro", name = "vurazezuro", tx = 0, ty = 0, tz = 1600 })
	local nodes = {}
	for i, n in ipairs(Nodes) do nodes["node" .. (i - 1)] = n.name end
	boss:Message("SetNodes", nodes)
	Listen("AtFirstNode", "VuraZezuro_Fight")
	Listen("HealthBreakpoint", "VuraZezuro_Stage")
	Listen("Dying", "VuraZezuro_Down")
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
