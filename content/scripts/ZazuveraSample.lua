-- "level2"'s Zazuvera. The level script requires this file, calls
-- Zazuvera_Cache() in LevelInit after Monsters_Cache() (the zombies it
-- summons use the zombie model cached there) and Zazuvera_Start() from
-- LevelMain once the player exists.
--
--   z -40 to -5   as the camera comes down the hall a Zazuvera appears
--                 ahead and glides between three attack nodes; at each
--                 node it either calls up two zombies (at most two of its
--                 own alive at a time) or casts a fireball at the camera,
--                 taking turns with the hall's other throwers

ZazuveraMaterials = {
	-- The alpha of the normal map is the pattern a dying Zazuvera dissolves in.
	{ classname = "MaterialDOT3", name = "zazuvera", normalmap = "zazuvera_nm.pvr", diffusemap = "zazuvera.pvr" },
	{ classname = "MaterialGlow", name = "zazuvera_fire", diffusemap = "zazuvera.pvr" },
}

local ZazuveraAnims = {}
for _, a in ipairs({ "idle", "run", "sight", "range_attack", "summon", "pain1", "pain2", "pain3", "death" }) do
	ZazuveraAnims[a] = "zazuvera_" .. a .. ".anm"
end

ZazuveraModels = {
	{ classname = "ModelMdl", name = "zazuvera", filename = "zazuvera.mdl", material = "zazuvera",
	  anims = ZazuveraAnims },
	{ classname = "ModelMdl", name = "zazuvera_fireball", filename = "zazuvera_fireball.mdl",
	  material = "zazuvera_fire", anims = { fire = "zazuvera_fireball_fire.anm" } },
}

-- Its attack nodes, left and right of the rail.
local ZazuveraNodes = {
	{ name = "zazuvera_node_a", x = 128, z = -512 },
	{ name = "zazuvera_node_b", x = -128, z = -704 },
	{ name = "zazuvera_node_c", x = 96, z = -960 },
}

local summoned = 0

function Zazuvera_Cache()
	game:CacheTexture("zazuvera.pvr")
	game:CacheTexture("zazuvera_nm.pvr")
	for _, m in ipairs(ZazuveraMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(ZazuveraModels) do game:CacheModel(m) end
end

-- With its kind's own numbers; its fireball flies 15 a tick toward a point
-- below the camera. It stands on the floor at height y and
-- glides between its attack nodes on that floor, placed before it: a list
-- of { name = , x = , z = } (a node without a name is called after the
-- Zazuvera and its number). It calls up zombies through the function
-- spawn_func_name names, which the tables after the nodes give; they set
-- or override keys.
function Zazuvera_Spawn(name, x, y, z, nodes, ...)
	local known = {}
	for i, n in ipairs(nodes) do
		local node = n.name or (name .. "_node_" .. i)
		game:Spawn({ classname = "Dummy", name = node, tx = n.x, ty = y, tz = n.z })
		known["node" .. (i - 1)] = node
	end
	local zazuvera = Level_Spawn({ classname = "Zazuvera", name = name, tx = x, ty = y, tz = z }, ...)
	zazuvera:Message("SetNodes", known)
	return zazuvera
end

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
