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

-- Every challenge of the sample starts in the lower hall at trooper.
local function Hall(t)
	t.level = "level1"
	t.skylevel = "skydome_mars"
	t.difficulty = "trooper"
	t.thumbnailmat = "mmui_thumbnail_lvl_01"
	t.EnterLevel = "Challenge_EnterHall"
	challenge:AddChallenge(t)
end

Hall({
	title = "Hall Sweep",
	description = "Score 1,500 points in the lower hall.",
	targetScore = 1500,
	IsChallengeFailed = function(info) return false end,
	IsWonAtEndOfLevel = function(info) return info.score >= info.targetScore end,
	MakeSubtitle = function(info) return string.format("Best run: %d points", info.score) end,
})

Hall({
	title = "Against the Clock",
	description = "Reach the end of the hall in 1:15 of play.",
	targetTime = 75,
	IsChallengeFailed = function(info) return info.time > info.targetTime end,
	IsWonAtEndOfLevel = function(info) return info.time <= info.targetTime end,
	MakeSubtitle = function(info) return "Time: " .. Clock(info.time) end,
})

Hall({
	title = "Untouched",
	description = "Cross the hall without taking a single hit.",
	targetDamageTaken = 0,
	IsChallengeFailed = function(info) return info.damageTaken > info.targetDamageTaken end,
	IsWonAtEndOfLevel = function(info) return info.damageTaken == 0 end,
	MakeSubtitle = function(info)
		if info.isComplete then return "Crossed unharmed" end
		return string.format("Hit after %s", Clock(info.time))
	end,
})

-- level5.
-- A cull of the Ember Vault's brood, on the easiest footing.
challenge:AddChallenge({
	title = "Burn the Brood",
	description = "Put down 9 of the Ember Vault's creatures before the gate.",
	level = "level5",
	skylevel = "skydome_hell",
	difficulty = "cadet",
	thumbnailmat = "mmui_thumbnail_lvl_05",
	EnterLevel = "Level5_ChallengeEnter",
	targetKills = 9,
	IsChallengeFailed = function(info) return false end,
	IsWonAtEndOfLevel = function(info) return info.kills >= info.targetKills end,
	MakeSubtitle = function(info) return string.format("Creatures put down: %d", info.kills) end,
})
