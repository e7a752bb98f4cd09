-- "level2"'s maggot. A level script requires this file, calls Maggot_Cache()
-- in LevelInit and Maggot_Start() from LevelMain once the player exists.
--
--   the hall's start  as the camera sets off, a maggot rears up ahead on the
--                     left, then humps toward the player and snaps at him;
--                     it runs after him whenever he gets out of reach

local MaggotAnims = {
	idle = "maggot_idle.anm", run = "maggot_run.anm", sight = "maggot_sight.anm",
	melee1 = "maggot_melee1.anm", melee2 = "maggot_melee2.anm", pain1 = "maggot_pain1.anm",
	pain2 = "maggot_pain2.anm", pain3 = "maggot_pain3.anm", death = "maggot_death.anm",
}

function Maggot_Cache()
	game:CacheTexture("maggot.pvr")
	game:CacheTexture("zombie_nm.pvr")
	-- The normal map's alpha is the pattern a dying monster dissolves in.
	game:CacheMaterial({ classname = "MaterialDOT3", name = "maggot", normalmap = "zombie_nm.pvr",
	                     diffusemap = "maggot.pvr" })
	game:CacheModel({ classname = "ModelMdl", name = "maggot", filename = "maggot.mdl", material = "maggot",
	                  anims = MaggotAnims })
end

function Maggot_Start()
	game:Spawn({ classname = "Trigger", name = "t_maggot", tx = 0.5, ty = 1.8, tz = -142, radius = 6 })
	game:Spawn({ classname = "ScriptRelay", name = "r_maggot", func = "Maggot_Wake", count = 1,
	             object1 = "t_maggot", event1 = "TouchedPlayer" })
	game:Spawn({ classname = "Trigger", name = "t_maggot_done", tx = 2.5, ty = 1.8, tz = -92, radius = 6 })
	game:Spawn({ classname = "ScriptRelay", name = "r_maggot_done", func = "Maggot_StandDown", count = 1,
	             object1 = "t_maggot_done", event1 = "TouchedPlayer" })
end

-- A grub about 0.9 tall, crawling at 1.8 a second; its head sphere sits on
-- the model's head.
function Maggot_Wake()
	game:Spawn({ classname = "Maggot", name = "maggot_1", modelname = "maggot", tx = -3, ty = 0, tz = -112,
	             auto_face_player = true, do_sight = true, speed = 0.06, health = 20, melee_damage = 1,
	             height = 0.45, radius = 0.6, headradius = 0.3, headoffsetx = 0, headoffsety = 0.62,
	             headoffsetz = 0.8, eyeoffsety = 0.7 })
end

-- Once the camera is well past, whatever is left of it stands down: it
-- stops and hides, so it cannot hurt the player from far behind.
function Maggot_StandDown()
	for _, name in ipairs({ "maggot_1" }) do
		local m = game:Get(name)
		if m:Exists() then
			m:Message("DisableTick")
			m:Message("DisableDraw")
		end
	end
end
