-- "level5", the Ember Vault: a ride down a basalt causeway between two
-- channels of flowing lava, under a roof at first and then under the burning
-- sky. Entered from "level4" with the sky "skydome_hell".
--
--   the causeway   a maggot rears up ahead and a wisp swoops down from the
--                  roof; two fiends on the wall ledges throw fire across the
--                  lava while the ride waits; a third fiend runs up the
--                  causeway with a second maggot and claws at the player
--   the pool       the causeway ends at an old plank bridge over a lava pool;
--                  the bridge gives way under the player, the screen goes
--                  dark and the ride goes on from the landing beyond it
--   the far side   two wisps sweep in over the lava, two maggots crawl up,
--                  then four fiends hold the causeway before the gate: two
--                  throwing from the ledges, two closing in to claw
--
-- Checkpoints: 2 before the pool (the causeway's monsters behind), 3 on the
-- landing. A ride resumed at either starts there with the monsters behind
-- it gone; the lava sheets and the bridge are shown and hidden by the
-- visibility manager between the vault's triggers, so a resumed ride (and
-- the drop) shows them as a ridden one would.

require("LevelCommon")
require("Fiend")
require("Maggot")
require("Wisp")

-- The trigger sequence along the rail, for the visibility manager's skip.
local VaultTriggers = { "t_vault_start", "t_bridge", "t_landing", "t_gate" }

function LevelInit()
	Level_CacheWorld("level5")
	game:CacheTexture("level5_lava.pvr")
	-- The lava creeps along the channels toward the gate, a texture every
	-- four seconds.
	game:CacheMaterial({ classname = "MaterialBlend", name = "level5_lava", diffusemap = "level5_lava.pvr",
	                     scroll_y = 0.25, srcblend = "SRC_ALPHA", dstblend = "ONE_MINUS_SRC_ALPHA" })
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "level5_bridge", diffusemap = "level5.pvr" })
	game:CacheModel({ classname = "ModelMdl", name = "level5_lava", filename = "level5_lava.mdl",
	                  material = "level5_lava", anims = { idle = "level5_lava_idle.anm" } })
	game:CacheModel({ classname = "ModelMdl", name = "level5_pool", filename = "level5_pool.mdl",
	                  material = "level5_lava", anims = { idle = "level5_pool_idle.anm" } })
	game:CacheModel({ classname = "ModelMdl", name = "level5_bridge", filename = "level5_bridge.mdl",
	                  material = "level5_bridge", anims = { idle = "level5_bridge_idle.anm" } })
	Level_CacheShared()
	-- The zombies' gibs every monster may burst into, then the vault's own.
	Monsters_Cache()
	Fiends_Cache()
	Maggot_Cache()
	Wisp_Cache()
	Hud_Cache()

	Level_CacheInterface({ "IntroCaption", "ChallengeInfo" }, function() Level_CacheCaption("IntroCaption") end)

	-- A hot, smoky haze: the far end of the vault glows dull red.
	game:SetFogParameters({ r = 0.26, g = 0.09, b = 0.04, a = 1, fogstart = 700, fogend = 2000 })
	-- Under the vault's roof the sky is hidden (past the view's end lies the
	-- haze); it shows once the roof's end comes into view.
	game:HideSky(true)

	-- Made with the level, before LevelMain: a checkpoint's load hands the
	-- manager what was shown and what had gone right after this function.
	game:Spawn({ classname = "ObjectVisManager", name = "ObjectVisManager", triggerSequence = VaultTriggers })
end

local function Later(relay, seconds, func)
	game:Spawn({ classname = "ScriptRelayTimed", name = relay, func = func, count = 0, time = seconds })
end

-- The centre print shows a text only when told to print it, then fades.
local function Caption(text)
	CenterPrint(text)
end

-- A sheet of flowing lava centred on (x, z), its surface at y, its model
-- scaled up to the size of its channel or of the pool.
local function Lava(name, model, scale, x, z, y)
	return game:Spawn({ classname = "AmbientModel", name = name, modelname = model, tx = x, ty = y, tz = z,
	                    sx = scale, sy = scale, sz = scale })
end

-- The vault's fiends: as tall as the hall's, quicker to throw and harder
-- to stop; a melee one runs at the player and claws from a long arm's
-- length, where he sees it whole (nearer, only its claws show at the foot
-- of the screen).
local function Fiend(name, x, z, extra)
	return Fiends_Fiend(name, x, 0, z, { health = 36, fireball_spacing_seconds = 2.5 }, extra)
end

local function MeleeFiend(name, x, z)
	return Fiend(name, x, z, { is_melee = true, do_sight = true, speed = 2.4, melee_damage = 4, melee_range = 110 })
end

-- Quicker and tougher than the hall's maggot. It rears up and snaps from
-- where the player sees it: closer in, it would lie under the view, where
-- it could neither bite nor be shot.
local function Maggot(name, x, z)
	return Maggot_Spawn(name, x, 0, z, { speed = 2.24, health = 24, melee_range = 96 })
end

-- The hall's wisp with a harder bite.
local function Wisp(name, path, x, y, z)
	Wisp_Spawn(name, path, x, y, z, { melee_damage = 2 })
end

-- Those the camera has left behind are gone: from behind they could only
-- hurt a player who cannot turn to them (and a thrower's fireball would keep
-- its dodge prompt up).
local function StandDown(names)
	for _, name in ipairs(names) do
		if game:Get(name):Exists() then game:Release(name) end
	end
end

local function AllGone(names)
	for _, name in ipairs(names) do
		if game:Get(name):Exists() then return false end
	end
	return true
end

local CausewayMonsters = { "maggot_5_1", "wisp_5_1", "fiend_5_1", "fiend_5_2", "fiend_5_3", "maggot_5_2" }
local FarMonsters = { "wisp_5_2", "wisp_5_3", "maggot_5_3", "maggot_5_4", "fiend_5_4", "fiend_5_5",
                      "fiend_5_6", "fiend_5_7" }
-- The ride waits before the gate until these are down, or for so long.
local GateGuards = { "maggot_5_3", "maggot_5_4", "fiend_5_4", "fiend_5_5", "fiend_5_6", "fiend_5_7" }
local GateHoldSeconds = 20

function LevelMain()
	Level_Begin(0.1)
	-- The vault's music under the roof; past the pool, under the burning sky,
	-- the embers'.
	game:StartBackgroundTrack(LEVEL_CHECKPOINT >= 3 and "Music/Embers" or "Music/Vault")
	Level5_Dressing()

	-- Pickups on the causeway, within the bot's and the player's reach; a
	-- secret box of bullets on the far side's right ledge.
	Hud_Pickup("pickup_health_5a", "health", nil, 64, 9.6, -4400)
	-- Driven past as the ride leaves the ledges: laid where it slides to the
	-- screen's foot between the ammunition counter and the fire button.
	Hud_Pickup("pickup_bullets_5a", "bullets", 100, -56, 9.6, -3700)
	Hud_Pickup("pickup_shells_5a", "shells", nil, 48, 9.6, -2700)
	Hud_Pickup("pickup_health_5b", "health", nil, -48, 9.6, -2150)
	Hud_Pickup("pickup_bullets_5b", "bullets", 100, 64, 9.6, 2250)
	Hud_Pickup("pickup_health_5c", "health", nil, -64, 9.6, 2900)
	Hud_Pickup("pickup_shells_5b", "shells", nil, 0, 9.6, 3350)
	-- In front of the ride's wait before the gate.
	Hud_Pickup("pickup_health_5d", "health", nil, 48, 9.6, 3650)
	Hud_Pickup("pickup_bullets_5c", "bullets", 100, -48, 9.6, 3700)
	Hud_Pickup("pickup_secret_5", "bullets", 50, 200, 9.6, 2560, true)

	if LEVEL_CHECKPOINT < 2 then
		Level_Trigger("maggot_5_1", 0, 72, -5800, 192, "Level5_CausewayWakes")
		Level_Trigger("fiends_5", 0, 72, -4300, 192, "Level5_LedgeFiends")
		Level_Trigger("fiends_5_hold", 0, 72, -3900, 128, "Level5_HoldForTheLedges")
		Level_Trigger("fiend_5_melee", 0, 72, -3300, 192, "Level5_FiendCharges")
		Level_Trigger("ledges_5_passed", 0, 72, -2800, 192, "Level5_LedgesPassed")
		Level_Trigger("checkpoint_5_2", 0, 72, -2000, 160, "Level5_BeforeThePool")
		-- The roof ends at -1600: from here the open vault beyond it is in view.
		Level_Trigger("roof_end_5", 0, 72, -3600, 192, "Level5_RoofEnds")
	else
		Level5_RoofEnds()
	end
	-- The bridge's trigger is one of the vault's (Level5_Dressing).
	if LEVEL_CHECKPOINT < 3 then Level_OnTouch("r_bridge", "t_bridge", "Level5_BridgeGivesWay") end
	Level_Trigger("wisps_5", 0, 72, 1950, 192, "Level5_FarSideWakes")
	Level_Trigger("fiends_5_far", 0, 72, 2900, 192, "Level5_GateFiends")
	Level_Trigger("fiends_5_far_hold", 0, 72, 3400, 128, "Level5_HoldBeforeTheGate")
	Level_Trigger("far_5_passed", 0, 72, 5500, 192, "Level5_FarSidePassed")
	-- The ride's end: the camera stops a little past the gate trigger.
	Level_OnTouch("r_level_end", "t_gate", "Level5_End")

	if LEVEL_CHECKPOINT >= 2 then return end
	-- The level's start switches the letterbox off after this function,
	-- so the opening cinematic begins on the next tick.
	Later("r_intro", 0.05, "Level5_Intro")
end

-- The lava sheets and the bridge, shown and hidden between the vault's
-- triggers: the near channels and the bridge from the start until the
-- landing, the far channels from the bridge on. The pool shows by distance.
-- The bridge goes for good when it gives way.
function Level5_Dressing()
	Lava("lava_near_l", "level5_lava", 10, -288, -4000, -28)
	Lava("lava_near_r", "level5_lava", 10, 288, -4000, -28)
	Lava("lava_pool", "level5_pool", 6.4, 0, 0, -44)
	Lava("lava_far_l", "level5_lava", 10, -288, 4000, -28)
	Lava("lava_far_r", "level5_lava", 10, 288, 4000, -28)
	game:Spawn({ classname = "AmbientModel", name = "bridge", modelname = "level5_bridge", tx = 0, ty = 0, tz = 0,
	             sx = 1, sy = 1, sz = 8 })

	Level_Trigger("vault_start", 0, 72, -6100, 192)
	-- On the planks: the bridge's deck begins at -1600, where the causeway
	-- breaks off, so it gives way under the player, not before he is on it.
	Level_Trigger("bridge", 0, 72, -1350, 128)
	Level_Trigger("landing", 0, 72, 1750, 160)
	Level_Trigger("gate", 0, 72, 5880, 96)
	game:Get("ObjectVisManager"):Message("AddObjects", { objects = {
		{ name = "lava_near_l", triggerA = "t_vault_start", triggerB = "t_landing" },
		{ name = "lava_near_r", triggerA = "t_vault_start", triggerB = "t_landing" },
		{ name = "bridge", triggerA = "t_vault_start", triggerB = "t_landing" },
		{ name = "lava_far_l", triggerA = "t_bridge", triggerB = "t_gate" },
		{ name = "lava_far_r", triggerA = "t_bridge", triggerB = "t_gate" },
		{ name = "lava_pool", dist = 3600 },
	} })
	-- Nothing else listens to the first trigger: the manager's own.
	game:Get("t_vault_start"):Message("EnableTrigger")
	-- A ride resumed past a trigger never touches it: the manager plays the
	-- sequence up to there. (A checkpoint restores the switches itself only
	-- once something has gone: the landing's, which keeps the bridge gone.)
	if LEVEL_CHECKPOINT >= 3 then
		game:Get("ObjectVisManager"):Message("SkipToTrigger", { name = "t_landing" })
	elseif LEVEL_CHECKPOINT >= 2 then
		game:Get("ObjectVisManager"):Message("SkipToTrigger", { name = "t_vault_start" })
	end
end

function Level5_Intro()
	Level_OpeningCaption("IntroCaption", "LEVEL5_INTRO")
end

-- The caption has faded: the letterbox goes and play begins.
ResumeMainThread = Level_EndLetterbox

function Level5_CausewayWakes()
	Maggot("maggot_5_1", -48, -4700)
	Wisp("wisp_5_1", "level5_wisp_1", -320, 256, -3200)
end

function Level5_LedgeFiends()
	-- What the causeway's start left behind follows no further.
	Level_StandDown({ "maggot_5_1", "wisp_5_1" })
	Fiend("fiend_5_1", -448, -3300)
	Fiend("fiend_5_2", 448, -3000, { do_sight = true })
end

-- The ride waits under their fire; a throw flies where the player was.
-- What he runs short of meanwhile lies in front of him (the causeway's
-- bullets are the first of them).
function Level5_HoldForTheLedges()
	game:SetCameraSpeed(0, 0.25)
	Level_HoldSupplies("ledges", { bullets = { -100, 0, -3696 }, shells = { 60, 0, -3686 } })
	Later("r_ledges_ride_on", 6, "Level5_LedgesRideOn")
end

function Level5_LedgesRideOn()
	Level_HoldSuppliesOver("ledges")
	Level5_RideOn()
end

function Level5_RideOn()
	game:SetCameraSpeed(0.1, 0.05)
end

-- Behind the camera they would only throw at its back.
function Level5_LedgesPassed()
	StandDown({ "fiend_5_1", "fiend_5_2" })
end

function Level5_FiendCharges()
	MeleeFiend("fiend_5_3", 0, -2300)
	Maggot("maggot_5_2", 80, -2500)
end

-- The causeway behind, the ride is kept here.
function Level5_BeforeThePool()
	StandDown(CausewayMonsters)
	game:SaveCheckpoint(2)
end

-- The planks crack: the ride halts, the view goes dark, and it comes back
-- on the landing across the pool.
function Level5_BridgeGivesWay()
	Caption("LEVEL5_BRIDGE")
	game:StartSound("Objects/CrateBreak")
	game:SetCameraSpeed(0, 0.5)
	Later("r_bridge_falls", 1, "Level5_BridgeFalls")
end

function Level5_BridgeFalls()
	-- The view drops with the planks, into the glow of the lava.
	game:StartDeadEffect()
	game:SetFadeColor(0.45, 0.12, 0.03)
	game:StartFadeOut(1 / 10)
	Later("r_bridge_drop", 0.5, "Level5_Drop")
end

function Level5_Drop()
	game:Release("bridge")
	-- Gone for good: its model and material are let go.
	game:FreeModel("level5_bridge")
	game:FreeMaterial("level5_bridge")
	game:JumpCameraToNearestPoint("t_landing")
	-- The player gets up on the landing; the view comes back as he is
	-- nearly up.
	game:StopDeadEffect()
	game:SetCameraSpeed(0.1, 0.05)
	Later("r_landing_view", 0.4, "Level5_ViewBack")
	Later("r_landing_saved", 1, "Level5_Landed")
end

function Level5_ViewBack()
	game:StartFadeIn(1 / 10)
end

function Level5_Landed()
	game:SetFadeColor(0, 0, 0)
	game:SaveCheckpoint(3)
	game:QueueBackgroundTrack("Music/Embers")
end

function Level5_RoofEnds()
	game:HideSky(false)
end

function Level5_FarSideWakes()
	Wisp("wisp_5_2", "level5_wisp_2", 384, 224, 3600)
	Wisp("wisp_5_3", "level5_wisp_3", -384, 288, 4000)
	Maggot("maggot_5_3", -64, 3900)
	Maggot("maggot_5_4", 64, 4150)
end

function Level5_GateFiends()
	Fiend("fiend_5_4", -448, 4000)
	Fiend("fiend_5_5", 448, 4300, { do_sight = true })
	MeleeFiend("fiend_5_6", 0, 4700)
	MeleeFiend("fiend_5_7", 96, 5100)
end

-- The ride waits for the gate's guards: a claw that follows the moving
-- camera would strike from where the player cannot aim.
local gateWatch = 0
function Level5_HoldBeforeTheGate()
	-- Nothing left to hold for: the ride goes on.
	if AllGone(GateGuards) then return end
	game:SetCameraSpeed(0, 0.25)
	Level_HoldSupplies("gate", { bullets = { -48, 0, 3700 }, shells = { -110, 0, 3625 } })
	gateWatch = 0
	game:Spawn({ classname = "Alarm", name = "a_gate_watch", func = "Level5_GateWatch", secs = 1,
	             count = GateHoldSeconds })
end

function Level5_GateWatch()
	if gateWatch < 0 then return end
	gateWatch = gateWatch + 1
	if AllGone(GateGuards) or gateWatch >= GateHoldSeconds then
		gateWatch = -1
		Level_HoldSuppliesOver("gate")
		Level5_RideOn()
	end
end

function Level5_FarSidePassed()
	StandDown(FarMonsters)
end

-- The par time is two minutes and a half.
Level_EndAndResults("Level5", 150)
