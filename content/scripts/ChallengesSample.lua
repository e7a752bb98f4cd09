-- A level's side of the challenges: the text box where a running challenge
-- shows its targets ("ChallengeInfo", shown only when a challenge loads the
-- level), the function the challenges name to set the hall up, and the
-- level's end deciding the challenge. Taken in by one require after the
-- level's own functions are defined; LevelInit calls
-- Challenges_CacheWidgets() and lists "ChallengeInfo" in its dialogue layer.

-- Cached before the level's dialogue layer, which lists it.
function Challenges_CacheWidgets()
	game:CacheUI({ classname = "UITextBox", name = "ChallengeInfo", x = 8, y = 48, w = 220, h = 120,
	               font = "uifont", fontscale = 0.6, alignment = "left", text = "", visible = false })
end

local LevelMainBeforeChallenges = LevelMain
function LevelMain()
	LevelMainBeforeChallenges()
	-- Takes the weapons away, then calls the challenge's own set-up below.
	if game:IsChallengeActive() then game:ActiveChallengeEnterLevel() end
end

-- A challenge is played again and again: it skips the level's opening
-- caption, so play begins with the player able to act and the monsters
-- still at their places, not near him after a caption he could only watch.
local IntroBeforeChallenges = Level1_Intro
if IntroBeforeChallenges and ResumeMainThread then
	function Level1_Intro()
		if game:IsChallengeActive() then
			ResumeMainThread()
			return
		end
		IntroBeforeChallenges()
	end
end

-- Every challenge starts with both weapons and their first ammunition.
function Challenge_EnterHall()
	local player = game:Get("player1")
	player:Message("GiveWeapon", PlayerWeapons.shotgun)
	player:Message("GiveWeapon", PlayerWeapons.minigun)
end

-- At the hall's end a challenge is won or failed instead of scored.
local ResultsBeforeChallenges = Level1_Results
function Level1_Results()
	if not game:IsChallengeActive() then
		ResultsBeforeChallenges()
		return
	end
	if game:IsActiveChallengeWonAtEndOfLevel() then
		game:CompleteActiveChallengeAndSave()
		game:ReturnToMainMenu()
	else
		-- The failure plays the challenge again from its start.
		game:FailActiveChallengeAndSave()
	end
end
