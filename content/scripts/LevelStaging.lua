-- How a level stages its moments beyond the fights: the ride's own lens and
-- turn, and a boss's entrance (its music, the view closing in on it, the
-- cinematic bars). LevelCommon requires it; the levels call it.
--
-- The music of a level's sections is the game's background track: a level
-- starts its first section's track with game:StartBackgroundTrack, queues
-- the next section's with game:QueueBackgroundTrack (it follows once the
-- playing one has played its bar out), and the ride's end stops it.

-- The ride's lens and how fast the view turns toward where it should look.
-- Both outlast a level (a death in a boss's entrance would keep its close
-- view), so every ride sets them afresh.
local RideFov = 60
local RideMaxTurnDeg = 5
local RideTurnFrac = 0.25

function Staging_RideView()
	game:ZoomFov(RideFov)
	game:SetCameraMaxTurnDegPerFrame(RideMaxTurnDeg)
	game:SetCameraTurnFracPerFrame(RideTurnFrac)
end

-- A boss's entrance: the section's music sinks and the bosses' track
-- follows it, the view closes in on the boss and turns slowly and heavily,
-- and bars slide in for a few seconds, unless a cinematic (a caption) holds
-- the screen already. The boss's fall brings back `music`, the track of the
-- section the ride goes on into, or ends the music when the fight was the
-- level's last. A boss that rises far off gives `farFov`: the view turns to
-- it and closes in that much further for its entrance. One boss at a time.
local BossZoomFov = 40
local BossMaxTurnDeg = 1.5
local BossTurnFrac = 0.08
local BossEntranceSeconds = 2.5

local entrance = nil
local musicAfterBoss = nil

function Level_BossEntrance(boss, music, farFov)
	local name = boss:GetName()
	musicAfterBoss = music
	game:SetBackgroundTrackVolume(0.3)
	game:QueueBackgroundTrack("Music/Boss")
	entrance = { bars = not game:CinematicIsEnabled(), look = farFov ~= nil }
	if entrance.bars then
		game:StartCinematic()
		game:LetterBoxOn(1 / 10, false, false)
	end
	if entrance.look then game:Get("player1"):Message("LookAt", { target = name }) end
	game:ZoomFov(farFov or BossZoomFov)
	game:SetCameraMaxTurnDegPerFrame(BossMaxTurnDeg)
	game:SetCameraTurnFracPerFrame(BossTurnFrac)
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_entrance_" .. name, func = "Level_BossEntranceOver",
	             count = 0, time = BossEntranceSeconds })
	game:Spawn({ classname = "ScriptRelay", name = "r_entrance_fall_" .. name, func = "Level_BossFell", count = 1,
	             object1 = name, event1 = "Dying" })
end

-- The fight begins: the ride's own view again, and the bars go.
function Level_BossEntranceOver()
	if not entrance then return end
	if entrance.bars then
		game:LetterBoxOff(1 / 10)
		game:StopCinematic()
	end
	if entrance.look then game:Get("player1"):Message("ClearLookAt") end
	entrance = nil
	Staging_RideView()
end

function Level_BossFell()
	Level_BossEntranceOver()
	if musicAfterBoss then
		game:QueueBackgroundTrack(musicAfterBoss)
	else
		game:StopBackgroundTrack(false)
	end
end
