-- "level2": a longer ride down a second stone hall, where the stranger
-- enemies wait. The monsters of each stretch (Level2Monsters.lua) come from
-- their kinds' files, cached in LevelInit and started in LevelMain. The ride
-- ends on the statistics screen, whose next level button leads on to
-- "level3". It opens with the calibration tutorial and a word from a speaker.

require("LevelCommon")
require("Maggot")
require("Wisp")
require("Zguard")
require("Zazuvera")
require("Zodev")
require("Vazireru")
require("Level2Monsters")

function LevelInit()
	Level_CacheWorld("level2")
	Level_CacheShared()
	-- The zombies' models and the gibs every monster may burst into.
	Monsters_Cache()
	Maggot_Cache()
	Wisp_Cache()
	Zguard_Cache()
	Vazireru_Cache()
	Zazuvera_Cache()
	Zodev_Cache()
	Hud_Cache()

	Level_CacheInterface({ "ChallengeInfo", "Level2Speaker" }, Level2_CacheSpeaker)

	game:SetFogParameters({ r = 0.1, g = 0.06, b = 0.05, a = 1, fogstart = 5300, fogend = 10600 })
	-- Under the hall's slab ceiling: past the view's end lies the hall's gloom, not the sky.
	game:HideSky(true)
end

function LevelMain()
	Level_Begin(0.1)
	game:StartBackgroundTrack("Music/Hall")
	Maggot_Start()
	Wisp_Start()
	Zguard_Start()
	Vazireru_Start()
	Zazuvera_Start()
	Hud_Pickup("pickup_health_2", "health", nil, -64, 9.6, -4320)
	Hud_Pickup("pickup_shells_2", "shells", nil, 80, 9.6, -640)
	-- Far enough past the second checkpoint to show a while after a resume.
	Hud_Pickup("pickup_bullets_2", "bullets", 100, -80, 9.6, 2040)
	BossZodev_Start()
	Level_EndAt(4720, "Level2_End")
	-- Checkpoints once the Vazireru pair is behind, and once the BossZodev is;
	-- a ride resumed at either leaves the stretches behind it at rest.
	Level_CheckpointAt(2, -64, 1640)
	Level_CheckpointAt(3, 64, 2560)
	if LEVEL_CHECKPOINT >= 2 then return end
	-- The opening comes once the level has faded in (a second).
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_opening", func = "Level2_Opening", count = 0,
	             time = 1 })
end

-- The speaker of the opening: a pane that slides in from the left with a
-- portrait, a name and a line.
function Level2_CacheSpeaker()
	game:CacheTexture("speaker_portrait.pvr")
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "speaker_portrait", diffusemap = "speaker_portrait.pvr" })
	-- The pane's own plate: a pane draws its material in the colour it holds.
	game:CacheTexture("speaker_back.pvr")
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "speaker_back", diffusemap = "speaker_back.pvr" })
	game:CacheUI({ classname = "UIElement", name = "Level2Speaker_portrait", x = 6, y = 6, w = 52, h = 52,
	               material = "speaker_portrait" })
	game:CacheUI({ classname = "UITextBox", name = "Level2Speaker_name", x = 66, y = 6, w = 200, h = 18,
	               font = "uifont", fontscale = 0.7, alignment = "left", text = "LEVEL2_SPEAKER_NAME" })
	game:CacheUI({ classname = "UITextBox", name = "Level2Speaker_line", x = 66, y = 26, w = 200, h = 32,
	               font = "uifont", fontscale = 0.55, alignment = "left", text = "LEVEL2_SPEAKER_LINE" })
	Level2Speaker = game:CacheUI({ classname = "UICharacterPane", name = "Level2Speaker", alignment = "left",
	                               x = 0, y = 56, w = 272, h = 64, material = "speaker_back",
	                               children = { { name = "Level2Speaker_portrait" }, { name = "Level2Speaker_name" },
	                                            { name = "Level2Speaker_line" } } })
end

-- The aim matters more from here: the calibration tutorial first (with
-- help texts on), then the speaker's word while the ride sets off.
function Level2_Opening()
	Hud_CalibrationTutorial("Level2_Speak")
end

function Level2_Speak()
	Level2Speaker:Message("MoveIn")
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_speaker_out", func = "Level2_SpeakerOut", count = 0,
	             time = 3.5 })
end

function Level2_SpeakerOut()
	Level2Speaker:Message("MoveOut")
	game:Spawn({ classname = "ScriptRelayTimed", name = "r_speaker_gone", func = "Level2_SpeakerGone", count = 0,
	             time = 2 })
end

-- The pane has left and does not come back: its pictures are let go (the
-- pane keeps what it holds until the level ends).
function Level2_SpeakerGone()
	game:FreeMaterial("speaker_portrait")
	game:FreeMaterial("speaker_back")
	game:FreeTexture("speaker_portrait.pvr")
	game:FreeTexture("speaker_back.pvr")
end

-- The ride waits while the BossZodev fights: its back-off and leap come at
-- the camera, never behind it; what the player runs short of comes back
-- ahead of him. Its fall lets the ride go on.
local bossAppear = BossZodev_Appear
function BossZodev_Appear()
	bossAppear()
	game:SetCameraSpeed(0, 0.05)
	-- To either side of where the boss stands when it comes close.
	Level_HoldSupplies("boss_zodev", { bullets = { 20, 0, 1987 }, shells = { -212, 0, 1987 } })
	-- The hall's music comes back for the last stretch once it falls.
	Level_BossEntrance(game:Get("boss_zodev"), "Music/Hall")
	game:Spawn({ classname = "ScriptRelay", name = "r_boss_zodev_down", func = "Level2_BossDown", count = 1,
	             object1 = "boss_zodev", event1 = "Dying" })
end

function Level2_BossDown()
	Level_HoldSuppliesOver("boss_zodev")
	game:SetCameraSpeed(0.1, 0.05)
end

-- The par time is two minutes.
Level_EndAndResults("Level2", 120)
