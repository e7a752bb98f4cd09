-- The challenges: run once, in the challenge mode's own script state. Each
-- table declares one goal on a level; its functions get the play-info
-- table (kills, time, damageTaken, score, ... and the targets) and decide
-- when it is failed, whether it is won at the level's end, and the line of
-- text kept as its result.

-- Points for the challenges' score: kills count most, and a streak of kills
-- without being hurt multiplies them.
ScoringConfig = {
	PointsForDamageDelivered = 1,
	PointsForMonstersKilled = 100,
	PointsForDamageTaken = -5,
	PointsForItemsTaken = 25,
	PointsForSecretsTaken = 250,
	PointsForTimesGrabbed = -50,
	MaxMultiplier = 4,
	KillsPerMultiplier = 2,
}

local function Clock(seconds)
	return string.format("%d:%02d", math.floor(seconds / 60), seconds % 60)
end

-- A challenge on a level, under its sky ("" where it has none), at a
-- difficulty; every one starts with both weapons.
local function OnLevel(number, sky, difficulty, t)
	t.level = "level" .. number
	t.skylevel = sky
	t.difficulty = difficulty
	t.thumbnailmat = string.format("mmui_thumbnail_lvl_%02d", number)
	t.EnterLevel = "Challenge_EnterHall"
	challenge:AddChallenge(t)
end

-- Every challenge of the sample starts in the lower hall at trooper.
local function Hall(t)
	OnLevel(1, "skydome_mars", "trooper", t)
end

-- The later levels' challenges are played at cadet.
local function Cadet(number, sky, t)
	OnLevel(number, sky, "cadet", t)
end

-- The ways a challenge is judged.
local function NeverFailed(info) return false end
local function TooMuchDamage(info) return info.damageTaken > info.targetDamageTaken end
local function TooSlow(info) return info.time > info.targetTime end
local function InTime(info) return info.time <= info.targetTime end
local function EnoughKills(info) return info.kills >= info.targetKills end

Hall({
	title = "Hall Sweep",
	description = "Score 1,500 points in the lower hall.",
	targetScore = 1500,
	IsChallengeFailed = NeverFailed,
	IsWonAtEndOfLevel = function(info) return info.score >= info.targetScore end,
	MakeSubtitle = function(info) return string.format("Best run: %d points", info.score) end,
})

Hall({
	title = "Against the Clock",
	description = "Reach the end of the hall in 1:15 of play.",
	targetTime = 75,
	IsChallengeFailed = TooSlow,
	IsWonAtEndOfLevel = InTime,
	MakeSubtitle = function(info) return "Time: " .. Clock(info.time) end,
})

Hall({
	title = "Untouched",
	description = "Cross the hall without taking a single hit.",
	targetDamageTaken = 0,
	IsChallengeFailed = TooMuchDamage,
	IsWonAtEndOfLevel = function(info) return info.damageTaken == 0 end,
	MakeSubtitle = function(info)
		if info.isComplete then return "Crossed unharmed" end
		return string.format("Hit after %s", Clock(info.time))
	end,
})

-- The stair has no sky: its roof and the fog close it in.
Cadet(4, "", {
	title = "Steady Climb",
	description = "Reach the top of the long stair with no more than 40 damage taken.",
	targetDamageTaken = 40,
	IsChallengeFailed = TooMuchDamage,
	IsWonAtEndOfLevel = function(info) return info.damageTaken <= info.targetDamageTaken end,
	MakeSubtitle = function(info)
		return string.format("Damage taken: %d of %d", info.damageTaken, info.targetDamageTaken)
	end,
})

-- A cull of the Ember Vault's brood, on the easiest footing.
Cadet(5, "skydome_hell", {
	title = "Burn the Brood",
	description = "Put down 9 of the Ember Vault's creatures before the gate.",
	targetKills = 9,
	IsChallengeFailed = NeverFailed,
	IsWonAtEndOfLevel = EnoughKills,
	MakeSubtitle = function(info) return string.format("Creatures put down: %d", info.kills) end,
})

Cadet(6, "skydome_hell", {
	title = "Cinder Sweep",
	description = "Clear the burnt choir: 12 kills before the altar.",
	targetKills = 12,
	IsChallengeFailed = NeverFailed,
	IsWonAtEndOfLevel = EnoughKills,
	MakeSubtitle = function(info) return string.format("Best sweep: %d kills", info.kills) end,
})

-- The Quiet Works: put down the works' dead, summoned ones too.
Cadet(7, "", {
	title = "Graveyard Shift",
	description = "Put down 15 of the Quiet Works' dead before the shift ends.",
	targetKills = 15,
	IsChallengeFailed = NeverFailed,
	IsWonAtEndOfLevel = EnoughKills,
	MakeSubtitle = function(info) return string.format("Put down: %d", info.kills) end,
})

Cadet(8, "skydome_night", {
	title = "Summit Sprint",
	description = "Climb the Red Summit and bring down its master in 4:00 of play.",
	targetTime = 240,
	IsChallengeFailed = TooSlow,
	IsWonAtEndOfLevel = InTime,
	MakeSubtitle = function(info) return "Summit time: " .. Clock(math.floor(info.time)) end,
})

-- The bonus cellar: every monster its alarms let loose put down.
Cadet(9, "", {
	title = "Cellar Sweep",
	description = "Put down all 28 monsters the cellar's alarms let loose.",
	targetKills = 28,
	IsChallengeFailed = NeverFailed,
	IsWonAtEndOfLevel = EnoughKills,
	MakeSubtitle = function(info) return string.format("Put down: %d of %d", info.kills, info.targetKills) end,
})
