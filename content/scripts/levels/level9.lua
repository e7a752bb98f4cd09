-- "level9", The Green Cellar: the bonus map, a survival ride. The camera
-- goes down a stair into three brick vaults; in each one the ride stops, an
-- alarm sounds and every ring lets a wave of monsters loose. Once the last
-- monster of a vault is down (or the vault has been held long enough after
-- its last ring) the alarm falls silent, supplies are left in front of the
-- camera, the game saves a checkpoint and the ride goes on. Surviving the
-- deepest vault ends the level on its statistics screen.
--
--   vault A   checkpoint 2 once held; 3 rings of zombies
--   vault B   checkpoint 3 once held; 3 rings, fiends throwing from afar
--   vault C   4 rings, the last with the Zodevs; held, the level ends
--
-- Resumed at a checkpoint, the camera stands where the vault was held and
-- that vault's supplies wait again; the vaults before stay quiet.

require("LevelCommon")
require("Fiend")
require("Zodev")

-- The ride's speed between the vaults, in rail frames a tick.
local RideSpeed = 0.12
-- Seconds a vault is held after its last ring before the ride goes on
-- whatever is left: nothing stuck in a corner can hold the ride for ever.
local HoldAfterLastRing = 40

function LevelInit()
	Level_CacheWorld("level9")
	Level_CacheShared()
	Monsters_Cache()
	Fiends_Cache()
	Zodev_Cache()
	Hud_Cache()

	-- Its captions go in the centre print, where every level's do.
	Level_CacheInterface({ "ChallengeInfo" })

	-- No sky: the murk is whole before the view ends (2048 ahead), so the far
	-- doorways fade into it and never show what lies past the view.
	game:SetFogParameters({ r = 0.07, g = 0.13, b = 0.06, a = 1, fogstart = 600, fogend = 2000 })
	-- The cellar's own sounds: its alarm and its drone.
	game:LoadSound("Level9")
end

function UnloadLevelSounds()
	game:UnloadSound("Level9")
end

-- The monsters, as their kinds make them, each under its own name. The
-- ride stands still in a vault, so the walkers strike from a little
-- farther off than in the halls: up close their bodies would be under the
-- bottom of the view, out of the aim's reach.
local function Zombie(name, x, z, extra)
	return Monsters_Zombie(name, x, 0, z, { melee_range = 78 }, extra)
end

local function Fiend(name, x, z, extra)
	return Fiends_Fiend(name, x, 0, z, { melee_range = 84, fireball_damage = 4 }, extra)
end

local function Zodev(name, x, z, extra)
	return Zodev_Demon("Zodev", name, x, 0, z, { melee_damage = 3 }, extra)
end

local Makers = { zombie = Zombie, fiend = Fiend, zodev = Zodev }

-- The vaults: where the ride stops (a point of the rail), the seconds
-- between rings, each ring's monsters (kind, x, z, extra keys), where what
-- the player runs short of lies while the vault is held (Level_HoldSupplies),
-- to either side of the supplies left once the vault is held (kind, amount,
-- x, z), which lie where the player looks once the fight is over. The
-- monsters come from within the view ahead: a walker from the side would
-- end its walk beside the camera, out of sight.
local Vaults = {
	{
		id = "a", stopZ = -2560, period = 5, checkpoint = 2,
		rings = {
			{ { "zombie", -220, -1950 }, { "zombie", 220, -1950 } },
			{ { "zombie", 0, -1850, { do_sight = true } }, { "zombie", 240, -1900 } },
			{ { "zombie", 260, -1980, { speed = 1.9 } }, { "zombie", -150, -1880 },
			  { "zombie", 0, -1900, { do_sight = true, speed = 2.24, is_grabby = true } } },
		},
		short = { bullets = { 90, 0, -2268 }, shells = { -120, 0, -2292 } },
		supplies = { { "health", nil, -48, -2240 }, { "bullets", 100, 48, -2220 } },
	},
	{
		id = "b", stopZ = -320, period = 4, checkpoint = 3,
		rings = {
			{ { "fiend", -240, 330 }, { "fiend", 260, 380, { do_sight = true } }, { "zombie", 0, 420 } },
			{ { "zombie", -250, 250 }, { "zombie", 250, 280 }, { "zombie", 0, 560, { speed = 1.9 } } },
			{ { "fiend", 0, 500 }, { "zombie", -200, 400, { do_sight = true, speed = 2.24, is_grabby = true } },
			  { "zombie", 230, 200, { speed = 1.9 } } },
		},
		short = { bullets = { 120, 0, -40 }, shells = { -110, 0, -44 } },
		supplies = { { "health", nil, -48, 0 }, { "bullets", 150, 48, 20 }, { "shells", nil, 0, 60 } },
	},
	{
		id = "c", stopZ = 1800, period = 4,
		rings = {
			{ { "zombie", -250, 2500, { speed = 1.9 } }, { "zombie", 250, 2550, { speed = 1.9 } },
			  { "zombie", 0, 2700, { speed = 2.24 } } },
			{ { "zombie", -260, 2450, { speed = 1.9 } }, { "zombie", 260, 2480, { speed = 1.9 } },
			  { "fiend", 0, 2600 } },
			{ { "zodev", 0, 2800 }, { "zombie", -220, 2600, { speed = 1.9 } },
			  { "zombie", 220, 2600, { do_sight = true, speed = 2.24, is_grabby = true } } },
			{ { "zodev", -250, 2850 }, { "fiend", 300, 2500 }, { "fiend", -260, 2550 } },
		},
		short = { bullets = { 83, 0, 2077 }, shells = { -77, 0, 2078 } },
	},
}

-- The vault being held: its table, the rings rung, the monsters let loose
-- and those down.
local current = nil
-- A dead player holds nothing: no checkpoint, no ride on, no results.
local playerDead = false

-- The cellar is dark: its lines stay whole for four seconds before they
-- fade, so a player has them read before they turn grey on the dark.
local kCaptionFade = 5

local function Caption(text)
	CenterPrint(text, kCaptionFade)
end

local function Supplies(vault)
	for i, s in ipairs(vault.supplies or {}) do
		Hud_Pickup("pickup_l9" .. vault.id .. "_" .. i, s[1], s[2], s[3], 9.6, s[4])
	end
end

function LevelMain()
	Level_Begin(RideSpeed)
	game:StartBackgroundTrack("Music/Vault")
	playerDead = false
	game:Spawn({ classname = "ScriptRelay", name = "r_l9_player_died", func = "Level9_PlayerDied", count = 1,
	             object1 = "player1", event1 = "Died" })
	game:Spawn({ classname = "AmbientSoundEffect", name = "l9_drone", soundbank = "Level9/Drone",
	             tx = 0, ty = 160, tz = -1000 })
	current = nil
	for i, vault in ipairs(Vaults) do
		if (vault.checkpoint or 99) <= LEVEL_CHECKPOINT then
			-- Held before the checkpoint: only its supplies are back, the
			-- last vault held leaving them in front of the camera.
			if Vaults[i + 1] == nil or (Vaults[i + 1].checkpoint or 99) > LEVEL_CHECKPOINT then Supplies(vault) end
		else
			Level_Trigger("l9_vault_" .. vault.id, 0, 72, vault.stopZ, 64, "Level9_Vault_" .. vault.id)
		end
	end
	-- On the way down: first aid at the foot of the stair, shells further on.
	if LEVEL_CHECKPOINT < 2 then
		Hud_Pickup("pickup_l9_stair_health", "health", nil, -64, 9.6, -3300)
		Hud_Pickup("pickup_l9_stair_shells", "shells", nil, 64, 9.6, -3000)
		-- Behind a pillar of the first vault.
		Hud_Pickup("pickup_l9_secret", "bullets", 80, 400, 9.6, -2240, true)
		-- Once play has begun, so that the caption shows with the first frames.
		game:Spawn({ classname = "ScriptRelayTimed", name = "r_l9_door", func = "Level9_Door", count = 0, time = 0.3 })
	end
end

function Level9_Door()
	Caption("LEVEL9_DOOR")
end

-- The ride stops and the vault's alarm starts ringing; while it holds,
-- what the player runs short of lies in front of him.
local function HoldVault(vault)
	current = { vault = vault, rung = 0, loose = 0, down = 0, held = false }
	game:SetCameraSpeed(0, 0.25)
	Level_HoldSupplies("l9_" .. vault.id, vault.short)
	Caption(vault.rings[4] and "LEVEL9_LAST_ALARM" or "LEVEL9_ALARM")
	-- The deepest vault's fight is the cellar's last stand.
	if vault.rings[4] then game:QueueBackgroundTrack("Music/Boss") end
	game:Spawn({ classname = "Alarm", name = "alarm_l9_" .. vault.id, func = "Level9_Ring",
	             secs = vault.period, count = #vault.rings })
end

for _, vault in ipairs(Vaults) do
	local v = vault
	_G["Level9_Vault_" .. v.id] = function() HoldVault(v) end
end

function Level9_Ring()
	if not current then return end
	local vault = current.vault
	current.rung = current.rung + 1
	game:StartSound("Level9/Alarm")
	for i, m in ipairs(vault.rings[current.rung] or {}) do
		local name = "l9_" .. vault.id .. current.rung .. "_" .. m[1] .. i
		Makers[m[1]](name, m[2], m[3], m[4])
		current.loose = current.loose + 1
		game:Spawn({ classname = "ScriptRelay", name = "r_" .. name .. "_down", func = "Level9_MonsterDown",
		             count = 1, object1 = name, event1 = "Dying" })
	end
	if current.rung == #vault.rings then
		game:Spawn({ classname = "ScriptRelayTimed", name = "r_l9_hold_" .. vault.id, func = "Level9_HoldOver_" ..
		             vault.id, count = 0, time = HoldAfterLastRing })
	end
end

function Level9_PlayerDied()
	playerDead = true
end

local function VaultHeld()
	if not current or current.held or playerDead then return end
	current.held = true
	Level_HoldSuppliesOver("l9_" .. current.vault.id)
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_l9_held_" .. current.vault.id, func = "Level9_Held",
	             count = 0, time = 2 })
end

function Level9_MonsterDown()
	if not current then return end
	current.down = current.down + 1
	if current.rung == #current.vault.rings and current.down >= current.loose then VaultHeld() end
end

-- Held long enough: whatever is still loose in the vault is gone before
-- the ride goes on, so nothing follows the camera to the next one.
for _, vault in ipairs(Vaults) do
	local v = vault
	_G["Level9_HoldOver_" .. v.id] = function()
		if not current or current.vault ~= v or current.held or playerDead then return end
		DebugPrint("level9: vault " .. v.id .. " held out, what was still loose is gone\n")
		for r, ring in ipairs(v.rings) do
			for i, m in ipairs(ring) do
				local name = "l9_" .. v.id .. r .. "_" .. m[1] .. i
				if game:Get(name):Exists() then game:Release(name) end
			end
		end
		VaultHeld()
	end
end

function Level9_Held()
	if playerDead or not current then return end
	local vault = current.vault
	current = nil
	if vault.checkpoint == nil then
		Caption("LEVEL9_SURVIVED")
		game:Spawn({ classname = "ScriptRelayTimed", name = "r_l9_end", func = "Level9_End", count = 0, time = 2.5 })
		return
	end
	Caption("LEVEL9_HELD")
	Supplies(vault)
	game:SaveCheckpoint(vault.checkpoint)
	game:SetCameraSpeed(RideSpeed, 0.05)
end

-- The par time is three minutes. A challenge is decided here instead.
Level_EndAndResults("Level9", 180)
