-- A level's side of the challenges: the text box where a running challenge
-- shows its targets ("ChallengeInfo", shown only when a challenge loads the
-- level) and the function the challenges name to set the level up (the
-- level's end decides the challenge: Level_ShowResults). Taken in by
-- Level_EndAndResults, last in a level script, after the level's own
-- functions are defined; LevelInit caches the text box through
-- Level_CacheInterface, whose dialogue layer lists "ChallengeInfo".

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

-- Every challenge starts with both weapons and their first ammunition.
function Challenge_EnterHall()
	local player = game:Get("player1")
	player:Message("GiveWeapon", PlayerWeapons.shotgun)
	player:Message("GiveWeapon", PlayerWeapons.minigun)
end
