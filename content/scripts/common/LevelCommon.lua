-- What every playable level caches and does alike. A level script requires
-- this file first (it takes in the modules every level uses), caches its
-- world, interface and shared effects in LevelInit, begins the ride in
-- LevelMain, and ends with Level_EndAndResults(), which names its end and
-- its statistics screen.

require("Emitters")
require("CinematicLayout")
require("Player")
require("LevelStaging")
require("PauseMenu")
require("Prompts")
require("StatsScreen")
require("Zombie")
require("Hud")
require("Levels")

-- The particle effects, the cinematic's widgets and the player's weapons.
function Level_CacheShared()
	game:CacheTexture("particle_dot.pvr")
	for _, m in ipairs(EmitterMaterials) do game:CacheMaterial(m) end
	for _, d in ipairs(EmitterDefinitions) do game:CacheEmitterDef(d) end
	game:CacheTexture("button_skip_01.pvr")
	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	for _, m in ipairs(CinematicMaterials) do game:CacheMaterial(m) end
	for _, w in ipairs(CinematicWidgets) do game:CacheUI(w) end
	game:CacheTexture("weapons.pvr")
	game:CacheTexture("nova.pvr")
	-- The skins of the crates and the pickups.
	game:CacheTexture("crate.pvr")
	game:CacheTexture("pickups.pvr")
	game:CacheTexture("crosshair.pvr")
	for _, m in ipairs(PlayerMaterials) do game:CacheMaterial(m) end
	for _, m in ipairs(PlayerModels) do game:CacheModel(m) end
	for _, d in ipairs(PlayerEmitters) do game:CacheEmitterDef(d) end
end

-- The relay that calls the named function the first time the player
-- touches the named trigger (listening arms the trigger).
function Level_OnTouch(relay, trigger, func)
	game:Spawn({ classname = "ScriptRelay", name = relay, func = func, count = 1, object1 = trigger,
	             event1 = "TouchedPlayer" })
end

-- A sphere at (x, y, z) that the camera passes through, "t_" .. name, and
-- its relay, "r_" .. name (or the relay name given), which calls the named
-- function once. Without a function it is the sphere alone, for a level to
-- listen to as it likes. Returns the sphere.
function Level_Trigger(name, x, y, z, radius, func, relay)
	local trigger = game:Spawn({ classname = "Trigger", name = "t_" .. name, tx = x, ty = y, tz = z,
	                             radius = radius })
	if func then Level_OnTouch(relay or ("r_" .. name), "t_" .. name, func) end
	return trigger
end

-- The ride is over: the screen fades out, then the named function shows
-- the level's results.
function Level_FadeToResults(results)
	game:StartFadeOut(1 / 30)
	game:StopBackgroundTrack(false)
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_results", func = results, count = 0, time = 1.5 })
end

-- Checkpoint NUMBER is saved when the ride reaches the point (x, z) of its
-- rail; a level resumed at that checkpoint or a later one does not set it
-- again. A challenge that ends at this checkpoint is decided there.
function Level_CheckpointAt(number, x, z)
	if LEVEL_CHECKPOINT >= number then return end
	local save = "Level_SaveCheckpoint" .. number
	_G[save] = function()
		game:SaveCheckpoint(number)
		if number == game:GetChallengeCheckpointEnd() then Level_FadeToResults("Level_ChallengeStretchOver") end
	end
	Level_Trigger("checkpoint_" .. number, x, 72, z, 128, save)
end

-- The sky of the level running, as the levels table lists it; nil for none.
-- The game hands every level the list it checked (Levels, Skies and
-- Levels_Find): a listed sky is one of Skies.
function Level_Sky()
	local row = Levels_Find(LEVELNAME)
	if row and row.sky ~= "" then return row.sky end
	return nil
end

-- The walls, lit by a normal map, take the pause menu's brightness. The
-- sky, where the level has one, is cached with them.
function Level_CacheWorld(level, normalmap)
	normalmap = normalmap or "world_nm.pvr"
	local sky = Level_Sky()
	game:CacheTexture(normalmap)
	game:CacheTexture(level .. ".pvr")
	if sky then game:CacheTexture(Skies[sky]) end
	game:CacheMaterial({ classname = "MaterialDOT3", name = level, normalmap = normalmap,
	                    diffusemap = level .. ".pvr", worldtexture = true })
	if sky then Level_CacheSky(sky, true) end
end

function Level_CacheSky(sky, textureCached)
	if not textureCached then game:CacheTexture(Skies[sky]) end
	game:CacheMaterial({ classname = "MaterialDiffuse", name = sky, diffusemap = Skies[sky] })
end

-- The interface of a level: the font, the level's own widgets (cacheOwn,
-- which may be nil), the pause menu, a challenge's text box, the dialogue
-- layer listing the named widgets, and the statistics screen.
function Level_CacheInterface(dialogue, cacheOwn)
	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	if cacheOwn then cacheOwn() end
	Pause_CacheWidgets()
	Challenges_CacheWidgets()
	CacheCommonWidgets(dialogue)
	StatsScreen_Cache()
end

-- A timed caption: a text box inside an action cinematic over the whole
-- screen. The box sits low in the middle, inside the letterbox, unless
-- `box` moves or sizes it.
function Level_CacheCaption(name, box)
	local text = { classname = "UITextBox", name = name .. "Text", x = 20, y = 236, w = 440, h = 24,
	               font = "uifont", alignment = "center", text = "" }
	for k, v in pairs(box or {}) do text[k] = v end
	game:CacheUI(text)
	game:CacheUI({ classname = "UIActionCinematic", name = name, x = 0, y = 0, w = 480, h = 320,
	               children = { { name = name .. "Text" } } })
end

-- A caption in the letterbox; play waits until it begins to fade, when the
-- level's ResumeMainThread runs and the bars start out over half a second.
-- The fade is shorter than their going: nothing of the caption is left to
-- show over the HUD and the gun they bring back.
function Level_LetterboxCaption(caption, text)
	game:StartCinematic()
	game:LetterBoxOn(1 / 15, false, true)
	game:StartActionCinematic(caption, text, 3, 30, 0.4, true)
end

function Level_EndLetterbox()
	game:LetterBoxOff(1 / 15)
	game:StopCinematic()
end

-- A challenge is played again and again: it skips the level's opening
-- caption, so play begins with the player able to act and the monsters
-- still at their places, not near him after a caption he could only watch.
function Level_OpeningCaption(caption, text)
	if game:IsChallengeActive() then
		ResumeMainThread()
		return
	end
	Level_LetterboxCaption(caption, text)
end

-- Stands down whichever of the named monsters is still there: left behind
-- by the ride, each stops and hides for good as soon as the player does not
-- see it, so nothing follows the ride to reach him from behind. One still
-- in his sight fights on until it leaves it.
function Level_StandDown(names)
	for _, name in ipairs(names) do
		local m = game:Get(name)
		if m:Exists() then m:Message("StandDown") end
	end
end

-- While the ride waits for a fight to be won (held until it is, or for a
-- while), what the player runs short of comes back in front of him, so that
-- a player who misses can win it even from empty guns. He is short of
-- ammunition when no gun he holds has enough (loaded and carried): half a
-- belt for the minigun, a load for the shotgun, a full charge for the Nova
-- (plenty for one gun is no shortage); then a box for each gun he holds
-- lies at its spot, bullets (cells for the Nova, which takes the minigun's
-- place) at spots.bullets and shells at spots.shells, and never a box for a
-- gun he does not hold. First aid lies at spots.health (where given)
-- whenever he is badly hurt. Each is laid again a moment after it is taken
-- while he is short still, unless a box of its kind lies at its spot. A spot
-- is { x, y, z }, y the floor's height; choose it in the held view, clear of
-- the buttons and out of the way of the monsters (a box stops the shots that
-- meet it, and one behind a monster is not seen). The fight's end calls
-- Level_HoldSuppliesOver(name); a box still lying stays.
local HoldSupplyKinds = {
	{ spot = "bullets", kinds = "bullets cells", model = "pickup_ammo", amount = 100 },
	{ spot = "shells", kinds = "shells", model = "pickup_ammo" },
	{ spot = "health", kinds = "health", model = "pickup_health", below = 40 },
}
-- What is enough of each kind of ammunition, for every gun he holds.
local HoldSupplyMarks = { bullets_below = 50, shells_below = 8, cells_below = 8 }

local function HoldSupplyName(name, spot)
	return "resupply_" .. name .. "_" .. spot
end

function Level_HoldSupplies(name, spots)
	for _, s in ipairs(HoldSupplyKinds) do
		local at = spots[s.spot]
		if at then
			local supply = { classname = "Resupply", name = HoldSupplyName(name, s.spot), type = s.kinds,
			                 modelname = s.model, amount = s.amount, below = s.below, delay = 1.5,
			                 tx = at[1], ty = at[2] + 9.6, tz = at[3] }
			if not s.below then
				for k, v in pairs(HoldSupplyMarks) do supply[k] = v end
			end
			game:Spawn(supply)
		end
	end
end

function Level_HoldSuppliesOver(name)
	for _, s in ipairs(HoldSupplyKinds) do
		local supply = HoldSupplyName(name, s.spot)
		if game:Get(supply):Exists() then game:Release(supply) end
	end
end

-- Spawns the object the table describes, each table after it setting or
-- overriding keys, the later ones last: a level's monster is its kind's
-- with a few values of its own.
function Level_Spawn(t, ...)
	for i = 1, select("#", ...) do
		for k, v in pairs(select(i, ...) or {}) do t[k] = v end
	end
	return game:Spawn(t)
end

-- The ride begins: out of black, the camera under way, the player ready.
function Level_Begin(cameraSpeed)
	game:SetFadeBlack()
	game:StartFadeIn(1 / 30)
	game:SetCameraSpeed(cameraSpeed, 0.05)
	Player_Start()
	-- A cinematic cut short by a death or a level change is over.
	game:StopCinematic()
	Staging_RideView()
end

-- The ride's end: the camera stops a little past this point, where the
-- named function runs.
function Level_EndAt(z, func, y)
	Level_Trigger("level_end", 0, y or 72, z, 96, func)
end

-- The statistics screen against the level's par time. A running challenge
-- is won or failed instead of scored; a failure plays it again from its
-- start.
function Level_ShowResults(parSeconds)
	-- The results are the player's interface, which is not drawn while bars
	-- are in: any still in go at once, under the cover of the fade.
	game:EnableLetterBox(0)
	if game:IsChallengeActive() then
		if game:IsActiveChallengeWonAtEndOfLevel() then
			game:CompleteActiveChallengeAndSave()
			game:ReturnToMainMenu()
		else
			game:FailActiveChallengeAndSave()
		end
		return
	end
	StatsScreen_Show(parSeconds)
	game:StartFadeIn(1 / 15)
end

-- A challenge that ends at a checkpoint of the ride is decided when the ride
-- reaches it (its result comes from the challenge, not from a par time).
function Level_ChallengeStretchOver()
	Level_ShowResults(0)
end

-- Last in a level script: the level's end and its results under the names
-- its relays and encounters call, the level's own name before each (for
-- "Level1": Level1_End, which fades out to Level1_Results, the statistics
-- screen against the par time). Then the challenges' side of the level is
-- taken in, which wraps the LevelMain the script has defined.
function Level_EndAndResults(level, parSeconds)
	_G[level .. "_End"] = function() Level_FadeToResults(level .. "_Results") end
	_G[level .. "_Results"] = function() Level_ShowResults(parSeconds) end
	require("LevelChallenge")
end
