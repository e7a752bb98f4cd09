-- Run for every level in the level's fresh script state, with LEVELNAME and
-- LEVEL_CHECKPOINT set. It sets what every level shares, then runs the
-- level's own script (LEVELNAME.lua), which defines LevelInit (caching,
-- called while the loading screen is up) and LevelMain (called when the
-- level starts; the level's set-up ends right after it).

-- The rail camera's kick when the player is slashed, and the pull of look-at
-- targets. The kick is added to the view's forward direction (a unit long),
-- so these bounds keep a hit's jolt within about 13 degrees.
SlashKickMinX = -0.15
SlashKickMinY = -0.1
SlashKickMinZ = -0.15
SlashKickMaxX = 0.15
SlashKickMaxY = 0.1
SlashKickMaxZ = 0.15
CameraOvershootScalePerFrame = 0.96

-- The most ammunition the player can carry.
MaxAmmoShells = 60
MaxAmmoBullets = 400
MaxAmmoCells = 200

-- The least a carried inventory holds once handed back (at a checkpoint, a
-- level started again after a death, the next level), of the ammunition of
-- each gun the player then holds: whatever was spent before, the fight ahead
-- can be won. Half of what each gun starts with.
AmmoFloorShells = 12
AmmoFloorBullets = 100
AmmoFloorCells = 20

-- Damage dealt to the player, by difficulty.
DamageMultiplierCadet = 0.5
DamageMultiplierTrooper = 1.0
DamageMultiplierVeteran = 1.5
DamageMultiplierElite = 2.0

-- The widgets every level shows: the font, the dialogue layer holding the
-- level's own widget trees (a list of names), and the centre print.
function CacheCommonWidgets(dialogue)
	game:CacheFont({ classname = "UIFont", name = "uifont", filename = "uifont.tvfnt" })
	local children = {}
	for _, name in ipairs(dialogue or {}) do children[#children + 1] = { name = name } end
	game:CacheUI({ classname = "UIElement", name = "DialogueRoot", x = 0, y = 0, w = 480, h = 320,
	               children = children })
	-- Above the crosshair's middle, under the warnings (see Prompts).
	CenterPrintWidget = game:CacheUI({ classname = "UICenterPrint", name = "CenterPrint", x = 40, y = 120,
	                                   w = 400, h = 20, font = "uifont", fontscale = 0.8, alignment = "center",
	                                   fade = 2.5, text = "" })
	game:CacheUI({ classname = "UIElement", name = "CenterPrintElements", x = 0, y = 0, w = 480, h = 320,
	               children = { { name = "CenterPrint" } } })
end

-- Shows a caption (a string key) in the centre print, which fades on its
-- own; setting its text alone would not bring it back once it has faded.
-- A fade above the box's own (2.5: the line stays whole for 1.5 seconds,
-- then fades over one) keeps a line up longer.
function CenterPrint(text, fade)
	if CenterPrintWidget then CenterPrintWidget:Message("Print", { text = text, fade = fade }) end
end

function UnloadLevelSounds()
end

function ResumeMainThread()
end

require(LEVELNAME)

-- A level's set-up ends once its LevelMain has placed everything: a level
-- started at a later checkpoint has been brought to it by then (the rail
-- camera and the visibility of its objects are restored before the level
-- starts). From here the player holds the inventory carried from the last
-- level or kept in the checkpoint, weapons change with their raise and
-- sound, and destroyed objects report it. The front end has no set-up.
if LEVELNAME ~= "mainmenu" and LevelMain then
	local levelMain = LevelMain
	function LevelMain()
		levelMain()
		game:PostSkipChunks()
	end
end
