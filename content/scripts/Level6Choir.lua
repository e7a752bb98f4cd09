-- "level6"'s monsters, props and checkpoints, along the rail (z):
--
--   -4480        the ride starts at the nave's door; a caption
--   -3840..-3400 crates among the pews (first aid and shells inside), two
--                zombies shamble out of the pews
--   -2240        three barrels by the right wall; two more zombies come
--                up the aisle
--   -1500        checkpoint 2
--   -1184        the camera stops before the rood screen's arch: three
--                zombies come through it, then a Vazireru pair fights
--                from the choir; the screen's brick stops shots (only
--                the arch lets them through). Both down, the ride goes on
--   -640..2240   the choir: crates by the stalls, four zombies come out
--                between the stalls (one of them grabs) and the ride slows
--                while they stand
--   2240         checkpoint 3
--   3680         the camera stops in the apse: a second, tougher pair and
--                two zombies; once the pair is down the Nova lies on the
--                altar under the sentry robot, and the ride creeps on to
--                the level's end
-- What a stretch leaves walking stands down once the ride has moved on.

-- The centre print shows (and fades) only on "Print"; setting its text
-- alone leaves it hidden.
local function Caption(text)
	game:CacheUI({ classname = "UICenterPrint", name = "CenterPrint" }):Message("Print", { text = text })
end

-- A sphere on the rail that the camera passes through, and the function it calls.
local function OnRail(name, z, radius, func)
	Level_Trigger(name, 0, 72, z, radius, func)
end

-- A zombie as the hall's (about 60 tall, 1.6 a tick), with the choir's
-- harder bite.
local function Zombie(name, x, z, extra)
	return Monsters_Zombie(name, x, 0, z, { health = 28, melee_damage = 6, do_sight = true }, extra)
end

local VazireruSolo = {
	{ 0.7, 0.7, 1.2 },
	{ 0.5, 0.5, 0.5, 1.3 },
	{ 1.0, 1.2 },
}
local VazireruDuo = {
	{ { 0.6, 0.6, 0.6, 1.1 }, { 0.9, 1.1 } },
	{ { 0.6, 0.6, 0.6, 1.1 }, { 0.5, 0.5, 1.1 } },
}

-- A Vazireru of the pair (as level2's, a little tougher and quicker to throw).
local function Vazireru(name, partner, leader, x, z, health)
	return Vazireru_Spawn(name, partner, leader, x, 0, z, { health = health, melee_damage = 2, fireball_damage = 3,
	                                                        solo = VazireruSolo, duo = VazireruDuo, pause_sec = 2.2 })
end

-- A crate, 64 across, shown only near the camera; `item` is what it leaves.
local function Crate(name, x, y, z, item)
	local extra = nil
	if item then
		local model = item.type == "health" and "pickup_health" or "pickup_ammo"
		extra = { spawn_item = { classname = "PickupItem", modelname = model, type = item.type, amount = item.amount,
		                         radius = 48 } }
	end
	return Breakables_Crate(name, x, y, z, extra)
end

local Barrel = Breakables_Barrel

-- Brick that stops shots, 48 thick.
local function Wall(name, x, y, z, width, height)
	game:Spawn({ classname = "CollisionBounds", name = name, tx = x, ty = y, tz = z,
	             SizeX = width, SizeY = height, SizeZ = 48 })
end

local function Props()
	local vis = game:Spawn({ classname = "ObjectVisManager", name = "ObjectVisManager" })
	Crate("crate_nave_1", -128, 0, -3840, { type = "health" })
	Crate("crate_nave_2", 144, 0, -3424, { type = "shells", amount = 12 })
	Crate("crate_nave_3", 144, 64, -3424)
	Barrel("barrel_nave_1", 304, -2336)
	Barrel("barrel_nave_2", 304, -2240)
	Barrel("barrel_nave_3", 304, -2144)
	Crate("crate_choir_1", -288, 0, 448, { type = "health" })
	Crate("crate_choir_2", 320, 0, 1152, { type = "shells", amount = 12 })
	Crate("crate_apse_1", -224, 0, 3200, { type = "health" })
	Crate("crate_apse_2", 224, 0, 3264, { type = "shells", amount = 12 })
	local list = {}
	for _, name in ipairs({ "crate_nave_1", "crate_nave_2", "crate_nave_3", "barrel_nave_1", "barrel_nave_2",
	                        "barrel_nave_3", "crate_choir_1", "crate_choir_2", "crate_apse_1", "crate_apse_2" }) do
		list[#list + 1] = { name = name, dist = 2048 }
	end
	vis:Message("AddObjects", { objects = list })

	-- The rood screen's brick either side of the arch and above it: a shot
	-- into it stops there, so what stands behind is reached only through
	-- the arch. And the apse's front wall, for the pair beyond it.
	Wall("screen_left", -400, 288, -960, 480, 576)
	Wall("screen_right", 400, 288, -960, 480, 576)
	Wall("screen_top", 0, 448, -960, 320, 256)
	Wall("apse_left", -512, 288, 2560, 256, 576)
	Wall("apse_right", 512, 288, 2560, 256, 576)
end

-- The Nova's and the sentry's own captions, shown in this level's way.
local watchPickup = NovaSentry_WatchPickup
local novaTaken = false
function NovaSentry_WatchPickup()
	watchPickup()
	if not novaTaken and not game:Get("nova_pickup"):Exists() then
		novaTaken = true
		Caption("LEVEL6_NOVA")
	end
end

local sentryHit = NovaSentry_Hit
function NovaSentry_Hit()
	sentryHit()
	Caption("SENTRY_HIT")
end

local hits = 0

-- One "TookDamage" of the sentry, then NovaSentry_Hit, which listens again.
local function ListenToSentry()
	hits = hits + 1
	game:Spawn({ classname = "ScriptRelay", name = "r_choir_sentry_hit_" .. hits, func = "NovaSentry_Hit",
	             count = 1, object1 = "sentry1", event1 = "TookDamage" })
end

function Choir_Start()
	Props()
	-- Pickups in the open, within reach of the rail; the bullets of each
	-- halt lie ahead of where the camera waits, in view for its fight.
	Hud_Pickup("pickup_health_6a", "health", nil, 64, 9.6, -2048)
	Hud_Pickup("pickup_bullets_6a", "bullets", 100, -24, 9.6, -1120)
	Hud_Pickup("pickup_health_6b", "health", nil, 96, 9.6, 2048)
	Hud_Pickup("pickup_shells_6c", "shells", 16, -80, 9.6, 2496)
	Hud_Pickup("pickup_shells_6b", "shells", 24, 0, 9.6, 3520)
	Hud_Pickup("pickup_bullets_6b", "bullets", 100, 32, 9.6, 3840)
	-- A secret: shells in the dark corner behind the right stalls.
	Hud_Pickup("pickup_secret_6", "shells", 24, 432, 73.6, 2304, true)

	-- The sentry robot over the altar.
	NovaSentry_PlaceSentry(0, 232, 4608)
	ListenToSentry()

	if LEVEL_CHECKPOINT < 2 then
		-- The caption once the fade-in is over.
		game:Spawn({ classname = "ScriptRelayTimed", name = "r_choir_intro", func = "Choir_Intro", count = 0,
		             time = 1.5 })
		OnRail("nave_pews", -4000, 256, "Choir_NavePews")
		OnRail("nave_aisle", -2720, 256, "Choir_NaveAisle")
		OnRail("checkpoint_2", -1500, 160, "Choir_Checkpoint2")
	end
	if LEVEL_CHECKPOINT < 3 then
		OnRail("screen_fight", -1280, 160, "Choir_ScreenFight")
		OnRail("choir_stalls", 384, 160, "Choir_Stalls")
		OnRail("checkpoint_3", 2240, 160, "Choir_Checkpoint3")
	end
	OnRail("apse_fight", 3600, 160, "Choir_ApseFight")
end

function Choir_Intro()
	Caption("LEVEL6_INTRO")
end

-- They rise in the aisle ahead: met head-on, not left behind the moving
-- camera to catch it up where it stops.
function Choir_NavePews()
	Zombie("zombie_pew_1", -64, -3200)
	Zombie("zombie_pew_2", 80, -2976)
end

function Choir_NaveAisle()
	Level_StandDown({ "zombie_pew_1", "zombie_pew_2" })
	Zombie("zombie_aisle_1", -48, -2048)
	Zombie("zombie_aisle_2", 64, -1920, { speed = 2.08 })
end

function Choir_Checkpoint2()
	Level_StandDown({ "zombie_pew_1", "zombie_pew_2", "zombie_aisle_1", "zombie_aisle_2" })
	game:SaveCheckpoint(2)
end

function Choir_Checkpoint3()
	Level_StandDown({ "zombie_stall_1", "zombie_stall_2", "zombie_stall_3", "zombie_stall_4" })
	game:SaveCheckpoint(3)
end

-- Counts the falls of a pair, then lets the ride go on.
local pairDown = 0
local pairSize = 0
local pairRelays = 0

local function WaitForPair(names, func)
	pairDown, pairSize = 0, #names
	for _, name in ipairs(names) do
		pairRelays = pairRelays + 1
		game:Spawn({ classname = "ScriptRelay", name = "r_pair_down_" .. pairRelays, func = func, count = 1,
		             object1 = name, event1 = "Dying" })
	end
end

function Choir_PairFell()
	pairDown = pairDown + 1
	if pairDown < pairSize then return end
	Level_HoldSuppliesOver("screen")
	game:SetCameraSpeed(0.1, 0.05)
end

-- The camera waits before the arch; the pair comes at it from the choir.
-- What the player runs short of comes back on either side of the nave, in
-- front of the screen, until both are down.
function Choir_ScreenFight()
	game:SetCameraSpeed(0, 0.05)
	Level_HoldSupplies("screen", { bullets = { -100, 0, -1090 }, shells = { 40, 0, -1065 } })
	Caption("LEVEL6_SCREEN")
	-- Three zombies come first, through the arch.
	Zombie("zombie_arch_1", -64, -864)
	Zombie("zombie_arch_2", 64, -768)
	Zombie("zombie_arch_3", 0, -640, { speed = 2.08 })
	Vazireru("vazireru_screen_leader", "vazireru_screen_partner", true, -160, -256, 36)
	Vazireru("vazireru_screen_partner", "vazireru_screen_leader", false, 160, -448, 36)
	WaitForPair({ "vazireru_screen_leader", "vazireru_screen_partner" }, "Choir_PairFell")
end

local stallsDown = 0

function Choir_Stalls()
	Level_StandDown({ "zombie_arch_1", "zombie_arch_2", "zombie_arch_3" })
	Zombie("zombie_stall_1", -256, 1344)
	Zombie("zombie_stall_2", 224, 1600)
	Zombie("zombie_stall_3", -160, 1920)
	-- The quick one seizes the player, who has to shake it off.
	Zombie("zombie_stall_4", 128, 2176, { speed = 2.24, is_grabby = true })
	-- The ride slows while they stand, so that none is left behind to
	-- catch the camera up where it stops in the apse.
	game:SetCameraSpeed(0.05, 0.05)
	stallsDown = 0
	for i = 1, 4 do
		game:Spawn({ classname = "ScriptRelay", name = "r_stall_down_" .. i, func = "Choir_StallZombieFell", count = 1,
		             object1 = "zombie_stall_" .. i, event1 = "Dying" })
	end
	-- Not for ever: one that is never shot must not hold the ride.
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_stalls_slow_end", func = "Choir_StallsOver", count = 0,
	             time = 20 })
end

function Choir_StallZombieFell()
	stallsDown = stallsDown + 1
	if stallsDown == 4 then Choir_StallsOver() end
end

function Choir_StallsOver()
	if stallsDown < 0 then return end
	stallsDown = -1
	game:SetCameraSpeed(0.1, 0.05)
end

function Choir_ApseFight()
	game:SetCameraSpeed(0, 0.05)
	-- Beside the bullets that lie ahead of the halt.
	Level_HoldSupplies("apse", { bullets = { 32, 0, 3840 }, shells = { -60, 0, 3840 } })
	Caption("LEVEL6_APSE")
	Vazireru("vazireru_apse_leader", "vazireru_apse_partner", true, -128, 4160, 44)
	Vazireru("vazireru_apse_partner", "vazireru_apse_leader", false, 160, 4352, 44)
	Zombie("zombie_apse_1", -256, 4096)
	Zombie("zombie_apse_2", 256, 4224)
	WaitForPair({ "vazireru_apse_leader", "vazireru_apse_partner" }, "Choir_ApsePairFell")
end

-- The altar's gift: the Nova, offered only now because it takes the
-- minigun's place. The last stretch goes slowly, time to throw it at the
-- sentry.
function Choir_ApsePairFell()
	pairDown = pairDown + 1
	if pairDown < pairSize then return end
	Level_HoldSuppliesOver("apse")
	Level_StandDown({ "zombie_apse_1", "zombie_apse_2" })
	game:SetCameraSpeed(0.04, 0.05)
	Caption("LEVEL6_ALTAR")
	NovaSentry_PlaceNova(0, 128, 4576)
end
