-- The VuraZezuro, the boss of the arena: its skins and its models. A level
-- script requires this file and calls VuraZezuro_Cache() in LevelInit after
-- the particle effects (Emitters.lua).

require("Kinds")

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

function VuraZezuro_Cache()
	Kinds_Cache({ "vurazezuro.pvr", "vurazezuro_nm.pvr", "vurazezuro_fireball.pvr" }, VuraZezuroMaterials,
	            VuraZezuroModels)
end
