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

-- level4.
challenge:AddChallenge({
	title = "Steady Climb",
	description = "Reach the top of the long stair with no more than 40 damage taken.",
	level = "level4",
	-- The stair has no sky: its roof and the fog close it in.
	skylevel = "",
	difficulty = "cadet",
	thumbnailmat = "mmui_thumbnail_lvl_04",
	EnterLevel = "Level4_ChallengeEnter",
	targetDamageTaken = 40,
	IsChallengeFailed = function(info) return info.damageTaken > info.targetDamageTaken end,
	IsWonAtEndOfLevel = function(info) return info.damageTaken <= info.targetDamageTaken end,
	MakeSubtitle = function(info)
		return string.format("Damage taken: %d of %d", info.damageTaken, info.targetDamageTaken)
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

-- level6.
challenge:AddChallenge({
	title = "Cinder Sweep",
	description = "Clear the burnt choir: 12 kills before the altar.",
	level = "level6",
	skylevel = "skydome_hell",
	difficulty = "cadet",
	thumbnailmat = "mmui_thumbnail_lvl_06",
	EnterLevel = "Challenge_EnterHall",
	targetKills = 12,
	IsChallengeFailed = function(info) return false end,
	IsWonAtEndOfLevel = function(info) return info.kills >= info.targetKills end,
	MakeSubtitle = function(info) return string.format("Best sweep: %d kills", info.kills) end,
})

-- level7.
-- The Quiet Works on Cadet: put down the works' dead, summoned ones too.
challenge:AddChallenge({
	level = "level7",
	skylevel = "",
	difficulty = "cadet",
	thumbnailmat = "mmui_thumbnail_lvl_07",
	EnterLevel = "Challenge_EnterLevel7",
	title = "Graveyard Shift",
	description = "Put down 15 of the Quiet Works' dead before the shift ends.",
	targetKills = 15,
	IsChallengeFailed = function(info) return false end,
	IsWonAtEndOfLevel = function(info) return info.kills >= info.targetKills end,
	MakeSubtitle = function(info) return string.format("Put down: %d", info.kills) end,
})

-- level8.
challenge:AddChallenge({
	title = "Summit Sprint",
	description = "Climb the Red Summit and bring down its master in 4:00 of play.",
	level = "level8",
	skylevel = "skydome_mars",
	difficulty = "cadet",
	thumbnailmat = "mmui_thumbnail_lvl_08",
	EnterLevel = "Level8_ChallengeEnter",
	targetTime = 240,
	IsChallengeFailed = function(info) return info.time > info.targetTime end,
	IsWonAtEndOfLevel = function(info) return info.time <= info.targetTime end,
	MakeSubtitle = function(info)
		local seconds = math.floor(info.time)
		return string.format("Summit time: %d:%02d", math.floor(seconds / 60), seconds % 60)
	end,
})

-- level9.
-- The bonus cellar at cadet: every monster its alarms let loose put down.
challenge:AddChallenge({
	title = "Cellar Sweep",
	description = "Put down all 28 monsters the cellar's alarms let loose.",
	level = "level9",
	skylevel = "",
	difficulty = "cadet",
	thumbnailmat = "mmui_thumbnail_lvl_09",
	EnterLevel = "Level9_ChallengeEnter",
	targetKills = 28,
	IsChallengeFailed = function(info) return false end,
	IsWonAtEndOfLevel = function(info) return info.kills >= info.targetKills end,
	MakeSubtitle = function(info) return string.format("Put down: %d of %d", info.kills, info.targetKills) end,
})
