-- The Zazuvera, a summoner that glides between attack nodes, calls up
-- zombies and casts fireballs: its skins, its models and the spawn helper. A
-- level script requires this file and calls Zazuvera_Cache() in LevelInit
-- after Monsters_Cache() (the zombies it summons use the zombie model cached
-- there).

require("Kinds")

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

function Zazuvera_Cache()
	Kinds_Cache({ "zazuvera.pvr", "zazuvera_nm.pvr" }, ZazuveraMaterials, ZazuveraModels)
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
	local zazuvera = Kinds_Spawn({ classname = "Zazuvera", name = name, tx = x, ty = y, tz = z }, ...)
	zazuvera:Message("SetNodes", known)
	return zazuvera
end
